/*
 * Puts messages, input and scripts into the host's Win32-style layer and checks what its calls
 * give back. Every test builds a Harness first; those that need a window then call MakeWindow,
 * which registers RecordingProc and empties g_seen. Input goes in through the input functions or a
 * script and comes out through PeekMessageA and GetMessageA, so the order of retrieval is itself
 * under test. The last tests drive the driver behind h.Null(), which ends a run by a frame budget,
 * a script or a request to quit.
 */
#include <gtest/gtest.h>

#include "host/app.h"
#include "host/testkit/testkit.h"

using host::testkit::Harness;
using namespace host;

namespace {

// Shared by the whole file, since a window procedure is a plain function with nowhere else to
// record. Only MakeWindow empties it, so a test that reads it must call that first.
std::vector<MSG> g_seen;

LRESULT RecordingProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    g_seen.push_back(m);
    // A nonzero result tells a message that came here from one that DispatchMessageA had no window
    // for, which gives 0.
    return 7;
}

// A popup without a border has its client area at the window's own corner, so the tests can add x
// and y to client coordinates to get screen ones.
HWND MakeWindow(int x = 100, int y = 50) {
    WNDCLASSA wc{0, RecordingProc, "Rec"};
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "Rec", "t", WS_POPUP | WS_VISIBLE, x, y, 320, 240, nullptr, nullptr, nullptr,
                             nullptr);
    // Drops whatever the procedure received while the window was being made, so that tests count
    // their own messages only.
    g_seen.clear();
    return w;
}

}  // namespace

TEST(Window, RegisteredMessagesKeepTheirIdsForTheRun) {
    Harness h;
    UINT a = RegisterWindowMessageA("QM_NEWLEVEL");
    UINT b = RegisterWindowMessageA("QM_TOGGLEMENU");
    // Registered messages have ids from 0xC000 up, clear of the system's and the program's own.
    // The last check shows that names are matched without regard to case.
    EXPECT_GE(a, 0xC000u);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterWindowMessageA("QM_NEWLEVEL"), a);
    EXPECT_EQ(RegisterWindowMessageA("qm_newlevel"), a);
}

TEST(Window, PostedMessagesComeBeforeInputAndTheQuitComesLast) {
    Harness h;
    HWND w = MakeWindow();
    // The three are put in as input, quit, posted message and must come out as posted message,
    // input, quit, so order of arrival cannot explain the result.
    input::MouseMove(1, 2);
    PostQuitMessage(3);
    PostMessageA(nullptr, 0xC001, 0, 0);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, 0xC001u);
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, 0xC001u);
    EXPECT_EQ(m.hwnd, nullptr);
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    EXPECT_EQ(m.hwnd, w);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    // GetMessageA returns 0 for the quit but still fills m, with the exit code 3 in wParam. It
    // also takes the quit away, so the next peek finds nothing.
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST(Window, DispatchReachesTheWindowProcedureAndThreadMessagesAreLost) {
    Harness h;
    HWND w = MakeWindow();
    MSG m{};
    m.hwnd = nullptr;
    m.message = 0xC005;
    // Without a window the message goes nowhere and gives 0. The single entry in g_seen further
    // down confirms that only the second dispatch arrived.
    EXPECT_EQ(DispatchMessageA(&m), 0);
    m.hwnd = w;
    EXPECT_EQ(DispatchMessageA(&m), 7);
    ASSERT_EQ(g_seen.size(), 1u);
    EXPECT_EQ(g_seen[0].message, 0xC005u);
}

