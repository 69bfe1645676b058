/*
 * Builds a small archive of definitions, opens it in g_kdf, starts g_procMan on it, and checks the
 * bookkeeping of the pools and the cell grid. A helper that makes an object turns kind and radius
 * into a definition id, creates the object through g_procMan and then places it in the grid. g_kdf
 * and g_procMan are globals, so a test keeps one world at a time and the destructor clears both
 * for the next. The checks only read: they append a line for each fault to one stream, and an
 * empty result means the invariants hold.
 */
#include "tests/objects/pool_world.h"

#include <new>
#include <set>
#include <sstream>

#include "objects/archive.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/definition_writer.h"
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

namespace {

// A model type without a model: its radius, half extents (2, 1, 2) for an occupancy radius of 3,
// and what its kind carries after the model (a static type's own fields, an empty player-object
// part for units and buildings).
ByteWriter ModelRecord(DWORD kind, float radius) {
    // The record is the bytes of these three parts in the order of the calls, so the order is part
    // of the format.
    ByteWriter w;
    WriteMenuPart(w, MenuFields());
    ModelTypeFields t;
    t.radius = radius;
    t.halfExtents[0] = t.halfExtents[2] = 2.0f;
    t.halfExtents[1] = 1.0f;
    WriteModelTypePart(w, t, "");
    WriteDefaultKindPart(w, kind);
    return w;
}

// Null passes through, so a refused create reaches the test as null. The 1 makes SetPosition link
// the footprint into the cell grid as well.
QGameObj* Place(QGameObj* obj, float x, float z) {
    if (obj) obj->SetPosition({x, 0, z}, 1);
    return obj;
}

// A radius that is not in kRadii becomes definition id 0, which the archive does not hold.
SpawnInfo SpawnOf(DWORD kind, float radius, int player) {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(DefinitionOf(kind, radius));
    s.player = static_cast<BYTE>(player);
    return s;
}

}  // namespace

// The id is the kind's base plus the index in kRadii: a unit of radius 2 is 100 + 2 = 102, a
// static of radius 5 is 300 + 4 = 304. A kind other than unit or building counts as static.
LONG DefinitionOf(DWORD kind, float radius) {
    LONG base = kind == KIND_UNIT       ? kUnitRadiusIds
                : kind == KIND_BUILDING ? kBuildingRadiusIds
                                        : kStaticRadiusIds;
    // Exact comparison works because callers pass the same literals as the list holds; a computed
    // radius could miss.
    for (size_t i = 0; i < std::size(kRadii); ++i)
        if (kRadii[i] == radius) return base + static_cast<LONG>(i);
    return 0;
}

// Both branches use kChromeId, so a test finds "DASysChrome" under the same id with or without its
// frame.
KdfWriter PoolWorld::Archive(bool chromeFrame) {
    KdfWriter w;
    if (chromeFrame)
        AddSysChrome(w, kChromeId);
    else
        w.Add(kChromeId, KIND_DA, "DASysChrome", "", DARecord(DASource()));
    // Each of these ids doubles as its kind number, so a new id must equal its kind. kDAId is left
    // out, which lets a test add its own record there.
    for (LONG id : {kExplosionId, kProjectileId, kWeaponId, kSpellId, kTIId, kUnitId, kBuildingId, kStaticId})
        w.Add(id, static_cast<uint32_t>(id), "Def" + std::to_string(id), "", ModelRecord(id, 0.5f));
    // Fifteen more records, one for each kind and radius. Radius 0.5 therefore exists twice for a
    // unit: as 12 and as 100.
    for (DWORD kind : {KIND_UNIT, KIND_BUILDING, KIND_STATIC})
        for (float r : kRadii)
            w.Add(DefinitionOf(kind, r), kind, "Def" + std::to_string(DefinitionOf(kind, r)), "",
                  ModelRecord(kind, r));
    return w;
}

// Each step runs only if the one before succeeded, so the pools never start without an open
// archive. A failure shows only in ok, which a test must check first.
PoolWorld::PoolWorld(const KdfWriter& archive) {
    ok = archive.Write("pools") && g_kdf.Open("pools") == 1 && g_procMan.Init() == 1;
}

// Objects point to their definitions, so the pools are released before the archive is reset.
PoolWorld::~PoolWorld() {
    ParticleSystemsClear();  // no burst stays listed once the pools go
    g_procMan.Release();
    g_kdf.Reset();
}

QGameObj* PoolWorld::Unit(float x, float z, float radius, int player) {
    return Place(g_procMan.CreateUnit(SpawnOf(KIND_UNIT, radius, player)), x, z);
}

QGameObj* PoolWorld::Building(float x, float z, float radius, int player) {
    return Place(g_procMan.CreateBuilding(SpawnOf(KIND_BUILDING, radius, player)), x, z);
}

QGameObj* PoolWorld::Static(float x, float z, float radius) {
    return Place(g_procMan.CreateStatic(SpawnOf(KIND_STATIC, radius, 0)), x, z);
}

