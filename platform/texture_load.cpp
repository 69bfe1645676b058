// The texture loaders: raw 24-bit pixels into managed textures with their mip chains, and
// Windows bitmaps into off-screen surfaces.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "objects/mapped_file.h"
#include "platform/sysinfo.h"
#include "platform/texture_man.h"
#include "shell/log.h"
#include "shell/startup.h"

LONG g_texLoadError = 0;
LONG g_texStage = 0;
LONG g_bFullDetailTextures = 0;
// LoadSurface sets this before converting any pixels and AlphaOf reads it for each one, so the
// alpha mode is shared state and not an argument of ConvertMipLevel.
LONG g_texAlphaMode = 0;
// The first source pixel, blue, green, red. ConvertMipLevel sets it and SampleBox5 compares with
// it, so a sample depends on the conversion that ran last.
BYTE g_texKey[3] = {};

namespace {

constexpr float kThird = 0.33333334f;  // the single-precision third of the brightness sums

void LogF(const char* fmt, long a, long b = 0, long c = 0, long d = 0, long e = 0) {
    char line[128];
    std::snprintf(line, sizeof line, fmt, a, b, c, d, e);
    Log(line);
}

// One channel of a pixel format: the position of its lowest bit and the scale from 8 bits.
struct Channel {
    DWORD mask;
    int shift;
    int scale;  // 255 / (mask >> shift); a missing channel takes nothing (256)
};

// Mask 0xF800 gives shift 11 and scale 255 / 31 = 8. A missing colour passes 256, so that any
// 8-bit value divides to 0; missing alpha passes 1, which is harmless because its zero mask drops
// the result.
Channel ChannelOf(DWORD mask, int missingScale) {
    Channel c{mask, 0, missingScale};
    if (!mask) return c;
    // The loop ends only because a zero mask has already returned.
    while (!((mask >> c.shift) & 1))
        ++c.shift;
    c.scale = static_cast<int>(255 / (mask >> c.shift));
    // A 10-bit channel gives 255 / 1023 = 0, and callers divide by the scale.
    if (c.scale == 0) c.scale = 1;  // channels wider than 8 bits
    return c;
}

// The number of halvings applied to the top level: detail 25 loads a quarter of each side, 50 a
// half. Any other value loads full size, as does the full-detail switch whatever the setting.
int DetailShift() {
    if (g_bFullDetailTextures == 1) return 0;
    switch (g_sysInfo.settings.TextureDetail) {
        case 25:
            return 2;
        case 50:
            return 1;
        default:
            return 0;
    }
}

// Writes the low byte first, the order in which DirectDraw masks describe a pixel in memory.
void StorePixel(BYTE* p, DWORD bits, DWORD v) {
    for (DWORD i = 0; i < bits / 8; ++i)
        p[i] = static_cast<BYTE>(v >> (8 * i));
}

// The alpha of a level pixel, from its quantised channels and their reconstructed values.
DWORD AlphaOf(int b, int g, int r, int rb, int rg, int rr, const Channel& a) {
    const LONG mode = g_texAlphaMode;
    if (mode == TEXALPHA_NONE) return 0;
    // Black takes the greatest alpha the format can hold, whichever of the remaining modes is set.
    if (b == 0 && g == 0 && r == 0) return a.mask >> a.shift;
    const double sum = static_cast<double>(rb + rg + rr);
    LONG v;
    if (mode == TEXALPHA_INVERSE) {
        if (rb >= 255 || rg >= 255 || rr >= 255) return 0;
        // In double precision: 255 - 3 x 0.33333334 lies just below 254, so a sum of 3 gives 253.
        v = static_cast<LONG>(255.0 - sum * static_cast<double>(kThird));
    } else if (mode == TEXALPHA_DARK_RAMP) {
        // The factor 7.96875 is 255 / 32, so the ramp reaches zero at an average of 32. Brighter
        // channels leave here, as the formula would turn negative and wrap in the cast to DWORD.
        // Three channels of 24 give 255 - 191.25, cut to 63.
        if (rb >= 32 || rg >= 32 || rr >= 32) return 0;
        v = static_cast<LONG>(255.0 - sum * static_cast<double>(kThird) * 7.96875);
    } else {
        // Any other mode is itself the alpha on the 0 to 255 scale: 128 becomes 128 / 17 = 7 in a
        // 4-bit channel.
        v = mode;
    }
    return static_cast<DWORD>(v / a.scale);
}

}  // namespace

