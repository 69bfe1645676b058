// The command panel's drawing: the blit pass of buttons, icons and bars onto the back buffer,
// and the GDI pass of the information lines, the page texts, the cost and the hover name.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "objects/game_obj.h"
#include "platform/sysinfo.h"
#include "shell/game_init.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/button_def.h"
#include "ui/command_panel.h"
#include "ui/widgets/bitmap.h"
#include "units/building.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/unit.h"
#include "units/unit_ranks.h"
#include "units/unit_type.h"
#include "units/weapon.h"

namespace {

// COLORREF keeps red in the lowest byte, so these literals read as blue, green, red: 0xFF8080 is a
// light blue and 0x8080FF a light red.
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRankColour = 0xC8C8C8;
constexpr COLORREF kInfoColour = 0xFF8080;
constexpr COLORREF kSelectColour = 0x00FF00;
constexpr COLORREF kHoverColour = 0x80FF80;
constexpr COLORREF kCostShort = 0x8080FF;
constexpr COLORREF kCostShadow = 0x404040;
constexpr COLORREF kPageTitle = 0xBAC4C4;
constexpr COLORREF kSlavesColour = 0x00A6BA;
constexpr int kSpellIconSide = 16;

using RankCost = void (*)(QUnit*, LONG[5]);
// The position in this table is the rank index. The same index picks the flag bit 0x100 << r, the
// command CMD_RANK_FIRST + r, rankDefs[r], the label and the setter in kRankSets, so these must be
// reordered together.
constexpr RankCost kRankCosts[kRankCount] = {
    UnitMod_ReconCost,       UnitMod_MageCost,      UnitMod_EliteCost,     UnitMod_EngineerCost, UnitMod_WarriorCost,
    UnitMod_UndevelopedCost, UnitMod_GladiatorCost, UnitMod_BerserkerCost, UnitMod_ConjurerCost, UnitMod_RabidCost,
};

constexpr const char* kRankLabels[kRankCount] = {"(Recon)",       "(Mage)",      "(Elite)",     "(Engineer)",
                                                 "(Warrior)",     "(Undeveloped)", "(Gladiator)", "(Berserker)",
                                                 "(Conjurer)",    "(Rabid)"};

// A bar's width: the share of the full width, 0 for a zero or negative denominator or share.
LONG BarWidth(float value, float maximum, float full) {
    // The negated comparisons also turn a NaN into width 0, which a plain "<= 0" test would let
    // through.
    if (!(maximum > 0.0f) || !(value > 0.0f)) return 0;
    // With 30 of 120 and a full width of 25 this gives 6.25, cut to 6 pixels. With 150 of 100 it
    // gives 37.5, which the next line caps at 25.
    const float w = full * value / maximum;
    return static_cast<LONG>(std::min(w, full));
}

// The bitmap cut to the width at (x, y); nothing for a width of 0.
void BlitCut(QBitmap* bmp, LONG x, LONG y, LONG width) {
    // A bar whose bitmap did not load, or a frame without a back surface, draws nothing, so
    // callers need not test either.
    if (!bmp || !g_pBackSurf || width <= 0) return;
    // The requested width may exceed the bitmap. The cut keeps the clip rectangle from reaching
    // past the picture's right edge.
    width = std::min(width, bmp->width);
    const RECT clip{x, y, x + width, y + bmp->height};
    bmp->BltFastClipped(0, 0, g_pBackSurf, clip, 0, 0, 0);
}

void Blit(QBitmap* bmp, LONG x, LONG y) {
    if (bmp && g_pBackSurf) bmp->BltFast(x, y, g_pBackSurf, 0);
}

void Text(HDC dc, int x, int y, COLORREF colour, const char* text) {
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, static_cast<int>(strlen(text)));
}

// A page text: a black shadow one pixel down and right, then the text.
void Shadowed(HDC dc, int y, COLORREF colour, const char* text) {
    // The shadow has to go first: the two texts overlap, and the later one covers the earlier.
    Text(dc, 139, y + 1, 0x000000, text);
    Text(dc, 138, y, colour, text);
}

// Returns an empty string, never null, because the result goes straight into a %s of snprintf. The
// cast also gives null for a null definition.
const char* MenuCaption(const QResource* def) {
    const auto* m = dynamic_cast<const QMenu*>(def);
    return m && m->caption ? m->caption : "";
}