TEST(Window, MouseInputIsPackedAsClientCoordinatesAndTheWheelAsScreenCoordinates) {
    Harness h;
    MakeWindow(100, 50);
    input::MouseMove(10, 20);
    input::MouseButton(input::Button::Left, true);
    input::MouseWheel(-1);
    MSG m;
    GetMessageA(&m, nullptr, 0, 0);
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    EXPECT_EQ(m.lParam, MAKELPARAM(10, 20));
    GetMessageA(&m, nullptr, 0, 0);
    EXPECT_EQ(m.message, WM_LBUTTONDOWN);
    EXPECT_EQ(m.wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(m.lParam, MAKELPARAM(10, 20));
    GetMessageA(&m, nullptr, 0, 0);
    EXPECT_EQ(m.message, WM_MOUSEWHEEL);
    // One notch is 120, and the high word is signed: without the cast, -120 would read as 65416.
    // The position that goes with it is 100 + 10, 50 + 20 on the screen.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(m.wParam)), -120);
    EXPECT_EQ(m.lParam, MAKELPARAM(110, 70));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 70);
    // The top bit means that the button is down. As a SHORT the value would be -32768, hence the
    // cast before comparing.
    EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState(VK_LBUTTON)), 0x8000u);
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
}

TEST(Window, ClippingConfinesTheCursorAndSetCursorPosMovesItWithAMessage) {
    Harness h;
    MakeWindow(0, 0);
    RECT clip{2, 2, 638, 478};
    ClipCursor(&clip);
    // The right and lower edges of the clip lie outside it: x = 700 stops at 637, not 638, while y
    // = -5 stops at 2.
    input::MouseMove(700, -5);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 637);
    EXPECT_EQ(p.y, 2);
    MSG m;
    // Takes the move made above, so that the next message can only come from SetCursorPos.
    GetMessageA(&m, nullptr, 0, 0);
    SetCursorPos(320, 240);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_MOUSEMOVE);
    EXPECT_EQ(m.lParam, MAKELPARAM(320, 240));
    ClipCursor(nullptr);
    RECT r;
    GetClipCursor(&r);
    EXPECT_EQ(r.right, 1024);
}

TEST(Window, KeysGiveKeyMessagesAndTranslateGivesCharacters) {
    Harness h;
    MakeWindow();
    input::Key(0x2A, true);  // left shift
    input::Key(0x1E, true);  // A
    MSG m;
    GetMessageA(&m, nullptr, 0, 0);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_SHIFT));
    GetMessageA(&m, nullptr, 0, 0);
    EXPECT_EQ(m.message, WM_KEYDOWN);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ((m.lParam >> 16) & 0xFF, 0x1E);
    // Queues the character for the key message in m. Shift is still down, so it is a capital A.
    TranslateMessage(&m);
    GetMessageA(&m, nullptr, 0, 0);
    EXPECT_EQ(m.message, WM_CHAR);
    EXPECT_EQ(m.wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(input::KeyState()[0x1E], 0x80);
    // Losing the focus lets go of held keys, though no key-up was sent.
    input::Focus(false);
    EXPECT_EQ(input::KeyState()[0x1E], 0);
}

TEST(Window, ShowCursorCountsAsTheOriginalPlatformDoes) {
    Harness h;
    // Each call returns the new count, which starts from 0, and the cursor shows while it is 0 or
    // more.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_FALSE(h.Null().CursorVisible());
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_TRUE(h.Null().CursorVisible());
    EXPECT_EQ(ShowCursor(TRUE), 1);
}

TEST(Window, MessageBoxesAreRecordedAndAnsweredByTheTest) {
    Harness h;
    // One answer is queued for two boxes: the first takes it and the second gets IDOK.
    h.Null().QueueBoxAnswer(IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "text", "CAPTION", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxA(nullptr, "again", "C2", MB_OK | MB_ICONEXCLAMATION), IDOK);
    ASSERT_EQ(h.Null().Boxes().size(), 2u);
    EXPECT_EQ(h.Null().Boxes()[1].text, "again");
    EXPECT_EQ(h.Null().Boxes()[1].caption, "C2");
    EXPECT_EQ(h.Null().Boxes()[1].type, MB_OK | MB_ICONEXCLAMATION);
}

TEST(Window, GeometryFollowsStyleAndPositionChanges) {
    Harness h;
    HWND w = MakeWindow(352, 264);
    // No flag says to keep the size, so the zeros are taken and the window becomes 0 by 0.
    // ClientToScreen still works from its corner: 352 + 5, 264 + 6.
    SetWindowPos(w, HWND_TOP, 352, 264, 0, 0, SWP_SHOWWINDOW);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 352);
    EXPECT_EQ(r.right - r.left, 0);
    POINT p{5, 6};
    ClientToScreen(w, &p);
    EXPECT_EQ(p.x, 357);
    EXPECT_EQ(p.y, 270);
    // The new style lacks WS_VISIBLE, and this alone hides the window.
    SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_POPUP));
    EXPECT_FALSE(IsWindowVisible(w));
}