// Samples channel c for one pixel of a reduced level by averaging a source pixel with its four
// direct neighbours. The source is tightly packed, three bytes to a pixel.
int SampleBox5(int c, const BYTE* data, int x, int y, int width, int height, int shift) {
    if (width <= 0 || height <= 0) return 0;
    const int step = 1 << shift;
    int cx = x * step + step / 2 - 1, cy = y * step + step / 2 - 1;
    // Small levels need the clamp: a source 2 wide at shift 3 aims at column 3 and is brought back
    // to column 1.
    cx = cx < 0 ? 0 : cx >= width ? width - 1 : cx;
    cy = cy < 0 ? 0 : cy >= height ? height - 1 : cy;
    auto at = [&](int px, int py) {
        return static_cast<int>(data[(static_cast<size_t>(py) * width + px) * 3 + c]);
    };
    const int centre = at(cx, cy);
    // A byte equal to the key's is returned as it is, so averaging cannot shift the key colour.
    // The test is made for each channel separately.
    if (shift == 0 || centre == g_texKey[c]) return centre;
    // Neighbours wrap round to the opposite edge, as in a tiled texture.
    const int left = cx > 0 ? cx - 1 : width - 1, right = cx < width - 1 ? cx + 1 : 0;
    const int up = cy > 0 ? cy - 1 : height - 1, down = cy < height - 1 ? cy + 1 : 0;
    return (centre + at(left, cy) + at(right, cy) + at(cx, up) + at(cx, down)) / 5;
}

void ConvertMipLevel(const BYTE* data, DDSURFACEDESC2* level, DWORD width, DWORD height,
                     const DDPIXELFORMAT* pf, int shift) {
    const DWORD bits = pf->dwRGBBitCount;
    // Other depths, 24 bits among them, leave the surface unwritten.
    if (bits != 8 && bits != 16 && bits != 32) return;
    const Channel r = ChannelOf(pf->dwRBitMask, 256), g = ChannelOf(pf->dwGBitMask, 256),
                  b = ChannelOf(pf->dwBBitMask, 256);
    const DWORD alphaMask = (pf->dwFlags & DDPF_ALPHAPIXELS) ? pf->dwRGBAlphaBitMask : 0;
    const Channel a = ChannelOf(alphaMask, 1);
    // Every level is given the same source start, so the key stays the same down the chain.
    g_texKey[0] = data[0];
    g_texKey[1] = data[1];
    g_texKey[2] = data[2];
    // A level is at least one pixel wide and high, and never wider than the surface locked.
    DWORD w = width >> shift, h = height >> shift;
    w = w ? w : 1;
    h = h ? h : 1;
    if (w > level->dwWidth) w = level->dwWidth;
    if (h > level->dwHeight) h = level->dwHeight;
    BYTE* rows = static_cast<BYTE*>(level->lpSurface);
    for (DWORD y = 0; y < h; ++y) {
        BYTE* row = rows + static_cast<ptrdiff_t>(level->lPitch) * y;
        for (DWORD x = 0; x < w; ++x) {
            const int sx = static_cast<int>(x), sy = static_cast<int>(y);
            const int W = static_cast<int>(width), H = static_cast<int>(height);
            // Dividing quantises and multiplying back gives the value AlphaOf judges: at scale 8,
            // 203 becomes 25 and then 200.
            const int qb = SampleBox5(0, data, sx, sy, W, H, shift) / b.scale;
            const int qg = SampleBox5(1, data, sx, sy, W, H, shift) / g.scale;
            const int qr = SampleBox5(2, data, sx, sy, W, H, shift) / r.scale;
            const DWORD alpha = AlphaOf(qb, qg, qr, qb * b.scale, qg * g.scale, qr * r.scale, a);
            const DWORD pixel = ((alpha << a.shift) & a.mask) |
                                ((static_cast<DWORD>(qr) << r.shift) & r.mask) |
                                ((static_cast<DWORD>(qg) << g.shift) & g.mask) |
                                ((static_cast<DWORD>(qb) << b.shift) & b.mask);
            StorePixel(row + x * (bits / 8), bits, pixel);
        }
    }
}

