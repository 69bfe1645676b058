// The fights' and the spells' scenes: the orders' world (tests/levels/order_world.h) on the
// fixture's flat level ground, player 0 the local human and player 1 a computer player, the
// fixture's combat types (tests/fixtures/combat_types.h), frames of a fixed length through
// GameFrame.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "levels/order_msg.h"
#include "shell/frame.h"
#include "tests/fixtures/combat_types.h"
#include "tests/levels/order_world.h"
#include "units/player.h"
#include "units/unit.h"

struct CombatWorld : OrderWorld {
    explicit CombatWorld(double frame = 1.0 / 30, const DisplayOptions& options = Small())
        : OrderWorld(options), frame_(frame) {
        g_players[1].type = 2;
        g_bTitleMode = 0;  // the attract mode's battle would spawn units of its own
        g_nOwnUnitDeaths = g_nOtherUnitDeaths = 0;
    }
    ~CombatWorld() {
        g_players[1].type = typeWas_;
        g_bTitleMode = titleWas_;
        g_nOwnUnitDeaths = g_nOtherUnitDeaths = 0;
    }
    CombatWorld(const CombatWorld&) = delete;
    CombatWorld& operator=(const CombatWorld&) = delete;

    void Step() const { Frame(frame_); }
    void Run(int frames) const {
        for (int i = 0; i < frames; ++i) Step();
    }
    // Frames until the test holds (checked after each), at most `limit`: the frames run, or -1.
    int RunUntil(const std::function<bool()>& done, int limit) const {
        for (int n = 1; n <= limit; ++n) {
            Step();
            if (done()) return n;
        }
        return -1;
    }

    // The units in use.
    static std::vector<QUnit*> Units() {
        std::vector<QUnit*> out;
        auto& pool = g_procMan.units;
        for (LONG i = 0; i < pool.count; ++i) out.push_back(&pool.objects[pool.active[i]]);
        return out;
    }
    // The projectiles of the type in flight (not docked).
    static std::vector<QProjectile*> Flying(LONG defId) {
        std::vector<QProjectile*> out;
        auto& pool = g_procMan.projectiles;
        for (LONG i = 0; i < pool.count; ++i) {
            QProjectile* p = &pool.objects[pool.active[i]];
            if (!p->owner && p->def && p->def->id == defId) out.push_back(p);
        }
        return out;
    }

private:
    double frame_;
    LONG typeWas_ = g_players[1].type;
    DWORD titleWas_ = g_bTitleMode;
};
