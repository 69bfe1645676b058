/*
 * Drives the main frame window with messages sent to its handle and compares the returned values
 * and the host's trace of calls. The fixture registers the game resources, creates the frame and
 * clears the trace, so a test sees just the calls it causes itself. The geometry tests create
 * their own frame because they need another desktop size or the trace of the creation. Globals
 * such as the editor sheet flag and the CD device decide how messages are answered, so tests set
 * them before sending.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/console.h"
#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/cd_audio.h"
#include "shell/app.h"
#include "shell/main_frame.h"
#include "shell/resources.h"

using host::testkit::Harness;

namespace {

struct FrameTest : ::testing::Test {
    Harness h;
    CQMainFrame* frame = nullptr;

    void SetUp() override {
        // The resources come first, since the frame loads its menu from them.
        RegisterGameResources();
        frame = new CQMainFrame;
        host::ClearTrace();
    }
    void TearDown() override { delete frame; }

    LRESULT Send(UINT msg, WPARAM w, LPARAM l) { return host::SendMessageA(frame->m_hWnd, msg, w, l); }
    std::vector<std::string> Trace() const { return host::TraceLines(); }
};

}  // namespace

TEST_F(FrameTest, TheWindowIsACentredPopupThatRestoresToZeroSize) {
    RECT r;
    host::GetWindowRect(frame->m_hWnd, &r);
    // Centred on a 1024 x 768 desktop: (1024 - 320) / 2 = 352 and (768 - 240) / 2 = 264.
    EXPECT_EQ(r.left, 352);
    EXPECT_EQ(r.top, 264);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(r.bottom - r.top, 240);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(frame->m_hWnd, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(g_savedPlacement.style, WS_POPUP | WS_VISIBLE);
    EXPECT_EQ(g_currentStyle, WS_POPUP | WS_VISIBLE);

    // The style is wiped so that the check below proves RestoreWindow wrote it again.
    SetWindowLongA(frame->m_hWnd, GWL_STYLE, 0);
    frame->RestoreWindow();
    host::GetWindowRect(frame->m_hWnd, &r);
    EXPECT_EQ(r.left, 352);
    EXPECT_EQ(r.top, 264);
    EXPECT_EQ(r.right - r.left, 0);
    EXPECT_EQ(r.bottom - r.top, 0);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(frame->m_hWnd, GWL_STYLE)), WS_POPUP | WS_VISIBLE);
}

TEST_F(FrameTest, TheMenuOfTheFrameResourceIsLoaded) {
    EXPECT_EQ(host::MenuItems(frame->GetMenu()), (std::vector<std::string>{"&Game", "&Game/&Go!=32773"}));
    EXPECT_STREQ(frame->GetRuntimeClass()->m_lpszClassName, "CQMainFrame");
}

TEST(FrameGeometry, AnOddScreenWidthRoundsTowardZero) {
    Harness h;
    // Must come before the frame is created, which is when the position is worked out.
    h.Null().SetDesktopSize(1025, 769);
    RegisterGameResources();
    CQMainFrame frame;
    RECT r;
    host::GetWindowRect(frame.m_hWnd, &r);
    // (1025 - 320) / 2 is 352.5 and (769 - 240) / 2 is 264.5. Both lose the half, so the position
    // equals that on a 1024 x 768 desktop.
    EXPECT_EQ(r.left, 352);
    EXPECT_EQ(r.top, 264);
}

TEST(FrameGeometry, TheTrackTableIsReadBeforeTheWindowExists) {
    Harness h;
    RegisterGameResources();
    CQMainFrame frame;
    auto t = host::TraceLines();
    auto cd = std::find(t.begin(), t.end(), "CD_ReadTracks()");
    auto create = std::find_if(t.begin(), t.end(),
                               [](const std::string& s) { return s.rfind("CreateWindowExA", 0) == 0; });
    // Both lines must be found before their order means anything, since a missing one would
    // compare as the end of the trace.
    ASSERT_NE(cd, t.end());
    ASSERT_NE(create, t.end());
    EXPECT_LT(cd, create);
}

TEST_F(FrameTest, MessagesRouteByTheTable) {
    // The number of a registered message is known just at run time, so it has to be set before the
    // table below uses it.
    g_wheelMsg = host::RegisterWindowMessageA("MSWHEEL_ROLLMSG");
    struct Row {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT result;
        std::vector<std::string> trace;
    };
    // Button and move handlers get screen coordinates: the window's corner (352, 264) is added, so
    // (10, 20) arrives as (362, 284). For 0xFFFF the sum is 65535 + 352 = 65887. Wheel messages
    // pass their position on unchanged, 400 and 500 packing to 0x19001F4, and the middle argument
    // gives just the direction: -240 yields -1 as -120 does. The registered wheel message calls
    // the same handler but returns 0 instead of 1. An empty trace with result 1 means the message
    // was answered without a traced call.
    const Row rows[] = {
        {WM_SIZE, 0, 0, 0, {}},
        {WM_NCPAINT, 0, 0, 1, {}},
        {WM_SYSCOMMAND, SC_CLOSE, 0, 1, {}},
        {WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(10, 20), 1, {"OnMouseMove(362, 284, 0x4)"}},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 0), 1, {"OnLButtonDown(352, 264, 0x1)"}},
        {WM_LBUTTONUP, 0, MAKELPARAM(1, 2), 1, {"OnLButtonUp(353, 266, 0x0)"}},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 4), 1, {"OnRButtonDown(355, 268, 0x2)"}},
        {WM_RBUTTONUP, 0, MAKELPARAM(5, 6), 1, {"OnRButtonUp(357, 270, 0x0)"}},
        // The halves are unsigned: a point left of the window arrives far to the right.
        {WM_MOUSEMOVE, 0, MAKELPARAM(0xFFFF, 0xFFFE), 1, {"OnMouseMove(65887, 65798, 0x0)"}},
        {WM_MBUTTONDOWN, 0, MAKELPARAM(1, 1), 1, {}},
        {WM_MBUTTONUP, 0, MAKELPARAM(1, 1), 1, {}},
        {WM_MOUSEWHEEL,
         MAKEWPARAM(0, static_cast<WORD>(-120)),
         MAKELPARAM(500, 400),
         1,
         {"OnMouseWheel(0xFF880000, -1, 0x19001F4)"}},
        {WM_MOUSEWHEEL,
         MAKEWPARAM(0, 120),
         MAKELPARAM(500, 400),
         1,
         {"OnMouseWheel(0x780000, 1, 0x19001F4)"}},
        {g_wheelMsg,
         MAKEWPARAM(0, static_cast<WORD>(-240)),
         MAKELPARAM(7, 8),
         0,
         {"OnMouseWheel(0xFF100000, -1, 0x80007)"}},
        {WM_USER + 5, 0, 0, 0, {}},
    };
    for (const Row& row : rows) {
        // Cleared for each row, so that a row is not charged with the calls of the one before.
        host::ClearTrace();
        EXPECT_EQ(Send(row.msg, row.w, row.l), row.result) << "message 0x" << std::hex << row.msg;
        EXPECT_EQ(Trace(), row.trace) << "message 0x" << std::hex << row.msg;
    }
}

TEST_F(FrameTest, TheCursorMessageSetsTheGameCursor) {
    EXPECT_EQ(Send(WM_SETCURSOR, 0, 0), 1);
    const CursorImage* image = host::CursorImageOf(host::GetCursor());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->hotX, 1);
    EXPECT_EQ(image->hotY, 0);
}

TEST_F(FrameTest, WhileTheEditorSheetIsOpenOnlySizeCursorAndFramePaintAreAnswered) {
    // The flag is global, so the test sets it back to 0 further down, which also serves to check
    // the closed state.
    g_bEditorSheetOpen = 1;
    EXPECT_EQ(Send(WM_SIZE, 0, 0), 0);
    EXPECT_EQ(Send(WM_SETCURSOR, 0, 0), 1);
    EXPECT_EQ(Send(WM_NCPAINT, 0, 0), 1);
    // The same button, close and wheel messages return 1 in the table test; here they give 0 and
    // leave no trace.
    EXPECT_EQ(Send(WM_LBUTTONDOWN, 0, MAKELPARAM(1, 1)), 0);
    EXPECT_EQ(Send(WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_EQ(Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0), 0);
    EXPECT_TRUE(Trace().empty());
    // Menu commands reach the frame's command map only then: the general settings dialog opens.
    host::testkit::OnDialog(130, [](host::testkit::DialogDriver& d) { d.Cancel(); });
    EXPECT_EQ(Send(WM_COMMAND, ID_GENERAL_SETTINGS, 0), 0);
    auto t = Trace();
    // Other calls may be traced while the dialog is open, so just the first two lines and the last
    // are fixed.
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0], "OnGeneralSettings()");
    EXPECT_EQ(t[1], "CDialog::DoModal(130)");
    // 2 is IDCANCEL, the result of the driver's Cancel.
    EXPECT_EQ(t.back(), "CDialog::DoModal(130) = 2");
    g_bEditorSheetOpen = 0;
    host::ClearTrace();
    // The result is 0 whether or not the command is carried out, so the trace alone tells the two
    // cases apart.
    EXPECT_EQ(Send(WM_COMMAND, ID_GENERAL_SETTINGS, 0), 0);
    EXPECT_TRUE(Trace().empty());
}

TEST_F(FrameTest, TheCdRestartsOnlyOnASuccessfulNotificationOfItsDevice) {
    g_cdDeviceId = 7;
    g_cdCurTrack = 3;
    EXPECT_EQ(Send(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 7), 1);
    // The current track is stopped first and then played again from the number in g_cdCurTrack.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"CD_Stop()", "CD_PlayTrack(3, 0, 0)"}));
    host::ClearTrace();
    EXPECT_EQ(Send(MM_MCINOTIFY, MCI_NOTIFY_FAILURE, 7), 0);
    EXPECT_EQ(Send(MM_MCINOTIFY, MCI_NOTIFY_ABORTED, 7), 0);
    // The notification is a success, but device 8 is not the game's device 7.
    EXPECT_EQ(Send(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 8), 0);
    // 0 stands for no open device. The ids would match here, yet the message must still be
    // refused.
    g_cdDeviceId = 0;
    EXPECT_EQ(Send(MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, 0), 0);
    EXPECT_TRUE(Trace().empty());
}
