/*
 * Checks the quaternion and matrix helpers by turning known vectors and comparing them with sines
 * and cosines. Rotation() chains axis and angle to quaternion to matrix, and Apply() uses the
 * result, so a sign error in either conversion shows up in the turned vector.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/d3drm.h"

using namespace host;

namespace {

// Treats v as a row vector multiplied from the left, so the fourth row is the translation. No
// division by w takes place.
D3DVECTOR Apply(const D3DMATRIX& m, D3DVECTOR v) {
    return {v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41, v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42,
            v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43};
}

D3DMATRIX Rotation(D3DVECTOR axis, float theta) {
    D3DRMQUATERNION q;
    D3DMATRIX m;
    D3DRMQuaternionFromRotation(&q, &axis, theta);
    D3DRMMatrixFromQuaternion(&m, &q);
    return m;
}

}  // namespace

TEST(D3DRM, QuaternionRotationsTurnInTheGamesSense) {
    struct Case {
        D3DVECTOR axis;
        D3DVECTOR in;
        D3DVECTOR (*expected)(float s, float c);
    };
    const Case cases[] = {
        // Turning left about up: forward swings toward -x.
        {{0, 1, 0},
         {0, 0, 1},
         [](float s, float c) {
             return D3DVECTOR{-s, 0, c};
         }},
        // Tilting up about right: forward swings toward +y.
        {{1, 0, 0},
         {0, 0, 1},
         [](float s, float c) {
             return D3DVECTOR{0, s, c};
         }},
        // Axes are normalised inside.
        {{0, 7, 0},
         {0, 0, 1},
         [](float s, float c) {
             return D3DVECTOR{-s, 0, c};
         }},
        {{0, 0, 3},
         {1, 0, 0},
         [](float s, float c) {
             return D3DVECTOR{c, -s, 0};
         }},
    };
    // At 1.5707963 the sine is 1 and the cosine about 0, so forward (0, 0, 1) turned about up must
    // land on (-1, 0, 0). The negative angle checks the opposite sense.
    for (float theta : {0.3f, 1.5707963f, -0.8f}) {
        const float s = std::sin(theta), c = std::cos(theta);
        for (const Case& k : cases) {
            D3DVECTOR out = Apply(Rotation(k.axis, theta), k.in);
            D3DVECTOR want = k.expected(s, c);
            EXPECT_NEAR(out.x, want.x, 1e-6f);
            EXPECT_NEAR(out.y, want.y, 1e-6f);
            EXPECT_NEAR(out.z, want.z, 1e-6f);
        }
    }
}

TEST(D3DRM, ZeroAxisGivesTheIdentity) {
    D3DMATRIX m = Rotation({0, 0, 0}, 1.0f);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ((&m._11)[i], identity[i]);
    D3DRMQUATERNION q;
    D3DVECTOR axis = {0, 2, 0};
    // A quaternion stores half the angle: for pi, s is cos(pi/2) = 0 and v.y is sin(pi/2) = 1, not
    // 2, since the axis is normalised.
    D3DRMQuaternionFromRotation(&q, &axis, 3.14159265f);
    EXPECT_NEAR(q.s, 0.0f, 1e-6f);
    EXPECT_NEAR(q.v.y, 1.0f, 1e-6f);
}
