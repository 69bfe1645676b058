// The object pools of g_procMan and the object handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/proc_man.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/da_writer.h"
#include "tests/objects/pool_world.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/static_obj.h"
#include "units/ti.h"
#include "units/unit.h"
#include "units/weapon.h"
#include "world/da_obj.h"
#include "world/debris.h"
#include "world/emitter.h"
#include "world/explosion.h"
#include "world/particle_system.h"

using host::testkit::Harness;
using V = std::vector<std::string>;

namespace {

// The fields not set here keep the defaults of SpawnInfo, so a test changes only what it is about.
SpawnInfo Spawn(LONG id, int player = 0) {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(id);
    s.player = static_cast<BYTE>(player);
    return s;
}

// The slot numbers in list order; entries past count are left out, as they are no longer part of
// the list.
template <typename T, int N>
std::vector<int> Active(const QPool<T, N>& pool) {
    return std::vector<int>(pool.active, pool.active + pool.count);
}

// Each kind's count against the bursts of that kind in use: empty when they agree.
std::string ParticleKindProblems() {
    // g_particleCounts is kept apart from the pool's own count, so a burst freed without leaving
    // its kind's list shows up here while CheckPools still passes.
    const auto& pool = g_procMan.particleSystems;
    LONG inUse[kParticleKinds] = {};
    // The range test on kind keeps the index inside inUse; a burst with a kind beyond it is not
    // counted.
    for (int i = 0; i < kParticlePool; ++i)
        if (pool.objects[i].inUse && pool.objects[i].kind < static_cast<DWORD>(kParticleKinds))
            inUse[pool.objects[i].kind] += 1;
    std::string out;
    for (int k = 0; k < kParticleKinds; ++k)
        if (inUse[k] != g_particleCounts[k])
            out += "kind " + std::to_string(k) + ": " + std::to_string(g_particleCounts[k]) + " listed, " +
                   std::to_string(inUse[k]) + " in use; ";
    return out;
}

// rfind with position 0 can match only at the start of the line, so this keeps the lines that
// begin with the prefix, in trace order.
V TracesOf(const char* prefix) {
    V out;
    for (const std::string& line : host::TraceLines())
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

}  // namespace

// The hint remembers one freed slot, the latest. It is used up by the next create, and after that
// a create searches for the lowest free slot.
TEST(Pools, ACreateTakesTheFreeHintOnceThenTheFirstFreeSlot) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    // With no hint set, the creates fill slots 0 to 39 in order, which the expected indexes below
    // depend on.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(g_procMan.CreateProjectile(Spawn(kProjectileId))->poolIndex, i);
    // Two frees in a row: the second overwrites the hint, so slot 5 is free but can be found only
    // by a search.
    g_procMan.FreeProjectile(5);
    g_procMan.FreeProjectile(37);
    EXPECT_EQ(g_procMan.freeProjectile, 37);
    EXPECT_EQ(g_procMan.CreateProjectile(Spawn(kProjectileId))->poolIndex, 37);  // though 5 is free
    EXPECT_EQ(g_procMan.freeProjectile, kNoPoolIndex);
    EXPECT_EQ(g_procMan.CreateProjectile(Spawn(kProjectileId))->poolIndex, 5);
    // Slots 0 to 39 are all taken again, so the search goes on to 40.
    EXPECT_EQ(g_procMan.CreateProjectile(Spawn(kProjectileId))->poolIndex, 40);
    EXPECT_EQ(CheckPools(g_procMan), "");
}

// A full pool refuses the create and leaves its count as it was. Once a slot is freed, it is the
// only one that can be given out.
TEST(Pools, AFullPoolGivesNoObject) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    for (int i = 0; i < kSpellPool; ++i)
        ASSERT_NE(g_procMan.CreateSpell(Spawn(kSpellId)), nullptr);
    EXPECT_EQ(g_procMan.CreateSpell(Spawn(kSpellId)), nullptr);
    EXPECT_EQ(g_procMan.spells.count, kSpellPool);
    g_procMan.FreeSpell(77);
    // The spell pool has no hint, so slot 77 is found by searching past the used ones.
    EXPECT_EQ(g_procMan.CreateSpell(Spawn(kSpellId))->poolIndex, 77);
}

