// QButtonDef: an image-button definition of the archive (kind 18), three bitmaps and a command
// number. The command panel draws the normal bitmap for an idle button, the highlighted one for a
// pressed or hovered button and the disabled one for a command that is not available; a
// definition that can be built or bought names its button by id.
//
// Record, after the name and the second string: u32 first word; u32 command; u32 id of the
// normal bitmap; u32 id of the disabled bitmap; u32 id of the highlighted bitmap; u32 last word.
#pragma once

#include "objects/resource.h"

class QBitmap;

class QButtonDef : public QResource {
public:
    static constexpr DWORD kKind = KIND_BUTTON;

    // Clears the six fields, then the base Release (the bitmaps stay with the archive).
    void Release() override;
    // The base Init, then the six fields cleared.
    int Init() override;
    // The six words in record order; each bitmap id becomes its bitmap, and an id of 0 or one
    // that does not load as a bitmap leaves it empty. 0 only on a short record.
    int Load(KdfRecord& rec) override;

    DWORD firstWord = 0;  // read, not used
    QBitmap* normal = nullptr;
    QBitmap* disabled = nullptr;
    QBitmap* highlighted = nullptr;
    DWORD lastWord = 0;  // read, not used
    DWORD command = 0;   // the command number a button of this definition carries
};
