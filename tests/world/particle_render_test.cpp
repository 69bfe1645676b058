// Drawing the bursts, checked on the device's call recorder: the light state, the textures kind
// by kind, the order, each quad's fan and world matrix, the colours and the scaled copies.
#include <cmath>

#include "tests/world/particle_render.h"

using host::D3DCall;
using host::D3DRecorder;

// Seven bursts need five textures: kinds 3 and 10 share frame 1, the two bursts of kind 12 share
// frame 2, and the three of kind 38 account for frames 21 to 23. A texture already held in
// g_curTexture0 is not set again, so what was bound last decides whether the first call appears.
TEST(ParticleDraw, TheMaterialIsOffAndEachKindSetsItsTextureOnceAtItsFirstBurst) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    QParticleSystem* first12 = ParticleWorld::Start(12, {0, 0, 20});
    ParticleWorld::Start(38, {0, 0, 20});
    ParticleWorld::Start(12, {0, 0, 20});
    ParticleWorld::Start(3, {0, 0, 20});
    ParticleWorld::Start(10, {0, 0, 20});  // frame 1, as kind 3
    ParticleWorld::Start(38, {0, 0, 20});
    ParticleWorld::Start(38, {0, 0, 20});
    ShowAll();
    first12->psFlags &= ~PS_VISIBLE;  // its texture is set all the same
    D3DRecorder rec;
    w.RenderAll();
    // One write for the whole pass, not one per burst.
    EXPECT_EQ(rec.Values(D3DCall::SetLightState, D3DLIGHTSTATE_MATERIAL), std::vector<DWORD>{0});
    const std::vector<const void*> want = {FrameTexture(1), FrameTexture(2), FrameTexture(21), FrameTexture(22),
                                           FrameTexture(23)};
    EXPECT_EQ(Textures(rec), want);
    // Null pointers on both sides would compare equal above, so the handles are checked as well.
    for (const void* t : want)
        EXPECT_NE(t, nullptr);
    EXPECT_EQ(g_curTexture0, FrameTexture(23));
    // Drawn again, kind 3 finds frame 23's texture bound and sets its own; kind 38 sets its three.
    D3DRecorder again;
    w.RenderAll();
    EXPECT_EQ(Textures(again).size(), 5u);
    // Changes the tracking variable without a device call, and the renderer goes by it. With
    // first12 removed below, the other burst of kind 12 becomes the first of its list and still
    // sets frame 2.
    g_curTexture0 = DAFrameTexture(g_daParticles, 1);
    D3DRecorder bound;
    ParticleRemove(first12);
    w.RenderAll();
    EXPECT_EQ(Textures(bound).front(), FrameTexture(2));  // frame 1 was bound already
}

// Started as a, b, c but drawn as b, a, c, because kind 2 comes before kind 12. The different ages
// give each burst its own travel, so a fan matched to the wrong burst would show in its position.
TEST(ParticleDraw, KindsInAscendingOrderBurstsInStartingOrderOneFanPerQuad) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    QParticleSystem* a = ParticleWorld::Start(12, {0, 0, 20});
    QParticleSystem* b = ParticleWorld::Start(2, {1, 0, 20});
    QParticleSystem* c = ParticleWorld::Start(12, {2, 0, 20});
    ShowAll();
    a->age = 0.5f;
    b->age = 0.25f;
    c->age = 1.5f;
    // A direction of length 1 off the axes, so the billboard rows checked below are not simply the
    // world's axes.
    ParticleWorld::LookFrom({0, 0, 0}, {0.6f, 0, 0.8f});
    D3DRecorder rec;
    w.RenderAll();
    const std::vector<Fan> fans = FansOf(rec);
    ASSERT_EQ(fans.size(), static_cast<size_t>(b->count + a->count + c->count));
    std::vector<std::pair<const QParticleSystem*, DWORD>> order;
    for (const QParticleSystem* p : {b, a, c})
        for (DWORD i = 0; i < p->count; ++i)
            order.push_back({p, i});
    const D3DMATRIX& bb = g_billboardMatrix;
    for (size_t n = 0; n < fans.size(); ++n) {
        SCOPED_TRACE(n);
        const auto& [p, i] = order[n];
        const host::D3DDrawRecord& d = *fans[n].draw;
        EXPECT_EQ(d.type, D3DPT_TRIANGLEFAN);
        EXPECT_EQ(d.fvf, 0x1E2u);
        EXPECT_EQ(d.vertexCount, 4u);
        EXPECT_EQ(d.indexCount, 0u);
        EXPECT_EQ(d.flags, static_cast<DWORD>(D3DDP_DONOTUPDATEEXTENTS));
        const D3DMATRIX& m = fans[n].world;
        ExpectRows(m, {bb._11, bb._12, bb._13}, {bb._21, bb._22, bb._23}, {bb._31, bb._32, bb._33});
        // Positions are worked out from the start point and the age at each draw, not carried on
        // from the last one: at age 0.25 a quad has gone a quarter of its speed. The exact
        // comparison relies on speed x age being taken first.
        const float travel = p->speedRef[i] * p->age;
        EXPECT_EQ(m._41, p->start[i].x + p->dirRef[i].x * travel);
        EXPECT_EQ(m._42, p->start[i].y + p->dirRef[i].y * travel);
        EXPECT_EQ(m._43, p->start[i].z + p->dirRef[i].z * travel);
        EXPECT_EQ(m._44, 1.0f);
        EXPECT_EQ(m._14 + m._24 + m._34, 0.0f);
    }
    EXPECT_NE(fans[3].world._41, fans[4].world._41);  // kind 12's quads fly apart
}

