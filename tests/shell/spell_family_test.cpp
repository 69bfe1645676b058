// More spell families in the real frame: the slow, the revive, the teleport, the summons (with
// and without a free spot), the rain and the channel (its carriers and its chains' links), and a
// spell released while its carrier flies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "levels/order_msg.h"
#include "objects/anim_track.h"
#include "tests/shell/spell_scene.h"
#include "units/projectile.h"
#include "world/emitter.h"
#include "world/particle_system.h"

using namespace spell_scene;

namespace {

float FlatDistance(const D3DVECTOR& a, const D3DVECTOR& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

int Frames(double seconds) {
    return static_cast<int>(seconds / kFrame);
}

// The bursts (emitters of kind 5) standing on the point, seen from above.
int BurstsAt(const D3DVECTOR& at) {
    int n = 0;
    auto& pool = g_procMan.emitters;
    for (LONG i = 0; i < pool.count; ++i) {
        const QEmitter& e = pool.objects[pool.active[i]];
        if (e.kind == 5 && FlatDistance(e.start, at) < 0.01f) ++n;
    }
    return n;
}

// A heading of whole degrees: the forward direction (sin h, 0, cos h).
bool WholeDegrees(const D3DVECTOR& forward) {
    const double h = std::atan2(forward.x, forward.z) * 180.0 / 3.14159265358979;
    return std::fabs(h - std::round(h)) < 0.01;
}

// A heal cast on the friend, brought to 50 hit points: its carrier once it flies, or null.
QProjectile* HealInFlight(SpellScene& scene, QUnit* friend_) {
    friend_->hitpoints = 50;
    scene.w.Step();
    QSpell* heal = scene.Cast(kSpellHeal, friend_);
    if (!heal || scene.w.RunUntil([&] { return !CombatWorld::Flying(kOrb).empty(); }, 80) < 0) return nullptr;
    QProjectile* orb = CombatWorld::Flying(kOrb)[0];
    return orb->pSpellOwner == heal ? orb : nullptr;
}

}  // namespace

TEST_F(SpellScene, ASlowHalvesAWalkersSpeedPastItsDurationUntilAHealFreesIt) {
    QUnit* walker = OrderWorld::Place(kFootman, 1, {112, 0, 100});
    ASSERT_NE(walker, nullptr);
    w.Step();
    walker->MoveTo({112, 0, 220});
    QSpell* slow = Cast(kSpellSlow, walker);
    ASSERT_NE(slow, nullptr);
    ASSERT_GT(w.RunUntil([&] { return (walker->uFlags & UF_SLOWED) != 0; }, 80), 0);
    w.Step();
    EXPECT_FLOAT_EQ(walker->speed, 2.5f);
    w.Run(Frames(6.0));
    EXPECT_FALSE(Holds(walker, slow));
    EXPECT_FLOAT_EQ(walker->speed, 2.5f);
    QSpell* heal = NewSpell(kSpellHeal);
    ASSERT_NE(heal, nullptr);
    heal->target = walker;
    heal->bStart = 1;
    heal->splFlags |= SPL_STARTED;
    ASSERT_EQ(heal->Apply(1), walker);
    w.Step();
    EXPECT_FLOAT_EQ(walker->speed, 5.0f);
    heal->Release(0);
    EXPECT_TRUE(NoSpellLeft());
}

TEST_F(SpellScene, AReviveRaisesASinkingUnitWithAQuarterOfItsDefinition) {
    QUnit* fallen = OrderWorld::Place(kFootman, 0, {112, 0, 100});
    ASSERT_NE(fallen, nullptr);
    const float ground = fallen->vPos.y;
    w.Step();
    fallen->hitpoints = -1;
    w.Run(4);
    ASSERT_TRUE(fallen->inUse);
    ASSERT_TRUE(fallen->IsCurrentAction(ACTION_DIE));
    ASSERT_LT(fallen->vPos.y, ground);
    // The spell as the cast release leaves it: out of the dock, started, sent by the caster.
    QSpell* revive = NewSpell(kSpellRevive);
    ASSERT_NE(revive, nullptr);
    revive->target = fallen;
    ASSERT_EQ(caster->AttachDocked(1, revive), 1);
    QAnimKey castKey;  // the cast key: event code 5 releases the spell in dock 1
    castKey.pEvents = new AnimEventRecord[1]{{1, 5, 0}};
    castKey.nEvents = 1;
    caster->HandleAnimEvents(&castKey);
    ASSERT_EQ(caster->docks[1].object, nullptr);
    ASSERT_GT(w.RunUntil([&] { return fallen->hitpoints >= 0; }, 80), 0);
    EXPECT_EQ(fallen->hitpoints, 25);
    EXPECT_EQ(fallen->maxHitPoints, 100);
    EXPECT_EQ(fallen->armor, 2);
    EXPECT_EQ(fallen->maxArmor, 8);
    w.Step();
    EXPECT_TRUE(fallen->IsCurrentAction(ACTION_IDLE));
    EXPECT_NEAR(fallen->vPos.y, ground, 1e-3f);
    EXPECT_FLOAT_EQ(fallen->shrink, 1.0f);  // full size again
    // Past the sink time the sinking had left: it lives on, and no longer sinks.
    w.Run(Frames(6.0));
    EXPECT_TRUE(fallen->inUse);
    EXPECT_GE(fallen->hitpoints, 25);  // and the regeneration's point every 5 s
    EXPECT_NEAR(fallen->vPos.y, ground, 1e-3f);
    EXPECT_TRUE(NoSpellLeft());
}

TEST_F(SpellScene, AReviveThatLastsGivesHalfAndASpellOfAnotherKindLeavesTheDeadToSink) {
    struct Case {
        const char* what;
        LONG spell;
        float duration;  // the type's, for this row
        LONG hitpoints;  // once raised; -1 when never raised
    } cases[] = {
        {"a revive of 10 s", kSpellRevive, 10.0f, 50},
        {"a heal", kSpellHeal, -1.0f, -1},
    };
    float z = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QUnit* fallen = OrderWorld::Place(kFootman, 0, {112, 0, z});
        ASSERT_NE(fallen, nullptr);
        z += 10;
        w.Step();
        fallen->hitpoints = -1;
        w.Run(4);
        ASSERT_TRUE(fallen->IsCurrentAction(ACTION_DIE));
        QSpell* spell = NewSpell(c.spell);
        ASSERT_NE(spell, nullptr);
        QSpellType* type = spell->type;
        const float durationWas = type->lifetime;
        if (c.duration >= 0) type->lifetime = c.duration;
        spell->target = fallen;
        if (c.hitpoints >= 0) {
            ASSERT_EQ(caster->AttachDocked(1, spell), 1);
            QAnimKey castKey;  // the cast key: event code 5 releases the spell in dock 1
            castKey.pEvents = new AnimEventRecord[1]{{1, 5, 0}};
            castKey.nEvents = 1;
            caster->HandleAnimEvents(&castKey);
            ASSERT_GT(w.RunUntil([&] { return fallen->hitpoints >= 0; }, 80), 0);
            EXPECT_EQ(fallen->hitpoints, c.hitpoints);
            EXPECT_TRUE(Holds(fallen, spell));
            w.Run(Frames(c.duration + 1.0));
            EXPECT_TRUE(fallen->inUse);
            EXPECT_GE(fallen->hitpoints, c.hitpoints);  // a revive's points stay after it ends
        } else {
            spell->attacker = caster;
            spell->bStart = 1;
            spell->splFlags |= SPL_STARTED;
            // What its carrier's hit does at the dead target.
            EXPECT_EQ(spell->Apply(0), nullptr);
            EXPECT_FALSE(spell->inUse);
            EXPECT_LT(fallen->hitpoints, 0);
            for (QSpell* s : fallen->spells) EXPECT_EQ(s, nullptr);
            EXPECT_GT(w.RunUntil([&] { return !fallen->inUse; }, Frames(8.0)), 0);  // it sinks on and goes
        }
        type->lifetime = durationWas;
        EXPECT_TRUE(NoSpellLeft());
    }
}

