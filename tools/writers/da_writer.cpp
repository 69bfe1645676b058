#include "tools/writers/da_writer.h"

ByteWriter DARecord(const DASource& da) {
    ByteWriter w;
    w.U32(da.flags).F32(da.rate0).F32(da.yawRate).F32(da.rollRate).U32(da.texFormat);
    w.U32(static_cast<uint32_t>(da.frames.size()));
    for (const DAFrameSource& f : da.frames) {
        w.F32(f.duration).F32(f.size).F32(f.extra0).F32(f.extra1);
        w.U16(f.width).U16(f.height).Raw(f.bgr).Raw(f.tail);
    }
    return w;
}

DAFrameSource SolidFrame(float duration, float size, uint16_t width, uint16_t height, uint32_t rgb) {
    DAFrameSource f;
    f.duration = duration;
    f.size = size;
    f.width = width;
    f.height = height;
    const char bgr[3] = {static_cast<char>(rgb & 0xFF), static_cast<char>(rgb >> 8 & 0xFF),
                         static_cast<char>(rgb >> 16 & 0xFF)};
    for (int i = 0; i < width * height; ++i)
        f.bgr.append(bgr, 3);
    return f;
}

DASource SysChromeDA() {
    DASource da;
    DAFrameSource f = SolidFrame(1.0f, 1.0f, 8, 8, 0xB4B4BE);
    // A lighter diagonal band for the sheen.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 8 < 3) f.bgr.replace((y * 8 + x) * 3, 3, "\xF0\xF0\xF0");
    da.frames.push_back(f);
    return da;
}

void AddSysChrome(KdfWriter& archive, int32_t id) {
    archive.Add(id, 5, "DASysChrome", "", DARecord(SysChromeDA()));
}
