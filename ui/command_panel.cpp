#include "ui/command_panel.h"

#include "objects/archive.h"
#include "objects/model_type.h"
#include "platform/sound.h"
#include "shell/edit_place.h"
#include "shell/game_init.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "units/building.h"
#include "units/game_info.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/side_rules.h"
#include "units/spell.h"
#include "units/unit.h"
#include "ui/button_def.h"
#include "ui/widgets/bitmap.h"

QUIMan uiMan;

QUnit* g_pPreviewUnit = nullptr;
QBuilding* g_pPreviewBuilding = nullptr;
QGameObj* g_pPanelObject = nullptr;
BYTE g_panelDock = 0;
QMenu* g_listItems[kMaxListItems] = {};
int g_listCount = 0;
int g_listScroll = 0;
int g_listSel = -1;
DWORD g_bPanelFrame = 0;
RECT g_panelFrameRect = {};
QSpell* g_pPendingSpell = nullptr;
D3DVECTOR g_pendingPoint = {};
QGameObj* g_pendingTarget = nullptr;
D3DVECTOR g_moveDest = {};

namespace {

constexpr COLORREF kGreenPen = 0x40C440;
constexpr COLORREF kFramePen = 0x4080C4;
constexpr int kFontTenths = 70;  // "Arial" at 7 points

template <typename T>
void DeleteAndClear(T*& p) {
    delete p;
    p = nullptr;
}

template <typename T>
void Forget(T*& p) {
    ReturnUse(p);
    p = nullptr;
}

// Loads one resource by name into the field; false when it is missing.
template <typename T>
bool LoadNamed(T*& field, const char* name) {
    field = LoadSystemResource<T>(name);
    if (!field) Trace("uiMan: \"%s\" is missing", name);
    return field != nullptr;
}

struct NamedDef {
    QButtonDef* QUIMan::*field;
    const char* name;
};

constexpr const char* kRankNames[kRankCount] = {"Recon",       "Mage",      "Elite",     "Engineer", "Warrior",
                                               "Undeveloped", "Gladiator", "Berserker", "Conjurer", "Rabid"};

// The definitions after the ranks, in the order Init loads them.
const NamedDef kLaterDefs[] = {
    {&QUIMan::normalDef, "Normal"},          {&QUIMan::repairDef, "Repair"},
    {&QUIMan::stopRepairDef, "Stop Repair"}, {&QUIMan::linkDef, "Link Force Field"},
    {&QUIMan::stopLinkDef, "Stop Force Field"}, {&QUIMan::sellDef, "Sell Building"},
    {&QUIMan::dumpDef, "Dump Slaves"},       {&QUIMan::captureDef, "Capture"},
    {&QUIMan::defendDef, "Defend"},          {&QUIMan::backDef, "Back"},
    {&QUIMan::advancedBuildDef, "Advanced Build"}, {&QUIMan::sixPackDef, "Create 6 Pack"},
};

QButtonDef* QUIMan::*const kAllDefs[] = {
    &QUIMan::sacrificeDef, &QUIMan::teleportDef, &QUIMan::normalDef,  &QUIMan::defendDef,
    &QUIMan::repairDef,    &QUIMan::stopRepairDef, &QUIMan::linkDef,  &QUIMan::stopLinkDef,
    &QUIMan::sellDef,      &QUIMan::dumpDef,     &QUIMan::backDef,    &QUIMan::captureDef,
    &QUIMan::advancedBuildDef, &QUIMan::sixPackDef,
};

QBitmap* QUIMan::*const kBitmaps[] = {
    &QUIMan::windowPicture, &QUIMan::rankBackPicture, &QUIMan::hpBar,       &QUIMan::hpBarBack,
    &QUIMan::spellBar,      &QUIMan::spellBarBack,    &QUIMan::progressBar, &QUIMan::progressBarBack,
};

// The grid takes the indexed buttons' commands, the dock and list kinds and the object commands.
bool IsGridButton(DWORD defCommand, BYTE kind, DWORD command) {
    if (defCommand >= 1 && defCommand <= 17) return true;
    switch (kind) {
        case BTN_DOCK_WEAPON: case BTN_DOCK_TI: case BTN_UNIT_TYPE: case BTN_BUILDING_TYPE:
        case BTN_SPELL_TYPE: case BTN_TI_TYPE: case BTN_PROJ_TYPE:
            return true;
        default:
            break;
    }
    return command == CMD_SACRIFICE || command == CMD_TELEPORT || (command >= 1020 && command <= 1039) ||
           command == CMD_ADVANCED_BUILD;
}

BYTE GridClicks(DWORD defCommand, DWORD command, const void* object) {
    switch (command) {
        case CMD_SPELL: {
            const auto* type = static_cast<const QSpellType*>(object);
            return type && (type->spellFlags & 0x2) ? 3 : 2;
        }
        case CMD_SACRIFICE: case CMD_TELEPORT: case CMD_REPAIR: case CMD_LINK: case CMD_CAPTURE:
            return 2;
        default:
            break;
    }
    if (defCommand == CMD_MOVE || defCommand == CMD_ATTACK) return 2;
    return defCommand == 6 ? 4 : 1;
}

}  // namespace

