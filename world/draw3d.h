// Small drawing helpers for coloured lines, circles and quads in the world: the selection boxes,
// status bars and editor circles of the object renderer and the debug displays. Each draws with
// pre-lit vertices (no lighting, no material of its own); the caller sets the texture and the
// render states. A world matrix, when given, becomes the device's world transform first.
#pragma once

#include "host/api.h"

// One line from a to b, both ends coloured alpha 255 with the bytes red, green and blue; the
// positions and texture coordinates are the caller's.
void DrawLine3D(BYTE red, BYTE green, BYTE blue, const D3DLVERTEX* a, const D3DLVERTEX* b,
                const D3DMATRIX* world);
// One quad as a triangle strip of the four corners in the order given, all coloured
// alpha << 24 | red << 16 | green << 8 | blue, texture coordinates (0, 0).
void DrawQuad3DCorners(BYTE red, BYTE green, BYTE blue, BYTE alpha, const D3DVECTOR* c0, const D3DVECTOR* c1,
                       const D3DVECTOR* c2, const D3DVECTOR* c3, const D3DMATRIX* world);
// A circle facing the camera, drawn as lines: the offset starts at radius times the camera's up
// axis and turns about the camera's forward axis by `stepDegrees` at a time until the angle
// reaches 360. A step that is not above 0 draws nothing.
void DrawRotatedCircle(BYTE red, BYTE green, BYTE blue, const D3DVECTOR* centre, float radius,
                       float stepDegrees, const D3DMATRIX* world);
