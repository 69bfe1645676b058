// Texture loading, the texture manager and bitmaps drawn into surfaces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "objects/mapped_file.h"
#include "platform/sysinfo.h"
#include "platform/texture_man.h"
#include "shell/startup.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/bmp_writer.h"

using host::testkit::Harness;

namespace {

// width x height pixels: blue, green, red bytes from the function of the pixel's place.
std::string Pixels(int w, int h, DWORD (*bgr)(int x, int y)) {
    std::string s;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The colour is 0xRRGGBB and goes out low byte first: 0x102030 becomes the bytes 30 20
            // 10, which is blue, green, red.
            DWORD c = bgr(x, y);
            s += static_cast<char>(c & 0xFF);
            s += static_cast<char>((c >> 8) & 0xFF);
            s += static_cast<char>((c >> 16) & 0xFF);
        }
    return s;
}

struct Textures : ::testing::Test {
    Harness h;
    TextureDevice tex;
    // These two refer into tex, so tex has to stay declared above them: members are initialised in
    // the order of their declaration.
    QTexFormatInfo& format = tex.format;
    QDeviceInfo& device = tex.device;
    QFile file;

    void SetUp() override { ASSERT_NE(g_pDD4, nullptr); }
    void TearDown() override { file.Close(); }

    // Maps a file of `lead` bytes and then the data, positioned at the data.
    void Open(const std::string& data, size_t lead = 5) {
        // Tests call this again and again in a loop, so the old mapping goes before the file is
        // rewritten. The lead bytes catch a loader that starts at the file's beginning instead of
        // its current position, and "tail" leaves bytes behind the pixels, so that reading to the
        // end of the file is not the same as reading the picture.
        file.Close();
        h.WriteFile("tex.bin", std::string(lead, 'x') + data + "tail");
        ASSERT_EQ(file.OpenMapped(h.Path("tex.bin").c_str()), 0);
        ASSERT_EQ(file.Seek(static_cast<LONG>(lead), 0), 0);
    }

    // Owns one reference to each interface and gives it back at the end of the scope. A test that
    // hands the references on must set both pointers to null, and a copy would release them twice.
    struct Loaded {
        IDirect3DTexture2* texture = nullptr;
        IDirectDrawSurface4* surface = nullptr;
        ~Loaded() {
            if (texture) texture->Release();
            if (surface) surface->Release();
        }
    };

    int Load(Loaded& t, WORD w, WORD hgt, int levels, LONG alpha = 0) {
        // Starts at a value that a write by LoadTexture would be likely to change.
        DWORD word = 7;
        int rc = LoadTexture(&t.texture, &t.surface, &word, &file, w, hgt, levels, 0, 0, alpha);
        EXPECT_EQ(word, 7u);  // never written
        return rc;
    }

    std::vector<std::string> LogTexts() const {
        std::vector<std::string> texts;
        // Keeps the text between the 20 characters of prefix and the line's last character.
        for (auto& line : host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT")))
            texts.push_back(line.substr(20, line.size() - 21));
        return texts;
    }
};

// The sizes of a surface's mip levels.
std::vector<std::pair<int, int>> LevelSizes(IDirectDrawSurface4* top) {
    std::vector<std::pair<int, int>> sizes;
    IDirectDrawSurface4* s = top;
    // The loop releases each surface it has visited, the top one included. This reference pays for
    // that, so the caller's own stays untouched.
    s->AddRef();
    while (s) {
        PixelView v = s->Pixels();
        sizes.push_back({v.width, v.height});
        DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
        // Stays null when there is no further level, and that ends the loop; the call's result is
        // not looked at.
        IDirectDrawSurface4* next = nullptr;
        s->GetAttachedSurface(&caps, &next);
        s->Release();
        s = next;
    }
    return sizes;
}

DWORD Level(IDirectDrawSurface4* top, int level, int x, int y) {
    IDirectDrawSurface4* s = top;
    for (int i = 0; i < level; ++i) {
        DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
        IDirectDrawSurface4* next = nullptr;
        // A missing level gives a value that none of the tests expects, so the comparison fails
        // instead of the walk going on with a null surface.
        if (s->GetAttachedSurface(&caps, &next) != DD_OK) return 0xDEADBEEF;
        // Can be released at once, since the chain keeps its levels alive for as long as the top
        // surface lives.
        next->Release();
        s = next;
    }
    return ReadPixel(s->Pixels(), x, y);
}

DWORD Grey(int x, int y) {
    // Repeats one byte in all three channels: pixel (2, 3) is 2 x 16 + 3 = 35, so 0x232323.
    return static_cast<DWORD>((x * 16 + y) & 0xFF) * 0x010101;
}

}  // namespace

