// The framework's GDI object classes: each owns one font, pen or brush and deletes it with
// itself. Creation answers FALSE when the object cannot be made, as the GDI call does.
#pragma once

#include "host/gdi.h"

namespace host {

class CGdiObject {
public:
    HGDIOBJ m_hObject = nullptr;

    CGdiObject() = default;
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    // Deletes the object this one owns; FALSE when it owns none.
    BOOL DeleteObject();

protected:
    BOOL Attach(HGDIOBJ obj);
};

class CFont : public CGdiObject {
public:
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }

    BOOL CreateFontIndirect(const LOGFONTA* lf);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, LPCSTR faceName);
    // A font of the size in tenths of a point: its em height is -MulDiv(tenths, 96, 720) pixels at
    // the screen's 96 dots per inch (8 points: 11 pixels).
    BOOL CreatePointFont(int pointSize, LPCSTR faceName);
    // As CreatePointFont, with the LOGFONT's height in tenths of a point.
    BOOL CreatePointFontIndirect(const LOGFONTA* lf);
};

class CPen : public CGdiObject {
public:
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
    BOOL CreatePen(int style, int width, COLORREF color);
};

class CBrush : public CGdiObject {
public:
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    BOOL CreateSolidBrush(COLORREF color);
};

}  // namespace host
