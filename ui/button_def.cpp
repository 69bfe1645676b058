/*
 * Reads a button definition's record and turns its three bitmap ids into pointers; Init and
 * Release share one reset of the six fields.
 */
#include "ui/button_def.h"

#include "objects/archive.h"
#include "objects/mapped_file.h"
#include "ui/widgets/bitmap.h"

namespace {

void Clear(QButtonDef& b) {
    b.firstWord = 0;
    b.normal = b.disabled = b.highlighted = nullptr;
    b.lastWord = 0;
    b.command = 0;
}

}  // namespace

int QButtonDef::Init() {
    const int result = QResource::Init();
    Clear(*this);
    return result;
}

void QButtonDef::Release() {
    Clear(*this);
    QResource::Release();
}

int QButtonDef::Load(KdfRecord& rec) {
    if (QResource::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    DWORD ids[3];
    // The command is the record's second word though the struct's last field. A short record fails
    // before any bitmap lookup, leaving the three pointers as they were.
    if (f.ReadU32(&firstWord) != 0 || f.ReadU32(&command) != 0 || f.ReadU32(&ids[0]) != 0 ||
        f.ReadU32(&ids[1]) != 0 || f.ReadU32(&ids[2]) != 0 || f.ReadU32(&lastWord) != 0)
        return 0;
    QBitmap** slots[3] = {&normal, &disabled, &highlighted};
    for (int i = 0; i < 3; ++i)
        *slots[i] = LoadRefById<QBitmap>(rec, static_cast<LONG>(ids[i]));
    return 1;
}
