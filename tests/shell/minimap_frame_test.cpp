// The vision cycle in the game's own frame: a local unit reveals once in each two-second window,
// the refresh shows that window on the screen's minimap with the seen units' dots and keeps it
// for the objects' visibility, the window moves with the unit, the command-centre screen still
// refreshes, and F8 hides the minimap from the eye and the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "levels/batch_map_man.h"
#include "levels/objectives.h"
#include "objects/frame.h"
#include "platform/sysinfo.h"
#include "platform/surface_util.h"
#include "shell/edit_place.h"
#include "shell/selection.h"
#include "tests/shell/game_world.h"
#include "tests/shell/scripted_run.h"
#include "ui/menu/menu_man.h"
#include "ui/minimap.h"
#include "ui/vision_map.h"
#include "ui/widgets/bitmap.h"

namespace {

constexpr int kCells = kVisionMapSize * kVisionMapSize;
constexpr RECT kMapOnScreen = {524, 364, 637, 477};  // right and bottom exclusive

struct MiniMapFrame : ScriptedRun {
    QTerrain* terrain = nullptr;
    QUnit* local = nullptr;

    void SetUp() override {
        g_sysInfo.localPlayer = 0;  // the scene's own side, from game initialisation on
        ScriptedRun::SetUp();
        g_bObjectivesOff = 1;  // a scene without objectives would be decided at once
        terrain = GameWorld::LoadTerrain(fixture::kTerrainLevel);
        ASSERT_NE(terrain, nullptr);
        GameWorld::PlaceCamera({256, 30, 100}, {0, -0.5f, 1});
        local = GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 200});
        QUnit* near = GameWorld::Unit(fixture::kUnitBox, 1, {110, 0, 205});
        QUnit* far = GameWorld::Unit(fixture::kUnitBox, 1, {300, 0, 300});
        QUnit* neutral = GameWorld::Unit(fixture::kUnitBox, 4, {95, 0, 200});
        ASSERT_TRUE(local && near && far && neutral);
        local->vision = 20;
        start = NowMs();
    }
    void TearDown() override {
        batchMapMan.open = 0;
        g_bObjectivesOff = 0;
        ScriptedRun::TearDown();
    }

    // Frames until the next refresh of the vision window has run (the frame in which the count
    // of half-second ticks reaches a multiple of four).
    void UntilRefresh() {
        const DWORD from = g_halfSecondCount;
        while (!(g_halfSecondCount != from && g_halfSecondCount % 4 == 0)) ASSERT_TRUE(GameLoopTurn());
    }
    // The picture pixel the screen's minimap shows at a screen pixel (the host's point sampling).
    static POINT SourceOf(int x, int y) {
        return {3 + (x - kMapOnScreen.left) * 90 / 113, 3 + (y - kMapOnScreen.top) * 90 / 113};
    }
    static POINT DotOf(float x, float z) {
        return {3 + static_cast<LONG>(x * 0.17578125f), 93 - static_cast<LONG>(z * 0.17578125f)};
    }
    // The working picture's pixels that a reveal of radius 20 at (x, z) copies.
    static RECT CopiedBy(int x, int z) {
        const int x0 = std::max(x - 20, 0), x1 = std::min(x + 20, 511);
        const int z0 = std::max(z - 20, 0), z1 = std::min(z + 20, 511);
        return {3 + static_cast<LONG>(x0 * 0.177734375f), 3 + 90 - static_cast<LONG>(z1 * 0.177734375f),
                3 + static_cast<LONG>(x1 * 0.177734375f), 3 + 90 - static_cast<LONG>(z0 * 0.177734375f)};
    }
    static bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }
    static DWORD Ground(POINT picture) {
        return SurfGetPixel(g_pTerrain->mapBitmap->surface, picture.x - 3, picture.y - 3);
    }
    // The screen pixels of the minimap that show the map picture's ground, against all of them
    // whose source lies in the rectangle (dot pixels left out).
    static std::pair<int, int> GroundShown(const RECT& copied, const std::vector<POINT>& dots) {
        int shown = 0, all = 0;
        for (int y = kMapOnScreen.top; y < kMapOnScreen.bottom; ++y)
            for (int x = kMapOnScreen.left; x < kMapOnScreen.right; ++x) {
                const POINT s = SourceOf(x, y);
                if (!Inside(copied, s)) continue;
                if (std::any_of(dots.begin(), dots.end(), [&](POINT d) { return d.x == s.x && d.y == s.y; })) continue;
                all += 1;
                shown += Shown(x, y) == Ground(s);
            }
        return {shown, all};
    }
    // Whether the screen shows the picture pixel anywhere with that colour.
    static bool ShowsAt(POINT picture, DWORD raw) {
        for (int y = kMapOnScreen.top; y < kMapOnScreen.bottom; ++y)
            for (int x = kMapOnScreen.left; x < kMapOnScreen.right; ++x) {
                const POINT s = SourceOf(x, y);
                if (s.x == picture.x && s.y == picture.y && Shown(x, y) == raw) return true;
            }
        return false;
    }
    static DWORD Stored(COLORREF c) {
        // The colour as the 16-bit surfaces keep it: 5, 6 and 5 bits of red, green and blue.
        const DWORD r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    }
    static int Count(const char* line) {
        const auto& t = host::TraceLines();
        return static_cast<int>(std::count(t.begin(), t.end(), std::string(line)));
    }
};

}  // namespace

