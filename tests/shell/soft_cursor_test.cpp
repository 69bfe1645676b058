// The software cursor: the cursor of the cursor action drawn less its hot spot over its saved
// background, its save-under cut at the screen's edges, and its refresh on the front buffer.
#include <gtest/gtest.h>

#include "objects/archive.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "tests/shell/game_world.h"
#include "platform/keyboard.h"
#include "ui/menu/menu_man.h"
#include "ui/widgets/cursor.h"

namespace {

constexpr DWORD kBackground = 0x00304050;

DWORD Colour(const ::Rgb& c) {
    return static_cast<DWORD>(c.r) << 16 | static_cast<DWORD>(c.g) << 8 | c.b;
}

struct SoftCursor : ::testing::Test {
    GameWorld w{DisplayOptions{640, 480, 32, false}};

    void SetUp() override {
        ASSERT_TRUE(w.ok);
        Fill(g_pBackSurf);
    }
    void TearDown() override {
        g_cursorAction = 0;
        g_overPanel = 0;
    }
    static void Fill(IDirectDrawSurface4* s, DWORD colour = kBackground) {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = colour;
        s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    }
    static DWORD Pixel(IDirectDrawSurface4* s, int x, int y) { return ReadPixel(s->Pixels(), x, y) & 0xFFFFFF; }
    // The colour of the cursor frame's square at the cursor point (x, y): the frame's hot spot is
    // (5, 7) and its square starts 4 pixels in.
    static DWORD Drawn(IDirectDrawSurface4* s, int x, int y) { return Pixel(s, x - 5 + 10, y - 7 + 10); }
};

}  // namespace

TEST_F(SoftCursor, TheCursorOfTheActionIsDrawnLessItsHotSpot) {
    SetCursorPos(200, 150);
    for (int action = 0; action < 10; ++action) {
        g_cursorAction = action;
        Fill(g_pBackSurf);
        DrawSoftwareCursor();
        EXPECT_EQ(Drawn(g_pBackSurf, 200, 150), Colour(fixture::kCursorColours[action])) << action;
        // The square runs from (x - 1, y - 3) to (x + 22, y + 20).
        EXPECT_EQ(Pixel(g_pBackSurf, 199, 147), Colour(fixture::kCursorColours[action]));
        EXPECT_EQ(Pixel(g_pBackSurf, 222, 170), Colour(fixture::kCursorColours[action]));
        EXPECT_EQ(Pixel(g_pBackSurf, 198, 147), kBackground);
        EXPECT_EQ(Pixel(g_pBackSurf, 199, 146), kBackground);
        EXPECT_EQ(Pixel(g_pBackSurf, 223, 170), kBackground);
        EXPECT_EQ(g_cursorPos.x, 200);
        EXPECT_EQ(g_cursorPos.y, 150);
    }
}

TEST_F(SoftCursor, OverAPanelOnlyTheMoveActionFallsBackToThePlainCursor) {
    SetCursorPos(200, 150);
    g_overPanel = 1;
    for (int action = 0; action < 10; ++action) {
        g_cursorAction = action;
        Fill(g_pBackSurf);
        DrawSoftwareCursor();
        const int shown = action == 2 ? 0 : action;
        EXPECT_EQ(g_cursorAction, shown);
        EXPECT_EQ(Drawn(g_pBackSurf, 200, 150), Colour(fixture::kCursorColours[shown])) << action;
    }
}

TEST_F(SoftCursor, TheCursorAdvancesOncePerDraw) {
    QCursor* plain = g_cursors[0];
    g_cursors[0] = dynamic_cast<QCursor*>(g_kdf.LoadObject(fixture::kTwoFrameCursor, 1));
    ASSERT_NE(g_cursors[0], nullptr);
    g_cursors[0]->Reset();
    g_frameTime = 0.06f;
    DrawSoftwareCursor();
    EXPECT_FLOAT_EQ(g_cursors[0]->elapsed, 0.06f);
    EXPECT_EQ(g_cursors[0]->index, 0);
    DrawSoftwareCursor();
    EXPECT_EQ(g_cursors[0]->index, 1);
    g_cursors[0] = plain;
}

