// Golden-image tests of the 3D device: everything reaches the rasterizer through the device's
// own calls (states, textures over surfaces, viewports, the game's vertex layouts).
#include <cstdlib>
#include <cstring>
#include <memory>

#include "d3d_canvas.h"

using namespace d3dtest;

namespace {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// A texture of 2 x 1 texels, black then white, in 8-8-8.
IDirect3DTexture2* BlackWhite(Device& d) {
    return d.Texture(2, 1, 1, kFormat888, [](int, int x, int) { return x ? 0xFFFFFFu : 0u; });
}

uint32_t Grey(uint32_t v) {
    return Rgb(v, v, v);
}

}  // namespace

TEST(D3DDraw, ScreenQuadsKeepToTheViewportOrWithSkipClippingToTheTarget) {
    // Rows padded by 4 bytes: nothing may land in the padding.
    Device d(8, 6, kFormat888, 4);
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    // Pixel centres at (x + 0.5, y + 0.5), top-left rule: (1.5, 0.5)-(4.5, 3.5) covers x 1..3, y 0..2.
    ASSERT_EQ(d.Quad(1.5f, 0.5f, 4.5f, 3.5f, 0.5f, 0xFFFF0000u), D3D_OK);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(d.At(x, y), x >= 1 && x <= 3 && y <= 2 ? kRed : 0u) << x << "," << y;

    // A quad far larger than the target, in a viewport of (2, 1) 4 x 3: without the skip flag
    // it fills the viewport, with it (0x1C) the whole target and never more.
    d.Fill(0);
    d.ClearDepth();
    d.SetViewport({sizeof(D3DVIEWPORT2), 2, 1, 4, 3, -1, 1, 2, 2, 0, 1});
    ASSERT_EQ(d.Quad(-1000, -1000, 1000, 1000, 0.5f, 0xFF00FF00u, 0, 0, 1, 1, 1, 1, D3DDP_DONOTLIGHT),
              D3D_OK);
    EXPECT_EQ(d.Count(kGreen), 12);
    EXPECT_EQ(d.At(2, 1), kGreen);
    EXPECT_EQ(d.At(5, 3), kGreen);
    EXPECT_EQ(d.At(6, 3), 0u);
    ASSERT_EQ(d.Quad(-1000, -1000, 1000, 1000, 0.25f, 0xFF0000FFu), D3D_OK);
    EXPECT_EQ(d.Count(kBlue), 48);
    const PixelView v = d.target->Pixels();
    ASSERT_EQ(v.pitch, 8 * 4 + 4);
    for (int y = 0; y < 6; ++y)
        for (int i = 32; i < 36; ++i)
            EXPECT_EQ(v.Row(y)[i], 0) << "row " << y;
}

TEST(D3DDraw, DepthTestWriteAndBias) {
    Device d(6, 4);
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    d.Quad(0, 0, 4, 4, 0.5f, 0xFFFF0000u);
    EXPECT_EQ(d.DepthAt(1, 1), 32768u);  // 0.5 x 65535, rounded
    EXPECT_EQ(d.DepthAt(5, 1), 0xFFFFu);
    d.Quad(2, 0, 6, 4, 0.75f, 0xFF00FF00u);  // behind: hidden where the first quad is
    EXPECT_EQ(d.At(3, 1), kRed);
    EXPECT_EQ(d.At(4, 1), kGreen);
    d.dev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, FALSE);
    d.Quad(0, 0, 6, 2, 0.25f, 0xFF0000FFu);  // in front: drawn, depth kept
    EXPECT_EQ(d.At(1, 0), kBlue);
    EXPECT_EQ(d.DepthAt(1, 0), 32768u);
    d.dev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, TRUE);

    // Depth bias: an equal depth fails LESS, one step of bias passes and writes one step nearer.
    d.dev->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
    d.Quad(0, 2, 4, 4, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(d.At(1, 3), kRed);
    d.dev->SetRenderState(D3DRENDERSTATE_ZBIAS, 1);
    d.Quad(0, 2, 4, 4, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(d.At(1, 3), kWhite);
    EXPECT_EQ(d.DepthAt(1, 3), 32767u);
    d.dev->SetRenderState(D3DRENDERSTATE_ZBIAS, 15);
    d.Quad(0, 2, 4, 4, 0.5f, 0xFF00FF00u);
    EXPECT_EQ(d.DepthAt(1, 3), 32768u - 15);

    // Without the depth test everything draws.
    d.dev->SetRenderState(D3DRENDERSTATE_ZBIAS, 0);
    d.dev->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    d.Quad(0, 0, 6, 4, 0.9f, 0xFF000000u);
    EXPECT_EQ(d.Count(0), 24);
}

TEST(D3DDraw, PerspectiveCorrectAgainstAffineTexturing) {
    // A quad whose right side is three times nearer (rhw 3): u = 3t / (1 + 2t) at the screen
    // fraction t, so the white texel (u >= 0.5) starts at t = 1/4 (x = 4 of 16); affine at x = 8.
    for (DWORD perspective : {TRUE, FALSE}) {
        Device d(16, 1);
        ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
        IDirect3DTexture2* t = BlackWhite(d);
        d.dev->SetTexture(0, t);
        d.Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
        d.dev->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, perspective);
        d.Quad(0, 0, 16, 1, 0.5f, 0xFFFFFFFFu, 0, 0, 1, 1, 1, 3);
        const int edge = perspective ? 4 : 8;
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(d.At(x, 0), x >= edge ? kWhite : 0u) << "perspective " << perspective << " x " << x;
        t->Release();
    }
}

