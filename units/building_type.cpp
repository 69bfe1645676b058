// The building type: its record after the player-object part, its three resolved lists, the
// resources it mines and the points where its damage smoke rises.
#include <cstdio>
#include <vector>

#include "objects/archive.h"
#include "objects/mesh.h"
#include "shell/log.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/type_list.h"

namespace {

// Meshes with these flags (translucent ones and antennas) give no smoke points.
constexpr DWORD kNoSmokeMeshes = MESH_OWN_ALPHA | MESH_ANT;

}  // namespace

QBuildingType::~QBuildingType() {
    FreeLists();
}

// Runs from Init, Release and the destructor, so it can meet lists that an earlier call has
// already freed.
void QBuildingType::FreeLists() {
    FreeIdList(prodIds, nProdIds);
    FreeIdList(resProjIds, nResProjIds);
    FreeIdList(resSpellIds, nResSpellIds);
    FreeTypeList(prodList, nProdList);
    FreeTypeList(resProjList, nResProjList);
    FreeTypeList(resSpellList, nResSpellList);
}

// Resets plain values only; the lists and their counts belong to FreeLists, which Init calls next.
void QBuildingType::ClearFields() {
    bFlags = 0;
    for (int r = 0; r < 5; ++r) {
        resValues[r] = mineAmount[r] = minedRes[r] = 0;
    }
    mineTime = 0;
    gatherRange = 0;
    nMinedRes = 0;
    for (D3DVECTOR& p : smokePoints)
        p = {0, 0, 0};
}

int QBuildingType::Init() {
    if (QPlayerObj::Init() != 1) return 0;
    ClearFields();
    FreeLists();
    return 1;
}

void QBuildingType::Release() {
    char line[kResourceStringSize + 32];
    // The name is logged before the base part is released, and a null name is replaced because %s
    // needs a valid string.
    std::snprintf(line, sizeof line, "Release BUILDING : %s", name ? name : "");
    Log(line);
    FreeLists();
    QPlayerObj::Release();
}

// The order matters: the mined resources come from the amounts just read, and the smoke points
// need the meshes under root.
int QBuildingType::Load(KdfRecord& rec) {
    if (QPlayerObj::Load(rec) != 1) {
        ErrorBox("QPlayerObj Load FAILED");
        return 0;
    }
    if (ReadBuildingPart(*rec.file) != 1) return 0;
    FindMinedResources();
    DrawSmokePoints();
    return 1;
}

// The reads follow the record's layout, so none can be moved or skipped. A failure returns 0 and
// keeps what was read so far, including lists, for FreeLists to release.
int QBuildingType::ReadBuildingPart(QFile& f) {
    if (f.ReadU32(&bFlags) != 0 || f.ReadI32(&gatherRange) != 0 || f.ReadF32(&mineTime) != 0) return 0;
    for (LONG& v : resValues)
        if (f.ReadI32(&v) != 0) return 0;
    for (LONG& a : mineAmount)
        if (f.ReadI32(&a) != 0) return 0;
    if (!ReadIdList(f, &nProdIds, &prodIds)) return 0;
    // The result of resolving is not examined, here or for the other two lists; only a failed read
    // stops the load.
    if (nProdIds != 0) ResolveProdList(nProdIds, prodIds);
    if (!ReadIdList(f, &nResProjIds, &resProjIds)) return 0;
    if (nResProjIds != 0) ResolveResProjList(nResProjIds, resProjIds);
    if (!ReadIdList(f, &nResSpellIds, &resSpellIds)) return 0;
    if (nResSpellIds != 0) ResolveResSpellList(nResSpellIds, resSpellIds);
    char setName[kBuildingActionNameSize];
    for (int action = 0; action < kBuildingActions; ++action) {
        if (f.ReadString(setName, sizeof setName) != 0) return 0;
        BindActionAnim(setName, action);
    }
    return 1;
}

// Packs the indices of resources with a positive amount: amounts 0, 5, 0, 3, 0 give minedRes 1, 3
// and a count of 2. The building's mining step takes its turns through this list.
void QBuildingType::FindMinedResources() {
    nMinedRes = 0;
    for (LONG r = 0; r < 5; ++r)
        if (mineAmount[r] > 0) minedRes[nMinedRes++] = r;
}

void QBuildingType::DrawSmokePoints() {
    const QFrame* top = root.TopFrame();
    std::vector<const QMesh*> meshes;
    // A mesh without points has none to give.
    for (const QMesh* m = top ? top->pMeshes : nullptr; m; m = m->pNext)
        if (!(m->meshFlags & kNoSmokeMeshes) && m->nVerts > 0 && m->pVerts) meshes.push_back(m);
    // The smoke points then keep their earlier values, and the remainder below never divides by
    // zero.
    if (meshes.empty()) return;
    for (D3DVECTOR& p : smokePoints) {
        // Each mesh is equally likely whatever its number of points, and a point may be drawn more
        // than once. With three meshes a draw of 7 picks index 1.
        const QMesh* m = meshes[static_cast<size_t>(host::rand()) % meshes.size()];
        p = m->pVerts[static_cast<DWORD>(host::rand()) % m->nVerts];
    }
}

// Looks the ids up in the type's own archive if it has one, else in g_kdf.
int QBuildingType::ResolveProdList(LONG count, const DWORD* ids) {
    return ResolveTypeList(archive ? archive : &g_kdf, count, ids, prodList, nProdList);
}

int QBuildingType::ResolveResProjList(LONG count, const DWORD* ids) {
    return ResolveTypeList(archive ? archive : &g_kdf, count, ids, resProjList, nResProjList);
}

int QBuildingType::ResolveResSpellList(LONG count, const DWORD* ids) {
    return ResolveTypeList(archive ? archive : &g_kdf, count, ids, resSpellList, nResSpellList);
}
