// Spells in the real frame (frames of 0.125 s): a caster of player 0 given ORDER_CAST pays, docks
// the spell, releases it on its cast key, and the spell flies inside its carrier or acts at once;
// the heal held for its duration, the slow, the turning spell, the lightning, and the releases
// that leave no spell behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/shell/spell_scene.h"
#include "host/null/null_driver.h"
#include "objects/anim_track.h"
#include "shell/draw_lists.h"
#include "world/emitter.h"
#include "units/spell.h"

using namespace fixture;

using namespace spell_scene;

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

TEST_F(SpellScene, AHeldHealStopsAtTheMaximumAndTakesItsPointsBackUnlessItIsPermanent) {
    for (const bool permanent : {false, true}) {
        SCOPED_TRACE(permanent ? "permanent" : "taken back");
        QUnit* u = OrderWorld::Place(kFootman, 0, {110, 0, permanent ? 110.0f : 100.0f});
        ASSERT_NE(u, nullptr);
        u->hitpoints = u->maxHitPoints - 5;
        QSpell* heal = NewSpell(kSpellHeal);
        ASSERT_NE(heal, nullptr);
        QSpellType* type = heal->type;
        const DWORD flagsWas = type->spellFlags;
        if (permanent) type->spellFlags |= SPL_PERMANENT;
        heal->target = u;
        heal->bStart = 1;
        heal->splFlags |= SPL_STARTED;
        ASSERT_EQ(heal->Apply(1), u);
        LONG most = u->hitpoints, last = u->hitpoints;
        ASSERT_GT(w.RunUntil([&] {
            if (!Holds(u, heal)) return true;
            most = std::max(most, u->hitpoints);
            last = u->hitpoints;
            return false;
        }, static_cast<int>(40.0 / kFrame)), 0);
        EXPECT_EQ(most, u->maxHitPoints);  // 95 and a heal of 10 make 100, not 105
        // The removal's frame may also bring the regeneration's point.
        const LONG back = permanent ? 0 : type->splHitPoints;
        EXPECT_GE(u->hitpoints, last - back);
        EXPECT_LE(u->hitpoints, last - back + 1);
        type->spellFlags = flagsWas;
        EXPECT_TRUE(NoSpellLeft());
    }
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
    // On the ground, heading a whole number of degrees.
    float ground = -1;
    ASSERT_EQ(GroundHeightAt(biter->vPos, &ground), 1);
    EXPECT_NEAR(biter->vPos.y, ground, 1e-3f);
    const double heading = std::atan2(biter->vF.x, biter->vF.z) * 180.0 / 3.14159265358979;
    EXPECT_NEAR(heading, std::round(heading), 0.01);
    EXPECT_EQ(g_procMan.spells.count, 0);
}

TEST_F(SpellScene, AFlyerRefusesATurningSpellAndKeepsItsForm) {
    QUnit* flyer = OrderWorld::Place(kFootman, 1, {112, 0, 100});
    ASSERT_NE(flyer, nullptr);
    flyer->uFlags |= UF_NO_STRIKE_BACK;
    w.Step();
    flyer->oFlags |= OF_FLYING;
    QSpell* turn = Cast(kSpellTransform, flyer);
    ASSERT_NE(turn, nullptr);
    ASSERT_GT(w.RunUntil([&] { return (turn->splFlags & SPL_APPLIED) != 0 || !turn->inUse; }, 200), 0);
    EXPECT_FALSE(turn->inUse);
    EXPECT_TRUE(flyer->inUse);
    EXPECT_EQ(flyer->def->id, kFootman);
    for (QUnit* u : CombatWorld::Units()) EXPECT_NE(u->def->id, kBiter);
    flyer->oFlags &= ~OF_FLYING;
    EXPECT_TRUE(NoSpellLeft());
}

// The lightning's strikes: bursts of kind 5 sent by the caster.
std::vector<const QEmitter*> Strikes(const QGameObj* caster) {
    std::vector<const QEmitter*> out;
    auto& pool = g_procMan.emitters;
    for (LONG i = 0; i < pool.count; ++i) {
        const QEmitter* e = &pool.objects[pool.active[i]];
        if (e->kind == 5 && e->source == caster) out.push_back(e);
    }
    return out;
}

// The presented picture's pixels, to compare two frames.
std::vector<DWORD> Picture() {
    std::vector<DWORD> out;
    const host::PixelView* v = host::null::Current()->LastFrame();
    if (!v) return out;
    for (int y = 0; y < v->height; ++y)
        for (int x = 0; x < v->width; ++x) out.push_back(ReadPixel(*v, x, y));
    return out;
}

// Where the draw list put the object on the screen, or (-1, -1).
POINT OnScreen(const QGameObj* o) {
    for (int i = 0; i < g_nDraw; ++i)
        if (g_drawObjs[i] == o) return {static_cast<LONG>(g_drawScreen[i].sx), static_cast<LONG>(g_drawScreen[i].sy)};
    return {-1, -1};
}