TEST(D3DDraw, PointAgainstBilinearFiltering) {
    // The 2 x 1 texture over 16 pixels, clamped. Point: the texel holding u x 2. Bilinear: texel
    // centres at u x 2 - 0.5, so the white weight at pixel x is (x + 0.5) / 8 - 0.5, clamped.
    for (DWORD filter : {D3DTFG_POINT, D3DTFG_LINEAR}) {
        Device d(16, 1);
        ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
        IDirect3DTexture2* t = BlackWhite(d);
        d.dev->SetTexture(0, t);
        d.Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
        d.dev->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
        d.dev->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
        d.dev->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
        d.Quad(0, 0, 16, 1, 0.5f, 0xFFFFFFFFu);
        for (int x = 0; x < 16; ++x) {
            const uint32_t got = Ch(d.At(x, 0), 0);
            if (filter == D3DTFG_POINT) {
                EXPECT_EQ(got, x >= 8 ? 255u : 0u) << x;
            } else {
                const double w = std::clamp((x + 0.5) / 8.0 - 0.5, 0.0, 1.0);
                EXPECT_NEAR(got, 255.0 * w, 1.5) << x;
            }
        }
        t->Release();
    }
}

TEST(D3DDraw, MipLevelFromTheScreenStep) {
    // Four levels, red 8 x 8, green 4 x 4, blue 2 x 2, white 1 x 1. Squares of 8, 4, 2 and 1
    // pixels over the whole texture step 1, 2, 4 and 8 texels of level 0 per pixel: levels
    // floor(log2(step) + 0.5) = 0, 1, 2, 3. Without the mip filter level 0 is used throughout.
    const uint32_t colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (DWORD mip : {D3DTFP_POINT, D3DTFP_NONE}) {
        Device d(16, 8);
        ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
        IDirect3DTexture2* t =
            d.Texture(8, 8, 4, kFormat888, [&](int level, int, int) { return colours[level]; });
        d.dev->SetTexture(0, t);
        d.Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
        d.dev->SetTextureStageState(0, D3DTSS_MIPFILTER, mip);
        const float at[4][2] = {{0, 8}, {8, 4}, {12, 2}, {14, 1}};
        for (const auto& q : at)
            d.Quad(q[0], 0, q[0] + q[1], q[1], 0.5f, 0xFFFFFFFFu);
        for (int level = 0; level < 4; ++level) {
            const int x = static_cast<int>(at[level][0]);
            EXPECT_EQ(d.At(x, 0), mip == D3DTFP_POINT ? colours[level] : kRed) << "level " << level;
        }
        t->Release();
    }
}

TEST(D3DDraw, ThreeStageCascadeAndTwoStageFallback) {
    // Texture 0 times texture 1 times diffuse, in the two orders the two cascades use; each
    // MODULATE rounds, so the orders differ by one in the last channel.
    const uint32_t t0 = Rgb(100, 150, 200), t1 = Rgb(200, 100, 50), diffuse = Rgb(50, 200, 150);
    const uint32_t three = ModRgb(ModRgb(t0, t1), diffuse), two = ModRgb(ModRgb(t0, diffuse), t1);
    ASSERT_NE(three, two);

    Device d(2, 1);
    host::machine::Display().drivers[0].devices[0].maxTextureBlendStages = 2;
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    IDirect3DTexture2* a = d.Texture(1, 1, 1, kFormat888, [&](int, int, int) { return t0; });
    IDirect3DTexture2* b = d.Texture(1, 1, 1, kFormat888, [&](int, int, int) { return t1; });
    d.dev->SetTexture(0, a);
    d.dev->SetTexture(1, b);
    d.dev->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);

    d.Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE);
    d.Stage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE);
    d.Stage(2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
            D3DTA_DIFFUSE);
    // A device of two blend stages refuses the cascade.
    DWORD passes = 7;
    EXPECT_EQ(d.dev->ValidateDevice(&passes), D3DERR_TOOMANYOPERATIONS);
    EXPECT_EQ(passes, 0u);
    d.Quad(0, 0, 1, 1, 0.5f, 0xFF000000u | diffuse);
    EXPECT_EQ(d.At(0, 0), three);

    d.Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE);
    d.Stage(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
            D3DTA_DIFFUSE);
    d.dev->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    EXPECT_EQ(d.dev->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
    d.Quad(1, 0, 2, 1, 0.5f, 0xFF000000u | diffuse);
    EXPECT_EQ(d.At(1, 0), two);
    // An operation the rasterizer lacks is refused too.
    d.dev->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    EXPECT_EQ(d.dev->ValidateDevice(&passes), D3DERR_UNSUPPORTEDCOLOROPERATION);
    a->Release();
    b->Release();
}

