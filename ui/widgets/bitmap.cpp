/*
 * Turns archive records or separate bitmap files into DirectDraw surfaces and blits them. Load and
 * Reload both go through MakeSurface, which replaces the surface and sets width and height; both
 * blits draw from that surface and take their flags from BltFlags. The object owns the surface, so
 * FreeSurface nulls the pointer after releasing it.
 */
#include "ui/widgets/bitmap.h"

#include <cstdint>
#include <cstdio>

#include "objects/archive.h"
#include "objects/mapped_file.h"
#include "platform/texture_man.h"
#include "shell/log.h"

namespace {

void ShowFailure(const char* name) {
    char text[kResourceStringSize + 32];
    std::snprintf(text, sizeof text, "Failed to load BMP: %s", name ? name : "");
    ErrorBox(text);
}

}  // namespace

int QBitmap::Init() {
    const int result = QResource::Init();
    hotX = hotY = 0;
    surface = nullptr;
    return result;
}

void QBitmap::FreeSurface() {
    if (surface) surface->Release();
    surface = nullptr;
}

void QBitmap::Release() {
    char line[kResourceStringSize + 24];
    std::snprintf(line, sizeof line, "Release BITMAP : %s", name ? name : "");
    Log(line);
    FreeSurface();
    hotX = hotY = 0;
    QResource::Release();
}

QBitmap::~QBitmap() {
    FreeSurface();
}

int QBitmap::MakeSurface(QFile* file) {
    FreeSurface();
    if (!CreateSurfaceFromDIB(&surface, (flags & BMP_VIDEOMEMORY) ? 1 : 0, file, &width, &height)) {
        surface = nullptr;
        return 0;
    }
    // The key belongs to the surface, so each newly made one needs it set again.
    if (flags & BMP_COLORKEY) {
        DDCOLORKEY key{0, 0};
        surface->SetColorKey(DDCKEY_SRCBLT, &key);
    }
    return 1;
}

int QBitmap::Load(KdfRecord& rec) {
    if (QResource::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    // The order matters: these reads leave the file at the picture data, where MakeSurface goes
    // on.
    if (f.ReadU32(&flags) != 0 || f.ReadI32(&hotX) != 0 || f.ReadI32(&hotY) != 0) return 0;
    if (MakeSurface(&f) != 1) {
        ShowFailure(name);
        return 0;
    }
    return 1;
}

// Flags and hot spot stay. A failed open keeps the old picture, but a failed MakeSurface has
// already released it.
int QBitmap::Reload(const char* fileName) {
    QFile f;
    if (!fileName || f.OpenMapped(fileName) != 0) return 0;
    const int result = MakeSurface(&f);
    f.Close();
    return result;
}

DWORD QBitmap::BltFlags(DWORD extra) const {
    return extra | DDBLTFAST_WAIT | ((flags & BMP_COLORKEY) ? DDBLTFAST_SRCCOLORKEY : 0);
}

void QBitmap::BltFast(LONG x, LONG y, IDirectDrawSurface4* dest, DWORD extra) {
    if (!surface || !dest) return;
    dest->BltFast(static_cast<DWORD>(x), static_cast<DWORD>(y), surface, nullptr, BltFlags(extra));
}

// DirectDraw's BltFast does no clipping, so the source rectangle is cut by hand.
void QBitmap::BltFastClipped(LONG x, LONG y, IDirectDrawSurface4* dest, const RECT& clip, LONG spotX,
                             LONG spotY, DWORD extra) {
    if (!surface || !dest) return;
    // In 64 bits, so that no position from a caller can overflow on the way.
    int64_t left = int64_t{clip.left} + x - spotX, top = int64_t{clip.top} + y - spotY;
    int64_t right = left + width, bottom = top + height;
    if (right < clip.left || left >= clip.right || bottom < clip.top || top >= clip.bottom) return;
    RECT src{0, 0, width, height};
    // With clip.left 100 and left 90, src.left becomes 10 and drawing starts at 100; right still
    // holds the uncut edge.
    if (left < clip.left) {
        src.left = static_cast<LONG>(clip.left - left);
        left = clip.left;
    }
    if (top < clip.top) {
        src.top = static_cast<LONG>(clip.top - top);
        top = clip.top;
    }
    // A right of 220 against a clip.right of 200 takes 20 columns off the source.
    if (right >= clip.right) src.right -= static_cast<LONG>(right - clip.right);
    if (bottom >= clip.bottom) src.bottom -= static_cast<LONG>(bottom - clip.bottom);
    dest->BltFast(static_cast<DWORD>(left), static_cast<DWORD>(top), surface, &src, BltFlags(extra));
}
