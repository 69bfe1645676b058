// The records of a weapon in the level file, after the game object's: the raw record and the
// named fields.
#include <vector>

#include "levels/save_file.h"
#include "objects/archive.h"
#include "objects/le_fields.h"
#include "objects/raw_stream.h"
#include "units/projectile.h"
#include "units/weapon.h"

namespace {

// The shell type of a stored id: only a projectile type; 0 and ids of other kinds give none.
QProjectileType* ShellTypeOf(DWORD id) {
    if (id == 0) return nullptr;
    const KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(id), 1, KIND_PROJECTILE);
    return r.ok == 1 ? dynamic_cast<QProjectileType*>(r.object) : nullptr;
}

DWORD IdOf(const QProjectileType* t) {
    return t ? static_cast<DWORD>(t->id) : 0;
}

template <typename IO>
bool RawFields(QWeapon& w, IO& io, DWORD& id) {
    return io.U32(w.wFlags) && io.F32(w.rechargeMaxTime) && io.F32(w.rechargeTime) && io.F32(w.reloadMaxTime) &&
           io.F32(w.reloadTime) && io.U32(id);
}

// The named fields' bytes, filled from the weapon for writing and read into for loading.
struct WeaponFields {
    explicit WeaponFields(const QWeapon& w) {
        PutF32(rechargeMax, w.rechargeMaxTime);
        PutF32(recharge, w.rechargeTime);
        PutF32(reloadMax, w.reloadMaxTime);
        PutF32(reload, w.reloadTime);
        PutU32(proj, IdOf(w.pProjType));
    }

    std::vector<QSaveField> Table() {
        return {{"rechargeMaxTime", rechargeMax, 4},
                {"rechargeTime", recharge, 4},
                {"reloadMaxTime", reloadMax, 4},
                {"reloadTime", reload, 4},
                {"idProj", proj, 4}};
    }

    void Store(QWeapon& w) const {
        w.rechargeMaxTime = GetF32(rechargeMax);
        w.rechargeTime = GetF32(recharge);
        w.reloadMaxTime = GetF32(reloadMax);
        w.reloadTime = GetF32(reload);
        w.pProjType = ShellTypeOf(GetU32(proj));
    }

    BYTE rechargeMax[4], recharge[4], reloadMax[4], reload[4], proj[4];
};

}  // namespace

int QWeapon::SaveRaw(host::FILE* f) {
    if (!QGameObj::SaveRaw(f)) return 0;
    RawWriter w(f);
    DWORD id = IdOf(pProjType);
    return RawFields(*this, w, id) ? 1 : 0;
}

int QWeapon::LoadRaw(host::FILE* f) {
    if (!QGameObj::LoadRaw(f)) return 0;
    RawReader r(f);
    DWORD id = 0;
    if (!RawFields(*this, r, id)) return 0;
    pProjType = ShellTypeOf(id);
    return 1;
}

int QWeapon::SaveFields(QSaveFile* save) {
    int rc = QGameObj::SaveFields(save);
    if (rc == kSaveOk) rc = save->BeginSection(1);
    WeaponFields fields(*this);
    const std::vector<QSaveField> table = fields.Table();
    return rc == kSaveOk ? save->WriteFields(table.data(), table.size()) : rc;
}

int QWeapon::LoadFields(QSaveFile* save) {
    int rc = QGameObj::LoadFields(save);
    DWORD section = 0;
    if (rc == kSaveOk) rc = save->NextSection(&section);
    WeaponFields fields(*this);  // a field that is missing leaves the value as it was
    const std::vector<QSaveField> table = fields.Table();
    if (rc == kSaveOk) rc = save->ReadFields(section, table.data(), table.size());
    if (rc != kSaveOk) return rc;
    fields.Store(*this);
    return kSaveOk;
}
