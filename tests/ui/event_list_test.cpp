// The event strip: its set-up, the list (at most ten, one per kind, newest first, none in title
// mode) with each kind's sound, the ageing and the blink, its drawing, and the Shift clicks that
// step through the events and jump to their places.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "objects/frame.h"
#include "platform/keyboard.h"
#include "platform/sound.h"
#include "platform/surface_util.h"
#include "shell/frame.h"
#include "tests/shell/game_world.h"
#include "ui/button_def.h"
#include "ui/event_man.h"
#include "ui/menu/menu_man.h"
#include "ui/widgets/bitmap.h"

namespace {

// Each test builds its own GameWorld with sound switched on, because the sounds are checked
// through the Play calls that turn up in the host trace. The event list, menu, key state and title
// flag are globals that outlive w, so SetUp and TearDown put them into known states around each
// test.
struct EventList : ::testing::Test {
    GameWorld w{[] {
        DisplayOptions o;
        o.sound = true;
        return o;
    }()};

    // Title mode has to be off, since Add refuses every event while it is on. Clearing the trace
    // last keeps lines left by the world's construction out of the first Sounds() call.
    void SetUp() override {
        ASSERT_TRUE(w.ok);
        g_bTitleMode = 0;
        g_frameTime = 0.0f;
        host::ClearTrace();
    }
    // Runs while w still exists. A test may stop early on a failed ASSERT with the list disabled
    // or a Shift key held, so the restoring is done here and not at the end of the test bodies.
    void TearDown() override {
        g_bTitleMode = 1;
        std::memset(g_keyState, 0, sizeof g_keyState);
        menuMan.open = 0;  // as a process starts; game initialisation opened it in title mode
        eventMan.count = 0;
        eventMan.enabled = 1;
    }

    // The age is left to QEvent's own default. A position left out is the zero vector, which the
    // jump test relies on as "no place". A text that is too long is cut by snprintf and still
    // ended.
    static QEvent Event(DWORD kind, const char* text = "", D3DVECTOR pos = {}) {
        QEvent e;
        std::snprintf(e.text, sizeof e.text, "%s", text);
        e.kind = kind;
        e.pos = pos;
        return e;
    }
    // Gives the names of the sounds played since the trace was last cleared, in order.
    // "EVSOUND_Play(SNDEvLowOnFood)" has 28 characters: 13 of prefix are skipped and 28 - 14 = 14
    // are kept, which drops the closing bracket.
    static std::vector<std::string> Sounds() {
        std::vector<std::string> out;
        for (const std::string& l : host::TraceLines())
            if (l.rfind("EVSOUND_Play(", 0) == 0) out.push_back(l.substr(13, l.size() - 14));
        // Empties the whole trace, so the next call reports only later sounds, and an empty result
        // after a refused event really means silence.
        host::ClearTrace();
        return out;
    }
    // Kinds in list order, so the newest event comes first.
    static std::vector<DWORD> Kinds() {
        std::vector<DWORD> k;
        for (int i = 0; i < eventMan.count; ++i)
            k.push_back(eventMan.events[i].kind);
        return k;
    }
    // Update takes its time step from g_frameTime, so n calls age the list by n * seconds. The
    // step stays set after the call.
    static void Frames(int n, float seconds) {
        g_frameTime = seconds;
        for (int i = 0; i < n; ++i)
            eventMan.Update();
    }
    // The mask drops the top byte, so that colours compare by their 24 RGB bits alone.
    static DWORD Screen(int x, int y) { return SurfGetPixelRGB(g_pBackSurf, x, y) & 0xFFFFFF; }
};

}  // namespace