// Later code may go by the order of the active list, so a removal has to close the gap and not
// move the last entry into it.
TEST(Pools, FreeingKeepsTheActiveListInCreationOrder) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* a = g_procMan.CreateUnit(Spawn(kUnitId));
    QUnit* b = g_procMan.CreateUnit(Spawn(kUnitId));
    QUnit* c = g_procMan.CreateUnit(Spawn(kUnitId));
    // Removes slot 0 from the list 0, 1, 2, which leaves 1, 2 and sets the hint to 0.
    g_procMan.FreeUnit(a->poolIndex);
    QUnit* d = g_procMan.CreateUnit(Spawn(kUnitId));  // into a's slot, listed last
    EXPECT_EQ(d, a);
    // Slot order and list order differ from here on: the reused slot 0 stands at the end.
    EXPECT_EQ(Active(g_procMan.units), (std::vector<int>{1, 2, 0}));
    // b holds slot 1, so the list 1, 2, 0 becomes 2, 0 and the hint becomes 1, just as with a
    // direct FreeUnit.
    b->Release(0);  // an object's own end frees its slot
    EXPECT_EQ(Active(g_procMan.units), (std::vector<int>{c->poolIndex, d->poolIndex}));
    EXPECT_EQ(b->inUse, 0u);
    EXPECT_EQ(g_procMan.freeUnit, 1);
    // Pools without a hint search from slot 0.
    QStatic* s0 = g_procMan.CreateStatic(Spawn(kStaticId));
    // This static keeps slot 1 in use, so the next create has to go back to slot 0 and not on to
    // 2.
    g_procMan.CreateStatic(Spawn(kStaticId));
    g_procMan.FreeStatic(s0->poolIndex);
    EXPECT_EQ(g_procMan.CreateStatic(Spawn(kStaticId))->poolIndex, 0);
    EXPECT_EQ(CheckPools(g_procMan), "");
}

// A free takes a raw index, so it has to ignore one that names no object in use. The counts and
// the hint show that nothing changed.
TEST(Pools, FreeIgnoresFreeSlotsAndIndexesBeyondThePool) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = g_procMan.CreateUnit(Spawn(kUnitId));
    QSpell* s = g_procMan.CreateSpell(Spawn(kSpellId));
    g_procMan.FreeUnit(kUnitPool);  // past the pool: nothing is written
    g_procMan.FreeSpell(kSpellPool + 5);
    g_procMan.FreeDebris(0xFFFF);
    g_procMan.FreeUnit(7);  // a slot not in use: the hint stays
    // Had the free of slot 7 set the hint, this would read 7.
    EXPECT_EQ(g_procMan.freeUnit, kNoPoolIndex);
    EXPECT_EQ(g_procMan.units.count, 1);
    EXPECT_EQ(g_procMan.spells.count, 1);
    // The spell is in slot 0, so the argument is 0x10000: beyond the pool as a whole number, but 0
    // in its low 16 bits.
    g_procMan.FreeSpell(0x10000u | s->poolIndex);  // only the low 16 bits count
    g_procMan.FreeUnit(0x30000u | u->poolIndex);
    EXPECT_EQ(g_procMan.spells.count, 0);
    EXPECT_EQ(g_procMan.units.count, 0);
    EXPECT_EQ(CheckPools(g_procMan), "");
}

