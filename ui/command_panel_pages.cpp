// Rebuild: the command panel's button table for the selection and the mode.
#include "objects/archive.h"
#include "objects/model_type.h"
#include "platform/sysinfo.h"
#include "shell/edit_place.h"
#include "shell/game_init.h"
#include "shell/selection.h"
#include "ui/button_def.h"
#include "ui/command_panel.h"
#include "units/building.h"
#include "units/game_info.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/ti.h"
#include "units/unit.h"
#include "units/unit_type.h"
#include "units/weapon.h"

namespace {

// Loads a record by id and kind and returns its object as T. Id 0 gives null without a lookup, and
// so does a load whose ok is not 1 or an object of another class, so callers test the result
// before using it.
template <typename T>
T* TypeOf(DWORD id, DWORD kind) {
    if (id == 0) return nullptr;
    const KdfRecord r = g_kdf.LoadRecord(static_cast<LONG>(id), 1, static_cast<LONG>(kind));
    return r.ok == 1 ? dynamic_cast<T*>(r.object) : nullptr;
}

// The index is not range-checked, so pass only valid buttonImages indices. Without game info the
// result is null.
QButtonDef* IndexedButton(int index) {
    return g_pGameInfo ? g_pGameInfo->buttonImages[index] : nullptr;
}

QButtonDef* PanelButton(int index) {
    return g_pGameInfo ? dynamic_cast<QButtonDef*>(g_pGameInfo->panelRes[index]) : nullptr;
}

QPlayerGameObj* Owned(QGameObj* obj) {
    return dynamic_cast<QPlayerGameObj*>(obj);
}

// The owner's player as the side rules see it: its own type.
bool Offered(const Q3DObject* def, int player) {
    return OfferedToSide(def, player);
}

// A player object answers with its own picture, even when that is null. Only other objects fall
// back to the button of their definition.
QButtonDef* PictureOf(QGameObj* obj) {
    if (auto* p = Owned(obj)) return p->picture;
    auto* def = dynamic_cast<QMenu*>(obj->definition);
    return def ? def->button : nullptr;
}

// BTN_PLAIN doubles as the answer for objects that get no selection icon; Rebuild skips them on
// that value.
BYTE IconKind(const QGameObj* obj) {
    switch (KindOf(obj)) {
        case KIND_UNIT: return BTN_UNIT;
        case KIND_BUILDING: return BTN_BUILDING;
        case KIND_STATIC: return BTN_STATIC;
        default: return BTN_PLAIN;
    }
}

// The rank buttons of the rank page, in the page's order (indices of rankDefs; -1 Normal).
constexpr int kRankPageOrder[] = {-1, 5, 3, 0, 7, 9, 4, 6, 2, 1, 8};

}  // namespace

// Tells whether the open page no longer fits the first selected object. It reads g_selection[0]
// unchecked, so the selection must not be empty; Rebuild makes sure of that first.
bool QUIMan::PageLost() const {
    QGameObj* first = g_selection[0];
    const DWORD kind = KindOf(first);
    switch (mode) {
        case MODE_DOCK_LIST: case MODE_BUILD_LIST: case MODE_CLONE_LIST: case MODE_ADVANCED_BUILD:
            // These lists were built for one particular object, so even another object of the same
            // kind closes them.
            return g_pPanelObject != first;
        case MODE_PRODUCTION: case MODE_RES_PROJ: case MODE_RES_SPELL:
            return kind != KIND_BUILDING;
        case MODE_SPELLS: {
            const auto* p = dynamic_cast<const QPlayerGameObj*>(first);
            if (!p || !p->type) return true;
            // One spell dock is enough to keep the page; an object whose type has none loses it.
            for (int d = 0; d < kDockCount; ++d)
                if (p->type->dockKind[d] == DOCK_SPELL) return false;
            return true;
        }
        default:
            break;
    }
    if (mode >= MODE_CONFIG_FIRST && mode <= MODE_RANKS) {
        // A unit preview needs a building selected, and a building preview needs a unit selected.
        // With neither preview set, the page stays.
        if (g_pPreviewUnit && kind != KIND_BUILDING) return true;
        if (g_pPreviewBuilding && kind != KIND_UNIT) return true;
    }
    return false;
}

