// The text layer of the overlay on a 32-bit back buffer: each text is compared, over its region,
// with the same text drawn by hand at the place and in the colour it should have.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/console.h"
#include "levels/objectives.h"
#include "shell/camera.h"
#include "shell/draw_lists.h"
#include "shell/edit_place.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "tests/shell/game_world.h"
#include "ui/minimap.h"
#include "ui/screens/end_screens.h"
#include "units/player.h"

namespace {

// The top byte is zero, so the colour compares directly with pixels that have been masked to 24
// bits.
constexpr DWORD kBackground = 0x00203040;

// Most cases set the globals that the text layer reads and give ExpectTexts a region and a
// function that draws the same text by hand. Both are drawn on the same back buffer, one after the
// other, so fonts and rasterising are equal and a difference comes from the text, its place, its
// colour or the order of drawing.
struct OverlayText : ::testing::Test {
    GameWorld w{DisplayOptions{640, 480, 32, false}};

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        g_bTitleMode = 0;
        // Drawing the overlay uses up the status lines' time by the frame time. At zero a message
        // lasts however often a case draws.
        g_frameTime = 0.0f;
        miniMapMan.shown = 0;  // its view cone is no text
    }
    // These globals outlive the fixture. What is not listed here, such as the clock, the selection
    // count or the draw list, is put back by the case that changes it.
    void TearDown() override {
        g_bEditPlace = g_bConsoleOpen = g_bShowStats = g_bShowObjectives = g_bMouseLook = 0;
        g_bTitleMode = 1;
        g_primObjectives[0] = g_secObjectives[0] = '\0';
        g_nHoverNames = 0;
        g_dragState = 0;
        g_msgMiddleTime = g_msgTopTime = g_msgBottomTime = 0.0f;
    }

    static void Fill() {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = kBackground;
        g_pBackSurf->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
    // The context is released before anyone reads pixels, since DirectDraw keeps the surface
    // locked while a device context is held. If GetDC fails, draw is not called.
    static void OnDC(const std::function<void(HDC)>& draw) {
        HDC dc = nullptr;
        ASSERT_EQ(g_pBackSurf->GetDC(&dc), DD_OK);
        draw(dc);
        g_pBackSurf->ReleaseDC(dc);
    }
    // Pixels are collected row by row with right and bottom excluded, so in a region 80 wide index
    // 165 is column 5 of row 2. ExpectTexts turns an index back into a place in the same way.
    static std::vector<DWORD> Capture(const RECT& r) {
        std::vector<DWORD> pixels;
        const host::PixelView v = g_pBackSurf->Pixels();
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) pixels.push_back(ReadPixel(v, x, y) & 0xFFFFFF);
        return pixels;
    }
    // The whole layer is drawn whatever the region, so each call also takes one frame time off the
    // messages.
    static std::vector<DWORD> Overlay(const RECT& r) {
        Fill();
        OnDC([](HDC dc) { DrawTextOverlay(dc); });
        return Capture(r);
    }
    static std::vector<DWORD> Reference(const RECT& r, const std::function<void(HDC)>& draw) {
        Fill();
        OnDC([&](HDC dc) {
            // GDI fills the box behind text by default, which would cover the background and a
            // shadow drawn before.
            SetBkMode(dc, TRANSPARENT);
            draw(dc);
        });
        return Capture(r);
    }
    // The overlay's pixels over the region are those of the reference, which draws something.
    static void ExpectTexts(const RECT& r, const std::function<void(HDC)>& draw) {
        const std::vector<DWORD> got = Overlay(r);
        const std::vector<DWORD> want = Reference(r, draw);
        int differ = 0, drawn = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            // differ is raised after this test, so the first five wrong pixels are reported one by
            // one and the rest are only counted.
            if (got[i] != want[i] && differ < 5)
                ADD_FAILURE() << "at " << r.left + static_cast<LONG>(i) % (r.right - r.left) << ", "
                              << r.top + static_cast<LONG>(i) / (r.right - r.left) << std::hex << ": " << got[i]
                              << " for " << want[i];
            differ += got[i] != want[i];
            drawn += want[i] != (kBackground & 0xFFFFFF);
        }
        // Without this a reference that draws nothing would agree with an overlay that draws
        // nothing.
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(differ, 0) << "of " << want.size() << " pixels";
    }
    // A COLORREF holds red in its low byte, so 0x0000FF is red here, while the pixels read back
    // elsewhere have red in the high byte.
    static void Text(HDC dc, const CFont* font, int x, int y, const char* text, COLORREF c) {
        SelectObject(dc, *font);
        SetTextColor(dc, c);
        TextOutA(dc, x, y, text, static_cast<int>(std::strlen(text)));
    }
    static void Shadowed(HDC dc, int x, int y, const char* text, COLORREF c) {
        // The shadow goes first, one pixel right and down, so that the text covers it where they
        // overlap.
        Text(dc, g_fontSmall, x + 1, y + 1, text, 0);
        Text(dc, g_fontSmall, x, y, text, c);
    }
};

}  // namespace

