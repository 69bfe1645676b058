// The bursts through the software rasterizer with the states of the frame's blended-effects pass
// on top of game initialisation's: small golden images, and a contact sheet of every kind (kept in the
// build folder's test-pictures/particle_kinds.png).
#include "tests/world/particle_render.h"

#include <stb_image_write.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "shell/scene_draw.h"

using host::D3DRecorder;

namespace {

// The game's view at 60 degrees (view distance 160) and its default render states (SRCBLEND one,
// DESTBLEND source alpha); undone at the end.
struct GameView {
    GameView() {
        g_fov = 60.0f;
        SetViewDistance();
        BuildViewMatrices();
        SetDefaultRenderStates();
    }
    ~GameView() {
        g_fov = 45.0f;
        SetViewDistance();
    }
};

// One frame's blended effects as the scene draws them, seen by the camera as it stands.
void DrawBlended(ParticleWorld& w) {
    UpdateCameraView();
    w.device.dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &g_viewMatrix);
    w.device.dev->BeginScene();
    DrawBlendedEffects();
    w.device.dev->EndScene();
}

uint32_t FrameTexel(int frame) {
    const Rgb c = fixture::ParticleFrameColour(frame);
    return d3dtest::Rgb(c.r, c.g, c.b);
}

// A point to look at and where the camera stands for it.
struct View {
    D3DVECTOR eye, target;
};

// Most bursts stay within a few units of their origin: seen from 10 units away. Kinds 43 and 44
// rise 30 to 60 units, kinds 51 and 52 spread 20 units out and fall: seen from farther, turned
// toward their quads, the origin still within the cone.
View ViewOf(DWORD kind, const D3DVECTOR& o) {
    if (kind == 43 || kind == 44) return {{o.x, o.y + 20, o.z - 60}, {o.x, o.y + 45, o.z}};
    if (kind == 51 || kind == 52) return {{o.x, o.y + 15, o.z - 80}, {o.x + 5, o.y - 12, o.z}};
    return {{o.x, o.y, o.z - 10}, o};
}

void Look(const View& v) {
    D3DVECTOR f = {v.target.x - v.eye.x, v.target.y - v.eye.y, v.target.z - v.eye.z};
    VecNormalize(&f);
    ParticleWorld::LookFrom(v.eye, f);
}

bool WritePng(const std::string& path, d3dtest::Device& d) {
    std::vector<BYTE> rgb;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            const uint32_t p = d.At(x, y);
            rgb.insert(rgb.end(), {static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p)});
        }
    return stbi_write_png(path.c_str(), d.width, d.height, 3, rgb.data(), d.width * 3) != 0;
}

}  // namespace

TEST(ParticlePixels, AQuadAddsItsModulatedColourToTheBlackBackground) {
    ParticleWorld w({}, nullptr, 16);
    ASSERT_TRUE(w.ok);
    GameView view;
    struct Case {
        DWORD kind;
        float age;
        int frame;
        uint32_t colour;
        int side;  // pixels on a side of the square
    } cases[] = {
        // A unit square 2 in front, at 60 degrees: x from 4.54 to 11.46, pixels 5 to 10.
        {24, 0, 4, 0x7F7F7F, 6},
        // Kind 17 at half its life: half the size, 6.27 to 9.73, pixels 6 to 9; (f, 128, 255 - f).
        {17, 0.5f, 2, 0x9B8064, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        w.device.Fill(0);
        QParticleSystem* p = ParticleWorld::Start(c.kind, {0, 0, 2});
        p->count = 1;  // kind 17 starts in a window: its first quad, alone, at the centre
        p->start[0] = {0, 0, 2};
        p->age = c.age;
        ParticleWorld::LookFrom({0, 0, 0}, {0, 0, 1});
        g_frameTime = 0.0f;  // no spin
        p->Update();
        ASSERT_TRUE(p->psFlags & PS_VISIBLE);
        p->age = c.age;
        DrawBlended(w);
        const uint32_t want = d3dtest::ModRgb(FrameTexel(c.frame), c.colour);
        EXPECT_EQ(w.device.Count(want), c.side * c.side);
        const int lo = 8 - c.side / 2, hi = 7 + c.side / 2;
        EXPECT_EQ(w.device.At(lo, lo), want);
        EXPECT_EQ(w.device.At(hi, hi), want);
        EXPECT_EQ(w.device.At(lo - 1, 8), 0u);
        EXPECT_EQ(w.device.At(8, hi + 1), 0u);
        ParticleRemove(p);
    }
}

TEST(ParticlePixels, AContactSheetShowsEveryKindAtHalfItsLife) {
    constexpr int kCell = 64, kColumns = 8;
    ParticleWorld w({}, nullptr, kCell * kColumns);
    ASSERT_TRUE(w.ok);
    GameView view;
    w.device.Fill(0);
    const D3DVECTOR origin = {100, 10, 100};
    int cell = 0;
    for (DWORD kind = 1; kind <= 52; ++kind) {
        if (kind == 6 || kind == 26) continue;
        SCOPED_TRACE(kind);
        const DWORD cx = static_cast<DWORD>(cell % kColumns) * kCell, cy = static_cast<DWORD>(cell / kColumns) * kCell;
        ++cell;
        QParticleSystem* p = nullptr;
        for (int tries = 0; tries < 50 && (!p || p->count == 0); ++tries) {  // kinds 27 to 29 may have none
            if (p) ParticleRemove(p);
            p = ParticleWorld::Start(kind, origin, 1.5f, 0, 0xFF60C0FF);
        }
        if (kind == 31) {  // its quad spans axisA and the cross of the two: axisB faces the camera
            p->axisA = {1, 1, 0};
            p->axisB = {0, 0, 1};
        }
        ASSERT_NE(p, nullptr);
        ASSERT_GT(p->count, 0u);
        Look(ViewOf(kind, origin));
        g_frameTime = 0.0f;
        p->Update();
        ASSERT_TRUE(p->psFlags & PS_VISIBLE);
        p->age = p->life * 0.5f;
        w.device.SetViewport(d3dtest::GameViewport(cx, cy, kCell, kCell));
        D3DRecorder rec;
        DrawBlended(w);
        uint64_t pixels = 0;
        for (const host::D3DDrawRecord& d : rec.Draws())
            pixels += d.pixels;
        EXPECT_GT(pixels, 0u);
        int lit = 0;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
                lit += w.device.At(static_cast<int>(cx) + x, static_cast<int>(cy) + y) != 0;
        EXPECT_GT(lit, 0);
        ParticleRemove(p);
    }
    // Kept beside the effects scene's picture, to be looked at after the run.
    std::filesystem::create_directories(MURROX_TEST_PICTURES);
    const std::string sheet = std::string(MURROX_TEST_PICTURES) + "/particle_kinds.png";
    std::filesystem::remove(sheet);
    EXPECT_TRUE(WritePng(sheet, w.device));
    EXPECT_TRUE(std::filesystem::exists(sheet));
}
