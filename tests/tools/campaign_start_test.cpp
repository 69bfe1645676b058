// The demo campaign's levels as a player starts them on the built install tree: once a level's
// briefing and requisition are left, the start camera shows the player's army (and on the second
// level its base) above the command panel; on the first it looks across the river toward the
// prisoner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "objects/proc_man.h"
#include "shell/game_init.h"
#include "tests/fixtures/screen_input.h"
#include "tests/tools/attract_world.h"
#include "tests/world/screen_point.h"
#include "units/building.h"
#include "units/unit.h"

using host::testkit::Harness;

namespace {

// The command panel and the minimap cover the screen's bottom fifth.
constexpr float kPanelTop = 380.0f;

float Distance(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
}

// The object stands in view, inside the screen's sides and between the top line and the panel.
void ExpectInView(const D3DVECTOR& at, const char* what, LONG i) {
    const scene::ScreenPoint p = scene::Project(at);
    EXPECT_GT(p.w, 0.0f) << what << " " << i;
    EXPECT_GT(p.x, 8.0f) << what << " " << i;
    EXPECT_LT(p.x, scene::kW - 8.0f) << what << " " << i;
    EXPECT_GT(p.y, 40.0f) << what << " " << i;
    EXPECT_LT(p.y, kPanelTop) << what << " " << i;
    EXPECT_LT(Distance(at, g_cam.vPosition), g_viewDist) << what << " " << i;
}

}  // namespace

TEST(CampaignStart, TheFirstLevelsCameraShowsThePlayersArmyAndLooksTowardThePrisoner) {
    Harness h;
    ScriptEscapes(h, 30000);  // leaves the briefing and the requisition
    AttractWorld w(h, MURROX_INSTALL_TREE, 640, 480, "DCAMP100");
    ASSERT_TRUE(w.Running());
    BuildViewMatrices();
    int army = 0;
    const QUnit* prisoner = nullptr;
    for (LONG i = 0; i < g_procMan.units.count; ++i) {
        const QUnit& u = g_procMan.units.objects[g_procMan.units.active[i]];
        if (u.iPlayer == 3) prisoner = &u;
        if (u.iPlayer != 0) continue;
        ++army;
        ExpectInView(u.vCentre, "unit", i);
    }
    EXPECT_EQ(army, 7);
    ASSERT_NE(prisoner, nullptr);
    // The prisoner lies ahead, beyond the army and above it on the screen, straight up the view.
    const scene::ScreenPoint p = scene::Project(prisoner->vCentre);
    EXPECT_GT(p.w, 0.0f);
    EXPECT_GT(p.x, scene::kW * 0.25f);
    EXPECT_LT(p.x, scene::kW * 0.75f);
    EXPECT_LT(p.y, 100.0f);
}

// The second level opens on the player's base on the west bank: the Cloning Plant, the two
// Constructors and the band stand in the picture, none of them under the camera.
TEST(CampaignStart, TheSecondLevelsCameraShowsThePlayersBase) {
    Harness h;
    ScriptEscapes(h, 30000);
    AttractWorld w(h, MURROX_INSTALL_TREE, 640, 480, "DCAMP200");
    ASSERT_TRUE(w.Running());
    BuildViewMatrices();
    int army = 0, base = 0;
    for (LONG i = 0; i < g_procMan.units.count; ++i) {
        const QUnit& u = g_procMan.units.objects[g_procMan.units.active[i]];
        if (u.iPlayer != 0) continue;
        ++army;
        ExpectInView(u.vCentre, "unit", i);
    }
    // The Cloning Plant is the level's first building; the Mine behind it may lie off the edge.
    for (LONG i = 0; i < g_procMan.buildings.count; ++i) {
        const QBuilding& b = g_procMan.buildings.objects[g_procMan.buildings.active[i]];
        if (b.iPlayer != 0) continue;
        if (base++ == 0) ExpectInView(b.vCentre, "building", i);
    }
    EXPECT_EQ(army, 7);
    EXPECT_EQ(base, 2);
}
