// Scroll lists (their window of items, the wheel, the arrow keys, the buttons' notifications,
// removing and releasing items) and the command panel's slider.
#include <gtest/gtest.h>

#include "tests/ui/widget_world.h"
#include "ui/command_panel.h"
#include "ui/widgets/panel_slider.h"
#include "ui/widgets/scroll_list.h"
#include "ui/widgets/toggle_button.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "units/game_info.h"

namespace {

// Drives a scroll list and the panel slider through their handlers and checks positions, return
// values and drawn pixels. The list places item i at its top plus the pitch times (i - first), so
// scrolling changes first and every item's y together. Items come from the heap and belong to the
// list once AddItem accepts them; their destructor counts in g_destroyed, which shows who deleted
// what. The slider tests borrow the globals uiMan, g_pGameInfo and g_pBackSurf and must clear what
// they set there.
int g_destroyed = 0;

// An item that counts its destruction and draws a bar of its own colour.
struct Item : QWidget {
    explicit Item(QBitmap* bar) : bmp(bar) {}
    ~Item() override { ++g_destroyed; }
    void Draw(IDirectDrawSurface4* s) override {
        // The picture is shared between items, so the item never deletes it; it may also be null,
        // as for the item that is refused at the list's limit.
        if (bmp) bmp->BltFast(position.x, position.y, s, 0);
    }
    QBitmap* bmp;
};

// A list at (100, 50), box (0, 0, 200, 100), 10 rows of pitch 10, with its up and down buttons
// as children; items at x = 110.
struct Lists : ::testing::Test, WidgetWorld {
    QScrollList list;
    QButton up, down;
    std::vector<QBitmap*> bars;
    void SetUp() override {
        g_destroyed = 0;
        // Bars 8 x 4: item i has the colour (20 i, 100, 200); the buttons' plates.
        std::vector<std::pair<SIZE, Rgb>> pictures;
        for (int i = 0; i < 12; ++i)
            pictures.push_back({{8, 4}, {static_cast<uint8_t>(20 * i), 100, 200}});
        // Index 12, after the twelve bars, is the white plate that both buttons share.
        pictures.push_back({{6, 6}, {255, 255, 255}});
        bars = Bitmaps(pictures);
        ASSERT_EQ(bars.size(), 13u);
        list.Create({100, 50}, {0, 0, 200, 100}, &up, &down, 10, 10);
        // The ids 3 and 4 are what the buttons send to the list's Notify: 3 scrolls up, 4 scrolls
        // down.
        up.Create({290, 50}, {0, 0, 6, 6}, 3, bars[12], 1);
        down.Create({290, 144}, {0, 0, 6, 6}, 4, bars[12], 1);
        list.AddChild(&up);
        list.AddChild(&down);
    }
    void Fill(int n) {
        for (int i = 0; i < n; ++i) {
            // The modulo lets 128 items share twelve bars: item 12 takes bar 0 again.
            auto* item = new Item(bars[static_cast<size_t>(i % 12)]);
            // The y given here does not last: the list sets it from the item's index, while x
            // stays 110.
            item->Init({110, 0}, {0, 0, 80, 10});
            list.AddItem(item);
        }
    }
    std::vector<LONG> Ys() const {
        std::vector<LONG> ys;
        for (int i = 0; i < list.count; ++i)
            ys.push_back(list.items[i]->position.y);
        return ys;
    }
};

}  // namespace

TEST_F(Lists, TwelveItemsInTenRowsScrollDownTwiceAndUpToTheTopNeverBelow) {
    Fill(12);
    EXPECT_EQ(list.count, 12);
    // Item 0 is in the first row and still carries the flag, so WIDGET_HIDDEN does not mean that
    // an item is scrolled out of view.
    EXPECT_TRUE(list.items[0]->flags & WIDGET_HIDDEN);
    EXPECT_EQ(list.items[0]->parent, &list);
    for (int i = 0; i < 3; ++i)
        list.ScrollDown();
    // The largest first is 12 items - 10 rows = 2, so the third call changes nothing.
    EXPECT_EQ(list.first, 2);
    EXPECT_EQ(Ys().front(), 50 - 20);
    EXPECT_EQ(Ys()[5], 50 - 20 + 50);
    EXPECT_EQ(list.items[5]->position.x, 110);
    for (int i = 0; i < 3; ++i)
        list.ScrollUp();
    EXPECT_EQ(list.first, 0);
    EXPECT_EQ(Ys().front(), 50);
}

TEST_F(Lists, AListWithNoMoreItemsThanRowsNeverScrolls) {
    // 10 is the limit case: as many items as rows. With 11 the list can scroll by one.
    for (int n : {0, 4, 10}) {
        list.Release();
        Fill(n);
        list.ScrollDown();
        EXPECT_EQ(list.first, 0) << n;
    }
}

