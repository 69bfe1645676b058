// The side rules: the permission bits each operation writes into the types, the operations' result
// codes, the two records of the level and their release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "levels/level.h"
#include "tests/units/owned_world.h"
#include "units/side_rules.h"

using host::testkit::Harness;
using namespace owned;

namespace {

constexpr DWORD kPlayerBits = 0x1F000000;
constexpr DWORD kSideBits = OBJ_HUMAN_ALLOWED | OBJ_COMPUTER_ALLOWED;

struct SideRules : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    static Q3DObject* Def(LONG id) { return OwnedWorld::Def<Q3DObject>(id); }
    static DWORD Bits(LONG id) {
        const Q3DObject* d = Def(id);
        return (d->objFlags & kSideBits) | (d->flags & kPlayerBits);
    }
    // Every entry of the list is the type, up to its capacity.
    static void Fill(QDefList& l, LONG id) {
        for (LONG i = 0; i < l.capacity; ++i)
            l.defs[i] = Def(id);
        l.count = l.capacity;
    }
    // Allows one type of each kind by name for the side.
    static void AllowOneOfEach(int side) {
        EXPECT_EQ(AllowUnit("Murrox", side), SIDE_OK);
        EXPECT_EQ(AllowBuilding("Mill", side), SIDE_OK);
        EXPECT_EQ(AllowSpell("Berserk", side), SIDE_OK);
        EXPECT_EQ(AllowProj("Shell", side), SIDE_OK);
        EXPECT_EQ(AllowTI("Gadget", side), SIDE_OK);
    }
    Harness h;
    OwnedWorld w;
    QSideRules& human = g_level.humanRules;
    QSideRules& computer = g_level.computerRules;
};

const LONG kOneOfEach[] = {kMurrox, kMill, kBerserk, kShell, kGadget};

}  // namespace

TEST_F(SideRules, FlaggingSetsTheSideBitAndThePlayersOfTheSide) {
    AllowOneOfEach(1);
    ASSERT_EQ(FlagAllAllowed(1), SIDE_OK);
    for (LONG id : kOneOfEach)
        EXPECT_EQ(Bits(id), OBJ_HUMAN_ALLOWED | 0x1000000u) << id;
    AllowOneOfEach(2);
    ASSERT_EQ(FlagAllAllowed(2), SIDE_OK);
    for (LONG id : kOneOfEach)
        EXPECT_EQ(Bits(id), kSideBits | 0x0F000000u) << id;  // player 4 (type 3) never

    // Clearing side 2's units takes its side bit and players 1 to 3 off each, and empties the list.
    ASSERT_EQ(ClearAllowed(KIND_UNIT, 2), SIDE_OK);
    EXPECT_EQ(Bits(kMurrox), OBJ_HUMAN_ALLOWED | 0x1000000u);
    EXPECT_EQ(computer.allowedUnits.count, 0);
    EXPECT_EQ(human.allowedUnits.count, 1);
    EXPECT_EQ(ClearAllowed(KIND_STATIC, 2), SIDE_NOT_FOUND);
    EXPECT_EQ(ClearGiven(KIND_UNIT, 2), SIDE_NOT_FOUND);

    // Clearing the given spells takes only the players' bits.
    ASSERT_EQ(GiveById(kGlow, 2), SIDE_OK);
    EXPECT_EQ(Bits(kGlow), 0x0E000000u);
    Def(kGlow)->objFlags |= OBJ_COMPUTER_ALLOWED;
    ASSERT_EQ(ClearGiven(KIND_SPELL, 2), SIDE_OK);
    EXPECT_EQ(Bits(kGlow), OBJ_COMPUTER_ALLOWED);
    EXPECT_EQ(computer.giveSpells.count, 0);
}

