#include "platform/surface_pixel.h"

DWORD SurfGetPixel(IDirectDrawSurface4* surface, int x, int y) {
    if (!surface) return 0;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (FAILED(surface->GetSurfaceDesc(&desc))) return 0;
    // A surface still being drawn is locked again (a bounded number of times, so a device that
    // never finishes cannot hang the game).
    HRESULT hr = DDERR_WASSTILLDRAWING;
    for (int tries = 0; hr == DDERR_WASSTILLDRAWING && tries < 100000; ++tries)
        hr = surface->Lock(nullptr, &desc, 0, nullptr);
    if (FAILED(hr)) return 0;
    DWORD value = 0;
    const DWORD bits = desc.ddpfPixelFormat.dwRGBBitCount;
    if (x >= 0 && y >= 0 && static_cast<DWORD>(x) < desc.dwWidth && static_cast<DWORD>(y) < desc.dwHeight &&
        (bits == 8 || bits == 16 || bits == 32)) {
        const BYTE* p = static_cast<const BYTE*>(desc.lpSurface) + static_cast<ptrdiff_t>(desc.lPitch) * y +
                        static_cast<ptrdiff_t>(x) * (bits / 8);
        for (DWORD i = 0; i < bits / 8; ++i)
            value |= static_cast<DWORD>(p[i]) << (8 * i);
    }
    surface->Unlock(nullptr);
    return value;
}
