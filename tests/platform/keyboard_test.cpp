// The keyboard device: the US layout's characters, the poll's samples and repeats on the fake
// clock, a lost device and a failed creation. The poll's calls are seen as the in-game menu's
// hooks record them (the menu sees every character and key first).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/keyboard.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "shell/startup.h"

namespace {

using Lines = std::vector<std::string>;

HWND MainWindow() {
    WNDCLASSA wc{0, DefWindowProcA, "KeybMain"};
    RegisterClassA(&wc);
    return CreateWindowExA(0, "KeybMain", "main", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                           nullptr);
}

std::string Char(int c) {
    return "QMenuMan::OnChar(" + std::to_string(c) + ", 0)";
}

std::string Key(int scan) {
    char line[48];
    std::snprintf(line, sizeof line, "QMenuMan::OnKeyDown(0x%X, 0)", scan);
    return line;
}

struct Poll : ::testing::Test {
    host::testkit::Harness h;

    void SetUp() override {
        g_hWnd = MainWindow();
        ASSERT_EQ(KEYB_Init(), 1);
        ASSERT_EQ(KEYB_Acquire(1), DI_OK);
        g_bInputEnabled = 1;
        g_bPaused = 0;
        g_timeScale = 1.0f;
        host::ClearTrace();
    }
    void TearDown() override {
        KEYB_Acquire(0);
        KEYB_Release();
        g_bInputEnabled = 0;
        g_timeScale = 1.0f;
        g_hWnd = nullptr;
    }

    // One frame of the given real length; the calls the poll made in it.
    static Lines Frame(float seconds = 1.0f / 64) {
        host::ClearTrace();
        g_frameTime = seconds * g_timeScale;
        KEYB_Poll();
        Lines calls;
        for (const std::string& l : host::TraceLines())
            if (l.rfind("QMenuMan::On", 0) == 0) calls.push_back(l);
        return calls;
    }
    // The frames (from 1) of `count` in which the poll reported something.
    static std::vector<int> ReportingFrames(int count, float seconds = 1.0f / 64) {
        std::vector<int> frames;
        for (int f = 1; f <= count; ++f)
            if (!Frame(seconds).empty()) frames.push_back(f);
        return frames;
    }
};

}  // namespace

