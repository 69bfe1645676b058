// The rasterizer's geometry: the viewport mapping, clipping, screen-space quads, and the
// transform helpers against hand-computed values.
#include <cstring>

#include "host/raster/pipeline.h"
#include "host/raster/transform.h"
#include "raster_canvas.h"

using namespace raster_test;

namespace {

D3DMATRIX Identity() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// The game's projection: 60 degrees, near 0.5, far 160.
D3DMATRIX GameProjection() {
    const float h = 60.0f * 3.14159265f / 180.0f * 0.5f, c = std::cos(h), s = std::sin(h);
    const float q = s / (1.0f - 0.5f / 160.0f);
    D3DMATRIX m{};
    m._11 = c, m._22 = c, m._33 = q, m._34 = s, m._43 = -0.5f * q;
    return m;
}

// The game's viewport on a w x h screen: clip y h/w, clip height 2h/w.
Viewport GameViewport(DWORD x, DWORD y, DWORD w, DWORD h) {
    Viewport vp;
    vp.x = x, vp.y = y, vp.width = w, vp.height = h;
    vp.clipX = -1, vp.clipY = static_cast<float>(h) / w, vp.clipWidth = 2, vp.clipHeight = 2.0f * h / w;
    return vp;
}

ClipVertex Cv(float x, float y, float z, float w, D3DCOLOR c = 0xFFFFFFFF) {
    return {x, y, z, w, c, 0, 0, 0, 0, 0, 1};
}

}  // namespace

TEST(RasterViewport, ClipVolumeMapsOntoASubRectangle) {
    // A 16 x 12 target with the viewport at (4, 2), 8 x 6: clip y 0.75, clip height 1.5.
    Canvas c(16, 12);
    c.r.SetViewport(GameViewport(4, 2, 8, 6));
    // A triangle far larger than the clip volume fills exactly the viewport's rectangle.
    ClipVertex big[3] = {Cv(-10, -10, 0.5f, 1), Cv(30, -10, 0.5f, 1), Cv(-10, 30, 0.5f, 1)};
    c.r.Draw(D3DPT_TRIANGLELIST, big, 3);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(c.At(x, y) != 0, x >= 4 && x < 12 && y >= 2 && y < 8) << x << "," << y;

    // The clip-space point (0, 0) lands on the viewport's centre (8, 5), (-1, 0.75) on its
    // top-left corner and y grows downward: small triangles at those points cover the pixels
    // right of and below them.
    Canvas d(16, 12);
    d.r.SetViewport(GameViewport(4, 2, 8, 6));
    const float px = 0.5f;  // two pixels in clip units (2 / 8 each); each triangle covers one centre
    ClipVertex corner[3] = {Cv(-1, 0.75f, 0.5f, 1), Cv(-1 + px, 0.75f, 0.5f, 1), Cv(-1, 0.75f - px, 0.5f, 1)};
    d.r.Draw(D3DPT_TRIANGLELIST, corner, 3);
    ClipVertex centre[3] = {Cv(0, 0, 0.5f, 1), Cv(px, 0, 0.5f, 1), Cv(0, -px, 0.5f, 1)};
    d.r.Draw(D3DPT_TRIANGLELIST, centre, 3);
    int drawn = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            drawn += d.At(x, y) != 0;
    EXPECT_EQ(drawn, 2);
    EXPECT_NE(d.At(4, 2), 0u);
    EXPECT_NE(d.At(8, 5), 0u);
}

