#include "levels/player_ai.h"

#include "levels/grid_man.h"
#include "levels/player_ai_steps.h"
#include "objects/resource.h"
#include "objects/proc_man.h"
#include "objects/raw_stream.h"
#include "platform/sysinfo.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "units/player.h"

QPlayerAI g_aiCtl[5];
DWORD g_aiPlayerActive[5];

void QPlayerAI::Init(int p) {
    Trace("QPlayerAI::Init(%d)", p);
    player = p;
    playerRecord = p >= 0 && p < kPlayerCount ? &g_players[p] : nullptr;
    defendCursor = releaseCursor = attackCursor = 0;
    for (int k = 0; k < kPlayerAITimers; ++k)
        timers[k] = static_cast<float>(host::rand()) / 32767.0f * kPlayerAIPeriods[k];
    repairCount = 0;
    for (QObject*& entry : repairList)
        entry = nullptr;
}

void QPlayerAI::Release() {
    Trace("QPlayerAI::Release(%d)", player);
}

void QPlayerAI::Update() {
    for (DWORD k = 0; k < kPlayerAITimers; ++k) {
        timers[k] += g_frameTime;
        if (timers[k] < kPlayerAIPeriods[k]) continue;
        timers[k] = 0.0f;
        if (!g_bEditPlace) Think(k);
    }
}

void QPlayerAI::Think(DWORD index) {
    if (player < 0 || player >= kPlayerCount || player == g_sysInfo.localPlayer) return;
    switch (index) {
        case 0: AI_DefendStep(*this); break;
        case 1: AI_ReleaseStep(*this); break;
        case 2: AI_FreeUnitsStep(*this); break;
        case 3: AI_AttackStep(*this); break;
        case 4: AI_ClearedStep(*this); break;
        case 5: AI_SlavesStep(*this); break;
        case 6: AI_RepairStep(*this); break;
        default: break;
    }
}

int QPlayerAI::LoadRaw(host::FILE* f) {
    RawReader r(f);
    DWORD index;
    if (!r.U32(index) || index > 4) return 0;
    player = static_cast<int>(index);
    if (!r.Bytes(reserved, sizeof reserved) || !r.U32(reservedWord) || !r.I32(defendCursor) ||
        !r.I32(releaseCursor) || !r.I32(attackCursor) || !r.I32(repairCount))
        return 0;
    // The unit controllers walk repairCount entries of the list, and the steps index the
    // 256-cell orders with the cursors.
    if (repairCount > kRepairListSize || repairCount < 0) return 0;
    for (LONG cursor : {defendCursor, releaseCursor, attackCursor})
        if (cursor < 0 || cursor >= kAIGridCells) return 0;
    for (QObject*& entry : repairList) {
        ObjHandle h;
        if (!r.Handle(h)) return 0;
        // The list holds buildings only; a handle of another kind would be used as one.
        entry = h.kind == KIND_BUILDING ? g_procMan.HandleToObject(h) : nullptr;
    }
    return 1;
}

int QPlayerAI::SaveRaw(host::FILE* f) {
    RawWriter w(f);
    DWORD index = static_cast<DWORD>(player < 0 ? 0 : player);
    if (!w.U32(index) || !w.Bytes(reserved, sizeof reserved) || !w.U32(reservedWord) || !w.I32(defendCursor) ||
        !w.I32(releaseCursor) || !w.I32(attackCursor) || !w.I32(repairCount))
        return 0;
    for (QObject* entry : repairList) {
        ObjHandle h = QProcMan::ObjectToHandle(entry);
        if (!w.Handle(h)) return 0;
    }
    return 1;
}