TEST(D3DDraw, ColourKeyOfTheSurfaceAndTexturesThatChange) {
    // A 5-6-5 texture of two texels, the left one the surface's source colour key.
    Device d(2, 1);
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    IDirectDrawSurface4* surf = nullptr;
    IDirect3DTexture2* t = d.Texture(
        2, 1, 1, kFormat565, [](int, int x, int) { return x ? 0xFFFFu : 0xF81Fu; }, &surf);
    DDCOLORKEY key{0xF81F, 0xF81F};
    ASSERT_EQ(surf->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    d.dev->SetTexture(0, t);
    d.Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
    d.Fill(0x123456);
    d.dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    d.dev->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
    d.Quad(0, 0, 2, 1, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(d.At(0, 0), 0x123456u);  // keyed: nothing drawn
    EXPECT_EQ(d.At(1, 0), kWhite);
    d.dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, FALSE);
    d.Quad(0, 0, 2, 1, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(d.At(0, 0), 0xFF00FFu);

    // New pixels written through Lock and Unlock, and a new key, reach the next draw.
    Device::Write(surf, [](int, int x, int) { return x ? 0xF81Fu : 0x001Fu; });
    d.dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    d.Fill(0x123456);
    d.Quad(0, 0, 2, 1, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(d.At(0, 0), kBlue);
    EXPECT_EQ(d.At(1, 0), 0x123456u);
    key = {0x001F, 0x001F};
    ASSERT_EQ(surf->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    d.Fill(0x123456);
    d.Quad(0, 0, 2, 1, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(d.At(0, 0), 0x123456u);
    EXPECT_EQ(d.At(1, 0), 0xFF00FFu);
    t->Release();
    surf->Release();
}

TEST(D3DDraw, AlphaTestAgainstFifteenAndBlendingOneSourceAlpha) {
    // Texels of grey 50 with alpha 15, 16, 128 and 255, colour and alpha from the texture.
    const DWORD alphas[4] = {15, 16, 128, 255};
    Device d(4, 1);
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    IDirect3DTexture2* t =
        d.Texture(4, 1, 1, kFormat8888, [&](int, int x, int) { return (alphas[x] << 24) | Grey(50); });
    d.dev->SetTexture(0, t);
    d.Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
            D3DTA_DIFFUSE);
    d.dev->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);

    // The game's test: only alpha <= 15 passes.
    d.Fill(Grey(100));
    d.dev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
    d.dev->SetRenderState(D3DRENDERSTATE_ALPHAREF, 15);
    d.dev->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_LESSEQUAL);
    d.Quad(0, 0, 4, 1, 0.5f, 0xFFFFFFFFu);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(d.At(x, 0), x == 0 ? Grey(50) : Grey(100)) << x;

    // The game's blend: out = src + dst x src alpha, so high alpha lets the background through.
    d.dev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, FALSE);
    d.dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    d.dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    d.dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_SRCALPHA);
    d.Fill(Grey(100));
    d.Quad(0, 0, 4, 1, 0.5f, 0xFFFFFFFFu);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(d.At(x, 0), Grey(50 + Mod(100, alphas[x]))) << x;
    EXPECT_EQ(d.At(3, 0), Grey(150));
    t->Release();
}

TEST(D3DDraw, LinearFogFromTheViewDepthAndFogModeNone) {
    // An untransformed quad at view depth 15 with linear fog from 10 to 20: factor 0.5 toward blue.
    // Screen vertices take the factor from their specular alpha.
    const float start = 10, end = 20;
    for (DWORD mode : {D3DFOG_LINEAR, D3DFOG_NONE}) {
        Device d(4, 4);
        ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
        D3DMATRIX proj = GameProjection();
        d.SetViewport(GameViewport(0, 0, 4, 4));
        d.dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
        d.Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
        d.dev->SetRenderState(D3DRENDERSTATE_FOGENABLE, TRUE);
        d.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0xFF0000FFu);
        d.dev->SetLightState(D3DLIGHTSTATE_FOGMODE, mode);
        DWORD bits;
        std::memcpy(&bits, &start, 4);
        d.dev->SetLightState(D3DLIGHTSTATE_FOGSTART, bits);
        std::memcpy(&bits, &end, 4);
        d.dev->SetLightState(D3DLIGHTSTATE_FOGEND, bits);
        D3DLVERTEX q[4] = {{-100, 100, 15, 0, 0xFFC8C8C8u, 0, 0, 0},
                           {100, 100, 15, 0, 0xFFC8C8C8u, 0, 0, 0},
                           {100, -100, 15, 0, 0xFFC8C8C8u, 0, 0, 0},
                           {-100, -100, 15, 0, 0xFFC8C8C8u, 0, 0, 0}};
        ASSERT_EQ(d.dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, q, 4, 0), D3D_OK);
        const uint32_t got = d.At(2, 2);
        if (mode == D3DFOG_NONE) {
            EXPECT_EQ(got, Grey(200));
        } else {
            EXPECT_NEAR(Ch(got, 16), 100, 1);
            EXPECT_NEAR(Ch(got, 0), 228, 1);
        }
        // A screen quad with specular alpha 0x33 (factor 0.2): 200 x 0.2 = 40, blue 40 + 204.
        D3DTLVERTEX s[4] = {{0, 0, 0.1f, 1, 0xFFC8C8C8u, 0x33000000u, 0, 0},
                            {1, 0, 0.1f, 1, 0xFFC8C8C8u, 0x33000000u, 0, 0},
                            {1, 1, 0.1f, 1, 0xFFC8C8C8u, 0x33000000u, 0, 0},
                            {0, 1, 0.1f, 1, 0xFFC8C8C8u, 0x33000000u, 0, 0}};
        ASSERT_EQ(d.dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, s, 4, 0x1C), D3D_OK);
        const uint32_t screen = d.At(0, 0);
        EXPECT_NEAR(Ch(screen, 16), mode == D3DFOG_NONE ? 200 : 40, 1);
        EXPECT_NEAR(Ch(screen, 0), mode == D3DFOG_NONE ? 200 : 244, 1);
    }
}

