// The minimap's set-up, its conversions between the world and its pixels, and what a reveal marks
// in the vision maps and copies into the working picture.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "objects/archive.h"
#include "platform/sysinfo.h"
#include "tests/ui/minimap_world.h"

namespace {

using MiniMap = MiniMapWorld;

// The same fixture started at 1024 x 768, because the minimap takes its scale and place from the
// screen's size.
struct MiniMapLarge : MiniMapWorld {
    MiniMapLarge() : MiniMapWorld(DisplayOptions{1024, 768, 16, true, true}) {}
};

}  // namespace

// The picture is 96 pixels square before scaling, so at 1.25 it takes 120 and its corner lies at
// 640 - 120 = 520 and 480 - 120 = 360. The right and bottom edges are inclusive, hence 639 and
// 479.
TEST_F(MiniMap, InitPlacesItInTheCornerWithItsPicturesTablesAndPen) {
    EXPECT_EQ(miniMapMan.shown, 1u);
    EXPECT_EQ(miniMapMan.scale, 1.25f);
    EXPECT_EQ(miniMapMan.left, 520);
    EXPECT_EQ(miniMapMan.top, 360);
    EXPECT_EQ(miniMapMan.rectLeft, 520);
    EXPECT_EQ(miniMapMan.rectTop, 360);
    EXPECT_EQ(miniMapMan.rectRight, 639);
    EXPECT_EQ(miniMapMan.rectBottom, 479);
    ASSERT_NE(miniMapMan.mapPicture, nullptr);
    ASSERT_NE(miniMapMan.displayPicture, nullptr);
    EXPECT_STREQ(miniMapMan.mapPicture->name, "BMPSysMiniMap");
    EXPECT_STREQ(miniMapMan.displayPicture->name, "BMPSysMiniMapBack");
    ASSERT_NE(miniMapMan.pen, nullptr);
    EXPECT_NE(miniMapMan.pen->GetSafeHandle(), nullptr);
    const COLORREF colours[5] = {0x003399B2, 0x004C4CB2, 0x00994C4C, 0x0066994C, 0x004C4C4C};
    // Each player's bit, 1 << p, is repeated in the four bytes of a DWORD, one byte for a map
    // cell, so four neighbouring cells can be marked at once.
    const DWORD bits[5] = {0x01010101, 0x02020202, 0x04040404, 0x08080808, 0x10101010};
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(miniMapMan.playerColour[p], colours[p]) << p;
        EXPECT_EQ(miniMapMan.playerBits[p], bits[p]) << p;
    }
}

TEST_F(MiniMapLarge, AtTheLargerScreenTheScaleAndThePlaceFollowItsHeight) {
    EXPECT_EQ(miniMapMan.scale, 2.0f);
    EXPECT_EQ(miniMapMan.left, 832);
    EXPECT_EQ(miniMapMan.top, 576);
    EXPECT_EQ(miniMapMan.rectRight, 1023);
    EXPECT_EQ(miniMapMan.rectBottom, 767);
}

TEST_F(MiniMap, ReleaseGivesThePicturesBackAndInitAgainTakesThemAsBefore) {
    QBitmap* work = miniMapMan.mapPicture;
    QBitmap* shown = miniMapMan.displayPicture;
    const DWORD uses[2] = {work->useCount, shown->useCount};
    miniMapMan.Release();
    EXPECT_EQ(miniMapMan.mapPicture, nullptr);
    EXPECT_EQ(miniMapMan.displayPicture, nullptr);
    EXPECT_EQ(miniMapMan.pen, nullptr);
    EXPECT_EQ(work->useCount, uses[0] - 1);
    ASSERT_EQ(miniMapMan.Init(), 1);
    EXPECT_EQ(miniMapMan.mapPicture, work);
    EXPECT_EQ(work->useCount, uses[0]);
    EXPECT_EQ(shown->useCount, uses[1]);
    // Without its pen it fails, keeping what it made for Release.
    miniMapMan.Release();
    // The pictures are taken before the pen is made, so a failed Init still holds their uses;
    // Release must follow it, or the counts stay one too high.
    host::ArmFault("CreatePen");
    EXPECT_EQ(miniMapMan.Init(), 0);
    host::DisarmFaults();
    EXPECT_EQ(miniMapMan.mapPicture, work);
    miniMapMan.Release();
    EXPECT_EQ(work->useCount, uses[0] - 1);
    ASSERT_EQ(miniMapMan.Init(), 1);
}