TEST_F(SideRules, OperationsAnswerTheirCodes) {
    // Allowing by name: once per type, no bits for units, buildings and TIs.
    EXPECT_EQ(AllowUnit("Murrox", 1), SIDE_OK);
    EXPECT_EQ(AllowUnit("MURROX", 1), SIDE_OK);
    EXPECT_EQ(human.allowedUnits.count, 1);
    EXPECT_EQ(Bits(kMurrox), 0u);
    EXPECT_EQ(AllowUnit("Nobody", 1), SIDE_NOT_FOUND);
    EXPECT_EQ(AllowUnit("Mill", 1), SIDE_NOT_FOUND);  // a building's name
    // Projectiles and spells get the side bit, no player bit.
    EXPECT_EQ(AllowProj("Slug", 2), SIDE_OK);
    EXPECT_EQ(Bits(kSlug), OBJ_COMPUTER_ALLOWED);
    EXPECT_EQ(AllowSpell("Glow", 1), SIDE_OK);
    EXPECT_EQ(Bits(kGlow), OBJ_HUMAN_ALLOWED);

    // Full lists answer their codes before any look-up.
    struct Full {
        QDefList QSideRules::*list;
        int (*allow)(const char*, int);
        int code;
    } full[] = {
        {&QSideRules::allowedUnits, AllowUnit, SIDE_UNITS_FULL},
        {&QSideRules::allowedBuildings, AllowBuilding, SIDE_BUILDINGS_FULL},
        {&QSideRules::allowedProjs, AllowProj, SIDE_PROJECTILES_FULL},
        {&QSideRules::allowedSpells, AllowSpell, SIDE_SPELLS_FULL},
        {&QSideRules::allowedTIs, AllowTI, SIDE_TIS_FULL},
        {&QSideRules::researchProjs, AddResearchableProj, SIDE_PROJECTILES_FULL},
        {&QSideRules::researchSpells, AddResearchableSpell, SIDE_SPELLS_FULL},
    };
    for (const Full& f : full) {
        Fill(computer.*f.list, kShell);
        EXPECT_EQ(f.allow("Nobody", 2), f.code);
        (computer.*f.list).count = 0;
    }
    EXPECT_EQ(human.allowedUnits.capacity, 64);
    EXPECT_EQ(human.allowedProjs.capacity, 512);
    EXPECT_EQ(AddResearchableProj("Nobody", 1), SIDE_NOT_FOUND);
    EXPECT_EQ(AddResearchableProj("Shell", 1), SIDE_OK);
    EXPECT_EQ(AddResearchableProj("Shell", 1), SIDE_OK);
    EXPECT_EQ(human.researchProjs.count, 1);
    EXPECT_EQ(AddResearchableSpell("Glow", 1), SIDE_OK);
    EXPECT_EQ(Bits(kShell), 0u);

    // By id: the kind of the record chooses the list; a static is no allowed kind.
    EXPECT_EQ(AllowById(kRock, 1), SIDE_NOT_FOUND);
    EXPECT_EQ(AllowById(999, 1), SIDE_NOT_FOUND);
    EXPECT_EQ(AllowById(kGadget, 1), SIDE_OK);
    EXPECT_EQ(Bits(kGadget), OBJ_HUMAN_ALLOWED | 0x1000000u);
    EXPECT_EQ(human.allowedTIs.count, 1);
    EXPECT_EQ(GiveById(kRedFireball, 2), SIDE_OK);
    EXPECT_EQ(Bits(kRedFireball), 0x0E000000u);
    EXPECT_EQ(GiveById(kMurrox, 2), SIDE_NOT_FOUND);  // units are not given
    // On a full list nothing changes: no bit, no entry.
    Fill(computer.allowedBuildings, kMill);
    const DWORD mill = Bits(kMill);
    EXPECT_EQ(AllowById(kMill, 2), SIDE_BUILDINGS_FULL);
    EXPECT_EQ(Bits(kMill), mill);
    computer.allowedBuildings.count = 0;
    Fill(computer.giveTIs, kGadget);
    Def(kGadget)->flags = 0;
    EXPECT_EQ(GiveById(kGadget, 2), SIDE_TIS_FULL);
    EXPECT_EQ(Bits(kGadget), OBJ_HUMAN_ALLOWED);
    computer.giveTIs.count = 0;

    // The values: negative amounts become 0 where said.
    const LONG res[kResourceCount] = {1, 2, 3, 4, 5};
    EXPECT_EQ(SetSideSlaves(-5, 1), SIDE_OK);
    EXPECT_EQ(human.slaves, 0);
    EXPECT_EQ(SetProjProd(-1, 1), SIDE_OK);
    EXPECT_EQ(human.projProd, 0);
    EXPECT_EQ(SetResearchMoney(-1, 1), SIDE_OK);
    EXPECT_EQ(human.researchMoney, 0);
    EXPECT_EQ(SetSideSlaves(30, 2), SIDE_OK);
    EXPECT_EQ(computer.slaves, 30);
    EXPECT_EQ(SetSideRes(res, 2), SIDE_OK);
    EXPECT_EQ(AddSideRes(res, 2), SIDE_OK);
    for (int i = 0; i < kResourceCount; ++i)
        EXPECT_EQ(computer.startRes[i], 2 * res[i]);
    Def(kGlow)->flags |= 0x1000000;
    EXPECT_EQ(ClearResearchable(1), SIDE_OK);
    EXPECT_EQ(human.researchProjs.count + human.researchSpells.count, 0);
    EXPECT_EQ(Bits(kGlow), OBJ_HUMAN_ALLOWED | 0x1000000u);  // no bit changes
    EXPECT_EQ(Bits(kShell), 0u);
}

