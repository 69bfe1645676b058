/*
 * Fills DirectDraw surfaces with a colour and reads single pixels from them. Both readers describe
 * the surface, lock it, fetch the raw value through ReadRaw and unlock before they look at the
 * result, so an unsupported depth does not leave the surface locked. SurfGetPixelRGB also uses
 * ScaleOf to turn the channel masks into shifts and scales.
 */
#include "platform/surface_util.h"

#include <cstring>

namespace {

struct ChannelScale {
    int shift = 0;
    DWORD scale = 0;  // 0 for a missing channel
};

// The 5-6-5 green mask 0x07E0 gives shift 5 and scale 255 / 63 = 4. A zero mask must leave early,
// because the loop would never meet a set bit.
ChannelScale ScaleOf(DWORD mask) {
    ChannelScale c;
    if (!mask) return c;
    while (!((mask >> c.shift) & 1u))
        ++c.shift;
    c.scale = 255 / (mask >> c.shift);
    return c;
}

// Locks the whole surface, asking again while it is still drawing.
bool LockWhole(LPDIRECTDRAWSURFACE4 surface, DDSURFACEDESC2& desc) {
    HRESULT hr;
    do {
        // Each attempt starts from a cleared description with its size set, as DirectDraw
        // requires.
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        hr = surface->Lock(nullptr, &desc, 0, nullptr);
    } while (hr == DDERR_WASSTILLDRAWING);
    return SUCCEEDED(hr);
}

// The raw pixel of a locked surface; false for a depth other than 8, 16 or 32 bits.
bool ReadRaw(const DDSURFACEDESC2& desc, int x, int y, DWORD& pixel) {
    // Rows are lPitch bytes apart, which can be more than the pixels of a row take up. The point
    // must lie inside the surface, since the address comes straight from x and y.
    const BYTE* row = static_cast<const BYTE*>(desc.lpSurface) + static_cast<ptrdiff_t>(y) * desc.lPitch;
    switch (desc.ddpfPixelFormat.dwRGBBitCount) {
        case 8:
            pixel = row[x];
            return true;
        case 16: {
            WORD w;
            std::memcpy(&w, row + static_cast<ptrdiff_t>(x) * 2, 2);
            pixel = w;
            return true;
        }
        case 32:
            std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, 4);
            return true;
        default:
            return false;
    }
}

bool Describe(LPDIRECTDRAWSURFACE4 surface, DDSURFACEDESC2& desc) {
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    return SUCCEEDED(surface->GetSurfaceDesc(&desc));
}

}  // namespace

HRESULT SurfFill(LPDIRECTDRAWSURFACE4 surface, RECT* rect, DWORD color) {
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = color;
    return surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
}

DWORD SurfGetPixelRGB(LPDIRECTDRAWSURFACE4 surface, int x, int y) {
    DDSURFACEDESC2 desc;
    if (!Describe(surface, desc)) return 0;
    // This refers into desc, which LockWhole clears and fills again, so the masks used further
    // down are those the lock returned.
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    const ChannelScale r = ScaleOf(pf.dwRBitMask), g = ScaleOf(pf.dwGBitMask), b = ScaleOf(pf.dwBBitMask);
    if (!LockWhole(surface, desc)) return 0;
    DWORD pixel = 0;
    const bool read = ReadRaw(desc, x, y, pixel);
    surface->Unlock(nullptr);
    if (!read) return 0;
    auto channel = [pixel](DWORD mask, const ChannelScale& c) {
        // A 5-6-5 pixel of 0xF800 gives red 31 * 8 = 248, so the result is 0xFFF80000.
        return ((pixel & mask) >> c.shift) * c.scale;
    };
    return 0xFF000000u | ((channel(pf.dwRBitMask, r) & 0xFF) << 16) |
           ((channel(pf.dwGBitMask, g) & 0xFF) << 8) | (channel(pf.dwBBitMask, b) & 0xFF);
}

DWORD SurfGetPixel(LPDIRECTDRAWSURFACE4 surface, int x, int y) {
    DDSURFACEDESC2 desc;
    if (!Describe(surface, desc)) return 0;
    if (!LockWhole(surface, desc)) return 0;
    DWORD pixel = 0;
    const bool read = ReadRaw(desc, x, y, pixel);
    surface->Unlock(nullptr);
    // A stored 0 and a failed read look the same to the caller.
    return read ? pixel : 0;
}