TEST(NullHost, TheFrameBudgetPostsTheQuitAfterThatManyEmptyTurns) {
    Harness h;
    h.Null().SetFrameBudget(3);
    MSG m;
    int empty = 0;
    // Three peeks come back empty and the fourth finds the quit, which ends the loop and fills m.
    while (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE))
        ++empty;
    EXPECT_EQ(empty, 3);
    EXPECT_EQ(m.message, WM_QUIT);
    // Each empty turn is a 1/64 s step of the fake clock.
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    EXPECT_EQ(c.QuadPart, 3 * clock::kFakeFrequency / 64);
    // Once taken, the quit is asked for again at the next empty turn: a screen that the quit
    // passes through and that then waits (an admitted defeat's statistics) still ends.
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
}

TEST(NullHost, ABudgetOfNoFramesQuitsAtTheFirstRetrievalAndABadOneIsRefused) {
    Harness h;
    MSG m;
    h.Null().SetFrameBudget(0);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(h.Null().EmptyTurns(), 0);
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));

    // From the environment: a whole number, or the run is refused with status 2 before it starts.
    ::setenv("MURROX_FRAMES", "0", 1);
    // The budget is taken from the environment as the driver is created, so the variable can be
    // removed straight after.
    host::SetDriver(host::null::CreateDriver());
    ::unsetenv("MURROX_FRAMES");
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    // No digits, a negative number, one beyond 32 bits, trailing letters and a blank. A refusal
    // ends the process, so each attempt goes through ExitStatusOf.
    for (const char* bad : {"abc", "-2", "99999999999", "12x", " "}) {
        ::setenv("MURROX_FRAMES", bad, 1);
        EXPECT_EQ(host::testkit::ExitStatusOf([] { host::SetDriver(host::null::CreateDriver()); }), 2) << bad;
        ::unsetenv("MURROX_FRAMES");
    }
}

TEST(NullHost, ScriptNumbersOutsideTheirRangeAreBadLines) {
    Harness h;
    std::string err;
    for (const char* line :
         {"0 move 40000 1", "0 move 1 -40000", "0 wheel 300", "99999999999 quit", "0 key 4294967297"}) {
        // Coordinates must fit 16 signed bits, and 4294967297 is 2^32 + 1, which cut to 32 bits
        // would pass for key 1. The refused line itself comes back as the error.
        EXPECT_FALSE(h.Null().LoadScript(line, &err)) << line;
        EXPECT_EQ(err, line);
    }
    // The wheel's limit follows from 120 a notch in a signed 16-bit word: 273 * 120 = 32760 fits,
    // 274 * 120 = 32880 does not.
    EXPECT_TRUE(h.Null().LoadScript("0 move 32767 -32767\n0 wheel -273\n", &err));
}

TEST(NullHost, TheInputScriptPlaysAtItsTimes) {
    Harness h;
    HWND w = MakeWindow(0, 0);
    (void)w;
    std::string err;
    ASSERT_TRUE(h.Null().LoadScript("# a script\n0 move 5 6\n100 key 0x01\n200 wheel 2\n300 quit\n", &err));
    MSG m;
    std::vector<UINT> seen;
    // The script's quit ends the loop without being recorded. The one key line gives both a
    // key-down and a key-up.
    while (GetMessageA(&m, nullptr, 0, 0))
        seen.push_back(m.message);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_MOUSEMOVE, WM_KEYDOWN, WM_KEYUP, WM_MOUSEWHEEL}));
    EXPECT_FALSE(h.Null().LoadScript("10 jump 3\n", &err));
    EXPECT_EQ(err, "10 jump 3");
}

TEST(NullHost, ASignalAsksForTheQuitAtTheNextRetrieval) {
    Harness h;
    input::RequestQuit();
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
}