bool OfferedToSide(const Q3DObject* def, int player) {
    if (!def || player < 0 || player >= kPlayerCount) return false;
    return (def->objFlags & SideBit(g_players[player].type)) != 0;
}

bool AllowedFor(const QMenu* def, int player) {
    if (!def || player < 0 || player >= kPlayerCount) return false;
    return (def->flags & (1u << (MENU_PLAYER_SHIFT + player))) != 0;
}

LONG PageListLength(const QBuildingType* type, int mode) {
    if (!type) return 0;
    if (mode == MODE_PRODUCTION) return type->nProdList;
    if (mode == MODE_RES_PROJ) return type->nResProjList;
    return mode == MODE_RES_SPELL ? type->nResSpellList : 0;
}

Q3DObject* PageListEntry(const QBuildingType* type, int mode, LONG index) {
    if (index < 0 || index >= PageListLength(type, mode)) return nullptr;
    if (mode == MODE_PRODUCTION) return type->prodList[index];
    if (mode == MODE_RES_PROJ) return type->resProjList[index];
    return type->resSpellList[index];
}

int QUIMan::Init() {
    Trace("QUIMan::Init()");
    QResource::Init();
    nButtons = iconCount = gridCount = tabCount = listCount = 0;
    pressed = hovered = nullptr;
    armedClicks = 0;
    mode = 0;
    g_pPendingSpell = nullptr;
    g_pickFilter = 0;
    DeleteAndClear(font);  // a second Init without Release leaks nothing
    DeleteAndClear(penGreen);
    DeleteAndClear(penFrame);
    font = new CFont;
    penGreen = new CPen;
    penFrame = new CPen;
    if (!font->CreatePointFont(kFontTenths, "Arial") || !penGreen->CreatePen(PS_SOLID, 1, kGreenPen) ||
        !penFrame->CreatePen(PS_SOLID, 1, kFramePen))
        return 0;
    const LONG h = g_screenH;
    for (int k = 0; k < 4; ++k)
        sliders[k].Init(this, RECT{195, h - 42 + 10 * k, 255, h - 34 + 10 * k}, 0, 0, 0);
    if (!LoadNamed(windowPicture, "BMPSysSelItemWindow")) return 0;
    panelPicture = g_pGameInfo ? g_pGameInfo->panelBmp : nullptr;
    if (!panelPicture) {
        Trace("uiMan: the game information names no panel picture");
        return 0;
    }
    if (!LoadNamed(rankBackPicture, "BMPSysModUnitBack") || !LoadNamed(hpBar, "BMPSysHitpointBar") ||
        !LoadNamed(hpBarBack, "BMPSysHitpointBarBack") || !LoadNamed(spellBar, "BMPSysSpellBar") ||
        !LoadNamed(spellBarBack, "BMPSysSpellBarBack") || !LoadNamed(progressBar, "BMPSysProgressBar") ||
        !LoadNamed(progressBarBack, "BMPSysProgressBarBack"))
        return 0;
    if (!LoadNamed(sacrificeDef, "Sacrifice") || !LoadNamed(teleportDef, "Teleport")) return 0;
    for (int r = 0; r < kRankCount; ++r)
        if (!LoadNamed(rankDefs[r], kRankNames[r])) return 0;
    for (const NamedDef& d : kLaterDefs)
        if (!LoadNamed(this->*d.field, d.name)) return 0;
    backDef->command = CMD_CANCEL;
    advancedBuildDef->command = CMD_ADVANCED_BUILD;
    if (!LoadNamed(clickSound, "SNDButtonClick")) return 0;
    currentRankDef = normalDef;
    return 1;
}

