// The records of a static in the level file, after the game object's: the raw record (the flags
// copy and the five amounts) and the named fields, which hold nothing of the static's own.
#include "levels/level_save.h"
#include "levels/save_file.h"
#include "objects/raw_stream.h"
#include "units/occupancy.h"
#include "units/static_obj.h"

int QStatic::SaveRaw(host::FILE* f) {
    if (!QGameObj::SaveRaw(f)) return 0;
    // A level start holds full sources: the live static is refilled before it is written.
    if (g_bLevelStart & 1) RefillAmounts();
    RawWriter w(f);
    if (!w.U32(staticFlags)) return 0;
    for (LONG& a : amounts)
        if (!w.I32(a)) return 0;
    return 1;
}

int QStatic::LoadRaw(host::FILE* f) {
    if (!QGameObj::LoadRaw(f)) return 0;
    RawReader r(f);
    if (!r.U32(staticFlags)) return 0;
    for (LONG& a : amounts)
        if (!r.I32(a)) return 0;
    // The flags read with the game object's record are the saved object's, not this one's marks:
    // the fresh static marks its square now, and a static placed flat becomes an obstacle like
    // any other, so that its release takes back what was marked here.
    if (def) MarkOccupancy(vPos.x, vPos.y, vPos.z, def->occupancyRadius);
    instFlags = (instFlags | OBJ_OCCUPANCY_MARKED) & ~OBJ_FLAT_STATIC;
    if (g_bLevelStart & 1) RefillAmounts();
    return 1;
}

int QStatic::SaveFields(QSaveFile* save) {
    const int rc = QGameObj::SaveFields(save);
    return rc == kSaveOk ? save->BeginSection(1) : rc;
}

int QStatic::LoadFields(QSaveFile* save) {
    const int rc = QGameObj::LoadFields(save);
    DWORD section = 0;
    return rc == kSaveOk ? save->NextSection(&section) : rc;
}