// Positions snap to the nearest 1/256 pixel, ties to even, up to set-up's range either way; a
// triangle with a position beyond it, or not a number, is not snapped.
TEST(RasterSnap, NearestSubPixelWithinTheRange) {
    using host::raster::detail::kSetupLimit;
    using host::raster::detail::SetupVertex;
    using host::raster::detail::SnappedTriangle;
    const float tick = 1.0f / 256;
    struct Case {
        float x, y;
        bool snapped;
        int64_t sx, sy;
    } cases[] = {
        {0.5f * tick, 1.5f * tick, true, 0, 2},
        {-0.5f * tick, -1.5f * tick, true, 0, -2},
        {2.5f * tick, -2.5f * tick, true, 2, -2},
        {100.25f + 0.75f * tick, -7.0f - 0.25f * tick, true, 25664 + 1, -1792},
        {kSetupLimit, -kSetupLimit, true, int64_t{1} << 28, -(int64_t{1} << 28)},
        {-kSetupLimit, kSetupLimit, true, -(int64_t{1} << 28), int64_t{1} << 28},
        {std::nextafter(kSetupLimit, 2 * kSetupLimit), 0, false, 0, 0},
        {0, -std::nextafter(kSetupLimit, 2 * kSetupLimit), false, 0, 0},
        {std::nanf(""), 0, false, 0, 0},
        {0, INFINITY, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The case's position is the first vertex's, then the second's and the third's.
        for (int k = 0; k < 3; ++k) {
            SetupVertex v[3] = {};
            v[0].x = 0, v[0].y = 0, v[1].x = 10, v[1].y = 0, v[2].x = 0, v[2].y = 10;
            v[k].x = c.x, v[k].y = c.y;
            if (k != 0 && c.snapped) v[0].x = -20, v[0].y = -30;  // keeps an area whatever the case
            SnappedTriangle s;
            const bool ok = host::raster::detail::SnapTriangle(v[0], v[1], v[2], s);
            SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " as vertex " << k);
            if (!c.snapped) {
                EXPECT_FALSE(ok);
                EXPECT_EQ(s.area, 0);
                continue;
            }
            EXPECT_EQ(s.x[k], c.sx);
            EXPECT_EQ(s.y[k], c.sy);
            EXPECT_EQ(s.area, (s.x[1] - s.x[0]) * (s.y[2] - s.y[0]) - (s.x[2] - s.x[0]) * (s.y[1] - s.y[0]));
            EXPECT_EQ(ok, s.area != 0);
        }
    }
}

TEST(RasterClip, NearPlaneCutsAFloorThroughTheEye) {
    // A floor at y = -1 from view z 0.1 (behind the near plane at 0.5) to z 20, seen through the
    // game's projection on a 32 x 24 target.
    Canvas c(32, 24);
    c.r.SetViewport(GameViewport(0, 0, 32, 24));
    const D3DMATRIX proj = GameProjection();
    const float pts[4][3] = {{-3, -1, 0.1f}, {3, -1, 0.1f}, {3, -1, 20}, {-3, -1, 20}};
    ClipVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float x = pts[i][0], y = pts[i][1], z = pts[i][2];
        v[i] = Cv(x * proj._11, y * proj._22, z * proj._33 + proj._43, z * proj._34);
    }
    c.r.Draw(D3DPT_TRIANGLEFAN, v, 4);
    // Every pixel whose ray meets the floor nearer than 0.5 (or beyond the floor's ends) stays
    // clear; every pixel clearly on it is drawn; the depth is never below 0.
    const float ct = proj._11 / proj._34;  // cot of the half angle
    int drawn = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const float nx = ((x + 0.5f) / 32) * 2 - 1, ny = 0.75f - ((y + 0.5f) / 24) * 1.5f;
            if (ny >= 0) {
                EXPECT_EQ(c.At(x, y), 0u);
                continue;
            }
            const float z = -ct / ny;  // the floor's depth along this pixel's ray
            const float fx = nx * z / ct;
            const bool on = z >= 0.55f && z <= 19 && std::fabs(fx) <= 2.9f;
            const bool off = z < 0.45f || std::fabs(fx) >= 3.1f;
            if (on) {
                EXPECT_NE(c.At(x, y), 0u) << x << "," << y;
            }
            if (off) {
                EXPECT_EQ(c.At(x, y), 0u) << x << "," << y;
            }
            drawn += c.At(x, y) != 0;
        }
    EXPECT_GT(drawn, 100);
}

