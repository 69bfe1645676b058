// The first level of the demo campaign as a player starts it on the built install tree: once its
// briefing and requisition are left, the start camera shows the player's army above the command
// panel and looks across the river toward the prisoner.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "objects/proc_man.h"
#include "shell/game_init.h"
#include "tests/fixtures/screen_input.h"
#include "tests/tools/attract_world.h"
#include "tests/world/screen_point.h"
#include "units/unit.h"

using host::testkit::Harness;

namespace {

// The command panel and the minimap cover the screen's bottom fifth.
constexpr float kPanelTop = 380.0f;

float Distance(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return std::sqrt(x * x + y * y + z * z);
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
        const scene::ScreenPoint p = scene::Project(u.vCentre);
        EXPECT_GT(p.w, 0.0f) << "unit " << i;
        EXPECT_GT(p.x, 8.0f) << "unit " << i;
        EXPECT_LT(p.x, scene::kW - 8.0f) << "unit " << i;
        EXPECT_GT(p.y, 40.0f) << "unit " << i;
        EXPECT_LT(p.y, kPanelTop) << "unit " << i;
        EXPECT_LT(Distance(u.vCentre, g_cam.vPosition), g_viewDist) << "unit " << i;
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
