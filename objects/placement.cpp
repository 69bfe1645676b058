// Placement of game objects: the position, the axes, the world matrix, the centre and the entry
// in the cell grid kept in step; standing on the terrain, turning and moving along the axes.
//
// The world matrix's rows are right, up and forward, its last row the position: row 2 is vF,
// row 1 is vU made perpendicular to vF and normalised, row 0 is row 1 x row 2. vR and vU keep
// the values they were given or turned to.
#include "objects/game_obj.h"
#include "objects/mesh.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "units/unit.h"
#include "world/terrain.h"

namespace {

// The mesh flags of liquid ground.
constexpr DWORD kLiquidMeshes = MESH_WATER | MESH_RIVERBOTTOM | MESH_LAVA;

D3DVECTOR Scaled(const D3DVECTOR& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}

}  // namespace

void QGameObj::RebuildCentre() {
    const float h = def ? def->centreHeight : 0.0f;
    vCentre = {mWorld._41 + mWorld._21 * h, mWorld._42 + mWorld._22 * h, mWorld._43 + mWorld._23 * h};
}

void QGameObj::SetPosition(const D3DVECTOR& pos, int updateGrid) {
    bMatrixDirty = 1;
    if (updateGrid == 1 && bInGrid) g_procMan.RemoveFromGrid(this);
    vPos = pos;
    if (Kind() == KIND_BUILDING) vPos.y += 0.25f;
    mWorld._41 = vPos.x;
    mWorld._42 = vPos.y;
    mWorld._43 = vPos.z;
    RebuildCentre();
    if (updateGrid == 1) g_procMan.AddToGrid(this);
}

namespace {

// The rotation rows from an up vector and vF: u = up made perpendicular to forward (normalised
// when not zero), right = u x forward.
void SetRows(D3DMATRIX* m, const D3DVECTOR& up, const D3DVECTOR& forward) {
    D3DVECTOR along = Scaled(forward, VecDot(&up, &forward)), u, r;
    VecSub(&u, &up, &along);
    VecNormalize(&u);
    VecCross(&r, &u, &forward);
    m->_11 = r.x, m->_12 = r.y, m->_13 = r.z;
    m->_21 = u.x, m->_22 = u.y, m->_23 = u.z;
    m->_31 = forward.x, m->_32 = forward.y, m->_33 = forward.z;
}

}  // namespace

void QGameObj::FinishTurn() {
    SetRows(&mWorld, vU, vF);
    RebuildCentre();
    bMatrixDirty = 1;
}

void QGameObj::SetBasis(const D3DVECTOR& forward, const D3DVECTOR& up) {
    vU = up;
    vF = forward;
    VecCross(&vR, &vU, &vF);
    FinishTurn();
}

float QGameObj::DropToTerrain(int updateGrid) {
    float height;
    MapDefEntry hit;
    if (!g_pTerrain || g_pTerrain->GetHeight(vPos, &height, &hit, 0, nullptr) != 1) return 0.0f;
    const bool flying = oFlags & OF_FLYING;
    vPos.y = height;
    if (flying) vPos.y += def->flyHeight;
    if (Kind() == KIND_UNIT) {
        instFlags |= OBJ_OCCUPANCY_MARKED;
        const QUnit* unit = dynamic_cast<const QUnit*>(this);
        if (unit && unit->UnitType() && (unit->UnitType()->uFlagsTemplate & UF_SUBMERGED)) vPos.y -= def->flyHeight;
    }
    oFlags &= ~OF_IN_LIQUID;
    const QMesh* mesh = hit.mesh < g_pTerrain->meshCount ? g_pTerrain->meshes[hit.mesh] : nullptr;
    if (!flying && mesh && (mesh->meshFlags & kLiquidMeshes)) {
        // A swimmer follows the surface with its height only; unit movement places it itself.
        if (oFlags & OF_SWIMMER) return 0.0f;
        oFlags |= OF_IN_LIQUID;
    }
    SetPosition(vPos, updateGrid);
    return 0.0f;
}

void QGameObj::MoveForward(float dist, int snap) {
    bMatrixDirty = 1;
    if (snap == 1) {
        DropToTerrain(1);
    } else {
        vPos = {vPos.x + dist * vF.x, vPos.y + dist * vF.y, vPos.z + dist * vF.z};
        mWorld._41 = vPos.x;
        mWorld._42 = vPos.y;
        mWorld._43 = vPos.z;
    }
    RebuildCentre();
}

void QGameObj::Yaw(float angle) {
    D3DVECTOR axis = vU;
    VecRotateAxis(&vF, &axis, angle);
    VecCross(&vR, &vU, &vF);
    FinishTurn();
}

void QGameObj::Pitch(float angle) {
    D3DVECTOR axis = vR;
    VecRotateAxis(&vF, &axis, angle);
    VecCross(&vU, &vF, &vR);
    FinishTurn();
}

void QGameObj::Roll(float angle) {
    D3DVECTOR axis = vF;
    VecRotateAxis(&vR, &axis, angle);
    VecCross(&vU, &vF, &vR);
    FinishTurn();
}

void QGameObj::FaceObject(QGameObj* other) {
    if (other == this) return;
    D3DVECTOR d = {other->vPos.x - vPos.x,
                   (other->vPos.y + other->def->centreHeight) - (vPos.y + def->centreHeight),
                   other->vPos.z - vPos.z};
    const D3DVECTOR up = {0, 1, 0};
    if (!(oFlags & OF_FLYING)) {
        d.y = 0;
        VecNormalize(&d);
        SetBasis(d, up);
        return;
    }
    vF = d;
    VecNormalize(&vF);
    VecCross(&vU, &vF, &vR);
    if (vU.y < 0) {
        vR = Scaled(vR, -1.0f);
        VecCross(&vU, &vF, &vR);
    }
    D3DVECTOR forward = vF, newUp = vU;
    SetBasis(forward, newUp);
}

void QGameObj::LevelForward() {
    vF.y = 0;
    VecNormalize(&vF);
    D3DVECTOR forward = vF;
    SetBasis(forward, {0, 1, 0});
}

void QGameObj::GetMatrixPosition(D3DVECTOR* out) const {
    *out = {mWorld._41, mWorld._42, mWorld._43};
}

void SetShadeFromTerrain(const MapDefEntry& tri, QGameObj* obj) {
    const QTerrain* t = g_pTerrain;
    if (!t || !obj || tri.mesh >= t->meshCount) return;
    const QMesh* mesh = t->meshes[tri.mesh];
    const TerrainVertexList& lit = t->baseVerts[tri.mesh];
    if (!mesh || !lit.verts || !mesh->pFaces || tri.tri >= mesh->nFaces) return;
    DWORD sum[3] = {};
    for (int i = 0; i < 3; ++i) {
        WORD v = mesh->pFaces[tri.tri * 3 + i];
        if (v >= lit.count) return;  // a triangle the vertices do not cover
        const D3DCOLOR c = lit.verts[v].diffuse;
        sum[0] += (c >> 16) & 0xFF;
        sum[1] += (c >> 8) & 0xFF;
        sum[2] += c & 0xFF;
    }
    obj->shade = 0xFF000000u | ((sum[0] / 3) << 16) | ((sum[1] / 3) << 8) | (sum[2] / 3);
}

float RandomHeading() {
    return static_cast<float>((host::rand() & 0xFFFF) % 360) * 3.1415927f * 0.0055555557f;
}
