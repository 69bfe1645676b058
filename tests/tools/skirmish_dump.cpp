/*
 * Turns the live object pools into text, counts and per-player records for a skirmish run.
 * DumpText walks the pools once for the end state, while Watch compares one snapshot of units,
 * buildings and spells with the next. Watch::Start must take the first snapshot before AfterFrame
 * runs, since the comparison indexes the old slots by the new ones' positions. AfterFrame then
 * updates the peaks and player records, replaces the snapshot and collects faults, which
 * PrintReport sums up beside the counts still alive.
 */
#include "tests/tools/skirmish_dump.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <type_traits>

#include "objects/proc_man.h"
#include "objects/resource.h"
#include "tests/tools/skirmish_checks.h"
#include "units/building.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/static_obj.h"
#include "units/ti.h"
#include "units/unit.h"
#include "units/weapon.h"
#include "world/da_obj.h"
#include "world/explosion.h"

namespace skirmish {

namespace {

DWORD Bits(float f) {
    DWORD b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

DWORD DefinitionId(const QObject& o) {
    return o.definition ? static_cast<DWORD>(o.definition->id) : 0;
}

// The attribute lets the compiler check the arguments against the format, hence the casts to plain
// unsigned and long at the calls.
void Append(std::string* out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A call adds at most 255 characters, as vsnprintf cuts the rest, a closing newline included.
void Append(std::string* out, const char* fmt, ...) {
    char line[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    *out += line;
}

// One line of a game object: pool, index, definition, owner, position bits, hit points, and the
// unit's drive bits and target (0 and none for the other kinds).
void GameObjLine(std::string* out, const char* pool, const QGameObj& o, DWORD fstr) {
    // The target is written as a handle's index and kind, since an address would change from run
    // to run.
    const ObjHandle t = QProcMan::ObjectToHandle(o.target);
    Append(out, "%s %u def %u player %u pos %08x %08x %08x hp %ld fstr %08x target %u:%u\n", pool,
           static_cast<unsigned>(o.poolIndex), static_cast<unsigned>(DefinitionId(o)), static_cast<unsigned>(o.iPlayer),
           Bits(o.vPos.x), Bits(o.vPos.y), Bits(o.vPos.z), static_cast<long>(o.hitpoints), static_cast<unsigned>(fstr),
           static_cast<unsigned>(t.index), static_cast<unsigned>(t.kind));
}

template <typename T, int N>
void PoolLines(std::string* out, const char* name, const QPool<T, N>& pool) {
    // Follows the active list, not the slot numbers, so the same objects in another active order
    // give a different dump.
    for (LONG i = 0; i < pool.count; ++i) {
        const T& o = pool.objects[pool.active[i]];
        // Decided at compile time: the else branch serves types without QGameObj's fields, and
        // only QUnit has its fstr read.
        if constexpr (std::is_base_of_v<QGameObj, T>) {
            DWORD fstr = 0;
            if constexpr (std::is_same_v<T, QUnit>) fstr = o.fstr;
            GameObjLine(out, name, o, fstr);
        } else {
            Append(out, "%s %u def %u\n", name, static_cast<unsigned>(o.poolIndex), static_cast<unsigned>(DefinitionId(o)));
        }
    }
}

}  // namespace

std::string DumpText(long frames, const std::vector<GameMessage>& messages) {
    std::string out;
    const QProcMan& m = g_procMan;
    PoolLines(&out, "static", m.statics);
    PoolLines(&out, "unit", m.units);
    PoolLines(&out, "projectile", m.projectiles);
    PoolLines(&out, "da", m.daObjs);
    PoolLines(&out, "building", m.buildings);
    PoolLines(&out, "spell", m.spells);
    PoolLines(&out, "weapon", m.weapons);
    PoolLines(&out, "ti", m.tis);
    PoolLines(&out, "explosion", m.explosions);
    for (int p = 0; p < kPlayerCount; ++p) {
        const QPlayer& pl = g_players[p];
        Append(&out, "player %d resources %ld %ld %ld %ld %ld slaves %ld working %ld idle %ld\n", p,
               static_cast<long>(pl.resAmount[0]), static_cast<long>(pl.resAmount[1]), static_cast<long>(pl.resAmount[2]),
               static_cast<long>(pl.resAmount[3]), static_cast<long>(pl.resAmount[4]), static_cast<long>(pl.nSlavesTotal),
               static_cast<long>(pl.nSlavesWorking), static_cast<long>(pl.nSlavesIdle));
    }
    for (const GameMessage& msg : messages) Append(&out, "message %ld %s\n", msg.frame, msg.name.c_str());
    Append(&out, "frames %ld\n", frames);
    return out;
}

// The order is relied on elsewhere: peaks_ shares these indices, and PrintReport picks units,
// buildings, projectiles, explosions and statics as 1, 4, 2, 8 and 0.
std::array<PoolCount, kWatchedPools> PoolCounts() {
    const QProcMan& m = g_procMan;
    return {{{"statics", m.statics.count, kStaticPool},
             {"units", m.units.count, kUnitPool},
             {"projectiles", m.projectiles.count, kProjectilePool},
             {"das", m.daObjs.count, kDAPool},
             {"buildings", m.buildings.count, kBuildingPool},
             {"spells", m.spells.count, kSpellPool},
             {"weapons", m.weapons.count, kWeaponPool},
             {"tis", m.tis.count, kTIPool},
             {"explosions", m.explosions.count, kExplosionPool},
             {"particle systems", m.particleSystems.count, kParticlePool},
             {"emitters", m.emitters.count, kEmitterPool},
             {"debris", m.debris.count, kDebrisPool}}};
}

void Watch::Take(std::vector<Slot>* units, std::vector<Slot>* buildings, std::vector<Slot>* spells) const {
    const QProcMan& m = g_procMan;
    const auto take = [](auto& pool, int capacity, std::vector<Slot>* out) {
        // One cleared slot for each place in the pool, filled by poolIndex. An object thus keeps
        // its slot between snapshots even if its position in the active list changes.
        out->assign(static_cast<size_t>(capacity), Slot{});
        for (LONG i = 0; i < pool.count; ++i) {
            const auto& o = pool.objects[pool.active[i]];
            Slot& s = (*out)[o.poolIndex];
            s.inUse = true;
            s.owner = o.iPlayer;
            s.defId = DefinitionId(o);
            s.hitpoints = o.hitpoints;
            if constexpr (std::is_same_v<std::decay_t<decltype(o)>, QUnit>) s.assault = (o.uFlags & UF_AIASSAULT) != 0;
        }
    };
    take(m.units, kUnitPool, units);
    take(m.buildings, kBuildingPool, buildings);
    take(m.spells, kSpellPool, spells);
}

// Objects already present go into the first snapshot and so don't count as made.
void Watch::Start() {
    Take(&units_, &buildings_, &spells_);
}

void Watch::Compare(const std::vector<Slot>& before, const std::vector<Slot>& now, bool units) {
    for (size_t i = 0; i < now.size(); ++i) {
        const Slot& a = before[i];
        const Slot& b = now[i];
        // A slot holds the same object while its definition and owner stay the same. If slot 7
        // passes from player 0 to player 1 with its definition unchanged, that is one lost for
        // player 0 and one made for player 1.
        const bool same = a.inUse && b.inUse && a.defId == b.defId && a.owner == b.owner;
        // The owner is checked against 5 because it indexes players_, which has five records;
        // objects of other owners are left out.
        if (a.inUse && !same && a.owner < 5) {
            PlayerWatch& p = players_[a.owner];
            ++(units ? p.unitsLost : p.buildingsLost);
        }
        if (b.inUse && !same && b.owner < 5) {
            PlayerWatch& p = players_[b.owner];
            ++(units ? p.unitsMade : p.buildingsMade);
            std::vector<DWORD>& ids = units ? p.unitIds : p.buildingIds;
            // Keeps the ids unique and in order of first appearance.
            if (std::find(ids.begin(), ids.end(), b.defId) == ids.end()) ids.push_back(b.defId);
        }
        // Adds up drops only, so healing takes nothing back: 100, 80, 90, 70 over four frames
        // gives 20 + 20 = 40. An object that vanishes adds nothing for the hit points it had left.
        if (same && b.hitpoints < a.hitpoints && b.owner < 5) players_[b.owner].hitPointsLost += a.hitpoints - b.hitpoints;
        // Counts the frame in which the flag appears; a unit that already had it in the previous
        // snapshot is not counted again.
        if (b.inUse && b.assault && !(same && a.assault) && b.owner < 5) ++players_[b.owner].assaultUnits;
    }
}

bool Watch::AfterFrame(long frame) {
    // Faults pile up over the run, so the result compares sizes to tell whether this frame added
    // one.
    const size_t before = faults_.size();
    const auto counts = PoolCounts();
    for (size_t i = 0; i < counts.size(); ++i) {
        peaks_[i] = std::max(peaks_[i], counts[i].count);
        // Reaching the capacity is already a fault, and it is recorded again for each frame the
        // pool stays full.
        if (counts[i].count >= counts[i].capacity)
            faults_.push_back("frame " + std::to_string(frame) + ": the " + counts[i].name + " pool is full (" +
                              std::to_string(counts[i].count) + ")");
    }
    std::vector<Slot> units, buildings, spells;
    Take(&units, &buildings, &spells);
    Compare(units_, units, true);
    Compare(buildings_, buildings, false);
    // Unlike Compare, this ignores a change of owner: a spell is new when its slot was free or
    // held another definition.
    for (size_t i = 0; i < spells.size(); ++i)
        if (spells[i].inUse && (!spells_[i].inUse || spells_[i].defId != spells[i].defId) && spells[i].owner < 5)
            ++players_[spells[i].owner].spells;
    // The old snapshot is replaced only after the comparisons above have read it.
    units_ = std::move(units);
    buildings_ = std::move(buildings);
    spells_ = std::move(spells);
    std::string why;
    ++gridChecks_;
    if (!GridTotalsAgree(&why)) faults_.push_back("frame " + std::to_string(frame) + ": " + why);
    return faults_.size() == before;
}

void PrintReport(std::FILE* out, long frames, double seconds, const Watch& watch) {
    const auto counts = PoolCounts();
    rusage usage{};
    // Linux gives ru_maxrss in kilobytes, so dividing by 1024 yields megabytes: 51200 prints as
    // 50.0.
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(out,
                 "skirmish: %ld frames in %.1f s, %.1f frames/s, peak RSS %.1f MB, alive: %ld units, %ld buildings, "
                 "%ld projectiles, %ld explosions, %ld statics\n",
                 frames, seconds, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0,
                 static_cast<double>(usage.ru_maxrss) / 1024.0, counts[1].count, counts[4].count, counts[2].count,
                 counts[8].count, counts[0].count);
    std::fprintf(out, "peak counts:");
    for (size_t i = 0; i < counts.size(); ++i)
        std::fprintf(out, "%s %s %ld of %ld", i ? "," : "", counts[i].name, watch.Peaks()[i], counts[i].capacity);
    std::fprintf(out, "\n");
    for (int p = 0; p < kPlayerCount; ++p) {
        const PlayerWatch& w = watch.Player(p);
        std::fprintf(out,
                     "player %d: %ld units made, %ld units lost, %ld buildings made, %ld buildings lost, %ld assault "
                     "units, %ld spells, %ld hit points lost; unit types",
                     p, w.unitsMade, w.unitsLost, w.buildingsMade, w.buildingsLost, w.assaultUnits, w.spells,
                     w.hitPointsLost);
        for (DWORD id : w.unitIds) std::fprintf(out, " %u", static_cast<unsigned>(id));
        std::fprintf(out, "; building types");
        for (DWORD id : w.buildingIds) std::fprintf(out, " %u", static_cast<unsigned>(id));
        std::fprintf(out, "\n");
    }
    // One frame can add several faults, from full pools and from the grids, so the second number
    // may exceed the first.
    std::fprintf(out, "checks: %ld frames checked, %zu faults\n", watch.GridChecks(), watch.Faults().size());
}

}  // namespace skirmish
