/*
 * Collects light spots in a fixed queue and turns them into textured triangles that follow the
 * ground mesh. LightSpot_Init has to run first, since spots are passed over while their batch has
 * no vertices. LightSpot_Render lays the whole queue on one mesh batch at a time, sorting the
 * triangles by texture into g_spotBatches. Drawing and emptying are separate steps, so a caller
 * that flushes must also empty the batches or the same triangles are drawn again. The queue itself
 * is not cleared by rendering.
 */
#include "world/light_spot.h"

#include <cmath>
#include <cstring>
#include <new>

#include "objects/float_int.h"
#include "objects/frame.h"
#include "objects/mesh.h"
#include "platform/material.h"
#include "platform/texture_stages.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "units/projectile_draw.h"
#include "world/da.h"
#include "world/terrain.h"

LightSpot g_lightSpots[kMaxLightSpots];
int g_nLightSpots;
SpotBatch g_spotBatches[kSpotBatches];

namespace {

// A batch reaching this count is drawn before the next triangle could overflow it.
constexpr int kSpotFlushAt = kSpotBatchVertices - 3;

// Nulling the pointers lets this run repeatedly: before the first allocation, on a second
// LightSpot_Init and at program exit.
void FreeBatches() {
    for (SpotBatch& b : g_spotBatches) {
        delete[] b.vertices;
        b = {nullptr, 0};
    }
}

// The batches live until the program ends.
struct BatchOwner {
    ~BatchOwner() { FreeBatches(); }
} g_batchOwner;

int BatchOf(DWORD flags) {
    if (flags & SPOT_BLOOD) return SPOTBATCH_BLOOD;
    if (flags & SPOT_RING) return SPOTBATCH_RING;
    return SPOTBATCH_LIGHT;
}

// The texture of a frame of a DA (its material's), or null when the DA or the frame is missing.
IDirect3DTexture2* FrameTexture(const QDA* da, DWORD frame) {
    if (!da || frame >= da->frameCount || !da->frames || !da->frames[frame].material) return nullptr;
    return da->frames[frame].material->texture;
}

IDirect3DTexture2* BatchTexture(int batch) {
    switch (batch) {
        case SPOTBATCH_BLOOD:
            return FrameTexture(g_daBloodPool, 0);
        case SPOTBATCH_RING:
            return FrameTexture(g_daSpotLight, 1);
        default:
            return FrameTexture(g_daSpotLight, 0);
    }
}

// The ground height under the spot on this batch's mesh; false when the spot is passed over.
bool GroundUnder(const LightSpot& spot, const QMesh* mesh, float* h) {
    QTerrain* t = g_pTerrain;
    if (!t) return false;
    MapDefEntry hit;
    if (mesh->meshFlags & MESH_WATER) return t->GetHeight(spot.position, h, &hit, 0, nullptr) == 1;
    // Out-of-range start values stand for no surface passed over; if they remain, the range checks
    // below accept the ground.
    MapDefEntry skipped = {0xFF, 0xFFFF};
    if (t->GetHeight(spot.position, h, &hit, 1, &skipped) != 1) return false;
    // Over a surface passed over that lies higher (water), the spot shows on that instead.
    const QMesh* over = skipped.mesh < t->meshCount ? t->meshes[skipped.mesh] : nullptr;
    if (!over || skipped.tri >= over->nFaces) return true;
    // Compares the heights of the two face centres, not the heights at the spot. With water at 12
    // over ground at 8 the ground is refused; equal heights keep it.
    return !(over->pFaceCentres[skipped.tri].y > t->meshes[hit.mesh]->pFaceCentres[hit.tri].y);
}

void LaySpot(const LightSpot& spot, const QMesh* mesh, const WORD* indices, const WORD* triIds, int count) {
    const D3DVECTOR& p = spot.position;
    const D3DVECTOR& eye = g_cam.vPosition;
    const float ex = p.x - eye.x, ey = p.y - eye.y, ez = p.z - eye.z;
    if (ex * ex + ey * ey + ez * ez > g_viewDistSq) return;
    SpotBatch& batch = g_spotBatches[BatchOf(spot.flags)];
    float h;
    if (!batch.vertices || !GroundUnder(spot, mesh, &h)) return;
    // The reach shrinks with the square of the height: radius 9 gives 5 at 2 units above the
    // ground and 0 at 3. Dropping q <= 0 also keeps the division below valid.
    const float q = spot.radius - (p.y - h) * (p.y - h);
    if (q <= 0.0f) return;
    // Fractions are cut off and only the low 8 bits kept, so a value above 255 wraps instead of
    // saturating: 300 becomes 44.
    auto channel = [](float v) { return static_cast<DWORD>(TruncToInt(v)) & 0xFF; };
    const D3DCOLOR colour = 0xFF000000u | (channel(spot.colour.x) << 16) | (channel(spot.colour.y) << 8) |
                            channel(spot.colour.z);
    // Maps the spot's centre to 0.5 and a width of q to the whole texture. With q = 8, a vertex 4
    // units along +x gets u = 1. Height plays no part, so the texture is projected straight down.
    const float s = 1.0f / q;
    for (int i = 0; i < count; ++i) {
        const WORD tri = triIds[i];
        const D3DVECTOR& c = mesh->pFaceCentres[tri];
        const float dx = c.x - p.x, dy = c.y - p.y, dz = c.z - p.z;
        // A bounding-sphere test: adding the face's radius keeps large triangles whose centre is
        // far away but whose edge may reach the spot.
        if (std::sqrt(dx * dx + dy * dy + dz * dz) > q + mesh->pFaceRadii[tri]) continue;
        for (int k = 0; k < 3; ++k) {
            const D3DVECTOR& v = mesh->pVerts[indices[i * 3 + k]];
            batch.vertices[batch.count++] = {v.x, v.y, v.z, 0, colour, 0, (v.x - p.x) * s + 0.5f,
                                             (v.z - p.z) * s + 0.5f};
        }
        // Counts grow in threes, so 1020 passes and 1023 triggers the flush, within the 1024
        // allocated. The flush draws all three batches, so all three are emptied, not just the
        // full one.
        if (batch.count >= kSpotFlushAt) {
            LightSpot_Flush();
            LightSpot_EmptyBatches();
        }
    }
}

}  // namespace

