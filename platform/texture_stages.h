// The texture-stage presets of the 3D device: the three-stage cascade of the terrain (texture 0
// times texture 1 times the vertex colour) with its two-stage fallback for devices that refuse
// it, the one-texture presets of everything else, and the mip filter switch. The stage textures
// that the renderers bind through a comparison first are kept here.
#pragma once

#include "host/api.h"

// The texture last bound to stage 0 through the comparison (QMaterial::Apply, the renderers).
extern LPDIRECT3DTEXTURE2 g_curTexture0;
// Binds the texture to stage 0 unless it is bound there already (null: no texture).
void SetTexture0(LPDIRECT3DTEXTURE2 texture);
// The texture bound to stage 1; the presets that clear stage 1 set it null.
extern LPDIRECT3DTEXTURE2 g_curTexture1;
// 1 while the terrain's two-texture preset is in force, 0 after a one-texture preset.
extern DWORD g_bTwoTexturePreset;
// 1 when the device refused the three-stage cascade (InitTextureStages).
extern DWORD g_bTwoStageBlend;

// The mip filter of stages 0 and 1: point, or none.
void TSS_MipMapsOn();
void TSS_MipMapsOff();
// Sets the three-stage cascade and asks the device to validate it; a refusal sets the two-stage
// cascade and g_bTwoStageBlend. Once per game.
void InitTextureStages();
// Texture 0 times texture 1 times the vertex colour, alpha from the vertex colour, in the
// cascade the device accepted; unbinds stages 2 and 1 (the caller binds the two textures).
void TSS_TwoTextureModulate();
// One texture times the vertex colour; alpha from the vertex colour, or from the texture.
void TSS_ModulateDiffuseAlpha();
void TSS_ModulateTextureAlpha();