// A unit or building is in use before it has a place. Until SetPosition links it, it waits at a
// fixed point, out of the grid and marked as no target; a weapon gets none of this.
TEST(Pools, NewUnitsAndBuildingsStandApartUntilPlaced) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    QUnit* u = g_procMan.CreateUnit(Spawn(kUnitId, 3));
    QBuilding* b = g_procMan.CreateBuilding(Spawn(kBuildingId, 2));
    QWeapon* wp = g_procMan.CreateWeapon(Spawn(kWeaponId, 1));
    // The casts give both pointers the common base type that the list needs.
    for (QGameObj* o : {static_cast<QGameObj*>(u), static_cast<QGameObj*>(b)}) {
        EXPECT_EQ(o->vPos.x, 256.0f);
        EXPECT_EQ(o->vPos.y, 20.0f);
        EXPECT_EQ(o->vPos.z, 256.0f);
        EXPECT_TRUE(o->instFlags & OBJ_NOT_TARGET);
        EXPECT_EQ(o->bInGrid, 0u);
        EXPECT_EQ(o->inUse, 1u);
    }
    EXPECT_FALSE(wp->instFlags & OBJ_NOT_TARGET);
    EXPECT_EQ(wp->vPos.x, 0.0f);
    // For a unit the player number goes into the colour too, unlike for an explosion, whose colour
    // stays 0.
    EXPECT_EQ(u->iPlayer, 3);
    EXPECT_EQ(u->colour, 3);
    EXPECT_EQ(b->iPlayer, 2);
    EXPECT_EQ(wp->iPlayer, 1);
}

// Each case sets the instance flags by hand, frees the object, and looks at the flags, the grid
// and the trace. The unmark call depends on the kind and on two flags, but the marked bit is
// cleared in every case.
TEST(Pools, FreeingTakesObjectsOffTheGridAndUnmarksOnlyMarkedSquares) {
    struct Case {
        DWORD kind;
        DWORD instFlags;
        bool unmarks;
    } cases[] = {
        {KIND_UNIT, OBJ_OCCUPANCY_MARKED, false},  // units never unmark
        {KIND_BUILDING, OBJ_OCCUPANCY_MARKED, true},
        {KIND_BUILDING, 0, false},
        {KIND_STATIC, OBJ_OCCUPANCY_MARKED, true},
        {KIND_STATIC, OBJ_OCCUPANCY_MARKED | OBJ_FLAT_STATIC, false},  // a flat static marked none
        {KIND_STATIC, OBJ_FLAT_STATIC, false},
    };
    for (const Case& c : cases) {
        // A new harness and world for each case, so that neither trace lines nor used slots carry
        // over. The world is declared second and so goes first.
        Harness h;
        PoolWorld w;
        ASSERT_TRUE(w.ok);
        QGameObj* o = c.kind == KIND_UNIT       ? w.Unit(40, 50)
                      : c.kind == KIND_BUILDING ? w.Building(40, 50)
                                                : w.Static(40, 50);
        ASSERT_NE(o, nullptr);
        // The radius appears as the last argument of the expected trace line, so it is fixed here
        // before the free.
        ASSERT_EQ(o->def->occupancyRadius, 3);
        // 0x4 is a bit the free must leave alone: only OF_TARGETABLE may go.
        o->oFlags |= OF_TARGETABLE | 0x4;
        // Taken before the case's flags are added, so the expected value below can be built from
        // what the creation and placement had set.
        DWORD before = o->instFlags;
        o->instFlags |= c.instFlags | 0x10;
        ASSERT_EQ(o->bInGrid, 1u);
        // Drops what creation and placement traced, so that only calls made by the free are
        // compared.
        host::ClearTrace();
        if (c.kind == KIND_UNIT) g_procMan.FreeUnit(o->poolIndex);
        if (c.kind == KIND_BUILDING) g_procMan.FreeBuilding(o->poolIndex);
        if (c.kind == KIND_STATIC) g_procMan.FreeStatic(o->poolIndex);
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " flags " << c.instFlags);
        EXPECT_EQ(o->oFlags, 0x4u);
        // The marked bit goes even where nothing is unmarked, as for a unit; the added 0x10 and
        // the other bits stay.
        EXPECT_EQ(o->instFlags, (before | c.instFlags | 0x10) & ~OBJ_OCCUPANCY_MARKED);
        EXPECT_EQ(o->bInGrid, 0u);
        // At the position (a building stands 0.25 higher) with the definition's occupancy radius.
        V unmark = {c.kind == KIND_BUILDING ? "UnmarkOccupancy(40, 0.25, 50, 3)"
                                            : "UnmarkOccupancy(40, 0, 50, 3)"};
        EXPECT_EQ(TracesOf("UnmarkOccupancy"), c.unmarks ? unmark : V{});
        EXPECT_EQ(CheckPools(g_procMan), "");
    }
}

