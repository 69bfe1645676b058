// The darkening of a surface and the fade of the screen to black.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/flip.h"
#include "shell/startup.h"
#include "ui/screens/splash.h"

namespace {

struct Channel {
    DWORD mask;
    int shift;  // the zero bits below the mask's lowest set bit
};

Channel ChannelOf(DWORD mask) {
    return {mask, mask ? __builtin_ctz(mask) : 0};
}

// The pixel with each channel scaled by k / 1024 within its own bits; bits outside the masks 0.
uint32_t DarkenPixel(uint32_t p, const Channel (&ch)[3], uint32_t k) {
    uint32_t out = 0;
    for (const Channel& c : ch) {
        const uint32_t v = (p & c.mask) >> c.shift;
        out |= ((((v << 10) * k) >> 20) << c.shift) & c.mask;
    }
    return out;
}

// Every pixel of a locked surface replaced by f(pixel), row by row.
template <typename Pixel, typename F>
void MapPixels(const DDSURFACEDESC2& d, F f) {
    for (DWORD y = 0; y < d.dwHeight; ++y) {
        auto* row = reinterpret_cast<Pixel*>(static_cast<BYTE*>(d.lpSurface) + static_cast<ptrdiff_t>(y) * d.lPitch);
        for (DWORD x = 0; x < d.dwWidth; ++x)
            row[x] = f(row[x]);
    }
}

}  // namespace

void DarkenSurface(IDirectDrawSurface4* surface, float f) {
    if (!surface) return;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) return;
    const DDPIXELFORMAT& pf = d.ddpfPixelFormat;
    const Channel ch[3] = {ChannelOf(pf.dwRBitMask), ChannelOf(pf.dwGBitMask), ChannelOf(pf.dwBBitMask)};
    const uint32_t k = static_cast<uint32_t>(std::clamp(static_cast<int>(f * 1024.0f), 0, 1024));
    const size_t pixels = static_cast<size_t>(d.dwWidth) * d.dwHeight;
    if (pf.dwRGBBitCount == 16 && pixels > (1u << 16)) {
        // Every 16-bit value's result first, then one look-up a pixel: a screen has many more
        // pixels than there are values.
        std::vector<uint16_t> darker(1u << 16);
        for (uint32_t p = 0; p < darker.size(); ++p)
            darker[p] = static_cast<uint16_t>(DarkenPixel(p, ch, k));
        MapPixels<uint16_t>(d, [table = darker.data()](uint16_t p) { return table[p]; });
    } else if (pf.dwRGBBitCount == 16) {
        MapPixels<uint16_t>(d, [&](uint16_t p) { return static_cast<uint16_t>(DarkenPixel(p, ch, k)); });
    } else if (pf.dwRGBBitCount == 32) {
        MapPixels<uint32_t>(d, [&](uint32_t p) { return DarkenPixel(p, ch, k); });
    }
    surface->Unlock(nullptr);
}

void FadeOutScreen(int milliseconds) {
    Trace("FadeOutScreen(%d)", milliseconds);
    if (milliseconds <= 0 || !g_pDD4 || !g_pFrontSurf || !g_pBackSurf) return;
    DDSURFACEDESC2 front{};
    front.dwSize = sizeof front;
    if (FAILED(g_pFrontSurf->GetSurfaceDesc(&front))) return;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = front.dwWidth;
    d.dwHeight = front.dwHeight;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface4* copy = nullptr;
    if (FAILED(g_pDD4->CreateSurface(&d, &copy, nullptr)) || !copy) return;
    copy->Blt(nullptr, g_pFrontSurf, nullptr, DDBLT_WAIT, nullptr);
    const DWORD start = timeGetTime();
    for (;;) {
        Sleep(0);
        const DWORD elapsed = timeGetTime() - start;
        const float f = std::max(0.0f, 1.0f - static_cast<float>(elapsed) / static_cast<float>(milliseconds));
        DarkenSurface(copy, f);
        g_pBackSurf->Blt(nullptr, copy, nullptr, DDBLT_WAIT, nullptr);
        FlipScreen();
        if (f == 0.0f || elapsed >= static_cast<DWORD>(milliseconds)) break;
    }
    copy->Release();
}