// The player number is checked against the table size before it is used as an index; an object
// outside the range, or a null one, has no owner.
QPlayer* OwnerOf(const QGameObj* obj) {
    return obj && obj->iPlayer < kPlayerCount ? &g_players[obj->iPlayer] : nullptr;
}

}  // namespace

// The lowest set rank bit wins. For example u2Flags with 0x400 set and 0x100 and 0x200 clear stops
// at r = 2 and writes "(Elite)". A unit without a rank bit, or a null unit, leaves the text empty.
void QUIMan::RankText(const QUnit* unit, char* out, size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    if (!unit) return;
    for (int r = 0; r < kRankCount; ++r)
        if (unit->u2Flags & (0x100u << r)) {
            snprintf(out, size, "%s", kRankLabels[r]);
            return;
        }
}

// Later blits cover earlier ones. The chosen list entry and the preview share the spot (104, h -
// 29), so a preview, drawn last, hides the entry's icon.
void QUIMan::Draw(int layer) {
    Trace("QUIMan::Draw(%d)", layer);
    if (layer == 1 || g_nSelected == 0 || !g_selection) return;
    QGameObj* first = g_selection[0];
    const LONG h = g_screenH;
    const bool listMode = mode == MODE_PRODUCTION || mode == MODE_RES_PROJ || mode == MODE_RES_SPELL;
    const auto* building = dynamic_cast<const QBuilding*>(first);
    // g_listSel is -1 while no entry is chosen, so it must be tested before it serves as a list
    // index.
    if (listMode && building && !(building->bFlags & BF_SLAVE_MARKET) && g_listSel >= 0) {
        const Q3DObject* chosen = PageListEntry(building->BuildingType(), mode, g_listSel);
        if (chosen && chosen->button) Blit(chosen->button->normal, 104, h - 29);
    }
    if (g_nSelected == 1) DrawSpellIcons();
    DrawBars();
    DrawButtons();
    DrawProgress();
    // A preview unit takes precedence over a preview building when both pointers are set.
    QPlayerGameObj* preview = g_pPreviewUnit ? static_cast<QPlayerGameObj*>(g_pPreviewUnit) : g_pPreviewBuilding;
    if (preview && preview->type && preview->type->button) Blit(preview->type->button->normal, 104, h - 29);
}

// Lays the first selected object's spells out in a row from x = 326, showing the middle 16 by 16
// pixels of each icon. Draw calls it for a single selection, as it looks at one object only.
void QUIMan::DrawSpellIcons() {
    const QGameObj* obj = g_selection[0];
    LONG x = 326;
    for (const QSpell* s : obj->spells) {
        const QButtonDef* def = s && s->type ? s->type->button : nullptr;
        // A spell without a picture is skipped before x advances, so it leaves no gap in the row.
        if (!def || !def->normal) continue;
        QBitmap* bmp = def->normal;
        // Half of the surplus is cut from the left: a bitmap 32 wide starts at column 8. One
        // narrower than 16 would give a negative start, so it is held at 0.
        const LONG cx = std::max<LONG>(0, (bmp->width - kSpellIconSide) / 2);
        const LONG cy = std::max<LONG>(0, (bmp->height - kSpellIconSide) / 2);
        const RECT clip{x, g_screenH - 62, x + kSpellIconSide, g_screenH - 62 + kSpellIconSide};
        if (g_pBackSurf) bmp->BltFastClipped(0, 0, g_pBackSurf, clip, cx, cy, 0);
        x += kSpellIconSide;
    }
}

void QUIMan::DrawBars() {
    for (int i = 0; i < nButtons; ++i) {
        const QUIButton& b = buttons[i];
        // The cast below is unchecked. Only the kinds from BTN_UNIT to BTN_STATIC are taken to
        // carry a game object here, so this range test must stay ahead of it.
        if (b.kind < BTN_UNIT || b.kind > BTN_STATIC) continue;
        const auto* o = static_cast<const QGameObj*>(b.object);
        BlitCut(hpBarBack, b.left, b.bottom, 24);
        BlitCut(hpBar, b.left, b.bottom,
                BarWidth(static_cast<float>(o->hitpoints), static_cast<float>(o->maxHitPoints), 25.0f));
    }
}