// Covers an id of another kind, an id the archive does not hold, and id 0. Each gives null.
TEST(Pools, EachPoolBindsOnlyDefinitionsOfItsKind) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(g_procMan.CreateUnit(Spawn(kProjectileId)), nullptr);
    EXPECT_EQ(g_procMan.CreateWeapon(Spawn(999)), nullptr);
    EXPECT_EQ(g_procMan.CreateTI(Spawn(0)), nullptr);
    // A refused create must not leave its slot taken, so the three counts still add up to 0.
    EXPECT_EQ(g_procMan.units.count + g_procMan.weapons.count + g_procMan.tis.count, 0);
    EXPECT_NE(g_procMan.CreateTI(Spawn(kTIId)), nullptr);
    // The first valid create gets slot 0, so the refused one before it used up nothing.
    EXPECT_EQ(g_procMan.tis.objects[0].inUse, 1u);
    EXPECT_EQ(g_procMan.tis.objects[1].inUse, 0u);
}

// Each create copies its start from the spawn record, and the checks read back values that differ
// from zero so that a skipped copy would show.
TEST(Pools, ExplosionsAndEffectsStartWhereTheirRecordsSay) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    SpawnInfo s = Spawn(kExplosionId, 2);
    s.position = {10, 3, 12};
    QExplosion* x = g_procMan.CreateExplosion(s);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->vPos.x, 10.0f);
    // _43 is the z of the matrix's translation, so the matrix follows the position without a
    // SetPosition call.
    EXPECT_EQ(x->mWorld._43, 12.0f);
    EXPECT_TRUE(x->oFlags & OF_IN_VIEW);
    EXPECT_EQ(x->iPlayer, 2);
    EXPECT_EQ(x->colour, 0);  // the player byte only, not SetPlayer

    ParticleSpawn ps;
    ps.kind = 7;
    // This burst takes slot 0, so that the next one gets an index that differs from zero.
    g_procMan.CreateParticleSystem(&ps);
    // Reset so that the 1 found below can only come from the second create, which writes the slot
    // back into the record.
    ps.poolIndex = 0;
    QParticleSystem* p = g_procMan.CreateParticleSystem(&ps);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(ps.poolIndex, 1);
    EXPECT_EQ(p->poolIndex, 1);
    EXPECT_EQ(p->kind, 7u);

    EmitterSpawn es;
    es.kind = 5;
    QEmitter* e = g_procMan.CreateEmitter(&es);
    ASSERT_NE(e, nullptr);
    // Emitters share one built-in definition, so they need no record in the archive.
    EXPECT_EQ(e->definition, &g_emitterDef);
    DebrisSpawn ds;
    ds.position = {1, 2, 3};
    QDebris* d = g_procMan.CreateDebris(&ds);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->vPos.z, 3.0f);
    EXPECT_EQ(CheckPools(g_procMan), "");
}

