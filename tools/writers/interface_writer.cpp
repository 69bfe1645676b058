/*
 * Turns the source structs of the interface resources into the bytes that follow a record's name
 * and second string, one function for each kind of record; KdfWriter::Add takes such a result as
 * its fields.
 */
#include "tools/writers/interface_writer.h"

#include "tools/writers/bmp_writer.h"

std::string BitmapFile(const Picture& picture, uint32_t colorsUsed) {
    BmpImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.bitCount = 24;
    image.colorsUsed = colorsUsed;
    image.pixels = picture.bgr;  // blue, green, red, rows from the top, as the picture holds them
    return WriteBmp(image);
}

ByteWriter BitmapRecord(const BitmapSource& b) {
    ByteWriter w;
    // The bitmap file is the last field and goes in with no length before it.
    w.U32(b.flags).I32(b.hotX).I32(b.hotY).Raw(BitmapFile(b.picture, b.colorsUsed));
    return w;
}

ByteWriter CursorRecord(const CursorSource& c) {
    ByteWriter w;
    w.U32(c.word).F32(c.period).U32(static_cast<uint32_t>(c.frames.size()));
    for (uint32_t id : c.frames)
        w.U32(id);
    return w;
}

ByteWriter ButtonRecord(const ButtonSource& b) {
    ByteWriter w;
    w.U32(b.firstWord).U32(b.command).U32(b.normal).U32(b.disabled).U32(b.highlighted).U32(b.lastWord);
    return w;
}

ByteWriter GameInfoRecord(const GameInfoSource& g) {
    ByteWriter w;
    // The id list is the one array here with a stored count. The arrays below are written whole,
    // zeros included, because their fixed sizes are what keeps the later fields in place.
    w.U32(g.flags).U32(static_cast<uint32_t>(g.ids.size()));
    for (uint32_t id : g.ids)
        w.U32(id);
    w.Str(g.text).U32(g.loadingBmp).U32(g.requiredRes);
    for (uint32_t id : g.sounds)
        w.U32(id);
    w.U32(g.panelBmp);
    for (uint32_t id : g.resBarBmp)
        w.U32(id);
    w.U32(g.extraBmp).U32(g.cursorRes);
    for (uint32_t id : g.buttonImages)
        w.U32(id);
    for (uint32_t id : g.panelRes)
        w.U32(id);
    for (const std::string& name : g.resNames)
        w.Str(name);
    return w;
}