TEST_F(Textures, TheDetailSettingChoosesTheSizeAndTheFileMovesByTheFullSource) {
    struct Case {
        LONG detail;
        LONG fullDetail;
        WORD w, h;
        int levels;
        std::vector<std::pair<int, int>> sizes;
    };
    // Detail 50 halves and 25 quarters the sides: 8 x 4 becomes 4 x 2 or 2 x 1. The size is
    // reduced for both sides or for neither: 16 x 2 at a quarter would be 4 x 0, so it stays
    // whole. Further levels halve again, and a side stops at 1, as in 4 x 2, 2 x 1, 1 x 1.
    const Case cases[] = {
        {50, 0, 256, 256, 2, {{128, 128}, {64, 64}}},
        {25, 0, 8, 4, 1, {{2, 1}}},
        {50, 0, 8, 4, 3, {{4, 2}, {2, 1}, {1, 1}}},
        {100, 0, 8, 4, 1, {{8, 4}}},
        {75, 0, 8, 4, 1, {{8, 4}}},  // any other value: full size
        {25, 1, 8, 4, 1, {{8, 4}}},  // full detail overrides the setting
        {25, 0, 2, 2, 1, {{2, 2}}},  // a quarter of 2 would be 0: full size
        {25, 0, 16, 2, 1, {{16, 2}}},
    };
    for (const Case& c : cases) {
        g_sysInfo.settings.TextureDetail = c.detail;
        g_bFullDetailTextures = c.fullDetail;
        Open(Pixels(c.w, c.h, Grey));
        DWORD start = file.position;
        Loaded t;
        ASSERT_EQ(Load(t, c.w, c.h, c.levels), 1) << c.detail;
        EXPECT_EQ(LevelSizes(t.surface), c.sizes) << c.detail << " " << c.w;
        // The step is the size of the source, not of the surface: 8 x 4 pixels move the file by 96
        // bytes even when only 2 x 1 are made. What follows the pixels is therefore found at any
        // detail setting.
        EXPECT_EQ(file.position, start + DWORD{c.w} * c.h * 3);
        EXPECT_EQ(g_texLoadError, 0);
        EXPECT_EQ(textureMan.count, 0);  // LoadTexture's callers own their textures
    }
}

TEST_F(Textures, LevelsTakeBlueGreenRedRowsFromTheTopAndTheCentreOneUpAndLeft) {
    // 3 x 2 pixels; level 0 takes pixel (x - 1, y - 1), clamped to the picture.
    const std::string data = std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9) +
                             std::string("\x0A\x0B\x0C\x0D\x0E\x0F\x10\x11\x12", 9);
    Open(data);
    Loaded t;
    ASSERT_EQ(Load(t, 3, 2, 1), 1);
    EXPECT_EQ(Level(t.surface, 0, 0, 0), 0x030201u);
    EXPECT_EQ(Level(t.surface, 0, 1, 0), 0x030201u);
    EXPECT_EQ(Level(t.surface, 0, 2, 0), 0x060504u);
    // (2, 1) takes source pixel (1, 0). With the shift up and left, the picture's last row and
    // last column do not appear in level 0 at all.
    EXPECT_EQ(Level(t.surface, 0, 2, 1), 0x060504u);
}

