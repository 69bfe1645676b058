// The records of a TI in the level file, after the game object's: the raw record (the flags copy
// and the timer) and the named fields, which hold nothing of the TI's own.
#include "levels/save_file.h"
#include "objects/raw_stream.h"
#include "units/ti.h"

int QTI::SaveRaw(host::FILE* f) {
    if (!QGameObj::SaveRaw(f)) return 0;
    RawWriter w(f);
    return w.U32(tiFlags) && w.F32(timer) ? 1 : 0;
}

int QTI::LoadRaw(host::FILE* f) {
    if (!QGameObj::LoadRaw(f)) return 0;
    RawReader r(f);
    return r.U32(tiFlags) && r.F32(timer) ? 1 : 0;
}

int QTI::SaveFields(QSaveFile* save) {
    const int rc = QGameObj::SaveFields(save);
    return rc == kSaveOk ? save->BeginSection(1) : rc;
}

int QTI::LoadFields(QSaveFile* save) {
    const int rc = QGameObj::LoadFields(save);
    DWORD section = 0;
    return rc == kSaveOk ? save->NextSection(&section) : rc;
}
