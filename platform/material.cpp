#include "platform/material.h"

IDirect3DTexture2* g_curTexture0;

QMaterial::QMaterial(IDirect3D3* d3d, IDirect3DDevice3* device) {
    mat.dwSize = sizeof(D3DMATERIAL);
    mat.dwRampSize = 16;
    mat.diffuse.a = 1.0f;
    if (d3d && d3d->CreateMaterial(&pMaterial, nullptr) == D3D_OK) {
        pMaterial->SetMaterial(&mat);
        pMaterial->GetHandle(device, &handle);
    }
    bDirty = 0;
    if (pMaterial) pMaterial->SetMaterial(&mat);
}

QMaterial::~QMaterial() {
    Release();
}

// The device's light state and texture stages are not part of the game's device yet: until they
// are, the two calls are traced by name.
int QMaterial::Apply(IDirect3DDevice3*) {
    if (bDirty) {
        bDirty = 0;
        if (pMaterial) pMaterial->SetMaterial(&mat);
    }
    Trace("SetLightState(%u, %u)", static_cast<unsigned>(D3DLIGHTSTATE_MATERIAL), handle);
    if (pTexture != g_curTexture0) {
        Trace("SetTexture(0)");
        g_curTexture0 = pTexture;
    }
    return 0;
}

void QMaterial::Release() {
    if (pMaterial) pMaterial->Release();
    pMaterial = nullptr;
}
