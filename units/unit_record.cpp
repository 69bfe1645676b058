// The records of a unit in the level file, after the owned object's: the raw record with its
// controller's, and the named fields.
#include <cstdio>
#include <vector>

#include "levels/save_file.h"
#include "levels/unit_ai.h"
#include "objects/le_fields.h"
#include "objects/proc_man.h"
#include "objects/raw_stream.h"
#include "shell/log.h"
#include "units/building.h"
#include "units/unit.h"

namespace {

// The links of the raw record as they are stored.
struct UnitLinks {
    // Pointers mean nothing in a later run, so the raw record keeps handles, which LoadRaw looks
    // up again.
    ObjHandle site, enter, reserved, portal;
};

// One list serves both directions: SaveRaw passes a RawWriter and LoadRaw a RawReader, so the
// order written and the order read cannot drift apart. Moving, adding or removing an entry changes
// the record's layout. The chain stops at the first failure, which on loading leaves the unit
// partly filled.
template <typename IO>
bool RawFields(QUnit& u, UnitLinks& l, IO& io) {
    bool ok = io.U32(u.uFlags) && io.U32(u.u2Flags) && io.I32(u.nPathPoints) && io.I32(u.iPathPoint) &&
              io.F32(u.distTraveled) && io.F32(u.distToTravel) && io.Vec(u.vPrevPos) && io.Vec(u.vPrevDelta);
    // With ok tested first, the remaining turns do no reading or writing after a failure.
    for (D3DVECTOR& p : u.vPathPoints)
        ok = ok && io.Vec(p);
    return ok && io.I32(u.nMoveTries) && io.Vec(u.vMoveDest) && io.F32(u.moveWaitTime) &&
           io.I32(u.nMoveRecalcs) && io.I32(u.bMoveRight) && io.F32(u.arrivalRadius) && io.Vec(u.vBuild) &&
           io.F32(u.buildTime) && io.F32(u.maxBuildTime) && io.U32(u.reserved1) && io.U32(u.groupID) &&
           io.U32(u.reserved2) && io.U32(u.reserved3) && io.U32(u.fstr) && io.F32(u.steerLimit) &&
           io.Vec(u.vStartPos) && io.Handle(l.site) && io.Handle(l.enter) && io.Handle(l.reserved) &&
           io.Handle(l.portal);
}

// A building of a stored handle: only a slot of the building pool names one.
QBuilding* BuildingOf(const ObjHandle& h) {
    // The cast also gives null when the lookup finds nothing.
    return h.kind == KIND_BUILDING ? dynamic_cast<QBuilding*>(g_procMan.HandleToObject(h)) : nullptr;
}

// The named fields store a bare pool index, so the building kind is supplied here. kNoPoolIndex
// stands for no link and gives null.
QBuilding* BuildingAt(WORD index) {
    ObjHandle h;
    h.index = index;
    h.kind = KIND_BUILDING;
    return index != kNoPoolIndex ? BuildingOf(h) : nullptr;
}

// The path counts that the movement step can walk: at most 32 points, the index within them, and
// never past the last point while a path or an escape is driven.
bool PathCountsValid(LONG n, LONG i, DWORD fstr) {
    // An index equal to the count is allowed: 5 points at index 5 pass.
    if (n < 0 || n > kMaxPathPoints || i < 0 || i > n) return false;
    // Index 32 lies one past the last slot of the point array. It gets through the test above when
    // the count is 32, and is accepted only while neither flag would make the unit follow its
    // points.
    return !(i == kMaxPathPoints && (fstr & (FSTR_PATH | FSTR_ESCAPE)));
}

// The named fields' bytes, filled from the unit for writing and read into for loading.
struct UnitFields {
    // Every buffer starts with the unit's present value. On loading, a field absent from the file
    // therefore comes back unchanged through Store.
    explicit UnitFields(const QUnit& u) {
        PutU32(flags, u.uFlags);
        PutU32(count, static_cast<DWORD>(u.nPathPoints));
        PutU32(index, static_cast<DWORD>(u.iPathPoint));
        PutF32(traveled, u.distTraveled);
        PutF32(toTravel, u.distToTravel);
        PutVec(prevPos, u.vPrevPos);
        PutVec(prevDelta, u.vPrevDelta);
        for (int i = 0; i < kMaxPathPoints; ++i)
            PutVec(points + 12 * i, u.vPathPoints[i]);
        PutU32(tries, static_cast<DWORD>(u.nMoveTries));
        PutVec(dest, u.vMoveDest);
        PutU32(recalcs, static_cast<DWORD>(u.nMoveRecalcs));
        PutU32(right, static_cast<DWORD>(u.bMoveRight));
        PutF32(wait, u.moveWaitTime);
        // No value of the unit stands behind this field: it is written as no index, and the
        // loading table leaves it out.
        PutU16(ubi, kNoPoolIndex);
        // Two bytes suffice because the link is a building by type. BuildingAt puts the kind back
        // on loading.
        PutU16(site, u.pSite ? u.pSite->poolIndex : kNoPoolIndex);
        PutVec(build, u.vBuild);
        PutF32(buildTime, u.buildTime);
        PutF32(maxBuildTime, u.maxBuildTime);
        PutU32(flags2, u.u2Flags);
        PutU16(portal, u.pPortal ? u.pPortal->poolIndex : kNoPoolIndex);
        PutU32(group, u.groupID);
    }

