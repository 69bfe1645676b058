// The loader's objects: every saved object back in the slot of its saved index, in the same order
// of the pools' lists, bound to the archive's shared definition, without default equipment,
// docked in its host again, with each kind's lines; and the damaged lists it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "objects/archive.h"
#include "objects/le_fields.h"
#include "tests/levels/save_scene.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/unit.h"
#include "units/weapon.h"

using V = traced::Lines;

namespace {

// Each pool's list of slots in use, in file order.
std::vector<std::vector<WORD>> InUseLists() {
    // The first count entries of a pool's active array are slot numbers, and they are copied in
    // their order. Comparing two results therefore checks which slots are used and also their
    // sequence. The lambda is generic because the nine pools have different types.
    std::vector<std::vector<WORD>> out;
    const auto add = [&](auto& pool) { out.emplace_back(pool.active, pool.active + pool.count); };
    QProcMan& m = g_procMan;
    add(m.statics);
    add(m.units);
    add(m.buildings);
    add(m.daObjs);
    add(m.weapons);
    add(m.tis);
    add(m.projectiles);
    add(m.explosions);
    add(m.spells);
    return out;
}

// Each test starts from a fresh SaveWorld whose scene is already saved as "SCENE". The pointers in
// s refer to the objects made before that save, so a test that loads must note slot numbers first
// and look the objects up again afterwards.
struct LoadObjects : ::testing::Test {
    SaveWorld w;
    SaveWorld::OneOfEachScene s;

    void SetUp() override {
        ASSERT_TRUE(w.loaded);
        // Slots out of creation order: the second unit made takes the first slot.
        QUnit* first = OrderWorld::Own({80, 0, 80});
        s = w.OneOfEach();
        OrderWorld::Own({85, 0, 80});
        // Freeing the first unit leaves a hole below the units made after it. The unit made next
        // takes that slot, so the list order no longer matches the slot order, and a loader that
        // simply handed out slots from 0 upwards would be caught.
        g_procMan.FreeUnit(first->poolIndex);
        g_procMan.freeUnit = kNoPoolIndex;
        OrderWorld::Own({82, 0, 82});
        ASSERT_EQ(SaveLevel("SCENE", 1, 0), 0);
    }
};

}  // namespace

