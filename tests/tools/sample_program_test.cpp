// The game as a newcomer starts it on the sample's install tree: its log of the intro's load,
// and the title picture with the last loading lines in orange.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/shell/program_run.h"
#include "tests/tools/attract_world.h"
#include "tests/tools/colour_classes.h"
#include "tests/tools/sample_tree.h"

using host::testkit::Harness;

namespace {

std::vector<std::string> From(const std::vector<std::string>& texts, const std::string& first) {
    return {std::find(texts.begin(), texts.end(), first), texts.end()};
}

// The texts from `first` on without the terrain's own lines (between "terrain load..." and its
// "OK") and the texture loader's lines of the DAs it loads.
std::vector<std::string> LoaderLines(const std::vector<std::string>& texts, const std::string& first) {
    static const std::regex kTextureLine(R"(\(-?\d+\) -?\d+ -?\d+ -?\d+ -?\d+)");
    std::vector<std::string> out;
    bool inTerrain = false;
    for (const std::string& t : From(texts, first)) {
        if (t == "terrain load...OK") inTerrain = false;
        if (inTerrain || std::regex_match(t, kTextureLine)) continue;
        out.push_back(t);
        if (t == "terrain load...") inTerrain = true;
    }
    return out;
}

const std::vector<std::string> kIntroLoad = [] {
    std::vector<std::string> v = {"menuMan.Init",
                                   "load level...",
                                   "load level...SOUND3D_Release()",
                                   "load level...g_procMan.Release()",
                                   "load level...g_procMan.Init()...",
                                   "load level...g_procMan.Init()...OK",
                                   "load level...g_pTerrain->ResetTriDist()...",
                                   "attempt open level INTRO...",
                                   "attempt open level INTRO...OK",
                                   "terrain load...",
                                   "terrain load...OK",
                                   "load player data...",
                                   "load player data...OK"};
    for (const char* kind :
         {"statics", "units", "buildings", "das", "weapons", "tis", "projectiles", "explosions", "spells"}) {
        v.push_back(std::string("load ") + kind + "...");
        v.push_back(std::string("load ") + kind + "...OK");
    }
    for (const char* part : {"grid man", "batch man", "timer man", "CityMan", "brains"}) {
        v.push_back(std::string("load ") + part + "...");
        v.push_back(std::string("load ") + part + "...OK");
    }
    for (const char* line : {"attempting level load...", "attempting level load...OK", "OBJECTIVES_Init", "",
                             "load level...OK", "loading level...OK", "grid man initial update...",
                             "grid man initial update...OK", "IN GAME", "DoGame", "init fps counter", "game loop..."})
        v.push_back(line);
    return v;
}();

double SameAsPicture(const colours::Image& shot, const char* description, const RECT& outside) {
    return colours::ShareLikePicture(shot, std::string(MURROX_SAMPLE_DATA) + "/kdf/" + description, outside);
}

}  // namespace

TEST(SampleProgram, TheHeadlessRunLoadsTheIntroInOrderAndReleasesItsTerrainWithoutAFailure) {
    Harness h;
    sample::InstallTree(h);
    EXPECT_EQ(program::WaitStatus(program::Start(h, "3")), 0);
    const std::vector<std::string> texts = program::LogTexts(h);
    ASSERT_NE(std::find(texts.begin(), texts.end(), "terrain load..."), texts.end());
    std::vector<std::string> load = LoaderLines(texts, "menuMan.Init");
    load.resize(std::min(load.size(), kIntroLoad.size()));
    EXPECT_EQ(load, kIntroLoad);
    // The terrain's own lines name it.
    const std::vector<std::string> all = From(texts, "terrain load...");
    EXPECT_NE(std::find(all.begin(), all.end(), "the valley of the title flight"), all.end());
    // The closing lines: the texture manager, the archive's releases with the terrain's, the quit.
    const std::vector<std::string> close = From(texts, "Release QTextureMan");
    for (const char* released : {"Release TERRAIN : Green Valley", "Release DA : DAGroundGreen",
                                 "Release BITMAP : BMPMapGreen", "Release SOUND : SNDSysThunder"})
        EXPECT_NE(std::find(close.begin(), close.end(), released), close.end()) << released;
    ASSERT_GE(close.size(), 2u);
    EXPECT_EQ(close[close.size() - 2], "QUIT GAME");
    EXPECT_EQ(close.back(), "quit game");
    for (const std::string& t : texts) EXPECT_EQ(t.find("FAILED"), std::string::npos) << t;
}

