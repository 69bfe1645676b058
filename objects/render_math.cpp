// The matrix helpers of the object renderer: a point through a matrix, the inverse and the
// transpose.
#include <cmath>
#include <cstring>
#include <utility>

#include "objects/obj_render.h"

namespace {

using Rows = float[4][4];
static_assert(sizeof(D3DMATRIX) == sizeof(Rows));

constexpr float kTinyPivot = 1.0e-20f;

// Every loop below runs a fixed number of times (4 or fewer), and the inverse is taken for each
// node of each object drawn: the loops are unrolled whole, which takes the loop counting and the
// branches out of the way. The operations and their order stay as written.

// LU decomposition in place with partial pivoting, each row scaled by its largest element for
// the choice of the pivot; the row taken at step j goes to perm[j].
void Decompose(Rows a, int perm[4]) {
    float scale[4];
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        float big = 0.0f;
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j)
            big = std::fmax(big, std::fabs(a[i][j]));
        // A row of zeros has nothing to scale by; its pivot becomes the tiny one below.
        scale[i] = big > 0.0f ? 1.0f / big : 1.0f;
    }
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
#pragma GCC unroll 4
        for (int i = 0; i < j; ++i) {
            float sum = a[i][j];
#pragma GCC unroll 4
            for (int k = 0; k < i; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
        }
        float big = 0.0f;
        int pivotRow = j;
#pragma GCC unroll 4
        for (int i = j; i < 4; ++i) {
            float sum = a[i][j];
#pragma GCC unroll 4
            for (int k = 0; k < j; ++k)
                sum -= a[i][k] * a[k][j];
            a[i][j] = sum;
            const float weight = scale[i] * std::fabs(sum);
            if (weight >= big) {
                big = weight;
                pivotRow = i;
            }
        }
        if (pivotRow != j) {
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
                std::swap(a[pivotRow][k], a[j][k]);
            scale[pivotRow] = scale[j];
        }
        perm[j] = pivotRow;
        if (a[j][j] == 0.0f) a[j][j] = kTinyPivot;
        const float inv = 1.0f / a[j][j];
#pragma GCC unroll 4
        for (int i = j + 1; i < 4; ++i)
            a[i][j] *= inv;
    }
}

// Solves a x = b for the decomposed a, b overwritten with x.
void BackSubstitute(const Rows a, const int perm[4], float b[4]) {
    int first = -1;  // the first row with a non-zero right-hand side
#pragma GCC unroll 4
    for (int i = 0; i < 4; ++i) {
        const int p = perm[i];
        float sum = b[p];
        b[p] = b[i];
        if (first >= 0)
#pragma GCC unroll 4
            for (int j = first; j < i; ++j)
                sum -= a[i][j] * b[j];
        else if (sum != 0.0f)
            first = i;
        b[i] = sum;
    }
#pragma GCC unroll 4
    for (int i = 3; i >= 0; --i) {
        float sum = b[i];
#pragma GCC unroll 4
        for (int j = i + 1; j < 4; ++j)
            sum -= a[i][j] * b[j];
        b[i] = sum / a[i][i];
    }
}

}  // namespace

void MatInverse(D3DMATRIX* out, const D3DMATRIX* m) {
    Rows a, inv;
    std::memcpy(a, m, sizeof a);
    int perm[4];
    Decompose(a, perm);
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        float column[4] = {0, 0, 0, 0};
        column[j] = 1.0f;
        BackSubstitute(a, perm, column);
#pragma GCC unroll 4
        for (int i = 0; i < 4; ++i)
            inv[i][j] = column[i];
    }
    std::memcpy(out, inv, sizeof inv);
}

void MatTranspose(D3DMATRIX* out, const D3DMATRIX* m) {
    Rows a, t;
    std::memcpy(a, m, sizeof a);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            t[i][j] = a[j][i];
    std::memcpy(out, t, sizeof t);
}
