// What the minimap draws (the seen objects into the working picture, the view cone on the back
// buffer) and what its clicks do (the camera there, the selected units there).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/frame.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "tests/ui/minimap_world.h"

namespace {

using MiniMapDraw = MiniMapWorld;
using MiniMapClicks = MiniMapWorld;

struct MiniMapClicksLarge : MiniMapWorld {
    MiniMapClicksLarge() : MiniMapWorld(DisplayOptions{1024, 768, 16, true, true}) {}
};

// The pixel of the working picture that DrawObjects gives a world point.
POINT DotOf(float x, float z) {
    return {3 + static_cast<LONG>(x * 0.17578125f), 93 - static_cast<LONG>(z * 0.17578125f)};
}

void See(float x, float z) {
    g_visionMap[static_cast<int>(z) * kVisionMapSize + static_cast<int>(x)] = 1;
}

QUnit* SeenUnit(BYTE player, float x, float z) {
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, player, {x, 0, z});
    if (u) u->poFlags |= PO_SEEN_LOCAL;
    See(x, z);
    return u;
}

// The moves in the order queue as (unit, destination), and the queue emptied.
struct Move {
    WORD unit;
    BYTE keepGroup;
    D3DVECTOR to;
};
std::vector<Move> QueuedMoves() {
    std::vector<Move> out;
    auto f32 = [](const BYTE* b) {
        float f;
        std::memcpy(&f, b, 4);
        return f;
    };
    for (DWORD at = 0; at + 4 <= netMan.fill;) {
        const BYTE* m = netMan.queue + at;
        const DWORD size = m[0] | m[1] << 8;
        if (m[2] == ORDER_MOVE)
            out.push_back({static_cast<WORD>(m[16] | m[17] << 8), m[18], {f32(m + 4), f32(m + 8), f32(m + 12)}});
        at += size;
    }
    netMan.fill = 0;
    return out;
}

}  // namespace

TEST_F(MiniMapDraw, SeenUnitsAreDotsInTheirOwnersColoursAndTheLocalSidesUnderAttackRed) {
    struct Case {
        const char* what;
        BYTE player;
        bool attacked;
        std::function<void(QUnit*)> arrange;
        bool drawn;
        bool red;
    };
    auto none = [](QUnit*) {};
    const Case cases[] = {
        {"a local unit", 0, false, none, true, false},
        {"an enemy unit", 1, false, none, true, false},
        {"a local unit under attack", 0, true, none, true, true},
        {"an enemy unit under attack keeps its colour", 1, true, none, true, false},
        {"a unit of player 4", 4, true, none, false, false},
        {"a unit of an owner beyond the five", 1, true, [](QUnit* u) { u->iPlayer = 7; }, false, false},
        {"an inactive unit", 0, true, [](QUnit* u) { u->oFlags |= OF_INACTIVE; }, false, false},
        {"a unit not seen by the local side", 1, true, [](QUnit* u) { u->poFlags &= ~PO_SEEN_LOCAL; }, false, false},
        {"a unit on a cell not seen", 1, true, [](QUnit*) { g_visionMap[200 * kVisionMapSize + 100] = 0; }, false,
         false},
        {"a unit off the map", 0, true, [](QUnit* u) { u->vPos.x = -3.5f; }, false, false},
    };
    const POINT dot = DotOf(100, 200);
    ASSERT_EQ(dot.x, 20);
    ASSERT_EQ(dot.y, 58);
    for (const Case& c : cases) {
        Fresh();
        QUnit* u = SeenUnit(c.player, 100, 200);
        ASSERT_NE(u, nullptr) << c.what;
        if (c.attacked) u->poFlags |= PO_UNDER_ATTACK;
        c.arrange(u);
        miniMapMan.DrawObjects();
        const COLORREF want = c.red ? 0x0000FF : miniMapMan.playerColour[c.player];
        EXPECT_EQ(Work(dot.x, dot.y), c.drawn ? Stored(want) : 0u) << c.what;
        int others = 0;
        for (int y = 3; y < 93; ++y)
            for (int x = 3; x < 93; ++x)
                others += (x != dot.x || y != dot.y) && Work(x, y) != 0;
        EXPECT_EQ(others, 0) << c.what;
        // A drawn unit loses the flag; one not drawn keeps it.
        EXPECT_EQ((u->poFlags & PO_UNDER_ATTACK) != 0, c.attacked && !c.drawn) << c.what;
        EXPECT_EQ(Display(dot.x, dot.y), 0u) << c.what;  // the shown picture waits for the refresh
        u->iPlayer = c.player;
        u->Release(1);
    }
}

