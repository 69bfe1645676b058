// The records of a player in the level file: the raw record and the named fields.
#include <cstdio>
#include <vector>

#include "levels/save_file.h"
#include "objects/archive.h"
#include "objects/raw_stream.h"
#include "units/player.h"
#include "units/projectile.h"

namespace {

// The projectile type of a stored id, loaded with that kind: null for any other record.
QProjectileType* BoughtType(DWORD id) {
    // An id that fails to load, or loads as another class, gives null: LoadRaw skips such an
    // entry, while LoadFields fails with kPlayerBadProjectile.
    const KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(id), 1, KIND_PROJECTILE);
    return r.ok == 1 ? dynamic_cast<QProjectileType*>(r.object) : nullptr;
}

// The 196 bytes before the ids, in their order, for either direction.
template <typename IO>
bool RawFields(QPlayer& p, IO& io, LONG& count) {
    // The order of this chain is the byte layout for both saving and loading, so moving a term
    // changes the format. The five arrays take 100 bytes, the five vectors 60 and the nine
    // integers 36, which makes 196. The count passes through its own variable, so loading can
    // check it before nBProjectiles changes.
    return io.I32(p.type) && ArrayIO(io, p.resAmount) && io.I32(p.nSlavesTotal) && io.I32(p.nSlavesWorking) &&
           ArrayIO(io, p.resSpent) && ArrayIO(io, p.spendRate) && ArrayIO(io, p.resGained) &&
           ArrayIO(io, p.gainRate) && io.I32(p.nSlavesIdle) && io.Vec(p.vBasePos) && io.Vec(p.camF) &&
           io.Vec(p.camU) && io.Vec(p.camR) && io.Vec(p.camT) && io.I32(p.seat) && io.I32(p.godFavLevel) &&
           io.I32(p.projProd) && io.I32(p.index) && io.I32(count);
}

}  // namespace

int QPlayer::SaveRaw(host::FILE* f) {
    RawWriter w(f);
    LONG count = nBProjectiles;
    if (!RawFields(*this, w, count)) return 0;
    for (LONG i = 0; i < nBProjectiles; ++i) {
        // An empty entry is written as id 0 to keep the number of ids equal to the stored count.
        // Three entries make a record of 196 + 12 = 208 bytes.
        DWORD id = bProjectiles[i] ? static_cast<DWORD>(bProjectiles[i]->id) : 0;
        if (!w.U32(id)) return 0;
    }
    return 1;
}

int QPlayer::LoadRaw(host::FILE* f) {
    RawReader r(f);
    LONG count = 0;
    if (!RawFields(*this, r, count)) return 0;
    // The bound is checked before any id is stored, because the count comes from the file and
    // bProjectiles is filled by index. The fields before the ids have already been replaced at
    // this point.
    if (count < 0 || count > kMaxBoughtProjectiles) return 0;
    nBProjectiles = 0;
    for (LONG i = 0; i < count; ++i) {
        DWORD id;
        if (!r.U32(id)) return 0;
        // The index moves on only for a type that was found, so the list has no gaps: of three ids
        // with the second unresolved, the third lands in entry 1 and nBProjectiles ends at 2.
        if (QProjectileType* def = BoughtType(id)) bProjectiles[nBProjectiles++] = def;
    }
    return 1;
}

namespace {

// The named fields' bytes, filled from the player for writing and read into for loading.
struct PlayerFields {
    explicit PlayerFields(const QPlayer& p) {
        PutVec(basePos, p.vBasePos);
        PutU32(type, static_cast<DWORD>(p.type));
        for (int i = 0; i < kResourceCount; ++i)
            PutU32(res + 4 * i, static_cast<DWORD>(p.resAmount[i]));
        PutU32(slavesTotal, static_cast<DWORD>(p.nSlavesTotal));
        PutU32(slavesWorking, static_cast<DWORD>(p.nSlavesWorking));
        PutVec(camT, p.camT);
        PutVec(camF, p.camF);
        PutVec(camR, p.camR);
        PutVec(camU, p.camU);
        PutU32(godFav, static_cast<DWORD>(p.godFavLevel));
        PutU32(projProd, static_cast<DWORD>(p.projProd));
        PutU32(count, static_cast<DWORD>(p.nBProjectiles));
    }

