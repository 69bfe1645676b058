#include "shell/object_pass.h"

#include <algorithm>

#include "objects/frame.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "shell/draw_lists.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "units/building.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "world/da_obj.h"
#include "world/debris.h"
#include "world/emitter.h"
#include "world/explosion.h"
#include "world/particle_system.h"

namespace {

// The sphere test's result bit of a sphere wholly outside the view volume.
constexpr DWORD kSphereOutside = 0x2;

// Visits once every object that the pool's active list holds when the walk starts. When a visit
// takes the object out of use, the pool has moved the next entry into its position, so the walk
// steps back by one. Objects made during the walk are listed behind those and wait for the next
// frame (a skull's children, for one).
template <typename T, int N, typename F>
void Walk(QPool<T, N>& pool, F&& visit) {
    if (!pool.objects) return;
    int listed = pool.count;
    for (int i = 0; i < listed && i < pool.count; ++i) {
        T* obj = &pool.objects[pool.active[i]];
        visit(obj);
        if (!obj->inUse) {
            --i;
            --listed;
        }
    }
}

bool Docked(const QGameObj* obj) {
    return obj->owner != nullptr;
}

bool OffField(const D3DVECTOR& p) {
    return !(p.x >= kFieldMin && p.x <= kFieldMax && p.z >= kFieldMin && p.z <= kFieldMax);
}

float DistanceSq(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

D3DVECTOR EyePoint() {
    const D3DVECTOR& p = g_cam.vPosition;
    const D3DVECTOR& u = g_cam.vUp;
    return {p.x + 2.0f * u.x, p.y + 2.0f * u.y, p.z + 2.0f * u.z};
}

// The objects one culling pass collected for the sphere test.
struct Culled {
    QGameObj* objs[kMaxDrawn];
    int count = 0;
};

// Collects the object for the sphere test (unless the lists are full).
void Collect(Culled& c, QGameObj* obj, float radius) {
    if (c.count >= kMaxDrawn || !g_sphereCentres) return;
    g_sphereCentres[c.count] = obj->vCentre;
    g_sphereRadii[c.count] = radius;
    c.objs[c.count++] = obj;
}

// The sphere test over the collected objects, then the line of sight of those not outside; an
// object that `seenAnyway` accepts is set in view without a clear line. When the test fails the
// objects keep their previous flags.
template <typename F>
void SightCollected(Culled& c, F&& seenAnyway) {
    if (c.count == 0 || !g_pD3DDevice) return;
    if (FAILED(g_pD3DDevice->ComputeSphereVisibility(g_sphereCentres, g_sphereRadii, static_cast<DWORD>(c.count),
                                                     0, g_sphereResults)))
        return;
    const D3DVECTOR eye = EyePoint();
    for (int k = 0; k < c.count; ++k) {
        QGameObj* obj = c.objs[k];
        if (g_sphereResults[k] & kSphereOutside) {
            obj->ClearInView();
            continue;
        }
        const float lift = obj->def ? obj->def->maxHalfExtent : 0.0f;
        const D3DVECTOR top = {obj->vCentre.x, obj->vCentre.y + lift, obj->vCentre.z};
        if (LineOfSight(eye, top) || seenAnyway(obj))
            obj->SetInView();
        else
            obj->ClearInView();
    }
}

// Statics and units: those at or beyond the view distance leave view at once, the others go
// through the sphere test.
template <typename T, int N, typename R, typename F>
void CullByDistance(QPool<T, N>& pool, R&& radiusOf, F&& seenAnyway) {
    static Culled c;
    c.count = 0;
    Walk(pool, [&](T* obj) {
        if (Docked(obj)) return;
        if (DistanceSq(g_cam.vPosition, obj->vCentre) >= g_viewDistSq)
            obj->ClearInView();
        else
            Collect(c, obj, radiusOf(obj));
    });
    SightCollected(c, seenAnyway);
}

float HalfExtent(const QGameObj* obj) {
    return obj->def ? obj->def->maxHalfExtent : 0.0f;
}

void CullStatics() {
    CullByDistance(g_procMan.statics, HalfExtent, [](QGameObj* obj) {
        return (obj->instFlags & OBJ_FLAT_STATIC) || (obj->oFlags & OF_ALWAYS_VISIBLE);
    });
}

void CullUnits() {
    CullByDistance(
        g_procMan.units, [](QGameObj* obj) { return obj->def ? obj->def->radius : 0.0f; },
        [](QGameObj* obj) { return (static_cast<QUnit*>(obj)->uFlags & UF_SUBMERGED) != 0; });
}

// Buildings are not culled by distance.
void CullBuildings() {
    static Culled c;
    c.count = 0;
    Walk(g_procMan.buildings, [&](QBuilding* obj) {
        if (!Docked(obj)) Collect(c, obj, HalfExtent(obj));
    });
    SightCollected(c, [](QGameObj*) { return false; });
}

// A unit whose target left play or is dying gives it up.
void DropLostTargets() {
    Walk(g_procMan.units, [](QUnit* u) {
        if (u->target && (!u->target->inUse || u->target->hitpoints < 0)) u->target = nullptr;
    });
}

// Food upkeep and regeneration of one unit at the upkeep clock's period.
void Upkeep(QUnit* u) {
    if (u->iPlayer < kPlayerCount && g_players[u->iPlayer].type != 3) {
        QPlayer& owner = g_players[u->iPlayer];
        const LONG cost = u->maxHitPoints / 200;
        owner.resAmount[0] -= cost;
        owner.resSpent[0] += cost;
        if (owner.resAmount[0] < 1) {
            owner.resAmount[0] = 0;
            u->hitpoints -= cost;
            if (u->hitpoints < 0) u->TakeDamage(-1000, 1, 0, 0, 0, 0);
        }
    }
    if (u->hitpoints >= 0 && u->hitpoints < u->maxHitPoints) {
        u->hitpoints += 1;
        if (u->armor < u->maxArmor) u->armor = std::min(u->armor + 5, u->maxArmor);
    }
}

bool UpkeepDue() {
    return !g_procMan.bPaused && !g_bEditPlace && g_upkeepClock >= kUpkeepPeriod;
}

void UpdateStatics() {
    Walk(g_procMan.statics, [](QStatic* s) {
        if (!Docked(s)) s->Update();
    });
}

// Units and buildings in play (not inactive) are removed outside the field; the others update.
template <typename T>
void UpdateBounded(T* obj) {
    if (!(obj->oFlags & OF_INACTIVE) && OffField(obj->vPos))
        obj->Release(1);
    else
        obj->Update();
}

void UpdateUnits() {
    const bool due = UpkeepDue();
    Walk(g_procMan.units, [due](QUnit* u) {
        if (Docked(u)) return;
        UpdateBounded(u);
        if (u->inUse && due && u->hitpoints >= 0) Upkeep(u);
    });
}

// Which units each side sees: without line of sight every unit counts as seen by every side.
void SightUnits() {
    auto& pool = g_procMan.units;
    if (!pool.objects) return;
    if (!g_sysInfo.settings.UnitLineOfSight) {
        for (int i = 0; i < pool.count; ++i)
            pool.objects[pool.active[i]].poFlags |= PO_SEEN_LOCAL | PO_SEEN_OTHER;
        return;
    }
    for (int i = 0; i < pool.count; ++i)
        pool.objects[pool.active[i]].poFlags &= ~(PO_SEEN_LOCAL | PO_SEEN_OTHER);
    const LONG local = g_sysInfo.localPlayer;
    for (int i = 0; i < pool.count; ++i) {
        QUnit& a = pool.objects[pool.active[i]];
        if (!a.inUse || Docked(&a) || a.iPlayer > 2) continue;
        const bool own = a.iPlayer == local;
        if (own) a.poFlags |= PO_SEEN_LOCAL;
        for (int j = 0; j < pool.count; ++j) {
            if (j == i) continue;
            QUnit& b = pool.objects[pool.active[j]];
            if (a.CanSee(&b, 1)) b.poFlags |= own ? PO_SEEN_LOCAL : PO_SEEN_OTHER;
        }
    }
}

void UpdateBuildings() {
    Walk(g_procMan.buildings, [](QBuilding* b) {
        if (!Docked(b)) UpdateBounded(b);
    });
}

void UpdateSpells() {
    Walk(g_procMan.spells, [](QSpell* s) {
        if (!Docked(s)) s->Update();
    });
}

void UpdateProjectiles() {
    Walk(g_procMan.projectiles, [](QProjectile* p) {
        if (Docked(p)) return;
        if (OffField(p->vPos))
            p->Release(1);
        else
            p->Update();
    });
}

void UpdateDAs() {
    Walk(g_procMan.daObjs, [](QDAObj* d) {
        if (OffField(d->vPos))
            d->Release(0);
        else
            d->Update();
    });
}

void UpdateExplosions() {
    Walk(g_procMan.explosions, [](QExplosion* e) {
        if (!Docked(e)) e->Update();
    });
}

template <typename T, int N>
void UpdateEach(QPool<T, N>& pool) {
    Walk(pool, [](T* obj) { obj->Update(); });
}

void ResetUpkeepClock() {
    if (g_upkeepClock >= kUpkeepPeriod) g_upkeepClock = 0.0f;
}

}  // namespace

const ObjectPassStep kObjectPassSteps[kObjectPassStepCount] = {
    {"cull statics", CullStatics},
    {"update statics", UpdateStatics},
    {"drop lost targets", DropLostTargets},
    {"cull units", CullUnits},
    {"update units", UpdateUnits},
    {"sight units", SightUnits},
    {"reset upkeep clock", ResetUpkeepClock},
    {"cull buildings", CullBuildings},
    {"update buildings", UpdateBuildings},
    {"update spells", UpdateSpells},
    {"update projectiles", UpdateProjectiles},
    {"update DA objects", UpdateDAs},
    {"update explosions", UpdateExplosions},
    {"update debris", [] { UpdateEach(g_procMan.debris); }},
    {"update emitters", [] { UpdateEach(g_procMan.emitters); }},
    {"update particle systems", [] { UpdateEach(g_procMan.particleSystems); }},
};

void ObjectPass() {
    for (const ObjectPassStep& step : kObjectPassSteps) step.run();
}
