/*
 * Owns the two heap strings of a definition, filled from its record by Load and freed by Release
 * or the destructor, and resolves resource ids through the record's archive.
 */
#include "objects/resource.h"

#include <cstring>
#include <new>

#include "objects/archive.h"

void QResource::Release() {
    delete[] name;
    delete[] name2;
    name = nullptr;
    name2 = nullptr;
}

int QResource::Init() {
    name = nullptr;
    name2 = nullptr;
    return 1;
}

QResource::~QResource() {
    // Release has normally cleared these; a definition destroyed without it still frees them.
    delete[] name;
    delete[] name2;
}

// Each old string is freed just before its replacement, so a second Load does not leak them. When
// the second read fails, the new name stays beside the old name2.
int QResource::Load(KdfRecord& rec) {
    char buf[kResourceStringSize];
    if (rec.file->ReadString(buf, sizeof buf) != 0) return 0;
    delete[] name;
    name = CopyString(buf);
    if (rec.file->ReadString(buf, sizeof buf) != 0) return 0;
    delete[] name2;
    name2 = CopyString(buf);
    return 1;
}

QResource* QResource::LoadById(KdfRecord& rec, LONG id) {
    if (id == 0 || !rec.archive) return nullptr;
    KdfRecord r = rec.archive->LoadRecord(id, 1);
    return r.ok == 1 ? r.object : nullptr;
}

QResource* QResource::LoadById(KdfRecord& rec, LONG id, DWORD kind) {
    if (id == 0 || !rec.archive) return nullptr;
    KdfRecord r = rec.archive->LoadRecord(id, 1, static_cast<LONG>(kind));
    return r.ok == 1 ? r.object : nullptr;
}

char* QResource::CopyString(const char* text) {
    if (!text) return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = new (std::nothrow) char[n];
    // A failed allocation gives null as well, so Load can return 1 with a null name.
    if (copy) std::memcpy(copy, text, n);
    return copy;
}
