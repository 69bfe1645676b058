// The viewport's TransformVertices and the device's sphere test against hand-computed values.
// The game's projection: c = cos 30 = 0.8660254, s = 0.5, Q = 0.5 / (1 - 0.5/160) = 0.5015674;
// a view-space point (x, y, z) goes to the clip-space point (c x, c y, Q z - Q/2, z/2).
#include <cstring>

#include "d3d_canvas.h"

using namespace d3dtest;

namespace {

// A record of the game's draw list: 32 bytes of vertex, then the object pointer (8 bytes here).
struct DrawRecord {
    float x, y, z;
    DWORD rest[5];
    void* object;
};
static_assert(sizeof(DrawRecord) == 40);

constexpr float kQ = 0.5015674f;

float RhwOf(const DrawRecord& r) {
    float f;
    std::memcpy(&f, &r.rest[0], 4);
    return f;
}

}  // namespace

TEST(D3DTransform, TransformVerticesOfTheDrawListInPlace) {
    Device d(8, 8);
    d.SetViewport(GameViewport(0, 0, 640, 480));
    D3DMATRIX world = Identity(), proj = GameProjection();
    world._43 = 1;  // world x view x projection: the points move one unit away first
    d.dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    d.dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    int marker = 0;
    DrawRecord recs[4] = {{0, 0, 1, {1, 2, 3, 4, 5}, &marker},
                          {1, 0, 1, {1, 2, 3, 4, 5}, &marker},
                          {0, 1, 1, {1, 2, 3, 4, 5}, &marker},
                          {0, 0, -0.75f, {1, 2, 3, 4, 5}, &marker}};
    D3DHVERTEX h[4];
    D3DTRANSFORMDATA td{};
    td.dwSize = sizeof td;
    td.lpIn = td.lpOut = recs;
    td.dwInSize = td.dwOutSize = sizeof(DrawRecord);
    td.lpHOut = h;
    DWORD offscreen = 99;
    D3DRecorder rec;
    ASSERT_EQ(d.vp->TransformVertices(4, &td, D3DTRANSFORM_CLIPPED, &offscreen), D3D_OK);
    EXPECT_EQ(rec.Count(D3DCall::TransformVertices), 1);

    // (0, 0, 2): clip (0, 0, 1.5 Q, 1): the centre, depth 1.5 Q.
    EXPECT_NEAR(recs[0].x, 320, 1e-3);
    EXPECT_NEAR(recs[0].y, 240, 1e-3);
    EXPECT_NEAR(recs[0].z, 1.5f * kQ, 1e-6);
    EXPECT_FLOAT_EQ(RhwOf(recs[0]), 1.0f);
    EXPECT_EQ(h[0].dwFlags, 0u);
    EXPECT_NEAR(h[0].hz, 1.5f * kQ, 1e-6);
    // (1, 0, 2): x = c, screen (c + 1) / 2 x 640 = 597.128.
    EXPECT_NEAR(recs[1].x, 597.128f, 1e-2);
    EXPECT_NEAR(h[1].hx, 0.8660254f, 1e-6);
    // (0, 1, 2): y = c beyond the top at clip y 0.75: screen (0.75 - c) / 1.5 x 480 = -37.13.
    EXPECT_EQ(h[2].dwFlags, D3DCLIP_TOP);
    EXPECT_NEAR(recs[2].y, -37.128f, 1e-2);
    EXPECT_NEAR(h[2].hy, 0.8660254f, 1e-6);
    // (0, 0, 0.25): before the near plane.
    EXPECT_EQ(h[3].dwFlags, D3DCLIP_FRONT);
    EXPECT_NEAR(h[3].hz, -0.25f * kQ, 1e-6);
    EXPECT_EQ(td.dwClipUnion, D3DCLIP_TOP | D3DCLIP_FRONT);
    EXPECT_EQ(td.dwClipIntersection, 0u);
    EXPECT_EQ(offscreen, 0u);
    EXPECT_EQ(td.drExtent.x1, 320);
    EXPECT_EQ(td.drExtent.y1, -38);
    EXPECT_EQ(td.drExtent.x2, 598);
    EXPECT_EQ(td.drExtent.y2, 240);
    // Only the first 16 bytes of each record change.
    for (const DrawRecord& r : recs) {
        EXPECT_EQ(r.rest[1], 2u);
        EXPECT_EQ(r.rest[4], 5u);
        EXPECT_EQ(r.object, &marker);
    }

    // The console's sub-rectangle, 320 x 239 at (160, 120): the centre lands at (320, 239.5).
    d.SetViewport(GameViewport(160, 120, 320, 239));
    DrawRecord again = {0, 0, 1, {}, &marker};
    td.lpIn = td.lpOut = &again;
    ASSERT_EQ(d.vp->TransformVertices(1, &td, D3DTRANSFORM_CLIPPED, &offscreen), D3D_OK);
    EXPECT_NEAR(again.x, 320, 1e-3);
    EXPECT_NEAR(again.y, 239.5f, 1e-3);

    // Free strides: 12-byte positions in, 16-byte records out; all beyond the left side.
    const float left[2][3] = {{-10, 0, 5}, {-20, 1, 5}};
    float out[2][4];
    D3DHVERTEX hs[2] = {{0xDEAD, 0, 0, 0}, {0xDEAD, 0, 0, 0}};
    td.lpIn = const_cast<float*>(&left[0][0]);
    td.dwInSize = 12;
    td.lpOut = out;
    td.dwOutSize = 16;
    td.lpHOut = hs;
    ASSERT_EQ(d.vp->TransformVertices(2, &td, D3DTRANSFORM_CLIPPED, &offscreen), D3D_OK);
    EXPECT_EQ(offscreen, D3DCLIP_LEFT);
    EXPECT_EQ(hs[1].dwFlags, D3DCLIP_LEFT);
    // Unclipped: no clip words, nothing written to the homogeneous records.
    hs[0].dwFlags = 0xDEAD;
    ASSERT_EQ(d.vp->TransformVertices(2, &td, D3DTRANSFORM_UNCLIPPED, &offscreen), D3D_OK);
    EXPECT_EQ(hs[0].dwFlags, 0xDEADu);
    EXPECT_EQ(offscreen, 0u);
    EXPECT_EQ(td.dwClipUnion, 0u);
    td.dwSize = 4;
    EXPECT_EQ(d.vp->TransformVertices(2, &td, D3DTRANSFORM_CLIPPED, &offscreen), DDERR_INVALIDPARAMS);
}