// Makes the allocation of each pool fail in turn. Init must answer 0, keep the pools made so far
// for Release, and not go on to later ones.
TEST(Pools, AFailedInitLeavesWhatItAllocatedForRelease) {
    // The pools in the order Init allocates them.
    const char* order[] = {"statics", "units",           "projectiles", "daObjs", "buildings",  "spells",
                           "weapons", "particleSystems", "emitters",    "tis",    "explosions", "debris"};
    for (int failing = 0; failing < 12; ++failing) {
        Harness h;
        // The fault is named after the pool, so the names in the list have to match those that
        // Init uses.
        host::ArmFault(("QProcMan::Init:" + std::string(order[failing])).c_str());
        EXPECT_EQ(g_procMan.Init(), 0);
        // In the same order as the names above, since both are indexed by i. With failing = 3,
        // statics, units and projectiles are made and the nine from daObjs on are null.
        bool made[12] = {
            g_procMan.statics.objects != nullptr,     g_procMan.units.objects != nullptr,
            g_procMan.projectiles.objects != nullptr, g_procMan.daObjs.objects != nullptr,
            g_procMan.buildings.objects != nullptr,   g_procMan.spells.objects != nullptr,
            g_procMan.weapons.objects != nullptr,     g_procMan.particleSystems.objects != nullptr,
            g_procMan.emitters.objects != nullptr,    g_procMan.tis.objects != nullptr,
            g_procMan.explosions.objects != nullptr,  g_procMan.debris.objects != nullptr};
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(made[i], i < failing) << order[failing] << " failing, " << order[i];
        g_procMan.Release();  // frees what was made (the leak check would see the rest)
        EXPECT_EQ(g_procMan.statics.objects, nullptr);
        EXPECT_EQ(g_procMan.cellGrid, nullptr);
    }
    // The grid is allocated before the pools: when it fails, even the first pool is missing.
    Harness h;
    host::ArmFault("QProcMan::Init:grid");
    EXPECT_EQ(g_procMan.Init(), 0);
    EXPECT_EQ(g_procMan.statics.objects, nullptr);
    // The armed fault has fired once and is gone, so the same call now succeeds without a Release
    // in between.
    EXPECT_EQ(g_procMan.Init(), 1);
    EXPECT_EQ(g_procMan.Init(), 1);  // again without a Release: the old pools are freed first
    g_procMan.Release();
}

// The call answers the value it stored, and it works with no pools allocated. Init then has to
// clear the flag.
TEST(Pools, SetPausedStoresAndAnswersTheFlag) {
    Harness h;
    EXPECT_EQ(g_procMan.SetPaused(1), 1u);
    EXPECT_EQ(g_procMan.bPaused, 1u);
    // Written directly, so that Init has a value other than 0 to clear.
    g_procMan.bPaused = 5;
    ASSERT_EQ(g_procMan.Init(), 1);
    EXPECT_EQ(g_procMan.bPaused, 0u);
    g_procMan.Release();
}

// A handle is the slot index and the kind number. An object gives its handle without a search, and
// resolving picks the pool by kind.
TEST(Handles, AnObjectsHandleIsItsPoolIndexAndItsDefinitionsKind) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    // No object is index kNoPoolIndex with kind 0, and this resolves back to null, so a missing
    // object survives the round trip.
    ObjHandle none = QProcMan::ObjectToHandle(nullptr);
    EXPECT_EQ(none.index, kNoPoolIndex);
    EXPECT_EQ(none.kind, 0u);
    EXPECT_EQ(g_procMan.HandleToObject(none), nullptr);

    // Takes slot 0, so that the handle under test has index 1 and not a value that a zeroed handle
    // would have too.
    g_procMan.CreateUnit(Spawn(kUnitId));
    QUnit* u = g_procMan.CreateUnit(Spawn(kUnitId));
    QExplosion* x = g_procMan.CreateExplosion(Spawn(kExplosionId));
    EmitterSpawn es;
    es.kind = 2;
    g_procMan.CreateEmitter(&es);
    QEmitter* e = g_procMan.CreateEmitter(&es);
    ObjHandle hu = QProcMan::ObjectToHandle(u);
    EXPECT_EQ(hu.index, 1);
    EXPECT_EQ(hu.kind, KIND_UNIT);
    EXPECT_EQ(g_procMan.HandleToObject(hu), u);
    ObjHandle he = QProcMan::ObjectToHandle(e);
    // The kind comes from the shared emitter definition, not from an archive record.
    EXPECT_EQ(he.kind, KIND_EMITTER);
    EXPECT_EQ(g_procMan.HandleToObject(he), e);
    ObjHandle hx = QProcMan::ObjectToHandle(x);
    EXPECT_EQ(hx.kind, KIND_EXPLOSION);
    EXPECT_EQ(g_procMan.HandleToObject(hx), nullptr);  // explosions are never resolved
}

