/*
 * Sets a game object up from its definition, advances it each frame and passes its state on to
 * whatever sits in its docks. Init binds the definition before anything else, since the later
 * steps read it, then builds the footprint, the node tree and the docks. Update, the flag setters
 * and ChangePlayer call themselves on docked objects, so one call on the carrier reaches the whole
 * load. SetPlayer adds to the per-definition counters and ReleaseCounters takes away, so the two
 * have to be paired.
 */
#include "objects/game_obj.h"

#include <algorithm>
#include <new>

#include "levels/batch_man.h"
#include "levels/grid_man.h"
#include "objects/archive.h"
#include "objects/proc_man.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "ui/vision_map.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/unit.h"
#include "world/da.h"

QDA* g_daSysChrome;

namespace {

bool HasFootprint(DWORD kind) {
    return kind == KIND_UNIT || kind == KIND_BUILDING || kind == KIND_STATIC;
}

// Half the footprint's side in cells: (radius + 1) / 2, at least 1 and at most what covers the
// whole grid, so that no radius can ask for more nodes than the grid has cells.
DWORD FootprintHalf(float radius) {
    // Radius 8.5 gives 9.5, cut to 9 and halved to 4: a footprint of 8 by 8 cells, or 64 nodes.
    return static_cast<DWORD>(std::clamp(TruncToIntClamped(radius + 1.0f) / 2, 1, kGridCells / 2));
}

// The damage window: the damage of a quarter second is summed for the health bar's flash.
constexpr float kDamageWindow = 0.25f;

}  // namespace

QGameObj::~QGameObj() {
    g_daSysChrome = nullptr;
    delete[] footprint;
}

int QGameObj::Init(Q3DObject* d) {
    if (Bind(d) != 1) return 0;
    def = d;
    iCurrentAnim = 0;
    spareByte = 0;
    animWord = 0;
    animTime = 0;
    iPlayer = 0;
    colour = 0;
    bAnimDone = 0;
    recentDamage = 0;
    recentDamageTime = 0;
    bMatrixDirty = 1;
    if (!g_daSysChrome) {
        LONG id = g_kdf.FindId("DASysChrome", KIND_DA);
        g_daSysChrome = dynamic_cast<QDA*>(g_kdf.LoadRecord(id, 1, KIND_DA).object);
        if (!g_daSysChrome) return 0;
    }
    if (HasFootprint(Kind())) {
        delete[] footprint;
        halfCellsX = halfCellsZ = FootprintHalf(d->radius);
        footprint = new (std::nothrow) FootprintNode[4 * halfCellsX * halfCellsZ]();
        bInGrid = 0;
        if (!footprint) return 0;
    }
    queryStamp = g_procMan.queryStamp;

    nNodes = 0;
    for (QGameObjNode& n : nodes) {
        n.object = nullptr;
        n.index = 0;
        n.parent = n.firstChild = n.nextSibling = nullptr;
        n.frame = nullptr;
        n.mNode = {};
        n.track = nullptr;
        n.meshes = nullptr;
        n.pPivot = nullptr;
        n.keyFrac = 0;
        n.key = nullptr;
        n.vTrans = n.vRot = {0, 0, 0};
        n.vScale = {1, 1, 1};
        n.dock = nullptr;
    }
    for (DWORD& i : nodeOrder)
        i = 0;
    if (QFrame* top = d->root.TopFrame()) {
        // The order is fixed: linking looks parents up among the nodes already built, and ordering
        // walks the links.
        BuildNodeTree(top);
        LinkNodeParents();
        OrderNodeTree();
    }

    mWorld = g_identityMatrix;
    owner = target = attacker = nullptr;
    SetBasis({0, 0, 1}, {0, 1, 0});
    vPos = {0, 0, 0};
    // The type bit 0x2 also raises the state bit 0x20000: objFlags 0x102 starts as 0x20102.
    oFlags = d->objFlags | ((d->objFlags & OF_FLYING_TYPE) ? OF_FLYING : 0);
    armor = maxArmor = d->armour;
    hitpoints = maxHitPoints = d->hitPoints;
    lifetime = d->lifetime;
    vision = d->vision;
    speedAir = d->speedAir;
    speedLiquid = d->speedLiquid;
    speedLand = d->speedLand;
    speed = 0;
    vVelocity = {0, 0, 0};
    velocityW = 1.0f;
    moveSpeed = 0;
    spareWord1 = spareWord2 = 0;
    spareWord3 = -1;
    glowPhase = 0;
    damageReduction = 0;

    vCentre = {0, d->centreHeight, 0};
    SetupDocks();
    for (QSpell*& s : spells)
        s = nullptr;
    airAttack = d->airAttack;
    airDefend = d->airDefend;
    grndAttack = d->grndAttack;
    importance = d->importance;
    shade = 0xFF000000;
    fireTime[0] = fireTime[1] = fireTime[2] = 0;
    shrink = 1.0f;
    return 1;
}

