// The terrain view's life and its work between the draws: the liquid animation, the fog of war,
// the rebuild of the batches, the ground point under a screen point, and the ground circle.
#include "world/terrain_view.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "objects/float_int.h"
#include "objects/frame.h"
#include "objects/mesh.h"
#include "objects/vec_math.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "ui/vision_map.h"
#include "world/draw3d.h"
#include "world/terrain.h"

QTerrainView g_terrainView;
int g_nTerrainBatches;

namespace {

// A plain function, since the release hook has no view to call a method on.
void ForgetTerrain(const QTerrain* t) {
    g_terrainView.Unbind(t);
}

// The view forgets a terrain that goes away.
const bool g_forgets = (g_onTerrainReleased = ForgetTerrain, true);

}  // namespace

namespace {

constexpr float kTwoPi = 6.283185f;
// A squared distance, about 17,320 units. It doubles as the mark for "nothing hit", so a hit at or
// beyond it does not count.
constexpr float kBestStart = 3e8f;

// The rebuild's work lists.
D3DVECTOR g_centres[kBatchTriangles];
// These lists run parallel to g_centres: entry k of each describes the same candidate triangle.
// One set serves the meshes in turn, each overwriting the last.
float g_radii[kBatchTriangles];
WORD g_ids[kBatchTriangles];
DWORD g_results[kBatchTriangles];

// Cells are stored row by row along z: x 12.7, z 2.1 gives 2 * kTerrainCells + 12. Clamping gives
// vertices beyond the edge the nearest border cell, so the index stays inside the maps.
int CellIndex(float x, float z) {
    const int cx = std::clamp(TruncToInt(x), 0, kTerrainCells - 1);
    const int cz = std::clamp(TruncToInt(z), 0, kTerrainCells - 1);
    return cz * kTerrainCells + cx;
}

// A missing map reads as not set, so without both maps the ground is treated as unexplored.
bool MapSet(const BYTE* map, int cell) {
    return map && map[cell];
}

}  // namespace

QTerrainView::~QTerrainView() {
    delete[] batches;
    // A terrain released after the global view is gone must not call into it.
    if (this == &g_terrainView) g_onTerrainReleased = nullptr;
}

int QTerrainView::Init(QTerrain* t) {
    Create(t);
    terrain = t;
    liquidPhase = 0;
    delete[] batches;
    // The new store is unfilled, so the count drops to 0 before a draw or pick could loop over it.
    // One batch takes about 40 KB, the whole store about 640 KB.
    g_nTerrainBatches = 0;
    batches = new (std::nothrow) TerrainBatch[kTerrainBatches];
    if (!batches) return 0;
    BuildHeightCache(t);
    if (t) t->BakeVertexColours();
    return 1;
}

void QTerrainView::Unbind(const QTerrain* released) {
    // Releasing an old terrain after a new one has been bound must not unbind the new one.
    if (terrain != released) return;
    terrain = nullptr;
    definition = nullptr;
    // The batches point to the terrain's meshes and vertex lists, which are about to go; a count
    // of 0 keeps the loops off them.
    g_nTerrainBatches = 0;
}

void QTerrainView::Update() {
    if (!terrain) return;
    // The phase grows by a quarter of pi per unit of g_frameTime, so a full turn takes 8 units.
    liquidPhase += g_frameTime * 0.7853981f;
    if (liquidPhase >= kTwoPi) liquidPhase = 0.0f;
    const bool fogOfWar = g_bVisionRefresh && !g_bTitleMode;
    const bool animate = g_sysInfo.settings.AnimateLiquids != 0;
    const float s = std::sin(liquidPhase), c = std::cos(liquidPhase);
    for (LONG i = 0; i < terrain->meshCount; ++i) {
        if (fogOfWar && !(terrain->meshes[i]->meshFlags & (MESH_SKY | MESH_MOON))) Recolour(i);
        if (animate) Animate(i, s, c);
    }
    // Cleared only after the loop, so that one refresh reaches each mesh. The title mode uses up
    // the request without recolouring.
    g_bVisionRefresh = 0;
    // Batches refer to the drawn vertices by pointer, so new colours and texture coordinates show
    // without a rebuild; only a camera change needs one.
    if (g_bViewChanged) Rebuild();
}

