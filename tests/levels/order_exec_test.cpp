// The order queue's executor on real objects: each kind reaches its method, the kinds without an
// order are skipped by their size, the group rule of keepGroup, objects named by a kind code that
// finds none or one of another class, messages appended while the queue runs, and where in the
// frame the orders are carried out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "tests/fixtures/order_types.h"
#include "tests/fixtures/record_io.h"
#include "tests/levels/order_world.h"
#include "units/player.h"
#include "units/spell.h"
#include "units/static_obj.h"
#include "world/emitter.h"

namespace {

constexpr D3DVECTOR kPoint = {130, 0, 110};

// The record of an object as the level file would hold it.
std::string State(QObject* o) {
    // Equal bytes before and after a run show that nothing SaveRaw writes has changed. A field
    // outside the record needs a check of its own.
    return RecordBytes([o](host::FILE* f) { return o->SaveRaw(f); });
}

// The owned object's own attack, for an object that has nothing to hit it with.
void AttackAnyway(QPlayerGameObj* o, QGameObj* target) {
    // The qualified name calls the base class's attack directly and goes round any override. The
    // object thus gets a target, which a later stop can visibly clear.
    o->QPlayerGameObj::Attack(target, 1, 0);
}

// An attack order with its keepGroup byte.
QOrderMsg AttackKeeping(const QUnit* u, const QUnit* target, BYTE keep) {
    QOrderMsg m = AttackOrder(u->poolIndex, 12, target->poolIndex, 12, 1);
    // Overwrites the byte that AttackOrder left at offset 12; the rest of the order stays as
    // built.
    m.PutU8(12, keep);
    return m;
}

QSpell* Spell() {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(fixture::kSpellSpark);
    return g_procMan.CreateSpell(s);
}

// A message of a kind without an order, its bytes after the header naming the unit at index 1.
QOrderMsg Unnamed(BYTE kind, WORD size) {
    QOrderMsg m(size, kind);
    // Fills the bytes after the four-byte header with 16-bit ones; size 10 gives writes at 4, 6
    // and 8. The bound keeps a write from crossing the end of the message.
    for (int at = 4; at + 1 < size; at += 2) m.PutU16(at, 1);
    return m;
}

struct Exec : ::testing::Test {
    OrderWorld w;
    QUnit* u = nullptr;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can use `u`
        // without checking it again.
        ASSERT_TRUE(w.ok);
        u = OrderWorld::Own({100, 0, 100});
        ASSERT_NE(u, nullptr);
        for (LONG& r : g_players[0].resAmount) r = 1000;
    }
};

}  // namespace

TEST_F(Exec, AnEmptyQueueRunsNothing) {
    const std::string before = State(u);
    netMan.Update();
    EXPECT_EQ(netMan.fill, 0u);
    EXPECT_EQ(State(u), before);
}

TEST_F(Exec, TheOrdersRunInTurnAndTheKindsWithoutOneAreSkippedByTheirSize) {
    QBuilding* tower = OrderWorld::Placed(fixture::kBuildingAnt, 0, {90, 0, 90});
    QUnit* enemy = OrderWorld::Place(fixture::kUnitBox, 1, {95, 0, 90});
    ASSERT_TRUE(tower && enemy);
    // Gives the tower something to lose, so that the stop at the end of the queue has a visible
    // effect.
    AttackAnyway(tower, enemy);
    ASSERT_EQ(tower->target, enemy);
    // The hold and the stop lie behind three messages of 6, 10 and 8 bytes. They are reached only
    // if the executor steps over each by its own size; a wrong step would start reading in the
    // middle of a message.
    for (const QOrderMsg& m : {MoveOrder(u->poolIndex, kPoint, 0), Unnamed(8, 6), Unnamed(9, 10), Unnamed(13, 8),
                               HoldOrder(u->poolIndex), StopOrder(tower->poolIndex, KIND_BUILDING)})
        ASSERT_EQ(netMan.QueueCommand(&m, 0), 1);
    // Taken after the attack was set up, so that it shows only what the queue run does to the
    // enemy.
    const std::string enemyBefore = State(enemy);
    netMan.Update();
    EXPECT_EQ(netMan.fill, 0u);
    // The move came first: the hold stopped the walk and holds.
    EXPECT_EQ(u->vMoveDest.x, kPoint.x);
    EXPECT_EQ(u->vMoveDest.z, kPoint.z);
    // Masks both flags and expects just the hold, which also proves that the walk has ended.
    EXPECT_EQ(u->uFlags & (UF_HOLD | UF_WALKING), UF_HOLD);
    EXPECT_EQ(tower->target, nullptr);
    EXPECT_EQ(State(enemy), enemyBefore);
}

