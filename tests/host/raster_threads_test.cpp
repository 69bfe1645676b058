// The device's pictures do not depend on how many threads fill them, nor on the instruction set
// of the inner loops: the benchmark scene and scenes of the kinds the device's tests draw, byte
// for byte; and many threads over small tiles.
#include <gtest/gtest.h>

#include <functional>

#include "bench/bench_device.h"
#include "d3d_canvas.h"
#include "host/raster/rasterizer.h"
#include "raster_canvas.h"

namespace {

using namespace host;
using raster::Isa;

// Each pass of the benchmark alone, then the whole frame; last, the frame's counts of triangles
// filled and pixels written.
std::vector<std::vector<uint16_t>> BenchPictures(int threads, Isa isa) {
    bench::Scene scene = bench::MakeScene();
    bench::OurDevice device(scene);
    EXPECT_TRUE(device.Init());
    raster::Rasterizer& r = device.Device().Raster();
    // The thread count and the instruction set are fixed before the first pass, so that all the
    // pictures of one call are filled under the settings being compared.
    r.SetThreads(threads);
    r.SetIsa(isa);
    std::vector<std::vector<uint16_t>> pictures;
    for (bench::Pass p : bench::kPasses)
        pictures.push_back(device.PassPicture(p));
    // The single passes have already drawn with this rasterizer. The target is cleared and the
    // counts start again from zero, so that the last picture and the last counts belong to the
    // whole frame alone.
    device.ClearColor();
    r.ResetStats();
    device.Frame();
    pictures.push_back(device.Pixels());
    const raster::Rasterizer::Stats& st = r.GetStats();
    // The counts are cut into 16-bit halves, low half first, to fit the element type of the
    // pictures: 70000 triangles become 4464 and 1. Triangles stand at 0 and 1, pixels at 2 and 3,
    // and the low 32 bits of each take part.
    pictures.push_back({static_cast<uint16_t>(st.triangles), static_cast<uint16_t>(st.triangles >> 16),
                        static_cast<uint16_t>(st.pixels), static_cast<uint16_t>(st.pixels >> 16)});
    return pictures;
}

TEST(RasterThreads, TheBenchmarkSceneIsTheSameOnOneTwoSevenAndEightThreads) {
    testkit::Harness h;
    const auto one = BenchPictures(1, raster::DefaultIsa());
    // Either half being nonzero shows that something was filled. Without this, a scene that drew
    // nothing would be equal on every thread count and pass.
    EXPECT_GT(one.back()[0] | one.back()[1], 0) << "triangles counted";
    // The one comparison covers every picture and the counts at its end. Comparing with == inside
    // EXPECT_TRUE keeps a failure from printing whole pictures.
    for (int threads : {2, 7, 8})
        EXPECT_TRUE(BenchPictures(threads, raster::DefaultIsa()) == one) << threads << " threads";
}

TEST(RasterIsa, TheBenchmarkSceneIsTheSameOnSse2AndAvx2) {
    if (!raster::IsaSupported(Isa::kAvx2)) GTEST_SKIP() << "this processor has no AVX2 with FMA";
    testkit::Harness h;
    // SSE2 on one thread is the reference. The first comparison changes the instruction set alone
    // and the second also the thread count, so a failure in just the second points to the threads.
    const auto sse2 = BenchPictures(1, Isa::kSse2);
    EXPECT_TRUE(BenchPictures(1, Isa::kAvx2) == sse2);
    EXPECT_TRUE(BenchPictures(3, Isa::kAvx2) == sse2) << "three threads";
}

// ---------------------------------------------------------------------------------------------
// Scenes of the device's tests on a target tall enough for several bands.

constexpr int kW = 45, kH = 37;

// The specular colour comes last here so that it can have a default, but D3DTLVERTEX holds it
// before u and v. The default is black, which adds nothing, with full alpha, which in a
// transformed vertex means no fog.
D3DTLVERTEX Screen(float x, float y, float z, float rhw, D3DCOLOR c, float u, float v,
                   D3DCOLOR specular = 0xFF000000u) {
    return {x, y, z, rhw, c, specular, u, v};
}

// The caller owns the returned texture and must release it. The level takes part in the parity, so
// the pattern shifts by one texel from level to level, and in the colour: an odd texel of level 2
// is 0xF800 | 0x1082 = 0xF882. Even texels have full green already, so x shows in their blue: x =
// 3 gives 0x07E3.
IDirect3DTexture2* Checker(d3dtest::Device& d, int size, int levels) {
    return d.Texture(size, size, levels, kFormat565, [](int level, int x, int y) {
        return static_cast<DWORD>(((x + y + level) & 1) ? 0xF800 | (level * 0x0841) : 0x07E0 | (x * 0x21));
    });
}

void DepthAndBias(d3dtest::Device& d) {
    d.Quad(0, 0, 40, 30, 0.5f, 0xFFFF0000u);
    // This quad runs to 48 by 40 on a target of 45 by 37, so the target's right and lower edges
    // cut it.
    d.Quad(8, 6, 48, 40, 0.75f, 0xFF00FF00u);
    // The third quad has the first one's depth of 0.5, and LESS alone rejects equal depths. Where
    // the two overlap, the bias of 1 is what can decide the pixel.
    d.dev->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESS);
    d.dev->SetRenderState(D3DRENDERSTATE_ZBIAS, 1);
    d.Quad(4, 2, 44, 36, 0.5f, 0xFF0000FFu);
}

