#include "units/player_obj.h"

#include <new>

#include "objects/archive.h"
#include "shell/log.h"
#include "units/building.h"
#include "units/unit.h"

namespace {

// A list's count is checked against the bytes left in the record before anything is allocated.
constexpr DWORD kMaxIds = 0x1FFFFFFF;

void FreeIds(DWORD*& ids, LONG& n) {
    delete[] ids;
    ids = nullptr;
    n = 0;
}

// A u32 count and that many ids into a new list; false at a short read, a count beyond the
// record or a failed allocation (what was allocated stays owned).
bool ReadIdList(QFile& f, LONG* n, DWORD** ids) {
    FreeIds(*ids, *n);
    DWORD count;
    if (f.ReadCount(&count, 4, kMaxIds) != 0) return false;
    if (count == 0) return true;
    *ids = new (std::nothrow) DWORD[count]();
    if (!*ids) return false;
    *n = static_cast<LONG>(count);
    for (DWORD i = 0; i < count; ++i)
        if (f.ReadU32(&(*ids)[i]) != 0) return false;
    return true;
}

bool ReadPair(QFile& f, LONG (&pair)[2]) {
    return f.ReadI32(&pair[0]) == 0 && f.ReadI32(&pair[1]) == 0;
}

// The ids resolved into a new list of types of T's kind through the archive. The old list goes
// first; on a failure the list keeps what was resolved and its count stays 0.
template <typename T>
int Resolve(QKdfArchive* archive, LONG count, const DWORD* ids, T**& list, LONG& n) {
    delete[] list;
    list = nullptr;
    n = 0;
    if (count < 0 || (count > 0 && !ids)) count = 0;
    list = new (std::nothrow) T*[count > 0 ? count : 1]();
    if (!list) return 0;
    for (LONG i = 0; i < count; ++i) {
        const KdfRecord r = archive->LoadRecord(static_cast<LONG>(ids[i]), 1, static_cast<LONG>(T::kKind));
        T* type = r.ok == 1 ? dynamic_cast<T*>(r.object) : nullptr;
        if (!type) return 0;
        list[i] = type;
    }
    n = count;
    return 1;
}

}  // namespace

void QPlayerObj::FreeLists() {
    for (int d = 0; d < kDockCount; ++d)
        FreeIds(dockIds[d], dockCount[d]);
    FreeIds(listA, nListA);
    FreeIds(buildIds, nBuildIds);
    FreeIds(cloneIds, nCloneIds);
    FreeIds(listD, nListD);
    delete[] cloneList;
    cloneList = nullptr;
    nCloneList = 0;
    delete[] buildList;
    buildList = nullptr;
    nBuildList = 0;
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
    if (f.ReadU32(&poFlags) != 0 || !ReadPair(f, attackDamage) || !ReadPair(f, attackRange) ||
        !ReadPair(f, attackVar))
        return 0;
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
    return Resolve(archive ? archive : &g_kdf, count, ids, cloneList, nCloneList);
}

int QPlayerObj::ResolveBuildList(LONG count, const DWORD* ids) {
    return Resolve(archive ? archive : &g_kdf, count, ids, buildList, nBuildList);
}
