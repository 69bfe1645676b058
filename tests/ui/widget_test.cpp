// The widget base: routing through the children, the focus, the notifications, the hit test, the
// disabled flag, the fonts and the root's 100 ms tick.
#include <gtest/gtest.h>

#include <functional>

#include "tests/ui/widget_world.h"

namespace {

using V = std::vector<std::string>;

// A container at (100, 100) with box (0, 0, 100, 50) and two probes over it: "a" added first,
// "b" last, both covering the container.
struct Tree {
    V log;
    QWidget box;
    Probe a{log, "a"}, b{log, "b"};
    Tree() {
        box.Init({100, 100}, {0, 0, 100, 50});
        a.Init({100, 100}, {0, 0, 100, 50});
        b.Init({100, 100}, {0, 0, 100, 50});
        box.AddChild(&a);
        box.AddChild(&b);
    }
};

struct Event {
    const char* name;
    std::function<int(QWidget&, int, int)> send;
    int inside;    // the container's own answer inside its box when no child takes it
    bool refused;  // refused by a disabled container without asking its children
};

const Event kEvents[] = {
    {"move", [](QWidget& w, int x, int y) { return w.OnMouseMove(x, y); }, 1, false},
    {"down", [](QWidget& w, int x, int y) { return w.OnLButtonDown(x, y); }, 1, true},
    {"auxdown", [](QWidget& w, int x, int y) { return w.OnAuxButtonDown(x, y); }, 1, true},
    {"up", [](QWidget& w, int x, int y) { return w.OnLButtonUp(x, y); }, 1, true},
    {"auxup", [](QWidget& w, int x, int y) { return w.OnAuxButtonUp(x, y); }, 1, true},
    {"key", [](QWidget& w, int, int) { return w.OnKeyDown(VK_SPACE, 0); }, 0, false},
    {"auxkey", [](QWidget& w, int, int) { return w.OnAuxKey(VK_SPACE, 0); }, 0, false},
    {"wheel", [](QWidget& w, int x, int y) { return w.OnMouseWheel(x, y, 1); }, 0, false},
};

}  // namespace

TEST(Widgets, EveryEventGoesToTheNewestChildFirstAndStopsWhereItIsTaken) {
    for (const Event& e : kEvents) {
        const std::string b = std::string("b ") + e.name, a = std::string("a ") + e.name;
        {
            Tree t;  // the newest child takes it: the other never sees it
            t.b.answer = 1;
            EXPECT_EQ(e.send(t.box, 150, 120), 1) << e.name;
            EXPECT_EQ(t.log, (V{b})) << e.name;
        }
        {
            Tree t;  // nobody takes it: both asked, newest first, then the container's own answer
            EXPECT_EQ(e.send(t.box, 150, 120), e.inside) << e.name;
            EXPECT_EQ(t.log, (V{b, a})) << e.name;
            EXPECT_EQ(e.send(t.box, 250, 120), 0) << e.name << " outside";
        }
        {
            Tree t;  // a disabled container refuses presses without asking; hidden children count
            t.box.Disable();
            t.b.flags |= WIDGET_HIDDEN;
            t.b.answer = 1;
            EXPECT_EQ(e.send(t.box, 150, 120), e.refused ? 0 : 1) << e.name;
            EXPECT_EQ(t.log, e.refused ? V{} : V{b}) << e.name;
        }
    }
}

TEST(Widgets, AMoveAnswersTheHitTestWhateverTheDisabledFlag) {
    QWidget w;
    w.Init({10, 20}, {0, 0, 30, 40});
    w.Disable();
    EXPECT_EQ(w.OnMouseMove(10, 20), 1);
    EXPECT_EQ(w.OnMouseMove(40, 20), 0);
}

TEST(Widgets, TheHitTestHoldsLeftAndTopAndNotRightAndBottom) {
    QWidget w;
    w.Init({10, 20}, {-2, 3, 30, 40});
    struct Case {
        int x, y, in;
    };
    for (const Case c : {Case{8, 23, 1}, Case{7, 23, 0}, Case{8, 22, 0}, Case{39, 59, 1}, Case{40, 59, 0},
                         Case{39, 60, 0}})
        EXPECT_EQ(w.HitTest(c.x, c.y), c.in) << c.x << "," << c.y;
}