// Resolving checks the index against the capacity and not the in-use flag, so a holder of a handle
// has to check inUse itself. The pools are empty throughout.
TEST(Handles, AHandleResolvesAnySlotBelowThePoolsCapacity) {
    Harness h;
    PoolWorld w;
    ASSERT_TRUE(w.ok);
    struct Case {
        DWORD kind;
        int capacity;
        QObject* first;
    } cases[] = {
        {KIND_DA, kDAPool, nullptr},
        {KIND_PROJECTILE, kProjectilePool, nullptr},
        {KIND_WEAPON, kWeaponPool, nullptr},
        {KIND_SPELL, kSpellPool, nullptr},
        {KIND_TI, kTIPool, nullptr},
        {KIND_UNIT, kUnitPool, nullptr},
        {KIND_BUILDING, kBuildingPool, nullptr},
        {KIND_STATIC, kStaticPool, nullptr},
        {KIND_EMITTER, kEmitterPool, nullptr},
    };
    // Has to follow the order of the cases, as both are indexed by i. The DA and emitter arrays
    // need the cast because their types do not convert to QObject by themselves.
    QObject* firsts[] = {reinterpret_cast<QObject*>(g_procMan.daObjs.objects),
                         g_procMan.projectiles.objects,
                         g_procMan.weapons.objects,
                         g_procMan.spells.objects,
                         g_procMan.tis.objects,
                         g_procMan.units.objects,
                         g_procMan.buildings.objects,
                         g_procMan.statics.objects,
                         reinterpret_cast<QObject*>(g_procMan.emitters.objects)};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].kind);
        ObjHandle hd;
        hd.kind = cases[i].kind;
        hd.index = 0;
        EXPECT_EQ(g_procMan.HandleToObject(hd), firsts[i]);  // not in use, resolved all the same
        // The last slot resolves and the next index does not, which pins the limit to exactly the
        // capacity.
        hd.index = static_cast<WORD>(cases[i].capacity - 1);
        EXPECT_NE(g_procMan.HandleToObject(hd), nullptr);
        hd.index = static_cast<WORD>(cases[i].capacity);
        EXPECT_EQ(g_procMan.HandleToObject(hd), nullptr);
        hd.index = kNoPoolIndex;
        EXPECT_EQ(g_procMan.HandleToObject(hd), nullptr);
    }
    // Kinds that no handle resolves, tried with index 0 so that only the kind can be the reason. 6
    // is the explosion kind; 11 and 15 lie next to kinds that do resolve.
    for (DWORD kind : {0u, 1u, 6u, 11u, 15u, 29u, 31u}) {
        ObjHandle hd;
        hd.index = 0;
        hd.kind = kind;
        EXPECT_EQ(g_procMan.HandleToObject(hd), nullptr) << kind;
    }
}

// Fixes the byte layout: index in bytes 0 and 1, padding in 2 and 3, kind in 4 to 7, low byte
// first.
TEST(Handles, TheEightBytesCarryIndexAndKindWithThePaddingIgnored) {
    ObjHandle hd;
    hd.index = 0x1234;
    // A padding value that must not reach the bytes: they are written as zero.
    hd.pad = 0x7777;
    hd.kind = 13;
    BYTE b[kObjHandleSize];
    PutObjHandle(b, hd);
    // 0x1234 is written as 34 12 and kind 13 as 0D 00 00 00. The length 8 is given because the
    // text holds zero bytes, at which a plain literal would end.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 8), std::string("\x34\x12\0\0\x0D\0\0\0", 8));
    // Fills the padding with other bytes; index and kind must read back the same.
    b[2] = 0xAB;
    b[3] = 0xCD;
    ObjHandle back = GetObjHandle(b);
    EXPECT_EQ(back.index, 0x1234);
    EXPECT_EQ(back.kind, 13u);
}

