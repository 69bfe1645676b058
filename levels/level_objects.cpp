#include "levels/level_objects.h"

#include <cstdio>

#include "objects/archive.h"
#include "objects/proc_man.h"
#include "objects/raw_stream.h"
#include "shell/log.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/static_obj.h"
#include "units/static_type.h"
#include "units/ti.h"
#include "units/unit.h"
#include "units/unit_type.h"
#include "units/weapon.h"
#include "world/da.h"
#include "world/da_obj.h"
#include "world/explosion.h"

namespace {

// One list of the file: its pool's kind, the save's log word and first code, and the load's codes
// (count, index, definition id, record).
struct ListCodes {
    DWORD kind;
    const char* saveWord;
    int saveCode;
    int loadCodes[4];
};
constexpr ListCodes kLists[kObjectListCount] = {
    {KIND_STATIC, "Statics", 7, {7, 8, 9, 10}},
    {KIND_UNIT, "Units", 17, {11, 12, 13, 14}},
    {KIND_BUILDING, "Buildings", 27, {15, 16, 17, 18}},
    {KIND_DA, "DAs", 37, {37, 38, 39, 40}},
    {KIND_WEAPON, "Weapons", 47, {19, 20, 21, 22}},
    {KIND_TI, "TIs", 57, {57, 58, 59, 60}},
    {KIND_PROJECTILE, "Projectiles", 67, {23, 24, 25, 10}},
    {KIND_EXPLOSION, "Explosions", 77, {67, 68, 69, 70}},
    {KIND_SPELL, "Spells", 87, {77, 78, 79, 80}},
};

// Calls f(pool, list number) for the nine pools in file order, until one answers non-zero.
template <typename F>
int ForEachList(F&& f) {
    QProcMan& m = g_procMan;
    int rc = 0;
    (void)((rc = f(m.statics, 0)) || (rc = f(m.units, 1)) || (rc = f(m.buildings, 2)) || (rc = f(m.daObjs, 3)) ||
           (rc = f(m.weapons, 4)) || (rc = f(m.tis, 5)) || (rc = f(m.projectiles, 6)) ||
           (rc = f(m.explosions, 7)) || (rc = f(m.spells, 8)));
    return rc;
}

// The initialisation of a slot from its definition, as the pool's creation binds it; units and
// buildings with the from-save flag, so that no default equipment is made.
template <typename Def, typename T>
int FromType(T& o, QResource* d) {
    auto* def = dynamic_cast<Def*>(d);
    return def ? o.InitFromType(def) : 0;
}
int InitSaved(QStatic& o, QResource* d) { return FromType<QStaticType>(o, d); }
int InitSaved(QUnit& o, QResource* d) {
    auto* def = dynamic_cast<QUnitType*>(d);
    return def ? o.Init(def, 1) : 0;
}
int InitSaved(QBuilding& o, QResource* d) {
    auto* def = dynamic_cast<QBuildingType*>(d);
    return def ? o.Init(def, 1) : 0;
}
// A DA without frames would be shown from a frame it does not have.
int InitSaved(QDAObj& o, QResource* d) {
    auto* def = dynamic_cast<QDA*>(d);
    return def && def->frameCount ? o.InitFromType(def) : 0;
}
int InitSaved(QWeapon& o, QResource* d) { return FromType<QWeaponType>(o, d); }
int InitSaved(QTI& o, QResource* d) { return FromType<QTIType>(o, d); }
int InitSaved(QProjectile& o, QResource* d) { return FromType<QProjectileType>(o, d); }
int InitSaved(QExplosion& o, QResource* d) { return FromType<QExplosionType>(o, d); }
int InitSaved(QSpell& o, QResource* d) { return FromType<QSpellType>(o, d); }

template <typename T, int N>
int SaveList(host::FILE* f, QLevelBlocks& blocks, QPool<T, N>& pool, int list) {
    const ListCodes& c = kLists[list];
    RawWriter w(f);
    DWORD count = static_cast<DWORD>(pool.count);
    if (!w.U32(count)) return c.saveCode;
    for (LONG i = 0; i < pool.count; ++i) {
        WORD index = pool.active[i];
        T& obj = pool.objects[index];
        DWORD defId = obj.definition ? static_cast<DWORD>(obj.definition->id) : 0;
        blocks.entries[list].push_back(host::ftell(f));
        if (!w.U16(index)) return c.saveCode + 1;
        if (!w.U32(defId)) return c.saveCode + 2;
        if (obj.SaveRaw(f) != 1) return c.saveCode + 3;
    }
    return 0;
}

template <typename T, int N>
int LoadList(host::FILE* f, QLevelBlocks& blocks, QPool<T, N>& pool, int list) {
    const int* code = kLists[list].loadCodes;
    RawReader r(f);
    DWORD count;
    if (!r.U32(count) || count > static_cast<DWORD>(N)) return code[0];
    for (DWORD i = 0; i < count; ++i) {
        blocks.entries[list].push_back(host::ftell(f));
        WORD index;
        if (!r.U16(index) || index >= N || pool.objects[index].inUse) return code[1];
        DWORD defId;
        if (!r.U32(defId)) return code[2];
        // The definition of the pool's own kind, shared with what the archive already holds.
        const KdfRecord rec = g_kdf.LoadRecord(static_cast<LONG>(defId), 1, static_cast<LONG>(kLists[list].kind));
        T& obj = pool.objects[index];
        if (!rec.ok || !rec.object || InitSaved(obj, rec.object) != 1) return code[3];
        pool.active[pool.count] = index;
        obj.poolIndex = index;
        obj.inUse = 1;
        if (obj.LoadRaw(f) != 1) {
            // A half-read object is no live one for any handle that names it.
            obj.inUse = 0;
            return code[3];
        }
        pool.count += 1;
    }
    return 0;
}

}  // namespace

int SaveObjectLists(host::FILE* f, QLevelBlocks& blocks) {
    char line[32];
    return ForEachList([&](auto& pool, int list) {
        blocks.Note(kObjectListNames[list], host::ftell(f));
        if (const int rc = SaveList(f, blocks, pool, list)) return rc;
        std::snprintf(line, sizeof line, "save %s", kLists[list].saveWord);
        Log(line);
        return 0;
    });
}

int LoadObjectLists(host::FILE* f, QLevelBlocks& blocks, void (*log)(const char*), void (*show)(const char*)) {
    char line[48];
    return ForEachList([&](auto& pool, int list) {
        const char* word = kObjectListNames[list];
        std::snprintf(line, sizeof line, "load %s...", word);
        log(line);
        blocks.Note(word, host::ftell(f));
        if (const int rc = LoadList(f, blocks, pool, list)) return rc;
        std::snprintf(line, sizeof line, "load %s...OK", word);
        log(line);
        std::snprintf(line, sizeof line, "load %s... OK", word);
        show(line);
        return 0;
    });
}
