// Two sides of a hundred armed units and a few buildings each over a few thousand frames: they
// search targets, attack, fire, cast and stop, hold spells and give them back, fall and come
// again, and write and read their records. Under the sanitizers nothing may be reported, and the
// pools stay consistent.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "host/testkit/testkit.h"
#include "shell/frame.h"
#include "tests/units/owned_world.h"
#include "units/player_obj.h"
#include "units/projectile.h"
#include "units/spell.h"

using host::testkit::Harness;
using namespace owned;

namespace {

constexpr int kUnitsPerSide = 100;
constexpr int kBuildingsPerSide = 3;
constexpr int kFrames = 3000;

// Gives 0 to n - 1 from the host's generator, so the fixed seed in the test decides the picks; n
// must be positive.
int Pick(int n) {
    return host::rand() % n;
}

// Tenths from 40.0 up to 471.9, since the largest pick is 4319.
float Coord() {
    return 40.0f + static_cast<float>(Pick(4320)) * 0.1f;
}

// Drives the units and keeps the books on spells: held has one entry for each spell that an object
// accepted through Hold. An entry in units can be null until the frame ends.
struct Soak {
    OwnedWorld& w;
    std::vector<QUnit*> units;
    std::vector<std::pair<QPlayerGameObj*, QSpell*>> held;

    QUnit* NewUnit(int side) {
        QUnit* u = w.Unit(kMurrox, {Coord(), 0, Coord()}, side);
        if (!u) return nullptr;
        u->instFlags = (u->instFlags & ~OBJ_NOT_TARGET) | OBJ_OCCUPANCY_MARKED;
        u->oFlags |= OF_TARGETABLE;
        ArmDockSlot(u, 0, Pick(2) ? kShell : kSlug);
        return u;
    }

    // Takes each spell off its owner before releasing it, and goes on from the iterator that erase
    // returns, since erasing invalidates the old one. An object with several spells loses all of
    // them.
    void GiveBack(QPlayerGameObj* o) {
        for (auto it = held.begin(); it != held.end();) {
            if (it->first != o) {
                ++it;
                continue;
            }
            o->RemoveSpell(it->second);
            it->second->Release(0);
            it = held.erase(it);
        }
    }

    void Hold(QPlayerGameObj* o) {
        QSpell* s = w.Spell(Pick(2) ? kBerserk : kGlow, o->iPlayer);
        if (!s) return;
        // A spell that isn't accepted is released at once; otherwise nothing here would track it
        // and the final count could not reach 0.
        if (o->ApplySpell(s) == 1)
            held.emplace_back(o, s);
        else
            s->Release(0);
    }

    void RoundTrip(QUnit* u) {
        const std::string b = RecordBytes([&](host::FILE* f) { return u->SaveRaw(f); });
        EXPECT_EQ(ReadRecord(b, [&](host::FILE* f) { return u->LoadRaw(f); }), 1);
    }

    void Act(size_t i) {
        QUnit* u = units[i];
        // A target can fall during another unit's turn, so it is dropped before the calls below
        // use it.
        if (u->target && !QGameObj::IsObjectActive(u->target)) u->Stop();
        // Only 0 to 7 have an action, so 32 picks out of 40 go straight on to targeting and
        // Update.
        switch (Pick(40)) {
            case 0: u->Stop(); break;
            case 1: {
                if (u->pSpellToCast) break;  // one cast at a time
                QSpell* s = w.Spell(kBerserk, u->iPlayer);
                // The spell isn't entered in held, so GiveBack leaves it alone; the target may be
                // null.
                if (s) u->CastSpell(s, u->target, {Coord(), 0, Coord()});
                break;
            }
            case 2: Hold(u); break;
            case 3: GiveBack(u); break;
            case 4: u->SetPosition({Coord(), 0, Coord()}, 1); break;
            case 5: {
                // Falls, and another of its side takes its place.
                GiveBack(u);
                // The side is read before Release, while the unit is still live. Its held spells
                // are gone by now, so no entry names a released unit.
                const int side = u->iPlayer;
                u->hitpoints = -1;
                u->Release(1);
                units[i] = NewUnit(side);
                break;
            }
            case 6:
                if (Pick(10) == 0) RoundTrip(u);  // files are slow: a few hundred round trips
                break;
            case 7: ArmDockSlotAtRandom(u, 0); break;
            default: break;
        }
        if (!units[i]) return;
        // Case 5 may have released the old unit, so the pointer is read again.
        u = units[i];
        if (Pick(8) == 0) u->FindTarget(FIND_BUILDINGS | FIND_UNITS);
        if (u->target) {
            u->CanAttackNow(u->target);
            u->FireWeapons(u->target, u->dtt);
            u->CanSee(u->target, 1);
        }
        u->Update();
    }
};

}  // namespace

TEST(OwnedSoak, TwoArmiesFightForAFewThousandFrames) {
    Harness h;
    OwnedWorld w;
    ASSERT_TRUE(w.ok);
    for (LONG id : {kShell, kSlug}) {
        auto* p = OwnedWorld::Def<QProjectileType>(id);
        p->prjFlags = 0x4000;
        p->flags = MENU_UNLIMITED;
        p->maxRange = 30;
        // The archive's types carry no side bits, so both are granted here for the two armies.
        p->objFlags = OBJ_HUMAN_ALLOWED | OBJ_COMPUTER_ALLOWED;
    }
    auto* spell = OwnedWorld::Def<QSpellType>(kBerserk);
    spell->attackDamage[0] = 2;
    spell->attackRange[1] = 3;
    host::srand(7);
    Soak s{w, {}, {}};
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < kUnitsPerSide; ++i)
            if (QUnit* u = s.NewUnit(side)) s.units.push_back(u);
        for (int i = 0; i < kBuildingsPerSide; ++i)
            if (QBuilding* b = w.Building(kMill, {Coord(), 0, Coord()}, side)) {
                b->instFlags &= ~OBJ_NOT_TARGET;
                b->oFlags |= OF_TARGETABLE;
                s.Hold(b);
            }
    }
    ASSERT_EQ(s.units.size(), 2u * kUnitsPerSide);
    g_frameTime = 0.05f;
    for (int frame = 0; frame < kFrames; ++frame) {
        for (size_t i = 0; i < s.units.size(); ++i)
            if (s.units[i]) s.Act(i);
        // Nulls are removed only between frames, so the indices passed to Act stay valid.
        s.units.erase(std::remove(s.units.begin(), s.units.end(), nullptr), s.units.end());
    }
    // Every unit of the armies is in use, and no other.
    EXPECT_EQ(g_procMan.units.count, static_cast<LONG>(s.units.size()));
    for (const QUnit* u : s.units)
        EXPECT_EQ(u->inUse, 1u);
    for (QUnit* u : s.units) {
        s.GiveBack(u);
        // Spells handed to CastSpell aren't in held, so pending casts are stopped before the spell
        // count is checked.
        u->Stop();
    }
    // Each pass removes at least the front entry, so the loop ends; what is left here are the
    // buildings' spells.
    while (!s.held.empty())
        s.GiveBack(s.held.front().first);
    EXPECT_GT(s.units.size(), 0u);
    EXPECT_EQ(g_procMan.spells.count, 0);
}