TEST_F(SideRules, GivingFlagsEveryGivenTypeAndAllowsIt) {
    ASSERT_EQ(GiveProj("Shell", 1), SIDE_OK);
    EXPECT_EQ(Bits(kShell), OBJ_HUMAN_ALLOWED | 0x1000000u);
    EXPECT_EQ(human.giveProjs.count, 1);
    EXPECT_EQ(human.allowedProjs.count, 1);
    // Listed already: 0, and the allowed list is not visited again.
    human.allowedProjs.count = 0;
    EXPECT_EQ(GiveProj("Shell", 1), SIDE_OK);
    EXPECT_EQ(human.allowedProjs.count, 0);
    // A new type: every given type is flagged and allowed unless there.
    Def(kShell)->objFlags = 0;
    ASSERT_EQ(GiveProj("Slug", 1), SIDE_OK);
    EXPECT_EQ(human.allowedProjs.count, 2);
    EXPECT_EQ(Bits(kShell), OBJ_HUMAN_ALLOWED | 0x1000000u);
    EXPECT_EQ(GiveProj("Nobody", 1), SIDE_NOT_FOUND);
    // A full give list: 0 and nothing done.
    Fill(computer.giveProjs, kSlug);
    EXPECT_EQ(GiveProj("Red Fireball", 2), SIDE_OK);
    EXPECT_EQ(Bits(kRedFireball), 0u);
    EXPECT_EQ(computer.allowedProjs.count, 0);
    computer.giveProjs.count = 0;
    // Spells and TIs the same way.
    EXPECT_EQ(GiveSpell("Glow", 2), SIDE_OK);
    EXPECT_EQ(Bits(kGlow), OBJ_COMPUTER_ALLOWED | 0x0E000000u);
    EXPECT_EQ(computer.allowedSpells.count, 1);
    EXPECT_EQ(GiveTI("Gadget", 2), SIDE_OK);
    EXPECT_EQ(computer.allowedTIs.count, 1);

    // AllowGiven: the given types of the three lists get both bits and join the allowed lists.
    ASSERT_EQ(GiveById(kRedFireball, 1), SIDE_OK);
    ASSERT_EQ(GiveById(kBerserk, 1), SIDE_OK);
    human.allowedProjs.count = 0;
    ASSERT_EQ(AllowGiven(1), SIDE_OK);
    EXPECT_EQ(human.allowedProjs.count, 3);  // Shell, Slug, Red Fireball
    EXPECT_EQ(human.allowedSpells.count, 1);
    EXPECT_EQ(Bits(kBerserk), OBJ_HUMAN_ALLOWED | 0x1000000u);
    ASSERT_EQ(AllowGiven(1), SIDE_OK);
    EXPECT_EQ(human.allowedProjs.count, 3);
}

TEST_F(SideRules, SideOneIsTheFirstRecordAndAnyOtherSideTheSecond) {
    EXPECT_EQ(GetSideRules(1), &g_level.humanRules);
    EXPECT_EQ(GetSideRules(2), &g_level.computerRules);
    EXPECT_EQ(GetSideRules(3), &g_level.computerRules);
    EXPECT_EQ(GetSideRules(0), &g_level.computerRules);
    g_pLevel = nullptr;
    EXPECT_EQ(GetSideRules(1), nullptr);
    EXPECT_EQ(AllowUnit("Murrox", 1), SIDE_INIT_ERROR);
    EXPECT_EQ(FlagAllAllowed(2), SIDE_INIT_ERROR);
    g_pLevel = &g_level;
}

TEST_F(SideRules, ARecordWithoutListsHasRoomForNothing) {
    QLevel level;
    g_pLevel = &level;
    EXPECT_EQ(AllowUnit("Murrox", 1), SIDE_UNITS_FULL);
    EXPECT_EQ(GiveProj("Shell", 1), SIDE_OK);
    EXPECT_EQ(AllowById(kShell, 2), SIDE_PROJECTILES_FULL);
    EXPECT_EQ(FlagAllAllowed(1), SIDE_OK);
    EXPECT_EQ(ClearAllowed(KIND_UNIT, 1), SIDE_OK);
    EXPECT_EQ(Bits(kShell) | Bits(kMurrox), 0u);
    g_pLevel = &g_level;
}

TEST_F(SideRules, ReleaseClearsTheReleasePlayersBitAndOneSideBit) {
    for (int side : {1, 2}) {
        AllowOneOfEach(side);
        FlagAllAllowed(side);
    }
    ASSERT_EQ(GiveById(kRedFireball, 1), SIDE_OK);
    ASSERT_EQ(AddResearchableSpell("Glow", 1), SIDE_OK);
    Def(kRedFireball)->objFlags |= kSideBits;
    Def(kGlow)->objFlags |= kSideBits;
    Def(kGlow)->flags |= 0x3000000;
    Def(kMurrox)->flags |= 0x20;  // another bit
    g_rulesReleasePlayer = 0;  // the local player
    human.Release();
    for (LONG id : kOneOfEach)
        EXPECT_EQ(Bits(id), OBJ_COMPUTER_ALLOWED | 0x0E000000u) << id;
    EXPECT_NE(Def(kMurrox)->flags & 0x20, 0u);
    EXPECT_EQ(Bits(kRedFireball), kSideBits | 0x1000000u);  // given types stay
    EXPECT_EQ(Bits(kGlow), kSideBits | 0x3000000u);        // researchable ones too
    EXPECT_EQ(human.allowedUnits.defs, nullptr);
    EXPECT_EQ(human.allowedUnits.count, 0);
    g_rulesReleasePlayer = 1;
    computer.Release();
    for (LONG id : kOneOfEach)
        EXPECT_EQ(Bits(id), 0x0C000000u) << id;
}
