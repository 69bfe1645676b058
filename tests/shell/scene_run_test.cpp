// A scripted run of the game loop (tests/shell/scripted_run.h) on a world of flat ground with
// five own units, an enemy building and the level's objectives; the input script drags a box over
// the units, sends them to the ground, onto the building, shows the objectives and turns the
// camera in mouse-look. Two pictures are written on the way.
#include "tests/shell/scripted_run.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "levels/net_session.h"
#include "levels/objectives.h"
#include "levels/order_msg.h"
#include "objects/frame.h"
#include "shell/camera.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "tests/shell/game_world.h"
#include "ui/screens/end_screens.h"
#include "ui/vision_map.h"
#include "world/terrain_view.h"

namespace {

using Bytes = std::vector<BYTE>;
std::vector<Bytes> g_orders;

void RecordOrder(const BYTE* message, DWORD size) {
    g_orders.emplace_back(message, message + size);
}

Bytes Of(const QOrderMsg& m) {
    return Bytes(m.bytes, m.bytes + m.Size());
}

WORD Pixel565(const Rgb& c) {
    return static_cast<WORD>(host::PackPixel(host::kFormat565, c.r, c.g, c.b));
}

// The scripted run with its world and the orders it sends recorded.
struct SceneRun : ScriptedRun {
    std::vector<QUnit*> units;
    QBuilding* enemy = nullptr;

    void SetUp() override {
        ScriptedRun::SetUp();
        if (HasFatalFailure()) return;
        BuildWorld();
        netMan.recorder = RecordOrder;
        g_orders.clear();
    }
    void TearDown() override {
        netMan.recorder = nullptr;
        ScriptedRun::TearDown();
    }

    // The level in place of a loaded one: the flat ground, five own units in a row, an enemy
    // building that can be attacked, the objectives, the whole map in sight and the camera over
    // the units as the level loader leaves it.
    void BuildWorld() {
        ASSERT_NE(GameWorld::LoadTerrain(fixture::kTerrainFlat), nullptr);
        for (int k = 0; k < 5; ++k) {
            QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {24.0f + 3 * k, 0, 30});
            ASSERT_NE(u, nullptr);
            u->DropToTerrain(1);
            units.push_back(u);
        }
        enemy = GameWorld::Building(fixture::kBuildingTarget, 1, {36, 0, 40});
        ASSERT_NE(enemy, nullptr);
        enemy->DropToTerrain(1);
        ASSERT_GT(enemy->hitpoints, 0);
        std::snprintf(g_primObjectives, sizeof g_primObjectives, "Bring the five home\r\nTake the tower");
        SplitObjectiveText();
        std::fill(g_visionCopy, g_visionCopy + kVisionMapSize * kVisionMapSize, 1);
        g_bTestMode = 1;
        GameWorld::PlaceCamera({32, 30, 16}, {0, -1, 0.6f});  // within the map's limits
    }
};

}  // namespace

