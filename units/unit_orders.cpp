// The unit's orders: Stop, which every order, combat and the movement step use to give up what
// the unit does, and the walks to a point.
#include "platform/sysinfo.h"
#include "units/building.h"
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
    if (pSite) {
        pSite->Release(0);
        pSite = nullptr;
    }
    pEnterBuilding = nullptr;
    pPortal = nullptr;
    PlayIdleAnimation();
}

int QUnit::IsAlive() const {
    return IsObjectActive(this) && !(oFlags & OF_NO_ORDERS) ? 1 : 0;
}

void QUnit::MoveTo(const D3DVECTOR& point) {
    moveWaitTime = 0;
    if (!IsAlive()) return;
    Stop();
    uFlags |= UF_WALKING;
    arrivalRadius = (def ? def->radius : 0.0f) + kArrivalMargin;
    instFlags &= ~OBJ_MOVE_GIVEN_UP;
    SetMoveDest(point);
}

int QUnit::AttackMoveTo(const D3DVECTOR& point) {
    if (!IsAlive()) return 0;
    vBuild = point;
    MoveTo(point);
    u2Flags |= U2_ATTACK_MOVE;
    return 1;
}
