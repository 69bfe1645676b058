// The rasterizer's state block: render, texture-stage and light states as the device numbers
// them, indexed by those numbers. The device writes every SetRenderState, SetTextureStageState
// and SetLightState it receives into one block; the rasterizer reads it at each draw.
#pragma once

#include <cstring>

#include "host/d3dtypes.h"

namespace host::raster {

constexpr int kRenderStateCount = 160;
constexpr int kStageCount = 3;
constexpr int kStageStateCount = 32;
constexpr int kLightStateCount = 16;

inline DWORD DwordOf(float f) {
    DWORD d;
    std::memcpy(&d, &f, 4);
    return d;
}
inline float FloatOf(DWORD d) {
    float f;
    std::memcpy(&f, &d, 4);
    return f;
}

struct RenderStateBlock {
    DWORD render[kRenderStateCount];
    DWORD stage[kStageCount][kStageStateCount];
    DWORD light[kLightStateCount];  // fog start, end and density hold float bits

    // The device's values before any state is set.
    RenderStateBlock();

    // Stores a render state. The older single-texture states (TEXTUREMAG, TEXTUREMIN,
    // TEXTUREADDRESS) also set the matching states of stage 0, which is what the rasterizer reads.
    void SetRender(DWORD state, DWORD value);
    void SetStage(DWORD stageIndex, DWORD state, DWORD value);
    void SetLight(DWORD state, DWORD value);

    DWORD Render(DWORD state) const { return state < kRenderStateCount ? render[state] : 0; }
    DWORD Stage(DWORD stageIndex, DWORD state) const {
        return stageIndex < kStageCount && state < kStageStateCount ? stage[stageIndex][state] : 0;
    }
    DWORD Light(DWORD state) const { return state < kLightStateCount ? light[state] : 0; }
};

}  // namespace host::raster