TEST(D3DTransform, SphereVisibilityAgainstTheCurrentViewport) {
    Device d(8, 8);
    d.SetViewport(GameViewport(0, 0, 640, 480));
    D3DMATRIX view = Identity(), proj = GameProjection();
    view._43 = 10;  // the camera ten units back
    d.dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    d.dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    D3DVECTOR centres[6] = {{0, 0, 0}, {0, 0, -15}, {0, 0, -9.5f}, {100, 0, 0}, {0, 0, 200}, {6, 0, 0}};
    float radii[6] = {1, 1, 1, 1, 1, 1};
    DWORD results[6];
    ASSERT_EQ(d.dev->ComputeSphereVisibility(centres, radii, 6, 0, results), D3D_OK);
    EXPECT_EQ(results[0], 0u);                                               // straight ahead
    EXPECT_EQ(results[1] & D3DVIS_OUTSIDE_FRUSTUM, D3DVIS_OUTSIDE_FRUSTUM);  // behind the eye
    EXPECT_EQ(results[2] & D3DVIS_OUTSIDE_FRUSTUM, 0u);                      // across the near plane
    EXPECT_EQ(results[2] & D3DVIS_MASK_FRUSTUM, D3DVIS_INTERSECT_FRUSTUM);
    EXPECT_EQ(results[3], D3DVIS_OUTSIDE_FRUSTUM | D3DVIS_OUTSIDE_RIGHT);
    EXPECT_EQ(results[4], D3DVIS_OUTSIDE_FRUSTUM | D3DVIS_OUTSIDE_FAR);
    // At distance 10 the right side of the 60-degree view lies at x = 10 tan 30 = 5.774; the
    // centre (6, 0, 10) is (6 - 5.774) cos 30 = 0.196 from it: radius 1 reaches in, 0.1 does not.
    EXPECT_EQ(results[5], D3DVIS_INTERSECT_FRUSTUM | D3DVIS_INTERSECT_RIGHT);
    radii[5] = 0.1f;
    ASSERT_EQ(d.dev->ComputeSphereVisibility(&centres[5], &radii[5], 1, 0, results), D3D_OK);
    EXPECT_EQ(results[0], D3DVIS_OUTSIDE_FRUSTUM | D3DVIS_OUTSIDE_RIGHT);
    // The world matrix applies too: moved 20 to the right, the first sphere leaves the view.
    D3DMATRIX world = Identity();
    world._41 = 20;
    d.dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &world);
    ASSERT_EQ(d.dev->ComputeSphereVisibility(centres, radii, 1, 0, results), D3D_OK);
    EXPECT_EQ(results[0] & D3DVIS_OUTSIDE_FRUSTUM, D3DVIS_OUTSIDE_FRUSTUM);

    // It can fail: armed, and without a current viewport.
    host::ArmFault("IDirect3DDevice3::ComputeSphereVisibility");
    EXPECT_TRUE(FAILED(d.dev->ComputeSphereVisibility(centres, radii, 1, 0, results)));
    ASSERT_EQ(d.dev->DeleteViewport(d.vp), D3D_OK);
    EXPECT_EQ(d.dev->ComputeSphereVisibility(centres, radii, 1, 0, results), D3DERR_NOCURRENTVIEWPORT);
}

