// Spells in the real frame (frames of 0.125 s): a caster of player 0 given ORDER_CAST pays, docks
// the spell, releases it on its cast key, and the spell flies inside its carrier or acts at once;
// the heal held for its duration, the slow, the turning spell, the lightning, and the releases
// that leave no spell behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "tests/shell/combat_world.h"
#include "objects/anim_track.h"
#include "units/spell.h"

using namespace fixture;

namespace {

constexpr double kFrame = 0.125;
constexpr int kMajik = 3;

QSpell* NewSpell(LONG defId, BYTE player = 0) {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(defId);
    s.player = player;
    return g_procMan.CreateSpell(s);
}

bool Holds(const QGameObj* o, const QSpell* s) {
    return std::find(o->spells, o->spells + kSpellSlots, s) != o->spells + kSpellSlots;
}

bool NoSpellLeft() {
    if (g_procMan.spells.count != 0) return false;
    for (QUnit* u : CombatWorld::Units())
        for (QSpell* s : u->spells)
            if (s) return false;
    return CombatWorld::Flying(kOrb).empty();
}

struct SpellScene : ::testing::Test {
    CombatWorld w{kFrame};
    QUnit* caster = nullptr;

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        GameWorld::LoadLevelInSight();
        g_players[0].resAmount[kMajik] = 1000;
        caster = OrderWorld::Place(kCaster, 0, {100, 0, 100});
        ASSERT_NE(caster, nullptr);
    }
    // The cast ordered on the target (or the point): the spell, as the order made it.
    QSpell* Cast(LONG defId, QUnit* target, const D3DVECTOR& point = {}) {
        QSpell* s = NewSpell(defId);
        if (!s) return nullptr;
        OrderWorld::Run(CastOrder(caster->poolIndex, 12, s->poolIndex, target ? target->poolIndex : 0xFFFF,
                                  target ? 12 : 0, target ? target->vCentre : point));
        return s;
    }
};

}  // namespace

TEST_F(SpellScene, AHealFliesToItsTargetHealsWhileHeldAndGivesItsPointsBackAtTheEnd) {
    QUnit* friend_ = OrderWorld::Place(kFootman, 0, {115, 0, 100});
    ASSERT_NE(friend_, nullptr);
    friend_->hitpoints = 50;
    friend_->uFlags |= UF_SLOWED;
    friend_->oFlags |= OF_CONTROLLER;
    w.Step();
    QSpell* heal = Cast(kSpellHeal, friend_);
    ASSERT_NE(heal, nullptr);
    // Docked in dock 1 during the cast animation, paid for, then carried by an orb.
    ASSERT_GT(w.RunUntil([&] { return caster->docks[1].object == heal; }, 40), 0);
    EXPECT_TRUE(caster->IsCurrentAction(ACTION_CAST));
    EXPECT_EQ(g_players[0].resAmount[kMajik], 1000 - kSpellCost);
    ASSERT_GT(w.RunUntil([&] { return !CombatWorld::Flying(kOrb).empty(); }, 40), 0);
    EXPECT_EQ(CombatWorld::Flying(kOrb)[0]->pSpellOwner, heal);
    ASSERT_GT(w.RunUntil([&] { return Holds(friend_, heal); }, 80), 0);
    EXPECT_EQ(heal->splFlags & (SPL_STARTED | SPL_APPLIED | SPL_APPLIED_MARK), SPL_STARTED | SPL_APPLIED | SPL_APPLIED_MARK);
    EXPECT_EQ(friend_->uFlags & UF_SLOWED, 0u);
    EXPECT_EQ(friend_->oFlags & OF_CONTROLLER, 0u);
    const LONG atStart = friend_->hitpoints;
    // 24 s of holding: four heals of 10, and the regeneration of about one every 5 s.
    w.Run(static_cast<int>(24.0 / kFrame) + 1);
    EXPECT_GE(friend_->hitpoints, atStart + 40);
    EXPECT_LE(friend_->hitpoints, std::min(atStart + 40 + 6, 100));
    ASSERT_GT(w.RunUntil([&] { return !Holds(friend_, heal); }, 80), 0);
    EXPECT_TRUE(NoSpellLeft());
}

TEST_F(SpellScene, APillarCastWithoutDurationFreesItsSlotOnce) {
    QUnit* t = OrderWorld::Place(kFootman, 1, {110, 0, 100});
    ASSERT_NE(t, nullptr);
    // The cast key of the caster's cast animation: event code 5 releases the spell in dock 1.
    QAnimKey castKey;
    castKey.pEvents = new AnimEventRecord[1]{{1, 5, 0}};
    castKey.nEvents = 1;
    for (int i = 0; i < 50; ++i) {
        QSpell* s = NewSpell(kSpellPillar);
        ASSERT_NE(s, nullptr);
        s->target = t;
        ASSERT_EQ(caster->AttachDocked(1, s), 1);
        caster->HandleAnimEvents(&castKey);
        EXPECT_EQ(caster->docks[1].object, nullptr);
    }
    EXPECT_EQ(g_procMan.spells.count, 0);
    std::set<QSpell*> made;
    for (int i = 0; i < kSpellPool; ++i) {
        QSpell* s = NewSpell(kSpellPillar);
        ASSERT_NE(s, nullptr) << i;
        EXPECT_TRUE(made.insert(s).second) << i;
    }
    for (QSpell* s : made) s->Release(0);
}

