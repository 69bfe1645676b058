// The frame's part of the selection: the pruning, the cursor action, the selection rebuilt from
// the sorted draw list after a release, and the hover target with the hover names.
#include <algorithm>

#include "objects/frame.h"
#include "objects/game_obj.h"
#include "objects/vec_math.h"
#include "platform/keyboard.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "shell/draw_lists.h"
#include "shell/edit_place.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/command_panel.h"
#include "units/building.h"
#include "units/player_game_obj.h"
#include "units/unit.h"

namespace {

constexpr DWORD kMarks = OF_SELECTED | OF_HIGHLIGHTED;
constexpr DWORD kAttackable = MENU_ATTACKABLE;
constexpr DWORD kSpellTarget = MENU_SPELL_TARGET;
// Five adjacent bits; one of them is enough to make an object collectable.
constexpr DWORD kCollectable = 0x1F0;
// ClickSelect starts from this distance, so an object as far away or farther cannot be picked.
constexpr float kFarthest = 1e8f;
constexpr int kRescuedPlayer = 3;

bool ShiftHeld() {
    return KeyDown(0x2A) || KeyDown(0x36);
}

bool Own(const QGameObj* o) {
    return o->iPlayer == g_sysInfo.localPlayer;
}

DWORD MenuFlags(const QGameObj* o) {
    return o->menu ? o->menu->flags : 0;
}

DWORD BuildingFlags(const QGameObj* o) {
    // A building whose definition is not a QBuildingType also yields 0, as the cast then gives
    // null.
    const auto* type = KindOf(o) == KIND_BUILDING ? dynamic_cast<const QBuildingType*>(o->def) : nullptr;
    return type ? type->bFlags : 0;
}

void DropHover() {
    if (g_pHover) g_pHover->oFlags &= ~OF_HIGHLIGHTED;
    g_pHover = nullptr;
}

// Dropping the old target first keeps the highlight on one hover target at a time. Setting the
// flag afterwards makes it work when o is already the target. o must not be null.
void SetHover(QGameObj* o) {
    DropHover();
    g_pHover = o;
    o->oFlags |= OF_HIGHLIGHTED;
}

float CameraDistance(const QGameObj* o) {
    return VecDistance(&g_cam.vPosition, &o->vPos);
}

// i must be below g_nDraw, as it indexes the sorted objects and their screen points alike.
bool UnderCursor(int i, int x, int y) {
    const QGameObj* o = g_drawObjs[i];
    const float radius = o->def ? o->def->radius : 0.0f;
    // The object's radius scaled by the screen width over the distance, plus 2 pixels: width 640,
    // radius 2 and distance 64 give 22. The area tested is a square with this half side, and an
    // object without a definition keeps just the 2 pixels.
    const float r = static_cast<float>(g_screenW) * radius / CameraDistance(o) + 2.0f;
    const float sx = g_drawScreen[i].sx, sy = g_drawScreen[i].sy;
    const auto fx = static_cast<float>(x), fy = static_cast<float>(y);
    return sx > fx - r && sx < fx + r && sy > fy - r && sy < fy + r;
}

// Hit points of exactly 0 do not count as dead.
bool DeadUnit(const QGameObj* o) {
    return KindOf(o) == KIND_UNIT && o->hitpoints < 0;
}

// Statics count only in editor placement mode, and never a unit with negative hit points.
bool Selectable(const QGameObj* o) {
    return (g_bEditPlace || KindOf(o) != KIND_STATIC) && !DeadUnit(o);
}

void Append(QGameObj* o) {
    if (g_nSelected < kMaxSelection) g_selection[g_nSelected++] = o;
}

// Expects g_nSelected to be 0 on entry, since it appends. A null without leaves nothing out.
void SelectionFromPrevious(const QGameObj* without, QGameObj* appended) {
    for (int i = 0; i < g_nPrevSelected; ++i)
        if (g_prevSelection[i] != without) Append(g_prevSelection[i]);
    if (appended) Append(appended);
}

bool InPrevious(const QGameObj* o) {
    return std::find(g_prevSelection, g_prevSelection + g_nPrevSelected, o) != g_prevSelection + g_nPrevSelected;
}

// A click: the nearest selectable object under the cursor, alone or (with Shift on a unit
// selection) toggled in the previous selection.
void ClickSelect(int x, int y, bool shift) {
    QGameObj* best = nullptr;
    float bestDistance = kFarthest;
    for (int i = 0; i < g_nDraw; ++i) {
        QGameObj* o = g_drawObjs[i];
        if (!Selectable(o) || !UnderCursor(i, x, y)) continue;
        const float d = CameraDistance(o);
        // The strict comparison lets the earlier draw index win when distances are equal.
        if (d < bestDistance) {
            bestDistance = d;
            best = o;
        }
    }
    // RebuildSelection has already emptied the selection, so a click on nothing deselects, with
    // Shift as well.
    if (!best) return;
    // With A and B selected, Shift on B leaves A, and Shift on C gives A, B, C. Shift on a
    // building appends it too, but KeepBest removes it again because units are present.
    if (!shift || g_bMouseLook || (g_nPrevSelected > 0 && KindOf(g_prevSelection[0]) != KIND_UNIT)) {
        Append(best);
    } else if (InPrevious(best)) {
        SelectionFromPrevious(best, nullptr);
    } else {
        // A full selection stays as it was.
        SelectionFromPrevious(nullptr, g_nPrevSelected < kMaxSelected ? best : nullptr);
    }
}

// Tests each object's projected point, not its extent, and a point on the border is outside. The
// draw list runs nearest first, so the objects are appended in that order.
void BoxSelect() {
    const RECT& r = g_dragRect;
    for (int i = 0; i < g_nDraw; ++i) {
        QGameObj* o = g_drawObjs[i];
        const float sx = g_drawScreen[i].sx, sy = g_drawScreen[i].sy;
        if (!(sx > static_cast<float>(r.left) && sx < static_cast<float>(r.right) && sy > static_cast<float>(r.top) &&
              sy < static_cast<float>(r.bottom)))
            continue;
        // Editor placement lifts both limits: statics and other players' objects can be boxed too.
        if (!g_bEditPlace && (KindOf(o) == KIND_STATIC || !Own(o))) continue;
        if (DeadUnit(o)) continue;
        Append(o);
    }
}

// Units beat everything else; at most ten stay, and a selection without units keeps one.
void KeepBest() {
    const bool units = std::any_of(g_selection, g_selection + g_nSelected,
                                   [](const QGameObj* o) { return KindOf(o) == KIND_UNIT; });
    // The removal keeps the order, so the cut below keeps the nearest of a boxed group. Twelve
    // units and three buildings leave ten units; three buildings alone leave one; an empty
    // selection stays empty.
    if (units)
        g_nSelected = static_cast<int>(std::remove_if(g_selection, g_selection + g_nSelected,
                                                      [](const QGameObj* o) { return KindOf(o) != KIND_UNIT; }) -
                                       g_selection);
    g_nSelected = std::min(g_nSelected, units ? kMaxSelected : 1);
}

void RebuildSelection(int x, int y) {
    const bool shift = ShiftHeld();
    // The old selection has to be copied before it is cleared, because a Shift click rebuilds from
    // the copy.
    g_nPrevSelected = std::min(g_nSelected, kMaxPrevSelection);
    std::copy(g_selection, g_selection + g_nPrevSelected, g_prevSelection);
    // Runs over the whole old selection, which may be longer than the ten objects copied.
    for (int i = 0; i < g_nSelected; ++i)
        g_selection[i]->oFlags &= ~kMarks;
    g_nSelected = 0;
    if (g_dragRect.left == g_dragRect.right && g_dragRect.top == g_dragRect.bottom)
        ClickSelect(x, y, shift);
    else
        BoxSelect();
    KeepBest();
    // Marked only after KeepBest, so objects it cut do not keep a selection mark.
    for (int i = 0; i < g_nSelected; ++i)
        g_selection[i]->oFlags |= OF_SELECTED;
    // Back to idle; until then OnLButtonDown starts no new drag.
    g_dragState = 0;
    uiMan.SetMode(0);
}

// The pick filter's exclusions.
bool Excluded(const QGameObj* o) {
    // The set bits add up: one match is enough to exclude. With PICK_HURT_ONLY and a maximum of
    // 100, an object at 60 is excluded and one at 50 is not. PICK_ANY has no test here; it merely
    // makes the filter non-zero, which sends own objects on to AimAt.
    const DWORD f = g_pickFilter;
    const DWORD kind = KindOf(o);
    return ((f & PICK_NOT_DYING) && o->hitpoints >= 0) || ((f & PICK_NOT_DEAD) && o->hitpoints < 0) ||
           ((f & PICK_NO_BUILDINGS) && kind == KIND_BUILDING) || ((f & PICK_NO_UNITS) && kind == KIND_UNIT) ||
           ((f & PICK_NO_STATICS) && kind == KIND_STATIC) || ((f & PICK_OWN_ONLY) && !Own(o)) ||
           ((f & PICK_OTHERS_ONLY) && Own(o)) || ((f & PICK_HURT_ONLY) && o->hitpoints > o->maxHitPoints / 2) ||
           ((f & PICK_PICKABLE_ONLY) && kind == KIND_BUILDING && !(BuildingFlags(o) & BF_PICKABLE));
}

// An empty selection would give true; Hover gets here only with something selected.
bool AllMayEnter() {
    return std::all_of(g_selection, g_selection + g_nSelected, [](const QGameObj* o) {
        const auto* u = KindOf(o) == KIND_UNIT ? dynamic_cast<const QUnit*>(o) : nullptr;
        return u && (u->uFlags & UF_MAY_ENTER);
    });
}

// Reads g_selection[0], so the selection must not be empty.
bool UnarmedBuildingFirst() {
    const auto* b = dynamic_cast<const QPlayerGameObj*>(g_selection[0]);
    return KindOf(g_selection[0]) == KIND_BUILDING && b && !b->HasWeapons();
}

// What a click on another player's object (or on any object for a panel command) would do, and
// whether it becomes the hover target.
void AimAt(QGameObj* o) {
    const DWORD flags = MenuFlags(o);
    bool refused = false;
    // Over the command panel the action already chosen is kept, and the object is only judged
    // against it.
    if (g_overPanel == 0) {
        if (flags & kAttackable) {
            if (UnarmedBuildingFirst())
                refused = true;
            else
                g_cursorAction = 1;
        }
        // The later tests override the earlier ones: rescue beats collect, and collect beats
        // attack.
        if (flags & kCollectable) g_cursorAction = 7;
        if (KindOf(o) == KIND_UNIT && o->iPlayer == kRescuedPlayer) g_cursorAction = 8;
    }
    DropHover();
    const int a = g_cursorAction;
    // Collecting, rescuing and attackable targets need hit points of 0 or more; a spell target
    // under action 3 has no such condition.
    const bool aimed = ((a == 7 || a == 8 || (flags & kAttackable)) && o->hitpoints >= 0) ||
                       (a == 3 && (flags & kSpellTarget));
    if (!refused && a != 2 && a != 4 && aimed) SetHover(o);
}

void HoverOver(QGameObj* o) {
    // An excluded object returns before DropHover, so a target already found farther back stays.
    if (g_pickFilter && Excluded(o)) return;
    // Without a filter an own object can only be entered, which needs a unit first in the
    // selection and UF_MAY_ENTER on every selected unit.
    if (!g_pickFilter && Own(o)) {
        if (KindOf(g_selection[0]) == KIND_UNIT && KindOf(o) == KIND_BUILDING && AllMayEnter()) {
            g_cursorAction = 5;
            SetHover(o);
        }
        return;
    }
    AimAt(o);
}

void Hover(int x, int y) {
    DropHover();
    g_nHoverNames = 0;
    const bool panelAllows = g_overPanel == 0 || g_overPanel == 1;
    // Runs from farthest to nearest, so a nearer object that can be aimed at replaces a farther
    // one as the target.
    for (int i = g_nDraw - 1; i >= 0; --i) {
        QGameObj* o = g_drawObjs[i];
        // Cleared ahead of the tests below, so a name listed in the last frame does not linger
        // once the cursor has left.
        o->instFlags &= ~OBJ_NAME_LISTED;
        const DWORD kind = KindOf(o);
        if (g_bMouseLook || !panelAllows || !UnderCursor(i, x, y)) continue;
        if (g_nSelected == 0) {
            if (g_nHoverNames < kMaxHoverNames && g_cursorAction == 0 && (kind == KIND_UNIT || kind == KIND_BUILDING)) {
                o->instFlags |= OBJ_NAME_LISTED;
                // Stores the draw index, not the object, so the entry holds only until the draw
                // list is sorted again.
                g_hoverNames[g_nHoverNames++] = i;
            }
        } else if (Own(g_selection[0]) && (kind == KIND_UNIT || kind == KIND_BUILDING || kind == KIND_STATIC)) {
            HoverOver(o);
        }
    }
}

}  // namespace

