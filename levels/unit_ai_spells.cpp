/*
 * Lets a caster choose a spell and queue its cast. CasterStep tries friendly, then hostile, then
 * area spells and stops after the first choice that fits. Each choice walks a spell table from a
 * random start and asks a fit test about each entry; Cast then creates the spell object and sends
 * the order. A fitting teleport leaves its landing point in g_aiTeleportPoint, which Cast reads,
 * so no other fit test may run between the two. The OF_SPELL_TARGET mark set by Cast keeps a
 * marked object from being chosen again for a targeted spell.
 */
#include "levels/unit_ai_spells.h"

#include <cmath>

#include "levels/ai_controller.h"
#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "levels/unit_ai.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "units/building.h"
#include "units/player.h"
#include "units/spell.h"
#include "units/unit.h"
#include "world/terrain.h"

D3DVECTOR g_aiTeleportPoint;

namespace {

constexpr DWORD kTeleportTypes[] = {633, 605};
constexpr int kTeleportDrawFrom = 750;  // rand() % 1000 at least this
constexpr float kLandMin = 16.0f;
constexpr float kLandMaxX = 496.0f;
constexpr float kLandMaxZ = 506.0f;
constexpr float kLandLift = 1.5f;
constexpr float kFarAway = 10000.0f;
constexpr int kSearchInstead = 125;  // rand() % 1000 below this: a target search instead
constexpr DWORD kSpellAlwaysTaken = 0x2;
constexpr WORD kNoTarget = 0xFFFF;

float Draw() {
    return static_cast<float>(host::rand()) / 32767.0f;
}

// An owner index past the player table reads as type 0, which matches neither the human side (1)
// nor the computer side (2).
LONG PlayerType(const QGameObj* o) {
    return o->iPlayer < kPlayerCount ? g_players[o->iPlayer].type : 0;
}

bool IsUnit(const QGameObj* o) { return o && o->Kind() == KIND_UNIT; }
bool IsUnitOrBuilding(const QGameObj* o) { return o && (o->Kind() == KIND_UNIT || o->Kind() == KIND_BUILDING); }

// The caster must be able to cast, the target must not carry the spell yet, and no earlier cast
// may still have the target marked.
bool Castable(QPlayerGameObj* caster, DWORD spell, const QGameObj* t, const QSideRules* rules) {
    return caster->CanCast(spell, rules) && t->LacksSpell(static_cast<LONG>(spell)) && !(t->oFlags & OF_SPELL_TARGET);
}

// The unit under attack, with its target, as a player object; null when it is no unit.
const QPlayerGameObj* AsUnit(const QGameObj* o) {
    return IsUnit(o) ? dynamic_cast<const QPlayerGameObj*>(o) : nullptr;
}

// The landing point beside the first building of the local player that gives one.
bool FindLandingPoint() {
    auto& pool = g_procMan.buildings;
    for (int i = 0; pool.objects && i < kBuildingPool; ++i) {
        const QBuilding& b = pool.objects[i];
        if (!b.inUse || b.iPlayer != g_sysInfo.localPlayer) continue;
        // Each building gets one try, at its own position shifted by up to 1 in x and z. A point
        // off the allowed land or without a terrain height moves the search on to the next
        // building.
        const float x = b.vPos.x + (2.0f * Draw() - 1.0f);
        const float z = b.vPos.z + (2.0f * Draw() - 1.0f);
        if (x < kLandMin || z < kLandMin || x > kLandMaxX || z > kLandMaxZ) continue;
        float h;
        if (!g_pTerrain || !g_pTerrain->GetHeight({x, 0.0f, z}, &h, nullptr, 0, nullptr)) continue;
        // Written only on success, so a failed search leaves the previous point in place. Ground
        // at height 10 gives a landing height of 11.5.
        g_aiTeleportPoint = {x, h + kLandLift, z};
        return true;
    }
    return false;
}

bool FriendlyFits(QPlayerGameObj* c, QGameObj* t, const QSideRules* rules, DWORD s) {
    const LONG hp = t->hitpoints, max = t->maxHitPoints;
    const QPlayerGameObj* u = AsUnit(t);
    switch (s) {
        // The halving is in whole numbers: with a maximum of 75 the limit is 37, so 36 hitpoints
        // fit and 37 do not. Spell 1231 below works the same way with a quarter.
        case 691: return hp > 0 && hp < max / 2 && Castable(c, s, t, rules);
        case 1233:
        case 1235:
            return u && hp > 0 && (u->poFlags & PO_UNDER_ATTACK) && u->attackDamage[0] != 0 && Castable(c, s, t, rules);
        case 617:
        case 1182:
            // Fits a unit that is under attack while its own target is a unit with more hitpoints
            // left than it has.
            return u && u->target && hp > 0 && (u->poFlags & PO_UNDER_ATTACK) && IsUnit(u->target) &&
                   u->target->hitpoints > hp && Castable(c, s, t, rules);
        case 1231: return hp > 0 && hp < max / 4 && Castable(c, s, t, rules);
        case 1181: return u && u->target && hp < 0 && Castable(c, s, t, rules);
        case kAITeleportSpell: {
            // The draw comes first and passes for 750 to 999, a quarter of the time, so most
            // requests end before the type and landing checks.
            if (host::rand() % 1000 < kTeleportDrawFrom || hp <= 0 || !t->def) return false;
            const DWORD type = static_cast<DWORD>(t->def->id);
            if (type != kTeleportTypes[0] && type != kTeleportTypes[1]) return false;
            // The landing search stays last because it overwrites the shared point; it runs only
            // when everything else already allows the cast.
            return Castable(c, s, t, rules) && FindLandingPoint();
        }
        default: return false;  // 687 never fits
    }
}

// The first entry of the table that fits, from a random start and wrapping round.
template <typename Fits>
int ChooseFrom(const DWORD* table, int n, Fits fits, DWORD* spell) {
    // The random start varies which of several fitting spells wins. With n = 5 and a start of 3
    // the order is 3, 4, 0, 1, 2. The table must not be empty, since n is the divisor.
    const int start = host::rand() % n;
    for (int k = 0; k < n; ++k) {
        const int i = (start + k) % n;
        if (fits(i)) {
            *spell = table[i];
            return 1;
        }
    }
    return 0;
}

// The group of an object, or -1 for one of neither side.
int GroupOf(const QGameObj* o) {
    const LONG side = PlayerType(o);
    if (side != 1 && side != 2) return -1;
    const bool building = o->Kind() == KIND_BUILDING;
    if (!building && o->Kind() != KIND_UNIT) return -1;
    // Computer buildings are 0, computer units 1, human buildings 2 and human units 3. The AREA_
    // indices used by the area spells depend on this numbering.
    return (side == 2 ? 0 : 2) + (building ? 0 : 1);
}

// The object of the group nearest its centroid in x and z (below 10000), the first on a tie.
void FindRepresentative(AIAreaSummary& s, int group) {
    // The centroid can lie on empty ground between objects, so the position of a real member is
    // taken as the aim. The centroids must be finished before this runs; an empty group keeps its
    // reset representative.
    AIAreaGroup& g = s.groups[group];
    float best = kFarAway;
    for (LONG i = 0; i < s.nObjects; ++i) {
        const QGameObj* o = s.objects[i];
        if (!o || GroupOf(o) != group) continue;
        const float dx = o->vPos.x - g.centroid.x, dz = o->vPos.z - g.centroid.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d < best) {
            best = d;
            g.representative = o->vPos;
        }
    }
}

