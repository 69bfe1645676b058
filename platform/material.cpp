/*
 * Keeps a material record and passes it to Direct3D, at once in the constructor and later from
 * Apply when dirty is set. Code that edits the record must set dirty, or the device keeps the old
 * colours.
 */
#include "platform/material.h"

#include <cstring>

#include "platform/texture_stages.h"

QMaterial::QMaterial(LPDIRECT3D3 d3d, LPDIRECT3DDEVICE3 device) {
    std::memset(&material, 0, sizeof material);
    material.dwSize = sizeof material;
    material.dwRampSize = 16;
    material.diffuse.a = 1.0f;
    // A creation that fails leaves the object (CreateMaterial gives null) or the handle unset;
    // Apply works without them.
    if (SUCCEEDED(d3d->CreateMaterial(&object, nullptr))) {
        object->SetMaterial(&material);
        if (FAILED(object->GetHandle(device, &handle))) handle = 0;
    }
    dirty = 0;
    if (object) object->SetMaterial(&material);
}

int QMaterial::Apply(LPDIRECT3DDEVICE3 device) {
    if (dirty) {
        dirty = 0;
        if (object) object->SetMaterial(&material);
    }
    device->SetLightState(D3DLIGHTSTATE_MATERIAL, handle);
    // Skips a needless texture change; this holds only while whoever binds stage 0 also updates
    // g_curTexture0.
    if (texture != g_curTexture0) {
        device->SetTexture(0, texture);
        g_curTexture0 = texture;
    }
    return 0;
}

void QMaterial::Release() {
    // The handle keeps its number, but HasMaterial turns false through the null object.
    SafeRelease(object);
}
