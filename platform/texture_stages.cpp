/*
 * Programs the device's texture stages and keeps a record of what is bound. InitTextureStages
 * tries the three-stage cascade and stores the device's answer in g_bTwoStageBlend, which
 * TSS_TwoTextureModulate later reads to pick a cascade. The one-texture presets overwrite stages 0
 * and 1, so the two-texture preset has to be set again before two textures are drawn together.
 */
#include "platform/texture_stages.h"

#include "shell/startup.h"

LPDIRECT3DTEXTURE2 g_curTexture0;
LPDIRECT3DTEXTURE2 g_curTexture1;
DWORD g_bTwoTexturePreset;
DWORD g_bTwoStageBlend;

namespace {

void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    g_pD3DDevice->SetTextureStageState(stage, state, value);
}

// Stage 0 passes texture 0 through, stage 1 multiplies by texture 1 and stage 2 by the vertex
// colour: texels of 0.5 and 0.5 under a diffuse of 1.0 give 0.25.
void ThreeStageCascade() {
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

    Stage(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    Stage(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

    Stage(2, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    Stage(2, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
    Stage(2, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    Stage(2, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Stage(2, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

// The same product in two stages, with the diffuse colour folded into stage 0. Stage 2 is disabled
// explicitly because ThreeStageCascade leaves it modulating.
void TwoStageCascade() {
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);

    Stage(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    Stage(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    Stage(1, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

    Stage(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void MipFilter(DWORD filter) {
    Stage(0, D3DTSS_MIPFILTER, filter);
    Stage(1, D3DTSS_MIPFILTER, filter);
}

void DisableStage(DWORD stage) {
    Stage(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    Stage(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

}  // namespace

void TSS_MipMapsOn() {
    MipFilter(D3DTFP_POINT);
}

void TSS_MipMapsOff() {
    MipFilter(D3DTFP_NONE);
}

void InitTextureStages() {
    g_bTwoStageBlend = 0;
    ThreeStageCascade();
    // Any refusal counts; the number of passes is not looked at.
    DWORD passes = 0;
    if (FAILED(g_pD3DDevice->ValidateDevice(&passes))) {
        TwoStageCascade();
        g_bTwoStageBlend = 1;
    }
}

void TSS_TwoTextureModulate() {
    g_bTwoTexturePreset = 1;
    if (g_bTwoStageBlend)
        TwoStageCascade();
    else
        ThreeStageCascade();
    g_pD3DDevice->SetTexture(2, nullptr);
    g_pD3DDevice->SetTexture(1, nullptr);
    // Cleared together with the device's binding, so that a later comparison with the same texture
    // binds it again.
    g_curTexture1 = nullptr;
}

void TSS_ModulateDiffuseAlpha() {
    g_bTwoTexturePreset = 0;
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    DisableStage(1);
    DisableStage(2);
    g_pD3DDevice->SetTexture(1, nullptr);
    g_curTexture1 = nullptr;
}

// Disabling stage 1 ends the cascade there, so whatever stage 2 still holds has no effect.
void TSS_ModulateTextureAlpha() {
    g_bTwoTexturePreset = 0;
    Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Stage(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    Stage(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    // Stage 2 is left as it is.
    DisableStage(1);
    g_pD3DDevice->SetTexture(1, nullptr);
    g_curTexture1 = nullptr;
}

void SetTexture0(LPDIRECT3DTEXTURE2 texture) {
    // Code that binds stage 0 directly on the device must also update g_curTexture0, or this test
    // skips a bind that is needed.
    if (texture == g_curTexture0) return;
    g_pD3DDevice->SetTexture(0, texture);
    g_curTexture0 = texture;
}
