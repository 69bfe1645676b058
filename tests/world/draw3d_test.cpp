// The drawing helpers for lines, quads and camera-facing circles: what reaches the device and
// what it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "host/d3d_recorder.h"
#include "objects/frame.h"
#include "shell/startup.h"
#include "tests/host/d3d_canvas.h"
#include "world/draw3d.h"

using d3dtest::Device;
using host::D3DCall;
using host::D3DRecorder;

namespace {

// The canvas device as the game's device, with every transform the identity, so positions are
// in the viewport's clip volume (-1 to 1 on both axes).
struct Canvas {
    explicit Canvas(int w = 8, int h = 8) : d(w, h) {
        g_pD3DDevice = d.dev;
        d.Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
        EXPECT_EQ(d.dev->BeginScene(), D3D_OK);
    }
    ~Canvas() {
        d.dev->EndScene();
        g_pD3DDevice = nullptr;
    }
    Device d;
};

D3DLVERTEX At(float x, float y, D3DCOLOR colour) {
    return {x, y, 0.1f, 0, colour, 0, 0.25f, 0.75f};
}

}  // namespace

TEST(Draw3D, ALineTakesTheGivenColourAtBothEnds) {
    Canvas c(8, 4);
    D3DRecorder rec;
    // The caller's colours are replaced; row 0 lies at y = 0.75.
    const D3DLVERTEX a = At(0.0f, 0.75f, 0x12345678u), b = At(0.5f, 0.75f, 0xFF0000FFu);
    DrawLine3D(10, 200, 30, &a, &b, nullptr);
    ASSERT_EQ(rec.Draws().size(), 1u);
    const auto& draw = rec.Draws()[0];
    EXPECT_EQ(draw.type, D3DPT_LINELIST);
    EXPECT_EQ(draw.fvf, D3DFVF_LVERTEX);
    EXPECT_EQ(draw.vertexCount, 2u);
    EXPECT_EQ(c.d.At(4, 0), d3dtest::Rgb(10, 200, 30));
    EXPECT_EQ(c.d.At(5, 0), d3dtest::Rgb(10, 200, 30));
    EXPECT_EQ(rec.Count(D3DCall::SetTransform), 0);  // no matrix: the world transform stays

    // A matrix becomes the world transform first: shifted down by 1.5 the line lies on row 3.
    D3DMATRIX down = d3dtest::Identity();
    down._42 = -1.5f;
    DrawLine3D(0, 0, 255, &a, &b, &down);
    EXPECT_EQ(rec.Count(D3DCall::SetTransform, D3DTRANSFORMSTATE_WORLD), 1);
    EXPECT_EQ(c.d.At(4, 3), d3dtest::Rgb(0, 0, 255));
}

TEST(Draw3D, AQuadIsAStripOfItsCornersInOneColour) {
    Canvas c(4, 4);
    D3DRecorder rec;
    const D3DVECTOR tl = {-1, 1, 0.2f}, tr = {1, 1, 0.2f}, bl = {-1, -1, 0.2f}, br = {1, -1, 0.2f};
    DrawQuad3DCorners(40, 50, 60, 255, &tl, &tr, &bl, &br, nullptr);
    ASSERT_EQ(rec.Draws().size(), 1u);
    EXPECT_EQ(rec.Draws()[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(rec.Draws()[0].fvf, D3DFVF_LVERTEX);
    EXPECT_EQ(rec.Draws()[0].vertexCount, 4u);
    EXPECT_EQ(c.d.Count(d3dtest::Rgb(40, 50, 60)), 16);

    // The alpha byte goes with the colour: blended half over white.
    c.d.Fill(0xFFFFFF);
    c.d.ClearDepth();
    c.d.dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    c.d.dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    c.d.dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    D3DMATRIX world = d3dtest::Identity();
    DrawQuad3DCorners(0, 0, 0, 128, &tl, &tr, &bl, &br, &world);
    EXPECT_EQ(rec.Count(D3DCall::SetTransform, D3DTRANSFORMSTATE_WORLD), 1);
    const uint32_t got = c.d.At(1, 1);
    EXPECT_NEAR(static_cast<int>(d3dtest::Ch(got, 16)), 127, 1);
}

TEST(Draw3D, EveryCornerOfAQuadTakesTheTextureAtZeroZero) {
    Canvas c(4, 4);
    // A texture red at its first texel and blue elsewhere, sampled by the nearest texel.
    IDirect3DTexture2* t = c.d.Texture(2, 2, 1, host::kFormat888,
                                       [](int, int x, int y) -> DWORD { return x == 0 && y == 0 ? 0xFF0000 : 0x0000FF; });
    c.d.Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    c.d.dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    c.d.dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
    c.d.dev->SetTexture(0, t);
    const D3DVECTOR tl = {-1, 1, 0.2f}, tr = {1, 1, 0.2f}, bl = {-1, -1, 0.2f}, br = {1, -1, 0.2f};
    DrawQuad3DCorners(255, 255, 255, 255, &tl, &tr, &bl, &br, nullptr);
    EXPECT_EQ(c.d.Count(0xFF0000), 16);
    c.d.dev->SetTexture(0, nullptr);
    t->Release();
}

TEST(Draw3D, ACircleFacesTheCameraInStepsUntil360Degrees) {
    g_cam.Init();  // up (0, 1, 0), forward (0, 0, 1)
    struct Case {
        float step;
        size_t lines;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (Case k : {Case{12.0f, 30}, Case{120.0f, 3}, Case{100.0f, 4}, Case{360.0f, 1}, Case{0.0f, 0},
                   Case{-5.0f, 0}, Case{nan, 0}}) {
        Canvas c(16, 16);
        D3DRecorder rec;
        const D3DVECTOR centre = {0, 0, 0.5f};
        DrawRotatedCircle(255, 255, 0, &centre, 0.75f, k.step, nullptr);
        EXPECT_EQ(rec.Draws().size(), k.lines) << k.step;
        if (k.step != 12.0f) continue;
        for (const auto& d : rec.Draws())
            EXPECT_EQ(d.type, D3DPT_LINELIST);
        // The ring passes through the top (y = 0.75, row 2) and leaves the middle alone.
        const uint32_t yellow = d3dtest::Rgb(255, 255, 0);
        EXPECT_EQ(c.d.At(8, 8), 0u);
        int top = 0;
        for (int x = 6; x < 10; ++x)
            top += c.d.At(x, 2) == yellow;
        EXPECT_GT(top, 0);
        EXPECT_GT(c.d.Count(yellow), 30);
    }
}