// The loading lines stand on screen until the loader's fade, whose first step presents them
// unchanged; no retrieval of the queue comes between, so a run's own screenshot never shows them:
// the game is brought up in process and the picture kept as the fade begins.
TEST(SampleProgram, TheTitleShowsTheLastTenLoadingLinesInOrangeOverTheTitlePicture) {
    Harness h;
    std::vector<BYTE> kept;
    host::PixelView view{};
    size_t scanned = 0;
    bool fading = false;
    h.Null().SetPresentHook([&](const host::FrameView& f) {
        const std::vector<std::string>& trace = host::TraceLines();
        for (; scanned < trace.size(); ++scanned)
            fading = fading || trace[scanned].rfind("FadeOutScreen(", 0) == 0;
        if (fading) return;
        const auto* bits = static_cast<const BYTE*>(f.pixels.bits);
        kept.assign(bits, bits + static_cast<size_t>(f.pixels.pitch) * f.pixels.height);
        view = f.pixels;
    });
    g_bLoadingText = 1;  // as at program start: a first game shows the loading lines
    {
        AttractWorld w(h, MURROX_INSTALL_TREE);
        ASSERT_TRUE(w.Running());
    }
    h.Null().SetPresentHook(nullptr);
    ASSERT_TRUE(fading);
    view.bits = kept.data();
    const colours::Image shot = colours::FromView(view);
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    // The ten lines "> load weapons... OK" to "> load level... OK" at (2, 95 + 11 i).
    const Rgb orange = colours::Stored({255, 130, 0});
    const auto isOrange = [&](Rgb c) { return colours::Near(c, orange, 0); };
    EXPECT_GE(colours::Count(shot, 2, 95, 321, 207, isOrange), 300);
    EXPECT_EQ(colours::Count(shot, 0, 0, 640, 95, isOrange), 0);
    // The rest is the title picture as the surface stores it.
    EXPECT_GE(SameAsPicture(shot, "title.pic", {0, 90, 321, 211}), 0.90);
}