TEST_F(Textures, SampleBox5AveragesACrossThatWrapsAndKeepsKeyColouredCentres) {
    // 4 x 4 pixels whose first byte is 10 x + y, except 200 at (1, 1); the others 50 and 60.
    std::vector<BYTE> data(4 * 4 * 3);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            BYTE* p = &data[(y * 4 + x) * 3];
            p[0] = static_cast<BYTE>(10 * x + y);
            p[1] = 50;
            p[2] = 60;
        }
    data[(1 * 4 + 1) * 3] = 200;
    const BYTE* d = data.data();
    // No byte of the picture is 7, so no centre matches the key and the filter is free to average.
    g_texKey[0] = g_texKey[1] = g_texKey[2] = 7;
    // Shift 0: the pixel one up and one left, clamped to the picture.
    EXPECT_EQ(SampleBox5(0, d, 0, 0, 4, 4, 0), 0);
    // (3, 2) reads pixel (2, 1), which is 10 x 2 + 1 = 21. In the next line (9, 9) points to (8,
    // 8), which is clamped to (3, 3) and gives 33.
    EXPECT_EQ(SampleBox5(0, d, 3, 2, 4, 4, 0), 21);
    EXPECT_EQ(SampleBox5(0, d, 9, 9, 4, 4, 0), 33);
    // Shift 1: centre (2x, 2y) and its four neighbours, wrapping around: (0, 0), (3, 0), (1, 0),
    // (0, 3), (0, 1).
    EXPECT_EQ(SampleBox5(0, d, 0, 0, 4, 4, 1), (0 + 30 + 10 + 3 + 1) / 5);
    g_texKey[0] = 0;  // a centre of the key value in its channel comes through unfiltered
    // The average of the same cross is 44 / 5 = 8, so a 0 can only be the centre itself.
    EXPECT_EQ(SampleBox5(0, d, 0, 0, 4, 4, 1), 0);
    // Shift 2: centre (1, 1).
    g_texKey[0] = 200;
    EXPECT_EQ(SampleBox5(0, d, 0, 0, 4, 4, 2), 200);
    EXPECT_EQ(SampleBox5(1, d, 0, 0, 4, 4, 2), 50);  // each channel on its own
    // Now the key equals the neighbour (0, 1) and not the centre. Only the centre is compared, so
    // the neighbour is averaged in like the others: 244 / 5 = 48. The arms of the cross are still
    // one pixel long at shift 2.
    g_texKey[0] = 1;
    EXPECT_EQ(SampleBox5(0, d, 0, 0, 4, 4, 2), (200 + 1 + 21 + 10 + 12) / 5);
}

TEST_F(Textures, AKeyColouredCentreSurvivesTheFilterSoTheColourKeyStillMatches) {
    // Key colour at the top left and at the centre of level 1's first pixel.
    auto picture = [](int x, int y) -> DWORD { return (x + y) % 2 == 0 ? 0x102030u : 0xF0E0D0u; };
    Open(Pixels(4, 4, picture));
    Loaded t;
    // Half size makes level 0 sample at shift 1 and level 1 at shift 2, so both levels pass
    // through the averaging filter.
    g_sysInfo.settings.TextureDetail = 50;
    ASSERT_EQ(Load(t, 4, 4, 2), 1);
    // The four neighbours all have the other colour, so an average would give red (16 + 4 x 240) /
    // 5 = 195 instead of 16. The test sets no key itself: the load has to take it from the
    // picture.
    EXPECT_EQ(Level(t.surface, 0, 0, 0), 0x102030u);  // centre (0, 0): unfiltered
    EXPECT_EQ(Level(t.surface, 0, 1, 1), 0x102030u);  // centre (2, 2)
    EXPECT_EQ(Level(t.surface, 1, 0, 0), 0x102030u);  // shift 2, centre (1, 1)
}

TEST_F(Textures, ALevelOfANarrowTextureIsAtLeastOnePixelAndWritten) {
    // One grey everywhere gives the same result whichever pixels the filter takes, so the checks
    // show whether a level was written at all. Halving the height of 1 would give 0, and a level
    // without rows would stay unwritten.
    Open(Pixels(4, 1, [](int, int) -> DWORD { return 0x808080; }));
    Loaded t;
    ASSERT_EQ(Load(t, 4, 1, 3), 1);
    EXPECT_EQ(LevelSizes(t.surface), (std::vector<std::pair<int, int>>{{4, 1}, {2, 1}, {1, 1}}));
    EXPECT_EQ(Level(t.surface, 1, 1, 0), 0x808080u);
    EXPECT_EQ(Level(t.surface, 2, 0, 0), 0x808080u);
}