TEST_F(MiniMapDraw, ACarriedUnitIsNotDrawnAndBuildingsAreSquaresWithOneAnnouncement) {
    QBuilding* carrier = GameWorld::Building(fixture::kBuildingAnt, 0, {300, 0, 300});
    QUnit* carried = SeenUnit(0, 100, 200);
    ASSERT_TRUE(carrier && carried);
    carried->owner = carrier;
    carried->poFlags |= PO_UNDER_ATTACK;
    // Two local buildings under attack and an enemy one; none needs the seen flag.
    QBuilding* a = GameWorld::Building(fixture::kBuildingAnt, 0, {200, 0, 100});
    QBuilding* b = GameWorld::Building(fixture::kBuildingAnt, 0, {400, 0, 450});
    QBuilding* enemy = GameWorld::Building(fixture::kBuildingAnt, 1, {60, 0, 60});
    QBuilding* neutral = GameWorld::Building(fixture::kBuildingAnt, 4, {120, 0, 60});
    ASSERT_TRUE(a && b && enemy && neutral);
    for (QBuilding* o : {a, b, enemy, neutral}) {
        o->poFlags &= ~PO_SEEN_LOCAL;
        See(o->vPos.x, o->vPos.z);
    }
    a->poFlags |= PO_UNDER_ATTACK;
    b->poFlags |= PO_UNDER_ATTACK;
    eventMan.count = 0;
    miniMapMan.DrawObjects();
    EXPECT_EQ(carried->poFlags & PO_UNDER_ATTACK, PO_UNDER_ATTACK);  // not drawn
    const POINT dot = DotOf(100, 200);
    EXPECT_EQ(Work(dot.x, dot.y), 0u);
    const DWORD red = Stored(0x0000FF);
    auto square = [](const QBuilding* o) {
        const POINT p = DotOf(o->vPos.x, o->vPos.z);
        return std::vector<DWORD>{Work(p.x, p.y), Work(p.x + 1, p.y), Work(p.x, p.y + 1), Work(p.x + 1, p.y + 1)};
    };
    EXPECT_EQ(square(a), std::vector<DWORD>(4, red));
    EXPECT_EQ(square(b), std::vector<DWORD>(4, red));
    EXPECT_EQ(square(enemy), std::vector<DWORD>(4, Stored(miniMapMan.playerColour[1])));
    EXPECT_EQ(square(neutral), std::vector<DWORD>(4, 0u));
    const POINT pa = DotOf(a->vPos.x, a->vPos.z);
    EXPECT_EQ(Work(pa.x + 2, pa.y), 0u);
    EXPECT_EQ(Work(pa.x, pa.y + 2), 0u);
    EXPECT_EQ(a->poFlags & PO_UNDER_ATTACK, 0u);
    EXPECT_EQ(b->poFlags & PO_UNDER_ATTACK, 0u);
    ASSERT_EQ(eventMan.count, 1);
    EXPECT_STREQ(eventMan.events[0].text, "Buildings Under Attack");
    EXPECT_EQ(eventMan.events[0].kind, 1u);
    EXPECT_EQ(eventMan.events[0].pos.x, a->vPos.x);
    EXPECT_EQ(eventMan.events[0].pos.z, a->vPos.z);
    // The refresh's copy brings the picture onto the shown one.
    RefreshMiniMap(false);
    EXPECT_EQ(Display(pa.x, pa.y), red);
    EXPECT_EQ(Work(pa.x, pa.y), 0u);  // and a fresh window
    carried->owner = nullptr;
    eventMan.count = 0;
}