TEST_F(MiniMap, TheConversionsMapTheWorldOntoTheMapAreaAndBackToAPixel) {
    struct ToMap {
        D3DVECTOR world;
        POINT pixel;
    };
    // The map area is 90 unscaled pixels inside a border of 3, so here it starts at 3.75 and spans
    // 112.5. World x 512 gives 116.25, cut to 116. World z grows upwards on the map, so z 0 is at
    // the bottom, at 116 too.
    for (const ToMap& c : {ToMap{{0, 0, 0}, {3, 116}}, ToMap{{512, 0, 512}, {116, 3}}, ToMap{{256, 0, 256}, {60, 60}}}) {
        const POINT p = miniMapMan.WorldToMinimap(c.world);
        EXPECT_EQ(p.x, c.pixel.x) << c.world.x;
        EXPECT_EQ(p.y, c.pixel.y) << c.world.x;
    }
    struct ToWorld {
        float mx, my;
        D3DVECTOR world;
    };
    // This conversion takes an offset from the map area's corner, without the border: 60 * 512 /
    // 112.5 = 273.0667 for x, and 512 less that, 238.9333, for z.
    for (const ToWorld& c : {ToWorld{0, 0, {0, 0, 512}}, ToWorld{60, 60, {273.0667f, 0, 238.9333f}},
                             ToWorld{112, 112, {509.7245f, 0, 2.2756f}}}) {
        const D3DVECTOR p = miniMapMan.MinimapToWorld(c.mx, c.my);
        EXPECT_NEAR(p.x, c.world.x, 0.001) << c.mx;
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_NEAR(p.z, c.world.z, 0.001) << c.mx;
    }
    // The clicks' conversion from the screen measures from the map area's corner, and is the
    // inverse of WorldToMinimap to the pixel.
    struct FromScreen {
        POINT screen;
        D3DVECTOR world;
    };
    // Screen x 524 is 4 pixels into the minimap and 0.25 past the border's 3.75, and 0.25 * 512 /
    // 112.5 = 1.1378.
    for (const FromScreen& c : {FromScreen{{524, 364}, {1.1378f, 0, 510.8622f}}, FromScreen{{580, 420}, {256, 0, 256}},
                                FromScreen{{636, 476}, {510.8622f, 0, 1.1378f}}}) {
        D3DVECTOR p{};
        ASSERT_EQ(miniMapMan.ScreenToWorld(c.screen.x, c.screen.y, &p), 1) << c.screen.x;
        EXPECT_NEAR(p.x, c.world.x, 0.001) << c.screen.x;
        EXPECT_NEAR(p.z, c.world.z, 0.001) << c.screen.x;
        const POINT back = miniMapMan.WorldToMinimap(p);
        EXPECT_EQ(back.x + miniMapMan.left, c.screen.x);
        EXPECT_EQ(back.y + miniMapMan.top, c.screen.y);
    }
    D3DVECTOR untouched = {7, 7, 7};
    // Each point is on the border, a pixel off one side of the map area: 523 is 3 pixels in, short
    // of 3.75, and 637 is 117, past 116.25. The output must then stay unwritten.
    for (POINT off : {POINT{523, 400}, POINT{637, 400}, POINT{580, 363}, POINT{580, 477}}) {
        EXPECT_EQ(miniMapMan.ScreenToWorld(off.x, off.y, &untouched), 0) << off.x << ", " << off.y;
        EXPECT_EQ(untouched.x, 7.0f);
    }
}

