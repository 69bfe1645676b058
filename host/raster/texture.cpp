/*
 * Converts the bound mip levels, whatever their pixel formats, into one block of 0xAARRGGBB texels
 * with the tables the samplers need. SetLevels and SetColorKey only record their input and mark
 * the copy stale; Prepare does the conversion and must run before the image shows the change. Each
 * level gets a Converter, whose per-channel tables reduce a texel to masks, shifts and lookups.
 */
#include "host/raster/texture.h"

namespace host::raster {

namespace {

// One channel's conversion: mask, shift and a table from the channel's value to 8 bits.
struct Channel {
    DWORD mask = 0;
    int shift = 0;
    BYTE widen[256] = {};
    bool present = false;

    // The mask should be one run of adjacent bits, since the table is sized by the run that starts
    // at the lowest set bit.
    explicit Channel(DWORD m) : mask(m) {
        if (!m) return;
        present = true;
        while (!((m >> shift) & 1u))
            ++shift;
        int bits = 0;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1u))
            ++bits;
        if (bits > 8) {
            // Wider than a byte: keep the top eight bits.
            shift += bits - 8;
            // A ten-bit channel 0x3FF00000 has shift 20, which becomes 22, and the mask becomes
            // 0x3FC00000, so the index stays below 256.
            mask = 0xFFu << shift;
            bits = 8;
        }
        for (int v = 0; v < (1 << bits); ++v) {
            DWORD out = 0;
            // The bits are repeated until at least eight are filled, then the surplus is shifted
            // off. For 5 bits and v = 22, two rounds give 726 in 10 bits, and 726 >> 2 is 181.
            for (int filled = 0; filled < 8; filled += bits)
                out = (out << bits) | static_cast<DWORD>(v);
            int total = ((8 + bits - 1) / bits) * bits;
            widen[v] = static_cast<BYTE>(out >> (total - 8));
        }
    }
    DWORD Get(DWORD pixel, DWORD absent) const { return present ? widen[(pixel & mask) >> shift] : absent; }
};

struct Converter {
    Channel r, g, b, a;
    explicit Converter(const PixelFormat& f) : r(f.rMask), g(f.gMask), b(f.bMask), a(f.aMask) {}
    uint32_t operator()(DWORD p) const {
        return (a.Get(p, 255) << 24) | (r.Get(p, 0) << 16) | (g.Get(p, 0) << 8) | b.Get(p, 0);
    }
};

bool IsPow2(int v) {
    return v > 0 && (v & (v - 1)) == 0;
}

}  // namespace

// Builds all four channel tables for a single pixel; a loop should keep one Converter, as Prepare
// does.
uint32_t ToArgb(const PixelFormat& format, DWORD pixel) {
    return Converter(format)(pixel);
}

void Texture::SetLevels(const PixelView* levels, int count) {
    levelCount_ = 0;
    for (int i = 0; i < count && i < kMaxLevels; ++i) {
        if (!levels[i].bits || levels[i].width <= 0 || levels[i].height <= 0) break;
        views_[i] = levels[i];
        ++levelCount_;
    }
    dirty_ = true;
}

void Texture::SetColorKey(bool enabled, DWORD key) {
    keyEnabled_ = enabled;
    // The key stays raw until Prepare because its conversion depends on the format of level 0, so
    // the key and the levels can be set in either order.
    keyRaw_ = key;
    dirty_ = true;
}

void Texture::Prepare() {
    if (!dirty_) return;
    dirty_ = false;
    auto image = std::make_shared<TextureImage>();
    // All levels in one block, so that one base address and an offset reach any texel.
    size_t total = 0;
    // The full size is needed before the first texel pointer is taken: growing the vector later
    // could move the texels.
    for (int i = 0; i < levelCount_; ++i)
        total += static_cast<size_t>(views_[i].width) * views_[i].height;
    image->store.resize(total);
    size_t offset = 0;
    for (int i = 0; i < levelCount_; ++i) {
        const PixelView& v = views_[i];
        const Converter convert(v.format);
        const int bytes = v.BytesPerPixel();
        for (int y = 0; y < v.height; ++y) {
            const BYTE* row = v.Row(y);
            uint32_t* out = image->store.data() + offset + static_cast<size_t>(y) * v.width;
            for (int x = 0; x < v.width; ++x)
                out[x] = convert(LoadPixel(row + x * bytes, bytes));
        }
        TextureLevel& level = image->levels[i];
        // Points into this image's own store, so the image is passed on by pointer; a copied
        // TextureImage would still point at the first one's texels.
        level.texels = image->store.data() + offset;
        level.offset = static_cast<int>(offset);
        level.width = v.width;
        level.height = v.height;
        level.pow2 = IsPow2(v.width) && IsPow2(v.height);
        level.widthMask = v.width - 1;
        level.heightMask = v.height - 1;
        level.widthShift = 0;
        // Rounds up for other sizes (a width of 100 gives 7), so the shift and the masks are
        // meaningful only where the size is a power of two.
        while ((1 << level.widthShift) < v.width)
            ++level.widthShift;
        offset += static_cast<size_t>(v.width) * v.height;
    }
    image->levelCount = levelCount_;
    LevelTables& lt = image->tables;
    // With three levels, entries 3 to 15 repeat level 2, so a lookup needs no clamp to the level
    // count. Without levels the tables stay zero.
    for (int l = 0; l < kMaxLevels && levelCount_ > 0; ++l) {
        const TextureLevel& L = image->levels[std::min(l, levelCount_ - 1)];
        lt.width256[l] = static_cast<float>(L.width) * 256.0f;
        lt.height256[l] = static_cast<float>(L.height) * 256.0f;
        lt.offset[l] = L.offset, lt.widthMask[l] = L.widthMask, lt.heightMask[l] = L.heightMask;
        lt.shift[l] = L.widthShift;
    }
    image->hasKey = keyEnabled_;
    if (levelCount_ > 0) image->keyArgb = Converter(views_[0].format)(keyRaw_);
    // Replaces the pointer and leaves the old image as it was; that one is freed when its last
    // holder lets go.
    image_ = std::move(image);
}

}  // namespace host::raster