void PerspectiveMipFloor(d3dtest::Device& d) {
    d.SetViewport(d3dtest::GameViewport(0, 0, kW, kH));
    D3DMATRIX proj = d3dtest::GameProjection();
    d.dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    IDirect3DTexture2* t = Checker(d, 16, 4);
    d.dev->SetTexture(0, t);
    d.Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
    d.dev->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    d.dev->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
    d.dev->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
    d.dev->SetRenderState(D3DRENDERSTATE_FOGENABLE, TRUE);
    d.dev->SetLightState(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
    // Light states are DWORDs, so the float distances travel as their bits, 2.0f as 0x40000000.
    // Linear fog from 2 to 30 leaves (30 - d) / 28 of the surface's colour: half at a distance of
    // 16, none from 30 on.
    d.dev->SetLightState(D3DLIGHTSTATE_FOGSTART, raster::DwordOf(2.0f));
    d.dev->SetLightState(D3DLIGHTSTATE_FOGEND, raster::DwordOf(30.0f));
    d.dev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, 0x00808080);
    // The fourth value of each row is the vertex's reserved field. The texture runs 8 times over
    // 40 units across and 16 times over 45 units of depth, about 3.2 and 5.7 texels of the top
    // level to a unit, so the far floor needs the smaller levels.
    D3DLVERTEX floor[4] = {{-20, -1, -5, 0, 0xFFFFFFFFu, 0, 0, 0},
                           {20, -1, -5, 0, 0xFFC0E0FFu, 0, 8, 0},
                           {-20, -1, 40, 0, 0xFFFFFFFFu, 0, 0, 16},
                           {20, -1, 40, 0, 0xFF80FF80u, 0, 8, 16}};
    d.dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_LVERTEX, floor, 4, D3DDP_DONOTLIGHT);
    t->Release();
}

void BlendKeyAndAlphaTest(d3dtest::Device& d) {
    IDirectDrawSurface4* surface = nullptr;
    IDirect3DTexture2* t = d.Texture(
        8, 8, 1, kFormat4444,
        [](int, int x, int y) {
            // Alpha is 0 on the diagonal and full elsewhere, red grows with x and green with y.
            // Doubling a coordinate of at most 7 gives at most 14, which fits the 4-bit channel: x
            // = 3, y = 1 gives 0xF62F.
            return static_cast<DWORD>((x == y ? 0x0000 : 0xF000) | ((x * 2) << 8) | (y * 2) << 4 | 0xF);
        },
        &surface);
    DDCOLORKEY key{0x0000, 0x0000};
    surface->SetColorKey(DDCKEY_SRCBLT, &key);
    d.Fill(0x203040);
    d.dev->SetTexture(0, t);
    d.Stage(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1);
    d.dev->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, TRUE);
    d.dev->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
    // The source is added in full to the target times the source's alpha: at alpha 0 it replaces
    // what was there, at full alpha it adds to it.
    d.dev->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    d.dev->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_SRCALPHA);
    d.Quad(2, 3, 30, 37, 0.5f, 0xFFFFFFFFu, 0, 0, 1, 1);
    // LESSEQUAL against 0x80 lets the low alphas through: a pixel of alpha 0 is drawn and one of
    // full alpha is dropped. The blend set above stays on for this quad.
    d.dev->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
    d.dev->SetRenderState(D3DRENDERSTATE_ALPHAREF, 0x80);
    d.dev->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, D3DCMP_LESSEQUAL);
    d.Quad(14, 1, 46, 39, 0.25f, 0xFFC08040u, 0, 0, 2, 2);
    surface->Release();
    t->Release();
}

