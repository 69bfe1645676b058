/*
 * Keeps the level's objectives as a fixed array of records with a count, stores them as one block
 * of the level file and words the message for a missed one. Saving and loading go through the same
 * field walk, which the stream type turns into writes or reads, so both agree on the layout. The
 * whole array is moved whatever the count, which keeps the block's length constant.
 */
#include "levels/objectives.h"

#include <cstdio>
#include <cstring>

#include "objects/archive.h"
#include "objects/raw_stream.h"

DWORD g_bObjectivesOff;
char g_primObjectives[kObjectiveTextSize];
char g_secObjectives[kObjectiveTextSize];
QObjective g_objectives[kMaxObjectives];
DWORD g_nObjectives;
float g_objectiveTimer;
DWORD g_objectiveNext;

namespace {

// The order of the chain is the record's layout in the file, and the first field that fails ends
// it.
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
    // Both are reset before anything is read, so they start from zero even when the load fails.
    // The records may be partly overwritten in that case.
    g_objectiveNext = 0;
    g_objectiveTimer = 0.0f;
    // The checks walk that many records: a count beyond the array is a damaged block.
    if (!r.U32(g_nObjectives) || g_nObjectives > kMaxObjectives) return 0;
    if (!ObjectiveBlock(r)) return 0;
    // The checks compare the names as strings.
    for (QObjective& o : g_objectives)
        o.name[kObjectiveNameSize - 1] = '\0';
    return 1;
}

int OBJECTIVES_FailText(const QObjective* o, char* out, int size) {
    if (!o || !out || size <= 0) return 0;
    // A met objective without the win flag still gets a text if it is primary. These early returns
    // leave the buffer untouched, unlike the default case, which empties it.
    if ((o->met && o->win) || !o->primary) return 0;
    char def[kObjectiveNameSize * 4] = {};
    // Only these four kinds print a definition's name, so only they look it up. The formats add a
    // plural s: "Tank" gives "Failed To Kill Enemy Tanks".
    if (o->kind == OBJ_CUCOUNT || o->kind == OBJ_CBCOUNT || o->kind == OBJ_HUCOUNT || o->kind == OBJ_HBCOUNT)
        g_kdf.NameOfId(static_cast<LONG>(o->defId), def, sizeof def);
    const size_t n = static_cast<size_t>(size);
    switch (o->kind) {
        case OBJ_CALLUNITS: std::snprintf(out, n, "Failed To Kill All Enemy Units"); break;
        case OBJ_CALLBUILDINGS: std::snprintf(out, n, "Failed To Destroy All Enemy Buildings"); break;
        case OBJ_CUCOUNT: std::snprintf(out, n, "Failed To Kill Enemy %ss", def); break;
        case OBJ_CBCOUNT: std::snprintf(out, n, "Failed To Destroy Enemy %ss", def); break;
        case OBJ_CUCOUNTBYNAME: std::snprintf(out, n, "Failed To Kill %.32s", o->name); break;
        case OBJ_CBCOUNTBYNAME: std::snprintf(out, n, "Failed To Destroy %.32s", o->name); break;
        case OBJ_HUCOUNT: case OBJ_HBCOUNT: std::snprintf(out, n, "Failed To Protect Your %ss", def); break;
        case OBJ_HUCOUNTBYNAME: case OBJ_HBCOUNTBYNAME: std::snprintf(out, n, "Failed To Protect %.32s", o->name); break;
        case OBJ_RESCUE: std::snprintf(out, n, "Failed To Rescue %.32s", o->name); break;
        case OBJ_CAPTURE: std::snprintf(out, n, "Failed To Capture %.32s", o->name); break;
        case OBJ_RESCUETIMED: std::snprintf(out, n, "Time Ran Out For Rescue Operation"); break;
        case OBJ_CAPTURETIMED: std::snprintf(out, n, "Time Ran Out For Capture Operation"); break;
        default:
            out[0] = '\0';
            return 0;
    }
    return 1;
}
