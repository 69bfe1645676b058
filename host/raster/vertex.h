// The vertices the rasterizer draws: clip-space vertices (after world x view x projection, with
// the fog factor of the vertex) or screen-space vertices (transformed and lit, layout 0x1C4).
#pragma once

#include "host/d3dtypes.h"

namespace host::raster {

struct ClipVertex {
    float x, y, z, w;
    D3DCOLOR diffuse;
    D3DCOLOR specular;
    float u0, v0;  // texture-coordinate set 0
    float u1, v1;  // set 1
    float fog;     // 1 keeps the colour, 0 is all fog colour
};

// sx, sy in pixels of the target, sz 0..1, rhw = 1/w. The fog factor is the specular alpha.
struct ScreenVertex {
    float sx, sy, sz, rhw;
    D3DCOLOR diffuse;
    D3DCOLOR specular;
    float u0, v0;
    float u1, v1;
};

// Strided vertex input: each array may be absent (null), which gives white diffuse, black
// specular and zero texture coordinates.
struct VertexStreams {
    const void* position = nullptr;  // three floats
    DWORD positionStride = 12;
    const void* diffuse = nullptr;  // D3DCOLOR
    DWORD diffuseStride = 4;
    const void* specular = nullptr;  // D3DCOLOR
    DWORD specularStride = 4;
    const void* tex[2] = {nullptr, nullptr};  // two floats each
    DWORD texStride[2] = {8, 8};
};

}  // namespace host::raster
