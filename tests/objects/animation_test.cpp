// The animation of game objects: keys stepped by the clock, their events, the ends of tracks,
// the variants of an action, the interpolated pose and the node matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "host/testkit/testkit.h"
#include "objects/frame.h"
#include "shell/frame.h"
#include "tests/objects/game_obj_world.h"
#include "units/unit.h"
#include "units/weapon.h"

using host::testkit::Harness;
using V = std::vector<std::string>;

namespace {

// A game object of its own that counts the ends of its animations.
struct Counting : QGameObj {
    void OnAnimationEnd() override {
        ++ends;
        QGameObj::OnAnimationEnd();
    }
    int ends = 0;
};

struct Animation : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        walker = GameObjWorld::Def<QUnitType>(kWalkerId);
        ASSERT_NE(walker, nullptr);
        walker->actionAnims[kActionWalk] = kSetWalk;
        walker->actionAnims[kActionDie] = kSetDie;
        ASSERT_NE(w.Unit(kWalkerId, 5, 5), nullptr);  // loads the chrome effect
        ASSERT_EQ(obj.Init(walker), 1);
        obj.poolIndex = 7;
    }
    // The index of the body's current key in its track.
    long Key(const QGameObj& o, int node = 0) const { return o.nodes[node].key - o.nodes[node].track->pKeys; }
    std::string Events(const char* keys) const { return std::string("HandleAnimEvents(7, ") + keys + ")"; }

    Harness h;
    GameObjWorld w;
    QUnitType* walker = nullptr;
    Counting obj;
};

}  // namespace

TEST_F(Animation, ASmallStepAdvancesWhenTheFractionReachesOneAndDropsTheRest) {
    obj.SetAnimation(kActionWalk, 1);
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_EQ(obj.nodes[0].StepAnimation(0.3f), 0);
        EXPECT_EQ(Key(obj), 0) << frame;
    }
    EXPECT_EQ(obj.nodes[0].StepAnimation(0.3f), 0);  // 1.2: one key, the 0.2 is lost
    EXPECT_EQ(Key(obj), 1);
    EXPECT_EQ(obj.nodes[0].keyFrac, 0.0f);
    // The pose is the key's, without interpolation: x 1, 10 degrees, scale 1.5.
    EXPECT_EQ(obj.nodes[0].vTrans.x, 1.0f);
    EXPECT_EQ(obj.nodes[0].vRot.y, 10.0f * 0.017453292f);
    EXPECT_EQ(obj.nodes[0].vScale.y, 1.5f);
}

TEST_F(Animation, ABigStepRunsTheEventsOfEveryKeyButTheLast) {
    obj.SetAnimation(kActionWalk, 1);
    host::ClearTrace();
    obj.vPos = {3, 4, 5};
    EXPECT_EQ(obj.nodes[0].StepAnimation(2.5f), 0);
    EXPECT_EQ(Key(obj), 2);
    // Key 1: the step sound. Key 2: code 3 does nothing, then the sound.
    const std::string voice = "SOUND3D_StartVoice((nil), 3, 4, 5)";
    EXPECT_EQ(TraceOf({"HandleAnimEvents", "SOUND3D"}), (V{Events("1"), voice, Events("2"), voice}));
    host::ClearTrace();
    // Key 3: an unknown code; key 4 is the last: no events, the track wraps and ends once.
    EXPECT_EQ(obj.nodes[0].StepAnimation(2.0f), 0);
    EXPECT_EQ(Key(obj), 0);
    EXPECT_EQ(TraceOf({"HandleAnimEvents", "SOUND3D"}), V{Events("3")});
    EXPECT_EQ(obj.ends, 1);
    EXPECT_EQ(obj.bAnimDone, 1u);
    // A child node ends nothing and runs no events.
    host::ClearTrace();
    EXPECT_EQ(obj.nodes[1].StepAnimation(4.0f), 0);
    EXPECT_EQ(obj.ends, 1);
    EXPECT_TRUE(TraceOf({"HandleAnimEvents"}).empty());
}

TEST_F(Animation, ALoopingTrackEndsOnEveryWrapAndAStoppedOneOnce) {
    obj.SetAnimation(kActionWalk, 1);
    for (int step = 0; step < 10; ++step)
        obj.nodes[0].StepAnimation(1.0f);
    EXPECT_EQ(obj.ends, 2);  // keys 1, 2, 3, wrap; 1, 2, 3, wrap; 1, 2
    EXPECT_EQ(Key(obj), 2);

    // Loop 0 makes the shared track stop, for every object of the definition.
    QUnit* other = w.Unit(kWalkerId, 9, 9);
    QAnimTrack* shared = obj.nodes[0].frame->Track(kSetDie);
    ASSERT_TRUE(shared->trackFlags & TRACK_LOOP);
    obj.SetAnimation(kActionDie, 0);
    EXPECT_FALSE(shared->trackFlags & TRACK_LOOP);
    other->SetAnimation(kActionDie, 1);
    EXPECT_FALSE(other->nodes[0].track->trackFlags & TRACK_LOOP);
    EXPECT_EQ(obj.bAnimDone, 0u);
    obj.ends = 0;
    obj.animTime = 2.0f;
    EXPECT_EQ(obj.nodes[0].StepAnimation(1.0f), 0);
    EXPECT_EQ(obj.nodes[0].StepAnimation(1.5f), 1);  // the last key: the end, at rest
    EXPECT_EQ(obj.ends, 1);
    EXPECT_EQ(obj.animTime, 0.0f);
    EXPECT_EQ(obj.nodes[0].vTrans.x, 2.0f);
    for (int step = 0; step < 3; ++step)
        EXPECT_EQ(obj.nodes[0].StepAnimation(5.0f), 1);
    EXPECT_EQ(obj.ends, 1);
}