TEST_F(Lists, TheWheelTheArrowKeysAndTheButtonsScrollAndTheRestGoesToTheBase) {
    Fill(12);
    EXPECT_EQ(list.OnMouseWheel(150, 60, -1), 1);
    EXPECT_EQ(list.first, 1);
    EXPECT_EQ(list.OnMouseWheel(150, 60, 1), 1);
    EXPECT_EQ(list.first, 0);
    EXPECT_EQ(list.OnMouseWheel(50, 60, -1), 0);  // outside the list
    EXPECT_EQ(list.first, 0);
    // A key brings no coordinates, so the list goes by the cursor, which must be over it for the
    // arrows to work.
    SetCursorPos(150, 60);
    EXPECT_EQ(list.OnKeyDown(VK_DOWN, 0), 1);
    EXPECT_EQ(list.first, 1);
    EXPECT_EQ(list.OnKeyDown(VK_UP, 0), 1);
    EXPECT_EQ(list.first, 0);
    EXPECT_EQ(list.OnKeyDown(VK_SPACE, 0), 0);
    SetCursorPos(20, 20);
    EXPECT_EQ(list.OnKeyDown(VK_DOWN, 0), 0);
    EXPECT_EQ(list.first, 0);
    EXPECT_EQ(list.Notify(4), 1);
    EXPECT_EQ(list.first, 1);
    EXPECT_EQ(list.Notify(3), 1);
    EXPECT_EQ(list.first, 0);
    EXPECT_EQ(list.Notify(9), 0);  // to the base: the list has no parent
    // The down button held: the press sends 4 to the list.
    EXPECT_EQ(list.OnLButtonDown(292, 146), 1);
    EXPECT_EQ(list.first, 1);
}

TEST_F(Lists, OnlyTheVisibleRowsAreDrawnThenTheScrollButtons) {
    Fill(12);
    list.ScrollDown();
    IDirectDrawSurface4* s = Surface565(400, 200, 0);
    list.Draw(s);
    // Items 1 to 10 at y = 50 + 10 (i - 1); item 0 would be at y 40 and item 11 at y 150.
    for (int i = 0; i < 12; ++i) {
        const LONG y = 50 + 10 * (i - 1);
        const DWORD colour = static_cast<DWORD>(20 * i) << 16 | 100 << 8 | 200;
        // A visible bar counts 8 * 4 = 32 pixels. With first at 1, the ten rows run from y = 50
        // for item 1 to y = 140 for item 10.
        EXPECT_EQ(Count(s, {110, y, 118, y + 4}, colour), i >= 1 && i <= 10 ? 32 : 0) << i;
    }
    EXPECT_EQ(Count(s, {290, 50, 296, 56}, 0xFFFFFF), 36);
    EXPECT_EQ(Count(s, {290, 144, 296, 150}, 0xFFFFFF), 36);
}

TEST_F(Lists, RemovingTheLastItemUnderFirstMovesFirstBackAndAStrangerIsLeftAlone) {
    Fill(11);
    list.ScrollDown();
    EXPECT_EQ(list.first, 1);
    QWidget* last = list.items[10];
    list.RemoveItem(last);
    EXPECT_EQ(g_destroyed, 1);
    EXPECT_EQ(list.count, 10);
    EXPECT_EQ(list.items[10], nullptr);
    // Set by hand beyond what scrolling reaches with 10 items, so that first names the item about
    // to go; removing index 9 must pull it back to 8.
    list.first = 9;
    list.RemoveItem(list.items[9]);
    EXPECT_EQ(list.first, 8);
    EXPECT_EQ(Ys().front(), 50 - 80);
    // A widget that is not among the items stays whole and linked where it was.
    QWidget stranger;
    // The widget lives on the stack, so a list that deleted it on RemoveItem would corrupt memory.
    stranger.Init({0, 0}, {0, 0, 1, 1});
    list.AddChild(&stranger);
    list.RemoveItem(&stranger);
    list.RemoveItem(nullptr);
    EXPECT_EQ(list.count, 9);
    EXPECT_EQ(list.firstChild, &stranger);
    EXPECT_EQ(g_destroyed, 2);
    // AddChild put it at the head of the children. It is unlinked here because the list outlives
    // this local.
    list.firstChild = stranger.nextSibling;
}

TEST_F(Lists, AHundredAndTwentyNinthItemIsIgnoredAndReleaseDestroysEachItemOnce) {
    Fill(128);
    auto* extra = new Item(nullptr);
    extra->Init({0, 0}, {0, 0, 1, 1});
    list.AddItem(extra);
    EXPECT_EQ(list.count, 128);
    EXPECT_EQ(extra->parent, nullptr);
    // A refused item gets no parent and stays the caller's to delete. That adds to g_destroyed,
    // hence the reset before Release is counted.
    delete extra;
    g_destroyed = 0;
    list.Release();
    EXPECT_EQ(g_destroyed, 128);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.items[0], nullptr);
    // The scroll buttons stay; a walk of the list meets no destroyed item.
    IDirectDrawSurface4* s = Surface565(400, 200, 0);
    list.Draw(s);
    EXPECT_EQ(Count(s, {290, 50, 296, 56}, 0xFFFFFF), 36);
    int children = 0;
    for (QWidget* c = list.firstChild; c; c = c->nextSibling)
        ++children;
    // The two are the scroll buttons; all 128 items were unlinked as well as destroyed.
    EXPECT_EQ(children, 2);
}

