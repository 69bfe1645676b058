/*
 * Turns the words that name a picture into a Picture. ParsePictureWords starts at a given index,
 * so other statements can carry picture words at their end, and it picks the source by the first
 * word: nothing, a portrait, a file or a generated texture. "disabled" and "lit" call it again for
 * the words after them and then recolour the result, so they can be stacked. A ".pic" file goes to
 * ReadPictureDescription, which may come back here for the pictures it places.
 */
#include "tools/mrxdata/picture_words.h"

#include <algorithm>

#include "tools/mrxdata/picture_desc.h"
#include "tools/mrxdata/portraits.h"
#include "tools/mrxdata/reader_limits.h"
#include "tools/mrxdata/text_words.h"

namespace {

bool Need(const std::vector<std::string>& w, size_t n, std::string* why) {
    if (w.size() >= n) return true;
    *why = "\"" + w[0] + "\" needs " + std::to_string(n - 1) + " words";
    return false;
}

bool Int(const std::string& text, int64_t lo, int64_t hi, int64_t* v, std::string* why) {
    if (ParseInteger(text, lo, hi, v)) return true;
    *why = "\"" + text + "\" is not a number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return false;
}

// Every word up to `used` belongs to the picture; any after them is one too many.
bool NoneAfter(const std::vector<std::string>& w, size_t used, std::string* why) {
    if (w.size() <= used) return true;
    *why = "\"" + w[used] + "\" is one word too many";
    return false;
}

}  // namespace

bool ParseColour(const std::string& text, Rgb* c, std::string* why) {
    int64_t v;
    // The length is checked apart from the value, because a shorter text such as "FF" is a valid
    // number too and would pass as a dark blue. "FF8000" gives (255, 128, 0).
    if (text.size() != 6 || !ParseInteger("0x" + text, 0, 0xFFFFFF, &v)) {
        *why = "\"" + text + "\" is not a colour RRGGBB";
        return false;
    }
    *c = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
    return true;
}

namespace {

// A button's states derived from its one drawing, so that every button's states agree. The
// black of a colour-keyed picture stays black.
Picture DisabledPicture(Picture p) {
    for (size_t i = 0; i + 2 < p.bgr.size(); i += 3) {
        const int b = static_cast<uint8_t>(p.bgr[i]), g = static_cast<uint8_t>(p.bgr[i + 1]),
                  r = static_cast<uint8_t>(p.bgr[i + 2]);
        if (r == 0 && g == 0 && b == 0) continue;
        const int grey = (r * 30 + g * 59 + b * 11) / 100;
        for (int k = 0; k < 3; ++k) {
            const int own = static_cast<uint8_t>(p.bgr[i + k]);
            // Three parts grey to one part own colour, cut to 55 percent: red 200, green 100, blue
            // 50 has grey 124 and becomes 78, 64, 57. The floor of 8 keeps a dark pixel from
            // turning into the black that the test above leaves alone.
            p.bgr[i + k] = static_cast<char>(std::max(8, (grey * 3 + own) / 4 * 55 / 100));
        }
    }
    return p;
}

Picture LitPicture(Picture p) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
            const bool rim = x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1;
            for (int k = 0; k < 3; ++k) {
                const int v = static_cast<uint8_t>(p.bgr[i + k]);
                // The one-pixel rim turns nearly white with less blue (k == 0), a warm edge: black
                // becomes red 230, green 230, blue 200. Inside, 100 becomes 149, and 200 would
                // reach 274 and stops at 255.
                const int lit = rim ? std::min(255, 200 + v / 4 + (k == 0 ? 0 : 30))
                                    : std::min(255, v * 5 / 4 + 24);
                p.bgr[i + k] = static_cast<char>(lit);
            }
        }
    return p;
}

}  // namespace