TEST_F(SpellScene, ACarrierWhoseTargetDiesOnTheWaySlidesOnAndIsGoneWithItsSpellAtTheEndOfItsFlight) {
    QUnit* friend_ = OrderWorld::Place(kFootman, 0, {124, 0, 100});
    ASSERT_NE(friend_, nullptr);
    QProjectile* orb = HealInFlight(*this, friend_);
    ASSERT_NE(orb, nullptr);
    QSpell* heal = orb->pSpellOwner;
    friend_->hitpoints = -1;  // it dies and sinks before the carrier arrives
    // The carrier drops its dead target and meets the ground; within its flight time of 10 s it
    // is gone, and its spell with it, never applied.
    ASSERT_GT(w.RunUntil([&] { return !heal->inUse && CombatWorld::Flying(kOrb).empty(); }, Frames(12.0)), 0);
    for (QSpell* s : friend_->spells) EXPECT_EQ(s, nullptr);
    EXPECT_TRUE(NoSpellLeft());
}

TEST_F(SpellScene, ATeleportSetsAFriendDownNearTheSpellPoint) {
    QUnit* walker = OrderWorld::Place(kFootman, 0, {112, 0, 100});
    ASSERT_NE(walker, nullptr);
    w.Step();
    QSpell* teleport = NewSpell(kSpellTeleport);
    ASSERT_NE(teleport, nullptr);
    const D3DVECTOR point = {112, 0, 160};
    const D3DVECTOR from = walker->vPos;
    OrderWorld::Run(CastOrder(caster->poolIndex, 12, teleport->poolIndex, walker->poolIndex, 12, point));
    ASSERT_GT(w.RunUntil([&] { return FlatDistance(walker->vPos, point) <= 30.0f; }, 80), 0);
    // Ten bursts of the leaving kind about the old place, ten of the arriving kind about the new
    // (where the spell's own sparkle may add some of the kinds 46 to 49).
    const auto bursts = [](DWORD kind, const D3DVECTOR& about) {
        int n = 0;
        auto& pool = g_procMan.particleSystems;
        for (LONG i = 0; i < pool.count; ++i) {
            const QParticleSystem& p = pool.objects[pool.active[i]];
            if (p.kind == kind && FlatDistance(p.origin, about) <= 1.5f) ++n;
        }
        return n;
    };
    EXPECT_EQ(bursts(48, from), 10);
    EXPECT_GE(bursts(47, walker->vPos), 10);
    EXPECT_EQ(BurstsAt(from), 1);
    EXPECT_EQ(BurstsAt(walker->vPos), 1);
    EXPECT_EQ(walker->fstr, 0u);
    EXPECT_TRUE(walker->IsCurrentAction(ACTION_IDLE));
    EXPECT_NEAR(walker->vU.y, 1.0f, 1e-5f);
    EXPECT_EQ(caster->target, nullptr);
    w.Run(4);
    EXPECT_LE(FlatDistance(walker->vPos, point), 30.0f);
    EXPECT_TRUE(NoSpellLeft());
}

