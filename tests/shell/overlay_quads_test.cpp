// The interface quads as the device recorder keeps them, with their render states; the resource
// icons at the top of the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/archive.h"
#include "platform/material.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "tests/shell/game_world.h"
#include "ui/command_panel.h"
#include "ui/minimap.h"
#include "ui/proj_panel.h"
#include "units/game_info.h"
#include "world/da.h"

namespace {

// These are alpha, red, green, blue. kClear is white with zero alpha, so a corner in it fades out,
// kGrey has half alpha, and kLit keeps that alpha with a brighter, bluer colour.
constexpr D3DCOLOR kClear = 0x00FFFFFF, kBlack = 0xFF000000, kGrey = 0x80808080, kLit = 0x80C8C8FF;

// A quad as the table gives it: the rectangle, u and v in texels, the corners' colours.
struct Quad {
    // Screen pixels with y growing downwards: x0, y0 is the top left corner and x1, y1 the bottom
    // right.
    float x0, y0, x1, y1;
    // vTop belongs to the y0 edge and vBottom to the y1 edge. vTop is the larger in these tables,
    // so v falls as y grows.
    float uLeft, uRight, vTop, vBottom;
    D3DCOLOR tl, tr, br, bl;
    int frame = 0;  // of the interface texture
};

// Each case sets the interface globals, records one call with Draw and hands ExpectAll the full
// list of quads in drawing order, so an extra, missing or reordered quad fails it.
struct InterfaceQuads : ::testing::Test {
    // The 640 by 480 screen is the one the tables count in, which is why bottom edges are written
    // as 480 less a distance.
    GameWorld w{DisplayOptions{640, 480, 32, false}};

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        // In title mode the two logos replace the quads that most cases here look for.
        g_bTitleMode = 0;
        miniMapMan.shown = 0;  // the cases that want its frame show it
    }
    // The globals outlive the fixture, so each one that can add a quad is put back for the next
    // case, also after a failed assertion.
    void TearDown() override {
        uiMan.mode = 0;
        projMan.shown = miniMapMan.shown = g_bShowObjectives = 0;
        projMan.arrowState = 0;
        g_nSelected = 0;
        g_bTitleMode = 1;
    }
    // The quads of one call, as recorded.
    static std::vector<D3DDrawRecord> Draw() {
        D3DRecorder rec;
        // Direct3D takes draw calls only between BeginScene and EndScene, so the call under test
        // is wrapped in a scene of its own.
        g_pD3DDevice->BeginScene();
        DrawInterfaceQuads();
        g_pD3DDevice->EndScene();
        return rec.Draws();
    }
    static void Expect(const D3DDrawRecord& d, const Quad& q) {
        EXPECT_STREQ(d.method, "DrawPrimitive");
        EXPECT_EQ(d.type, D3DPT_TRIANGLEFAN);
        // The vertex format must be the one of D3DTLVERTEX, since the vertices are read back as
        // that type below.
        EXPECT_EQ(d.fvf, 0x1C4u);
        EXPECT_EQ(d.vertexCount, 4u);
        EXPECT_EQ(d.flags, 0x1Cu);
        EXPECT_EQ(d.texture[0], g_pHudDA->frames[q.frame].texture);
        // The corners go top left, top right, bottom right, bottom left. As a fan they make the
        // triangles 0-1-2 and 0-2-3, so another order would give a different shape.
        const float xs[4] = {q.x0, q.x1, q.x1, q.x0}, ys[4] = {q.y0, q.y0, q.y1, q.y1};
        const float us[4] = {q.uLeft, q.uRight, q.uRight, q.uLeft}, vs[4] = {q.vTop, q.vTop, q.vBottom, q.vBottom};
        const D3DCOLOR cs[4] = {q.tl, q.tr, q.br, q.bl};
        for (int i = 0; i < 4; ++i) {
            const auto v = d.Vertex<D3DTLVERTEX>(i);
            EXPECT_EQ(v.sx, xs[i]) << "vertex " << i;
            EXPECT_EQ(v.sy, ys[i]) << "vertex " << i;
            EXPECT_EQ(v.sz, 0.0f);
            EXPECT_EQ(v.rhw, 1.0f);
            EXPECT_EQ(v.specular, 0u);
            // Dividing by 256 is exact in a float for these whole texels (199 / 256 = 0.77734375),
            // so the coordinates can be compared for equality.
            EXPECT_EQ(v.tu, us[i] / 256.0f) << "vertex " << i;
            EXPECT_EQ(v.tv, vs[i] / 256.0f) << "vertex " << i;
            EXPECT_EQ(v.color, cs[i]) << std::hex << "vertex " << i;
        }
    }
    static void ExpectAll(const std::vector<D3DDrawRecord>& draws, const std::vector<Quad>& quads) {
        // The sizes must agree before the loop indexes both lists, or a short recording would be
        // read past its end.
        ASSERT_EQ(draws.size(), quads.size());
        for (size_t i = 0; i < quads.size(); ++i) {
            SCOPED_TRACE("quad " + std::to_string(i));
            Expect(draws[i], quads[i]);
        }
    }
};

