// The records of a spell in the level file, after the game object's: the raw record and the
// named fields.
#include <vector>

#include "levels/save_file.h"
#include "objects/le_fields.h"
#include "objects/raw_stream.h"
#include "units/spell.h"

namespace {

// The raw record's fields in order; the writer and the reader take the same calls.
template <typename IO>
bool SpellFields(QSpell& s, IO& io) {
    return io.U32(s.splFlags) && io.F32(s.appliedTime) && io.F32(s.appliedTimeMax) && io.U32(s.bStart) &&
           io.F32(s.castingTime) && io.F32(s.castingTimeMax) && io.F32(s.clusterTime) && io.Vec(s.vDest);
}

// The named fields' bytes, filled from the spell for writing and read into for loading.
struct NamedSpellFields {
    explicit NamedSpellFields(const QSpell& s) {
        PutU32(flags, s.splFlags);
        PutF32(applied, s.appliedTime);
        PutF32(appliedMax, s.appliedTimeMax);
        PutU32(start, s.bStart);
        PutF32(casting, s.castingTime);
        PutF32(castingMax, s.castingTimeMax);
        PutF32(cluster, s.clusterTime);
        PutVec(dest, s.vDest);
    }

    std::vector<QSaveField> Table() {
        return {{"splFlags", flags, 4},       {"appliedTime", applied, 4}, {"appliedTimeMax", appliedMax, 4},
                {"bStart", start, 4},         {"castingTime", casting, 4}, {"castingTimeMax", castingMax, 4},
                {"clusterTime", cluster, 4},  {"vDest", dest, 12}};
    }

    void Store(QSpell& s) const {
        s.splFlags = GetU32(flags);
        s.appliedTime = GetF32(applied);
        s.appliedTimeMax = GetF32(appliedMax);
        s.bStart = GetU32(start);
        s.castingTime = GetF32(casting);
        s.castingTimeMax = GetF32(castingMax);
        s.clusterTime = GetF32(cluster);
        s.vDest = GetVec(dest);
    }

    BYTE flags[4], applied[4], appliedMax[4], start[4], casting[4], castingMax[4], cluster[4], dest[12];
};

}  // namespace

int QSpell::SaveRaw(host::FILE* f) {
    if (!QGameObj::SaveRaw(f)) return 0;
    RawWriter w(f);
    return SpellFields(*this, w) ? 1 : 0;
}

int QSpell::LoadRaw(host::FILE* f) {
    if (!QGameObj::LoadRaw(f)) return 0;
    RawReader r(f);
    return SpellFields(*this, r) ? 1 : 0;
}

int QSpell::SaveFields(QSaveFile* save) {
    int rc = QGameObj::SaveFields(save);
    if (rc == kSaveOk) rc = save->BeginSection(1);
    NamedSpellFields fields(*this);
    const std::vector<QSaveField> table = fields.Table();
    return rc == kSaveOk ? save->WriteFields(table.data(), table.size()) : rc;
}

int QSpell::LoadFields(QSaveFile* save) {
    int rc = QGameObj::LoadFields(save);
    DWORD section = 0;
    if (rc == kSaveOk) rc = save->NextSection(&section);
    NamedSpellFields fields(*this);  // a field that is missing leaves the value as it was
    const std::vector<QSaveField> table = fields.Table();
    if (rc == kSaveOk) rc = save->ReadFields(section, table.data(), table.size());
    if (rc != kSaveOk) return rc;
    fields.Store(*this);
    return kSaveOk;
}