void LinesPointsWireAndFlat(d3dtest::Device& d) {
    D3DTLVERTEX v[6] = {
        Screen(1, 1, 0.5f, 1, 0xFFFF0000u, 0, 0),   Screen(46, 38, 0.5f, 1, 0xFF00FF00u, 0, 0),
        Screen(40, 2, 0.5f, 1, 0xFF0000FFu, 0, 0),  Screen(3, 35, 0.5f, 1, 0xFFFFFF00u, 0, 0),
        Screen(24, 20, 0.2f, 1, 0xFFFFFFFFu, 0, 0), Screen(10, 30, 0.6f, 1, 0xFF808080u, 0, 0)};
    // Four vertices make two lines, v[0] to v[1] and v[2] to v[3], which cross the picture. The
    // end at (46, 38) lies outside the 45 by 37 target.
    d.dev->DrawPrimitive(D3DPT_LINELIST, D3DFVF_TLVERTEX, v, 4, 0x1C);
    d.dev->DrawPrimitive(D3DPT_POINTLIST, D3DFVF_TLVERTEX, v, 6, 0x1C);
    d.dev->SetRenderState(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    // From v[2], four vertices reach v[5], the end of the array. They make two triangles that
    // share v[2].
    d.dev->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX, v + 2, 4, 0x1C);
    d.dev->SetRenderState(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    d.dev->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, v, 6, 0x1C);
}

void ClearsBetweenDraws(d3dtest::Device& d) {
    d.Quad(0, 0, 48, 40, 0.5f, 0xFFFF00FFu);
    D3DRECT r{5, 7, 30, 33};
    // The clear must stay between the two quads on every thread. It leaves depth 0.3 inside the
    // rectangle, so the second quad at 0.4 fails the usual nearer-or-equal test there and passes
    // around it, over the first quad's 0.5. Moved before or after both quads, it would give
    // another picture.
    d.vp->Clear2(1, &r, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 0.3f, 0);
    d.Quad(2, 2, 46, 38, 0.4f, 0xFF00FFFFu);
}

struct DeviceScene {
    const char* name;
    void (*draw)(d3dtest::Device&);
};

const DeviceScene kScenes[] = {
    {"DepthAndBias", DepthAndBias},
    {"PerspectiveMipFloor", PerspectiveMipFloor},
    {"BlendKeyAndAlphaTest", BlendKeyAndAlphaTest},
    {"LinesPointsWireAndFlat", LinesPointsWireAndFlat},
    {"ClearsBetweenDraws", ClearsBetweenDraws},
};

// The scene's colour and depth bytes on `threads` threads.
std::vector<BYTE> DeviceBytes(const DeviceScene& s, int threads) {
    // Scenes leave their render states set, so each call draws on a device of its own.
    d3dtest::Device d(kW, kH, kFormat565);
    d.dev->Raster().SetThreads(threads);
    EXPECT_EQ(d.dev->BeginScene(), D3D_OK);
    s.draw(d);
    EXPECT_EQ(d.dev->EndScene(), D3D_OK);
    std::vector<BYTE> bytes;
    // Rows are copied one by one at their visible width, so bytes between rows, if there are any,
    // stay out of the comparison. A colour row is 45 * 2 = 90 bytes, and the depth rows follow the
    // 3330 bytes of colour.
    for (const PixelView& v : {d.target->Pixels(), d.dev->DepthBuffer()->Pixels()})
        for (int y = 0; y < v.height; ++y)
            bytes.insert(bytes.end(), v.Row(y), v.Row(y) + v.width * v.BytesPerPixel());
    return bytes;
}

class RasterThreadsScenes : public testing::TestWithParam<DeviceScene> {};

TEST_P(RasterThreadsScenes, AreTheSameOnOneTwoAndSevenThreads) {
    const std::vector<BYTE> one = DeviceBytes(GetParam(), 1);
    for (int threads : {2, 7})
        EXPECT_TRUE(DeviceBytes(GetParam(), threads) == one) << threads << " threads";
}

INSTANTIATE_TEST_SUITE_P(Scenes, RasterThreadsScenes, testing::ValuesIn(kScenes),
                         [](const testing::TestParamInfo<DeviceScene>& i) {
                             // gtest takes only letters, digits and underscores in these names and
                             // no name twice, which binds the names in kScenes.
                             return std::string(i.param.name);
                         });

// ---------------------------------------------------------------------------------------------
// Many threads over tiles of 4 pixels (narrower than the lanes, so that spans meet a tile's edge
// at every lane): random blended and depth-tested triangles, clears between them, the draws waiting in the queue until the end or filled in short runs of a few draws each
// (helpers then often wake when their run is already over).