TEST(SampleProgram, TheSplashOpensTheGameAndSinksIntoBlack) {
    struct Run {
        const char* frames;
        colours::Image shot;
    };
    Run runs[] = {{"0", {}}, {"1", {}}, {"177", {}}, {"256", {}}};
    for (Run& r : runs) {
        Harness h;
        sample::InstallTree(h);
        EXPECT_EQ(program::WaitStatus(program::Start(h, r.frames, "splash.png")), 0) << r.frames;
        r.shot = colours::FromPng(h.Path("splash.png"));
        ASSERT_EQ(r.shot.width, 640) << r.frames;
        if (std::string(r.frames) != "1") continue;
        // The maker's splash comes after the cursors, is released through the archive, and the
        // title and its loading lines follow.
        const std::vector<std::string> texts = program::LogTexts(h);
        const auto at = [&](const char* t) { return std::find(texts.begin(), texts.end(), t) - texts.begin(); };
        EXPECT_LT(at("init cursors") + 1, static_cast<long>(texts.size()));
        EXPECT_EQ(at("Release BITMAP : BMPSysKELDOBack"), at("init cursors") + 1);
        EXPECT_EQ(at("show game title"), at("init cursors") + 2);
        EXPECT_LT(at("show game title"), at("loading level...OK"));
    }
    // Without frames the splash's loop takes the quit first: its first frame, as with one frame.
    EXPECT_TRUE(std::equal(runs[0].shot.pixels.begin(), runs[0].shot.pixels.end(), runs[1].shot.pixels.begin(),
                           runs[1].shot.pixels.end(),
                           [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }));
    // The first frame: the splash's picture over the whole screen, undarkened.
    const colours::Image& first = runs[1].shot;
    EXPECT_GE(SameAsPicture(first, "keldo_back.pic", {0, 0, 0, 0}), 0.90);
    // At 2750 ms: darker, not black. The lettering (every channel full) shows at a full 5-bit
    // channel of 9 and a full 6-bit one of 25; what was dim (every channel at most 15 of its
    // range) is black.
    const colours::Image& later = runs[2].shot;
    double meanFirst = 0, meanLater = 0;
    long brighter = 0, lettering = 0, letteringShown = 0, dim = 0, dimBlack = 0;
    for (size_t i = 0; i < first.pixels.size(); ++i) {
        const Rgb a = first.pixels[i], b = later.pixels[i];
        meanFirst += a.r + a.g + a.b;
        meanLater += b.r + b.g + b.b;
        brighter += b.r > a.r || b.g > a.g || b.b > a.b;
        if (a.r >> 3 == 31 && a.g >> 2 == 63 && a.b >> 3 == 31) {
            ++lettering;
            letteringShown += b.r >> 3 == 9 && b.g >> 2 == 25 && b.b >> 3 == 9;
        }
        if (a.r >> 3 <= 15 && a.g >> 2 <= 15 && a.b >> 3 <= 15) {
            ++dim;
            dimBlack += b.r == 0 && b.g == 0 && b.b == 0;
        }
    }
    EXPECT_EQ(brighter, 0);
    EXPECT_LT(meanLater, meanFirst * 0.6);
    EXPECT_GT(lettering, 2000);
    EXPECT_EQ(letteringShown, lettering);
    EXPECT_GT(dim, 10000);
    EXPECT_EQ(dimBlack, dim);
    // At 3984 ms, about 4 s: black.
    const colours::Image& black = runs[3].shot;
    EXPECT_EQ(std::count_if(black.pixels.begin(), black.pixels.end(),
                            [](Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }),
              640 * 480);
}

TEST(SampleProgram, F12WritesWhatIsOnScreenIntoNumberedTgaFiles) {
    Harness h;
    sample::InstallTree(h);
    // Two presses in the flight, each held long enough for the keyboard's sampling to see it.
    h.WriteFile("f12.txt", "14000 keydown 0x58\n14100 keyup 0x58\n17000 keydown 0x58\n17100 keyup 0x58\n");
    EXPECT_EQ(program::WaitStatus(program::Start(h, "1300", nullptr, "f12.txt")), 0);
    for (const char* name : {"MRX00.TGA", "MRX01.TGA"}) {
        ASSERT_TRUE(h.FileExists(name)) << name;
        EXPECT_EQ(h.ReadFile(name).size(), 921647u) << name;
        const colours::Image img = colours::FromPng(h.Path(name));  // stb reads TGA as well
        ASSERT_EQ(img.width, 640) << name;
        ASSERT_EQ(img.height, 480) << name;
        colours::ExpectAttract(img, name);
    }
    EXPECT_FALSE(h.FileExists("MRX02.TGA"));
    EXPECT_FALSE(h.ReadFile("MRX00.TGA") == h.ReadFile("MRX01.TGA"));
}

TEST(SampleProgram, TheScreenshotOfARunIsTheFlightBeforeTheQuitFadesIt) {
    struct Case {
        const char* what;
        const char* frames;
        const char* input;
    };
    for (const Case& c : {Case{"the frame budget", "1280", nullptr}, Case{"a script's quit", nullptr, "quit.txt"}}) {
        Harness h;
        sample::InstallTree(h);
        h.WriteFile("quit.txt", "16000 quit\n");
        EXPECT_EQ(program::WaitStatus(program::Start(h, c.frames, "attract.png", c.input)), 0) << c.what;
        colours::ExpectAttract(colours::FromPng(h.Path("attract.png")), c.what);
    }
}
