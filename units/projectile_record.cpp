// The records of a projectile in the level file, after the game object's: the raw record and
// the named fields.
#include <vector>

#include "levels/save_file.h"
#include "objects/le_fields.h"
#include "objects/proc_man.h"
#include "objects/raw_stream.h"
#include "shell/log.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "world/da_obj.h"

namespace {

// Moves a projectile's own state to and from the level file in two forms, each placed after the
// game object's part. The raw form is purely positional: SaveRaw and LoadRaw run the same field
// templates with a writer or a reader, so those parts keep one order in both directions. The named
// form goes through ProjectileFields, whose byte buffers sit between the projectile and a table of
// names and sizes. The raw form refers to the attached effect and the spell owner by handle, while
// the named form stores the effect as an index into the DA pool.
template <typename IO>
bool ClockFields(QProjectile& p, IO& io) {
    return io.F32(p.angleChange) && io.F32(p.bounceCount) && io.F32(p.checkCollideTime) && io.F32(p.damAcc) &&
           io.F32(p.distTraveled) && io.F32(p.icbmTime) && io.F32(p.launchTime) && io.F32(p.smokeReleaseTime);
}

// Covers every point of every bolt whatever the bolt count in use, so the raw record has a fixed
// length; the first failed point ends the transfer.
template <typename IO>
bool BoltFields(QProjectile& p, IO& io) {
    for (auto& bolt : p.vElec)
        for (D3DVECTOR& v : bolt)
            if (!io.Vec(v)) return false;
    return true;
}

// The objects of stored handles, each only of the kind it must be: a DA object, a spell.
QDAObj* DAOf(const ObjHandle& h) {
    // The kind is tested before the lookup, so a handle of another kind never reaches g_procMan;
    // the cast then turns an object of the wrong class into null.
    return h.kind == KIND_DA ? dynamic_cast<QDAObj*>(g_procMan.HandleToObject(h)) : nullptr;
}

QSpell* SpellOf(const ObjHandle& h) {
    return h.kind == KIND_SPELL ? dynamic_cast<QSpell*>(g_procMan.HandleToObject(h)) : nullptr;
}

// The named fields' bytes, filled from the projectile for writing and read into for loading.
struct ProjectileFields {
    // Loading builds this from the live projectile too, so the buffers start with its present
    // values.
    explicit ProjectileFields(const QProjectile& p) {
        PutU32(flags, p.prjFlags);
        PutF32(dist, p.distTraveled);
        PutF32(smoke, p.smokeReleaseTime);
        PutF32(bounce, p.bounceCount);
        PutF32(collide, p.checkCollideTime);
        PutF32(dam, p.damAcc);
        PutF32(icbm, p.icbmTime);
        PutF32(launch, p.launchTime);
        PutVec(bounceDir, p.vBounceDir);
        PutF32(angle, p.angleChange);
        // A missing effect is written as kNoPoolIndex, which Store turns back into null.
        PutU16(da, p.pDA ? p.pDA->poolIndex : kNoPoolIndex);
    }

    // The entries point into this object's buffers, so the table may be used only while the object
    // lives. Reading through the table fills those buffers, and Store then picks the values up.
    std::vector<QSaveField> Table() {
        return {{"prjFlags", flags, 4},       {"distTraveled", dist, 4}, {"smokeReleaseTime", smoke, 4},
                {"bounceCount", bounce, 4},   {"checkCollideTime", collide, 4}, {"damAcc", dam, 4},
                {"icbmTime", icbm, 4},        {"launchTime", launch, 4}, {"vBounceDir", bounceDir, 12},
                {"angleChange", angle, 4},    {"pidDA", da, 2}};
    }

    void Store(QProjectile& p) const {
        p.prjFlags = GetU32(flags);
        p.distTraveled = GetF32(dist);
        p.smokeReleaseTime = GetF32(smoke);
        p.bounceCount = GetF32(bounce);
        p.checkCollideTime = GetF32(collide);
        p.damAcc = GetF32(dam);
        p.icbmTime = GetF32(icbm);
        p.launchTime = GetF32(launch);
        p.vBounceDir = GetVec(bounceDir);
        p.angleChange = GetF32(angle);
        // An index the DA pool does not have names no effect.
        const WORD index = GetU16(da);
        auto& pool = g_procMan.daObjs;
        // The last index accepted is kDAPool - 1; kNoPoolIndex, a larger index or a pool without
        // its array gives null.
        p.pDA = index != kNoPoolIndex && index < kDAPool && pool.objects ? &pool.objects[index] : nullptr;
    }

    BYTE flags[4], dist[4], smoke[4], bounce[4], collide[4], dam[4], icbm[4], launch[4], bounceDir[12], angle[4],
        da[2];
};

}  // namespace

int QProjectile::SaveRaw(host::FILE* f) {
    if (!QGameObj::SaveRaw(f)) return 0;
    RawWriter w(f);
    ObjHandle da = QProcMan::ObjectToHandle(pDA), spell = QProcMan::ObjectToHandle(pSpellOwner);
    // The chain stops at the first failed write. The order is the format: a field moved here must
    // move in LoadRaw as well.
    return w.U32(prjFlags) && ClockFields(*this, w) && w.Vec(vBounceDir) && BoltFields(*this, w) && w.Handle(da) &&
                   w.Handle(spell)
               ? 1
               : 0;
}

// Reads straight into the members, so a failure part way leaves the fields before it already
// changed.
int QProjectile::LoadRaw(host::FILE* f) {
    if (!QGameObj::LoadRaw(f)) return 0;
    Log("read 3dobj OK");
    RawReader r(f);
    if (!r.U32(prjFlags)) return 0;
    Log("prjFlags");
    if (!ClockFields(*this, r) || !r.Vec(vBounceDir)) return 0;
    Log("vBounceDir OK");
    if (!BoltFields(*this, r)) return 0;
    Log("vElec OK");
    ObjHandle da, spell;
    if (!r.Handle(da)) return 0;
    // The handle is resolved at once, against the objects g_procMan holds at this point of the
    // load.
    pDA = DAOf(da);
    Log("pDA OK");
    if (!r.Handle(spell)) return 0;
    pSpellOwner = SpellOf(spell);
    Log("spell owner OK");
    return 1;
}

int QProjectile::SaveFields(QSaveFile* save) {
    int rc = QGameObj::SaveFields(save);
    if (rc == kSaveOk) rc = save->BeginSection(1);
    ProjectileFields fields(*this);
    const std::vector<QSaveField> table = fields.Table();
    // The table is built in any case but written only when the base part and the new section both
    // succeeded.
    return rc == kSaveOk ? save->WriteFields(table.data(), table.size()) : rc;
}

int QProjectile::LoadFields(QSaveFile* save) {
    int rc = QGameObj::LoadFields(save);
    DWORD section = 0;
    if (rc == kSaveOk) rc = save->NextSection(&section);
    ProjectileFields fields(*this);  // a field that is missing leaves the value as it was
    const std::vector<QSaveField> table = fields.Table();
    if (rc == kSaveOk) rc = save->ReadFields(section, table.data(), table.size());
    // Leaving before Store keeps this class's fields untouched on an error, although the base part
    // may already be loaded.
    if (rc != kSaveOk) return rc;
    fields.Store(*this);
    return kSaveOk;
}
