// QUIMan (the global uiMan): the command panel in the bottom-left corner.
//
// The panel shows an icon for every selected object with its hit-point bar, the information
// lines of a single selected object and, for the local player's own selection, the buttons of
// its current mode: the object's orders, the build and clone lists, the configuration page of a
// unit to be cloned or a building to be placed, a dock's arming list, the spell list and a
// building's production page or slave market. Every SetMode and Refresh rebuilds the whole
// button table, so no button pointer survives a rebuild.
//
// Files: ui/command_panel.cpp (the model, the modes and AddButton), ui/command_panel_pages.cpp
// (what each mode lists), ui/command_panel_input.cpp (the mouse and the keys),
// ui/command_panel_orders.cpp (what the buttons do) and ui/command_panel_draw.cpp (both passes).
#pragma once

#include "host/api.h"
#include "objects/resource.h"
#include "ui/widgets/panel_slider.h"

class Q3DObject;
class QBitmap;
class QBuilding;
class QBuildingType;
class QButtonDef;
class QGameObj;
class QMenu;
class QSound;
class QSpell;
class QUnit;

// What a button stands for.
constexpr BYTE BTN_PLAIN = 0;
constexpr BYTE BTN_UNIT = 1;        // a selected unit
constexpr BYTE BTN_BUILDING = 2;    // a selected building
constexpr BYTE BTN_STATIC = 3;      // a selected static
constexpr BYTE BTN_DOCK_WEAPON = 4; // a docked weapon of the selected object
constexpr BYTE BTN_DOCK_TI = 6;     // a docked TI of the selected object
constexpr BYTE BTN_UNIT_TYPE = 8;   // a unit type of a clone list
constexpr BYTE BTN_BUILDING_TYPE = 9;
constexpr BYTE BTN_SPELL_TYPE = 12;
constexpr BYTE BTN_TI_TYPE = 13;
constexpr BYTE BTN_PROJ_TYPE = 14;  // a projectile type of a weapon dock's list

// The commands of the panel's buttons: 0 to 17 are the game information's indexed buttons.
constexpr DWORD CMD_CANCEL = 0;
constexpr DWORD CMD_MOVE = 1;
constexpr DWORD CMD_ATTACK = 2;
constexpr DWORD CMD_STOP = 4;
constexpr DWORD CMD_HOLD = 5;
constexpr DWORD CMD_BUILD = 10;
constexpr DWORD CMD_CLONE = 11;
constexpr DWORD CMD_CREATE_BUTTON = 12;  // the index of create's button
constexpr DWORD CMD_CAST = 14;
constexpr DWORD CMD_PROJ_RESEARCH = 15;
constexpr DWORD CMD_SPELL_RESEARCH = 16;
constexpr DWORD CMD_PRODUCTION = 17;
constexpr DWORD CMD_ICON_UNIT = 18;
constexpr DWORD CMD_ICON_BUILDING = 19;
constexpr DWORD CMD_ICON_STATIC = 20;
constexpr DWORD CMD_TAB_DOCK = 1001;  // 1001 to 1004: the tabs of docks 0 to 3
constexpr DWORD CMD_TAB_RANK = 1005;
constexpr DWORD CMD_CREATE = 1006;
constexpr DWORD CMD_CREATE_SIX = 1007;
constexpr DWORD CMD_QUEUE_PLUS = 1008;
constexpr DWORD CMD_QUEUE_MINUS = 1009;
constexpr DWORD CMD_LIST_LEFT = 1010;
constexpr DWORD CMD_LIST_RIGHT = 1011;
constexpr DWORD CMD_BUY_SLAVE = 1012;
constexpr DWORD CMD_SELL_SLAVE = 1013;
constexpr DWORD CMD_SPELL = 1014;
constexpr DWORD CMD_LIST_PROD = 1015;
constexpr DWORD CMD_LIST_RES_PROJ = 1016;
constexpr DWORD CMD_LIST_RES_SPELL = 1017;
constexpr DWORD CMD_SACRIFICE = 1018;
constexpr DWORD CMD_TELEPORT = 1019;
constexpr DWORD CMD_RANK_FIRST = 1020;  // 1020 to 1029: Recon ... Rabid
constexpr DWORD CMD_RANK_LAST = 1029;
constexpr DWORD CMD_NORMAL = 1031;
constexpr DWORD CMD_REPAIR = 1032;
constexpr DWORD CMD_STOP_REPAIR = 1033;
constexpr DWORD CMD_LINK = 1034;
constexpr DWORD CMD_STOP_LINK = 1035;
constexpr DWORD CMD_SELL = 1036;
constexpr DWORD CMD_DUMP = 1037;
constexpr DWORD CMD_CAPTURE = 1038;
constexpr DWORD CMD_DEFEND = 1039;
constexpr DWORD CMD_ADVANCED_BUILD = 1041;
constexpr DWORD CMD_OWN = 0xFFFFFFFF;  // AddButton: the definition's own command

