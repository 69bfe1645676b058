// Camera control.
#pragma once

#include "host/api.h"

// The wheel: in mouse-look it tilts the camera; only the sign of the delta is used.
void OnMouseWheel(WPARAM msgWord, int delta, LPARAM msgPoint);

// The cursor position saved when mouse-look starts.
extern POINT g_mouseLookPos;
