// The spells' scenes in the real frame (frames of 0.125 s): a caster of player 0 with MAJIK to
// spare on the combat world's flat ground, its casts given as ORDER_CAST, and what a test asks of
// the pools once its spell is done.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/shell/combat_world.h"
#include "units/spell.h"

namespace spell_scene {

using namespace fixture;

constexpr double kFrame = 0.125;
constexpr int kMajik = 3;

inline QSpell* NewSpell(LONG defId, BYTE player = 0) {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(defId);
    s.player = player;
    return g_procMan.CreateSpell(s);
}

inline bool Holds(const QGameObj* o, const QSpell* s) {
    return std::find(o->spells, o->spells + kSpellSlots, s) != o->spells + kSpellSlots;
}

inline bool NoSpellLeft() {
    if (g_procMan.spells.count != 0) return false;
    for (QUnit* u : CombatWorld::Units())
        for (QSpell* s : u->spells)
            if (s) return false;
    return CombatWorld::Flying(kOrb).empty();
}

struct SpellScene : ::testing::Test {
    explicit SpellScene(const DisplayOptions& display = ArmsWorld::Small()) : w(kFrame, display) {}
    CombatWorld w;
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

}  // namespace spell_scene
