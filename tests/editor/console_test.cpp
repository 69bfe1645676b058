// The console: typing into its input line, Enter with the interpreter's answer, the recalled
// line, its drawing, and the lines its interpreter knows so far.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/console.h"
#include "editor/console_debug.h"
#include "host/api.h"
#include "host/testkit/testkit.h"
#include "shell/camera.h"

namespace {

// Gives each test its own harness and a freshly initialised console.
struct Console : ::testing::Test {
    host::testkit::Harness h;
    QConsole c;

    void SetUp() override { ASSERT_EQ(c.Init(), 1); }
    void TearDown() override {
        c.Release();
        // The recording file is a global, so one left open by a test would otherwise reach the
        // next.
        if (g_camRecFile) host::fclose(g_camRecFile);
        g_camRecFile = nullptr;
    }
    void Type(const std::string& text) {
        for (char ch : text) c.OnChar(static_cast<BYTE>(ch));
    }
    std::string Line(int i) const { return c.lines[i]; }
};

// Draws into a 32-bit buffer of 640 x 200.
struct Canvas {
    // The fill differs from the black shadow and from both text colours, so any drawn pixel shows.
    std::vector<DWORD> pixels = std::vector<DWORD>(640 * 200, 0x00336699);
    host::PixelView view{pixels.data(), 640 * 4, 640, 200, host::kFormat888};
    HDC dc = host::CreateViewDC(view);
    ~Canvas() { host::DeleteViewDC(dc); }
};

}  // namespace

TEST_F(Console, InitGivesTenEmptyLinesAndTheInputLineLast) {
    EXPECT_EQ(g_permute, 0.0f);
    g_permute = 0.5f;
    // Leaves traces in the state so that the second Init has something to clear.
    std::snprintf(c.lines[3], kConsoleLineSize, "old");
    c.column = 7;
    ASSERT_EQ(c.Init(), 1);
    EXPECT_EQ(g_permute, 0.0f);
    EXPECT_EQ(c.column, 0);
    EXPECT_EQ(c.inputLine, 9);
    ASSERT_NE(c.font, nullptr);
    for (int i = 0; i < kConsoleLines; ++i) EXPECT_EQ(Line(i), "");
    EXPECT_STREQ(c.lastCommand, "");
    QConsole failing;
    failing.initResult = 0;
    EXPECT_EQ(failing.Init(), 0);
    EXPECT_EQ(failing.font, nullptr);
}

TEST_F(Console, TypingEditsTheInputLine) {
    Type("abc");
    EXPECT_EQ(Line(9), "abc");
    EXPECT_EQ(c.column, 3);
    c.OnChar(8);
    EXPECT_EQ(Line(9), "ab");
    // Three backspaces meet two characters: the third finds the line empty and must not move the
    // column below 0.
    Type(std::string(3, '\b'));
    EXPECT_EQ(Line(9), "");
    EXPECT_EQ(c.column, 0);
    c.OnChar(27);
    EXPECT_EQ(Line(9), "");
    // A line holds 49 characters.
    Type(std::string(60, 'x'));
    EXPECT_EQ(Line(9), std::string(49, 'x'));
    EXPECT_EQ(c.column, 49);
}

TEST_F(Console, EnterRunsTheLineAndARefusedOneAnswersUnderIt) {
    Type("NONSENSE");
    c.OnChar(13);
    EXPECT_EQ(Line(7), "NONSENSE");
    EXPECT_EQ(Line(8), "INVALID COMMAND");
    EXPECT_EQ(Line(9), "");
    EXPECT_STREQ(c.lastCommand, "NONSENSE");
    // An empty line counts as handled and only scrolls.
    c.OnChar(13);
    EXPECT_EQ(Line(6), "NONSENSE");
    EXPECT_EQ(Line(7), "INVALID COMMAND");
    EXPECT_EQ(Line(8), "");
    // The empty line also replaces the remembered command.
    EXPECT_STREQ(c.lastCommand, "");
}

TEST_F(Console, RecallLastPutsTheLastLineBackWithTheCursorBehindIt) {
    Type("REC A.TXT");
    c.OnChar(13);
    // An accepted command prints no answer, so it moved up only one line.
    EXPECT_EQ(Line(8), "REC A.TXT");
    c.RecallLast();
    EXPECT_EQ(Line(9), "REC A.TXT");
    EXPECT_EQ(c.column, 9);
    Type("X");
    EXPECT_EQ(Line(9), "REC A.TXTX");
}

TEST_F(Console, TheInterpreterKnowsTheEmptyLineAndRec) {
    EXPECT_EQ(c.Execute(""), 1);
    EXPECT_EQ(c.Execute("   "), 1);
    EXPECT_EQ(c.Execute("TEST"), 0);
    EXPECT_EQ(c.Execute("REC"), 0);  // the file's name is missing
    EXPECT_EQ(g_camRecFile, nullptr);
    EXPECT_EQ(c.Execute("rec cam.txt"), 1);
    EXPECT_NE(g_camRecFile, nullptr);
    // While a recording runs, REC ends it and ignores the name, which is why no file "whatever"
    // appears below.
    EXPECT_EQ(c.Execute("REC whatever"), 1);
    EXPECT_EQ(g_camRecFile, nullptr);
    EXPECT_TRUE(h.FileExists("cam.txt"));
    EXPECT_FALSE(h.FileExists("whatever"));
    // A file that cannot be made starts no recording; the next REC tries again.
    EXPECT_EQ(c.Execute("REC no/such/folder/cam.txt"), 1);
    EXPECT_EQ(g_camRecFile, nullptr);
}

TEST_F(Console, TheLinesAreDrawnOverTheirShadowsWithTheInputLinesCursor) {
    std::snprintf(c.lines[0], kConsoleLineSize, "first");
    std::snprintf(c.lines[8], kConsoleLineSize, "last");
    std::snprintf(c.lines[9], kConsoleLineSize, "typed");
    // The expected picture is built with plain GDI calls and compared with the console's pixel by
    // pixel.
    Canvas got, want;
    c.Draw(got.dc);
    SelectObject(want.dc, *c.font);
    SetBkMode(want.dc, TRANSPARENT);
    // The black shadow lies one pixel right and down and is drawn first, so the coloured text
    // covers it where they overlap.
    const auto text = [&](int x, int y, const char* s, COLORREF colour) {
        SetTextColor(want.dc, 0);
        TextOutA(want.dc, x + 1, y + 1, s, static_cast<int>(std::strlen(s)));
        SetTextColor(want.dc, colour);
        TextOutA(want.dc, x, y, s, static_cast<int>(std::strlen(s)));
    };
    for (int i = 0; i < 10; ++i) {
        // Rows are 12 pixels apart: the first starts at 42, the input line at 42 + 108 = 150.
        const int y = 42 + 12 * i;
        text(2, y, ":", 0xC4C4C4);
        if (i == 9)
            text(16, y, "typed_", 0xFFFFFF);
        else
            text(16, y, c.lines[i], 0xC4C4C4);
    }
    EXPECT_EQ(got.pixels, want.pixels);
    // Two untouched canvases would be equal too, so this demands at least one white pixel from the
    // input line.
    EXPECT_NE(std::count(got.pixels.begin(), got.pixels.end(), 0x00FFFFFFu), 0);
}
