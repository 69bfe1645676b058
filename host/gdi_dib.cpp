// Device-independent bitmaps: true-colour pictures copied onto a context, stretched by taking the
// nearest source pixel.
#include <algorithm>
#include <cstdlib>

#include "host/gdi_internal.h"

namespace host {

namespace gdi {

namespace {

constexpr LONG kMaxDibSide = 32768;

long long FloorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// The source coordinate for the destination pixel `d` pixels from the destination's origin:
// the source pixel under the destination pixel's centre.
long long SourceOf(long long d, long long destSize, long long srcOrigin, long long srcSize) {
    return srcOrigin + FloorDiv((2 * d + 1) * srcSize, 2 * destSize);
}

}  // namespace

}  // namespace gdi

using namespace gdi;

int SetStretchBltMode(HDC hdc, int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return Exchange(hdc, &HDC__::stretchMode, mode, 0);
}

int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    (void)usage;  // true-colour pixels carry their colours whatever the usage
    HDC__* dc = ContextOf(hdc);
    if (!dc || !bits || !info || rop != SRCCOPY) return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB) return 0;
    if (h.biBitCount != 24 && h.biBitCount != 32) return 0;
    if (h.biWidth <= 0 || h.biWidth > kMaxDibSide || h.biHeight == 0 || h.biHeight > kMaxDibSide ||
        h.biHeight < -kMaxDibSide)
        return 0;
    if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;

    const long long width = h.biWidth, height = std::llabs(h.biHeight);
    const bool topDown = h.biHeight < 0;
    const int bytesPerPixel = h.biBitCount / 8;
    const long long stride = (width * h.biBitCount + 31) / 32 * 4;
    // The source rectangle's top as a row counted from the picture's top.
    const long long srcTop = topDown ? ySrc : height - (static_cast<long long>(ySrc) + srcHeight);

    const PixelView& v = dc->view;
    // The destination pixels, limited to the view.
    long long x0 = std::min<long long>(xDest, static_cast<long long>(xDest) + destWidth);
    long long x1 = std::max<long long>(xDest, static_cast<long long>(xDest) + destWidth);
    long long y0 = std::min<long long>(yDest, static_cast<long long>(yDest) + destHeight);
    long long y1 = std::max<long long>(yDest, static_cast<long long>(yDest) + destHeight);
    x0 = std::max<long long>(x0, 0), y0 = std::max<long long>(y0, 0);
    x1 = std::min<long long>(x1, v.width), y1 = std::min<long long>(y1, v.height);

    const BYTE* src = static_cast<const BYTE*>(bits);
    for (long long y = y0; y < y1; ++y) {
        long long row = SourceOf(y - yDest, destHeight, srcTop, srcHeight);
        if (row < 0 || row >= height) continue;
        const BYTE* line = src + (topDown ? row : height - 1 - row) * stride;
        for (long long x = x0; x < x1; ++x) {
            long long col = SourceOf(x - xDest, destWidth, xSrc, srcWidth);
            if (col < 0 || col >= width) continue;
            const BYTE* p = line + col * bytesPerPixel;
            WritePixel(v, static_cast<int>(x), static_cast<int>(y),
                       ColorToPixel(v.format, RGB(p[2], p[1], p[0])));
        }
    }
    return std::abs(srcHeight);
}

}  // namespace host
