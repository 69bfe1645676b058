/*
 * Draws a picture from a text description. ReadPictureDescription reads a file and passes its text
 * to ParsePictureDescription, which feeds the statements to one PictureParser; the parser turns
 * the words into numbers and calls the matching Canvas method, so later statements paint over
 * earlier ones. The Canvas keeps a colour and a drawn mark for each pixel, and Take makes the
 * finished Picture from both. An "at" statement can lead through ParsePictureWords back to
 * ReadPictureDescription, so reading is recursive.
 */
#include "tools/mrxdata/picture_desc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "host/api.h"
#include "tools/mrxdata/picture_relief.h"
#include "tools/mrxdata/picture_words.h"
#include "tools/mrxdata/reader_limits.h"
#include "tools/mrxdata/text_words.h"

namespace {

// A 16-bit surface keeps at most the top five or six bits of a channel: 7 >> 3 is 0 but 8 >> 3 is
// 1, so 8 is the lowest level sure to differ from the black key.
constexpr int kKeyLift = 8;
constexpr int kMaxPictureNesting = 8;  // the darkest visible channel value of a keyed picture

class Canvas {
public:
    // The caller has checked that both sides are at least 1; Made relies on it, as a width of 0
    // means no canvas yet. The background is not marked as drawn, which lets Take tell it from
    // black that a statement painted.
    bool Create(int w, int h, Rgb background, bool key) {
        width_ = w;
        height_ = h;
        key_ = key;
        px_.assign(static_cast<size_t>(w) * h, background);
        drawn_.assign(px_.size(), 0);
        return true;
    }
    bool Made() const { return width_ > 0; }

