// What the panels answer the shell before they are built: their fixed answers and the answers
// tests set, and the objective texts split into lines.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "levels/batch_map_man.h"
#include "levels/objectives.h"
#include "platform/sysinfo.h"
#include "ui/command_panel.h"
#include "ui/event_man.h"
#include "ui/menu/menu_man.h"
#include "ui/minimap.h"
#include "ui/proj_panel.h"
#include "ui/screens/end_screens.h"

TEST(PanelHooks, EachHookAnswersItsFixedAnswerOrWhatTheTestSet) {
    host::testkit::Harness h;
    struct Case {
        const char* what;
        std::function<int()> call;
        std::function<void(int)> set;  // null: the answer is always 0
    };
    const Case cases[] = {
        {"QMenuMan::OnChar", [] { return menuMan.OnChar('a', 0); }, nullptr},
        {"QProjMan::OnKeyDown", [] { return projMan.OnKeyDown(0x3B, 0); }, nullptr},
        {"QProjMan::OnLButtonUp", [] { return projMan.OnLButtonUp(1, 2); }, nullptr},
        {"QMiniMapMan::OnKeyDown", [] { return miniMapMan.OnKeyDown(0x3B, 0); }, nullptr},
        {"QMiniMapMan::OnLButtonUp", [] { return miniMapMan.OnLButtonUp(1, 2); }, nullptr},
        {"QMiniMapMan::OnMouseMove", [] { return miniMapMan.OnMouseMove(1, 2); }, nullptr},
        {"QMiniMapMan::OnRButtonUp", [] { return miniMapMan.OnRButtonUp(1, 2); }, nullptr},
        {"QEventMan::OnRButtonDown", [] { return eventMan.OnRButtonDown(1, 2); }, nullptr},
        {"QProjMan::OnLButtonDown", [] { return projMan.OnLButtonDown(1, 2); },
         [](int v) { projMan.lButtonDownResult = v; }},
    };
    for (const Case& c : cases) {
        host::ClearTrace();
        EXPECT_EQ(c.call(), 0) << c.what;
        ASSERT_EQ(host::TraceLines().size(), 1u) << c.what;  // the call is recorded
        EXPECT_EQ(host::TraceLines()[0].rfind(c.what, 0), 0u) << c.what;
        if (!c.set) continue;
        c.set(1);
        EXPECT_EQ(c.call(), 1) << c.what;
        c.set(0);
    }
    // The menu's keys only while it is open; the command centre's hooks only while it is open,
    // and never Space or F10.
    menuMan.keyDownResult = 1;
    EXPECT_EQ(menuMan.OnKeyDown(1, 0), 0);
    menuMan.open = 1;
    EXPECT_EQ(menuMan.OnKeyDown(1, 0), 1);
    menuMan.open = 0;
    menuMan.keyDownResult = 0;
    batchMapMan.hookResult = 1;
    const std::vector<std::function<int()>> map = {
        [] { return batchMapMan.OnKeyDown(0x1E, 0); },   [] { return batchMapMan.OnChar('a', 0); },
        [] { return batchMapMan.OnLButtonDown(1, 2); }, [] { return batchMapMan.OnLButtonUp(1, 2); },
        [] { return batchMapMan.OnRButtonDown(1, 2); }, [] { return batchMapMan.OnMouseMove(1, 2); }};
    for (const auto& call : map) EXPECT_EQ(call(), 0);
    batchMapMan.open = 1;
    for (const auto& call : map) EXPECT_EQ(call(), 1);
    EXPECT_EQ(batchMapMan.OnKeyDown(0x39, 0), 0);
    EXPECT_EQ(batchMapMan.OnKeyDown(0x44, 0), 0);
    batchMapMan.open = 0;
    batchMapMan.hookResult = 0;
    // A held button makes the command panel answer over the whole screen; SetMode lets it go.
    uiMan.pressed = &uiMan.buttons[0];
    EXPECT_EQ(uiMan.HitTest(600, 10), 1);
    uiMan.SetMode(6);
    EXPECT_EQ(uiMan.pressed, nullptr);
    EXPECT_EQ(uiMan.mode, 6);
    EXPECT_EQ(uiMan.HitTest(600, 10), 0);
    uiMan.mode = 0;
}

TEST(ObjectiveText, TheTextsAreSplitAtTheirLineBreaksAndTheCountIsTheLastLinesIndex) {
    host::testkit::Harness h;
    std::snprintf(g_primObjectives, sizeof g_primObjectives, "Take\r\nHold\r\nSave");
    std::snprintf(g_secObjectives, sizeof g_secObjectives, "Find");
    SplitObjectiveText();
    EXPECT_EQ(g_nPrimObjectiveLines, 2);
    EXPECT_EQ(g_nSecObjectiveLines, 0);
    EXPECT_EQ(std::string(g_splitPrimObjectives, 15), std::string("Take\0\0Hold\0\0Save\0", 17).substr(0, 15));
    EXPECT_STREQ(g_splitSecObjectives, "Find");
    // A shorter text leaves nothing of the longer one behind it.
    std::snprintf(g_primObjectives, sizeof g_primObjectives, "Go");
    SplitObjectiveText();
    EXPECT_EQ(g_nPrimObjectiveLines, 0);
    EXPECT_EQ(std::count(g_splitPrimObjectives + 2, g_splitPrimObjectives + kSplitObjectiveSize, '\0'),
              kSplitObjectiveSize - 2);
    // A text that fills its 1024 characters is split no further than its end.
    std::memset(g_primObjectives, '\n', sizeof g_primObjectives);
    SplitObjectiveText();
    EXPECT_EQ(g_nPrimObjectiveLines, kObjectiveTextSize);
    g_primObjectives[0] = g_secObjectives[0] = '\0';
}