TEST_F(MiniMapDraw, TheViewConeJoinsTheCamerasTwoFarCornersThroughItsPosition) {
    const float fov = g_fov, dist = g_viewDist;
    g_cam.vPosition = {256, 10, 256};
    g_cam.vDir = {0, 0, 1};
    g_cam.vUp = {0, 1, 0};
    g_cam.vRight = {1, 0, 0};
    g_fov = 45;
    g_viewDist = 100;
    SurfFill(g_pBackSurf, nullptr, 0);
    HDC dc = nullptr;
    ASSERT_EQ(g_pBackSurf->GetDC(&dc), DD_OK);
    miniMapMan.DrawOverlay(dc);
    g_pBackSurf->ReleaseDC(dc);
    const DWORD yellow = Screen(580, 420);  // the apex
    EXPECT_EQ(yellow, 0xC8C800u & 0xF8FCF8u);
    // The two lines run from the far corners to the apex; a line's last pixel is not drawn, so
    // each corner is drawn or the pixel below it toward the apex is.
    for (POINT corner : {POINT{588, 399}, POINT{571, 399}})
        EXPECT_TRUE(Screen(corner.x, corner.y) == yellow || Screen(corner.x, corner.y + 1) == yellow) << corner.x;
    EXPECT_TRUE(Screen(588, 399) == yellow || Screen(571, 399) == yellow);
    for (POINT p : {POINT{584, 409}, POINT{575, 409}, POINT{580, 419}})
        EXPECT_EQ(Screen(p.x, p.y), yellow) << p.x << ", " << p.y;
    for (int x = 520; x < 640; ++x)
        EXPECT_NE(Screen(x, 398), yellow) << x;  // nothing beyond the corners
    int drawn = 0;
    for (int y = 360; y < 480; ++y)
        for (int x = 520; x < 640; ++x)
            drawn += Screen(x, y) == yellow;
    EXPECT_GT(drawn, 40);
    EXPECT_LT(drawn, 60);
    // Hidden, or in title mode, it draws nothing.
    for (DWORD* off : {&miniMapMan.shown, &g_bTitleMode}) {
        const DWORD kept = *off;
        *off = off == &g_bTitleMode ? 1 : 0;
        SurfFill(g_pBackSurf, nullptr, 0);
        ASSERT_EQ(g_pBackSurf->GetDC(&dc), DD_OK);
        miniMapMan.DrawOverlay(dc);
        g_pBackSurf->ReleaseDC(dc);
        EXPECT_NE(Screen(580, 420), yellow);
        *off = kept;
    }
    g_fov = fov;
    g_viewDist = dist;
}

TEST_F(MiniMapClicks, ALeftClickOnTheMapAreaTakesTheCameraAndTheCursorThere) {
    struct Case {
        POINT at;
        int taken;
    };
    // mx = x - 520 - 3.75 must lie within 0 to 112.5.
    for (Case c : {Case{{523, 400}, 0}, Case{{524, 400}, 1}, Case{{636, 400}, 1}, Case{{637, 400}, 0},
                   Case{{580, 363}, 0}, Case{{580, 364}, 1}})
        EXPECT_EQ(miniMapMan.OnLButtonDown(c.at.x, c.at.y), c.taken) << c.at.x << ", " << c.at.y;
    miniMapMan.shown = 0;
    EXPECT_EQ(miniMapMan.OnLButtonDown(580, 420), 0);
    miniMapMan.shown = 1;
    // Over ground of height 0: 5 above it, the view changed, the cursor at the click.
    g_bViewChanged = 0;
    SetCursorPos(10, 10);
    ASSERT_EQ(miniMapMan.OnLButtonDown(580, 420), 1);
    EXPECT_EQ(g_cam.vPosition.x, 256.0f);
    EXPECT_EQ(g_cam.vPosition.y, 5.0f);
    EXPECT_EQ(g_cam.vPosition.z, 256.0f);
    EXPECT_EQ(g_bViewChanged, 1u);
    POINT cursor{};
    GetCursorPos(&cursor);
    EXPECT_EQ(cursor.x, 580);
    EXPECT_EQ(cursor.y, 420);
    // The view cone's apex is drawn under the cursor.
    HDC dc = nullptr;
    SurfFill(g_pBackSurf, nullptr, 0);
    ASSERT_EQ(g_pBackSurf->GetDC(&dc), DD_OK);
    miniMapMan.DrawOverlay(dc);
    g_pBackSurf->ReleaseDC(dc);
    EXPECT_NE(Screen(580, 420), 0u);
    // Without ground there: the camera's x and z, y 0, the flag as it was.
    g_pTerrain = nullptr;
    g_bViewChanged = 0;
    ASSERT_EQ(miniMapMan.OnLButtonDown(524, 364), 1);
    EXPECT_NEAR(g_cam.vPosition.x, 1.1378f, 0.001);
    EXPECT_EQ(g_cam.vPosition.y, 0.0f);
    EXPECT_NEAR(g_cam.vPosition.z, 510.8622f, 0.001);
    EXPECT_EQ(g_bViewChanged, 0u);
    g_pTerrain = terrain;
}