TEST_F(SpellScene, ATeleportToAPointOnWaterLeavesTheWalkerWhereItStands) {
    QUnit* walker = OrderWorld::Place(kFootman, 0, {112, 0, 100});
    ASSERT_NE(walker, nullptr);
    w.Step();
    // A pond of water cells about the spell point.
    const D3DVECTOR point = {112, 0, 160};
    std::vector<std::pair<LONG, WORD>> was;
    for (LONG z = 150; z <= 170; ++z)
        for (LONG x = 102; x <= 122; ++x) {
            WORD& f = g_pTerrain->cellFlags[z * kTerrainCells + x];
            was.push_back({z * kTerrainCells + x, f});
            f = 0x0600;
        }
    QSpell* teleport = NewSpell(kSpellTeleport);
    ASSERT_NE(teleport, nullptr);
    const D3DVECTOR from = walker->vPos;
    OrderWorld::Run(CastOrder(caster->poolIndex, 12, teleport->poolIndex, walker->poolIndex, 12, point));
    ASSERT_GT(w.RunUntil([&] { return !teleport->inUse; }, 80), 0);
    w.Run(4);
    EXPECT_EQ(g_players[0].resAmount[kMajik], 1000 - kSpellCost);  // it was cast
    EXPECT_LT(FlatDistance(walker->vPos, from), 0.01f);
    EXPECT_EQ(BurstsAt(from), 0);
    for (const auto& [cell, flags] : was) g_pTerrain->cellFlags[cell] = flags;
    EXPECT_TRUE(NoSpellLeft());
}

