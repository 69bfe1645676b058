// Screenshots: the TGA file of the front surface (its head, its pixels from the bottom row up
// widened from the surface's channels, its footer), the numbered names, and the failures that
// leave no file behind and do not count.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/ui/interface_world.h"
#include "tests/ui/screen_world.h"

namespace {

// Paints the front surface, has SaveScreenShot write it to a numbered TGA file in the harness's
// folder and checks the bytes that come back. Paint and Expected both work from the channel masks
// the surface reports, so one set of helpers serves the 16-bit and the 32-bit display. Expected
// reads the surface itself, so the picture must not change between the save and that call.
// g_screenShotCount, cleared by ScreenWorld for each test, gives the number in the name and has to
// stay put when a save fails.
constexpr size_t kHead = 18;
// 11 zero bytes, then the 17 characters of the signature and a closing NUL. A 640 x 480 file thus
// has 18 + 921600 + 29 = 921647 bytes.
constexpr size_t kFoot = 11 + 18;

// Writes pixels into the front surface: (x, y) gets the colour `colour(x, y)` packed in the
// surface's format.
template <typename F>
void Paint(IDirectDrawSurface4* s, F colour) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    const host::PixelFormat pf{d.ddpfPixelFormat.dwRGBBitCount, d.ddpfPixelFormat.dwRBitMask,
                               d.ddpfPixelFormat.dwGBitMask, d.ddpfPixelFormat.dwBBitMask, 0};
    const host::PixelView v{d.lpSurface, d.lPitch, static_cast<int>(d.dwWidth), static_cast<int>(d.dwHeight), pf};
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) {
            const Rgb c = colour(x, y);
            WritePixel(v, x, y, PackPixel(pf, c.r, c.g, c.b));
        }
    // The lock must be given back here, because SaveScreenShot and Expected lock the same surface
    // again.
    s->Unlock(nullptr);
}

Rgb Pattern(int x, int y) {
    // The casts keep the low 8 bits, so x = 40 gives red 280 - 256 = 24. Neighbouring pixels
    // differ in both directions, which exposes a mirrored row, a wrong row order or swapped
    // channels.
    return {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 3 + x), static_cast<uint8_t>(255 - y)};
}

struct Shots : ::testing::Test, ScreenWorld {
    explicit Shots(DisplayOptions o = {}) : ScreenWorld(screen_fixture::WithSplash(), o) {}
    // A fatal assertion cannot stand in a constructor, so a world that failed to build stops the
    // test here, before its surfaces are used.
    void SetUp() override { ASSERT_TRUE(ok); }
    // What the file must hold for the front surface, by the rule of the format.
    static std::string Expected(IDirectDrawSurface4* s) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        std::string out;
        if (FAILED(s->Lock(nullptr, &d, DDLOCK_READONLY | DDLOCK_WAIT, nullptr))) return out;
        const DDPIXELFORMAT& pf = d.ddpfPixelFormat;
        // Blue, green, red is the order of a pixel's three bytes in the file.
        const DWORD masks[3] = {pf.dwBBitMask, pf.dwGBitMask, pf.dwRBitMask};
        out = std::string(kHead, '\0');
        out[2] = 2;
        // Sizes are stored low byte first: 640 is 0x280 and becomes 80 02.
        out[12] = static_cast<char>(d.dwWidth & 0xFF);
        out[13] = static_cast<char>(d.dwWidth >> 8);
        out[14] = static_cast<char>(d.dwHeight & 0xFF);
        out[15] = static_cast<char>(d.dwHeight >> 8);
        out[16] = 24;
        for (int y = static_cast<int>(d.dwHeight) - 1; y >= 0; --y)
            for (DWORD x = 0; x < d.dwWidth; ++x) {
                // Rows are found by the pitch, which can be larger than the width times the bytes
                // of a pixel.
                const BYTE* p = static_cast<const BYTE*>(d.lpSurface) + static_cast<ptrdiff_t>(y) * d.lPitch;
                DWORD pixel = 0;
                for (DWORD b = 0; b < pf.dwRGBBitCount / 8; ++b)
                    pixel |= static_cast<DWORD>(p[x * (pf.dwRGBBitCount / 8) + b]) << (8 * b);
                for (DWORD mask : masks) {
                    const int shift = __builtin_ctz(mask);
                    // The channel is shifted down to bit 0 and multiplied by 255 / maximum in
                    // whole numbers: 5 bits give at most 31 * 8 = 248, 6 bits 63 * 4 = 252, and 8
                    // bits keep their value with a factor of 1. A mask of 0 has no defined shift.
                    out += static_cast<char>(((pixel & mask) >> shift) * (255 / (mask >> shift)));
                }
            }
        s->Unlock(nullptr);
        out += std::string(11, '\0');
        out += std::string("TRUEVISION-XFILE.", 17) + '\0';
        return out;
    }
};

struct Shots32 : Shots {
    Shots32() : Shots(DisplayOptions{640, 480, 32}) {}
};

// A file of this size has 18 + 9216 + 29 = 9263 bytes, so a run of 101 shots stays cheap.
struct SmallShots : Shots {
    SmallShots() : Shots(DisplayOptions{64, 48, 16, true, true}) {}
};

}  // namespace

