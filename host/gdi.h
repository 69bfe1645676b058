// GDI: device contexts that draw on a block of pixels, with fonts, pens and brushes, text,
// lines, rectangles, single pixels and device-independent bitmaps. A context is made over a
// PixelView (a surface's pixels while its context is out) and draws in the view's own pixel
// format; nothing is ever written outside the view.
//
// Fonts are found by face name through fontconfig and drawn by FreeType as monochrome glyphs
// at 96 dots per inch: "Arial", "Courier New" and "Times New Roman" are the Liberation faces,
// a "Bold" at the end of the name asks for the bold weight, and a face that is not installed
// falls back to the default sans-serif face.
#pragma once

#include "host/core.h"
#include "host/pixels.h"

namespace host {

// ---------------------------------------------------------------------------------------------
// Colours: 0x00BBGGRR.

using COLORREF = DWORD;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// a x b / c rounded to the nearest integer (halves away from zero); -1 when c is 0 or the
// result does not fit.
int MulDiv(int a, int b, int c);

// ---------------------------------------------------------------------------------------------
// Handles. HGDIOBJ takes any of the object handles, as SelectObject and DeleteObject do.

struct HDC__;
struct HFONT__;
struct HPEN__;
struct HBRUSH__;
using HDC = HDC__*;
using HFONT = HFONT__*;
using HPEN = HPEN__*;
using HBRUSH = HBRUSH__*;
using HGDIOBJ = void*;

constexpr int GDI_ERROR = -1;

// Selects a font, pen or brush into the context; returns the object it replaces (null for an
// unknown context or object).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj);
// Deletes a font, pen or brush. An object still selected into a context is freed when the
// context lets it go. Stock objects are never deleted. FALSE for an unknown handle.
BOOL DeleteObject(HGDIOBJ obj);

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;
HGDIOBJ GetStockObject(int which);

// ---------------------------------------------------------------------------------------------
// Device contexts over pixels. Each context starts with the default state: opaque background
// in white, black text, left and top text alignment, the system font, a black 1-pixel pen, a
// white brush, the current position at (0, 0).

// Makes a context that draws on the view's pixels; the pixels must stay valid until the
// context is deleted. Null when the view is empty or the creation fails (fault point
// "CreateViewDC").
HDC CreateViewDC(const PixelView& view);
// Lets the context go: its objects are deselected and the handle becomes invalid. FALSE for a
// handle that is not a live context.
BOOL DeleteViewDC(HDC hdc);
// True while the handle is a live context.
bool IsViewDC(HDC hdc);

// ---------------------------------------------------------------------------------------------
// Text state

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr UINT TA_LEFT = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// Each setter returns the previous value (CLR_INVALID, 0 or GDI_ERROR for an unknown context).
COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF SetBkColor(HDC hdc, COLORREF color);
int SetBkMode(HDC hdc, int mode);
UINT SetTextAlign(HDC hdc, UINT align);
COLORREF GetTextColor(HDC hdc);
COLORREF GetBkColor(HDC hdc);
int GetBkMode(HDC hdc);
UINT GetTextAlign(HDC hdc);

// ---------------------------------------------------------------------------------------------
// Fonts

constexpr int LF_FACESIZE = 32;

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE NONANTIALIASED_QUALITY = 3;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FF_DONTCARE = 0;

// A negative height is the em height in pixels (the character height), a positive one the
// cell height (ascent plus descent), 0 the default size.
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTA;

// Null when no face can be found or the creation fails (fault point "CreateFontIndirectA").
// Width, escapement, orientation, underline, strike-out, character set, precision and quality
// are kept but do not change the glyphs.
HFONT CreateFontIndirectA(const LOGFONTA* lf);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);

struct TEXTMETRICA {
    LONG tmHeight;  // ascent + descent
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;  // tmHeight minus the em height
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;

// The metrics of the selected font.
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm);
// The family name of the face the selected font was given (nul-terminated, cut to count - 1
// characters); returns the number of characters copied, 0 on failure.
int GetTextFaceA(HDC hdc, int count, LPSTR faceName);

// ---------------------------------------------------------------------------------------------
// Text. Strings are in the Western Windows code page. The text's y is the top of the character
// cell (TA_TOP), its baseline (TA_BASELINE) or the bottom of the cell (TA_BOTTOM). Opaque mode
// fills the text's cell with the background colour before the glyphs.

// Writes the first `count` characters of the string.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
// The width (sum of the advances) and height (the cell height) of the first `count` characters.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size);

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_NOPREFIX = 0x0800;

// Draws the text (count -1: up to its nul) in the rectangle, clipped to it unless DT_NOCLIP.
// DT_CENTER centres each line horizontally at (left + right - width) / 2; with DT_SINGLELINE
// the text is one line (line breaks are characters) and DT_VCENTER centres it vertically at
// (top + bottom - height) / 2; without DT_SINGLELINE the text breaks at its line feeds and is
// written from the top. '&' marks the next character, which is underlined ("&&" is one '&'),
// unless DT_NOPREFIX. Returns the height of the text, 0 on failure.
int DrawTextA(HDC hdc, LPCSTR text, int count, RECT* rect, UINT format);

// ---------------------------------------------------------------------------------------------
// Pens, brushes and drawing

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// A pen of the style (PS_NULL draws nothing; every other style draws solid lines) and width
// (0 is 1 pixel). Null when the creation fails (fault point "CreatePen").
HPEN CreatePen(int style, int width, COLORREF color);
// Null when the creation fails (fault point "CreateSolidBrush").
HBRUSH CreateSolidBrush(COLORREF color);

// Moves the current position; the previous one goes to `previous` when it is given.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous);
// Draws a line with the selected pen from the current position to (x, y), which becomes the
// current position. A 1-pixel line leaves out its last pixel; a wider pen draws a square of
// its width around every pixel of the line, the last one included.
BOOL LineTo(HDC hdc, int x, int y);
// Fills the rectangle with the selected brush and outlines it with the selected pen. The figure
// covers left..right-1 and top..bottom-1; with the null pen only left..right-2, top..bottom-2
// are filled.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
// Fills left..right-1, top..bottom-1 with the brush. Returns nonzero on success.
int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
// The outline with the selected pen of the ellipse in the rectangle, counter-clockwise from the
// ray towards the start point to the ray towards the end point (the whole ellipse when the two
// rays are the same).
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd);
// Sets a pixel; returns the colour the pixel now has, or CLR_INVALID outside the view.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// The colour of a pixel (each channel widened to 8 bits), or CLR_INVALID outside the view.
COLORREF GetPixel(HDC hdc, int x, int y);

// ---------------------------------------------------------------------------------------------
// Device-independent bitmaps

constexpr DWORD BI_RGB = 0;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // > 0: rows from the bottom up; < 0: from the top down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;

constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Returns the previous mode, 0 on failure. Stretching always takes the nearest source pixel.
int SetStretchBltMode(HDC hdc, int mode);

// Copies the source rectangle of a true-colour bitmap (24 or 32 bits per pixel, BI_RGB, rows
// padded to 4 bytes) onto the destination rectangle, stretched by taking the nearest source
// pixel; a negative width or height mirrors. The source rectangle is measured from the
// bitmap's lower-left corner for a bottom-up bitmap and from its upper-left corner for a
// top-down one. Only SRCCOPY is drawn. Returns the number of source rows, 0 on failure (also
// for palette bitmaps, which are not drawn).
int StretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);

}  // namespace host