TEST(D3DDraw, TheNearPlaneCutsAFloorReachingBehindTheEye) {
    // A floor at y = -1 from z = -5 (behind the eye) to z = 20 in the game's view of a 16 x 12
    // screen (clip y 0.75). Its far edge projects to y/w = -tan 60 / 20 = -0.0866, row
    // (0.75 + 0.0866) / 1.5 x 12 = 6.69: rows 7 to 11 are floor, rows 0 to 6 stay empty.
    Device d(16, 12);
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    d.SetViewport(GameViewport(0, 0, 16, 12));
    D3DMATRIX proj = GameProjection();
    d.dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    d.Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    D3DLVERTEX floor[4] = {{-50, -1, -5, 0, 0xFF00FF00u, 0, 0, 0},
                           {50, -1, -5, 0, 0xFF00FF00u, 0, 0, 0},
                           {-50, -1, 20, 0, 0xFF00FF00u, 0, 0, 0},
                           {50, -1, 20, 0, 0xFF00FF00u, 0, 0, 0}};
    ASSERT_EQ(d.dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, floor, 4, D3DDP_DONOTLIGHT), D3D_OK);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(d.At(x, y), y >= 7 ? kGreen : 0u) << x << "," << y;
}

TEST(D3DDraw, CullModes) {
    // (0, 0), (4, 0), (0, 4) runs clockwise on the screen (y down); the reverse runs counter-clockwise.
    const float cw[3][2] = {{0, 0}, {4, 0}, {0, 4}}, ccw[3][2] = {{0, 0}, {0, 4}, {4, 0}};
    struct Case {
        DWORD mode;
        bool cwDrawn, ccwDrawn;
    };
    for (const Case& c :
         {Case{D3DCULL_NONE, true, true}, Case{D3DCULL_CCW, true, false}, Case{D3DCULL_CW, false, true}}) {
        Device d(4, 4);
        ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
        d.dev->SetRenderState(D3DRENDERSTATE_CULLMODE, c.mode);
        d.dev->SetRenderState(D3DRENDERSTATE_ZENABLE, D3DZB_FALSE);
        for (int k = 0; k < 2; ++k) {
            const auto& p = k ? ccw : cw;
            D3DTLVERTEX v[3];
            for (int i = 0; i < 3; ++i)
                v[i] = {p[i][0], p[i][1], 0.5f, 1, k ? 0xFF0000FFu : 0xFFFF0000u, 0, 0, 0};
            d.dev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 3, 0);
        }
        const uint32_t want = c.ccwDrawn ? kBlue : c.cwDrawn ? kRed : 0u;
        EXPECT_EQ(d.At(0, 0), want) << "cull " << c.mode;
    }
}

TEST(D3DDraw, ViewportsMapTheClipVolumeWithClipYOfHeightOverWidth) {
    // The console's view: 320 x 239 at (160, 120) of a 640 x 480 screen, clip y 239/320. A wall
    // far larger than the view fills exactly that rectangle.
    Device d(640, 480);
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    D3DMATRIX proj = GameProjection();
    d.dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    d.Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    d.SetViewport(GameViewport(160, 120, 320, 239));
    D3DLVERTEX wall[4] = {{-1000, 1000, 10, 0, 0xFFFF0000u, 0, 0, 0},
                          {1000, 1000, 10, 0, 0xFFFF0000u, 0, 0, 0},
                          {1000, -1000, 10, 0, 0xFFFF0000u, 0, 0, 0},
                          {-1000, -1000, 10, 0, 0xFFFF0000u, 0, 0, 0}};
    ASSERT_EQ(d.dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_LVERTEX, wall, 4, 0), D3D_OK);
    EXPECT_EQ(d.Count(kRed), 320 * 239);
    EXPECT_EQ(d.At(160, 120), kRed);
    EXPECT_EQ(d.At(479, 358), kRed);
    EXPECT_EQ(d.At(159, 120), 0u);
    EXPECT_EQ(d.At(160, 359), 0u);

    // A second viewport (the sky's, the whole screen) becomes current: the same view point (the
    // view axis at depth 10) lands at its centre (320, 240) instead of (320, 239.5). A small
    // triangle with its corner there and legs of 1.9 pixels covers the one pixel right of and
    // below it.
    IDirect3DViewport3* sky = nullptr;
    ASSERT_EQ(d.d3d->CreateViewport(&sky, nullptr), D3D_OK);
    ASSERT_EQ(d.dev->AddViewport(sky), D3D_OK);
    D3DVIEWPORT2 whole = GameViewport(0, 0, 640, 480);
    ASSERT_EQ(sky->SetViewport2(&whole), D3D_OK);
    ASSERT_EQ(d.dev->SetCurrentViewport(sky), D3D_OK);
    d.Fill(0);
    d.ClearDepth();
    // One pixel is 2/640 clip units: at depth 10, 10 tan 30 x 2/640 = 0.018 view units.
    const float px = 10.0f * std::tan(3.14159265f / 6.0f) * 2.0f / 640.0f;
    D3DLVERTEX corner[3] = {{0, 0, 10, 0, 0xFF00FF00u, 0, 0, 0},
                            {px * 1.9f, 0, 10, 0, 0xFF00FF00u, 0, 0, 0},
                            {0, -px * 1.9f, 10, 0, 0xFF00FF00u, 0, 0, 0}};
    ASSERT_EQ(d.dev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, corner, 3, 0), D3D_OK);
    EXPECT_EQ(d.Count(kGreen), 1);
    EXPECT_EQ(d.At(320, 240), kGreen);
    sky->Release();
}