void QGameObj::Update() {
    if (nNodes > 0) {
        float step = g_frameTime * 10.0f;  // key frames per second
        // Only a moving unit scales its step: the cast is not made for the others.
        QUnit* unit = speed > 0 && Kind() == KIND_UNIT ? dynamic_cast<QUnit*>(this) : nullptr;
        if (unit) {
            // The flying bit is tested first, so it wins over liquid. Speed 3 of a top 6 in a
            // frame of 0.1 s steps 0.5 key instead of 1, and 0.25 when slowed.
            float top = (oFlags & OF_FLYING)      ? def->speedAir
                        : (oFlags & OF_IN_LIQUID) ? def->speedLiquid
                                                  : def->speedLand;
            // A type that cannot move in this mode would divide by 0: its step stays unscaled.
            if (top > 0) step = speed / top * (g_frameTime * 10.0f);
            if (unit->uFlags & UF_SLOWED) step *= 0.5f;
        }
        // The nodes lie far apart in the object: ask for every node's track and key at once,
        // rather than waiting for each in turn as the steps reach them.
        for (LONG i = 0; i < nNodes; ++i) {
            const QGameObjNode& n = nodes[nodeOrder[i]];
            __builtin_prefetch(&n.track);
            __builtin_prefetch(&n.key);
        }
        for (LONG i = 0; i < nNodes; ++i)
            nodes[nodeOrder[i]].StepAnimation(step);
        // Docked objects advance here with their carrier, after its own nodes have been stepped.
        for (LONG i = 0; i < nDocks; ++i)
            if (QGameObj* o = docks[i].object) o->Update();
    }
    recentDamageTime += g_frameTime;
    // The sum is dropped whole, not slid along: frames of 0.1 s close the window on the third, at
    // 0.3 s.
    if (recentDamageTime >= kDamageWindow) {
        recentDamage = 0;
        recentDamageTime = 0;
    }
    animTime += g_frameTime;
    if (!owner) instFlags &= ~OBJ_NOT_TARGET;
}

void QGameObj::OnAnimationEnd() {
    bAnimDone = 1;
    animTime = 0;
}

void QGameObj::Release(int killed) {
    for (LONG i = 0; i < nDocks; ++i)
        if (docks[i].object) Undock(i, 1);
    // The spells it holds go with it: they would act on whatever object next takes this slot.
    for (QSpell*& held : spells)
        if (QSpell* s = held) {
            // Emptied before the spell is released, so that nothing reached from that call finds
            // it still held.
            held = nullptr;
            s->Release(0);
        }
    ReleaseCounters(killed);
}