TEST_F(SoftCursor, TheSaveUnderIsCutAtTheScreensEdges) {
    struct Row {
        int x, y;
        RECT saved;
    };
    for (const Row& r : {Row{2, 2, {0, 0, 34, 34}}, Row{637, 477, {605, 445, 640, 480}}, Row{300, 200, {268, 168, 332, 232}},
                         Row{2, 477, {0, 445, 34, 480}}}) {
        SetCursorPos(r.x, r.y);
        DrawSoftwareCursor();
        EXPECT_EQ(g_cursorSaveRect.left, r.saved.left) << r.x;
        EXPECT_EQ(g_cursorSaveRect.top, r.saved.top) << r.x;
        EXPECT_EQ(g_cursorSaveRect.right, r.saved.right) << r.x;
        EXPECT_EQ(g_cursorSaveRect.bottom, r.saved.bottom) << r.x;
        EXPECT_EQ(g_bCursorSaved, 1u);
    }
    // What was saved is the screen before the cursor was drawn.
    Fill(g_pBackSurf, 0x00ABCDEF);
    SetCursorPos(300, 200);
    DrawSoftwareCursor();
    EXPECT_EQ(Pixel(g_pCursorSave, 32 + 10 - 5, 32 + 10 - 7), 0xABCDEFu);
    EXPECT_EQ(Drawn(g_pBackSurf, 300, 200), Colour(fixture::kCursorColours[0]));
}

TEST_F(SoftCursor, TheRefreshDuringTheSceneMovesTheCursorOnTheFrontBuffer) {
    Fill(g_pFrontSurf, 0x00112233);
    g_bCursorSaved = 0;
    g_cursorPos = {-1000, -1000};
    g_cursorAction = 1;
    SetCursorPos(100, 100);
    RefreshCursorOnFront();
    EXPECT_EQ(Drawn(g_pFrontSurf, 100, 100), Colour(fixture::kCursorColours[1]));
    EXPECT_EQ(g_bCursorSaved, 1u);
    // The same place: drawn again, nothing saved anew.
    Fill(g_pCursorSave, 0x00FF00FF);
    RefreshCursorOnFront();
    EXPECT_EQ(Drawn(g_pFrontSurf, 100, 100), Colour(fixture::kCursorColours[1]));
    Fill(g_pCursorSave, 0x00112233);
    // Elsewhere: the old place is erased from the save, the cursor drawn at the new one.
    SetCursorPos(300, 250);
    RefreshCursorOnFront();
    EXPECT_EQ(Drawn(g_pFrontSurf, 100, 100), 0x112233u);
    EXPECT_EQ(Drawn(g_pFrontSurf, 300, 250), Colour(fixture::kCursorColours[1]));
    EXPECT_EQ(g_cursorPos.x, 300);
    EXPECT_EQ(g_cursorSaveRect.left, 268);
    // The back buffer was not touched.
    EXPECT_EQ(Pixel(g_pBackSurf, 300, 250), kBackground);
}

TEST_F(SoftCursor, TheFrameDrawsTheCursorOnlyOutsideMouseLookWithTheMenuClosed) {
    g_bTitleMode = 0;
    menuMan.open = 0;
    GameWorld::PlaceCamera({100, 10, 100}, {0, 0, 1});  // no view change forces mouse-look
    SetCursorPos(200, 150);
    GameWorld::Frame(0.1);
    EXPECT_EQ(Drawn(g_pBackSurf, 200, 150), Colour(fixture::kCursorColours[0]));
    menuMan.open = 1;
    Fill(g_pBackSurf);  // the scene draws no ground to cover the last frame
    GameWorld::Frame(0.1);
    EXPECT_NE(Drawn(g_pBackSurf, 200, 150), Colour(fixture::kCursorColours[0]));
    menuMan.open = 0;
    // An Alt key starts mouse-look for the frame: the cursor goes to the centre and is not drawn.
    g_keyState[0x38] = 0x80;
    Fill(g_pBackSurf);
    GameWorld::Frame(0.1);
    EXPECT_EQ(g_bMouseLook, 1u);
    EXPECT_NE(Drawn(g_pBackSurf, 320, 240), Colour(fixture::kCursorColours[0]));
    EXPECT_NE(Drawn(g_pBackSurf, 200, 150), Colour(fixture::kCursorColours[0]));
    g_keyState[0x38] = 0;
    g_bTitleMode = 1;
}
