// Buttons, toggle buttons and text labels: what a press and a release send, the repeat of a
// held button, the flips of a check box, and what each draws on a 5-6-5 surface.
#include <gtest/gtest.h>

#include "tests/ui/widget_world.h"
#include "ui/widgets/button.h"
#include "ui/widgets/text_label.h"
#include "ui/widgets/toggle_button.h"

namespace {

using V = std::vector<std::string>;

// The button's callback receives nothing but the button, so the callbacks reach the running test's
// log through this pointer. SetUp points it at the log, and TearDown clears it before the log goes
// away.
V* g_calls = nullptr;

// Writes to the same log as the panel, so a test also sees the order of the two: the notification
// first, then the callback.
void ButtonCallback(QButton* b) {
    g_calls->push_back("callback " + std::to_string(b->command));
}

// Records the state as it is during the call. "checked" in the entry shows that the flip is done
// before the callback runs.
void OnChecked(void* data, QToggleButton* t) {
    g_calls->push_back(std::string("on ") + static_cast<const char*>(data) + (t->checked ? " checked" : ""));
}

void OnUnchecked(void* data, QToggleButton* t) {
    g_calls->push_back(std::string("off ") + static_cast<const char*>(data) + (t->checked ? " checked" : ""));
}

// A root that records the commands its children send, with one button at (100, 100), box
// (0, 0, 20, 10).
struct WidgetButtons : ::testing::Test, WidgetWorld {
    // Declared before panel, which is built with it; members are initialised in the order of their
    // declaration.
    V log;
    Probe panel{log, "panel"};
    QButton button;
    void SetUp() override {
        g_calls = &log;
        panel.Init({0, 0}, {0, 0, 640, 480});
    }
    void TearDown() override { g_calls = nullptr; }
    // The box is relative to the position, so the button covers x 100 to 119 and y 100 to 109.
    // Mode 0 sends on the release, mode 1 on the press and on each tick while held. The panel
    // becomes the parent and so receives the notifications.
    void Make(DWORD command, DWORD mode, QBitmap* bitmap = nullptr) {
        button.Create({100, 100}, {0, 0, 20, 10}, command, bitmap, mode);
        button.SetCallback(ButtonCallback);
        panel.AddChild(&button);
    }
    // Tick takes the place of the mouse from the cursor, not from the last press, so tests of the
    // repeat and of hovering must move the cursor themselves.
    void CursorAt(int x, int y) { SetCursorPos(x, y); }
};

}  // namespace

TEST_F(WidgetButtons, AReleaseButtonSendsOnlyForAPressAndAReleaseInside) {
    Make(9, 0);
    EXPECT_EQ(button.state, 1u);
    EXPECT_EQ(button.OnLButtonDown(105, 105), 1);  // handled, nothing sent yet
    EXPECT_EQ(button.pressed, 1u);
    EXPECT_EQ(button.OnLButtonUp(300, 300), 0);  // released outside: nothing, still pressed
    EXPECT_EQ(button.pressed, 1u);
    EXPECT_EQ(log, (V{}));
    // A release outside leaves the button pressed; losing the focus is what drops the press
    // without sending.
    button.OnLoseFocus();
    EXPECT_EQ(button.pressed, 0u);
    EXPECT_EQ(button.OnLButtonUp(105, 105), 0);  // not pressed
    EXPECT_EQ(button.OnLButtonDown(105, 105), 1);
    // (119, 109) is the last point inside the box. The press at x = 120 further down is the first
    // one outside, since the right edge is exclusive.
    EXPECT_EQ(button.OnLButtonUp(119, 109), 1);
    EXPECT_EQ(log, (V{"panel notify 9", "callback 9"}));
    EXPECT_EQ(button.pressed, 0u);
    EXPECT_EQ(button.OnLButtonDown(120, 105), 0);  // outside: the base's answer
}