// The backdrop spans 93 rows down to the screen's bottom edge and fades in from a clear top edge
// to half-opaque grey.
const Quad kPanelQuad = {0, 387, 416, 480, 1, 256, 256, 199, kClear, kClear, kGrey, kGrey};

}  // namespace

TEST_F(InterfaceQuads, ThePanelsBackdropIsAlwaysDrawn) {
    ExpectAll(Draw(), {kPanelQuad});
}

TEST_F(InterfaceQuads, TheCaptionShowsInTheObjectMenusAndInTheListsUnlessTheBuildingHidesIt) {
    // The caption lies 94 to 62 pixels above the bottom.
    const Quad caption = {128, 480 - 94, 328, 480 - 62, 1, 202, 131, 99, kClear, kClear, kBlack, kBlack};
    // Nothing is selected here, so in these modes the caption does not depend on a building. It is
    // expected ahead of the panel's backdrop.
    for (int mode : {4, 6, 8}) {
        uiMan.mode = mode;
        ExpectAll(Draw(), {caption, kPanelQuad});
    }
    for (int mode : {0, 1, 3, 9, 10, 12, 15}) {
        uiMan.mode = mode;
        ExpectAll(Draw(), {kPanelQuad});
    }
    // Modes 11, 13 and 14 depend on the selected building's type, so one is put straight into the
    // selection.
    QBuilding* b = GameWorld::Building(fixture::kBuildingAnt, 0, {50, 0, 50});
    ASSERT_NE(b, nullptr);
    g_selection[0] = b;
    g_nSelected = 1;
    auto* type = dynamic_cast<QBuildingType*>(b->def);
    ASSERT_NE(type, nullptr);
    for (int mode : {11, 13, 14}) {
        uiMan.mode = mode;
        type->bFlags = 0x80;
        ExpectAll(Draw(), {caption, kPanelQuad});
        // 0x90 differs from 0x80 by the bit 0x10 alone, so that bit is what hides the caption.
        type->bFlags = 0x90;
        ExpectAll(Draw(), {kPanelQuad});
    }
    // The flags sit in the building's type, which TearDown does not touch.
    type->bFlags = 0;
}

TEST_F(InterfaceQuads, TheProjectilePanelHasItsStripsAndArrows) {
    projMan.shown = 1;
    projMan.left = 500;
    projMan.top = 100;
    const float l = 500, t = 100;
    for (int state : {0, 1, 2}) {
        projMan.arrowState = state;
        std::vector<Quad> q = {kPanelQuad};
        // Seven strips of 32 rows, k = 0 to 192, cover 224 rows from the panel's top, here y 100
        // to 324. Each reaches the right screen edge and fades from black to clear.
        for (float k = 0; k <= 192; k += 32) q.push_back({l, t + k, 640, t + k + 32, 1, 96, 198, 166, kBlack, kClear, kClear, kBlack});
        // The footer is two pieces of 48 pixels with the same texels. Both are grey where they
        // meet, so the fade from black to clear runs on across the seam.
        q.push_back({l, t + 224, l + 48, t + 240, 98, 145, 198, 183, kBlack, kGrey, kGrey, kBlack});
        q.push_back({l + 48, t + 224, l + 96, t + 240, 98, 145, 198, 183, kGrey, kClear, kClear, kGrey});
        // State 1 lights the first arrow, state 2 the second and state 0 neither.
        const D3DCOLOR prev = state == 1 ? kLit : kGrey, next = state == 2 ? kLit : kGrey;
        // The arrows follow the footer in the list because they are blended over it.
        q.push_back({l + 8, t + 226, l + 43, t + 238, 184, 221, 196, 183, prev, prev, prev, prev});
        q.push_back({l + 55, t + 226, l + 90, t + 238, 147, 183, 196, 183, next, next, next, next});
        SCOPED_TRACE(state);
        ExpectAll(Draw(), q);
    }
}

TEST_F(InterfaceQuads, TheMinimapAndTheObjectivesHaveTheirBackdrops) {
    miniMapMan.shown = 1;
    miniMapMan.left = 540;
    miniMapMan.top = 380;
    g_bShowObjectives = 1;
    const Quad minimap = {540, 380, 640, 480, 1, 98, 98, 2, kGrey, kClear, kClear, kGrey};
    Quad objectives = {200, 75, 440, 315, 0, 256, 256, 0, kGrey, kGrey, kGrey, kGrey};
    // The objectives take the texture's second frame, so Expect looks for another texture than in
    // the other quads.
    objectives.frame = 1;
    ExpectAll(Draw(), {kPanelQuad, minimap, objectives});
}