// Bursts of one kind share a frame's vertices, so a colour must be written just before its own
// burst's draws. Written for both in advance, all 20 fans would come out in the colour of old, the
// last in the list.
TEST(ParticleDraw, EachBurstWritesItsColourIntoTheSharedFrameBeforeItsDraws) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    QParticleSystem* young = ParticleWorld::Start(12, {0, 0, 20});
    QParticleSystem* old = ParticleWorld::Start(12, {0, 0, 20});
    ShowAll();
    old->age = 1.0f;  // t = 0.5: (155, 155, 0)
    D3DRecorder rec;
    w.RenderAll();
    const std::vector<Fan> fans = FansOf(rec);
    ASSERT_EQ(fans.size(), 20u);
    for (size_t n = 0; n < fans.size(); ++n)
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(VertexOf(fans[n], v).color, n < 10 ? 0xFFFF00FFu : 0xFF9B9B00u) << n;
    EXPECT_EQ(young->daFrame, old->daFrame);
    EXPECT_EQ(old->daFrame->vertices[2].color, 0xFF9B9B00u);
}

// The spawn alpha 0x12 has to be replaced. Four fans come from three bursts, as kind 45 draws two
// quads; kind 31, the lowest kind here, gives fans[0].
TEST(ParticleDraw, TheSpawnColoursGetAlpha255) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    for (DWORD kind : {31u, 32u, 45u})
        ParticleWorld::Start(kind, {0, 0, 10}, 1.0f, 0, 0x12C08040);
    ShowAll();
    D3DRecorder rec;
    w.RenderAll();
    const std::vector<Fan> fans = FansOf(rec);
    ASSERT_EQ(fans.size(), 4u);
    for (const Fan& f : fans)
        EXPECT_EQ(VertexOf(f, 0).color >> 24, 0xFFu);
    EXPECT_EQ(VertexOf(fans[0], 0).color, 0xFFC08040u);  // kind 31 at t = 0: (255 - 0) / 255
}

// Kind 7 lives 0.25 s, so age 0.125 is t = 0.5 and size 0.5. Its 20 quads come first, then kind
// 12's ten, which makes fans[20] the first unscaled one.
TEST(ParticleDraw, ScaledKindsDrawACopyWithOnlyXAndYResized) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    QParticleSystem* shrinking = ParticleWorld::Start(7, {0, 0, 20});  // 1 - t
    QParticleSystem* plain = ParticleWorld::Start(12, {0, 0, 20});
    ShowAll();
    shrinking->age = 0.125f;  // t = 0.5
    const QDAFrame& frame = *shrinking->daFrame;
    // Taken before the draw, so that the frame can be checked for change afterwards. Scaling in
    // place would shrink the shared quad again at each draw: 0.5, then 0.25.
    const D3DLVERTEX own[4] = {frame.vertices[0], frame.vertices[1], frame.vertices[2], frame.vertices[3]};
    D3DRecorder rec;
    w.RenderAll();
    const std::vector<Fan> fans = FansOf(rec);
    ASSERT_EQ(fans.size(), 30u);
    for (int v = 0; v < 4; ++v) {
        SCOPED_TRACE(v);
        const D3DLVERTEX s = VertexOf(fans[0], v);
        EXPECT_EQ(s.x, own[v].x * 0.5f);
        EXPECT_EQ(s.y, own[v].y * 0.5f);
        EXPECT_EQ(s.z, own[v].z);
        EXPECT_EQ(s.tu, own[v].tu);
        EXPECT_EQ(s.tv, own[v].tv);
        const D3DLVERTEX p = VertexOf(fans[20], v);  // kind 12 after it: the frame's own size
        EXPECT_EQ(p.x, own[v].x);
        EXPECT_EQ(p.y, own[v].y);
        EXPECT_EQ(frame.vertices[v].x, own[v].x);
        EXPECT_EQ(frame.vertices[v].y, own[v].y);
    }
    // With x at 0, the scaled and unscaled checks would both pass and prove nothing.
    EXPECT_NE(own[0].x, 0.0f);
    EXPECT_EQ(plain->daFrame, &g_daParticles->frames[2]);
}