TEST_F(WidgetButtons, AHeldPressButtonRepeatsEveryTickWhileTheCursorStaysInside) {
    Make(3, 1);
    CursorAt(105, 105);
    // In mode 1 the press sends at once, before any tick.
    EXPECT_EQ(button.OnLButtonDown(105, 105), 1);
    EXPECT_EQ(log, (V{"panel notify 3", "callback 3"}));
    log.clear();
    button.Tick(1.0f);
    button.Tick(1.0f);
    EXPECT_EQ(log, (V{"panel notify 3", "panel notify 3"}));  // no callback on the repeats
    log.clear();
    CursorAt(300, 300);
    button.Tick(1.0f);
    EXPECT_EQ(log, (V{}));
    EXPECT_EQ(button.pressed, 1u);  // out of the box: no repeat, still held
    CursorAt(105, 105);
    EXPECT_EQ(button.OnLButtonUp(105, 105), 0);  // a press button acts on the press alone
    // The cursor is inside again, so the silence shows that the release ended the hold, although
    // it returned 0.
    button.Tick(1.0f);
    EXPECT_EQ(log, (V{}));
}

TEST_F(WidgetButtons, AButtonWithoutACommandNeverSends) {
    // Press, tick and release are the three moments at which one mode or the other sends, so both
    // modes go through all of them.
    for (DWORD mode : {0u, 1u}) {
        Make(0, mode);
        CursorAt(105, 105);
        button.OnLButtonDown(105, 105);
        button.Tick(1.0f);
        button.OnLButtonUp(105, 105);
        EXPECT_EQ(log, (V{})) << "mode " << mode;
    }
}

TEST_F(WidgetButtons, APressedButtonDrawsOnePixelRightAndDownAndADisabledOneNothing) {
    const auto bmp = Bitmaps({{{4, 4}, {255, 0, 0}}, {{2, 2}, {0, 0, 255}}});
    ASSERT_EQ(bmp.size(), 2u);
    Make(1, 0, bmp[0]);
    QButton child;
    // The child's position counts from the surface's corner, not from its parent's: it is drawn at
    // (110, 110), not at (210, 210).
    child.Create({110, 110}, {0, 0, 2, 2}, 0, bmp[1], 0);
    button.AddChild(&child);
    IDirectDrawSurface4* s = Surface565(200, 200, 0);
    button.Draw(s);
    EXPECT_EQ(Count(s, {100, 100, 104, 104}, 0xFF0000), 16);
    // The surface keeps 5, 6 and 5 bits of a colour, so the expected value has to go through
    // Stored before it is compared.
    EXPECT_EQ(Pixel(s, 110, 110), Stored(0x0000FF));
    SurfFill(s, nullptr, 0);
    button.OnLButtonDown(101, 101);
    button.Draw(s);
    EXPECT_EQ(Pixel(s, 100, 100), 0u);
    // All 16 pixels of the 4 x 4 bitmap are there, moved by one; the pixel at (100, 100) is empty
    // because the surface was cleared before the second draw.
    EXPECT_EQ(Count(s, {101, 101, 105, 105}, 0xFF0000), 16);
    SurfFill(s, nullptr, 0);
    button.Disable();
    button.Draw(s);
    // The button is still pressed here, yet disabling wins, and its child is not drawn either.
    EXPECT_EQ(Count(s, {0, 0, 200, 200}, 0), 200 * 200);
}

