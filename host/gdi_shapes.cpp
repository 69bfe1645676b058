// Pens, brushes, lines, rectangles, arcs and single pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/gdi_internal.h"

namespace host {

namespace gdi {

namespace {

bool Draws(const Pen* pen) {
    return pen && pen->style != PS_NULL;
}

// Puts the pen's footprint, a square of its width, around one pixel of a line.
void Stamp(const Painter& p, int width, long long x, long long y) {
    if (width <= 1) {
        if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
            p.Plot(static_cast<int>(x), static_cast<int>(y));
        return;
    }
    long long x0 = x - width / 2, y0 = y - width / 2;
    x0 = std::clamp<long long>(x0, INT32_MIN / 2, INT32_MAX / 2);
    y0 = std::clamp<long long>(y0, INT32_MIN / 2, INT32_MAX / 2);
    p.Fill(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x0 + width),
           static_cast<int>(y0 + width));
}

// The pixels of the line from (x0, y0) to (x1, y1): step k along the longer axis gives the pixel
// nearest the ideal line there (halves go on towards the end). A 1-pixel pen leaves the last
// pixel out; a wider pen draws it. Only the steps that can reach the view are walked, so a
// line far out of the view costs nothing.
void DrawLine(const HDC__& dc, const Pen& pen, int x0, int y0, int x1, int y1) {
    int width = std::max(pen.width, 1);
    Painter p(dc.view, ColorToPixel(dc.view.format, pen.color));
    long long dx = std::llabs(static_cast<long long>(x1) - x0),
              dy = std::llabs(static_cast<long long>(y1) - y0);
    int sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
    long long n = std::max(dx, dy);
    long long last = width > 1 ? n : n - 1;
    bool xMajor = dx >= dy;
    // The steps where the longer axis lies inside the view, widened by the pen.
    long long start = xMajor ? x0 : y0, s = xMajor ? sx : sy;
    long long lo = -width, hi = (xMajor ? dc.view.width : dc.view.height) + width;
    long long kFrom = 0, kTo = last;
    if (s > 0) {
        kFrom = std::max(kFrom, lo - start);
        kTo = std::min(kTo, hi - start);
    } else {
        kFrom = std::max(kFrom, start - hi);
        kTo = std::min(kTo, start - lo);
    }
    for (long long k = kFrom; k <= kTo; ++k) {
        long long major = k;
        long long minor =
            n ? static_cast<long long>((static_cast<__int128>(2) * k * (xMajor ? dy : dx) + n) / (2 * n)) : 0;
        long long x = x0 + sx * (xMajor ? major : minor);
        long long y = y0 + sy * (xMajor ? minor : major);
        Stamp(p, width, x, y);
    }
}

void Normalize(int& a, int& b) {
    if (a > b) std::swap(a, b);
}

}  // namespace

}  // namespace gdi

using namespace gdi;