    // The fields in their order; "pidUBI" only when writing.
    std::vector<QSaveField> Table(bool writing) {
        // The entries point into this object's buffers, so the table is usable only while the
        // object lives, and ReadFields fills the buffers through it. Each size must match its
        // buffer's declaration.
        std::vector<QSaveField> t = {{"uFlags", flags, 4},      {"nPathPoints", count, 4},
                                     {"iPathPoint", index, 4},  {"distTraveled", traveled, 4},
                                     {"distToTravel", toTravel, 4}, {"vPrevPos", prevPos, 12},
                                     {"vPrevDelta", prevDelta, 12}, {"vPathPoints", points, sizeof points},
                                     {"nMoveTries", tries, 4},  {"vMoveDest", dest, 12},
                                     {"nMoveRecalcs", recalcs, 4}, {"bMoveRight", right, 4},
                                     {"moveWaitTime", wait, 4}};
        // Appended between the two halves so that the field takes its place right before "pidBTB".
        if (writing) t.push_back({"pidUBI", ubi, 2});
        const std::vector<QSaveField> rest = {{"pidBTB", site, 2},        {"vBuild", build, 12},
                                              {"buildTime", buildTime, 4}, {"maxBuildTime", maxBuildTime, 4},
                                              {"u2Flags", flags2, 4},      {"pidPortal", portal, 2},
                                              {"groupID", group, 4}};
        t.insert(t.end(), rest.begin(), rest.end());
        return t;
    }

    // 0 with the fields stored in the unit, or the read error for path counts it cannot walk.
    int Store(QUnit& u) const {
        // Both counts are checked before the first assignment, so a refused record leaves the
        // unit's own fields as they were. fstr is not among the named fields, so the check uses
        // the value the unit already has.
        const LONG n = static_cast<LONG>(GetU32(count)), i = static_cast<LONG>(GetU32(index));
        if (!PathCountsValid(n, i, u.fstr)) return kSaveCannotRead;
        u.uFlags = GetU32(flags);
        u.nPathPoints = n;
        u.iPathPoint = i;
        u.distTraveled = GetF32(traveled);
        u.distToTravel = GetF32(toTravel);
        u.vPrevPos = GetVec(prevPos);
        u.vPrevDelta = GetVec(prevDelta);
        for (int k = 0; k < kMaxPathPoints; ++k)
            u.vPathPoints[k] = GetVec(points + 12 * k);
        u.nMoveTries = static_cast<LONG>(GetU32(tries));
        u.vMoveDest = GetVec(dest);
        u.nMoveRecalcs = static_cast<LONG>(GetU32(recalcs));
        u.bMoveRight = static_cast<LONG>(GetU32(right));
        u.moveWaitTime = GetF32(wait);
        // The index is looked up at once, so the building must already be in its pool for the link
        // to be restored.
        u.pSite = BuildingAt(GetU16(site));
        u.vBuild = GetVec(build);
        u.buildTime = GetF32(buildTime);
        u.maxBuildTime = GetF32(maxBuildTime);
        u.u2Flags = GetU32(flags2);
        u.pPortal = BuildingAt(GetU16(portal));
        u.groupID = GetU32(group);
        return kSaveOk;
    }

