/*
 * Loads and releases the definition of a static: after the model part come a flags word and three
 * animation set names, each bound to its action as soon as it is read.
 */
#include "units/static_type.h"

#include <cstdio>

#include "objects/archive.h"
#include "shell/log.h"

void QStaticType::Release() {
    char line[kResourceStringSize + 32];
    std::snprintf(line, sizeof line, "Release STATIC : %s", name ? name : "");
    Log(line);
    staticFlags = 0;
    Q3DObject::Release();
}

int QStaticType::Init() {
    if (Q3DObject::Init() != 1) return 0;
    staticFlags = 0;
    return 1;
}

int QStaticType::Load(KdfRecord& rec) {
    if (Q3DObject::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    if (f.ReadU32(&staticFlags) != 0) return 0;
    // A failed read returns 0 with the earlier actions already bound.
    for (int action = 0; action < 3; ++action) {
        char set[kResourceStringSize];
        if (f.ReadString(set, sizeof set) != 0) return 0;
        BindActionAnim(set, action);
    }
    return 1;
}
