// Reinforcements: the countdown of the blocks and the units they set down on "TERRFlat".
#include "tests/levels/objective_world.h"

#include "levels/rforce.h"
#include "units/projectile.h"
#include "units/weapon.h"

namespace {

struct Reinforcements : ObjectiveWorld {
    // The units in use with that name, in in-use order.
    static std::vector<QUnit*> Named(const char* name) {
        std::vector<QUnit*> out;
        const auto& pool = g_procMan.units;
        for (LONG i = 0; i < pool.count; ++i) {
            // The active list holds slot numbers, not units, so each one must be looked up in the
            // object array.
            QUnit& u = pool.objects[pool.active[i]];
            if (std::strcmp(u.name, name) == 0) out.push_back(&u);
        }
        return out;
    }
    static LONG Units() { return g_procMan.units.count; }
    // n frames of the countdown.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i)
            RFORCE_Update();
    }
    // Fills the unit pool but for `free` slots with units standing aside.
    static void FillPool(LONG free) {
        // Each unit made raises the count, which ends the loop. If one cannot be made, the
        // assertion leaves this helper at once, so the loop cannot run forever.
        while (Units() < kUnitPool - free)
            ASSERT_NE(GameWorld::Unit(fixture::kUnitGrunt, 2, {30, 0, 30}), nullptr);
    }
};

const char* const kRelief = "type=UnitTrooper count=3 name=Relief d0=Small_Round hp=120 arm=abc vision=50.5 speed=150";

}  // namespace

TEST_F(Reinforcements, AOneShotBlockFiresOnceAtItsIntervalAndARepeatingOneAtEachInterval) {
    for (const char* opener : {"RFORCE_ONCE 2 40 0 40 0 0", "RFORCE 2 40 0 40 0 0"}) {
        // The two keywords first differ at index 6: "RFORCE_ONCE" has an underscore there and
        // "RFORCE" a space.
        const bool once = opener[6] == '_';
        Parse({opener, "type=UnitGrunt name=Wave", "RFORCE_END"});
        std::vector<int> arrivals;
        // One frame adds 0.25 to a block's time, so an interval of 2 is reached at frame 8, and 24
        // frames cover three intervals.
        for (int frame = 1; frame <= 24; ++frame) {
            const size_t before = Named("Wave").size();
            // Clearing the trace first ties the sound counted below to this frame alone.
            host::ClearTrace();
            Frames(1);
            if (Named("Wave").size() > before) {
                arrivals.push_back(frame);
                EXPECT_EQ(Traced("EVSOUND_Play(SNDEvRForce)"), 1) << frame;
            }
        }
        EXPECT_EQ(arrivals, once ? std::vector<int>{8} : (std::vector<int>{8, 16, 24})) << opener;
        EXPECT_EQ(g_rforce[0].state, once ? RFORCE_SPENT : 0u) << opener;
        // Named returns a list of its own, so releasing units does not disturb the walk. The
        // second opener then starts with no "Wave" units left over.
        for (QUnit* u : Named("Wave"))
            u->Release(0);
    }
}

TEST_F(Reinforcements, OnlyTheLocalPlayersBlocksPlayTheirSound) {
    // The first block belongs to player 1 and the second to player 0, the local one. Both fire at
    // frame 4, yet one sound is traced.
    Parse({"RFORCE_ONCE 1 40 0 40 1 1", "type=UnitGrunt", "RFORCE_END", "RFORCE_ONCE 1 20 0 20 0 0",
           "type=UnitGrunt", "RFORCE_END"});
    Frames(8);
    EXPECT_EQ(Traced("EVSOUND_Play(SNDEvRForce)"), 1);
    // The states are joined bit by bit, so the result holds RFORCE_SPENT only if both blocks have
    // it.
    EXPECT_EQ(g_rforce[0].state & g_rforce[1].state, RFORCE_SPENT);
}

