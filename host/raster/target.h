// The target formats the pipeline writes without looking at masks: each packs 0xAARRGGBB into
// the stored pixel (channels keep their top bits) and unpacks it again (bit replication).
#pragma once

#include <cstdint>

#include "host/pixels.h"

namespace host::raster::detail {

struct Rgb565 {
    using Pixel = uint16_t;
    static Pixel Pack(uint32_t c) {
        return static_cast<Pixel>(((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu));
    }
    static uint32_t Unpack(Pixel p) {
        const uint32_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
        return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) |
               ((b << 3) | (b >> 2));
    }
};

struct Rgb555 {
    using Pixel = uint16_t;
    static Pixel Pack(uint32_t c) {
        return static_cast<Pixel>(((c >> 9) & 0x7C00u) | ((c >> 6) & 0x03E0u) | ((c >> 3) & 0x001Fu));
    }
    static uint32_t Unpack(Pixel p) {
        const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
        return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) |
               ((b << 3) | (b >> 2));
    }
};

struct Rgb888 {  // 32 bits, the top byte unused
    using Pixel = uint32_t;
    static Pixel Pack(uint32_t c) { return c & 0x00FFFFFFu; }
    static uint32_t Unpack(Pixel p) { return p | 0xFF000000u; }
};

enum class TargetKind { k565, k555, k888, kOther };
inline TargetKind KindOf(const PixelFormat& f) {
    if (f == kFormat565) return TargetKind::k565;
    if (f == kFormat555) return TargetKind::k555;
    if (f == kFormat888) return TargetKind::k888;
    return TargetKind::kOther;
}

}  // namespace host::raster::detail