TEST_F(InterfaceQuads, InTitleModeTheTwoLogosAreDrawnInstead) {
    g_bTitleMode = 1;
    uiMan.mode = 5;
    // The panels are switched on so that the list of two logos also proves that title mode leaves
    // them out.
    projMan.shown = miniMapMan.shown = g_bShowObjectives = 1;
    ExpectAll(Draw(), {{0, 480 - 81, 67, 480 - 44, 99, 189, 96, 47, kClear, kClear, kBlack, kBlack},
                       {440, 480 - 81, 507, 480 - 44, 99, 192, 45, 13, kClear, kClear, kBlack, kBlack}});
}

TEST_F(InterfaceQuads, TheirStatesAreSetBeforeThemAndRestoredAfter) {
    QSettings& s = g_sysInfo.settings;
    // Both values are needed: with one alone, a restore to a fixed value would pass as well. Fog
    // must be off during the quads even when the setting is on.
    for (LONG on : {0, 1}) {
        s.FogOn = s.DitherOn = on;
        for (const D3DDrawRecord& d : Draw()) {
            EXPECT_EQ(d.alphaBlend, 1u);
            EXPECT_EQ(d.zWrite, 0u);
            EXPECT_EQ(d.colorKey, 1u);
            EXPECT_EQ(d.zBias, 15u);
            EXPECT_EQ(d.fog, 0u);
            // The first frame's material is expected for all the quads.
            EXPECT_EQ(d.material, g_pHudDA->frames[0].material->handle);
        }
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ALPHABLENDENABLE), 0u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZWRITEENABLE), 1u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_COLORKEYENABLE), 0u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_ZBIAS), 0u);
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_FOGENABLE), static_cast<DWORD>(on));
        EXPECT_EQ(RS_Cached(D3DRENDERSTATE_DITHERENABLE), static_cast<DWORD>(on));
    }
}

TEST_F(InterfaceQuads, AMissingFrameOfTheTextureDrawsNoQuad) {
    QDA* whole = g_pHudDA;
    // A texture of one frame stands in, so the objectives' quad, which needs frame 1, has nothing
    // to draw with and is left out while the backdrop remains.
    g_pHudDA = dynamic_cast<QDA*>(g_kdf.LoadObject(fixture::kChrome, 1));  // one frame
    ASSERT_NE(g_pHudDA, nullptr);
    ASSERT_EQ(g_pHudDA->frameCount, 1u);
    g_bShowObjectives = 1;
    ExpectAll(Draw(), {kPanelQuad});
    // TearDown does not restore this pointer, so it is done here.
    g_pHudDA = whole;
}

TEST_F(InterfaceQuads, TheResourceIconsStandAcrossTheTopOutsideTitleMode) {
    // The zeroed structure leaves the fill colour at black, so a pixel that no icon covers reads
    // 0.
    const auto fill = [] {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        g_pBackSurf->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    };
    const auto pixel = [](int x, int y) { return ReadPixel(g_pBackSurf->Pixels(), x, y) & 0xFFFFFF; };
    fill();
    DrawResourceIcons();
    for (int i = 0; i < 5; ++i) {
        // Red tells the icons apart: the fourth, i = 3, has 120, 100, 60, which reads as 0x78643C.
        const DWORD colour = static_cast<DWORD>(40 * i) << 16 | 100 << 8 | 60;
        EXPECT_EQ(pixel(128 * i, 0), colour) << i;
        // Pixel 15 is the last inside a 16 by 16 icon and pixel 16 the first outside, so the four
        // reads fix its size and its place at steps of 128.
        EXPECT_EQ(pixel(128 * i + 15, 15), colour) << i;
        EXPECT_EQ(pixel(128 * i + 16, 8), 0u) << i;
        EXPECT_EQ(pixel(128 * i + 8, 16), 0u) << i;
    }
    // An empty slot is passed over.
    QBitmap* second = g_pGameInfo->resBarBmp[1];
    g_pGameInfo->resBarBmp[1] = nullptr;
    fill();
    DrawResourceIcons();
    // The second place stays black and the third is still filled, so the icons after an empty slot
    // do not move up.
    EXPECT_EQ(pixel(128, 0), 0u);
    EXPECT_NE(pixel(256, 0), 0u);
    g_pGameInfo->resBarBmp[1] = second;
    g_bTitleMode = 1;
    fill();
    DrawResourceIcons();
    EXPECT_EQ(pixel(0, 0), 0u);
}