    // Clips here, so shapes may pass points off the canvas. A write counts as drawn even when the
    // colour equals the one already there.
    void Set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        const size_t i = static_cast<size_t>(y) * width_ + x;
        px_[i] = c;
        drawn_[i] = 1;
    }
    void Fill(int x0, int y0, int x1, int y1, Rgb c) {
        for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x)
                Set(x, y, c);
    }
    // A square brush of `width` pixels centred on the point.
    void Dot(int x, int y, int width, Rgb c) {
        // An odd width is centred exactly; an even one reaches one pixel further right and down.
        // Width 3 covers -1 to 1, width 4 gives lo = -1 and covers -1 to 2.
        const int lo = -(width - 1) / 2;
        Fill(x + lo, y + lo, x + lo + width, y + lo + width, c);
    }
    // Bresenham's algorithm: err tracks how far the walk strays from the true line, and x and y
    // may both step in one turn. From (0, 0) to (2, 1) err starts at 2 - 1 = 1 and the dots fall
    // on (0, 0), (1, 1) and (2, 1). Both ends are drawn, and equal ends give one dot.
    void Line(int x0, int y0, int x1, int y1, int width, Rgb c) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        for (int err = dx + dy;;) {
            Dot(x0, y0, width, c);
            if (x0 == x1 && y0 == y1) return;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    // Tests the pixels of the bounding square by their distance from the centre; the outline is
    // the ring from r - 0.5 to r + 0.5. Radius 0 gives the centre pixel alone, and a negative
    // radius, which Coords lets through, draws nothing.
    void Circle(int cx, int cy, int r, bool filled, Rgb c) {
        const float outer = static_cast<float>(r) + 0.5f, inner = static_cast<float>(r) - 0.5f;
        for (int y = cy - r - 1; y <= cy + r + 1; ++y)
            for (int x = cx - r - 1; x <= cx + r + 1; ++x) {
                const float d = std::hypot(static_cast<float>(x - cx), static_cast<float>(y - cy));
                if (d <= outer && (filled || d >= inner)) Set(x, y, c);
            }
    }
    // A filled polygon: the pixels whose centres lie inside the outline (even-odd).
    void Polygon(const std::vector<int>& xy, Rgb c) {
        const size_t n = xy.size() / 2;
        for (int y = 0; y < height_; ++y) {
            const float py = static_cast<float>(y) + 0.5f;
            std::vector<float> cuts;
            for (size_t i = 0; i < n; ++i) {
                const float x0 = static_cast<float>(xy[2 * i]), y0 = static_cast<float>(xy[2 * i + 1]);
                const float x1 = static_cast<float>(xy[2 * ((i + 1) % n)]), y1 = static_cast<float>(xy[2 * ((i + 1) % n) + 1]);
                // An edge counts only when its ends lie on different sides of the row's centre
                // line, which skips level edges and so keeps y1 - y0 below from being 0. Corners
                // are whole numbers and py ends in a half, so no corner falls on the line, and the
                // closed outline gives an even number of cuts.
                if ((y0 <= py) == (y1 <= py)) continue;
                cuts.push_back(x0 + (py - y0) * (x1 - x0) / (y1 - y0));
            }
            std::sort(cuts.begin(), cuts.end());
            // The stretches between cuts 0 and 1, 2 and 3 and so on are inside. ceil(cut - 0.5)
            // takes the pixels whose centre is at or after the left cut and before the right one:
            // cuts 1.0 and 3.0 fill pixels 1 and 2. A pixel centre on an edge shared by two
            // polygons thus goes to one of them.
            for (size_t k = 0; k + 1 < cuts.size(); k += 2)
                for (int x = std::max(0, static_cast<int>(std::ceil(cuts[k] - 0.5f)));
                     x < std::min(width_, static_cast<int>(std::ceil(cuts[k + 1] - 0.5f))); ++x)
                    Set(x, y, c);
        }
    }
    // The colour laid over the rectangle at `alpha` of 255 (X1 and Y1 not included).
    void Shade(int x0, int y0, int x1, int y1, Rgb c, int alpha) {
        // The 127 rounds to the nearest value: black at alpha 128 over 100 gives (100 * 127 + 127)
        // / 255 = 50. Alpha 0 returns the old value and 255 the new one exactly.
        const auto mix = [alpha](uint8_t under, uint8_t over) {
            return static_cast<uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
        };
        for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) {
                const Rgb u = px_[Index(x, y)];
                Set(x, y, Rgb{mix(u.r, c.r), mix(u.g, c.g), mix(u.b, c.b)});
            }
    }
    // A terrain's relief over the rectangle at (x0, y0); what lies off the canvas is not drawn.
    void Relief(int x0, int y0, int w, int h, const TerrainHeights& land) {
        // The block keeps its full w x h size even where it hangs off the canvas, so clipping cuts
        // the map instead of squeezing it. Pixels outside are taken as black, and Set drops them
        // again.
        std::vector<Rgb> under(static_cast<size_t>(w) * h, Rgb{0, 0, 0});
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (Inside(x0 + x, y0 + y)) under[static_cast<size_t>(y) * w + x] = px_[Index(x0 + x, y0 + y)];
        DrawRelief(land, w, h, &under);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Set(x0 + x, y0 + y, under[static_cast<size_t>(y) * w + x]);
    }
    // A raised edge: the light colour along the top and left, the dark one along the bottom and
    // right, `width` pixels deep (X1 and Y1 not included).
    void Bevel(int x0, int y0, int x1, int y1, Rgb light, Rgb dark, int width) {
        // Each turn draws a ring one pixel further in. The light strips stop one pixel short, so
        // the top right and bottom left corners keep the dark colour laid first.
        for (int i = 0; i < width; ++i) {
            Fill(x0 + i, y1 - i - 1, x1 - i, y1 - i, dark);
            Fill(x1 - i - 1, y0 + i, x1 - i, y1 - i, dark);
            Fill(x0 + i, y0 + i, x1 - i - 1, y0 + i + 1, light);
            Fill(x0 + i, y0 + i, x0 + i + 1, y1 - i - 1, light);
        }
    }
    void Place(int x0, int y0, const Picture& p) {
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const size_t i = (static_cast<size_t>(y) * p.width + x) * 3;
                Set(x0 + x, y0 + y,
                    Rgb{static_cast<uint8_t>(p.bgr[i + 2]), static_cast<uint8_t>(p.bgr[i + 1]),
                        static_cast<uint8_t>(p.bgr[i])});
            }
    }
    // Text through the game's GDI on a 32-bit view of the canvas; the pixels it changed count
    // as drawn.
    bool Text(int x, int y, int points, Rgb c, const std::string& face, const std::string& text, bool bold,
              bool centre, std::string* why);

    // Turns the rectangle's rows upside down (X1 and Y1 not included).
    void Flip(int x0, int y0, int x1, int y1) {
        // Clamps first, because the swaps use Index, which checks no bounds. A rectangle that
        // hangs off the canvas is therefore flipped about the middle of its visible part.
        x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width_), y1 = std::min(y1, height_);
        for (int top = y0, bottom = y1 - 1; top < bottom; ++top, --bottom)
            for (int x = x0; x < x1; ++x) {
                std::swap(px_[Index(x, top)], px_[Index(x, bottom)]);
                // The marks move with their colours, or Take would lift the wrong pixels.
                std::swap(drawn_[Index(x, top)], drawn_[Index(x, bottom)]);
            }
    }

    // The lift acts on a copy of each pixel, so the canvas stays as it is. On a keyed canvas a
    // drawn (3, 5, 0) comes out as (8, 8, 8), while (0, 0, 9) is kept, since one channel already
    // reaches the lift.
    Picture Take() const {
        Picture p;
        p.width = width_;
        p.height = height_;
        p.bgr.reserve(px_.size() * 3);
        for (size_t i = 0; i < px_.size(); ++i) {
            Rgb c = px_[i];
            // A dark pixel of a keyed picture must not read as the key on a 16-bit surface.
            if (key_ && drawn_[i] && c.r < kKeyLift && c.g < kKeyLift && c.b < kKeyLift)
                c.r = c.g = c.b = kKeyLift;
            p.bgr += static_cast<char>(c.b);
            p.bgr += static_cast<char>(c.g);
            p.bgr += static_cast<char>(c.r);
        }
        return p;
    }

