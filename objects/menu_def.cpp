/*
 * Fills a definition from its archive record, frees its two texts and compares its cost with a
 * player's stock. Load reads the fields strictly in record order, so a field added or moved here
 * must match the record.
 */
#include "objects/menu_def.h"

#include "objects/archive.h"
#include "ui/button_def.h"
#include "units/player.h"

void QMenu::Release() {
    QResource::Release();
    flags = 0;
    button = nullptr;
    buildTime = 0;
    value2 = 0;
    delete[] caption;
    delete[] text2;
    caption = nullptr;
    text2 = nullptr;
    value3 = value4 = value5 = 0;
}

// Only drops the text pointers, so a loaded definition has to pass through Release first or its
// texts leak.
int QMenu::Init() {
    if (QResource::Init() != 1) return 0;
    flags = 0;
    button = nullptr;
    buildTime = 0;
    value2 = value3 = value4 = value5 = 0;
    caption = nullptr;
    text2 = nullptr;
    for (int i = 0; i < 5; ++i)
        cost[i] = yield[i] = 0;
    return 1;
}

QMenu::~QMenu() {
    delete[] caption;
    delete[] text2;
}

int QMenu::Load(KdfRecord& rec) {
    if (QResource::Load(rec) != 1) return 0;
    QFile& f = *rec.file;
    DWORD buttonId;
    if (f.ReadU32(&flags) != 0 || f.ReadU32(&buttonId) != 0) return 0;
    button = LoadRefById<QButtonDef>(rec, static_cast<LONG>(buttonId));
    if (f.ReadF32(&buildTime) != 0 || f.ReadU32(&value2) != 0) return 0;

    char buf[kMenuTextSize];
    if (f.ReadString(buf, sizeof buf) != 0) return 0;
    // The old text is freed only after the new one has been read, so a failed read still leaves a
    // pointer the destructor can free.
    delete[] caption;
    caption = CopyString(buf);
    if (f.ReadString(buf, sizeof buf) != 0) return 0;
    delete[] text2;
    text2 = CopyString(buf);

    for (LONG& c : cost)
        if (f.ReadI32(&c) != 0) return 0;
    for (LONG& y : yield)
        if (f.ReadI32(&y) != 0) return 0;
    if (f.ReadU32(&value3) != 0 || f.ReadU32(&value4) != 0 || f.ReadU32(&value5) != 0) return 0;
    return 1;
}

// An unknown player number can afford nothing.
int QMenu::CanAfford(int player) const {
    if (player < 0 || player >= kPlayerCount) return 0;
    for (int i = 0; i < kResourceCount; ++i)
        if (g_players[player].resAmount[i] < cost[i]) return 0;
    return 1;
}