TEST(Widgets, AReleaseNoChildTakesGivesTheFocusAndTheOldFocusLosesIt) {
    V log;
    QWidget root;
    root.Init({0, 0}, {0, 0, 640, 480});
    QWidget panel;
    panel.Init({0, 0}, {0, 0, 100, 100});
    Probe held(log, "held");
    held.Init({200, 200}, {0, 0, 10, 10});
    root.AddChild(&panel);
    root.AddChild(&held);
    EXPECT_EQ(root.GetRoot(), nullptr);
    EXPECT_EQ(panel.GetRoot(), &root);
    root.SetFocus();  // a root focuses itself
    EXPECT_EQ(root.GetFocus(), &root);
    held.SetFocus();
    EXPECT_EQ(panel.GetFocus(), &held);
    held.SetFocus();  // the same widget again: nothing is lost
    EXPECT_EQ(log, (V{}));
    EXPECT_EQ(root.OnLButtonUp(50, 50), 1);  // inside the panel, which takes the focus
    EXPECT_EQ(root.GetFocus(), &panel);
    EXPECT_EQ(log, (V{"held up", "held losefocus"}));
    EXPECT_EQ(root.OnLButtonUp(300, 300), 1);  // the root's free area
    EXPECT_EQ(root.GetFocus(), &root);
}

TEST(Widgets, ANotificationBubblesToTheRootAndAnswersWhatTheParentsAnswer) {
    V log;
    Probe top(log, "top");
    top.Init({0, 0}, {0, 0, 10, 10});
    QWidget middle, leaf;
    middle.Init({0, 0}, {0, 0, 10, 10});
    leaf.Init({0, 0}, {0, 0, 10, 10});
    top.AddChild(&middle);
    middle.AddChild(&leaf);
    EXPECT_EQ(leaf.Notify(5), 0);
    top.notifyAnswer = 1;
    EXPECT_EQ(leaf.Notify(6), 1);
    EXPECT_EQ(log, (V{"top notify 5", "top notify 6"}));
    QWidget root;
    root.Init({0, 0}, {0, 0, 10, 10});
    EXPECT_EQ(root.Notify(7), 0);
}

TEST(Widgets, EnableAndDisableReachEveryDescendant) {
    QWidget root, child, grandchild;
    for (QWidget* w : {&root, &child, &grandchild})
        w->Init({0, 0}, {0, 0, 1, 1});
    root.AddChild(&child);
    child.AddChild(&grandchild);
    root.AddChild(nullptr);  // ignored
    EXPECT_EQ(root.firstChild, &child);
    root.Disable();
    EXPECT_TRUE(grandchild.Disabled());
    EXPECT_EQ(grandchild.flags, WIDGET_DISABLED);
    child.Enable();
    EXPECT_TRUE(root.Disabled());
    EXPECT_FALSE(child.Disabled());
    EXPECT_FALSE(grandchild.Disabled());
}

TEST(Widgets, AFontComesFromTheNearestAncestorAndAFailedOneIsNotKept) {
    host::testkit::Harness h;
    QWidget root, child, grandchild;
    for (QWidget* w : {&root, &child, &grandchild})
        w->Init({0, 0}, {0, 0, 1, 1});
    root.AddChild(&child);
    child.AddChild(&grandchild);
    EXPECT_EQ(grandchild.GetFont(), nullptr);
    ASSERT_EQ(root.SetFont(80, "Arial"), 1);
    ASSERT_EQ(child.SetFont(120, "Times New Roman"), 1);
    EXPECT_EQ(grandchild.GetFont(), child.font);
    EXPECT_EQ(root.GetFont(), root.font);
    host::ArmFault("CreateFontIndirectA");
    EXPECT_EQ(child.SetFont(100, "Arial"), 0);
    EXPECT_EQ(child.font, nullptr);
    EXPECT_EQ(grandchild.GetFont(), root.font);
}

TEST(Widgets, ARootTicksItsChildrenEvery100MsOfTheClockAndAOneTicksAllAtOnce) {
    host::testkit::Harness h;
    V log;
    QWidget root;
    root.Init({0, 0}, {0, 0, 1, 1});
    Probe a(log, "a"), b(log, "b");
    root.AddChild(&a);
    root.AddChild(&b);
    for (int call = 1; call <= 3; ++call) {
        host::Sleep(30);
        root.Tick(0.0f);
        EXPECT_EQ(log, (V{})) << "call " << call;
    }
    host::Sleep(30);
    root.Tick(0.0f);  // 120 ms
    EXPECT_EQ(log, (V{"b tick 1.000000", "a tick 1.000000"}));
    EXPECT_EQ(root.tickAccum, 0u);
    log.clear();
    host::Sleep(90);
    root.Tick(0.0f);  // the accumulator started again from 0
    EXPECT_EQ(log, (V{}));
    root.Tick(1.0f);
    EXPECT_EQ(log, (V{"b tick 1.000000", "a tick 1.000000"}));
    // Below the root only a tick of 1.0 does anything.
    QWidget inner;
    inner.Init({0, 0}, {0, 0, 1, 1});
    root.AddChild(&inner);
    Probe c(log, "c");
    inner.AddChild(&c);
    log.clear();
    host::Sleep(500);
    inner.Tick(0.0f);
    EXPECT_EQ(log, (V{}));
}