HPEN CreatePen(int style, int width, COLORREF color) {
    if (Fault("CreatePen")) return nullptr;
    auto pen = std::make_unique<Pen>();
    pen->style = style;
    pen->width = std::clamp(width, 1, 4096);
    pen->color = color & 0xFFFFFF;
    return static_cast<HPEN>(Register(std::move(pen)));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    if (Fault("CreateSolidBrush")) return nullptr;
    auto brush = std::make_unique<Brush>();
    brush->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(Register(std::move(brush)));
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
    HDC__* dc = ContextOf(hdc);
    if (!dc) return FALSE;
    if (previous) *previous = dc->position;
    dc->position = {x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    HDC__* dc = ContextOf(hdc);
    if (!dc) return FALSE;
    if (Draws(dc->pen)) DrawLine(*dc, *dc->pen, dc->position.x, dc->position.y, x, y);
    dc->position = {x, y};
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    HDC__* dc = ContextOf(hdc);
    if (!dc) return FALSE;
    Normalize(left, right);
    Normalize(top, bottom);
    if (right == left || bottom == top) return TRUE;
    const PixelView& v = dc->view;
    bool outline = Draws(dc->pen);
    if (dc->brush && !dc->brush->hollow) {
        Painter fill(v, ColorToPixel(v.format, dc->brush->color));
        if (outline)
            fill.Fill(left, top, right, bottom);
        else
            fill.Fill(left, top, right - 1, bottom - 1);
    }
    if (outline) {
        // The outline runs through the figure's edge pixels and closes on its first corner.
        const Pen& pen = *dc->pen;
        int r = right - 1, b = bottom - 1;
        if (pen.width <= 1) {
            Painter p(v, ColorToPixel(v.format, pen.color));
            p.Fill(left, top, right, top + 1);
            p.Fill(left, b, right, bottom);
            p.Fill(left, top, left + 1, bottom);
            p.Fill(r, top, right, bottom);
        } else {
            DrawLine(*dc, pen, left, top, r, top);
            DrawLine(*dc, pen, r, top, r, b);
            DrawLine(*dc, pen, r, b, left, b);
            DrawLine(*dc, pen, left, b, left, top);
        }
    }
    return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    HDC__* dc = ContextOf(hdc);
    Object* obj = ObjectOf(brush);
    if (!dc || !rect || !obj || obj->kind != Kind::Brush) return 0;
    const Brush& b = static_cast<const Brush&>(*obj);
    if (!b.hollow)
        Painter(dc->view, ColorToPixel(dc->view.format, b.color))
            .Fill(rect->left, rect->top, rect->right, rect->bottom);
    return 1;
}

BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) {
    HDC__* dc = ContextOf(hdc);
    if (!dc) return FALSE;
    Normalize(left, right);
    Normalize(top, bottom);
    if (!Draws(dc->pen) || right - left < 1 || bottom - top < 1) return TRUE;
    const Pen& pen = *dc->pen;
    Painter p(dc->view, ColorToPixel(dc->view.format, pen.color));
    double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    double a = (right - left - 1) / 2.0, b = (bottom - top - 1) / 2.0;
    // Angles counter-clockwise as seen on the screen (y grows downwards).
    auto angleOf = [&](double x, double y) {
        double t = std::atan2(cy - y, x - cx);
        return t < 0 ? t + 2 * M_PI : t;
    };
    double from = angleOf(xStart, yStart), to = angleOf(xEnd, yEnd);
    double span = to - from;
    if (span <= 0) span += 2 * M_PI;
    auto plot = [&](double x, double y) {
        double rel = angleOf(x, y) - from;
        if (rel < 0) rel += 2 * M_PI;
        if (rel <= span + 1e-9) Stamp(p, pen.width, std::lround(x), std::lround(y));
    };
    // Walk both axes so that the outline has no gaps where it runs steep or flat.
    for (int x = left; x < right; ++x) {
        double u = a > 0 ? (x - cx) / a : 0;
        double h = b * std::sqrt(std::max(0.0, 1 - u * u));
        plot(x, cy - h);
        plot(x, cy + h);
    }
    for (int y = top; y < bottom; ++y) {
        double u = b > 0 ? (y - cy) / b : 0;
        double w = a * std::sqrt(std::max(0.0, 1 - u * u));
        plot(cx - w, y);
        plot(cx + w, y);
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    HDC__* dc = ContextOf(hdc);
    if (!dc || x < 0 || y < 0 || x >= dc->view.width || y >= dc->view.height) return CLR_INVALID;
    WritePixel(dc->view, x, y, ColorToPixel(dc->view.format, color));
    return GetPixel(hdc, x, y);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    HDC__* dc = ContextOf(hdc);
    if (!dc || x < 0 || y < 0 || x >= dc->view.width || y >= dc->view.height) return CLR_INVALID;
    BYTE r, g, b, a;
    UnpackPixel(dc->view.format, ReadPixel(dc->view, x, y), r, g, b, a);
    return RGB(r, g, b);
}

}  // namespace host