TEST_F(WidgetButtons, AToggleFlipsOnEveryAcceptedPressAndCallsWithItsData) {
    QToggleButton t;
    // The bitmaps may be null: presses and callbacks work without them.
    t.Create("Music", 0x00FF00, {50, 50}, {0, 0, 100, 16}, nullptr, nullptr, nullptr, nullptr);
    char data[] = "music";
    t.SetUserData(data);
    EXPECT_EQ(t.GetUserData(), data);
    t.SetOnCallback(OnChecked);
    t.SetOffCallback(OnUnchecked);
    // White is the second text's colour until SetSecondColour changes it.
    EXPECT_EQ(t.secondColour, 0xFFFFFFu);
    EXPECT_EQ(t.OnLButtonDown(60, 55), 1);
    EXPECT_EQ(t.OnLButtonDown(60, 55), 1);
    EXPECT_EQ(t.OnLButtonDown(10, 10), 0);  // outside
    // Two presses inside give one call of each callback; the press outside adds nothing.
    EXPECT_EQ(log, (V{"on music checked", "off music"}));
    EXPECT_EQ(t.OnLButtonUp(60, 55), 0);
    t.Disable();
    EXPECT_EQ(t.OnLButtonDown(60, 55), 0);
    // A refused press changes neither the state nor the log, which still holds the two earlier
    // entries.
    EXPECT_EQ(t.checked, 0u);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(WidgetButtons, TextsAreCutToTheirFields) {
    const std::string longText(400, 'x');
    QToggleButton t;
    t.Create(longText.c_str(), 0, {0, 0}, {0, 0, 1, 1}, nullptr, nullptr, nullptr, nullptr);
    // 400 characters are cut to 127 in both texts of a toggle and to 255 in a label; the cut text
    // is still terminated.
    EXPECT_EQ(std::string(t.text), std::string(127, 'x'));
    t.SetSecondText({3, 4}, longText.c_str());
    EXPECT_EQ(std::string(t.secondText), std::string(127, 'x'));
    // A null text empties the field instead of leaving the old text in place.
    t.SetText(nullptr);
    EXPECT_EQ(std::string(t.text), "");
    QTextLabel l;
    l.Create({0, 0}, {0, 0, 1, 1}, longText.c_str(), 0);
    EXPECT_EQ(std::string(l.text), std::string(255, 'x'));
}

TEST_F(WidgetButtons, AToggleDrawsItsStateBitmapAndIconWhereTheyBelong) {
    // Unchecked, checked, unchecked-disabled, checked-disabled (16 x 16), and a 6 x 5 icon.
    const auto bmp = Bitmaps({{{16, 16}, {200, 0, 0}},
                              {{16, 16}, {0, 200, 0}},
                              {{16, 16}, {0, 0, 200}},
                              {{16, 16}, {200, 200, 0}},
                              {{6, 5}, {0, 200, 200}}});
    ASSERT_EQ(bmp.size(), 5u);
    QToggleButton t;
    t.Create("", 0, {40, 30}, {0, 0, 100, 16}, bmp[0], bmp[1], bmp[2], bmp[3]);
    t.SetIcon(bmp[4]);
    IDirectDrawSurface4* s = Surface565(200, 100, 0);
    struct Case {
        bool checked, disabled;
        DWORD colour;
    };
    // The bitmap follows from both flags: checked moves one on and disabled moves two on, in the
    // order given to Create. Checked and disabled together pick bmp[3], whose {200, 200, 0} is
    // 0xC8C800.
    for (const Case c : {Case{false, false, 0xC80000}, Case{true, false, 0x00C800}, Case{false, true, 0x0000C8},
                         Case{true, true, 0xC8C800}}) {
        // Set directly, because a disabled toggle would refuse the press that normally flips it.
        t.checked = c.checked;
        if (c.disabled)
            t.Disable();
        else
            t.Enable();
        SurfFill(s, nullptr, 0);
        t.Draw(s);
        EXPECT_EQ(Count(s, {40, 30, 56, 46}, c.colour), 256) << c.checked << c.disabled;
        // The icon: x = 40 - 6 - 2, y = 30 + 16 / 2 - 5 / 2 = 36.
        EXPECT_EQ(Count(s, {32, 36, 38, 41}, 0x00C8C8), 30);
        // The same 30 pixels over the whole surface mean that the icon is drawn once and nowhere
        // else, whatever the state.
        EXPECT_EQ(Count(s, {0, 0, 200, 100}, 0x00C8C8), 30);
    }
}

TEST_F(WidgetButtons, AToggleLabelShowsItsStateInItsColourOverAShadow) {
    QWidget root;
    root.Init({0, 0}, {0, 0, 300, 100});
    QToggleButton t;
    t.Create("MMMM", 0x3080F0, {20, 20}, {0, 0, 150, 16}, nullptr, nullptr, nullptr, nullptr);
    t.SetSecondText({80, 0}, "WW");
    t.SetSecondColour(0x40F040);
    root.AddChild(&t);
    IDirectDrawSurface4* s = Surface565(300, 100, 0);
    DrawTextOn(s, root);  // no font anywhere: no text at all
    EXPECT_EQ(Count(s, {0, 0, 300, 100}, 0), 300 * 100);
    // Only the root gets a font; the toggle has none of its own and draws with its parent's.
    ASSERT_EQ(root.SetFont(100, "Arial"), 1);
    // The first text starts at 20 + 17 = 37. The second lies 80 further right, at 117, so the same
    // inset applies to it.
    const RECT label{37, 22, 97, 40}, second{117, 22, 160, 40};
    struct Case {
        const char* what;
        bool disabled, hover;
        DWORD label, second;
    };
    // Text colours have red in the low byte, so RgbOf turns 0x3080F0 into 0xF08030 for the
    // comparison. White and the greys read the same both ways and need no turning.
    for (const Case c : {Case{"plain", false, false, RgbOf(0x3080F0), RgbOf(0x40F040)},
                         Case{"under the cursor", false, true, 0xFFFFFF, 0xFFFFFF},
                         Case{"disabled", true, true, 0x404040, 0x404040}}) {
        // The toggle is not enabled again, so the disabled case has to come last. The cursor is
        // over it there too, which shows that grey wins over the white of hovering.
        if (c.disabled) t.Disable();
        SetCursorPos(c.hover ? 30 : 250, 25);
        // The hover bit is brought up to date by Tick, so it has to run between moving the cursor
        // and drawing.
        t.Tick(1.0f);
        EXPECT_EQ((t.state & CONTROL_HOVER) != 0, c.hover) << c.what;
        SurfFill(s, nullptr, 0);
        DrawTextOn(s, root);
        // Only lower bounds are checked, because the exact number of pixels depends on the shapes
        // of the font's letters.
        EXPECT_GT(Count(s, label, c.label), 20) << c.what;
        EXPECT_GT(Count(s, label, 0x202020), 20) << c.what;
        EXPECT_GT(Count(s, second, c.second), 10) << c.what;
        // The label starts at x + 17 (its shadow at x + 18, y + 3).
        EXPECT_EQ(Count(s, {0, 0, 37, 100}, c.label), 0) << c.what;
    }
}

TEST_F(WidgetButtons, ATextLabelDrawsItsShadowAndItsTextAndNothingWithoutAFont) {
    QTextLabel l;
    l.Create({10, 10}, {0, 0, 100, 20}, "HHHH", 0x00FFFF);
    IDirectDrawSurface4* s = Surface565(200, 60, 0);
    DrawTextOn(s, l);
    EXPECT_EQ(Count(s, {0, 0, 200, 60}, 0), 200 * 60);
    // This label has no parent to take a font from, so it is given its own.
    ASSERT_EQ(l.SetFont(120, "Arial"), 1);
    DrawTextOn(s, l);
    // The colour 0x00FFFF has red in its low byte: red and green are full, which reads back as the
    // yellow 0xFFFF00.
    EXPECT_GT(Count(s, {10, 10, 80, 40}, 0xFFFF00), 30);
    EXPECT_GT(Count(s, {10, 10, 80, 40}, 0x202020), 10);
    // The shadow lies one pixel right and down: none of it left of or above the text.
    EXPECT_EQ(Count(s, {0, 0, 11, 60}, 0x202020), 0);
    EXPECT_EQ(Count(s, {0, 0, 200, 11}, 0x202020), 0);
}