TEST_F(EventList, InitEnablesAnEmptyListWithItsStripFontPenAndArrows) {
    EXPECT_EQ(eventMan.enabled, 1u);
    // The blink begins in its shown phase with no time used up, so a first event is visible at
    // once.
    EXPECT_EQ(eventMan.blinkOn, 1u);
    EXPECT_EQ(eventMan.blinkTime, 0.0f);
    EXPECT_EQ(eventMan.count, 0);
    EXPECT_EQ(eventMan.shown, 0);
    // The text is centred on the strip: (240 + 400) / 2 = 320.
    EXPECT_EQ(eventMan.textX, 320);
    EXPECT_EQ(eventMan.textY, 40);
    EXPECT_EQ(eventMan.stripLeft, 240);
    EXPECT_EQ(eventMan.stripTop, 40);
    EXPECT_EQ(eventMan.stripRight, 400);
    EXPECT_EQ(eventMan.stripBottom, 60);
    ASSERT_NE(eventMan.leftArrow, nullptr);
    ASSERT_NE(eventMan.rightArrow, nullptr);
    EXPECT_STREQ(eventMan.leftArrow->name, "ArrowLeft");
    EXPECT_STREQ(eventMan.rightArrow->name, "ArrowRight");
    ASSERT_TRUE(eventMan.font && eventMan.pen);
    EXPECT_NE(eventMan.font->GetSafeHandle(), nullptr);
    EXPECT_NE(eventMan.pen->GetSafeHandle(), nullptr);
}

TEST_F(EventList, ReleaseDeletesItsGdiObjectsAndAFailedPenOrFontFailsInit) {
    // Release sets the member to null, so the definition is kept in a pointer of its own to read
    // its use count afterwards.
    QButtonDef* left = eventMan.leftArrow;
    const DWORD uses = left->useCount;
    eventMan.Release();
    EXPECT_EQ(eventMan.font, nullptr);
    EXPECT_EQ(eventMan.pen, nullptr);
    EXPECT_EQ(eventMan.leftArrow, nullptr);
    EXPECT_EQ(left->useCount, uses - 1);
    ASSERT_EQ(eventMan.Init(), 1);
    EXPECT_EQ(left->useCount, uses);
    // Either creation failing must make Init return 0. The Release before each fault gives Init an
    // empty start, so that it has to create both objects again.
    for (const char* fault : {"CreatePen", "CreateFontIndirectA"}) {
        eventMan.Release();
        host::ArmFault(fault);
        EXPECT_EQ(eventMan.Init(), 0) << fault;
        host::DisarmFaults();
    }
    eventMan.Release();
    ASSERT_EQ(eventMan.Init(), 1);
    // The count being back at its first value shows that the failed Inits, each followed by a
    // Release, left no use of the arrow behind.
    EXPECT_EQ(left->useCount, uses);
}

