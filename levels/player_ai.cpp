#include "levels/player_ai.h"

#include "objects/resource.h"
#include "objects/proc_man.h"
#include "objects/raw_stream.h"

QPlayerAI g_aiCtl[5];
DWORD g_aiPlayerActive[5];

void QPlayerAI::Init(int p) {
    Trace("QPlayerAI::Init(%d)", p);
    player = p;
}

void QPlayerAI::Release() {
    Trace("QPlayerAI::Release(%d)", player);
}

void QPlayerAI::Update() {
    Trace("QPlayerAI::Update(%d)", player);
}

int QPlayerAI::LoadRaw(host::FILE* f) {
    RawReader r(f);
    DWORD index;
    if (!r.U32(index) || index > 4) return 0;
    player = static_cast<int>(index);
    if (!r.Bytes(reserved, sizeof reserved) || !r.U32(reservedWord) || !r.I32(defendCursor) ||
        !r.I32(releaseCursor) || !r.I32(attackCursor) || !r.I32(repairCount))
        return 0;
    // The unit controllers walk repairCount entries of the list.
    if (repairCount > kRepairListSize) return 0;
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