private:
    size_t Index(int x, int y) const { return static_cast<size_t>(y) * width_ + x; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    int width_ = 0, height_ = 0;
    bool key_ = false;
    std::vector<Rgb> px_;
    std::vector<uint8_t> drawn_;
};

bool Canvas::Text(int x, int y, int points, Rgb c, const std::string& face, const std::string& text, bool bold,
                  bool centre, std::string* why) {
    // The view draws into this copy, packed as 0x00RRGGBB, so the buffer must outlive the DC. px_
    // keeps the old colours until the text is done, to compare against.
    std::vector<uint32_t> bits(px_.size());
    for (size_t i = 0; i < px_.size(); ++i)
        bits[i] = (uint32_t{px_[i].r} << 16) | (uint32_t{px_[i].g} << 8) | px_[i].b;
    host::PixelView view;
    view.bits = bits.data();
    view.pitch = width_ * 4;
    view.width = width_;
    view.height = height_;
    view.format = host::kFormat888;
    HDC dc = host::CreateViewDC(view);
    // Points at 96 pixels to the inch, as the game's point fonts.
    HFONT font = host::CreateFontA(-host::MulDiv(96, points * 10, 720), 0, 0, 0, bold ? 700 : 400, 0, 0, 0, 0, 0,
                                   0, 0, 0, face.c_str());
    if (!dc || !font) {
        if (dc) host::DeleteViewDC(dc);
        if (font) host::DeleteObject(font);
        *why = "no font \"" + face + "\"";
        return false;
    }
    host::SelectObject(dc, font);
    host::SetBkMode(dc, TRANSPARENT);
    host::SetTextColor(dc, RGB(c.r, c.g, c.b));
    host::SetTextAlign(dc, centre ? TA_CENTER : TA_LEFT);
    host::TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    // The DC goes first, since a GDI font should not be deleted while it is selected into a live
    // DC.
    host::DeleteViewDC(dc);
    host::DeleteObject(font);
    for (size_t i = 0; i < px_.size(); ++i) {
        const Rgb n{static_cast<uint8_t>(bits[i] >> 16), static_cast<uint8_t>(bits[i] >> 8), static_cast<uint8_t>(bits[i])};
        // The comparison is how the touched pixels are found. It leaves out the top byte of the
        // word, so that byte may hold anything.
        if (n.r != px_[i].r || n.g != px_[i].g || n.b != px_[i].b) {
            px_[i] = n;
            drawn_[i] = 1;
        }
    }
    return true;
}

