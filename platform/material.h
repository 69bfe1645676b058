// QMaterial: the material of one drawable thing, a Direct3D material object with its record and
// handle, and the texture that Apply binds to stage 0 through the current-texture cache.
// Its owners are game initialisation's default material and the frames of the DA effects.
#pragma once

#include "host/api.h"

namespace host {
class IDirect3DTexture2;
}  // namespace host

class QMaterial {
public:
    // Creates the material object for the device: a record of diffuse alpha 1.0 (all colours 0,
    // ramp size 16), set on the object, and its handle for the device.
    QMaterial(IDirect3D3* d3d, IDirect3DDevice3* device);
    ~QMaterial();
    QMaterial(const QMaterial&) = delete;
    QMaterial& operator=(const QMaterial&) = delete;

    // Makes the material and its texture current: the record again when it changed, the light
    // state's material, and the texture on stage 0 unless it is bound already. 0.
    int Apply(IDirect3DDevice3* device);
    // Releases the material object.
    void Release();

    D3DMATERIAL mat = {};
    D3DMATERIALHANDLE handle = 0;
    IDirect3DMaterial3* pMaterial = nullptr;  // owned
    DWORD texRef = 0;                         // kept for the owner
    IDirect3DTexture2* pTexture = nullptr;    // set by the owner, not owned
    DWORD bDirty = 0;                         // the record changed and is sent again by Apply
};

// The texture last bound to stage 0 through the cache.
extern IDirect3DTexture2* g_curTexture0;