int QGameObj::IsObjectActive(const QGameObj* obj) {
    // Exactly 0 hit points still counts as active.
    return obj && obj->hitpoints >= 0 && obj->inUse ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Counters

WORD* QGameObj::Counters() const {
    if (!pObjInfo || !def || def->id < 0 || def->id >= kObjInfoRecords) return nullptr;
    if ((def->flags & MENU_UNLIMITED) || Kind() == KIND_PROJECTILE) return nullptr;
    // For definition 3 and player 1 the record starts at 3 x 42 = 126, so the live count is at 127
    // and the first killed count at 132.
    return &pObjInfo[def->id * kObjInfoCounters];
}

void QGameObj::ReleaseCounters(int killed) {
    WORD* c = Counters();
    if (!c) return;
    if (iPlayer < kPlayerCount) {
        if (killed) {
            c[kCounterKilled + iPlayer] += 1;
            c[kCounterKilled2 + iPlayer] += 1;
        }
        // Kept at 0 when releases and placements do not balance, rather than wrapping round.
        if (c[iPlayer] > 0) c[iPlayer] -= 1;
    }
    if (Kind() == KIND_UNIT)
        if (QUnit* unit = dynamic_cast<QUnit*>(this)) {
            // This also runs from ChangePlayer, so a counted unit that changes hands leaves its
            // batch and its group.
            batchMan.RemoveUnit(unit);
            unit->groupID = 0;
        }
}

// Only adds: an object already counted for a player has to go through ChangePlayer, or the old
// count stays up. A player outside the range is stored but not counted; -1 becomes 255, which
// ReleaseCounters then passes over as well.
void QGameObj::SetPlayer(int player) {
    WORD* c = Counters();
    if (c && player >= 0 && player < kPlayerCount) {
        c[player] += 1;
        c[kCounterSetPlayer + player] += 1;
    }
    iPlayer = colour = static_cast<BYTE>(player);
}

void QGameObj::ChangePlayer(int player) {
    // Comes first, while iPlayer still names the old player whose count must drop.
    ReleaseCounters(0);
    SetPlayer(player);
    for (LONG i = 0; i < nDocks; ++i)
        if (QGameObj* o = docks[i].object) o->ChangePlayer(player);
}

// ---------------------------------------------------------------------------------------------
// Flags, carried on to the docked objects

void QGameObj::SetColor(BYTE c) {
    colour = c;
    for (LONG i = 0; i < nDocks; ++i)
        if (QGameObj* o = docks[i].object) o->SetColor(c);
}

void QGameObj::SetFlags(DWORD mask) {
    oFlags |= mask;
    for (LONG i = 0; i < nDocks; ++i)
        if (QGameObj* o = docks[i].object) o->SetFlags(mask);
}

void QGameObj::ClearFlags(DWORD mask) {
    oFlags &= ~mask;
    for (LONG i = 0; i < nDocks; ++i)
        if (QGameObj* o = docks[i].object) o->ClearFlags(mask);
}

void QGameObj::SetInView() {
    SetFlags(OF_IN_VIEW);
}

void QGameObj::SetInViewAt(float distSq) {
    SetInView();
    // The distances are squared, so a quarter stands for half: a view distance of 100 gives 10000
    // and a threshold of 2500, or 50. Docked objects get the in-view bit but not the far one.
    if (distSq > 0.25f * g_viewDistSq)
        oFlags |= OF_FAR;
    else
        oFlags &= ~OF_FAR;
}

void QGameObj::ClearInView() {
    ClearFlags(OF_IN_VIEW);
}

int QGameObj::IsInVision() const {
    if (oFlags & OF_ALWAYS_VISIBLE) return 1;
    if (!g_visionCopy || !def) return 0;
    const int r = TruncToIntClamped(def->radius);
    const int cx = TruncToIntClamped(vCentre.x), cz = TruncToIntClamped(vCentre.z);
    auto clampCell = [](long long v) {
        return static_cast<int>(std::clamp<long long>(v, 0, kVisionMapSize - 1));
    };
    // Centre 50.7 and radius 3.2, cut to 50 and 3, give cells 46 to 53. The sums are 64-bit
    // because two values of up to 2^30 each could overflow 32 bits. Clamping makes an object off
    // the map test the nearest edge cells.
    const int z0 = clampCell(0LL + cz - r - 1), z1 = clampCell(0LL + cz + r);
    const int x0 = clampCell(0LL + cx - r - 1), x1 = clampCell(0LL + cx + r);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            if (g_visionCopy[z * kVisionMapSize + x]) return 1;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Strength and spells

void QGameObj::AddStrength(GridCellRecord* cell) {
    if ((oFlags & (OF_INACTIVE | OF_NO_TARGET)) || !inUse) return;
    // A carried unit or building adds nothing, and neither do its docks. Docked objects of other
    // kinds pass this test and are summed into the carrier's cell.
    if ((Kind() == KIND_UNIT || Kind() == KIND_BUILDING) && owner) return;
    for (LONG i = 0; i < nDocks; ++i)
        if (QGameObj* o = docks[i].object) o->AddStrength(cell);
    LONG* v = cell->values;
    v[GRID_AIR_ATTACK] += airAttack;
    v[GRID_AIR_DEFEND] += airDefend;
    v[GRID_GRND_ATTACK] += grndAttack;
    v[GRID_IMPORTANCE] += importance;
    v[GRID_HITPOINTS_ARMOR] += armor + hitpoints;
    if (Kind() == KIND_PROJECTILE)
        if (const auto* t = dynamic_cast<const QProjectileType*>(def)) {
            // Damage 30 with 1.5 s recharge and 0.5 s reload adds 15; a total time of 0 adds
            // nothing.
            float time = t->rechargeTime + t->reloadTime;
            v[GRID_DPS] += time > 0 ? TruncToIntClamped(static_cast<float>(t->damage) / time) : 0;
        }
    if (Kind() == KIND_UNIT) v[GRID_SPEED] += TruncToIntClamped(speed);
}

int QGameObj::CanReceiveSpell(const QSpell* spell) const {
    // Tested first, so a unit accepts such a spell even when it is flying or already holds the
    // same one.
    if (Kind() == KIND_UNIT && (spell->splFlags & SPL_RELOCATE)) return 1;
    if ((oFlags & OF_FLYING) && spell->type && spell->type->transformUnit != 0) return 0;
    // A second spell of a held definition is refused. Whether a slot is free is not checked here.
    for (const QSpell* s : spells)
        if (s && s->def == spell->def) return 0;
    return 1;
}

int QGameObj::LacksSpell(LONG typeId) const {
    for (const QSpell* s : spells)
        if (s && s->def && s->def->id == typeId) return 0;
    return 1;
}
