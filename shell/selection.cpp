/*
 * Holds the shared state of the selection and the mouse handlers that change it. A left press that
 * no panel takes starts a drag, moves stretch the rectangle, and the release orders it and sets
 * g_dragState to 2, which RebuildSelectionAndHover later consumes. A release that leaves a point
 * also goes to ClickOrder, while during a placement the release goes to PlaceBuildingAt instead. A
 * right press ends a placement or clears the selection. None of this happens while the input is
 * disabled or batchMapMan is open.
 */
#include "shell/selection.h"

#include <algorithm>
#include <cstdlib>

#include "levels/batch_map_man.h"
#include "objects/game_obj.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "shell/mouse_orders.h"
#include "ui/command_panel.h"
#include "ui/event_man.h"
#include "ui/minimap.h"
#include "ui/proj_panel.h"

QGameObj* g_prevSelection[kMaxPrevSelection];
int g_nPrevSelected;

QGameObj** g_selection;
int g_nSelected;
RECT g_dragRect;
int g_dragState;
QGameObj* g_pHover;
QGameObj* g_pPlacing;
int g_cursorAction;
int g_overPanel;
DWORD g_pickFilter;
DWORD g_swallowLUp;
int g_hoverNames[kMaxHoverNames];
int g_nHoverNames;
const D3DVECTOR g_moveOffsets[kMaxSelected] = {{0, 0, 0},  {1, 0, 0},  {-1, 0, 0}, {0, 0, 1},   {0, 0, -1},
                                               {1, 0, 1},  {1, 0, -1}, {-1, 0, 1}, {-1, 0, -1}, {-2, 0, 0}};

// For k = 5 the offset (1, 0, 1) gives the point plus (3, 0, 3); k = 10 is back at the point
// itself. k must not be negative, as the remainder would index before the table.
D3DVECTOR FormationPoint(const D3DVECTOR& point, int k) {
    constexpr float kSpacing = 3.0f;  // units between neighbours of a formation
    const D3DVECTOR& d = g_moveOffsets[k % kMaxSelected];
    return {point.x + d.x * kSpacing, point.y + d.y * kSpacing, point.z + d.z * kSpacing};
}

namespace {

constexpr LONG kClickSlop = 4;  // a release nearer than this to the press in both directions is a click

constexpr DWORD kMarks = OF_SELECTED | OF_HIGHLIGHTED;

bool CommandCentreOpen() {
    return batchMapMan.IsOpen() != 0;
}

// The end of a drag: the rectangle ordered, and a short one made a point at (left, bottom).
void EndDrag() {
    g_dragState = 2;
    g_pickFilter = 0;
    RECT& r = g_dragRect;
    // OnMouseMove moves only right and bottom, so a drag to the left or upwards arrives inverted,
    // and the box test would then match nothing.
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    // A press at (100, 100) released at (103, 98) is 3 by 2 and becomes the point (100, 100). A
    // width or height of 4 keeps the box.
    if (std::labs(r.right - r.left) < kClickSlop && std::labs(r.bottom - r.top) < kClickSlop) {
        r.right = r.left;
        r.top = r.bottom;
    }
}

bool RectIsPoint() {
    return g_dragRect.left == g_dragRect.right && g_dragRect.top == g_dragRect.bottom;
}

// The right button with one unit selected during a placement: only the placement ends.
bool CancelPlacement() {
    // The count is tested first, so g_selection[0] is read only when it exists. True tells
    // OnRButtonDown to stop, which keeps the builder selected.
    if (g_nSelected != 1 || KindOf(g_selection[0]) != KIND_UNIT || !g_pPlacing) return false;
    g_pPlacing->Release(0);
    g_pPlacing = nullptr;
    uiMan.SetMode(0);
    return true;
}

}  // namespace

// Accepts null, so callers can pass an object without testing it.
DWORD KindOf(const QGameObj* obj) {
    return obj && obj->definition ? obj->definition->kind : 0;
}

