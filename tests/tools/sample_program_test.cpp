// The game as a newcomer starts it on the sample's install tree: its log of the intro's load,
// the title picture with the last loading lines in orange, its 8-point text, the sameness of
// two headless runs and the sound file of one.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/fixtures/glyph_groups.h"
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
// "OK"), the lines the records of the intro's objects log between "load KIND..." and its "OK",
// and the texture loader's lines of the DAs it loads.
std::vector<std::string> LoaderLines(const std::vector<std::string>& texts, const std::string& first) {
    static const std::regex kTextureLine(R"(\(-?\d+\) -?\d+ -?\d+ -?\d+ -?\d+)");
    static const std::regex kListOpen(R"(terrain load\.\.\.|load (statics|units|buildings|das|weapons|tis|projectiles|explosions|spells)\.\.\.)");
    std::vector<std::string> out;
    std::string closing;  // the line that ends the block being left out
    for (const std::string& t : From(texts, first)) {
        if (!closing.empty() && t == closing) closing.clear();
        if (!closing.empty() || std::regex_match(t, kTextureLine)) continue;
        out.push_back(t);
        if (std::regex_match(t, kListOpen)) closing = t + "OK";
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
    // The grids are rebuilt by the loader and again after the first level.
    for (const char* line : {"attempting level load...", "attempting level load...OK", "in gm iu...",
                             "calc units...OK", "calc buildings...OK", "calc statics...OK", "OBJECTIVES_Init", "",
                             "load level...OK", "loading level...OK", "grid man initial update...", "in gm iu...",
                             "calc units...OK", "calc buildings...OK", "calc statics...OK",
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
    // The strength grids' dump, written at the start and again at exit, its parts in order.
    const std::string gman = h.ReadFile("GMAN.TXT");
    size_t at = 0;
    for (const char* part : {"COMPUTER UNITS\r\n", "COMPUTER BUILDINGS\r\n", "HUMAN UNITS\r\n", "HUMAN BUILDINGS\r\n",
                             "IMPORTANCE ORDER\r\n", "HUMAN\r\n0 ", "COMPUTER\r\n0 ", "Computer Importance Total: ",
                             "Human Importance Total: ", "Computer Power Total: ", "Human Power Total: ",
                             "\r\nRESOURCES\r\n"}) {
        at = gman.find(part, at);
        ASSERT_NE(at, std::string::npos) << part << "\n" << gman;
    }
}

// The loading lines stand on screen until the loader's fade, whose first step presents them
// unchanged; no retrieval of the queue comes between, so a run's own screenshot never shows them:
// the game is brought up in process and the picture kept as the fade begins (empty when the
// fade never came).
colours::Image TitleWithLoadingLines(Harness& h) {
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
        EXPECT_TRUE(w.Running());
    }
    h.Null().SetPresentHook(nullptr);
    if (!fading) return {};
    view.bits = kept.data();
    return colours::FromView(view);
}

TEST(SampleProgram, TheTitleShowsTheLastTenLoadingLinesInOrangeOverTheTitlePicture) {
    Harness h;
    const colours::Image shot = TitleWithLoadingLines(h);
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

// The headless host's fake clock starts at the same moment on every run, so the game's seed,
// the water's ripples and the log's time stamps do not depend on when the run was started:
// two runs a while apart write the same log and the same picture, byte for byte.
TEST(SampleProgram, TwoHeadlessRunsStartedApartWriteTheSameLogAndPicture) {
    Harness h;
    sample::InstallTree(h);
    std::string logs[2], pictures[2];
    for (int run = 0; run < 2; ++run) {
        // Past the next second of the real clock, which the log's stamps would otherwise show.
        if (run) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        EXPECT_EQ(program::WaitStatus(program::Start(h, "420", "flight.png")), 0);
        logs[run] = h.ReadFile("MRXLOG.TXT");
        pictures[run] = h.ReadFile("flight.png");
    }
    ASSERT_FALSE(logs[0].empty());
    ASSERT_FALSE(pictures[0].empty());
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_TRUE(pictures[0] == pictures[1]);
    // The stamps are those of the fixed start, 2000-01-01 12:00:00.
    EXPECT_EQ(logs[0].rfind("01/01/00 12:00:", 0), 0u) << logs[0].substr(0, 40);
}

// MURROX_AUDIO: what the headless run's mixer played, in the output's format, 22050 Hz 16-bit
// stereo, for as long as the run went: the splash's 320 frames and 128 of the game, frames of
// 1/64 s, are at least seven seconds; the splash's drone is heard in them.
TEST(SampleProgram, AHeadlessRunCanBeListenedToInTheFileMurroxAudioNames) {
    Harness h;
    sample::InstallTree(h);
    ::setenv("MURROX_AUDIO", "heard.wav", 1);
    const int status = program::WaitStatus(program::Start(h, "448"));
    ::unsetenv("MURROX_AUDIO");
    EXPECT_EQ(status, 0);
    const std::string wav = h.ReadFile("heard.wav");
    ASSERT_GE(wav.size(), 44u + 7 * 22050 * 4);
    EXPECT_EQ((wav.size() - 44) % 4, 0u);
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos);  // not silence throughout
    const auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<uint8_t>(wav[at + static_cast<size_t>(i)]);
        return v;
    };
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(u32(4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(20), 0x00020001u);  // PCM, two channels
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(u32(32), 0x00100004u);  // four bytes a frame, 16 bits
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(u32(40), wav.size() - 44);
}

// The game's 8-point text under its one-pixel shadow, as the player reads it: the editor's
// resource counters ("000000", each zero a glyph of its own with its counter open) and the
// loading lines. Both crops go to the build folder's test-pictures/text_crops.png, four times
// their size.
TEST(SampleProgram, TheCountersAndTheLoadingLinesAreLegibleUnderTheirShadows) {
    Harness h;
    sample::InstallTree(h);
    // Thirty frames of the editor after the splash's 320.
    EXPECT_EQ(program::WaitStatus(program::Start(h, "350", "editor.png", nullptr, "/SMRXBASE")), 0);
    const colours::Image editor = colours::FromPng(h.Path("editor.png"));
    const colours::Image title = TitleWithLoadingLines(h);
    ASSERT_EQ(editor.width, 640);
    ASSERT_EQ(title.width, 640);
    // Every counter: six zeros in the editor's colour, six glyphs with six holes.
    const Rgb ink = colours::Stored({255, 128, 128});
    for (int i = 0; i < 5; ++i) {
        const int x0 = 24 + i * 128;
        const GlyphGroups zeros = FindGlyphGroups(
            44, 16, [&](int x, int y) { return colours::Near(editor.At(x0 + x, y), ink, 0); });
        EXPECT_EQ(zeros.count, 6) << "counter " << i;
        EXPECT_EQ(zeros.withHoles, 6) << "counter " << i;
    }
    // The crops: the first two counters above the ten loading lines.
    const int scale = 4, w = 200, countersH = 16, linesY = 92, linesH = 114;
    std::vector<uint8_t> rgb;
    auto row = [&](const colours::Image& img, int y) {
        for (int s = 0; s < scale; ++s)
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < scale; ++k) {
                    const Rgb& c = img.At(x, y);
                    rgb.insert(rgb.end(), {c.r, c.g, c.b});
                }
    };
    for (int y = 0; y < countersH; ++y)
        row(editor, y);
    for (int y = linesY; y < linesY + linesH; ++y)
        row(title, y);
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    EXPECT_TRUE(stbi_write_png((std::string(MURROX_TEST_PICTURES) + "/text_crops.png").c_str(), w * scale,
                               (countersH + linesH) * scale, 3, rgb.data(), w * scale * 3));
}