TEST(GameClock, MinutesAreNotWrappedIntoHours) {
    struct Row {
        float seconds;
        int minutes, secs;
    };
    // 3665 seconds are 61 minutes and 5 seconds, with no hour split off. 59.9 gives 59, so
    // fractions are cut and not rounded.
    for (const Row& r : {Row{0, 0, 0}, Row{59.9f, 0, 59}, Row{60, 1, 0}, Row{3665, 61, 5}, Row{7199.5f, 119, 59}}) {
        // The -1 values cannot be results, so an output left unwritten shows up.
        int m = -1, s = -1;
        SecondsToMinSec(r.seconds, &m, &s);
        EXPECT_EQ(m, r.minutes) << r.seconds;
        EXPECT_EQ(s, r.secs) << r.seconds;
    }
}

TEST_F(OverlayText, TheClockStandsInWhiteOverItsBlackShadow) {
    // The region begins below the row of resource counters, which therefore need not be drawn in
    // the reference.
    const RECT r = {0, 28, 80, 50};
    g_gameClock = 3665.0f;
    ExpectTexts(r, [](HDC dc) {
        Text(dc, g_fontSmall, 6, 33, "61:05", 0x000000);
        Text(dc, g_fontSmall, 5, 32, "61:05", 0xFFFFFF);
    });
    g_bShowClock = 0;
    // The region starts at x 0, so its right edge is its width: 80 times 22 pixels, all
    // background.
    EXPECT_EQ(Overlay(r), std::vector<DWORD>(r.right * (r.bottom - r.top), kBackground));
    g_bShowClock = 1;
    g_gameClock = 0.0f;
}

TEST_F(OverlayText, TheResourceCountersStandOverTheirShadowsInTheirColour) {
    // The five amounts differ, 1007 to 5007, so a counter in the wrong place is noticed. Padded to
    // six digits the first reads 001007.
    for (int i = 0; i < 5; ++i) g_pCurPlayer->resAmount[i] = 1000 * (i + 1) + 7;
    for (DWORD edit : {0u, 1u}) {
        g_bEditPlace = edit;
        // As COLORREFs these are light red while placing in the editor and light blue otherwise.
        const COLORREF colour = edit ? 0x8080FF : 0xFF8080;
        ExpectTexts({20, 0, 640, 20}, [colour](HDC dc) {
            for (int i = 0; i < 5; ++i) {
                char text[16];
                std::snprintf(text, sizeof text, "%06d", 1000 * (i + 1) + 7);
                // Each counter starts 10 pixels after the 16-pixel icon that stands at 128 times
                // i.
                const int x = 26 + 128 * i;
                Text(dc, g_fontSmall, x + 1, 2, text, 0x404040);
                Text(dc, g_fontSmall, x, 1, text, colour);
            }
        });
    }
}

TEST_F(OverlayText, TheEditorAndRecordingMarksAndTheStatsLineStandInTheConsolesFont) {
    g_bEditPlace = 1;
    // The open file is what makes the recording mark appear; the case itself writes nothing to it.
    g_camRecFile = host::fopen("REC.TXT", "wt");
    g_bShowStats = 1;
    g_fps = 42;
    g_cam.vPosition = {1.5f, 2.25f, 3.25f};
    ExpectTexts({0, 330, 640, 480}, [](HDC dc) {
        Text(dc, g_console.font, 2, 360, "EDIT ON", 0x0000FF);
        Text(dc, g_console.font, 2, 340, "CAM RECORDING", 0x00FF00);
        // The camera's position is shown to two decimals, so 1.5 becomes 1.50.
        Text(dc, g_console.font, 2, 460, "Stats: W:640, H:480, Bpp:32 Fps:42, Cam: 1.50, 2.25, 3.25", 0xFFFFFF);
    });
    host::fclose(g_camRecFile);
    // Cleared after closing, so that later drawing does not find a closed file in the global.
    g_camRecFile = nullptr;
}

