#include "units/game_info.h"

#include <new>

#include "objects/archive.h"
#include "objects/mapped_file.h"
#include "platform/sound.h"
#include "shell/startup_sound.h"
#include "ui/button_def.h"
#include "ui/widgets/bitmap.h"
#include "ui/widgets/cursor.h"

namespace {

// The largest id-list count the record's signed field can hold.
constexpr DWORD kMaxIds = 0x7FFFFFFF;

int ReadId(QFile& f, LONG* id) {
    DWORD v;
    if (f.ReadU32(&v) != 0) return -1;
    *id = static_cast<LONG>(v);
    return 0;
}

// A string of the record as a new copy; -1 on a short read or no memory.
int ReadText(QFile& f, char** out) {
    char buf[kResourceStringSize];
    if (f.ReadString(buf, sizeof buf) != 0) return -1;
    *out = QResource::CopyString(buf);
    return *out ? 0 : -1;
}

// Loads the id of the next record field with the kind of T; -1 on a short read.
template <typename T>
int ReadRef(KdfRecord& rec, T** out) {
    LONG id;
    if (ReadId(*rec.file, &id) != 0) return -1;
    *out = QResource::LoadRefById<T>(rec, id);
    return 0;
}

// The same for a reference of any kind.
int ReadAnyRef(KdfRecord& rec, QResource** out) {
    LONG id;
    if (ReadId(*rec.file, &id) != 0) return -1;
    *out = QResource::LoadById(rec, id);
    return 0;
}

}  // namespace

void QGameInfo::Clear() {
    giFlags = 0;
    giText = nullptr;
    for (int i = 0; i < kGameInfoResources; ++i) {
        resNames[i] = nullptr;
        resBarBmp[i] = nullptr;
    }
    extraBmp = nullptr;
    panelBmp = nullptr;
    loadingBmp = nullptr;
    cursorRes = nullptr;
    for (QButtonDef*& b : buttonImages)
        b = nullptr;
    for (QResource*& r : panelRes)
        r = nullptr;
    requiredRes = nullptr;
    for (QSound*& s : sounds)
        s = nullptr;
    idList = nullptr;
    nIdList = 0;
}

void QGameInfo::FreeOwned() {
    delete[] giText;
    for (char* n : resNames)
        delete[] n;
    delete[] idList;
}

int QGameInfo::Init() {
    if (QResource::Init() != 1) return 0;
    Clear();
    return 1;
}

void QGameInfo::Release() {
    FreeOwned();
    Clear();
    QResource::Release();
}

QGameInfo::~QGameInfo() {
    FreeOwned();
}

int QGameInfo::ReadNames(KdfRecord& rec) {
    for (char*& n : resNames)
        if (ReadText(*rec.file, &n) != 0) return -1;
    return 0;
}

int QGameInfo::Load(KdfRecord& rec) {
    if (QResource::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    DWORD n;
    // The count is checked against the bytes left before anything is allocated for it.
    if (f.ReadU32(&giFlags) != 0 || f.ReadCount(&n, 4, kMaxIds) != 0) return 0;
    if (n > 0) {
        idList = new (std::nothrow) DWORD[n];
        if (!idList) return 0;
        nIdList = static_cast<LONG>(n);
        for (DWORD i = 0; i < n; ++i)
            if (f.ReadU32(&idList[i]) != 0) return 0;
    }
    if (ReadText(f, &giText) != 0) return 0;
    if (ReadRef(rec, &loadingBmp) != 0 || !loadingBmp) return 0;
    if (ReadAnyRef(rec, &requiredRes) != 0 || !requiredRes) return 0;
    for (QSound*& s : sounds) {
        LONG id;
        if (ReadId(f, &id) != 0) return 0;
        s = g_pDS ? LoadRefById<QSound>(rec, id) : nullptr;
    }
    if (ReadRef(rec, &panelBmp) != 0 || !panelBmp) return 0;
    for (QBitmap*& b : resBarBmp)
        if (ReadRef(rec, &b) != 0) return 0;
    if (ReadAnyRef(rec, &extraBmp) != 0) return 0;
    if (ReadRef(rec, &cursorRes) != 0 || !cursorRes) return 0;
    for (int i = 0; i < kGameInfoButtons; ++i) {
        if (ReadRef(rec, &buttonImages[i]) != 0) return 0;
        if (buttonImages[i]) buttonImages[i]->command = static_cast<DWORD>(i);
    }
    for (QResource*& r : panelRes)
        if (ReadAnyRef(rec, &r) != 0) return 0;
    return ReadNames(rec) == 0 ? 1 : 0;
}