TEST(D3DDraw, TheGamesVertexLayoutsAndPrimitives) {
    // Texture 0 black | white, texture 1 red | blue; stage 0 reads set 0, stage 1 set 1.
    Device d(8, 4);
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    IDirect3DTexture2* t0 = BlackWhite(d);
    IDirect3DTexture2* t1 = d.Texture(2, 1, 1, kFormat888, [](int, int x, int) { return x ? kBlue : kRed; });
    d.dev->SetTexture(0, t0);
    d.Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);

    // The terrain's 44-byte vertex: position, normal, diffuse, two texture sets; an indexed
    // list. Set 0 at u 0.75 (white), set 1 at u 0.25 (red): with stage 0 reading set 1 the
    // quad is red.
    struct TerrainVertex {
        float x, y, z, nx, ny, nz;
        D3DCOLOR diffuse;
        float tu, tv, tu2, tv2;
    };
    static_assert(sizeof(TerrainVertex) == 44);
    const DWORD terrainFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2;
    // Identity transforms and the -1..1 viewport: x, y are clip coordinates, z is the depth.
    TerrainVertex tv[4] = {{-1, 1, 0.5f, 0, 1, 0, 0xFFFFFFFFu, 0.75f, 0, 0.25f, 0},
                           {-0.5f, 1, 0.5f, 0, 1, 0, 0xFFFFFFFFu, 0.75f, 0, 0.25f, 0},
                           {-0.5f, -1, 0.5f, 0, 1, 0, 0xFFFFFFFFu, 0.75f, 0, 0.25f, 0},
                           {-1, -1, 0.5f, 0, 1, 0, 0xFFFFFFFFu, 0.75f, 0, 0.25f, 0}};
    WORD quad[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(d.dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, terrainFvf, tv, 4, quad, 6, 0x18), D3D_OK);
    EXPECT_EQ(d.At(0, 0), kWhite);
    d.dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
    d.dev->SetTexture(0, t1);
    d.ClearDepth();
    ASSERT_EQ(d.dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, terrainFvf, tv, 4, quad, 6, 0x18), D3D_OK);
    EXPECT_EQ(d.At(1, 3), kRed);
    d.dev->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    d.dev->SetTexture(0, t0);

    // Strided input in the 0x1E2 format whose texture set 0 is a mesh's second UV array.
    const float pos[4][3] = {{-0.5f, 1, 0.25f}, {0, 1, 0.25f}, {0, -1, 0.25f}, {-0.5f, -1, 0.25f}};
    const D3DCOLOR diffuse[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    const float uv2[4][2] = {{0.75f, 0}, {0.75f, 0}, {0.75f, 0}, {0.75f, 0}};
    D3DDRAWPRIMITIVESTRIDEDDATA s{};
    s.position = {const_cast<float*>(&pos[0][0]), 12};
    s.normal = {nullptr, 12};
    s.diffuse = {const_cast<D3DCOLOR*>(diffuse), 4};
    s.specular = {const_cast<D3DCOLOR*>(diffuse), 4};
    s.textureCoords[0] = {const_cast<float*>(&uv2[0][0]), 8};
    ASSERT_EQ(d.dev->DrawIndexedPrimitiveStrided(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, &s, 4, quad, 6, 0x18),
              D3D_OK);
    EXPECT_EQ(d.At(2, 1), kWhite);
    EXPECT_EQ(d.At(3, 2), kWhite);

    // A line list of the 0x1E2 layout along row 0 (y = 0.75) from x 4 to 6: the last pixel is
    // left out. An index beyond the vertices drops its primitive.
    d.Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    D3DLVERTEX line[2] = {{0.0f, 0.75f, 0.1f, 0, 0xFF00FF00u, 0, 0, 0},
                          {0.5f, 0.75f, 0.1f, 0, 0xFF00FF00u, 0, 0, 0}};
    ASSERT_EQ(d.dev->DrawPrimitive(D3DPT_LINELIST, D3DFVF_LVERTEX, line, 2, 0), D3D_OK);
    for (int x = 4; x < 8; ++x)
        EXPECT_EQ(d.At(x, 0), x < 6 ? kGreen : 0u) << x;
    WORD bad[2] = {0, 2};
    D3DLVERTEX row3[2] = {{0.0f, -0.75f, 0.1f, 0, 0xFF00FF00u, 0, 0, 0},
                          {1.0f, -0.75f, 0.1f, 0, 0xFF00FF00u, 0, 0, 0}};
    ASSERT_EQ(d.dev->DrawIndexedPrimitive(D3DPT_LINELIST, D3DFVF_LVERTEX, row3, 2, bad, 2, 0), D3D_OK);
    EXPECT_EQ(d.At(5, 3), 0u);
    t0->Release();
    t1->Release();
}

