#include "tools/writers/da_writer.h"

#include <algorithm>
#include <cmath>

namespace {

void PutPixel(DAPicture& p, int x, int y, uint32_t rgb) {
    size_t at = (static_cast<size_t>(y) * p.width + x) * 3;
    p.pixels[at] = static_cast<char>(rgb & 0xFF);
    p.pixels[at + 1] = static_cast<char>((rgb >> 8) & 0xFF);
    p.pixels[at + 2] = static_cast<char>((rgb >> 16) & 0xFF);
}

DAPicture Blank(uint16_t width, uint16_t height) {
    DAPicture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * height * 3, '\0');
    return p;
}

}  // namespace

ByteWriter DARecord(const DASource& da) {
    ByteWriter w;
    w.U32(da.flags).F32(da.rate0).F32(da.yawRate).F32(da.rollRate).U32(da.texFormat);
    w.U32(static_cast<uint32_t>(da.frames.size()));
    for (const DAFrameSource& f : da.frames) {
        w.F32(f.duration).F32(f.size).F32(f.extra0).F32(f.extra1);
        w.U16(f.picture.width).U16(f.picture.height).Raw(f.picture.pixels).Raw(f.tail);
    }
    return w;
}

DAPicture SolidPicture(uint16_t width, uint16_t height, uint32_t rgb) {
    return CheckerPicture(width, height, rgb, rgb, 1);
}

DAPicture CheckerPicture(uint16_t width, uint16_t height, uint32_t rgbA, uint32_t rgbB, uint16_t cell) {
    DAPicture p = Blank(width, height);
    int c = std::max<int>(cell, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            PutPixel(p, x, y, ((x / c + y / c) % 2) ? rgbB : rgbA);
    return p;
}

DAPicture GlowPicture(uint16_t width, uint16_t height, uint32_t rgb) {
    DAPicture p = Blank(width, height);
    float cx = (width - 1) * 0.5f, cy = (height - 1) * 0.5f;
    float r = std::max(std::min(cx, cy), 0.5f);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            float d = std::hypot((x - cx) / r, (y - cy) / r);
            float k = std::clamp(1.0f - d, 0.0f, 1.0f);
            auto channel = [k](uint32_t v) { return static_cast<uint32_t>(std::lround(v * k)); };
            PutPixel(p, x, y,
                     (channel(rgb >> 16 & 0xFF) << 16) | (channel(rgb >> 8 & 0xFF) << 8) |
                         channel(rgb & 0xFF));
        }
    }
    return p;
}

DASource SysChromeDA() {
    DASource da;
    DAFrameSource f;
    f.duration = 1.0f;
    f.size = 1.0f;
    f.picture = CheckerPicture(8, 8, 0xC8C8D0, 0x8C8C96, 2);
    da.frames.push_back(f);
    return da;
}

void AddSysChrome(KdfWriter& archive, int32_t id) {
    archive.Add(id, 5, "DASysChrome", "", DARecord(SysChromeDA()));
}
