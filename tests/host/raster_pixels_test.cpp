// Golden-image tests of the rasterizer's per-pixel rules on small targets.
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "host/raster/workers.h"
#include "raster_canvas.h"

using namespace raster_test;

TEST(RasterFill, TopLeftRuleCoversEachPixelOnce) {
    Canvas c(8, 8);
    // Edges through pixel centres: the left and top ones are in, the right and bottom ones out.
    c.Quad(1.5f, 1.5f, 4.5f, 3.5f, 0.5f, 0xFFFFFFFF);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(c.At(x, y), (x >= 1 && x <= 3 && y >= 1 && y <= 2) ? 0xFFFFFFu : 0u) << x << "," << y;

    // Two triangles sharing a diagonal, added onto the target: no pixel is drawn twice.
    Canvas d(8, 8);
    d.r.States().SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    d.r.States().SetRender(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    d.r.States().SetRender(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    d.r.States().SetRender(D3DRENDERSTATE_ZENABLE, 0);
    d.Quad(0.3f, 0.7f, 7.6f, 7.2f, 0.5f, 0x00101010);
    int covered = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_TRUE(d.At(x, y) == 0 || d.At(x, y) == 0x101010u) << x << "," << y;
            covered += d.At(x, y) != 0;
        }
    EXPECT_EQ(covered, 8 * 6);  // centres 0.5..7.5 across, 1.5..6.5 down
}

TEST(RasterDepth, TestAndWrite) {
    Canvas c(6, 4);
    c.Quad(0, 0, 4, 4, 0.5f, 0xFF0000);
    EXPECT_EQ(c.DepthAt(1, 1), 32768);  // 0.5 x 65535, rounded
    EXPECT_EQ(c.DepthAt(5, 1), 0xFFFF);
    c.Quad(2, 0, 6, 4, 0.7f, 0x00FF00);  // behind: hidden where the first quad is
    EXPECT_EQ(c.At(3, 1), 0xFF0000u);
    EXPECT_EQ(c.At(4, 1), 0x00FF00u);
    c.r.States().SetRender(D3DRENDERSTATE_ZWRITEENABLE, 0);
    c.Quad(0, 0, 6, 2, 0.25f, 0x0000FF);  // in front, drawn, depth kept
    EXPECT_EQ(c.At(1, 0), 0x0000FFu);
    EXPECT_EQ(c.DepthAt(1, 0), 32768);
    EXPECT_EQ(c.At(1, 2), 0xFF0000u);
    // The depth test can be switched off together with the writes.
    c.r.States().SetRender(D3DRENDERSTATE_ZWRITEENABLE, 1);
    c.r.States().SetRender(D3DRENDERSTATE_ZENABLE, 0);
    c.Quad(0, 2, 6, 4, 0.9f, 0xFFFFFF);
    EXPECT_EQ(c.At(1, 3), 0xFFFFFFu);
    EXPECT_EQ(c.DepthAt(1, 3), 32768);
}

TEST(RasterDepth, BiasPullsTowardTheViewer) {
    Canvas c(4, 4);
    c.r.States().SetRender(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
    c.Quad(0, 0, 4, 4, 0.5f, 0xFF0000);
    c.Quad(0, 0, 4, 4, 0.5f, 0x00FF00);  // equal depth fails LESS
    EXPECT_EQ(c.At(1, 1), 0xFF0000u);
    c.r.States().SetRender(D3DRENDERSTATE_ZBIAS, 1);
    c.Quad(0, 0, 4, 4, 0.5f, 0x00FF00);  // one step nearer passes
    EXPECT_EQ(c.At(1, 1), 0x00FF00u);
    EXPECT_EQ(c.DepthAt(1, 1), 32767);
    c.r.States().SetRender(D3DRENDERSTATE_ZBIAS, 15);
    c.Quad(0, 0, 4, 4, 0.5f, 0x0000FF);
    EXPECT_EQ(c.DepthAt(1, 1), 32768 - 15);
}

TEST(RasterTexture, PerspectiveCorrectAgainstAffine) {
    // A 16 x 1 texture of distinct texels across a quad whose right side is four times farther.
    TestTexture t;
    std::vector<uint32_t> texels;
    for (uint32_t i = 0; i < 16; ++i)
        texels.push_back(0xFF000000u | (i * 16));
    t.Add(16, 1, texels);
    for (int perspective : {1, 0}) {
        Canvas c(32, 2);
        c.r.SetTexture(0, &t.texture);
        c.r.States().SetRender(D3DRENDERSTATE_TEXTUREPERSPECTIVE, perspective);
        SetStage(c.r, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
        const float q0 = 1.0f, q1 = 0.25f;
        ScreenVertex v[4] = {{0, 0, 0.5f, q0, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                             {32, 0, 0.5f, q1, 0xFFFFFFFF, 0, 1, 0, 0, 0},
                             {32, 2, 0.5f, q1, 0xFFFFFFFF, 0, 1, 1, 0, 0},
                             {0, 2, 0.5f, q0, 0xFFFFFFFF, 0, 0, 1, 0, 0}};
        c.r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4);
        int differing = 0;
        for (int x = 0; x < 32; ++x) {
            const double t1 = (x + 0.5) / 32.0;
            const double u = perspective ? (t1 * q1) / ((1 - t1) * q0 + t1 * q1) : t1;
            const double texel = u * 16;
            if (std::fabs(texel - std::round(texel)) < 1e-3) continue;
            const uint32_t want = static_cast<uint32_t>(std::floor(texel)) * 16;
            EXPECT_EQ(c.At(x, 0), want) << "perspective " << perspective << " x " << x;
            const double affine = t1 * 16;
            differing += std::floor(affine) != std::floor(texel);
        }
        if (perspective) {
            EXPECT_GT(differing, 10);
        }
    }
}

TEST(RasterTexture, PointAgainstBilinear) {
    // A 2 x 2 texture stretched over 8 x 8 pixels.
    TestTexture t;
    const uint32_t tex[4] = {0xFF000000u, 0xFFFFFFFFu, 0xFF0000FFu, 0xFFFF0000u};
    t.Add(2, 2, {tex[0], tex[1], tex[2], tex[3]});
    for (DWORD filter : {D3DTFG_POINT, D3DTFG_LINEAR}) {
        Canvas c(8, 8);
        c.r.SetTexture(0, &t.texture);
        SetStage(c.r, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
        c.r.States().SetStage(0, D3DTSS_MAGFILTER, filter);
        c.r.States().SetStage(0, D3DTSS_MINFILTER, filter);
        c.Quad(0, 0, 8, 8, 0.5f, 0xFFFFFFFF);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const double u = (x + 0.5) / 8, v = (y + 0.5) / 8;
                uint32_t want[3];
                if (filter == D3DTFG_POINT) {  // the texel containing (u W, v H)
                    const uint32_t texel = tex[static_cast<int>(v * 2) * 2 + static_cast<int>(u * 2)];
                    for (int k = 0; k < 3; ++k)
                        want[k] = Ch(texel, 8 * k);
                } else {
                    // Texel centres at u W - 0.5, wrapping, 8-bit weights.
                    const int si = static_cast<int>(std::floor((u * 2 - 0.5) * 256));
                    const int ti = static_cast<int>(std::floor((v * 2 - 0.5) * 256));
                    const int x0 = si >> 8, y0 = ti >> 8, fx = si & 255, fy = ti & 255;
                    auto at = [&](int tx, int ty) { return tex[(ty & 1) * 2 + (tx & 1)]; };
                    for (int k = 0; k < 3; ++k) {
                        auto lerp = [](uint32_t a, uint32_t b, int f) {
                            return (a * (256 - f) + b * f) >> 8;
                        };
                        const uint32_t top = lerp(Ch(at(x0, y0), 8 * k), Ch(at(x0 + 1, y0), 8 * k), fx);
                        const uint32_t bot =
                            lerp(Ch(at(x0, y0 + 1), 8 * k), Ch(at(x0 + 1, y0 + 1), 8 * k), fx);
                        want[k] = lerp(top, bot, fy);
                    }
                }
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(static_cast<int>(Ch(c.At(x, y), 8 * k)), static_cast<int>(want[k]),
                                filter == D3DTFG_POINT ? 0 : 1)
                        << "filter " << filter << " at " << x << "," << y << " channel " << k;
            }
    }
}

TEST(RasterTexture, MipLevelFromTheLargerStep) {
    // Five levels of one colour each: the colour tells which level was sampled.
    TestTexture t;
    const uint32_t colours[5] = {0xFF100000u, 0xFF200000u, 0xFF300000u, 0xFF400000u, 0xFF500000u};
    for (int l = 0, s = 16; l < 5; ++l, s /= 2)
        t.Add(s, s, std::vector<uint32_t>(s * s, colours[l]));
    struct Case {
        float width;  // pixels across the quad
        float uSpan;  // texture repeats across it
        float height;
        float vSpan;
        int level;
    };
    const Case cases[] = {
        {16, 1, 16, 1, 0},          // one texel per pixel
        {16, 1.3f, 16, 1, 0},       // step 1.3: log2 + 0.5 = 0.88
        {16, 1.5f, 16, 1, 1},       // step 1.5: 1.08
        {8, 1, 8, 1, 1},            // step 2
        {16, 2.5f, 16, 1, 1},       // step 2.5: 1.82
        {16, 3, 16, 1, 2},          // step 3: 2.08
        {16, 1, 4, 1, 2},           // the larger of the two steps (4 along y)
        {2, 1, 2, 1, 3},            // step 8
        {2, 4, 2, 4, 4},            // step 32, clamped to the last level
        {16, 0.25f, 16, 0.25f, 0},  // magnified
    };
    for (const Case& k : cases) {
        Canvas c(16, 16);
        c.r.SetTexture(0, &t.texture);
        SetStage(c.r, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
        c.r.States().SetStage(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
        c.Quad(0, 0, k.width, k.height, 0.5f, 0xFFFFFFFF, 0, 0, k.uSpan, k.vSpan);
        EXPECT_EQ(c.At(0, 0), colours[k.level] & 0xFFFFFF) << k.width << " " << k.uSpan << " " << k.height;
        // Without the mip filter level 0 is always used.
        c.r.States().SetStage(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
        c.Quad(0, 0, k.width, k.height, 0.4f, 0xFFFFFFFF, 0, 0, k.uSpan, k.vSpan);
        EXPECT_EQ(c.At(0, 0), colours[0] & 0xFFFFFF);
    }
}

TEST(RasterTexture, ThreeStageCascadeAndTwoStageFallback) {
    TestTexture t0, t1;
    const uint32_t a = 0xFFC08040u, b = 0x80FF60A0u, d = 0x6090E0F0u;
    t0.Add(1, 1, {a});
    t1.Add(1, 1, {b});
    // Three stages: texture 0, times texture 1, times the vertex colour; alpha from the vertex.
    Canvas c(4, 4);
    c.r.SetTexture(0, &t0.texture);
    c.r.SetTexture(1, &t1.texture);
    SetStage(c.r, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE);
    SetStage(c.r, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_DISABLE);
    SetStage(c.r, 2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
             D3DTA_DIFFUSE);
    c.r.States().SetStage(1, D3DTSS_TEXCOORDINDEX, 1);
    c.Quad(0, 0, 4, 4, 0.5f, d);
    const uint32_t three = ModColor(d, ModColor(b, a));
    EXPECT_EQ(c.At(1, 1), three & 0xFFFFFF);

    // Two stages: texture 0 times the vertex colour, times texture 1.
    SetStage(c.r, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE);
    SetStage(c.r, 1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT, D3DTOP_SELECTARG2, D3DTA_TEXTURE,
             D3DTA_DIFFUSE);
    c.r.States().SetStage(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
    c.Quad(0, 0, 4, 4, 0.4f, d);
    const uint32_t two = ModColor(b, ModColor(a, d));
    EXPECT_EQ(c.At(1, 1), two & 0xFFFFFF);
    EXPECT_NE(two & 0xFFFFFF, 0u);

    // The alpha the cascade ends with is the vertex alpha: blending shows it.
    c.Fill(0);
    c.r.States().SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    c.r.States().SetRender(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    c.r.States().SetRender(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ZERO);
    c.Quad(0, 0, 4, 4, 0.3f, d);
    EXPECT_EQ(c.At(1, 1), ModColor(two, 0xFF000000u | (0x010101u * Ch(d, 24))) & 0xFFFFFF);
}

TEST(RasterTexture, ColourKeyOnTheNearestTexel) {
    // 5-6-5 texels: the key (pure blue) on the left, red on the right.
    std::vector<uint16_t> texels = {0x001F, 0xF800};
    PixelView view{texels.data(), 4, 2, 1, kFormat565};
    Texture t;
    t.SetLevels(&view, 1);
    t.SetColorKey(true, 0x001F);
    for (int keyOn : {1, 0}) {
        Canvas c(8, 1);
        c.Fill(0x123456);
        c.r.SetTexture(0, &t);
        SetStage(c.r, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
        c.r.States().SetStage(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
        c.r.States().SetStage(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
        c.r.States().SetStage(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
        c.r.States().SetRender(D3DRENDERSTATE_COLORKEYENABLE, keyOn);
        c.Quad(0, 0, 8, 1, 0.5f, 0xFFFFFFFF);
        for (int x = 0; x < 8; ++x) {
            if (keyOn && x < 4) {
                EXPECT_EQ(c.At(x, 0), 0x123456u) << x;  // nothing drawn, not even filtered
                EXPECT_EQ(c.DepthAt(x, 0), 0xFFFF);
            } else {
                EXPECT_NE(c.At(x, 0), 0x123456u) << x;
            }
        }
        // Filtering mixes the keyed texel's colour into the drawn ones next to it.
        EXPECT_GT(Ch(c.At(4, 0), 0), 0u);
    }
}

TEST(RasterPixel, AlphaTestLessOrEqualFifteen) {
    // 4-4-4-4 texels with alpha 0 and 1 (17 after widening): only alpha 0 passes.
    std::vector<uint16_t> texels = {0x0F00, 0x10F0};
    PixelView view{texels.data(), 4, 2, 1, kFormat4444};
    Texture t;
    t.SetLevels(&view, 1);
    Canvas c(4, 1);
    c.r.SetTexture(0, &t);
    SetStage(c.r, 0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
    c.r.States().SetRender(D3DRENDERSTATE_ALPHATESTENABLE, 1);
    c.r.States().SetRender(D3DRENDERSTATE_ALPHAREF, 15);
    c.r.States().SetRender(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_LESSEQUAL);
    c.Quad(0, 0, 4, 1, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(c.At(0, 0), 0xFF0000u);
    EXPECT_EQ(c.At(1, 0), 0xFF0000u);
    EXPECT_EQ(c.At(2, 0), 0u);
    EXPECT_EQ(c.DepthAt(2, 0), 0xFFFF);  // a dropped pixel writes no depth
    EXPECT_EQ(c.DepthAt(0, 0), 32768);
}

TEST(RasterPixel, BlendOneSourceAlphaMakesHighAlphaSeeThrough) {
    Canvas c(4, 1);
    c.Fill(0x604020);
    c.r.States().SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    c.r.States().SetRender(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    c.r.States().SetRender(D3DRENDERSTATE_DESTBLEND, D3DBLEND_SRCALPHA);
    SetStage(c.r, 0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2);
    c.Quad(0, 0, 1, 1, 0.5f, 0x00102030);  // alpha 0: the source alone
    c.Quad(1, 0, 2, 1, 0.5f, 0xFF102030);  // alpha 255: source plus the whole target
    c.Quad(2, 0, 3, 1, 0.5f, 0x80102030);  // half of the target shows through
    c.Quad(3, 0, 4, 1, 0.5f, 0x80F0D0F0);  // the sum saturates
    EXPECT_EQ(c.At(0, 0), 0x102030u);
    EXPECT_EQ(c.At(1, 0), 0x706050u);
    EXPECT_EQ(c.At(2, 0), Argb(0, 0x10 + Mod(0x60, 0x80), 0x20 + Mod(0x40, 0x80), 0x30 + Mod(0x20, 0x80)));
    EXPECT_EQ(c.At(3, 0), Argb(0, 0xFF, 0xD0 + Mod(0x40, 0x80), 0xFF));
}

// The factor of one channel (source colour s, target d, alpha as; the 8-8-8 target reads alpha
// 255) for the source side or the target's.
static uint32_t FactorOf(DWORD kind, bool source, uint32_t s, uint32_t d, uint32_t as) {
    switch (kind) {
        case D3DBLEND_ZERO:
            return 0;
        case D3DBLEND_SRCCOLOR:
            return s;
        case D3DBLEND_INVSRCCOLOR:
            return 255 - s;
        case D3DBLEND_SRCALPHA:
            return as;
        case D3DBLEND_INVSRCALPHA:
            return 255 - as;
        case D3DBLEND_DESTALPHA:
            return 255;
        case D3DBLEND_INVDESTALPHA:
            return 0;
        case D3DBLEND_DESTCOLOR:
            return d;
        case D3DBLEND_INVDESTCOLOR:
            return 255 - d;
        case D3DBLEND_SRCALPHASAT:
            return 0;  // min(As, 1 - Ad) with Ad 1
        case D3DBLEND_BOTHSRCALPHA:
            return source ? as : 255 - as;
        case D3DBLEND_BOTHINVSRCALPHA:
            return source ? 255 - as : as;
        default:
            return 255;  // ONE
    }
}

TEST(RasterPixel, EveryPairOfBlendFactorsRoundsEachProductAndSaturatesTheSum) {
    // Cells of 9 pixels in a row: the first 8 are read and stored as one block, the ninth alone.
    constexpr int kKinds = 13, kCell = 9;
    const uint32_t src = 0x80C04020, dst = 0x60A0E0;
    Canvas c(kKinds * kCell, kKinds);
    c.Fill(dst);
    c.r.States().SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    SetStage(c.r, 0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2);
    for (int sk = 0; sk < kKinds; ++sk)
        for (int dk = 0; dk < kKinds; ++dk) {
            c.r.States().SetRender(D3DRENDERSTATE_SRCBLEND, static_cast<DWORD>(sk + 1));
            c.r.States().SetRender(D3DRENDERSTATE_DESTBLEND, static_cast<DWORD>(dk + 1));
            c.Quad(static_cast<float>(sk * kCell), static_cast<float>(dk),
                   static_cast<float>((sk + 1) * kCell), static_cast<float>(dk + 1), 0.5f, src);
        }
    for (int sk = 0; sk < kKinds; ++sk)
        for (int dk = 0; dk < kKinds; ++dk) {
            const DWORD sKind = static_cast<DWORD>(sk + 1);
            // The "both" factors set the target's side from the source blend alone.
            const DWORD dKind = sKind >= D3DBLEND_BOTHSRCALPHA ? sKind : static_cast<DWORD>(dk + 1);
            uint32_t want = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF, as = src >> 24;
                const uint32_t sum =
                    Mod(s, FactorOf(sKind, true, s, d, as)) + Mod(d, FactorOf(dKind, false, s, d, as));
                want |= std::min(sum, 255u) << shift;
            }
            for (int x = sk * kCell; x < (sk + 1) * kCell; ++x)
                ASSERT_EQ(c.At(x, dk), want) << "source " << sKind << ", target " << dk + 1 << ", x " << x;
        }
}

TEST(RasterPixel, SpecularAddsToTheColour) {
    Canvas c(2, 1);
    SetStage(c.r, 0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2);
    c.Quad(0, 0, 1, 1, 0.5f, 0xFF102030, 0, 0, 1, 1, 0xFF0101F0);
    EXPECT_EQ(c.At(0, 0), 0x102030u);
    c.r.States().SetRender(D3DRENDERSTATE_SPECULARENABLE, 1);
    c.Quad(1, 0, 2, 1, 0.5f, 0xFF102030, 0, 0, 1, 1, 0xFF0101F0);
    EXPECT_EQ(c.At(1, 0), 0x1121FFu);
}

TEST(RasterPixel, FlatShadingTakesTheFirstVertex) {
    Canvas c(4, 4);
    c.r.States().SetRender(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    ScreenVertex v[3] = {{0, 0, 0.5f, 1, 0xFF00FF00, 0, 0, 0, 0, 0},
                         {4, 0, 0.5f, 1, 0xFFFF0000, 0, 0, 0, 0, 0},
                         {0, 4, 0.5f, 1, 0xFF0000FF, 0, 0, 0, 0, 0}};
    c.r.DrawScreen(D3DPT_TRIANGLELIST, v, 3);
    EXPECT_EQ(c.At(0, 0), 0x00FF00u);
    EXPECT_EQ(c.At(2, 0), 0x00FF00u);
    EXPECT_EQ(c.At(0, 2), 0x00FF00u);
    c.r.States().SetRender(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
    c.r.States().SetRender(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    c.r.DrawScreen(D3DPT_TRIANGLELIST, v, 3);
    EXPECT_NE(c.At(2, 0), 0x00FF00u);

    // Lines take their first vertex's colour too: screen lines, and clip-space lines whole or
    // cut by the view volume (the third one starts left of it).
    for (DWORD shade : {D3DSHADE_FLAT, D3DSHADE_GOURAUD}) {
        Canvas l(8, 3);
        l.r.States().SetRender(D3DRENDERSTATE_SHADEMODE, shade);
        ScreenVertex line[2] = {{0, 0.5f, 0.5f, 1, 0xFF00FF00, 0, 0, 0, 0, 0},
                                {8, 0.5f, 0.5f, 1, 0xFFFF0000, 0, 0, 0, 0, 0}};
        l.r.DrawScreen(D3DPT_LINELIST, line, 2);
        const ClipVertex whole[2] = {{-1, 0, 0.5f, 1, 0xFF00FF00, 0, 0, 0, 0, 0, 1},
                                     {1, 0, 0.5f, 1, 0xFFFF0000, 0, 0, 0, 0, 0, 1}};
        l.r.Draw(D3DPT_LINELIST, whole, 2);
        const ClipVertex cut[2] = {{-3, -0.6f, 0.5f, 1, 0xFF00FF00, 0, 0, 0, 0, 0, 1},
                                   {1, -0.6f, 0.5f, 1, 0xFFFF0000, 0, 0, 0, 0, 0, 1}};
        l.r.Draw(D3DPT_LINELIST, cut, 2);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) {
                if (shade == D3DSHADE_FLAT) {
                    EXPECT_EQ(l.At(x, y), 0x00FF00u) << x << "," << y;
                } else if (x == 6) {
                    EXPECT_GT(Ch(l.At(x, y), 16), 200u) << y;  // red grows toward the end
                }
            }
    }
}

namespace {

ScreenVertex At(float x, float y, D3DCOLOR c = 0xFFFFFFFF) {
    return {x, y, 0.5f, 1, c, 0, 0, 0, 0, 0};
}

}  // namespace

TEST(RasterPixel, CullModes) {
    struct Case {
        DWORD cull;
        bool clockwiseDrawn, counterDrawn;
    };
    const Case cases[] = {{D3DCULL_NONE, true, true}, {D3DCULL_CCW, true, false}, {D3DCULL_CW, false, true}};
    for (const Case& k : cases) {
        Canvas c(8, 4);
        c.r.States().SetRender(D3DRENDERSTATE_CULLMODE, k.cull);
        // Clockwise on the screen (y down): top-left, top-right, bottom-left.
        ScreenVertex cw[3] = {At(0, 0), At(4, 0), At(0, 4)};
        ScreenVertex ccw[3] = {At(4, 0), At(4, 4), At(8, 0)};
        c.r.DrawScreen(D3DPT_TRIANGLELIST, cw, 3);
        c.r.DrawScreen(D3DPT_TRIANGLELIST, ccw, 3);
        EXPECT_EQ(c.At(0, 0) != 0, k.clockwiseDrawn) << k.cull;
        EXPECT_EQ(c.At(6, 0) != 0, k.counterDrawn) << k.cull;
    }
}

TEST(RasterPixel, PointAndWireFill) {
    Canvas c(8, 8);
    c.r.States().SetRender(D3DRENDERSTATE_FILLMODE, D3DFILL_POINT);
    c.Quad(1, 1, 6, 6, 0.5f, 0xFFFFFFFF);
    int drawn = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            drawn += c.At(x, y) != 0;
    EXPECT_EQ(drawn, 4);
    EXPECT_NE(c.At(1, 1), 0u);
    EXPECT_NE(c.At(6, 6), 0u);

    Canvas w(8, 8);
    w.r.States().SetRender(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    w.Quad(1, 1, 6, 6, 0.5f, 0xFFFFFFFF);
    EXPECT_NE(w.At(3, 1), 0u);  // top edge
    EXPECT_NE(w.At(1, 3), 0u);  // left edge
    EXPECT_EQ(w.At(4, 2), 0u);  // inside, off the diagonal
}

TEST(RasterPixel, LinesLeaveOutTheLastPixel) {
    Canvas c(8, 3);
    ScreenVertex v[2] = {At(1.5f, 1.5f), At(5.5f, 1.5f)};
    c.r.DrawScreen(D3DPT_LINELIST, v, 2);
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(c.At(x, 1) != 0, x >= 1 && x <= 4) << x;
}

TEST(RasterTarget, FiveSixFiveAndFiveFiveFive) {
    for (PixelFormat f : {kFormat565, kFormat555}) {
        std::vector<uint16_t> px(4 * 2, 0);
        PixelView view{px.data(), 8, 4, 2, f};
        Rasterizer r;
        r.SetColorTarget(view);
        r.SetDepthTarget(nullptr);
        Viewport vp;
        vp.width = 4, vp.height = 2;
        r.SetViewport(vp);
        r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        ScreenVertex v[4] = {At(0, 0), At(2, 0), At(2, 2), At(0, 2)};
        r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4);
        for (ScreenVertex& x : v)
            x.sx += 2, x.diffuse = 0xFF84C622;
        r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4);
        EXPECT_EQ(px[0], f == kFormat565 ? 0xFFFF : 0x7FFF);
        EXPECT_EQ(px[3], PackPixel(f, 0x84, 0xC6, 0x22));
        // Blending reads the target back with bit replication: adding black keeps the pixels.
        r.States().SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        r.States().SetRender(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
        for (ScreenVertex& x : v)
            x.diffuse = 0xFF000000;
        r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4);
        EXPECT_EQ(px[3], PackPixel(f, 0x84, 0xC6, 0x22));
    }
}

// Every stored value of a 16-bit target is read back by bit replication when blending, on runs
// of whole lanes and on the pixels at a span's ends alike; the pixels that fail the depth test
// among them keep their values.
TEST(RasterTarget, BlendingReadsEveryStoredValueBack) {
    struct Case {
        PixelFormat format;
        int bits[3];  // red, green, blue
    };
    for (const Case& c : {Case{kFormat565, {5, 6, 5}}, Case{kFormat555, {5, 5, 5}}}) {
        std::vector<uint16_t> px(256 * 256);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<uint16_t>(i);
        const std::vector<uint16_t> before = px;
        PixelView view{px.data(), 512, 256, 256, c.format};
        Rasterizer r;
        r.SetColorTarget(view);
        std::vector<uint16_t> depth(256 * 256);
        for (size_t i = 0; i < depth.size(); ++i)
            depth[i] = i % 3 == 0 ? 0 : 0xFFFF;  // every third column in front
        PixelView depthView{depth.data(), 512, 256, 256, {16, 0, 0, 0, 0}};
        r.SetDepthTarget(&depthView);
        Viewport vp;
        vp.width = 256, vp.height = 256;
        r.SetViewport(vp);
        r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        r.States().SetRender(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
        r.States().SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
        r.States().SetRender(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
        r.States().SetRender(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
        ScreenVertex v[4] = {At(3, 0), At(253, 0), At(253, 256), At(3, 256)};
        for (ScreenVertex& x : v)
            x.diffuse = 0xFF030201;  // added to what is there
        r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const uint16_t p = before[y * 256 + x];
                uint32_t ch[3];
                int shift = c.bits[1] + c.bits[2];
                for (int k = 0; k < 3; ++k) {
                    const int n = c.bits[k];
                    const uint32_t v8 = (((p >> shift) & ((1u << n) - 1)) << (8 - n)) |
                                        (((p >> shift) & ((1u << n) - 1)) >> (2 * n - 8));
                    ch[k] = std::min(255u, v8 + ((0x030201u >> (16 - 8 * k)) & 0xFFu));
                    shift -= k < 2 ? c.bits[k + 1] : 0;
                }
                const bool drawn = x >= 3 && x < 253 && (y * 256 + x) % 3 != 0;
                const uint16_t want = drawn ? static_cast<uint16_t>(PackPixel(c.format, ch[0], ch[1], ch[2])) : p;
                ASSERT_EQ(px[y * 256 + x], want) << "format " << c.bits[1] << " at " << x << "," << y;
            }
    }
}

// Rectangles of every width up to two groups of lanes and of one to three rows, drawn at each
// start column: their rows follow each other in a batch, so the groups of lanes begin at every
// offset of a row and hold pieces of several rows. A scattered third of the pixels fails the
// depth test. Blended or not, on each fast target format, every pixel is what the per-pixel
// rule gives, and no pixel outside the rectangles changes.
TEST(RasterTarget, ShortSpansAtEveryAlignmentMatchThePerPixelRule) {
    struct Case {
        PixelFormat format;
        bool blend;
    };
    constexpr int kW = 24, kH = 4, kWidths = 17, kColumns = 8;
    constexpr int kTargetW = kColumns * kW, kTargetH = kWidths * kH;
    constexpr uint32_t kSource = 0x80C04020;  // alpha one half
    for (const Case& c : {Case{kFormat565, true}, Case{kFormat555, true}, Case{kFormat888, true},
                          Case{kFormat565, false}, Case{kFormat888, false}}) {
        const int bytes = c.format.bitCount / 8;
        std::vector<uint8_t> px(static_cast<size_t>(kTargetW * kTargetH * bytes));
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<uint8_t>(i * 37 + (i >> 7));
        const std::vector<uint8_t> before = px;
        PixelView view{px.data(), kTargetW * bytes, kTargetW, kTargetH, c.format};
        std::vector<uint16_t> depth(kTargetW * kTargetH);
        for (size_t i = 0; i < depth.size(); ++i)
            depth[i] = (i * 2654435761u >> 13) % 3 == 0 ? 0 : 0xFFFF;
        PixelView depthView{depth.data(), kTargetW * 2, kTargetW, kTargetH, {16, 0, 0, 0, 0}};
        Rasterizer r;
        r.SetColorTarget(view);
        r.SetDepthTarget(&depthView);
        Viewport vp;
        vp.width = kTargetW, vp.height = kTargetH;
        r.SetViewport(vp);
        r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        r.States().SetRender(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
        r.States().SetRender(D3DRENDERSTATE_ZWRITEENABLE, 0);
        r.States().SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, c.blend ? 1 : 0);
        r.States().SetRender(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        r.States().SetRender(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        SetStage(r, 0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2);
        // Cell (column, width): a rectangle `width` wide from the cell's column `column`, with
        // 1 + (column + width) % 3 rows.
        auto rows = [](int column, int width) { return 1 + (column + width) % 3; };
        for (int w = 1; w <= kWidths; ++w)
            for (int col = 0; col < kColumns; ++col) {
                const float x0 = static_cast<float>(col * kW + col), y0 = static_cast<float>((w - 1) * kH);
                const float x1 = x0 + static_cast<float>(w), y1 = y0 + static_cast<float>(rows(col, w));
                ScreenVertex v[4] = {At(x0, y0), At(x1, y0), At(x1, y1), At(x0, y1)};
                for (ScreenVertex& x : v)
                    x.diffuse = kSource;
                r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4);
            }
        for (int y = 0; y < kTargetH; ++y)
            for (int x = 0; x < kTargetW; ++x) {
                const int w = y / kH + 1, col = x / kW, dx = x - (col * kW + col), dy = y % kH;
                const bool inside = dx >= 0 && dx < w && dy < rows(col, w);
                const bool drawn = inside && depth[y * kTargetW + x] != 0;
                const PixelView was{const_cast<uint8_t*>(before.data()), kTargetW * bytes, kTargetW, kTargetH,
                                    c.format};
                const DWORD old = ReadPixel(was, x, y);
                DWORD want = old;
                if (drawn) {
                    BYTE d[4];
                    UnpackPixel(c.format, old, d[0], d[1], d[2], d[3]);
                    uint32_t ch[3];
                    for (int k = 0; k < 3; ++k) {
                        const uint32_t s = Ch(kSource, 16 - 8 * k), a = kSource >> 24;
                        ch[k] = c.blend ? std::min(255u, Mod(s, a) + Mod(d[k], 255 - a)) : s;
                    }
                    want = PackPixel(c.format, static_cast<BYTE>(ch[0]), static_cast<BYTE>(ch[1]),
                                     static_cast<BYTE>(ch[2]));
                }
                ASSERT_EQ(ReadPixel(view, x, y) & 0xFFFFFF, want & 0xFFFFFF)
                    << "bits " << c.format.bitCount << (c.blend ? " blended" : " stored") << " at " << x << ","
                    << y << " (width " << w << ", column " << col << ")";
            }
    }
}

#include "host/raster/simd.h"

TEST(RasterPixel, ModulateRoundsEveryPair) {
    // Four lanes of (a, b) pairs at a time, against (a x b + 127) / 255.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; b += 4) {
            alignas(16) uint32_t x[4], y[4], out[4];
            for (int k = 0; k < 4; ++k)
                x[k] = a * 0x01010101u, y[k] = (b + k) * 0x01010101u;
            host::raster::detail::Store4(out, host::raster::detail::Mul255x4(host::raster::detail::Load4(x),
                                                                             host::raster::detail::Load4(y)));
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(out[k], Mod(a, b + k) * 0x01010101u) << a << " x " << b + k;
        }
}

#include "host/raster/isa.h"
#include "host/raster/pipeline.h"

// The colour stages of both instruction sets over whole batches, against the per-pixel rounding:
// MODULATE over every pair of channel values (the alpha too), and fog over every colour, fog
// colour and fog factor, the colour's alpha kept.
TEST(RasterPixel, ModulateAndFogOnLanesRoundEveryValue) {
    using namespace host::raster::detail;
    std::vector<const Kernels*> kernels = {&sse2::kKernels};
    if (host::raster::IsaSupported(host::raster::Isa::kAvx2)) kernels.push_back(&avx2::kKernels);
    const auto batch = std::make_unique<Batch>();
    Batch& b = *batch;
    for (const Kernels* k : kernels) {
        const char* isa = k == &sse2::kKernels ? "sse2" : "avx2";
        DrawContext dc;
        dc.write = [](const DrawContext&, Batch&) {};
        dc.cascadeCount = 1;
        dc.cascade[0] = {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE,
                         D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, true};
        // Pixel i's channels of the diffuse colour, which give every value against each texel.
        auto diffuse = [](uint32_t i) { return Argb(255 - i, (i * 7) & 255, i + 128, i); };
        b.n = kBatch;
        for (uint32_t t = 0; t < 256; ++t) {
            for (uint32_t i = 0; i < kBatch; ++i)
                b.diffuse[i] = diffuse(i), b.tex[0][i] = t * 0x01010101u;
            k->process(dc, b);
            for (uint32_t i = 0; i < kBatch; ++i)
                ASSERT_EQ(b.color[i], ModColor(t * 0x01010101u, diffuse(i))) << isa << ", texel " << t << ", pixel " << i;
        }
        dc.cascadeCount = 0;
        dc.fog = true;
        for (uint32_t fog = 0; fog < 256; ++fog) {
            dc.fogColor = fog * 0x010101u;
            for (uint32_t f = 0; f < 256; ++f) {
                for (uint32_t i = 0; i < kBatch; ++i)
                    b.diffuse[i] = diffuse(i), b.specular[i] = (f << 24) | (i * 0x010203u);
                k->process(dc, b);
                for (uint32_t i = 0; i < kBatch; ++i) {
                    const uint32_t c = diffuse(i);
                    auto mix = [&](int shift) { return (Ch(c, shift) * f + fog * (255 - f) + 127) / 255; };
                    ASSERT_EQ(b.color[i], Argb(Ch(c, 24), mix(16), mix(8), mix(0)))
                        << isa << ", fog " << fog << ", factor " << f << ", pixel " << i;
                }
            }
        }
    }
}

TEST(RasterDepth, ThirtyTwoBitDepth) {
    std::vector<uint32_t> color(4 * 2, 0), depth(4 * 2, 0);
    PixelView cv{color.data(), 16, 4, 2, kFormat888};
    PixelView dv{depth.data(), 16, 4, 2, {32, 0, 0, 0, 0}};
    Rasterizer r;
    r.SetColorTarget(cv);
    r.SetDepthTarget(&dv);
    Viewport vp;
    vp.width = 4, vp.height = 2;
    r.SetViewport(vp);
    r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    r.ClearDepth(nullptr);
    EXPECT_EQ(depth[0], 0xFFFFFFFFu);
    ScreenVertex v[4] = {{0, 0, 0.25f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                         {4, 0, 0.25f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                         {4, 2, 0.75f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                         {0, 2, 0.75f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
    r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4);
    // Row centres at 0.5 and 1.5 of 2: depth 0.375 and 0.625 of the range.
    EXPECT_NEAR(depth[0] / 4294967295.0, 0.375, 1e-6);
    EXPECT_NEAR(depth[4] / 4294967295.0, 0.625, 1e-6);
    EXPECT_EQ(color[0], 0xFFFFFFu);

    // Screen depths far beyond the range make the depth plane not a number; such depths count
    // as 0, as they do in the 16-bit buffer.
    ScreenVertex wild[3] = {{0, 0, 3e38f, 1, 0xFFFF0000, 0, 0, 0, 0, 0},
                            {4, 0, -3e38f, 1, 0xFFFF0000, 0, 0, 0, 0, 0},
                            {0, 2, 0.5f, 1, 0xFFFF0000, 0, 0, 0, 0, 0}};
    r.DrawScreen(D3DPT_TRIANGLELIST, wild, 3);
    EXPECT_EQ(depth[0], 0u);
    EXPECT_EQ(color[0], 0xFF0000u);
}

// Deferred, a clear of the whole depth buffer may wait as its value alone; whatever looks at the
// depth after it (a draw, a partial clear, a new depth target, the buffer's memory looked at, the
// end of all filling) sees it written, and of two whole clears the later one.
TEST(RasterDepth, AWaitingWholeClearIsThereWheneverTheDepthIsLookedAt) {
    std::vector<uint32_t> color(4 * 2, 0), depth(4 * 2, 0), other(4 * 2, 0);
    const PixelView cv{color.data(), 16, 4, 2, kFormat888};
    const PixelView dv{depth.data(), 16, 4, 2, {32, 0, 0, 0, 0}};
    const PixelView ov{other.data(), 16, 4, 2, {32, 0, 0, 0, 0}};
    const ScreenVertex tri[3] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                                 {8, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                                 {0, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
    struct Case {
        const char* what;
        std::function<void(Rasterizer&)> look;
        uint32_t depth0, color0;  // pixel 0 after the look
    };
    const uint32_t far = 0xFFFFFFFFu, half = static_cast<uint32_t>(0.5 * 4294967295.0 + 0.5);
    const std::vector<Case> cases = {
        {"a draw tests against it", [&](Rasterizer& r) { r.DrawScreen(D3DPT_TRIANGLELIST, tri, 3); }, half, 0xFFFFFF},
        {"a partial clear", [](Rasterizer& r) { RECT q{2, 0, 4, 2}; r.ClearDepth(&q, 0.0f); }, far, 0},
        {"a new depth target", [&](Rasterizer& r) { r.SetDepthTarget(&ov); }, far, 0},
        {"its memory looked at", [&](Rasterizer&) { FinishDrawing(depth.data()); }, far, 0},
        {"the end of the filling", [](Rasterizer& r) { r.Finish(); }, far, 0},
    };
    for (int threads : {1, 3})
        for (const Case& c : cases) {
            std::fill(depth.begin(), depth.end(), 7u);
            std::fill(color.begin(), color.end(), 0u);
            Rasterizer r;
            r.SetThreads(threads);
            r.SetDeferred(true);
            r.SetColorTarget(cv);
            r.SetDepthTarget(&dv);
            Viewport vp;
            vp.width = 4, vp.height = 2;
            r.SetViewport(vp);
            r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
            r.ClearDepth(nullptr, 0.25f);
            r.ClearDepth(nullptr, 1.0f);  // the later whole clear is the one that counts
            r.FinishFor(other.data());    // other memory looked at: nothing about this depth
            c.look(r);
            r.FinishFor(nullptr);
            // (A drawn depth is a float's steps off the exact half.)
            EXPECT_NEAR(static_cast<double>(depth[0]), static_cast<double>(c.depth0), 256.0)
                << c.what << ", " << threads << " threads";
            EXPECT_EQ(color[0], c.color0) << c.what << ", " << threads << " threads";
        }
}

// A clear writes its rectangle's pixels and no other, whatever the row's alignment in memory, its
// left edge and its width, on targets of 8-, 16- and 32-bit pixels.
TEST(RasterClear, ARectangleOfAnyAlignmentAndWidthIsWrittenWhole) {
    const int w = 48, h = 3;
    for (const PixelFormat& f : {kFormat332, kFormat565, kFormat888}) {
        const int bytes = f.bitCount / 8, pitch = w * bytes + 16;
        std::vector<uint8_t> store(static_cast<size_t>(pitch * h + 64));
        for (int shift = 0; shift < 16; shift += bytes) {
            // Rows that start off a 16-byte boundary by `shift` bytes.
            uint8_t* base = store.data() + (16 - reinterpret_cast<uintptr_t>(store.data()) % 16) % 16 + shift;
            const PixelView view{base, pitch, w, h, f};
            auto at = [&](int x, int y) {
                uint32_t v = 0;
                std::memcpy(&v, base + y * pitch + x * bytes, static_cast<size_t>(bytes));
                return v;
            };
            Rasterizer r;
            r.SetColorTarget(view);
            Viewport vp;
            vp.width = w, vp.height = h;
            r.SetViewport(vp);
            const RECT one{0, 0, 1, 1};
            r.ClearColor(&one, 0xFF4080C0u);
            r.Finish();
            const uint32_t value = at(0, 0);
            for (int left = 0; left < 18; ++left)
                for (int width : {0, 1, 2, 3, 7, 8, 9, 15, 16, 17, 29, 30}) {
                    std::fill(store.begin(), store.end(), uint8_t{0x5A});
                    const RECT q{left, 1, left + width, 2};
                    r.ClearColor(&q, 0xFF4080C0u);
                    r.Finish();
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x) {
                            const bool inside = y == 1 && x >= left && x < left + width;
                            const uint32_t marker = bytes == 4 ? 0x5A5A5A5Au : bytes == 2 ? 0x5A5Au : 0x5Au;
                            ASSERT_EQ(at(x, y), inside ? value : marker)
                                << f.bitCount << " bits, shift " << shift << ", left " << left << ", width "
                                << width << ", pixel " << x << "," << y;
                        }
                    // Nothing beyond the rows was touched either.
                    ASSERT_TRUE(std::all_of(base + pitch * h, base + pitch * h + 16, [](uint8_t b) { return b == 0x5A; }));
                }
        }
    }
}

TEST(RasterTexture, TexelFormatsWidenByBitReplication) {
    struct Case {
        PixelFormat format;
        DWORD raw;
        uint32_t argb;
    };
    const PixelFormat f888in24 = {24, 0xFF0000, 0x00FF00, 0x0000FF, 0};
    const Case cases[] = {
        {kFormat565, 0x8000, 0xFF840000u},      // 5-bit 10000: 10000100
        {kFormat565, 0x0400, 0xFF008200u},      // 6-bit 100000: 10000010
        {kFormat555, 0x7FFF, 0xFFFFFFFFu},      //
        {kFormat1555, 0x801F, 0xFF0000FFu},     // one alpha bit
        {kFormat1555, 0x001F, 0x000000FFu},     //
        {kFormat4444, 0x5A3C, 0x55AA33CCu},     // 4-bit x gives x x 17
        {kFormat332, 0xE0, 0xFFFF0000u},        //
        {kFormat332, 0x02, 0xFF0000AAu},        // 2-bit 10: 10101010
        {kFormat332, 0x04, 0xFF002400u},        // 3-bit 001: 00100100
        {kFormat888, 0xAB123456, 0xFF123456u},  // the unused top byte is ignored
        {kFormat8888, 0xAB123456, 0xAB123456u}, {f888in24, 0x123456, 0xFF123456u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToArgb(c.format, c.raw), c.argb) << std::hex << c.raw;

    // 24-bit levels are read three bytes a texel.
    std::vector<uint8_t> bytes = {0x56, 0x34, 0x12, 0xFF, 0x00, 0x80};
    PixelView view{bytes.data(), 6, 2, 1, f888in24};
    Texture t;
    t.SetLevels(&view, 1);
    t.Prepare();
    EXPECT_EQ(t.Level(0).texels[0], 0xFF123456u);
    EXPECT_EQ(t.Level(0).texels[1], 0xFF8000FFu);
}
