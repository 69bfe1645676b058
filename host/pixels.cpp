/*
 * Converts between pixels and 8-bit channels by way of the format's channel masks, and moves pixel
 * values to and from memory, lowest byte first. Shift and Bits locate a channel within its mask;
 * packing cuts a byte down to that width and unpacking widens it again.
 */
#include "host/pixels.h"

#include <cstring>

namespace host {

namespace {

int Shift(DWORD mask) {
    if (!mask) return 0;
    int s = 0;
    // A zero mask would never end this loop, hence the return above.
    while (!(mask & 1u))
        mask >>= 1, ++s;
    return s;
}

int Bits(DWORD mask) {
    mask >>= Shift(mask);
    int n = 0;
    while (mask & 1u)
        mask >>= 1, ++n;
    return n;
}

DWORD PackChannel(DWORD mask, BYTE v) {
    if (!mask) return 0;
    int bits = Bits(mask);
    // For the 5-bit mask 0xF800, 255 >> 3 is 31 and lands as 0xF800. The shift needs channels of
    // at most 8 bits.
    return (static_cast<DWORD>(v) >> (8 - bits) << Shift(mask)) & mask;
}

BYTE UnpackChannel(DWORD mask, DWORD pixel) {
    if (!mask) return 255;
    int bits = Bits(mask);
    DWORD v = (pixel & mask) >> Shift(mask);
    // Repeat the channel's bits to fill a byte, so full intensity stays 255.
    DWORD out = 0;
    for (int filled = 0; filled < 8; filled += bits)
        out = (out << bits) | v;
    // The bits gathered, 8 rounded up to whole repeats: a 5-bit 16 repeats to 528 in 10 bits, and
    // dropping the lowest 2 leaves 132.
    int total = ((8 + bits - 1) / bits) * bits;
    return static_cast<BYTE>(out >> (total - 8));
}

}  // namespace

DWORD PackPixel(const PixelFormat& f, BYTE r, BYTE g, BYTE b, BYTE a) {
    return PackChannel(f.rMask, r) | PackChannel(f.gMask, g) | PackChannel(f.bMask, b) |
           PackChannel(f.aMask, a);
}

void UnpackPixel(const PixelFormat& f, DWORD pixel, BYTE& r, BYTE& g, BYTE& b, BYTE& a) {
    r = UnpackChannel(f.rMask, pixel);
    g = UnpackChannel(f.gMask, pixel);
    b = UnpackChannel(f.bMask, pixel);
    a = UnpackChannel(f.aMask, pixel);
}

DWORD LoadPixel(const BYTE* p, int bytes) {
    switch (bytes) {
        case 1:
            return p[0];
        case 2:
            return static_cast<DWORD>(p[0] | (p[1] << 8));
        case 3:
            return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16));
        default:
            return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<DWORD>(p[3]) << 24);
    }
}

DWORD ReadPixel(const PixelView& v, int x, int y) {
    return LoadPixel(v.Row(y) + x * v.BytesPerPixel(), v.BytesPerPixel());
}

void WritePixel(const PixelView& v, int x, int y, DWORD pixel) {
    BYTE* p = v.Row(y) + x * v.BytesPerPixel();
    for (int i = 0; i < v.BytesPerPixel(); ++i)
        p[i] = static_cast<BYTE>(pixel >> (8 * i));
}

}  // namespace host
