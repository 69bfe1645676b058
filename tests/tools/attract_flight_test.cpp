// The attract mode on the sample's install tree: the camera path played from the intro level,
// the flight's pictures read by their colour classes, a full loop of the path, and a stormy
// copy of the intro.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

#include "host/mm.h"
#include "levels/atmosphere.h"
#include "objects/frame.h"
#include "objects/proc_man.h"
#include "platform/material.h"
#include "shell/camera.h"
#include "shell/game_init.h"
#include "shell/overlay.h"
#include "shell/startup.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/shell/camera_record.h"
#include "tests/tools/attract_world.h"
#include "tests/tools/colour_classes.h"
#include "world/da.h"
#include "world/emitter.h"
#include "world/terrain.h"
#include "world/terrain_view.h"

using host::testkit::Harness;

namespace {

using Record = CamRecord;

// The records of the tree's CAM.TXT, read here on their own.
std::vector<Record> CamRecords() {
    std::string text;
    EXPECT_TRUE(ReadWholeFile(std::string(MURROX_INSTALL_TREE) + "/wav/CAM.TXT", &text));
    std::istringstream in(text);
    std::vector<Record> records;
    Record r;
    while (true) {
        for (float& v : r) in >> v;
        if (!in) break;
        records.push_back(r);
    }
    return records;
}

// Pure green on the 5-6-5 surface: no colour of the flight.
constexpr WORD kMarker = 0x07E0;

void FillBackBuffer(WORD colour) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = colour;
    ASSERT_EQ(g_pBackSurf->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
}

long MarkersShown() {
    const host::PixelView* v = host::null::Current()->LastFrame();
    long n = 0;
    for (int y = 0; v && y < v->height; ++y)
        for (int x = 0; x < v->width; ++x) n += host::ReadPixel(*v, x, y) == kMarker;
    return n;
}

// Frame 0 of the interface texture as the game's DA reader loaded it: the atlas of the quads.
colours::Image HudAtlas() {
    if (!g_pHudDA || g_pHudDA->frameCount == 0 || !g_pHudDA->frames[0].surface) return {};
    host::IDirectDrawSurface4* surface = g_pHudDA->frames[0].surface;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    if (FAILED(surface->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) return {};
    const DDPIXELFORMAT& f = d.ddpfPixelFormat;
    const host::PixelView view{d.lpSurface, d.lPitch, static_cast<int>(d.dwWidth), static_cast<int>(d.dwHeight),
                               {f.dwRGBBitCount, f.dwRBitMask, f.dwGBitMask, f.dwBBitMask, f.dwRGBAlphaBitMask}};
    colours::Image atlas = colours::FromView(view);
    surface->Unlock(nullptr);
    return atlas;
}

std::string PicturePath(const std::string& name) {
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    return std::string(MURROX_TEST_PICTURES) + "/" + name;
}

}  // namespace

TEST(AttractFlight, TheCameraPathPlaysFromTheIntroLevel) {
    Harness h;
    AttractWorld w(h, MURROX_INSTALL_TREE);
    ASSERT_TRUE(w.Running());
    const std::vector<Record> records = CamRecords();
    ASSERT_EQ(records.size(), 120u);
    EXPECT_EQ(g_nCamPath, 120);
    // The intro's player camera is record 0, and the load set the view lock.
    const Record at = CameraValues();
    for (int i = 0; i < kCamPathValues; ++i) EXPECT_NEAR(at[i], records[0][i], 1e-6) << "value " << i;
    EXPECT_EQ(g_bViewLock, 1u);
    // "Green Valley" with the view bound to it; the level's fog start and colours, the fog ends of
    // game initialisation, and the background of the second fog colour.
    ASSERT_NE(g_pTerrain, nullptr);
    EXPECT_STREQ(g_pTerrain->name, "Green Valley");
    EXPECT_EQ(g_terrainView.terrain, g_pTerrain);
    EXPECT_EQ(g_fogStart, 55.0f);
    EXPECT_EQ(g_fogColour, 0x7898D8u);
    EXPECT_EQ(g_fogColour2, 0x7898D8u);
    EXPECT_EQ(g_fogEnd, 99.0f);
    EXPECT_EQ(g_fogEnd2, 40000.0f);
    ASSERT_NE(g_pMaterial, nullptr);
    D3DMATERIALHANDLE background = 0;
    BOOL valid = FALSE;
    ASSERT_EQ(g_pViewport->GetBackground(&background, &valid), D3D_OK);
    EXPECT_TRUE(valid);
    EXPECT_EQ(background, g_pMaterial->handle);
    EXPECT_EQ(g_pMaterial->material.diffuse.r, 0x78 / 255.0f);
    EXPECT_EQ(g_pMaterial->material.diffuse.g, 0x98 / 255.0f);
    EXPECT_EQ(g_pMaterial->material.diffuse.b, 0xD8 / 255.0f);
    // The first frame after half a second of frame time stands on record 1.
    int frames = 0;
    while (g_camPathPos == 0 && frames < 200) {
        ASSERT_TRUE(AttractWorld::Frame());
        ++frames;
    }
    ASSERT_EQ(g_camPathPos, 1);
    EXPECT_EQ(CameraValues(), records[1]);
}

TEST(AttractFlight, TheFlightShowsSkyGroundWaterCreditsAndLogosAndMoves) {
    Harness h;
    AttractWorld w(h, MURROX_INSTALL_TREE);
    ASSERT_TRUE(w.Running());
    std::map<int, colours::Image> shots;
    for (int frame = 1; frame <= 1280; ++frame) {
        const bool shot = frame % 320 == 0;
        if (shot) FillBackBuffer(kMarker);
        ASSERT_TRUE(AttractWorld::Frame());
        ASSERT_EQ(g_bCursorSaved, 0u) << "frame " << frame << ": no cursor in title mode";
        if (!shot) continue;
        const std::string name = "attract_" + std::to_string(frame) + ".png";
        EXPECT_EQ(MarkersShown(), 0) << name;
        shots[frame] = colours::Shown();
        colours::ExpectAttract(shots[frame], name);
        colours::ExpectLogos(shots[frame], HudAtlas(), name);
        EXPECT_TRUE(host::null::Current()->WriteScreenshot(PicturePath(name)));
    }
    for (auto a = shots.begin(); a != shots.end(); ++a)
        for (auto b = std::next(a); b != shots.end(); ++b)
            EXPECT_GT(colours::LowerHalfDiffers(a->second, b->second), 0.20) << a->first << " and " << b->first;
    // Around the letters the logos show the scene, which the flight moves behind them.
    const colours::Image atlas = HudAtlas();
    for (const colours::LogoQuad& q : colours::LogoQuads(640, 480)) {
        const colours::LogoPixels first = colours::ReadLogo(shots[320], atlas, q);
        const colours::LogoPixels last = colours::ReadLogo(shots[1280], atlas, q);
        ASSERT_EQ(first.key.size(), last.key.size());
        long moved = 0;
        for (size_t i = 0; i < first.key.size(); ++i) moved += !colours::Near(first.key[i], last.key[i], 8);
        EXPECT_GE(moved * 4, static_cast<long>(first.key.size())) << "the key of the logo at " << q.x0;
    }
}

TEST(AttractFlight, AFullLoopOfThePathRunsAndComesBackToItsStart) {
    Harness h;
    AttractWorld w(h, MURROX_INSTALL_TREE, 160, 120);
    ASSERT_TRUE(w.Running());
    int frames = 0, passed = 0;
    bool left = false;
    while (frames < 5000 && !(left && g_camPathPos == 0)) {
        ASSERT_TRUE(AttractWorld::Frame());
        ++frames;
        left = left || g_camPathPos != 0;
        passed = std::max(passed, g_camPathPos);
    }
    EXPECT_EQ(passed, 119) << "every record was reached";
    EXPECT_EQ(g_camPathPos, 0) << "after " << frames << " frames";
    EXPECT_GT(frames, 3000);
}

TEST(AttractFlight, AStormyIntroDrawsWeatherAndIsHeard) {
    Harness h;
    const std::string data = sample::CopyData(h, "stormy");
    ASSERT_TRUE(sample::Edit(data + "/qsv/INTRO.level", "atmosphere storm 0", "atmosphere storm 1"));
    const ToolResult built = sample::Build(data, h.Path("tree"));
    ASSERT_EQ(built.status, 0) << built.err;
    AttractWorld w(h, h.Path("tree"), 160, 120);
    ASSERT_TRUE(w.Running());
    ASSERT_EQ(g_atmosphere[ATMOS_STORM], 1u);
    h.Null().AudioCapture();
    h.Null().ClearAudioCapture();
    int weather = 0;
    for (int frame = 0; frame < 256; ++frame) {
        ASSERT_TRUE(AttractWorld::Frame());
        auto& pool = g_procMan.emitters;
        for (int i = 0; pool.objects && i < pool.count; ++i) weather += pool.objects[pool.active[i]].kind == 5;
    }
    EXPECT_GT(weather, 0) << "kind-5 emitters in the pool";
    const std::vector<uint8_t>& heard = h.Null().AudioCapture();
    long loud = 0;
    for (size_t i = 0; i + 1 < heard.size(); i += 2)
        loud += std::abs(static_cast<int16_t>(heard[i] | (heard[i + 1] << 8))) > 64;
    EXPECT_GT(loud, 0) << "the audio capture of " << heard.size() << " bytes is not silent";
}

namespace {

int LiveBursts() {
    int n = 0;
    auto& pool = g_procMan.emitters;
    for (int i = 0; pool.objects && i < pool.count; ++i) n += pool.objects[pool.active[i]].kind == 5;
    return n;
}

}  // namespace

// The storm's bolts are bright streaks that only add light. The storm's burst (the weather's
// emitter of kind 5) is placed in front of the camera held on its first record, with the game
// paused so that nothing else moves: the frame of the bolt has near-white pixels the frame
// before had not, and no pixel darker than before.
TEST(AttractFlight, TheStormsBoltsDrawAsBrightStreaksThatDarkenNothing) {
    Harness h;
    AttractWorld w(h, MURROX_INSTALL_TREE);
    ASSERT_TRUE(w.Running());
    g_nCamPath = 0;
    ASSERT_TRUE(AttractWorld::Frame());
    g_procMan.bPaused = 1;
    struct Resume {
        ~Resume() { g_procMan.bPaused = 0; }
    } resume;
    ASSERT_TRUE(AttractWorld::Frame());
    ASSERT_EQ(LiveBursts(), 0);
    const colours::Image before = colours::Shown();
    EmitterSpawn spawn;
    spawn.kind = 5;
    spawn.start = {g_cam.vPosition.x + g_cam.vDir.x * 30.0f, 0, g_cam.vPosition.z + g_cam.vDir.z * 30.0f};
    float ground = 0;
    ASSERT_EQ(g_pTerrain->GetHeight(spawn.start, &ground, nullptr, 0, nullptr), 1);
    spawn.start.y = ground;
    spawn.end = spawn.start;
    ASSERT_NE(g_procMan.CreateEmitter(&spawn), nullptr);
    ASSERT_TRUE(AttractWorld::Frame());
    const colours::Image bolt = colours::Shown();
    EXPECT_TRUE(host::null::Current()->WriteScreenshot(PicturePath("storm_bolt.png")));
    ASSERT_EQ(bolt.pixels.size(), before.pixels.size());
    const auto white = [](Rgb c) { return c.r >= 200 && c.g >= 200 && c.b >= 200; };
    long lit = 0, darker = 0;
    for (size_t i = 0; i < bolt.pixels.size(); ++i) {
        const Rgb now = bolt.pixels[i], was = before.pixels[i];
        lit += white(now) && !white(was);
        darker += now.r + 16 < was.r || now.g + 16 < was.g || now.b + 16 < was.b;
    }
    EXPECT_GE(lit, 30) << "near-white pixels of the bolt";
    EXPECT_EQ(darker, 0) << "pixels darker than before the bolt";
}

// The title battle's music: the intro names the game's track 1, which the drive plays as disc
// track 2, the title theme of the tree's cd/ folder, heard from the level's first seconds.
TEST(AttractFlight, TheIntroPlaysTheTitleThemeFromTheDisc) {
    Harness h;
    ::setenv("MURROX_CD", h.Path("install/cd").c_str(), 1);
    host::cd::Reset();
    {
        AttractWorld w(h, MURROX_INSTALL_TREE);
        ASSERT_TRUE(w.Running());
        h.Null().AudioCapture();
        h.Null().ClearAudioCapture();
        for (int frame = 0; frame < 192; ++frame) ASSERT_TRUE(AttractWorld::Frame());
        const traced::Lines plays = traced::Calls({"CD_PlayTrack"});
        EXPECT_NE(std::find(plays.begin(), plays.end(), "CD_PlayTrack(1, 0, 0)"), plays.end());
        const std::vector<std::string>& drive = host::cd::Commands();
        EXPECT_NE(std::find_if(drive.begin(), drive.end(),
                               [](const std::string& c) { return c.find(" 2:0:0:0 to 2:1:0:0 notify") != std::string::npos; }),
                  drive.end());
        EXPECT_EQ(host::cd::PlayingTrack(), 2);
        const std::vector<uint8_t>& heard = h.Null().AudioCapture();
        long loud = 0;
        for (size_t i = 0; i + 1 < heard.size(); i += 2)
            loud += std::abs(static_cast<int16_t>(heard[i] | (heard[i + 1] << 8))) > 256;
        EXPECT_GT(loud, 22050) << "the capture of " << heard.size() << " bytes in the first three seconds";
    }
    ::unsetenv("MURROX_CD");
    host::cd::Reset();
}
