/*
 * Flattens a DA effect into record bytes and builds small ready-made frames from generated
 * pictures.
 */
#include "tools/writers/da_writer.h"

ByteWriter DARecord(const DASource& da) {
    ByteWriter w;
    w.U32(da.flags).F32(da.rate0).F32(da.yawRate).F32(da.rollRate).I32(da.texFormat);
    w.U32(static_cast<uint32_t>(da.frames.size()));
    for (const DAFrameSource& f : da.frames) {
        w.F32(f.duration).F32(f.size).F32(f.extra0).F32(f.extra1);
        // Both sides must fit in 16 bits: the pixel bytes that follow carry no length of their
        // own.
        w.U16(static_cast<uint16_t>(f.picture.width)).U16(static_cast<uint16_t>(f.picture.height));
        w.Raw(f.picture.bgr).Raw(f.tail);
    }
    return w;
}

DAFrameSource SolidFrame(float duration, float size, int width, int height, Rgb colour) {
    DAFrameSource f;
    f.duration = duration;
    f.size = size;
    // With both colours equal, the cell size of 1 has no effect.
    f.picture = CheckerPicture(width, height, colour, colour, 1);
    return f;
}

DASource SysChromeDA() {
    DASource da;
    DAFrameSource f;
    f.duration = 1.0f;
    f.picture = GradientPicture(8, 8, {240, 240, 244}, {96, 96, 108}, true);
    da.frames.push_back(f);
    return da;
}

void AddSysChrome(KdfWriter& archive, int32_t id) {
    archive.Add(id, 5, "DASysChrome", "", DARecord(SysChromeDA()));
}