TEST_F(MiniMapClicksLarge, AtTheLargerScreenTheEdgesOfTheMapAreaTakeTheClick) {
    struct Case {
        int x, taken;
    };
    // left 832, scale 2: the map area runs from 838 to 1018.
    for (Case c : {Case{837, 0}, Case{838, 1}, Case{1018, 1}, Case{1019, 0}})
        EXPECT_EQ(miniMapMan.OnLButtonDown(c.x, 700), c.taken) << c.x;
}

TEST_F(MiniMapClicks, ARightClickSendsTheSelectedLocalUnitsThereEachFurtherOneToASpotOfItsOwn) {
    g_sysInfo.commandQueueOn = 1;
    netMan.fill = 0;
    QUnit* a = GameWorld::Unit(fixture::kUnitBox, 0, {100, 0, 100});
    QUnit* enemy = GameWorld::Unit(fixture::kUnitBox, 1, {110, 0, 100});
    QBuilding* home = GameWorld::Building(fixture::kBuildingAnt, 0, {150, 0, 150});
    QUnit* b = GameWorld::Unit(fixture::kUnitBox, 0, {120, 0, 100});
    QUnit* c = GameWorld::Unit(fixture::kUnitBox, 0, {130, 0, 100});
    ASSERT_TRUE(a && enemy && home && b && c);
    // Hidden, off the map area, or with nothing selected: not taken, nothing sent.
    Select({a});
    miniMapMan.shown = 0;
    EXPECT_EQ(miniMapMan.OnRButtonDown(576, 416), 0);
    miniMapMan.shown = 1;
    EXPECT_EQ(miniMapMan.OnRButtonDown(523, 416), 0);
    g_nSelected = 0;
    EXPECT_EQ(miniMapMan.OnRButtonDown(576, 416), 0);
    EXPECT_EQ(netMan.fill, 0u);

    // A seed whose two lengths are not 0, so that both offsets have a direction.
    unsigned seed = 1;
    int draws[4];
    for (;; ++seed) {
        host::srand(seed);
        for (int& d : draws)
            d = host::rand();
        if (draws[1] % 6 != 0 && draws[3] % 6 != 0) break;
    }
    host::srand(seed);
    Select({a, enemy, home, b, c});
    ASSERT_EQ(miniMapMan.OnRButtonDown(576, 416), 1);
    const std::vector<Move> moves = QueuedMoves();
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(moves[0].unit, a->poolIndex);
    EXPECT_EQ(moves[1].unit, b->poolIndex);
    EXPECT_EQ(moves[2].unit, c->poolIndex);
    for (const Move& m : moves)
        EXPECT_EQ(m.keepGroup, 0);
    const D3DVECTOR p = moves[0].to;  // mx = my = 52.25
    EXPECT_NEAR(p.x, 237.7956f, 0.001);
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_NEAR(p.z, 274.2044f, 0.001);
    // Each offset turns from the one before (the first from +x) by the drawn angle, its length
    // the drawn whole number.
    double heading = 0;
    for (int k = 1; k <= 2; ++k) {
        const double dx = moves[k].to.x - p.x, dz = moves[k].to.z - p.z;
        EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), draws[2 * k - 1] % 6, 1e-4) << k;
        const double angle = std::atan2(dz, dx) * 180.0 / M_PI;  // the turn about +y takes +x toward +z
        const double turn = angle - heading - draws[2 * k - 2] % 360;
        EXPECT_NEAR(std::fmod(turn + 720.0 + 180.0, 360.0) - 180.0, 0.0, 0.01) << k;
        heading = angle;
    }
    g_nSelected = 0;
}