TEST(D3DTransform, TransformsAndStatesReadBack) {
    Device d(2, 2);
    D3DMATRIX view = Identity();
    view._42 = -3;
    ASSERT_EQ(d.dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view), D3D_OK);
    D3DMATRIX back{};
    ASSERT_EQ(d.dev->GetTransform(D3DTRANSFORMSTATE_VIEW, &back), D3D_OK);
    EXPECT_EQ(std::memcmp(&back, &view, sizeof view), 0);
    ASSERT_EQ(d.dev->GetTransform(D3DTRANSFORMSTATE_WORLD, &back), D3D_OK);
    EXPECT_EQ(back._11, 1.0f);
    EXPECT_EQ(d.dev->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(7), &view), DDERR_INVALIDPARAMS);

    // The states go into the rasterizer's block in their own numbering; the older single-texture
    // filter states set stage 0's.
    DWORD v = 0;
    d.dev->SetRenderState(D3DRENDERSTATE_ALPHAREF, 15);
    ASSERT_EQ(d.dev->GetRenderState(D3DRENDERSTATE_ALPHAREF, &v), D3D_OK);
    EXPECT_EQ(v, 15u);
    d.dev->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR);
    ASSERT_EQ(d.dev->GetTextureStageState(0, D3DTSS_MAGFILTER, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTFG_LINEAR));
    d.dev->SetTextureStageState(2, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    ASSERT_EQ(d.dev->GetTextureStageState(2, D3DTSS_ALPHAOP, &v), D3D_OK);
    EXPECT_EQ(v, static_cast<DWORD>(D3DTOP_MODULATE));
    EXPECT_EQ(d.dev->SetTextureStageState(3, D3DTSS_ALPHAOP, D3DTOP_MODULATE), DDERR_INVALIDPARAMS);
    // Light states are kept, the device lights nothing.
    d.dev->SetLightState(D3DLIGHTSTATE_AMBIENT, 0x00404040);
    ASSERT_EQ(d.dev->GetLightState(D3DLIGHTSTATE_AMBIENT, &v), D3D_OK);
    EXPECT_EQ(v, 0x00404040u);
}