TEST(PanelSlider, APressInsideDragsTheKnobUntilTheRelease) {
    QPanelSlider s;
    s.Init(&uiMan, {195, 400, 255, 408}, 0, 100, 10);
    EXPECT_EQ(s.dragging, 0u);
    // 60 is the track's width, 255 - 195.
    EXPECT_EQ(s.scale, 1.0f / 60);
    EXPECT_EQ(s.owner, &uiMan);
    struct Case {
        int x, y, pressed;
    };
    // The right and bottom edges belong to the slider. There is no release between the cases, so
    // the third also shows that a press outside ends a drag left over from the second.
    for (const Case c : {Case{195, 400, 1}, Case{255, 408, 1}, Case{194, 404, 0}, Case{200, 409, 0}}) {
        EXPECT_EQ(s.OnLButtonDown(c.x, c.y), c.pressed) << c.x << "," << c.y;
        EXPECT_EQ(s.dragging, static_cast<DWORD>(c.pressed));
    }
    EXPECT_EQ(s.OnMouseMove(220, 404), 0);  // not dragging
    s.OnLButtonDown(200, 404);
    EXPECT_EQ(s.OnMouseMove(230, 404), 1);
    // The offset is measured from the track's left edge, 230 - 195 = 35, not from the point of the
    // press. A move outside the track leaves it as it was.
    EXPECT_EQ(s.knobOffset, 35);
    EXPECT_EQ(s.OnMouseMove(260, 404), 0);
    EXPECT_EQ(s.knobOffset, 35);
    EXPECT_EQ(s.OnLButtonUp(230, 404), 0);
    EXPECT_EQ(s.dragging, 0u);
}

TEST(PanelSlider, TheTrackIsALineThroughTheMiddleInTheOwnersFramePen) {
    WidgetWorld w;
    QPanelSlider s;
    s.Init(&uiMan, {20, 10, 80, 20}, 0, 100, 0);
    IDirectDrawSurface4* surface = w.Surface565(100, 40, 0);
    auto draw = [&] {
        HDC dc = nullptr;
        ASSERT_EQ(surface->GetDC(&dc), DD_OK);
        s.DrawTrack(dc);
        // The device context must be released before Count can read the surface.
        surface->ReleaseDC(dc);
    };
    draw();  // the panel has no pen yet
    EXPECT_EQ(WidgetWorld::Count(surface, {0, 0, 100, 40}, 0), 100 * 40);
    uiMan.penFrame = new CPen;
    ASSERT_TRUE(uiMan.penFrame->CreatePen(PS_SOLID, 1, 0x4080C4));
    draw();
    // The line lies at y = (10 + 20) / 2 = 15. GDI leaves out a line's end point, so 60 pixels are
    // enough in a strip 61 wide.
    EXPECT_GE(WidgetWorld::Count(surface, {20, 15, 81, 16}, RgbOf(0x4080C4)), 60);
    EXPECT_EQ(WidgetWorld::Count(surface, {0, 0, 100, 15}, 0), 100 * 15);
    delete uiMan.penFrame;
    // uiMan outlives the test, and a stale pen would be used by the next track drawn.
    uiMan.penFrame = nullptr;
}

TEST(PanelSlider, TheKnobIsTheGameInformationsKnobPictureOnTheBackBuffer) {
    WidgetWorld w;
    const auto knob = w.Bitmaps({{{6, 4}, {255, 255, 0}}});
    ASSERT_EQ(knob.size(), 1u);
    QGameInfo info;
    info.panelRes[2] = knob[0];
    IDirectDrawSurface4* back = w.Surface565(100, 40, 0);
    QPanelSlider s;
    // The last argument is the knob's starting offset. The picture is centred on it, so half of 6
    // x 4 is taken off: x = 47, y = 13.
    s.Init(&uiMan, {20, 10, 80, 20}, 0, 100, 30);
    s.DrawKnob();  // no game information: nothing
    g_pGameInfo = &info;
    g_pBackSurf = back;
    s.DrawKnob();
    // Both globals point at objects of this test and must not outlive them.
    g_pGameInfo = nullptr;
    g_pBackSurf = nullptr;
    // At (20 + 30 - 3, 15 - 2).
    EXPECT_EQ(WidgetWorld::Count(back, {47, 13, 53, 17}, 0xFFFF00), 24);
    // The same 24 over the whole surface shows that the knob was drawn nowhere else.
    EXPECT_EQ(WidgetWorld::Count(back, {0, 0, 100, 40}, 0xFFFF00), 24);
}
