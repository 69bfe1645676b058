// Camera control.
#pragma once

#include "host/api.h"

// The wheel: in mouse-look it tilts the camera; only the sign of the delta is used.
void OnMouseWheel(WPARAM msgWord, int delta, LPARAM msgPoint);

// The cursor position saved when mouse-look starts.
extern POINT g_mouseLookPos;
// The camera-facing rotation that the effect renderers start from: rows right, up and forward
// of the camera, rebuilt every frame (the identity until the first frame).
extern D3DMATRIX g_billboardMatrix;
