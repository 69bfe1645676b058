#include "objects/frame_math.h"

#include <cmath>

#include "objects/vec_math.h"

namespace {

float* Row(D3DMATRIX* m, int i) {
    return &m->_11 + i * 4;
}

// Rows a and b become (c a + s b) and (-s a + c b) in their first three elements.
void Turn(D3DMATRIX* m, int a, int b, float angle) {
    if (angle == 0.0f) return;
    float c = std::cos(angle), s = std::sin(angle);
    float* ra = Row(m, a);
    float* rb = Row(m, b);
    for (int j = 0; j < 3; ++j) {
        float va = ra[j], vb = rb[j];
        ra[j] = c * va + s * vb;
        rb[j] = -s * va + c * vb;
    }
}

}  // namespace

D3DMATRIX* MatMultiply(D3DMATRIX* out, const D3DMATRIX* a, const D3DMATRIX* b) {
    const float* pa = &a->_11;
    const float* pb = &b->_11;
    float t[16];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += pa[i * 4 + k] * pb[k * 4 + j];
            t[i * 4 + j] = sum;
        }
    float* po = &out->_11;
    for (int i = 0; i < 16; ++i)
        po[i] = t[i];
    return out;
}

void MatRotateEuler(D3DMATRIX* m, const D3DVECTOR* angles) {
    // About y: r0 = c r0 - s r2, r2 = s r0 + c r2, which is Turn(r2, r0) by the angle.
    Turn(m, 2, 0, angles->y);
    // About x: r1 = c r1 + s r2, r2 = -s r1 + c r2.
    Turn(m, 1, 2, angles->x);
    // About z: r0 = c r0 + s r1, r1 = -s r0 + c r1.
    Turn(m, 0, 1, angles->z);
}

void MatBasis(D3DMATRIX* m, const D3DVECTOR* dir, const D3DVECTOR* up) {
    D3DVECTOR u, r, along;
    float d = VecDot(up, dir);
    VecSet(&along, dir->x * d, dir->y * d, dir->z * d);
    VecSub(&u, up, &along);
    VecNormalize(&u);
    VecCross(&r, &u, dir);
    *m = {r.x, r.y, r.z, 0, u.x, u.y, u.z, 0, dir->x, dir->y, dir->z, 0, 0, 0, 0, 1};
}

void MatTranslate(D3DMATRIX* m, const D3DVECTOR* v) {
    for (int i = 0; i < 4; ++i) {
        float* row = Row(m, i);
        row[0] += row[3] * v->x;
        row[1] += row[3] * v->y;
        row[2] += row[3] * v->z;
    }
}

void MatMulInPlace(D3DMATRIX* a, const D3DMATRIX* b) {
    MatMultiply(a, a, b);
}
