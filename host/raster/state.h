// The rasterizer's state block: render, texture-stage and light states as the device numbers
// them, indexed by those numbers. The device writes every SetRenderState, SetTextureStageState
// and SetLightState it receives into one block; the rasterizer reads it at each draw.
#pragma once

#include <cstdint>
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

class RenderStateBlock {
public:
    // The device's values before any state is set.
    RenderStateBlock();

    // Stores a render state. The older single-texture states (TEXTUREMAG, TEXTUREMIN,
    // TEXTUREADDRESS) also set the matching states of stage 0, which is what the rasterizer reads.
    void SetRender(DWORD state, DWORD value);
    void SetStage(DWORD stageIndex, DWORD state, DWORD value);
    void SetLight(DWORD state, DWORD value);

    DWORD Render(DWORD state) const { return state < kRenderStateCount ? render_[state] : 0; }
    DWORD Stage(DWORD stageIndex, DWORD state) const {
        return stageIndex < kStageCount && state < kStageStateCount ? stage_[stageIndex][state] : 0;
    }
    DWORD Light(DWORD state) const { return state < kLightStateCount ? light_[state] : 0; }

    // A number that names these values: every change of a value gives the block a number no block
    // had before, and a copy takes its source's. So two blocks of the same number hold the same
    // values, and a draw can tell the states have stayed without comparing them all.
    uint64_t Stamp() const { return stamp_; }

private:
    void Restamp();

    DWORD render_[kRenderStateCount];
    DWORD stage_[kStageCount][kStageStateCount];
    DWORD light_[kLightStateCount];  // fog start, end and density hold float bits
    uint64_t stamp_ = 0;
};

}  // namespace host::raster
