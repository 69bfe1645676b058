// Statics and TIs through the level file: a mined source, a static placed flat and a unit that
// carries a TI, saved as a game in progress and as a level start, and loaded again.
#include <gtest/gtest.h>

#include "levels/level_load.h"
#include "levels/level_save.h"
#include "tests/levels/save_scene.h"
#include "units/occupancy.h"
#include "units/static_obj.h"
#include "units/ti.h"
#include "world/terrain.h"

namespace {

// Saves one scene with SaveLevel, loads it with LoadEdit and looks its objects up again in
// g_procMan by type. The scene goes through both kinds of save, told apart by the last argument of
// SaveLevel: with 0 the ore comes back with its mined amount of 5, with 1 it has the full 12. The
// objects are looked up afresh after each load, and no pointer from before the save is used.
constexpr D3DVECTOR kOreAt = {90, 0, 90};
constexpr D3DVECTOR kFlatAt = {110, 0, 90};

// Rows of 512 cells run along z and fractions are cut off, so kOreAt reads cell 90 * 512 + 90 =
// 46170.
WORD CellAt(const D3DVECTOR& p) {
    return g_pTerrain->cellFlags[static_cast<LONG>(p.z) * 512 + static_cast<LONG>(p.x)];
}

const QStatic* StaticOf(LONG type) {
    const auto& pool = g_procMan.statics;
    for (LONG i = 0; i < pool.count; ++i)
        if (pool.objects[pool.active[i]].def->id == type) return &pool.objects[pool.active[i]];
    return nullptr;
}

struct LevelStatics : ::testing::Test {
    SaveWorld w;

    void SetUp() override {
        ASSERT_TRUE(w.loaded);
        const SaveWorld::StaticsScene s = SaveWorld::Statics(kOreAt, kFlatAt);
        ASSERT_TRUE(s.ore && s.flat && s.unit && s.ti);
        // The flat static's bit is clear before the save, so finding it set afterwards shows that
        // the load sets it.
        ASSERT_EQ(CellAt(kFlatAt) & 0x08, 0);
    }
};

}  // namespace

TEST_F(LevelStatics, AGameInProgressKeepsTheMinedAmountsAndTheTIsTimer) {
    ASSERT_EQ(SaveLevel("STATICS", 1, 0), 0);
    ASSERT_EQ(SaveWorld::LoadEdit("STATICS"), 0);
    const QStatic* ore = StaticOf(fixture::kStaticOreSmall);
    const QStatic* flat = StaticOf(fixture::kStaticBox);
    ASSERT_TRUE(ore && flat);
    EXPECT_EQ(ore->amounts[2], 5);
    EXPECT_EQ(CellAt(kOreAt) & 0x08, 0x08);
    EXPECT_EQ(CellAt(kFlatAt) & 0x08, 0x08) << "the record does not carry the flat bit";
    const QUnit* unit = nullptr;
    for (LONG i = 0; i < g_procMan.units.count; ++i) {
        const QUnit& u = g_procMan.units.objects[g_procMan.units.active[i]];
        if (u.def->id == fixture::kUnitCharmed) unit = &u;
    }
    ASSERT_NE(unit, nullptr);
    const auto* ti = dynamic_cast<const QTI*>(unit->docks[0].object);
    ASSERT_NE(ti, nullptr);
    EXPECT_EQ(ti->timer, 1.0f);
    // The owner has to be the loaded unit's own address, so the link must be made anew by the
    // load.
    EXPECT_EQ(ti->owner, unit);
}

TEST_F(LevelStatics, ALevelStartLoadsWithFullAmounts) {
    ASSERT_EQ(SaveLevel("START", 1, 1), 0);
    ASSERT_EQ(SaveWorld::LoadEdit("START"), 0);
    const QStatic* ore = StaticOf(fixture::kStaticOreSmall);
    ASSERT_NE(ore, nullptr);
    EXPECT_EQ(ore->amounts[2], 12);
}