TEST_F(MiniMapFrame, TheLocalUnitRevealsOnceAWindowAndTheRefreshShowsWhatItSaw) {
    UntilRefresh();
    host::ClearTrace();
    std::vector<DWORD> ticks;
    const DWORD from = g_halfSecondCount;
    while (!(g_halfSecondCount != from && g_halfSecondCount % 4 == 0)) {
        const size_t before = host::TraceLines().size();
        ASSERT_TRUE(GameLoopTurn());
        const auto& t = host::TraceLines();
        for (size_t i = before; i < t.size(); ++i)
            if (t[i] == "QMiniMapMan::Reveal(0, 20, 100, 200)") ticks.push_back(g_halfSecondCount % 4);
    }
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0], local->poolIndex % 3u);

    // The window is kept for the objects and a new one begun.
    EXPECT_EQ(std::count(g_visionMap, g_visionMap + kCells, 0), kCells);
    int wrong = 0;
    for (int z = 0; z < kVisionMapSize; ++z)
        for (int x = 0; x < kVisionMapSize; ++x) {
            const bool seen = x >= 80 && x < 124 && z >= 180 && z <= 220;
            wrong += g_visionCopy[z * kVisionMapSize + x] != (seen ? 1 : 0);
        }
    EXPECT_EQ(wrong, 0);

    // On the screen: the ground of the square, the local unit's and the near enemy's dots, and
    // neither the far enemy nor player 4's unit.
    const POINT own = DotOf(100, 200), near = DotOf(110, 205), far = DotOf(300, 300), neutral = DotOf(95, 200);
    const auto [ground, all] = GroundShown(CopiedBy(100, 200), {own, near, neutral});
    EXPECT_GT(all, 60);
    EXPECT_EQ(ground, all);
    EXPECT_TRUE(ShowsAt(own, Stored(miniMapMan.playerColour[0])));
    EXPECT_TRUE(ShowsAt(near, Stored(miniMapMan.playerColour[1])));
    EXPECT_TRUE(ShowsAt(neutral, Ground(neutral)));
    EXPECT_FALSE(ShowsAt(far, Stored(miniMapMan.playerColour[1])));
    // Elsewhere the backdrop shows through the keyed black: lit, and not the ground.
    for (POINT s : {POINT{542, 380}, POINT{620, 460}, POINT{600, 370}}) {
        EXPECT_NE(Shown(s.x, s.y), 0) << s.x << ", " << s.y;
        EXPECT_NE(Shown(s.x, s.y), Ground(SourceOf(s.x, s.y))) << s.x << ", " << s.y;
    }
    // The view cone is drawn over the blit: its apex is yellow.
    const POINT apex = miniMapMan.WorldToMinimap(g_cam.vPosition);
    EXPECT_EQ(Shown(miniMapMan.left + apex.x, miniMapMan.top + apex.y), Stored(0x00C8C8));
    // For a person to look at: the minimap in the corner, the low resources on the strip.
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    EXPECT_TRUE(host::null::Current()->WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/minimap_frame.png"));
}