TEST_F(Textures, AlphaModesRampDarkInvertBrightnessOrGiveAConstantAndBlackIsOpaque) {
    struct Case {
        LONG mode;
        PixelFormat alphaFormat;
        bool deviceAlpha;
        DWORD rgb;
        DWORD expect;
    };
    // Mode 255 takes the channels' mean from 255; mode -1 first multiplies the mean by 7.96875, so
    // that it reaches clear much sooner. For 0x00001F that is 31 x 0.33333334 x 7.96875 = 82.3,
    // and 255 - 82.3 cut down is 172, or 0xAC. Channels are cut down as well: in four bits 0x40,
    // 0x50 and 0x60 are divided by 17 and give 3, 4 and 5. Black gets the full alpha mask in all
    // three modes.
    const Case cases[] = {
        {255, kFormat8888, true, 0x010101, 0xFD010101},  // 255 - 3 x 0.33333334 in double: 253
        {255, kFormat8888, true, 0xFF0000, 0x00FF0000},  // a channel at 255: clear
        {255, kFormat8888, true, 0x000000, 0xFF000000},  // black: the full mask
        {-1, kFormat8888, true, 0x000000, 0xFF000000},
        {-1, kFormat8888, true, 0x010101, 0xF7010101},  // 255 - 3 x 0.33333334 x 7.96875: 247
        {-1, kFormat8888, true, 0x1F1F1F, 0x071F1F1F},
        {-1, kFormat8888, true, 0x00001F, 0xAC00001F},
        {-1, kFormat8888, true, 0x200000, 0x00200000},   // a channel of 32: clear
        {128, kFormat8888, true, 0x405060, 0x80405060},  // a constant for every pixel not black
        {128, kFormat4444, true, 0x405060, 0x7345},      // 128 / 17 = 7 in four bits
        {128, kFormat4444, true, 0x000000, 0xF000},
        {-1, kFormat1555, true, 0x000008, 0x0001},  // 233 / 255: no alpha bit
        {-1, kFormat1555, true, 0x000000, 0x8000},
        {-1, kFormat8888, false, 0x000000, 0x000000},  // no alpha format: the texture format's bits
    };
    for (const Case& c : cases) {
        // The load reads the alpha format from the device, so it has to be in place before Load.
        device.alphaFormat = TextureDevice::FormatInfo(c.alphaFormat);
        device.hasAlphaFormat = c.deviceAlpha ? 1 : 0;
        Open(std::string{static_cast<char>(c.rgb & 0xFF), static_cast<char>((c.rgb >> 8) & 0xFF),
                         static_cast<char>((c.rgb >> 16) & 0xFF)});
        Loaded t;
        ASSERT_EQ(Load(t, 1, 1, 1, c.mode), 1);
        EXPECT_EQ(Level(t.surface, 0, 0, 0), c.expect) << c.mode << " " << std::hex << c.rgb;
    }
    const std::vector<std::string> log = LogTexts();
    ASSERT_EQ(log.size(), 13u);  // the device's format is taken (and logged) for the first 13
    // The mode in brackets and then the format's bits, alpha last, as the 5 5 5 1 below shows.
    EXPECT_EQ(log[0], "(255) 8 8 8 8");
    EXPECT_EQ(log[9], "(128) 4 4 4 4");
    EXPECT_EQ(log[11], "(-1) 5 5 5 1");
}

TEST_F(Textures, FailuresLeaveTheirNumberAndLogTheirLines) {
    const std::string data = Pixels(2, 2, Grey);
    struct Case {
        const char* fault;
        LONG error;
        std::vector<std::string> log;
    };
    // LoadTexture puts its own number over the one from LoadSurface: 1 when the surface was not
    // loaded, 2 when the finished surface gives no texture interface.
    const Case cases[] = {
        {"IDirectDraw4::CreateSurface",
         1,
         {"error creating mip texture", "LoadSurface...FAILED", "Tex Load Error: 1"}},
        {"IDirectDrawSurface4::Lock",
         1,
         {"error locking mip surf 0", "LoadSurface...FAILED", "Tex Load Error: 1"}},
        {"IDirectDrawSurface4::QueryInterface:Texture", 2, {"Tex Load Error: 2"}},
    };
    for (const Case& c : cases) {
        // Empties the log, so that the whole of it can be compared with the lines of this case.
        h.WriteFile("MRXLOG.TXT", "");
        Open(data);
        DWORD start = file.position;
        host::ArmFault(c.fault, 0, 1);
        Loaded t;
        EXPECT_EQ(Load(t, 2, 2, 2), 0);
        EXPECT_EQ(t.texture, nullptr);
        // Holds for error 2 as well, although the surface had already been made by then: a failed
        // load hands out neither pointer.
        EXPECT_EQ(t.surface, nullptr);
        EXPECT_EQ(g_texLoadError, c.error);
        EXPECT_EQ(LogTexts(), c.log) << c.fault;
        // When the surface fails, the file stands at the start of the pixels again. For error 2
        // the position is left unchecked.
        if (c.error == 1) {
            EXPECT_EQ(file.position, start);
        }
    }
    // LoadSurface alone leaves its own number: 201 for a level that does not lock.
    Open(data);
    // The skip of 1 lets level 0 lock, so the fault strikes level 1.
    host::ArmFault("IDirectDrawSurface4::Lock", 1, 1);
    IDirectDrawSurface4* s = nullptr;
    EXPECT_EQ(LoadSurface(&s, &file, 2, 2, &format.pf, 0, 2, 0), 0);
    EXPECT_EQ(g_texLoadError, 201);
    EXPECT_EQ(LogTexts().back(), "LoadSurface...FAILED");
    EXPECT_EQ(LogTexts()[LogTexts().size() - 2], "error locking mip surf 1");
    EXPECT_EQ(s, nullptr);
    host::ArmFault("IDirectDraw4::CreateSurface", 0, 1);
    EXPECT_EQ(LoadSurface(&s, &file, 2, 2, &format.pf, 0, 1, 0), 0);
    EXPECT_EQ(g_texLoadError, 200);
}

