// The records of a building in the level file, after the owned object's: the raw record with its
// controller's, and the named fields.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "levels/building_ai.h"
#include "levels/save_file.h"
#include "objects/le_fields.h"
#include "objects/proc_man.h"
#include "objects/raw_stream.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/log.h"
#include "units/building.h"
#include "units/occupancy.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "world/emitter.h"

namespace {

// The links of the raw record as they are stored.
struct BuildingLinks {
    // Links travel as handles and are kept apart from the building, so LoadRaw can read them all
    // before it replaces a pointer.
    ObjHandle clone, constructor, sources[5], passengers[kMaxPassengers], link, linkedFrom;
};

// The fields from bFlags to the source handles, in record order.
template <typename IO>
bool RawFields(QBuilding& b, BuildingLinks& l, IO& io) {
    // One chain serves both directions, so the order here is the stored layout and a change to it
    // alters saving and loading alike. Note that armAcc comes before hpAcc. The chain stops at the
    // first failure, which on loading leaves the earlier fields already overwritten.
    bool ok = io.U32(b.bFlags) && io.F32(b.cloneTime) && io.F32(b.maxCloneTime) && io.F32(b.blinkTime) &&
              io.I32(b.bBlinkOn) && io.I32(b.nSlaves) && io.F32(b.prodTime) && io.F32(b.maxProdTime) &&
              ArrayIO(io, b.res) && ArrayIO(io, b.nProdProjSlaves) && ArrayIO(io, b.nResProjSlaves) &&
              ArrayIO(io, b.nResSpellSlaves) && ArrayIO(io, b.nProdProjSlavesAcc) && ArrayIO(io, b.nResProjSlavesAcc) &&
              ArrayIO(io, b.nResSpellSlavesAcc) && io.I32(b.nSlavesWorking) && io.F32(b.workTime) &&
              io.I32(b.nWorkUnits) && io.F32(b.armAcc) && io.F32(b.hpAcc) && ArrayIO(io, b.resTravelTime) &&
              io.I32(b.iMinedRes) && io.F32(b.repairTime) && io.U32(b.spare) && io.Handle(l.clone) &&
              io.Handle(l.constructor);
    // Once ok is false the remaining handles are neither read nor written.
    for (ObjHandle& h : l.sources)
        ok = ok && io.Handle(h);
    return ok;
}

QUnit* UnitOf(const ObjHandle& h) {
    // The kind is compared before the lookup, and the cast then checks the object itself, so a
    // handle to another sort of object becomes null instead of a mistyped pointer.
    return h.kind == KIND_UNIT ? dynamic_cast<QUnit*>(g_procMan.HandleToObject(h)) : nullptr;
}

QStatic* StaticOf(const ObjHandle& h) {
    return h.kind == KIND_STATIC ? dynamic_cast<QStatic*>(g_procMan.HandleToObject(h)) : nullptr;
}

// The named fields keep only a pool index, so the kind is supplied here. kNoPoolIndex yields null
// without a lookup, which mirrors how the BuildingFields constructor writes a null pointer.
QUnit* UnitAt(WORD index) {
    ObjHandle h;
    h.index = index;
    h.kind = KIND_UNIT;
    return index != kNoPoolIndex ? UnitOf(h) : nullptr;
}

void LogBadRecord(const char* what, LONG value) {
    char line[96];
    std::snprintf(line, sizeof line, "QBuilding::LoadRaw: bad %s (%d)", what, static_cast<int>(value));
    Log(line);
}

bool LocalCommandCentre(const QBuilding& b) {
    const QBuildingType* t = b.BuildingType();
    return t && (t->bFlags & BF_COMMAND_CENTRE) && b.iPlayer == g_sysInfo.localPlayer;
}

template <size_t N, typename T>
void PutLongs(BYTE (&out)[N], const T* values, size_t n) {
    // Value i takes the four bytes from 4 * i, so n values need an array of at least 4 * n bytes:
    // the five resources fill the 20 bytes of res.
    for (size_t i = 0; i < n; ++i)
        PutU32(out + 4 * i, static_cast<DWORD>(values[i]));
}

template <size_t N, typename T>
void GetLongs(const BYTE (&in)[N], T* values, size_t n) {
    for (size_t i = 0; i < n; ++i)
        values[i] = static_cast<T>(GetU32(in + 4 * i));
}

// The named fields' bytes, filled from the building for writing and read into for loading.
struct BuildingFields {
    // Every buffer is filled even when the object is built for loading, because Store later copies
    // all of them back, including those the file did not supply.
    explicit BuildingFields(const QBuilding& b) {
        PutU32(flags, b.bFlags);
        PutF32(clone, b.cloneTime);
        PutF32(maxClone, b.maxCloneTime);
        PutF32(blink, b.blinkTime);
        PutU32(blinkOn, static_cast<DWORD>(b.bBlinkOn));
        PutU32(slaves, static_cast<DWORD>(b.nSlaves));
        PutF32(prod, b.prodTime);
        PutF32(maxProd, b.maxProdTime);
        PutLongs(res, b.res, 5);
        // The slave counts take one byte per entry, while their accumulators below take four.
        std::copy(b.nProdProjSlaves, b.nProdProjSlaves + kSlaveTable, prodSlaves);
        std::copy(b.nResProjSlaves, b.nResProjSlaves + kSlaveTable, resProjSlaves);
        std::copy(b.nResSpellSlaves, b.nResSpellSlaves + kSlaveTable, resSpellSlaves);
        PutLongs(prodAcc, b.nProdProjSlavesAcc, kSlaveTable);
        PutLongs(resProjAcc, b.nResProjSlavesAcc, kSlaveTable);
        PutLongs(resSpellAcc, b.nResSpellSlavesAcc, kSlaveTable);
        PutU32(working, static_cast<DWORD>(b.nSlavesWorking));
        PutF32(work, b.workTime);
        PutU32(units, static_cast<DWORD>(b.nWorkUnits));
        PutF32(hp, b.hpAcc);
        PutF32(arm, b.armAcc);
        PutU16(utc, b.pUnitToClone ? b.pUnitToClone->poolIndex : kNoPoolIndex);
        PutU16(constructor, b.pConstructor ? b.pConstructor->poolIndex : kNoPoolIndex);
    }

