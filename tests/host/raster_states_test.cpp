// A rasterizer that draws many times sees every change made between two draws: a state, a texel
// of a bound texture, its colour key, the bound texture, the viewport, the clip rectangle, the
// instruction set and the depth target. Each draw must equal the draw of a rasterizer made
// afresh under the same settings.
#include <algorithm>
#include <functional>
#include <string>

#include "host/raster/workers.h"
#include "raster_canvas.h"

using namespace raster_test;

namespace {

constexpr int kW = 40, kBand = 3;

// What a step changes: on the rasterizer (applied again, with every step before it, to a fresh
// one) and, once, on the textures' own pixels.
struct Step {
    const char* name;
    std::function<void(Rasterizer&)> settings;
    std::function<void()> pixels;
};

struct Textures {
    TestTexture a, b;
    Textures() {
        std::vector<uint32_t> ta(16), tb(16);
        for (int i = 0; i < 16; ++i) {
            ta[i] = 0xFF000000u | (i * 0x0F0F01u);
            tb[i] = 0xFF000000u | ((15 - i) * 0x110307u);
        }
        a.Add(4, 4, ta);
        b.Add(4, 4, tb);
    }
};

std::vector<Step> Steps(Textures& t) {
    auto none = [] {};
    auto same = [](Rasterizer&) {};
    return {
        {"first", [&t](Rasterizer& r) { r.SetTexture(0, &t.a.texture); }, none},
        {"nothing changed", same, none},
        {"another state",
         [](Rasterizer& r) {
             r.States().SetRender(D3DRENDERSTATE_TEXTUREFACTOR, 0xFF4080C0u);
             r.States().SetStage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
         },
         none},
        {"texels written", same,
         [&t] {
             for (uint32_t& texel : t.a.store[0])
                 texel ^= 0x00FF00FFu;
             t.a.texture.Invalidate();
         }},
        {"colour key",
         [](Rasterizer& r) { r.States().SetRender(D3DRENDERSTATE_COLORKEYENABLE, 1); },
         [&t] { t.a.texture.SetColorKey(true, t.a.store[0][5]); }},
        {"another texture", [&t](Rasterizer& r) { r.SetTexture(0, &t.b.texture); }, none},
        {"a second stage",
         [&t](Rasterizer& r) {
             r.SetTexture(1, &t.a.texture);
             r.States().SetStage(1, D3DTSS_COLOROP, D3DTOP_ADD);
             r.States().SetStage(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
             r.States().SetStage(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
         },
         none},
        {"the second stage's texels written", same,
         [&t] {
             t.a.store[0][6] = 0xFF102030u;
             t.a.texture.Invalidate();
         }},
        {"bilinear", [](Rasterizer& r) { r.States().SetStage(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR); }, none},
        {"viewport",
         [](Rasterizer& r) {
             Viewport vp = r.GetViewport();
             vp.x = 6, vp.width = kW - 12;
             r.SetViewport(vp);
         },
         none},
        {"clip rectangle",
         [](Rasterizer& r) {
             const RECT clip{3, 0, kW - 9, 1000};
             r.SetClipRect(&clip);
         },
         none},
        {"instruction set", [](Rasterizer& r) { r.SetIsa(Isa::kSse2); }, none},
        {"depth test fails",
         [](Rasterizer& r) { r.States().SetRender(D3DRENDERSTATE_ZFUNC, D3DCMP_NEVER); }, none},
        {"no depth target", [](Rasterizer& r) { r.SetDepthTarget(nullptr); }, none},
    };
}

// Step i's quad over its own band of rows, in a colour of its own.
void DrawBand(Rasterizer& r, int i) {
    const float y0 = static_cast<float>(i * kBand), y1 = y0 + kBand;
    const D3DCOLOR c = 0xFF000000u | (0x3F + i * 11) << 16 | (0xC0 - i * 7) << 8 | (0x20 + i * 13);
    ScreenVertex v[4] = {{0, y0, 0.5f, 1, c, 0xFF000000u, 0, 0, 0, 0},
                         {kW, y0, 0.5f, 1, c, 0xFF000000u, 1, 0, 1, 0},
                         {kW, y1, 0.5f, 1, c, 0xFF000000u, 1, 1, 1, 1},
                         {0, y1, 0.5f, 1, c, 0xFF000000u, 0, 1, 0, 1}};
    r.DrawScreen(D3DPT_TRIANGLEFAN, v, 4);
}

void BaseStates(Rasterizer& r) {
    r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    r.States().SetRender(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
    r.States().SetStage(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    r.States().SetStage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    r.States().SetStage(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
}

// The targets after every step's band, drawn by one rasterizer on `threads` threads (deferred
// when more than one), or each band by a rasterizer of its own.
std::vector<uint32_t> Bands(int threads, bool fresh) {
    Textures t;
    const std::vector<Step> steps = Steps(t);
    const int h = static_cast<int>(steps.size()) * kBand;
    Canvas c(kW, h);
    BaseStates(c.r);
    c.r.SetThreads(threads);
    c.r.SetDeferred(threads > 1);
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].pixels();
        if (fresh) {
            Rasterizer r;
            r.SetThreads(1);
            r.SetColorTarget(c.colorView);
            r.SetDepthTarget(&c.depthView);
            r.SetViewport(c.r.GetViewport());
            BaseStates(r);
            for (size_t k = 0; k <= i; ++k)
                steps[k].settings(r);
            DrawBand(r, static_cast<int>(i));
        } else {
            steps[i].settings(c.r);
            DrawBand(c.r, static_cast<int>(i));
        }
    }
    c.r.Finish();
    raster::FinishDrawing();
    return c.ColorAndDepth();
}

}  // namespace

TEST(RasterStates, EveryChangeBetweenTwoDrawsIsSeen) {
    const std::vector<uint32_t> fresh = Bands(1, true);
    // Every band drew something, the one whose depth test fails excepted.
    Textures t;
    const size_t count = Steps(t).size();
    for (size_t i = 0; i < count; ++i) {
        const bool drawn = fresh[(i * kBand + 1) * kW + kW / 2] != 0;
        EXPECT_EQ(drawn, std::string(Steps(t)[i].name) != "depth test fails") << Steps(t)[i].name;
    }
    const std::vector<uint32_t> one = Bands(1, false), four = Bands(4, false);
    for (size_t i = 0; i < count; ++i) {
        const auto band = [&](const std::vector<uint32_t>& p) {
            return std::vector<uint32_t>(p.begin() + i * kBand * kW, p.begin() + (i + 1) * kBand * kW);
        };
        EXPECT_TRUE(band(one) == band(fresh)) << "one thread, step " << Steps(t)[i].name;
        EXPECT_TRUE(band(four) == band(fresh)) << "four threads, step " << Steps(t)[i].name;
    }
    EXPECT_TRUE(one == fresh);
    EXPECT_TRUE(four == fresh);
}

namespace {

// A model-space vertex of the joined draws: position, diffuse and one set of coordinates,
// interleaved.
struct ModelVertex {
    float x, y, z;
    D3DCOLOR c;
    float u, v;
};

D3DMATRIX Scale(float sx, float sy) {
    D3DMATRIX m{};
    m._11 = sx, m._22 = sy, m._33 = m._44 = 1;
    return m;
}
D3DMATRIX Scale(float s) {
    return Scale(s, s);
}

// How a quad is given: an indexed triangle list, a fan with or without indices, a list without
// indices, or a strip (which never joins another draw).
enum class Quad { kList, kFan, kIndexedFan, kPlainList, kStrip };

// Translucent, overlapping quads drawn as triangle lists and fans, most of them under the context
// and fog of the one before (which may share a job), under their own matrices or the one before's,
// some of them flat-shaded, culled or mirrored, some after a change that must part them: a state,
// the texture, a strip, a clear, fog, the vertex layout.
std::vector<uint32_t> JoinedDraws(int threads) {
    Textures t;
    Canvas c(kW, kW);
    Rasterizer& r = c.r;
    BaseStates(r);
    r.States().SetRender(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    r.States().SetRender(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    r.States().SetRender(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // Fogged as the vertices' fog factors say (none until the fog's mode changes).
    r.States().SetRender(D3DRENDERSTATE_FOGENABLE, 1);
    r.States().SetRender(D3DRENDERSTATE_FOGCOLOR, 0x00C0A080u);
    r.States().SetLight(D3DLIGHTSTATE_FOGMODE, D3DFOG_LINEAR);
    r.SetTexture(0, &t.a.texture);
    r.SetThreads(threads);
    r.SetDeferred(threads > 1);
    D3DMATRIX m = Scale(1.0f);
    FogParams fog;
    bool packed = false, screen = false, clipped = true;
    int n = 0;
    auto draw = [&](Quad how = Quad::kList) {
        const float x0 = -0.9f + 0.11f * static_cast<float>(n % 7), y0 = -0.8f + 0.13f * static_cast<float>(n % 5);
        const float x1 = x0 + 0.9f, y1 = y0 + 0.7f;
        // Each corner a colour of its own, so that flat shading shows which vertex leads.
        auto col = [&](int k) {
            return 0x90000000u | (0x30 + n * 9 + k * 40) << 16 | (0xE0 - n * 5 - k * 30) << 8 | (0x40 + n * 7);
        };
        const ModelVertex q[4] = {{x0, y0, 0.5f, col(0), 0, 0},
                                  {x1, y0, 0.4f, col(1), 1, 0},
                                  {x1, y1, 0.3f, col(2), 1, 1},
                                  {x0, y1, 0.6f, col(3), 0, 1}};
        std::vector<ModelVertex> v(q, q + 4);
        if (how == Quad::kPlainList) v = {q[0], q[1], q[2], q[0], q[2], q[3]};
        if (how == Quad::kStrip) v = {q[0], q[1], q[3], q[2]};
        VertexStreams in;
        in.position = &v[0].x, in.positionStride = sizeof(ModelVertex);
        in.diffuse = &v[0].c, in.diffuseStride = sizeof(ModelVertex);
        in.tex[0] = &v[0].u, in.texStride[0] = sizeof(ModelVertex);
        ++n;
        const WORD list[6] = {0, 1, 2, 0, 2, 3}, fan[4] = {1, 2, 3, 0};
        const DWORD count = static_cast<DWORD>(v.size());
        if (screen) {  // the same corners given in pixels
            std::vector<ScreenVertex> sv;
            for (const ModelVertex& p : v)
                sv.push_back({(p.x + 1) * kW / 2, (1 - p.y) * kW / 2, p.z, 1.0f, p.c, 0, p.u, p.v, 0, 0});
            const bool indexed = how == Quad::kList || how == Quad::kIndexedFan;
            const D3DPRIMITIVETYPE type = how == Quad::kStrip ? D3DPT_TRIANGLESTRIP
                                          : how == Quad::kFan || how == Quad::kIndexedFan ? D3DPT_TRIANGLEFAN
                                                                                          : D3DPT_TRIANGLELIST;
            r.DrawScreen(type, sv.data(), count, indexed ? (how == Quad::kList ? list : fan) : nullptr,
                         indexed ? (how == Quad::kList ? 6 : 4) : 0, clipped);
            return;
        }
        std::vector<float> positions;
        if (packed) {  // the positions alone, side by side, and no colour
            for (const ModelVertex& p : v)
                positions.insert(positions.end(), {p.x, p.y, p.z});
            in.position = positions.data(), in.positionStride = 12;
            in.diffuse = nullptr;
        }
        switch (how) {
            case Quad::kList:
                r.DrawProcessed(D3DPT_TRIANGLELIST, m, m, fog, in, count, list, 6);
                break;
            case Quad::kFan:
                r.DrawProcessed(D3DPT_TRIANGLEFAN, m, m, fog, in, count);
                break;
            case Quad::kIndexedFan:
                r.DrawProcessed(D3DPT_TRIANGLEFAN, m, m, fog, in, count, fan, 4);
                break;
            case Quad::kPlainList:
                r.DrawProcessed(D3DPT_TRIANGLELIST, m, m, fog, in, count);
                break;
            case Quad::kStrip:
                r.DrawProcessed(D3DPT_TRIANGLESTRIP, m, m, fog, in, count);
                break;
        }
    };
    draw(), draw(), draw();
    m = Scale(0.8f);  // a matrix
    draw(), draw();
    r.States().SetRender(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);  // a state
    draw(), draw();
    r.SetTexture(0, &t.b.texture);  // the texture
    draw(), draw();
    // Fans and lists, each under a matrix of its own or the last one's.
    draw(Quad::kFan);
    m = Scale(0.9f, 0.7f);
    draw(Quad::kFan), draw(Quad::kFan);
    m = Scale(0.6f, 1.1f);
    draw(), draw(Quad::kIndexedFan);
    m = Scale(1.2f, 0.5f);
    draw(Quad::kPlainList), draw(Quad::kFan);
    // Flat shading takes the colours of each triangle's leading vertex.
    r.States().SetRender(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    draw(Quad::kFan);
    m = Scale(0.7f);
    draw(Quad::kIndexedFan), draw(), draw(Quad::kPlainList);
    // Culling keeps the quads that face one way: the mirrored ones turn the other.
    r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    draw(Quad::kFan);
    m = Scale(-0.9f, 0.8f);
    draw(Quad::kFan), draw(Quad::kIndexedFan);
    m = Scale(0.9f);
    draw(), draw(Quad::kPlainList);
    r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    r.States().SetRender(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
    draw(Quad::kStrip);  // a draw that must not join
    draw(Quad::kFan), draw(Quad::kStrip), draw();
    const RECT band{0, 10, kW, 14};
    r.ClearColor(&band, 0x00203040u);  // a clear between two draws that could otherwise join
    draw(), draw(Quad::kFan);
    fog.mode = D3DFOG_LINEAR;  // the vertex fog
    draw();
    m = Scale(0.75f);
    draw(Quad::kFan);
    packed = true;  // other streams
    draw(), draw(Quad::kFan);
    // Screen-space vertices, which join one another but no model-space draw.
    packed = false, screen = true;
    draw(), draw(Quad::kFan), draw(Quad::kIndexedFan), draw(Quad::kPlainList);
    r.States().SetRender(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
    draw(Quad::kFan), draw(), draw(Quad::kIndexedFan);
    r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
    draw(Quad::kFan), draw(Quad::kStrip), draw(Quad::kFan);
    r.States().SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    clipped = false;  // not clipped to the viewport
    draw(Quad::kFan), draw();
    screen = false;
    draw(Quad::kFan);
    screen = true;
    draw(Quad::kFan), draw(Quad::kFan);
    r.Finish();
    raster::FinishDrawing();
    return c.ColorAndDepth();
}

}  // namespace

TEST(RasterStates, DrawsThatMayShareAJobGiveThePicturesOfDrawsAlone) {
    const std::vector<uint32_t> one = JoinedDraws(1);
    EXPECT_TRUE(one == JoinedDraws(4));
    EXPECT_TRUE(one == JoinedDraws(2));
    // The draws cover much of the target.
    EXPECT_GT(std::count_if(one.begin(), one.begin() + kW * kW, [](uint32_t p) { return p != 0; }), kW * kW / 3);
}

// A block's stamp names its values: a copy keeps it, storing a value the block already holds
// keeps it, and any change (a derived stage-0 state included) gives a stamp no block had.
TEST(RasterStates, AStateBlockIsRestampedByEveryChangeAlone) {
    RenderStateBlock a, b;
    EXPECT_NE(a.Stamp(), b.Stamp());
    RenderStateBlock copy = a;
    EXPECT_EQ(copy.Stamp(), a.Stamp());
    const uint64_t before = a.Stamp();
    a.SetRender(D3DRENDERSTATE_CULLMODE, a.Render(D3DRENDERSTATE_CULLMODE));
    a.SetStage(1, D3DTSS_COLOROP, a.Stage(1, D3DTSS_COLOROP));
    a.SetLight(D3DLIGHTSTATE_FOGMODE, a.Light(D3DLIGHTSTATE_FOGMODE));
    EXPECT_EQ(a.Stamp(), before);
    std::vector<uint64_t> seen{before, b.Stamp()};
    auto changes = [&](const char* what) {
        EXPECT_EQ(std::count(seen.begin(), seen.end(), a.Stamp()), 0) << what;
        seen.push_back(a.Stamp());
    };
    a.SetRender(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    changes("a render state");
    a.SetStage(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    changes("a stage state");
    // The older address state sets stage 0's U again, though its own value is the default.
    a.SetRender(D3DRENDERSTATE_TEXTUREADDRESS, a.Render(D3DRENDERSTATE_TEXTUREADDRESS));
    changes("a derived stage state");
    EXPECT_EQ(a.Stage(0, D3DTSS_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_WRAP));
    a.SetLight(D3DLIGHTSTATE_FOGSTART, DwordOf(0.25f));
    changes("a light state");
    copy = a;
    EXPECT_EQ(copy.Stamp(), a.Stamp());
    copy.SetRender(D3DRENDERSTATE_ZENABLE, 0);
    EXPECT_NE(copy.Stamp(), a.Stamp());
}