// A plain test, not one on the fixture, because each row builds a world of its own. `message`
// prepares the scene and returns the order, the loop runs it, and `check` looks at the result.
TEST(ExecKinds, EachKindReachesItsMethod) {
    struct Scene {
        QUnit* u;
        QUnit* enemy;
        QUnit* neutral;
        QBuilding* own;
        QBuilding* other;
        QBuilding* hostile;
        QStatic* crate;
    };
    struct Row {
        const char* what;
        std::function<QOrderMsg(Scene&)> message;
        std::function<void(Scene&)> check;
    };
    // The unit to be cloned must exist before the order, which names it by pool index; it is made
    // inactive first. The cost is 10 of the first resource and 5 of the last.
    const auto clone = [](Scene& s, DWORD sixPack) {
        SpawnInfo spawn;
        spawn.defId = static_cast<DWORD>(fixture::kUnitBox);
        QUnit* c = g_procMan.CreateUnit(spawn);
        c->oFlags |= OF_INACTIVE;
        const LONG cost[5] = {10, 0, 0, 0, 5};
        return CloneOrder(s.own->poolIndex, c->poolIndex, 2.5f, cost, sixPack);
    };
    const Row rows[] = {
        {"move", [](Scene& s) { return MoveOrder(s.u->poolIndex, kPoint, 0); },
         [](Scene& s) {
             EXPECT_NE(s.u->uFlags & UF_WALKING, 0u);
             EXPECT_EQ(s.u->vMoveDest.x, kPoint.x);
             EXPECT_EQ(s.u->vMoveDest.z, kPoint.z);
         }},
        {"attack a building, forced", [](Scene& s) { return AttackOrder(s.u->poolIndex, 12, s.hostile->poolIndex, 13, 1); },
         [](Scene& s) {
             EXPECT_EQ(s.u->target, s.hostile);
             EXPECT_NE(s.u->poFlags & PO_ATTACKING, 0u);
         }},
        {"clone, six-pack", [&](Scene& s) { return clone(s, 1); },
         [](Scene& s) {
             ASSERT_NE(s.own->pUnitToClone, nullptr);
             EXPECT_EQ(s.own->maxCloneTime, 2.5f);
             EXPECT_NE(s.own->bFlags & BF_SIX_PACK, 0u);
             // The last resource started at 1000 and the cost is 5, which leaves 995. The six-pack
             // is charged once here, not six times.
             EXPECT_EQ(g_players[0].resAmount[4], 995);
         }},
        {"clone, one", [&](Scene& s) { return clone(s, 0); },
         [](Scene& s) {
             EXPECT_NE(s.own->pUnitToClone, nullptr);
             EXPECT_EQ(s.own->bFlags & BF_SIX_PACK, 0u);
         }},
        {"clone, the owner cannot pay",
         [&](Scene& s) {
             // One short of the 5 needed, while the first resource still covers its 10, so a
             // single missing resource is enough to refuse the clone. It is set here because the
             // loop fills the amounts before it asks for the message.
             g_players[0].resAmount[4] = 4;
             return clone(s, 1);
         },
         [](Scene& s) {
             EXPECT_EQ(s.own->pUnitToClone, nullptr);
             EXPECT_EQ(s.own->bFlags & BF_SIX_PACK, 0u);
         }},
        {"cancel the clone",
         [](Scene& s) {
             SpawnInfo spawn;
             spawn.defId = static_cast<DWORD>(fixture::kUnitBox);
             QUnit* c = g_procMan.CreateUnit(spawn);
             c->oFlags |= OF_INACTIVE;
             // Begun by a direct call, so that the cancel is the one order in the queue.
             s.own->BeginClone(c, 3.0f, nullptr);
             return CancelCloneOrder(s.own->poolIndex);
         },
         [](Scene& s) { EXPECT_EQ(s.own->pUnitToClone, nullptr); }},
        {"build",
         [](Scene& s) {
             // Replaces the scene's second hall with the new site, so that `check` can compare
             // against it.
             s.other = OrderWorld::Building(fixture::kBuildingSite, 0, {256, 20, 256});
             return BuildOrder(s.u->poolIndex, s.other->poolIndex, {120, 0, 130});
         },
         [](Scene& s) {
             EXPECT_EQ(s.u->pSite, s.other);
             EXPECT_EQ(s.u->vBuild.z, 130.0f);
         }},
        {"cancel the build",
         [](Scene& s) {
             QBuilding* site = OrderWorld::Building(fixture::kBuildingSite, 0, {256, 20, 256});
             // The build is started directly and confirmed, since a cancel with nothing to cancel
             // would pass without proving anything.
             s.u->Build(site, {120, 0, 130});
             EXPECT_EQ(s.u->pSite, site);
             return CancelBuildOrder(s.u->poolIndex);
         },
         [](Scene& s) { EXPECT_EQ(s.u->pSite, nullptr); }},
        {"cast",
         [](Scene& s) {
             QSpell* spell = Spell();
             return CastOrder(s.u->poolIndex, 12, spell->poolIndex, s.enemy->poolIndex, 12, kPoint);
         },
         [](Scene& s) {
             ASSERT_NE(s.u->pSpellToCast, nullptr);
             // The spell was created without an owner being named; carrying out the cast makes the
             // unit its owner.
             EXPECT_EQ(s.u->pSpellToCast->owner, s.u);
             EXPECT_EQ(s.u->target, s.enemy);
             EXPECT_EQ(s.u->vSpell.x, kPoint.x);
             EXPECT_NE(s.u->poFlags & PO_CASTING, 0u);
         }},
        {"attack-move", [](Scene& s) { return AttackMoveOrder(s.u->poolIndex, kPoint, 0); },
         [](Scene& s) {
             EXPECT_NE(s.u->u2Flags & U2_ATTACK_MOVE, 0u);
             // An attack-move keeps its destination in `vBuild`, the same field in which a build
             // order keeps its place.
             EXPECT_EQ(s.u->vBuild.x, kPoint.x);
         }},
        {"hold", [](Scene& s) { return HoldOrder(s.u->poolIndex); },
         [](Scene& s) { EXPECT_NE(s.u->uFlags & UF_HOLD, 0u); }},
        {"stop a building",
         [](Scene& s) {
             // The hall needs a target first, or the stop would have nothing to clear.
             AttackAnyway(s.own, s.enemy);
             EXPECT_EQ(s.own->target, s.enemy);
             return StopOrder(s.own->poolIndex, 13);
         },
         [](Scene& s) { EXPECT_EQ(s.own->target, nullptr); }},
        {"sacrifice", [](Scene& s) { return SacrificeOrder(s.own->poolIndex, s.u->poolIndex); },
         [](Scene& s) {
             // The order names the building first and the unit second, but it is the unit that
             // acts: it gets the flag, and the building becomes its target.
             EXPECT_NE(s.u->uFlags & UF_SACRIFICE, 0u);
             EXPECT_EQ(s.u->target, s.own);
         }},
        {"teleport",
         [](Scene& s) {
             s.other->bFlags |= BF_TELEPORTER;
             return TeleportOrder(s.other->poolIndex, s.u->poolIndex);
         },
         [](Scene& s) {
             EXPECT_EQ(s.u->pPortal, s.other);
             EXPECT_NE(s.u->uFlags & UF_TELEPORT_TRIP, 0u);
         }},
        {"enter", [](Scene& s) { return TargetOrder(ORDER_ENTER, s.u->poolIndex, 12, s.own->poolIndex, 13); },
         [](Scene& s) { EXPECT_EQ(s.u->pEnterBuilding, s.own); }},
        {"unload",
         [](Scene& s) {
             // The passenger is put aboard by hand, which takes three matching settings: the slot,
             // the count and the passenger's owner. The unload has to undo the count and the
             // owner.
             s.own->pPassengers[0] = s.enemy;
             s.own->nPassengers = 1;
             s.enemy->owner = s.own;
             return UnloadOrder(s.own->poolIndex);
         },
         [](Scene& s) {
             EXPECT_EQ(s.own->nPassengers, 0);
             EXPECT_EQ(s.enemy->owner, nullptr);
         }},
        {"capture", [](Scene& s) { return TargetOrder(ORDER_CAPTURE, s.u->poolIndex, 12, s.hostile->poolIndex, 13); },
         [](Scene& s) {
             EXPECT_NE(s.u->uFlags & UF_CAPTURING, 0u);
             EXPECT_EQ(s.u->target, s.hostile);
         }},
        {"collect a static", [](Scene& s) { return TargetOrder(ORDER_COLLECT, s.u->poolIndex, 12, s.crate->poolIndex, 14); },
         [](Scene& s) {
             EXPECT_NE(s.u->uFlags & UF_COLLECTING, 0u);
             EXPECT_EQ(s.u->fstr, FSTR_TARGET);
             EXPECT_EQ(s.u->target, s.crate);
         }},
        {"rescue", [](Scene& s) { return TargetOrder(ORDER_RESCUE, s.u->poolIndex, 12, s.neutral->poolIndex, 12); },
         [](Scene& s) {
             EXPECT_NE(s.u->uFlags & UF_RESCUING, 0u);
             EXPECT_EQ(s.u->target, s.neutral);
         }},
        {"link, then unlink", [](Scene& s) { return LinkOrder(s.own->poolIndex, s.other->poolIndex); },
         [](Scene& s) {
             ASSERT_NE(s.own->pLink, nullptr);
             EXPECT_EQ(s.own->pLink->linkB, s.other);
             // An unlink needs an existing link, so it runs here as a second pass once the link
             // has been checked.
             OrderWorld::Run(UnlinkOrder(s.own->poolIndex));
             EXPECT_EQ(s.own->pLink, nullptr);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Built anew for each row and before any object, so that no order or object of one row
        // reaches the next.
        OrderWorld w;
        ASSERT_TRUE(w.ok);
        // The amounts are global and the clone rows spend or lower them, so each row refills them.
        for (LONG& amount : g_players[0].resAmount) amount = 1000;
        Scene s;
        s.u = OrderWorld::Own({100, 0, 100});
        s.enemy = OrderWorld::Place(fixture::kUnitBox, 1, {104, 0, 100});
        s.neutral = OrderWorld::Place(fixture::kUnitBox, 3, {100, 0, 104});
        s.own = OrderWorld::Placed(fixture::kBuildingHall2, 0, {110, 0, 110});
        s.other = OrderWorld::Placed(fixture::kBuildingHall2, 0, {140, 0, 110});
        s.hostile = OrderWorld::Placed(fixture::kBuildingHall2, 1, {110, 0, 80});
        s.crate = OrderWorld::InPlay(OrderWorld::Static(fixture::kStaticCrate, {96, 0, 100}));
        ASSERT_TRUE(s.u && s.enemy && s.neutral && s.own && s.other && s.hostile && s.crate);
        // The message is built before the queue runs, so whatever the row prepares is in place
        // when its order is carried out.
        OrderWorld::Run(r.message(s));
        // Checked before the row's own check, because the link row runs the queue again.
        EXPECT_EQ(netMan.fill, 0u);
        r.check(s);
    }
}

TEST_F(Exec, AUnitOrderedWithoutKeepGroupLeavesItsGroupFirst) {
    QUnit* next = OrderWorld::Own({103, 0, 100});
    QBuilding* tower = OrderWorld::Placed(fixture::kBuildingAnt, 0, {90, 0, 90});
    QUnit* enemy = OrderWorld::Place(fixture::kUnitBox, 1, {96, 0, 96});
    ASSERT_TRUE(next && tower && enemy);
    struct Case {
        const char* what;
        // A plain function pointer is enough, since none of the lambdas captures anything.
        QOrderMsg (*message)(QUnit* u, QBuilding* tower, QUnit* enemy);
        bool leaves;
    };
    // Pairs each unit order with and without the keep byte. The building's attack doesn't concern
    // `u`, so the group has to stay whole.
    const Case cases[] = {
        {"move", [](QUnit* u, QBuilding*, QUnit*) { return MoveOrder(u->poolIndex, kPoint, 0); }, true},
        {"move, kept", [](QUnit* u, QBuilding*, QUnit*) { return MoveOrder(u->poolIndex, kPoint, 1); }, false},
        {"attack-move", [](QUnit* u, QBuilding*, QUnit*) { return AttackMoveOrder(u->poolIndex, kPoint, 0); }, true},
        {"attack-move, kept", [](QUnit* u, QBuilding*, QUnit*) { return AttackMoveOrder(u->poolIndex, kPoint, 1); },
         false},
        {"attack", [](QUnit* u, QBuilding*, QUnit* e) { return AttackKeeping(u, e, 0); }, true},
        {"attack, kept", [](QUnit* u, QBuilding*, QUnit* e) { return AttackKeeping(u, e, 1); }, false},
        {"a building's attack", [](QUnit*, QBuilding* t, QUnit* e) { return AttackOrder(t->poolIndex, 13, e->poolIndex, 12, 1); },
         false},
    };
    for (const Case& c : cases) {
        // Sets up the group again for each case, because a case with `leaves` has taken `u` out of
        // it.
        OrderWorld::Assign(0, 3, {u, next});
        OrderWorld::Run(c.message(u, tower, enemy));
        const QBatchGroup& g = batchMan.groups[0][3];
        // Group 0 means no group. When `u` leaves, the count drops from 2 to 1 and `next` moves up
        // into the first slot; otherwise `u` is still first of two.
        EXPECT_EQ(u->groupID, c.leaves ? 0u : 3u) << c.what;
        EXPECT_EQ(g.nUnits, c.leaves ? 1 : 2) << c.what;
        EXPECT_EQ(g.units[0], c.leaves ? next : u) << c.what;
    }
    // A computer unit's group number is its AI cell tag: it stays.
    enemy->groupID = 37;
    OrderWorld::Run(MoveOrder(enemy->poolIndex, kPoint, 0));
    EXPECT_EQ(enemy->groupID, 37u);
    EXPECT_NE(enemy->uFlags & UF_WALKING, 0u);
}

TEST_F(Exec, KindCodesThatFindNoObject) {
    QSpell* spell = Spell();
    QUnit* enemy = OrderWorld::Place(fixture::kUnitBox, 1, {104, 0, 100});
    QBuilding* hall = OrderWorld::Placed(fixture::kBuildingHall2, 1, {110, 0, 80});
    ASSERT_TRUE(spell && enemy && hall);
    // A cast without a target, or with a target kind that names no pool.
    for (WORD targetKind : {WORD{12}, WORD{15}}) {
        const WORD target = targetKind == 12 ? kNoPoolIndex : enemy->poolIndex;
        OrderWorld::Run(CastOrder(u->poolIndex, 12, spell->poolIndex, target, targetKind, kPoint));
        // The cast is accepted all the same, with the point as its aim and no target object.
        EXPECT_EQ(u->pSpellToCast, spell) << targetKind;
        EXPECT_EQ(u->vSpell.z, kPoint.z);
        EXPECT_EQ(u->target, nullptr);
        // Takes the cast back by hand, so that the second pass starts without a spell and its
        // checks can't pass on what the first one left.
        u->poFlags &= ~PO_CASTING;
        u->pSpellToCast = nullptr;
    }
    // An attack on a target of an unknown kind names nothing, and a unit attacks nothing.
    OrderWorld::Run(AttackOrder(u->poolIndex, 12, enemy->poolIndex, 5, 1));
    EXPECT_EQ(u->poFlags & PO_ATTACKING, 0u);
    EXPECT_EQ(u->target, nullptr);
    // A building is not collected.
    u->Stop();
    OrderWorld::Run(TargetOrder(ORDER_COLLECT, u->poolIndex, 12, hall->poolIndex, 13));
    EXPECT_EQ(u->uFlags & UF_COLLECTING, 0u);
    // Nothing acts for an unknown acting kind.
    const std::string before = State(u);
    OrderWorld::Run(AttackOrder(u->poolIndex, 9, enemy->poolIndex, 12, 1));
    OrderWorld::Run(CastOrder(u->poolIndex, 0, spell->poolIndex, enemy->poolIndex, 12, kPoint));
    EXPECT_EQ(State(u), before);
    // The unit must be busy here: a stop that wrongly reached an idle unit might leave its record
    // unchanged and go unnoticed.
    u->Attack(enemy, 1, 0);
    const std::string attacking = State(u);
    OrderWorld::Run(StopOrder(u->poolIndex, 200));
    EXPECT_EQ(State(u), attacking);
}

TEST_F(Exec, AnObjectOfAnotherClassOrBeyondItsPoolCountsAsNone) {
    QBuilding* hall = OrderWorld::Placed(fixture::kBuildingHall2, 0, {110, 0, 110});
    QBuilding* other = OrderWorld::Placed(fixture::kBuildingHall2, 0, {140, 0, 110});
    QStatic* crate = OrderWorld::InPlay(OrderWorld::Static(fixture::kStaticCrate, {96, 0, 100}));
    QUnit* enemy = OrderWorld::Place(fixture::kUnitBox, 1, {104, 0, 100});
    ASSERT_TRUE(hall && other && crate && enemy);
    // Pool slots with the same index in every pool, so that a wrong kind byte would find an object.
    const WORD i = u->poolIndex;
    ASSERT_EQ(hall->poolIndex, i);
    ASSERT_EQ(crate->poolIndex, i);
    // Its unit index is valid, but the message ends after 12 bytes. The length is thus the reason
    // for turning it away, not the object.
    QOrderMsg shortMove(12, ORDER_MOVE);
    shortMove.PutU16(4, i);
    // Each order is correct but for one thing: the kind of one object, an index outside its pool,
    // or the length. The pool sizes serve as indices because they lie one past the last valid
    // slot.
    const struct {
        const char* what;
        QOrderMsg m;
    } cases[] = {
        {"attack by a static", AttackOrder(i, 14, enemy->poolIndex, 12, 1)},
        {"cast by a static", CastOrder(i, 14, 0, enemy->poolIndex, 12, kPoint)},
        {"stop of a static", StopOrder(i, 14)},
        {"enter a unit", TargetOrder(ORDER_ENTER, i, 12, enemy->poolIndex, 12)},
        {"a building enters", TargetOrder(ORDER_ENTER, i, 13, other->poolIndex, 13)},
        {"capture a unit", TargetOrder(ORDER_CAPTURE, i, 12, enemy->poolIndex, 12)},
        {"a static collects", TargetOrder(ORDER_COLLECT, i, 14, crate->poolIndex, 14)},
        {"rescue a static", TargetOrder(ORDER_RESCUE, i, 12, crate->poolIndex, 14)},
        {"rescue a building", TargetOrder(ORDER_RESCUE, i, 12, hall->poolIndex, 13)},
        {"a unit sacrifices", [&] {
             // The helper always writes a building as the acting object, so the kind byte at
             // offset 6 is changed to a unit afterwards.
             QOrderMsg m = SacrificeOrder(i, i);
             m.PutU8(6, 12);
             return m;
         }()},
        {"a building teleported", [&] {
             // Here the teleporter is right and the traveller is wrong: offset 10 holds the kind
             // of the second object, which becomes a building.
             QOrderMsg m = TeleportOrder(i, i);
             m.PutU8(10, 13);
             return m;
         }()},
        {"a unit unloads", [&] {
             // Offset 6 is the acting kind here too; the index now leads to the unit `u` instead
             // of the hall.
             QOrderMsg m = UnloadOrder(i);
             m.PutU8(6, 12);
             return m;
         }()},
        {"a unit links", [&] {
             // The second building stays valid, so the link fails on the first object alone.
             QOrderMsg m = LinkOrder(i, other->poolIndex);
             m.PutU8(6, 12);
             return m;
         }()},
        {"a static unlinks", [&] {
             // Names the crate, which shares the hall's index, as the object to unlink.
             QOrderMsg m = UnlinkOrder(i);
             m.PutU8(6, 14);
             return m;
         }()},
        {"a unit beyond the pool", MoveOrder(kUnitPool, kPoint, 0)},
        {"a building beyond the pool", CancelCloneOrder(kBuildingPool)},
        {"no unit", HoldOrder(kNoPoolIndex)},
        {"a move shorter than its kind", shortMove},
    };
    // Makes the hall a working teleporter, so that the teleport case can't fail merely for want of
    // the flag.
    hall->bFlags |= BF_TELEPORTER;
    for (const auto& c : cases) {
        // Snapshots all four objects, since a mistaken order could change the target as well as
        // the object that acts.
        const std::string unit = State(u), building = State(hall), st = State(crate), foe = State(enemy);
        OrderWorld::Run(c.m);
        EXPECT_EQ(State(u), unit) << c.what;
        EXPECT_EQ(State(hall), building) << c.what;
        EXPECT_EQ(State(crate), st) << c.what;
        EXPECT_EQ(State(enemy), foe) << c.what;
        EXPECT_EQ(hall->pLink, nullptr) << c.what;
        // An order without effect must still be taken off the queue.
        EXPECT_EQ(netMan.fill, 0u);
    }
}

namespace {

// The recorder is a free function without a context argument, so what it has seen and what it has
// to append are kept in globals.
std::vector<OrderBytes> g_seen;
bool g_appendOnce = false;
WORD g_appendFor = 0;

// Called with each message the queue runs, including the one it appends itself.
void AppendOnce(const BYTE* message, DWORD size) {
    g_seen.emplace_back(message, message + size);
    if (!g_appendOnce) return;
    // Cleared before the append: the hold passes through this recorder as well, and with the flag
    // still set each hold would queue another and the pass would not end.
    g_appendOnce = false;
    const QOrderMsg hold = HoldOrder(g_appendFor);
    netMan.QueueCommand(&hold, 0);
}

}  // namespace

TEST_F(Exec, AMessageAppendedWhileTheQueueRunsRunsInTheSamePass) {
    // The globals outlive a test, so they are set afresh before the recorder goes in.
    g_seen.clear();
    g_appendOnce = true;
    g_appendFor = u->poolIndex;
    netMan.recorder = AppendOnce;
    OrderWorld::Run(MoveOrder(u->poolIndex, kPoint, 0));
    // The queue manager is global too; a recorder left in place would go on collecting in later
    // tests.
    netMan.recorder = nullptr;
    EXPECT_EQ(netMan.fill, 0u);
    // Both messages came through in one pass: the move, then the hold that was appended while the
    // move was being handled.
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1], BytesOf(HoldOrder(u->poolIndex)));
    EXPECT_NE(u->uFlags & UF_HOLD, 0u);
}

