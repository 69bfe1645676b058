// A scripted run of the game loop on the null host at 640 x 480: the game's main window, the
// keyboard device and the game initialised on the fixture archive (with the panel's resources)
// outside title mode, as the start-up leaves it for the game loop, without the start-up itself.
// Input comes from a timed script through the host's queue, as a person's would.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/keyboard.h"
#include "shell/app.h"
#include "shell/draw_lists.h"
#include "shell/frame.h"
#include "levels/objectives.h"
#include "shell/game_init.h"
#include "shell/game_loop.h"
#include "shell/main_frame.h"
#include "shell/resources.h"
#include "shell/startup.h"
#include "tests/shell/game_display.h"

struct ScriptedRun : ::testing::Test {
    host::testkit::Harness h;
    CQMainFrame* frame = nullptr;
    std::unique_ptr<GameDisplay> display;
    bool running = false;
    double start = 0;
    bool sound = false;  // a fixture that sets it in its constructor gets DirectSound

    void SetUp() override {
        RegisterGameResources();
        frame = new CQMainFrame;
        g_hWnd = frame->m_hWnd;
        FixtureOptions fixture;
        fixture.fillPanel = true;
        DisplayOptions options;
        options.window = g_hWnd;
        options.sound = sound;
        display = std::make_unique<GameDisplay>(h, fixture, options);
        ASSERT_TRUE(display->ok);
        ASSERT_EQ(KEYB_Init(), 1);
        ASSERT_EQ(KEYB_Acquire(1), DI_OK);
        g_bTitleMode = 0;
        ASSERT_TRUE(GameStart());
        running = true;
        // A goal no run reaches keeps the level going: without objectives a campaign level is
        // won at the first check.
        const char script[] = "PO HUCOUNT UnitBox > 500 WIN 500\r\n";
        OBJECTIVES_Init(script, sizeof script);
    }
    void TearDown() override {
        if (running) GameQuit();
        g_nObjectives = 0;
        KEYB_Acquire(0);
        KEYB_Release();
        display.reset();
        delete frame;
        g_hWnd = nullptr;
        g_bTitleMode = 1;
        g_bTestMode = 0;
    }

    // Turns of the game loop until the fake clock has passed that many milliseconds of the run.
    void RunUntil(double ms) {
        while (NowMs() < start + ms) ASSERT_TRUE(GameLoopTurn());
    }
    // The script, its times counted from now.
    void Script(const std::vector<std::pair<int, std::string>>& lines) {
        start = NowMs();
        std::string text;
        for (const auto& [ms, event] : lines) text += std::to_string(static_cast<long long>(start) + ms) + " " + event + "\n";
        std::string error;
        ASSERT_TRUE(h.Null().LoadScript(text, &error)) << error;
    }
    static std::string MoveTo(LONG x, LONG y) { return "move " + std::to_string(x) + " " + std::to_string(y); }
    // A screen point of an object from the sorted draw list, or (-1, -1).
    static POINT OnScreen(const QGameObj* o) {
        for (int i = 0; i < g_nDraw; ++i)
            if (g_drawObjs[i] == o) return {static_cast<LONG>(g_drawScreen[i].sx), static_cast<LONG>(g_drawScreen[i].sy)};
        return {-1, -1};
    }
    // The screen box around where the objects are drawn, 30 pixels wider on every side, for a
    // drag over them; false when one of them is not drawn.
    template <typename T>
    static bool BoxAround(const std::vector<T*>& objects, RECT* box) {
        POINT lo = {10000, 10000}, hi = {-1, -1};
        for (const T* o : objects) {
            const POINT p = OnScreen(o);
            if (p.x < 0) return false;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
        }
        *box = {lo.x - 30, lo.y - 30, hi.x + 30, hi.y + 30};
        return true;
    }
    // The last picture shown, as the 16-bit surface holds it.
    static WORD Shown(int x, int y) {
        const host::PixelView* v = host::null::Current()->LastFrame();
        return static_cast<WORD>(ReadPixel(*v, x, y));
    }
    static double NowMs() { return static_cast<double>(host::clock::FakeNow()) * 1000.0 / host::clock::kFakeFrequency; }
};