// If an allocation fails, the batches already made stay until the next call or program exit, and
// the null ones are skipped when laying and drawing.
int LightSpot_Init() {
    Trace("LightSpot_Init()");
    g_nLightSpots = 0;
    FreeBatches();
    for (SpotBatch& b : g_spotBatches) {
        b.vertices = new (std::nothrow) D3DLVERTEX[kSpotBatchVertices]();
        if (!b.vertices) return 0;
    }
    return 1;
}

void LightSpot_Add(const D3DVECTOR* position, const D3DVECTOR* colour, float radius, DWORD value1,
                   DWORD value2, DWORD flags) {
    if (g_nLightSpots >= kMaxLightSpots) return;
    // Position and colour are copied, so the caller's vectors need not outlive the call.
    g_lightSpots[g_nLightSpots++] = {*position, *colour, radius, value1, value2, flags};
}

void LightSpot_Render(const QMesh* mesh, const WORD* indices, const WORD* triIds, int count) {
    // Face centres and radii are needed for the reach test, so a mesh without them shows no spots.
    // The indices hold three entries for each entry of triIds.
    if (!mesh || !mesh->pFaceCentres || !mesh->pFaceRadii) return;
    for (int i = 0; i < g_nLightSpots; ++i)
        LaySpot(g_lightSpots[i], mesh, indices, triIds, count);
}

void LightSpot_Flush() {
    if (!g_pD3DDevice) return;
    for (int b = 0; b < kSpotBatches; ++b) {
        SpotBatch& batch = g_spotBatches[b];
        IDirect3DTexture2* texture = BatchTexture(b);
        // A batch without its texture is skipped but keeps its count until the caller empties it.
        if (!batch.vertices || batch.count == 0 || !texture) continue;
        SetTexture0(texture);
        g_pD3DDevice->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, batch.vertices,
                                    static_cast<DWORD>(batch.count), D3DDP_DONOTUPDATEEXTENTS);
    }
}

void LightSpot_EmptyBatches() {
    for (SpotBatch& b : g_spotBatches)
        b.count = 0;
}
