/*
 * Finds free ground by trying points on widening circles, and judges building ground by the
 * terrain's cell flags. Both public searches only work out a centre and a range of rings; one
 * shared loop produces the candidates and hands each to IsFreeSpot, which also completes the
 * height. CanBuildAt stands apart from the searches. Nothing reserves a spot that was found, so
 * the caller must place its object before searching for the next.
 */
#include "units/building_site.h"

#include "objects/float_int.h"
#include "objects/game_obj_node.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "units/unit.h"
#include "units/unit_movement.h"
#include "world/terrain.h"

namespace {

constexpr float kSpotMin = 20.0f;
constexpr float kSpotMax = 490.0f;
constexpr float kMaxReach = 50.0f;
constexpr float kRingStep = 2.0f;
constexpr float kNearRingGap = 2.0f;  // the first ring beyond the near object's occupancy
constexpr float kAngleStep = 10.0f;   // degrees
// Kept below 360 so that the steps 0, 10 ... 350 give 36 angles and rounding cannot add a 37th on
// top of the first.
constexpr float kAngleSpan = 359.0f;

// The rings from `first` to `last` about the centre, each tried at the 36 angles from one random
// start; the first free candidate.
int SearchRings(D3DVECTOR* out, const D3DVECTOR& centre, float first, float last, QGameObj* obj) {
    const float a0 = static_cast<float>(host::rand()) / 32767.0f * 360.0f;
    const D3DVECTOR up = {0, 1, 0};
    for (float r = first; r <= last; r += kRingStep)
        for (float a = a0; a < a0 + kAngleSpan; a += kAngleStep) {
            // Built anew for each angle, because the rotation changes it in place.
            D3DVECTOR offset = {r, 0, 0};
            VecRotateAxis(&offset, &up, a * kDegToRad);
            D3DVECTOR spot = {centre.x + offset.x, centre.y + offset.y, centre.z + offset.z};
            if (IsFreeSpot(&spot, obj)) {
                *out = spot;
                return 1;
            }
        }
    return 0;
}

}  // namespace

int IsFreeSpot(D3DVECTOR* spot, QGameObj* obj) {
    // Written as a negated range so that a NaN coordinate is refused too.
    if (!(spot->x >= kSpotMin && spot->x <= kSpotMax && spot->z >= kSpotMin && spot->z <= kSpotMax)) return 0;
    float height;
    if (!g_pTerrain || g_pTerrain->GetHeight(*spot, &height, nullptr, 0, nullptr) != 1) return 0;
    spot->y = height;
    const float radius = obj && obj->def ? obj->def->radius : 0.0f;
    // With a radius of 2.5 the tested reach is 3.5, cut to 3; without an object or definition it
    // is 1.
    if (g_procMan.IsAreaOccupied(*spot, TruncToIntClamped(radius + 1.0f), obj)) return 0;
    auto* unit = obj && obj->Kind() == KIND_UNIT ? dynamic_cast<QUnit*>(obj) : nullptr;
    if (!unit) return 1;
    if (!unit->IsCellPassable(*spot)) return 0;
    // Raised last, since the checks above work on the ground position.
    if (unit->Flying()) spot->y += unit->def->flyHeight;
    return 1;
}

int FindFreeSpotNear(D3DVECTOR* out, QGameObj* near, QGameObj* obj) {
    if (!near || !near->def) return 0;
    // An occupancy radius of 4 starts at 6.0, giving 23 rings and at most 828 candidates.
    const float first = static_cast<float>(near->def->occupancyRadius) + kNearRingGap;
    if (first > kMaxReach) return 0;
    return SearchRings(out, near->vPos, first, kMaxReach, obj);
}

int FindFreeSpotAt(D3DVECTOR* out, float x, float y, float z, float maxRadius, QGameObj* obj) {
    if (!(maxRadius >= 1.0f)) return 0;
    return SearchRings(out, {x, y, z}, 1.0f, maxRadius, obj);
}

int CanBuildAt(const D3DVECTOR& point) {
    constexpr WORD kBuildable = 0x800;
    constexpr WORD kRefused = 0xF8;  // occupied, borders, edges and the like
    if (!g_pTerrain || !g_pTerrain->cellFlags) return 0;
    const POINT c = WorldToCell(point);
    // Rows are 512 cells wide, so cell x 3, y 2 is entry 1027. Flags of 0x800 pass, 0x808 are
    // refused.
    const WORD f = g_pTerrain->cellFlags[c.y * 512 + c.x];
    return f != 0 && (f & kBuildable) && !(f & kRefused) ? 1 : 0;
}