TEST_F(SpellScene, AHoldersReleaseTakesItsSpellsAlong) {
    QUnit* holder = OrderWorld::Place(kFootman, 0, {110, 0, 100});
    ASSERT_NE(holder, nullptr);
    QSpell* heal = NewSpell(kSpellHeal);
    heal->target = holder;
    heal->bStart = 1;
    heal->splFlags |= SPL_STARTED;
    ASSERT_EQ(heal->Apply(1), holder);
    ASSERT_TRUE(Holds(holder, heal));
    const WORD slot = holder->poolIndex;
    holder->Release(1);
    EXPECT_EQ(g_procMan.spells.count, 0);
    QUnit* next = OrderWorld::Place(kFootman, 0, {110, 0, 100});
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->poolIndex, slot);
    next->hitpoints = next->maxHitPoints = 100;
    w.Run(static_cast<int>(12.0 / kFrame));
    EXPECT_EQ(next->hitpoints, 100);
    EXPECT_TRUE(NoSpellLeft());
}

TEST_F(SpellScene, RefusedCastsLeaveNoSpellInThePool) {
    QUnit* t = OrderWorld::Place(kFootman, 1, {110, 0, 100});
    caster->oFlags |= OF_NO_ORDERS;
    for (int i = 0; i < 200; ++i) ASSERT_NE(Cast(kSpellHeal, t), nullptr) << i;
    EXPECT_EQ(g_procMan.spells.count, 0);
    caster->oFlags &= ~OF_NO_ORDERS;
}

TEST_F(SpellScene, ATurningSpellReplacesItsTargetAndIsReleasedAtOnce) {
    QUnit* walker = OrderWorld::Place(kFootman, 1, {112, 0, 100});
    ASSERT_NE(walker, nullptr);
    const D3DVECTOR at = walker->vPos;
    w.Step();
    QSpell* turn = Cast(kSpellTransform, walker);
    ASSERT_NE(turn, nullptr);
    ASSERT_GT(w.RunUntil([&] { return !walker->inUse || walker->def->id != kFootman; }, 200), 0);
    QUnit* biter = nullptr;
    for (QUnit* u : CombatWorld::Units())
        if (u->def->id == kBiter) biter = u;
    ASSERT_NE(biter, nullptr);
    EXPECT_EQ(biter->iPlayer, 1);
    EXPECT_LT(std::fabs(biter->vPos.x - at.x) + std::fabs(biter->vPos.z - at.z), 0.01f);
    EXPECT_EQ(g_procMan.spells.count, 0);
}

TEST_F(SpellScene, LightningAppliesAtItsPointEndsWithItsDurationAndSparesWhatStandsAside) {
    const D3DVECTOR q = {115, 0, 100};
    QUnit* struck = OrderWorld::Place(kGunner, 1, q);
    QUnit* aside = OrderWorld::Place(kGunner, 1, {118, 0, 100});
    ASSERT_NE(struck, nullptr);
    ASSERT_NE(aside, nullptr);
    float ground = 0;
    ASSERT_EQ(GroundHeightAt(q, &ground), 1);
    w.Step();
    QSpell* bolt = Cast(kSpellLightning, nullptr, {q.x, ground, q.z});
    ASSERT_NE(bolt, nullptr);
    ASSERT_GT(w.RunUntil([&] { return (bolt->splFlags & SPL_APPLIED) != 0; }, 200), 0);
    w.RunUntil([&] { return !bolt->inUse; }, 80);
    EXPECT_FALSE(bolt->inUse);
    EXPECT_EQ(aside->hitpoints, aside->maxHitPoints);
}

TEST(GroundHeight, TheHighestSurfaceUnderAPointOrNone) {
    CombatWorld w;
    ASSERT_TRUE(w.ok);
    GameWorld::LoadLevelInSight();
    float h = -1;
    ASSERT_EQ(GroundHeightAt({100, 0, 100}, &h), 1);
    float ground = -2;
    ASSERT_EQ(g_pTerrain->GetHeight({100, 0, 100}, &ground, nullptr, 0, nullptr), 1);
    EXPECT_NEAR(h, ground, 0.001f);
    EXPECT_EQ(GroundHeightAt({-1, 0, 100}, &h), 0);
    EXPECT_EQ(GroundHeightAt({100, 0, 600}, &h), 0);
    QTerrain* was = g_pTerrain;
    g_pTerrain = nullptr;
    EXPECT_EQ(GroundHeightAt({100, 0, 100}, &h), 0);
    g_pTerrain = was;
}