void OnMouseMove(int x, int y, UINT flags) {
    Trace("OnMouseMove(%d, %d, 0x%X)", x, y, flags);
    if (!g_bInputEnabled) return;
    if (CommandCentreOpen()) {
        batchMapMan.OnMouseMove(x, y);
        return;
    }
    if (g_dragState == 1) {
        g_dragRect.right = x;
        g_dragRect.bottom = y;
    }
}

void OnLButtonDown(int x, int y, UINT flags) {
    Trace("OnLButtonDown(%d, %d, 0x%X)", x, y, flags);
    if (!g_bInputEnabled) return;
    if (CommandCentreOpen()) {
        batchMapMan.OnLButtonDown(x, y);
        return;
    }
    if (g_bMouseLook) return;
    // The first panel that takes the press ends the chain, and no drag begins beneath it.
    if (uiMan.OnLButtonDown(x, y) || projMan.OnLButtonDown(x, y) || miniMapMan.OnLButtonDown(x, y) ||
        eventMan.OnLButtonDown(x, y))
        return;
    // State 2 still waits for its rebuild and state 3 for a target, so a new drag must not
    // overwrite either.
    if (g_pPlacing || g_dragState != 0) return;
    g_dragRect = {x, y, x, y};
    g_dragState = 1;
}

void OnLButtonUp(int x, int y, UINT flags) {
    Trace("OnLButtonUp(%d, %d, 0x%X)", x, y, flags);
    if (!g_bInputEnabled) return;
    if (CommandCentreOpen()) {
        batchMapMan.OnLButtonUp(x, y);
        return;
    }
    // Tested ahead of the panels and the placement, so neither sees the release.
    if (g_swallowLUp == 1) {
        g_swallowLUp = 0;
        return;
    }
    if (g_bMouseLook) return;
    if (uiMan.OnLButtonUp(x, y) || projMan.OnLButtonUp(x, y) || miniMapMan.OnLButtonUp(x, y)) return;
    if (g_pPlacing) {
        PlaceBuildingAt(x, y);
        return;
    }
    // The drag ends even over a panel, since otherwise it would stay in state 1; only the order is
    // withheld there.
    if (g_dragState == 1) EndDrag();
    if (g_overPanel != 0 || !RectIsPoint()) return;
    ClickOrder(x, y);
}

void OnRButtonDown(int x, int y, UINT flags) {
    Trace("OnRButtonDown(%d, %d, 0x%X)", x, y, flags);
    if (!g_bInputEnabled) return;
    if (CommandCentreOpen()) {
        batchMapMan.OnRButtonDown(x, y);
        return;
    }
    if (g_bInFrame == 1) return;
    if (miniMapMan.OnRButtonDown(x, y) || eventMan.OnRButtonDown(x, y)) return;
    if (g_bMouseLook) return;
    // Spawning does not end the handler: the clearing below still runs.
    if (g_bEditPlace && g_nSelected == 0) SpawnAtCursor(x, y, g_editBrush.kind);
    if (CancelPlacement()) return;
    // While uiMan.pressed is set the selection survives, but the hover target, the drag and the
    // pick filter are still reset.
    if (!uiMan.pressed) {
        for (int i = 0; i < g_nSelected; ++i)
            g_selection[i]->oFlags &= ~kMarks;
        g_nSelected = 0;
    }
    if (g_pHover) g_pHover->oFlags &= ~kMarks;
    g_pHover = nullptr;
    g_dragState = 0;
    g_pickFilter = 0;
    uiMan.SetMode(0);
}

void OnRButtonUp(int x, int y, UINT flags) {
    Trace("OnRButtonUp(%d, %d, 0x%X)", x, y, flags);
    if (!g_bInputEnabled) return;
    CommandCentreOpen();
}

void OnMButtonDown(UINT) {}

void OnMButtonUp(UINT) {}