void QUIMan::DrawButtons() {
    for (int i = 0; i < nButtons; ++i) {
        const QUIButton& b = buttons[i];
        const QButtonDef* def = b.def;
        // A weapon dock shows the icon of the projectile loaded in it. Without a weapon, a
        // projectile type or a button for that type, the button's own definition stays in use.
        if (b.kind == BTN_DOCK_WEAPON) {
            const auto* w = dynamic_cast<const QWeapon*>(static_cast<const QGameObj*>(b.object));
            if (w && w->pProjType && w->pProjType->button) def = w->pProjType->button;
        }
        if (!def) continue;
        bool disabled = false;
        // A rank button is greyed when the preview unit's type lacks the matching bit:
        // CMD_RANK_FIRST + 3 tests 0x800. OnLButtonUp applies the same test to the release, so the
        // two must agree.
        if (g_pPreviewUnit && b.command >= CMD_RANK_FIRST && b.command <= CMD_RANK_LAST) {
            const QUnitType* t = g_pPreviewUnit->UnitType();
            disabled = !t || !(t->u2FlagsTemplate & (0x100u << (b.command - CMD_RANK_FIRST)));
        }
        // Being disabled outranks the state. State 0 is idle; 1 (pressed) and 2 (hovered) both use
        // the highlighted picture, and only the shift below tells them apart.
        QBitmap* bmp = disabled ? def->disabled : b.state == 0 ? def->normal : def->highlighted;
        // Definitions may lack the disabled or highlighted picture; the normal one then stands in.
        if (!bmp) bmp = def->normal;
        const LONG shift = b.state == 1 && !disabled ? 1 : 0;
        Blit(bmp, b.left + shift, b.top + shift);
    }
}

// Shows work in progress for one object of the local player while no page is open. A building
// yields either its construction or its cloning; a unit yields its building site or, failing that,
// its cast timer.
void QUIMan::DrawProgress() {
    if (mode != MODE_NONE || g_nSelected != 1) return;
    QGameObj* obj = g_selection[0];
    if (obj->iPlayer != g_sysInfo.localPlayer) return;
    const LONG h = g_screenH;
    // Without the background bitmap the full width is 0, and both progress blits below then draw
    // nothing.
    const LONG full = progressBarBack ? progressBarBack->width : 0;
    float value = 0, maximum = 0;
    bool progress = false;
    if (auto* b = dynamic_cast<QBuilding*>(obj)) {
        // The construction time is kept on the unit doing the building, so the bar of an
        // unfinished building reads the constructor's fields.
        if (b->pConstructor) {
            value = b->pConstructor->buildTime, maximum = b->pConstructor->maxBuildTime, progress = true;
        } else if (b->pUnitToClone) {
            value = b->cloneTime, maximum = b->maxCloneTime, progress = true;
        }
    } else if (auto* u = dynamic_cast<QUnit*>(obj)) {
        if (u->pSite) {
            // The time sits on the unit itself here, as it is the constructor; the cast bar is
            // left out while a site is set.
            value = u->buildTime, maximum = u->maxBuildTime, progress = true;
        } else if (u->toNextCastTimeMax != 0.0f) {
            BlitCut(spellBarBack, 1, h - 26, 24);
            BlitCut(spellBar, 1, h - 26, BarWidth(u->toNextCastTime, u->toNextCastTimeMax, 25.0f));
        }
    }
    if (!progress) return;
    BlitCut(progressBarBack, 147, h - 27, full);
    BlitCut(progressBar, 147, h - 27, BarWidth(value, maximum, static_cast<float>(full)));
}

