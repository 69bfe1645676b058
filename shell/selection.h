// Selection, cursor actions and mouse orders: the mouse handlers of the main window, the frame's
// steps that prune the selection, decide the cursor action, rebuild the selection after a drag
// or a click and find the hover target, and the orders a left click sends to the order queue.
#pragma once

#include "host/api.h"

class QGameObj;

// The mouse handlers; x and y in screen coordinates. None does anything while the input is
// disabled, and while the command-centre screen is open each passes its event to that screen
// only.
void OnMouseMove(int x, int y, UINT flags);
void OnLButtonDown(int x, int y, UINT flags);
void OnLButtonUp(int x, int y, UINT flags);
void OnRButtonDown(int x, int y, UINT flags);
void OnRButtonUp(int x, int y, UINT flags);
// The middle button does nothing.
void OnMButtonDown(UINT flags);
void OnMButtonUp(UINT flags);

// The frame's steps, with the cursor position of its panel hover step: the cursor action, the
// selection rebuilt from the sorted draw list (after a release) with the hover target and the
// hover names, and the selection pruned of objects that left play.
void UpdateCursorAction(int x, int y);
void RebuildSelectionAndHover(int x, int y);
void PruneSelection();
// After the scene's objects are drawn: the hover target is dropped when the cursor is over no
// panel and the action aims at no target (not 1, 5, 7 or 8).
void DropHoverAfterDraw();

// The kind code of an object's definition (12 unit, 13 building, 14 static), 0 without one.
DWORD KindOf(const QGameObj* obj);

// The selection as it was before the last rebuild (its first ten objects).
constexpr int kMaxPrevSelection = 10;
extern QGameObj* g_prevSelection[kMaxPrevSelection];
extern int g_nPrevSelected;

// The selected objects (1024 places, allocated by game initialisation) and their count; a
// rebuilt selection holds at most 10, the group keys may select more.
constexpr int kMaxSelection = 1024;
constexpr int kMaxSelected = 10;
extern QGameObj** g_selection;
extern int g_nSelected;
// The rubber band and its state: 0 idle, 1 dragging, 2 released (the frame rebuilds the
// selection), 3 a panel command waits for its target.
extern RECT g_dragRect;
extern int g_dragState;
// The object an order of the cursor action would aim at (highlighted), and the building being
// placed (its owner names the unit that is to build it).
extern QGameObj* g_pHover;
extern QGameObj* g_pPlacing;
// The cursor action (the index of g_cursors): 0 none, 1 attack, 2 move, 3 and 4 cast, 5 enter,
// 6 capture, 7 collect, 8 rescue, 9 link; and the panel under the cursor: 1 the command panel,
// 2 the projectile panel, 4 the minimap, 0 none.
extern int g_cursorAction;
extern int g_overPanel;
// The exclusion bits of a panel command's target choice (0 none).
constexpr DWORD PICK_NOT_DYING = 0x2;      // objects with hit points 0 or more
constexpr DWORD PICK_NO_BUILDINGS = 0x4;
constexpr DWORD PICK_NO_UNITS = 0x8;
constexpr DWORD PICK_NO_STATICS = 0x10;
constexpr DWORD PICK_OWN_ONLY = 0x20;      // objects of other players
constexpr DWORD PICK_ANY = 0x40;          // no class excluded, but own objects take the ordinary path
constexpr DWORD PICK_PICKABLE_ONLY = 0x80;  // buildings whose type lacks the pickable flag
constexpr DWORD PICK_NOT_DEAD = 0x100;     // objects with negative hit points
constexpr DWORD PICK_OTHERS_ONLY = 0x200;  // the local player's objects
constexpr DWORD PICK_HURT_ONLY = 0x400;    // objects above half their hit points
extern DWORD g_pickFilter;
// Set by the command panel's button press: the next left release only clears it.
extern DWORD g_swallowLUp;
// The draw indices of the units and buildings under the cursor whose names the overlay shows.
constexpr int kMaxHoverNames = 16;
extern int g_hoverNames[kMaxHoverNames];
extern int g_nHoverNames;
// The formation of ground units ordered to move, times 3 units.
extern const D3DVECTOR g_moveOffsets[kMaxSelected];
// The place of the k-th ground unit (again from the start after ten) of a formation at the point.
D3DVECTOR FormationPoint(const D3DVECTOR& point, int k);