    // The entries point into this object's own buffers, so it must outlive the table and stay
    // where it is. Resource sources, passengers and emitter links have no entry, so loading named
    // fields leaves those members alone.
    std::vector<QSaveField> Table() {
        return {{"bFlags", flags, 4},
                {"cloneTime", clone, 4},
                {"maxCloneTime", maxClone, 4},
                {"blinkTime", blink, 4},
                {"bBlinkOn", blinkOn, 4},
                {"nSlaves", slaves, 4},
                {"prodTime", prod, 4},
                {"maxProdTime", maxProd, 4},
                {"res", res, sizeof res},
                {"nProdProjSlaves", prodSlaves, sizeof prodSlaves},
                {"nResProjSlaves", resProjSlaves, sizeof resProjSlaves},
                {"nResSpellSlaves", resSpellSlaves, sizeof resSpellSlaves},
                {"nProdProjSlavesAcc", prodAcc, sizeof prodAcc},
                {"nResProjSlavesAcc", resProjAcc, sizeof resProjAcc},
                {"nResSpellSlavesAcc", resSpellAcc, sizeof resSpellAcc},
                {"nSlavesWorking", working, 4},
                {"workTime", work, 4},
                {"nWorkUnits", units, 4},
                {"hpAcc", hp, 4},
                {"armAcc", arm, 4},
                {"pidUTC", utc, 2},
                {"pidConstructor", constructor, 2}};
    }