TEST_F(SpellScene, ASummonsStandsFourUnitsNearItsTargetAttackingItByForce) {
    QUnit* enemy = OrderWorld::Place(kGunner, 1, {115, 0, 100});
    ASSERT_NE(enemy, nullptr);
    enemy->uFlags |= UF_NO_STRIKE_BACK;
    enemy->hitpoints = enemy->maxHitPoints = 30000;  // it lives through the summons' attack
    w.Step();
    const auto own = [&] {
        std::set<QUnit*> out;
        for (QUnit* u : CombatWorld::Units())
            if (u->iPlayer == 0 && u != caster) out.insert(u);
        return out;
    };
    ASSERT_NE(Cast(kSpellSummon, enemy), nullptr);
    ASSERT_GT(w.RunUntil([&] { return own().size() >= 4; }, 120), 0);
    const std::set<QUnit*> summoned = own();
    EXPECT_EQ(summoned.size(), 4u);
    for (QUnit* u : summoned) {
        EXPECT_LE(FlatDistance(u->vPos, enemy->vCentre), 20.0f + 1.0f);
        EXPECT_TRUE(WholeDegrees(u->vF)) << u->vF.x << ", " << u->vF.z;
        float ground = -1;
        ASSERT_EQ(GroundHeightAt(u->vPos, &ground), 1);
        EXPECT_NEAR(u->vPos.y, ground, 1e-3f);
        EXPECT_EQ(u->target, enemy);
        EXPECT_TRUE(u->poFlags & PO_FORCED_TARGET);
    }
    EXPECT_TRUE(NoSpellLeft());
}

TEST_F(SpellScene, ASummonsWithNoFreeSpotNearItsTargetMakesAndReleasesItsUnits) {
    // Every spot within the summons' reach of (505, 505) lies past the edge of the placeable
    // ground (20 to 490 on x and z).
    caster->SetPosition({485, 0, 485}, 1);
    caster->DropToTerrain(1);
    QUnit* enemy = OrderWorld::Place(kGunner, 1, {505, 0, 505});
    ASSERT_NE(enemy, nullptr);
    enemy->uFlags |= UF_NO_STRIKE_BACK | UF_AI_IGNORE | UF_HOLD;  // it stays where no spot is free
    w.Step();
    const LONG units = g_procMan.units.count;
    ASSERT_NE(Cast(kSpellSummon, enemy), nullptr);
    bool flew = false;
    const int frames = w.RunUntil([&] {
        EXPECT_EQ(g_procMan.units.count, units);
        flew = flew || !CombatWorld::Flying(kOrb).empty();
        return flew && NoSpellLeft();
    }, 120);
    EXPECT_GT(frames, 0);
    EXPECT_EQ(g_procMan.units.count, units);
    for (QUnit* u : CombatWorld::Units()) EXPECT_TRUE(u == caster || u == enemy);
}

TEST_F(SpellScene, ARainDropsARoundEachPeriodOverItsPointForItsDuration) {
    const D3DVECTOR p = {112, 0, 100};
    w.Step();
    QSpell* rain = Cast(kSpellRain, nullptr, p);
    ASSERT_NE(rain, nullptr);
    ASSERT_GT(w.RunUntil([&] { return (rain->splFlags & SPL_APPLIED) != 0; }, 80), 0);
    const float appliedAt = rain->lifetime;
    std::set<QProjectile*> drops;
    for (int i = 0; i < Frames(6.0); ++i) {
        w.Step();
        for (QProjectile* d : CombatWorld::Flying(kDrop))
            if (drops.insert(d).second) {
                EXPECT_LE(std::fabs(d->vPos.x - p.x), 5.0f);
                EXPECT_LE(std::fabs(d->vPos.z - p.z), 5.0f);
                EXPECT_GT(d->vPos.y, 30.0f);
            }
    }
    // The duration counts from the spell's first update, the carrier's flight included: one drop
    // for each whole period after the application that ends before the duration does (a period
    // that ends with it ends in the update that releases the spell first).
    EXPECT_GE(drops.size(), 1u);
    EXPECT_EQ(drops.size(), static_cast<size_t>(std::ceil((2.0f - appliedAt) / 0.5f)) - 1) << appliedAt;
    EXPECT_TRUE(NoSpellLeft());
}