// Compacts the selection in place and keeps its order: A, B, C with B docked becomes A, C. The
// order matters because the first object decides which actions are possible.
void PruneSelection() {
    if (!g_selection) return;
    const int before = g_nSelected;
    int kept = 0;
    for (int i = 0; i < g_nSelected; ++i) {
        QGameObj* o = g_selection[i];
        if (o && o->owner) o->oFlags &= ~kMarks;
        if (QGameObj::IsObjectActive(o) && !o->owner) g_selection[kept++] = o;
    }
    g_nSelected = kept;
    // The steps below run only when something was removed, so an unchanged selection keeps its
    // placement and its pending panel command.
    if (kept == before) return;
    if (g_dragState == 3) g_dragState = 0;
    if (g_pHover) g_pHover->oFlags &= ~OF_HIGHLIGHTED;
    if (g_pPlacing) {
        g_pPlacing->Release(1);
        g_pPlacing = nullptr;
    }
    uiMan.Rebuild();
}

void UpdateCursorAction(int, int) {
    int& a = g_cursorAction;
    // A move action (2) left from the last frame is reset here and has to be earned again below;
    // the others survive while a panel is under the cursor or no own object leads the selection.
    if (!(a == 1 || (a >= 3 && a <= 9))) a = 0;
    if (g_overPanel != 0 || g_nSelected == 0 || !Own(g_selection[0])) return;
    // Off the panels the action starts afresh each time. Hover may then replace it through AimAt
    // or HoverOver, so this step has to come before it.
    a = 0;
    if (KindOf(g_selection[0]) == KIND_UNIT && !g_pPlacing) a = 2;
    if (ShiftHeld()) a = 0;
}

void RebuildSelectionAndHover(int x, int y) {
    if (!g_selection) return;
    // The rebuild comes first, so that the hover target is judged against the new selection.
    if (g_dragState == 2) RebuildSelection(x, y);
    Hover(x, y);
}

void DropHoverAfterDraw() {
    const int a = g_cursorAction;
    // Over a panel the target is kept whatever the action is.
    if (g_overPanel == 0 && a != 1 && a != 5 && a != 7 && a != 8) DropHover();
}
