/*
 * Carries a placed scenery object from the setup by its type, through its frame updates, to its
 * release. Update chooses each frame between exhaustion, the ordinary animation and destruction.
 * Both endings pass through Release, which gives the pool slot back last, so the object must not
 * be used afterwards.
 */
#include "units/static_obj.h"

#include <algorithm>

#include "objects/float_int.h"
#include "objects/menu_def.h"
#include "objects/proc_man.h"
#include "world/burst.h"
#include "world/debris.h"

namespace {

constexpr DWORD kBurstKindA = 7;
constexpr DWORD kBurstKindB = 8;
constexpr DWORD kUntargetable = OF_INACTIVE | OF_NO_TARGET;
// Each round takes two particle systems: more rounds than the pool holds pairs add nothing.
constexpr int kMaxRounds = kParticlePool / 2;

}  // namespace

int QStatic::InitFromType(QStaticType* d) {
    if (QGameObj::Init(d) != 1) return 0;
    type = d;
    staticFlags = d->staticFlags;
    SetAnimation(0, 1);
    RefillAmounts();
    return 1;
}

void QStatic::RefillAmounts() {
    if (!type) return;
    std::copy(std::begin(type->cost), std::end(type->cost), amounts);
}

void QStatic::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeStatic(poolIndex);
}

int QStatic::IsExhausted() const {
    if (!type || !(type->flags & MENU_RESOURCE_SOURCE)) return 0;
    // Only resources with a cost above 0 count, so a source whose costs are all 0 is exhausted
    // from the start.
    for (int r = 0; r < 5; ++r)
        if (type->cost[r] > 0 && amounts[r] > 0) return 0;
    return 1;
}

void QStatic::Update() {
    if (g_procMan.bPaused) return;
    if ((oFlags & kUntargetable) || owner)
        oFlags &= ~OF_TARGETABLE;
    else
        oFlags |= OF_TARGETABLE;
    if (IsExhausted()) {
        Release(1);
        return;
    }
    // Hit points of exactly 0 still count as alive.
    if (hitpoints >= 0) {
        if (!(oFlags & OF_DYING)) QGameObj::Update();
        return;
    }
    Destroy();
}

void QStatic::Destroy() {
    if ((oFlags & OF_IN_VIEW) && def) {
        const float radius = def->radius;
        const int whole = radius >= 1.0f ? TruncToIntClamped(radius) : 0;
        // A radius of 5.7 gives 5 + 3 = 8 rounds, or 9 with OF_FAR; the outer minimum keeps the
        // added rounds within the cap.
        const int rounds = std::min(std::min(whole, kMaxRounds) + ((oFlags & OF_FAR) ? 4 : 3), kMaxRounds);
        for (int i = 0; i < rounds; ++i) {
            const D3DVECTOR at = ScatteredPoint(vCentre, radius);
            SpawnParticles(at, kBurstKindA, radius, oFlags);
            SpawnParticles(at, kBurstKindB, radius, oFlags);
        }
    }
    const D3DVECTOR still = {0, 0, 0};
    ShatterObject(this, &still, 0);
    Release(1);
}