TEST_F(OverlayText, InTheEditorEachSelectedUnitShowsWhereItStandsAndHowItMoves) {
    QUnit* a = GameWorld::Unit(fixture::kUnitBox, 0, {10, 0, 20});
    QBuilding* b = GameWorld::Building(fixture::kBuildingAnt, 0, {40, 0, 40});
    QUnit* c = GameWorld::Unit(fixture::kUnitBox, 0, {30.5f, 0, 12.25f});
    ASSERT_TRUE(a && b && c);
    // Three state bits are set, and three words are expected straight after the position, with no
    // space before the first.
    c->fstr = 0x100 | 0x400 | 0x4;
    g_selection[0] = a;
    // The building gets no text but keeps its line: the rows are 12 apart, so the third entry
    // stands at 240 + 2 * 12 = 264 and row 252 must stay empty.
    g_selection[1] = b;
    g_selection[2] = c;
    g_nSelected = 3;
    g_bEditPlace = 1;
    char first[96], third[160];
    std::snprintf(first, sizeof first, "%f %f %f", a->vPos.x, a->vPos.y, a->vPos.z);
    std::snprintf(third, sizeof third, "%f %f %fPATHFOLLOW CORRECTTERR PURSUIT ", c->vPos.x, c->vPos.y, c->vPos.z);
    ExpectTexts({0, 236, 640, 280}, [&](HDC dc) {
        Text(dc, g_console.font, 2, 240, first, 0xFFFFFF);
        Text(dc, g_console.font, 2, 264, third, 0xFFFFFF);
    });
    // TearDown does not clear the selection, and the objects in it belong to this case.
    g_nSelected = 0;
}

TEST_F(OverlayText, HoverNamesStandAtTheirObjectsWithABuildingsPoints) {
    QBuilding* b = GameWorld::Building(fixture::kBuildingAnt, 1, {50, 0, 50});
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 1, {52, 0, 50});
    ASSERT_TRUE(b && u);
    b->hitpoints = 321;
    b->armor = 45;
    g_drawObjs[0] = b;
    // The second and third values are the screen position; its fraction is cut, so 300.7, 200.2
    // puts the name at 300, 200.
    g_drawScreen[0] = {0, 300.7f, 200.2f, 0.5f};
    g_drawObjs[1] = u;
    g_drawScreen[1] = {0, 100.9f, 150.5f, 0.6f};
    g_nDraw = 2;
    // Hover entries are indices into the draw list. They are given in reverse here, so the names
    // must be found through the index and not by their rank.
    g_hoverNames[0] = 1;
    g_hoverNames[1] = 0;
    g_nHoverNames = 2;
    const std::string hp = "H: 321/" + std::to_string(b->maxHitPoints);
    const std::string ap = "A: 45/" + std::to_string(b->maxArmor);
    ExpectTexts({0, 140, 640, 240}, [&](HDC dc) {
        Text(dc, g_console.font, 100, 150, u->name, 0xC8F0F0);
        Text(dc, g_console.font, 300, 200, b->name, 0xC8F0F0);
        // A building's hit points and armour follow its name at steps of 12 rows, each as current
        // over maximum. The unit has its name alone.
        Text(dc, g_console.font, 300, 212, hp.c_str(), 0xC8F0F0);
        Text(dc, g_console.font, 300, 224, ap.c_str(), 0xC8F0F0);
    });
    // The draw list would otherwise still count objects of this case.
    g_nDraw = 0;
}

