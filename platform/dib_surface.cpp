// CreateSurfaceFromDIB: an off-screen surface with a Windows bitmap drawn into it through GDI.
#include <cstdio>

#include "objects/le_fields.h"
#include "objects/mapped_file.h"
#include "platform/texture_man.h"
#include "shell/log.h"
#include "shell/startup.h"

namespace {

constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kInfoHeaderSize = 40;
constexpr LONG kMaxSide = 16384;         // no surface is larger
constexpr LONG kVideoMemoryWidth = 300;  // wider pictures always go to system memory

// Returns 0 so that a check can log its reason and fail in a single return statement.
int Refuse(const char* why) {
    char line[160];
    std::snprintf(line, sizeof line, "CreateSurfaceFromDIB: %s", why);
    Log(line);
    return 0;
}

// Takes each field from its byte offset in the file, so neither the alignment of p nor the padding
// of the structure matters. The caller must have checked that 40 bytes are there.
BITMAPINFOHEADER ReadInfoHeader(const BYTE* p) {
    BITMAPINFOHEADER h{};
    h.biSize = GetU32(p);
    h.biWidth = static_cast<LONG>(GetU32(p + 4));
    h.biHeight = static_cast<LONG>(GetU32(p + 8));
    h.biPlanes = GetU16(p + 12);
    h.biBitCount = GetU16(p + 14);
    h.biCompression = GetU32(p + 16);
    h.biSizeImage = GetU32(p + 20);
    h.biXPelsPerMeter = static_cast<LONG>(GetU32(p + 24));
    h.biYPelsPerMeter = static_cast<LONG>(GetU32(p + 28));
    h.biClrUsed = GetU32(p + 32);
    h.biClrImportant = GetU32(p + 36);
    return h;
}

// No pixel format is requested, so DirectDraw gives the surface the format of the display. The
// memory argument is the capability flag for video or system memory.
IDirectDrawSurface4* CreatePlain(LONG width, LONG height, DWORD memory) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | memory;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    IDirectDrawSurface4* s = nullptr;
    if (!g_pDD4 || FAILED(g_pDD4->CreateSurface(&desc, &s, nullptr))) return nullptr;
    return s;
}

}  // namespace

// Reads from the file's cursor and does not move it. On success the caller owns the surface and
// must release it. The width and height are already set once the size is accepted, even if a later
// step returns 0.
int CreateSurfaceFromDIB(IDirectDrawSurface4** out, int videoMemory, QFile* file, LONG* width, LONG* height) {
    *out = nullptr;
    *width = *height = 0;
    if (!file || !file->cursor || file->Remaining() < kFileHeaderSize + kInfoHeaderSize)
        return Refuse("the bitmap's headers are cut short");
    const BYTE* p = file->cursor;
    const DWORD left = file->Remaining();
    if (p[0] != 'B' || p[1] != 'M') return Refuse("not a bitmap (no \"BM\")");
    const BITMAPINFOHEADER info = ReadInfoHeader(p + kFileHeaderSize);
    if (info.biWidth <= 0 || info.biWidth > kMaxSide || info.biHeight == 0 || info.biHeight > kMaxSide ||
        info.biHeight < -kMaxSide)
        return Refuse("the bitmap's size is out of range");
    // A negative height marks a bitmap stored from the top row down: -480 means 480 rows. The
    // range check above keeps the negation from overflowing.
    const LONG w = info.biWidth, h = info.biHeight < 0 ? -info.biHeight : info.biHeight;
    *width = w;
    *height = h;
    // Longer info headers pass as well, because the pixel offset is worked out from biSize.
    if (info.biSize < kInfoHeaderSize || info.biPlanes != 1 || info.biCompression != BI_RGB ||
        (info.biBitCount != 24 && info.biBitCount != 32))
        return Refuse("only uncompressed 24- and 32-bit bitmaps are drawn");
    // The rows begin after the info header and its colour table, and must all be in the file.
    const uint64_t offset = uint64_t{kFileHeaderSize} + info.biSize + uint64_t{info.biClrUsed} * 4;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits give (120 + 31) / 32 * 4 = 16
    // bytes for 15 bytes of colour. The 64-bit arithmetic keeps large header values from wrapping
    // past the check below.
    const uint64_t stride = (uint64_t(w) * info.biBitCount + 31) / 32 * 4;
    if (offset + stride * uint64_t(h) > left)
        return Refuse("the bitmap's pixels reach past the end of the file");

    const bool video = videoMemory && w < kVideoMemoryWidth;
    IDirectDrawSurface4* s = CreatePlain(w, h, video ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    // When video memory cannot provide the surface, system memory is tried before giving up.
    if (!s && video) s = CreatePlain(w, h, DDSCAPS_SYSTEMMEMORY);
    if (!s) return 0;
    HDC dc = nullptr;
    if (FAILED(s->GetDC(&dc))) {
        s->Release();
        return 0;
    }
    BITMAPINFO bmi{};
    bmi.bmiHeader = info;
    // Only the basic 40-byte header was copied, so a longer size from the file must not reach GDI.
    // The height keeps its sign, which tells GDI the order of the rows.
    bmi.bmiHeader.biSize = kInfoHeaderSize;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, 0, 0, w, h, 0, 0, w, h, p + offset, &bmi, DIB_RGB_COLORS, SRCCOPY);
    // The surface stays locked while its device context is held, so this must come before it is
    // handed out.
    s->ReleaseDC(dc);
    *out = s;
    return 1;
}
