// Edit mode as a person uses it, in a scripted run of the game loop (tests/shell/scripted_run.h)
// on the flat fixture ground: right clicks place a unit, a building and (with Shift held) a flat
// static of the brush under the cursor; a click selects the unit and the left arrow turns it; a
// right click with the unit selected empties the selection; in mouse-look and outside edit mode
// a right click places nothing. The picture of the placed objects goes into the build folder.
#include "tests/shell/scripted_run.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "objects/vec_math.h"
#include "shell/edit_place.h"
#include "shell/selection.h"
#include "tests/shell/game_world.h"
#include "ui/vision_map.h"
#include "world/terrain_view.h"

namespace {

struct EditPlaceRun : ScriptedRun {
    void SetUp() override {
        ScriptedRun::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NE(GameWorld::LoadTerrain(fixture::kTerrainFlat), nullptr);
        std::fill(g_visionCopy, g_visionCopy + kVisionMapSize * kVisionMapSize, 1);
        g_bTestMode = 1;
        GameWorld::PlaceCamera({32, 30, 16}, {0, -1, 0.6f});
        g_bEditPlace = 1;
        g_editBrush = {};
        g_editBrush.unitSpawn.defId = fixture::kUnitBox;
        g_editBrush.buildingSpawn.defId = fixture::kBuildingAnt;
        g_editBrush.staticSpawn.defId = fixture::kStaticBox;
        // The brush's unit walks, so it may stand on the fixture ground's land cells.
        auto* unitType = dynamic_cast<Q3DObject*>(g_kdf.LoadObject(fixture::kUnitBox, 1));
        ASSERT_NE(unitType, nullptr);
        unitType->objFlags |= OF_WALKS;
    }
    void TearDown() override {
        g_bEditPlace = 0;
        g_editBrush = {};
        ScriptedRun::TearDown();
    }
    // The events, then the loop until a little after the last of them.
    void Run(const std::vector<std::pair<int, std::string>>& lines) {
        Script(lines);
        RunUntil(lines.back().first + 100);
    }
    static D3DVECTOR Ground(LONG x, LONG y) {
        D3DVECTOR p{};
        EXPECT_EQ(g_terrainView.PickGround(x, y, &p, 0, nullptr), 1);
        return p;
    }
    template <typename T, int N>
    static T* Newest(QPool<T, N>& pool) {
        return pool.count ? &pool.objects[pool.active[pool.count - 1]] : nullptr;
    }
    static int Placed() { return g_procMan.units.count + g_procMan.buildings.count + g_procMan.statics.count; }
};

void ExpectAt(const QGameObj* o, const D3DVECTOR& p) {
    ASSERT_NE(o, nullptr);
    EXPECT_NEAR(o->vPos.x, p.x, 1e-4f);
    EXPECT_NEAR(o->vPos.z, p.z, 1e-4f);
}

}  // namespace

TEST_F(EditPlaceRun, RightClicksPlaceTheBrushAndTheLeftArrowTurnsTheSelectedUnit) {
    for (int f = 0; f < 4; ++f) ASSERT_TRUE(GameLoopTurn());
    const POINT a = {220, 300}, b = {420, 300}, c = {320, 200}, d = {500, 380};

    g_editBrush.kind = KIND_UNIT;
    Run({{100, MoveTo(a.x, a.y)}, {140, "click R"}});
    ASSERT_EQ(g_procMan.units.count, 1);
    QUnit* unit = Newest(g_procMan.units);
    ExpectAt(unit, Ground(a.x, a.y));

    g_editBrush.kind = KIND_BUILDING;
    Run({{100, MoveTo(b.x, b.y)}, {140, "click R"}});
    ASSERT_EQ(g_procMan.buildings.count, 1);
    QBuilding* building = Newest(g_procMan.buildings);
    ExpectAt(building, Ground(b.x, b.y));
    EXPECT_EQ(building->instFlags & OBJ_OCCUPANCY_MARKED, OBJ_OCCUPANCY_MARKED);

    // With the left Shift held the static lies flat.
    g_editBrush.kind = KIND_STATIC;
    Run({{100, "keydown 0x2A"}, {140, MoveTo(c.x, c.y)}, {180, "click R"}, {260, "keyup 0x2A"}});
    ASSERT_EQ(g_procMan.statics.count, 1);
    QStatic* flat = Newest(g_procMan.statics);
    ExpectAt(flat, Ground(c.x, c.y));
    EXPECT_EQ(flat->instFlags & (OBJ_FLAT_STATIC | OBJ_OCCUPANCY_MARKED), OBJ_FLAT_STATIC);
    EXPECT_EQ(flat->iPlayer, 4);

    // A click on the unit selects it; the left arrow held for half a second turns it by an
    // eighth of a turn (within a frame of 1/64 s), and the camera stays.
    const POINT u = OnScreen(unit);
    ASSERT_GE(u.x, 0) << "the unit is not drawn";
    Run({{100, MoveTo(u.x, u.y)}, {140, "click L"}});
    ASSERT_EQ(g_nSelected, 1);
    ASSERT_EQ(g_selection[0], unit);
    const D3DVECTOR before = unit->vF, camera = g_cam.vPosition;
    Run({{100, "keydown 0xCB"}, {600, "keyup 0xCB"}});
    const float turned = std::acos(std::clamp(VecDot(&before, &unit->vF), -1.0f, 1.0f));
    EXPECT_NEAR(turned, 0.5f * 1.5707964f, 1.5707964f / 64 + 1e-3f);
    EXPECT_NEAR(unit->vF.y, 0.0f, 1e-5f);  // about its up axis
    EXPECT_EQ(g_cam.vPosition.x, camera.x);
    EXPECT_EQ(g_cam.vPosition.z, camera.z);
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    EXPECT_TRUE(host::null::Current()->WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/edit_place.png"));
    // "EDIT ON" in red on the left at three quarters of the height.
    const WORD red = static_cast<WORD>(host::PackPixel(host::kFormat565, 255, 0, 0));
    int text = 0;
    for (int y = 350; y < 375; ++y)
        for (int x = 0; x < 60; ++x) text += Shown(x, y) == red;
    EXPECT_GT(text, 10);

    // With the unit selected a right click places nothing and empties the selection.
    const int placed = Placed();
    g_editBrush.kind = KIND_UNIT;
    Run({{100, MoveTo(d.x, d.y)}, {140, "click R"}});
    EXPECT_EQ(g_nSelected, 0);
    EXPECT_EQ(Placed(), placed);

    // In mouse-look (Alt held) a right click places nothing; nor does one outside edit mode.
    Run({{100, "keydown 0x38"}, {200, "click R"}, {300, "keyup 0x38"}});
    EXPECT_EQ(Placed(), placed);
    g_bEditPlace = 0;
    Run({{100, MoveTo(d.x, d.y)}, {140, "click R"}});
    EXPECT_EQ(Placed(), placed);
}
