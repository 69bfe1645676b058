// The weapon type: its record (the projectile types it can load and its default one) and its
// release.
#include <cstdio>
#include <new>

#include "objects/archive.h"
#include "objects/mapped_file.h"
#include "shell/log.h"
#include "units/weapon.h"

// Clears the list before the count, so calling it again on a type that already holds a list frees
// that list.
int QWeaponType::Init() {
    if (Q3DObject::Init() != 1) return 0;
    wFlags = 0;
    delete[] projIds;
    projIds = nullptr;
    nProjIds = 0;
    idDefaultProj = 0;
    return 1;
}

void QWeaponType::Release() {
    char line[kResourceStringSize + 32];
    std::snprintf(line, sizeof line, "Release WEAPON : %s", name ? name : "");
    Log(line);
    delete[] projIds;
    projIds = nullptr;
    nProjIds = 0;
    Q3DObject::Release();
}

QWeaponType::~QWeaponType() {
    delete[] projIds;
}

int QWeaponType::Load(KdfRecord& rec) {
    if (Q3DObject::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    DWORD count = 0;
    // The limit 0x7FFFFFFF / 4 = 536870911 keeps the count within a LONG and the list's byte size
    // within 31 bits.
    if (f.ReadU32(&wFlags) != 0 || f.ReadCount(&count, 4, 0x7FFFFFFF / 4) != 0) return 0;
    delete[] projIds;
    projIds = count ? new (std::nothrow) DWORD[count] : nullptr;
    // The count stays 0 until the last id is read, so a short read leaves an owned array that
    // reports no entries; Release or the destructor frees it.
    nProjIds = 0;
    if (count && !projIds) return 0;
    for (DWORD i = 0; i < count; ++i)
        if (f.ReadU32(&projIds[i]) != 0) return 0;
    nProjIds = static_cast<LONG>(count);
    return f.ReadU32(&idDefaultProj) == 0 ? 1 : 0;
}