TEST_F(LoadObjects, EveryObjectComesBackIntoItsSlotInTheOrderOfItsPoolsList) {
    // The lists and counts are taken before the load replaces the objects. No count may be 0, or
    // the comparison for that kind would hold without a single object having been loaded.
    const auto lists = InUseLists();
    const std::array<LONG, 9> counts = SaveWorld::Counts();
    for (LONG n : counts)
        ASSERT_GT(n, 0);
    const WORD turretSlot = s.turret->poolIndex, hallSlot = ArmsWorld::Host(s.turret)->poolIndex;
    QResource* sourceType = g_kdf.Slot(fixture::kStaticOreSmall).object;
    ASSERT_NE(sourceType, nullptr);
    const DWORD sourceUses = sourceType->useCount;
    host::ClearTrace();
    ASSERT_EQ(SaveWorld::LoadEdit("SCENE"), 0);
    EXPECT_EQ(InUseLists(), lists);
    EXPECT_EQ(SaveWorld::Counts(), counts);
    // One more use of the shared definition per object that names it.
    EXPECT_EQ(g_kdf.Slot(fixture::kStaticOreSmall).object, sourceType);
    EXPECT_EQ(sourceType->useCount, sourceUses + 1);
    for (LONG i = 0; i < g_procMan.units.count; ++i) {
        const QUnit& u = g_procMan.units.objects[g_procMan.units.active[i]];
        EXPECT_EQ(u.inUse, 1u);
        EXPECT_EQ(u.poolIndex, g_procMan.units.active[i]);
        // The pointer itself must be the one in the archive's slot for that id; an equal copy of
        // the definition would not do.
        EXPECT_EQ(u.definition, g_kdf.Slot(u.definition->id).object);
    }
    // The turret is docked in its tower again, and its round in the turret; the weapons are the
    // file's alone, with no equipment of the units' or buildings' own.
    QWeapon& turret = g_procMan.weapons.objects[turretSlot];
    QBuilding& hall = g_procMan.buildings.objects[hallSlot];
    // The link is checked from both ends, since the weapon's owner and the building's dock are
    // separate pointers.
    EXPECT_EQ(turret.owner, &hall);
    EXPECT_EQ(hall.docks[0].object, &turret);
    // Each comparison adds 0 or 1. counts[6] is the number of projectiles, the seventh kind in
    // file order, so every projectile of the scene has to belong to the turret.
    LONG roundsInTurret = 0;
    for (LONG i = 0; i < g_procMan.projectiles.count; ++i)
        roundsInTurret += g_procMan.projectiles.objects[g_procMan.projectiles.active[i]].owner == &turret;
    EXPECT_EQ(roundsInTurret, counts[6]);

    // The two texts differ by a space: the log has "...OK" and the loading screen "... OK". Other
    // lines are filtered out below, but order and repeats are kept, so a kind loaded twice or out
    // of turn fails the comparison.
    V expected, shown;
    for (const char* list : kObjectListNames) {
        expected.push_back(std::string("load ") + list + "...");
        expected.push_back(std::string("load ") + list + "...OK");
        shown.push_back(std::string("load ") + list + "... OK");
    }
    V lines, loading;
    for (const std::string& l : traced::LogLines())
        if (std::find(expected.begin(), expected.end(), l) != expected.end()) lines.push_back(l);
    for (const std::string& l : traced::LoadingLines())
        if (std::find(shown.begin(), shown.end(), l) != shown.end()) loading.push_back(l);
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(loading, shown);
}

namespace {

// The load codes of the lists (count, index, definition id, record), in file order.
constexpr int kListCodes[kObjectListCount][4] = {{7, 8, 9, 10},     {11, 12, 13, 14}, {15, 16, 17, 18},
                                                 {37, 38, 39, 40},  {19, 20, 21, 22}, {57, 58, 59, 60},
                                                 {23, 24, 25, 10},  {67, 68, 69, 70}, {77, 78, 79, 80}};
// Same order as kObjectListNames and kListCodes, so one list number serves all three as well as
// LevelSource::objects. Valid slots run from 0 to the size minus 1.
constexpr int kPoolSizes[kObjectListCount] = {kStaticPool, kUnitPool,       kBuildingPool,  kDAPool,    kWeaponPool,
                                              kTIPool,     kProjectilePool, kExplosionPool, kSpellPool};

// The code of a cut inside an object list's field, or -1 for a field of no list.
int ObjectFieldCode(const std::string& field) {
    // A list's count field has the bare list name, while an entry's field looks like
    // "units[2].defId". That one matches list 1 with the part "defId" and gives kListCodes[1][2],
    // which is 13; plain "units" gives 11. The "[" in the prefix keeps a name from matching a
    // longer one that begins with it.
    for (int list = 0; list < kObjectListCount; ++list) {
        const std::string name = kObjectListNames[list];
        if (field == name) return kListCodes[list][0];
        if (field.rfind(name + "[", 0) != 0) continue;
        const std::string part = field.substr(field.find("].") + 2);
        return kListCodes[list][part == "index" ? 1 : part == "defId" ? 2 : 3];
    }
    return -1;
}

// Many refused loads follow one another in the same process, so each must leave the pools fit for
// the next. ExpectRefused checks that after every failure, before it goes on to the next file.
struct BadObjects : LoadObjects {
    // The load fails with the code, logged and shown; the pools are consistent and a frame runs.
    void ExpectRefused(const std::string& bytes, int code, const std::string& what) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the remaining
        // cases still run.
        ASSERT_TRUE(w.Write("BAD", bytes));
        EXPECT_EQ(SaveWorld::LoadEdit("BAD"), code) << what;
        const std::string line = "load level...FAILED(" + std::to_string(code) + ")";
        const auto& boxes = w.h.Null().Boxes();
        ASSERT_FALSE(boxes.empty()) << what;
        EXPECT_EQ(boxes.back().text, line) << what;
        const V log = traced::LogLines();
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << what;
        ExpectConsistentPools(what);
        OrderWorld::Frame(1.0 / 30);
        // Clears the log so that the next call cannot find this failure's line when two cases
        // share a code.
        host::ClearTrace();
    }
    static void ExpectConsistentPools(const std::string& what) {
        // Checks both directions: a slot in the active list must be marked in use, and a slot
        // outside it must not be. An object half made when the load failed would break one of the
        // two.
        const auto check = [&](auto& pool) {
            std::vector<bool> listed(static_cast<size_t>(pool.kCapacity), false);
            for (LONG i = 0; i < pool.count; ++i) {
                EXPECT_EQ(pool.objects[pool.active[i]].inUse, 1u) << what;
                listed[pool.active[i]] = true;
            }
            for (int i = 0; i < pool.kCapacity; ++i)
                if (!listed[static_cast<size_t>(i)]) {
                    EXPECT_EQ(pool.objects[i].inUse, 0u) << what << " slot " << i;
                }
        };
        QProcMan& m = g_procMan;
        check(m.statics);
        check(m.units);
        check(m.buildings);
        check(m.daObjs);
        check(m.weapons);
        check(m.tis);
        check(m.projectiles);
        check(m.explosions);
        check(m.spells);
    }
};

}  // namespace