// Thousands of creates, moves and frees in random order over every pool; every invariant holds
// after each step.
TEST(Pools, RandomCreatesAndFreesKeepEveryPoolConsistent) {
    Harness h;
    // A fixed seed gives the same sequence on each run, so a failing step number can be reached
    // again.
    host::srand(12345);
    // The DA pool takes "DASysChrome", which has a frame here: its texture needs the devices.
    TextureDevice textures;
    RenderDevice render;
    // Declared after the devices, so the world and its DA texture go before the devices do.
    PoolWorld w(PoolWorld::Archive(true));
    ASSERT_TRUE(w.ok);
    // A number from 0 to n - 1, so n must not be 0.
    auto pick = [](int n) { return host::rand() % n; };
    auto randomPos = [&]() {
        // Each coordinate runs from -14 to 525, so some positions have negative coordinates and
        // the footprint code has to cope with them.
        return D3DVECTOR{static_cast<float>(pick(540)) - 14.0f, 0, static_cast<float>(pick(540)) - 14.0f};
    };
    LONG mostSpells = 0, mostDAs = 0;
    for (int step = 0; step < 4000; ++step) {
        // First mostly creates, so that the small pools fill up; then as many frees and moves.
        bool filling = step < 2500;
        // 0 to 11 name a pool and 12 is the refused create. When nothing is created, the number
        // only selects one of the three placed kinds.
        int pool = pick(13);
        int action = pick(10);  // create below 6 (9 while filling), else move below 8, else free
        // Set only for statics, units and buildings, the kinds that are linked into the grid.
        QGameObj* placed = nullptr;
        if (action < (filling ? 9 : 6)) {
            SpawnInfo s = Spawn(0, pick(5));
            switch (pool) {
                case 0:
                    s.defId = DefinitionOf(KIND_STATIC, kRadii[pick(5)]);
                    placed = g_procMan.CreateStatic(s);
                    break;
                case 1:
                    s.defId = DefinitionOf(KIND_UNIT, kRadii[pick(5)]);
                    placed = g_procMan.CreateUnit(s);
                    break;
                case 2:
                    s.defId = kProjectileId;
                    g_procMan.CreateProjectile(s);
                    break;
                case 3:
                    s.defId = DefinitionOf(KIND_BUILDING, kRadii[pick(5)]);
                    placed = g_procMan.CreateBuilding(s);
                    break;
                case 4:
                    s.defId = kSpellId;
                    g_procMan.CreateSpell(s);
                    break;
                case 5:
                    s.defId = kWeaponId;
                    g_procMan.CreateWeapon(s);
                    break;
                case 6:
                    s.defId = kTIId;
                    g_procMan.CreateTI(s);
                    break;
                case 7:
                    s.defId = kExplosionId;
                    g_procMan.CreateExplosion(s);
                    break;
                case 8: {
                    ParticleSpawn ps;
                    // Kinds 1 to 52. The next line moves 6 to 7 and 26 to 27, so kinds 7 and 27
                    // come up twice as often as others.
                    ps.kind = static_cast<DWORD>(1 + pick(52));
                    if (ps.kind == 6 || ps.kind == 26) ps.kind += 1;  // the kinds without a rule
                    g_procMan.CreateParticleSystem(&ps);
                    break;
                }
                case 9: {
                    EmitterSpawn es;
                    g_procMan.CreateEmitter(&es);
                    break;
                }
                case 10: {
                    DebrisSpawn ds;
                    g_procMan.CreateDebris(&ds);
                    break;
                }
                case 11: {
                    DASpawn da;
                    da.defId = kChromeId;
                    // About half of the DAs are spawned without the place flag, so both ways are
                    // tried.
                    da.flags = pick(2) ? DASPAWN_PLACE : 0;
                    da.position = randomPos();
                    g_procMan.CreateDA(da);
                    break;
                }
                default: {
                    SpawnInfo bad = Spawn(kUnitId);  // a unit definition in the static pool: refused
                    EXPECT_EQ(g_procMan.CreateStatic(bad), nullptr);
                }
            }
            // Three in four new objects are placed. The others stay in use but out of the grid, a
            // state that CheckPools has to accept.
            if (placed && pick(4)) placed->SetPosition(randomPos(), 1);
        } else {
            // An active slot if there is one, else an index from 0 to 599 that may be free or past
            // the pool. The count test also keeps pick from dividing by 0.
            auto any = [&](auto& p) -> int { return p.count ? p.active[pick(p.count)] : pick(600); };
            // A placed kind: one of its objects moves, or an index (perhaps free, perhaps past
            // the pool) is freed.
            auto moveOrFree = [&](auto& p, auto free) {
                int i = any(p);
                // The index is checked against the capacity before the slot is read. While
                // filling, only action 9 gets here, so such a step always frees; later, 6 and 7
                // move the object and 8 and 9 free it.
                if (action < 8 && i < p.kCapacity && p.objects[i].inUse)
                    p.objects[i].SetPosition(randomPos(), 1);
                else
                    (g_procMan.*free)(static_cast<DWORD>(i));
            };
            if (pool % 3 == 0) moveOrFree(g_procMan.units, &QProcMan::FreeUnit);
            if (pool % 3 == 1) moveOrFree(g_procMan.buildings, &QProcMan::FreeBuilding);
            if (pool % 3 == 2) moveOrFree(g_procMan.statics, &QProcMan::FreeStatic);
            // The other pools lose objects only after the filling steps. Until then they can only
            // grow, which lets the spell pool reach its capacity.
            if (!filling) {
                g_procMan.FreeProjectile(any(g_procMan.projectiles));
                g_procMan.FreeSpell(any(g_procMan.spells));
                g_procMan.FreeWeapon(any(g_procMan.weapons));
                g_procMan.FreeTI(any(g_procMan.tis));
                g_procMan.FreeExplosion(any(g_procMan.explosions));
                // A burst leaves through ParticleRemove, which keeps its kind's list; a free
                // index may still be freed.
                auto& bursts = g_procMan.particleSystems;
                // With a count above 0, any gives an active slot, so ParticleRemove gets a burst
                // in use. Freeing one directly would leave it in its kind's count and fail the
                // check below.
                if (bursts.count)
                    ParticleRemove(&bursts.objects[any(bursts)]);
                else
                    g_procMan.FreeParticleSystem(static_cast<DWORD>(pick(600)));
                g_procMan.FreeEmitter(any(g_procMan.emitters));
                g_procMan.FreeDebris(any(g_procMan.debris));
                g_procMan.FreeDA(any(g_procMan.daObjs));
            }
        }
        // Checked after each step, so a failure names the step that broke an invariant and not a
        // later one.
        std::string problems = CheckPools(g_procMan);
        ASSERT_EQ(problems, "") << "after step " << step;
        ASSERT_EQ(ParticleKindProblems(), "") << "after step " << step;
        // The peaks are kept because the later frees drain the pools: the counts at the end would
        // not show that the spell pool was ever full.
        mostSpells = std::max(mostSpells, g_procMan.spells.count);
        mostDAs = std::max(mostDAs, g_procMan.daObjs.count);
    }
    EXPECT_GT(g_procMan.units.count, 0);
    EXPECT_EQ(mostSpells, kSpellPool);  // the small pool was full on the way
    EXPECT_GT(mostDAs, 100);
}

// A DA that loads but has no frames cannot be placed, so the create has to take back the slot and
// answer null.
TEST(Pools, ADAWithoutFramesIsNotPlaced) {
    Harness h;
    KdfWriter archive = PoolWorld::Archive();
    // Uses the id that the archive leaves free, with a source that has no frames. It has to be
    // added before the world writes the archive.
    archive.Add(kDAId, KIND_DA, "DANoFrames", "", DARecord(DASource()));
    PoolWorld w(archive);
    ASSERT_TRUE(w.ok);
    DASpawn s;
    s.defId = kDAId;
    s.flags = DASPAWN_PLACE;
    EXPECT_EQ(g_procMan.CreateDA(s), nullptr);
    // Both the count and the slot's own flag are checked, since either could be left behind by a
    // create that fails halfway.
    EXPECT_EQ(g_procMan.daObjs.count, 0);
    EXPECT_EQ(g_procMan.daObjs.objects[0].inUse, 0u);
    s.defId = kUnitId;  // not a DA
    EXPECT_EQ(g_procMan.CreateDA(s), nullptr);
}
