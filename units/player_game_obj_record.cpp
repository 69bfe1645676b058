// The records of an owned object in the level file, after the game object's: the raw record and
// the named fields.
#include <vector>

#include "levels/save_file.h"
#include "objects/le_fields.h"
#include "objects/proc_man.h"
#include "objects/raw_stream.h"
#include "units/player_game_obj.h"
#include "units/spell.h"

namespace {

template <typename IO>
bool PairIO(IO& io, LONG (&pair)[2]) {
    return io.I32(pair[0]) && io.I32(pair[1]);
}

template <typename IO>
bool RawFields(QPlayerGameObj& o, IO& io, ObjHandle& spell) {
    return io.U32(o.poFlags) && PairIO(io, o.attackDamage) && PairIO(io, o.attackRange) &&
           PairIO(io, o.attackVar) && io.Vec(o.vSpell) && io.F32(o.toNextCastTime) &&
           io.F32(o.toNextCastTimeMax) && io.F32(o.aiTime) && io.Handle(spell);
}

// The spell of a stored handle: only a slot of the spell pool names one, in use or not (the
// level file reads the spells after the units and buildings).
QSpell* SpellOf(const ObjHandle& h) {
    return h.kind == KIND_SPELL ? dynamic_cast<QSpell*>(g_procMan.HandleToObject(h)) : nullptr;
}

void PutPair(BYTE* out, const LONG (&pair)[2]) {
    PutU32(out, static_cast<DWORD>(pair[0]));
    PutU32(out + 4, static_cast<DWORD>(pair[1]));
}

void GetPair(const BYTE* in, LONG (&pair)[2]) {
    pair[0] = static_cast<LONG>(GetU32(in));
    pair[1] = static_cast<LONG>(GetU32(in + 4));
}

// The named fields' bytes, filled from the object for writing and read into for loading.
struct OwnedFields {
    explicit OwnedFields(const QPlayerGameObj& o) {
        PutU32(flags, o.poFlags);
        PutPair(damage, o.attackDamage);
        PutPair(range, o.attackRange);
        PutPair(var, o.attackVar);
        PutU16(spell, o.pSpellToCast ? o.pSpellToCast->poolIndex : kNoPoolIndex);
        PutVec(point, o.vSpell);
        PutF32(castTime, o.toNextCastTime);
        PutF32(castTimeMax, o.toNextCastTimeMax);
        PutF32(ai, o.aiTime);
    }

    std::vector<QSaveField> Table() {
        return {{"poFlags", flags, 4},           {"attackDamage", damage, 8},
                {"attackRange", range, 8},       {"attackVar", var, 8},
                {"pidSTC", spell, 2},            {"vSpell", point, 12},
                {"toNextCastTime", castTime, 4}, {"toNextCastTimeMax", castTimeMax, 4},
                {"aiTime", ai, 4}};
    }

    void Store(QPlayerGameObj& o) const {
        o.poFlags = GetU32(flags);
        GetPair(damage, o.attackDamage);
        GetPair(range, o.attackRange);
        GetPair(var, o.attackVar);
        ObjHandle h;
        h.index = GetU16(spell);
        h.kind = KIND_SPELL;
        o.pSpellToCast = h.index != kNoPoolIndex ? SpellOf(h) : nullptr;
        o.vSpell = GetVec(point);
        o.toNextCastTime = GetF32(castTime);
        o.toNextCastTimeMax = GetF32(castTimeMax);
        o.aiTime = GetF32(ai);
    }

    BYTE flags[4], damage[8], range[8], var[8], spell[2], point[12], castTime[4], castTimeMax[4], ai[4];
};

}  // namespace

int QPlayerGameObj::SaveRaw(host::FILE* f) {
    if (!QGameObj::SaveRaw(f)) return 0;
    RawWriter w(f);
    ObjHandle spell = QProcMan::ObjectToHandle(pSpellToCast);
    return RawFields(*this, w, spell) ? 1 : 0;
}

int QPlayerGameObj::LoadRaw(host::FILE* f) {
    if (!QGameObj::LoadRaw(f)) return 0;
    RawReader r(f);
    ObjHandle spell;
    if (!RawFields(*this, r, spell)) return 0;
    pSpellToCast = SpellOf(spell);
    return 1;
}

int QPlayerGameObj::SaveFields(QSaveFile* save) {
    int rc = QGameObj::SaveFields(save);
    if (rc == kSaveOk) rc = save->BeginSection(1);
    OwnedFields fields(*this);
    const std::vector<QSaveField> table = fields.Table();
    return rc == kSaveOk ? save->WriteFields(table.data(), table.size()) : rc;
}

int QPlayerGameObj::LoadFields(QSaveFile* save) {
    int rc = QGameObj::LoadFields(save);
    DWORD section = 0;
    if (rc == kSaveOk) rc = save->NextSection(&section);
    OwnedFields fields(*this);  // a field that is missing leaves the value as it was
    const std::vector<QSaveField> table = fields.Table();
    if (rc == kSaveOk) rc = save->ReadFields(section, table.data(), table.size());
    if (rc != kSaveOk) return rc;
    fields.Store(*this);
    return kSaveOk;
}
