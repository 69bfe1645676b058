// Records of the interface resources and the game information, in the order their readers take
// them after the name and the second string:
//   bitmap (kind 1): u32 flags; i32 hot spot x, y; a 24-bit Windows bitmap file.
//   cursor (kind 4): u32 unused word; f32 frame period; u32 frame count; the frame bitmaps' ids.
//   image button (kind 18): u32 first word; u32 command; ids of the normal, disabled and
//     highlighted bitmaps; u32 last word.
//   game information (kind 17): u32 flags; u32 count and the id list; text\0; ids of the title
//     picture, the required resource, four sounds, the panel bitmap, five resource bars, the
//     extra bitmap, the cursor, 18 buttons and 10 panel resources; five resource names\0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/byte_writer.h"
#include "tools/writers/images.h"

struct BitmapSource {
    uint32_t flags = 0;  // 0x1 colour-keyed (black is transparent), 0x2 video memory
    int32_t hotX = 0;
    int32_t hotY = 0;
    Picture picture;
    uint32_t colorsUsed = 0;  // zeroed colour entries written after the information header
};

// The bitmap file of a picture: 24 bits, bottom-up, with the zeroed colour entries.
std::string BitmapFile(const Picture& picture, uint32_t colorsUsed = 0);
ByteWriter BitmapRecord(const BitmapSource& b);

struct CursorSource {
    uint32_t word = 0;
    float period = 0.1f;
    std::vector<uint32_t> frames;  // ids of the frame bitmaps
};

ByteWriter CursorRecord(const CursorSource& c);

struct ButtonSource {
    uint32_t firstWord = 0;
    uint32_t command = 0;
    uint32_t normal = 0;  // bitmap ids; 0 for none
    uint32_t disabled = 0;
    uint32_t highlighted = 0;
    uint32_t lastWord = 0;
};

ByteWriter ButtonRecord(const ButtonSource& b);

struct GameInfoSource {
    uint32_t flags = 0;
    std::vector<uint32_t> ids;  // the id list
    std::string text;
    uint32_t loadingBmp = 0;
    uint32_t requiredRes = 0;
    uint32_t sounds[4] = {};
    uint32_t panelBmp = 0;
    uint32_t resBarBmp[5] = {};
    uint32_t extraBmp = 0;
    uint32_t cursorRes = 0;
    uint32_t buttonImages[18] = {};
    uint32_t panelRes[10] = {};
    std::string resNames[5] = {"Food", "Bio", "Metal", "Majik", "Lumber"};
};

ByteWriter GameInfoRecord(const GameInfoSource& g);
