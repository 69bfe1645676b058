// The texture interface of a texture surface and the rasterizer's copy of its mip chain.
#include "host/d3d.h"
#include "host/raster/texture.h"

namespace host {

IDirect3DTexture2::IDirect3DTexture2(IDirectDrawSurface4* surface)
    : surface_(surface), texture_(std::make_unique<raster::Texture>()) {}

IDirect3DTexture2::~IDirect3DTexture2() = default;

HRESULT IDirect3DTexture2::Query(IDirectDrawSurface4* surface, void** out) {
    if (Fault("IDirectDrawSurface4::QueryInterface:Texture") || !(surface->Caps() & DDSCAPS_TEXTURE))
        return E_NOINTERFACE;
    if (!surface->texture_) surface->texture_ = new IDirect3DTexture2(surface);
    surface->IUnknown::AddRef();
    *out = surface->texture_;
    return S_OK;
}

void IDirect3DTexture2::Destroy(IDirect3DTexture2* texture) {
    delete texture;
}

HRESULT IDirect3DTexture2::QueryInterface(REFIID iid, void** out) {
    return surface_->QueryInterface(iid, out);
}

ULONG IDirect3DTexture2::AddRef() {
    return surface_->IUnknown::AddRef();
}

ULONG IDirect3DTexture2::Release() {
    // The last release deletes the surface and this interface with it.
    const ULONG n = surface_->IUnknown::Release();
    Trace("IDirect3DTexture2::Release() = %u", n);
    return n;
}

HRESULT IDirect3DTexture2::GetHandle(IDirect3DDevice3* device, D3DTEXTUREHANDLE* handle) {
    if (!device || !handle) return DDERR_INVALIDPARAMS;
    // The handle only has to name this texture; the device never draws by handle.
    *handle = static_cast<D3DTEXTUREHANDLE>(reinterpret_cast<uintptr_t>(this) >> 4);
    return D3D_OK;
}

raster::Texture& IDirect3DTexture2::Prepared() {
    // The levels' change counts tell whether the pixels were written since the copy was made;
    // the views are taken again with them, so the copy always reads the surfaces' own memory.
    // The counts only grow, so their sum changes with any of them.
    DWORD changes = 0;
    int count = 0;
    for (IDirectDrawSurface4* s = surface_; s && count < raster::kMaxLevels; s = s->NextMipLevel(), ++count)
        changes += s->Changes();
    if (!synced_ || changes != changes_) {
        PixelView levels[raster::kMaxLevels];
        int n = 0;
        for (IDirectDrawSurface4* s = surface_; s && n < raster::kMaxLevels; s = s->NextMipLevel())
            levels[n++] = s->DrawingView();
        texture_->SetLevels(levels, n);
        changes_ = changes;
        synced_ = true;
    }
    const bool keyed = surface_->HasColorKey();
    const DWORD key = surface_->ColorKey().dwColorSpaceLowValue;
    if (keyed != keyed_ || key != key_) {
        texture_->SetColorKey(keyed, key);
        keyed_ = keyed;
        key_ = key;
    }
    return *texture_;
}

}  // namespace host
