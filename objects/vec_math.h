// The engine's vector and matrix functions over the platform's D3DVECTOR and D3DMATRIX (row
// vectors: a point is transformed as (x, y, z, 1) x M). Vectors are passed by address; functions
// that produce a vector return its address so calls can be nested.
#pragma once

#include "host/api.h"

// One cell of a grid walk.
struct GridCell {
    LONG x;
    LONG y;
};

// The smallest of them are defined here: the renderer and the terrain call them per vertex,
// per face and per query, where a call costs more than the sum itself.
inline D3DVECTOR* VecSet(D3DVECTOR* v, float x, float y, float z) {
    v->x = x;
    v->y = y;
    v->z = z;
    return v;
}
D3DVECTOR* VecConstruct(D3DVECTOR* v);  // stores nothing
// The sums are taken before the store, so that out may be a or b.
inline D3DVECTOR* VecAdd(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
    return VecSet(out, a->x + b->x, a->y + b->y, a->z + b->z);
}
inline D3DVECTOR* VecSub(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
    return VecSet(out, a->x - b->x, a->y - b->y, a->z - b->z);
}
D3DVECTOR* VecDivScalar(D3DVECTOR* out, const D3DVECTOR* v, float s);
inline float VecDot(const D3DVECTOR* a, const D3DVECTOR* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}
inline float VecLengthSq(const D3DVECTOR* v) {
    return v->x * v->x + v->y * v->y + v->z * v->z;
}
// The length of a - b.
float VecDistance(const D3DVECTOR* a, const D3DVECTOR* b);
// The distance of the two points in the ground plane (x and z), the measure of the unit and
// building logic.
float PlanarDistance(const D3DVECTOR& a, const D3DVECTOR& b);
D3DVECTOR* VecCross(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b);
// Scales v to unit length and returns 1; a vector of squared length 0 stays as it is and gives 0.
int VecNormalize(D3DVECTOR* v);
// Turns v about the axis (any length but zero) by the angle in radians.
void VecRotateAxis(D3DVECTOR* v, const D3DVECTOR* axis, float angle);
// Where the ray o + t d meets the plane through p with normal n (the ray must not be parallel).
D3DVECTOR* RayPlaneHit(D3DVECTOR* out, const D3DVECTOR* p, const D3DVECTOR* n, const D3DVECTOR* o,
                       const D3DVECTOR* d);
// The left-handed view matrix of a camera at pos looking along dir with the given up vector.
D3DMATRIX* MatLookAt(D3DMATRIX* out, const D3DVECTOR* pos, const D3DVECTOR* dir, const D3DVECTOR* up);
// A random float in [-1, 1] from the run-time's 15-bit generator.
float RandSigned();
// A random fraction r = rand() / 32767 in [0, 1].
float RandFraction();
// The cells of the straight line from (x0, y0) to (x1, y1), start first and end last. The list
// needs room for max(|x1 - x0|, |y1 - y0|) + 1 cells. Always returns 1.
int GridLine(LONG x0, LONG y0, LONG x1, LONG y1, GridCell* cells, LONG* count);
