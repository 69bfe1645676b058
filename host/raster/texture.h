// A texture as the rasterizer samples it: a mip chain of pixel views in any of the surface
// formats (3-3-2, 5-5-5, 5-6-5, 1-5-5-5, 4-4-4-4, 8-8-8 in 24 or 32 bits, 8-8-8-8) and an
// optional colour key. The rasterizer reads a converted copy of 8-bit channels (channels of fewer
// bits widened by bit replication), made when a draw first needs it after Invalidate.
//
// The copy is an image that never changes once made: a change of the levels or the key makes a
// new one, and draws still being filled keep the image they were given (they hold it).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/pixels.h"

namespace host::raster {

constexpr int kMaxLevels = 16;

struct TextureLevel {
    const uint32_t* texels = nullptr;  // 0xAARRGGBB, rows without padding
    int width = 0;
    int height = 0;
    int widthMask = 0;  // width - 1 when the size is a power of two
    int heightMask = 0;
    int widthShift = 0;  // log2 of the width when a power of two
    int offset = 0;      // of the level's first texel from level 0's
    bool pow2 = false;
};

// The levels' numbers as the samplers' lanes look them up, sixteen entries each (the last level
// repeated): width and height in 1/256 texel, the first texel's offset from level 0's, the wrap
// masks and log2 of the width.
struct LevelTables {
    alignas(32) float width256[kMaxLevels] = {}, height256[kMaxLevels] = {};
    alignas(32) int32_t offset[kMaxLevels] = {}, widthMask[kMaxLevels] = {}, heightMask[kMaxLevels] = {},
                        shift[kMaxLevels] = {};
};

// The converted levels of a texture, as the samplers read them.
struct TextureImage {
    TextureLevel levels[kMaxLevels];
    LevelTables tables;
    int levelCount = 0;
    bool hasKey = false;
    uint32_t keyArgb = 0;         // the key converted like the texels
    std::vector<uint32_t> store;  // every level, level 0 first

    int LevelCount() const { return levelCount; }
    const TextureLevel& Level(int i) const { return levels[i]; }
    uint32_t ColorKey() const { return keyArgb; }
};

class Texture {
public:
    // Level 0 first; every further level should be half the size of the one before (at least 1).
    // Levels whose views are empty end the chain. The views must stay valid while bound.
    void SetLevels(const PixelView* levels, int count);
    // A raw pixel value in the format of the levels; texels that equal it draw nothing while the
    // colour-key render state is on.
    void SetColorKey(bool enabled, DWORD key);
    // The pixels of a level changed: the next draw converts them again.
    void Invalidate() { dirty_ = true; }

    // Brings the converted copy up to date.
    void Prepare();
    int LevelCount() const { return levelCount_; }
    const TextureLevel& Level(int i) const { return image_->levels[i]; }
    bool HasColorKey() const { return keyEnabled_; }
    uint32_t ColorKey() const { return image_->keyArgb; }
    // The converted copy as of the last Prepare (empty before the first).
    const std::shared_ptr<const TextureImage>& Image() const { return image_; }

private:
    PixelView views_[kMaxLevels];
    int levelCount_ = 0;
    bool keyEnabled_ = false;
    DWORD keyRaw_ = 0;
    bool dirty_ = true;
    std::shared_ptr<const TextureImage> image_ = std::make_shared<TextureImage>();
};

// Converts one pixel of a format to 0xAARRGGBB with bit replication (alpha 255 without an
// alpha mask); for a format with at most 8 bits per channel this is one-to-one, so the colour
// key can be compared after conversion.
uint32_t ToArgb(const PixelFormat& format, DWORD pixel);

}  // namespace host::raster