TEST_F(SpellScene, AChannelShootsACarrierEachSecondUntilItsTargetIsGone) {
    QUnit* first = OrderWorld::Place(kFootman, 1, {145, 0, 100});
    ASSERT_NE(first, nullptr);
    first->hitpoints = first->maxHitPoints = 30000;
    for (int i = 1; i <= 10; ++i) ASSERT_NE(OrderWorld::Place(kFootman, 1, {145.0f + 10.0f * i, 0, 100}), nullptr);
    w.Step();
    QSpell* channel = Cast(kSpellChannel, first);
    ASSERT_NE(channel, nullptr);
    std::set<QProjectile*> carriers;
    const auto count = [&] {
        for (QProjectile* o : CombatWorld::Flying(kOrb))
            if (o->pSpellOwner == channel || o->attacker == channel) carriers.insert(o);
        return carriers.size();
    };
    ASSERT_GT(w.RunUntil([&] { return (channel->splFlags & SPL_APPLIED) != 0 || count() > 0; }, 80), 0);
    const size_t before = count();
    for (int i = 0; i < Frames(5.0); ++i) {
        w.Step();
        count();
    }
    EXPECT_GE(carriers.size() - before, 4u);
    EXPECT_LE(carriers.size() - before, 6u);
    first->hitpoints = -1;
    w.Run(Frames(3.0));
    EXPECT_FALSE(channel->inUse);
    w.Run(Frames(10.0));
    EXPECT_TRUE(NoSpellLeft());
}

TEST_F(SpellScene, AChannelsChainGrowsByALinkForEachWholeSecondItHasLasted) {
    // The first target 45 from the caster, ten more in a line 10 apart behind it: no chain
    // reaches back to the caster.
    QUnit* first = OrderWorld::Place(kFootman, 1, {145, 0, 100});
    ASSERT_NE(first, nullptr);
    for (int i = 1; i <= 10; ++i) ASSERT_NE(OrderWorld::Place(kFootman, 1, {145.0f + 10.0f * i, 0, 100}), nullptr);
    w.Step();
    QSpell* channel = Cast(kSpellChannel, first);
    ASSERT_NE(channel, nullptr);
    struct Shot {
        float lasted;  // the spell's lifetime when it was shot
        int links;
    };
    std::vector<Shot> shots;
    // The carriers in flight at the end of the last frame: the others are new (the pool hands a
    // freed slot out again, so a pointer seen before may be a new carrier).
    std::set<QProjectile*> flying;
    for (int i = 0; i < Frames(15.0) && channel->inUse; ++i) {
        w.Step();
        int carriers = 0, links = 0;
        const std::vector<QProjectile*> now = CombatWorld::Flying(kOrb);
        for (QProjectile* o : now) {
            if (flying.count(o)) continue;
            if (o->attacker == channel)
                ++carriers;
            else if (o->attacker && o->attacker->Kind() == KIND_UNIT)
                ++links;
        }
        flying = std::set<QProjectile*>(now.begin(), now.end());
        EXPECT_LE(carriers, 1);
        if (carriers == 1) shots.push_back({channel->inUse ? channel->lifetime : 10.0f, links});
        else EXPECT_EQ(links, 0) << "links without their carrier";
    }
    EXPECT_FALSE(channel->inUse);
    // One a second over the duration of 10, from the end of the first second (nothing within
    // it): the chains of 1 to 9 links.
    ASSERT_EQ(shots.size(), 9u);
    for (const Shot& s : shots) EXPECT_EQ(s.links, std::clamp(static_cast<int>(s.lasted), 0, 15)) << s.lasted;
    EXPECT_FLOAT_EQ(shots.front().lasted, 1.0f);
    EXPECT_EQ(shots.front().links, 1);
    EXPECT_EQ(shots.back().links, 9);
    w.Run(Frames(10.0));
    EXPECT_TRUE(NoSpellLeft());
}

TEST_F(SpellScene, ASpellReleasedWhileItsCarrierFliesIsNeverApplied) {
    QUnit* friend_ = OrderWorld::Place(kFootman, 0, {125, 0, 100});
    ASSERT_NE(friend_, nullptr);
    QProjectile* orb = HealInFlight(*this, friend_);
    ASSERT_NE(orb, nullptr);
    QSpell* heal = orb->pSpellOwner;
    heal->Release(0);
    EXPECT_EQ(orb->pSpellOwner, nullptr);
    w.Run(Frames(4.0));
    EXPECT_TRUE(CombatWorld::Flying(kOrb).empty());
    for (QSpell* s : friend_->spells) EXPECT_EQ(s, nullptr);
    EXPECT_LE(friend_->hitpoints, 51);  // the regeneration's point at most
    EXPECT_TRUE(NoSpellLeft());
}