TEST_F(Shots, A640x480ScreenIn565IsWrittenBottomUpWithItsChannelsWidened) {
    Paint(g_pFrontSurf, [](int x, int y) { return x == 0 && y == 479 ? Rgb{255, 255, 255} : Pattern(x, y); });
    const int presents = Presents();
    const LONGLONG now = host::clock::FakeNow();
    SaveScreenShot();
    // Read-only: the picture is neither presented again nor does the clock move.
    EXPECT_EQ(Presents(), presents);
    EXPECT_EQ(host::clock::FakeNow(), now);
    ASSERT_TRUE(h.FileExists("MRX00.TGA"));
    const std::string file = h.ReadFile("MRX00.TGA");
    ASSERT_EQ(file.size(), 921647u);
    // The length is passed because the header contains zero bytes, at which the literal would
    // otherwise end.
    EXPECT_EQ(file.substr(0, 18), std::string("\0\0\2\0\0\0\0\0\0\0\0\0\x80\x02\xE0\x01\x18\0", 18));
    // The bottom row's first pixel is the file's first: white as 248, 252, 248.
    EXPECT_EQ(file.substr(18, 3), "\xF8\xFC\xF8");
    EXPECT_TRUE(file == Expected(g_pFrontSurf));
    EXPECT_EQ(file.substr(file.size() - 18), std::string("TRUEVISION-XFILE.", 17) + '\0');
    EXPECT_EQ(g_screenShotCount, 1);
}

TEST_F(Shots32, A32BitScreenWritesItsChannelsUnscaled) {
    Paint(g_pFrontSurf, Pattern);
    SaveScreenShot();
    const std::string file = h.ReadFile("MRX00.TGA");
    ASSERT_EQ(file.size(), kHead + 640 * 480 * 3 + kFoot);
    EXPECT_TRUE(file == Expected(g_pFrontSurf));
    // The top row's first pixel comes last: (0, 0) of the pattern.
    const Rgb c = Pattern(0, 0);
    const std::string top{static_cast<char>(c.b), static_cast<char>(c.g), static_cast<char>(c.r)};
    // 479 rows of 640 three-byte pixels come before the top row. Pattern(0, 0) has only blue, 255,
    // so the bytes are FF 00 00.
    EXPECT_EQ(file.substr(kHead + 3 * 640 * 479, 3), top);
}

TEST_F(SmallShots, TheFilesAreNumberedAndAnOldOneIsReplaced) {
    h.WriteFile("MRX01.TGA", "an old file");
    // The counts 0 to 100 give MRX00 to MRX100: at least two digits, a third when needed. A name
    // already taken is not skipped, or the last file would be MRX101.
    for (int i = 0; i < 101; ++i)
        SaveScreenShot();
    for (const char* name : {"MRX00.TGA", "MRX02.TGA", "MRX99.TGA", "MRX100.TGA"})
        EXPECT_EQ(h.ReadFile(name).size(), kHead + 64 * 48 * 3 + kFoot) << name;
    EXPECT_EQ(h.ReadFile("MRX01.TGA").size(), kHead + 64 * 48 * 3 + kFoot);
    EXPECT_FALSE(h.FileExists("MRX101.TGA"));
}

TEST_F(SmallShots, AFileThatCannotBeWrittenLeavesNothingAndDoesNotCount) {
    struct Case {
        const char* what;
        const char* fault;
        bool folder;
    };
    for (const Case& c : {Case{"a folder in its place", nullptr, true}, Case{"a write that fails halfway", "AtomicWriteFile", false},
                          Case{"a lock that fails", "IDirectDrawSurface4::Lock", false}}) {
        if (c.folder) std::filesystem::create_directory(h.Path("MRX00.TGA"));
        if (c.fault) host::ArmFault(c.fault);
        SaveScreenShot();
        EXPECT_EQ(g_screenShotCount, 0) << c.what;
        if (c.folder) {
            EXPECT_TRUE(std::filesystem::is_directory(h.Path("MRX00.TGA"))) << c.what;
            // The folder goes before the scan below, which would otherwise find its name, and
            // before the next case, which uses the same number.
            std::filesystem::remove(h.Path("MRX00.TGA"));
        }
        // No file, no partial or temporary one.
        for (const auto& e : std::filesystem::directory_iterator(h.Dir()))
            EXPECT_EQ(e.path().filename().string().rfind("MRX00.TGA", 0), std::string::npos) << c.what << ": " << e.path();
    }
    // With the count still 0 and no fault left armed, the next save succeeds under the first name.
    SaveScreenShot();
    EXPECT_TRUE(h.FileExists("MRX00.TGA"));
}

TEST_F(SmallShots, AScreenOfAnotherPixelSizeWritesNoFile) {
    IDirectDrawSurface4* front = g_pFrontSurf;
    for (DWORD bits : {8u, 24u}) {
        const host::PixelFormat format = bits == 8 ? kFormat332 : host::PixelFormat{24, 0xFF0000, 0xFF00, 0xFF, 0};
        IDirectDrawSurface4* other = PlainSurface(64, 48, &format);
        ASSERT_NE(other, nullptr) << bits;
        g_pFrontSurf = other;
        SaveScreenShot();
        // The display's own surface is put back before the substitute is released, so the global
        // never points at a released surface.
        g_pFrontSurf = front;
        other->Release();
        EXPECT_FALSE(h.FileExists("MRX00.TGA")) << bits;
        EXPECT_EQ(g_screenShotCount, 0) << bits;
    }
}
