// The ten ranks over one unit type: the cost operation's five costs, and the set operation's
// time, costs, rank bit and every value it changes, computed in f32 and truncated.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "units/unit.h"
#include "units/unit_ranks.h"

namespace {

using Costs = std::array<LONG, 5>;
using CostOp = void (*)(QUnit*, LONG*);
using SetOp = void (*)(QUnit*, float*, LONG*);

// Hit points and armour are held once each, because a row expects the current and the maximum
// value to end up equal. The order matters: the rows fill this by position, whole numbers first
// and speeds last.
struct Values {
    LONG vision, hitPoints, armour, damage;
    float air, water, ground;
};

// One rank's expectations. The costs serve both operations, which must quote the same five
// amounts, and the last field holds final values, not differences.
struct RankRow {
    std::string name;
    CostOp cost;
    SetOp set;
    DWORD bit;
    Costs costs;
    float time;
    Values after;
};

// Doubles as the expected result of Mage and Engineer, which alter the bit, time and costs but
// none of these values.
constexpr Values kBefore = {10, 100, 10, 7, 4.0f, 2.0f, 5.0f};

// A type of costs (10, 0, 7, 3, 1) and build time 8.0, and a unit of it with vision 10, 100 hit
// points, armour 10, speeds (air 4, water 2, ground 5) and attackDamage[0] 7.
struct RankUnit {
    // Declared before the unit, so it is destroyed after it. The unit points at this member, so a
    // copied RankUnit would still point at the type inside the one it was copied from.
    QUnitType type;
    QUnit unit;
    RankUnit() {
        const LONG costs[5] = {10, 0, 7, 3, 1};
        for (int i = 0; i < 5; ++i) type.cost[i] = costs[i];
        type.buildTime = 8.0f;
        unit.def = &type;
        unit.vision = kBefore.vision;
        unit.hitpoints = unit.maxHitPoints = kBefore.hitPoints;
        unit.armor = unit.maxArmor = kBefore.armour;
        unit.attackDamage[0] = kBefore.damage;
        unit.speedAir = kBefore.air;
        unit.speedLiquid = kBefore.water;
        unit.speedLand = kBefore.ground;
    }
    // Runs before the members are destroyed, so the unit's own destructor sees no type.
    ~RankUnit() { unit.def = nullptr; }
};

constexpr Costs kDouble = {20, 0, 14, 6, 2};
// Shows the truncation: 7 x 1.5 = 10.5 gives 10, 3 x 1.5 = 4.5 gives 4, and 1 x 1.5 = 1.5 gives 1.
// Rounding to nearest would fail here.
constexpr Costs kHalfAgain = {15, 0, 10, 4, 1};

// Speeds that are not exact in binary are written as float products, since the test compares them
// for exact equality. Times are multiples of the type's 8.0: 12 is 1.5 times, 16 twice, 20 two and
// a half times, and 2 a quarter.
const std::vector<RankRow>& Rows() {
    static const std::vector<RankRow> rows = {
        {"Recon", UnitMod_ReconCost, UnitMod_SetRecon, U2_RECON, kDouble, 12.0f, {16, 100, 10, 7, 6.0f, 3.0f, 7.5f}},
        {"Mage", UnitMod_MageCost, UnitMod_SetMage, U2_MAGE, kHalfAgain, 16.0f, kBefore},
        {"Elite", UnitMod_EliteCost, UnitMod_SetElite, U2_ELITE, kDouble, 20.0f,
         {13, 200, 15, 7, 4.0f * 1.3f, 2.0f * 1.3f, 6.5f}},
        {"Engineer", UnitMod_EngineerCost, UnitMod_SetEngineer, U2_ENGINEER, kDouble, 16.0f, kBefore},
        {"Warrior", UnitMod_WarriorCost, UnitMod_SetWarrior, U2_WARRIOR, kHalfAgain, 16.0f,
         {11, 180, 15, 7, 4.0f * 1.2f, 2.0f * 1.2f, 5.0f * 1.2f}},
        {"Undeveloped", UnitMod_UndevelopedCost, UnitMod_SetUndeveloped, U2_UNDEVELOPED, {2, 0, 1, 0, 0}, 2.0f,
         {5, 10, 0, 7, 4.0f, 2.0f, 5.0f}},
        {"Gladiator", UnitMod_GladiatorCost, UnitMod_SetGladiator, U2_GLADIATOR, kHalfAgain, 16.0f,
         {10, 110, 30, 7, 4.0f * 1.3f, 2.0f * 1.3f, 5.0f * 1.3f}},
        {"Berserker", UnitMod_BerserkerCost, UnitMod_SetBerserker, U2_BERSERKER, kHalfAgain, 12.0f,
         {10, 150, 0, 10, 6.0f, 3.0f, 7.5f}},
        {"Conjurer", UnitMod_ConjurerCost, UnitMod_SetConjurer, U2_CONJURER, kDouble, 12.0f, {10, 150, 10, 7, 4, 2, 5}},
        {"Rabid", UnitMod_RabidCost, UnitMod_SetRabid, U2_RABID, kHalfAgain, 16.0f, {10, 100, 10, 14, 6.0f, 3.0f, 7.5f}},
    };
    return rows;
}

}  // namespace

