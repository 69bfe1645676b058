#include "units/unit.h"

#include "objects/proc_man.h"

int QUnit::Init(QUnitType* d, DWORD) {
    if (QGameObj::Init(d) != 1) return 0;
    type = d;
    uFlags = d->uFlagsTemplate;
    groupID = 0;
    CopyTemplates(d);
    return 1;
}

void QUnit::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeUnit(poolIndex);
}

int QUnit::IsCellPassable(const D3DVECTOR& p) {
    Trace("IsCellPassable(%u, %g, %g)", poolIndex, p.x, p.z);
    return p.x >= 0.0f && p.x < 512.0f && p.z >= 0.0f && p.z < 512.0f;
}

void QUnit::PlayIdleAnimation() {
    int action = ACTION_IDLE;
    if ((oFlags & OF_IN_LIQUID) && !(uFlags & UF_SUBMERGED) && (oFlags & OF_SWIMMER)) action = ACTION_SWIM;
    if (iAction != action) SetAnimation(action, 1);
}
