// The unit's start from its type, its release, and its choice of animations.
#include "units/unit.h"

#include <new>

#include "levels/batch_man.h"
#include "levels/unit_ai.h"
#include "objects/proc_man.h"
#include "units/building.h"
#include "world/terrain.h"

namespace {

// Hit points of a released unit, so that whatever still holds it sees it gone.
constexpr LONG kReleasedHitPoints = -1000;

// The movement mask from the type's movement bits (oFlags) and the unit's uFlags.
DWORD MoveMaskOf(DWORD oFlags, DWORD uFlags) {
    // The bits add up: a walking swimmer gets CELL_CLASS1 and CELL_CLASS4 together.
    DWORD mask = (oFlags & OF_FLYING_TYPE) ? CELL_CLASS2 : 0;
    if (oFlags & OF_WALKS) mask |= CELL_CLASS1;
    if (oFlags & OF_SWIMMER) mask |= CELL_CLASS4;
    if (uFlags & UF_CROSS_SPECIAL) mask |= CELL_SPECIAL;
    return mask;
}

}  // namespace

QUnit g_spareUnit;

float FootprintRadius(const QGameObj* obj) {
    return obj && obj->def ? static_cast<float>(obj->def->occupancyRadius) : 0.0f;
}

// A failed allocation leaves pAI null instead of throwing, which is why Init and Release test it.
QUnit::QUnit() : pAI(new (std::nothrow) QUnitAI) {}

// The AI object lives as long as the unit object: Release resets it without deleting it, so the
// slot can be used again.
QUnit::~QUnit() {
    delete pAI;
}

// Null when no type is set or the type is not a unit type.
QUnitType* QUnit::UnitType() const {
    return dynamic_cast<QUnitType*>(type);
}

// Resets what an earlier user of the slot may have left, since the constructor does not run again
// for a reused slot.
int QUnit::Init(QUnitType* d, DWORD fromSave) {
    if (!d || InitFromType(d) != 1) return 0;
    nPathPoints = 0;
    moveWaitTime = 0;
    nMoveTries = 0;
    uFlags = d->uFlagsTemplate;
    u2Flags = d->u2FlagsTemplate & ~U2_RANKS;
    SetAnimation(ACTION_IDLE, 1);
    // A unit restored from a save does not receive its type's first dock items.
    if (fromSave != 1) CreateFirstDockItems(this, d);
    pSite = pEnterBuilding = pPortal = nullptr;
    pReserved = nullptr;
    buildTime = maxBuildTime = siteCheckTime = 0;
    groupID = reserved2 = reserved1 = 0;
    speed = 0;
    if (pAI) pAI->Attach(this);
    fstr = 0;
    // Must follow InitFromType and the copying of uFlags above, since it reads both flag words.
    moveMask = MoveMaskOf(oFlags, uFlags);
    return 1;
}

// The site is unlinked before its own release, so that it no longer points back to this unit. The
// batch is left while groupID is still set, and the slot is freed last, after the hit points mark
// the unit as gone.
void QUnit::Release(int killed) {
    if (pSite) {
        pSite->pConstructor = nullptr;
        pSite->Release(0);
        pSite = nullptr;
    }
    if (groupID) batchMan.RemoveUnit(this);
    QPlayerGameObj::Release(killed);
    if (pAI) pAI->Release();
    hitpoints = kReleasedHitPoints;
    g_procMan.FreeUnit(poolIndex);
}

// ---------------------------------------------------------------------------------------------
// Animation

int QUnit::IsCurrentAction(int action) const {
    // The range test guards the array index. Two actions that share one animation both count as
    // current.
    return def && action >= 0 && action < kActionCount && iCurrentAnim == def->actionAnims[action] ? 1 : 0;
}

int QUnit::ClearMovement() {
    fstr = 0;
    uFlags &= ~UF_WALKING;
    speed = 0;
    nPathPoints = iPathPoint = 0;
    vVelocity = {0, 0, 0};
    return 0;
}

// Flying wins over swimming, and a swimmer outside liquid walks. An animation already running is
// not restarted, so repeated calls do not hold it at its first frame.
void QUnit::PlayMoveAnimation() {
    int action = ACTION_WALK;
    if (Flying())
        action = ACTION_FLY;
    else if (InLiquid() && (oFlags & OF_SWIMMER))
        action = ACTION_SWIM;
    if (!IsCurrentAction(action)) SetAnimation(action, 1);
}

// A swimmer at the surface keeps swimming while idle; a submerged one uses the idle animation.
void QUnit::PlayIdleAnimation() {
    int action = ACTION_IDLE;
    if (InLiquid() && !Submerged() && (oFlags & OF_SWIMMER)) action = ACTION_SWIM;
    if (!IsCurrentAction(action)) SetAnimation(action, 1);
}

// ---------------------------------------------------------------------------------------------
// The unit's state as its steps read it

bool QUnit::Flying() const {
    return oFlags & OF_FLYING;
}

bool QUnit::InLiquid() const {
    return oFlags & OF_IN_LIQUID;
}

bool QUnit::Submerged() const {
    return uFlags & UF_SUBMERGED;
}

void QUnit::LevelUnlessSloped() {
    if (!(uFlags & UF_KEEP_SLOPE)) LevelForward();
}

float QUnit::TravelHeight() const {
    return def ? def->flyHeight : 0.0f;
}
