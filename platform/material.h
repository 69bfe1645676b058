// The material of one drawable thing: a Direct3D material object with its record and handle,
// and the texture that goes with it. Apply makes both current on the device, the texture
// through the stage-0 comparison (g_curTexture0).
//
// A material whose object or handle could not be made has no handle (0): Apply then sends
// nothing to the material and sets the material light state 0, but still binds the texture.
// Its owners look at HasMaterial and fail as a failed creation.
#pragma once

#include "host/api.h"

class QMaterial {
public:
    // Makes the material: a record of size 80 with ramp size 16, diffuse alpha 1 and every other
    // colour 0; its object, and its handle for the device.
    QMaterial(LPDIRECT3D3 d3d, LPDIRECT3DDEVICE3 device);
    // Sends the record again when it changed, sets the material light state to the handle and
    // binds the texture to stage 0 when it is not bound already. Returns 0.
    int Apply(LPDIRECT3DDEVICE3 device);
    // Releases the material object and sets it null (safe when there is none).
    void Release();
    // 1 when the object and its handle were made.
    int HasMaterial() const { return object != nullptr && handle != 0; }

    D3DMATERIAL material;
    D3DMATERIALHANDLE handle = 0;
    LPDIRECT3DMATERIAL3 object = nullptr;  // owned
    DWORD textureRef = 0;                  // the owner's, not used by the material
    LPDIRECT3DTEXTURE2 texture = nullptr;  // bound by Apply; set by the owner, not owned
    DWORD dirty = 0;                       // 1: the record changed and is sent at the next Apply
};
