// The height a spell finds under its point: the highest of the surfaces that the cell's map-def
// list holds there, or none off the map and over a cell whose list is empty.
#include <gtest/gtest.h>

#include "tests/world/terrain_world.h"
#include "units/spell.h"

TEST(GroundHeight, TheHigherOfTwoStackedSurfacesAndNoneWhereACellListsNothing) {
    TerrainWorld w;
    TerrainSource t;
    AddFlatGround(t, "land", 0, 0, 64, 64, 3, 0x0B);
    AddFlatGround(t, "bridge", 10, 10, 20, 20, 5, 0x0B);
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    g_pTerrain = terrain;
    struct Case {
        const char* what;
        D3DVECTOR point;
        int found;
        float height;
    } cases[] = {
        {"the land alone", {5.5f, 0, 5.5f}, 1, 3.0f},
        {"the bridge over the land", {15.5f, 0, 12.5f}, 1, 5.0f},
        {"the point's own height does not matter", {15.5f, 40, 12.5f}, 1, 5.0f},
        {"a cell with an empty list", {100.5f, 0, 100.5f}, 0, -1.0f},
        {"off the cells on x", {-0.5f, 0, 5.5f}, 0, -1.0f},
        {"off the cells on z", {5.5f, 0, 512.5f}, 0, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float h = -1.0f;
        EXPECT_EQ(GroundHeightAt(c.point, &h), c.found);
        EXPECT_FLOAT_EQ(h, c.height);  // untouched when nothing was found
    }
    g_pTerrain = nullptr;
    float h = -1.0f;
    EXPECT_EQ(GroundHeightAt({5.5f, 0, 5.5f}, &h), 0);
}
