// The text layer on the back buffer: the console, the editor's texts, the hover names, the
// resource counters (or the credits in title mode), the status lines, the drag box or the
// crosshair, the panels' texts, the game clock and the objectives.
#include <cstdio>
#include <cstring>

#include "editor/console.h"
#include "levels/objectives.h"
#include "objects/frame.h"
#include "objects/game_obj.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "shell/draw_lists.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/command_panel.h"
#include "ui/event_man.h"
#include "ui/minimap.h"
#include "ui/proj_panel.h"
#include "ui/screens/end_screens.h"
#include "ui/tactical_map.h"
#include "units/building.h"
#include "units/player.h"
#include "units/unit.h"

// The position in the array decides the place on the screen: Credits draws entries 0 to 3 at the
// top, 4 to 7 at the bottom left and 8 to 10 at the bottom right. Entries 0, 4 and 8 get the
// heading colours.
const char* const kCreditLines[kCreditLineCount] = {
    "MURROX", "Real-time strategy on a 3D terrain", "With its own engine, level editor and computer opponents",
    "From the Murrox project", "Game and engine", "The Murrox developers", "Host layer and rasterizer",
    "Written for Linux", "Data and tools", "mrxdata and its writers", "Sample game MRXDEMO"};

namespace {

// A COLORREF holds blue in the high byte and red in the low one, the reverse of the D3DCOLOR
// values of the quads: 0x0000FF is red, and kStatusColour has red 0xF5, green 0xEB and blue 0xC8.
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kStatusColour = 0xC8EBF5;
constexpr COLORREF kHoverColour = 0xC8F0F0;
constexpr COLORREF kHeading = 0x64C8C8;
constexpr COLORREF kObjectiveLine = 0xC8C8C8;
constexpr int kObjectiveStep = 10;

// The font stays selected for all later text until the next call. A null font keeps the one
// selected before.
void Select(HDC dc, const CFont* font) {
    if (font) SelectObject(dc, *font);
}

// Text in the colour over a black shadow one pixel down and right.
void Shadowed(HDC dc, int x, int y, const char* text, COLORREF colour) {
    // The shadow goes first, so that the coloured text covers it where the two overlap.
    DrawTextOut(dc, x + 1, y + 1, text, kBlack);
    DrawTextOut(dc, x, y, text, colour);
}

void UnitDebugLines(HDC dc) {
    if (!g_bEditPlace) return;
    for (int i = 0; i < g_nSelected; ++i) {
        const auto* u = dynamic_cast<const QUnit*>(g_selection[i]);
        if (!u || KindOf(u) != KIND_UNIT) continue;
        char text[160];
        int n = std::snprintf(text, sizeof text, "%f %f %f", u->vPos.x, u->vPos.y, u->vPos.z);
        const struct {
            DWORD bit;
            const char* word;
        } kDrive[] = {{0x100, "PATHFOLLOW "}, {0x400, "CORRECTTERR "}, {0x4, "PURSUIT "}};
        // snprintf returns the length the full text would have had, so n can pass the end of the
        // buffer. The test against the size stops further words from being appended beyond it.
        for (const auto& d : kDrive)
            if ((u->fstr & d.bit) && n >= 0 && n < static_cast<int>(sizeof text))
                n += std::snprintf(text + n, sizeof text - n, "%s", d.word);
        // The row follows the selection index, so a selected object that is not a unit leaves an
        // empty row of 12 pixels.
        DrawTextOut(dc, 2, g_screenH / 2 + 12 * i, text, kWhite);
    }
}

void HoverNames(HDC dc) {
    for (int k = 0; k < g_nHoverNames; ++k) {
        const int i = g_hoverNames[k];
        // The hover names are indices into the draw lists; one that does not fit the current list
        // is skipped.
        if (i < 0 || i >= g_nDraw) continue;
        const QGameObj* o = g_drawObjs[i];
        const int x = static_cast<int>(g_drawScreen[i].sx), y = static_cast<int>(g_drawScreen[i].sy);
        DrawTextOut(dc, x, y, o->name, kHoverColour);
        // Objects of other kinds show only their name. A building adds hit points and armour below
        // it, in rows of 12 pixels.
        if (KindOf(o) != KIND_BUILDING) continue;
        char text[64];
        std::snprintf(text, sizeof text, "H: %d/%d", static_cast<int>(o->hitpoints), static_cast<int>(o->maxHitPoints));
        DrawTextOut(dc, x, y + 12, text, kHoverColour);
        std::snprintf(text, sizeof text, "A: %d/%d", static_cast<int>(o->armor), static_cast<int>(o->maxArmor));
        DrawTextOut(dc, x, y + 24, text, kHoverColour);
    }
}

// Steps in the console's font: the editor's unit lines, the hover names, the editor and
// recording marks and the statistics line.
void ConsoleFontTexts(HDC dc) {
    Select(dc, g_console.font);
    UnitDebugLines(dc);
    HoverNames(dc);
    const int h = g_screenH;
    // On a screen 480 pixels high this mark stands at y = 360 and the recording mark at 340, so
    // both can show at once.
    if (g_bEditPlace) DrawTextOut(dc, 2, h - h / 4, "EDIT ON", 0x0000FF);
    if (g_camRecFile) DrawTextOut(dc, 2, h - h / 4 - 20, "CAM RECORDING", 0x00FF00);
    if (g_bShowStats) {
        char text[160];
        const D3DVECTOR& t = g_cam.vPosition;
        std::snprintf(text, sizeof text, "Stats: W:%d, H:%d, Bpp:%d Fps:%d, Cam: %4.2f, %4.2f, %4.2f",
                      static_cast<int>(g_screenW), static_cast<int>(g_screenH), static_cast<int>(g_screenBpp), g_fps,
                      t.x, t.y, t.z);
        DrawTextOut(dc, 2, h - 20, text, kWhite);
    }
}

void ResourceRow(HDC dc, const QPlayer& p, int y) {
    // As COLORREF values these are a light red while the editor's placing mode is on and a light
    // blue otherwise.
    const COLORREF colour = g_bEditPlace ? 0x8080FF : 0xFF8080;
    for (int i = 0; i < kResourceCount; ++i) {
        // On a screen 640 pixels wide the counters start at x = 26, 154, 282 and so on, in step
        // with the icons that DrawResourceIcons blits. The amount is padded with zeros to six
        // digits, so 450 reads 000450.
        const int x = 26 + i * (g_screenW / 5);
        char text[24];
        std::snprintf(text, sizeof text, "%06d", static_cast<int>(p.resAmount[i]));
        DrawTextOut(dc, x + 1, y + 1, text, 0x404040);
        DrawTextOut(dc, x, y, text, colour);
    }
}

// The credits of title mode: four lines centred at the top, four at the bottom left and three
// at the bottom right, each block's first line in its own colour.
void Credits(HDC dc) {
    const int w = g_screenW, h = g_screenH;
    for (int i = 0; i < 4; ++i) {
        // Each row is 11 pixels high and starts where the one before ends: 2 to 13, then 13 to 24.
        RECT r = {0, 2 + 11 * i, w, 13 + 11 * i};
        DrawTextRect(dc, &r, kCreditLines[i], i == 0 ? 0x4080FF : 0xB4C8C8);
    }
    for (int i = 0; i < 4; ++i)
        DrawTextOut(dc, 2, h - 55 + 11 * i, kCreditLines[4 + i], i == 0 ? 0xC8F0FF : 0x91B9C8);
    for (int i = 0; i < 3; ++i)
        DrawTextOut(dc, w - 200, h - 55 + 11 * i, kCreditLines[8 + i], i == 0 ? 0xD2FFC8 : 0xAFB991);
}

// The rectangle is a copy because DrawTextA takes a pointer to it, whereas the timer is a
// reference to the line's global.
void StatusLine(HDC dc, const char* text, float& timer, RECT rect) {
    if (!(timer > 0.0f)) return;
    SetTextColor(dc, kStatusColour);
    DrawTextA(dc, text, -1, &rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The timer runs down only here, after the drawing. A line set to any time above 0 is
    // therefore drawn at least once, and its time stands still while the overlay is not drawn.
    timer -= g_frameTime;
}

void StatusLines(HDC dc) {
    const int w = g_screenW, h = g_screenH;
    StatusLine(dc, g_msgMiddle, g_msgMiddleTime, g_screenRect);
    // With 480 rows the top line is centred in rows 0 to 120 and the bottom line in rows 320 to
    // 480, so the three lines are centred at 60, 240 and 400.
    StatusLine(dc, g_msgTop, g_msgTopTime, {0, 0, w, h / 4});
    StatusLine(dc, g_msgBottom, g_msgBottomTime, {0, h - h / 3, w, h});
}

void Line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void DragBoxOrCrosshair(HDC dc) {
    // Mouse look rules out the drag box, so at most one of the two shapes is drawn, and title mode
    // hides only the crosshair.
    if (g_dragState == 1 && !g_bMouseLook) {
        if (g_dragPen) SelectObject(dc, *g_dragPen);
        const RECT& r = g_dragRect;
        MoveToEx(dc, r.left, r.top, nullptr);
        LineTo(dc, r.right, r.top);
        LineTo(dc, r.right, r.bottom);
        LineTo(dc, r.left, r.bottom);
        // Returns to the starting corner to close the box, which is drawn as an outline without a
        // fill.
        LineTo(dc, r.left, r.top);
    } else if (g_bMouseLook && !g_bTitleMode) {
        if (g_crossPen) SelectObject(dc, *g_crossPen);
        const int cx = g_screenW / 2, cy = g_screenH / 2;
        // LineTo leaves out its end point, so going to cx + 4 draws the seven pixels from cx - 3
        // to cx + 3, the same length on both sides of the centre.
        Line(dc, cx - 3, cy, cx + 4, cy);
        Line(dc, cx, cy - 3, cx, cy + 4);
    }
}

void PanelTexts(HDC dc) {
    uiMan.DrawOverlay(dc);
    projMan.DrawOverlay(dc);
    miniMapMan.DrawOverlay(dc);
    eventMan.DrawOverlay(dc);
    // The map comes last, so its texts lie over those of the other panels.
    if (g_bMapOpen) mapMan.DrawOverlay(dc);
}

void GameClock(HDC dc) {
    if (!g_bShowClock || g_bTitleMode) return;
    int minutes, secs;
    SecondsToMinSec(g_gameClock, &minutes, &secs);
    char text[32];
    // Minutes run on past an hour: 4505 seconds show as 75:05.
    std::snprintf(text, sizeof text, "%02d:%02d", minutes, secs);
    DrawTextOut(dc, 6, 33, text, kBlack);
    DrawTextOut(dc, 5, 32, text, kWhite);
}

// The lines of a split objective text from y on; the y after the last line.
int ObjectiveLines(HDC dc, int x, int y, const char* split, int count) {
    // The callback holds y by reference and moves it down 10 pixels for each line it is given, so
    // the result tells Objectives where the next block can start.
    ForEachSplitLine(split, kSplitObjectiveSize, count, [&](const char* line) {
        Shadowed(dc, x, y, line, kObjectiveLine);
        y += kObjectiveStep;
    });
    return y;
}

void Objectives(HDC dc) {
    if (!g_bShowObjectives || g_bTitleMode) return;
    const int x = g_screenW / 2 - 110;
    // Used only when there are no primary objectives; the secondary heading then stands at y =
    // 100. With three primary lines y becomes 130, the heading goes to 150 and its lines start at
    // 160.
    int y = 80;
    if (g_primObjectives[0]) {
        Shadowed(dc, x, 90, "Primary Objectives", kHeading);
        y = ObjectiveLines(dc, x, 100, g_splitPrimObjectives, g_nPrimObjectiveLines);
    }
    if (g_secObjectives[0]) {
        y += 20;
        Shadowed(dc, x, y, "Secondary Objectives", kHeading);
        ObjectiveLines(dc, x, y + kObjectiveStep, g_splitSecObjectives, g_nSecObjectiveLines);
    }
}

}  // namespace

void DrawTextOverlay(HDC dc) {
    // With an opaque background the coloured text would paint its cell over the shadow drawn just
    // before it.
    SetBkMode(dc, TRANSPARENT);
    // The console is drawn first, so the texts that follow appear on top of it.
    if (g_bConsoleOpen) g_console.Draw(dc);
    ConsoleFontTexts(dc);
    Select(dc, g_fontSmall);
    if (!g_bTitleMode) {
        if (g_pCurPlayer) ResourceRow(dc, *g_pCurPlayer, 1);
        // The second row shows player 1 at y = 24, clear of the current player's row at y = 1.
        if (g_bShowAIDebug) ResourceRow(dc, g_players[1], 24);
    } else {
        Credits(dc);
    }
    StatusLines(dc);
    DragBoxOrCrosshair(dc);
    PanelTexts(dc);
    // Selected again because the panels draw with the same device context; the clock and the
    // objectives must not depend on the font they leave behind.
    Select(dc, g_fontSmall);
    GameClock(dc);
    Objectives(dc);
}