// Drawing moves the spin on by rate x frame time: 360 x 0.125 = 45 and 90 x 0.125 = 11.25,
// negative without PS_SPIN_FORWARD. The matrix already has the new angle in the frame that adds
// it.
TEST(ParticleDraw, TheSpinRunsWithItsSignOnlyWhileTheBurstIsDrawn) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    struct Case {
        DWORD kind;
        bool forward;
        float degrees;  // after one draw of 0.125 s
    } cases[] = {{3, true, 45}, {3, false, -45}, {38, true, 11.25f}, {39, false, -11.25f}, {4, false, -45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.forward ? " forward" : " backward"));
        QParticleSystem* p = ParticleWorld::Start(c.kind, {0, 0, 20});
        ShowAll();
        p->psFlags = (p->psFlags & ~PS_SPIN_FORWARD) | (c.forward ? PS_SPIN_FORWARD : 0);
        g_frameTime = 0.125f;
        D3DRecorder rec;
        w.RenderAll();
        EXPECT_EQ(p->spin, c.degrees);
        const float a = c.degrees * 3.1415927f * 0.0055555557f;
        const std::vector<Fan> fans = FansOf(rec);
        ASSERT_FALSE(fans.empty());
        // The camera's R (1, 0, 0) and U (0, 1, 0): R cos a + U sin a, U cos a - R sin a.
        ExpectNearRows(fans[0].world, {std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1});
        p->psFlags &= ~PS_VISIBLE;
        w.RenderAll();
        EXPECT_EQ(p->spin, c.degrees);  // not drawn: the spin stays
        ParticleRemove(p);
    }
}

// Drawing turns axisA about axisB, by 90 degrees in the first step of 1 s, and stores the result.
// The world rows then come from A', the part of axisA square to axisB.
TEST(ParticleDraw, ATumblingQuadTurnsAxisAAboutAxisBAndBuildsItsRows) {
    ParticleWorld w;
    ASSERT_TRUE(w.ok);
    ParticleSpawn s;
    s.kind = 31;
    s.position = {0, 0, 20};
    s.axisA = {1, 0, 0};
    s.axisB = {0, 1, 0};
    QParticleSystem* p = g_procMan.CreateParticleSystem(&s);
    ASSERT_NE(p, nullptr);
    ShowAll();
    g_frameTime = 1.0f;  // a quarter turn: x toward z
    D3DRecorder rec;
    w.RenderAll();
    EXPECT_NEAR(p->axisA.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p->axisA.z, 1.0f, 1e-6f);
    std::vector<Fan> fans = FansOf(rec);
    ASSERT_EQ(fans.size(), 1u);
    ExpectNearRows(fans[0].world, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0});  // A' x B, A', B
    // Without a turn, A' is the part of axisA square to axisB, normalised.
    p->axisA = {2, 0.5f, 0};
    g_frameTime = 0;
    D3DRecorder still;
    w.RenderAll();
    fans = FansOf(still);
    // (2, 0.5, 0) less its 0.5 along axisB leaves (2, 0, 0), normalised to (1, 0, 0). The stored
    // axisA keeps its length of 2, as the squaring is not written back.
    ExpectNearRows(fans[0].world, {0, 0, 1}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(p->axisA.x, 2.0f);
    // Kinds 33 to 36 tumble about the random axes that Emit made; the quads do not face the camera.
    QParticleSystem* q = ParticleWorld::Start(34, {0, 0, 20});
    ShowAll();
    p->psFlags &= ~PS_VISIBLE;
    g_frameTime = 0.5f;
    const D3DVECTOR b = q->axisB;
    D3DRecorder tumbling;
    w.RenderAll();
    fans = FansOf(tumbling);
    ASSERT_EQ(fans.size(), 1u);
    // axisA is read after the draw, when it already holds this frame's turn. Taking out the part
    // along b in this way needs a b of length 1.
    const float along = q->axisA.x * b.x + q->axisA.y * b.y + q->axisA.z * b.z;
    D3DVECTOR a = {q->axisA.x - along * b.x, q->axisA.y - along * b.y, q->axisA.z - along * b.z};
    VecNormalize(&a);
    D3DVECTOR r;
    VecCross(&r, &a, &b);
    ExpectNearRows(fans[0].world, r, a, b);
    EXPECT_GT(std::fabs(b.x) + std::fabs(b.z), 0.0f);
}