TEST(D3DDraw, DrawsNeedAScene) {
    Device d(2, 2);
    D3DRecorder rec;
    EXPECT_EQ(d.Quad(0, 0, 2, 2, 0.5f, 0xFFFFFFFFu), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(d.Count(0), 4);
    EXPECT_EQ(d.dev->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    EXPECT_EQ(d.dev->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(d.Quad(0, 0, 2, 2, 0.5f, 0xFFFFFFFFu), D3D_OK);
    EXPECT_EQ(d.Count(kWhite), 4);
    ASSERT_EQ(d.dev->EndScene(), D3D_OK);
    EXPECT_EQ(d.Quad(0, 0, 2, 2, 0.5f, 0xFF000000u), D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(d.Count(kWhite), 4);
    // Bad vertex formats and primitive types are refused inside a scene as well.
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    float v[12] = {};
    EXPECT_EQ(d.dev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_DIFFUSE, v, 3, 0), D3DERR_INVALIDVERTEXFORMAT);
    EXPECT_EQ(d.dev->DrawPrimitive(static_cast<D3DPRIMITIVETYPE>(9), D3DFVF_XYZ, v, 3, 0),
              D3DERR_INVALIDPRIMITIVETYPE);
    EXPECT_EQ(d.dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DFVF_XYZ, v, 3, nullptr, 3, 0),
              DDERR_INVALIDPARAMS);

    // Every draw is recorded, the refused ones with their result.
    ASSERT_EQ(rec.Draws().size(), 6u);
    EXPECT_EQ(rec.Draws()[0].result, D3DERR_SCENE_NOT_IN_SCENE);
    EXPECT_EQ(rec.Draws()[0].pixels, 0u);
    const D3DDrawRecord& ok = rec.Draws()[1];
    EXPECT_STREQ(ok.method, "DrawPrimitive");
    EXPECT_EQ(ok.type, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(ok.fvf, 0x1C4u);
    EXPECT_EQ(ok.vertexCount, 4u);
    EXPECT_EQ(ok.flags, 0x1Cu);
    EXPECT_EQ(ok.triangles, 2u);
    EXPECT_EQ(ok.pixels, 4u);
    EXPECT_EQ(rec.Count(D3DCall::BeginScene), 3);
    EXPECT_EQ(rec.Count(D3DCall::Draw), 6);
    const std::vector<std::string> lines = rec.Lines();
    EXPECT_EQ(lines[0],
              "DrawPrimitive(TRIANGLEFAN, fvf 0x1C4, 4 vertices, flags 0x1C) = D3DERR_SCENE_NOT_IN_SCENE");
    EXPECT_EQ(lines[1], "EndScene() = D3DERR_SCENE_NOT_IN_SCENE");
    EXPECT_EQ(lines[3], "BeginScene() = D3DERR_SCENE_IN_SCENE");
    EXPECT_EQ(lines[4].rfind(
                  "DrawPrimitive(TRIANGLEFAN, fvf 0x1C4, 4 vertices, flags 0x1C): 2 triangles, 4 pixels; "
                  "tex null null null; colorop 4 1 1",
                  0),
              0u)
        << lines[4];
    EXPECT_EQ(lines[8],
              "DrawPrimitive(TRIANGLELIST, fvf 0x40, 3 vertices, flags 0x0) = D3DERR_INVALIDVERTEXFORMAT");
}

TEST(D3DDraw, ClearsKeepToTheViewportAndTakeTheBackground) {
    Device d(8, 4);
    d.Fill(0x101010);
    D3DRECT all{0, 0, 8, 4};
    // The frame's depth-only clear of the viewport's rectangle: depth to its maximum there.
    d.SetViewport({sizeof(D3DVIEWPORT2), 2, 1, 4, 2, -1, 1, 2, 2, 0, 1});
    ASSERT_EQ(d.vp->Clear2(1, &all, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    D3DRECT rect{2, 1, 6, 3};
    ASSERT_EQ(d.vp->Clear(1, &rect, D3DCLEAR_ZBUFFER), D3D_OK);
    EXPECT_EQ(d.DepthAt(2, 1), 0xFFFFu);
    EXPECT_EQ(d.DepthAt(5, 2), 0xFFFFu);
    EXPECT_EQ(d.DepthAt(1, 1), 0xFFFFu);  // outside: as the fixture left it
    EXPECT_EQ(d.At(3, 1), 0x101010u);

    // The target clear takes the background material's diffuse colour.
    IDirect3DMaterial3* m = nullptr;
    ASSERT_EQ(d.d3d->CreateMaterial(&m, nullptr), D3D_OK);
    D3DMATERIAL rec{};
    rec.dwSize = sizeof rec;
    rec.diffuse = {1.0f, 0.5f, 0.0f, 1.0f};
    ASSERT_EQ(m->SetMaterial(&rec), D3D_OK);
    D3DMATERIALHANDLE h = 0;
    ASSERT_EQ(m->GetHandle(d.dev, &h), D3D_OK);
    ASSERT_EQ(d.vp->SetBackground(h), D3D_OK);
    ASSERT_EQ(d.vp->Clear(1, &all, D3DCLEAR_TARGET), D3D_OK);
    EXPECT_EQ(d.At(2, 1), 0xFF8000u);
    EXPECT_EQ(d.At(1, 1), 0x101010u);
    EXPECT_EQ(d.Count(0xFF8000u), 8);

    // Values that are not numbers count as 0.
    rec.diffuse = {std::nanf(""), 1.0f, 0.0f, 1.0f};
    ASSERT_EQ(m->SetMaterial(&rec), D3D_OK);
    ASSERT_EQ(d.vp->Clear(1, &all, D3DCLEAR_TARGET), D3D_OK);
    EXPECT_EQ(d.At(2, 1), 0x00FF00u);
    ASSERT_EQ(d.vp->Clear2(1, &all, D3DCLEAR_ZBUFFER, 0, std::nanf(""), 0), D3D_OK);
    EXPECT_EQ(d.DepthAt(2, 1), 0u);
    m->Release();
}

TEST(D3DDraw, TexturesCountOnTheirSurfaceAndTheDeviceHoldsTheBoundOne) {
    Device d(2, 2);
    IDirectDrawSurface4* surf = nullptr;
    IDirect3DTexture2* t = d.Texture(
        2, 2, 1, kFormat565, [](int, int, int) { return 0xFFFFu; }, &surf);
    IDirect3DTexture2* again = nullptr;
    ASSERT_EQ(surf->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&again)), S_OK);
    EXPECT_EQ(again, t);
    EXPECT_EQ(t->Surface(), surf);
    EXPECT_EQ(again->Release(), 2u);  // the surface and the texture
    ASSERT_EQ(d.dev->SetTexture(0, t), D3D_OK);
    IDirect3DTexture2* bound = nullptr;
    ASSERT_EQ(d.dev->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, t);
    bound->Release();
    EXPECT_EQ(d.dev->SetTexture(3, t), DDERR_INVALIDPARAMS);
    // The game releases its texture and surface; the bound texture lives on in the device.
    EXPECT_EQ(t->Release(), 2u);
    EXPECT_EQ(surf->Release(), 1u);
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    d.Stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
    d.Quad(0, 0, 2, 2, 0.5f, 0xFFFFFFFFu);
    EXPECT_EQ(d.Count(kWhite), 4);
    EXPECT_EQ(d.dev->SetTexture(0, nullptr), D3D_OK);

    // Only texture surfaces give the interface, and the query can be made to fail.
    IDirect3DTexture2* none = nullptr;
    EXPECT_EQ(d.target->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&none)),
              E_NOINTERFACE);
    IDirectDrawSurface4* other = nullptr;
    IDirect3DTexture2* t2 = d.Texture(
        1, 1, 1, kFormat565, [](int, int, int) { return 0u; }, &other);
    host::ArmFault("IDirectDrawSurface4::QueryInterface:Texture");
    EXPECT_EQ(other->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&none)), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    t2->Release();
    EXPECT_EQ(other->Release(), 0u);
}

