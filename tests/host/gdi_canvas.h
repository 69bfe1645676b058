// A device context over a small block of pixels for the GDI tests. The view sits inside a
// larger block whose border bytes hold a guard value, so a test can check that nothing was
// written outside the view.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "host/gdi.h"

namespace gditest {

using namespace host;

constexpr BYTE kGuard = 0xA5;
constexpr int kBorder = 8;  // guard pixels on every side

// One colour in every format a context draws on, as the pixel it becomes and the colour that pixel
// reads back as (each channel widened to 8 bits).
constexpr COLORREF kColour = RGB(0x12, 0x34, 0x56);
struct ColourCase {
    PixelFormat format;
    DWORD pixel;
    COLORREF readBack;
};
constexpr ColourCase kColourCases[] = {
    {kFormat565, 0x11AA, RGB(0x10, 0x34, 0x52)},
    {kFormat555, 0x08CA, RGB(0x10, 0x31, 0x52)},
    {kFormat888, 0x123456, kColour},
    {kFormat8888, 0x00123456, kColour},  // GDI writes no alpha
    {kFormat332, 0x05, RGB(0x00, 0x24, 0x55)},
};

struct Canvas {
    Canvas(int w, int h, PixelFormat f = kFormat565) {
        int bpp = static_cast<int>(f.bitCount / 8);
        pitch = (w + 2 * kBorder) * bpp + 3;  // a pitch that is not a whole number of pixels
        memory.assign(static_cast<size_t>(pitch) * (h + 2 * kBorder), kGuard);
        view = PixelView{memory.data() + kBorder * pitch + kBorder * bpp, pitch, w, h, f};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                WritePixel(view, x, y, 0);
        dc = CreateViewDC(view);
    }
    ~Canvas() { DeleteViewDC(dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    DWORD At(int x, int y) const { return ReadPixel(view, x, y); }
    // The pixels of the view, row after row.
    std::vector<DWORD> Pixels() const {
        std::vector<DWORD> out;
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                out.push_back(At(x, y));
        return out;
    }
    int Count(DWORD pixel) const {
        int n = 0;
        for (DWORD p : Pixels())
            n += p == pixel;
        return n;
    }
    // True when every byte outside the view still holds the guard.
    bool GuardIntact() const {
        const BYTE* first = static_cast<const BYTE*>(view.bits);
        int bpp = view.BytesPerPixel();
        for (size_t i = 0; i < memory.size(); ++i) {
            ptrdiff_t off = static_cast<ptrdiff_t>(i) - (first - memory.data());
            ptrdiff_t row = off >= 0 ? off / pitch : -1;
            ptrdiff_t col = off >= 0 ? off % pitch : -1;
            bool inside = off >= 0 && row < view.height && col < view.width * bpp;
            if (!inside && memory[i] != kGuard) return false;
        }
        return true;
    }
    // The smallest rectangle holding every pixel of the value (right and bottom exclusive);
    // all zero when there is none.
    RECT BoundsOf(DWORD pixel) const {
        RECT r{view.width, view.height, 0, 0};
        for (int y = 0; y < view.height; ++y)
            for (int x = 0; x < view.width; ++x)
                if (At(x, y) == pixel) {
                    r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        if (r.right == 0) r = RECT{0, 0, 0, 0};
        return r;
    }

    std::vector<BYTE> memory;
    LONG pitch = 0;
    PixelView view;
    HDC dc = nullptr;
};

}  // namespace gditest

namespace host {

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline void PrintTo(const RECT& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}

}  // namespace host