namespace {

// Pools without a hint pass kNoPoolIndex and hinted = false. A pool that was not allocated passes
// unchecked.
template <typename T, int N>
void CheckPool(const char* name, const QPool<T, N>& pool, WORD hint, bool hinted, std::ostringstream& out) {
    if (!pool.objects) return;
    std::set<int> listed;
    for (LONG i = 0; i < pool.count; ++i) {
        int slot = pool.active[i];
        // The range test comes first, so a bad slot number never indexes the array. The set
        // catches a slot that is listed twice.
        if (slot >= N || !listed.insert(slot).second || !pool.objects[slot].inUse ||
            pool.objects[slot].poolIndex != slot)
            out << name << ": active entry " << i << " (slot " << slot << ") is wrong\n";
    }
    // The listed slots are distinct and in use, so an equal total also shows that no used slot is
    // missing from the list: with slots 0 and 1 in use but only 0 listed, this finds 2 against a
    // count of 1.
    int used = 0;
    for (int i = 0; i < N; ++i)
        used += pool.objects[i].inUse ? 1 : 0;
    if (used != pool.count) out << name << ": " << used << " in use, count " << pool.count << "\n";
    if (!hinted && hint != kNoPoolIndex) out << name << ": a hint in a pool without one\n";
    if (hint != kNoPoolIndex && (hint >= N || pool.objects[hint].inUse))
        out << name << ": the hint " << hint << " names no free slot\n";
}

// A grid object in use is linked exactly where its position puts it; one not in use is out.
template <typename T, int N>
void CheckGridPool(const char* name, const QPool<T, N>& pool, std::ostringstream& out) {
    if (!pool.objects) return;
    for (int i = 0; i < N; ++i) {
        const QGameObj& o = pool.objects[i];
        int linked = 0;
        // A footprint covers twice the half size each way, so it has 4 * halfCellsX * halfCellsZ
        // nodes: half sizes of 2 and 2 give 16. A node with a linkBack is in some cell's list.
        for (DWORD n = 0; o.footprint && n < 4 * o.halfCellsX * o.halfCellsZ; ++n)
            linked += o.footprint[n].linkBack ? 1 : 0;
        if (!o.inUse) {
            if (o.bInGrid || linked) out << name << " " << i << ": free but in the grid\n";
            continue;
        }
        if (!o.bInGrid) continue;  // created but not placed yet
        CellSpan s = SquareAround(CellOf(o.vPos.x), CellOf(o.vPos.z), o.halfCellsX, o.halfCellsZ);
        // The span's ends are exclusive. An empty span expects no linked node, even though bInGrid
        // is set.
        int expect = s.Empty() ? 0 : (s.x1 - s.x0) * (s.z1 - s.z0);
        if (linked != expect)
            out << name << " " << i << ": " << linked << " nodes linked, " << expect << "\n";
    }
}

void CheckCells(const QProcMan& pm, std::ostringstream& out) {
    if (!pm.cellGrid) return;
    // cellBits packs 64 cells to a word: cell 130 is bit 2 of word 2.
    for (int c = 0; c < kGridCellCount; ++c) {
        // The queries skip a cell whose bit is clear: its bit tells whether it holds a node.
        const bool marked = (pm.cellBits[c >> 6] >> (c & 63)) & 1;
        if (marked != (pm.cellGrid[c].next != nullptr)) {
            out << "cell " << c << ": its bit says " << (marked ? "full" : "empty") << "\n";
            return;
        }
        // linkBack must hold the address of the pointer that leads to the node: the cell's own
        // next for the first node, the previous node's next after that. A node reached a second
        // time in a cycle fails this test, so the walk ends.
        FootprintNode* const* back = &pm.cellGrid[c].next;
        for (FootprintNode* n = pm.cellGrid[c].next; n; n = n->next) {
            const QGameObj* o = n->object;
            CellSpan s = SquareAround(CellOf(o->vPos.x), CellOf(o->vPos.z), o->halfCellsX, o->halfCellsZ);
            // Cells are numbered row by row along x, so the remainder is x and the quotient is z.
            int x = c % kGridCells, z = c / kGridCells;
            if (n->linkBack != back || !o->inUse || !o->bInGrid || x < s.x0 || x >= s.x1 || z < s.z0 ||
                z >= s.z1) {
                out << "cell " << c << ": a node out of place\n";
                // Stops at the first bad cell, because the links beyond a misplaced node cannot be
                // relied on.
                return;
            }
            back = &n->next;
        }
    }
}

}  // namespace

// CheckGridPool goes from objects to their nodes and CheckCells from cells back to objects;
// together they find both missing links and stray ones.
std::string CheckPools(const QProcMan& pm) {
    std::ostringstream out;
    CheckPool("statics", pm.statics, kNoPoolIndex, false, out);
    CheckPool("units", pm.units, pm.freeUnit, true, out);
    CheckPool("projectiles", pm.projectiles, pm.freeProjectile, true, out);
    CheckPool("DAs", pm.daObjs, pm.freeDA, true, out);
    CheckPool("buildings", pm.buildings, kNoPoolIndex, false, out);
    CheckPool("spells", pm.spells, kNoPoolIndex, false, out);
    CheckPool("weapons", pm.weapons, kNoPoolIndex, false, out);
    CheckPool("TIs", pm.tis, kNoPoolIndex, false, out);
    CheckPool("explosions", pm.explosions, pm.freeExplosion, true, out);
    CheckPool("particle systems", pm.particleSystems, pm.freeParticleSystem, true, out);
    CheckPool("emitters", pm.emitters, pm.freeEmitter, true, out);
    CheckPool("debris", pm.debris, pm.freeDebris, true, out);
    CheckGridPool("unit", pm.units, out);
    CheckGridPool("building", pm.buildings, out);
    CheckGridPool("static", pm.statics, out);
    CheckCells(pm, out);
    return out.str();
}