TEST(RasterClip, NothingIsWrittenOutsideTheTarget) {
    // The target is a window into a larger buffer; everything around it must stay untouched.
    const int W = 10, H = 6, pitchPixels = 16, rows = H + 4;
    std::vector<uint32_t> buffer(pitchPixels * rows, 0xDEADBEEF);
    uint32_t* origin = buffer.data() + 2 * pitchPixels + 3;
    for (int y = 0; y < H; ++y)
        std::fill(origin + y * pitchPixels, origin + y * pitchPixels + W, 0u);
    std::vector<uint16_t> depth(W * H, 0xFFFF);
    PixelView cv{origin, pitchPixels * 4, W, H, kFormat888};
    PixelView dv{depth.data(), W * 2, W, H, {16, 0, 0, 0, 0}};
    Rasterizer r;
    r.SetColorTarget(cv);
    r.SetDepthTarget(&dv);
    Viewport vp;
    vp.width = 40, vp.height = 40;  // a viewport larger than the target
    r.SetViewport(vp);
    r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    r.States().SetRender(D3DRENDERSTATE_ZENABLE, 0);
    // Screen-space quads far beyond the target and the guard band, without clipping.
    const float f = 1e6f;
    ScreenVertex q[4] = {{-f, -f, 0.5f, 1, 0xFF112233, 0, 0, 0, 0, 0},
                         {f, -f, 0.5f, 1, 0xFF112233, 0, 0, 0, 0, 0},
                         {f, f, 0.5f, 1, 0xFF112233, 0, 0, 0, 0, 0},
                         {-f, f, 0.5f, 1, 0xFF112233, 0, 0, 0, 0, 0}};
    r.DrawScreen(D3DPT_TRIANGLEFAN, q, 4, nullptr, 0, false);
    ScreenVertex line[2] = {{-f, 3, 0.5f, 1, 0xFF445566, 0, 0, 0, 0, 0},
                            {f, 3.2f, 0.5f, 1, 0xFF445566, 0, 0, 0, 0, 0}};
    r.DrawScreen(D3DPT_LINELIST, line, 2, nullptr, 0, false);
    // Clip-space geometry reaching out of the volume.
    ClipVertex big[3] = {Cv(-1e5f, -1e5f, 0.5f, 1), Cv(1e5f, -1e5f, 0.5f, 1), Cv(0, 1e5f, 0.5f, 1)};
    r.Draw(D3DPT_TRIANGLELIST, big, 3);
    ClipVertex l[2] = {Cv(-50, 0.1f, 0.5f, 1), Cv(50, 0.12f, 0.5f, 1)};
    r.Draw(D3DPT_LINELIST, l, 2);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < pitchPixels; ++x) {
            const bool inside = y >= 2 && y < 2 + H && x >= 3 && x < 3 + W;
            if (inside)
                EXPECT_NE(buffer[y * pitchPixels + x], 0u) << x << "," << y;
            else
                EXPECT_EQ(buffer[y * pitchPixels + x], 0xDEADBEEFu) << x << "," << y;
        }
}