    // Numbers and flags take 4 bytes, vectors 12 and pool indices 2. The points take 12 * 32 = 384
    // bytes, with point 3 starting at byte 36.
    BYTE flags[4], count[4], index[4], traveled[4], toTravel[4], prevPos[12], prevDelta[12];
    BYTE points[12 * kMaxPathPoints], tries[4], dest[12], recalcs[4], right[4], wait[4], ubi[2], site[2];
    BYTE build[12], buildTime[4], maxBuildTime[4], flags2[4], portal[2], group[4];
};

}  // namespace

// Writes the base part, this unit's fields and the AI record in that order, which LoadRaw repeats.
// Gives 0 as soon as a part fails.
int QUnit::SaveRaw(host::FILE* f) {
    if (!QPlayerGameObj::SaveRaw(f)) return 0;
    RawWriter w(f);
    UnitLinks l = {QProcMan::ObjectToHandle(pSite), QProcMan::ObjectToHandle(pEnterBuilding),
                   QProcMan::ObjectToHandle(pReserved), QProcMan::ObjectToHandle(pPortal)};
    if (!RawFields(*this, l, w)) return 0;
    // A unit without an AI writes the record of a default one, so the stream has the same parts
    // either way and LoadRaw needs no marker to tell them apart.
    QUnitAI none;
    return (pAI ? *pAI : none).SaveRaw(f);
}

int QUnit::LoadRaw(host::FILE* f) {
    if (!QPlayerGameObj::LoadRaw(f)) return 0;
    RawReader r(f);
    UnitLinks l;
    if (!RawFields(*this, l, r)) return 0;
    // The fields were read straight into the unit, so the bad counts are already in place. They
    // are cleared together with fstr before failing, so that no later step walks a path outside
    // the array.
    if (!PathCountsValid(nPathPoints, iPathPoint, fstr)) {
        char line[96];
        std::snprintf(line, sizeof line, "QUnit::LoadRaw: bad path (%d points, at %d)", static_cast<int>(nPathPoints),
                      static_cast<int>(iPathPoint));
        Log(line);
        nPathPoints = iPathPoint = 0;
        fstr = 0;
        return 0;
    }
    pSite = BuildingOf(l.site);
    pEnterBuilding = BuildingOf(l.enter);
    // This link may name a game object of any kind, while the other three accept only buildings.
    pReserved = dynamic_cast<QGameObj*>(g_procMan.HandleToObject(l.reserved));
    pPortal = BuildingOf(l.portal);
    QUnitAI none;
    QUnitAI& ai = pAI ? *pAI : none;
    // The old AI state is let go before the new one is read. A unit without an AI reads the record
    // into a local one that is then dropped, which still moves the stream past it.
    ai.Release();
    if (!ai.LoadRaw(f)) return 0;
    if (!owner) instFlags |= OBJ_OCCUPANCY_MARKED;
    return 1;
}

// Each step runs only while rc is still kSaveOk, so the first error is the one returned and
// nothing is written after it. The section is begun after the base's fields, which puts the unit's
// own fields in a section behind them.
int QUnit::SaveFields(QSaveFile* save) {
    int rc = QPlayerGameObj::SaveFields(save);
    if (rc == kSaveOk) rc = save->BeginSection(1);
    UnitFields fields(*this);
    const std::vector<QSaveField> table = fields.Table(true);
    return rc == kSaveOk ? save->WriteFields(table.data(), table.size()) : rc;
}

int QUnit::LoadFields(QSaveFile* save) {
    int rc = QPlayerGameObj::LoadFields(save);
    DWORD section = 0;
    // Moves on from the base's section to the unit's. The number it gives is handed to ReadFields.
    if (rc == kSaveOk) rc = save->NextSection(&section);
    UnitFields fields(*this);  // a field that is missing leaves the value as it was
    const std::vector<QSaveField> table = fields.Table(false);
    if (rc == kSaveOk) rc = save->ReadFields(section, table.data(), table.size());
    // The unit's own fields change only here, after the whole section was read without error.
    // Until then the values sit in the buffers.
    return rc == kSaveOk ? fields.Store(*this) : rc;
}