TEST_F(Textures, PixelDataShorterThanTheTextureFailsBeforeASurfaceIsMade) {
    Open(Pixels(4, 4, Grey), 0);
    // The file is 48 bytes of pixels and 4 of "tail", so 52 - 8 = 44 are left. The check counts
    // what remains in the file, whatever those bytes are.
    file.Seek(8, 0);  // 40 bytes and "tail" are left of the 48 needed
    host::ClearTrace();
    Loaded t;
    EXPECT_EQ(Load(t, 4, 4, 2), 0);
    EXPECT_EQ(g_texLoadError, 1);
    for (const std::string& line : host::TraceLines())
        EXPECT_EQ(line.find("CreateSurface"), std::string::npos) << line;
    const std::vector<std::string> log = LogTexts();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "LoadSurface: 48 bytes of pixels needed, 44 left");
    EXPECT_EQ(log[2], "Tex Load Error: 1");
    EXPECT_EQ(file.position, 8u);
    // A size whose byte count does not fit in 32 bits is measured whole; at a quarter of the
    // size the surface itself could be made.
    g_sysInfo.settings.TextureDetail = 25;
    // 65535 x 65535 x 3 is 12884508675. Squeezed into a signed 32-bit number it would be -393213,
    // which is less than the 44 bytes left and would let the load go on. The log still holds the
    // three lines of the first load, so this one starts at index 3.
    EXPECT_EQ(Load(t, 65535, 65535, 1), 0);
    EXPECT_EQ(LogTexts()[3], "LoadSurface: 12884508675 bytes of pixels needed, 44 left");
}