void QUIMan::Release() {
    Trace("QUIMan::Release()");
    nButtons = iconCount = gridCount = tabCount = listCount = 0;
    pressed = hovered = nullptr;
    armedClicks = 0;
    DeleteAndClear(font);
    DeleteAndClear(penGreen);
    DeleteAndClear(penFrame);
    mode = 0;
    for (QBitmap* QUIMan::*b : kBitmaps) Forget(this->*b);
    panelPicture = nullptr;  // the game information's own
    for (QButtonDef* QUIMan::*d : kAllDefs) Forget(this->*d);
    for (QButtonDef*& d : rankDefs) Forget(d);
    currentRankDef = nullptr;
    Forget(clickSound);
    QResource::Release();
}

void QUIMan::SetMode(int newMode) {
    Trace("QUIMan::SetMode(%d)", newMode);
    pressed = hovered = nullptr;
    armedClicks = 0;
    mode = newMode;
    if (newMode == MODE_NONE) {
        if (g_pPreviewUnit && g_pPreviewUnit->inUse) g_pPreviewUnit->Release(0);
        if (g_pPreviewBuilding && g_pPreviewBuilding->inUse) g_pPreviewBuilding->Release(0);
        g_pPreviewUnit = nullptr;
        g_pPreviewBuilding = nullptr;
        g_bPanelFrame = 0;
    } else if (newMode != MODE_PRODUCTION && newMode != MODE_RES_PROJ && newMode != MODE_RES_SPELL &&
               !(newMode >= MODE_CONFIG_FIRST && newMode <= 1005)) {
        g_bPanelFrame = 0;
    }
    Rebuild();
}

void QUIMan::Refresh(QGameObj* obj, int code) {
    Trace("QUIMan::Refresh(%d, %d)", obj ? static_cast<int>(obj->poolIndex) : -1, code);
    if (!obj || g_nSelected == 0 || g_selection[0] != obj) return;
    if (code == 16) {
        if (mode == MODE_NONE) SetMode(MODE_NONE);
        return;
    }
    SetMode(code);
}

int QUIMan::AddButton(QButtonDef* def, void* object, BYTE kind, BYTE dock, DWORD weaponId, DWORD command) {
    if (nButtons >= kPanelButtons) return 0;
    if (!def || !def->normal) return 1;  // no picture, no button; the rows after it go on
    QUIButton& b = buttons[nButtons];
    b = QUIButton{};
    b.def = def;
    b.object = object;
    b.kind = kind;
    b.dock = dock;
    b.weaponId = weaponId;
    b.command = command == CMD_OWN ? def->command : command;
    const LONG h = g_screenH;
    LONG x = 0, y = 0;
    const DWORD c = b.command;
    if (c == CMD_CANCEL && !object) {
        x = 296, y = h - 28;
    } else if (c >= CMD_LIST_PROD && c <= CMD_LIST_RES_SPELL) {
        x = 151 + 26 * listCount++, y = h - 91;
    } else if (c == CMD_LIST_LEFT) {
        x = 131, y = h - 85;
    } else if (c == CMD_LIST_RIGHT) {
        x = 308, y = h - 85;
    } else if (c == CMD_QUEUE_PLUS || c == CMD_BUY_SLAVE) {
        x = 268, y = h - 60;
    } else if (c == CMD_QUEUE_MINUS || c == CMD_SELL_SLAVE) {
        x = 268, y = h - 44;
    } else if (c >= CMD_TAB_DOCK && c <= CMD_CREATE_SIX) {
        x = 151 + 26 * tabCount++, y = h - 91;
    } else if (IsGridButton(def->command, kind, c)) {
        const int n = gridCount++;
        x = 138 + 26 * (n % 6), y = n < 6 ? h - 58 : h - 32;
        b.clicks = GridClicks(def->command, c, object);
    } else {
        const int n = iconCount++;
        x = 1 + 26 * (n % 5), y = n < 5 ? h - 74 : h - 40;
        if (kind == BTN_UNIT) b.command = CMD_ICON_UNIT;
        if (kind == BTN_BUILDING) b.command = CMD_ICON_BUILDING;
        if (kind == BTN_STATIC) b.command = CMD_ICON_STATIC;
    }
    b.left = x;
    b.top = y;
    b.right = x + def->normal->width - 1;
    b.bottom = y + def->normal->height - 1;
    ++nButtons;
    return 1;
}