// `n` counts the keyword itself, so the message names one less: a fill needs 6 entries, reported
// as 5 words. Callers run this before they index into `w`.
bool Need(const std::vector<std::string>& w, size_t n, std::string* why) {
    if (w.size() >= n) return true;
    *why = "\"" + w[0] + "\" needs " + std::to_string(n - 1) + " words";
    return false;
}

// Coordinates may lie off the canvas (they are clipped).
bool Coord(const std::string& text, int* v, std::string* why) {
    // The range leaves room for shapes that start or end off the canvas, and keeps the sums in the
    // drawing code far from int overflow.
    int64_t n;
    if (!ParseInteger(text, -kMaxPictureSide, 2 * kMaxPictureSide, &n)) {
        *why = "\"" + text + "\" is not a coordinate";
        return false;
    }
    *v = static_cast<int>(n);
    return true;
}

// The caller must have made sure that the `n` words exist. On false part of `out` may be unset.
bool Coords(const std::vector<std::string>& w, size_t from, size_t n, int* out, std::string* why) {
    for (size_t i = 0; i < n; ++i)
        if (!Coord(w[from + i], &out[i], why)) return false;
    return true;
}

// The width is optional and comes last: without a word at `at` it is 1, and a word after it is
// refused.
bool Width(const std::vector<std::string>& w, size_t at, int* width, std::string* why) {
    *width = 1;
    if (w.size() <= at) return true;
    if (w.size() > at + 1) {
        *why = "\"" + w[at + 1] + "\" is one word too many";
        return false;
    }
    int64_t n;
    if (!ParseInteger(w[at], 1, 64, &n)) {
        *why = "\"" + w[at] + "\" is not a width from 1 to 64";
        return false;
    }
    *width = static_cast<int>(n);
    return true;
}

// Keeps the canvas from one statement to the next. The handlers check all their words before they
// draw, so a refused statement leaves the canvas as it was.
class PictureParser {
public:
    explicit PictureParser(const std::string& folder) : folder_(folder) {}
    bool Statement(const std::vector<std::string>& w, std::string* why);
    const Canvas& Result() const { return canvas_; }

private:
    bool CanvasLine(const std::vector<std::string>& w, std::string* why);
    bool Shape(const std::vector<std::string>& w, std::string* why);
    bool TextLine(const std::vector<std::string>& w, std::string* why);
    bool PolyLine(const std::vector<std::string>& w, std::string* why);
    bool BevelLine(const std::vector<std::string>& w, std::string* why);
    bool ShadeLine(const std::vector<std::string>& w, std::string* why);
    bool ReliefLine(const std::vector<std::string>& w, std::string* why);

    std::string folder_;
    Canvas canvas_;
};

bool PictureParser::CanvasLine(const std::vector<std::string>& w, std::string* why) {
    int64_t width, height;
    Rgb bg;
    if (!Need(w, 4, why)) return false;
    if (!ParseInteger(w[1], 1, kMaxPictureSide, &width) || !ParseInteger(w[2], 1, kMaxPictureSide, &height)) {
        *why = "a canvas is 1 to " + std::to_string(kMaxPictureSide) + " pixels a side";
        return false;
    }
    if (!ParseColour(w[3], &bg, why)) return false;
    const bool key = w.size() == 5 && w[4] == "key";
    if (w.size() > (key ? 5u : 4u)) {
        *why = "\"" + w[4] + "\" is not \"key\"";
        return false;
    }
    // Undrawn pixels pass through Take unchanged, so they match the key only if the background is
    // exactly that colour.
    if (key && (bg.r || bg.g || bg.b)) {
        *why = "a keyed canvas is black (000000)";
        return false;
    }
    return canvas_.Create(static_cast<int>(width), static_cast<int>(height), bg, key);
}

