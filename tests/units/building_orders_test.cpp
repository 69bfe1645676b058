// The building's orders: cloning and its cancelling, the attack and its choice of target,
// unloading, the sacrifice and the teleporter trip, the force-field links, and the copies of a
// unit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "host/testkit/testkit.h"
#include "tests/fixtures/trace_lines.h"
#include "tests/units/building_world.h"
#include "units/building_site.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/weapon.h"
#include "world/emitter.h"

using host::testkit::Harness;
using namespace buildings;
using traced::Lines;

namespace {

// Each test gets a fresh harness and world, the harness built first and destroyed last. The
// helpers make buildings and units at known places and read the calls back from the host's trace.
struct Orders : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(w.ok); }
    QBuilding* Make(LONG type, int player = 0, const D3DVECTOR& at = {100, 0, 100}) {
        QBuilding* b = w.Building(type, at, player);
        // A function that returns a value cannot use ASSERT, so a failed creation is reported here
        // and the null pointer still goes back to the test.
        EXPECT_NE(b, nullptr);
        return b;
    }
    QUnit* Walker(const D3DVECTOR& at, int player = 0) { return w.Unit(units::kWalker, at, player); }
    // A unit made for cloning: inactive, where new units stand.
    QUnit* ToClone(int player = 0) {
        QUnit* u = Walker({256, 20, 256}, player);
        u->oFlags |= OF_INACTIVE;
        return u;
    }
    static Lines Refreshes(const QGameObj* o) {
        // The comma after the index keeps building 1 from matching the lines of building 12.
        return traced::Calls({"QUIMan::Refresh(" + std::to_string(o->poolIndex) + ","});
    }
    Harness h;
    BuildingWorld w;
};

}  // namespace

