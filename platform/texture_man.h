// The texture manager and the texture loaders. Textures are stored in the archive as raw 24-bit
// pixels (blue, green, red; rows from the top; no padding) read straight from the mapped file;
// LoadTexture turns them into a managed texture with a mip chain in the texture format that the
// settings chose, each level filtered down from the full source, with alpha derived from
// brightness for translucent textures. textureMan keeps the textures of the object files by
// name so that a texture several models name is loaded once. CreateSurfaceFromDIB makes plain
// off-screen surfaces from Windows bitmaps for the 2D screens.
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QFile;

// One shared texture. The table owns the name and one reference on the texture and the surface.
struct QTexEntry {
    IDirect3DTexture2* texture;
    IDirectDrawSurface4* surface;  // the top level of the mip chain
    DWORD word;                    // the caller's value (the object-file reader passes 0)
    char* name;                    // null when the caller had no name: never found
};

class QTextureMan : public QResource {
public:
    // Releases every texture and surface, frees the names and the table.
    void Release() override;
    // Empties the table (without freeing); 1.
    int Init() override;
    ~QTextureMan() override;

    // Copies out the first entry whose name is set and equals `name` without regard to case; 1
    // when found.
    int Find(const char* name, QTexEntry* out) const;
    // Appends a copy of the entry with a copy of its name, taking over its references; grows the
    // table by 10 when full. 0, with the table as it was, when it cannot grow.
    int Add(const QTexEntry& entry);

    QTexEntry* table = nullptr;
    LONG count = 0;
    LONG capacity = 0;
};

extern QTextureMan textureMan;

// The result of the last load: 0 success, 1 LoadSurface failed, 2 no texture interface, 200
// creating the surface failed, 201 locking a level failed.
extern LONG g_texLoadError;
// The texture stage written into every texture surface created (set by the DA loader).
extern LONG g_texStage;
// While 1, textures load at full size whatever the TextureDetail setting.
extern LONG g_bFullDetailTextures;
// The alpha mode of the load in hand and the colour-key bytes (blue, green, red of the data's
// first pixel), used by the conversion.
extern LONG g_texAlphaMode;
extern BYTE g_texKey[3];

constexpr LONG TEXLOAD_OK = 0;
constexpr LONG TEXLOAD_SURFACE = 1;
constexpr LONG TEXLOAD_INTERFACE = 2;
constexpr LONG TEXLOAD_CREATE = 200;
constexpr LONG TEXLOAD_LOCK = 201;

// Alpha modes: none, the dark ramp of textures named "ALPHA", inverse brightness, and any other
// value a constant alpha for every pixel that is not black.
constexpr LONG TEXALPHA_NONE = 0;
constexpr LONG TEXALPHA_DARK_RAMP = -1;
constexpr LONG TEXALPHA_INVERSE = 255;

// A texture of `mipLevels` levels (1 to 3) from width x height pixels at the file's position,
// in the current texture format, or in the device's alpha format when the alpha mode is not 0.
// 1 with the texture and its top surface; 0 with both null and g_texLoadError set. The file
// moves past the pixels. `word` and the two words after the level count are not used.
int LoadTexture(IDirect3DTexture2** texture, IDirectDrawSurface4** surface, DWORD* word, QFile* file,
                WORD width, WORD height, int mipLevels, DWORD unused1, DWORD unused2, LONG alphaMode);
// Creates and fills the surface and its mip chain in the pixel format; 1, or 0 with a null
// surface. Pixel data shorter than the texture fails before anything is created.
int LoadSurface(IDirectDrawSurface4** surface, QFile* file, WORD width, WORD height, const DDPIXELFORMAT* pf,
                DWORD unused, int mipLevels, LONG alphaMode);
// Writes one level (the full source is width x height) filtered with the shift into a locked
// surface description; formats of other than 8, 16 or 32 bits are left unwritten.
void ConvertMipLevel(const BYTE* data, DDSURFACEDESC2* level, DWORD width, DWORD height,
                     const DDPIXELFORMAT* pf, int shift);
// One filtered byte of channel c (0 blue, 1 green, 2 red) for pixel (x, y) of the level of that
// shift: the centre source pixel and, at shifts above 0 and unless it has the key colour in that
// channel, its four neighbours wrapping around the edges, averaged.
int SampleBox5(int c, const BYTE* data, int x, int y, int width, int height, int shift);
// An off-screen surface in the display's format with the Windows bitmap at the file's position
// drawn into it; its size is returned. Video memory only when asked and narrower than 300
// pixels, with one retry in system memory. 1, or 0 (with a log line for a bad bitmap).
int CreateSurfaceFromDIB(IDirectDrawSurface4** surface, int videoMemory, QFile* file, LONG* width,
                         LONG* height);
