/*
 * Keeps a device's render, texture-stage and light states as raw DWORDs, filled at construction
 * with Direct3D's starting values. The setters drop an index out of range, store through Put, and
 * take a new stamp when a stored value differed. A render state of the older single-texture kind
 * is also translated into stage 0, but a stage write is not carried back to the render states, so
 * the last writer decides what stage 0 holds.
 */
#include "host/raster/state.h"

#include <atomic>

namespace host::raster {

RenderStateBlock::RenderStateBlock() {
    std::memset(render_, 0, sizeof render_);
    std::memset(stage_, 0, sizeof stage_);
    std::memset(light_, 0, sizeof light_);
    render_[D3DRENDERSTATE_TEXTUREADDRESS] = D3DTADDRESS_WRAP;
    render_[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
    render_[D3DRENDERSTATE_ZENABLE] = D3DZB_TRUE;
    render_[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    render_[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    render_[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
    render_[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
    render_[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
    render_[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    render_[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    render_[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    render_[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    render_[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    render_[D3DRENDERSTATE_DITHERENABLE] = FALSE;
    render_[D3DRENDERSTATE_SPECULARENABLE] = FALSE;
    render_[D3DRENDERSTATE_SUBPIXEL] = TRUE;
    render_[D3DRENDERSTATE_FOGCOLOR] = 0;
    // Only stage 0 starts active: it modulates the texture's colour with the current one and takes
    // the texture's alpha. The later stages are disabled but still get full settings, each with
    // the coordinate set of its own number.
    for (DWORD s = 0; s < kStageCount; ++s) {
        DWORD* st = stage_[s];
        st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        st[D3DTSS_TEXCOORDINDEX] = s;
        st[D3DTSS_ADDRESS] = D3DTADDRESS_WRAP;
        st[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
        st[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
        st[D3DTSS_MAGFILTER] = D3DTFG_POINT;
        st[D3DTSS_MINFILTER] = D3DTFN_POINT;
        st[D3DTSS_MIPFILTER] = D3DTFP_NONE;
    }
    light_[D3DLIGHTSTATE_FOGMODE] = D3DFOG_NONE;
    // Float states are kept as their bits: 1.0f is stored as 0x3F800000 and has to be read back
    // with FloatOf.
    light_[D3DLIGHTSTATE_FOGSTART] = DwordOf(0.0f);
    light_[D3DLIGHTSTATE_FOGEND] = DwordOf(1.0f);
    light_[D3DLIGHTSTATE_FOGDENSITY] = DwordOf(1.0f);
    render_[D3DRENDERSTATE_FOGTABLESTART] = DwordOf(0.0f);
    render_[D3DRENDERSTATE_FOGTABLEEND] = DwordOf(1.0f);
    render_[D3DRENDERSTATE_FOGTABLEDENSITY] = DwordOf(1.0f);
    Restamp();
}

namespace {

// Stores a value, telling whether it differed.
bool Put(DWORD& slot, DWORD value) {
    const bool changed = slot != value;
    slot = value;
    return changed;
}

}  // namespace

// The counter is shared by all blocks and starts at 1, so it does not hand out the 0 that stamp_
// begins with. Relaxed order is enough because only the uniqueness of the number matters. Two new
// blocks get different stamps although their values match.
void RenderStateBlock::Restamp() {
    static std::atomic<uint64_t> next{1};
    stamp_ = next.fetch_add(1, std::memory_order_relaxed);
}

void RenderStateBlock::SetRender(DWORD state, DWORD value) {
    if (state >= kRenderStateCount) return;
    // The |= below does not short-circuit, so the stage 0 slots are written even when the render
    // state itself kept its value.
    bool changed = Put(render_[state], value);
    DWORD* st0 = stage_[0];
    switch (state) {
        case D3DRENDERSTATE_TEXTUREADDRESS:
            changed |= Put(st0[D3DTSS_ADDRESS], value);
            changed |= Put(st0[D3DTSS_ADDRESSU], value);
            changed |= Put(st0[D3DTSS_ADDRESSV], value);
            break;
        case D3DRENDERSTATE_TEXTUREADDRESSU:
            changed |= Put(st0[D3DTSS_ADDRESSU], value);
            break;
        case D3DRENDERSTATE_TEXTUREADDRESSV:
            changed |= Put(st0[D3DTSS_ADDRESSV], value);
            break;
        case D3DRENDERSTATE_TEXTUREMAG:
            changed |= Put(st0[D3DTSS_MAGFILTER], value == D3DFILTER_NEAREST ? D3DTFG_POINT : D3DTFG_LINEAR);
            break;
        case D3DRENDERSTATE_TEXTUREMIN:
            // The older filter names also carry the mip filter.
            changed |= Put(st0[D3DTSS_MINFILTER], (value == D3DFILTER_NEAREST || value == D3DFILTER_MIPNEAREST ||
                                                   value == D3DFILTER_MIPLINEAR)
                                                      ? D3DTFN_POINT
                                                      : D3DTFN_LINEAR);
            // LINEARMIPNEAREST, for example, gives a linear min filter and a point mip filter; a
            // value that none of the tests name ends up linear in both.
            if (value == D3DFILTER_NEAREST || value == D3DFILTER_LINEAR)
                changed |= Put(st0[D3DTSS_MIPFILTER], D3DTFP_NONE);
            else if (value == D3DFILTER_MIPNEAREST || value == D3DFILTER_LINEARMIPNEAREST)
                changed |= Put(st0[D3DTSS_MIPFILTER], D3DTFP_POINT);
            else
                changed |= Put(st0[D3DTSS_MIPFILTER], D3DTFP_LINEAR);
            break;
        default:
            break;
    }
    if (changed) Restamp();
}

void RenderStateBlock::SetStage(DWORD stageIndex, DWORD state, DWORD value) {
    if (stageIndex >= kStageCount || state >= kStageStateCount) return;
    DWORD* st = stage_[stageIndex];
    bool changed = Put(st[state], value);
    // ADDRESS overwrites both axes, so a separate U or V mode must be set after it.
    if (state == D3DTSS_ADDRESS) {
        changed |= Put(st[D3DTSS_ADDRESSU], value);
        changed |= Put(st[D3DTSS_ADDRESSV], value);
    }
    if (changed) Restamp();
}

void RenderStateBlock::SetLight(DWORD state, DWORD value) {
    // The range test has to come first, as Put takes a reference to the slot.
    if (state < kLightStateCount && Put(light_[state], value)) Restamp();
}

}  // namespace host::raster
