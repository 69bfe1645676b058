/*
 * Sets up and tears down the command panel and decides where its buttons sit. Init and Release own
 * the font and pens; pictures, definitions and the click sound are looked up by name, the row
 * order of kPanelResources tying each name to its member. SetMode drops the pointers into the
 * button table, releases the previews for mode 0, then calls Rebuild; Refresh goes through it too.
 * AddButton appends to the table and takes a button's place from its command and running counters,
 * so call order sets screen order.
 */
#include "ui/command_panel.h"

#include <algorithm>
#include <iterator>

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

// A COLORREF is 0x00BBGGRR: this is red 0x40, green 0xC4, blue 0x40, and 0x4080C4 below is an
// orange with red 0xC4, not a blue.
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

constexpr int kFirstDef = 8;  // the definitions' place in kPanelResources
constexpr int kDefCount = 24;

// Entry i belongs to row i of kPanelResources, so the two orders must change together.
QBitmap* QUIMan::*const kBitmaps[] = {
    &QUIMan::windowPicture, &QUIMan::rankBackPicture, &QUIMan::hpBar,       &QUIMan::hpBarBack,
    &QUIMan::spellBar,      &QUIMan::spellBarBack,    &QUIMan::progressBar, &QUIMan::progressBarBack,
};

// The definitions after the ranks, in their order in kPanelResources.
QButtonDef* QUIMan::*const kLaterDefs[] = {
    &QUIMan::normalDef, &QUIMan::repairDef, &QUIMan::stopRepairDef, &QUIMan::linkDef,    &QUIMan::stopLinkDef,
    &QUIMan::sellDef,   &QUIMan::dumpDef,   &QUIMan::captureDef,    &QUIMan::defendDef,  &QUIMan::backDef,
    &QUIMan::advancedBuildDef, &QUIMan::sixPackDef,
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

// With CMD_SPELL the object is cast to a spell type unchecked, so the caller must pass one or
// null. Move and attack go by the definition's command, which can differ from `command`.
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

// The panel's objects live in the pools, which the game's quit empties: the next game must not
// reach them through the panel's globals.
void ForgetPanelObjects() {
    g_pPreviewUnit = nullptr;
    g_pPreviewBuilding = nullptr;
    g_pPanelObject = nullptr;
    g_pPendingSpell = nullptr;
    g_pendingTarget = nullptr;
    g_bPanelFrame = 0;
    g_listCount = g_listScroll = 0;
    g_listSel = -1;
}

}  // namespace

// Init finds rows by position: 0 to 7 bitmaps, 8 and 9 sacrifice and teleport, 10 to 19 the ranks,
// 20 to 31 kLaterDefs, 32 the sound. A new row shifts all those after it.
const PanelResourceRule kPanelResources[kPanelResourceCount] = {
    {"BMPSysSelItemWindow", KIND_BITMAP, 0},   {"BMPSysModUnitBack", KIND_BITMAP, 0},
    {"BMPSysHitpointBar", KIND_BITMAP, 0},     {"BMPSysHitpointBarBack", KIND_BITMAP, 0},
    {"BMPSysSpellBar", KIND_BITMAP, 0},        {"BMPSysSpellBarBack", KIND_BITMAP, 0},
    {"BMPSysProgressBar", KIND_BITMAP, 0},     {"BMPSysProgressBarBack", KIND_BITMAP, 0},
    {"Sacrifice", KIND_BUTTON, CMD_SACRIFICE}, {"Teleport", KIND_BUTTON, CMD_TELEPORT},
    {"Recon", KIND_BUTTON, 1020},              {"Mage", KIND_BUTTON, 1021},
    {"Elite", KIND_BUTTON, 1022},              {"Engineer", KIND_BUTTON, 1023},
    {"Warrior", KIND_BUTTON, 1024},            {"Undeveloped", KIND_BUTTON, 1025},
    {"Gladiator", KIND_BUTTON, 1026},          {"Berserker", KIND_BUTTON, 1027},
    {"Conjurer", KIND_BUTTON, 1028},           {"Rabid", KIND_BUTTON, 1029},
    {"Normal", KIND_BUTTON, CMD_NORMAL},       {"Repair", KIND_BUTTON, CMD_REPAIR},
    {"Stop Repair", KIND_BUTTON, CMD_STOP_REPAIR}, {"Link Force Field", KIND_BUTTON, CMD_LINK},
    {"Stop Force Field", KIND_BUTTON, CMD_STOP_LINK}, {"Sell Building", KIND_BUTTON, CMD_SELL},
    {"Dump Slaves", KIND_BUTTON, CMD_DUMP},    {"Capture", KIND_BUTTON, CMD_CAPTURE},
    {"Defend", KIND_BUTTON, CMD_DEFEND},       {"Back", KIND_BUTTON, CMD_OWN},
    {"Advanced Build", KIND_BUTTON, CMD_OWN},  {"Create 6 Pack", KIND_BUTTON, CMD_CREATE_SIX},
    {"SNDButtonClick", KIND_SOUND, 0},
};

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
    // The length is 0 for a null type or a mode without a list, so this one test also guards the
    // reads below, and the last return is reached only for MODE_RES_SPELL.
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
    ForgetPanelObjects();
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
    // Slider k sits 10 below the one before: k = 0 spans h - 42 to h - 34, k = 3 spans h - 12 to h
    // - 4. g_screenH must be set before Init.
    for (int k = 0; k < 4; ++k)
        sliders[k].Init(this, RECT{195, h - 42 + 10 * k, 255, h - 34 + 10 * k}, 0, 0, 0);
    if (!LoadNamed(windowPicture, kPanelResources[0].name)) return 0;
    // The picture belongs to the game information, which must be in place before Init; without it
    // Init fails.
    panelPicture = g_pGameInfo ? g_pGameInfo->panelBmp : nullptr;
    if (!panelPicture) {
        Trace("uiMan: the game information names no panel picture");
        return 0;
    }
    for (int i = 1; i < kFirstDef; ++i)
        if (!LoadNamed(this->*kBitmaps[i], kPanelResources[i].name)) return 0;
    QButtonDef* defs[kDefCount] = {};
    for (int i = 0; i < kDefCount; ++i)
        if (!LoadNamed(defs[i], kPanelResources[kFirstDef + i].name)) return 0;
    sacrificeDef = defs[0];
    teleportDef = defs[1];
    std::copy(defs + 2, defs + 2 + kRankCount, rankDefs);
    // Skips sacrifice, teleport and the ten ranks: i = 0 takes defs[12], which is row 8 + 12 = 20,
    // "Normal".
    for (size_t i = 0; i < std::size(kLaterDefs); ++i) this->*kLaterDefs[i] = defs[2 + kRankCount + i];
    // These two rows carry CMD_OWN, so their commands are set here, replacing the loaded ones; a
    // button added with CMD_OWN picks them up.
    backDef->command = CMD_CANCEL;
    advancedBuildDef->command = CMD_ADVANCED_BUILD;
    if (!LoadNamed(clickSound, kPanelResources[kPanelResourceCount - 1].name)) return 0;
    currentRankDef = normalDef;
    return 1;
}