TEST_F(EventList, AddPutsTheEventInFrontWithItsKindsSoundUnlessItIsRefused) {
    struct Sound {
        DWORD kind;
        const char* name;  // null: none
    };
    const Sound sounds[] = {{1, "SNDEvBuildingsUnderAttack"}, {3, "SNDEvLowOnFood"},   {4, "SNDEvLowOnMetal"},
                            {5, "SNDEvLowOnGold"},            {6, "SNDEvLowOnMajik"},  {7, "SNDEvLowOnLumber"},
                            {12, "SNDEvImOutOfAmmo"},         {13, "SNDEvLowOnAmmo"}, {2, nullptr}};
    // Every kind in the table is different, so none is refused as a duplicate, and nine events
    // stay below the limit of ten. Kind 2 checks that an event without a sound is still listed.
    for (const Sound& s : sounds) {
        eventMan.Add(Event(s.kind, "x"));
        EXPECT_EQ(Sounds(), s.name ? std::vector<std::string>{s.name} : std::vector<std::string>{}) << s.kind;
        EXPECT_EQ(eventMan.events[0].kind, s.kind);
        EXPECT_EQ(eventMan.events[0].age, 0.0f);
    }
    EXPECT_EQ(Kinds(), (std::vector<DWORD>{2, 13, 12, 7, 6, 5, 4, 3, 1}));
    // The same kind again is refused, sound and all.
    eventMan.Add(Event(1, "Buildings Under Attack"));
    EXPECT_EQ(eventMan.count, 9);
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
    // The tenth event still fits. The next one is turned away and does not push out the oldest, so
    // kind 20 stays in front.
    eventMan.Add(Event(20));
    EXPECT_EQ(eventMan.count, 10);
    eventMan.Add(Event(21));  // an eleventh
    EXPECT_EQ(eventMan.count, 10);
    EXPECT_EQ(eventMan.events[0].kind, 20u);
    // Not in title mode.
    eventMan.count = 0;
    // The count was just set to 0, so kind 1 is no duplicate and the list is not full: title mode
    // is the only reason left to refuse it.
    g_bTitleMode = 1;
    eventMan.Add(Event(1));
    EXPECT_EQ(eventMan.count, 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
    g_bTitleMode = 0;
    // At most 63 characters of the text, always ended; the position comes along.
    QEvent full = Event(3, "", {1, 2, 3});
    // Fills the array to its last byte and leaves no terminating zero, so the length of 63 depends
    // on a zero that Add supplies.
    std::memset(full.text, 'a', sizeof full.text);
    eventMan.Add(full);
    EXPECT_EQ(std::strlen(eventMan.events[0].text), 63u);
    EXPECT_EQ(eventMan.events[0].pos.z, 3.0f);
}

TEST_F(EventList, TheShownIndexStaysOnAddSoItShowsTheEventThatWasInFrontOfIt) {
    for (DWORD k : {1, 3, 4})
        eventMan.Add(Event(k, std::to_string(k).c_str()));
    // The list is 4, 3, 1, so index 2 shows "1". After kind 5 goes in front it is 5, 4, 3, 1, and
    // the same index shows "3", which stood at index 1 before.
    eventMan.shown = 2;
    const std::string before = eventMan.events[1].text;
    eventMan.Add(Event(5, "5"));
    EXPECT_EQ(eventMan.shown, 2);
    EXPECT_EQ(eventMan.events[2].text, before);
}

TEST_F(EventList, EventsAgeOutAfterThirtySecondsButNotWhileTheListIsDisabled) {
    eventMan.Add(Event(1, "old"));
    Frames(1, 10.0f);
    eventMan.Add(Event(3, "middle"));
    Frames(1, 10.0f);
    eventMan.Add(Event(4, "new"));
    eventMan.shown = 2;
    // Disabled: nothing ages.
    eventMan.enabled = 0;
    Frames(1, 100.0f);
    EXPECT_EQ(eventMan.count, 3);
    eventMan.enabled = 1;
    Frames(1, 10.0f);  // "old" is exactly 30.0 s old: it stays for this frame
    EXPECT_EQ(eventMan.count, 3);
    EXPECT_EQ(eventMan.events[2].age, 30.0f);
    // 1/64 is exact in binary, so the ages carry no rounding: "old" reaches 30.015625 s and
    // leaves, while at exactly 30.0 it stayed. The limit is strict.
    Frames(1, 1.0f / 64);
    ASSERT_EQ(eventMan.count, 2);
    EXPECT_STREQ(eventMan.events[0].text, "new");
    EXPECT_STREQ(eventMan.events[1].text, "middle");
    EXPECT_EQ(eventMan.shown, 1);  // clamped
    // "middle" comes to 40.015625 s and "new" to 30.015625 s, so one Update has to remove two
    // events and bring the shown index down to 0.
    Frames(1, 20.0f);
    EXPECT_EQ(eventMan.count, 0);
    EXPECT_EQ(eventMan.shown, 0);
    // An empty list does not blink on.
    const float blink = eventMan.blinkTime;
    Frames(1, 5.0f);
    EXPECT_EQ(eventMan.blinkTime, blink);
}

TEST_F(EventList, TheTextShowsForASecondAndHidesForAQuarter) {
    eventMan.Add(Event(1));
    // 64 steps of 1/64 s add up to exactly 1.0 and the text still shows; it takes the 65th to
    // switch. The time then restarts at 0 and the excess is not carried over, so at this rate the
    // text shows for 65 frames and hides for 17.
    Frames(64, 1.0f / 64);  // exactly 1.0 s: still shown
    EXPECT_EQ(eventMan.blinkOn, 1u);
    EXPECT_EQ(eventMan.blinkTime, 1.0f);
    Frames(1, 1.0f / 64);
    EXPECT_EQ(eventMan.blinkOn, 0u);
    EXPECT_EQ(eventMan.blinkTime, 0.0f);
    Frames(16, 1.0f / 64);  // 0.25 s: still hidden
    EXPECT_EQ(eventMan.blinkOn, 0u);
    Frames(1, 1.0f / 64);
    EXPECT_EQ(eventMan.blinkOn, 1u);
    EXPECT_EQ(eventMan.blinkTime, 0.0f);
}

TEST_F(EventList, RemoveTakesOneEventOutAndIgnoresAnIndexPastTheCount) {
    for (DWORD k : {1, 3, 4})
        eventMan.Add(Event(k));
    // With three events listed, 3 is the first index past the end. It and -1 must both leave the
    // list alone.
    eventMan.Remove(3);
    eventMan.Remove(-1);
    EXPECT_EQ(Kinds(), (std::vector<DWORD>{4, 3, 1}));
    // Takes out the middle event, so the one behind it has to move up to close the gap.
    eventMan.Remove(1);
    EXPECT_EQ(Kinds(), (std::vector<DWORD>{4, 1}));
}

TEST_F(EventList, TheArrowsAndTheBlinkingTextAreDrawnWhileEventsAreListed) {
    // Starts from black, so any pixel that is not 0 was drawn by the list. The text alignment is
    // set beforehand and read afterwards because DrawOverlay centres its text and must hand the DC
    // back as it got it.
    auto draw = [] {
        SurfFill(g_pBackSurf, nullptr, 0);
        eventMan.Draw();
        HDC dc = nullptr;
        if (FAILED(g_pBackSurf->GetDC(&dc))) return;
        SetTextAlign(dc, TA_LEFT | TA_TOP);
        eventMan.DrawOverlay(dc);
        EXPECT_EQ(GetTextAlign(dc), static_cast<UINT>(TA_LEFT | TA_TOP));
        g_pBackSurf->ReleaseDC(dc);
    };
    // Each arrow read 3 pixels in from the strip's outer edge: a long text may reach the arrows' inner sides.
    auto arrows = [] { return std::vector<DWORD>{Screen(243, 43), Screen(396, 43)}; };
    // Counts lit pixels between the arrows only: the strip's columns 240 to 399 less 16 at each
    // end.
    auto textPixels = [] {
        int n = 0;
        for (int y = 40; y < 60; ++y)
            for (int x = 256; x < 384; ++x)
                n += Screen(x, y) != 0;
        return n;
    };
    draw();
    EXPECT_EQ(arrows(), (std::vector<DWORD>{0, 0}));  // nothing listed
    EXPECT_EQ(textPixels(), 0);
    eventMan.Add(Event(1, "Buildings Under Attack"));
    draw();
    // The screen pixel (243, 43) lies 3 right and 3 down from the strip's corner (240, 40), hence
    // pixel (3, 3) of the left arrow's picture.
    const DWORD leftColour = SurfGetPixelRGB(eventMan.leftArrow->normal->surface, 3, 3) & 0xFFFFFF;
    const DWORD rightColour = SurfGetPixelRGB(eventMan.rightArrow->normal->surface, 3, 3) & 0xFFFFFF;
    EXPECT_EQ(arrows(), (std::vector<DWORD>{leftColour, rightColour}));
    EXPECT_EQ(Screen(240, 40), 0u);  // the arrows' keyed corners
    // The text: centred on 320 at the top 40, in light yellow over a black shadow, as the same
    // font draws it there.
    const int drawn = textPixels();
    EXPECT_GT(drawn, 40);
    std::vector<DWORD> got;
    for (int y = 40; y < 60; ++y)
        for (int x = 256; x < 384; ++x)
            got.push_back(Screen(x, y));
    SurfFill(g_pBackSurf, nullptr, 0);
    HDC dc = nullptr;
    ASSERT_EQ(g_pBackSurf->GetDC(&dc), DD_OK);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(80, "Arial Bold"));
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_CENTER | TA_TOP);
    // The shadow goes first, so that the coloured text covers it where the two overlap. COLORREF
    // holds blue in its high byte, so 0x64C8C8 is red 200, green 200, blue 100.
    SetTextColor(dc, 0);
    TextOutA(dc, 321, 41, "Buildings Under Attack", 22);
    SetTextColor(dc, 0x64C8C8);
    TextOutA(dc, 320, 40, "Buildings Under Attack", 22);
    g_pBackSurf->ReleaseDC(dc);
    std::vector<DWORD> want;
    for (int y = 40; y < 60; ++y)
        for (int x = 256; x < 384; ++x)
            want.push_back(Screen(x, y));
    EXPECT_EQ(got, want);
    // Hidden in the blink, disabled, or in title mode.
    eventMan.blinkOn = 0;
    draw();
    EXPECT_EQ(textPixels(), 0);
    // Only the text blinks; the arrows stay.
    EXPECT_EQ(arrows(), (std::vector<DWORD>{leftColour, rightColour}));
    eventMan.blinkOn = 1;
    // The two switches work in opposite senses: the list is off with enabled at 0 or with title
    // mode at 1. Each is put back before the next is tried.
    for (DWORD* off : {&eventMan.enabled, &g_bTitleMode}) {
        *off = off == &g_bTitleMode ? 1 : 0;
        draw();
        EXPECT_EQ(textPixels(), 0);
        EXPECT_EQ(arrows(), (std::vector<DWORD>{0, 0}));
        *off = off == &g_bTitleMode ? 0 : 1;
    }
}