// Empties the table, drops pending input state, then refills it in a fixed order: cancel or back,
// the icons of the selection, and the buttons of the current mode. The page methods below append
// through AddButton, so the order of calls is the order of the buttons.
void QUIMan::Rebuild() {
    Trace("QUIMan::Rebuild()");
    // The counts are cleared before any early return, so an empty selection leaves an empty table
    // rather than stale buttons. The pressed and hovered pointers go with them, as they would
    // refer to the old contents.
    nButtons = iconCount = gridCount = tabCount = listCount = 0;
    pressed = hovered = nullptr;
    armedClicks = 0;
    // The pointer is cleared after the release so that the next rebuild does not release the same
    // spell twice.
    if (g_pPendingSpell) {
        g_pPendingSpell->Release(1);
        g_pPendingSpell = nullptr;
    }
    g_pickFilter = 0;
    g_cursorAction = 0;
    if (g_nSelected == 0 || !g_selection) return;
    if (mode != MODE_NONE && PageLost()) {
        SetMode(MODE_NONE);  // the page was opened for an object of another kind
        return;
    }
    // Leaving the pages resets the rank choice and the list position, so the next list opens at
    // its start with nothing selected.
    if (mode == MODE_NONE) {
        currentRankDef = normalDef;
        g_listScroll = 0;
        g_listSel = -1;
    }
    QGameObj* first = g_selection[0];
    // The first object decides for the whole selection. For another player's object outside edit
    // mode only the icons are shown, without cancel or commands.
    const bool commands = first->iPlayer == g_sysInfo.localPlayer || g_bEditPlace;
    if (commands) AddButton(mode == MODE_NONE ? IndexedButton(CMD_CANCEL) : backDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    for (int i = 0; i < g_nSelected; ++i) {
        QGameObj* o = g_selection[i];
        const BYTE kind = IconKind(o);
        if (kind == BTN_PLAIN) continue;
        // A refused button ends the loop, since the following icons would go into the same table.
        if (!AddButton(PictureOf(o), o, kind, 0, 0, CMD_OWN)) break;
    }
    if (!commands) return;
    switch (mode) {
        case MODE_NONE: AddObjectCommands(first); break;
        case MODE_DOCK_LIST: AddDockList(); break;
        case MODE_BUILD_LIST: AddTypeList(0); break;
        case MODE_ADVANCED_BUILD: AddTypeList(0x200); break;
        case MODE_CLONE_LIST: AddCloneList(); break;
        case MODE_PRODUCTION: AddProductionPage(); break;
        case MODE_RES_PROJ: AddResearchPage(MODE_RES_PROJ); break;
        case MODE_RES_SPELL: AddResearchPage(MODE_RES_SPELL); break;
        case MODE_SPELLS: AddSpellList(); break;
        default:
            // The configuration pages are one run of mode values ending with MODE_RANKS, so a
            // range test covers them.
            if (mode >= MODE_CONFIG_FIRST && mode <= MODE_RANKS) AddConfigPage();
            break;
    }
}

void QUIMan::AddObjectCommands(QGameObj* obj) {
    if (auto* u = dynamic_cast<QUnit*>(obj)) {
        // A unit with a site, like a building that is cloning or has a constructor, gets no
        // commands and no dock icons.
        if (u->pSite) return;
        AddUnitCommands(u);
    } else if (auto* b = dynamic_cast<QBuilding*>(obj)) {
        if (b->pUnitToClone || b->pConstructor) return;
        AddBuildingCommands(b);
    } else {
        return;
    }
    // Dock icons describe one object's equipment, so a group gets none.
    if (g_nSelected == 1) AddDockIcons(obj);
}

// Move, hold, defend and stop are added for any group. The commands in between depend on this one
// unit's type and flags and need it to be selected alone.
void QUIMan::AddUnitCommands(QUnit* unit) {
    AddButton(IndexedButton(CMD_MOVE), nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    // One armed member anywhere in the group is enough for attack; the break keeps the button from
    // being added once per armed member.
    for (int i = 0; i < g_nSelected; ++i) {
        const auto* p = Owned(g_selection[i]);
        if (p && p->HasWeapons()) {
            AddButton(IndexedButton(CMD_ATTACK), nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
            break;
        }
    }
    AddButton(IndexedButton(CMD_HOLD), nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    AddButton(defendDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    if (g_nSelected == 1) {
        // In liquid a unit may cast only with poFlags bit 0x20 set; out of liquid the bit does not
        // matter.
        const bool mayAct = !(unit->oFlags & OF_IN_LIQUID) || (unit->poFlags & 0x20);
        if (unit->HasSpells() && (unit->uFlags & UF_CASTER) && unit->toNextCastTimeMax == 0.0f && mayAct)
            AddButton(IndexedButton(CMD_CAST), nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
        if (unit->type && unit->type->nBuildList > 0) {
            AddButton(IndexedButton(CMD_BUILD), nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
            AddButton(advancedBuildDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
        }
        if (unit->uFlags & 0x2) AddButton(repairDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
        if (unit->u2Flags & 0x400) AddButton(captureDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    }
    AddButton(IndexedButton(CMD_STOP), nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
}

// Attack depends on the first building alone and is the only command a group can get. The rest act
// on a single building and follow its flags and current contents.
void QUIMan::AddBuildingCommands(QBuilding* b) {
    if (b->HasWeapons()) AddButton(IndexedButton(CMD_ATTACK), nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    if (g_nSelected != 1) return;
    if (b->HasSpells()) AddButton(IndexedButton(CMD_CAST), nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    if (b->CanCloneAny()) AddButton(IndexedButton(CMD_CLONE), nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    AddButton(IndexedButton(CMD_PRODUCTION), nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    if (b->bFlags & BF_ALTAR) AddButton(sacrificeDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    if (b->bFlags & BF_TELEPORTER) AddButton(teleportDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    if (b->nPassengers > 0) AddButton(stopRepairDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    if (b->bFlags & BF_FORCE_FIELD) {
        AddButton(linkDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
        // Breaking a link is offered only while one exists, next to the button that makes one.
        if (b->pLink) AddButton(stopLinkDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    }
    if (b->nSlaves > 0) AddButton(dumpDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
    AddButton(sellDef, nullptr, BTN_PLAIN, 0, 0, CMD_OWN);
}

// Adds an icon for each filled dock that holds a weapon or a TI. The dock number travels with the
// button, so a click can be traced back to the dock; other kinds of item are passed over.
void QUIMan::AddDockIcons(QGameObj* obj) {
    for (int d = 0; d < kDockCount; ++d) {
        QGameObj* item = obj->docks[d].object;
        if (!item) continue;
        auto* def = dynamic_cast<QMenu*>(item->definition);
        if (!def) continue;
        if (KindOf(item) == KIND_WEAPON)
            AddButton(def->button, item, BTN_DOCK_WEAPON, static_cast<BYTE>(d), 0, CMD_OWN);
        else if (KindOf(item) == KIND_TI)
            AddButton(def->button, item, BTN_DOCK_TI, static_cast<BYTE>(d), 0, CMD_OWN);
    }
}

// Lists the projectiles a dock can take, by walking the weapon ids the type allows there and then
// the projectile ids of each weapon. Used both for a real object's dock list and for the preview
// on the configuration page.
void QUIMan::AddWeaponEntries(QGameObj* obj, int dock, int player) {
    const auto* p = Owned(obj);
    // The dock comes from mode arithmetic in AddConfigPage, so it is checked here before it
    // indexes the arrays.
    if (!p || !p->type || dock < 0 || dock >= kDockCount || !p->type->dockIds[dock]) return;
    const QPlayerObj* t = p->type;
    for (LONG i = 0; i < t->dockCount[dock]; ++i) {
        const DWORD weaponId = t->dockIds[dock][i];
        const auto* w = TypeOf<QWeaponType>(weaponId, KIND_WEAPON);
        // A weapon that failed to load makes the condition false at once, so its entry is skipped
        // and the next id is tried.
        for (LONG k = 0; w && w->projIds && k < w->nProjIds; ++k) {
            auto* proj = TypeOf<QProjectileType>(w->projIds[k], KIND_PROJECTILE);
            if (!proj || !Offered(proj, player) || !AllowedFor(proj, player)) continue;
            // The weapon id is stored with the projectile because the same projectile may appear
            // under several weapons.
            if (!AddButton(proj->button, proj, BTN_PROJ_TYPE, static_cast<BYTE>(dock), weaponId, CMD_OWN)) return;
        }
    }
}

// Works on g_pPanelObject, which PageLost has already matched against the first selected object.
// The kind of the dock decides whether projectiles or TIs are listed.
void QUIMan::AddDockList() {
    const auto* p = Owned(g_pPanelObject);
    if (!p || !p->type || g_panelDock >= kDockCount) return;
    const QPlayerObj* t = p->type;
    const int player = g_pPanelObject->iPlayer;
    if (t->dockKind[g_panelDock] == DOCK_WEAPON) {
        AddWeaponEntries(g_pPanelObject, g_panelDock, player);
    } else if (t->dockKind[g_panelDock] == DOCK_TI && t->dockIds[g_panelDock]) {
        for (LONG i = 0; i < t->dockCount[g_panelDock]; ++i) {
            auto* ti = TypeOf<QTIType>(t->dockIds[g_panelDock][i], KIND_TI);
            if (ti && Offered(ti, player) && AllowedFor(ti, player))
                AddButton(ti->button, ti, BTN_TI_TYPE, g_panelDock, 0, CMD_OWN);
        }
    }
}

// Splits one build list over two pages by bit 0x200 of bFlags. wanted must be 0 or 0x200: flags
// 0x240 masked give 0x200, so that type appears on the advanced page and not on the plain one.
void QUIMan::AddTypeList(int wanted) {
    const auto* p = Owned(g_pPanelObject);
    if (!p || !p->type) return;
    for (LONG i = 0; i < p->type->nBuildList; ++i) {
        QBuildingType* t = p->type->buildList[i];
        if (!t || !Offered(t, g_pPanelObject->iPlayer)) continue;
        if (static_cast<int>(t->bFlags & 0x200) != wanted) continue;
        AddButton(t->button, t, BTN_BUILDING_TYPE, 0, 0, CMD_OWN);
    }
}

void QUIMan::AddCloneList() {
    const auto* p = Owned(g_pPanelObject);
    if (!p || !p->type) return;
    for (LONG i = 0; i < p->type->nCloneList; ++i) {
        QUnitType* t = p->type->cloneList[i];
        if (t && Offered(t, g_pPanelObject->iPlayer)) AddButton(t->button, t, BTN_UNIT_TYPE, 0, 0, CMD_OWN);
    }
}

// Builds the page from the preview object: a tab per weapon dock, the rank tab, the create
// buttons, then the choices of the open tab. A building preview has no ranks and no six-pack, so
// those are left out.
void QUIMan::AddConfigPage() {
    QPlayerGameObj* preview = g_pPreviewBuilding ? static_cast<QPlayerGameObj*>(g_pPreviewBuilding)
                                                 : static_cast<QPlayerGameObj*>(g_pPreviewUnit);
    if (!preview || !preview->type) return;
    const QPlayerObj* t = preview->type;
    for (int d = 0; d < kDockCount; ++d) {
        if (t->dockKind[d] != DOCK_WEAPON) continue;
        QGameObj* item = preview->docks[d].object;
        auto* weapon = dynamic_cast<QWeapon*>(item);
        // An empty dock gets the placeholder picture and a loaded one its projectile's picture. A
        // dock holding anything else keeps tab null and gets no tab.
        QButtonDef* tab = nullptr;
        if (!item) tab = PanelButton(PANEL_EMPTY_DOCK);
        else if (weapon && weapon->pProjType) tab = weapon->pProjType->button;
        // The dock is encoded in the command id: dock 2 sends CMD_TAB_DOCK + 2.
        if (tab) AddButton(tab, nullptr, BTN_PLAIN, static_cast<BYTE>(d), 0, CMD_TAB_DOCK + d);
    }
    if (!g_pPreviewBuilding) AddButton(currentRankDef, nullptr, BTN_PLAIN, 0, 0, CMD_TAB_RANK);
    AddButton(IndexedButton(CMD_CREATE_BUTTON), nullptr, BTN_PLAIN, 0, 0, CMD_CREATE);
    if (!g_pPreviewBuilding) AddButton(sixPackDef, nullptr, BTN_PLAIN, 0, 0, CMD_CREATE_SIX);
    if (mode < MODE_RANKS) {
        // The mode encodes the open dock: MODE_CONFIG_FIRST + 3 shows the choices for dock 3.
        const int dock = mode - MODE_CONFIG_FIRST;
        if (preview->nDocks > 0 && t->dockKind[dock] == DOCK_WEAPON)
            AddWeaponEntries(preview, dock, preview->iPlayer);
    } else if (!g_pPreviewBuilding) {
        // Entry -1 becomes the normal button and the others index rankDefs, so the second button,
        // entry 5, sends CMD_RANK_FIRST + 5.
        for (int r : kRankPageOrder)
            AddButton(r < 0 ? normalDef : rankDefs[r], nullptr, BTN_PLAIN, 0, 0,
                      r < 0 ? CMD_NORMAL : CMD_RANK_FIRST + static_cast<DWORD>(r));
    }
}

// Shows slave trading or queue buttons, then up to six projectiles the building can produce. The
// filtered list is kept in g_listItems and g_listCount, which outlive this call.
void QUIMan::AddProductionPage() {
    auto* b = dynamic_cast<QBuilding*>(g_selection[0]);
    QBuildingType* t = b ? b->BuildingType() : nullptr;
    if (!t) return;
    if (b->bFlags & BF_SLAVE_MARKET) {
        AddButton(PanelButton(PANEL_BUY_SLAVE), nullptr, BTN_PLAIN, 0, 0, CMD_BUY_SLAVE);
        AddButton(PanelButton(PANEL_SELL_SLAVE), nullptr, BTN_PLAIN, 0, 0, CMD_SELL_SLAVE);
    } else {
        AddButton(PanelButton(PANEL_QUEUE_PLUS), nullptr, BTN_PLAIN, 0, 0, CMD_QUEUE_PLUS);
        AddButton(PanelButton(PANEL_QUEUE_MINUS), nullptr, BTN_PLAIN, 0, 0, CMD_QUEUE_MINUS);
    }
    if (t->nProdList <= 0) return;
    AddButton(PanelButton(PANEL_LIST_LEFT), nullptr, BTN_PLAIN, 0, 0, CMD_LIST_LEFT);
    AddButton(PanelButton(PANEL_LIST_RIGHT), nullptr, BTN_PLAIN, 0, 0, CMD_LIST_RIGHT);
    const int player = b->iPlayer;
    g_listCount = 0;
    // The filter runs over the whole production list before scrolling is applied, so g_listScroll
    // counts visible entries. The bound on g_listCount protects the fixed array.
    for (LONG i = 0; i < t->nProdList && g_listCount < kMaxListItems; ++i) {
        QProjectileType* p = t->prodList[i];
        if (p && Offered(p, player) && !(p->flags & 0x1) && AllowedFor(p, player)) g_listItems[g_listCount++] = p;
    }
    // With scroll 4 and 7 items, end is min(10, 7) = 7 and items 4 to 6 are shown. A scroll at or
    // past the count shows none.
    const int end = std::min(g_listScroll + 6, g_listCount);
    for (int i = g_listScroll; i < end; ++i)
        AddButton(g_listItems[i]->button, g_listItems[i], BTN_PLAIN, 0, 0, CMD_LIST_PROD);
}

// Serves projectile and spell research alike, chosen by wanted. Nothing is added, not even the
// queue buttons, when the building's list is empty.
void QUIMan::AddResearchPage(int wanted) {
    auto* b = dynamic_cast<QBuilding*>(g_selection[0]);
    QBuildingType* t = b ? b->BuildingType() : nullptr;
    if (!t) return;
    const bool spells = wanted == MODE_RES_SPELL;
    const LONG n = spells ? t->nResSpellList : t->nResProjList;
    if (n <= 0) return;
    AddButton(PanelButton(PANEL_QUEUE_PLUS), nullptr, BTN_PLAIN, 0, 0, CMD_QUEUE_PLUS);
    AddButton(PanelButton(PANEL_QUEUE_MINUS), nullptr, BTN_PLAIN, 0, 0, CMD_QUEUE_MINUS);
    AddButton(PanelButton(PANEL_LIST_LEFT), nullptr, BTN_PLAIN, 0, 0, CMD_LIST_LEFT);
    AddButton(PanelButton(PANEL_LIST_RIGHT), nullptr, BTN_PLAIN, 0, 0, CMD_LIST_RIGHT);
    const int player = b->iPlayer;
    int shown = 0;
    int index = 0;
    for (LONG i = 0; i < n && shown < 6; ++i) {
        Q3DObject* def = spells ? static_cast<Q3DObject*>(t->resSpellList[i]) : t->resProjList[i];
        // The test on AllowedFor is the reverse of the production page: what the player is already
        // allowed needs no research and drops out.
        if (!def || !Offered(def, player) || AllowedFor(def, player)) continue;
        if (!spells && (def->flags & 0x1)) continue;
        // index counts only entries that passed the filters. With scroll 2 the first two are
        // skipped and the third to eighth are shown, after which shown reaches 6 and ends the
        // loop.
        if (index++ < g_listScroll) continue;
        AddButton(def->button, def, BTN_PLAIN, 0, 0, spells ? CMD_LIST_RES_SPELL : CMD_LIST_RES_PROJ);
        ++shown;
    }
}

// Lists the spells of each spell dock of the first selected object's type. Only the side rule
// filters them; AllowedFor is not asked here.
void QUIMan::AddSpellList() {
    auto* p = Owned(g_selection[0]);
    if (!p || !p->type) return;
    for (int d = 0; d < kDockCount; ++d) {
        if (p->type->dockKind[d] != DOCK_SPELL || !p->type->dockIds[d]) continue;
        for (LONG i = 0; i < p->type->dockCount[d]; ++i) {
            auto* s = TypeOf<QSpellType>(p->type->dockIds[d][i], KIND_SPELL);
            if (s && Offered(s, p->iPlayer))
                AddButton(s->button, s, BTN_SPELL_TYPE, static_cast<BYTE>(d), 0, CMD_SPELL);
        }
    }
}