void QUIMan::Release() {
    Trace("QUIMan::Release()");
    ForgetPanelObjects();
    nButtons = iconCount = gridCount = tabCount = listCount = 0;
    pressed = hovered = nullptr;
    armedClicks = 0;
    DeleteAndClear(font);
    DeleteAndClear(penGreen);
    DeleteAndClear(penFrame);
    mode = 0;
    for (QBitmap* QUIMan::*b : kBitmaps) Forget(this->*b);
    panelPicture = nullptr;  // the game information's own
    Forget(sacrificeDef);
    Forget(teleportDef);
    for (QButtonDef*& d : rankDefs) Forget(d);
    for (QButtonDef* QUIMan::*d : kLaterDefs) Forget(this->*d);
    // Init made this an alias of normalDef, whose use the loop above has given back, so it is only
    // cleared and not passed to Forget.
    currentRankDef = nullptr;
    Forget(clickSound);
    QResource::Release();
}

void QUIMan::SetMode(int newMode) {
    Trace("QUIMan::SetMode(%d)", newMode);
    // Both point into `buttons`, which Rebuild refills, so they must be dropped first.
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
        // Modes 1 to 3 end up here; modes from 4 to 1005 leave the frame flag as it was.
        g_bPanelFrame = 0;
    }
    Rebuild();
}

void QUIMan::Refresh(QGameObj* obj, int code) {
    Trace("QUIMan::Refresh(%d, %d)", obj ? static_cast<int>(obj->poolIndex) : -1, code);
    if (!obj || g_nSelected == 0 || g_selection[0] != obj) return;
    // Code 16 asks for a rebuild and is not stored as a mode. While a page is open it is dropped,
    // so the page and any held button stay as they are.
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
    // Command 0 with an object is not the cancel button: an icon or list entry whose definition
    // has command 0 falls through to the later branches.
    if (c == CMD_CANCEL && !object) {
        x = 296, y = h - 28;
    } else if (c >= CMD_LIST_PROD && c <= CMD_LIST_RES_SPELL) {
        // The counter steps as the place is taken: the third list tab gets x = 151 + 26 x 2 = 203.
        // The dock tabs below start at the same spot with their own counter.
        x = 151 + 26 * listCount++, y = h - 91;
    } else if (c == CMD_LIST_LEFT) {
        x = 131, y = h - 85;
    } else if (c == CMD_LIST_RIGHT) {
        x = 308, y = h - 85;
    } else if (c == CMD_QUEUE_PLUS || c == CMD_BUY_SLAVE) {
        // Queue plus and buy slave share this place, as queue minus and sell slave share the next,
        // so a page can show only one pair without overlap.
        x = 268, y = h - 60;
    } else if (c == CMD_QUEUE_MINUS || c == CMD_SELL_SLAVE) {
        x = 268, y = h - 44;
    } else if (c >= CMD_TAB_DOCK && c <= CMD_CREATE_SIX) {
        x = 151 + 26 * tabCount++, y = h - 91;
    } else if (IsGridButton(def->command, kind, c)) {
        // Six to a row: n = 7 gives x = 138 + 26 = 164 in the lower row at h - 32.
        const int n = gridCount++;
        x = 138 + 26 * (n % 6), y = n < 6 ? h - 58 : h - 32;
        b.clicks = GridClicks(def->command, c, object);
    } else {
        const int n = iconCount++;
        x = 1 + 26 * (n % 5), y = n < 5 ? h - 74 : h - 40;
        // Icons trade their command for an icon command only after placement; `c` still holds the
        // one that chose the branch.
        if (kind == BTN_UNIT) b.command = CMD_ICON_UNIT;
        if (kind == BTN_BUILDING) b.command = CMD_ICON_BUILDING;
        if (kind == BTN_STATIC) b.command = CMD_ICON_STATIC;
    }
    b.left = x;
    b.top = y;
    // The edges are inclusive, as Contains tests them: a picture 24 wide at x = 138 ends at 161.
    b.right = x + def->normal->width - 1;
    b.bottom = y + def->normal->height - 1;
    ++nButtons;
    return 1;
}
