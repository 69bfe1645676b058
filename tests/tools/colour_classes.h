// Pictures of the sample game read from outside by their colour statistics: a picture from a PNG
// file or from the last one the null host presented, the colours as the game's 5-6-5 surface
// stores them, the classes of the attract flight (sky, ground, water, credits), and the title
// logos read against the interface atlas they show.
#pragma once

#include <gtest/gtest.h>

// Decoded from memory: stb's file reader would meet the host's FILE.
#define STBI_NO_STDIO
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/null/null_driver.h"
#include "host/pixels.h"
#include "tools/mrxdata/picture_desc.h"
#include "tools/writers/file_out.h"
#include "tools/writers/images.h"

namespace colours {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;  // top row first

    const Rgb& At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Image FromPng(const std::string& path) {
    Image img;
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) return {};
    int n = 0;
    unsigned char* p = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<int>(bytes.size()), &img.width, &img.height, &n, 3);
    if (!p) return {};
    for (int i = 0; i < img.width * img.height; ++i)
        img.pixels.push_back({p[3 * i], p[3 * i + 1], p[3 * i + 2]});
    stbi_image_free(p);
    return img;
}

// An X window dump of 24 or 32 bits a pixel as xwd writes it: a big-endian header of 25 words
// (its size first), the window's name, the colour map of 12 bytes an entry, then the rows.
inline Image FromXwd(const std::string& path) {
    std::string b;
    if (!ReadWholeFile(path, &b) || b.size() < 100) return {};
    const auto word = [&](size_t i) {
        const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + 4 * i;
        return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    };
    const uint32_t header = word(0), width = word(4), height = word(5), msbFirst = word(7), bits = word(11);
    const uint32_t pitch = word(12), masks[3] = {word(14), word(15), word(16)}, colours = word(19);
    const size_t data = header + 12u * colours;
    if ((bits != 32 && bits != 24) || width > 4096 || height > 4096 || data + size_t{pitch} * height > b.size()) return {};
    Image img;
    img.width = static_cast<int>(width);
    img.height = static_cast<int>(height);
    const int bytes = static_cast<int>(bits / 8);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + data + y * pitch + x * bytes;
            uint32_t v = 0;
            for (int k = 0; k < bytes; ++k) v |= uint32_t{p[k]} << (8 * (msbFirst ? bytes - 1 - k : k));
            uint8_t c[3];
            for (int k = 0; k < 3; ++k) {
                const int shift = masks[k] ? __builtin_ctz(masks[k]) : 0;
                c[k] = static_cast<uint8_t>((v & masks[k]) >> shift);
            }
            img.pixels.push_back({c[0], c[1], c[2]});
        }
    return img;
}

// A picture as a surface holds it, widened to 8 bits a channel.
inline Image FromView(const host::PixelView& v) {
    Image img;
    img.width = v.width;
    img.height = v.height;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            host::BYTE r, g, b, a;
            host::UnpackPixel(v.format, host::ReadPixel(v, x, y), r, g, b, a);
            img.pixels.push_back({r, g, b});
        }
    return img;
}

// The last picture the null host presented, widened to 8 bits a channel.
inline Image Shown() {
    const host::PixelView* v = host::null::Current()->LastFrame();
    return v ? FromView(*v) : Image{};
}

// A colour as the 640 x 480 16-bit surface stores it and shows it again.
inline Rgb Stored(Rgb c) {
    host::BYTE r, g, b, a;
    host::UnpackPixel(host::kFormat565, host::PackPixel(host::kFormat565, c.r, c.g, c.b), r, g, b, a);
    return {r, g, b};
}

inline bool Near(Rgb a, Rgb b, int within) {
    return std::abs(a.r - b.r) <= within && std::abs(a.g - b.g) <= within && std::abs(a.b - b.b) <= within;
}

// Blue above both other channels by at least `by`.
inline bool BlueLargest(Rgb c, int by) {
    return c.b >= std::max(c.r, c.g) + by;
}

// The team tints of players 0 (gold) and 1 (red) as the lit PLAYER meshes show them.
inline bool TeamGold(Rgb c) {
    return c.r > 60 && c.g * 100 >= c.r * 74 && c.g * 100 <= c.r * 92 && c.b * 100 <= c.r * 45;
}
inline bool TeamRed(Rgb c) {
    return c.r > 60 && c.g * 100 >= c.r * 34 && c.g * 100 <= c.r * 52 && std::abs(c.g - c.b) * 100 <= c.r * 8;
}

