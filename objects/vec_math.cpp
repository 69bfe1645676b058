/*
 * Computes vector products, rotations, ray hits, view matrices, random floats and grid lines into
 * storage that the caller provides. The functions keep no state of their own; only the random ones
 * depend on the run-time's shared generator. Since VecSet receives finished values, the vector
 * functions built on it accept an output that is also an input.
 */
#include "objects/vec_math.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/d3drm.h"

D3DVECTOR* VecConstruct(D3DVECTOR* v) {
    return v;
}

D3DVECTOR* VecDivScalar(D3DVECTOR* out, const D3DVECTOR* v, float s) {
    return VecSet(out, v->x / s, v->y / s, v->z / s);
}

float VecDistance(const D3DVECTOR* a, const D3DVECTOR* b) {
    D3DVECTOR d;
    return std::sqrt(VecLengthSq(VecSub(&d, a, b)));
}

float PlanarDistance(const D3DVECTOR& a, const D3DVECTOR& b) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    return std::sqrt(dx * dx + dz * dz);
}

D3DVECTOR* VecCross(D3DVECTOR* out, const D3DVECTOR* a, const D3DVECTOR* b) {
    // Through temporaries, so that out may be a or b.
    return VecSet(out, a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x);
}

int VecNormalize(D3DVECTOR* v) {
    float lengthSq = VecLengthSq(v);
    if (lengthSq == 0.0f) return 0;
    float inv = 1.0f / std::sqrt(lengthSq);
    VecSet(v, v->x * inv, v->y * inv, v->z * inv);
    return 1;
}

void VecRotateAxis(D3DVECTOR* v, const D3DVECTOR* axis, float angle) {
    D3DRMQUATERNION q;
    D3DMATRIX m;
    D3DRMQuaternionFromRotation(&q, axis, angle);
    D3DRMMatrixFromQuaternion(&m, &q);
    const float in[4] = {v->x, v->y, v->z, 1.0f};
    // Relies on the sixteen floats lying row by row from _11: in[i] meets row i, column j.
    const float* rows = &m._11;
    float out[3];
    for (int j = 0; j < 3; ++j) {
        float sum = 0.0f;
        for (int i = 0; i < 4; ++i)
            sum += in[i] * rows[i * 4 + j];
        out[j] = sum;
    }
    VecSet(v, out[0], out[1], out[2]);
}

D3DVECTOR* RayPlaneHit(D3DVECTOR* out, const D3DVECTOR* p, const D3DVECTOR* n, const D3DVECTOR* o,
                       const D3DVECTOR* d) {
    // For a plane through the origin with n = (0, 1, 0), o = (0, 10, 0) and d = (0, -2, 0), t is
    // (0 - 10) / -2 = 5. A negative t is not rejected, so the hit can lie behind o.
    float t = (VecDot(n, p) - VecDot(n, o)) / VecDot(n, d);
    return VecSet(out, o->x + d->x * t, o->y + d->y * t, o->z + d->z * t);
}

D3DMATRIX* MatLookAt(D3DMATRIX* out, const D3DVECTOR* pos, const D3DVECTOR* dir, const D3DVECTOR* up) {
    D3DVECTOR f, r, u;
    // dir must not be zero and up must not be parallel to it, or a length divided by here is 0.
    VecDivScalar(&f, dir, std::sqrt(VecLengthSq(dir)));
    VecCross(&r, up, &f);
    VecCross(&u, &f, &r);  // from the right axis before it is normalised
    VecDivScalar(&r, &r, std::sqrt(VecLengthSq(&r)));
    VecDivScalar(&u, &u, std::sqrt(VecLengthSq(&u)));
    *out = {r.x,
            u.x,
            f.x,
            0.0f,
            r.y,
            u.y,
            f.y,
            0.0f,
            r.z,
            u.z,
            f.z,
            0.0f,
            -VecDot(&r, pos),
            -VecDot(&u, pos),
            -VecDot(&f, pos),
            1.0f};
    return out;
}

float RandSigned() {
    float r = static_cast<float>(host::rand()) * 0.000030518509f;
    return r + r - 1.0f;
}

float RandFraction() {
    return static_cast<float>(host::rand()) / 32767.0f;
}

int GridLine(LONG x0, LONG y0, LONG x1, LONG y1, GridCell* cells, LONG* count) {
    *count = 0;
    auto add = [&](LONG x, LONG y) { cells[(*count)++] = {x, y}; };
    if (x0 == x1) {
        for (LONG y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            add(x0, y);
        return 1;
    }
    if (y0 == y1) {
        for (LONG x = std::min(x0, x1); x <= std::max(x0, x1); ++x)
            add(x, y0);
        return 1;
    }
    const LONG sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
    const LONG dx = std::labs(x1 - x0), dy = std::labs(y1 - y0);
    LONG x = x0, y = y0;
    add(x, y);
    if (dx >= dy) {
        // Starting the error at half the long axis centres the side steps. From (0, 0) to (5, 2),
        // e starts at 2 and y steps where e passes 5, at x = 2 and x = 5: (0,0) (1,0) (2,1) (3,1)
        // (4,1) (5,2).
        LONG e = dx >> 1;
        for (;;) {
            e += dy;
            x += sx;
            if (e > dx) e -= dx, y += sy;
            // Leaves before storing the end cell, which is added once after the loop for both
            // branches.
            if (x == x1) break;
            add(x, y);
        }
    } else {
        LONG e = dy >> 1;
        for (;;) {
            e += dx;
            y += sy;
            if (e > dy) e -= dy, x += sx;
            if (y == y1) break;
            add(x, y);
        }
    }
    add(x1, y1);
    return 1;
}
