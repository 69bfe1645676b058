// The unit's orders: Stop, which every order, combat and the movement step use to give up what
// the unit does; the walks to a point; defending and holding; the building site; capturing,
// collecting, rescuing and entering; and the attack on an object named by its pool index.
//
// A builder whose construction has started is carried by its site, and the site's release takes
// its constructor along: a Stop of such a builder releases the unit itself. Whatever follows a
// Stop therefore first looks whether the unit is still in use.
#include "levels/batch_man.h"
#include "objects/proc_man.h"
#include "platform/sysinfo.h"
#include "ui/command_panel.h"
#include "units/building.h"
#include "units/building_site.h"
#include "units/city_man.h"
#include "units/player.h"
#include "units/unit.h"

namespace {

// What Stop ends: the sacrifice walk, the teleporter trip, walking, holding, collecting,
// rescuing and capturing.
constexpr DWORD kOrderBits =
    UF_SACRIFICE | UF_TELEPORT_TRIP | UF_WALKING | UF_HOLD | UF_COLLECTING | UF_RESCUING | UF_CAPTURING;
// The unit's arrival reaches this far beyond its radius.
constexpr float kArrivalMargin = 0.1f;

}  // namespace

void QUnit::Stop() {
    QPlayerGameObj::Stop();
    uFlags &= ~kOrderBits;
    // A computer unit keeps its return to its post and its attack-move.
    if (iPlayer == g_sysInfo.localPlayer) {
        uFlags &= ~UF_AIRETURNTOSTART;
        u2Flags &= ~U2_ATTACK_MOVE;
    }
    poFlags &= ~PO_FORCED_TARGET;
    uFlags &= ~UF_STOP_CLEARS;
    ClearMovement();
    if (QBuilding* site = pSite) {
        pSite = nullptr;
        site->Release(0);
        if (!inUse) return;  // a constructor goes with its site
    }
    pEnterBuilding = nullptr;
    pPortal = nullptr;
    PlayIdleAnimation();
}

int QUnit::IsAlive() const {
    return IsObjectActive(this) && !(oFlags & OF_NO_ORDERS) ? 1 : 0;
}

void QUnit::LeaveGroup() {
    if (groupID != 0) batchMan.RemoveUnit(this);
}

int QUnit::StopForOrder() {
    Stop();
    if (!inUse) return 0;
    LeaveGroup();
    return 1;
}

void QUnit::Refresh() {
    uiMan.Refresh(this, 0);
}

void QUnit::MoveTo(const D3DVECTOR& point) {
    moveWaitTime = 0;
    if (!IsAlive()) return;
    Stop();
    if (!inUse) return;
    uFlags |= UF_WALKING;
    arrivalRadius = (def ? def->radius : 0.0f) + kArrivalMargin;
    instFlags &= ~OBJ_MOVE_GIVEN_UP;
    SetMoveDest(point);
}

int QUnit::AttackMoveTo(const D3DVECTOR& point) {
    if (!IsAlive()) return 0;
    vBuild = point;
    MoveTo(point);
    if (!inUse) return 1;
    u2Flags |= U2_ATTACK_MOVE;
    return 1;
}

void QUnit::Defend() {
    if (!IsAlive() || !StopForOrder()) return;
    vStartPos = vPos;
    uFlags |= UF_AIRETURNTOSTART;
}

void QUnit::Undefend() {
    if (!IsAlive() || !StopForOrder()) return;
    uFlags &= ~UF_AIRETURNTOSTART;
}

void QUnit::HoldPosition() {
    if (!IsAlive() || !StopForOrder()) return;
    uFlags |= UF_HOLD;
}

// ---------------------------------------------------------------------------------------------
// The building site

void QUnit::Build(QBuilding* site, const D3DVECTOR& point) {
    if (!IsObjectActive(this)) return;
    if (pSite) CancelBuild();
    if (!inUse || !IsObjectActive(site) || (oFlags & OF_NO_ORDERS)) return;
    if (!CanBuildAt(point)) {
        CancelBuild();
        return;
    }
    if (!StopForOrder()) return;
    pSite = site;
    site->oFlags |= OF_INACTIVE | OF_NOT_OBSTACLE;
    site->owner = this;
    maxBuildTime = site->def->buildTime;
    if (u2Flags & U2_ENGINEER) maxBuildTime *= kEngineerShare;
    siteCheckTime = 0;
    buildTime = 0;
    vBuild = point;
    Refresh();
    SetMoveDest(point);
}

void QUnit::BuildNew(DWORD defId, const D3DVECTOR& point) {
    if (!IsObjectActive(this)) return;
    if (pSite) CancelBuild();
    if (!inUse || (oFlags & OF_NO_ORDERS)) return;
    SpawnInfo s;
    s.defId = defId;
    s.player = iPlayer;
    QBuilding* building = g_procMan.CreateBuilding(s);
    if (!building) return;
    LeaveGroup();
    Build(building, point);
    // A building that Build did not take would stand where the pool made it, never placed by
    // anyone.
    if ((!inUse || pSite != building) && building->inUse) building->Release(0);
}

int QUnit::CancelBuild() {
    if (!IsObjectActive(this)) return 0;
    LeaveGroup();
    if (QBuilding* site = pSite) {
        if (site->pConstructor != this)
            cityMan.ReleasePlanned(static_cast<DWORD>(site->def->id), poolIndex);
        else
            RefundHalfCost(site->def->cost, iPlayer);
        site->pConstructor = nullptr;
        owner = nullptr;
        oFlags &= ~OF_INVULNERABLE;
        site->SetDownPassengers();
        pSite = nullptr;
        site->Release(0);
    }
    owner = nullptr;
    ClearMovement();
    Stop();
    Refresh();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Capturing, collecting, rescuing and entering

void QUnit::Capture(QBuilding* building) {
    if (!IsAlive() || !IsObjectActive(building) || !StopForOrder()) return;
    target = building;
    uFlags |= UF_CAPTURING;
    SetMoveDest(building->vPos);
    Refresh();
}

void QUnit::Collect(QGameObj* object) {
    Follow(object, UF_COLLECTING);
}

void QUnit::Rescue(QUnit* unit) {
    Follow(unit, UF_RESCUING);
}

// Collecting and rescuing walk toward the target every frame.
void QUnit::Follow(QGameObj* object, DWORD orderBit) {
    if (!IsAlive() || !IsObjectActive(object) || !StopForOrder()) return;
    target = object;
    uFlags |= orderBit;
    fstr = FSTR_TARGET;
    PlayMoveAnimation();
    Refresh();
}

void QUnit::Enter(QBuilding* building) {
    if (!IsAlive() || !IsObjectActive(building) || !StopForOrder()) return;
    pEnterBuilding = building;
    SetMoveDest(building->vPos);
    Refresh();
}

int QUnit::AttackByIndex(int kind, int index, int forced) {
    QGameObj* object = PoolObjectByIndex(kind, index);
    return object ? Attack(object, forced, 0) : 1;
}