TEST_F(Animation, AVariantPlaysWhileTheBaseSetStaysTheCurrentOne) {
    walker->variantCounts[kActionWalk] = 2;
    walker->variantSets[kActionWalk][0] = kSetDie;
    walker->variantSets[kActionWalk][1] = kSetBase;
    struct Case {
        DWORD oFlags;
        unsigned seed;
    } cases[] = {{0, 1}, {OF_VARIANTS, 1}, {OF_VARIANTS, 2}, {OF_VARIANTS, 3}, {OF_VARIANTS, 4}};
    std::set<BYTE> seen;
    for (const Case& c : cases) {
        obj.oFlags = c.oFlags;
        host::srand(c.seed);
        BYTE played = kSetWalk;
        if (c.oFlags) played = walker->variantSets[kActionWalk][(host::rand() & 0xFFFF) % 2];
        seen.insert(played);
        host::srand(c.seed);
        obj.SetAnimation(kActionWalk, 1);
        EXPECT_EQ(obj.iAction, kActionWalk);
        EXPECT_EQ(obj.iCurrentAnim, kSetWalk);
        EXPECT_EQ(obj.nodes[0].track, obj.nodes[0].frame->Track(played));
        EXPECT_EQ(obj.nodes[1].track, obj.nodes[1].frame->Track(played));
    }
    EXPECT_EQ(seen.size(), 3u);  // the seeds choose both variants
}

TEST_F(Animation, AnActionWithoutTracksLeavesTheNodesWhereTheyAre) {
    obj.SetAnimation(kActionWalk, 1);
    obj.nodes[0].StepAnimation(2.0f);
    walker->actionAnims[3] = 9;  // a set the model does not have
    obj.SetAnimation(3, 1);
    EXPECT_EQ(obj.nodes[0].track, nullptr);
    EXPECT_EQ(obj.nodes[0].StepAnimation(1.0f), 1);
    g_frameTime = 1.0f;
    obj.Update();
    obj.UpdatePose();
    EXPECT_EQ(obj.nodes[0].vTrans.x, 2.0f);
}

TEST_F(Animation, ThePoseInterpolatesBetweenTheKeysInRadians) {
    obj.SetAnimation(kActionWalk, 1);
    obj.nodes[0].StepAnimation(1.0f);
    obj.nodes[0].keyFrac = 0.25f;
    obj.UpdatePose();
    const QGameObjNode& n = obj.nodes[0];
    EXPECT_EQ(n.vTrans.x, 1.0f + 0.25f * 1.0f);
    EXPECT_EQ(n.vScale.z, 1.5f + 0.25f * 0.5f);
    EXPECT_EQ(n.vRot.y, (10.0f + 0.25f * 10.0f) * 0.017453292f);
    EXPECT_EQ(n.vRot.x, 0.0f);
}

namespace {

void ExpectMatrix(const D3DMATRIX& m, const std::vector<float>& rows) {
    const float* v = &m._11;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(v[i], rows[i], 1e-5f) << "element " << i;
}

}  // namespace

TEST_F(Animation, TheNodeMatricesOfATwoNodeModelAndItsDockedObject) {
    // The body (pivot (0, 1, 0)): scale 2, a quarter turn about z, moved 10 along x. The arm
    // (pivot (1, 0, 0)) under it: a quarter turn about x, moved 3 along y.
    QGameObjNode& body = obj.nodes[0];
    QGameObjNode& arm = obj.nodes[1];
    body.vScale = {2, 2, 2};
    body.vRot = {0, 0, 90.0f * kDegToRad};
    body.vTrans = {10, 0, 0};
    arm.vScale = {1, 1, 1};
    arm.vRot = {90.0f * kDegToRad, 0, 0};
    arm.vTrans = {0, 3, 0};
    QWeapon* gun = w.Weapon(kDockWeaponId);
    ASSERT_EQ(obj.AttachDocked(0, gun), 1);
    obj.SetPosition({100, 0, 50}, 0);
    obj.UpdateNodeMatrices();
    // Body: T(0, -1, 0) S(2) Rz(90) T(10, 0, 0). The pivot lands on the translation.
    ExpectMatrix(body.mNode, {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 12, 0, 0, 1});
    // Arm: T(-1, 0, 0) Rx(90) T(0, 3, 0) = rows (1, 0, 0), (0, 0, 1), (0, -1, 0), (-1, 3, 0),
    // then times the body.
    ExpectMatrix(arm.mNode, {0, 2, 0, 0, 0, 0, 2, 0, 2, 0, 0, 0, 6, -2, 0, 1});
    // The gun on DOCK1 (at (0, 2, 0), facing +z, up +y): basis I, T(0, 2, 0), the body, then
    // the walker's world matrix (at (100, 0, 50)).
    ExpectMatrix(gun->mWorld, {0, 2, 0, 0, -2, 0, 0, 0, 0, 0, 2, 0, 108, 0, 50, 1});
}

TEST_F(Animation, TheChainPlacesWhatTheMountedObjectCarries) {
    QUnit* rider = w.Unit(kWalkerId, 20, 20);
    QWeapon* gun = w.Weapon(kDockWeaponId);
    ASSERT_EQ(rider->AttachDocked(0, gun), 1);
    obj.Mount(rider);
    rider->SetPosition({30, 0, 40}, 0);
    gun->mWorld = {};
    obj.UpdateChainMatrices();
    // The rider's body rests on base key 0 (scale 1): DOCK1's point (0, 2, 0) less the pivot.
    EXPECT_EQ(gun->mWorld._41, 30.0f);
    EXPECT_EQ(gun->mWorld._42, 1.0f);
    EXPECT_EQ(gun->mWorld._43, 40.0f);
    EXPECT_EQ(gun->mWorld._11, 1.0f);
}