// Creates the spell for the caster's owner and queues its cast on the target or at the point.
void Cast(QPlayerGameObj* caster, DWORD s, QGameObj* target, const D3DVECTOR& point) {
    SpawnInfo spawn;
    spawn.defId = s;
    spawn.player = caster->iPlayer;
    // The spell must exist before the target can be asked whether it accepts it. From here on,
    // each path that does not queue the order has to release the spell.
    QSpell* spell = g_procMan.CreateSpell(spawn);
    if (!spell) return;
    QOrderMsg msg(0, 0);
    if (target) {
        if (!target->CanReceiveSpell(spell) && !(spell->splFlags & kSpellAlwaysTaken)) {
            spell->Release(1);
            return;
        }
        target->oFlags |= OF_SPELL_TARGET;
        // A teleport order carries the landing point, while its target is still named by pool
        // index and kind; other targeted spells carry the target's own position.
        const D3DVECTOR at = s == kAITeleportSpell ? g_aiTeleportPoint : target->vPos;
        msg = CastOrder(caster->poolIndex, KIND_UNIT, spell->poolIndex, target->poolIndex,
                        static_cast<WORD>(target->Kind()), at);
    } else {
        msg = CastOrder(caster->poolIndex, KIND_UNIT, spell->poolIndex, kNoTarget, 0, point);
    }
    // A refused message leaves the target's mark: the spell's apply would have cleared it.
    if (!netMan.QueueCommand(&msg, 0)) spell->Release(1);
}

}  // namespace