// The game information's unindexed panel resources, by their place in its list.
constexpr int PANEL_EMPTY_DOCK = 0;
constexpr int PANEL_QUEUE_PLUS = 1;
constexpr int PANEL_SLIDER_KNOB = 2;
constexpr int PANEL_PAUSE = 3;
constexpr int PANEL_QUEUE_MINUS = 4;
constexpr int PANEL_LIST_LEFT = 5;
constexpr int PANEL_LIST_RIGHT = 6;
constexpr int PANEL_BUY_SLAVE = 7;
constexpr int PANEL_SELL_SLAVE = 8;

// The modes.
constexpr int MODE_NONE = 0;
constexpr int MODE_DOCK_LIST = 1;
constexpr int MODE_BUILD_LIST = 2;
constexpr int MODE_CLONE_LIST = 3;
constexpr int MODE_CONFIG_FIRST = 4;  // 4 to 7: a dock's page, 8 the rank page
constexpr int MODE_RANKS = 8;
constexpr int MODE_PRODUCTION = 11;
constexpr int MODE_SPELLS = 12;
constexpr int MODE_RES_PROJ = 13;
constexpr int MODE_RES_SPELL = 14;
constexpr int MODE_ADVANCED_BUILD = 15;

constexpr int kPanelButtons = 256;
constexpr int kRankCount = 10;
constexpr int kMaxListItems = 64;
constexpr LONG kSlaveBuyPrice = 100;
constexpr LONG kSlaveSellPrice = 50;
constexpr int kSlaveResource = 2;  // METAL
constexpr float kRepeatDelay = 0.25f;

struct QUIButton {
    DWORD command = 0;
    BYTE state = 0;  // 0 normal, 1 pressed, 2 under the cursor
    LONG left = 0, top = 0, right = 0, bottom = 0;  // inclusive
    QButtonDef* def = nullptr;
    BYTE kind = BTN_PLAIN;
    void* object = nullptr;  // the selected or docked object, or the listed definition
    BYTE clicks = 1;         // clicks that arm the button
    BYTE dock = 0;
    DWORD weaponId = 0;  // the weapon type whose projectile a kind 14 entry is
    DWORD spare = 0;

    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

class QUIMan : public QResource {
public:
    // Empties the table, mode 0; the font, the two pens and the four sliders; then the pictures,
    // the six bars, the 24 button definitions and the click sound by name. 0 at the first that
    // is missing.
    int Init() override;
    // Empties the table, deletes the font and the pens, forgets the pictures.
    void Release() override;

    // 1 over the panel picture, while a button is held, or over the page box of a page mode.
    int HitTest(int x, int y);
    int OnMouseMove(int x, int y);
    int OnLButtonDown(int x, int y);
    int OnLButtonUp(int x, int y);
    // Whether anything is selected.
    int OnRButtonUp(int x, int y);
    // The arrow keys scroll the production list; the flags are not looked at.
    int OnKeyDown(DWORD scan, DWORD flags);
    // Clears the held button and stores the mode, mode 0 releasing the previews; then Rebuild.
    void SetMode(int newMode);
    // The blit pass (layer 1 does nothing) and the GDI pass.
    void Draw(int layer);
    void DrawOverlay(HDC dc);
    // The cost over the resource display, red where the player holds less.
    void DrawCost(HDC dc, const LONG cost[5]);
    // The first rank of the unit as "(Recon)" and so on, empty without one.
    static void RankText(const QUnit* unit, char* out, size_t size);
    // The auto-repeat of the held buy, sell and queue buttons.
    void Update();
    // Recomputes the button table for the selection and the mode.
    void Rebuild();
    // For the first selected object only: code 16 rebuilds in mode 0, any other code sets it.
    void Refresh(QGameObj* obj, int code);
    // 1, or 0 when the table is full. A definition without a normal bitmap adds nothing.
    int AddButton(QButtonDef* def, void* object, BYTE kind, BYTE dock, DWORD weaponId, DWORD command);

