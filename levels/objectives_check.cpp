// The once-a-second check of the level's objectives: the lose conditions, the victory, and one
// objective evaluated in turn.
#include "levels/level_save.h"
#include "levels/objectives.h"
#include "objects/proc_man.h"
#include "platform/sound.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "units/building.h"
#include "units/unit.h"

namespace {

constexpr int kSndPrimaryComplete = 15;    // "SNDEvPrimaryComplete"
constexpr int kSndSecondaryComplete = 16;  // "SNDEvSecondaryComplete"
constexpr BYTE kPrisonerColour = 3;
constexpr int kComputerPlayer = 1;
// The timer value that makes the next frame check at once: an objective already met gives its
// turn to the next one.
constexpr float kCheckNow = 1000.0f;

bool ValidKind(const QObjective& o) {
    return o.kind >= OBJ_CALLUNITS && o.kind <= OBJ_CAPTURETIMED;
}

// Met as the checks see it: an objective of a kind outside the table never is.
bool Met(const QObjective& o) {
    return ValidKind(o) && o.met;
}

bool InWorld(const QGameObj& o) {
    return o.instFlags & OBJ_OCCUPANCY_MARKED;
}

DWORD DefinitionId(const QGameObj& o) {
    return o.definition ? static_cast<DWORD>(o.definition->id) : 0;
}

// Calls fn for every object in use of the pool, in its in-use order, until fn answers true;
// true when it did.
template <typename T, int N, typename Fn>
bool AnyInUse(const QPool<T, N>& pool, Fn fn) {
    if (!pool.objects || !pool.active) return false;
    for (LONG i = 0; i < pool.count; ++i)
        if (fn(pool.objects[pool.active[i]])) return true;
    return false;
}

template <typename T, int N>
bool HasLive(const QPool<T, N>& pool, int player) {
    return AnyInUse(pool, [player](const QGameObj& o) { return InWorld(o) && o.iPlayer == player && o.hitpoints >= 0; });
}

bool HasLiveObject(int player) {
    return HasLive(g_procMan.units, player) || HasLive(g_procMan.buildings, player);
}

// The player's objects of the definition in the world, whatever their hit points.
template <typename T, int N>
LONG CountOf(const QPool<T, N>& pool, int player, DWORD defId) {
    LONG n = 0;
    AnyInUse(pool, [&](const QGameObj& o) {
        if (InWorld(o) && o.iPlayer == player && DefinitionId(o) == defId) ++n;
        return false;
    });
    return n;
}

// The object in use at the pool index that has the name, or null (also for an index outside
// the pool).
template <typename T, int N>
QGameObj* NamedAt(const QPool<T, N>& pool, WORD index, const char* name) {
    if (!pool.objects || index >= N) return nullptr;
    T& o = pool.objects[index];
    return o.inUse && host::stricmp(o.name, name) == 0 ? &o : nullptr;
}

QGameObj* NamedObject(bool unit, WORD index, const char* name) {
    return unit ? NamedAt(g_procMan.units, index, name) : NamedAt(g_procMan.buildings, index, name);
}

// The first object in use of that name (and in the world, when asked), in in-use order.
template <typename T, int N>
int FindNamed(const QPool<T, N>& pool, const char* name, bool inWorld) {
    int found = -1;
    AnyInUse(pool, [&](const QGameObj& o) {
        if (host::stricmp(o.name, name) != 0 || (inWorld && !InWorld(o))) return false;
        found = o.poolIndex;
        return true;
    });
    return found;
}

void Post(UINT message) {
    PostMessageA(nullptr, message, 0, 0);
}

int Owner(const QObjective& o) {
    return o.kind <= OBJ_CBCOUNTBYNAME ? kComputerPlayer : g_sysInfo.localPlayer;
}

bool UnitKind(const QObjective& o) {
    switch (o.kind) {
        case OBJ_CALLUNITS: case OBJ_CUCOUNT: case OBJ_CUCOUNTBYNAME: case OBJ_HALLUNITS: case OBJ_HUCOUNT:
        case OBJ_HUCOUNTBYNAME: case OBJ_RESCUE: case OBJ_RESCUETIMED:
            return true;
        default:
            return false;
    }
}

// Kinds 5, 6, 11 and 12: the presence of the named object. A unit that is not found yet (or
// whose stored index lies outside the pool) is looked for in the world first; while there is
// none the objective is not evaluated.
void EvaluateByName(QObjective& o) {
    const bool unit = UnitKind(o);
    if (unit && (o.objIndex == kObjectNotFound || o.objIndex >= kUnitPool)) {
        const int index = FindNamed(g_procMan.units, o.name, true);
        if (index < 0) return;
        o.objIndex = static_cast<WORD>(index);
    }
    const QGameObj* obj = NamedObject(unit, o.objIndex, o.name);
    o.met = OBJECTIVES_Compare(&o, obj && obj->hitpoints >= 0 ? 1 : 0);
}

// Kinds 13 to 16. A timed one fails once the clock has passed its limit; an untimed primary one
// fails when its object is gone.
void EvaluateRescue(QObjective& o) {
    const bool timed = o.kind == OBJ_RESCUETIMED || o.kind == OBJ_CAPTURETIMED;
    const bool rescue = o.kind == OBJ_RESCUE || o.kind == OBJ_RESCUETIMED;
    if (timed && g_gameClock > o.timeLimit) {
        o.met = 1;
        o.win = 0;
        return;
    }
    const QGameObj* obj = NamedObject(rescue, o.objIndex, o.name);
    if (obj && obj->iPlayer == g_sysInfo.localPlayer && (!rescue || obj->colour == kPrisonerColour)) {
        o.met = 1;
    } else if (!timed && o.primary && !obj) {
        o.met = 1;
        o.win = 0;
    }
}

// Step 4 and 5 for one objective that is not met yet.
void Evaluate(QObjective& o) {
    const int player = Owner(o);
    switch (o.kind) {
        case OBJ_CALLUNITS: case OBJ_HALLUNITS:
            o.met = HasLive(g_procMan.units, player) ? 0 : 1;
            break;
        case OBJ_CALLBUILDINGS: case OBJ_HALLBUILDINGS:
            o.met = HasLive(g_procMan.buildings, player) ? 0 : 1;
            break;
        case OBJ_CUCOUNT: case OBJ_HUCOUNT:
            o.met = OBJECTIVES_Compare(&o, CountOf(g_procMan.units, player, o.defId));
            break;
        case OBJ_CBCOUNT: case OBJ_HBCOUNT:
            o.met = OBJECTIVES_Compare(&o, CountOf(g_procMan.buildings, player, o.defId));
            break;
        case OBJ_CUCOUNTBYNAME: case OBJ_CBCOUNTBYNAME: case OBJ_HUCOUNTBYNAME: case OBJ_HBCOUNTBYNAME:
            EvaluateByName(o);
            break;
        case OBJ_RESCUE: case OBJ_CAPTURE: case OBJ_RESCUETIMED: case OBJ_CAPTURETIMED:
            EvaluateRescue(o);
            break;
        default:
            break;  // not an objective of the table: never met
    }
}

// Step 2: a level without objectives. A scenario is won when player 1 has nothing left, and
// lost when the local player has nothing left; only one outcome is posted.
void DecideWithoutObjectives() {
    if (!g_bScenario || !HasLiveObject(kComputerPlayer))
        Post(g_qmMyPrimaryComplete);
    else if (!HasLiveObject(g_sysInfo.localPlayer))
        Post(g_qmComputerPrimaryComplete);
}

// Step 3: true when the level is decided.
bool Decided() {
    bool winsLeft = false;
    for (DWORD i = 0; i < g_nObjectives; ++i) {
        const QObjective& o = g_objectives[i];
        if (o.kind == 0) continue;
        if (Met(o) && o.primary && !o.win) {
            Post(g_qmComputerPrimaryComplete);
            return true;
        }
        if (o.primary && o.win && !Met(o)) winsLeft = true;
    }
    if (!HasLiveObject(g_sysInfo.localPlayer)) {
        Post(g_qmComputerPrimaryComplete);
        return true;
    }
    if (!winsLeft) {
        Post(g_qmMyPrimaryComplete);
        return true;
    }
    return false;
}

}  // namespace

