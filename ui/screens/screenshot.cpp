// The screenshot: the front surface as an uncompressed 24-bit TGA file with a TGA 2.0 footer.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "shell/startup.h"
#include "ui/screens/splash.h"

int g_screenShotCount = 0;

namespace {

constexpr size_t kHeadSize = 18;
constexpr char kSignature[] = "TRUEVISION-XFILE.";  // and its NUL
constexpr size_t kFootSize = 11 + sizeof kSignature;

// A channel of the surface widened to 8 bits: ((pixel AND mask) >> shift) x (255 / maximum).
struct Channel {
    DWORD mask;
    int shift;
    DWORD scale;
    BYTE Of(DWORD pixel) const { return static_cast<BYTE>(((pixel & mask) >> shift) * scale); }
};

Channel ChannelOf(DWORD mask) {
    if (!mask) return {0, 0, 0};
    const int shift = __builtin_ctz(mask);
    return {mask, shift, 255 / (mask >> shift)};
}

void PutU16(std::vector<BYTE>& out, size_t at, unsigned v) {
    out[at] = static_cast<BYTE>(v & 0xFF);
    out[at + 1] = static_cast<BYTE>((v >> 8) & 0xFF);
}

// The file's bytes from a locked surface of 16 or 32 bits a pixel.
std::vector<BYTE> TgaOf(const DDSURFACEDESC2& d) {
    const DDPIXELFORMAT& pf = d.ddpfPixelFormat;
    const Channel r = ChannelOf(pf.dwRBitMask), g = ChannelOf(pf.dwGBitMask), b = ChannelOf(pf.dwBBitMask);
    const size_t w = d.dwWidth, h = d.dwHeight;
    std::vector<BYTE> out(kHeadSize + w * h * 3 + kFootSize, 0);
    out[2] = 2;  // an uncompressed true-colour image
    PutU16(out, 12, static_cast<unsigned>(w));
    PutU16(out, 14, static_cast<unsigned>(h));
    out[16] = 24;
    size_t at = kHeadSize;
    const auto* bits = static_cast<const BYTE*>(d.lpSurface);
    for (size_t y = h; y-- > 0;) {
        const BYTE* row = bits + static_cast<ptrdiff_t>(y) * d.lPitch;
        for (size_t x = 0; x < w; ++x) {
            DWORD p = 0;
            if (pf.dwRGBBitCount == 32)
                std::memcpy(&p, row + 4 * x, 4);
            else
                p = static_cast<DWORD>(row[2 * x] | (row[2 * x + 1] << 8));
            out[at++] = b.Of(p);
            out[at++] = g.Of(p);
            out[at++] = r.Of(p);
        }
    }
    std::memcpy(out.data() + at + 11, kSignature, sizeof kSignature);
    return out;
}

}  // namespace

void SaveScreenShot() {
    Trace("SaveScreenShot()");
    if (!g_pFrontSurf) return;
    char name[32];
    std::snprintf(name, sizeof name, "MRX%02d.TGA", g_screenShotCount);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    if (FAILED(g_pFrontSurf->Lock(nullptr, &d, DDLOCK_READONLY | DDLOCK_WAIT, nullptr))) return;
    // Only 16 and 32 bits a pixel have pixels to write; any other size would give a head that
    // promises pixels the file does not hold, so no file is written.
    const DWORD bpp = d.ddpfPixelFormat.dwRGBBitCount;
    std::vector<BYTE> file;
    if (bpp == 16 || bpp == 32) file = TgaOf(d);
    g_pFrontSurf->Unlock(nullptr);
    if (file.empty() || !AtomicWriteFile(name, file.data(), file.size())) return;
    ++g_screenShotCount;
}
