// Contact between two game objects, and the chain of projectiles that jumps from victim to
// victim.
#include "objects/game_obj.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "units/building.h"
#include "units/projectile.h"
#include "units/unit.h"

// Decides whether two objects touch, and drives a projectile from victim to victim. Each hop
// searches the unit and building pools for the nearest object not yet in g_chainHits, launches at
// it, records it and recurses from there. The list and its count are shared by every hop, so they
// have to be reset between chains.
QGameObj* g_chainHits[kChainHits];
int g_chainHitCount;
int g_chainDepthLimit;

namespace {

constexpr float kChainReach = 40.0f;

bool InChain(const QGameObj* o) {
    for (int i = 0; i < g_chainHitCount && i < kChainHits; ++i)
        if (g_chainHits[i] == o) return true;
    return false;
}

bool ChainCandidate(const QGameObj* o, const QGameObj* from) {
    // An object with exactly 0 hit points still qualifies; one carried by another does not.
    return !o->owner && o != from && !(o->oFlags & OF_INACTIVE) && o->hitpoints >= 0 && o->inUse &&
           !InChain(o);
}

template <typename T, int N>
void NearestOf(const QPool<T, N>& pool, const QGameObj* from, QGameObj** best, float* bestDist) {
    for (LONG i = 0; i < pool.count; ++i) {
        QGameObj* o = &pool.objects[pool.active[i]];
        if (!ChainCandidate(o, from)) continue;
        float d = VecDistance(&o->vCentre, &from->vCentre);
        // Both tests are strict and the best so far carries over between pools, so a building at
        // the same distance as a unit loses to it.
        if (d < kChainReach && d < *bestDist) {
            *best = o;
            *bestDist = d;
        }
    }
}

}  // namespace

int ObjectsCollide(QGameObj* a, QGameObj* b, float margin) {
    const float ra = a->def->radius + margin, rb = b->def->radius;
    if (VecDistance(&a->vCentre, &b->vCentre) > ra + rb) return 0;
    const DWORD ka = a->Kind(), kb = b->Kind();
    // For these pairs the spheres alone decide. The argument order matters: a unit as a against a
    // projectile as b goes on to the box test.
    if ((ka == KIND_PROJECTILE && (kb == KIND_UNIT || kb == KIND_PROJECTILE)) ||
        (ka == KIND_UNIT && kb == KIND_UNIT))
        return 1;
    // The test point: a's raised position, or for a unit the point of its sphere toward b.
    D3DVECTOR p = {a->vPos.x, a->vPos.y + a->def->centreHeight, a->vPos.z};
    if (ka == KIND_UNIT) {
        D3DVECTOR toward;
        VecSub(&toward, &b->vCentre, &a->vCentre);
        VecNormalize(&toward);
        p = {a->vPos.x + toward.x * ra, a->vPos.y + toward.y * ra, a->vPos.z + toward.z * ra};
    }
    // b's centre seen from the point, in b's own axes: the dot products with its rows.
    D3DVECTOR q;
    // This runs from the point to the centre; the box is symmetric about its centre, so the sign
    // makes no difference below.
    VecSub(&q, &b->vCentre, &p);
    const D3DMATRIX& m = b->mWorld;
    const D3DVECTOR right = {m._11, m._12, m._13}, up = {m._21, m._22, m._23}, fwd = {m._31, m._32, m._33};
    const D3DVECTOR l = {VecDot(&q, &right), VecDot(&q, &up), VecDot(&q, &fwd)};
    const D3DVECTOR& h = b->def->vHalfExtents;
    return -h.x <= l.x && l.x <= h.x && -h.y <= l.y && l.y <= h.y && -h.z <= l.z && l.z <= h.z;
}

QGameObj* FindChainTarget(QGameObj* from) {
    QGameObj* best = nullptr;
    float bestDist = 10000.0f;
    NearestOf(g_procMan.units, from, &best, &bestDist);
    NearestOf(g_procMan.buildings, from, &best, &bestDist);
    return best;
}

void SpawnChainProjectile(QGameObj* from, int depth, DWORD projDefId) {
    // With a limit of 3 and a first depth of 0, shots leave at depths 0, 1 and 2 at most.
    if (g_chainHitCount >= kChainHits || depth >= g_chainDepthLimit) return;
    QGameObj* t = FindChainTarget(from);
    if (!t) return;
    SpawnInfo spawn;
    spawn.defId = projDefId;
    spawn.player = from->iPlayer;
    QProjectile* p = g_procMan.CreateProjectile(spawn);
    if (!p) return;
    p->SetPosition(from->vCentre, 0);
    p->attacker = from;
    p->LaunchAt(t);
    // Recorded before the recursion, so that the next search cannot pick t again.
    g_chainHits[g_chainHitCount++] = t;
    SpawnChainProjectile(t, depth + 1, projDefId);
}