TEST_F(BadObjects, AFileCutInsideEachObjectFieldFailsWithItsKindsCode) {
    LevelLayout layout;
    // The save is taken apart into a LevelSource and written again, because only LevelFile reports
    // where each field starts. The rewritten file must load whole first, so that the failures
    // below can be put down to the cut.
    const std::string bytes = LevelFile(SaveWorld::WithSavedEntries(w.Bytes("SCENE")), &layout).Bytes();
    ASSERT_TRUE(w.Write("WHOLE", bytes));
    ASSERT_EQ(SaveWorld::LoadEdit("WHOLE"), 0);
    int cut = 0;
    for (size_t i = 0; i < layout.fields.size(); ++i) {
        const auto& [field, start] = layout.fields[i];
        const int code = ObjectFieldCode(field);
        if (code < 0) continue;
        // A field ends where the next one starts, which relies on an object field never being the
        // last in the layout. Cutting at the middle leaves part of the field: one of 4 bytes keeps
        // 2.
        const size_t end = layout.fields[i + 1].second;
        ExpectRefused(bytes.substr(0, start + (end - start) / 2), code, field);
        ++cut;
    }
    // Nine lists with at least one entry each give a count, an index, a definition id and a
    // record, so 36 cuts at the least; the scene's further units add more.
    EXPECT_GE(cut, 9 * 4);
}

