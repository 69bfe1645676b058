// The animation events: melee hits and the answer of the victim, the docked weapons firing, and
// the cast of a spell held in dock 1 in each of its forms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "host/testkit/testkit.h"
#include "objects/anim_track.h"
#include "objects/frame.h"
#include "shell/game_init.h"
#include "platform/sound.h"
#include "tests/objects/game_obj_world.h"
#include "objects/game_obj_node.h"
#include "objects/vec_math.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/unit.h"
#include "units/weapon.h"
#include "world/emitter.h"
#include "world/particle_system.h"

using host::testkit::Harness;
using V = std::vector<std::string>;

namespace {

// A key that carries events of the given codes (parameter 0).
struct EventKey {
    explicit EventKey(std::initializer_list<DWORD> codes) {
        key.pEvents = new AnimEventRecord[codes.size()];
        for (DWORD c : codes)
            key.pEvents[key.nEvents++] = {1.0f, c, 0};
    }
    QAnimKey key;
};

std::string Index(const QGameObj* o) {
    return std::to_string(o->poolIndex);
}

template <typename T, int N>
std::vector<const T*> InUse(const QPool<T, N>& pool) {
    std::vector<const T*> out;
    for (LONG i = 0; i < pool.count; ++i)
        out.push_back(&pool.objects[pool.active[i]]);
    return out;
}

struct Events : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        caster = w.Unit(kWalkerId, 10, 10, 1);
        victim = w.Unit(kWalkerId, 11, 10, 0);
        ASSERT_TRUE(caster && victim);
        caster->attackDamage[0] = 40;
        caster->attackVar[0] = 0;
        caster->target = victim;
        victim->armor = 0;
        victim->SetInView();
        host::ClearTrace();
    }
    Harness h;
    GameObjWorld w;
    QUnit* caster = nullptr;
    QUnit* victim = nullptr;
};

}  // namespace