// Builds each level straight from the full source with a growing shift, not from the level above,
// so rounding does not add up. On success the caller owns one reference to the top surface; on
// failure *out is null and the file has not moved.
int LoadSurface(IDirectDrawSurface4** out, QFile* file, WORD width, WORD height, const DDPIXELFORMAT* pf,
                DWORD, int mipLevels, LONG alphaMode) {
    *out = nullptr;
    g_texAlphaMode = alphaMode;
    int shift = DetailShift();
    // A side of 2 at shift 2 would vanish, so such a texture is loaded at full size instead.
    if ((width >> shift) == 0 || (height >> shift) == 0) shift = 0;
    // The whole source must be in the file (and within a seek of the position).
    const uint64_t bytes = uint64_t{width} * height * 3;
    // Two WORD sides can ask for almost 13 billion bytes, hence the 64-bit product.
    if (!file || !file->cursor || bytes > file->Remaining() || bytes > 0x7FFFFFFF) {
        LogF("LoadSurface: %ld bytes of pixels needed, %ld left", static_cast<long>(bytes),
             static_cast<long>(file ? file->Remaining() : 0));
        Log("LoadSurface...FAILED");
        g_texLoadError = TEXLOAD_SURFACE;
        return 0;
    }
    const BYTE* data = file->cursor;
    if (mipLevels < 1) mipLevels = 1;

    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_TEXTURESTAGE;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    if (mipLevels > 1) {
        desc.dwFlags |= DDSD_MIPMAPCOUNT;
        desc.dwMipMapCount = static_cast<DWORD>(mipLevels);
        desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    }
    desc.ddsCaps.dwCaps2 = DDSCAPS2_TEXTUREMANAGE | DDSCAPS2_OPAQUE;
    desc.dwTextureStage = static_cast<DWORD>(g_texStage);
    desc.dwWidth = static_cast<DWORD>(width >> shift);
    desc.dwHeight = static_cast<DWORD>(height >> shift);
    if (pf) desc.ddpfPixelFormat = *pf;
    IDirectDrawSurface4* top = nullptr;
    if (!pf || !g_pDD4 || FAILED(g_pDD4->CreateSurface(&desc, &top, nullptr))) {
        Log("error creating mip texture");
        g_texLoadError = TEXLOAD_CREATE;
        Log("LoadSurface...FAILED");
        return 0;
    }

    IDirectDrawSurface4* level = top;
    // The shift carries on from the detail setting: 256 pixels at shift 1 give a top level of 128,
    // then 64 at shift 2.
    for (int i = 0; level; ++i, ++shift) {
        DDSURFACEDESC2 locked{};
        locked.dwSize = sizeof locked;
        if (FAILED(level->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr))) {
            g_texLoadError = TEXLOAD_LOCK;
            LogF("error locking mip surf %ld", i);
            Log("LoadSurface...FAILED");
            top->Release();
            return 0;
        }
        ConvertMipLevel(data, &locked, width, height, pf, shift);
        level->Unlock(nullptr);
        if (i + 1 >= mipLevels) break;
        DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
        IDirectDrawSurface4* next = nullptr;
        // A chain shorter than asked for ends the loop and still counts as success.
        if (FAILED(level->GetAttachedSurface(&caps, &next))) break;
        next->Release();  // the chain keeps it
        level = next;
    }
    *out = top;
    file->Seek(static_cast<LONG>(bytes), 1);
    g_texLoadError = TEXLOAD_OK;
    return 1;
}

// On success the caller owns two references, the texture and the surface, and must release both.
int LoadTexture(IDirect3DTexture2** texture, IDirectDrawSurface4** surface, DWORD*, QFile* file, WORD width,
                WORD height, int mipLevels, DWORD, DWORD, LONG alphaMode) {
    *texture = nullptr;
    *surface = nullptr;
    const DDPIXELFORMAT* pf = g_sysInfo.pCurTexFormat ? &g_sysInfo.pCurTexFormat->pf : nullptr;
    const QDeviceInfo* device = g_sysInfo.pCurDevice;
    // Without an alpha format on the device, the current texture format is used even when alpha
    // was asked for.
    if (alphaMode != TEXALPHA_NONE && device && device->hasAlphaFormat) {
        const QTexFormatInfo& f = device->alphaFormat;
        pf = &f.pf;
        LogF("(%ld) %ld %ld %ld %ld", alphaMode, f.redBits, f.greenBits, f.blueBits, f.alphaBits);
    }
    IDirectDrawSurface4* surf = nullptr;
    IDirect3DTexture2* tex = nullptr;
    if (LoadSurface(&surf, file, width, height, pf, 0, mipLevels, alphaMode) != 1) {
        // Replaces the more precise code LoadSurface has set, which callers of this function
        // therefore do not see.
        g_texLoadError = TEXLOAD_SURFACE;
    } else if (FAILED(surf->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&tex)))) {
        g_texLoadError = TEXLOAD_INTERFACE;
    } else {
        *texture = tex;
        *surface = surf;
        return 1;
    }
    LogF("Tex Load Error: %ld", g_texLoadError);
    if (tex) tex->Release();
    if (surf) surf->Release();
    return 0;
}