TEST_F(Textures, TheManagerFindsTheFirstNamedMatchGrowsByTenAndReleasesEverything) {
    std::vector<IDirectDrawSurface4*> surfaces;
    for (int i = 0; i < 11; ++i) {
        Open(Pixels(1, 1, Grey));
        Loaded t;
        ASSERT_EQ(Load(t, 1, 1, 1), 1);
        // The name lives only for this round of the loop, so the later searches work only because
        // the table copies it. Entry 0 has no name at all.
        std::string name = i == 0 ? "" : i == 1 ? "Trees\\Bark.tex" : "tex" + std::to_string(i);
        QTexEntry e{t.texture, t.surface, static_cast<DWORD>(i), i == 0 ? nullptr : name.data()};
        ASSERT_EQ(textureMan.Add(e), 1);
        // A reference of the test's own, so that the surface can still be asked for its count
        // after the table has let go.
        t.surface->AddRef();
        surfaces.push_back(t.surface);
        t.texture = nullptr;  // the table holds these references now
        t.surface = nullptr;
        // Ten places serve entries 0 to 9; the eleventh makes the table grow to 20.
        EXPECT_EQ(textureMan.capacity, i < 10 ? 10 : 20);
    }
    EXPECT_EQ(textureMan.count, 11);
    QTexEntry found{};
    // Upper and lower case do not matter, and the path is part of the name.
    ASSERT_EQ(textureMan.Find("TREES\\bark.TEX", &found), 1);
    EXPECT_EQ(found.surface, surfaces[1]);
    EXPECT_EQ(found.word, 1u);
    EXPECT_NE(found.name, nullptr);
    EXPECT_EQ(textureMan.Find("", &found), 0);  // the nameless entry is never found
    EXPECT_EQ(textureMan.Find(nullptr, &found), 0);
    EXPECT_EQ(textureMan.Find("tex99", &found), 0);
    // A later entry of the same name is never found before the first.
    char dupName[] = "TEX5";
    QTexEntry dup{nullptr, surfaces[5], 99, dupName};
    // The table releases the surface of every entry, so this second entry needs a reference of its
    // own.
    surfaces[5]->AddRef();
    ASSERT_EQ(textureMan.Add(dup), 1);
    ASSERT_EQ(textureMan.Find("tex5", &found), 1);
    EXPECT_EQ(found.word, 5u);
    EXPECT_NE(textureMan.table[11].name, dupName);  // the table keeps its own copy

    textureMan.Release();
    EXPECT_EQ(textureMan.table, nullptr);
    EXPECT_EQ(textureMan.count, 0);
    EXPECT_EQ(textureMan.capacity, 0);
    // Only the test's references are left, so each Release must come to 0. A higher count would
    // mean that the table kept one, for surfaces[5] perhaps that of the duplicate entry.
    for (IDirectDrawSurface4* s : surfaces)
        EXPECT_EQ(s->Release(), 0u);  // the table gave back both of its references
    EXPECT_EQ(LogTexts().back(), "Release QTextureMan");
}

namespace {

// A 3 x 2 picture: red, green, blue over white, black and a grey-blue.
BmpImage Picture3x2(int32_t height = 2, uint16_t bits = 24) {
    BmpImage b;
    b.width = 3;
    // A negative height marks a bitmap whose rows are stored from the top down. The six pixels are
    // the same for either sign.
    b.height = height;
    b.bitCount = bits;
    const DWORD rgb[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x102030};
    for (DWORD c : rgb) {
        b.pixels += static_cast<char>(c & 0xFF);
        b.pixels += static_cast<char>((c >> 8) & 0xFF);
        b.pixels += static_cast<char>((c >> 16) & 0xFF);
        if (bits == 32) b.pixels += '\0';
    }
    return b;
}

}  // namespace

