// Model frames, their tracks and keys, the camera moves and the two matrix functions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "objects/frame.h"
#include "objects/frame_math.h"

namespace {

// Walks the pChild/pSibling chain, so comparing the result with a list checks membership and order
// together, and also that the last sibling link is null.
std::vector<QFrame*> Children(const QFrame& f) {
    std::vector<QFrame*> out;
    for (QFrame* c = f.pChild; c; c = c->pSibling)
        out.push_back(c);
    return out;
}

// A track of keys with the given scales (time = index).
QAnimTrack* ScaleTrack(const std::vector<float>& scales) {
    // The count given here has to be 1 to 255, because AllocKeys refuses 0 and 256. The track is
    // on the heap: once it is added to a frame, that frame's Unload frees it.
    auto* t = new QAnimTrack;
    t->Init();
    EXPECT_EQ(t->AllocKeys(static_cast<DWORD>(scales.size())), 1);
    for (size_t i = 0; i < scales.size(); ++i) {
        float s = scales[i];
        // The one scale goes to x, y and z alike. Translation and rotation stay 0, so only the
        // scale differences of such a track can be nonzero.
        EXPECT_EQ(t->AddKey(static_cast<float>(i), s, s, s, 0, 0, 0, 0, 0, 0), 1);
    }
    return t;
}

// Compares exactly, without tolerance, so it suits only results that floats hold without rounding.
// The quarter turn below uses EXPECT_NEAR instead.
void ExpectVec(const D3DVECTOR& v, float x, float y, float z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

// Fills the sixteen elements in row order with rising values from -3.25 to 32.375. No two are
// equal and none is 0, so a swapped or skipped element shows. All are multiples of 1/8, which
// keeps sums of their products exact in float.
D3DMATRIX Sample() {
    D3DMATRIX m;
    float* p = &m._11;
    for (int i = 0; i < 16; ++i)
        p[i] = 0.5f * static_cast<float>(i) - 3.25f + static_cast<float>(i * i) * 0.125f;
    return m;
}

bool Same(const D3DMATRIX& a, const D3DMATRIX& b) {
    const float* pa = &a._11;
    const float* pb = &b._11;
    for (int i = 0; i < 16; ++i)
        if (pa[i] != pb[i]) return false;
    return true;
}

// Takes the upper 3x3 part row by row and completes it with a fourth row and column of 0, 0, 0, 1,
// giving a turn without translation.
D3DMATRIX Rows(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    return {a, b, c, 0, d, e, f, 0, g, h, i, 0, 0, 0, 0, 1};
}

}  // namespace

TEST(Frames, AddChildMovesAFrameAndRemoveChildUnlinksOnlyChildren) {
    QFrame a, b, x, y, z;
    for (QFrame* f : {&a, &b, &x, &y, &z})
        f->Init();
    a.AddChild(&x);
    a.AddChild(&y);
    b.AddChild(&z);
    // Were a frame accepted as its own child, walking the children would never end.
    a.AddChild(&a);  // itself: nothing
    EXPECT_EQ(Children(a), (std::vector<QFrame*>{&x, &y}));
    EXPECT_EQ(a.pParent, nullptr);

    b.AddChild(&x);  // moves from a to the end of b's list
    EXPECT_EQ(Children(a), (std::vector<QFrame*>{&y}));
    EXPECT_EQ(Children(b), (std::vector<QFrame*>{&z, &x}));
    EXPECT_EQ(x.pParent, &b);
    EXPECT_EQ(x.pSibling, nullptr);

    a.RemoveChild(&z);  // not a child of a
    EXPECT_EQ(Children(b), (std::vector<QFrame*>{&z, &x}));
    EXPECT_EQ(z.pParent, &b);
    b.RemoveChild(&z);  // the first child: its sibling becomes the first
    EXPECT_EQ(Children(b), (std::vector<QFrame*>{&x}));
    EXPECT_EQ(z.pParent, nullptr);
    EXPECT_EQ(z.pSibling, nullptr);
    for (QFrame* f : {&a, &b, &x, &y, &z})
        f->Init();  // the frames are on the stack: nothing to free
}

// The tree is root over top and sibling, with child under top. Indexing starts at top, so it must
// reach child but neither climb to root nor cross to sibling.
TEST(Frames, TracksAreNumberedInOrderAndIndexedOverTheSubtree) {
    QFrame top, child, sibling;
    for (QFrame* f : {&top, &child, &sibling})
        f->Init();
    QFrame root;
    root.Init();
    root.AddChild(&top);
    root.AddChild(&sibling);
    top.AddChild(&child);
    QAnimTrack* t[3];
    for (QAnimTrack*& track : t) {
        track = ScaleTrack({1});
        top.AddTrack(track, TRACK_LOOP);
    }
    child.AddTrack(ScaleTrack({1, 2}), 0);
    sibling.AddTrack(ScaleTrack({1}), 0);

    // The index is built only after all tracks are attached; the checks below expect number k for
    // the k-th track added.
    ASSERT_EQ(top.BuildTrackIndex(), 1);
    ASSERT_EQ(top.nTracks, 3u);
    for (DWORD k = 0; k < 3; ++k) {
        EXPECT_EQ(t[k]->trackNumber, k);
        EXPECT_EQ(top.ppTrackIndex[k], t[k]);
        EXPECT_EQ(top.Track(k), t[k]);
        EXPECT_EQ(t[k]->pFrame, &top);
        EXPECT_EQ(t[k]->trackFlags, TRACK_LOOP);
    }
    EXPECT_EQ(top.Track(3), nullptr);
    EXPECT_EQ(child.nTracks, 1u);              // below the frame: indexed
    EXPECT_EQ(sibling.ppTrackIndex, nullptr);  // beside it: not
    // Unloading the top frame frees its tracks and those of its child.
    top.Unload();
    EXPECT_EQ(top.pTracks, nullptr);
    EXPECT_EQ(child.pTracks, nullptr);
    EXPECT_EQ(child.ppTrackIndex, nullptr);
    // Unloading top does not reach the frame beside it, so sibling's track has to be freed
    // separately.
    sibling.Unload();
    root.Init();
}

// Each key holds the step to its successor: scales 1, 3, 4 give 3-1 = 2, 4-3 = 1, and 0 for the
// last key, which has no successor.
TEST(Frames, KeyDifferencesLeadToTheNextKeyAndTheLastIsZero) {
    struct Case {
        std::vector<float> scales;
        std::vector<float> deltas;
    };
    for (const Case& c : {Case{{1, 3, 4}, {2, 1, 0}}, Case{{1, 3}, {2, 0}}, Case{{5}, {0}}}) {
        QFrame f;
        f.Init();
        QAnimTrack* t = ScaleTrack(c.scales);
        t->pKeys[0].vTransDelta = {9, 9, 9};  // stale values are overwritten
        // AddTrack is what fills in the differences, so the keys must be complete before this
        // call. With a single key, key 0 is also the last, and its stale 9s must still become 0.
        f.AddTrack(t, 0);
        ASSERT_EQ(t->nKeys, c.scales.size());
        for (size_t i = 0; i < c.scales.size(); ++i) {
            float d = c.deltas[i];
            ExpectVec(t->pKeys[i].vScaleDelta, d, d, d);
            ExpectVec(t->pKeys[i].vTransDelta, 0, 0, 0);
        }
        EXPECT_EQ(t->pLastKey, &t->pKeys[c.scales.size() - 1]);
        f.Unload();
    }
}

TEST(Frames, ATrackHoldsNoMoreKeysThanItAllocatedAndAtMost255) {
    QAnimTrack t;
    t.Init();
    EXPECT_EQ(t.AddKey(0, 1, 1, 1, 0, 0, 0, 0, 0, 0), 0);  // no keys yet
    EXPECT_EQ(t.AllocKeys(0), 0);
    EXPECT_EQ(t.AllocKeys(256), 0);
    EXPECT_EQ(t.pKeys, nullptr);
    ASSERT_EQ(t.AllocKeys(255), 1);
    // pLastKey follows the allocated count, not the keys added: it points at the 255th key before
    // any AddKey.
    EXPECT_EQ(t.pLastKey, &t.pKeys[254]);
    ASSERT_EQ(t.AllocKeys(2), 1);  // frees the earlier keys
    EXPECT_EQ(t.AddKey(1, 1, 2, 3, 4, 5, 6, 7, 8, 9), 1);
    EXPECT_EQ(t.AddKey(2, 1, 1, 1, 0, 0, 0, 0, 0, 0), 1);
    // The third key finds both allocated places taken and is refused, leaving nKeys at 2.
    EXPECT_EQ(t.AddKey(3, 1, 1, 1, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(t.nKeys, 2);
    const QAnimKey& k = t.pKeys[0];
    EXPECT_EQ(k.keyTime, 1.0f);
    ExpectVec(k.vScale, 1, 2, 3);
    ExpectVec(k.vTrans, 4, 5, 6);
    ExpectVec(k.vRot, 7, 8, 9);
    EXPECT_EQ(k.pEvents, nullptr);
    EXPECT_EQ(k.nEvents, 0);
    t.SetName("A_NAME_LONGER_THAN_THIRTY_ONE_CHARACTERS");
    // A long name is cut to 31 characters and still ends with a terminator.
    EXPECT_STREQ(t.setName, "A_NAME_LONGER_THAN_THIRTY_ONE_C");
    t.Clear();
    EXPECT_EQ(t.pKeys, nullptr);
    EXPECT_EQ(t.nKeys, 0);
    EXPECT_STREQ(t.setName, "");
}

TEST(Frames, CameraMovesStayFlatAndTurnsAreNotNormalisedAgain) {
    QFrame cam;
    cam.Init();
    ExpectVec(cam.vDir, 0, 0, 1);
    ExpectVec(cam.vUp, 0, 1, 0);
    ExpectVec(cam.vRight, 1, 0, 0);
    cam.RotateAboutWorldY(0);
    ExpectVec(cam.vDir, 0, 0, 1);
    ExpectVec(cam.vUp, 0, 1, 0);
    ExpectVec(cam.vRight, 1, 0, 0);

    cam.vDir = {0, 1, 0};
    // A direction straight up has no horizontal part, so the camera stays where it is.
    cam.MoveForwardFlat(10);
    ExpectVec(cam.vPosition, 0, 0, 0);
    cam.vDir = {0.6f, 0.8f, 0};
    // Only the horizontal part of the direction counts, and it is not stretched back to unit
    // length: 10 * 0.6 gives 6 along x, while the 0.8 in y is dropped.
    cam.MoveForwardFlat(10);
    ExpectVec(cam.vPosition, 6, 0, 0);
    cam.MoveRightFlat(2);
    ExpectVec(cam.vPosition, 8, 0, 0);
    cam.MoveUp(-3);
    ExpectVec(cam.vPosition, 8, -3, 0);

    // Up is rebuilt from dir and right as they are, without normalising.
    cam.vDir = {0, 0, 2};
    cam.RotateAboutRight(0);
    // Up is the cross product of dir and right: (0, 0, 2) x (1, 0, 0) = (0, 2, 0), so dir's length
    // carries over.
    ExpectVec(cam.vUp, 0, 2, 0);
    // A quarter turn about the world's y axis turns +z toward -x.
    cam.vDir = {0, 0, 2};
    cam.vUp = {0, 1, 0};
    cam.RotateAboutWorldY(static_cast<float>(M_PI / 2));
    // The float sine and cosine of a quarter turn are not exactly 1 and 0, hence the tolerance.
    EXPECT_NEAR(cam.vDir.x, -2, 1e-5);
    EXPECT_NEAR(cam.vDir.z, 0, 1e-5);
    EXPECT_NEAR(cam.vRight.x, 0, 1e-5);
    EXPECT_NEAR(cam.vRight.z, 2, 1e-5);  // length 2, as dir's
    D3DVECTOR d, u, r;
    cam.GetBasis(&d, &u, &r);
    EXPECT_EQ(d.x, cam.vDir.x);
    EXPECT_EQ(u.y, cam.vUp.y);
    EXPECT_EQ(r.z, cam.vRight.z);
}

TEST(FrameMath, MatRotateEulerTurnsYThenXThenZAndSkipsZeroAngles) {
    const D3DMATRIX m = Sample();
    D3DMATRIX r = m;
    D3DVECTOR zero = {0, 0, 0};
    MatRotateEuler(&r, &zero);
    EXPECT_TRUE(Same(r, m));

    // Only z: rows 0 and 1 change, and only in their first three elements.
    r = m;
    D3DVECTOR onlyZ = {0, 0, 0.5f};
    MatRotateEuler(&r, &onlyZ);
    EXPECT_NE(r._11, m._11);
    EXPECT_NE(r._21, m._21);
    EXPECT_EQ(r._14, m._14);
    EXPECT_EQ(r._24, m._24);
    EXPECT_EQ(r._31, m._31);
    EXPECT_EQ(r._33, m._33);
    EXPECT_EQ(r._41, m._41);

    // All three: Rz . Rx . Ry . m, with the rows of the three turns as given.
    const float ax = 0.3f, ay = -1.1f, az = 2.0f;
    D3DMATRIX ry = Rows(std::cos(ay), 0, -std::sin(ay), 0, 1, 0, std::sin(ay), 0, std::cos(ay));
    D3DMATRIX rx = Rows(1, 0, 0, 0, std::cos(ax), std::sin(ax), 0, -std::sin(ax), std::cos(ax));
    D3DMATRIX rz = Rows(std::cos(az), std::sin(az), 0, -std::sin(az), std::cos(az), 0, 0, 0, 1);
    D3DMATRIX expect;
    MatMultiply(&expect, &ry, &m);
    // The result is also the second argument here, which relies on MatMultiply allowing that; the
    // last test checks it.
    MatMultiply(&expect, &rx, &expect);
    MatMultiply(&expect, &rz, &expect);
    r = m;
    D3DVECTOR all = {ax, ay, az};
    MatRotateEuler(&r, &all);
    const float* pr = &r._11;
    const float* pe = &expect._11;
    // These are the upper 3x3 elements. They are compared exactly, so MatRotateEuler has to round
    // as the three products do; even reordering its sums could fail here.
    for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10})
        EXPECT_EQ(pr[i], pe[i]) << i;
    // The fourth column and row are compared with m, not with expect: the full products also mix
    // the fourth column, whose elements are nonzero in Sample, while MatRotateEuler leaves it
    // alone.
    for (int i : {3, 7, 11, 12, 13, 14, 15})
        EXPECT_EQ(pr[i], (&m._11)[i]) << i;
}

// Writing elements straight into a result that is also an input would spoil values still needed
// for later ones. The product into a separate matrix is the reference for each way of sharing.
TEST(FrameMath, MatMultiplyGivesTheSameProductWhenTheResultIsAnArgument) {
    const D3DMATRIX a = Sample();
    D3DMATRIX b = Sample();
    (&b._11)[5] = 7.5f;
    (&b._11)[12] = -2.0f;
    D3DMATRIX apart;
    MatMultiply(&apart, &a, &b);
    EXPECT_EQ(apart._12, a._11 * b._12 + a._12 * b._22 + a._13 * b._32 + a._14 * b._42);
    D3DMATRIX left = a;
    // The return value is the result pointer itself.
    EXPECT_EQ(MatMultiply(&left, &left, &b), &left);
    EXPECT_TRUE(Same(left, apart));
    D3DMATRIX right = b;
    MatMultiply(&right, &a, &right);
    EXPECT_TRUE(Same(right, apart));
    D3DMATRIX both = a;
    D3DMATRIX square;
    MatMultiply(&square, &a, &a);
    // Here all three arguments are one matrix, so both inputs are overwritten at once.
    MatMultiply(&both, &both, &both);
    EXPECT_TRUE(Same(both, square));
}
