/*
 * Fills, clears and frees the definition part that unit and building types share. Load reads the
 * values, docks and id lists in record order, then turns the clone and build ids into lists of
 * types. Init, Release and the destructor free the lists through one helper, while the dock kinds
 * stay as they were.
 */
#include "units/player_obj.h"

#include "objects/archive.h"
#include "shell/log.h"
#include "units/building.h"
#include "units/type_list.h"
#include "units/unit.h"

namespace {

bool ReadPair(QFile& f, LONG (&pair)[2]) {
    return f.ReadI32(&pair[0]) == 0 && f.ReadI32(&pair[1]) == 0;
}

}  // namespace

void QPlayerObj::FreeLists() {
    for (int d = 0; d < kDockCount; ++d)
        FreeIdList(dockIds[d], dockCount[d]);
    FreeIdList(listA, nListA);
    FreeIdList(buildIds, nBuildIds);
    FreeIdList(cloneIds, nCloneIds);
    FreeIdList(listD, nListD);
    FreeTypeList(cloneList, nCloneList);
    FreeTypeList(buildList, nBuildList);
}

int QPlayerObj::Init() {
    if (Q3DObject::Init() != 1) return 0;
    poFlags = 0;
    for (int i = 0; i < 2; ++i)
        attackDamage[i] = attackRange[i] = attackVar[i] = 0;
    FreeLists();
    return 1;
}

void QPlayerObj::Release() {
    poFlags = 0;
    for (int i = 0; i < 2; ++i)
        attackDamage[i] = attackRange[i] = attackVar[i] = 0;
    FreeLists();
    Q3DObject::Release();
}

QPlayerObj::~QPlayerObj() {
    FreeLists();
}

int QPlayerObj::Load(KdfRecord& rec) {
    if (Q3DObject::Load(rec) != 1) {
        ErrorBox("Q3DObject Load FAILED");
        return 0;
    }
    QFile& f = *rec.file;
    // The reads run left to right in the record's order and stop at the first failure, leaving the
    // fields already read changed.
    if (f.ReadU32(&poFlags) != 0 || !ReadPair(f, attackDamage) || !ReadPair(f, attackRange) ||
        !ReadPair(f, attackVar))
        return 0;
    // An empty dock takes 5 bytes, so an empty part is 28 + 4 x 5 + 4 x 4 = 64 bytes.
    for (int d = 0; d < kDockCount; ++d)
        if (f.ReadU8(&dockKind[d]) != 0 || !ReadIdList(f, &dockCount[d], &dockIds[d])) return 0;
    if (!ReadIdList(f, &nListA, &listA) || !ReadIdList(f, &nBuildIds, &buildIds) ||
        !ReadIdList(f, &nCloneIds, &cloneIds) || !ReadIdList(f, &nListD, &listD))
        return 0;
    ResolveCloneList(nCloneIds, cloneIds);
    ResolveBuildList(nBuildIds, buildIds);
    return 1;
}

int QPlayerObj::ResolveCloneList(LONG count, const DWORD* ids) {
    // A type without its own archive resolves its ids through g_kdf.
    return ResolveTypeList(archive ? archive : &g_kdf, count, ids, cloneList, nCloneList);
}

int QPlayerObj::ResolveBuildList(LONG count, const DWORD* ids) {
    return ResolveTypeList(archive ? archive : &g_kdf, count, ids, buildList, nBuildList);
}