TEST_F(OverlayText, TheConsoleIsDrawnBeforeEveryOtherText) {
    g_bConsoleOpen = 1;
    std::snprintf(g_console.lines[2], kConsoleLineSize, "@@@@@@@@@@@@");  // at y 66
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 1, {52, 0, 50});
    ASSERT_NE(u, nullptr);
    g_drawObjs[0] = u;
    // The name is put on the row of the console's filled line so that the two overlap. Were the
    // name drawn first, the crossing pixels would take the console's colour.
    g_drawScreen[0] = {0, 20, 66, 0.5f};
    g_nDraw = 1;
    g_hoverNames[0] = 0;
    g_nHoverNames = 1;
    // Below the clock: the console's lines 1 to 9 and the name over line 2.
    ExpectTexts({0, 50, 200, 170}, [&](HDC dc) {
        g_console.Draw(dc);
        Text(dc, g_console.font, 20, 66, u->name, 0xC8F0F0);
    });
    g_nDraw = 0;
    // The console's text is not cleared by TearDown.
    g_console.lines[2][0] = '\0';
}

TEST_F(OverlayText, TheObjectivesStandUnderTheirHeadings) {
    std::snprintf(g_primObjectives, sizeof g_primObjectives, "Take the hill\r\nHold the bridge\r\nSave the king");
    std::snprintf(g_secObjectives, sizeof g_secObjectives, "Find the mine");
    SplitObjectiveText();
    // The count is of line breaks, not lines: three lines have two breaks.
    EXPECT_EQ(g_nPrimObjectiveLines, 2);
    g_bShowObjectives = 1;
    const RECT r = {150, 80, 500, 200};
    ExpectTexts(r, [](HDC dc) {
        Shadowed(dc, 210, 90, "Primary Objectives", 0x64C8C8);
        Shadowed(dc, 210, 100, "Take the hill", 0xC8C8C8);
        Shadowed(dc, 210, 110, "Hold the bridge", 0xC8C8C8);
        Shadowed(dc, 210, 120, "Save the king", 0xC8C8C8);
        // The second heading stands 30 rows below the last primary line, 120 + 30 = 150, so its
        // place depends on how many lines come before.
        Shadowed(dc, 210, 150, "Secondary Objectives", 0x64C8C8);
        Shadowed(dc, 210, 160, "Find the mine", 0xC8C8C8);
    });
    // Without primary objectives the secondary heading stands at 100.
    g_primObjectives[0] = '\0';
    // The text must be split again after each change, because the overlay draws from the split
    // result.
    SplitObjectiveText();
    ExpectTexts(r, [](HDC dc) {
        Shadowed(dc, 210, 100, "Secondary Objectives", 0x64C8C8);
        Shadowed(dc, 210, 110, "Find the mine", 0xC8C8C8);
    });
    // Not in title mode.
    g_bTitleMode = 1;
    // The credits of title mode lie above and below this region, so it must be plain background.
    const std::vector<DWORD> titled = Overlay(r);
    EXPECT_EQ(std::count(titled.begin(), titled.end(), kBackground), static_cast<long>(titled.size()));
}

TEST_F(OverlayText, ObjectiveLinesNeverStartOrReadPastTheirText) {
    g_bShowObjectives = 1;
    // Lines ended by bare line feeds, a text that fills its 1024 characters, and one of line
    // feeds only: the walk by length + 2 stays inside the split text.
    std::string bare = "one\ntwo\nthree";
    // This text leaves the array without a terminating zero, so the split has to stop at the
    // array's size.
    std::string full(kObjectiveTextSize, 'x');
    std::string feeds(kObjectiveTextSize - 1, '\n');
    for (const std::string* t : {&bare, &full, &feeds}) {
        std::memcpy(g_primObjectives, t->data(), std::min(t->size(), sizeof g_primObjectives));
        // The terminator is written only where there is room for it.
        if (t->size() < sizeof g_primObjectives) g_primObjectives[t->size()] = '\0';
        SplitObjectiveText();
        // The pixels do not matter here: the call is made so that drawing walks the split lines.
        Overlay({0, 0, 1, 1});
    }
    // The last text was all line feeds, and each one counts as a break.
    EXPECT_EQ(g_nPrimObjectiveLines, kObjectiveTextSize - 1);
}