// Colours are worked out from the baked ones each time, so dimming does not add up. A cell in
// sight gets the baked colour; an explored one gets flat grey with the baked alpha, 0x80FFCC00
// becoming 0x80606060; the rest get 0. A fog layer has no explored state and drops straight to 0.
void QTerrainView::Recolour(LONG i) {
    TerrainVertexList& draw = terrain->drawVerts[i];
    const TerrainVertexList& base = terrain->baseVerts[i];
    const bool fogLayer = terrain->meshes[i]->meshFlags & MESH_FOGLAYER;
    for (DWORD j = 0; draw.verts && base.verts && j < draw.count; ++j) {
        const D3DCOLOR lit = base.verts[j].diffuse;
        const int cell = CellIndex(draw.verts[j].pos.x, draw.verts[j].pos.z);
        if (MapSet(g_visionMap, cell))
            draw.verts[j].diffuse = lit;
        else if (MapSet(g_exploredMap, cell) && !fogLayer)
            draw.verts[j].diffuse = (lit & 0xFF000000u) | 0x606060u;
        else
            draw.verts[j].diffuse = 0;
    }
}

void QTerrainView::Animate(LONG i, float s, float c) {
    const DWORD flags = terrain->meshes[i]->meshFlags;
    TerrainVertexList& list = terrain->drawVerts[i];
    if (flags & MESH_SKY) {
        // Only the second texture set moves on the sky, and it is not drawn without
        // multitexturing.
        if (!g_sysInfo.MultiTex) return;
        for (DWORD j = 0; list.verts && j < list.count; ++j) {
            TerrainVertex& v = list.verts[j];
            // The factor is 1 / (2 pi), so one turn of the phase shifts the texture by exactly one
            // repeat and the restart at 0 does not show.
            v.tv2 = v.pos.x * 0.00005f + liquidPhase * 0.15915495f;
            v.tu2 = v.pos.z * 0.00005f;
        }
        return;
    }
    if (!(flags & (MESH_LAVA | MESH_WATER))) return;
    // Vertices take one of four circling offsets by their number modulo 4, so neighbours drift
    // apart and the surface seems to ripple. At phase 0 the offsets are (0, 1), (0, -1), (0, -1)
    // and (0, 1).
    const float turn[4][2] = {{s, c}, {-s, -c}, {s, -c}, {-s, c}};
    for (DWORD j = 0; list.verts && j < list.count; ++j) {
        TerrainVertex& v = list.verts[j];
        const float a = turn[j % 4][0], b = turn[j % 4][1];
        // The texture repeats every 16 units, so an offset of 1 shifts it by a sixteenth: x 32
        // with offset 0 gives 2.0.
        v.tv = (a + v.pos.x) * 0.0625f;
        v.tu = (b + v.pos.z) * 0.0625f;
        if (flags & MESH_LAVA) continue;
        // Water's second layer is stretched to 32 units per repeat and moves against the first;
        // lava has just the one layer.
        v.tv2 = (0.5f * v.pos.x - a) * 0.0625f;
        v.tu2 = (0.5f * v.pos.z - b) * 0.0625f;
    }
}

namespace {

// A mesh the batches take: not the sky or a moon, with its triangles' centres and normals, and
// its box around the camera or ahead of it.
bool MeshInView(const QMesh* m, const D3DVECTOR& eye, const D3DVECTOR& forward) {
    if ((m->meshFlags & (MESH_SKY | MESH_MOON)) || !m->pFaceCentres || !m->pFaceNormals) return false;
    const float bx = m->vBoxCentre.x - eye.x, bz = m->vBoxCentre.z - eye.z;
    // Measured in the ground plane only. A mesh is dropped when the camera is outside its radius
    // and its centre lies behind: with a squared radius of 400, a centre 10 units behind (100) is
    // still kept.
    return !(bx * bx + bz * bz > m->boxRadiusSq && bx * forward.x + bz * forward.z < 0.0f);
}

// A triangle within the terrain distance that faces the camera.
bool TriangleInReach(const QMesh* m, DWORD t, const D3DVECTOR& eye) {
    const D3DVECTOR& c = m->pFaceCentres[t];
    const D3DVECTOR d = {c.x - eye.x, c.y - eye.y, c.z - eye.z};
    // The stored normals point away from the visible side, so a triangle faces the camera when its
    // normal does not oppose the line from the eye.
    return !(VecLengthSq(&d) > g_terrainDistSq || VecDot(&d, &m->pFaceNormals[t]) < 0.0f);
}

}  // namespace