void SavePicture(const std::string& name) {
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    EXPECT_TRUE(host::null::Current()->WriteScreenshot(std::string(MURROX_TEST_PICTURES) + "/" + name));
}

// The lightning is watched on a screen of the game's own size.
struct LightningScene : SpellScene {
    LightningScene() : SpellScene(Wide()) {}
    static DisplayOptions Wide() {
        DisplayOptions o;
        o.width = 640;
        o.height = 480;
        return o;
    }
};

TEST_F(LightningScene, LightningStrikesItsPointEachPeriodKillingWhatStandsThereAndSparingWhatStandsAside) {
    const D3DVECTOR q = {115, 0, 100};
    // On the caster's side: gunners of another player would take the caster as their target
    // and walk into the strike.
    QUnit* struck = OrderWorld::Place(kGunner, 0, q);
    QUnit* aside = OrderWorld::Place(kGunner, 0, {118, 0, 100});
    ASSERT_NE(struck, nullptr);
    ASSERT_NE(aside, nullptr);
    float ground = 0;
    ASSERT_EQ(GroundHeightAt(q, &ground), 1);
    GameWorld::PlaceCamera({108, 22, 86}, {0.4f, -1, 0.8f});
    w.Step();
    QSpell* bolt = Cast(kSpellLightning, nullptr, {q.x, ground, q.z});
    ASSERT_NE(bolt, nullptr);
    ASSERT_GT(w.RunUntil([&] { return (bolt->splFlags & SPL_APPLIED) != 0; }, 200), 0);
    const float appliedAt = bolt->lifetime;
    // The frames up to the first strike, the picture of each kept to compare the last two.
    std::vector<DWORD> before = Picture(), now;
    POINT at = OnScreen(struck);
    int strikes = 0;
    std::set<const QEmitter*> seen;
    const auto count = [&] {
        int fresh = 0;
        for (const QEmitter* e : Strikes(caster))
            if (seen.insert(e).second) {
                ++fresh;
                EXPECT_NEAR(e->start.x, q.x, 1e-4f);
                EXPECT_NEAR(e->start.z, q.z, 1e-4f);
                EXPECT_NEAR(e->start.y, ground, 0.01f);
            }
        for (auto it = seen.begin(); it != seen.end();) it = (*it)->inUse ? std::next(it) : seen.erase(it);
        return fresh;
    };
    ASSERT_GT(w.RunUntil([&] {
        const int fresh = count();
        strikes += fresh;
        if (fresh) return true;
        before = Picture();
        at = OnScreen(struck);
        SavePicture("lightning_before.png");
        return false;
    }, 40), 0);
    now = Picture();
    SavePicture("lightning_strike.png");
    ASSERT_EQ(strikes, 1);
    EXPECT_LT(struck->hitpoints, 0);  // killed by the strike's 4000, with the kill flag
    EXPECT_EQ(aside->hitpoints, aside->maxHitPoints);
    // The picture changes where the strike stands.
    ASSERT_GE(at.x, 0) << "the struck unit was drawn";
    const host::PixelView* v = host::null::Current()->LastFrame();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(before.size(), now.size());
    int changed = 0;
    for (int y = std::max(0, static_cast<int>(at.y) - 40); y < std::min(v->height, static_cast<int>(at.y) + 40); ++y)
        for (int x = std::max(0, static_cast<int>(at.x) - 40); x < std::min(v->width, static_cast<int>(at.x) + 40); ++x)
            changed += before[static_cast<size_t>(y) * v->width + x] != now[static_cast<size_t>(y) * v->width + x];
    EXPECT_GT(changed, 20) << "pixels changed within 40 of (" << at.x << ", " << at.y << ")";
    // It shatters: gone from the pool by the next frame.
    w.Step();
    strikes += count();
    EXPECT_FALSE(struck->inUse);
    // One strike a period until the duration (counted from the first update) ends.
    w.RunUntil([&] {
        strikes += count();
        return !bolt->inUse;
    }, 80);
    EXPECT_FALSE(bolt->inUse);
    EXPECT_EQ(strikes, static_cast<int>((3.5f - appliedAt) / 1.0f));
    EXPECT_EQ(aside->hitpoints, aside->maxHitPoints);
    EXPECT_TRUE(NoSpellLeft());
    // Over a point without ground no strike is made.
    QSpell* off = NewSpell(kSpellLightning);
    ASSERT_NE(off, nullptr);
    off->vDest = {600, 0, 100};
    off->attacker = caster;
    off->bStart = 1;
    off->splFlags |= SPL_STARTED | SPL_APPLIED | SPL_APPLIED_MARK;
    w.RunUntil([&] {
        strikes += count();
        return !off->inUse;
    }, 80);
    EXPECT_EQ(strikes, static_cast<int>((3.5f - appliedAt) / 1.0f));
    EXPECT_TRUE(NoSpellLeft());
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
