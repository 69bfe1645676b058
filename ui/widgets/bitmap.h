// QBitmap: a picture of the archive (kind 1), held in a DirectDraw off-screen surface with an
// optional colour key and a hot spot. The screens, panels, menus and cursors blit it onto the
// back buffer.
//
// Record, after the name and the second string: u32 flags; i32 hot spot x; i32 hot spot y; then
// a Windows bitmap file (14-byte file header, 40-byte information header, the used-colour
// count's four-byte colour entries, the rows), which becomes a true-colour surface.
#pragma once

#include "host/api.h"
#include "objects/resource.h"

// Flags of a bitmap.
constexpr DWORD BMP_COLORKEY = 0x1;     // black (0 to 0) is transparent when blitted
constexpr DWORD BMP_VIDEOMEMORY = 0x2;  // the surface prefers video memory

class QFile;

class QBitmap : public QResource {
public:
    static constexpr DWORD kKind = KIND_BITMAP;

    // Logs "Release BITMAP : %s", releases the surface, clears it and the hot spot, then the
    // base Release.
    void Release() override;
    // The base Init; no hot spot and no surface.
    int Init() override;
    ~QBitmap() override;
    // The flags, the hot spot and the picture's surface; 1, or 0 on a short record or when the
    // surface cannot be made (then the box "Failed to load BMP: %s").
    int Load(KdfRecord& rec) override;

    // Replaces the surface with the bitmap file at the start of the named file, keyed again
    // when the bitmap is colour-keyed; 1, or 0 when the file cannot be opened or read.
    int Reload(const char* fileName);

    // Blits the whole picture to (x, y) of the destination; nothing without a surface. The
    // blit's result is not checked.
    void BltFast(LONG x, LONG y, IDirectDrawSurface4* dest, DWORD flags);
    // Blits the picture with its point (spotX, spotY) at (clip.left + x, clip.top + y), cut to the
    // clip rectangle; nothing without a surface or when the picture lies wholly outside.
    void BltFastClipped(LONG x, LONG y, IDirectDrawSurface4* dest, const RECT& clip, LONG spotX, LONG spotY,
                        DWORD flags);
    // The flags a blit of this bitmap hands the surface: the caller's, the wait flag and, for a
    // colour-keyed bitmap, the source colour key.
    DWORD BltFlags(DWORD flags) const;

    DWORD flags = 0;
    LONG width = 0;  // pixels, from the picture
    LONG height = 0;
    LONG hotX = 0;  // the point that lies at the drawing position of a cursor frame
    LONG hotY = 0;
    IDirectDrawSurface4* surface = nullptr;  // owned

private:
    // A surface from the bitmap file at the file's position, keyed for a colour-keyed bitmap;
    // the old surface is released first. 1, or 0 when none could be made.
    int MakeSurface(QFile* file);
    void FreeSurface();
};
