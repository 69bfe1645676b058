/*
 * Checks the text log through the file it leaves, and the error box through the calls it makes.
 * Each test builds its own Harness first, which supplies the files, the clock and the recorded
 * message boxes. Log adds stamped lines to the file and LogReset empties it, while ErrorBox is
 * judged by the order of lines in the host's trace.
 */
#include <gtest/gtest.h>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "shell/log.h"
#include "shell/startup.h"

using host::testkit::Harness;

TEST(Log, LinesCarryTheDateTimeAndCrLf) {
    Harness h;
    LogReset();
    Log("hello");
    Log("");
    EXPECT_EQ(h.ReadFile("MRXLOG.TXT"), "01/02/03 04:05:06 > hello\r\n01/02/03 04:05:06 > \r\n");
}

TEST(Log, ALineBreakInTheTextGivesTwoPhysicalLines) {
    Harness h;
    Log("one\ntwo");
    // The stamp belongs to the call, not to the line: the text after the break has none, and the
    // bare \n becomes \r\n.
    EXPECT_EQ(h.ReadFile("MRXLOG.TXT"), "01/02/03 04:05:06 > one\r\ntwo\r\n");
}

TEST(Log, ALongTextStaysOnOneLine) {
    Harness h;
    std::string text(5000, 'x');
    Log(text.c_str());
    EXPECT_EQ(h.ReadFile("MRXLOG.TXT"), "01/02/03 04:05:06 > " + text + "\r\n");
}

TEST(Log, ResetEmptiesAndLaterLinesAppend) {
    Harness h;
    h.WriteFile("MRXLOG.TXT", "an old run\r\n");
    LogReset();
    EXPECT_EQ(h.ReadFile("MRXLOG.TXT"), "");
    Log("first pass");
    // Moves the harness clock on by one second, from 04:05:06 to 04:05:07.
    host::Sleep(1000);
    Log("second pass");
    EXPECT_EQ(h.ReadFile("MRXLOG.TXT"),
              "01/02/03 04:05:06 > first pass\r\n01/02/03 04:05:07 > second pass\r\n");
}

TEST(Log, ALogThatCannotBeOpenedDropsTheLines) {
    Harness h;
    // A file below this path makes MRXLOG.TXT a directory, so it cannot be opened as a file.
    h.WriteFile("MRXLOG.TXT/inside", "");
    LogReset();
    Log("lost");
    EXPECT_EQ(h.ReadFile("MRXLOG.TXT/inside"), "");
}

namespace {
class FakeDirectDraw : public IDirectDraw4 {
public:
    HRESULT FlipToGDISurface() override {
        // Written to the same trace as MessageBoxA, so one comparison proves the order.
        Trace("FlipToGDISurface()");
        return S_OK;
    }
};
}  // namespace

TEST(ErrorBox, ShowsTheTextOverTheMainWindowAndReturns) {
    Harness h;
    ErrorBox("Unable to load");
    ASSERT_EQ(h.Null().Boxes().size(), 1u);
    EXPECT_EQ(h.Null().Boxes()[0].text, "Unable to load");
    EXPECT_EQ(h.Null().Boxes()[0].caption, "MESSAGE");
    EXPECT_EQ(h.Null().Boxes()[0].type, MB_OK);
    EXPECT_EQ(host::TraceLines(),
              (std::vector<std::string>{"MessageBoxA(\"Unable to load\", \"MESSAGE\", 0x0)"}));
}

TEST(ErrorBox, FlipsToTheGdiSurfaceFirstWhenDirectDrawExists) {
    Harness h;
    g_pDD4 = new FakeDirectDraw;
    ErrorBox("x");
    EXPECT_EQ(host::TraceLines(),
              (std::vector<std::string>{"FlipToGDISurface()", "MessageBoxA(\"x\", \"MESSAGE\", 0x0)"}));
    SafeRelease(g_pDD4);
}
