/*
 * Draws lines, shapes, bitmaps and text through a context over a small pixel block and compares
 * the pixels that result. Where gathers the coordinates holding one pixel value, while Span and
 * Union build the set expected. Expected values are written in the canvas's own format, which is
 * 5-6-5 unless a test names another, so pure red is 0xF800. Canvas pixels start at 0, which lets
 * tests count what stayed untouched. The later tests cover context state, object lifetime and
 * forced failures, where the order of selecting and deleting matters.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "host/afxgdi.h"
#include "host/testkit/testkit.h"
#include "tests/host/gdi_canvas.h"

using host::testkit::Harness;
using namespace host;
using gditest::Canvas;

namespace {

using Pixels = std::set<std::pair<int, int>>;

// The places holding the pixel value.
Pixels Where(const Canvas& c, DWORD pixel) {
    // A set makes the comparison independent of drawing order and of the order in which expected
    // parts are joined.
    Pixels out;
    for (int y = 0; y < c.view.height; ++y)
        for (int x = 0; x < c.view.width; ++x)
            if (c.At(x, y) == pixel) out.insert({x, y});
    return out;
}

// Both ends are inclusive, unlike GDI rectangles: Span(4, 15, 9, 10) holds 12 x 2 = 24 places.
// Note the order, both x values before both y values.
Pixels Span(int x0, int x1, int y0, int y1) {
    Pixels out;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            out.insert({x, y});
    return out;
}

// The first set is taken by value so it can be extended and returned; places found in both, such
// as corners, merge.
Pixels Union(Pixels a, const Pixels& b) {
    a.insert(b.begin(), b.end());
    return a;
}

// A 24- or 32-bit bitmap held with its header, rows padded to 4 bytes.
struct Dib {
    Dib(int w, int h, int bits, bool topDown) : width(w), height(h), top(topDown) {
        // A negative height is how a bitmap header marks rows stored from the top down; 40 is the
        // header's own size in bytes.
        info.bmiHeader =
            BITMAPINFOHEADER{40, w, topDown ? -h : h, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0, 0, 0};
        // Rounds the row up to whole 32-bit units: 3 pixels of 24 bits give (72 + 31) / 32 * 4 =
        // 12 bytes, 9 of colour and 3 of padding.
        stride = (w * bits + 31) / 32 * 4;
        // The filler stays in the row padding and in the fourth byte of 32-bit pixels, so reading
        // either as colour would show up in the result.
        data.assign(static_cast<size_t>(stride) * h, 0xEE);
    }
    // Sets the pixel at (x, y) counted from the picture's top-left corner.
    void Set(int x, int y, COLORREF c) {
        // In a bottom-up bitmap of height 2, picture row 0 is stored as row 1.
        int row = top ? y : height - 1 - y;
        BYTE* p = data.data() + row * stride + x * (info.bmiHeader.biBitCount / 8);
        // The bytes of a pixel are stored in the order blue, green, red.
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    }
    int width, height;
    bool top;
    int stride;
    BITMAPINFO info{};
    std::vector<BYTE> data;
};

// Six different colours, none of them black, so a flip, a swapped channel or a missing pixel can
// be told apart from the zeroed canvas.
const COLORREF kPicture[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                 {RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)}};

Dib Picture(int bits, bool topDown) {
    Dib d(3, 2, bits, topDown);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            d.Set(x, y, kPicture[y][x]);
    return d;
}

// A COLORREF keeps red in its low byte but an 8-8-8 pixel keeps it in the high one: RGB(255, 0, 0)
// is 0x0000FF and becomes 0xFF0000.
DWORD Rgb888(COLORREF c) {
    return (static_cast<DWORD>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

}  // namespace

TEST(Gdi, ALinesLastPixelIsNotDrawn) {
    Harness h;
    const int W = 40, H = 30;
    Canvas c(W, H);
    // Declared after the canvas, so it is destroyed first, while its pen is still selected; the
    // context has to cope with that order.
    CPen yellow;
    ASSERT_TRUE(yellow.CreatePen(PS_SOLID, 1, RGB(255, 255, 0)));
    SelectObject(c.dc, yellow);
    // The crosshair.
    MoveToEx(c.dc, W / 2 - 3, H / 2, nullptr);
    // Runs from 17 to 24 with 24 left out, giving 17 to 23: three pixels on each side of the
    // centre at 20.
    LineTo(c.dc, W / 2 + 4, H / 2);
    MoveToEx(c.dc, W / 2, H / 2 - 3, nullptr);
    LineTo(c.dc, W / 2, H / 2 + 4);
    const DWORD ink = 0xFFE0;
    EXPECT_EQ(Where(c, ink),
              Union(Span(W / 2 - 3, W / 2 + 3, H / 2, H / 2), Span(W / 2, W / 2, H / 2 - 3, H / 2 + 3)));
    // The current position moves to the end.
    POINT previous{};
    // MoveToEx hands back the old position, (20, 19), although the pixel there was not drawn.
    MoveToEx(c.dc, 0, 0, &previous);
    EXPECT_EQ(previous.x, W / 2);
    EXPECT_EQ(previous.y, H / 2 + 4);

    // A slanted line takes the pixel nearest the ideal line at every step, the last one left out.
    Canvas s(10, 10);
    SelectObject(s.dc, GetStockObject(WHITE_PEN));
    MoveToEx(s.dc, 0, 0, nullptr);
    LineTo(s.dc, 6, 2);
    // The ideal y is x / 3: 0.33 at x = 1 rounds to 0, 0.67 at x = 2 rounds to 1, and 1.67 at x =
    // 5 rounds to 2. The end (6, 2) is missing.
    EXPECT_EQ(Where(s, 0xFFFF), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}));
    // Drawn backwards, it ends one pixel short of its start.
    Canvas b(10, 10);
    SelectObject(b.dc, GetStockObject(WHITE_PEN));
    MoveToEx(b.dc, 5, 5, nullptr);
    LineTo(b.dc, 0, 0);
    EXPECT_EQ(Where(b, 0xFFFF), (Pixels{{5, 5}, {4, 4}, {3, 3}, {2, 2}, {1, 1}}));
}

TEST(Gdi, AClosedBoxOfLinesDrawsEveryOutlinePixelOnce) {
    Harness h;
    Canvas c(30, 20, kFormat888);
    HPEN drag = CreatePen(PS_SOLID, 1, RGB(213, 158, 83));
    SelectObject(c.dc, drag);
    MoveToEx(c.dc, 4, 3, nullptr);
    // Each side leaves out its end pixel, which the next side draws as its start; the last one
    // ends on (4, 3), drawn by the first.
    LineTo(c.dc, 20, 3);
    LineTo(c.dc, 20, 12);
    LineTo(c.dc, 4, 12);
    LineTo(c.dc, 4, 3);
    Pixels outline =
        Union(Union(Span(4, 20, 3, 3), Span(4, 20, 12, 12)), Union(Span(4, 4, 3, 12), Span(20, 20, 3, 12)));
    EXPECT_EQ(Where(c, 0xD59E53), outline);
    DeleteObject(drag);
}

TEST(Gdi, WidePensDrawASquareOfTheirWidthAlongTheWholeLine) {
    Harness h;
    const struct {
        int width;
        Pixels covered;
    } rows[] = {
        {2, Span(4, 15, 9, 10)},
        {3, Span(4, 16, 9, 11)},
    };
    for (const auto& row : rows) {
        Canvas c(30, 20);
        HPEN pen = CreatePen(PS_SOLID, row.width, RGB(0, 255, 0));
        SelectObject(c.dc, pen);
        MoveToEx(c.dc, 5, 10, nullptr);
        LineTo(c.dc, 15, 10);
        EXPECT_EQ(Where(c, 0x07E0), row.covered) << row.width;
        // Replacing the pen first means it is no longer selected when it is deleted.
        SelectObject(c.dc, GetStockObject(NULL_PEN));
        EXPECT_TRUE(DeleteObject(pen));
        // The null pen draws nothing but still moves.
        LineTo(c.dc, 0, 0);
        POINT p{};
        MoveToEx(c.dc, 1, 1, &p);
        EXPECT_EQ(p.x, 0);
        EXPECT_EQ(Where(c, 0x07E0), row.covered);
    }
}

TEST(Gdi, RectanglesFillWithTheBrushInsideThePensOutline) {
    Harness h;
    const DWORD red = 0xF800, blue = 0x001F;
    Canvas c(16, 12);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(c.dc, pen);
    SelectObject(c.dc, brush);
    // Right and bottom are exclusive, so the outline lies on columns 2 and 9 and rows 3 and 7, and
    // the brush gets columns 3 to 8 and rows 4 to 6.
    ASSERT_TRUE(Rectangle(c.dc, 2, 3, 10, 8));
    Pixels outline =
        Union(Union(Span(2, 9, 3, 3), Span(2, 9, 7, 7)), Union(Span(2, 2, 3, 7), Span(9, 9, 3, 7)));
    EXPECT_EQ(Where(c, red), outline);
    EXPECT_EQ(Where(c, blue), Span(3, 8, 4, 6));

    // Without a pen the fill stops one pixel short on the right and at the bottom.
    Canvas n(16, 12);
    SelectObject(n.dc, GetStockObject(NULL_PEN));
    SelectObject(n.dc, brush);
    Rectangle(n.dc, 10, 8, 2, 3);  // corners in either order
    EXPECT_EQ(Where(n, blue), Span(2, 8, 3, 6));

    // A hollow brush leaves the inside alone.
    Canvas o(16, 12);
    SelectObject(o.dc, pen);
    SelectObject(o.dc, GetStockObject(HOLLOW_BRUSH));
    Rectangle(o.dc, 2, 3, 10, 8);
    EXPECT_EQ(Where(o, red), outline);
    // The outline has 22 pixels, so 192 - 22 = 170 must still be zero.
    EXPECT_EQ(o.Count(0), 16 * 12 - static_cast<int>(outline.size()));

    // FillRect uses the given brush and no pen.
    Canvas f(16, 12);
    RECT r{1, 2, 5, 4};
    EXPECT_NE(FillRect(f.dc, &r, brush), 0);
    EXPECT_EQ(Where(f, blue), Span(1, 4, 2, 3));
    // A handle of the wrong kind is refused with 0 instead of being used as a brush.
    EXPECT_EQ(FillRect(f.dc, &r, reinterpret_cast<HBRUSH>(pen)), 0);

    // Deleted while selected, they go when the contexts do.
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(Gdi, ArcsOutlineTheirEllipseBetweenTheTwoRays) {
    Harness h;
    Canvas c(20, 20);
    SelectObject(c.dc, GetStockObject(WHITE_PEN));
    // The box covers pixels 2 to 12. Both rays point to the same place, which means the whole
    // ellipse and not an empty arc.
    Arc(c.dc, 2, 2, 13, 13, 20, 7, 20, 7);  // the whole circle about (7, 7), radius 5
    Pixels full = Where(c, 0xFFFF);
    for (auto p : {std::pair{7, 2}, std::pair{7, 12}, std::pair{2, 7}, std::pair{12, 7}})
        EXPECT_TRUE(full.count(p)) << p.first << "," << p.second;
    for (auto [x, y] : full) {
        // Mirroring about the centre 7 maps x to 14 - x, and y likewise.
        EXPECT_TRUE(full.count({14 - x, y}) && full.count({x, 14 - y}));  // symmetric
        int d2 = (x - 7) * (x - 7) + (y - 7) * (y - 7);
        // Squared distances from 16 to 30 around the ideal 25 allow for rounding to whole pixels.
        EXPECT_GE(d2, 16);
        EXPECT_LE(d2, 30);
    }
    // Counter-clockwise from east to north: the upper-right quarter.
    Canvas q(20, 20);
    SelectObject(q.dc, GetStockObject(WHITE_PEN));
    // The start ray points east and the end ray north. As y grows downwards, the upper-right
    // quarter has x >= 7 and y <= 7.
    Arc(q.dc, 2, 2, 13, 13, 20, 7, 7, 0);
    Pixels quarter = Where(q, 0xFFFF);
    // Without a minimum size an arc that drew nothing would pass the loop below.
    EXPECT_GE(quarter.size(), 5u);
    for (auto [x, y] : quarter) {
        EXPECT_TRUE(full.count({x, y}));
        EXPECT_GE(x, 7);
        EXPECT_LE(y, 7);
    }
}

TEST(Gdi, PixelsTakeTheViewsFormat) {
    Harness h;
    const COLORREF color = gditest::kColour;
    for (const auto& row : gditest::kColourCases) {
        Canvas c(4, 4, row.format);
        // SetPixel answers the colour as stored, not as asked for: in 5-6-5, red 0x12 keeps its
        // top five bits, 2, and widens to 0x10.
        EXPECT_EQ(SetPixel(c.dc, 1, 2, color), row.readBack) << row.format.bitCount;
        EXPECT_EQ(c.At(1, 2), row.pixel);
        EXPECT_EQ(GetPixel(c.dc, 1, 2), row.readBack);
        // Column 4 is the first one outside a view 4 pixels wide. Such calls answer CLR_INVALID,
        // and the guard check below shows they wrote nothing.
        EXPECT_EQ(SetPixel(c.dc, 4, 0, color), CLR_INVALID);
        EXPECT_EQ(SetPixel(c.dc, 0, -1, color), CLR_INVALID);
        EXPECT_EQ(GetPixel(c.dc, -1, 0), CLR_INVALID);
        EXPECT_TRUE(c.GuardIntact());
    }
    // White in 5-6-5 reads back as white.
    Canvas w(2, 2);
    // Five bits must be widened by repeating their high bits: 31 shifted left by 3 alone would
    // give 248, not 255.
    EXPECT_EQ(SetPixel(w.dc, 0, 0, RGB(255, 255, 255)), RGB(255, 255, 255));
    EXPECT_EQ(w.At(0, 0), 0xFFFFu);
}

TEST(Gdi, TrueColourBitmapsAreCopiedUpright) {
    Harness h;
    for (int bits : {24, 32}) {
        for (bool topDown : {false, true}) {
            Dib d = Picture(bits, topDown);
            Canvas c(8, 6, kFormat888);
            SetStretchBltMode(c.dc, COLORONCOLOR);
            // The result is the number of rows copied, here 2.
            EXPECT_EQ(
                StretchDIBits(c.dc, 1, 2, 3, 2, 0, 0, 3, 2, d.data.data(), &d.info, DIB_RGB_COLORS, SRCCOPY),
                2);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(c.At(1 + x, 2 + y), Rgb888(kPicture[y][x])) << bits << topDown << x << y;
            // Six pixels are covered and 42 stay zero; this count works because the picture has no
            // black in it.
            EXPECT_EQ(c.Count(0), 8 * 6 - 6);

            // Doubled, each source pixel covers a 2 x 2 block.
            Canvas s(8, 6, kFormat565);
            StretchDIBits(s.dc, 0, 0, 6, 4, 0, 0, 3, 2, d.data.data(), &d.info, DIB_RGB_COLORS, SRCCOPY);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 6; ++x) {
                    // Halving the target position finds its source pixel: x = 4 and 5 both take
                    // column 2.
                    COLORREF k = kPicture[y / 2][x / 2];
                    EXPECT_EQ(s.At(x, y), PackPixel(kFormat565, GetRValue(k), GetGValue(k), GetBValue(k)));
                }
        }
    }
}

TEST(Gdi, ABitmapsSourceRectangleStartsAtItsFirstStoredRow) {
    Harness h;
    // One row of two pixels from (1, 0): the bottom row of a bottom-up bitmap, the top row of a
    // top-down one.
    for (bool topDown : {false, true}) {
        Dib d = Picture(24, topDown);
        Canvas c(4, 4, kFormat888);
        StretchDIBits(c.dc, 0, 0, 2, 1, 1, 0, 2, 1, d.data.data(), &d.info, DIB_RGB_COLORS, SRCCOPY);
        // The first stored row is picture row 0 when top-down but row 1 when bottom-up, so the
        // expected colours differ although the call is the same.
        int row = topDown ? 0 : 1;
        EXPECT_EQ(c.At(0, 0), Rgb888(kPicture[row][1])) << topDown;
        EXPECT_EQ(c.At(1, 0), Rgb888(kPicture[row][2])) << topDown;
        EXPECT_EQ(c.Count(0), 16 - 2);
    }
    // Palette bitmaps and other operations are refused and draw nothing.
    Dib d = Picture(24, false);
    Canvas c(4, 4);
    // Only the header's bit count changes, so the refusal comes from the format and not from the
    // geometry or the pixel data.
    BITMAPINFO palette = d.info;
    palette.bmiHeader.biBitCount = 8;
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, d.data.data(), &palette, DIB_RGB_COLORS, SRCCOPY),
              0);
    EXPECT_EQ(StretchDIBits(c.dc, 0, 0, 3, 2, 0, 0, 3, 2, d.data.data(), &d.info, DIB_RGB_COLORS, 0x00EE0086),
              0);
    EXPECT_EQ(c.Count(0), 16);
}

TEST(Gdi, NothingIsWrittenOutsideTheView) {
    Harness h;
    const int W = 24, H = 16;
    Canvas c(W, H);
    HPEN wide = CreatePen(PS_SOLID, 3, RGB(255, 255, 255));
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    SelectObject(c.dc, font);
    SetTextColor(c.dc, RGB(255, 255, 255));
    SelectObject(c.dc, GetStockObject(WHITE_PEN));
    // Both ends lie far outside, yet clipping must keep the whole visible part of row 5. It is
    // checked at once, before later drawing covers it.
    MoveToEx(c.dc, -100000, 5, nullptr);
    LineTo(c.dc, 100000, 5);  // a 1-pixel line across the whole view
    for (int x = 0; x < W; ++x)
        EXPECT_EQ(c.At(x, 5), 0xFFFFu);
    // The distance between these ends is 2^32 - 1, which overflows a signed 32-bit subtraction;
    // the line also needs clipping rather than a walk over each step.
    MoveToEx(c.dc, INT32_MIN, INT32_MIN, nullptr);
    LineTo(c.dc, INT32_MAX, INT32_MAX);
    // This path runs one pixel outside the view, so a 3-pixel pen touches both the edge pixels and
    // the guarded border.
    SelectObject(c.dc, wide);
    MoveToEx(c.dc, -1, -1, nullptr);
    LineTo(c.dc, W, -1);
    LineTo(c.dc, W, H);
    LineTo(c.dc, -1, H);
    LineTo(c.dc, -1, -1);
    Rectangle(c.dc, -5, -5, W + 5, H + 5);
    Arc(c.dc, -10, -10, W + 10, H + 10, 0, 0, 0, 0);
    // The two short texts hang over the top-left and the bottom-right corner, cutting glyphs on
    // each side.
    TextOutA(c.dc, -3, -4, "Edge", 4);
    TextOutA(c.dc, W - 3, H - 5, "Edge", 4);
    RECT big{-20, -20, W + 20, H + 20};
    DrawTextA(c.dc, "Centred text wider than the view", -1, &big, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT fill{-3, -3, W + 3, H + 3};
    FillRect(c.dc, &fill, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    Dib d = Picture(32, false);
    StretchDIBits(c.dc, -10, -10, W + 20, H + 20, 0, 0, 3, 2, d.data.data(), &d.info, DIB_RGB_COLORS,
                  SRCCOPY);
    // Negative sizes mirror the picture and extend it from the bottom-right corner back past the
    // left and top edges.
    StretchDIBits(c.dc, W - 1, H - 1, -W - 10, -H - 10, 0, 0, 3, 2, d.data.data(), &d.info, DIB_RGB_COLORS,
                  SRCCOPY);
    SetPixel(c.dc, W, H, 0);
    // One check serves for the whole sequence, since a damaged guard byte is not restored by later
    // drawing.
    EXPECT_TRUE(c.GuardIntact());
    DeleteObject(wide);
    DeleteObject(font);
}

TEST(Gdi, AFreshContextHasTheDefaultState) {
    Harness h;
    Canvas c(20, 20);
    EXPECT_EQ(GetTextColor(c.dc), RGB(0, 0, 0));
    EXPECT_EQ(GetBkColor(c.dc), RGB(255, 255, 255));
    EXPECT_EQ(GetBkMode(c.dc), OPAQUE);
    EXPECT_EQ(GetTextAlign(c.dc), TA_LEFT | TA_TOP);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
    // The system font: a bold face in a cell of at most 16 pixels.
    EXPECT_LE(tm.tmHeight, 16);
    EXPECT_GE(tm.tmHeight, 14);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    // A black 1-pixel pen and a white brush.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            WritePixel(c.view, x, y, 0x1234);
    // The pixels were set to 0x1234 first, because a black outline would be invisible on a canvas
    // that starts at 0.
    Rectangle(c.dc, 1, 1, 6, 6);
    EXPECT_EQ(Where(c, 0x0000),
              Union(Union(Span(1, 5, 1, 1), Span(1, 5, 5, 5)), Union(Span(1, 1, 1, 5), Span(5, 5, 1, 5))));
    EXPECT_EQ(Where(c, 0xFFFF), Span(2, 4, 2, 4));

    // The setters answer the previous values.
    EXPECT_EQ(SetTextColor(c.dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(c.dc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(c.dc, RGB(7, 8, 9)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkMode(c.dc, TRANSPARENT), OPAQUE);
    // An unknown mode is answered with 0, which differs from both OPAQUE and TRANSPARENT.
    EXPECT_EQ(SetBkMode(c.dc, 7), 0);
    EXPECT_EQ(SetTextAlign(c.dc, TA_CENTER | TA_TOP), TA_LEFT | TA_TOP);
    EXPECT_EQ(SetStretchBltMode(c.dc, COLORONCOLOR), BLACKONWHITE);

    // A second context over the same pixels starts afresh.
    HDC again = CreateViewDC(c.view);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetTextColor(again), RGB(0, 0, 0));
    EXPECT_EQ(GetBkMode(again), OPAQUE);
    EXPECT_EQ(GetTextAlign(again), TA_LEFT | TA_TOP);
    // Once deleted, the handle is dead: drawing calls answer false, and a second deletion fails as
    // well.
    EXPECT_TRUE(DeleteViewDC(again));
    EXPECT_FALSE(IsViewDC(again));
    EXPECT_FALSE(DeleteViewDC(again));
    EXPECT_FALSE(TextOutA(again, 0, 0, "x", 1));
    EXPECT_FALSE(LineTo(again, 1, 1));
    // Failure needs a value of its own here, because 0 is a valid colour, black.
    EXPECT_EQ(SetTextColor(again, 0), CLR_INVALID);
    EXPECT_EQ(CreateViewDC(PixelView{}), nullptr);
}

TEST(Gdi, SelectingAnswersThePreviousObjectAndDeletingWaitsForTheContext) {
    Harness h;
    Canvas c(10, 10);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HPEN green = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
    // A fresh context already holds the stock black pen, so the first selection has something to
    // answer.
    EXPECT_EQ(SelectObject(c.dc, red), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(c.dc, green), static_cast<HGDIOBJ>(red));
    EXPECT_EQ(SelectObject(c.dc, red), static_cast<HGDIOBJ>(green));
    // Green is not selected at this point, so it goes at once; afterwards its handle can be
    // neither deleted nor selected.
    EXPECT_TRUE(DeleteObject(green));
    EXPECT_FALSE(DeleteObject(green));
    EXPECT_EQ(SelectObject(c.dc, green), nullptr);

    // Deleted while selected: it still draws until the context lets it go.
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_EQ(SelectObject(c.dc, red), nullptr);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 3, 0);
    EXPECT_EQ(c.Count(0xF800), 3);
    EXPECT_FALSE(DeleteObject(red));

    // Stock objects stay.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_NE(SelectObject(c.dc, GetStockObject(WHITE_BRUSH)), nullptr);
    EXPECT_EQ(GetStockObject(99), nullptr);
    EXPECT_EQ(SelectObject(c.dc, nullptr), nullptr);

    // The framework's objects delete theirs with themselves.
    HGDIOBJ handle;
    {
        CBrush brush;
        ASSERT_TRUE(brush.CreateSolidBrush(RGB(1, 2, 3)));
        handle = brush.GetSafeHandle();
        EXPECT_NE(SelectObject(c.dc, brush), nullptr);
        // Takes the brush out of the context before its owner is destroyed, and shows that the
        // wrapper and the raw handle name the same object.
        EXPECT_EQ(SelectObject(c.dc, GetStockObject(WHITE_BRUSH)), handle);
    }
    EXPECT_FALSE(DeleteObject(handle));
}

TEST(Gdi, EveryCreationCanBeMadeToFail) {
    Harness h;
    Canvas c(4, 4);
    // The fault sits in CreateFontIndirectA, yet it stops CreatePointFont and, further down,
    // CreateFontA, so both depend on that step.
    ArmFault("CreateFontIndirectA");
    CFont font;
    EXPECT_FALSE(font.CreatePointFont(80, "Arial"));
    // A failed creation leaves the wrapper empty, and the same object can be used for another
    // attempt.
    EXPECT_EQ(font.m_hObject, nullptr);
    EXPECT_TRUE(font.CreatePointFont(80, "Arial"));  // armed for one call only

    ArmFault("CreateFontIndirectA");
    EXPECT_EQ(CreateFontA(-11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"), nullptr);
    ArmFault("CreatePen");
    CPen pen;
    EXPECT_FALSE(pen.CreatePen(PS_SOLID, 1, 0));
    // The point was used up by the wrapper's call, so it is armed again for the plain function.
    ArmFault("CreatePen");
    EXPECT_EQ(CreatePen(PS_SOLID, 2, 0), nullptr);
    ArmFault("CreateSolidBrush");
    CBrush brush;
    EXPECT_FALSE(brush.CreateSolidBrush(0));
    ArmFault("CreateSolidBrush");
    EXPECT_EQ(CreateSolidBrush(0), nullptr);
    ArmFault("CreateViewDC");
    // The view is the valid one already used by the canvas, so only the armed fault can explain
    // the null.
    EXPECT_EQ(CreateViewDC(c.view), nullptr);
}
