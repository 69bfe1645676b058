// Game initialisation's player step and the camera that every frame copies into the local
// player's record; shutdown releases the five records.
#include <gtest/gtest.h>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "objects/frame.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/game_loop.h"
#include "tests/shell/game_display.h"
#include "tests/shell/game_world.h"
#include "units/player.h"

using host::testkit::Harness;

namespace {

// The comparison is exact, with no tolerance, because the record is expected to hold the camera's
// own values and not recomputed ones.
bool Same(const D3DVECTOR& a, const D3DVECTOR& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

TEST(PlayerStep, ThePlayersTakeTheSlotsAndTheLocalOneTheCamera) {
    Harness h;
    GameDisplay d(h);
    ASSERT_TRUE(d.ok);
    const DWORD ids[kPlayerCount] = {11, 12, 13, 14, 15};
    // The slot ids and the local player are set before GameInit, which builds the records from
    // them: slot 3 holds 14, so player 3 gets seat 14.
    for (int i = 0; i < kPlayerCount; ++i)
        g_sysInfo.slotIds[i] = ids[i];
    g_sysInfo.localPlayer = 1;
    // A leftover amount from before the start; GameInit has to bring it back to 0.
    g_players[0].resAmount[2] = 50;
    ASSERT_EQ(GameInit(), 1);
    // The types go by slot and not by who is local: player 1 is local here and has type 2.
    const LONG types[kPlayerCount] = {1, 2, 2, 2, 3};
    for (int i = 0; i < kPlayerCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(g_players[i].type, types[i]);
        EXPECT_EQ(g_players[i].seat, static_cast<LONG>(ids[i]));
        EXPECT_EQ(g_players[i].index, i);
        EXPECT_EQ(g_players[i].nSlavesTotal, 100);
    }
    EXPECT_EQ(g_players[0].resAmount[2], 0);
    ASSERT_EQ(g_pCurPlayer, &g_players[1]);

    GameWorld::StartClock();
    const D3DVECTOR at = {40, 12, 60};
    g_cam.SetPosition(&at);
    GameWorld::Frame(0.05);
    EXPECT_TRUE(Same(g_pCurPlayer->camT, g_cam.vPosition));
    EXPECT_TRUE(Same(g_pCurPlayer->camF, g_cam.vDir));
    EXPECT_TRUE(Same(g_pCurPlayer->camU, g_cam.vUp));
    EXPECT_TRUE(Same(g_pCurPlayer->camR, g_cam.vRight));
    EXPECT_TRUE(Same(g_players[0].camT, {1, 1, 1}));  // only the local player's record

    // Values unlike those after shutdown, so that the checks below prove GameQuit reset the
    // record: seat 9 becomes 0 and type 2 becomes 1.
    g_players[3].seat = 9;
    g_players[3].type = 2;
    GameQuit();
    EXPECT_EQ(g_players[3].seat, 0);
    EXPECT_EQ(g_players[3].type, 1);
}
