/*
 * Wraps GDI handles: each create method makes a handle and passes it to Attach, which deletes the
 * one held before. When creation yields null, Attach returns FALSE and the old object stays.
 */
#include "host/afxgdi.h"

#include <cstdlib>
#include <cstring>

namespace host {

BOOL CGdiObject::DeleteObject() {
    if (!m_hObject) return FALSE;
    BOOL ok = host::DeleteObject(m_hObject);
    // Cleared whatever the result, so a second call returns FALSE instead of deleting the same
    // handle again.
    m_hObject = nullptr;
    return ok;
}

BOOL CGdiObject::Attach(HGDIOBJ obj) {
    if (!obj) return FALSE;
    DeleteObject();
    m_hObject = obj;
    return TRUE;
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* lf) {
    return Attach(CreateFontIndirectA(lf));
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCSTR faceName) {
    return Attach(CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut,
                              charSet, outPrecision, clipPrecision, quality, pitchAndFamily, faceName));
}

BOOL CFont::CreatePointFont(int pointSize, LPCSTR faceName) {
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = pointSize;
    // The structure starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so a long name is
    // cut but still terminated.
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf);
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lf) {
    if (!lf) return FALSE;
    // Only the copy's height is converted. The console's 70 tenths give 96 * 70 / 720, rounded to
    // 9, hence -9; a negative height selects by character height, not cell height.
    LOGFONTA pixels = *lf;
    // 72 points to the inch, 10 tenths to the point, 96 pixels to the inch.
    pixels.lfHeight = -std::abs(MulDiv(96, lf->lfHeight, 720));
    return CreateFontIndirect(&pixels);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
    return Attach(host::CreatePen(style, width, color));
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
    return Attach(host::CreateSolidBrush(color));
}

}  // namespace host