int AI_FriendlySpellFits(QPlayerGameObj* caster, QGameObj* target, const QSideRules* rules, DWORD* spell,
                         QGameObj** outTarget, int index) {
    if (!caster || !target || index < 0 || index >= kAIFriendlyCount) return 0;
    const DWORD s = kAIFriendlySpells[index];
    if (!FriendlyFits(caster, target, rules, s)) return 0;
    *spell = s;
    *outTarget = target;
    return 1;
}

int AI_HostileSpellFits(QPlayerGameObj* caster, QGameObj* target, const QSideRules* rules, DWORD* spell,
                        QGameObj** outTarget, int index) {
    if (!caster || !target || index < 0 || index >= kAIHostileCount) return 0;
    const DWORD s = kAIHostileSpells[index];
    // Only living units owned by a player of type 1 qualify, whatever the spell; the table entry
    // matters just for the Castable test.
    if (!IsUnit(target) || target->hitpoints <= 0 || PlayerType(target) != 1 || !Castable(caster, s, target, rules))
        return 0;
    *spell = s;
    *outTarget = target;
    return 1;
}

int AI_ChooseFriendlySpell(QPlayerGameObj* caster, QGameObj* target, const QSideRules* rules, DWORD* spell,
                           QGameObj** outTarget) {
    // Returns before the random start is drawn, so a null target or one of another kind does not
    // use up a draw.
    if (!IsUnitOrBuilding(target)) return 0;
    return ChooseFrom(
        kAIFriendlySpells, kAIFriendlyCount,
        [&](int i) { return AI_FriendlySpellFits(caster, target, rules, spell, outTarget, i) != 0; }, spell);
}

int AI_ChooseHostileSpell(QPlayerGameObj* caster, QGameObj* target, const QSideRules* rules, DWORD* spell,
                          QGameObj** outTarget) {
    // Buildings get past this check, but the fit test then turns them down for each entry, so the
    // result for them is 0.
    if (!IsUnitOrBuilding(target)) return 0;
    return ChooseFrom(
        kAIHostileSpells, kAIHostileCount,
        [&](int i) { return AI_HostileSpellFits(caster, target, rules, spell, outTarget, i) != 0; }, spell);
}

void AI_AnalyseArea(AIAreaSummary* s) {
    for (AIAreaGroup& g : s->groups)
        g = AIAreaGroup{};
    // The centroid fields first serve as running sums and are divided by the count afterwards:
    // units at x 100 and 140 sum to 240 and give 120. Groups with no members are skipped there,
    // which avoids a division by zero.
    for (LONG i = 0; i < s->nObjects; ++i) {
        const QGameObj* o = s->objects[i];
        const int g = o ? GroupOf(o) : -1;
        if (g < 0) continue;
        s->groups[g].count += 1;
        s->groups[g].centroid.x += o->vPos.x;
        s->groups[g].centroid.y += o->vPos.y;
        s->groups[g].centroid.z += o->vPos.z;
    }
    bool any = false;
    for (AIAreaGroup& g : s->groups) {
        if (g.count <= 0) continue;
        any = true;
        const float n = static_cast<float>(g.count);
        g.centroid = {g.centroid.x / n, g.centroid.y / n, g.centroid.z / n};
    }
    if (!any) return;
    for (int g = 0; g < 4; ++g)
        FindRepresentative(*s, g);
}

