// The unit's orders: Stop, which every order, combat and the movement step use to give up what
// the unit does.
#include "platform/sysinfo.h"
#include "units/building.h"
#include "units/unit.h"

namespace {

// What Stop ends: the sacrifice walk, the teleporter trip, walking, holding, collecting,
// rescuing and capturing.
constexpr DWORD kOrderBits =
    UF_SACRIFICE | UF_TELEPORT_TRIP | UF_WALKING | UF_HOLD | UF_COLLECTING | UF_RESCUING | UF_CAPTURING;
constexpr DWORD PO_FORCED_TARGET = 0x10000000;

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
