// Selection, cursor actions and mouse orders.
#pragma once

#include "host/api.h"

class QGameObj;

// The mouse handlers; x and y in screen coordinates.
void OnMouseMove(int x, int y, UINT flags);
void OnLButtonDown(int x, int y, UINT flags);
void OnLButtonUp(int x, int y, UINT flags);
void OnRButtonDown(int x, int y, UINT flags);
void OnRButtonUp(int x, int y, UINT flags);

// The frame's steps of the selection: the cursor action under the cursor, the selection rebuilt
// from the sorted draw list with the hover target, and the selection pruned of objects that left
// play.
void UpdateCursorAction(int x, int y);
void RebuildSelectionAndHover(int x, int y);
void PruneSelection();

// The selection as it was before the last rebuild.
extern QGameObj* g_prevSelection[10];
extern int g_nPrevSelected;

// The selected objects (1024 places, allocated by game initialisation) and their count.
constexpr int kMaxSelection = 1024;
extern QGameObj** g_selection;
extern int g_nSelected;
// The rubber band and its state (0 none).
extern RECT g_dragRect;
extern int g_dragState;
// The object under the cursor, and the building being placed.
extern QGameObj* g_pHover;
extern QGameObj* g_pPlacing;
// The cursor action (the index of g_cursors), and the panel under the cursor: 1 the command
// panel, 2 the projectile panel, 4 the minimap, 0 none.
extern int g_cursorAction;
extern int g_overPanel;
