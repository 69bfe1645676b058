// The GDI module's own objects, shared by its source files: the object kinds behind the
// handles, the device context's state, the faces of the font cache and the pixel writer that
// clips every write to the view.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/gdi.h"

namespace host {

namespace gdi {

enum class Kind { Font, Pen, Brush };

// Every font, pen and brush. `selections` counts the contexts it is selected into; an object
// deleted while selected is freed when the last context lets it go.
struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    int selections = 0;
    bool stock = false;
    bool deleted = false;
};

// One glyph, rendered once: one byte per pixel (0 or 1), `rows` rows of `width`.
struct Glyph {
    int left = 0;  // from the pen position to the first column
    int top = 0;   // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<BYTE> bits;
};

// A face at one pixel size, with its glyph cache. Made by FindFace and shared by every font
// that asks for the same face and size.
class Face {
public:
    virtual ~Face() = default;
    virtual const Glyph& GlyphOf(BYTE ch) = 0;
    int ppem = 0;  // em height in pixels
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    std::string family;
    std::string file;  // the font file and the face's index in it
    int faceIndex = 0;
};

// The face for a logical font (its name mapped, its height turned into pixels), or null when no
// face is installed at all.
std::shared_ptr<Face> FindFace(const LOGFONTA& lf);

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA lf{};
    std::shared_ptr<Face> face;  // found on first use for the stock fonts
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    bool hollow = false;
    COLORREF color = 0;
};

// The object behind a handle, or null when the handle is not a live object.
Object* ObjectOf(HGDIOBJ handle);
// Enters a new object in the table of live objects; returns its handle.
HGDIOBJ Register(std::unique_ptr<Object> obj);

// Converts a colour to a pixel of the format. GDI knows no alpha: alpha bits are written as 0.
DWORD ColorToPixel(const PixelFormat& format, COLORREF color);

}  // namespace gdi

struct HDC__ {
    PixelView view;
    gdi::Font* font = nullptr;
    gdi::Pen* pen = nullptr;
    gdi::Brush* brush = nullptr;
    COLORREF textColor = 0;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT position{0, 0};
    int stretchMode = BLACKONWHITE;
};

namespace gdi {

// The context behind a handle, or null when it is not a live context.
HDC__* ContextOf(HDC hdc);
// The face of the context's font (found now for a stock font), or null.
Face* FaceOf(HDC__& dc);

// Sets one field of a context's state; answers the field's previous value, or `failure` for a
// handle that is not a live context.
template <typename T>
T Exchange(HDC hdc, T HDC__::*field, T value, T failure) {
    HDC__* dc = ContextOf(hdc);
    if (!dc) return failure;
    T old = dc->*field;
    dc->*field = value;
    return old;
}

template <typename T>
T Read(HDC hdc, T HDC__::*field, T failure) {
    HDC__* dc = ContextOf(hdc);
    return dc ? dc->*field : failure;
}

// Writes pixels of one value, clipped to the view and to an optional rectangle.
class Painter {
public:
    Painter(const PixelView& view, DWORD pixel, const RECT* clip = nullptr);
    void Plot(int x, int y) const {
        if (x >= left_ && x < right_ && y >= top_ && y < bottom_) Put(view_.Row(y) + x * bytes_);
    }
    // Fills x0..x1-1, y0..y1-1.
    void Fill(int x0, int y0, int x1, int y1) const;

private:
    // Stores the pixel's bytes, lowest first, as WritePixel does; text plots every glyph pixel
    // this way, so the common sizes are written without a loop.
    void Put(BYTE* p) const {
        switch (bytes_) {
        case 2:
            p[0] = px_[0], p[1] = px_[1];
            return;
        case 4:
            p[0] = px_[0], p[1] = px_[1], p[2] = px_[2], p[3] = px_[3];
            return;
        default:
            for (int i = 0; i < bytes_; ++i) p[i] = px_[i];
        }
    }

    const PixelView& view_;
    int bytes_;
    BYTE px_[4];
    int left_, top_, right_, bottom_;
};

}  // namespace gdi

}  // namespace host