TEST_F(MiniMapFrame, TheWindowMovesWithTheUnitWhileTheExploredMapKeepsBoth) {
    UntilRefresh();
    UntilRefresh();
    local->SetPosition({300, 0, 100}, 1);
    UntilRefresh();  // the window of the move may still see both places
    UntilRefresh();
    EXPECT_EQ(g_visionCopy[100 * kVisionMapSize + 300], 1);
    EXPECT_EQ(g_visionCopy[200 * kVisionMapSize + 100], 0);
    EXPECT_EQ(g_exploredMap[100 * kVisionMapSize + 300], 1);
    EXPECT_EQ(g_exploredMap[200 * kVisionMapSize + 100], 1);
    const std::vector<POINT> dots = {DotOf(300, 100)};
    const auto [lit, all] = GroundShown(CopiedBy(300, 100), dots);
    EXPECT_EQ(lit, all);
    const auto [old, oldAll] = GroundShown(CopiedBy(100, 200), {DotOf(100, 200), DotOf(110, 205), DotOf(95, 200)});
    EXPECT_GT(oldAll, 60);
    EXPECT_EQ(old, 0);
}

TEST_F(MiniMapFrame, WithTheCommandCentreOpenTheWindowStillTurnsEveryTwoSecondsWithoutObjects) {
    UntilRefresh();
    batchMapMan.open = 1;
    g_visionMap[5] = 7;
    host::ClearTrace();
    UntilRefresh();
    EXPECT_EQ(Count("QMiniMapMan::DrawObjects()"), 0);
    EXPECT_GE(Count("QMiniMapMan::ClearVision()"), 1);
    EXPECT_EQ(g_visionCopy[5], 7);
    EXPECT_EQ(g_visionMap[5], 0);
    host::ClearTrace();
    UntilRefresh();
    EXPECT_EQ(Count("QMiniMapMan::DrawObjects()"), 0);
    EXPECT_EQ(g_visionCopy[5], 0);
}

TEST_F(MiniMapFrame, F8HidesTheMinimapFromTheEyeAndTheMouseAndTitleModeDrawsNone) {
    UntilRefresh();
    ASSERT_GT(GroundShown(CopiedBy(100, 200), {DotOf(100, 200), DotOf(110, 205), DotOf(95, 200)}).first, 60);
    Script({{0, "keydown 0x42"}, {100, "keyup 0x42"}, {300, MoveTo(580, 420)}, {400, "down L"}});
    RunUntil(500);
    EXPECT_EQ(miniMapMan.shown, 0u);
    EXPECT_EQ(miniMapMan.HitTest(580, 420), 0);
    EXPECT_EQ(g_overPanel, 0);
    EXPECT_EQ(g_dragState, 1);  // the press went on to the world
    EXPECT_EQ(GroundShown(CopiedBy(100, 200), {DotOf(100, 200), DotOf(110, 205), DotOf(95, 200)}).first, 0);
    // Shown again, but in title mode the blit does nothing.
    miniMapMan.shown = 1;
    SurfFill(g_pBackSurf, nullptr, 0);
    g_bTitleMode = 1;
    miniMapMan.Draw();
    g_bTitleMode = 0;
    EXPECT_EQ(SurfGetPixel(g_pBackSurf, 543, 430), 0u);
    miniMapMan.Draw();
    EXPECT_NE(SurfGetPixel(g_pBackSurf, 543, 430), 0u);  // ground the unit saw
}
