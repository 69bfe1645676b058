// Pictures for the textures of object files and DA effects, as the game stores them: width x
// height pixels of three bytes blue, green, red, rows from the top, no padding. Procedural ones
// (checker, gradient, noise, glow, ring) and pictures read from image files (PNG, BMP, TGA, JPEG,
// through stb).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::string bgr;
};

// Squares of `cell` pixels in the two colours, the first at the top left.
Picture CheckerPicture(int width, int height, Rgb a, Rgb b, int cell);
// From colour a to colour b, left to right, or top to bottom when vertical.
Picture GradientPicture(int width, int height, Rgb a, Rgb b, bool vertical);
// Smooth value noise between the two colours, the same for the same seed.
Picture NoisePicture(int width, int height, Rgb a, Rgb b, uint32_t seed);
// A round glow: the colour at the centre, fading to black at the edge of the largest circle
// inside the picture (or at `radius` pixels from the centre, when given) and black beyond it (so
// that the corners key out).
Picture GlowPicture(int width, int height, Rgb centre, float radius = 0);
// A soft ring: the colour at three quarters of the way from the centre to the edge of the largest
// circle inside the picture, fading to black a quarter of the way to either side.
Picture RingPicture(int width, int height, Rgb colour);
// A picture file; false with the reason when it cannot be read or is larger than `maxSide` pixels
// a side (found before its pixels are decoded).
bool ReadPicture(const std::string& path, Picture* out, std::string* error, int maxSide = 65535);

// A picture read as grey levels from 0 to 1: 16 bits from a 16-bit PNG, else 8.
struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<float> levels;  // row by row from the top
};
bool ReadGreyPicture(const std::string& path, GreyPicture* out, std::string* error);
