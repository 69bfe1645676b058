// The weapon scenes of the frame tests: an initialised game (tests/shell/game_world.h) on the
// fixture archive's flat level terrain with its cell flags, whose frames run through GameFrame,
// and the fixture's tower, turret and rounds (tests/fixtures/fixture_arms.h).
//
//     ArmsWorld w;                                   // a small display unless told otherwise
//     QWeapon* gun = w.Tower({100, 0, 100}, 0, fixture::kRoundStraight);
//     QUnit* target = w.Target({130, 0, 100}, 1);
//     gun->owner ... ->Attack(target, 1, 0);
//     w.RunUntil([&] { return ...; }, 200);          // frames of 1/32 s
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "tests/fixtures/fixture_arms.h"
#include "tests/shell/game_world.h"
#include "units/player_obj.h"
#include "units/projectile.h"
#include "units/weapon.h"
#include "world/explosion.h"

struct ArmsWorld : GameWorld {
    static constexpr double kFrame = 1.0 / 32;

    explicit ArmsWorld(const DisplayOptions& options = Small()) : GameWorld(options) {
        if (!ok) return;
        ok = LoadTerrain(fixture::kTerrainLevel) != nullptr;
        PlaceCamera({100, 40, 40}, {0, -0.5f, 1});
    }
    static DisplayOptions Small() {
        DisplayOptions o;
        o.width = 160;
        o.height = 120;
        o.addMode = true;
        return o;
    }

    // A tower of the player at the point, its turret loaded with the round; the turret.
    static QWeapon* Tower(const D3DVECTOR& at, BYTE player, LONG roundId) {
        QBuilding* b = Building(fixture::kTower, player, at);
        if (!b || ArmDockSlot(b, 0, static_cast<DWORD>(roundId)) != 1) return nullptr;
        return dynamic_cast<QWeapon*>(b->docks[0].object);
    }
    static QBuilding* Host(QWeapon* gun) { return dynamic_cast<QBuilding*>(gun->owner); }
    // A soft target of the player at the point, in play at once (as its first update leaves it), so
    // that an attack order may take it before that.
    static QUnit* Target(const D3DVECTOR& at, BYTE player) {
        QUnit* u = Unit(fixture::kUnitSoft, player, at);
        if (u) u->instFlags &= ~OBJ_NOT_TARGET;
        return u;
    }

    // Frames of 1/32 s until the test holds (checked after each frame), at most `limit`; the
    // frames run.
    static int RunUntil(const std::function<bool()>& done, int limit) {
        for (int n = 1; n <= limit; ++n) {
            Frame(kFrame);
            if (done()) return n;
        }
        return -1;
    }
    static void Run(int frames) {
        for (int n = 0; n < frames; ++n)
            Frame(kFrame);
    }

    // The explosions of a type in play, oldest first.
    static std::vector<QExplosion*> Explosions(LONG defId) {
        std::vector<QExplosion*> out;
        auto& pool = g_procMan.explosions;
        for (LONG i = 0; i < pool.count; ++i) {
            QExplosion* x = &pool.objects[pool.active[i]];
            if (x->def && x->def->id == defId) out.push_back(x);
        }
        return out;
    }
    // The projectiles in flight (in use and not docked).
    static std::vector<QProjectile*> InFlight() {
        std::vector<QProjectile*> out;
        auto& pool = g_procMan.projectiles;
        for (LONG i = 0; i < pool.count; ++i) {
            QProjectile* p = &pool.objects[pool.active[i]];
            if (!p->owner) out.push_back(p);
        }
        return out;
    }
};