TEST_F(EventList, WithShiftTheArrowsStepAndTheTextJumpsToTheShownEventsPlace) {
    ASSERT_NE(GameWorld::LoadTerrain(fixture::kTerrainLevel), nullptr);
    // Newest first, the list becomes "there", "nowhere", "here", at indices 0, 1 and 2.
    eventMan.Add(Event(1, "here", {100, 0, 200}));
    eventMan.Add(Event(3, "nowhere"));
    eventMan.Add(Event(4, "there", {300, 0, 50}));
    // Without Shift every click passes on.
    EXPECT_EQ(eventMan.OnLButtonDown(300, 45), 0);
    EXPECT_EQ(eventMan.OnLButtonDown(245, 45), 0);
    // 0x2A and 0x36 are the scan codes of the left and right Shift keys, and 0x80 is the bit of a
    // key held down.
    for (BYTE shift : {BYTE{0x2A}, BYTE{0x36}}) {
        std::memset(g_keyState, 0, sizeof g_keyState);
        g_keyState[shift] = 0x80;
        eventMan.shown = 0;
        struct Case {
            int x, y, taken, shown;
        };
        // The cases run in order and each starts from the index the last one left: 0, then 1, 2, 2
        // and back to 1. That final 1 selects "nowhere" for the jump below.
        const Case cases[] = {
            {300, 39, 0, 0},  {300, 56, 0, 0},  // above and below the 16 rows
            {239, 45, 0, 0},  {400, 45, 0, 0},  // beside the strip
            {240, 45, 1, 0},  // back, not below 0
            {384, 40, 1, 1},  {399, 55, 1, 2}, {390, 45, 1, 2},  // on, not past the last
            {255, 45, 1, 1},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(eventMan.OnLButtonDown(c.x, c.y), c.taken) << c.x << ", " << c.y;
            EXPECT_EQ(eventMan.shown, c.shown) << c.x << ", " << c.y;
        }
    }
    EXPECT_EQ(eventMan.OnRButtonDown(300, 45), 0);
    // The jump: the shown event "nowhere" has no place and is only removed.
    const D3DVECTOR camera = g_cam.vPosition;
    g_bViewChanged = 0;
    // 256 is the first column of the text, just right of the left arrow; 383, used further down,
    // is the last one before the right arrow.
    ASSERT_EQ(eventMan.OnLButtonDown(256, 45), 1);
    // With "nowhere" gone from index 1, "here" moves up into it, so the unchanged shown index now
    // points at "here".
    EXPECT_EQ(eventMan.count, 2);
    EXPECT_EQ(g_cam.vPosition.x, camera.x);
    EXPECT_EQ(g_bViewChanged, 0u);
    // Now "here" is shown: the camera goes 5 over its ground.
    ASSERT_STREQ(eventMan.events[eventMan.shown].text, "here");
    ASSERT_EQ(eventMan.OnLButtonDown(383, 45), 1);
    EXPECT_EQ(g_cam.vPosition.x, 100.0f);
    EXPECT_EQ(g_cam.vPosition.y, 5.0f);
    EXPECT_EQ(g_cam.vPosition.z, 200.0f);
    EXPECT_EQ(g_bViewChanged, 1u);
    ASSERT_EQ(eventMan.count, 1);
    EXPECT_STREQ(eventMan.events[0].text, "there");
    // Disabled, the strip takes nothing.
    eventMan.enabled = 0;
    // Shift is still held from the loop and an event is still listed, so only the disabled state
    // can make the click pass on.
    EXPECT_EQ(eventMan.OnLButtonDown(300, 45), 0);
}