TEST(D3DDraw, TheRecorderKeepsCopiesOfTheVerticesIndicesAndMatrices) {
    Device d(4, 4);
    D3DRecorder rec;
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    D3DMATRIX m = Identity();
    m._41 = 0.25f;
    m._43 = 7.0f;
    ASSERT_EQ(d.dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &m), D3D_OK);
    m._41 = 0;
    ASSERT_EQ(d.dev->SetTransform(D3DTRANSFORMSTATE_WORLD, &m), D3D_OK);
    D3DLVERTEX line[2] = {{0.0f, 0.5f, 0.1f, 0, 0xFF00FF00u, 0x11u, 0.5f, 0.25f},
                          {0.5f, 0.75f, 0.1f, 0, 0xFF0000FFu, 0x22u, 1, 2}};
    WORD indices[2] = {1, 0};
    ASSERT_EQ(d.dev->DrawIndexedPrimitive(D3DPT_LINELIST, D3DFVF_LVERTEX, line, 2, indices, 2, 0), D3D_OK);
    // Strided input is gathered into the format's layout.
    const float pos[3][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {1, -1, 0.5f}};
    const D3DCOLOR colours[3] = {1, 2, 3};
    const float uv[3][2] = {{0.5f, 1}, {2, 3}, {4, 5}};
    D3DDRAWPRIMITIVESTRIDEDDATA s{};
    s.position = {const_cast<float*>(&pos[0][0]), 12};
    s.diffuse = {const_cast<D3DCOLOR*>(colours), 4};
    s.specular = {const_cast<D3DCOLOR*>(colours), 4};
    s.textureCoords[0] = {const_cast<float*>(&uv[0][0]), 8};
    ASSERT_EQ(d.dev->DrawPrimitiveStrided(D3DPT_TRIANGLELIST, D3DFVF_LVERTEX, &s, 3, 0), D3D_OK);
    // The screen layout 0x1C4.
    D3DTLVERTEX screen[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0, 0},
                             {4, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 1, 0},
                             {0, 4, 0.5f, 1, 0xFF123456u, 0, 0, 1}};
    ASSERT_EQ(d.dev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, screen, 3, 0), D3D_OK);
    ASSERT_EQ(d.dev->EndScene(), D3D_OK);

    std::vector<D3DMATRIX> matrices;
    for (const D3DCallRecord& c : rec.Calls())
        if (c.call == D3DCall::SetTransform) matrices.push_back(c.matrix);
    ASSERT_EQ(matrices.size(), 2u);
    EXPECT_EQ(matrices[0]._41, 0.25f);
    EXPECT_EQ(matrices[0]._43, 7.0f);
    EXPECT_EQ(matrices[1]._41, 0.0f);
    EXPECT_EQ(matrices[1]._11, 1.0f);

    ASSERT_EQ(rec.Draws().size(), 3u);
    const D3DDrawRecord& l = rec.Draws()[0];
    ASSERT_EQ(l.vertices.size(), 2 * sizeof(D3DLVERTEX));
    EXPECT_EQ(l.Vertex<D3DLVERTEX>(1).x, 0.5f);
    EXPECT_EQ(l.Vertex<D3DLVERTEX>(1).color, 0xFF0000FFu);
    EXPECT_EQ(l.Vertex<D3DLVERTEX>(0).tv, 0.25f);
    EXPECT_EQ(l.indices, (std::vector<WORD>{1, 0}));
    const D3DDrawRecord& st = rec.Draws()[1];
    ASSERT_EQ(st.vertices.size(), 3 * sizeof(D3DLVERTEX));
    EXPECT_TRUE(st.indices.empty());
    for (int i = 0; i < 3; ++i) {
        const D3DLVERTEX v = st.Vertex<D3DLVERTEX>(i);
        EXPECT_EQ(v.x, pos[i][0]);
        EXPECT_EQ(v.y, pos[i][1]);
        EXPECT_EQ(v.color, colours[i]);
        EXPECT_EQ(v.specular, colours[i]);
        EXPECT_EQ(v.tu, uv[i][0]);
        EXPECT_EQ(v.tv, uv[i][1]);
    }
    const D3DDrawRecord& sc = rec.Draws()[2];
    EXPECT_EQ(sc.fvf, 0x1C4u);
    EXPECT_EQ(sc.Vertex<D3DTLVERTEX>(2).color, 0xFF123456u);
    EXPECT_EQ(sc.Vertex<D3DTLVERTEX>(1).sx, 4.0f);
}