TEST_F(OverlayText, TheCreditsStandInTheirPlacesInTitleMode) {
    g_bTitleMode = 1;
    // The whole screen is compared, so the case also proves that counters and clock are absent in
    // title mode.
    ExpectTexts({0, 0, 640, 480}, [](HDC dc) {
        SelectObject(dc, *g_fontSmall);
        for (int i = 0; i < 4; ++i) {
            RECT r = {0, 2 + 11 * i, 640, 13 + 11 * i};
            SetTextColor(dc, i == 0 ? 0x4080FF : 0xB4C8C8);
            DrawTextA(dc, kCreditLines[i], -1, &r, DT_CENTER | DT_SINGLELINE);
        }
        // The eleven credit lines fall into three blocks, 0 to 3 centred at the top, 4 to 7 at the
        // lower left and 8 to 10 from x 440. Each block's first line has its own colour.
        for (int i = 0; i < 4; ++i)
            Text(dc, g_fontSmall, 2, 425 + 11 * i, kCreditLines[4 + i], i == 0 ? 0xC8F0FF : 0x91B9C8);
        for (int i = 0; i < 3; ++i)
            Text(dc, g_fontSmall, 440, 425 + 11 * i, kCreditLines[8 + i], i == 0 ? 0xD2FFC8 : 0xAFB991);
    });
}

TEST_F(OverlayText, TheStatusLinesStandCentredInTheirAreas) {
    ShowMessageMiddle("Middle line", 1.0f);
    ShowMessageTop("Top line", 1.0f);
    ShowMessageBottom("Bottom line", 1.0f);
    ExpectTexts({0, 0, 640, 480}, [](HDC dc) {
        SelectObject(dc, *g_fontSmall);
        SetTextColor(dc, 0xC8EBF5);
        const UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        // The areas overlap, but their centres do not: the lines are centred on rows 240, 60 and
        // 400.
        RECT middle = {0, 0, 640, 480}, top = {0, 0, 640, 120}, bottom = {0, 320, 640, 480};
        DrawTextA(dc, "Middle line", -1, &middle, centred);
        DrawTextA(dc, "Top line", -1, &top, centred);
        DrawTextA(dc, "Bottom line", -1, &bottom, centred);
        // The counters and the clock of the frame as well.
        for (int i = 0; i < 5; ++i) {
            const int x = 26 + 128 * i;
            // The region is the full screen, so the texts that the layer draws anyway have to be
            // in the reference too.
            Text(dc, g_fontSmall, x + 1, 2, "000000", 0x404040);
            Text(dc, g_fontSmall, x, 1, "000000", 0xFF8080);
        }
        Text(dc, g_fontSmall, 6, 33, "00:00", 0);
        Text(dc, g_fontSmall, 5, 32, "00:00", 0xFFFFFF);
    });
}