TEST_F(SceneRun, TheScriptSelectsMovesAttacksAndLooksAround) {
    // A few frames for the world to be seen and drawn; then where the units and the building
    // stand on the screen.
    for (int f = 0; f < 8; ++f) ASSERT_TRUE(GameLoopTurn());
    RECT box;
    ASSERT_TRUE(BoxAround(units, &box)) << "a unit is not drawn";
    const POINT target = OnScreen(enemy);
    ASSERT_GE(target.x, 0);
    const POINT ground = {200, 350};
    Script({{100, MoveTo(box.left, box.top)},
            {140, "down L"},
            {200, MoveTo((box.left + box.right) / 2, (box.top + box.bottom) / 2)},
            {260, MoveTo(box.right, box.bottom)},
            {400, "up L"},
            {600, MoveTo(ground.x, ground.y)},
            {640, "click L"},
            {800, MoveTo(target.x, target.y)},
            {1000, "click L"},
            {1100, "keydown 0x3B"},
            {1250, "keyup 0x3B"},
            {1400, "keydown 0x38"},
            {1600, "wheel 1"},
            {1700, "wheel 1"}});

    // The drag: its box in the drag pen, the interface's quads, icons and clock, and the cursor.
    RunUntil(330);
    ASSERT_EQ(g_dragState, 1);
    ASSERT_TRUE(host::null::Current()->WriteScreenshot(h.Path("drag.png")));
    const WORD pen = Pixel565({213, 158, 83});
    for (LONG x = box.left; x <= box.right - 40; x += 7) EXPECT_EQ(Shown(x, box.top), pen) << x;
    for (LONG y = box.top; y <= box.bottom; y += 3) EXPECT_EQ(Shown(box.left, y), pen) << y;
    EXPECT_NE(Shown(200, 450), Shown(500, 450));  // the panel's backdrop over the ground
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Shown(128 * i + 8, 8), Pixel565({static_cast<uint8_t>(40 * i), 100, 60})) << i;
    int clock = 0;
    for (int y = 32; y < 46; ++y)
        for (int x = 5; x < 40; ++x) clock += Shown(x, y) == 0xFFFF;
    EXPECT_GT(clock, 10);
    EXPECT_EQ(Shown(box.right - 5 + 10, box.bottom - 7 + 10), Pixel565(fixture::kCursorColours[0]));

    // The box selects the five units.
    RunUntil(500);
    ASSERT_EQ(g_nSelected, 5);
    for (QUnit* u : units) EXPECT_NE(std::find(g_selection, g_selection + 5, u), g_selection + 5);
    const std::vector<QGameObj*> selected(g_selection, g_selection + 5);

    // The ground click: five moves into the formation around the picked point.
    RunUntil(620);
    D3DVECTOR p;
    ASSERT_EQ(g_terrainView.PickGround(ground.x, ground.y, &p, 0, nullptr), 1);
    RunUntil(700);
    ASSERT_EQ(g_orders.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        const D3DVECTOR& o = g_moveOffsets[k];
        EXPECT_EQ(g_orders[k], Of(MoveOrder(selected[k]->poolIndex, {p.x + 3 * o.x, p.y + 3 * o.y, p.z + 3 * o.z}, 0)))
            << k;
    }
    g_orders.clear();

    // Over the building: the attack, its highlight and the attack cursor.
    RunUntil(950);
    EXPECT_EQ(g_cursorAction, 1);
    EXPECT_EQ(g_pHover, enemy);
    EXPECT_NE(enemy->oFlags & OF_HIGHLIGHTED, 0u);
    EXPECT_EQ(Shown(target.x - 5 + 10, target.y - 7 + 10), Pixel565(fixture::kCursorColours[1]));
    RunUntil(1050);
    ASSERT_EQ(g_orders.size(), 5u);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(g_orders[k], Of(AttackOrder(selected[k]->poolIndex, 12, enemy->poolIndex, 13, 1))) << k;

    // F1 shows the objectives; Alt starts mouse-look and the wheel tilts the camera.
    RunUntil(1350);
    EXPECT_EQ(g_bShowObjectives, 1u);
    RunUntil(1550);
    EXPECT_EQ(g_bMouseLook, 1u);
    const D3DVECTOR before = g_cam.vDir;
    ShowMessageBottom("All five are on their way", 5.0f);
    RunUntil(1800);
    EXPECT_EQ(g_bMouseLook, 1u);
    EXPECT_GT(std::fabs(g_cam.vDir.y - before.y), 0.05f);
    // The cursor at the centre moves nothing.
    EXPECT_EQ(g_cam.vPosition.x, 32.0f);
    EXPECT_EQ(g_cam.vPosition.y, 30.0f);
    EXPECT_EQ(g_cam.vPosition.z, 16.0f);

    // The end: the crosshair, the objectives and the status line.
    ASSERT_TRUE(host::null::Current()->WriteScreenshot(h.Path("end.png")));
    const WORD yellow = Pixel565({255, 255, 0});
    for (int x = 317; x <= 323; ++x) EXPECT_EQ(Shown(x, 240), yellow) << x;
    for (int y = 237; y <= 243; ++y) EXPECT_EQ(Shown(320, y), yellow) << y;
    const auto count = [](RECT r, WORD colour) {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) n += Shown(x, y) == colour;
        return n;
    };
    EXPECT_GT(count({210, 88, 330, 104}, Pixel565({0xC8, 0xC8, 0x64})), 10);   // "Primary Objectives"
    EXPECT_GT(count({210, 98, 400, 124}, Pixel565({0xC8, 0xC8, 0xC8})), 10);   // its lines
    EXPECT_GT(count({150, 390, 490, 412}, Pixel565({0xF5, 0xEB, 0xC8})), 10);  // the bottom line
}