void QUIMan::DrawOverlay(HDC dc) {
    Trace("QUIMan::DrawOverlay()");
    if (g_nSelected == 0 || !g_selection) return;
    SetBkMode(dc, TRANSPARENT);
    // The previous font is remembered and selected back at the end, so the caller gets its device
    // context with the font it had.
    HGDIOBJ oldFont = font ? SelectObject(dc, *font) : nullptr;
    QGameObj* first = g_selection[0];
    const LONG h = g_screenH;
    char line[300];
    if (mode == MODE_NONE && g_nSelected == 1 && first->iPlayer == g_sysInfo.localPlayer) {
        const QGameObj* product = nullptr;
        // An unfinished building names what its constructor is building, which is read from the
        // constructor's pSite; otherwise the unit being cloned is named. Both may be null, and
        // then no line appears.
        if (auto* b = dynamic_cast<QBuilding*>(first)) product = b->pConstructor ? static_cast<QGameObj*>(b->pConstructor->pSite) : b->pUnitToClone;
        else if (auto* u = dynamic_cast<QUnit*>(first)) product = u->pSite;
        if (product) {
            snprintf(line, sizeof line, "%s %s ...", MenuCaption(product->definition), product->name);
            Text(dc, 146, h - 40, kInfoColour, line);
        }
    }
    if (mode == MODE_DOCK_LIST) {
        const auto* p = dynamic_cast<const QPlayerGameObj*>(g_pPanelObject);
        // g_panelDock is checked against kDockCount before it indexes the dock kinds. Kind 0
        // stands for no usable dock, and a kind that matches no prompt draws none.
        const BYTE kind = p && p->type && g_panelDock < kDockCount ? p->type->dockKind[g_panelDock] : 0;
        const char* text = kind == DOCK_WEAPON ? "Select Projectile ..." : kind == DOCK_SPELL ? "Select Spell ..."
                           : kind == DOCK_TI   ? "Select Modifier ..." : nullptr;
        if (text) Text(dc, 325, h - 15, kSelectColour, text);
    }
    if (mode == MODE_BUILD_LIST || mode == MODE_ADVANCED_BUILD || mode == MODE_CLONE_LIST) {
        Text(dc, 325, h - 15, kSelectColour, mode == MODE_CLONE_LIST ? "Select Unit ..." : "Select Building ...");
        // The kind test comes before the cast to QMenu, because other buttons keep a different
        // sort of object in the same field.
        if (hovered && (hovered->kind == BTN_BUILDING_TYPE || hovered->kind == BTN_UNIT_TYPE))
            DrawCost(dc, static_cast<const QMenu*>(hovered->object)->cost);
    }
    if (mode >= MODE_CONFIG_FIRST && mode <= MODE_RANKS) {
        DrawConfigCost(dc);
        DrawFrame(dc);
    }
    if (mode == MODE_PRODUCTION || mode == MODE_RES_PROJ || mode == MODE_RES_SPELL) DrawPageTexts(dc);
    DrawHoverText(dc);
    if (g_nSelected == 1) DrawInfoLines(dc);
    if (oldFont) SelectObject(dc, oldFont);
}

// Two cases share this. Over a create button the price includes the rank already chosen; on the
// rank page it includes the rank under the mouse, so the player sees the price before choosing.
// Other buttons on the rank page show the plain price.
void QUIMan::DrawConfigCost(HDC dc) {
    QUnit* unit = g_pPreviewUnit;
    const QUnitType* t = unit ? unit->UnitType() : nullptr;
    if (!t || !hovered) return;
    LONG cost[5];
    // Works on a copy, since the type's price array is shared by its units and the rank functions
    // are given this array to change.
    std::copy(t->cost, t->cost + 5, cost);
    const DWORD c = hovered->command;
    if (c == CMD_CREATE || c == CMD_CREATE_SIX) {
        for (int r = 0; r < kRankCount; ++r)
            if (currentRankDef != normalDef && currentRankDef == rankDefs[r]) kRankCosts[r](unit, cost);
        if (c == CMD_CREATE_SIX)
            for (LONG& v : cost) v *= 5;
        DrawCost(dc, cost);
    } else if (mode == MODE_RANKS) {
        if (c >= CMD_RANK_FIRST && c <= CMD_RANK_LAST) kRankCosts[c - CMD_RANK_FIRST](unit, cost);
        DrawCost(dc, cost);
    }
}

void QUIMan::DrawFrame(HDC dc) {
    if (!g_bPanelFrame || !penFrame) return;
    // The rectangle's right and bottom lie outside the button, hence the -1: a button from 100 to
    // 132 gets its lines at 100 and 131. The last LineTo returns to the start to close the frame.
    const RECT& r = g_panelFrameRect;
    HGDIOBJ old = SelectObject(dc, *penFrame);
    MoveToEx(dc, r.left, r.top, nullptr);
    LineTo(dc, r.right - 1, r.top);
    LineTo(dc, r.right - 1, r.bottom - 1);
    LineTo(dc, r.left, r.bottom - 1);
    LineTo(dc, r.left, r.top);
    if (old) SelectObject(dc, old);
}

