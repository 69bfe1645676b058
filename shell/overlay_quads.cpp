// The interface quads inside the scene (the translucent backdrops of the panels, or the logos
// in title mode) and the resource icons blitted after it.
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/command_panel.h"
#include "ui/minimap.h"
#include "ui/proj_panel.h"
#include "ui/widgets/bitmap.h"
#include "units/building.h"
#include "units/game_info.h"

namespace {

// The top byte is alpha: kBlack is opaque, kWhiteClear has alpha 0 and kGrey and kLit are about
// half. Mixing them at the corners makes a quad fade across its area.
constexpr D3DCOLOR kWhiteClear = 0x00FFFFFF;
constexpr D3DCOLOR kBlack = 0xFF000000;
constexpr D3DCOLOR kGrey = 0x80808080;
constexpr D3DCOLOR kLit = 0x80C8C8FF;

// One quad of the table: the screen rectangle, the texture's texels (of 256) and the corner
// colours top-left, top-right, bottom-right, bottom-left.
struct Quad {
    float x0, y0, x1, y1;
    // In the quads below vTop is larger than vBottom, so v falls from the top of the screen
    // rectangle to its bottom.
    float uLeft, uRight, vTop, vBottom;
    D3DCOLOR tl, tr, br, bl;
};

void Draw(const Quad& q, bool second = false) {
    constexpr float kTexel = 1.0f / 256.0f;
    auto draw = second ? DrawScreenQuad2 : DrawScreenQuad;
    // The struct holds the u pair and then the v pair, while the draw functions take vTop, uLeft,
    // vBottom, uRight. The reordering here has to match their signature.
    draw(g_pHudDA, q.x0, q.y0, q.x1, q.y1, q.vTop * kTexel, q.uLeft * kTexel, q.vBottom * kTexel, q.uRight * kTexel,
         q.tl, q.tr, q.br, q.bl);
}

void SetQuadStates() {
    RS_SetAlphaBlend(1);
    // Depth writes are off so that these flat quads leave no depth behind for whatever is drawn
    // later.
    RS_SetZWrite(0);
    RS_SetColorKey(1);
    RS_SetZBias(1);
    RS_SetDither(0);
    RS_SetFog(0);
}

// Undoes all six states of SetQuadStates. Fog and dithering go back to the user's settings and not
// to a fixed value, so a new state added there needs its counterpart here.
void RestoreStates() {
    const QSettings& s = g_sysInfo.settings;
    RS_SetAlphaBlend(0);
    RS_SetZWrite(1);
    RS_SetColorKey(0);
    RS_SetZBias(0);
    RS_SetFog(s.FogOn ? 1 : 0);
    RS_SetDither(s.DitherOn ? 1 : 0);
}

// The command panel's caption: in the object menus, and in the lists unless the first selected
// building's type hides it.
bool CaptionShown() {
    const int m = uiMan.mode;
    if (m >= 4 && m <= 8) return true;
    if (m != 11 && m != 13 && m != 14) return false;
    // Stays 0 when nothing is selected, the first object is no building or its definition is no
    // building type, and the caption then shows.
    DWORD flags = 0;
    if (g_nSelected > 0)
        if (auto* b = dynamic_cast<QBuilding*>(g_selection[0]))
            if (auto* type = dynamic_cast<QBuildingType*>(b->def)) flags = type->bFlags;
    return !(flags & BF_NO_CAPTION);
}

void ProjectilePanelQuads(float w) {
    const auto l = static_cast<float>(projMan.left), t = static_cast<float>(projMan.top);
    // Seven strips of 32 pixels, each with the same texels, cover the panel's first 224 pixels;
    // the arrow row takes the 16 below.
    for (int k = 0; k <= 192; k += 32)
        Draw({l, t + k, w, t + k + 32, 1, 96, 198, 166, kBlack, kWhiteClear, kWhiteClear, kBlack});
    // The row is drawn in two halves that share kGrey at x = l + 48, so the fade from black to
    // clear has no visible seam.
    Draw({l, t + 224, l + 48, t + 240, 98, 145, 198, 183, kBlack, kGrey, kGrey, kBlack});
    Draw({l + 48, t + 224, l + 96, t + 240, 98, 145, 198, 183, kGrey, kWhiteClear, kWhiteClear, kGrey});
    // Arrow state 1 lights the left arrow and 2 the right one; any other value leaves both grey.
    const D3DCOLOR prev = projMan.arrowState == 1 ? kLit : kGrey;
    const D3DCOLOR next = projMan.arrowState == 2 ? kLit : kGrey;
    Draw({l + 8, t + 226, l + 43, t + 238, 184, 221, 196, 183, prev, prev, prev, prev});
    Draw({l + 55, t + 226, l + 90, t + 238, 147, 183, 196, 183, next, next, next, next});
}

void GameQuads(float w, float h) {
    if (CaptionShown())
        Draw({128, h - 94, 328, h - 62, 1, 202, 131, 99, kWhiteClear, kWhiteClear, kBlack, kBlack});
    // The bar begins one pixel below the top of the caption and is drawn after it, so it blends
    // over the caption's remaining 31 rows.
    Draw({0, h - 93, 416, h, 1, 256, 256, 199, kWhiteClear, kWhiteClear, kGrey, kGrey});
    if (projMan.shown) ProjectilePanelQuads(w);
    if (miniMapMan.shown) {
        const auto l = static_cast<float>(miniMapMan.left), t = static_cast<float>(miniMapMan.top);
        // Only the left and top come from the minimap; the backdrop always reaches the bottom
        // right corner of the screen.
        Draw({l, t, w, h, 1, 98, 98, 2, kGrey, kWhiteClear, kWhiteClear, kGrey});
    }
    const auto half = static_cast<float>(g_screenW / 2);
    // A square of 240 pixels, centred across the screen and using the texture's second frame. The
    // heading and lines in the text layer start 10 pixels inside its left edge.
    if (g_bShowObjectives) Draw({half - 120, 75, half + 120, 315, 0, 256, 256, 0, kGrey, kGrey, kGrey, kGrey}, true);
}

void TitleLogos(float w, float h) {
    Draw({0, h - 81, 67, h - 44, 99, 189, 96, 47, kWhiteClear, kWhiteClear, kBlack, kBlack});
    // The left edge at w - 200 is the same x at which the text layer starts the right-hand
    // credits.
    Draw({w - 200, h - 81, w - 133, h - 44, 99, 192, 45, 13, kWhiteClear, kWhiteClear, kBlack, kBlack});
}

}  // namespace

void DrawInterfaceQuads() {
    const auto w = static_cast<float>(g_screenW), h = static_cast<float>(g_screenH);
    SetQuadStates();
    if (g_bTitleMode)
        TitleLogos(w, h);
    else
        GameQuads(w, h);
    RestoreStates();
}

void DrawResourceIcons() {
    if (g_bTitleMode || !g_pGameInfo || !g_pBackSurf) return;
    // The column step of a fifth of the screen width must match ResourceRow in the text layer,
    // which puts each counter 26 pixels right of its icon's left edge. A missing bitmap leaves its
    // column empty without shifting the others.
    for (int i = 0; i < kGameInfoResources; ++i)
        if (QBitmap* icon = g_pGameInfo->resBarBmp[i]) icon->BltFast(i * (g_screenW / 5), 0, g_pBackSurf, 0);
}