bool PictureParser::Shape(const std::vector<std::string>& w, std::string* why) {
    const std::string& kind = w[0];
    Rgb c;
    int v[4], width = 1;
    if (kind == "circle") {
        if (!Need(w, 5, why) || !Coords(w, 1, 3, v, why) || !ParseColour(w[4], &c, why)) return false;
        const bool filled = w.size() > 5 && w[5] == "fill";
        if (w.size() > (filled ? 6u : 5u)) {
            *why = "\"" + w[5] + "\" is not \"fill\"";
            return false;
        }
        canvas_.Circle(v[0], v[1], v[2], filled, c);
        return true;
    }
    if (!Need(w, 6, why) || !Coords(w, 1, 4, v, why) || !ParseColour(w[5], &c, why)) return false;
    if (kind == "fill") {
        if (w.size() > 6) {
            *why = "\"" + w[6] + "\" is one word too many";
            return false;
        }
        canvas_.Fill(v[0], v[1], v[2], v[3], c);
        return true;
    }
    if (!Width(w, 6, &width, why)) return false;
    if (kind == "line") {
        canvas_.Line(v[0], v[1], v[2], v[3], width, c);
    } else {
        // Each turn draws the four sides of a one-pixel ring, then moves inward. For "frame 0 0 10
        // 6" the first ring is rows 0 and 5 and columns 0 and 9.
        for (int i = 0; i < width; ++i) {
            canvas_.Fill(v[0] + i, v[1] + i, v[2] - i, v[1] + i + 1, c);
            canvas_.Fill(v[0] + i, v[3] - i - 1, v[2] - i, v[3] - i, c);
            canvas_.Fill(v[0] + i, v[1] + i, v[0] + i + 1, v[3] - i, c);
            canvas_.Fill(v[2] - i - 1, v[1] + i, v[2] - i, v[3] - i, c);
        }
    }
    return true;
}

bool PictureParser::PolyLine(const std::vector<std::string>& w, std::string* why) {
    Rgb c;
    // Eight entries are the keyword, the colour and three corners, the fewest that enclose an
    // area.
    if (!Need(w, 8, why) || !ParseColour(w[1], &c, why)) return false;
    if ((w.size() - 2) % 2 != 0) {
        *why = "\"poly\" takes RRGGBB and pairs of X Y";
        return false;
    }
    std::vector<int> xy(w.size() - 2);
    if (!Coords(w, 2, xy.size(), xy.data(), why)) return false;
    canvas_.Polygon(xy, c);
    return true;
}

bool PictureParser::BevelLine(const std::vector<std::string>& w, std::string* why) {
    int v[4], width = 1;
    Rgb light, dark;
    if (!Need(w, 7, why) || !Coords(w, 1, 4, v, why) || !ParseColour(w[5], &light, why) ||
        !ParseColour(w[6], &dark, why) || !Width(w, 7, &width, why))
        return false;
    canvas_.Bevel(v[0], v[1], v[2], v[3], light, dark, width);
    return true;
}

bool PictureParser::ShadeLine(const std::vector<std::string>& w, std::string* why) {
    int v[4];
    int64_t alpha;
    Rgb c;
    if (!Need(w, 7, why) || !Coords(w, 1, 4, v, why) || !ParseColour(w[5], &c, why)) return false;
    if (!ParseInteger(w[6], 0, 255, &alpha)) {
        *why = "\"" + w[6] + "\" is not an alpha from 0 to 255";
        return false;
    }
    if (w.size() > 7) {
        *why = "\"" + w[7] + "\" is one word too many";
        return false;
    }
    canvas_.Shade(v[0], v[1], v[2], v[3], c, static_cast<int>(alpha));
    return true;
}

bool PictureParser::ReliefLine(const std::vector<std::string>& w, std::string* why) {
    int v[2];
    int64_t size[2];
    if (w.size() != 6) {
        *why = "\"relief\" takes TERRAIN X Y W H";
        return false;
    }
    if (!Coords(w, 2, 2, v, why)) return false;
    // Unlike a position, a size may not be zero or negative, because Relief uses it for the length
    // of its buffer.
    for (int i = 0; i < 2; ++i)
        if (!ParseInteger(w[4 + i], 1, kMaxPictureSide, &size[i])) {
            *why = "\"" + w[4 + i] + "\" is not a size from 1 to " + std::to_string(kMaxPictureSide);
            return false;
        }
    TerrainHeights land;
    if (!ReadTerrainHeights(InFolder(folder_, w[1]), &land, why)) return false;
    canvas_.Relief(v[0], v[1], static_cast<int>(size[0]), static_cast<int>(size[1]), land);
    return true;
}