// The share of the pixels of [x0, x1) x [y0, y1) that pass, among those that count.
inline double Share(const Image& img, int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pass,
                    const std::function<bool(Rgb)>& counts = [](Rgb) { return true; }) {
    long n = 0, yes = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
            const Rgb c = img.At(x, y);
            if (!counts(c)) continue;
            ++n;
            yes += pass(c);
        }
    return n ? static_cast<double>(yes) / static_cast<double>(n) : 0.0;
}

inline long Count(const Image& img, int x0, int y0, int x1, int y1, const std::function<bool(Rgb)>& pass) {
    long n = 0;
    for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) n += pass(img.At(x, y));
    return n;
}

// The credits' first lines in the GDI colours 0x4080FF, 0xC8F0FF and 0xD2FFC8.
inline const Rgb kCredits[3] = {Stored({255, 128, 64}), Stored({255, 240, 200}), Stored({200, 255, 210})};

// The share of the picture's pixels, outside the rectangle, that lie within `within` of each
// channel of a picture description (a path) as the 5-6-5 surface stores it; 0 when the sizes
// differ or the description cannot be read.
inline double ShareLikePicture(const Image& shot, const std::string& description, const host::RECT& outside, int within = 8) {
    Picture pic;
    std::string error;
    if (!ReadPictureDescription(description, &pic, &error)) return 0;
    if (pic.width != shot.width || pic.height != shot.height) return 0;
    long counted = 0, same = 0;
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            if (x >= outside.left && x < outside.right && y >= outside.top && y < outside.bottom) continue;
            const size_t at = 3 * (static_cast<size_t>(y) * pic.width + x);
            const Rgb want = Stored({static_cast<uint8_t>(pic.bgr[at + 2]), static_cast<uint8_t>(pic.bgr[at + 1]),
                                     static_cast<uint8_t>(pic.bgr[at])});
            ++counted;
            same += Near(shot.At(x, y), want, within);
        }
    return counted ? static_cast<double>(same) / static_cast<double>(counted) : 0;
}

// The attract flight's classes, each an expectation naming the picture.
inline void ExpectAttract(const Image& img, const std::string& name) {
    ASSERT_EQ(img.width, 640) << name;
    ASSERT_EQ(img.height, 480) << name;
    const int W = img.width, H = img.height;
    const auto notCredit = [](Rgb c) {
        return std::none_of(std::begin(kCredits), std::end(kCredits), [&](Rgb k) { return Near(c, k, 8); });
    };
    EXPECT_GE(Share(img, 0, 0, W, 48, [](Rgb c) { return BlueLargest(c, 16); }, notCredit), 0.40) << name << ": sky";
    EXPECT_GE(Share(img, 0, 240, W, H, [](Rgb c) { return std::max(c.r, c.g) >= c.b; }), 0.50) << name << ": ground";
    EXPECT_GE(Share(img, 0, 240, W, H, [](Rgb c) { return BlueLargest(c, 24); }), 0.01) << name << ": water";
    const struct {
        int x0, y0, x1, y1;
    } lines[3] = {{0, 2, W, 13}, {2, H - 55, 202, H - 44}, {W - 200, H - 55, W, H - 44}};
    for (int i = 0; i < 3; ++i) {
        const Rgb k = kCredits[i];
        EXPECT_GE(Count(img, lines[i].x0, lines[i].y0, lines[i].x1, lines[i].y1, [&](Rgb c) { return Near(c, k, 8); }),
                  20)
            << name << ": credit group " << i;
    }
}

// A title logo: its screen rectangle and the atlas texels it shows, read bottom up (v falls).
struct LogoQuad {
    int x0, y0, x1, y1;
    float uLeft, uRight, vTop, vBottom;
};
inline std::vector<LogoQuad> LogoQuads(int W, int H) {
    return {{0, H - 81, 67, H - 44, 99, 189, 96, 47}, {W - 200, H - 81, W - 133, H - 44, 99, 192, 45, 13}};
}
constexpr int kLogoRows = 8;  // the top rows, where the fade to black has barely begun

