// The renderer's matrix helpers: a point through a matrix, the transpose and the inverse.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/api.h"
#include "objects/frame_math.h"
#include "objects/obj_render.h"

namespace {

float At(const D3DMATRIX& m, int r, int c) {
    const float rows[4][4] = {{m._11, m._12, m._13, m._14},
                              {m._21, m._22, m._23, m._24},
                              {m._31, m._32, m._33, m._34},
                              {m._41, m._42, m._43, m._44}};
    return rows[r][c];
}

float Random() {  // -1 to 1 from the run-time's generator
    return static_cast<float>(host::rand()) / 16383.5f - 1.0f;
}

}  // namespace

TEST(RenderMath, TransformPointAddsTheTranslationRowAndTransposeSwapsRowsAndColumns) {
    const D3DMATRIX m = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    D3DVECTOR p = {1, -1, 2}, out;
    TransformPoint(&out, &p, &m);
    EXPECT_EQ(out.x, 1 - 5 + 18 + 13.0f);
    EXPECT_EQ(out.y, 2 - 6 + 20 + 14.0f);
    EXPECT_EQ(out.z, 3 - 7 + 22 + 15.0f);
    TransformPoint(&p, &p, &m);  // in place
    EXPECT_EQ(p.x, out.x);
    D3DMATRIX t;
    MatTranspose(&t, &m);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(At(t, r, c), At(m, c, r));
}

TEST(RenderMath, MatInverseTimesItsMatrixIsTheIdentity) {
    host::srand(1234);
    for (int n = 0; n < 200; ++n) {
        D3DMATRIX m;
        float* e = &m._11;
        for (int i = 0; i < 16; ++i)
            e[i] = Random();
        // Well conditioned: a dominant diagonal of either sign; odd cases a world matrix of
        // a turn, a scale and a translation far from the origin.
        for (int i = 0; i < 4; ++i)
            e[i * 5] += (host::rand() & 1 ? 4.0f : -4.0f);
        if (n % 2) {
            D3DVECTOR angles = {Random() * 3, Random() * 3, Random() * 3};
            m = {1.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
            MatRotateEuler(&m, &angles);
            m._41 = 400 * Random();
            m._42 = 20 * Random();
            m._43 = 400 * Random();
        }
        D3DMATRIX inv, product;
        MatInverse(&inv, &m);
        MatMultiply(&product, &m, &inv);
        const float tolerance = n % 2 ? 1e-4f : 1e-5f;  // the far translations cost a few bits
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_NEAR(At(product, r, c), r == c ? 1.0f : 0.0f, tolerance) << n << " " << r << " " << c;
    }
}

TEST(RenderMath, ASingularMatrixGivesAResultNotAFault) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const D3DMATRIX cases[] = {
        {},                                                  // all zeros
        {1, 2, 3, 4, 2, 4, 6, 8, 3, 6, 9, 12, 4, 8, 12, 16},  // rank 1
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},     // a flattened world matrix
        {nan, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
    };
    for (const D3DMATRIX& m : cases) {
        D3DMATRIX inv;
        MatInverse(&inv, &m);
    }
    // Where the zero pivot comes last the rest still inverts: diagonal 2, 4, 8 and 0.
    D3DMATRIX inv;
    const D3DMATRIX last = {2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0};
    MatInverse(&inv, &last);
    EXPECT_EQ(inv._11, 0.5f);
    EXPECT_EQ(inv._22, 0.25f);
    EXPECT_EQ(inv._33, 0.125f);
    EXPECT_FLOAT_EQ(inv._44, 1e20f);
}