void QUIMan::DrawPageTexts(HDC dc) {
    const auto* b = dynamic_cast<const QBuilding*>(g_selection[0]);
    const QBuildingType* t = b ? b->BuildingType() : nullptr;
    const QPlayer* owner = OwnerOf(b);
    if (!t || !owner) return;
    const LONG h = g_screenH;
    const bool market = (b->bFlags & BF_SLAVE_MARKET) != 0;
    const LONG listLength = PageListLength(t, mode);
    if (listLength > 0) DrawFrame(dc);
    char line[300];
    // The choice must lie within the list and also within kSlaveTable, because it indexes the
    // building's per-entry slave counters further down.
    const bool chosen = g_listSel >= 0 && g_listSel < listLength && g_listSel < kSlaveTable;
    // A slave market skips these two rows; on its production page the buy and sell prices take the
    // same rows, h - 52 and h - 42.
    if (!market) {
        if (!chosen) {
            snprintf(line, sizeof line, "Slaves In Building: %d", static_cast<int>(b->nSlaves));
            Shadowed(dc, h - 52, 0x00C4C4, line);
        } else {
            Shadowed(dc, h - 52, 0x00A6BA, mode == MODE_PRODUCTION ? "Slaves Producing" : "Slaves Researching");
            const Q3DObject* def = PageListEntry(t, mode, g_listSel);
            const BYTE n = mode == MODE_PRODUCTION ? b->nProdProjSlaves[g_listSel]
                           : mode == MODE_RES_PROJ ? b->nResProjSlaves[g_listSel]
                                                   : b->nResSpellSlaves[g_listSel];
            snprintf(line, sizeof line, "%s: %d", def && def->name ? def->name : "", static_cast<int>(n));
            Shadowed(dc, h - 42, 0x00A6A6, line);
        }
    }
    // Without a chosen entry the lower rows count the owner's slaves everywhere; with one they
    // count this building's. An owner with 12 slaves of which 9 work shows 3 not working.
    if (!chosen) {
        snprintf(line, sizeof line, "Slaves Not Working: %d", static_cast<int>(owner->nSlavesTotal - owner->nSlavesWorking));
        Shadowed(dc, h - 32, kSlavesColour, line);
        snprintf(line, sizeof line, "Slaves Owned: %d", static_cast<int>(owner->nSlavesTotal));
        Shadowed(dc, h - 22, kSlavesColour, line);
    } else {
        snprintf(line, sizeof line, "Slaves Mining: %d", static_cast<int>(b->nSlaves - b->nSlavesWorking));
        Shadowed(dc, h - 32, kSlavesColour, line);
        snprintf(line, sizeof line, "Slaves In Building: %d", static_cast<int>(b->nSlaves));
        Shadowed(dc, h - 22, kSlavesColour, line);
    }
    const char* title = mode == MODE_PRODUCTION ? (market ? "Buy/Sell Slaves" : "Production")
                        : mode == MODE_RES_PROJ ? "Projectile Research" : "Spell Research";
    Shadowed(dc, h - 63, kPageTitle, title);
    if (market && mode == MODE_PRODUCTION) {
        snprintf(line, sizeof line, "Buy For $%d Each", static_cast<int>(kSlaveBuyPrice));
        Shadowed(dc, h - 52, 0x64A664, line);
        snprintf(line, sizeof line, "Sell For $%d Each", static_cast<int>(kSlaveSellPrice));
        Shadowed(dc, h - 42, 0x64A664, line);
    }
}

void QUIMan::DrawHoverText(HDC dc) {
    if (!hovered || !hovered->def) return;
    const QUIButton& b = *hovered;
    // The commands from CMD_QUEUE_PLUS to CMD_LIST_RIGHT show no name; the test relies on their
    // numbers lying next to each other.
    if (b.command >= CMD_QUEUE_PLUS && b.command <= CMD_LIST_RIGHT) return;
    char line[300];
    const char* name = b.def->name ? b.def->name : "";
    if (b.kind == BTN_UNIT || b.kind == BTN_BUILDING) {
        name = static_cast<const QGameObj*>(b.object)->name;
    } else if (b.kind >= BTN_UNIT_TYPE && static_cast<const QMenu*>(b.object)->name) {
        name = static_cast<const QMenu*>(b.object)->name;  // a listed type by its own name
    } else if (b.kind == BTN_DOCK_WEAPON) {
        const auto* w = dynamic_cast<const QWeapon*>(static_cast<const QGameObj*>(b.object));
        name = w && w->pProjType && w->pProjType->name ? w->pProjType->name : "";
    }
    if (b.command == CMD_LIST_PROD) {
        const auto* def = static_cast<const Q3DObject*>(b.object);
        snprintf(line, sizeof line, "%s - %d", def->name ? def->name : "", def->CountOwned(g_sysInfo.localPlayer));
        // The name points into the local buffer, which lives until the Text call at the end of the
        // method.
        name = line;
    } else if (b.command == CMD_LIST_RES_PROJ || b.command == CMD_LIST_RES_SPELL) {
        // The research progress of the hovered entry itself: its place in the building's list.
        const auto* bld = dynamic_cast<const QBuilding*>(g_selection[0]);
        const QBuildingType* t = bld ? bld->BuildingType() : nullptr;
        const auto* def = static_cast<const QMenu*>(b.object);
        int percent = 0;
        if (t) {
            const bool proj = b.command == CMD_LIST_RES_PROJ;
            const int page = proj ? MODE_RES_PROJ : MODE_RES_SPELL;
            // The limit covers both the list and the accumulated research tables, which are read
            // with the same index below.
            const LONG n = std::min<LONG>(PageListLength(t, page), kSlaveTable);
            for (LONG i = 0; i < n; ++i) {
                if (PageListEntry(t, page, i) != def) continue;
                const LONG done = proj ? bld->nResProjSlavesAcc[i] : bld->nResSpellSlavesAcc[i];
                // An amount of 200 is stored as 0x00C80000 in value2; with 50 done the line reads
                // 25%.
                const LONG amount = static_cast<LONG>(def->value2 >> 16);  // the research amount
                // The 100.0 forces floating arithmetic, so 1 of 3 gives 33 rather than 0. An
                // amount of 0 shows 0% instead of dividing by it.
                percent = amount > 0 ? static_cast<int>(100.0 * done / amount) : 0;
                break;
            }
        }
        snprintf(line, sizeof line, "%s - %d%%", def->name ? def->name : "", percent);
        name = line;
    }
    Text(dc, 325, g_screenH - 28, kHoverColour, name);
}