TEST_F(Textures, ABitmapIsDrawnIntoASurfaceOfTheDisplaysFormatWhateverItsRowOrder) {
    // The cooperative level comes first, as DirectDraw changes the display mode for an exclusive
    // full-screen program. The 16-bit mode is what makes the surfaces below 5-6-5.
    ASSERT_EQ(g_pDD4->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(g_pDD4->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    BmpImage withTable = Picture3x2();
    withTable.colorsUsed = 2;  // a colour table is skipped
    // Rows from the bottom up, rows from the top down, 32 bits, and a colour table between header
    // and pixels. All four must give the same six pixels. A 24-bit row has 9 bytes and is padded
    // to 12, so wrong padding would show in the other row.
    for (const BmpImage& image : {Picture3x2(), Picture3x2(-2), Picture3x2(2, 32), withTable}) {
        Open(WriteBmp(image));
        IDirectDrawSurface4* s = nullptr;
        LONG w = 0, hgt = 0;
        ASSERT_EQ(CreateSurfaceFromDIB(&s, 0, &file, &w, &hgt), 1);
        EXPECT_EQ(w, 3);
        // Comes out positive for the image of height -2 too.
        EXPECT_EQ(hgt, 2);
        EXPECT_EQ(s->Format(), kFormat565);
        EXPECT_TRUE(s->Caps() & DDSCAPS_SYSTEMMEMORY);
        const PixelView v = s->Pixels();
        EXPECT_EQ(ReadPixel(v, 0, 0), 0xF800u) << image.height;
        EXPECT_EQ(ReadPixel(v, 1, 0), 0x07E0u);
        EXPECT_EQ(ReadPixel(v, 2, 0), 0x001Fu);
        EXPECT_EQ(ReadPixel(v, 0, 1), 0xFFFFu);
        EXPECT_EQ(ReadPixel(v, 1, 1), 0x0000u);
        EXPECT_EQ(ReadPixel(v, 2, 1), PackPixel(kFormat565, 0x10, 0x20, 0x30, 0xFF));
        s->Release();
    }
}

TEST_F(Textures, ABitmapGoesToVideoMemoryOnlyWhenAskedAndNarrowWithOneRetryInSystemMemory) {
    BmpImage wide;
    wide.width = 300;
    wide.height = 1;
    wide.pixels.assign(300 * 3, '\x40');
    struct Case {
        const BmpImage image;
        int video;
        int faults;
        int result;
        DWORD memory;
    };
    // Asked for video memory, a picture 3 wide gets it and one 300 wide does not. One fault makes
    // the video request fail and the second try in system memory succeed; two faults stop both. A
    // request for system memory has no second try, so a single fault ends it.
    const Case cases[] = {
        {Picture3x2(), 1, 0, 1, DDSCAPS_VIDEOMEMORY},
        {Picture3x2(), 0, 0, 1, DDSCAPS_SYSTEMMEMORY},
        {wide, 1, 0, 1, DDSCAPS_SYSTEMMEMORY},
        {Picture3x2(), 1, 1, 1, DDSCAPS_SYSTEMMEMORY},
        {Picture3x2(), 1, 2, 0, 0},
        {Picture3x2(), 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Open(WriteBmp(c.image));
        if (c.faults) host::ArmFault("IDirectDraw4::CreateSurface", 0, c.faults);
        host::ClearTrace();
        IDirectDrawSurface4* s = nullptr;
        LONG w = 0, hgt = 0;
        EXPECT_EQ(CreateSurfaceFromDIB(&s, c.video, &file, &w, &hgt), c.result);
        // The size is reported even when no surface could be made.
        EXPECT_EQ(w, c.image.width);
        if (s) {
            EXPECT_TRUE(s->Caps() & c.memory) << c.video << " " << c.faults;
            s->Release();
        }
        host::DisarmFaults();
    }
}

TEST_F(Textures, ABitmapThatCannotBeDrawnWholeIsRefusedBeforeASurfaceIsMade) {
    const std::string good = WriteBmp(Picture3x2());
    BmpImage eight = Picture3x2();
    eight.bitCount = 8;
    std::string compressed = good;
    // The compression field lies 16 bytes into the info header, which follows the 14 bytes of the
    // file header. Any value but 0 there is refused in this test's terms, and 1 stands for
    // run-length coding.
    compressed[14 + 16] = 1;
    struct Case {
        std::string bytes;
        const char* log;
    };
    // Two bytes too few are enough for a refusal. The two headers together have 54 bytes, so 50
    // cut the second one short.
    const Case cases[] = {
        {good.substr(0, good.size() - 2),
         "CreateSurfaceFromDIB: the bitmap's pixels reach past the end of the file"},
        {good.substr(0, 50), "CreateSurfaceFromDIB: the bitmap's headers are cut short"},
        {"XM" + good.substr(2), "CreateSurfaceFromDIB: not a bitmap (no \"BM\")"},
        {WriteBmp(eight), "CreateSurfaceFromDIB: only uncompressed 24- and 32-bit bitmaps are drawn"},
        {compressed, "CreateSurfaceFromDIB: only uncompressed 24- and 32-bit bitmaps are drawn"},
    };
    for (const Case& c : cases) {
        // Does not use Open, whose four bytes of "tail" would make up for the two that the first
        // case lacks.
        file.Close();
        h.WriteFile("bad.bmp", c.bytes);
        ASSERT_EQ(file.OpenMapped(h.Path("bad.bmp").c_str()), 0);
        // Emptied after the file is opened, so that the log must hold exactly the one line with
        // the reason.
        h.WriteFile("MRXLOG.TXT", "");
        host::ClearTrace();
        IDirectDrawSurface4* s = nullptr;
        LONG w, hgt;
        EXPECT_EQ(CreateSurfaceFromDIB(&s, 0, &file, &w, &hgt), 0);
        EXPECT_EQ(s, nullptr);
        EXPECT_EQ(LogTexts(), std::vector<std::string>{c.log});
        // No surface call (the log line itself is traced too and names the function).
        for (const std::string& line : host::TraceLines()) {
            if (line.rfind("Log(", 0) != 0) {
                EXPECT_EQ(line.find("CreateSurface"), std::string::npos) << line;
            }
        }
    }
}
