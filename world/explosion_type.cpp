/*
 * Fills an explosion type from its archive record and clears it again, with the Q3DObject part
 * handled first when setting up and last when releasing.
 */
#include "objects/archive.h"
#include "objects/mapped_file.h"
#include "platform/sound.h"
#include "shell/startup_sound.h"
#include "world/explosion.h"

void QExplosionType::Release() {
    daId = soundId = 0;
    sound = nullptr;
    kindA = kindB = waves = 0;
    Q3DObject::Release();
}

int QExplosionType::Init() {
    if (Q3DObject::Init() != 1) return 0;
    xFlags = daId = soundId = 0;
    sound = nullptr;
    kindA = kindB = waves = 0;
    return 1;
}

int QExplosionType::Load(KdfRecord& rec) {
    if (Q3DObject::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    DWORD* const words[] = {&xFlags, &daId, &soundId};
    for (DWORD* w : words)
        if (f.ReadU32(w) != 0) return 0;
    // Both words of each pair are read, although the accessors use only the first, so that the
    // file position stays right for the kinds that follow.
    LONG* const pairs[] = {damage, damageRadius, damageSpread};
    for (LONG* p : pairs)
        if (f.ReadI32(&p[0]) != 0 || f.ReadI32(&p[1]) != 0) return 0;
    DWORD* const kinds[] = {&kindA, &kindB, &waves};
    for (DWORD* w : kinds)
        if (f.ReadU32(w) != 0) return 0;
    sound = nullptr;
    if (g_pDS) sound = LoadRefById<QSound>(rec, static_cast<LONG>(soundId));
    return 1;
}