    QUIButton buttons[kPanelButtons];
    int nButtons = 0;
    int iconCount = 0, gridCount = 0, tabCount = 0, listCount = 0;
    QUIButton* pressed = nullptr;
    QUIButton* hovered = nullptr;
    CFont* font = nullptr;
    CPen* penGreen = nullptr;
    CPen* penFrame = nullptr;
    BYTE armedClicks = 0;
    int mode = 0;
    DWORD mouseHeld = 0;
    float repeatTime = 0;
    QSound* clickSound = nullptr;
    QBitmap* windowPicture = nullptr;
    QBitmap* panelPicture = nullptr;
    QBitmap* rankBackPicture = nullptr;
    QBitmap* hpBar = nullptr;
    QBitmap* hpBarBack = nullptr;
    QBitmap* spellBar = nullptr;
    QBitmap* spellBarBack = nullptr;
    QBitmap* progressBar = nullptr;
    QBitmap* progressBarBack = nullptr;
    QButtonDef* sacrificeDef = nullptr;
    QButtonDef* teleportDef = nullptr;
    QButtonDef* rankDefs[kRankCount] = {};
    QButtonDef* normalDef = nullptr;
    QButtonDef* defendDef = nullptr;
    QButtonDef* repairDef = nullptr;
    QButtonDef* stopRepairDef = nullptr;
    QButtonDef* linkDef = nullptr;
    QButtonDef* stopLinkDef = nullptr;
    QButtonDef* currentRankDef = nullptr;
    QButtonDef* sellDef = nullptr;
    QButtonDef* dumpDef = nullptr;
    QButtonDef* backDef = nullptr;
    QButtonDef* captureDef = nullptr;
    QButtonDef* advancedBuildDef = nullptr;
    QButtonDef* sixPackDef = nullptr;
    QPanelSlider sliders[4];

private:
    // Rebuild's pages (ui/command_panel_pages.cpp).
    void AddObjectCommands(QGameObj* obj);
    void AddUnitCommands(QUnit* unit);
    void AddBuildingCommands(QBuilding* building);
    void AddDockIcons(QGameObj* obj);
    void AddDockList();
    void AddTypeList(int wanted);
    void AddCloneList();
    void AddConfigPage();
    void AddWeaponEntries(QGameObj* obj, int dock, int player);
    void AddProductionPage();
    void AddResearchPage(int wanted);
    void AddSpellList();
    // The page of the mode no longer fits the first selected object.
    bool PageLost() const;

    // The input's steps (ui/command_panel_input.cpp and ui/command_panel_orders.cpp).
    int TakeArmedClick(int x, int y);
    int MoveClick(int x, int y);
    int AttackClick(int x, int y);
    int SpellClick(int x, int y);
    int TargetClick(DWORD command);
    int ReleaseByKind(QUIButton& b);
    int ReleaseByCommand(QUIButton& b);
    void Arm(QUIButton& b);
    void Create();
    void Cancel();
    void IconClick(QUIButton& b);
    void BuyStep();
    void SellStep();
    void PlusStep();
    void MinusStep();
    void Unpress();
    int Abort();  // drag state 0, mode 0, 1

    // The drawing's parts (ui/command_panel_draw.cpp).
    void DrawButtons();
    void DrawBars();
    void DrawProgress();
    void DrawSpellIcons();
    void DrawInfoLines(HDC dc);
    void DrawPageTexts(HDC dc);
    void DrawHoverText(HDC dc);
    void DrawConfigCost(HDC dc);
    void DrawFrame(HDC dc);
};

extern QUIMan uiMan;

// The panel's state outside the object.
extern QUnit* g_pPreviewUnit;
extern QBuilding* g_pPreviewBuilding;
extern QGameObj* g_pPanelObject;
extern BYTE g_panelDock;
extern QMenu* g_listItems[kMaxListItems];
extern int g_listCount;
extern int g_listScroll;
extern int g_listSel;
extern DWORD g_bPanelFrame;
extern RECT g_panelFrameRect;
extern QSpell* g_pPendingSpell;
extern D3DVECTOR g_pendingPoint;
extern QGameObj* g_pendingTarget;
extern D3DVECTOR g_moveDest;

// What Init looks up by name, in its order: the two pictures, the six bars, the 24 button
// definitions and the click sound, with their kinds and, for the definitions, the command the
// panel dispatches on (CMD_OWN where Init sets it itself).
struct PanelResourceRule {
    const char* name;
    DWORD kind;
    DWORD command;
};
constexpr int kPanelResourceCount = 33;
extern const PanelResourceRule kPanelResources[kPanelResourceCount];

// A definition is offered to the owner's side and allowed for the player.
bool OfferedToSide(const Q3DObject* def, int player);
bool AllowedFor(const QMenu* def, int player);

// The building type's list of a page mode (production, projectile or spell research): its
// length, and its entry at the index (null outside the list).
LONG PageListLength(const QBuildingType* type, int mode);
Q3DObject* PageListEntry(const QBuildingType* type, int mode, LONG index);