    void Store(QBuilding& b) const {
        b.bFlags = GetU32(flags);
        b.cloneTime = GetF32(clone);
        b.maxCloneTime = GetF32(maxClone);
        b.blinkTime = GetF32(blink);
        b.bBlinkOn = static_cast<LONG>(GetU32(blinkOn));
        b.nSlaves = static_cast<LONG>(GetU32(slaves));
        b.prodTime = GetF32(prod);
        b.maxProdTime = GetF32(maxProd);
        GetLongs(res, b.res, 5);
        std::copy(prodSlaves, prodSlaves + kSlaveTable, b.nProdProjSlaves);
        std::copy(resProjSlaves, resProjSlaves + kSlaveTable, b.nResProjSlaves);
        std::copy(resSpellSlaves, resSpellSlaves + kSlaveTable, b.nResSpellSlaves);
        GetLongs(prodAcc, b.nProdProjSlavesAcc, kSlaveTable);
        GetLongs(resProjAcc, b.nResProjSlavesAcc, kSlaveTable);
        GetLongs(resSpellAcc, b.nResSpellSlavesAcc, kSlaveTable);
        b.nSlavesWorking = static_cast<LONG>(GetU32(working));
        b.workTime = GetF32(work);
        b.nWorkUnits = static_cast<LONG>(GetU32(units));
        b.hpAcc = GetF32(hp);
        b.armAcc = GetF32(arm);
        // The index is turned into a pointer at this moment, through whatever g_procMan holds
        // under it now.
        b.pUnitToClone = UnitAt(GetU16(utc));
        b.pConstructor = UnitAt(GetU16(constructor));
    }

    // The widths here must agree with the sizes given in Table and with the Put and Get calls used
    // on each buffer.
    BYTE flags[4], clone[4], maxClone[4], blink[4], blinkOn[4], slaves[4], prod[4], maxProd[4], res[20];
    BYTE prodSlaves[kSlaveTable], resProjSlaves[kSlaveTable], resSpellSlaves[kSlaveTable];
    BYTE prodAcc[4 * kSlaveTable], resProjAcc[4 * kSlaveTable], resSpellAcc[4 * kSlaveTable];
    BYTE working[4], work[4], units[4], hp[4], arm[4], utc[2], constructor[2];
};

}  // namespace

// Writes the base part, the fields with their handles, the passenger count and handles, the link
// pair and the controller, in the order LoadRaw reads them. A failure returns 0 and leaves what
// was already written in the file.
int QBuilding::SaveRaw(host::FILE* f) {
    if (!QPlayerGameObj::SaveRaw(f)) return 0;
    RawWriter w(f);
    BuildingLinks l;
    l.clone = QProcMan::ObjectToHandle(pUnitToClone);
    l.constructor = QProcMan::ObjectToHandle(pConstructor);
    for (int r = 0; r < 5; ++r)
        l.sources[r] = QProcMan::ObjectToHandle(pResSource[r]);
    if (!RawFields(*this, l, w)) return 0;
    // The count is clamped to what LoadRaw accepts: -3 is stored as 0, and anything above
    // kMaxPassengers as kMaxPassengers. The loop below uses the same clamped value, so count and
    // handles agree.
    const LONG n = nPassengers < 0 ? 0 : nPassengers > kMaxPassengers ? kMaxPassengers : nPassengers;
    LONG stored = n;
    if (!w.I32(stored)) return 0;
    for (LONG i = 0; i < n; ++i) {
        ObjHandle h = QProcMan::ObjectToHandle(pPassengers[i]);
        if (!w.Handle(h)) return 0;
    }
    l.link = QProcMan::ObjectToHandle(pLink);
    l.linkedFrom = QProcMan::ObjectToHandle(pLinkedFrom);
    if (!w.Handle(l.link) || !w.Handle(l.linkedFrom)) return 0;
    // A building without a controller writes a default one, so the record has a controller part
    // either way.
    QBuildingAI none;
    return (pAI ? *pAI : none).SaveRaw(f);
}