TEST_F(OverlayText, AStatusLineShowsForItsSecondsOfFrameTimeAndASecondCallReplacesIt) {
    const RECT centre = {0, 200, 640, 280};
    // The region surrounds the middle line's row and nothing else is drawn there, so one changed
    // pixel means the message is showing.
    const auto shown = [&] {
        const std::vector<DWORD> p = Capture(centre);
        return std::count(p.begin(), p.end(), kBackground) != static_cast<long>(p.size());
    };
    ShowMessageMiddle("Ten seconds left", 1.0f);
    EXPECT_STREQ(g_msgMiddle, "Ten seconds left");
    std::vector<bool> frames;
    for (int f = 0; f < 6; ++f) {
        g_frameTime = 0.25f;
        Overlay(centre);
        frames.push_back(shown());
    }
    // Four frames of 0.25 seconds use up the one second, so the fifth and sixth are empty.
    EXPECT_EQ(frames, (std::vector<bool>{true, true, true, true, false, false}));
    ShowMessageMiddle("First", 1.0f);
    g_frameTime = 0.75f;
    Overlay(centre);
    // The first message still has 0.25 seconds left. The second call replaces both text and time,
    // so 0.5 is expected and not 0.75.
    ShowMessageMiddle("Second", 0.5f);
    EXPECT_STREQ(g_msgMiddle, "Second");
    EXPECT_EQ(g_msgMiddleTime, 0.5f);
    g_frameTime = 0.0f;
    ExpectTexts(centre, [](HDC dc) {
        SelectObject(dc, *g_fontSmall);
        SetTextColor(dc, 0xC8EBF5);
        RECT r = {0, 0, 640, 480};
        DrawTextA(dc, "Second", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    });
}

TEST_F(OverlayText, ALongStatusTextKeepsItsFirst255Characters) {
    std::string text(600, 'y');
    // Index 254 holds the 255th character, the last one kept, and the b after it must be cut.
    // Finding the a at the end shows that the front of the text was kept.
    text[254] = 'a';
    text[255] = 'b';
    for (auto show : {ShowMessageMiddle, ShowMessageTop, ShowMessageBottom}) show(text.c_str(), 1.0f);
    for (const char* line : {g_msgMiddle, g_msgTop, g_msgBottom}) {
        EXPECT_EQ(std::strlen(line), 255u);
        EXPECT_EQ(line[254], 'a');
    }
}

TEST_F(OverlayText, WithoutADeviceContextNothingIsDrawnAndTheTimersStandStill) {
    ShowMessageMiddle("Held", 1.0f);
    g_dragState = 1;
    g_dragRect = {100, 100, 200, 150};
    Fill();
    // With GetDC failing, the frame runs but the text layer has nothing to draw on. The message's
    // time must not pass unseen, so it stays at 1.0 although the frame lasts 0.25.
    host::ArmFault("IDirectDrawSurface4::GetDC", 0, -1);
    GameWorld::Frame(0.25);
    host::DisarmFaults();
    EXPECT_EQ(g_msgMiddleTime, 1.0f);
    // Below the resource icons only the scene's cleared black is left: no text, no drag box.
    const std::vector<DWORD> p = Capture({0, 20, 640, 380});
    EXPECT_EQ(std::count(p.begin(), p.end(), 0u), static_cast<long>(p.size()));
}

TEST_F(OverlayText, TheDragBoxIsFourLinesOfTheDragPen) {
    g_dragState = 1;
    // Left and top are larger than right and bottom here, so the box must be drawn correctly for a
    // drag up and to the left.
    g_dragRect = {300, 250, 200, 200};  // as dragged: right and bottom where the cursor is
    Fill();
    OnDC([](HDC dc) { DrawTextOverlay(dc); });
    const host::PixelView v = g_pBackSurf->Pixels();
    const DWORD pen = 0xD59E53;  // RGB 213, 158, 83
    // Both ends are included, so the corner pixels must be drawn too.
    for (int x = 200; x <= 300; ++x) {
        EXPECT_EQ(ReadPixel(v, x, 250) & 0xFFFFFF, pen) << x;
        EXPECT_EQ(ReadPixel(v, x, 200) & 0xFFFFFF, pen) << x;
    }
    for (int y = 200; y <= 250; ++y) {
        EXPECT_EQ(ReadPixel(v, 200, y) & 0xFFFFFF, pen) << y;
        EXPECT_EQ(ReadPixel(v, 300, y) & 0xFFFFFF, pen) << y;
    }
    // The middle of the box and the pixels just outside its sides stay background: it is an
    // outline, not a filled area.
    EXPECT_EQ(ReadPixel(v, 250, 225) & 0xFFFFFF, kBackground);
    EXPECT_EQ(ReadPixel(v, 199, 225) & 0xFFFFFF, kBackground);
    EXPECT_EQ(ReadPixel(v, 301, 225) & 0xFFFFFF, kBackground);
    // In mouse-look it is not drawn.
    g_bMouseLook = 1;
    Fill();
    OnDC([](HDC dc) { DrawTextOverlay(dc); });
    EXPECT_EQ(ReadPixel(v, 250, 250) & 0xFFFFFF, kBackground);
}

TEST_F(OverlayText, InMouseLookOutsideTitleModeTheCrosshairIsYellow) {
    g_bMouseLook = 1;
    Fill();
    OnDC([](HDC dc) { DrawTextOverlay(dc); });
    const host::PixelView v = g_pBackSurf->Pixels();
    // The bar reaches three pixels to each side of the centre, 317 to 323. The loop runs further,
    // so a longer bar would fail as well.
    for (int x = 310; x <= 330; ++x)
        EXPECT_EQ(ReadPixel(v, x, 240) & 0xFFFFFF, x >= 317 && x <= 323 ? 0xFFFF00u : kBackground) << x;
    for (int y = 230; y <= 250; ++y)
        EXPECT_EQ(ReadPixel(v, 320, y) & 0xFFFFFF, y >= 237 && y <= 243 ? 0xFFFF00u : kBackground) << y;
    // Mouse-look stays on, so it is title mode alone that removes the crosshair.
    g_bTitleMode = 1;
    Fill();
    OnDC([](HDC dc) { DrawTextOverlay(dc); });
    EXPECT_EQ(ReadPixel(v, 320, 240) & 0xFFFFFF, kBackground);
}
