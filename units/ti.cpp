#include "units/ti.h"

#include <cstdint>

#include "objects/proc_man.h"
#include "shell/frame.h"

int QTI::InitFromType(QTIType* def) {
    if (QGameObj::Init(def) != 1) return 0;
    type = def;
    tiFlags = def->tiFlags;
    SetAnimation(0, 1);
    timer = 0;
    return 1;
}

void QTI::Release(int killed) {
    QGameObj::Release(killed);
    g_procMan.FreeTI(poolIndex);
}

void QTI::Update() {
    if (g_procMan.bPaused) return;
    QGameObj::Update();
    if (!owner || owner->hitpoints < 0 || !type) return;
    timer += g_frameTime;
    // A period that is not above 0 (or not a number) ticks every frame.
    if (!(timer < type->tiPeriod)) {
        Tick(*owner);
        timer = 0;
    }
}

void QTI::Tick(QGameObj& host) const {
    // The sums are taken in 64 bits: a large value from the archive, or a small one added over a
    // long game, must not wrap the host's numbers.
    const int64_t hp = static_cast<int64_t>(host.hitpoints) + type->tiHitPoints;
    if (hp < host.hitpoints)
        host.hitpoints = static_cast<LONG>(hp);  // a negative value lowers them at every tick
    else if (host.hitpoints < host.maxHitPoints)
        host.hitpoints = static_cast<LONG>(hp < host.maxHitPoints ? hp : host.maxHitPoints);
    const int64_t vision = static_cast<int64_t>(host.vision) + type->tiVision;
    host.vision = static_cast<LONG>(vision < 0 ? 0 : vision > INT32_MAX ? INT32_MAX : vision);
}