    // The keys in their order, before the projectiles' ids.
    std::vector<QSaveField> Table() {
        // The entries point into this object's arrays, so it must outlive the table, and each size
        // must match its array. The spending and gain arrays, nSlavesIdle, seat and index are kept
        // by the raw record alone.
        return {{"vBasePos", basePos, 12}, {"type", type, 4},          {"resAmount", res, 20},
                {"nSlavesTotal", slavesTotal, 4}, {"nSlavesWorking", slavesWorking, 4},
                {"camT", camT, 12},        {"camF", camF, 12},         {"camR", camR, 12},
                {"camU", camU, 12},        {"godFavLevel", godFav, 4}, {"projProd", projProd, 4},
                {"nBProjectiles", count, 4}};
    }

    // The projectile count is left out here, since LoadFields checks it and rebuilds the list
    // itself.
    void Store(QPlayer& p) const {
        p.vBasePos = GetVec(basePos);
        p.type = static_cast<LONG>(GetU32(type));
        for (int i = 0; i < kResourceCount; ++i)
            p.resAmount[i] = static_cast<LONG>(GetU32(res + 4 * i));
        p.nSlavesTotal = static_cast<LONG>(GetU32(slavesTotal));
        p.nSlavesWorking = static_cast<LONG>(GetU32(slavesWorking));
        p.camT = GetVec(camT);
        p.camF = GetVec(camF);
        p.camR = GetVec(camR);
        p.camU = GetVec(camU);
        p.godFavLevel = static_cast<LONG>(GetU32(godFav));
        p.projProd = static_cast<LONG>(GetU32(projProd));
    }

    BYTE basePos[12], type[4], res[20], slavesTotal[4], slavesWorking[4], camT[12], camF[12], camR[12],
        camU[12], godFav[4], projProd[4], count[4];
};

// The key of bought projectile i.
struct ProjectileKey {
    // Entry 0 gives "PKDFID0". Six letters, at most 11 characters of a 32-bit number and the
    // terminator need 18 of the 24 bytes.
    explicit ProjectileKey(LONG i) { std::snprintf(text, sizeof text, "PKDFID%d", static_cast<int>(i)); }
    char text[24];
};

}  // namespace

int QPlayer::SaveFields(QSaveFile* save) {
    int rc = save->BeginSection(0);
    PlayerFields fields(*this);
    const std::vector<QSaveField> table = fields.Table();
    if (rc == kSaveOk) rc = save->WriteFields(table.data(), table.size());
    for (LONG i = 0; i < nBProjectiles && rc == kSaveOk; ++i) {
        BYTE id[4];
        PutU32(id, bProjectiles[i] ? static_cast<DWORD>(bProjectiles[i]->id) : 0);
        // The temporary key lives until WriteField returns, so its text stays valid for the call.
        rc = save->WriteField(ProjectileKey(i).text, id, sizeof id);
    }
    return rc;
}

int QPlayer::LoadFields(QSaveFile* save) {
    DWORD section = 0;
    int rc = save->NextSection(&section);
    PlayerFields fields(*this);  // a field that is missing leaves the value as it was
    const std::vector<QSaveField> table = fields.Table();
    if (rc == kSaveOk) rc = save->ReadFields(section, table.data(), table.size());
    // Up to here only the buffers have been filled, so a failed read leaves the player unchanged.
    if (rc != kSaveOk) return rc;
    fields.Store(*this);
    // When the count field is missing, this is the player's present count, put in the buffer by
    // the constructor.
    const LONG count = static_cast<LONG>(GetU32(fields.count));
    if (count < 0 || count > kMaxBoughtProjectiles) return kPlayerBadProjectile;
    nBProjectiles = 0;
    for (LONG i = 0; i < count; ++i) {
        BYTE id[4] = {};
        rc = save->ReadField(section, ProjectileKey(i).text, id, sizeof id);
        // A failure here or below leaves the named fields stored and the list holding the
        // projectiles loaded so far.
        if (rc != kSaveOk) return rc;
        QProjectileType* def = BoughtType(GetU32(id));
        if (!def) return kPlayerBadProjectile;
        bProjectiles[nBProjectiles++] = def;
    }
    return kSaveOk;
}
