// GDI's object table, stock objects, device contexts and their state.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/gdi_internal.h"

namespace host {

// Works in 64 bits, where the product of two ints always fits, and rounds on magnitudes before
// restoring the sign. MulDiv(-7, 1, 2) computes (7 + 1) / 2 = 4 and returns -4. A true result of
// -1 looks the same as a failure.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    long long p = static_cast<long long>(a) * b;
    long long d = c;
    // Round halves away from zero.
    long long q = (std::llabs(p) + std::llabs(d) / 2) / std::llabs(d);
    if ((p < 0) != (d < 0)) q = -q;
    if (q > 0x7FFFFFFFLL || q < -0x7FFFFFFFLL - 1) return -1;
    return static_cast<int>(q);
}

namespace gdi {

namespace {

// Owns every object and context, each keyed by its own address. The stock slots hold handles into
// `objects` and stay null until first asked for.
struct Table {
    std::unordered_map<const void*, std::unique_ptr<Object>> objects;
    std::unordered_map<const HDC__*, std::unique_ptr<HDC__>> contexts;
    HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
};

Table& T() {
    static Table& table = *new Table;  // never destroyed
    return table;
}

// An object the caller may still use: live and not waiting to be freed.
Object* LiveObject(HGDIOBJ handle) {
    // The handle is only compared as a key, never dereferenced, so an unknown pointer or null is
    // simply not found.
    auto it = T().objects.find(handle);
    if (it == T().objects.end() || it->second->deleted) return nullptr;
    return it->second.get();
}

// Undoes one selection. When that was the last one of an object DeleteObject has already marked,
// the object is freed here, and the caller must not touch it again.
void Deselect(Object* obj) {
    if (!obj) return;
    --obj->selections;
    if (obj->deleted && obj->selections == 0) T().objects.erase(obj);
}

// Puts the object in the context's slot; returns the handle of the object it replaces.
template <typename T>
HGDIOBJ Select(T*& slot, Object* obj) {
    // The new object is counted before the old one is released, so selecting the same object again
    // takes its count from 1 to 2 and back to 1.
    T* previous = slot;
    ++obj->selections;
    slot = static_cast<T*>(obj);
    // Taken before Deselect, which may free the object. The cast to Object* gives the address the
    // table uses as its key.
    HGDIOBJ handle = static_cast<Object*>(previous);
    Deselect(previous);
    return handle;
}

HGDIOBJ MakeStockPen(COLORREF color, int style) {
    auto pen = std::make_unique<Pen>();
    pen->color = color;
    pen->style = style;
    pen->stock = true;
    return Register(std::move(pen));
}

HGDIOBJ MakeStockBrush(COLORREF color, bool hollow) {
    auto brush = std::make_unique<Brush>();
    brush->color = color;
    brush->hollow = hollow;
    brush->stock = true;
    return Register(std::move(brush));
}

// The stock fonts find their faces on first use, so that a context can be made without fonts.
HGDIOBJ MakeStockFont(LONG height, LONG weight, const char* face) {
    // `face` is not looked up here; FaceOf does that when the font is first needed.
    auto font = std::make_unique<Font>();
    font->lf.lfHeight = height;
    font->lf.lfWeight = weight;
    std::strncpy(font->lf.lfFaceName, face, LF_FACESIZE - 1);
    font->stock = true;
    return Register(std::move(font));
}

HGDIOBJ MakeStock(int which) {
    switch (which) {
        case WHITE_BRUSH:
            return MakeStockBrush(RGB(255, 255, 255), false);
        case LTGRAY_BRUSH:
            return MakeStockBrush(RGB(192, 192, 192), false);
        case GRAY_BRUSH:
            return MakeStockBrush(RGB(128, 128, 128), false);
        case DKGRAY_BRUSH:
            return MakeStockBrush(RGB(64, 64, 64), false);
        case BLACK_BRUSH:
            return MakeStockBrush(RGB(0, 0, 0), false);
        case NULL_BRUSH:
            return MakeStockBrush(0, true);
        case WHITE_PEN:
            return MakeStockPen(RGB(255, 255, 255), PS_SOLID);
        case BLACK_PEN:
            return MakeStockPen(RGB(0, 0, 0), PS_SOLID);
        case NULL_PEN:
            return MakeStockPen(0, PS_NULL);
        case SYSTEM_FONT:
            // The system font: a bold sans-serif face with a 16-pixel cell.
            return MakeStockFont(16, FW_BOLD, "System");
        case DEFAULT_GUI_FONT:
            // Negative, so 11 pixels is the em height, while the system font's 16 is the whole
            // cell.
            return MakeStockFont(-11, FW_NORMAL, "MS Shell Dlg");
        default:
            return nullptr;
    }
}

}  // namespace

Object* ObjectOf(HGDIOBJ handle) {
    return LiveObject(handle);
}

// The handle is read before the move empties `obj`. It is the address of the Object base, so code
// that turns a typed pointer back into a handle must go through Object*.
HGDIOBJ Register(std::unique_ptr<Object> obj) {
    HGDIOBJ handle = obj.get();
    T().objects[handle] = std::move(obj);
    return handle;
}

DWORD ColorToPixel(const PixelFormat& format, COLORREF color) {
    return PackPixel(format, GetRValue(color), GetGValue(color), GetBValue(color), 0);
}

HDC__* ContextOf(HDC hdc) {
    auto it = T().contexts.find(hdc);
    return it == T().contexts.end() ? nullptr : it->second.get();
}

// Fills in a missing face and keeps it in the font, so all contexts sharing the font gain it. A
// failed search leaves it null and is tried again at the next call.
Face* FaceOf(HDC__& dc) {
    if (!dc.font) return nullptr;
    if (!dc.font->face) dc.font->face = FindFace(dc.font->lf);
    return dc.font->face.get();
}

Painter::Painter(const PixelView& view, DWORD pixel, const RECT* clip)
    : view_(view), bytes_(std::clamp(view.BytesPerPixel(), 0, 4)),
      px_{static_cast<BYTE>(pixel), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel >> 16),
          static_cast<BYTE>(pixel >> 24)},
      left_(0), top_(0), right_(view.width), bottom_(view.height) {
    // A clip can only narrow the view's bounds: on a view 100 pixels wide, a clip from -5 to 40
    // leaves 0 to 40.
    if (clip) {
        left_ = std::max<int>(left_, clip->left);
        top_ = std::max<int>(top_, clip->top);
        right_ = std::min<int>(right_, clip->right);
        bottom_ = std::min<int>(bottom_, clip->bottom);
    }
}