TEST(UnitRanks, EachRankCostsAndChangesTheUnitAsItsRowSays) {
    for (const RankRow& r : Rows()) {
        SCOPED_TRACE(r.name);
        RankUnit priced;
        // Filled with -1 so that a slot the operation leaves unwritten fails, even where the
        // expected cost is 0.
        Costs cost = {-1, -1, -1, -1, -1};
        r.cost(&priced.unit, cost.data());
        EXPECT_EQ(cost, r.costs);
        EXPECT_EQ(priced.unit.u2Flags, 0u);  // the price changes nothing
        EXPECT_EQ(priced.unit.vision, kBefore.vision);

        // A second unit, so the set operation starts from the base values whatever the price call
        // did.
        RankUnit u;
        Costs paid = {-1, -1, -1, -1, -1};
        float time = -1;
        r.set(&u.unit, &time, paid.data());
        EXPECT_EQ(u.unit.u2Flags, r.bit);
        EXPECT_EQ(time, r.time);
        EXPECT_EQ(paid, r.costs);
        EXPECT_EQ(u.unit.vision, r.after.vision);
        EXPECT_EQ(u.unit.hitpoints, r.after.hitPoints);
        EXPECT_EQ(u.unit.maxHitPoints, r.after.hitPoints);
        EXPECT_EQ(u.unit.armor, r.after.armour);
        EXPECT_EQ(u.unit.maxArmor, r.after.armour);
        EXPECT_EQ(u.unit.attackDamage[0], r.after.damage);
        EXPECT_EQ(u.unit.speedAir, r.after.air);
        EXPECT_EQ(u.unit.speedLiquid, r.after.water);
        EXPECT_EQ(u.unit.speedLand, r.after.ground);
    }
}

TEST(UnitRanks, TruncatedProductsOfOtherValuesAndTwoRanksOnOneUnit) {
    // Recon's vision from 7 is 11 (11.2 truncated); Gladiator triples armour 7 exactly.
    RankUnit recon;
    recon.unit.vision = 7;
    float time;
    LONG cost[5];
    UnitMod_SetRecon(&recon.unit, &time, cost);
    EXPECT_EQ(recon.unit.vision, 11);
    RankUnit gladiator;
    gladiator.unit.armor = gladiator.unit.maxArmor = 7;
    UnitMod_SetGladiator(&gladiator.unit, &time, cost);
    EXPECT_EQ(gladiator.unit.armor, 21);
    EXPECT_EQ(gladiator.unit.maxArmor, 21);
    // Both bits, and the factors compounded: Warrior's 180 then Elite's double.
    RankUnit both;
    // Warrior takes hit points from 100 to 180 and vision from 10 to 11. Elite then works from
    // those results, not from the type's values, so the order of the calls matters to the
    // truncated numbers.
    UnitMod_SetWarrior(&both.unit, &time, cost);
    UnitMod_SetElite(&both.unit, &time, cost);
    EXPECT_EQ(both.unit.u2Flags, U2_WARRIOR | U2_ELITE);
    EXPECT_EQ(both.unit.hitpoints, 360);
    EXPECT_EQ(both.unit.vision, 14);  // 11 x 1.3f = 14.3
    // The time does not compound: Elite's 2.5 x 8.0 replaces Warrior's 16, where compounding would
    // give 40.
    EXPECT_EQ(time, 20.0f);
}
