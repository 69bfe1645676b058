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

// A row pointer of the surface.
template <typename Pixel>
Pixel* Row(BYTE* bits, LONG pitch, DWORD y) {
    return reinterpret_cast<Pixel*>(bits + static_cast<ptrdiff_t>(y) * pitch);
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
    auto* bits = static_cast<BYTE*>(d.lpSurface);
    if (pf.dwRGBBitCount == 32) {
        for (DWORD y = 0; y < d.dwHeight; ++y) {
            uint32_t* row = Row<uint32_t>(bits, d.lPitch, y);
            for (DWORD x = 0; x < d.dwWidth; ++x)
                row[x] = DarkenPixel(row[x], ch, k);
        }
    } else if (pf.dwRGBBitCount == 16) {
        // Every 16-bit value's result first, then one look-up a pixel: a screen has many more
        // pixels than there are values.
        std::vector<uint16_t> darker(1u << 16);
        for (uint32_t p = 0; p < darker.size(); ++p)
            darker[p] = static_cast<uint16_t>(DarkenPixel(p, ch, k));
        const uint16_t* table = darker.data();
        for (DWORD y = 0; y < d.dwHeight; ++y) {
            uint16_t* row = Row<uint16_t>(bits, d.lPitch, y);
            for (DWORD x = 0; x < d.dwWidth; ++x)
                row[x] = table[row[x]];
        }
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
