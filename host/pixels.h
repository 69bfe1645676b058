// Pixels in memory: a pixel format given by its bit count and channel masks, and a view of a
// block of pixels with its pitch. Surfaces, the rasterizer and the device contexts all work on
// such views, so one surface can be drawn by each of them.
#pragma once

#include <cstddef>
#include <new>

#include "host/core.h"

namespace host {

// An allocator of blocks that start on a cache line (64 bytes), for pixels that several threads
// draw: each writes lines of its own.
template <typename T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kLine{64};

    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kLine)); }
    void deallocate(T* p, size_t) { ::operator delete(p, kLine); }
    friend bool operator==(const CacheLineAllocator&, const CacheLineAllocator&) { return true; }
};

struct PixelFormat {
    DWORD bitCount;  // 8, 16, 24 or 32
    DWORD rMask;
    DWORD gMask;
    DWORD bMask;
    DWORD aMask;
};

// Common formats.
constexpr PixelFormat kFormat565 = {16, 0xF800, 0x07E0, 0x001F, 0};
constexpr PixelFormat kFormat555 = {16, 0x7C00, 0x03E0, 0x001F, 0};
constexpr PixelFormat kFormat1555 = {16, 0x7C00, 0x03E0, 0x001F, 0x8000};
constexpr PixelFormat kFormat4444 = {16, 0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr PixelFormat kFormat332 = {8, 0xE0, 0x1C, 0x03, 0};
constexpr PixelFormat kFormat888 = {32, 0xFF0000, 0x00FF00, 0x0000FF, 0};
constexpr PixelFormat kFormat8888 = {32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000u};

inline bool operator==(const PixelFormat& a, const PixelFormat& b) {
    return a.bitCount == b.bitCount && a.rMask == b.rMask && a.gMask == b.gMask && a.bMask == b.bMask &&
           a.aMask == b.aMask;
}

struct PixelView {
    void* bits = nullptr;
    LONG pitch = 0;  // bytes from one row to the next
    int width = 0;
    int height = 0;
    PixelFormat format{};

    BYTE* Row(int y) const { return static_cast<BYTE*>(bits) + static_cast<ptrdiff_t>(y) * pitch; }
    int BytesPerPixel() const { return static_cast<int>(format.bitCount / 8); }
};

// Packs 8-bit channels into a pixel of the format (each channel keeps its top bits).
DWORD PackPixel(const PixelFormat& f, BYTE r, BYTE g, BYTE b, BYTE a = 255);
// Unpacks a pixel to 8-bit channels (each channel's bits are repeated to fill 8 bits; a format
// without alpha gives 255).
void UnpackPixel(const PixelFormat& f, DWORD pixel, BYTE& r, BYTE& g, BYTE& b, BYTE& a);
// The pixel of 1 to 4 little-endian bytes at p.
DWORD LoadPixel(const BYTE* p, int bytes);
DWORD ReadPixel(const PixelView& v, int x, int y);
void WritePixel(const PixelView& v, int x, int y, DWORD pixel);

}  // namespace host