TEST_F(BadObjects, DamagedListsAndBoughtIdsOfNoTypeAreRefusedWithTheirCodes) {
    const LevelSource scene = SaveWorld::WithSavedEntries(w.Bytes("SCENE"));
    struct Case {
        std::string what;
        std::function<void(LevelSource&)> damage;
        int code;
    };
    std::vector<Case> cases;
    for (int list = 0; list < kObjectListCount; ++list) {
        // The lambdas below run only after this loop has ended, so they copy k and list;
        // references to them would be dangling by then.
        const size_t k = static_cast<size_t>(list);
        const std::string name = kObjectListNames[list];
        cases.push_back({name + ": a count above the pool",
                         [k, list](LevelSource& l) { l.objects[k].count = kPoolSizes[list] + 1; }, kListCodes[list][0]});
        // The size itself is the first index out of range, so this tests the edge of the check. It
        // fails with the index code, as does an index used twice.
        cases.push_back({name + ": an index at the pool's size",
                         [k, list](LevelSource& l) { l.objects[k].entries[0].index = static_cast<uint16_t>(kPoolSizes[list]); },
                         kListCodes[list][1]});
        cases.push_back({name + ": an index twice",
                         [k](LevelSource& l) { l.objects[k].entries.push_back(l.objects[k].entries[0]); }, kListCodes[list][1]});
        // A definition id that can be read but not loaded fails with the record code. The id's own
        // code, column 2, is for a file that ends inside the id.
        cases.push_back({name + ": a definition that does not load",
                         [k](LevelSource& l) { l.objects[k].entries[0].defId = 999; }, kListCodes[list][3]});
    }
    // Here the id names a definition of the wrong kind. The codes are again the record codes of
    // their lists: 14 for units and 18 for buildings.
    cases.push_back({"a unit of a building type",
                     [](LevelSource& l) { l.objects[1].entries[0].defId = fixture::kBuildingAnt; }, 14});
    cases.push_back({"a building of a unit type",
                     [](LevelSource& l) { l.objects[2].entries[0].defId = fixture::kUnitBox; }, 18});
    const auto bought = [](LevelBoughtList& list, LONG id) {
        list.count = 1;
        list.ids[0] = static_cast<uint32_t>(id);
    };
    cases.push_back({"a human projectile of a DA", [&](LevelSource& l) { bought(l.humanProjs, fixture::kChrome); }, 2022});
    cases.push_back({"a human spell of a projectile", [&](LevelSource& l) { bought(l.humanSpells, fixture::kProjectileLight); }, 2024});
    cases.push_back({"a computer projectile of nothing", [&](LevelSource& l) { bought(l.computerProjs, 999); }, 2026});
    cases.push_back({"a computer spell of a unit", [&](LevelSource& l) { bought(l.computerSpells, fixture::kUnitBox); }, 2028});
    for (const Case& c : cases) {
        // Every case damages its own copy of the scene, so the damage does not add up and the code
        // belongs to that case alone.
        LevelSource l = scene;
        c.damage(l);
        ExpectRefused(LevelFile(l).Bytes(), c.code, c.what);
    }
    // Ids of the right kinds load.
    LevelSource l = scene;
    bought(l.humanProjs, fixture::kProjectileLight);
    bought(l.computerSpells, fixture::kSpellSpark);
    ASSERT_TRUE(w.Write("GOOD", LevelFile(l).Bytes()));
    EXPECT_EQ(SaveWorld::LoadEdit("GOOD"), 0);
}

// Complements the cut at the middle of a field: here nearly all of the record is there and just
// its last two bytes are missing, so a loader that ignored a short read at the end would be
// noticed.
TEST_F(BadObjects, AFileCutInsideTheTailOfAStaticOrATIRecordFailsWithItsRecordCode) {
    LevelLayout layout;
    const std::string bytes = LevelFile(SaveWorld::WithSavedEntries(w.Bytes("SCENE")), &layout).Bytes();
    int cut = 0;
    for (size_t i = 0; i + 1 < layout.fields.size(); ++i) {
        const auto& [field, start] = layout.fields[i];
        const int code = ObjectFieldCode(field);
        // Entries 0 and 5 of the names are the statics and the TIs. The added "[" leaves out their
        // count fields, and the search for "].record" below leaves out index and definition id.
        const bool staticOrTI = field.rfind(std::string(kObjectListNames[0]) + "[", 0) == 0 ||
                                field.rfind(std::string(kObjectListNames[5]) + "[", 0) == 0;
        if (!staticOrTI || field.find("].record") == std::string::npos) continue;
        // Two bytes before the record's end: inside the static's 24 bytes or the TI's 8.
        ExpectRefused(bytes.substr(0, layout.fields[i + 1].second - 2), code, field + " (its tail)");
        ++cut;
    }
    // The scene saves one static and one TI; the exact number shows that neither was skipped by
    // the name filter.
    EXPECT_EQ(cut, 2);
}
