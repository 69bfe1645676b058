// The null host's presented pictures: the MURROX_SCREENSHOT file taken when the quit is first
// taken from the queue (or at exit when it never was), the clock's step for a picture presented
// without time passing, the present hook, and a run that keeps no picture.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <functional>

#include "host/api.h"
#include "host/modal_loop.h"
#include "host/null/null_driver.h"
#include "host/testkit/testkit.h"

using host::testkit::Harness;
using namespace host;

namespace {

constexpr LONGLONG kStep = clock::kFakeFrequency / 64;

// A 4 x 2 picture of one colour (0xRRGGBB), presented to the current driver.
void Present(DWORD rgb) {
    static std::vector<DWORD> pixels;
    pixels.assign(8, rgb);
    FrameView f{PixelView{pixels.data(), 16, 4, 2, kFormat888}, nullptr};
    CurrentDriver().PresentFrame(f);
}

// The colour of the screenshot file's first pixel, or -1 when there is none.
long ShotColour(Harness& h) {
    int w = 0, hh = 0, n = 0;
    unsigned char* png = stbi_load(h.Path("shot.png").c_str(), &w, &hh, &n, 3);
    if (!png) return -1;
    const long c = png[0] << 16 | png[1] << 8 | png[2];
    stbi_image_free(png);
    return c;
}

// A null driver that writes its screenshot to "shot.png".
void WithScreenshot() {
    ::setenv("MURROX_SCREENSHOT", "shot.png", 1);
    SetDriver(null::CreateDriver());
    ::unsetenv("MURROX_SCREENSHOT");
}

}  // namespace

TEST(NullPresents, TheScreenshotIsThePictureOnScreenWhenAnyRetrievalFirstTakesTheQuit) {
    struct Case {
        const char* what;
        std::function<bool()> take;  // true when it took the quit
    };
    const Case cases[] = {
        {"GetMessageA", [] { MSG m; return !GetMessageA(&m, nullptr, 0, 0); }},
        {"PeekMessageA with PM_REMOVE", [] { MSG m; return PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE) && m.message == WM_QUIT; }},
        {"a modal loop", [] { MSG m; return modal::TakeMessage(&m) && m.message == WM_QUIT; }},
    };
    for (const Case& c : cases) {
        Harness h;
        WithScreenshot();
        Present(0x102030);
        input::RequestQuit();
        MSG peek;
        ASSERT_TRUE(PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));  // looking takes nothing
        EXPECT_FALSE(h.FileExists("shot.png")) << c.what;
        Present(0x405060);
        ASSERT_TRUE(c.take()) << c.what;
        EXPECT_TRUE(h.Null().QuitTaken());
        EXPECT_EQ(ShotColour(h), 0x405060) << c.what;
        // What is presented after it (a fade, the shutdown) and a second quit replace nothing.
        Present(0x000000);
        PostQuitMessage(0);
        c.take();
        CurrentDriver().OnExit();
        EXPECT_EQ(ShotColour(h), 0x405060) << c.what;
    }
}

TEST(NullPresents, WithoutAQuitTakenTheExitWritesTheLastPicture) {
    Harness h;
    WithScreenshot();
    Present(0x102030);
    EXPECT_FALSE(h.FileExists("shot.png"));
    CurrentDriver().OnExit();
    EXPECT_EQ(ShotColour(h), 0x102030);
}

TEST(NullPresents, TheBudgetPhotographsTheFrameDrawnAfterItsLastEmptyTurn) {
    Harness h;
    WithScreenshot();
    h.Null().SetFrameBudget(2);
    MSG m;
    for (DWORD frame : {0x111111u, 0x222222u}) {
        ASSERT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
        Present(frame);  // the frame of that turn
    }
    EXPECT_FALSE(h.FileExists("shot.png"));  // the quit is requested, not yet taken
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(ShotColour(h), 0x222222);
}

TEST(NullPresents, APictureWithoutTimeSinceTheOneBeforeMovesTheClockByAStep) {
    Harness h;
    const LONGLONG t0 = clock::FakeNow();
    Present(1);  // the first picture of the driver
    EXPECT_EQ(clock::FakeNow(), t0);
    Present(2);
    EXPECT_EQ(clock::FakeNow(), t0 + kStep);
    Present(3);
    EXPECT_EQ(clock::FakeNow(), t0 + 2 * kStep);
    // Time that passed in between is enough: an empty turn, a sleep, a test's own step.
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    Present(4);
    EXPECT_EQ(clock::FakeNow(), t0 + 3 * kStep);
    Sleep(1);
    const LONGLONG slept = clock::FakeNow();
    Present(5);
    EXPECT_EQ(clock::FakeNow(), slept);
    clock::Advance(7);
    Present(6);
    EXPECT_EQ(clock::FakeNow(), slept + 7);
    // The presents' steps do not count in the frame budget.
    EXPECT_EQ(h.Null().EmptyTurns(), 1);
}

TEST(NullPresents, TheHookSeesEveryPictureAsPresented) {
    Harness h;
    std::vector<DWORD> seen;
    h.Null().SetPresentHook([&](const FrameView& f) { seen.push_back(ReadPixel(f.pixels, 3, 1)); });
    Present(0xABCDEF);
    Present(0x123456);
    h.Null().SetPresentHook(nullptr);
    Present(0x777777);
    EXPECT_EQ(seen, (std::vector<DWORD>{0xABCDEF, 0x123456}));
    EXPECT_EQ(h.Null().PresentCount(), 3);
}

TEST(NullPresents, WithTheKeepingOffOnlyAScreenshotKeepsThePicture) {
    struct Case {
        const char* what;
        std::function<void(Harness&)> setUp;
        bool kept;
    };
    const Case cases[] = {
        {"nothing to write", [](Harness&) {}, false},
        {"MURROX_SCREENSHOT", [](Harness&) { WithScreenshot(); }, true},
        {"a script's shot", [](Harness& h) { ASSERT_TRUE(h.Null().LoadScript("5000 shot later.png\n")); }, true},
        {"a script without one", [](Harness& h) { ASSERT_TRUE(h.Null().LoadScript("5000 quit\n")); }, false},
    };
    for (const Case& c : cases) {
        Harness h;
        c.setUp(h);
        h.Null().SetFrameKeeping(false);
        int hooked = 0;
        h.Null().SetPresentHook([&](const FrameView&) { ++hooked; });
        const LONGLONG t0 = clock::FakeNow();
        Present(0x102030);
        Present(0x405060);
        // Counted, hooked and timed as ever.
        EXPECT_EQ(h.Null().PresentCount(), 2) << c.what;
        EXPECT_EQ(hooked, 2) << c.what;
        EXPECT_EQ(clock::FakeNow(), t0 + kStep) << c.what;
        EXPECT_EQ(h.Null().KeepsFrames(), c.kept) << c.what;
        const PixelView* last = h.Null().LastFrame();
        ASSERT_EQ(last != nullptr, c.kept) << c.what;
        EXPECT_EQ(h.Null().ShownFrame().empty(), !c.kept) << c.what;
        EXPECT_EQ(h.Null().WriteScreenshot(h.Path("other.png")), c.kept) << c.what;
        if (last) {
            EXPECT_EQ(ReadPixel(*last, 0, 0), 0x405060u) << c.what;
        }
    }
}
