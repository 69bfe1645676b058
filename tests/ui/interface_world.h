// The world of the interface-resource tests: a DirectDraw object for the bitmaps' surfaces, an
// archive that the writers built, opened in g_kdf, and helpers for destination surfaces.
#pragma once

#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "platform/surface_util.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/interface_writer.h"
#include "tools/writers/kdf_writer.h"

// A system-memory surface of that size, in the pixel format given or else the display's; null
// when none can be made.
inline IDirectDrawSurface4* PlainSurface(int width, int height, const host::PixelFormat* format = nullptr) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | (format ? DDSD_PIXELFORMAT : 0);
    d.dwWidth = static_cast<DWORD>(width);
    d.dwHeight = static_cast<DWORD>(height);
    if (format) d.ddpfPixelFormat = MakeRgbPixelFormat(*format);
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface4* s = nullptr;
    return g_pDD4 && SUCCEEDED(g_pDD4->CreateSurface(&d, &s, nullptr)) ? s : nullptr;
}

struct InterfaceWorld {
    host::testkit::Harness h;
    TextureDevice device;
    std::vector<IDirectDrawSurface4*> surfaces;

    InterfaceWorld() = default;
    ~InterfaceWorld() {
        for (IDirectDrawSurface4* s : surfaces)
            s->Release();
        g_kdf.Reset();
    }
    InterfaceWorld(const InterfaceWorld&) = delete;
    InterfaceWorld& operator=(const InterfaceWorld&) = delete;

    bool Open(const KdfWriter& w) { return w.Write("ui") && g_kdf.Open("ui") == 1; }
    template <typename T>
    static T* Load(LONG id) {
        return dynamic_cast<T*>(g_kdf.LoadObject(id, 1));
    }
    // A system-memory surface of that size (in the format given, else the display's) filled with
    // the colour (0xRRGGBB); the world releases it.
    IDirectDrawSurface4* Surface(int width, int height, DWORD colour, const host::PixelFormat* format = nullptr) {
        IDirectDrawSurface4* s = PlainSurface(width, height, format);
        if (!s) return nullptr;
        surfaces.push_back(s);
        SurfFill(s, nullptr, colour);
        return s;
    }
    // The pixel as 0xRRGGBB.
    static DWORD Pixel(IDirectDrawSurface4* s, int x, int y) { return SurfGetPixelRGB(s, x, y) & 0xFFFFFF; }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& b : const_cast<host::testkit::Harness&>(h).Null().Boxes())
            texts.push_back(b.text);
        return texts;
    }
    bool Logged(const std::string& text) const {
        return h.FileExists("MRXLOG.TXT") && h.ReadFile("MRXLOG.TXT").find(text) != std::string::npos;
    }
};

// A picture of one colour.
inline Picture Solid(int width, int height, Rgb c) {
    return CheckerPicture(width, height, c, c, 1);
}
