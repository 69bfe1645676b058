// Text: TextOutA at the context's alignment, text extents, and DrawTextA in a rectangle.
#include <cstring>
#include <string>

#include "host/gdi_internal.h"

namespace host {

namespace gdi {

namespace {

int RunWidth(Face& face, const char* s, int n) {
    int w = 0;
    for (int i = 0; i < n; ++i)
        w += face.GlyphOf(static_cast<BYTE>(s[i])).advance;
    return w;
}

// The characters to draw: at most `count`, and never past the string's nul.
int Length(const char* text, int count) {
    return static_cast<int>(strnlen(text, static_cast<size_t>(count)));
}

// Writes a run whose cell has its top-left corner at (x, top); opaque mode fills the cell first.
// `underline` is the index of a character to underline, or -1.
void DrawRun(HDC__& dc, Face& face, int x, int top, const char* s, int n, const RECT* clip,
             int underline = -1) {
    const PixelView& v = dc.view;
    if (dc.bkMode == OPAQUE) {
        Painter bk(v, ColorToPixel(v.format, dc.bkColor), clip);
        bk.Fill(x, top, x + RunWidth(face, s, n), top + face.ascent + face.descent);
    }
    Painter ink(v, ColorToPixel(v.format, dc.textColor), clip);
    int baseline = top + face.ascent;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = face.GlyphOf(static_cast<BYTE>(s[i]));
        int gx = x + g.left, gy = baseline - g.top;
        for (int row = 0; row < g.rows; ++row)
            for (int col = 0; col < g.width; ++col)
                if (g.bits[static_cast<size_t>(row) * g.width + col]) ink.Plot(gx + col, gy + row);
        if (i == underline) ink.Fill(x, baseline + 1, x + g.advance, baseline + 2);
        x += g.advance;
    }
}

// Removes the '&' prefixes: "&x" is an underlined x, "&&" a single '&'. Returns the index of the
// underlined character in the result, or -1.
int StripPrefixes(std::string& s) {
    std::string out;
    int underline = -1;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&') underline = static_cast<int>(out.size());
        } else if (s[i] == '&') {
            continue;
        }
        out += s[i];
    }
    s = out;
    return underline;
}

}  // namespace

}  // namespace gdi

using namespace gdi;

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count) {
    HDC__* dc = ContextOf(hdc);
    if (!dc || !text || count < 0) return FALSE;
    Face* face = FaceOf(*dc);
    if (!face) return FALSE;
    int n = Length(text, count);
    int width = RunWidth(*face, text, n);
    UINT align = dc->textAlign;
    int left = x;
    switch (align & TA_CENTER) {
        case TA_CENTER:
            left = x - width / 2;
            break;
        case TA_RIGHT:
            left = x - width;
            break;
        default:
            break;
    }
    int top = y;
    switch (align & TA_BASELINE) {
        case TA_BASELINE:
            top = y - face->ascent;
            break;
        case TA_BOTTOM:
            top = y - face->ascent - face->descent;
            break;
        default:
            break;
    }
    DrawRun(*dc, *face, left, top, text, n, nullptr);
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size) {
    HDC__* dc = ContextOf(hdc);
    if (!dc || !text || !size || count < 0) return FALSE;
    Face* face = FaceOf(*dc);
    if (!face) return FALSE;
    size->cx = RunWidth(*face, text, Length(text, count));
    size->cy = face->ascent + face->descent;
    return TRUE;
}

int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format) {
    HDC__* dc = ContextOf(hdc);
    if (!dc || !text || !rect) return 0;
    Face* face = FaceOf(*dc);
    if (!face) return 0;
    std::string s(text, count < 0 ? std::strlen(text) : static_cast<size_t>(Length(text, count)));
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
    int lineHeight = face->ascent + face->descent;

    // The lines: one with DT_SINGLELINE, else split at the line feeds (a CR before one goes).
    std::vector<std::string> lines;
    if (format & DT_SINGLELINE) {
        lines.push_back(s);
    } else {
        size_t start = 0;
        for (;;) {
            size_t lf = s.find('\n', start);
            std::string line = s.substr(start, lf == std::string::npos ? std::string::npos : lf - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            if (lf == std::string::npos) break;
            start = lf + 1;
        }
    }

    int y = rect->top;
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER)) y = (rect->top + rect->bottom - lineHeight) / 2;
    int firstTop = y;
    for (std::string& line : lines) {
        int underline = (format & DT_NOPREFIX) ? -1 : StripPrefixes(line);
        int n = static_cast<int>(line.size());
        int x = rect->left;
        if (format & DT_CENTER) x = (rect->left + rect->right - RunWidth(*face, line.data(), n)) / 2;
        DrawRun(*dc, *face, x, y, line.data(), n, clip, underline);
        y += lineHeight;
    }
    int height = y - firstTop;
    // Centred text answers the offset from the rectangle's top to the bottom of the text.
    return (format & DT_SINGLELINE) && (format & DT_VCENTER) ? y - rect->top : height;
}

}  // namespace host