TEST(D3DDraw, TheRasterSkipKeepsEveryCallAndStateButDrawsAndClearsNothing) {
    struct SkipSwitch {
        SkipSwitch() { setenv("MURROX_RASTER_SKIP", "1", 1); }
        ~SkipSwitch() { unsetenv("MURROX_RASTER_SKIP"); }
    };
    std::unique_ptr<Device> skipping;
    {
        SkipSwitch on;
        skipping = std::make_unique<Device>(8, 6);
    }
    Device drawing(8, 6);
    for (Device* d : {skipping.get(), &drawing}) {
        d->Fill(kBlue);
        ASSERT_EQ(d->dev->BeginScene(), D3D_OK);
        EXPECT_EQ(d->dev->SetRenderState(D3DRENDERSTATE_ZENABLE, 0), D3D_OK);
        EXPECT_EQ(d->Quad(0, 0, 8, 6, 0.5f, 0xFFFF0000u), D3D_OK);
        EXPECT_EQ(d->dev->EndScene(), D3D_OK);
        DWORD z = 1;
        EXPECT_EQ(d->dev->GetRenderState(D3DRENDERSTATE_ZENABLE, &z), D3D_OK);
        EXPECT_EQ(z, 0u);
    }
    // The skipping device takes the clear and the quad and leaves its target as it was made.
    EXPECT_EQ(skipping->Count(0x000000), 48);
    EXPECT_EQ(drawing.Count(kRed), 48);
}

// Surfaces that no queued draw writes (the front buffer, the interface's pictures) are blitted
// and locked while the device's draws may still be filling, as the cursor is drawn in the middle
// of a frame, and the draws go on filling in one run; a blit that reads or writes a target of
// the queued draws finishes them first, a blit within the target included, and copies the drawn
// pixels.
TEST(D3DDraw, BlitsBesideQueuedDrawsAndOfTheTargetSeeFinishedPixels) {
    Device d(8, 4);
    d.dev->Raster().SetThreads(2);  // the draws are queued and filled by the helpers
    auto plain = [&d](uint32_t rgb) {
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        desc.dwWidth = 4;
        desc.dwHeight = 4;
        desc.ddpfPixelFormat = MakeRgbPixelFormat(kFormat888);
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        IDirectDrawSurface4* s = nullptr;
        EXPECT_EQ(d.dd4->CreateSurface(&desc, &s, nullptr), DD_OK);
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = rgb;
        EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
        return s;
    };
    IDirectDrawSurface4* picture = plain(kGreen);
    IDirectDrawSurface4* screen = plain(0);
    auto drawn = [&d](int x, int y) {  // the target's memory as it is, without waiting
        BYTE r, g, b, a;
        UnpackPixel(d.target->Format(), ReadPixel(d.target->DrawingView(), x, y), r, g, b, a);
        return Rgb(r, g, b);
    };
    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    ASSERT_EQ(d.Quad(0, 0, 4, 4, 0.5f, 0xFFFF0000u), D3D_OK);
    EXPECT_EQ(screen->BltFast(0, 0, picture, nullptr, DDBLTFAST_WAIT), DD_OK);
    DDSURFACEDESC2 lock{};
    lock.dwSize = sizeof lock;
    EXPECT_EQ(screen->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(screen->Unlock(nullptr), DD_OK);
    BYTE r, g, b, a;
    UnpackPixel(screen->Format(), ReadPixel(screen->DrawingView(), 2, 2), r, g, b, a);
    EXPECT_EQ(Rgb(r, g, b), kGreen);

    RECT left = {0, 0, 4, 4}, right = {4, 0, 8, 4};
    EXPECT_EQ(d.target->Blt(&right, d.target, &left, DDBLT_WAIT, nullptr), DD_OK);
    EXPECT_EQ(drawn(1, 1), kRed);
    EXPECT_EQ(drawn(6, 2), kRed) << "the copy within the target reads the finished quad";

    ASSERT_EQ(d.Quad(0, 0, 8, 4, 0.25f, 0xFF0000FFu), D3D_OK);
    EXPECT_EQ(screen->BltFast(0, 0, d.target, &left, DDBLTFAST_WAIT), DD_OK);
    UnpackPixel(screen->Format(), ReadPixel(screen->DrawingView(), 3, 3), r, g, b, a);
    EXPECT_EQ(Rgb(r, g, b), kBlue) << "a blit from the target reads its finished pixels";
    EXPECT_EQ(d.dev->EndScene(), D3D_OK);

    ASSERT_EQ(d.dev->BeginScene(), D3D_OK);
    d.dev->Raster().TakeThreadTimes();
    ASSERT_EQ(d.Quad(0, 0, 8, 4, 0.125f, 0xFFFF0000u), D3D_OK);
    EXPECT_EQ(screen->BltFast(0, 0, picture, nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(screen->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(screen->Unlock(nullptr), DD_OK);
    EXPECT_EQ(picture->Lock(nullptr, &lock, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(picture->Unlock(nullptr), DD_OK);
    ASSERT_EQ(d.Quad(0, 0, 8, 4, 0.0625f, 0xFF00FF00u), D3D_OK);
    const auto times = d.dev->Raster().TakeThreadTimes();
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times[0].runs, 1u) << "a look at a surface no draw writes waited for the filling";
    EXPECT_EQ(d.dev->EndScene(), D3D_OK);
    picture->Release();
    screen->Release();
}
