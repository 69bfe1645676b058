#include "host/raster/state.h"

namespace host::raster {

RenderStateBlock::RenderStateBlock() {
    std::memset(render, 0, sizeof render);
    std::memset(stage, 0, sizeof stage);
    std::memset(light, 0, sizeof light);
    render[D3DRENDERSTATE_TEXTUREADDRESS] = D3DTADDRESS_WRAP;
    render[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = TRUE;
    render[D3DRENDERSTATE_ZENABLE] = D3DZB_TRUE;
    render[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
    render[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
    render[D3DRENDERSTATE_ZWRITEENABLE] = TRUE;
    render[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
    render[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
    render[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
    render[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
    render[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
    render[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
    render[D3DRENDERSTATE_ALPHAFUNC] = D3DCMP_ALWAYS;
    render[D3DRENDERSTATE_DITHERENABLE] = FALSE;
    render[D3DRENDERSTATE_SPECULARENABLE] = FALSE;
    render[D3DRENDERSTATE_SUBPIXEL] = TRUE;
    render[D3DRENDERSTATE_FOGCOLOR] = 0;
    for (DWORD s = 0; s < kStageCount; ++s) {
        DWORD* st = stage[s];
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
    light[D3DLIGHTSTATE_FOGMODE] = D3DFOG_NONE;
    light[D3DLIGHTSTATE_FOGSTART] = DwordOf(0.0f);
    light[D3DLIGHTSTATE_FOGEND] = DwordOf(1.0f);
    light[D3DLIGHTSTATE_FOGDENSITY] = DwordOf(1.0f);
    render[D3DRENDERSTATE_FOGTABLESTART] = DwordOf(0.0f);
    render[D3DRENDERSTATE_FOGTABLEEND] = DwordOf(1.0f);
    render[D3DRENDERSTATE_FOGTABLEDENSITY] = DwordOf(1.0f);
}

void RenderStateBlock::SetRender(DWORD state, DWORD value) {
    if (state >= kRenderStateCount) return;
    render[state] = value;
    DWORD* st0 = stage[0];
    switch (state) {
        case D3DRENDERSTATE_TEXTUREADDRESS:
            st0[D3DTSS_ADDRESS] = st0[D3DTSS_ADDRESSU] = st0[D3DTSS_ADDRESSV] = value;
            break;
        case D3DRENDERSTATE_TEXTUREADDRESSU:
            st0[D3DTSS_ADDRESSU] = value;
            break;
        case D3DRENDERSTATE_TEXTUREADDRESSV:
            st0[D3DTSS_ADDRESSV] = value;
            break;
        case D3DRENDERSTATE_TEXTUREMAG:
            st0[D3DTSS_MAGFILTER] = value == D3DFILTER_NEAREST ? D3DTFG_POINT : D3DTFG_LINEAR;
            break;
        case D3DRENDERSTATE_TEXTUREMIN:
            // The older filter names also carry the mip filter.
            st0[D3DTSS_MINFILTER] =
                (value == D3DFILTER_NEAREST || value == D3DFILTER_MIPNEAREST || value == D3DFILTER_MIPLINEAR)
                    ? D3DTFN_POINT
                    : D3DTFN_LINEAR;
            if (value == D3DFILTER_NEAREST || value == D3DFILTER_LINEAR)
                st0[D3DTSS_MIPFILTER] = D3DTFP_NONE;
            else if (value == D3DFILTER_MIPNEAREST || value == D3DFILTER_LINEARMIPNEAREST)
                st0[D3DTSS_MIPFILTER] = D3DTFP_POINT;
            else
                st0[D3DTSS_MIPFILTER] = D3DTFP_LINEAR;
            break;
        default:
            break;
    }
}

void RenderStateBlock::SetStage(DWORD stageIndex, DWORD state, DWORD value) {
    if (stageIndex >= kStageCount || state >= kStageStateCount) return;
    stage[stageIndex][state] = value;
    if (state == D3DTSS_ADDRESS)
        stage[stageIndex][D3DTSS_ADDRESSU] = stage[stageIndex][D3DTSS_ADDRESSV] = value;
}

void RenderStateBlock::SetLight(DWORD state, DWORD value) {
    if (state < kLightStateCount) light[state] = value;
}

}  // namespace host::raster