TEST_F(Events, AMeleeHitDamagesTheTargetWhichStrikesBack) {
    EventKey melee({2});
    struct Case {
        const char* what;
        std::function<void()> setUp;
        bool hit, burst, strikesBack;
    } cases[] = {
        {"a victim of the local player in view", [] {}, true, true, true},
        {"a target of player 3", [&] { victim->iPlayer = 3; }, false, false, false},
        {"a target out of view", [&] { victim->ClearInView(); }, true, false, false},
        {"a target that targets the unit already", [&] { victim->target = caster; }, true, true, false},
        {"a target of the same player", [&] { caster->iPlayer = 0; }, true, true, false},
        {"a local victim held back", [&] { victim->uFlags = 0x100000; }, true, true, false},
        {"another player's victim held back",
         [&] {
             victim->iPlayer = 2;
             victim->uFlags = 0x40000;
         },
         true, true, false},
        {"another player's victim with only the local bit",
         [&] {
             victim->iPlayer = 2;
             victim->uFlags = 0x100000;
         },
         true, true, true},
        {"a victim attacking already", [&] { victim->poFlags = PO_ATTACKING; }, true, true, false},
        {"a victim killed by the hit", [&] { victim->hitpoints = 30; }, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        victim->hitpoints = 500;
        victim->iPlayer = 0;
        victim->uFlags = 0;
        victim->poFlags = 0;
        victim->target = nullptr;
        victim->dtt = -1.0f;
        victim->SetInView();
        caster->iPlayer = 1;
        c.setUp();
        const LONG before = victim->hitpoints;
        const LONG bursts = g_procMan.particleSystems.count;
        host::ClearTrace();
        caster->HandleAnimEvents(&melee.key);
        EXPECT_EQ(victim->hitpoints, c.hit ? before - 40 : before);
        EXPECT_EQ(g_procMan.particleSystems.count, bursts + (c.burst ? 1 : 0));
        // Striking back attacks the caster: the attacking flag, the target and its distance.
        EXPECT_EQ(victim->dtt != -1.0f, c.strikesBack);
        if (c.strikesBack) {
            EXPECT_EQ(victim->target, caster);
            EXPECT_NE(victim->poFlags & PO_ATTACKING, 0u);
        }
    }
    // The burst: kind 1 within half a unit of the victim's centre, the victim's radius as its size,
    // listed under kind 1 after the earlier ones.
    const QParticleSystem* p = InUse(g_procMan.particleSystems).back();
    EXPECT_EQ(p->kind, 1u);
    EXPECT_NEAR(p->origin.x, victim->vCentre.x, 0.5f);
    EXPECT_NEAR(p->origin.y, victim->vCentre.y, 0.5f);
    EXPECT_NEAR(p->origin.z, victim->vCentre.z, 0.5f);
    EXPECT_EQ(p->count, 20u);
    ASSERT_EQ(g_particleCounts[1], g_procMan.particleSystems.count);
    EXPECT_EQ(g_particleLists[1][g_particleCounts[1] - 1], p->poolIndex);
    EXPECT_EQ(p->listSlot, static_cast<DWORD>(g_particleCounts[1] - 1));
    // The scatter of the start points is the victim's radius times the table's quarter unit.
    const float r = victim->def->radius;
    for (DWORD i = 0; i < p->count; ++i)
        EXPECT_LE(std::fabs(p->start[i].x - p->origin.x), 0.25f * r + 1e-5f);
    // Only units strike: a building's event does nothing.
    QGameObj* hall = w.Building(kWalkerBuildingId, 20, 20, 1);
    hall->target = victim;
    victim->hitpoints = 500;
    hall->HandleAnimEvents(&melee.key);
    EXPECT_EQ(victim->hitpoints, 500);
}

TEST_F(Events, TheDockedWeaponsFireAtAnActiveTarget) {
    ASSERT_EQ(caster->CreateDocked(0, kDockWeaponId), 1);  // loaded with its default round
    QWeapon* loaded = dynamic_cast<QWeapon*>(caster->docks[0].object);
    QWeapon* empty = w.Weapon(kDockWeaponId);
    ASSERT_EQ(caster->AttachDocked(1, empty), 1);
    const std::string fire = "Fire(" + Index(loaded) + ", " + Index(victim) + ")";
    struct Case {
        const char* what;
        std::initializer_list<DWORD> codes;
        LONG targetHitpoints;
        V fired;
    } cases[] = {
        {"code 4: dock 0", {4}, 500, {fire}},
        {"code 5: dock 1, whose weapon has no round", {5}, 500, {}},
        {"code 6: dock 2, empty", {6}, 500, {}},
        {"a target that is gone", {4}, -1, {}},
        {"codes 3 and 7 are skipped, the others run", {3, 4, 7, 4}, 500, {fire, fire}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EventKey key(c.codes);
        victim->hitpoints = c.targetHitpoints;
        host::ClearTrace();
        caster->HandleAnimEvents(&key.key);
        EXPECT_EQ(TraceOf({"Fire"}), c.fired);
    }
}

namespace {

struct Cast : Events {
    void SetUp() override {
        Events::SetUp();
        type = GameObjWorld::Def<QSpellType>(kSpellId);
        ASSERT_NE(type, nullptr);
        type->castSound = &castSound;
        spell = w.Spell(1);
        ASSERT_EQ(caster->AttachDocked(1, spell), 1);
        spell->target = victim;
        caster->vSpell = {40, 0, 44};
        caster->UpdateChainMatrices();
        host::ClearTrace();
    }
    // Runs event 5 with the spell's flags.
    void CastWith(DWORD flags) {
        spell->splFlags = flags;
        EventKey key({5});
        caster->HandleAnimEvents(&key.key);
    }
    QSpellType* type = nullptr;
    QSound castSound;
    QSpell* spell = nullptr;
};

}  // namespace

TEST_F(Cast, TheSpellLeavesFromItsDockWithItsSound) {
    CastWith(0);  // no branch: the spell simply goes
    EXPECT_EQ(spell->bStart, 1u);
    EXPECT_EQ(spell->attacker, caster);
    EXPECT_EQ(spell->owner, nullptr);
    EXPECT_EQ(spell->inUse, 1u);
    EXPECT_EQ(caster->docks[1].object, nullptr);
    EXPECT_EQ(spell->mWorld._11, 1.0f);  // its orientation the identity, at its dock's place
    EXPECT_EQ(TraceOf({"SOUND3D"}), V{"SOUND3D_StartVoice((nil), 10, 0, 10)"});
}

TEST_F(Cast, APillarSpellOfAUnitAppliesAtOnce) {
    CastWith(SPL_PILLAR);
    ASSERT_EQ(g_procMan.emitters.count, 1);
    const QEmitter* e = InUse(g_procMan.emitters)[0];
    EXPECT_EQ(e->kind, 6u);
    EXPECT_EQ(e->start.x, 40.0f);
    EXPECT_EQ(e->start.z, 44.0f);
    EXPECT_EQ(e->source, caster);
    // It applied on its target (the ten sparks about it) and, holding for no time, went.
    EXPECT_EQ(g_procMan.particleSystems.count, 10);
    EXPECT_NE(spell->splFlags & SPL_APPLIED, 0u);
    EXPECT_EQ(spell->inUse, 0u);  // released from its dock
}

TEST_F(Cast, APillarSpellOfABuildingJustGoes) {
    QGameObj* hall = w.Building(kWalkerBuildingId, 30, 30, 1);
    caster->Undock(1, 0);
    ASSERT_EQ(hall->AttachDocked(1, spell), 1);
    spell->splFlags = SPL_PILLAR;
    EventKey key({5});
    hall->HandleAnimEvents(&key.key);
    EXPECT_EQ(g_procMan.emitters.count, 0);
    EXPECT_EQ(spell->owner, nullptr);
    EXPECT_EQ(spell->inUse, 1u);
    EXPECT_TRUE(TraceOf({"Apply"}).empty());
}

// The camera behind the spell (at the origin) looking along +x, put back when the test ends.
struct CameraBehind {
    CameraBehind() {
        g_cam.vPosition = {-10, 1, 0};
        g_cam.vDir = {1, 0, 0};
        g_viewDistSq = 10000.0f;
    }
    ~CameraBehind() {
        g_cam.vPosition = eye;
        g_cam.vDir = look;
        g_viewDistSq = reach;
    }
    const D3DVECTOR eye = g_cam.vPosition, look = g_cam.vDir;
    const float reach = g_viewDistSq;
};

TEST_F(Cast, ASpellWithACarrierFliesInAProjectile) {
    type->secondProjectileId = kRoundId;
    auto* round = GameObjWorld::Def<QProjectileType>(kRoundId);
    round->speedAir = 9.0f;
    CameraBehind camera;  // the carrier's first update sees it from there
    CastWith(0);
    ASSERT_EQ(g_procMan.projectiles.count, 1);
    const QProjectile* p = InUse(g_procMan.projectiles)[0];
    EXPECT_EQ(p->owner, nullptr);
    EXPECT_EQ(p->target, victim);
    EXPECT_EQ(p->attacker, caster);
    EXPECT_EQ(p->iPlayer, 1);
    EXPECT_EQ(p->vPos.x, spell->vPos.x);
    EXPECT_NE(p->prjFlags & PRJ_LAUNCHED, 0u);
    EXPECT_EQ(p->speed, 9.0f);
    EXPECT_NE(p->oFlags & OF_IN_VIEW, 0u);
    EXPECT_GT(p->vF.x, 0.0f);  // toward the victim at x 11
    EXPECT_EQ(spell->inUse, 1u);
    EXPECT_EQ(spell->owner, nullptr);
    // A point spell takes no carrier; one that starts slowly starts at rest.
    round->acceleration = 1.0f;
    ASSERT_EQ(caster->AttachDocked(1, spell), 1);
    CastWith(SPL_POINT);
    EXPECT_EQ(g_procMan.projectiles.count, 1);
    ASSERT_EQ(caster->AttachDocked(1, spell), 1);
    CastWith(0);
    EXPECT_EQ(InUse(g_procMan.projectiles)[1]->speed, 0.0f);
}

TEST_F(Cast, ARelocationMovesTheTargetToTheSpellPoint) {
    // Ground a unit may stand on about the spell point.
    ASSERT_NE(w.terrain.cellFlags, nullptr);
    for (int z = 34; z < 54; ++z)
        for (int x = 30; x < 50; ++x) w.terrain.cellFlags[z * kTerrainCells + x] = CELL_CLASS1 | CELL_CLASS2 | CELL_BUILDABLE;
    caster->target = victim;
    victim->target = victim->attacker = caster;
    victim->poFlags |= PO_ATTACKING | PO_CASTING;
    caster->oFlags |= OF_CONTROLLER;
    // The spot is the search's first candidate: on the ring of radius 1.0 about the point, at the
    // angle of the search's one draw.
    host::srand(7);
    D3DVECTOR offset = {1, 0, 0};
    const D3DVECTOR up = {0, 1, 0};
    VecRotateAxis(&offset, &up, static_cast<float>(host::rand()) / 32767.0f * 360.0f * kDegToRad);
    host::srand(7);
    CastWith(SPL_RELOCATE);
    EXPECT_EQ(victim->vPos.x, 40.0f + offset.x);
    EXPECT_EQ(victim->vPos.y, 0.0f);  // on the ground there
    EXPECT_EQ(victim->vPos.z, 44.0f + offset.z);
    EXPECT_EQ(victim->vF.y, 0.0f);
    EXPECT_EQ(caster->target, nullptr);
    EXPECT_EQ(caster->oFlags & OF_CONTROLLER, 0u);
    EXPECT_EQ(g_procMan.emitters.count, 2);
    // Ten at each place, and the spell's own ten about the unit as it applies there.
    EXPECT_EQ(g_procMan.particleSystems.count, 30);
    // The moved unit gave up what it did.
    EXPECT_EQ(victim->target, nullptr);
    EXPECT_EQ(victim->attacker, nullptr);
    EXPECT_EQ(victim->poFlags & (PO_ATTACKING | PO_CASTING), 0u);
    EXPECT_NE(spell->splFlags & SPL_APPLIED, 0u);
    EXPECT_EQ(spell->inUse, 0u);
}

TEST_F(Cast, ARelocationToACellThatCannotBeEnteredReleasesTheSpell) {
    caster->vSpell = {600, 0, 44};  // off the map
    const D3DVECTOR before = victim->vPos;
    CastWith(SPL_RELOCATE);
    EXPECT_EQ(victim->vPos.x, before.x);
    EXPECT_EQ(g_procMan.emitters.count, 0);
    EXPECT_EQ(g_procMan.particleSystems.count, 0);
    EXPECT_TRUE(TraceOf({"Apply"}).empty());
    EXPECT_EQ(spell->inUse, 0u);
}
