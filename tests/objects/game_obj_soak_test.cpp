// A long run of many game objects of mixed kinds: fighters that walk, turn, strike and fire,
// buildings and statics that stand, blasts and held spells, objects that die and are replaced,
// over thousands of frames of fake time. The sanitizers watch it; the pools and the counters must
// still agree at the end.
#include <gtest/gtest.h>

#include "host/testkit/testkit.h"
#include "shell/frame.h"
#include "tests/objects/game_obj_world.h"
#include "units/player.h"
#include "units/spell.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "units/weapon.h"

using host::testkit::Harness;

namespace {

constexpr int kFighters = 240;
constexpr int kBuildings = 30;
constexpr int kStatics = 30;
constexpr int kFrames = 2500;

float RandIn(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(host::rand()) / 32767.0f;
}

struct Soak {
    GameObjWorld& w;
    std::vector<QUnit*> fighters;
    int deaths = 0;

    QUnit* NewFighter() {
        const int player = host::rand() % 3;
        QUnit* u =
            w.Unit(host::rand() % 7 == 0 ? kFlyerId : kFighterId, RandIn(2, 62), RandIn(2, 62), player);
        if (!u) return nullptr;
        u->attackDamage[0] = 15 + host::rand() % 10;
        u->attackVar[0] = 6;
        u->SetInView();
        u->DropToTerrain(1);
        u->SetAnimation(kActionWalk, 1);
        u->CreateDocked(0, kDockWeaponId);
        return u;
    }

    // The nearest few in a random sample: an enemy within reach, else none.
    QGameObj* PickTarget(QUnit* u) {
        for (int tries = 0; tries < 4; ++tries) {
            QUnit* t = fighters[static_cast<size_t>(host::rand()) % fighters.size()];
            if (t && t != u && t->iPlayer != u->iPlayer && QGameObj::IsObjectActive(t)) return t;
        }
        return nullptr;
    }

    void StepFighter(QUnit*& u, int frame) {
        if (!u) return;
        if (!u->inUse || u->hitpoints < 0 || (u->oFlags & OF_DEAD)) {
            if (u->inUse) u->Release(1);  // the unit's own update may have released it
            ++deaths;
            u = NewFighter();
            return;
        }
        if (!QGameObj::IsObjectActive(u->target)) u->target = PickTarget(u);
        if (QGameObj* t = u->target) {
            u->FaceObject(t);
            D3DVECTOR d = {t->vPos.x - u->vPos.x, 0, t->vPos.z - u->vPos.z};
            u->speed = d.x * d.x + d.z * d.z > 4.0f ? 4.0f : 0.0f;
            u->MoveForward(u->speed * g_frameTime, 0);
        } else {
            u->Yaw(RandIn(-0.2f, 0.2f));
            u->speed = 0;
        }
        if (frame % 5 == 0) u->DropToTerrain(1);
        u->Update();
        if (frame % 3 == 0) u->UpdatePose();
        if (u->target && ObjectsCollide(u, u->target, 0.5f)) u->TakeDamage(2, 2, 1, 0, 0, 0);
    }
};

}  // namespace

TEST(Soak, HundredsOfObjectsFightForThousandsOfFrames) {
    Harness h;
    host::SetTracing(false);
    GameObjWorld w;
    ASSERT_TRUE(w.ok);
    host::srand(1234);
    auto* fighter = GameObjWorld::Def<QUnitType>(kFighterId);
    auto* flyer = GameObjWorld::Def<QUnitType>(kFlyerId);
    for (QUnitType* t : {fighter, flyer}) {
        t->actionAnims[kActionWalk] = kSetWalk;
        t->actionAnims[kActionDie] = kSetDie;
    }
    auto* spellType = GameObjWorld::Def<QSpellType>(kSpellId);
    spellType->spellFlags = SPL_GLOW | 0x40;
    spellType->splArmour = 3;
    spellType->splHitPoints = 20;

    Soak soak{w, {}};
    for (int i = 0; i < kFighters; ++i)
        soak.fighters.push_back(soak.NewFighter());
    std::vector<QGameObj*> standing;
    for (int i = 0; i < kBuildings; ++i)
        standing.push_back(w.Building(kWalkerBuildingId, RandIn(2, 62), RandIn(2, 62), host::rand() % 3));
    for (int i = 0; i < kStatics; ++i) {
        SpawnInfo s;
        s.defId = kStaticId;
        if (QStatic* st = g_procMan.CreateStatic(s)) {
            st->SetPosition({RandIn(2, 62), 0, RandIn(2, 62)}, 1);
            standing.push_back(st);
        }
    }

    for (int frame = 0; frame < kFrames; ++frame) {
        g_frameTime = frame % 97 == 0 ? 0.25f : 1.0f / 30.0f;  // now and then a long frame
        for (QUnit*& u : soak.fighters)
            soak.StepFighter(u, frame);
        for (QGameObj* o : standing)
            if (o && o->inUse) o->Update();
        if (frame % 10 == 0)
            g_procMan.DamageInRadius({RandIn(0, 64), 0, RandIn(0, 64)}, 40, 6, 10, nullptr, 1, 0, 0, 0);
        if (frame % 25 == 0) {
            // A spell held for a while by a random fighter.
            QUnit* u = soak.fighters[static_cast<size_t>(host::rand()) % soak.fighters.size()];
            QSpell* s = u ? w.Spell(u->iPlayer) : nullptr;
            if (s && u->ApplySpell(s) == 1) {
                u->Update();
                u->RemoveSpell(s);
            }
            if (s) s->Release(0);
        }
    }

    EXPECT_GT(soak.deaths, 50);  // they did fight
    // Moving forward leaves the grid behind until the next drop to the ground.
    for (QUnit* u : soak.fighters)
        if (u) u->DropToTerrain(1);
    EXPECT_EQ(CheckPools(g_procMan), "");
    // The live counters of each player are the fighters in play.
    for (LONG id : {kFighterId, kFlyerId})
        for (int p = 0; p < 3; ++p) {
            int live = 0;
            for (QUnit* u : soak.fighters)
                live += u && u->inUse && u->def->id == id && u->iPlayer == p ? 1 : 0;
            EXPECT_EQ(GameObjWorld::Counter(id, p), live) << id << " " << p;
        }
}
