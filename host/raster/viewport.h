// The viewport's mapping: a clip volume (the fields of D3DVIEWPORT2) onto a screen rectangle,
// y pointing down on the screen. A clip-space point (x, y, z, w) is inside the volume when
//   clipX <= x/w <= clipX + clipWidth,  clipY - clipHeight <= y/w <= clipY,  minZ <= z/w <= maxZ,
// and lands at
//   sx = left + (x/w - clipX) / clipWidth x width,  sy = top + (clipY - y/w) / clipHeight x height,
//   sz = (z/w - minZ) / (maxZ - minZ)  (0 nearest, 1 farthest).
// TransformVertices, the sphere test and the rasterizer all use this one mapping.
#pragma once

#include "host/d3dtypes.h"

namespace host::raster {

struct Viewport {
    DWORD x = 0;
    DWORD y = 0;
    DWORD width = 0;
    DWORD height = 0;
    float clipX = -1.0f;
    float clipY = 1.0f;
    float clipWidth = 2.0f;
    float clipHeight = 2.0f;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

// The mapping as scale and offset: sx = x/w * scaleX + offsetX, and so on.
struct ScreenMapping {
    float scaleX, offsetX;
    float scaleY, offsetY;
    float scaleZ, offsetZ;
};

ScreenMapping MappingOf(const Viewport& vp);

}  // namespace host::raster
