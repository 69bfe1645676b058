#include "levels/objectives.h"

#include <cstring>

#include "objects/raw_stream.h"
#include "shell/log.h"

DWORD g_bObjectivesOff;
char g_primObjectives[kObjectiveTextSize];
char g_secObjectives[kObjectiveTextSize];
QObjective g_objectives[kMaxObjectives];
DWORD g_nObjectives;
float g_objectiveTimer;
DWORD g_objectiveNext;

void OBJECTIVES_Update() {
    Trace("OBJECTIVES_Update()");
}

int OBJECTIVES_Init(const char* text, int length) {
    Trace("OBJECTIVES_Init(%d)", length);
    Log("OBJECTIVES_Init");
    Log(text);
    std::memset(g_objectives, 0, sizeof g_objectives);
    g_nObjectives = 0;
    g_objectiveTimer = 0.0f;
    g_objectiveNext = 0;
    g_nRForce = 0;
    return 1;
}

namespace {

template <typename Stream>
bool ObjectiveFields(QObjective& o, Stream& s) {
    return s.U32(o.kind) && s.U32(o.primary) && s.U32(o.win) && s.I32(o.bonus) &&
           s.Bytes(reinterpret_cast<BYTE*>(o.name), sizeof o.name) && s.U32(o.defId) && s.U16(o.objIndex) &&
           s.U16(o.objKind) && s.U32(o.met) && s.U32(o.op) && s.I32(o.count) && s.F32(o.timeLimit);
}

template <typename Stream>
bool ObjectiveBlock(Stream& s) {
    for (QObjective& o : g_objectives)
        if (!ObjectiveFields(o, s)) return false;
    return true;
}

}  // namespace

int OBJECTIVES_Save(host::FILE* f) {
    RawWriter w(f);
    return w.U32(g_nObjectives) && ObjectiveBlock(w) ? 1 : 0;
}

int OBJECTIVES_Load(host::FILE* f) {
    RawReader r(f);
    g_objectiveNext = 0;
    g_objectiveTimer = 0.0f;
    // The checks walk that many records: a count beyond the array is a damaged block.
    if (!r.U32(g_nObjectives) || g_nObjectives > kMaxObjectives) return 0;
    return ObjectiveBlock(r) ? 1 : 0;
}
