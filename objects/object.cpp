#include "objects/object.h"

#include <cstdio>

#include "levels/save_file.h"
#include "objects/le_fields.h"

namespace {

bool WriteBytes(host::FILE* f, const void* data, size_t size) {
    return host::fwrite(data, size, 1, f) == 1;
}

bool ReadBytes(host::FILE* f, void* data, size_t size) {
    return host::fread(data, size, 1, f) == 1;
}

bool WriteU32(host::FILE* f, DWORD v) {
    BYTE b[4];
    PutU32(b, v);
    return WriteBytes(f, b, sizeof b);
}

bool ReadU32(host::FILE* f, DWORD* v) {
    BYTE b[4];
    if (!ReadBytes(f, b, sizeof b)) return false;
    *v = GetU32(b);
    return true;
}

}  // namespace

int QObject::Create(QResource* def) {
    definition = def;
    std::snprintf(name, sizeof name, "%s", def && def->name ? def->name : "");
    return 1;
}

int QObject::SaveFields(QSaveFile* save) {
    int rc = save->BeginSection(0);
    if (rc != kSaveOk) return rc;
    return save->WriteField("name", name, sizeof name);
}

int QObject::LoadFields(QSaveFile* save) {
    DWORD section;
    int rc = save->NextSection(&section);
    if (rc != kSaveOk) return rc;
    rc = save->ReadField(section, "name", name, sizeof name);
    name[kObjectNameSize - 1] = '\0';
    return rc;
}

int QObject::SaveRaw(host::FILE* f) {
    // Fault point "QObject::SaveRaw": the record refuses without a failed write.
    if (Fault("QObject::SaveRaw")) return 0;
    BYTE index[2];
    PutU16(index, poolIndex);
    return WriteBytes(f, name, sizeof name) && WriteBytes(f, index, sizeof index) && WriteU32(f, inUse);
}

int QObject::LoadRaw(host::FILE* f) {
    BYTE index[2];
    DWORD used;
    if (!ReadBytes(f, name, sizeof name)) return 0;
    name[kObjectNameSize - 1] = '\0';
    if (!ReadBytes(f, index, sizeof index) || !ReadU32(f, &used)) return 0;
    // The level loader puts an object in use at its slot before it reads the record; the slot's
    // own values stay, so that a damaged record cannot move the object to another slot (which a
    // later free would take out of use instead of this one).
    if (inUse) return 1;
    poolIndex = GetU16(index);
    inUse = used;
    return 1;
}

void QObject::Release(int) {}

int QMenuObj::Bind(QMenu* def) {
    int rc = QObject::Create(def);
    if (rc != 1) return rc;
    menu = def;
    instFlags = def ? def->flags : 0;
    return 1;
}

int QMenuObj::SaveRaw(host::FILE* f) {
    return QObject::SaveRaw(f) && WriteU32(f, instFlags);
}

int QMenuObj::LoadRaw(host::FILE* f) {
    return QObject::LoadRaw(f) && ReadU32(f, &instFlags);
}

int QMenuObj::SaveFields(QSaveFile* save) {
    int rc = QObject::SaveFields(save);
    if (rc != kSaveOk) return rc;
    return save->BeginSection(1);
}

int QMenuObj::LoadFields(QSaveFile* save) {
    int rc = QObject::LoadFields(save);
    if (rc != kSaveOk) return rc;
    DWORD section;
    return save->NextSection(&section);
}