TEST_F(MiniMap, ARevealMarksTheSquareFourCellsAtATimeInBothMapsWithThePlayersBit) {
    struct Case {
        const char* what;
        int player, radius, x, z;
        int x0, x1, z0, z1;  // the cells that gain the bit (none when x1 < x0)
    };
    // Columns are marked in steps of four from the square's left edge, so the right end can pass
    // the radius: radius 5, taken as 4, about x 100 starts steps at 96, 100 and 104 and ends at
    // 107, while the rows stop at 204. In the last case the radius is taken as INT_MAX - 1, so the
    // columns start at 1.
    const Case cases[] = {
        {"an odd radius acts as the even one below", 2, 5, 100, 200, 96, 107, 196, 204},
        {"radius 0: the cell and three to its right", 0, 0, 10, 10, 10, 13, 10, 10},
        {"the span stops at the last column", 0, 4, 509, 300, 505, 511, 296, 304},
        {"the square is clamped at the first rows and columns", 1, 6, 2, 2, 0, 11, 0, 8},
        {"a player beyond the five marks nothing", 5, 10, 100, 100, 1, 0, 0, 0},
        {"nor a negative player", -1, 10, 100, 100, 1, 0, 0, 0},
        {"a negative radius marks nothing", 0, -4, 100, 100, 1, 0, 0, 0},
        {"the largest radius covers the map without overflow", 3, INT_MAX, 256, 256, 0, 511, 0, 511},
        {"and one about a centre far outside", 0, INT_MAX, INT_MAX, INT_MIN, 1, 511, 0, 0},
    };
    for (const Case& c : cases) {
        Fresh();
        // Bits already there stay.
        g_visionMap[c.z0 * kVisionMapSize + c.x0] = 0x10;
        // 0x10 is player 4's bit, which no case here reveals, so losing it would show that Reveal
        // overwrote the cell instead of adding to it.
        g_exploredMap[c.z0 * kVisionMapSize + c.x0] = 0x10;
        miniMapMan.Reveal(c.player, c.radius, c.x, c.z);
        const BYTE bit = c.player >= 0 && c.player < 5 ? static_cast<BYTE>(1u << c.player) : 0;
        auto expect = [&](int x, int z) {
            BYTE v = x >= c.x0 && x <= c.x1 && z >= c.z0 && z <= c.z1 ? bit : 0;
            if (x == c.x0 && z == c.z0) v |= 0x10;
            return v;
        };
        EXPECT_EQ(Wrong(g_visionMap, expect), 0) << c.what;
        EXPECT_EQ(Wrong(g_exploredMap, expect), 0) << c.what;
    }
}

TEST_F(MiniMap, ARevealCopiesTheSquaresGroundFromTheTerrainsMapPictureWithoutItsKey) {
    // A black pixel in the source would be left out by a keyed copy.
    RECT dark = {16, 52, 17, 53};
    // Source pixel (16, 52) lands at (19, 55) of the working picture, 3 further each way for the
    // border, inside the square revealed below.
    SurfFill(g_pTerrain->mapBitmap->surface, &dark, 0);
    RECT area = {3, 3, 93, 93};
    // On the black area that Fresh leaves, a skipped black pixel would look just like a copied
    // one, so the ground is made white first.
    SurfFill(miniMapMan.mapPicture->surface, &area, 0xFFFFFF);
    const DWORD white = Work(3, 3);
    miniMapMan.Reveal(0, 20, 100, 200);
    int wrong = 0;
    for (int y = 3; y < 93; ++y)
        for (int x = 3; x < 93; ++x) {
            // Columns 80 to 120 times 90 / 512 are about 14 to 21, and rows 180 to 220, counted
            // from the top, about 51 to 58; the border adds 3 to each.
            const bool copied = x >= 17 && x < 24 && y >= 54 && y < 62;
            const DWORD want = copied ? MapPicture(x - 3, y - 3) : white;
            wrong += Work(x, y) != want;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Work(19, 55), 0u);  // the black pixel was copied
    // The border stays.
    EXPECT_EQ(Work(1, 1), Work(94, 94));
    EXPECT_NE(Work(1, 1), 0u);
}