std::vector<uint32_t> RandomScene(int threads, int drawsPerRun = 0) {
    // Neither side is a multiple of the 4-pixel tile: 61 = 15 * 4 + 1 and 47 = 11 * 4 + 3, so the
    // last column and row of tiles are cut short.
    raster_test::Canvas c(61, 47);
    c.r.SetThreads(threads);
    c.r.SetTileShift(2);
    c.r.SetDeferred(true);
    // Seeding again in each call gives every thread count the same triangles and clears.
    host::srand(7);
    // Gives a position in sixteenths of a pixel from -2 to just under range + 2: for 61, rand() %
    // 1040 gives -2 to 62.9375. Triangles so reach over every edge of the target.
    auto coord = [](int range) {
        return static_cast<float>(host::rand() % (range * 16 + 64)) / 16.0f - 2.0f;
    };
    for (int i = 0; i < 400; ++i) {
        // Every third triangle is blended and every fifth leaves the depth alone, so overlapping
        // pixels depend on the order of the draws. A tile that took them out of order would show
        // it.
        c.r.States().SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, i % 3 == 0);
        c.r.States().SetRender(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
        c.r.States().SetRender(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
        c.r.States().SetRender(D3DRENDERSTATE_ZWRITEENABLE, i % 5 != 0);
        raster::ScreenVertex v[3];
        for (raster::ScreenVertex& p : v) {
            // The first number is shifted to bit 17 and up, so the alpha in the top byte, which
            // the blend uses, varies too.
            const D3DCOLOR colour =
                static_cast<D3DCOLOR>(host::rand()) << 17 ^ static_cast<D3DCOLOR>(host::rand());
            p = {coord(61), coord(47), static_cast<float>(host::rand() % 1000) / 1000.0f, 1, colour, 0, 0, 0,
                 0,         0};
        }
        c.r.DrawScreen(D3DPT_TRIANGLELIST, v, 3);
        if (i % 97 == 0) {
            // Left and top stay below 30 and 20, right and bottom start there and end at 60 and 46
            // at most, so the rectangle is never empty and lies within the target.
            const RECT r{host::rand() % 30, host::rand() % 20, 30 + host::rand() % 31,
                         20 + host::rand() % 27};
            c.r.ClearColor(&r, 0xFF405060u);
            c.r.ClearDepth(&r, 0.5f);
        }
        // The test for 0 also guards the remainder. With 3, the runs end after draws 0, 3, 6 and
        // so on, the first holding one draw and the others three.
        if (drawsPerRun > 0 && i % drawsPerRun == 0) c.r.Finish();
    }
    // Draws may still be queued here, and the pixels are complete only after this call.
    c.r.Finish();
    return c.ColorAndDepth();
}

TEST(RasterThreads, SixteenThreadsOverSmallTilesGiveTheOneThreadPicture) {
    const std::vector<uint32_t> one = RandomScene(1);
    EXPECT_TRUE(RandomScene(16) == one);
    EXPECT_TRUE(RandomScene(3) == one);
    EXPECT_TRUE(RandomScene(16, 3) == one);
    EXPECT_TRUE(RandomScene(7, 1) == one);
}

}  // namespace

namespace {

// Two overlapping quads with a look at `between` after the first; the colour and depth targets
// after the second, and the queue's runs.
struct Looked {
    std::vector<uint32_t> pixels;
    uint64_t runs = 0;
};
Looked QuadsLookingAt(int threads, bool atTarget) {
    raster_test::Canvas c(61, 47);
    c.r.SetThreads(threads);
    c.r.SetDeferred(true);
    // The result is dropped: this call is made so that the one at the end counts from here.
    c.r.TakeThreadTimes();
    std::vector<uint32_t> elsewhere(64);  // memory of another surface, a cursor's say
    c.Quad(0, 0, 40, 30, 0.5f, 0xFFFF0000u);
    raster::FinishDrawing(atTarget ? static_cast<const void*>(c.depth.data()) : elsewhere.data());
    c.Quad(20, 10, 61, 47, 0.25f, 0xFF00FF00u);
    // The vectors are read directly below, so the filling must be over first. After a look
    // elsewhere, both quads are still queued and fill in one run here; after a look at the depth
    // target, the first is already filled and the second makes a second run.
    raster::FinishDrawing(c.color.data());
    Looked out{c.color, 0};
    out.pixels.insert(out.pixels.end(), c.depth.begin(), c.depth.end());
    const std::vector<raster::FillTimes> times = c.r.TakeThreadTimes();
    // An empty list gives 0 runs, which fails the test's counts instead of reading past the end.
    out.runs = times.empty() ? 0 : times[0].runs;
    return out;
}

}  // namespace

// A look at memory that no queued draw writes lets the filling go on; a look at a target waits
// for it. Either way the targets end as one thread draws them.
TEST(RasterThreads, OnlyALookAtATargetWaitsForItsFilling) {
    const std::vector<uint32_t> one = QuadsLookingAt(1, true).pixels;
    const Looked elsewhere = QuadsLookingAt(4, false), target = QuadsLookingAt(4, true);
    EXPECT_TRUE(elsewhere.pixels == one);
    EXPECT_TRUE(target.pixels == one);
    EXPECT_EQ(elsewhere.runs, 1u) << "the look elsewhere waited";
    EXPECT_EQ(target.runs, 2u);
}
