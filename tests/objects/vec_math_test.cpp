/*
 * Checks the vector, matrix, random and grid helpers against small cases worked out by hand. Most
 * comparisons are exact, since the inputs give results a float holds exactly; normalizing and
 * rotating get a small tolerance. Many helpers return their output pointer, which lets a call
 * stand inside the check.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/vec_math.h"

namespace {

// With the default tolerance of 0, EXPECT_NEAR passes on equal values only.
void ExpectVec(const D3DVECTOR& v, float x, float y, float z, float tol = 0.0f) {
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

}  // namespace

TEST(VecMath, BasicOperations) {
    D3DVECTOR a, b, out;
    VecSet(&a, 1, 2, 3);
    VecSet(&b, 4, -5, 6);
    ExpectVec(*VecAdd(&out, &a, &b), 5, -3, 9);
    ExpectVec(*VecSub(&out, &a, &b), -3, 7, -3);
    ExpectVec(*VecDivScalar(&out, &b, 2), 2, -2.5f, 3);
    EXPECT_EQ(VecDot(&a, &b), 4 - 10 + 18);
    EXPECT_EQ(VecLengthSq(&a), 14);
    D3DVECTOR far = {4, 6, 15};
    EXPECT_EQ(VecDistance(&a, &far), 13);  // (-3, -4, -12)
    EXPECT_EQ(VecDistance(&far, &a), 13);
    D3DVECTOR keep = {7, 8, 9};
    EXPECT_EQ(VecConstruct(&keep), &keep);
    ExpectVec(keep, 7, 8, 9);

    D3DVECTOR x = {1, 0, 0}, y = {0, 1, 0};
    ExpectVec(*VecCross(&out, &x, &y), 0, 0, 1);
    // If x.x were stored before z is worked out, it would already be 0 and z would come out 0
    // instead of 1.
    ExpectVec(*VecCross(&x, &x, &y), 0, 0, 1);  // the result may be an argument
}

TEST(VecMath, NormalizeLeavesTheZeroVectorAlone) {
    D3DVECTOR zero = {0, 0, 0}, v = {3, 0, 4};
    EXPECT_EQ(VecNormalize(&zero), 0);
    ExpectVec(zero, 0, 0, 0);
    EXPECT_EQ(VecNormalize(&v), 1);
    // The length is 5, so the parts become 3/5 and 4/5, which a float can only round.
    ExpectVec(v, 0.6f, 0, 0.8f, 1e-7f);
}

TEST(VecMath, RayPlaneHit) {
    D3DVECTOR p = {0, 2, 0}, n = {0, 1, 0}, o = {1, 10, 1}, d = {1, -2, 0}, out;
    // The plane is y = 2. From y = 10 the ray falls 2 per step, so it hits after 4 steps, at (1 +
    // 4, 10 - 8, 1).
    ExpectVec(*RayPlaneHit(&out, &p, &n, &o, &d), 5, 2, 1);
}

TEST(VecMath, LookAtBuildsTheViewMatrix) {
    // dir has length 5, so the identity comes out only if it is normalized.
    D3DVECTOR pos = {0, 0, 0}, dir = {0, 0, 5}, up = {0, 1, 0};
    D3DMATRIX m;
    EXPECT_EQ(MatLookAt(&m, &pos, &dir, &up), &m);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ((&m._11)[i], identity[i]) << i;

    pos = {1, 2, 3};
    // dir is a direction and not a target point: moving pos leaves the axes alone, and the fourth
    // row takes the negated position.
    MatLookAt(&m, &pos, &dir, &up);
    EXPECT_EQ(m._41, -1);
    EXPECT_EQ(m._42, -2);
    EXPECT_EQ(m._43, -3);
    EXPECT_EQ(m._44, 1);

    // Looking along +x: right is -z, forward +x; a point ahead of the camera gets view z > 0.
    D3DVECTOR along = {2, 0, 0};
    pos = {0, 0, 0};
    MatLookAt(&m, &pos, &along, &up);
    EXPECT_EQ(m._11, 0);
    EXPECT_EQ(m._31, -1);
    EXPECT_EQ(m._13, 1);
}

TEST(VecMath, RandSignedCoversMinusOneToOne) {
    // Find seeds whose first draw is 0 and 32767, the ends of the generator's range.
    auto seedFor = [](int wanted) {
        // The search has no bound and ends only at a match, so wanted must be a value some seed
        // draws first.
        for (unsigned seed = 0;; ++seed) {
            host::srand(seed);
            if (host::rand() == wanted) return seed;
        }
    };
    host::srand(seedFor(0));
    EXPECT_EQ(RandSigned(), -1.0f);
    host::srand(seedFor(32767));
    EXPECT_EQ(RandSigned(), 1.0f);
    host::srand(12345);
    for (int i = 0; i < 1000; ++i) {
        float r = RandSigned();
        EXPECT_GE(r, -1.0f);
        EXPECT_LE(r, 1.0f);
    }
}

TEST(VecMath, GridLineWalksTheCells) {
    struct Case {
        LONG x0, y0, x1, y1;
        std::vector<GridCell> cells;
    };
    // Straight lines are listed in ascending order whichever end is given first, sloped ones from
    // their start. The short axis moves only after a whole cell of progress: from 0,0 to 1,3 it is
    // two thirds across at y = 2 and still at x = 0.
    const Case cases[] = {
        {5, 5, 5, 5, {{5, 5}}},
        {2, 7, 2, 4, {{2, 4}, {2, 5}, {2, 6}, {2, 7}}},
        {6, 1, 3, 1, {{3, 1}, {4, 1}, {5, 1}, {6, 1}}},
        {0, 0, 1, 3, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
        {0, 0, 1, 1, {{0, 0}, {1, 1}}},
        {4, 2, 0, 0, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        GridCell cells[16];
        LONG count = -1;
        EXPECT_EQ(GridLine(c.x0, c.y0, c.x1, c.y1, cells, &count), 1);
        // Stops the test on a wrong count, so the loop does not read cells that were never
        // written.
        ASSERT_EQ(count, static_cast<LONG>(c.cells.size()))
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ(cells[i].x, c.cells[i].x) << i;
            EXPECT_EQ(cells[i].y, c.cells[i].y) << i;
        }
    }
}

TEST(VecMath, RotateAxisTurnsLeftForAPositiveAngleAboutUp) {
    const float h = 1.5707963f;
    D3DVECTOR v = {0, 0, 1}, up = {0, 5, 0}, right = {2, 0, 0};
    // The axis has length 5 and the result length 1, so the axis length must not scale the turn.
    VecRotateAxis(&v, &up, h);
    ExpectVec(v, -1, 0, 0, 1e-6f);
    v = {0, 0, 1};
    VecRotateAxis(&v, &right, h);
    ExpectVec(v, 0, 1, 0, 1e-6f);
}