// Rows are ten pixels apart, from h - 70 down to h - 20. The row at h - 60 holds the rank and
// stays blank for anything but a unit.
void QUIMan::DrawInfoLines(HDC dc) {
    QGameObj* obj = g_selection[0];
    const LONG h = g_screenH;
    char line[300];
    Text(dc, 31, h - 70, kWhite, obj->name);
    if (auto* u = dynamic_cast<QUnit*>(obj)) {
        RankText(u, line, sizeof line);
        Text(dc, 31, h - 60, kRankColour, line);
    }
    // Hitpoints can drop below zero, and the line then shows 0.
    snprintf(line, sizeof line, "Hitpoints: %d/%d", static_cast<int>(std::max<LONG>(obj->hitpoints, 0)),
             static_cast<int>(obj->maxHitPoints));
    Text(dc, 31, h - 50, kInfoColour, line);
    snprintf(line, sizeof line, "Armor: %d/%d", static_cast<int>(obj->armor), static_cast<int>(obj->maxArmor));
    Text(dc, 31, h - 40, kInfoColour, line);
    snprintf(line, sizeof line, "Vision: %d/%d", static_cast<int>(obj->vision), static_cast<int>(obj->vision));
    Text(dc, 31, h - 30, kInfoColour, line);
    // A flying object has one speed; others show land and liquid speed side by side. Speeds are
    // shown times five and cut to whole numbers, so 1.5 reads 7.
    if (obj->oFlags & OF_FLYING)
        snprintf(line, sizeof line, "Speed: %d", static_cast<int>(obj->speedAir * 5.0f));
    else
        snprintf(line, sizeof line, "Speed: %d %d", static_cast<int>(obj->speedLand * 5.0f),
                 static_cast<int>(obj->speedLiquid * 5.0f));
    Text(dc, 31, h - 20, kInfoColour, line);
}

void QUIMan::DrawCost(HDC dc, const LONG cost[5]) {
    // Each resource keeps its own column even when others are skipped: on a screen 800 wide the
    // columns are 160 apart, and the third starts at x = 346.
    const int spacing = static_cast<int>(g_screenW / 5);
    // The clamp keeps the index inside the player table even when the local player number is out
    // of range.
    const QPlayer& p = g_players[std::clamp<LONG>(g_sysInfo.localPlayer, 0, kPlayerCount - 1)];
    char text[16];
    for (int i = 0; i < 5; ++i) {
        if (cost[i] == 0) continue;
        // Zero padded to six digits: 250 becomes "000250". The buffer holds the longest int, so a
        // larger number is cut on the next line, not here.
        snprintf(text, sizeof text, "%06d", static_cast<int>(cost[i]));
        text[6] = '\0';  // only six characters are drawn
        const int x = 26 + i * spacing;
        Text(dc, x + 1, 13, kCostShadow, text);
        // A price above what the player holds turns light red, resource by resource.
        Text(dc, x, 12, p.resAmount[i] < cost[i] ? kCostShort : kHoverColour, text);
    }
}