bool PictureParser::TextLine(const std::vector<std::string>& w, std::string* why) {
    int v[2];
    int64_t points;
    Rgb c;
    if (!Need(w, 7, why) || !Coords(w, 1, 2, v, why)) return false;
    // The font height is points * 96 / 72 pixels, so 12 points give 16 and this range spans about
    // 5 to 267.
    if (!ParseInteger(w[3], 4, 200, &points)) {
        *why = "\"" + w[3] + "\" is not a size from 4 to 200 points";
        return false;
    }
    if (!ParseColour(w[4], &c, why)) return false;
    bool bold = false, centre = false;
    for (size_t i = 7; i < w.size(); ++i) {
        if (w[i] == "bold")
            bold = true;
        else if (w[i] == "centre")
            centre = true;
        else {
            *why = "\"" + w[i] + "\" is not \"bold\" or \"centre\"";
            return false;
        }
    }
    return canvas_.Text(v[0], v[1], static_cast<int>(points), c, w[5], w[6], bold, centre, why);
}

// Picks the handler by the first word, so `w` must not be empty. The canvas is checked before the
// rest: a second one would wipe the drawing, and without one there are no pixels to draw on.
bool PictureParser::Statement(const std::vector<std::string>& w, std::string* why) {
    const std::string& kind = w[0];
    if (kind == "canvas") {
        if (canvas_.Made()) {
            *why = "the canvas is given once";
            return false;
        }
        return CanvasLine(w, why);
    }
    if (!canvas_.Made()) {
        *why = "the first statement is \"canvas W H RRGGBB\"";
        return false;
    }
    if (kind == "at") {
        int v[2];
        Picture p;
        if (!Need(w, 4, why) || !Coords(w, 1, 2, v, why) || !ParsePictureWords(w, 3, folder_, &p, why)) return false;
        canvas_.Place(v[0], v[1], p);
        return true;
    }
    if (kind == "fill" || kind == "frame" || kind == "line" || kind == "circle") return Shape(w, why);
    if (kind == "flip") {
        int v[4];
        if (w.size() != 5 || !Coords(w, 1, 4, v, why)) {
            // Coords gives its own reason for a bad number; this general one is set only when the
            // word count was wrong and `why` is still empty.
            if (why->empty()) *why = "\"flip\" takes X0 Y0 X1 Y1";
            return false;
        }
        canvas_.Flip(v[0], v[1], v[2], v[3]);
        return true;
    }
    if (kind == "text") return TextLine(w, why);
    if (kind == "poly") return PolyLine(w, why);
    if (kind == "bevel") return BevelLine(w, why);
    if (kind == "shade") return ShadeLine(w, why);
    if (kind == "relief") return ReliefLine(w, why);
    *why = "unknown statement \"" + kind + "\"";
    return false;
}

}  // namespace

// `*out` is written only on success. The check after the loop catches a text without statements,
// where nothing failed and yet no canvas was made.
bool ParsePictureDescription(const std::string& text, const std::string& folder, Picture* out, std::string* error) {
    PictureParser parser(folder);
    const bool ok = ForEachStatement(
        text, [&](const std::vector<std::string>& w, int, std::string* why) { return parser.Statement(w, why); },
        error);
    if (!ok) return false;
    if (!parser.Result().Made()) {
        *error = "no canvas";
        return false;
    }
    *out = parser.Result().Take();
    return true;
}

// `depth` counts the descriptions open at this moment, not the total, so a file may place many
// pictures side by side. Depths 0 to 7 are served and a ninth level is refused. The count is a
// plain static, so it assumes one thread.
bool ReadPictureDescription(const std::string& path, Picture* out, std::string* error) {
    // A description may place others; one that places itself would never end.
    static int depth = 0;
    if (depth >= kMaxPictureNesting) {
        *error = path + ": pictures placed more than " + std::to_string(kMaxPictureNesting) + " deep";
        return false;
    }
    // The destructor counts down, so each way out restores the count. It is made after the check,
    // so a refused call adds nothing.
    struct Nested {
        Nested() { ++depth; }
        ~Nested() { --depth; }
    } nested;
    return ReadSourceFile(
        path, [&](const std::string& text, const std::string& folder, std::string* e) {
            return ParsePictureDescription(text, folder, out, e);
        },
        error);
}