int OBJECTIVES_Compare(const QObjective* o, LONG value) {
    switch (o->op) {
        case 0: return value == o->count ? 1 : 0;
        case 1: return value < o->count ? 1 : 0;
        case 2: return value > o->count ? 1 : 0;
        case 3: return value <= o->count ? 1 : 0;
        case 4: return value >= o->count ? 1 : 0;
        case 5: return value != o->count ? 1 : 0;
        default: return 0;
    }
}

int FindObjectIdByName(const char* name, DWORD kind) {
    if (!name) return -1;
    if (kind == KIND_UNIT) return FindNamed(g_procMan.units, name, false);
    if (kind == KIND_BUILDING) return FindNamed(g_procMan.buildings, name, false);
    return -1;
}

int OBJECTIVES_Update() {
    if (g_bObjectivesOff) return 1;
    g_objectiveTimer += g_frameTime;
    if (g_objectiveTimer < 1.0f) return 1;
    g_objectiveTimer = 0.0f;
    if (g_nObjectives == 0) {
        DecideWithoutObjectives();
        return 1;
    }
    // A count beyond the array would come from a damaged file, which the loader refuses.
    if (g_nObjectives > kMaxObjectives || Decided()) return 1;
    if (g_objectiveNext >= g_nObjectives) g_objectiveNext = 0;
    QObjective& o = g_objectives[g_objectiveNext];
    if (Met(o)) {
        g_objectiveTimer = kCheckNow;
    } else {
        Evaluate(o);
        if (Met(o) && o.win) EVSOUND_Play(g_evSounds[o.primary ? kSndPrimaryComplete : kSndSecondaryComplete]);
    }
    if (++g_objectiveNext >= g_nObjectives) g_objectiveNext = 0;
    return 1;
}