bool ParsePictureWords(const std::vector<std::string>& w, size_t at, const std::string& folder, Picture* out,
                       std::string* why) {
    *out = Picture{};
    if (!Need(w, at + 1, why)) return false;
    const std::string& kind = w[at];
    if (kind == "none") return NoneAfter(w, at + 1, why);
    // The inner picture is made first and the change applied to it, so in "lit disabled picture
    // FILE" the disabling comes before the lighting.
    if (kind == "disabled" || kind == "lit") {
        if (!ParsePictureWords(w, at + 1, folder, out, why)) return false;
        *out = kind == "lit" ? LitPicture(*out) : DisabledPicture(*out);
        return true;
    }
    if (kind == "portrait") {
        if (!Need(w, at + 2, why) || !NoneAfter(w, at + 2, why)) return false;
        *out = PortraitSet::Portrait(w[at + 1]);
        return true;
    }
    if (kind == "picture") {
        if (!Need(w, at + 2, why) || !NoneAfter(w, at + 2, why)) return false;
        const std::string path = InFolder(folder, w[at + 1]);
        // The test is case-sensitive and wants a name longer than the ending itself. Other files
        // are read as images, held to the same largest side as a canvas.
        const bool description = path.size() > 4 && path.compare(path.size() - 4, 4, ".pic") == 0;
        return description ? ReadPictureDescription(path, out, why)
                           : ReadPicture(path, out, why, kMaxPictureSide);
    }
    if (kind != "checker" && kind != "gradient" && kind != "noise" && kind != "glow" && kind != "ring") {
        *why = "unknown texture kind \"" + kind + "\"";
        return false;
    }
    const bool oneColour = kind == "glow" || kind == "ring";
    // A glow may name the radius at which it reaches black (a number above 0; any other word
    // after it is one too many).
    float radius = 0;
    // With "0" or a word that is no number this stays false, and NoneAfter below then refuses the
    // word. Without a radius GlowPicture gets 0.
    const bool radiusGiven = kind == "glow" && w.size() > at + 4 && ParseFloat(w[at + 4], &radius) && radius > 0;
    int64_t width, height;
    Rgb a{}, b{};
    // The order matters: Need comes first because the later checks index into `w`, and the size
    // limit is tested before a picture of that size is made.
    if (!Need(w, at + (oneColour ? 4 : 5), why) || !Int(w[at + 1], 1, 65535, &width, why) ||
        !Int(w[at + 2], 1, 65535, &height, why) || !ParseColour(w[at + 3], &a, why) ||
        (!oneColour && !ParseColour(w[at + 4], &b, why)) ||
        !WithinLimit(static_cast<size_t>(std::max(width, height)), kPictureSide, why) ||
        !NoneAfter(w, at + (oneColour ? (radiusGiven ? 5 : 4) : 6), why))
        return false;
    const int W = static_cast<int>(width), H = static_cast<int>(height);
    // The one optional word means something different for each kind. A checker takes 1 to 65535,
    // or 8 when it is left out; noise takes a 32-bit number, or 0.
    const bool more = !oneColour && w.size() > at + 5;
    int64_t extra = 0;
    if (oneColour) {
        *out = kind == "ring" ? RingPicture(W, H, a) : GlowPicture(W, H, a, radius);
    } else if (kind == "checker") {
        if (more && !Int(w[at + 5], 1, 65535, &extra, why)) return false;
        *out = CheckerPicture(W, H, a, b, more ? static_cast<int>(extra) : 8);
    } else if (kind == "gradient") {
        // After this check the extra word can only be "vertical", so `more` itself serves as the
        // direction flag.
        if (more && w[at + 5] != "vertical") {
            *why = "a gradient ends with \"vertical\" or nothing";
            return false;
        }
        *out = GradientPicture(W, H, a, b, more);
    } else {
        if (more && !Int(w[at + 5], 0, 0xFFFFFFFFll, &extra, why)) return false;
        *out = NoisePicture(W, H, a, b, static_cast<uint32_t>(extra));
    }
    return true;
}
