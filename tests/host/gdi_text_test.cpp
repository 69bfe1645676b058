/*
 * Checks text drawing and measuring through the GDI calls by reading back the pixels of small
 * canvases. The alignment and DrawTextA tests draw the same text twice, once through the feature
 * under test and once with a plain TextOutA at a position worked out by hand, then compare whole
 * pictures. TextOutA itself is pinned down by one hand-drawn glyph and by the 10-pixel ascent and
 * 13-pixel height of 8-point Arial, numbers that the later position sums reuse. Each test builds
 * its Harness before its canvases and fonts, so it is destroyed after them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/afxgdi.h"
#include "host/testkit/testkit.h"
#include "tests/fixtures/glyph_groups.h"
#include "tests/host/gdi_canvas.h"

using host::testkit::Harness;
using namespace host;
using gditest::Canvas;

namespace {

std::string FaceName(HDC dc) {
    char name[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof name, name);
    return name;
}

TEXTMETRICA Metrics(HDC dc) {
    TEXTMETRICA tm{};
    EXPECT_TRUE(GetTextMetricsA(dc, &tm));
    return tm;
}

SIZE Extent(HDC dc, const char* text) {
    SIZE s{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &s));
    return s;
}

// A canvas with an 8-point "Arial" font selected, transparent background, text in `color`.
struct TextCanvas : Canvas {
    TextCanvas(int w, int h, COLORREF color, PixelFormat f = kFormat565) : Canvas(w, h, f) {
        EXPECT_TRUE(font.CreatePointFont(80, "Arial"));
        SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, color);
    }
    // The body runs before the font member and the Canvas base are destroyed, so the font leaves
    // the DC while both still exist. A font must not be deleted while it is selected into a DC.
    ~TextCanvas() { SelectObject(dc, GetStockObject(SYSTEM_FONT)); }
    CFont font;
};

}  // namespace

TEST(Gdi, PointSizesBecomeEmHeightsAsTheFrameworkRoundsThem) {
    // The font size is in tenths of a point and a point is 1/72 inch, so the em height at 96 dpi
    // is tenths * 96 / 720, rounded to nearest.
    EXPECT_EQ(MulDiv(96, 80, 720), 11);  // 10.67
    EXPECT_EQ(MulDiv(96, 70, 720), 9);   // 9.33
    EXPECT_EQ(MulDiv(96, 240, 720), 32);
    EXPECT_EQ(MulDiv(3, 1, 2), 2);  // halves away from zero
    EXPECT_EQ(MulDiv(-3, 1, 2), -2);
    EXPECT_EQ(MulDiv(3, -1, 2), -2);
    // A zero divisor and a result beyond 32 bits both give -1: 0x7FFFFFFF * 4 / 2 is 4294967294,
    // too large for an int.
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
    EXPECT_EQ(MulDiv(0x7FFFFFFF, 4, 2), -1);

    Harness h;
    Canvas c(8, 8);
    const struct {
        int tenths;
        const char* face;
        int em;
    } rows[] = {{80, "Arial", 11}, {70, "Arial", 9}, {240, "Arial Bold", 32}, {100, "Courier New", 13}};
    for (const auto& row : rows) {
        CFont font;
        ASSERT_TRUE(font.CreatePointFont(row.tenths, row.face));
        SelectObject(c.dc, font);
        TEXTMETRICA tm = Metrics(c.dc);
        // The cell height less the internal leading is the em height, so this compares the
        // realised font with the MulDiv sum: 100 tenths give 13.33, hence 13.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, row.em) << row.face << " " << row.tenths;
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    }
}

TEST(Gdi, ArialEightPointTextLandsAtItsPlaceIn565) {
    Harness h;
    const COLORREF orange = RGB(255, 128, 0);
    const DWORD ink = 0xFC00;  // 5-6-5: red 31, green 32, blue 0
    TextCanvas c(40, 24, orange);
    EXPECT_EQ(FaceName(c.dc), "Liberation Sans");
    TEXTMETRICA tm = Metrics(c.dc);
    EXPECT_EQ(tm.tmAscent, 10);
    EXPECT_EQ(tm.tmHeight, 13);

    ASSERT_TRUE(TextOutA(c.dc, 5, 4, "H", 1));
    // The capital stands 8 pixels high on the baseline, 10 pixels below the cell's top, its
    // stems fitted to whole pixels 6 apart (its outline is 6.2 pixels wide at 11 to the em).
    const char* glyph[] = {
        "#....#", "#....#", "#....#", "#....#", "######", "#....#", "#....#", "#....#",
    };
    RECT ink_box = c.BoundsOf(ink);
    // Right and bottom are exclusive. The baseline is at 4 + 10 = 14, so an 8-pixel capital starts
    // at row 6; the pen starts at 5 and the left stem one pixel further, at 6.
    EXPECT_EQ(ink_box, (RECT{6, 6, 12, 14}));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(c.At(6 + x, 6 + y), glyph[y][x] == '#' ? ink : 0u) << x << "," << y;
    EXPECT_EQ(c.Count(ink) + c.Count(0), 40 * 24);
    EXPECT_TRUE(c.GuardIntact());
}

// The overlay's counters: six zeros at 8 points under their one-pixel shadow. Each glyph keeps
// a column of its own and its counter open, so the shadow drawn first cannot join them.
TEST(Gdi, EightPointDigitsUnderTheirShadowStaySeparateAndOpen) {
    Harness h;
    const DWORD ink = 0xFC00;
    TextCanvas c(60, 20, RGB(255, 128, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 60; ++x)
            WritePixel(c.view, x, y, 0xFFFF);  // white, so that the black shadow shows
    SetTextColor(c.dc, RGB(0, 0, 0));
    ASSERT_TRUE(TextOutA(c.dc, 3, 3, "000000", 6));
    SetTextColor(c.dc, RGB(255, 128, 0));
    ASSERT_TRUE(TextOutA(c.dc, 2, 2, "000000", 6));
    const GlyphGroups digits = FindGlyphGroups(60, 20, [&](int x, int y) { return c.At(x, y) == ink; });
    EXPECT_EQ(digits.count, 6);
    EXPECT_EQ(digits.withHoles, 6);
    // After the white fill, zero can only come from the shadow, so some of it must still show
    // beside the digits.
    EXPECT_GT(c.Count(0), 0);
}

TEST(Gdi, TextHonoursTheCharacterCountAndMeasuresByAdvances) {
    Harness h;
    TextCanvas a(80, 16, RGB(255, 255, 255)), b(80, 16, RGB(255, 255, 255));
    TextOutA(a.dc, 2, 1, "001234567", 6);
    TextOutA(b.dc, 2, 1, "001234", 6);
    EXPECT_EQ(a.Pixels(), b.Pixels());
    SIZE six{};
    GetTextExtentPoint32A(a.dc, "001234567", 6, &six);
    EXPECT_EQ(six.cx, Extent(a.dc, "001234").cx);
    EXPECT_EQ(six.cy, 13);
    EXPECT_EQ(Extent(a.dc, "HgH").cx, Extent(a.dc, "Hg").cx + Extent(a.dc, "H").cx);
    EXPECT_EQ(Extent(a.dc, "").cx, 0);
    // A count past the string's end stops at its end.
    TextCanvas d(80, 16, RGB(255, 255, 255));
    TextOutA(d.dc, 2, 1, "001234", 50);
    EXPECT_EQ(d.Pixels(), b.Pixels());

    CFont mono;
    ASSERT_TRUE(mono.CreatePointFont(100, "Courier New"));
    SelectObject(a.dc, mono);
    EXPECT_EQ(FaceName(a.dc), "Liberation Mono");
    EXPECT_EQ(Extent(a.dc, "iiii").cx, Extent(a.dc, "WWWW").cx);
    EXPECT_EQ(Extent(a.dc, "iiii").cx, 4 * Metrics(a.dc).tmAveCharWidth);
    // mono was declared after a and is destroyed first, before a's destructor deselects anything,
    // so it has to leave the DC here.
    SelectObject(a.dc, a.font);
}

TEST(Gdi, TextAlignmentMovesTheCellAroundTheAnchor) {
    Harness h;
    const char* text = "Wait";
    const struct {
        UINT align;
        int dx;  // the cell's left edge from the anchor, in text widths: 0, -1/2, -1
        int dy;  // its top from the anchor: 0 top, 1 minus the ascent, 2 minus the height
    } rows[] = {
        {TA_LEFT | TA_TOP, 0, 0},      {TA_CENTER | TA_TOP, 1, 0},    {TA_RIGHT | TA_TOP, 2, 0},
        {TA_LEFT | TA_BASELINE, 0, 1}, {TA_CENTER | TA_BOTTOM, 1, 2}, {TA_RIGHT | TA_BASELINE, 2, 1},
    };
    for (const auto& row : rows) {
        TextCanvas aligned(80, 40, RGB(255, 255, 255)), reference(80, 40, RGB(255, 255, 255));
        int w = Extent(aligned.dc, text).cx;
        int x = 40, y = 20;
        // The halved width rounds down, so for an odd width the cell sits half a pixel right of
        // true centre: a width of 25 would start at 40 - 12 = 28.
        int left = row.dx == 0 ? x : row.dx == 1 ? x - w / 2 : x - w;
        // With the ascent of 10 and height of 13, an anchor at 20 puts the cell's top at 20, 10 or
        // 7.
        int top = row.dy == 0 ? y : row.dy == 1 ? y - 10 : y - 13;
        EXPECT_EQ(SetTextAlign(aligned.dc, row.align), TA_LEFT | TA_TOP);
        TextOutA(aligned.dc, x, y, text, 4);
        TextOutA(reference.dc, left, top, text, 4);
        EXPECT_EQ(aligned.Pixels(), reference.Pixels()) << row.align;
        // Two blank canvases would also compare equal, so this makes sure that text was drawn.
        EXPECT_GT(aligned.Count(0xFFFF), 10);
    }
}

TEST(Gdi, OpaqueTextFillsItsCellWithTheBackground) {
    Harness h;
    // A plain Canvas, since TextCanvas would switch the background mode to TRANSPARENT and this
    // test relies on the default opaque mode.
    Canvas c(60, 20, kFormat888);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(80, "Arial"));
    SelectObject(c.dc, font);
    SetBkColor(c.dc, RGB(0, 0, 255));
    SetTextColor(c.dc, RGB(255, 255, 0));
    TextOutA(c.dc, 3, 2, "Opaque", 6);
    SIZE s = Extent(c.dc, "Opaque");
    EXPECT_EQ(c.BoundsOf(0x0000FF), (RECT{3, 2, 3 + s.cx, 2 + 13}));
    EXPECT_EQ(c.Count(0x0000FF) + c.Count(0xFFFF00), s.cx * 13);
    EXPECT_GT(c.Count(0xFFFF00), 20);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
}

TEST(Gdi, DrawTextCentresOneLineInItsRectangleAndClipsToIt) {
    Harness h;
    const char* text = "Status line";
    RECT rect{10, 5, 90, 35};
    TextCanvas drawn(100, 40, RGB(200, 235, 245)), reference(100, 40, RGB(200, 235, 245));
    int w = Extent(drawn.dc, text).cx;
    // The result is measured from the rectangle's top to the bottom of the text: the line starts
    // at (5 + 35 - 13) / 2 = 13 and ends at 26, which is 21 below the top at 5.
    EXPECT_EQ(DrawTextA(drawn.dc, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE),
              (5 + 35 - 13) / 2 - 5 + 13);
    TextOutA(reference.dc, (10 + 90 - w) / 2, (5 + 35 - 13) / 2, text, 11);
    EXPECT_EQ(drawn.Pixels(), reference.Pixels());

    // DT_LEFT and DT_TOP are the defaults; the count is honoured.
    TextCanvas plain(100, 40, RGB(255, 255, 255)), plainRef(100, 40, RGB(255, 255, 255));
    EXPECT_EQ(DrawTextA(plain.dc, "Status line", 6, &rect, DT_SINGLELINE), 13);
    TextOutA(plainRef.dc, 10, 5, "Status", 6);
    EXPECT_EQ(plain.Pixels(), plainRef.Pixels());

    // A rectangle narrower than the text: still centred, nothing outside the rectangle.
    TextCanvas narrow(100, 40, RGB(255, 255, 255)), wide(100, 40, RGB(255, 255, 255));
    // At 10 pixels high the rectangle is also shorter than the 13-pixel line, so the clip has to
    // work at top and bottom as well as at the sides.
    RECT small{40, 10, 60, 20};
    DrawTextA(narrow.dc, "Far too long a line", -1, &small, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RECT ink = narrow.BoundsOf(0xFFFF);
    EXPECT_GE(ink.left, 40);
    EXPECT_LE(ink.right, 60);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 20);
    // Drawing unclipped shows that clipping only hides pixels: inside the rectangle both pictures
    // agree, so the text was not shifted to fit. The copy keeps small unchanged for the loop
    // bounds, since DrawTextA takes a writable rectangle.
    RECT open = small;
    DrawTextA(wide.dc, "Far too long a line", -1, &open, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    for (int y = small.top; y < small.bottom; ++y)
        for (int x = small.left; x < small.right; ++x)
            EXPECT_EQ(narrow.At(x, y), wide.At(x, y));
    EXPECT_GT(wide.Count(0xFFFF), narrow.Count(0xFFFF));
}

TEST(Gdi, DrawTextBreaksLinesAndTakesPrefixes) {
    Harness h;
    RECT rect{0, 0, 100, 40};
    TextCanvas two(100, 40, RGB(255, 255, 255)), ref(100, 40, RGB(255, 255, 255));
    // The carriage return and line feed make one break, not two, so the height is 2 * 13 = 26 and
    // the second line starts at row 13.
    EXPECT_EQ(DrawTextA(two.dc, "Ab\r\ncd", -1, &rect, DT_LEFT), 26);
    TextOutA(ref.dc, 0, 0, "Ab", 2);
    TextOutA(ref.dc, 0, 13, "cd", 2);
    EXPECT_EQ(two.Pixels(), ref.Pixels());

    TextCanvas amp(100, 40, RGB(255, 255, 255)), ampRef(100, 40, RGB(255, 255, 255));
    DrawTextA(amp.dc, "R&&D", -1, &rect, DT_SINGLELINE);
    TextOutA(ampRef.dc, 0, 0, "R&D", 3);
    EXPECT_EQ(amp.Pixels(), ampRef.Pixels());
    // "&F": an F underlined one row below the baseline across its advance.
    TextCanvas mark(100, 40, RGB(255, 255, 255)), markRef(100, 40, RGB(255, 255, 255));
    DrawTextA(mark.dc, "&File", -1, &rect, DT_SINGLELINE);
    TextOutA(markRef.dc, 0, 0, "File", 4);
    int advance = Extent(mark.dc, "F").cx;
    // Row 11 is the ascent of 10 plus one. Elsewhere the picture must equal plain "File", so the
    // ampersand itself takes no room.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            EXPECT_EQ(mark.At(x, y), y == 11 && x < advance ? 0xFFFFu : markRef.At(x, y)) << x << "," << y;
    TextCanvas raw(100, 40, RGB(255, 255, 255)), rawRef(100, 40, RGB(255, 255, 255));
    DrawTextA(raw.dc, "R&&D", -1, &rect, DT_SINGLELINE | DT_NOPREFIX);
    TextOutA(rawRef.dc, 0, 0, "R&&D", 4);
    EXPECT_EQ(raw.Pixels(), rawRef.Pixels());
}

TEST(Gdi, FaceNamesMapToTheInstalledFacesAndUnknownOnesFallBackToSans) {
    Harness h;
    Canvas c(8, 8);
    // Bold can come from the weight or from the end of the face name, and the name matches without
    // regard to case; a bold name wins over FW_NORMAL.
    const struct {
        const char* face;
        int weight;
        const char* family;
        LONG tmWeight;
    } rows[] = {
        {"Arial", FW_NORMAL, "Liberation Sans", FW_NORMAL},
        {"arial bold", FW_NORMAL, "Liberation Sans", FW_BOLD},
        {"Arial", FW_BOLD, "Liberation Sans", FW_BOLD},
        {"Courier New", FW_NORMAL, "Liberation Mono", FW_NORMAL},
        {"Times New Roman Bold", FW_NORMAL, "Liberation Serif", FW_BOLD},
    };
    for (const auto& row : rows) {
        // A negative height asks for the em height rather than the cell height, so -11 is the same
        // size as 8-point text at 96 dpi.
        HFONT font = CreateFontA(-11, 0, 0, 0, row.weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, row.face);
        ASSERT_NE(font, nullptr) << row.face;
        SelectObject(c.dc, font);
        EXPECT_EQ(FaceName(c.dc), row.family) << row.face;
        EXPECT_EQ(Metrics(c.dc).tmWeight, row.tmWeight) << row.face;
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }

    // A face that is not installed is the default sans-serif face, and it draws.
    HFONT sans = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "sans-serif");
    HFONT unknown = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "No Such Face");
    ASSERT_NE(unknown, nullptr);
    SelectObject(c.dc, sans);
    std::string sansName = FaceName(c.dc);
    SelectObject(c.dc, unknown);
    EXPECT_FALSE(sansName.empty());
    EXPECT_EQ(FaceName(c.dc), sansName);
    TextOutA(c.dc, 0, 0, "W", 1);
    EXPECT_GT(c.Count(0), 0);       // black ink
    EXPECT_GT(c.Count(0xFFFF), 0);  // on the opaque white background
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(sans);
    DeleteObject(unknown);
}

TEST(Gdi, TextColoursAreConvertedToTheViewsFormat) {
    Harness h;
    for (const auto& row : gditest::kColourCases) {
        TextCanvas c(30, 16, gditest::kColour, row.format);
        TextOutA(c.dc, 1, 1, "Hi", 2);
        EXPECT_GT(c.Count(row.pixel), 10) << row.format.bitCount;
        // Each pixel holds either the converted colour or zero, so blended shades are ruled out in
        // these formats.
        EXPECT_EQ(c.Count(row.pixel) + c.Count(0), 30 * 16);
    }
}