namespace {

// The test counts the frames itself, so that the recorder can stamp each message with the frame in
// which it ran.
int g_frame = 0;
std::vector<std::pair<int, OrderBytes>> g_framed;

void RecordFramed(const BYTE* message, DWORD size) {
    g_framed.emplace_back(g_frame, OrderBytes(message, message + size));
}

}  // namespace

TEST_F(Exec, OrdersRunInTheFrameAfterTheObjectsAndTheGroupsOrdersInTheNext) {
    g_framed.clear();
    g_frame = 1;
    netMan.recorder = RecordFramed;
    // A goal one unit away along z, so that the unit is soon there.
    const QOrderMsg move = MoveOrder(u->poolIndex, {u->vPos.x, u->vPos.y, u->vPos.z + 1}, 0);
    ASSERT_EQ(netMan.QueueCommand(&move, 0), 1);
    OrderWorld::Frame(0.025);
    EXPECT_EQ(netMan.fill, 0u);
    ASSERT_EQ(g_framed.size(), 1u);
    // An order queued before a frame is carried out in that same frame.
    EXPECT_EQ(g_framed[0].first, 1);

    // Group 1 stands at its first way point: at its next visit the second goes out.
    QUnit* v = OrderWorld::Own({103, 0, 100});
    ASSERT_NE(v, nullptr);
    // The first way point is the place where `u` already stands, so the group can go on to the
    // second without a march.
    const QBatchGroup record = OrderWorld::Record(
        {u, v}, {OrderWorld::Command(BCMD_MOVE, u->vPos), OrderWorld::Command(BCMD_MOVE, kPoint)});
    batchMan.SetCommands(0, 1, &record, 0);
    g_framed.clear();
    int issued = 0;
    // When the second command is issued, the loop's increment still runs before its condition ends
    // it. `g_frame` is then `issued + 1`, the right stamp for the frame run below. The bound
    // allows 198 frames, just under 5 s.
    for (g_frame = 2; g_frame < 200 && issued == 0; ++g_frame) {
        OrderWorld::Frame(0.025);
        if (batchMan.groups[0][1].current == 1) issued = g_frame;
    }
    ASSERT_NE(issued, 0);
    // Index of the first message that the next frame will record.
    const size_t before = g_framed.size();
    // Nothing was carried out in the issuing frame itself. Together with the filled queue, this
    // shows that the groups give their orders after the queue has run for that frame.
    for (const auto& [frame, bytes] : g_framed) EXPECT_LT(frame, issued);
    EXPECT_GT(netMan.fill, 0u);
    OrderWorld::Frame(0.025);
    ASSERT_GT(g_framed.size(), before);
    EXPECT_EQ(g_framed[before].first, issued + 1);
    // The keep byte is 1 here: an order given by the group must not take its own members out of
    // it, as a plain move does.
    EXPECT_EQ(g_framed[before].second, BytesOf(MoveOrder(u->poolIndex, kPoint, 1)));
    netMan.recorder = nullptr;
}
