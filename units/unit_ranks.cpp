// The ranks: one table row each, and the cost and set operations that read it.
#include "units/unit_ranks.h"

#include "units/unit.h"

namespace {

// How a rank changes one integer value: unchanged, times a float factor (truncated), times an
// integer exactly, or set to 0.
struct IntChange {
    // factor is read only for Scale and times only for Times, so the fields a kind does not use
    // are left at 1.
    enum Kind { Keep, Scale, Times, Zero } kind = Keep;
    float factor = 1.0f;
    LONG times = 1;

    LONG Apply(LONG v) const {
        switch (kind) {
            case Scale:
                // The cast drops the fraction: 55 with factor 1.5 gives 82.5 and so 82.
                return static_cast<LONG>(static_cast<float>(v) * factor);
            case Times:
                return v * times;
            case Zero:
                return 0;
            case Keep:
                break;
        }
        return v;
    }
};

constexpr IntChange Keep() { return {}; }
constexpr IntChange Scale(float f) { return {IntChange::Scale, f, 1}; }
constexpr IntChange Times(LONG n) { return {IntChange::Times, 1.0f, n}; }
constexpr IntChange Zero() { return {IntChange::Zero, 1.0f, 1}; }

// The rows below fill this by position, so a field added or moved here must be added or moved in
// every row. The three factors and four changes are independent, and Keep or 1.0f marks what a
// rank leaves alone.
struct Rank {
    DWORD bit;
    float costFactor;
    float timeFactor;
    IntChange vision;
    float speedFactor;  // 1 leaves the speeds
    IntChange hitPoints;
    IntChange armour;
    IntChange damage;
};

constexpr Rank kRecon = {U2_RECON, 2.0f, 1.5f, Scale(1.6f), 1.5f, Keep(), Keep(), Keep()};
constexpr Rank kMage = {U2_MAGE, 1.5f, 2.0f, Keep(), 1.0f, Keep(), Keep(), Keep()};
constexpr Rank kElite = {U2_ELITE, 2.0f, 2.5f, Scale(1.3f), 1.3f, Times(2), Scale(1.5f), Keep()};
constexpr Rank kEngineer = {U2_ENGINEER, 2.0f, 2.0f, Keep(), 1.0f, Keep(), Keep(), Keep()};
constexpr Rank kWarrior = {U2_WARRIOR, 1.5f, 2.0f, Scale(1.1f), 1.2f, Scale(1.8f), Scale(1.5f), Keep()};
constexpr Rank kUndeveloped = {U2_UNDEVELOPED, 0.25f, 0.25f, Scale(0.5f), 1.0f, Scale(0.1f), Zero(), Keep()};
constexpr Rank kGladiator = {U2_GLADIATOR, 1.5f, 2.0f, Keep(), 1.3f, Scale(1.1f), Times(3), Keep()};
constexpr Rank kBerserker = {U2_BERSERKER, 1.5f, 1.5f, Keep(), 1.5f, Scale(1.5f), Zero(), Scale(1.5f)};
constexpr Rank kConjurer = {U2_CONJURER, 2.0f, 1.5f, Keep(), 1.0f, Scale(1.5f), Keep(), Keep()};
constexpr Rank kRabid = {U2_RABID, 1.5f, 2.0f, Keep(), 1.5f, Keep(), Keep(), Times(2)};

void RankCost(const QUnit* unit, const Rank& r, LONG cost[5]) {
    // Reads the definition's costs and not earlier results, so a second rank overwrites cost
    // instead of compounding it. A unit without a definition costs 0 throughout.
    for (int i = 0; i < 5; ++i)
        cost[i] = unit->def ? static_cast<LONG>(static_cast<float>(unit->def->cost[i]) * r.costFactor) : 0;
}

// In the order vision, speeds, hit points, maximum hit points, armour, maximum armour, damage.
void SetRank(QUnit* unit, const Rank& r, float* time, LONG cost[5]) {
    // Nothing tests whether the bit is already set. Setting Berserker twice would take 100 hit
    // points to 150 and then 225.
    unit->u2Flags |= r.bit;
    *time = (unit->def ? unit->def->buildTime : 0.0f) * r.timeFactor;
    RankCost(unit, r, cost);
    unit->vision = r.vision.Apply(unit->vision);
    // The exact comparison works because rows that keep the speeds hold the literal 1.0f.
    if (r.speedFactor != 1.0f) {
        unit->speedAir *= r.speedFactor;
        unit->speedLiquid *= r.speedFactor;
        unit->speedLand *= r.speedFactor;
    }
    // Current and maximum values are changed separately by the same rule, so a wounded unit stays
    // wounded in proportion: an Elite at 30 of 50 becomes 60 of 100.
    unit->hitpoints = r.hitPoints.Apply(unit->hitpoints);
    unit->maxHitPoints = r.hitPoints.Apply(unit->maxHitPoints);
    unit->armor = r.armour.Apply(unit->armor);
    unit->maxArmor = r.armour.Apply(unit->maxArmor);
    // Only the first damage entry follows the rank.
    unit->attackDamage[0] = r.damage.Apply(unit->attackDamage[0]);
}

}  // namespace

// Makes a rank's two public functions from its name and its row. The name is pasted into both, so
// it must match the header's declarations.
#define MURROX_RANK(Name, row)                                                                             \
    void UnitMod_##Name##Cost(QUnit* unit, LONG cost[5]) { RankCost(unit, row, cost); }                    \
    void UnitMod_Set##Name(QUnit* unit, float* time, LONG cost[5]) { SetRank(unit, row, time, cost); }

MURROX_RANK(Recon, kRecon)
MURROX_RANK(Mage, kMage)
MURROX_RANK(Elite, kElite)
MURROX_RANK(Engineer, kEngineer)
MURROX_RANK(Warrior, kWarrior)
MURROX_RANK(Undeveloped, kUndeveloped)
MURROX_RANK(Gladiator, kGladiator)
MURROX_RANK(Berserker, kBerserker)
MURROX_RANK(Conjurer, kConjurer)
MURROX_RANK(Rabid, kRabid)

#undef MURROX_RANK