TEST_F(Reinforcements, TheUnitsOfAnEntryArriveWithItsValues) {
    Parse({"RFORCE_ONCE 1 40 0 40 0 0", kRelief, "RFORCE_END"});
    Frames(4);
    const std::vector<QUnit*> relief = Named("Relief");
    ASSERT_EQ(relief.size(), 3u);
    const QUnitType* type = dynamic_cast<const QUnitType*>(relief[0]->definition);
    ASSERT_NE(type, nullptr);
    for (size_t i = 0; i < relief.size(); ++i) {
        const QUnit* u = relief[i];
        const float dx = u->vPos.x - 40.0f, dz = u->vPos.z - 40.0f;
        // The distance is measured on the ground plane from the block's position and compared
        // squared, so no root is needed. Each unit must land within 200 of it.
        EXPECT_LE(dx * dx + dz * dz, 200.0f * 200.0f) << i;
        EXPECT_EQ(u->vPos.y, 0.0f) << i;
        EXPECT_NE(u->instFlags & OBJ_OCCUPANCY_MARKED, 0u) << i;
        EXPECT_NE(u->oFlags & OF_IN_VIEW, 0u) << i;
        EXPECT_EQ(u->fstr, 0u) << i;
        EXPECT_NE(u->uFlags & UF_AIFREE, 0u) << i;
        EXPECT_EQ(u->iPlayer, 0) << i;
        EXPECT_EQ(u->colour, 0) << i;
        // The projectile named by "d0=" is found on the weapon in the unit's first dock, not on
        // the unit itself.
        auto* gun = dynamic_cast<QWeapon*>(u->docks[0].object);
        ASSERT_NE(gun, nullptr) << i;
        ASSERT_NE(gun->pProjType, nullptr) << i;
        EXPECT_STREQ(gun->pProjType->name, "Small Round") << i;
        EXPECT_EQ(u->hitpoints, 120) << i;
        // "hp=" sets the maximum along with the current value, so the unit arrives at full health.
        EXPECT_EQ(u->maxHitPoints, 120) << i;
        EXPECT_EQ(u->armor, 0) << i;  // "arm=abc" reads 0, which is not -1
        EXPECT_EQ(u->maxArmor, 0) << i;
        EXPECT_EQ(u->speedLand, 7.0f) << i;  // 5 x 150 x 0.01 = 7.5, cut to 7
        EXPECT_EQ(u->speedLiquid, 3.0f) << i;
        EXPECT_EQ(u->speedAir, 4.0f) << i;
        // The first unit's vision is scaled; its copies keep the definition's.
        EXPECT_EQ(u->vision, i == 0 ? 5 : fixture::kTroopVision) << i;
    }
    // The scaled vision goes to the unit alone. Were it written to the definition, every other
    // unit of the type would change with it.
    EXPECT_EQ(type->vision, fixture::kTroopVision);
}

TEST_F(Reinforcements, AnEntryOfNoneOrOneUnitMakesOneAndOfThreeMakesACopyForEachMore) {
    // The first unit is made whatever the count says, and copies are made only for those beyond
    // it. A count of 3 gives one unit and two copies, while 0 and -2 give just the one.
    for (const auto& [count, made] : {std::pair{"0", 1u}, std::pair{"1", 1u}, std::pair{"3", 3u}, std::pair{"-2", 1u}}) {
        Parse({"RFORCE_ONCE 1 40 0 40 2 4", std::string("type=UnitGrunt name=Squad count=") + count, "RFORCE_END"});
        Frames(4);
        const std::vector<QUnit*> squad = Named("Squad");
        EXPECT_EQ(squad.size(), made) << count;
        for (QUnit* u : squad) {
            EXPECT_EQ(u->iPlayer, 2);
            EXPECT_EQ(u->colour, 4);
            // The units are taken away before the next count, or the next size check would include
            // them.
            u->Release(0);
        }
    }
}

TEST_F(Reinforcements, AnEntryOfMoreUnitsThanTheGameHoldsTriesNoMoreCopiesThanThePoolHolds) {
    // Near the ground's edge only some hundred spots are free: every further copy searches in vain.
    // A count beyond the pool is tried as the pool's size, so the frame ends.
    Parse({"RFORCE_ONCE 1 150 0 150 0 0", "type=UnitGrunt name=Horde count=2147483647", "RFORCE_END"});
    const LONG before = Units();
    Frames(4);
    const size_t horde = Named("Horde").size();
    EXPECT_GE(horde, 1u);
    EXPECT_LT(horde, static_cast<size_t>(kUnitPool));
    // The pool grew by exactly the units that bear the name, so copies that found no spot left
    // nothing behind.
    EXPECT_EQ(Units(), before + static_cast<LONG>(horde));
    // Placing only some of the copies still counts as success: the block is spent and does not try
    // again.
    EXPECT_EQ(g_rforce[0].state, RFORCE_SPENT);
}

TEST_F(Reinforcements, AnEntryOfNoUnitTypeIsSkipped) {
    // An unknown type is passed over and is not a failure. The entry after it is still made, and
    // the block ends as spent rather than waiting to retry.
    Parse({"RFORCE_ONCE 1 40 0 40 0 0", "type=UnitNobody name=Nobody", "type=UnitGrunt name=Next", "RFORCE_END"});
    Frames(4);
    EXPECT_EQ(Named("Nobody").size(), 0u);
    EXPECT_EQ(Named("Next").size(), 1u);
    EXPECT_EQ(g_rforce[0].state, RFORCE_SPENT);
}