// A logo's top rows: the pixels over key texels, and the others with what they should show.
struct LogoPixels {
    std::vector<Rgb> key;
    std::vector<std::pair<Rgb, Rgb>> art;  // shown, expected
};

// The atlas filtered as the 3D device samples it: bilinearly, texel centres at +0.5.
inline Rgb Bilinear(const Image& atlas, float u, float v) {
    const float x = u - 0.5f, y = v - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    const auto at = [&](int tx, int ty) { return atlas.At(std::clamp(tx, 0, atlas.width - 1), std::clamp(ty, 0, atlas.height - 1)); };
    const Rgb a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    const auto mix = [&](uint8_t p, uint8_t q, uint8_t r, uint8_t s) {
        return (p * (1 - fx) + q * fx) * (1 - fy) + (r * (1 - fx) + s * fx) * fy;
    };
    return {static_cast<uint8_t>(std::lround(mix(a.r, b.r, c.r, d.r))), static_cast<uint8_t>(std::lround(mix(a.g, b.g, c.g, d.g))),
            static_cast<uint8_t>(std::lround(mix(a.b, b.b, c.b, d.b)))};
}

// The pixels of a logo's top rows split by the atlas texel nearest to each: the key's (black),
// and the others as a pair of what the picture holds and the filtered texels as the quad's fade
// from white to black leaves them on that row.
inline LogoPixels ReadLogo(const Image& shot, const Image& atlas, const LogoQuad& q) {
    LogoPixels p;
    const float w = static_cast<float>(q.x1 - q.x0), h = static_cast<float>(q.y1 - q.y0);
    for (int y = q.y0; y < q.y0 + kLogoRows; ++y)
        for (int x = q.x0; x < q.x1; ++x) {
            const float fx = (static_cast<float>(x - q.x0) + 0.5f) / w, fy = (static_cast<float>(y - q.y0) + 0.5f) / h;
            const float u = q.uLeft + fx * (q.uRight - q.uLeft), v = q.vTop + fy * (q.vBottom - q.vTop);
            const Rgb t = atlas.At(std::clamp(static_cast<int>(u), 0, atlas.width - 1),
                                   std::clamp(static_cast<int>(v), 0, atlas.height - 1));
            if (t.r == 0 && t.g == 0 && t.b == 0) {
                p.key.push_back(shot.At(x, y));
                continue;
            }
            const Rgb f = Bilinear(atlas, u, v);
            const float fade = 1.0f - fy;
            const auto scaled = [&](uint8_t c) { return static_cast<uint8_t>(std::lround(c * fade)); };
            p.art.push_back({shot.At(x, y), Stored({scaled(f.r), scaled(f.g), scaled(f.b)})});
        }
    return p;
}

// The share of the art's pixels that show their texel within 24 a channel.
inline double ArtShown(const LogoPixels& p) {
    long same = 0;
    for (const auto& [shown, expected] : p.art) same += Near(shown, expected, 24);
    return p.art.empty() ? 0.0 : static_cast<double>(same) / static_cast<double>(p.art.size());
}

// Both logos drawn as the atlas holds them: at least half of the art's pixels of their top rows
// show their texels, and there is art and key in each.
inline void ExpectLogos(const Image& shot, const Image& atlas, const std::string& name) {
    for (const LogoQuad& q : LogoQuads(shot.width, shot.height)) {
        const LogoPixels p = ReadLogo(shot, atlas, q);
        EXPECT_GE(p.art.size(), 40u) << name << ": the logo at " << q.x0;
        EXPECT_GE(p.key.size(), 40u) << name << ": the logo at " << q.x0;
        EXPECT_GE(ArtShown(p), 0.5) << name << ": the logo at " << q.x0;
    }
}

// The share of the pixels of rows 240 to 479 that differ between two pictures.
inline double LowerHalfDiffers(const Image& a, const Image& b) {
    long n = 0, differ = 0;
    for (int y = 240; y < std::min(a.height, b.height); ++y)
        for (int x = 0; x < std::min(a.width, b.width); ++x) {
            ++n;
            const Rgb p = a.At(x, y), q = b.At(x, y);
            differ += p.r != q.r || p.g != q.g || p.b != q.b;
        }
    return n ? static_cast<double>(differ) / static_cast<double>(n) : 0.0;
}

}  // namespace colours