int AI_AreaSpellFits(QPlayerGameObj* caster, const AIAreaSummary* summary, const QSideRules* rules, DWORD* spell,
                     D3DVECTOR* point, int index) {
    if (!caster || !summary || index < 0 || index >= kAIAreaCount) return 0;
    const DWORD s = kAIAreaSpells[index];
    if (!caster->CanCast(s, rules)) return 0;
    const AIAreaGroup& humanUnits = summary->groups[AREA_HUMAN_UNITS];
    const AIAreaGroup& humanBuildings = summary->groups[AREA_HUMAN_BUILDINGS];
    const AIAreaGroup* aim = nullptr;
    switch (s) {
        case 1160:
            if (humanUnits.count >= 1) aim = &humanUnits;
            break;
        case 1234:
            // Whole-number halving again: against 5 computer units the limit is 2, so 3 human
            // units are needed; against one or none, a single human unit is enough.
            if (humanUnits.count > summary->groups[AREA_COMPUTER_UNITS].count / 2) aim = &humanUnits;
            break;
        default:  // 707, 717 and 1237
            if (humanBuildings.count >= 1) aim = &humanBuildings;
            break;
    }
    if (!aim) return 0;
    *spell = s;
    *point = aim->representative;
    return 1;
}

int AI_ChooseAreaSpell(QPlayerGameObj* caster, const AIAreaSummary* summary, const QSideRules* rules, DWORD* spell,
                       D3DVECTOR* point) {
    return ChooseFrom(
        kAIAreaSpells, kAIAreaCount,
        [&](int i) { return AI_AreaSpellFits(caster, summary, rules, spell, point, i) != 0; }, spell);
}

void QUnitAI::CasterStep(const QSideRules* rules) {
    QUnit* u = Unit();
    if (!u) return;
    // 1. Busy apart from its movement and its target?
    const DWORD fstr = u->fstr;
    QGameObj* target = u->target;
    // Movement state and target are blanked only for the busy test, so that neither counts as
    // being busy. Both must be put back before any return, or the unit would lose its orders.
    u->fstr = 0;
    u->target = nullptr;
    const DWORD busy = AI_ObjectBusy(u);
    u->fstr = fstr;
    u->target = target;
    if (busy) return;
    // 2. Now and then a target search instead.
    if (host::rand() % 1000 < kSearchInstead) {
        // Draws 0 to 124 lead here, one tick in eight on average. As this precedes the cooldown
        // test, a caster still looks for targets while it waits.
        u->FindTarget(FIND_BUILDINGS | FIND_UNITS);
        return;
    }
    // 3. Only once the cooldown has ended.
    if (u->toNextCastTime != 0.0f) return;
    QGameObj* objs[kAICastObjects];
    LONG n = 0;
    DWORD spell = 0;
    QGameObj* on = nullptr;
    // 4. A friendly spell on the caster's own player's objects.
    g_procMan.CollectPlayerObjects(u->iPlayer, u->vPos, u->vision, kAICastObjects, objs, &n);
    // The first collected object with a fitting spell wins, and the return limits the tick to one
    // cast. The same buffer is filled again for the later steps.
    for (LONG i = 0; i < n; ++i) {
        if (AI_ChooseFriendlySpell(u, objs[i], rules, &spell, &on)) {
            Cast(u, spell, on, on->vPos);
            return;
        }
    }
    // 5. A hostile spell on the human side's units.
    g_procMan.CollectPlayerObjects(-1, u->vPos, u->vision, kAICastObjects, objs, &n);
    for (LONG i = 0; i < n; ++i) {
        if (AI_ChooseHostileSpell(u, objs[i], rules, &spell, &on)) {
            Cast(u, spell, on, on->vPos);
            return;
        }
    }
    // 6. An area spell, only where the human side has a building.
    g_procMan.CollectPlayerObjects(-2, u->vPos, u->vision, kAICastObjects, objs, &n);
    AIAreaSummary summary;
    // The summary only borrows this local array, so it is of use only within this call and before
    // the array is filled again.
    summary.objects = objs;
    summary.nObjects = n;
    AI_AnalyseArea(&summary);
    // This also holds back 1160 and 1234, which aim at units: without a human building in the
    // collected objects they are not even considered.
    if (summary.groups[AREA_HUMAN_BUILDINGS].count <= 0) return;
    D3DVECTOR point;
    // The point is set only when a spell was chosen. With a null target, Cast marks no object and
    // sends the point alone.
    if (AI_ChooseAreaSpell(u, &summary, rules, &spell, &point)) Cast(u, spell, nullptr, point);
}