DWORD QTerrainView::TrianglesInReach(LONG mesh) const {
    const QMesh* m = terrain && mesh >= 0 && mesh < terrain->meshCount ? terrain->meshes[mesh] : nullptr;
    if (!m || !MeshInView(m, g_cam.vPosition, g_cam.vDir)) return 0;
    DWORD n = 0;
    for (DWORD t = 0; t < m->nFaces; ++t)
        if (TriangleInReach(m, t, g_cam.vPosition)) ++n;
    return n;
}

void QTerrainView::Rebuild() {
    // Zeroed first, so an early return leaves no batch from the old camera.
    g_nTerrainBatches = 0;
    if (!batches || !g_pD3DDevice) return;
    const D3DVECTOR& eye = g_cam.vPosition;
    const D3DVECTOR& forward = g_cam.vDir;
    for (LONG i = 0; i < terrain->meshCount; ++i) {
        QMesh* m = terrain->meshes[i];
        if (!MeshInView(m, eye, forward)) continue;
        DWORD n = 0;
        // The limit matches the work lists and the batch arrays; it counts collected triangles,
        // not those passed over.
        for (DWORD t = 0; t < m->nFaces && n < kBatchTriangles; ++t) {
            if (!TriangleInReach(m, t, eye)) continue;
            const D3DVECTOR& c = m->pFaceCentres[t];
            g_centres[n] = c;
            g_radii[n] = m->pFaceRadii[t];
            g_ids[n++] = static_cast<WORD>(t);
        }
        if (n == 0) continue;
        // On failure the batches finished so far stay valid, since the count rises only once a
        // batch is filled.
        if (FAILED(g_pD3DDevice->ComputeSphereVisibility(g_centres, g_radii, n, 0, g_results))) return;
        TerrainBatch& b = batches[g_nTerrainBatches];
        b.count = 0;
        for (DWORD k = 0; k < n; ++k) {
            if (g_results[k] & 2) continue;  // outside the frustum
            const WORD* f = &m->pFaces[g_ids[k] * 3];
            WORD* to = &b.indices[b.count * 3];
            to[0] = f[0], to[1] = f[1], to[2] = f[2];
            b.triIds[b.count++] = g_ids[k];
        }
        // The slot is not counted, so the next mesh reuses it.
        if (b.count == 0) continue;
        b.meshIndex = static_cast<DWORD>(i);
        b.mesh = m;
        b.vertices = &terrain->drawVerts[i];
        // When the store is full, meshes with higher numbers are left out.
        if (++g_nTerrainBatches == kTerrainBatches) return;
    }
}

namespace {

// The crossings test of a point in the two coordinates the triangle's dominant axis leaves.
bool PointInTriangle(const D3DVECTOR& p, const D3DVECTOR* v[3], WORD axis) {
    // Dropping the dominant axis of the normal keeps the flattened triangle from collapsing into a
    // line. For level ground that is y, leaving z and x.
    auto pick = [axis](const D3DVECTOR& q, float* i, float* j) {
        if (axis & TRI_AXIS_X)
            *i = q.y, *j = q.z;
        else if (axis & TRI_AXIS_Y)
            *i = q.z, *j = q.x;
        else
            *i = q.x, *j = q.y;
    };
    float px, py;
    pick(p, &px, &py);
    bool inside = false;
    const int edges[3][2] = {{2, 0}, {0, 1}, {1, 2}};
    for (const auto& e : edges) {
        float ai, aj, bi, bj;
        pick(*v[e[0]], &ai, &aj);
        pick(*v[e[1]], &bi, &bj);
        // An edge counts only when its ends lie on different sides of the point's line. This also
        // skips level edges, so the division below cannot be by zero, and a shared corner is not
        // counted twice.
        if ((py <= aj) == (py <= bj)) continue;
        // With both ends at or beyond the point the crossing needs no division. Otherwise it is
        // computed: for the edge (0, 0) to (4, 4) and the point (1, 2) it lies at 2, beyond 1, so
        // the state flips.
        if (ai >= px && bi >= px)
            inside = !inside;
        else if ((ai >= px) != (bi >= px) && px <= ai + (py - aj) * (bi - ai) / (bj - aj))
            inside = !inside;
    }
    return inside;
}

}  // namespace