// Returns 0 at the first part that fails. Plain fields may have changed by then, but this
// function's own links are replaced only after all handles have been read.
int QBuilding::LoadRaw(host::FILE* f) {
    // A building whose square was marked gives it back before the record moves it.
    if ((instFlags & OBJ_OCCUPANCY_MARKED) && def) {
        UnmarkOccupancy(vPos.x, vPos.y, vPos.z, def->occupancyRadius);
        instFlags &= ~OBJ_OCCUPANCY_MARKED;
    }
    if (!QPlayerGameObj::LoadRaw(f)) return 0;
    RawReader r(f);
    BuildingLinks l;
    if (!RawFields(*this, l, r)) return 0;
    if (iMinedRes < 0 || iMinedRes > 4) {
        LogBadRecord("mined resource", iMinedRes);
        // The rejected value is not left in the building, although the load still fails.
        iMinedRes = 0;
        return 0;
    }
    LONG n;
    if (!r.I32(n)) return 0;
    // The count must be checked before the loop, since it bounds the writes into the
    // kMaxPassengers slots of l.passengers.
    if (n < 0 || n > kMaxPassengers) {
        LogBadRecord("passenger count", n);
        return 0;
    }
    for (LONG i = 0; i < n; ++i)
        if (!r.Handle(l.passengers[i])) return 0;
    // These two handles are not resolved, but they must be read so that the stream stands at the
    // controller's record.
    if (!r.Handle(l.link) || !r.Handle(l.linkedFrom)) return 0;
    pUnitToClone = UnitOf(l.clone);
    pConstructor = UnitOf(l.constructor);
    for (int k = 0; k < 5; ++k)
        pResSource[k] = StaticOf(l.sources[k]);
    nPassengers = n;
    // All slots are rewritten, so none beyond n keeps an old passenger. A handle that does not
    // resolve to a unit gives null while nPassengers keeps the stored count, so slots below the
    // count can be null.
    for (LONG i = 0; i < kMaxPassengers; ++i)
        pPassengers[i] = i < n ? UnitOf(l.passengers[i]) : nullptr;
    // Emitters are not part of the level file.
    pLink = nullptr;
    pLinkedFrom = nullptr;
    QBuildingAI none;
    // Without a controller the record is read into a temporary one and dropped.
    QBuildingAI& ai = pAI ? *pAI : none;
    ai.Release();
    if (!ai.LoadRaw(f)) return 0;
    // Only a building without an owner is set on the ground and marked. The mark follows the drop
    // so that it uses the final position, and its arguments match those of the unmarking above,
    // which depends on them to give back the same square.
    if (!owner && def) {
        DropToTerrain(1);
        instFlags |= OBJ_OCCUPANCY_MARKED;
        MarkOccupancy(vPos.x, vPos.y, vPos.z, def->occupancyRadius);
    }
    // Loading the local player's command centre switches the flag on; no other outcome here
    // switches it off.
    if (LocalCommandCentre(*this)) g_bTestMode = 1;
    return 1;
}

int QBuilding::SaveFields(QSaveFile* save) {
    int rc = QPlayerGameObj::SaveFields(save);
    if (rc == kSaveOk) rc = save->BeginSection(1);
    BuildingFields fields(*this);
    const std::vector<QSaveField> table = fields.Table();
    return rc == kSaveOk ? save->WriteFields(table.data(), table.size()) : rc;
}

// The base part must be read first, as its section precedes this one.
int QBuilding::LoadFields(QSaveFile* save) {
    int rc = QPlayerGameObj::LoadFields(save);
    DWORD section = 0;
    if (rc == kSaveOk) rc = save->NextSection(&section);
    BuildingFields fields(*this);  // a field that is missing leaves the value as it was
    const std::vector<QSaveField> table = fields.Table();
    if (rc == kSaveOk) rc = save->ReadFields(section, table.data(), table.size());
    // Returning before Store keeps a failed read from reaching the members that Store sets.
    if (rc != kSaveOk) return rc;
    fields.Store(*this);
    return kSaveOk;
}