TEST(RasterClip, PositionsThatAreNoNumbersOrOnTheEyePlaneDrawNothing) {
    // Each draw holds one good triangle after the bad ones: only the bad primitives are dropped.
    const float nan = std::nanf(""), inf = INFINITY;
    Canvas c(16, 16);
    ClipVertex clip[12] = {
        Cv(nan, 0, 0.5f, 1), Cv(1, 0, 0.5f, 1),      Cv(0, 1, 0.5f, 1),       // not a number
        Cv(0, 0, 0.5f, inf), Cv(1, 0, 0.5f, 1),      Cv(0, -1, 0.5f, 1),      // infinite w
        Cv(0, 0, 0, 0),      Cv(-1, 0, 0.5f, 1),     Cv(0, -1, 0.5f, 1),      // on the eye plane
        Cv(-1, 1, 0.5f, 1),  Cv(-0.75f, 1, 0.5f, 1), Cv(-1, 0.75f, 0.5f, 1),  // the good one
    };
    c.r.Draw(D3DPT_TRIANGLELIST, clip, 12);
    c.r.Draw(D3DPT_LINELIST, clip, 2);
    c.r.Draw(D3DPT_POINTLIST, clip, 1);
    // A vertex behind the eye that only the w plane cuts: the points made there stay finite.
    ClipVertex behind[3] = {Cv(1, 0, 0.5f, -1), Cv(0.5f, 0.5f, 0.5f, 1), Cv(-0.5f, 0.5f, 0.5f, 1)};
    c.r.Draw(D3DPT_TRIANGLELIST, behind, 3);
    c.r.Draw(D3DPT_LINELIST, behind, 2);
    int clipDrawn = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            clipDrawn += c.At(x, y) != 0;
    EXPECT_NE(c.At(0, 0), 0u);
    EXPECT_EQ(c.At(15, 15), 0u);

    Canvas s(8, 8);
    ScreenVertex screen[9] = {
        {nan, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}, {8, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
        {8, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},   {-inf, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
        {8, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},   {8, 8, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
        {0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},   {3, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
        {0, 3, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
    s.r.DrawScreen(D3DPT_TRIANGLELIST, screen, 9);
    s.r.DrawScreen(D3DPT_LINELIST, screen, 2);
    ScreenVertex far[2] = {{1e20f, 1e20f, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                           {nan, 3, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
    s.r.DrawScreen(D3DPT_POINTLIST, far, 2);
    // Finite numbers so large that clipping them makes none.
    const float huge = 3e38f;
    ScreenVertex wide[3] = {{-huge, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                            {huge, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                            {0, huge, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0}};
    s.r.DrawScreen(D3DPT_LINELIST, wide, 2);
    ClipVertex wideClip[2] = {Cv(-huge, 0, 0.5f, 1), Cv(huge, 0, 0.5f, 1)};
    s.r.Draw(D3DPT_LINELIST, wideClip, 2);
    int screenDrawn = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            screenDrawn += s.At(x, y) != 0;
    EXPECT_EQ(screenDrawn, 3);  // the good triangle: (0, 0), (1, 0), (0, 1)
    EXPECT_GT(clipDrawn, 0);
}

TEST(RasterScreen, TransformedAndLitQuadFromItsLayout) {
    // Four 32-byte 0x1C4 vertices (x, y, z, 1/w, diffuse, specular, tu, tv), drawn as a fan.
    struct Raw {
        float x, y, z, rhw;
        DWORD diffuse, specular;
        float tu, tv;
    };
    static_assert(sizeof(Raw) == 32);
    const Raw raw[4] = {{2, 1, 0, 1, 0xFF00FF00, 0, 0, 0},
                        {6, 1, 0, 1, 0xFF00FF00, 0, 1, 0},
                        {6, 4, 0, 1, 0xFF00FF00, 0, 1, 1},
                        {2, 4, 0, 1, 0xFF00FF00, 0, 0, 1}};
    ScreenVertex v[4];
    ReadScreenVertices(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1, raw, 4, v);
    EXPECT_EQ(v[2].sx, 6);
    EXPECT_EQ(v[2].u0, 1);
    EXPECT_EQ(v[1].diffuse, 0xFF00FF00u);
    TestTexture t;
    t.Add(2, 1, {0xFFFF0000u, 0xFF0000FFu});
    Canvas c(8, 6);
    c.r.SetTexture(0, &t.texture);
    SetStage(c.r, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2);
    c.r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
    c.r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4, nullptr, 0, false);
    // Texture red and blue times green diffuse is black: the depth shows what was drawn.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(c.DepthAt(x, y) == 0, x >= 2 && x < 6 && y >= 1 && y < 4) << x << "," << y;
    c.r.States().SetRender(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    for (ScreenVertex& x : v)
        x.diffuse = 0xFFFFFFFF;
    c.r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4, nullptr, 0, false);
    EXPECT_EQ(c.At(2, 2), 0xFF0000u);
    EXPECT_EQ(c.At(5, 2), 0x0000FFu);
}

TEST(RasterFog, LinearFogAndFogModeNone) {
    // Clip-space vertices from view space: a quad at view depth 130, fog from 100 to 160.
    RenderStateBlock states;
    states.SetRender(D3DRENDERSTATE_FOGENABLE, 1);
    states.SetLight(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
    states.SetLight(D3DLIGHTSTATE_FOGSTART, DwordOf(100.0f));
    states.SetLight(D3DLIGHTSTATE_FOGEND, DwordOf(160.0f));
    const FogParams fog = VertexFogOf(states);
    EXPECT_FLOAT_EQ(FogFactor(fog, 130), 0.5f);
    EXPECT_EQ(FogFactor(fog, 90), 1.0f);
    EXPECT_EQ(FogFactor(fog, 200), 0.0f);

    const D3DMATRIX proj = GameProjection(), view = Identity();
    const D3DMATRIX m = Multiply(view, proj);
    const float pos[4][3] = {{-200, -200, 130}, {200, -200, 130}, {200, 200, 130}, {-200, 200, 130}};
    const D3DCOLOR colours[4] = {0xFF804020, 0xFF804020, 0xFF804020, 0xFF804020};
    VertexStreams in;
    in.position = pos;
    in.diffuse = colours;
    for (DWORD mode : {D3DFOG_LINEAR, D3DFOG_NONE}) {
        Canvas c(4, 3);
        c.r.States() = states;
        c.r.States().SetLight(D3DLIGHTSTATE_FOGMODE, mode);
        c.r.States().SetRender(D3DRENDERSTATE_FOGCOLOR, 0x00FFFFFF);
        c.r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
        c.r.SetViewport(GameViewport(0, 0, 4, 3));
        ClipVertex v[4];
        ProcessVertices(m, view, VertexFogOf(c.r.States()), in, 4, v);
        c.r.Draw(D3DPT_TRIANGLEFAN, v, 4);
        // Factor 0.5: 128 of 255 toward the colour.
        const uint32_t f = mode == D3DFOG_LINEAR ? 128 : 255;
        auto mix = [&](uint32_t ch) { return (ch * f + 255 * (255 - f) + 127) / 255; };
        EXPECT_EQ(c.At(1, 1), Argb(0, mix(0x80), mix(0x40), mix(0x20))) << mode;
    }
}

TEST(RasterFog, ScreenVerticesTakeTheSpecularAlpha) {
    Canvas c(2, 1);
    c.r.States().SetRender(D3DRENDERSTATE_FOGENABLE, 1);
    c.r.States().SetLight(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
    c.r.States().SetRender(D3DRENDERSTATE_FOGCOLOR, 0x000000FF);
    c.Quad(0, 0, 1, 1, 0.5f, 0xFFFF0000, 0, 0, 1, 1, 0x00000000);  // factor 0: all fog
    c.Quad(1, 0, 2, 1, 0.5f, 0xFFFF0000, 0, 0, 1, 1, 0xFF000000);  // factor 1: no fog
    EXPECT_EQ(c.At(0, 0), 0x0000FFu);
    EXPECT_EQ(c.At(1, 0), 0xFF0000u);
}

TEST(RasterFog, TheFactorIsInterpolatedLikeTheOtherAttributes) {
    // No fog on the left edge (rhw 1), all fog on the right (rhw 1/4): with perspective
    // correction the factor follows the depth, as the texture coordinates do; without it, the
    // screen position.
    for (int perspective : {1, 0}) {
        Canvas c(32, 1);
        c.r.States().SetRender(D3DRENDERSTATE_TEXTUREPERSPECTIVE, perspective);
        c.r.States().SetRender(D3DRENDERSTATE_FOGENABLE, 1);
        c.r.States().SetLight(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
        c.r.States().SetRender(D3DRENDERSTATE_FOGCOLOR, 0);
        SetStage(c.r, 0, D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2);
        const float q0 = 1.0f, q1 = 0.25f;
        ScreenVertex v[4] = {{0, 0, 0.5f, q0, 0xFFFFFFFF, 0xFF000000u, 0, 0, 0, 0},
                             {32, 0, 0.5f, q1, 0xFFFFFFFF, 0x00000000u, 0, 0, 0, 0},
                             {32, 1, 0.5f, q1, 0xFFFFFFFF, 0x00000000u, 0, 0, 0, 0},
                             {0, 1, 0.5f, q0, 0xFFFFFFFF, 0xFF000000u, 0, 0, 0, 0}};
        c.r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4);
        for (int x = 0; x < 32; ++x) {
            const double t = (x + 0.5) / 32.0;
            const double toward = perspective ? t * q1 / ((1 - t) * q0 + t * q1) : t;
            const int want = static_cast<int>(std::lround(255.0 * (1.0 - toward)));
            EXPECT_NEAR(static_cast<int>(Ch(c.At(x, 0), 8)), want, 1)
                << "perspective " << perspective << " x " << x;
        }
    }
}

TEST(RasterTransform, TransformVerticesWithFreeStrides) {
    // Draw-list records: 32 bytes of vertex, then an 8-byte object pointer (stride 40).
    struct Record {
        float x, y, z;
        DWORD rest[5];
        void* object;
    };
    static_assert(sizeof(Record) == 40);
    int marker = 0;
    Record recs[3] = {{0, 0, 1, {1, 2, 3, 4, 5}, &marker},
                      {1, 0, 2, {1, 2, 3, 4, 5}, &marker},
                      {0, 0, 0.25f, {1, 2, 3, 4, 5}, &marker}};
    D3DHVERTEX h[3];
    TransformResult result;
    const Viewport vp = GameViewport(0, 0, 640, 480);
    TransformVertices(vp, Identity(), Identity(), GameProjection(), recs, sizeof(Record), recs,
                      sizeof(Record), h, 3, &result);
    // Hand-computed: c = cos 30 = 0.8660254, s = 0.5, Q = 0.5 / (1 - 0.5/160) = 0.5015674.
    const float Q = 0.5015674f;
    // (0, 0, 1): clip (0, 0, Q/2, 0.5), screen centre, sz = Q.
    EXPECT_NEAR(recs[0].x, 320, 1e-3);
    EXPECT_NEAR(recs[0].y, 240, 1e-3);
    EXPECT_NEAR(recs[0].z, Q, 1e-6);
    float rhw;
    std::memcpy(&rhw, &recs[0].rest[0], 4);
    EXPECT_FLOAT_EQ(rhw, 2.0f);
    EXPECT_EQ(h[0].dwFlags, 0u);
    EXPECT_NEAR(h[0].hz, Q * 0.5f, 1e-6);
    // (1, 0, 2): clip x = 0.8660254, w = 1: sx = (0.8660254 + 1) / 2 x 640 = 597.128.
    EXPECT_NEAR(recs[1].x, 597.128f, 1e-2);
    EXPECT_NEAR(h[1].hx, 0.8660254f, 1e-6);
    EXPECT_NEAR(h[1].hz, Q * 1.5f, 1e-6);
    // (0, 0, 0.25) lies before the near plane.
    EXPECT_EQ(h[2].dwFlags, D3DCLIP_FRONT);
    EXPECT_EQ(result.clipUnion, D3DCLIP_FRONT);
    EXPECT_EQ(result.clipIntersection, 0u);
    // The rest of each record is untouched.
    for (const Record& r : recs) {
        EXPECT_EQ(r.rest[1], 2u);
        EXPECT_EQ(r.rest[4], 5u);
        EXPECT_EQ(r.object, &marker);
    }

    // Clip words of the sides, with the viewport's clip y of 0.75.
    const float pts[5][3] = {{-10, 0, 5}, {10, 0, 5}, {0, 10, 5}, {0, -10, 5}, {0, 0, 500}};
    const DWORD want[5] = {D3DCLIP_LEFT, D3DCLIP_RIGHT, D3DCLIP_TOP, D3DCLIP_BOTTOM, D3DCLIP_BACK};
    float out[5][4];
    D3DHVERTEX hs[5];
    TransformVertices(vp, Identity(), Identity(), GameProjection(), pts, 12, out, 16, hs, 5, &result);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(hs[i].dwFlags, want[i]) << i;
    // At z = 5 the top edge lies at y = 0.75 x 5 x tan 30 = 2.165: 2.1 is inside, 2.2 above.
    const float edge[2][3] = {{0, 2.1f, 5}, {0, 2.2f, 5}};
    TransformVertices(vp, Identity(), Identity(), GameProjection(), edge, 12, out, 16, hs, 2, &result);
    EXPECT_EQ(hs[0].dwFlags, 0u);
    EXPECT_EQ(hs[1].dwFlags, D3DCLIP_TOP);
    EXPECT_GT(out[0][1], 0.0f);
    EXPECT_LT(out[0][1], 240.0f);

    // A point a hair in front of the eye lands far off the screen: the extent holds the largest
    // edge a LONG takes, and a position that is not a number leaves the extent alone.
    const float nearEye[3][3] = {{0, 0, 5}, {3, 0, 1e-9f}, {std::nanf(""), 0, 5}};
    TransformVertices(vp, Identity(), Identity(), GameProjection(), nearEye, 12, out, 16, hs, 3, &result);
    EXPECT_EQ(result.extent.x1, 320);
    EXPECT_EQ(result.extent.x2, 0x7FFFFFFF);
    EXPECT_EQ(result.extent.y1, 240);
    EXPECT_EQ(result.extent.y2, 240);
}

TEST(RasterTransform, SphereVisibility) {
    const Viewport vp = GameViewport(0, 0, 640, 480);
    // With the camera moved back by 10 (view = translation (0, 0, 10)).
    D3DMATRIX view = Identity();
    view._43 = 10;
    const D3DVECTOR centres[6] = {{0, 0, 0}, {0, 0, -15}, {0, 0, -9.5f}, {100, 0, 0}, {0, 0, 200}, {6, 0, 0}};
    const float radii[6] = {1, 1, 1, 1, 1, 1};
    DWORD results[6];
    ComputeSphereVisibility(vp, Identity(), view, GameProjection(), centres, radii, 6, results);
    EXPECT_EQ(results[0], D3DVIS_INSIDE_FRUSTUM);                         // straight ahead
    EXPECT_EQ(results[1] & D3DVIS_MASK_FRUSTUM, D3DVIS_OUTSIDE_FRUSTUM);  // behind the eye
    EXPECT_TRUE(results[1] & D3DVIS_OUTSIDE_NEAR);
    EXPECT_EQ(results[2] & D3DVIS_MASK_FRUSTUM, D3DVIS_INTERSECT_FRUSTUM);  // across the near plane
    EXPECT_TRUE(results[2] & D3DVIS_INTERSECT_NEAR);
    EXPECT_EQ(results[3], D3DVIS_OUTSIDE_FRUSTUM | D3DVIS_OUTSIDE_RIGHT);
    EXPECT_EQ(results[4], D3DVIS_OUTSIDE_FRUSTUM | D3DVIS_OUTSIDE_FAR);
    // At distance 10 the right plane of the 60-degree view lies at x = 10 tan 30 = 5.774; its
    // distance from (6, 0, 10) is (6 - 5.774) cos 30 = 0.196 < 1: intersecting.
    EXPECT_EQ(results[5], D3DVIS_INTERSECT_FRUSTUM | D3DVIS_INTERSECT_RIGHT);
    const float small = 0.1f;
    ComputeSphereVisibility(vp, Identity(), view, GameProjection(), &centres[5], &small, 1, results);
    EXPECT_EQ(results[0], D3DVIS_OUTSIDE_FRUSTUM | D3DVIS_OUTSIDE_RIGHT);
}

TEST(RasterTransform, StreamsOfTheGamesLayouts) {
    DWORD stride = 0;
    // The terrain's 44-byte vertex: position, normal, diffuse, two texture sets.
    const VertexStreams t =
        StreamsOfFvf(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2, nullptr, &stride);
    EXPECT_EQ(stride, 44u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t.diffuse), 24u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(t.tex[1]), 36u);
    EXPECT_EQ(t.specular, nullptr);
    const VertexStreams l = StreamsOfFvf(D3DFVF_LVERTEX, nullptr, &stride);
    EXPECT_EQ(stride, 32u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(l.diffuse), 16u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(l.tex[0]), 24u);
}
