#include "units/type_list.h"

namespace {

// A list's count is checked against the bytes left in the record before anything is allocated.
constexpr DWORD kMaxIds = 0x1FFFFFFF;

}  // namespace

void FreeIdList(DWORD*& ids, LONG& n) {
    delete[] ids;
    ids = nullptr;
    n = 0;
}

bool ReadIdList(QFile& f, LONG* n, DWORD** ids) {
    FreeIdList(*ids, *n);
    DWORD count;
    if (f.ReadCount(&count, 4, kMaxIds) != 0) return false;
    if (count == 0) return true;
    *ids = new (std::nothrow) DWORD[count]();
    if (!*ids) return false;
    *n = static_cast<LONG>(count);
    for (DWORD i = 0; i < count; ++i)
        if (f.ReadU32(&(*ids)[i]) != 0) return false;
    return true;
}