TEST_F(MiniMap, WithoutAMapPictureARevealMarksTheMapsAndCopiesNothing) {
    QBitmap* picture = g_pTerrain->mapBitmap;
    // Counts the map area's pixels that are not black; zero means nothing was copied, since SetUp
    // left the area black.
    auto unchanged = [] {
        int lit = 0;
        for (int y = 0; y < 96; ++y)
            for (int x = 3; x < 93; ++x)
                lit += y >= 3 && y < 93 && Work(x, y) != 0;
        return lit;
    };
    g_pTerrain->mapBitmap = nullptr;
    miniMapMan.Reveal(0, 20, 100, 200);
    EXPECT_EQ(g_visionMap[200 * kVisionMapSize + 100], 1);
    EXPECT_EQ(unchanged(), 0);
    // Put back first, so that the second half lacks the terrain alone. Its centre lies outside the
    // first square, so the bit found there comes from the second call.
    g_pTerrain->mapBitmap = picture;
    QTerrain* current = g_pTerrain;
    g_pTerrain = nullptr;
    miniMapMan.Reveal(0, 20, 300, 300);
    EXPECT_EQ(g_exploredMap[300 * kVisionMapSize + 300], 1);
    EXPECT_EQ(unchanged(), 0);
    g_pTerrain = current;
}

TEST_F(MiniMap, ASmallMapPictureIsCopiedOnlyAsFarAsItReaches) {
    QBitmap* picture = g_pTerrain->mapBitmap;
    auto* small = dynamic_cast<QBitmap*>(g_kdf.LoadObject(fixture::kSmallMapPicture, 1));
    ASSERT_NE(small, nullptr);
    ASSERT_EQ(small->width, 40);
    g_pTerrain->mapBitmap = small;
    miniMapMan.RevealAll();
    int wrong = 0;
    for (int y = 3; y < 93; ++y)
        for (int x = 3; x < 93; ++x) {
            // The picture's 40 pixels fill 3 to 42 of the working picture; beyond them the black
            // left by SetUp must stay.
            const bool inside = x < 43 && y < 43;
            wrong += Work(x, y) != (inside ? Rgb(small->surface, x - 3, y - 3) : 0u);
        }
    EXPECT_EQ(wrong, 0);
    g_pTerrain->mapBitmap = picture;
}

TEST_F(MiniMap, RevealAllShowsTheWholeMapToTheLocalSide) {
    g_sysInfo.localPlayer = 1;
    // Another player's explored bit goes in first: 0x06 afterwards shows the local player's 0x02
    // added to the 0x04.
    std::fill(g_exploredMap, g_exploredMap + kCells, BYTE{0x04});
    miniMapMan.RevealAll();
    EXPECT_EQ(Wrong(g_visionMap, [](int, int) { return BYTE{0x02}; }), 0);
    EXPECT_EQ(Wrong(g_exploredMap, [](int, int) { return BYTE{0x06}; }), 0);
    g_sysInfo.localPlayer = 0;
    int wrong = 0;
    for (int y = 3; y < 93; ++y)
        for (int x = 3; x < 93; ++x)
            wrong += Work(x, y) != MapPicture(x - 3, y - 3);
    EXPECT_EQ(wrong, 0);
}

TEST_F(MiniMap, ClearVisionEmptiesTheWindowAndBlacksTheMapUnlessTheWorldIsPaused) {
    const DWORD border = Work(1, 1);
    miniMapMan.RevealAll();
    // While paused the call must leave both the maps and the picture alone, so cell 1000 keeps
    // player 0's bit. Fresh clears the picture through the same call and so needs an unpaused
    // world too.
    g_procMan.SetPaused(1);
    miniMapMan.ClearVision();
    EXPECT_EQ(g_visionMap[1000], 1);
    EXPECT_NE(Work(50, 50), 0u);
    g_procMan.SetPaused(0);
    miniMapMan.ClearVision();
    EXPECT_EQ(Wrong(g_visionMap, [](int, int) { return BYTE{0}; }), 0);
    EXPECT_EQ(Wrong(g_exploredMap, [](int, int) { return BYTE{1}; }), 0);
    int lit = 0;
    for (int y = 3; y < 93; ++y)
        for (int x = 3; x < 93; ++x)
            lit += Work(x, y) != 0;
    EXPECT_EQ(lit, 0);
    EXPECT_EQ(Work(1, 1), border);
    EXPECT_EQ(Work(94, 2), border);
}
