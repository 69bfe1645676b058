// DA effect records (archive kind 5): an animated, textured square given as a list of frames,
// each with its display time, edge length and picture.
//
// Record, after the name and the second string: u32 flags; f32 rate0, yawRate, rollRate;
// u32 texFormat (the alpha mode of the textures); u32 frame count; per frame: f32 duration,
// size, extra0, extra1; u16 width, height; width x height pixels of blue, green, red, rows from
// the top; 26 bytes that the game passes over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/byte_writer.h"
#include "tools/writers/images.h"
#include "tools/writers/kdf_writer.h"

constexpr int kDAFrameTailSize = 26;

struct DAFrameSource {
    float duration = 0.1f;
    float size = 1.0f;
    float extra0 = 0;
    float extra1 = 0;
    Picture picture;
    std::string tail = std::string(kDAFrameTailSize, '\0');  // written as it is
};

struct DASource {
    uint32_t flags = 0;  // 4 turns about the camera's up axis, 8 in the view plane, 0x10 mirrored on water
    float rate0 = 0;
    float yawRate = 0;      // degrees per second
    float rollRate = 0;     // degrees per second
    int32_t texFormat = 0;  // 0 no alpha, -1 dark ramp, 255 inverse brightness, else a constant alpha
    std::vector<DAFrameSource> frames;
};

// The record's fields after the name and the second string.
ByteWriter DARecord(const DASource& da);

// A frame of one colour throughout.
DAFrameSource SolidFrame(float duration, float size, int width, int height, Rgb colour);

// The chrome effect "DASysChrome" that every game object loads: one frame of a grey sheen.
DASource SysChromeDA();
// Adds "DASysChrome" to an archive under the id.
void AddSysChrome(KdfWriter& archive, int32_t id);