TEST_F(Reinforcements, AOneShotBlockThatCannotPlaceItsUnitsTakesThemBackAndTriesAgain) {
    // Off the 64-unit terrain no spot has ground: every frame makes the unit and takes it back.
    Parse({"RFORCE_ONCE 1 600 0 600 0 0", "type=UnitGrunt name=Lost", "RFORCE_END"});
    const LONG before = Units();
    for (int frame = 1; frame <= 8; ++frame) {
        host::ClearTrace();
        Frames(1);
        EXPECT_EQ(Units(), before) << frame;
        // Frames 1 to 3 only count down. The first attempt fails at frame 4 and sets RFORCE_RETRY,
        // after which the block tries at every frame without waiting for its interval again.
        EXPECT_EQ(g_rforce[0].state, frame < 4 ? 0u : RFORCE_RETRY) << frame;
        EXPECT_EQ(Traced("EVSOUND_Play(SNDEvRForce)"), 0) << frame;
    }

    // The second entry is a swimmer, which no spot on land takes: each attempt makes the first
    // entry's unit again and takes it back.
    Parse({"RFORCE_ONCE 1 40 0 40 0 0", "type=UnitGrunt name=First", "type=UnitFish name=Fish", "RFORCE_END"});
    for (int frame = 1; frame <= 8; ++frame) {
        Frames(1);
        EXPECT_EQ(Units(), before) << frame;
        EXPECT_EQ(Named("First").size() + Named("Fish").size(), 0u) << frame;
    }
    EXPECT_EQ(g_rforce[0].state, RFORCE_RETRY);

    // The second entry cannot be made (the pool is full): the first entry's unit goes again.
    Parse({"RFORCE_ONCE 1 40 0 40 0 0", "type=UnitGrunt name=First", "type=UnitGrunt name=Second", "RFORCE_END"});
    // With one slot free, "First" takes it and "Second" finds none. Taking "First" back frees the
    // slot, so the count returns to one below the pool's size after each frame.
    FillPool(1);
    for (int frame = 1; frame <= 8; ++frame) {
        Frames(1);
        EXPECT_EQ(Units(), kUnitPool - 1) << frame;
        EXPECT_EQ(Named("First").size(), 0u) << frame;
    }
    EXPECT_EQ(g_rforce[0].state, RFORCE_RETRY);
}

TEST_F(Reinforcements, ARepeatingBlockKeepsWhatItPlacedAndWaitsForItsNextInterval) {
    // These are the entries that a one-shot block takes back when the pool is full. Here the block
    // repeats, so "First" stays, the sound plays and no retry is set.
    Parse({"RFORCE 1 40 0 40 0 0", "type=UnitGrunt name=First", "type=UnitGrunt name=Second", "RFORCE_END"});
    FillPool(1);
    Frames(4);
    EXPECT_EQ(Named("First").size(), 1u);
    EXPECT_EQ(Traced("EVSOUND_Play(SNDEvRForce)"), 1);
    EXPECT_EQ(g_rforce[0].state, 0u);
    // The time starts again from 0 even though the second entry failed.
    EXPECT_EQ(g_rforce[0].time, 0.0f);
    host::ClearTrace();
    // Three more frames bring the time to 3 x 0.25 = 0.75, still short of the interval of 1, so
    // nothing is tried.
    Frames(3);
    EXPECT_EQ(Traced("EVSOUND_Play(SNDEvRForce)"), 0);
    EXPECT_EQ(g_rforce[0].time, 0.75f);
}

TEST_F(Reinforcements, ABlockOfNoPlayerSpawnsNothingAndIsSpent) {
    // Player 7 does not exist. The block is spent rather than set to retry, so it does not come
    // back at every frame with the same failure.
    Parse({"RFORCE_ONCE 1 40 0 40 7 0", "type=UnitGrunt name=Stray", "RFORCE_END"});
    Frames(4);
    EXPECT_EQ(Named("Stray").size(), 0u);
    EXPECT_EQ(g_rforce[0].state, RFORCE_SPENT);
    const traced::Lines log = traced::LogLines();
    EXPECT_NE(std::find(log.begin(), log.end(), "RFORCE: no player 7"), log.end());
}

TEST_F(Reinforcements, ASavedBlockKeepsItsTimeAndItsStateAndItsNamesAreEnded) {
    Parse({"RFORCE 9 40 0 40 0 0", kRelief, "RFORCE_END", "RFORCE_ONCE 9 40 0 40 0 0", "type=UnitGrunt", "RFORCE_END"});
    Frames(3);
    // Neither block has fired after three frames, so a state other than 0 is set by hand to show
    // that the file carries it.
    g_rforce[1].state = RFORCE_RETRY;
    // The whole name field is filled, leaving no room for a terminator. Loading must put one in
    // the last place, which is why one character fewer comes back below.
    std::memset(g_rforce[0].entries[0].unitName, 'x', kRForceNameSize);  // no terminator
    host::FILE* f = host::fopen("rforce.bin", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(RFORCE_Save(f), 1);
    host::fclose(f);
    // Parsing an empty script clears the blocks, so what is checked below can only have come from
    // the file.
    Parse({});
    f = host::fopen("rforce.bin", "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(RFORCE_Load(f), 1);
    host::fclose(f);
    ASSERT_EQ(g_nRForce, 2u);
    EXPECT_EQ(g_rforce[0].time, 0.75f);
    EXPECT_EQ(g_rforce[1].state, RFORCE_RETRY);
    EXPECT_EQ(g_rforce[0].entries[0].count, 3);
    EXPECT_EQ(std::string(g_rforce[0].entries[0].unitName), std::string(kRForceNameSize - 1, 'x'));
}
