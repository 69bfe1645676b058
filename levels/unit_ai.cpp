/*
 * Makes a unit act on its own once per period. Attach sets the period and a random phase; Update
 * adds up frame time and, when the period is reached, picks by the unit's type between wandering,
 * a target search and the worker or caster step. Wandering gets its goal from AI_PickDestination,
 * which turns a mode, a radius and an anchor into a point on the map and leaves the walking to the
 * unit.
 */
#include "levels/unit_ai.h"

#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "units/player.h"
#include "units/side_rules.h"
#include "units/spiral.h"
#include "units/unit.h"

DWORD g_aiResourceAvailable[5];
float g_aiNewCityClock;
DWORD g_aiNewCityDue;

namespace {

struct PeriodOfType {
    LONG id;
    float period;
};

constexpr PeriodOfType kPeriods[] = {{463, 0.5f},   {505, 0.5f},   {689, 0.5f}, {690, 0.5f},
                                     {605, 0.65f},  {693, 0.75f},  {1078, 1.25f}, {1082, 2.0f},
                                     {1183, 2.0f},  {1243, 0.55f}};
constexpr float kDefaultPeriod = 1.0f;
constexpr float kSubmergedPeriod = 2.0f;

// Wandering: the radius by type, and the draws (rand() % 100) that start a wander.
constexpr float kWanderFar = 100.0f;
constexpr float kWanderNear = 10.0f;
constexpr int kSubmergedWanderFrom = 51;  // at least this
constexpr int kWanderUpTo = 50;           // at most this
// Destinations stay inside the map's border.
constexpr float kDestMin = 25.0f;
constexpr float kDestMax = 486.0f;
// The search kinds of the units that only look for targets: buildings and units.
constexpr int kFindAll = FIND_BUILDINGS | FIND_UNITS;

// Maps a draw linearly onto the radius: 0 gives -radius, 32767 gives +radius.
float RandomOffset(float radius) {
    return (2.0f * static_cast<float>(host::rand()) / 32767.0f - 1.0f) * radius;
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// The point plus random x and z offsets (x drawn first).
D3DVECTOR AroundPoint(const D3DVECTOR& centre, float radius) {
    // The offsets are independent, so the area is a square: radius 10 can reach about 14.1 away at
    // a corner. The height stays that of the centre.
    D3DVECTOR p = centre;
    p.x += RandomOffset(radius);
    p.z += RandomOffset(radius);
    return p;
}

// The base position of the first player other than `player` on the human or the computer side.
const QPlayer* FirstOpponent(DWORD player) {
    for (int q = 0; q < kPlayerCount; ++q)
        if (static_cast<DWORD>(q) != player && (g_players[q].type == 1 || g_players[q].type == 2)) return &g_players[q];
    return nullptr;
}

// Mode 4: the first spiral point scaled by the radius around the object where a unit may stand
// and no other building does.
D3DVECTOR FirstFreeSpiralPoint(QGameObj* o, float radius) {
    // Null for an object that is no unit; the passability test is then skipped and only buildings
    // rule a point out.
    QUnit* unit = dynamic_cast<QUnit*>(o);
    for (const SpiralOffset& s : g_spiralOffsets) {
        D3DVECTOR p = o->vPos;
        p.x += static_cast<float>(s.dx) * radius;
        p.z += static_cast<float>(s.dz) * radius;
        if (unit && !unit->IsCellPassable(p)) continue;
        if (!g_procMan.IsBuildingInArea(p, static_cast<LONG>(radius), o)) return p;
    }
    return o->vPos;
}

}  // namespace

void AI_PickDestination(D3DVECTOR* out, const AIDestSpec& spec, QGameObj* object) {
    D3DVECTOR p = {};
    switch (spec.mode) {
        case 0: {
            if (!object) break;
            QUnit* unit = dynamic_cast<QUnit*>(object);
            const QUnitType* t = unit ? unit->UnitType() : nullptr;
            // A submerged type also wanders up and down.
            const float dy = t && (t->uFlagsTemplate & UF_SUBMERGED) ? RandomOffset(spec.radius) : 0.0f;
            p = AroundPoint(object->vPos, spec.radius);
            p.y = object->vPos.y + dy;
            // The unit keeps its own position when the drawn point is impassable. There is no
            // second draw, so a wander may come to nothing until a later tick.
            if (unit && !unit->IsCellPassable(p)) {
                *out = object->vPos;
                return;
            }
            break;
        }
        case 1: p = AroundPoint(spec.point, spec.radius); break;
        case 2:
            if (spec.player < static_cast<DWORD>(kPlayerCount)) p = AroundPoint(g_players[spec.player].vBasePos, spec.radius);
            break;
        case 3: {
            // Here spec.player is the player to skip, whereas mode 2 takes it as the player whose
            // base is wanted.
            const QPlayer* q = FirstOpponent(spec.player);
            // Without an opponent the point is drawn around the origin, so with radius 10 the
            // clamp below puts both x and z at 25.
            p = AroundPoint(q ? q->vBasePos : D3DVECTOR{0, 0, 0}, spec.radius);
            if (!q) p.y = 0.0f;
            break;
        }
        case 4:
            if (object) p = FirstFreeSpiralPoint(object, spec.radius);
            break;
        default: break;
    }
    p.x = Clamp(p.x, kDestMin, kDestMax);
    p.z = Clamp(p.z, kDestMin, kDestMax);
    *out = p;
}

void AI_Wander(QUnit* unit, float radius) {
    AIDestSpec spec;
    spec.mode = 0;
    spec.radius = radius;
    D3DVECTOR dest;
    AI_PickDestination(&dest, spec, unit);
    unit->MoveTo(dest);
}

float UnitAIPeriod(LONG typeId, DWORD uFlagsTemplate) {
    if (uFlagsTemplate & UF_SUBMERGED) return kSubmergedPeriod;
    for (const PeriodOfType& p : kPeriods)
        if (p.id == typeId) return p.period;
    return kDefaultPeriod;
}

QUnit* QUnitAI::Unit() const {
    return static_cast<QUnit*>(owner);
}

void QUnitAI::Attach(QUnit* unit) {
    owner = unit;
    const QUnitType* t = unit ? unit->UnitType() : nullptr;
    period = t ? UnitAIPeriod(t->id, t->uFlagsTemplate) : kDefaultPeriod;
    // The random phase keeps units attached together from all acting in the same frame. With a
    // period of 2.0 and a draw of 16384, elapsed starts near 1.0 and the first action comes about
    // a second later.
    elapsed = static_cast<float>(host::rand()) / 32767.0f * period;
}

void QUnitAI::Update() {
    elapsed += g_frameTime;
    if (elapsed < period) return;
    // Reset to 0 rather than reduced by the period, so one long frame causes a single action, not
    // several.
    elapsed = 0;
    if (g_bEditPlace) return;
    QUnit* u = Unit();
    const QUnitType* t = u ? u->UnitType() : nullptr;
    if (!t) return;
    const int p = u->iPlayer;
    const bool local = p == g_sysInfo.localPlayer;
    // Rule set 1 goes to players of type 1; other types, and an index past the player table, get
    // set 2.
    const QSideRules* rules = GetSideRules(p < kPlayerCount && g_players[p].type == 1 ? 1 : 2);
    if (t->uFlagsTemplate & UF_SUBMERGED) {
        // The path is tested first, so a unit already walking makes no draw. Draws 51 to 99 start
        // a submerged wander, 49 in 100; the wanderers below start on 0 to 50, 51 in 100.
        if (u->nPathPoints <= 0 && host::rand() % 100 >= kSubmergedWanderFrom) AI_Wander(u, kWanderNear);
        return;
    }
    switch (t->id) {
        case kAIWandererFar:
        case kAIWandererNear:
            if (u->nPathPoints <= 0 && host::rand() % 100 <= kWanderUpTo)
                AI_Wander(u, t->id == kAIWandererFar ? kWanderFar : kWanderNear);
            break;
        case kAIWorkerType:
            if (!local) WorkerStep();
            break;
        case kAICasterType:
        case kAICasterType2:
            if (local)
                u->FindTarget(kFindAll);
            else
                CasterStep(rules);
            break;
        default: u->FindTarget(kFindAll); break;
    }
}
