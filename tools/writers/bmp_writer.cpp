/*
 * Builds an uncompressed BMP in a string: a 14-byte file header, a 40-byte info header, a palette
 * of zero entries and the padded pixel rows, in the order that the size and offset fields assume.
 */
#include "tools/writers/bmp_writer.h"

#include <cstdlib>

#include "tools/writers/byte_writer.h"

std::string WriteBmp(const BmpImage& image) {
    const uint32_t width = static_cast<uint32_t>(std::abs(image.width));
    const uint32_t height = static_cast<uint32_t>(std::abs(image.height));
    const uint32_t bytesPerPixel = image.bitCount / 8u;
    // Rows are rounded up to whole 32-bit units: 3 pixels at 24 bits are 72 bits, so (72 + 31) /
    // 32 * 4 gives 12 bytes for 9 bytes of pixels.
    const uint32_t stride = (width * image.bitCount + 31) / 32 * 4;
    const uint32_t offset = 14 + 40 + image.colorsUsed * 4;
    ByteWriter w;
    w.Raw("BM").U32(offset + stride * height).U16(0).U16(0).U32(offset);
    w.U32(40).I32(image.width).I32(image.height).U16(1).U16(image.bitCount).U32(0).U32(stride * height);
    w.I32(2835).I32(2835).U32(image.colorsUsed).U32(0);
    for (uint32_t i = 0; i < image.colorsUsed; ++i)
        w.U32(0);
    for (uint32_t r = 0; r < height; ++r) {
        // Bottom-up files begin with the picture's last row.
        uint32_t row = image.height > 0 ? height - 1 - r : r;
        std::string line = image.pixels.substr(static_cast<size_t>(row) * width * bytesPerPixel,
                                               static_cast<size_t>(width) * bytesPerPixel);
        line.resize(stride, '\0');
        w.Raw(line);
    }
    return w.Bytes();
}
