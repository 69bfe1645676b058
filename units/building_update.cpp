// The building's frame: the owned object's update, then the attack on its target, which a type
// whose poFlags template has 0x400 fires at with its docked weapons from here.
#include <cmath>

#include "objects/proc_man.h"
#include "units/building.h"

namespace {

constexpr DWORD kPoFiresFromUpdate = 0x400;
constexpr DWORD kPoAttackBits = PO_ATTACKING | 0x10000000;
constexpr float kNoRange = -1.0f;

float Distance(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void QBuilding::Update() {
    if (g_procMan.bPaused) return;
    QPlayerGameObj::Update();
    if (!target) return;
    if (!IsObjectActive(target)) {
        poFlags &= ~kPoAttackBits;
        target = nullptr;
        return;
    }
    dtt = Distance(vPos, target->vCentre) - (target->def ? target->def->radius : 0.0f);
    const float maxRange = MaxRange(), minRange = MinRange();
    if (maxRange != kNoRange && (dtt > maxRange || dtt < minRange)) {
        target = nullptr;
        poFlags &= ~PO_ATTACKING;
        return;
    }
    if (!(poFlags & PO_ATTACKING) || maxRange == kNoRange || !(minRange < dtt && dtt <= maxRange)) return;
    if (type && (type->poFlags & kPoFiresFromUpdate)) FireWeapons(target, dtt);
}