TEST_F(Orders, BeginCloneTakesTheUnitAndPaysOnce) {
    const LONG cost[5] = {10, 0, 4, 0, 0};
    struct Row {
        const char* what;
        bool noOrders;
        const LONG* cost;
        LONG food;  // the owner's
        bool cloning;
        LONG foodAfter;
    };
    // Only amounts 0 and 2 cost anything. In the paid row 50 - 10 leaves 40; in the last row 9 is
    // less than 10, and nothing at all may be taken. A building without orders neither takes the
    // unit nor releases it.
    const Row rows[] = {
        {"no orders", true, cost, 50, false, 50},
        {"free", false, nullptr, 50, true, 50},
        {"paid", false, cost, 50, true, 40},
        {"too dear", false, cost, 9, false, 9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        QBuilding* b = Make(kHatchery);
        QPlayer& p = g_players[0];
        p.resAmount[0] = r.food;
        // Exactly the 4 that the cost asks for, so an equal amount must be enough and only the
        // food decides the last row.
        p.resAmount[2] = 4;
        if (r.noOrders) b->oFlags |= OF_NO_ORDERS;
        // Gives the building an attack to drop, so that the null target checked below proves that
        // cloning stopped it.
        b->target = Walker({120, 0, 100}, 1);
        b->poFlags |= PO_ATTACKING;
        QUnit* u = ToClone();
        host::ClearTrace();
        b->BeginClone(u, 2.5f, r.cost);
        EXPECT_EQ(p.resAmount[0], r.foodAfter);
        EXPECT_EQ(b->pUnitToClone != nullptr, r.cloning);
        if (r.cloning) {
            EXPECT_EQ(u->owner, b);
            EXPECT_EQ(b->maxCloneTime, 2.5f);
            EXPECT_EQ(b->cloneTime, 0.0f);
            EXPECT_EQ(b->target, nullptr);  // stopped
            EXPECT_EQ(Refreshes(b), Lines{"QUIMan::Refresh(" + std::to_string(b->poolIndex) + ", 0)"});
        }
        // A clone that cannot be paid for is cancelled: the unit goes.
        EXPECT_EQ(u->inUse, r.what == std::string("too dear") ? 0u : 1u);
        EXPECT_EQ(traced::Calls({"CancelClone"}).size(), r.what == std::string("too dear") ? 1u : 0u);
        b->oFlags &= ~OF_NO_ORDERS;
        b->Release(0);
    }
}

TEST_F(Orders, ASecondCloneReplacesTheFirstAndFreesItsSlot) {
    QBuilding* b = Make(kHatchery);
    QUnit* first = ToClone();
    // The slot is noted while the unit lives, so the pool itself can be asked later whether it was
    // freed. The second unit is made before the replacement and therefore stands in another slot.
    const WORD slot = first->poolIndex;
    b->BeginClone(first, 2.0f, nullptr);
    QUnit* second = ToClone();
    b->BeginClone(second, 2.0f, nullptr);
    EXPECT_EQ(b->pUnitToClone, second);
    EXPECT_FALSE(g_procMan.units.objects[slot].inUse);
    // The same unit again keeps it.
    b->BeginClone(second, 3.0f, nullptr);
    // Replacing releases the old unit, so the same unit has to be recognised first, or the
    // building would release the one it is about to clone. Only the time changes.
    EXPECT_EQ(second->inUse, 1u);
    EXPECT_EQ(b->maxCloneTime, 3.0f);
}

TEST_F(Orders, CancelCloneReleasesTheCloneAndEndsTheSixPack) {
    QBuilding* b = Make(kHatchery);
    QUnit* u = ToClone();
    b->bFlags |= BF_SIX_PACK;
    b->BeginClone(u, 2.0f, nullptr);
    host::ClearTrace();
    b->CancelClone();
    EXPECT_EQ(traced::Calls({"CancelClone"}), Lines{"CancelClone(" + std::to_string(b->poolIndex) + ")"});
    EXPECT_EQ(u->inUse, 0u);
    EXPECT_EQ(b->pUnitToClone, nullptr);
    EXPECT_EQ(b->bFlags & BF_SIX_PACK, 0u);
    EXPECT_EQ(Refreshes(b).size(), 1u);
    // A no-orders building keeps its clone.
    QUnit* kept = ToClone();
    b->BeginClone(kept, 2.0f, nullptr);
    // Set after BeginClone, which would refuse the unit if the flag were already there.
    b->oFlags |= OF_NO_ORDERS;
    b->CancelClone();
    EXPECT_EQ(b->pUnitToClone, kept);
    EXPECT_EQ(kept->inUse, 1u);
    b->oFlags &= ~OF_NO_ORDERS;
}

TEST_F(Orders, StartCloneMakesAnInactiveUnitOfTheTypeAndPaysItsCost) {
    // The definition is shared, so the cost and time written here apply to whatever StartClone
    // makes; they go back to zero at the end.
    QUnitType* walker = UnitWorld::Type(units::kWalker);
    walker->cost[0] = 7;
    walker->buildTime = 4.0f;
    g_players[0].resAmount[0] = 20;
    QBuilding* b = Make(kHatchery);
    ASSERT_EQ(b->StartClone(static_cast<DWORD>(units::kWalker)), 1);
    ASSERT_NE(b->pUnitToClone, nullptr);
    EXPECT_EQ(b->pUnitToClone->def, walker);
    EXPECT_NE(b->pUnitToClone->oFlags & OF_INACTIVE, 0u);
    EXPECT_EQ(b->pUnitToClone->owner, b);
    EXPECT_EQ(b->maxCloneTime, 4.0f);
    // 20 - 7.
    EXPECT_EQ(g_players[0].resAmount[0], 13);
    EXPECT_EQ(b->StartClone(9999), 0);  // no such type
    walker->cost[0] = 0;
    walker->buildTime = 0;
}

TEST_F(Orders, AnAttackChoosesBetweenTheNewTargetAndTheCurrentOne) {
    QBuilding* b = Make(kTower);
    auto* gun = dynamic_cast<QWeapon*>(b->docks[0].object);
    ASSERT_NE(gun, nullptr);
    gun->SetProjectile(static_cast<DWORD>(owned::kShell));
    auto* shell = BuildingWorld::Def<QProjectileType>(owned::kShell);
    // The attack needs this bit: with it cleared further down, the same order on the same unit
    // leaves no target.
    shell->prjFlags |= 0x4000;
    shell->flags |= MENU_UNLIMITED;
    // Seen from the tower at (100, 0, 100), near and same are 10 away and far is 30.
    QUnit* near = Walker({110, 0, 100}, 1);
    QUnit* far = Walker({130, 0, 100}, 1);
    QUnit* same = Walker({100, 0, 110}, 1);  // as near as `near`
    for (QUnit* u : {near, far, same}) u->instFlags &= ~OBJ_NOT_TARGET;  // as their first update leaves them
    struct Row {
        const char* what;
        QGameObj* current;
        bool currentForced;
        QGameObj* asked;
        int forced;
        int result;
        QGameObj* after;
    };
    // The answer is 1 even when the asked target is turned down, so only the target afterwards
    // tells which one won. Between unforced targets the new one must be strictly nearer: 10
    // against 10 keeps the current one.
    const Row rows[] = {
        {"forced replaces anything", near, true, far, 1, 1, far},
        {"unforced never replaces a forced one", near, true, far, 0, 1, near},
        {"unforced: a farther one keeps the current", near, false, far, 0, 1, near},
        {"unforced: an equally near one keeps it", near, false, same, 0, 1, near},
        {"unforced: a nearer one is taken", far, false, near, 0, 1, near},
        {"no current: the new one", nullptr, false, far, 0, 1, far},
        {"itself", nullptr, false, b, 1, 1, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        b->Stop();
        // Cleared by hand after Stop, so that a forced row cannot decide the one after it.
        b->poFlags &= ~PO_FORCED_TARGET;
        b->target = r.current;
        if (r.current) b->poFlags |= PO_ATTACKING;
        if (r.currentForced) b->poFlags |= PO_FORCED_TARGET;
        EXPECT_EQ(b->Attack(r.asked, r.forced, 0), r.result);
        EXPECT_EQ(b->target, r.after);
        // The mark stays when an unforced order is turned down, and a forced order sets it even in
        // the last row, where the building is told to attack itself and ends without a target.
        EXPECT_EQ((b->poFlags & PO_FORCED_TARGET) != 0, r.forced == 1 || r.currentForced);
    }
    // A target that is not active, or one that cannot be hit, gives 1 and no target.
    b->Stop();
    b->poFlags &= ~PO_FORCED_TARGET;
    // Negative hit points are what makes this unit inactive; it gets 100 back before the next
    // check, which must fail for the projectile's sake alone.
    far->hitpoints = -1;
    EXPECT_EQ(b->Attack(far, 1, 0), 1);
    EXPECT_EQ(b->target, nullptr);
    far->hitpoints = 100;
    shell->prjFlags &= ~0x4000u;
    EXPECT_EQ(b->Attack(far, 1, 0), 1);
    EXPECT_EQ(b->target, nullptr);
    shell->prjFlags |= 0x4000;
    // A kept target that has left play gives 0.
    b->poFlags &= ~PO_FORCED_TARGET;
    b->target = near;
    // Released after it became the target, so the building still points at a unit that has left
    // play. The order then clears the target and does not go on to take the far unit, which a
    // second order would have to do.
    near->Release(0);
    EXPECT_EQ(b->Attack(far, 0, 0), 0);
    EXPECT_EQ(b->target, nullptr);
    // A building that was out of the searches comes back into them, with its docks.
    b->oFlags |= OF_NO_TARGET;
    gun->oFlags |= OF_NO_TARGET;
    EXPECT_EQ(b->Attack(far, 1, 0), 1);
    EXPECT_EQ(b->oFlags & OF_NO_TARGET, 0u);
    EXPECT_EQ(gun->oFlags & OF_NO_TARGET, 0u);
    // By kind and pool index: a unit, or nothing for another kind.
    b->Stop();
    b->poFlags &= ~PO_FORCED_TARGET;
    EXPECT_EQ(b->AttackByIndex(KIND_UNIT, same->poolIndex), 1);
    EXPECT_EQ(b->target, same);
    b->Stop();
    // The index is that of a living unit, so the null target comes from the kind alone.
    EXPECT_EQ(b->AttackByIndex(KIND_TI, same->poolIndex), 1);
    EXPECT_EQ(b->target, nullptr);
}

TEST_F(Orders, UnloadingSetsEachPassengerDownOrReleasesIt) {
    QBuilding* b = Make(kMine);
    // Both riders stand on the building's own position, so any distance measured afterwards comes
    // from the unloading.
    QUnit* riders[2] = {Walker({100, 0, 100}), Walker({100, 0, 100})};
    for (QUnit* u : riders) {
        u->owner = b;
        u->oFlags |= OF_INVULNERABLE;
        u->uFlags |= UF_WALKING;
        b->pPassengers[b->nPassengers++] = u;
    }
    host::ClearTrace();
    b->EjectUnits();
    EXPECT_EQ(b->nPassengers, 0);
    for (QUnit* u : riders) {
        EXPECT_EQ(u->owner, nullptr);
        EXPECT_EQ(u->oFlags & OF_INVULNERABLE, 0u);
        EXPECT_EQ(u->uFlags & UF_WALKING, 0u);  // stopped
        EXPECT_NE(u->oFlags & OF_IN_VIEW, 0u);
        const float dx = u->vPos.x - 100, dz = u->vPos.z - 100;
        // At least 4 away on the ground: 4 squared is 16, and the missing hundredth leaves room
        // for float rounding.
        EXPECT_GE(dx * dx + dz * dz, 15.99f);
    }
    // One refresh for the whole unloading, not one for each of the two passengers.
    EXPECT_EQ(Refreshes(b).size(), 1u);
    // Without a free spot a passenger is released; a dead human building keeps its passengers.
    for (int z = 40; z < 160; ++z)
        for (int x = 40; x < 160; ++x) w.ground.PaintCell(x, z, ' ');
    QUnit* lost = Walker({100, 0, 100});
    lost->owner = b;
    b->pPassengers[b->nPassengers++] = lost;
    b->EjectUnits();
    EXPECT_EQ(lost->inUse, 0u);
    QUnit* kept = Walker({100, 0, 100});
    kept->owner = b;
    b->pPassengers[b->nPassengers++] = kept;
    // The ground is still blank, so a living building would have released this passenger as it did
    // the last one. That it stays aboard is due to the negative hit points. The count of 1 also
    // shows that the lost unit had left the list.
    b->hitpoints = -1;
    b->EjectUnits();
    EXPECT_EQ(b->nPassengers, 1);
    EXPECT_EQ(kept->owner, b);
    b->hitpoints = 100;
}

TEST_F(Orders, ASacrificeWalksTheUnitToTheBuilding) {
    QBuilding* altar = Make(kMine);
    QUnit* u = Walker({130, 0, 100});
    // The unit starts with an enemy as its target, so the order has to replace a target and not
    // just fill an empty one.
    u->target = Walker({140, 0, 140}, 1);
    altar->OrderSacrifice(u);
    EXPECT_EQ(u->target, altar);
    EXPECT_NE(u->uFlags & UF_SACRIFICE, 0u);
    EXPECT_NE(u->uFlags & UF_WALKING, 0u);
    EXPECT_EQ(u->arrivalRadius, 1.1f);
    EXPECT_EQ(u->vMoveDest.x, altar->vPos.x);
    // Not for a no-orders building.
    QUnit* v = Walker({130, 0, 130});
    altar->oFlags |= OF_NO_ORDERS;
    altar->OrderSacrifice(v);
    EXPECT_EQ(v->uFlags & UF_SACRIFICE, 0u);
    altar->oFlags &= ~OF_NO_ORDERS;
}

TEST_F(Orders, ATeleporterTripWalksToTheNearestTeleporterOfTheOwner) {
    QBuilding* here = Make(kMine, 0, {300, 0, 300});
    QUnit* u = Walker({100, 0, 100});
    // The unit is set walking first, so that the failed trip has a movement to stop.
    u->uFlags |= UF_WALKING;
    // Without a teleporter in use the unit stops and stands.
    EXPECT_EQ(here->TeleportHere(u, 0), 0);
    EXPECT_EQ(u->uFlags & (UF_WALKING | UF_TELEPORT_TRIP), 0u);
    EXPECT_EQ(u->pPortal, nullptr);
    QBuilding* nearer = Make(kMine, 0, {120, 0, 100});
    QBuilding* farther = Make(kMine, 0, {100, 0, 150});
    // From the unit at (100, 0, 100) the distances are 20, 50 and 5. The foreign one is closest
    // but belongs to player 1, so the trip must go to the one at 20.
    QBuilding* foreign = Make(kMine, 1, {105, 0, 100});
    for (QBuilding* t : {nearer, farther, foreign}) t->bFlags |= BF_TELEPORTER;
    ASSERT_EQ(here->TeleportHere(u, 0), 1);
    EXPECT_EQ(u->vMoveDest.x, nearer->vPos.x);
    // The walk leads to the nearer teleporter, while pPortal keeps the building the trip was
    // ordered to. That building needs no teleporter flag of its own.
    EXPECT_EQ(u->pPortal, here);
    EXPECT_NE(u->uFlags & UF_TELEPORT_TRIP, 0u);
    EXPECT_EQ(u->u2Flags & U2_ATTACK_MOVE, 0u);
    // With the attack-move flag it fights its way there.
    ASSERT_EQ(here->TeleportHere(u, 1), 1);
    EXPECT_NE(u->u2Flags & U2_ATTACK_MOVE, 0u);
    // On an attack-move trip the teleporter's position is looked for in vBuild, not in vMoveDest
    // as before.
    EXPECT_EQ(u->vBuild.x, nearer->vPos.x);
}

TEST_F(Orders, AForceFieldLinksTwoBuildingsAndALinkIsReplacedOrFreed) {
    ForceFieldDevices devices;
    QBuilding* a = Make(kMine);
    QBuilding* b = Make(kMine, 0, {120, 0, 100});
    QBuilding* c = Make(kMine, 0, {100, 0, 120});
    // A building cannot be linked to itself; the call is ignored.
    a->LinkForceField(a);
    EXPECT_EQ(a->pLink, nullptr);
    host::ClearTrace();
    a->LinkForceField(b);
    ASSERT_NE(a->pLink, nullptr);
    QEmitter* first = a->pLink;
    EXPECT_EQ(first->kind, 3u);
    EXPECT_EQ(first->linkA, a);
    EXPECT_EQ(first->linkB, b);
    EXPECT_EQ(first->source, a);
    EXPECT_EQ(Refreshes(a).size(), 1u);
    a->LinkForceField(b);  // the same link: nothing
    EXPECT_EQ(a->pLink, first);
    // The back pointer is set by hand, so that its clearing on the far building can be seen when
    // the link moves to c.
    b->pLinkedFrom = a;
    a->LinkForceField(c);
    ASSERT_NE(a->pLink, nullptr);
    EXPECT_NE(a->pLink, first);
    EXPECT_EQ(a->pLink->linkB, c);
    EXPECT_FALSE(first->inUse);
    EXPECT_EQ(b->pLinkedFrom, nullptr);
    // A wall that cannot be made changes nothing: no ground under the far end.
    QBuilding* off = Make(kMine, 0, {600, 0, 100});
    QEmitter* link = a->pLink;
    // The old link must survive a failed one, so it may be given up only once the new emitter has
    // been made.
    a->LinkForceField(off);
    EXPECT_EQ(a->pLink, link);
    a->UnlinkForceField();
    EXPECT_EQ(a->pLink, nullptr);
    EXPECT_FALSE(link->inUse);
}

TEST_F(Orders, AUnitsCopyTakesItsNumbersFlagsAndLoadedWeapons) {
    // Player 2 instead of the helpers' usual 0, so a copy that did not take over its owner would
    // show.
    QUnit* source = w.Unit(owned::kMurrox, {100, 0, 100}, 2);
    ASSERT_NE(source, nullptr);
    std::strcpy(source->name, "Brutus");
    source->uFlags = 0x12340000;
    source->u2Flags = 0x100;
    source->speedAir = 1.5f;
    source->speedLand = 2.5f;
    source->speedLiquid = 3.5f;
    // The numbers from here on all differ, so a copy that mixes up two fields fails.
    source->hitpoints = 40;
    source->maxHitPoints = 140;
    source->armor = 7;
    source->maxArmor = 9;
    source->attackDamage[1] = 12;
    source->attackRange[0] = 13;
    source->attackVar[1] = 14;
    // Its weapon dock holds GunB loaded with Slug.
    ASSERT_EQ(source->CreateDocked(0, static_cast<DWORD>(owned::kGunB)), 1);
    auto* gun = dynamic_cast<QWeapon*>(source->docks[0].object);
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->SetProjectile(static_cast<DWORD>(owned::kSlug)), 1);
    QUnit* copy = CloneUnit(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, source);
    EXPECT_STREQ(copy->name, "Brutus");
    EXPECT_EQ(copy->iPlayer, 2);
    EXPECT_EQ(copy->uFlags, 0x12340000u);
    EXPECT_EQ(copy->u2Flags, 0x100u);
    EXPECT_EQ(copy->speedAir, 1.5f);
    EXPECT_EQ(copy->speedLand, 2.5f);
    EXPECT_EQ(copy->speedLiquid, 3.5f);
    EXPECT_EQ(copy->hitpoints, 40);
    EXPECT_EQ(copy->maxHitPoints, 140);
    EXPECT_EQ(copy->armor, 7);
    EXPECT_EQ(copy->maxArmor, 9);
    EXPECT_EQ(copy->attackDamage[1], 12);
    EXPECT_EQ(copy->attackRange[0], 13);
    EXPECT_EQ(copy->attackVar[1], 14);
    auto* copied = dynamic_cast<QWeapon*>(copy->docks[0].object);
    ASSERT_NE(copied, nullptr);
    // The copy owns a second weapon of the same type and load; sharing the source's gun would tie
    // the two units' docks together.
    EXPECT_NE(copied, gun);
    EXPECT_EQ(copied->def, gun->def);
    ASSERT_NE(copied->pProjType, nullptr);
    EXPECT_EQ(copied->pProjType->id, owned::kSlug);
}

TEST_F(Orders, ASixPackWhoseCopiesFindNoSpotYieldsTheFirstUnitOnly) {
    QBuilding* b = Make(kHatchery);
    // Where the first unit comes out, with free ground all round.
    QUnit* probe = Walker({300, 0, 300});
    // The spot depends on the random sequence. The probe's search and the later Update both start
    // from seed 17, so the hatched unit comes out where the probe's search pointed.
    host::srand(17);
    D3DVECTOR spot;
    ASSERT_EQ(FindFreeSpotNear(&spot, b, probe), 1);
    // Released before the real run, so the probe is not counted among the units below.
    probe->Release(0);
    // Then only that cell may be stood on.
    for (int z = 40; z < 160; ++z)
        for (int x = 40; x < 160; ++x)
            if (x != static_cast<int>(spot.x) || z != static_cast<int>(spot.z)) w.ground.PaintCell(x, z, ' ');
    QUnit* u = ToClone();
    b->bFlags |= BF_SIX_PACK;
    b->BeginClone(u, 0.1f, nullptr);
    // Counted with the first unit already in the pool, so an equal count after the update means
    // that no copy stayed.
    const LONG units = g_procMan.units.count;
    host::srand(17);
    // One update has to finish the clone time of 0.1, set the unit down, try the copies and clear
    // the six-pack flag.
    b->Update();
    EXPECT_EQ(u->inUse, 1u);
    EXPECT_EQ(u->vPos.x, spot.x);
    EXPECT_EQ(u->vPos.z, spot.z);
    EXPECT_EQ(g_procMan.units.count, units);  // every copy was released again
    EXPECT_EQ(b->bFlags & BF_SIX_PACK, 0u);
}
