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

// The selection as it was before the last rebuild.
extern QGameObj* g_prevSelection[10];
extern int g_nPrevSelected;