TEST(KeyMap, EachScanCodeTypesItsCharacterWithAndWithoutShift) {
    host::testkit::Harness h;
    // The layout row by row: the scan code of the first key, its characters plain and shifted.
    struct Row {
        int first;
        const char* plain;
        const char* shifted;
    };
    const Row rows[] = {{2, "1234567890-=", "!@#$%^&*()_+"},
                        {16, "qwertyuiop[]", "QWERTYUIOP{}"},
                        {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
                        {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"}};
    int plain[256], shifted[256];
    for (int i = 0; i < 256; ++i)
        plain[i] = shifted[i] = 255;
    for (const Row& r : rows)
        for (size_t i = 0; r.plain[i]; ++i) {
            plain[r.first + i] = static_cast<unsigned char>(r.plain[i]);
            shifted[r.first + i] = static_cast<unsigned char>(r.shifted[i]);
        }
    for (auto [scan, ch] : {std::pair{1, 27}, {14, 8}, {28, 13}, {57, 32}})
        plain[scan] = shifted[scan] = ch;
    for (int shiftKey : {0, 42, 54}) {
        std::memset(g_keyState, 0, sizeof g_keyState);
        if (shiftKey) g_keyState[shiftKey] = 0x80;
        for (int scan = 0; scan < 256; ++scan)
            EXPECT_EQ(KEYB_ScanToAscii(scan), shiftKey ? shifted[scan] : plain[scan]) << scan << " shift " << shiftKey;
    }
    // Spot checks of the table.
    std::memset(g_keyState, 0, sizeof g_keyState);
    EXPECT_EQ(KEYB_ScanToAscii(3), '2');
    EXPECT_EQ(KEYB_ScanToAscii(39), ';');
    EXPECT_EQ(KEYB_ScanToAscii(40), '\'');
    EXPECT_EQ(KEYB_ScanToAscii(41), '`');
    EXPECT_EQ(KEYB_ScanToAscii(43), '\\');
    for (int none : {0, 15, 29, 42, 54, 55, 56, 58, 59, 0x9C, 0xC8, 0xD3, 255}) EXPECT_EQ(KEYB_ScanToAscii(none), 255) << none;
    g_keyState[54] = 0x80;
    EXPECT_EQ(KEYB_ScanToAscii(3), 64);
    EXPECT_EQ(KEYB_ScanToAscii(39), ':');
    EXPECT_EQ(KEYB_ScanToAscii(40), '"');
    EXPECT_EQ(KEYB_ScanToAscii(41), '~');
    EXPECT_EQ(KEYB_ScanToAscii(43), '|');
    // A scan code beyond the table, as a 32-bit value.
    EXPECT_EQ(KEYB_ScanToAscii(0x10003), 255);
    std::memset(g_keyState, 0, sizeof g_keyState);
}

TEST(KeyMap, ACharacterGivesTheKeyThatTypesItShiftedOrNot) {
    host::testkit::Harness h;
    std::memset(g_keyState, 0, sizeof g_keyState);
    for (int scan = 1; scan <= 57; ++scan) {
        const int plain = KEYB_ScanToAscii(scan);
        g_keyState[42] = 0x80;
        const int shifted = KEYB_ScanToAscii(scan);
        g_keyState[42] = 0;
        if (plain == 255 || plain < 33) continue;  // no key, or a control character or space
        EXPECT_EQ(KEYB_AsciiToScan(plain), scan) << static_cast<char>(plain);
        EXPECT_EQ(KEYB_AsciiToScan(shifted), scan) << static_cast<char>(shifted);
    }
    EXPECT_EQ(KEYB_AsciiToScan('a'), 30);
    EXPECT_EQ(KEYB_AsciiToScan('A'), 30);
    EXPECT_EQ(KEYB_AsciiToScan('Z'), 44);
    EXPECT_EQ(KEYB_AsciiToScan('z'), 44);
    EXPECT_EQ(KEYB_AsciiToScan(';'), 39);
    EXPECT_EQ(KEYB_AsciiToScan(':'), 39);
    for (int none : {32, 27, 13, 8, 0, 9, 127, 128, 200, 255, 0x161}) EXPECT_EQ(KEYB_AsciiToScan(none), 255) << none;
}

TEST_F(Poll, TheDeviceIsSampledEveryThirdFrameOfASixtyFourthOfASecond) {
    input::Key(DIK_B, true);
    std::vector<int> samples;
    for (int f = 1; f <= 12; ++f) {
        Frame();
        if (g_keySampleTimer == 0.0f) samples.push_back(f);
    }
    EXPECT_EQ(samples, (std::vector<int>{3, 6, 9, 12}));
}

TEST_F(Poll, AHeldKeyIsReportedAtTheFirstSampleCharacterFirst) {
    input::Key(DIK_A, true);
    EXPECT_TRUE(Frame().empty());
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(Frame(), (Lines{Char('a'), Key(DIK_A)}));
    EXPECT_TRUE(Frame().empty());
    // A key without a character gives its code only.
    input::Key(DIK_F1, true);
    Frame();
    EXPECT_EQ(Frame(), (Lines{Key(DIK_F1)}));
}

TEST_F(Poll, AHeldKeyRepeatsFromTheSixthSampleAfterItsPressAtEverySample) {
    input::Key(DIK_A, true);
    // Pressed at the sample of frame 3; then 18 frames (0.28125 s) to the first repeat.
    EXPECT_EQ(ReportingFrames(36), (std::vector<int>{3, 21, 24, 27, 30, 33, 36}));
}

TEST_F(Poll, PressingOrReleasingAnotherKeyRestartsTheDelay) {
    input::Key(DIK_A, true);
    EXPECT_EQ(ReportingFrames(9), (std::vector<int>{3}));
    // Q comes before A in the sample, so its press or release restarts the delay before A is
    // looked at.
    input::Key(DIK_Q, true);  // reported at the third frame, the delay starts again
    EXPECT_EQ(ReportingFrames(33), (std::vector<int>{3, 21, 24, 27, 30, 33}));
    input::Key(DIK_Q, false);  // the release at the third frame restarts it once more
    EXPECT_EQ(ReportingFrames(24), (std::vector<int>{21, 24}));
    // A key after A in the sample: A still repeats in the sample of the release.
    input::Key(DIK_S, true);
    EXPECT_EQ(ReportingFrames(3), (std::vector<int>{3}));
    EXPECT_EQ(ReportingFrames(18), (std::vector<int>{18}));
    input::Key(DIK_S, false);
    EXPECT_EQ(ReportingFrames(21), (std::vector<int>{3, 21}));
}

TEST_F(Poll, AtHalfTheTimeScaleEverythingHappensAtTheSameFrames) {
    g_timeScale = 0.5f;
    input::Key(DIK_A, true);
    EXPECT_EQ(ReportingFrames(27), (std::vector<int>{3, 21, 24, 27}));
}

TEST_F(Poll, KeysOfOneSampleComeInAscendingScanCodeOrder) {
    for (BYTE k : {DIK_DELETE, DIK_Z, DIK_1, DIK_F2, DIK_LSHIFT}) input::Key(k, true);
    Frame();
    Frame();
    // Shift is down in the same sample: the characters are shifted.
    EXPECT_EQ(Frame(), (Lines{Char('!'), Key(DIK_1), Key(DIK_LSHIFT), Char('Z'), Key(DIK_Z), Key(DIK_F2),
                              Key(DIK_DELETE)}));
}

TEST_F(Poll, ATenthOfASecondPressAtAHundredFramesASecondIsOnePress) {
    Lines all;
    input::Key(DIK_Q, true);
    for (int f = 0; f < 10; ++f)
        for (const std::string& l : Frame(0.01f)) all.push_back(l);
    input::Key(DIK_Q, false);
    for (int f = 0; f < 50; ++f)
        for (const std::string& l : Frame(0.01f)) all.push_back(l);
    EXPECT_EQ(all, (Lines{Char('q'), Key(DIK_Q)}));
}

TEST_F(Poll, ALostDeviceIsAcquiredAgainAndItsSampleGivesNothing) {
    input::Key(DIK_A, true);
    EXPECT_EQ(ReportingFrames(3), (std::vector<int>{3}));
    input::Focus(false);
    input::Focus(true);
    input::Key(DIK_W, true);  // pressed after the focus came back
    Frame();
    Frame();
    EXPECT_EQ(Frame(), Lines{});  // the read fails with DIERR_INPUTLOST and re-acquires
    BYTE state[256];
    EXPECT_EQ(g_pKeyboard->GetDeviceState(sizeof state, state), DI_OK);
    Frame();
    Frame();
    EXPECT_EQ(Frame(), (Lines{Char('w'), Key(DIK_W)}));
}

TEST(KeyboardInit, AFailedStepLeavesNoDeviceAndNothingIsPolled) {
    for (const char* point : {"DirectInputCreateA", "IDirectInput::CreateDevice", "IDirectInputDevice::SetDataFormat",
                              "IDirectInputDevice::SetCooperativeLevel"}) {
        SCOPED_TRACE(point);
        host::testkit::Harness h;
        g_hWnd = MainWindow();
        host::ArmFault(point);
        EXPECT_EQ(KEYB_Init(), 0);
        EXPECT_EQ(g_pDI, nullptr);
        EXPECT_EQ(g_pKeyboard, nullptr);
        EXPECT_EQ(KEYB_Acquire(1), DI_NOEFFECT);
        g_bInputEnabled = 1;
        input::Key(DIK_A, true);
        host::ClearTrace();
        for (int f = 0; f < 10; ++f) {
            g_frameTime = 0.05f;
            KEYB_Poll();
        }
        EXPECT_TRUE(host::TraceLines().empty());
        KEYB_Release();
        g_bInputEnabled = 0;
        g_hWnd = nullptr;
    }
}
