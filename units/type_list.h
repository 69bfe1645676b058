// The id lists of owned-object types: read from a record as a u32 count and that many ids, and
// resolved into lists of the types they name through the type's archive.
#pragma once

#include <new>

#include "objects/archive.h"

// Frees an id list and clears its count.
void FreeIdList(DWORD*& ids, LONG& n);
// A u32 count and that many ids into a new list; false at a short read, a count beyond the
// record or a failed allocation (what was allocated stays owned).
bool ReadIdList(QFile& f, LONG* n, DWORD** ids);

// The ids resolved into a new list of types of T's kind through the archive. The old list goes
// first; on a failure (an id that does not load as a type of that kind, or no memory) the list
// keeps what was resolved and its count stays 0. 1, also for no ids; else 0.
template <typename T>
int ResolveTypeList(QKdfArchive* archive, LONG count, const DWORD* ids, T**& list, LONG& n) {
    delete[] list;
    list = nullptr;
    n = 0;
    if (count < 0 || (count > 0 && !ids)) count = 0;
    list = new (std::nothrow) T*[count > 0 ? count : 1]();
    if (!list) return 0;
    for (LONG i = 0; i < count; ++i) {
        const KdfRecord r = archive->LoadRecord(static_cast<LONG>(ids[i]), 1, static_cast<LONG>(T::kKind));
        T* type = r.ok == 1 ? dynamic_cast<T*>(r.object) : nullptr;
        if (!type) return 0;
        list[i] = type;
    }
    n = count;
    return 1;
}

// Frees a resolved list (not the types, which belong to the archive) and clears its count.
template <typename T>
void FreeTypeList(T**& list, LONG& n) {
    delete[] list;
    list = nullptr;
    n = 0;
}
