// The unit's walk: the choice of a destination, the movement step of each frame that steers the
// unit along its path or straight to its goal round its neighbours, keeps it on the ground, in
// the air or under the surface, and decides when it has arrived or given up.
#include <algorithm>
#include <cmath>

#include "objects/mesh.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "shell/frame.h"
#include "units/building.h"
#include "units/unit.h"
#include "units/unit_movement.h"
#include "world/terrain.h"

namespace {

constexpr float kConeAngle = 2.0944f;  // 120 degrees about the forward axis
constexpr LONG kMaxNeighbours = 32;
constexpr float kPathPull = 3.0f;       // the drive toward a path point over the avoidance
constexpr float kMeleeGapFactor = 4.0f;  // a neighbour in close combat is kept at a wider berth
constexpr float kFlyCeiling = 150.0f;
constexpr float kBottomClearance = 0.5f;  // submerged units keep above the bottom by this
constexpr float kEnterReach = 1.2f;       // times the footprint radius
constexpr float kNearGoal = 6.0f;         // a straight walk waits within this of its goal ...
constexpr float kGiveUpTime = 10.0f;      // ... this long before it gives up
constexpr float kPointReached = 2.0f;
constexpr float kLastPointFar = 10000.0f;
constexpr float kGoalFar = 1.0f;
constexpr float kTeleportTrigger = 2.0f;
constexpr DWORD kLiquidMeshes = MESH_WATER | MESH_RIVERBOTTOM | MESH_LAVA;
constexpr WORD kContourOrRing = CELL_EDGE1 | CELL_EDGE4 | CELL_EDGE_SPECIAL | CELL_RING;

D3DVECTOR Sub(const D3DVECTOR& a, const D3DVECTOR& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

D3DVECTOR Scale(const D3DVECTOR& v, float s) {
    return {v.x * s, v.y * s, v.z * s};
}

D3DVECTOR Add(const D3DVECTOR& a, const D3DVECTOR& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

float Length(const D3DVECTOR& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

D3DVECTOR Normalised(D3DVECTOR v) {
    VecNormalize(&v);
    return v;
}

float SteerLimitOf(float speed) {
    const float limit = std::log10(speed);
    return limit > 0.0f ? limit : 0.05f;
}

WORD CellFlagsUnder(const D3DVECTOR& p) {
    if (!g_pTerrain || !g_pTerrain->cellFlags) return 0;
    const POINT c = WorldToCell(p);
    return g_pTerrain->cellFlags[c.y * kTerrainCells + c.x];
}

bool GroundHeight(const D3DVECTOR& p, float* h) {
    return g_pTerrain && g_pTerrain->GetHeight(p, h, nullptr, 0, nullptr) == 1;
}

}  // namespace

void QUnit::SetMoveDest(const D3DVECTOR& p) {
    moveWaitTime = 0;
    const QUnitType* t = UnitType();
    if (!t) return;
    if (Flying() && t->speedAir == 0.0f) return;
    if (!Flying() && t->speedLand == 0.0f && !Submerged()) return;
    const float s = Flying() ? speedAir : InLiquid() ? speedLiquid : speedLand;
    vVelocity = Scale(vF, s);
    steerLimit = SteerLimitOf(s);
    vMoveDest = p;
    if (!IsCellPassable(p)) {
        int found;
        D3DVECTOR free;
        FindFreeCell(&free, &found, this, p);
        if (!found) return;
        vMoveDest = free;
    }
    float h;
    if (!GroundHeight(vMoveDest, &h)) return;
    if (Submerged())
        vMoveDest.y = std::min(p.y, h - TravelHeight());
    else
        vMoveDest.y = Flying() ? h + TravelHeight() : h;
    fstr = FSTR_WALK;
    PlayMoveAnimation();
    // A unit that stands where it may not first walks to the nearest cell of its own.
    if (!(CellFlagsUnder(vPos) & moveMask)) {
        fstr &= ~FSTR_PATH;
        if (!EscapeToCell(OwnContours() | CELL_RING)) Stop();
    }
}

void QUnit::GatherNeighbours(QUnit* unit, float angle, float range, QGameObj** objects, LONG* count, float* gaps,
                             D3DVECTOR* directions, LONG maximum, float* distances) {
    *count = 0;
    const float cone = std::cos(angle);
    QGameObj* found[kMaxNeighbours];
    LONG n = 0;
    g_procMan.CollectInArea(unit->vPos, static_cast<LONG>(range), std::min(maximum, kMaxNeighbours), found, &n,
                            COLLECT_UNITS | COLLECT_BUILDINGS | COLLECT_STATICS);
    const bool flies = unit->Flying();
    const D3DVECTOR own = Add(unit->vCentre, Scale(unit->vVelocity, g_frameTime));
    for (LONG i = 0; i < n; ++i) {
        QGameObj* o = found[i];
        if (o == unit || !o->def) continue;
        const bool isUnit = o->Kind() == KIND_UNIT;
        if (!isUnit && !flies) continue;
        if (isUnit && (static_cast<QUnit*>(o)->uFlags & UF_SUBMERGED) && !unit->Submerged()) continue;
        D3DVECTOR d = Sub(Add(o->vCentre, Scale(o->vVelocity, g_frameTime)), own);
        const float distance = Length(d);
        const float gap = distance - o->def->radius - unit->def->radius;
        if (gap > range) continue;
        if (flies && !isUnit) {
            if (o->Kind() == KIND_BUILDING && d.y > 0.0f) d.y = -d.y;
            (std::fabs(d.x) >= std::fabs(d.z) ? d.x : d.z) *= 2.0f;
            VecNormalize(&d);
        } else if (distance != 0.0f) {
            // The length just taken is the one VecNormalize would take again: the same scale.
            d = Scale(d, 1.0f / distance);
        }
        if (VecDot(&d, &unit->vF) < cone) continue;
        objects[*count] = o;
        gaps[*count] = std::max(gap, 0.001f);
        directions[*count] = d;
        distances[*count] = distance;
        ++*count;
    }
}

D3DVECTOR QUnit::SidestepDirection(QGameObj* const*, LONG count, const float* gaps,
                                   const D3DVECTOR* directions) const {
    LONG nearest = -1;
    for (LONG i = 0; i < count; ++i)
        if (VecDot(&directions[i], &vF) > 0.0f && (nearest < 0 || gaps[i] < gaps[nearest])) nearest = i;
    if (nearest < 0) return {0, 0, 0};
    const D3DVECTOR& d = directions[nearest];
    const D3DVECTOR side = Sub(d, Scale(vF, VecDot(&d, &vF)));
    return Normalised(Scale(side, -1.0f));
}

QUnit* NearestUnitInList(QGameObj* const* objects, LONG count, const float* gaps, float* gap) {
    QUnit* nearest = nullptr;
    float best = 10000.0f;
    for (LONG i = 0; i < count; ++i)
        if (objects[i] && objects[i]->Kind() == KIND_UNIT && gaps[i] < best) {
            best = gaps[i];
            nearest = static_cast<QUnit*>(objects[i]);
        }
    *gap = best;
    return nearest;
}

// ---------------------------------------------------------------------------------------------
// The movement step

void QUnit::Move() {
    if (!fstr) return;
    vPrevPos = vPos;
    if (!(fstr & FSTR_PATH) && !Flying() && !Submerged() && Replan()) return;
    if (CloseCombat()) return;
    if (!(fstr & (FSTR_PATH | FSTR_ESCAPE | FSTR_WALK | FSTR_TARGET))) return;
    // The neighbours serve the steering only. A re-plan or a close-combat check that lets the
    // step go on has changed nothing they are found by (the unit's place, velocity, axes and
    // flags), so they are gathered here, after the early ends, as they would be before them.
    QGameObj* objs[kMaxNeighbours];
    float gaps[kMaxNeighbours], dists[kMaxNeighbours];
    D3DVECTOR dirs[kMaxNeighbours];
    LONG n = 0;
    GatherNeighbours(this, kConeAngle, static_cast<float>(vision), objs, &n, gaps, dirs, kMaxNeighbours, dists);
    Steer(dirs, objs, gaps, n);
    Arrive();
}

// Re-planning on a contour or ring cell: the teleport, entering and capturing that end there, a
// new goal cell, and the path search. 1 when the step ends.
int QUnit::Replan() {
    const WORD f = CellFlagsUnder(vPos);
    if (!(f & kContourOrRing)) {
        if (f != 0 && (f & moveMask) && !(f & CELL_OCCUPIED)) return 0;
    } else {
        const bool free = hitpoints >= 0 && !owner;
        if ((uFlags & UF_TELEPORT_TRIP) && free && IsObjectActive(pPortal) && StepTeleport(kTeleportTrigger)) return 1;
        if (free && pEnterBuilding) {
            if (!IsObjectActive(pEnterBuilding)) {
                ClearMovement();
                Stop();
                return 1;
            }
            if (PlanarDistance(vPos, pEnterBuilding->vPos) <= kEnterReach * FootprintRadius(pEnterBuilding) &&
                (f & CELL_RING))
                return EnterBuilding(pEnterBuilding);
        }
        if (free && (uFlags & UF_CAPTURING)) {
            if (!IsObjectActive(target) || target->Kind() != KIND_BUILDING) {
                ClearMovement();
                Stop();
                return 1;
            }
            auto* building = static_cast<QBuilding*>(target);
            if (PlanarDistance(vPos, building->vPos) <= kEnterReach * FootprintRadius(building))
                return CaptureBuilding(building, 1);
        }
        if (target && target->inUse) vMoveDest = target->vPos;
        if (!IsCellPassable(vMoveDest)) {
            int found;
            D3DVECTOR free;
            FindFreeCell(&free, &found, this, vMoveDest);
            if (!found) {
                Stop();
                return 1;
            }
            vMoveDest = free;
        }
    }
    if (FindPath(vMoveDest, 0)) return 0;
    Stop();
    instFlags |= OBJ_MOVE_GIVEN_UP;
    return 1;
}

// Close combat with a unit within reach: the unit stops, strikes and faces it. 1 when it does.
int QUnit::CloseCombat() {
    if (!(fstr & FSTR_TARGET) || !target || !target->inUse || attackDamage[0] == 0 ||
        !((poFlags & PO_ATTACKING) || (u2Flags & U2_ATTACK_MOVE)))
        return 0;
    float reach = def->radius;
    if (reach < 3.0f) reach *= 0.5f;
    if (!CanAttackNow(target) || !(dtt <= reach) || target->Kind() != KIND_UNIT || InLiquid()) return 0;
    ClearMovement();
    if (!IsCurrentAction(ACTION_MELEE)) SetAnimation(ACTION_MELEE, 1);
    FaceObject(target);
    return 1;
}

// The velocity toward the path point, the goal or the target, kept from the neighbours and
// turned by at most steerLimit, and the move along it over the ground.
void QUnit::Steer(const D3DVECTOR* dirs, QGameObj* const* objs, const float* gaps, LONG count) {
    D3DVECTOR dir = {0, 0, 0};
    bool drive = true;
    if (fstr & (FSTR_PATH | FSTR_ESCAPE)) {
        dir = Normalised(Sub(vPathPoints[std::clamp<LONG>(iPathPoint, 0, kMaxPathPoints - 1)], vPos));
    } else if (fstr & FSTR_WALK) {
        dir = Normalised(Sub(vMoveDest, vPos));
    } else if (IsObjectActive(target)) {
        vMoveDest = target->vPos;
        vMoveDest.y += PathPointLift();
        dir = Normalised(Sub(vMoveDest, vPos));
    } else {
        drive = false;
    }
    D3DVECTOR a = drive ? Sub(Scale(dir, speed), vVelocity) : D3DVECTOR{0, 0, 0};
    for (LONG i = 0; i < count; ++i) {
        if (objs[i] == target) continue;
        float g = gaps[i];
        if (objs[i]->Kind() == KIND_UNIT && static_cast<QUnit*>(objs[i])->IsCurrentAction(ACTION_MELEE))
            g *= kMeleeGapFactor;
        a = Sub(a, Scale(dirs[i], 1.0f / (g * g * g)));
    }
    if (fstr & (FSTR_PATH | FSTR_ESCAPE)) a = Add(a, Scale(dir, kPathPull));
    if (Length(a) > steerLimit) a = Scale(Normalised(a), steerLimit);
    vVelocity = Scale(Normalised(Add(vVelocity, a)), speed);
    D3DVECTOR p = Add(vPos, Scale(vVelocity, g_frameTime));
    if (vVelocity.x != 0.0f || vVelocity.y != 0.0f || vVelocity.z != 0.0f) StandOnGround(p);
    speed = Length(vVelocity);
}

// Step 10: the new point held on the ground, in the air or under the surface, the axes turned to
// the velocity, and the liquid flag from the ground under it.
void QUnit::StandOnGround(D3DVECTOR p) {
    if (!g_pTerrain) return;
    const bool flying = Flying(), submerged = Submerged();
    const int mode = (!(oFlags & OF_SWIMMER) && !flying) || submerged ? 1 : 0;
    D3DVECTOR normal, ground;
    MapDefEntry tri;
    if (g_pTerrain->GetGroundPointNormal(p, &normal, &ground, &tri, mode) != 1) return;
    if (flying) {
        const float lowest = ground.y + 0.5f * TravelHeight();
        if (p.y > kFlyCeiling) {
            p.y = kFlyCeiling;
            LevelForward();
        } else if (p.y < lowest) {
            p.y = lowest;
            LevelForward();
        }
    } else if (submerged) {
        if (p.y < ground.y + kBottomClearance) {
            p.y = ground.y + kBottomClearance;
            LevelForward();
        }
        float surface;
        if (GroundHeight(p, &surface) && surface - TravelHeight() < p.y) {
            p.y = surface - TravelHeight();
            LevelForward();
        }
    } else {
        vVelocity = Scale(Normalised(Sub(ground, vPos)), Length(vVelocity));
        p = Add(vPos, Scale(vVelocity, g_frameTime));
    }
    D3DVECTOR forward = Normalised(vVelocity);
    if (!flying && !(uFlags & (UF_KEEP_SLOPE | UF_SUBMERGED))) forward.y = 0.0f;
    if (VecNormalize(&forward)) {
        const D3DVECTOR upRef = (uFlags & UF_KEEP_SLOPE) ? normal : D3DVECTOR{0, 1, 0};
        D3DVECTOR right, up;
        VecCross(&right, &upRef, &forward);
        VecCross(&up, &forward, &right);
        // The cross products shrink up by the sine between forward and the up reference: a flyer
        // climbing or a diver going down would be drawn squashed. Straight up or down there is no
        // up at all, and the unit keeps the axes it had.
        if (VecNormalize(&up)) SetBasis(forward, up);
    }
    const QMesh* mesh = tri.mesh < g_pTerrain->meshCount ? g_pTerrain->meshes[tri.mesh] : nullptr;
    oFlags &= ~OF_IN_LIQUID;
    if (!flying && mesh && (mesh->meshFlags & kLiquidMeshes) && !(CellFlagsUnder(vPos) & CELL_EDGE1))
        oFlags |= OF_IN_LIQUID;
    SetPosition(p, 1);
}

// Steps 12 and 13: the arrival of a straight walk (or its giving up near the goal), and the
// passing of path points.
void QUnit::Arrive() {
    if (!(fstr & (FSTR_PATH | FSTR_ESCAPE | FSTR_TARGET))) {
        const float d = PlanarDistance(vPos, vMoveDest);
        if (d <= def->radius) {
            ClearMovement();
            LevelUnlessSloped();
            PlayIdleAnimation();
            return;
        }
        if (d <= kNearGoal) {
            moveWaitTime += g_frameTime;
            if (moveWaitTime > kGiveUpTime) {
                const DWORD keep = uFlags & UF_AIRETURNTOSTART, keep2 = u2Flags & U2_ATTACK_MOVE;
                Stop();
                uFlags |= keep;
                u2Flags |= keep2;
            }
        }
    }
    if (nPathPoints == 0 || iPathPoint >= nPathPoints || iPathPoint < 0) return;
    const float d = PlanarDistance(vPos, vPathPoints[iPathPoint]);
    const float next = iPathPoint + 1 < nPathPoints ? PlanarDistance(vPos, vPathPoints[iPathPoint + 1]) : kLastPointFar;
    if (!(d <= kPointReached || next <= d)) return;
    ++iPathPoint;
    u2Flags |= U2_FOLLOWED_PATH;
    if (iPathPoint < nPathPoints) return;
    fstr &= ~FSTR_ESCAPE;
    const D3DVECTOR& last = target ? target->vPos : vMoveDest;
    if (PlanarDistance(vPos, last) > kGoalFar) {
        fstr &= ~FSTR_PATH;
    } else if (!(fstr & ~(FSTR_PATH | FSTR_ESCAPE))) {
        ClearMovement();
        LevelUnlessSloped();
        PlayIdleAnimation();
    } else {
        fstr &= ~(FSTR_PATH | FSTR_ESCAPE);
    }
}