int QTerrainView::PickGround(int x, int y, D3DVECTOR* out, int mode, MapDefEntry* entry) {
    *out = {0, 0, 0};
    if (!terrain || !batches) return 0;
    const float w = static_cast<float>(g_screenW), h = static_cast<float>(g_screenH);
    const float hx = w / 2.0f, hy = h / 2.0f;
    const bool wide = g_fov == 60.0f;
    // The screen position becomes -1 to 1 from the centre, scaled for the field of view. At 640 x
    // 480 and a field of 60, x 640 gives 0.75 * 1 * 0.08 = 0.06, so the ray leans 0.6 to the
    // right. The vertical factor is negative because screen y grows downwards.
    const float kx = (h / w) * ((static_cast<float>(x) - hx) / hx) * (wide ? 0.08f : 0.055555556f);
    const float ky = ((static_cast<float>(y) - hy) / hy) * (wide ? -0.044444446f : -0.0308642f);
    const D3DVECTOR &t = g_cam.vPosition, &f = g_cam.vDir, &u = g_cam.vUp, &r = g_cam.vRight;
    D3DVECTOR d = {f.x + 10.0f * (kx * r.x + ky * u.x), f.y + 10.0f * (kx * r.y + ky * u.y),
                   f.z + 10.0f * (kx * r.z + ky * u.z)};
    // The ray starts one step ahead of the eye, taken before the direction is normalised; hit
    // distances are measured from there.
    const D3DVECTOR o = {t.x + d.x, t.y + d.y, t.z + d.z};
    VecNormalize(&d);
    float best = kBestStart;
    D3DVECTOR found{};
    MapDefEntry hit{};
    for (int b = 0; b < g_nTerrainBatches; ++b) {
        const TerrainBatch& batch = batches[b];
        const QMesh* m = batch.mesh;
        if ((m->meshFlags & (MESH_SKY | MESH_MOON | MESH_FOGLAYER)) || (mode == 1 && (m->meshFlags & MESH_OWN_ALPHA)))
            continue;
        for (LONG k = 0; k < batch.count; ++k) {
            const WORD tri = batch.triIds[k];
            const D3DVECTOR& n = m->pFaceNormals[tri];
            // A ray parallel to the plane has no hit point, and without triangle flags the
            // dominant axis is unknown.
            if (VecDot(&f, &n) < 0.0f || VecDot(&n, &d) == 0.0f || !m->pTriFlags) continue;
            const D3DVECTOR* v[3] = {&m->pVerts[batch.indices[k * 3]], &m->pVerts[batch.indices[k * 3 + 1]],
                                     &m->pVerts[batch.indices[k * 3 + 2]]};
            D3DVECTOR p;
            RayPlaneHit(&p, v[0], &n, &o, &d);
            if (!PointInTriangle(p, v, m->pTriFlags[tri])) continue;
            const D3DVECTOR to = {p.x - o.x, p.y - o.y, p.z - o.z};
            const float dist = VecLengthSq(&to);
            if (dist > best) continue;
            best = dist;
            found = p;
            hit = {static_cast<BYTE>(batch.meshIndex), tri};
        }
    }
    // On a miss the point stays (0, 0, 0) and the caller's entry is not touched.
    if (!(best < kBestStart)) return 0;
    *out = found;
    if (entry) *entry = hit;
    return 1;
}

void DrawTerrainCircle(BYTE red, BYTE green, BYTE blue, const D3DVECTOR* centre, float radius, float stepDegrees,
                       const D3DMATRIX* world) {
    // Written as a negation so that NaN is refused too; a step of 0 would never end the loop.
    if (!(stepDegrees > 0.0f)) return;
    const D3DVECTOR up = {0, 1, 0};
    D3DVECTOR offset = {radius, 0, 0};
    auto onGround = [centre](const D3DVECTOR& off) {
        D3DLVERTEX v = {centre->x + off.x, centre->y + off.y, centre->z + off.z, 0, 0, 0, 0, 0};
        float h;
        const D3DVECTOR at = {v.x, v.y, v.z};
        // An end point with no ground under it keeps the height of the centre.
        if (g_pTerrain && g_pTerrain->GetHeight(at, &h, nullptr, 0, nullptr) == 1) v.y = h + 1.0f;
        return v;
    };
    // A step of 30 draws 12 lines. One that does not divide 360 overshoots the start: 100 draws 4
    // lines and ends at 400 degrees.
    for (float angle = 0.0f; angle < 360.0f; angle += stepDegrees) {
        D3DVECTOR next = offset;
        VecRotateAxis(&next, &up, stepDegrees * 0.017453292f);
        const D3DLVERTEX a = onGround(offset), b = onGround(next);
        DrawLine3D(red, green, blue, &a, &b, world);
        offset = next;
    }
}