// The right and bottom edges are excluded. Limiting the corners first keeps every Put inside the
// bounds, and an empty or reversed rectangle draws nothing.
void Painter::Fill(int x0, int y0, int x1, int y1) const {
    x0 = std::max(x0, left_);
    y0 = std::max(y0, top_);
    x1 = std::min(x1, right_);
    y1 = std::min(y1, bottom_);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            Put(view_.Row(y) + x * bytes_);
}

}  // namespace gdi

using namespace gdi;

HGDIOBJ GetStockObject(int which) {
    if (which < 0 || which > DEFAULT_GUI_FONT) return nullptr;
    HGDIOBJ& slot = T().stock[which];
    // Numbers in range without a stock object, such as 9 to 12, stay null.
    if (!slot) slot = MakeStock(which);
    return slot;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
    HDC__* dc = ContextOf(hdc);
    Object* obj = LiveObject(handle);
    if (!dc || !obj) return nullptr;
    // An object deleted while it was selected is freed as it leaves: its handle is still the
    // answer, though it can no longer be selected.
    switch (obj->kind) {
        case Kind::Font:
            return Select(dc->font, obj);
        case Kind::Pen:
            return Select(dc->pen, obj);
        case Kind::Brush:
            return Select(dc->brush, obj);
    }
    return nullptr;
}

BOOL DeleteObject(HGDIOBJ handle) {
    Object* obj = LiveObject(handle);
    if (!obj) return FALSE;
    if (obj->stock) return TRUE;
    // Contexts hold plain pointers to their objects, so freeing now would leave them dangling. The
    // mark hides the object from LiveObject, so a second DeleteObject returns FALSE, while the
    // last Deselect frees it.
    if (obj->selections > 0) {
        obj->deleted = true;
        return TRUE;
    }
    T().objects.erase(handle);
    return TRUE;
}

HDC CreateViewDC(const PixelView& view) {
    if (Fault("CreateViewDC")) return nullptr;
    if (!view.bits || view.width <= 0 || view.height <= 0) return nullptr;
    switch (view.format.bitCount) {
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return nullptr;
    }
    auto dc = std::make_unique<HDC__>();
    dc->view = view;
    HDC handle = dc.get();
    // The context must be in the table before the defaults are selected, because SelectObject
    // looks it up there.
    T().contexts[handle] = std::move(dc);
    SelectObject(handle, GetStockObject(SYSTEM_FONT));
    SelectObject(handle, GetStockObject(BLACK_PEN));
    SelectObject(handle, GetStockObject(WHITE_BRUSH));
    return handle;
}

BOOL DeleteViewDC(HDC hdc) {
    HDC__* dc = ContextOf(hdc);
    if (!dc) return FALSE;
    // Each selection must be given back before the context goes; otherwise the counts would never
    // reach zero and objects already marked deleted would stay in the table.
    Deselect(dc->font);
    Deselect(dc->pen);
    Deselect(dc->brush);
    T().contexts.erase(hdc);
    return TRUE;
}

bool IsViewDC(HDC hdc) {
    return ContextOf(hdc) != nullptr;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    // The mask clears the top byte, so a stored colour can never equal CLR_INVALID.
    return Exchange(hdc, &HDC__::textColor, color & 0xFFFFFF, CLR_INVALID);
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return Exchange(hdc, &HDC__::bkColor, color & 0xFFFFFF, CLR_INVALID);
}

int SetBkMode(HDC hdc, int mode) {
    // A refused mode leaves the state alone and returns 0, the same answer as for an unknown
    // context.
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return Exchange(hdc, &HDC__::bkMode, mode, 0);
}

UINT SetTextAlign(HDC hdc, UINT align) {
    return Exchange(hdc, &HDC__::textAlign, align, static_cast<UINT>(GDI_ERROR));
}

COLORREF GetTextColor(HDC hdc) {
    return Read(hdc, &HDC__::textColor, CLR_INVALID);
}

COLORREF GetBkColor(HDC hdc) {
    return Read(hdc, &HDC__::bkColor, CLR_INVALID);
}

int GetBkMode(HDC hdc) {
    return Read(hdc, &HDC__::bkMode, 0);
}

UINT GetTextAlign(HDC hdc) {
    // The error becomes 0xFFFFFFFF as a UINT; 0 could not serve, being the valid alignment TA_LEFT
    // with TA_TOP.
    return Read(hdc, &HDC__::textAlign, static_cast<UINT>(GDI_ERROR));
}

}  // namespace host
