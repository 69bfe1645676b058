// The round trip: a game saved, loaded and saved again keeps every block but what the load sets
// on purpose (the vision map, the restarted animations, the reversed cities, the buildings'
// force-field links); a second round trip
// differs from the first only in the cities, and a third gives the first back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "shell/frame.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "tests/levels/save_scene.h"
#include "tools/mrxdata/level_compare.h"

namespace {

struct Saved {
    std::string bytes;
    QLevelBlocks blocks;
};

struct RoundTrip : ::testing::Test {
    SaveWorld w;

    void SetUp() override { ASSERT_TRUE(w.loaded); }

    // Saves the running game under the name.
    Saved Save(const std::string& name) {
        EXPECT_EQ(SaveLevel(name.c_str(), 1, 0), 0) << name;
        return {w.Bytes(name), g_savedBlocks};
    }
    // Loads the file under the edit-load flag, as a load leaves the frame time, and saves it again.
    Saved Resave(const std::string& from, const std::string& to) {
        g_frameTime = 0;
        EXPECT_EQ(SaveWorld::LoadEdit(from), 0) << from;
        return Save(to);
    }
    // The blocks of the second file that are not "same", with their verdicts.
    static std::map<std::string, std::string> NotSame(const Saved& a, const Saved& b) {
        std::map<std::string, std::string> out;
        for (const BlockVerdict& v : CompareLevelFiles(a.bytes, a.blocks, b.bytes, b.blocks))
            if (v.result != BlockResult::kSame) out[v.name] = BlockResultWord(v.result);
        return out;
    }
    static std::string Block(const Saved& s, const std::string& name) {
        for (size_t i = 0; i < s.blocks.rows.size(); ++i)
            if (s.blocks.rows[i].name == name) return BlockBytes(s.bytes, s.blocks, i);
        return {};
    }
};

}  // namespace

namespace {

bool Holds(const QGameObj* o, LONG spellType) {
    return std::any_of(std::begin(o->spells), std::end(o->spells),
                       [&](const QSpell* s) { return s && s->def && s->def->id == spellType; });
}
// A spell of the type in use, carried by a projectile in flight.
bool InCarrier(LONG spellType) {
    auto& pool = g_procMan.projectiles;
    for (LONG i = 0; i < pool.count; ++i) {
        const QProjectile& p = pool.objects[pool.active[i]];
        const QSpell* s = p.pSpellOwner;
        if (!p.owner && s && s->inUse && s->def && s->def->id == spellType) return true;
    }
    return false;
}

}  // namespace

TEST_F(RoundTrip, ASavedGameLoadsAndSavesBackWithOnlyTheLoadsResets) {
    const SaveWorld::RoundTripScene r = w.RoundTrip();
    // What the scene holds besides one of each: passengers, a link, a spell held by the unit it
    // took effect on, one waiting in its caster, one in flight in its carrier.
    ASSERT_TRUE(r.hall && r.healed && r.slow && r.waiting);
    const WORD hall = r.hall->poolIndex, healed = r.healed->poolIndex, waiting = r.waiting->poolIndex;
    ASSERT_NE(r.waiting->owner, nullptr);
    const WORD holder = r.waiting->owner->poolIndex;
    EXPECT_EQ(r.hall->nPassengers, 2);
    EXPECT_NE(r.hall->pLink, nullptr);
    EXPECT_TRUE(Holds(r.healed, fixture::kSpellHeal));
    EXPECT_TRUE(InCarrier(fixture::kSpellSlow));
    const std::array<LONG, 9> counts = SaveWorld::Counts();
    for (size_t k = 0; k < counts.size(); ++k)
        EXPECT_GT(counts[k], 0) << kObjectListNames[k];
    EXPECT_GT(cityMan.Count(), 0);
    const Saved a = Save("A");
    const Saved b = Resave("A", "B");
    EXPECT_EQ(SaveWorld::Counts(), counts);
    // The passengers, the held spell and the carried one come back; the link does not.
    const QBuilding& loadedHall = g_procMan.buildings.objects[hall];
    EXPECT_EQ(loadedHall.nPassengers, 2);
    EXPECT_EQ(loadedHall.pLink, nullptr);
    EXPECT_TRUE(Holds(&g_procMan.units.objects[healed], fixture::kSpellHeal));
    EXPECT_TRUE(InCarrier(fixture::kSpellSlow));
    EXPECT_EQ(g_procMan.spells.objects[waiting].owner, &g_procMan.units.objects[holder]);
    const auto reset = NotSame(a, b);
    for (const auto& [name, word] : reset)
        EXPECT_EQ(word, "reset") << name;
    EXPECT_EQ(reset.count("vision"), 1u);
    EXPECT_EQ(Block(b, "vision"), std::string(512 * 512, '\0'));
    EXPECT_EQ(reset.count("cities"), 1u);
    for (const char* list : {"units", "buildings", "weapons"})
        EXPECT_EQ(reset.count(list), 1u) << list;

    // Two reversals give the cities back; a third round trip the second file whole.
    const Saved c = Resave("B", "C");
    EXPECT_EQ(NotSame(b, c), (std::map<std::string, std::string>{{"cities", "reset"}}));
    EXPECT_TRUE(Block(c, "cities") == Block(a, "cities"));
    const Saved d = Resave("C", "D");
    EXPECT_TRUE(d.bytes == b.bytes);
}

// A docked object whose player is not its carrier's (a weapon made into a dock before its
// carrier's player was set) takes the carrier's as the load docks it again: the load's own
// change, so the list comes back "reset", not "differs".
TEST_F(RoundTrip, ADockedObjectTakesItsCarriersPlayerAsTheLoadDocksItAgain) {
    w.RoundTrip();
    auto& pool = g_procMan.weapons;
    QGameObj* docked = nullptr;
    for (LONG i = 0; i < pool.count && !docked; ++i) {
        QGameObj& o = pool.objects[pool.active[i]];
        if (o.owner && o.DockIndexInOwner() != kNoDock) docked = &o;
    }
    ASSERT_NE(docked, nullptr);
    const WORD index = docked->poolIndex;
    const BYTE carrier = docked->owner->iPlayer;
    docked->iPlayer = static_cast<BYTE>((carrier + 1) % kPlayerCount);
    const Saved a = Save("A");
    const Saved b = Resave("A", "B");
    EXPECT_EQ(g_procMan.weapons.objects[index].iPlayer, carrier);
    const auto verdicts = NotSame(a, b);
    ASSERT_EQ(verdicts.count("weapons"), 1u);
    EXPECT_EQ(verdicts.at("weapons"), "reset");
}
