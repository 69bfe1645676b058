// The key and character commands on an initialised game: the gates, the panels' order, the key
// table, and the console, editor and group characters. The calls are those the panels' hooks
// and the other least forms record.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/console.h"
#include "levels/batch_man.h"
#include "levels/batch_map_man.h"
#include "levels/player_ai.h"
#include "objects/proc_man.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/key_commands.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "tests/shell/game_world.h"
#include "ui/command_panel.h"
#include "ui/event_man.h"
#include "ui/menu/menu_man.h"
#include "ui/minimap.h"
#include "ui/proj_panel.h"
#include "units/game_info.h"
#include "units/player.h"

namespace {

using Lines = std::vector<std::string>;

// Gives upper-case digits without leading zeros, the form the trace lines use, so that the two
// compare as text: scan 205 becomes "0xCD". The longest result, ten characters and the terminator,
// fits the buffer.
std::string Hex(DWORD v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

// The panels' hooks as they see a key, in their order.
Lines PanelCalls(DWORD scan, int upTo = 5) {
    // The order of the names is the order of the handling, and upTo is how many hooks see the key:
    // with 2 the lines end at the command centre, which then took it. The closing 0 is the second
    // argument that Key passes on.
    const char* const names[5] = {"QMenuMan", "QBatchMapMan", "QUIMan", "QProjMan", "QMiniMapMan"};
    Lines lines;
    for (int i = 0; i < upTo; ++i)
        lines.push_back(std::string(names[i]) + "::OnKeyDown(" + Hex(scan) + ", 0)");
    return lines;
}

// The first list comes in by value, so the caller's own lines stay as they were and can be joined
// again.
Lines Join(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each test gets its own initialised game, as w is a member: GameInit runs before SetUp, and
// GameQuit after TearDown. The fixture's panel option is on, which gives F10 a picture to draw;
// the last test below builds a world without it.
struct KeyTest : ::testing::Test {
    GameWorld w{DisplayOptions{}, [] {
                    FixtureOptions o;
                    o.fillPanel = true;
                    return o;
                }()};

    void SetUp() override {
        // A fatal failure here makes the test framework skip the test's body, so no key reaches a
        // game that did not start.
        ASSERT_TRUE(w.ok);
        g_bInputEnabled = 1;
        g_bTitleMode = 0;
        menuMan.open = 0;
        // The system gives the same number for the same name, so the handler's message can be
        // recognised in the thread's queue by this value.
        g_qmToggleMenu = RegisterWindowMessageA("QM_TOGGLEMENU");
        // Start-up leaves its own calls in the trace; they are dropped here.
        host::ClearTrace();
    }
    // These are globals and outlive the test's world, so what a test opened, selected or switched
    // on would reach the next one. The selection is emptied before GameQuit runs.
    void TearDown() override {
        menuMan.keyDownResult = batchMapMan.hookResult = 0;
        batchMapMan.open = 0;
        g_nSelected = 0;
        uiMan.mode = 0;
        g_bEditPlace = g_bConsoleOpen = g_bTestMode = g_bPaused = g_bMouseLook = 0;
    }
    static Lines Calls() {
        Lines lines;
        // Console lines are left out, so typing never shows in the returned calls: the tests read
        // it from the console's last line instead. The trace is emptied once the lines are copied.
        for (const std::string& l : host::TraceLines())
            if (l.rfind("QConsole", 0) != 0) lines.push_back(l);
        host::ClearTrace();
        return lines;
    }
    // Clearing first leaves out what the test's own preparation traced, such as the creation of
    // units, so the result holds the calls of this one key.
    static Lines Key(DWORD scan) {
        host::ClearTrace();
        OnKeyDown(scan, 0);
        return Calls();
    }
    static Lines Char(char ch) {
        host::ClearTrace();
        // The cast keeps the code from being negative where char is signed; 'x' arrives, and is
        // traced, as 120.
        OnChar(static_cast<BYTE>(ch), 0);
        return Calls();
    }
    // Writes the array and the flags directly, past the game's own selection code. The order given
    // is the order in g_selection, which matters to Delete and to the group keys. There is no
    // bound check: the list must fit the array.
    static void Select(std::initializer_list<QGameObj*> objects) {
        g_nSelected = 0;
        for (QGameObj* o : objects) {
            o->oFlags |= OF_SELECTED;
            g_selection[g_nSelected++] = o;
        }
    }
    // Empties the thread's whole queue and counts the messages with this number, zero parameters
    // and no window, which is how a message posted to the thread itself looks. Those of other
    // kinds are removed too, so a second call finds nothing and a call with 0 serves to drain the
    // queue.
    static int ThreadMessages(UINT msg) {
        int n = 0;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            if (m.message == msg && m.wParam == 0 && m.lParam == 0 && m.hwnd == nullptr) n += 1;
        return n;
    }
};

}  // namespace

// An empty trace means that not even the panels' hooks were called. The values checked afterwards
// are those that F1, F10, F12 and Escape would have changed.
TEST_F(KeyTest, NothingHappensWhileTheInputIsDisabled) {
    g_bInputEnabled = 0;
    for (DWORD scan : {KEY_ESCAPE, KEY_F1, KEY_F10, KEY_F12, KEY_DELETE}) EXPECT_TRUE(Key(scan).empty()) << scan;
    for (char ch : {'a', '3', '!'}) EXPECT_TRUE(Char(ch).empty()) << ch;
    EXPECT_EQ(g_bShowObjectives, 0u);
    EXPECT_EQ(g_bPaused, 0u);
    EXPECT_EQ(g_bScreenShot, 0u);
    EXPECT_EQ(ThreadMessages(g_qmToggleMenu), 0);
}

TEST_F(KeyTest, WhileThePauseHoldsOnlyF10GetsThroughAndNoCharacterIsHandled) {
    g_bPaused = 1;
    for (DWORD scan : {KEY_ESCAPE, KEY_F1, KEY_F11, KEY_F12}) EXPECT_TRUE(Key(scan).empty()) << scan;
    EXPECT_TRUE(Char('a').empty());
    EXPECT_EQ(g_bShowObjectives, 0u);
    // F10 passes the panels as usual and then lifts the pause that was set by hand above.
    EXPECT_EQ(Key(KEY_F10), PanelCalls(KEY_F10));
    EXPECT_EQ(g_bPaused, 0u);
}

TEST_F(KeyTest, ThePanelsSeeTheKeyInTheirOrderAndTheFirstThatTakesItEndsTheHandling) {
    // The command panel takes the right arrow on a producing building's production page.
    constexpr DWORD kRightArrow = 205;
    // The building serves the command panel's case: that panel takes the arrow only with a
    // building like this selected, so its case sends another key than the others.
    QBuilding* mine = GameWorld::Building(fixture::kBuildingMine, 0, {10, 0, 10});
    ASSERT_NE(mine, nullptr);
    struct Case {
        const char* what;
        std::function<void()> take;
        DWORD scan;
        int calls;
    };
    // The number is how many hooks should see the key: a taker in third place gives three lines,
    // and with no taker all five are called and the key table follows.
    const Case cases[] = {
        {"the menu", [] { menuMan.open = 1, menuMan.keyDownResult = 1; }, KEY_F1, 1},
        {"the command centre", [] { batchMapMan.open = 1, batchMapMan.hookResult = 1; }, KEY_F1, 2},
        {"the command panel",
         [mine] {
             g_selection[0] = mine;
             g_nSelected = 1;
             uiMan.mode = 11;
         },
         kRightArrow, 3},
        {"nobody", [] {}, KEY_F1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.take();
        Lines calls;
        // A panel that takes the key may trace further calls of its own; the comparison is about
        // the hooks alone.
        for (const std::string& l : Key(c.scan))
            if (l.find("OnKeyDown(") != std::string::npos) calls.push_back(l);
        EXPECT_EQ(calls, PanelCalls(c.scan, c.calls));
        // F1 reaches the key table just in the case where nobody takes it, so the objectives flag
        // tells whether the handling went on after the panels.
        EXPECT_EQ(g_bShowObjectives, c.calls == 5 ? 1u : 0u);
        g_bShowObjectives = 0;
        // The cases share one game: a menu left open would take the next case's key at the first
        // hook.
        menuMan.open = 0;
        menuMan.keyDownResult = batchMapMan.hookResult = 0;
        batchMapMan.open = 0;
        g_nSelected = 0;
        uiMan.mode = 0;
    }
    mine->Release(0);
    // The menu answers nothing while it is closed, the command centre nothing for Space and F10.
    menuMan.keyDownResult = 1;
    // The menu is set to take the key but is closed, so its answer must not count and all five
    // hooks are called.
    EXPECT_EQ(Key(KEY_F12), PanelCalls(KEY_F12));
    batchMapMan.open = 1;
    batchMapMan.hookResult = 1;
    menuMan.keyDownResult = 0;
    // The command centre is open and set to take keys, yet the trace is as long as five hooks make
    // it and the pause comes on, so F10 went past it to the key table.
    EXPECT_EQ(Key(KEY_F10).size(), PanelCalls(KEY_F10).size());
    EXPECT_EQ(g_bPaused, 1u);
}

TEST_F(KeyTest, EscapePostsOneToggleMenuMessage) {
    // Drains what start-up may have left in the queue, so that the count below is of this key
    // press alone.
    ThreadMessages(0);
    EXPECT_EQ(Key(KEY_ESCAPE), PanelCalls(KEY_ESCAPE));
    EXPECT_EQ(ThreadMessages(g_qmToggleMenu), 1);
}

// Four presses, one condition changed at a time: outside test mode and with the console open there
// are the hooks' lines and nothing more. The third press asks whether the centre is open, resets
// the command panel and then opens it; the fourth asks the same and closes it.
TEST_F(KeyTest, SpaceOpensAndClosesTheCommandCentreInTestModeWithTheConsoleClosed) {
    const Lines space = PanelCalls(KEY_SPACE);
    const Lines isOpen = {"QBatchMapMan::IsOpen()"};
    EXPECT_EQ(Key(KEY_SPACE), space);  // not in test mode
    g_bTestMode = 1;
    g_bConsoleOpen = 1;
    EXPECT_EQ(Key(KEY_SPACE), space);
    g_bConsoleOpen = 0;
    EXPECT_EQ(Key(KEY_SPACE),
              Join(space, Join(isOpen, {"QUIMan::SetMode(0)", "QUIMan::Rebuild()", "QBatchMapMan::Open()"})));
    EXPECT_EQ(batchMapMan.open, 1u);
    EXPECT_EQ(Key(KEY_SPACE), Join(space, isOpen));
    EXPECT_EQ(batchMapMan.open, 0u);
}

TEST_F(KeyTest, TheFunctionKeysSwitchTheOverlaysAndTheScreenshot) {
    struct Case {
        DWORD scan;
        DWORD* flag;
    };
    // The flags need not start at the same value: the event list starts at 1 and goes to 0 and
    // back, while a flag at 0 goes to 1 and back. Two presses must restore whatever was there.
    const Case cases[] = {{KEY_F1, &g_bShowObjectives}, {KEY_F5, &eventMan.enabled}, {KEY_F6, &projMan.shown},
                          {KEY_F8, &miniMapMan.shown}, {KEY_F11, &g_procMan.bPaused}};
    for (const Case& c : cases) {
        const DWORD before = *c.flag;
        Key(c.scan);
        EXPECT_EQ(*c.flag, before ? 0u : 1u) << Hex(c.scan);
        Key(c.scan);
        EXPECT_EQ(*c.flag, before) << Hex(c.scan);
    }
    EXPECT_EQ(eventMan.enabled, 1u);  // enabled after its Init
    // F11 holds the object manager through SetPaused, traced after the panels' lines. This is
    // another flag than g_bPaused, which belongs to F10.
    EXPECT_EQ(Key(KEY_F11), Join(PanelCalls(KEY_F11), {"SetPaused(1)"}));
    EXPECT_EQ(Key(KEY_F11), Join(PanelCalls(KEY_F11), {"SetPaused(0)"}));
    // F12 sets its flag and does not toggle it: a second press leaves the request standing. No
    // frame runs here, so the test clears it by hand.
    Key(KEY_F12);
    EXPECT_EQ(g_bScreenShot, 1u);
    Key(KEY_F12);
    EXPECT_EQ(g_bScreenShot, 1u);
    g_bScreenShot = 0;
}

TEST_F(KeyTest, F3RecallsTheConsolesLastLineOnlyWhileItIsOpen) {
    std::snprintf(g_console.lastCommand, sizeof g_console.lastCommand, "REC PATH.TXT");
    Key(KEY_F3);
    EXPECT_STREQ(g_console.lines[9], "");
    g_bConsoleOpen = 1;
    Key(KEY_F3);
    EXPECT_STREQ(g_console.lines[9], "REC PATH.TXT");
    EXPECT_EQ(g_console.column, 12);
}

TEST_F(KeyTest, F10DrawsThePausePictureCentredAtEveryPressAndPausesAndResumes) {
    // Blacks out the whole front surface before each press, so that a picture seen afterwards was
    // drawn by that press and not left by the one before.
    const auto paint = [] {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = 0;
        g_pFrontSurf->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    };
    // The mask drops the top byte, which holds no colour, so black reads as 0.
    const auto pixel = [](int x, int y) { return ReadPixel(g_pFrontSurf->Pixels(), x, y) & 0xFFFFFF; };
    // The picture is 40 x 20 of (250, 250, 250), at ((640 - 40) / 2, (480 - 20) / 2).
    for (int press = 0; press < 2; ++press) {
        // The picture covers x 300 to 339 and y 230 to 249. The first two probes are its opposite
        // corners, and the other three lie one pixel outside its left, right and lower edges.
        paint();
        Key(KEY_F10);
        EXPECT_EQ(g_bPaused, press == 0 ? 1u : 0u);
        EXPECT_NE(pixel(300, 230), 0u) << press;
        EXPECT_NE(pixel(339, 249), 0u) << press;
        EXPECT_EQ(pixel(299, 230), 0u) << press;
        EXPECT_EQ(pixel(340, 249), 0u) << press;
        EXPECT_EQ(pixel(300, 250), 0u) << press;
    }
    std::vector<std::string> debug = w.h.DebugOutput();
    // Two presses were made but the line is there once, so just one of them writes it.
    EXPECT_EQ(std::count(debug.begin(), debug.end(), "PAUSED: No mem error detected."), 1);
}

TEST_F(KeyTest, DeleteRemovesTheSelectionInEditorPlacementModeOnly) {
    QBuilding* b = GameWorld::Building(fixture::kBuildingAnt, 0, {50, 0, 50});
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {60, 0, 50});
    ASSERT_TRUE(b && u);
    Select({b, u});
    // A value other than 0, so that the reset checked after the deletion can be seen.
    g_dragState = 2;
    Key(KEY_DELETE);
    EXPECT_EQ(g_nSelected, 2);
    EXPECT_TRUE(b->inUse && u->inUse);
    g_bEditPlace = 1;
    // The total is read before the building takes four slaves; after the deletion it must be the
    // same with none at work, which shows that the four came back alive.
    QPlayer& owner = g_players[0];
    const LONG total = owner.nSlavesTotal;
    ASSERT_EQ(b->TakeSlaves(4), 1);
    const Lines calls = Key(KEY_DELETE);
    // The first selected building's slaves go back to its owner before it leaves: none die.
    EXPECT_EQ(owner.nSlavesWorking, 0);
    EXPECT_EQ(owner.nSlavesTotal, total);
    const Lines expect = PanelCalls(KEY_DELETE);
    ASSERT_GE(calls.size(), expect.size());
    // The trace must begin with the five hooks and end with the command panel's reset. What the
    // removal of the objects traces in between is left open.
    EXPECT_EQ(Lines(calls.begin(), calls.begin() + static_cast<long>(expect.size())), expect);
    EXPECT_EQ(Lines(calls.end() - 2, calls.end()), (Lines{"QUIMan::SetMode(0)", "QUIMan::Rebuild()"}));
    EXPECT_FALSE(b->inUse);
    EXPECT_FALSE(u->inUse);
    EXPECT_EQ(g_nSelected, 0);
    EXPECT_EQ(g_dragState, 0);
    // A unit first: no slaves are given back, and the building's die with it.
    QUnit* v = GameWorld::Unit(fixture::kUnitBox, 0, {60, 0, 60});
    QBuilding* c = GameWorld::Building(fixture::kBuildingAnt, 0, {40, 0, 40});
    ASSERT_EQ(c->TakeSlaves(3), 1);
    // The order decides: with the unit in front the building's three slaves are lost, so the total
    // ends 3 lower, although none is counted as working any more.
    Select({v, c});
    Key(KEY_DELETE);
    EXPECT_FALSE(v->inUse || c->inUse);
    EXPECT_EQ(owner.nSlavesWorking, 0);
    EXPECT_EQ(owner.nSlavesTotal, total - 3);
}

TEST_F(KeyTest, TheMenuSeesACharacterFirstAndWhileItIsOpenNothingFollows) {
    // The console is open throughout, so a character that gets past both hooks would show in its
    // last line.
    g_bConsoleOpen = 1;
    menuMan.open = 1;
    // The menu was given no answer here: being open is enough to stop the character before the
    // command centre's hook and the console.
    EXPECT_EQ(Char('x'), (Lines{"QMenuMan::OnChar(120, 0)"}));
    EXPECT_STREQ(g_console.lines[9], "");
    menuMan.open = 0;
    EXPECT_EQ(Char('x'), (Lines{"QMenuMan::OnChar(120, 0)", "QBatchMapMan::OnChar(120, 0)"}));
    EXPECT_STREQ(g_console.lines[9], "x");
    // The command centre takes it next.
    batchMapMan.open = 1;
    batchMapMan.hookResult = 1;
    EXPECT_EQ(Char('y'), (Lines{"QMenuMan::OnChar(121, 0)", "QBatchMapMan::OnChar(121, 0)"}));
    EXPECT_STREQ(g_console.lines[9], "x");
}

TEST_F(KeyTest, TheOpenConsoleTakesTypingOutsideMouseLookAndTypedDigitsSelectNoGroup) {
    QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {50, 0, 50});
    ASSERT_NE(u, nullptr);
    // The unit is in group 3, so a '3' handled as a group key would select it; a count of 0 shows
    // that it was not.
    u->groupID = 3;
    g_bConsoleOpen = 1;
    Char('3');
    EXPECT_STREQ(g_console.lines[9], "3");
    EXPECT_EQ(g_nSelected, 0);
    // With mouse-look on and the console still open the digit does neither: the line stays "3" and
    // nothing is selected.
    g_bMouseLook = 1;
    Char('3');
    EXPECT_STREQ(g_console.lines[9], "3");
    EXPECT_EQ(g_nSelected, 0);
    g_bConsoleOpen = 0;
    Char('3');
    EXPECT_EQ(g_nSelected, 1);  // in mouse-look, with the console closed, a group key
}

TEST_F(KeyTest, InEditorPlacementModeTheDigitsOneToFiveGiveTheSelectionAway) {
    QUnit* a = GameWorld::Unit(fixture::kUnitBox, 0, {50, 0, 50});
    QUnit* b = GameWorld::Unit(fixture::kUnitBox, 0, {52, 0, 50});
    ASSERT_TRUE(a && b);
    a->groupID = b->groupID = 3;
    Select({a, b});
    g_bEditPlace = 1;
    // The digit less one is the new owner: '3' gives both units to player 2, and '5' below gives
    // them to player 4. The scan of the players runs once for each unit given away.
    const Lines calls = Char('3');
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "AI_ScanPlayersPresent()"), 2);
    EXPECT_EQ(a->iPlayer, 2);
    EXPECT_EQ(b->iPlayer, 2);
    EXPECT_EQ(g_aiPlayerActive[2], 1u);
    // Both units carry group number 3 but now belong to player 2, so a group selection for player
    // 0 would have left the count at 0.
    EXPECT_EQ(g_nSelected, 2);  // and no group is selected
    // '6' is outside the range and changes no owner. It leaves the selection alone too, as the '5'
    // that follows still acts on it.
    Char('6');
    EXPECT_EQ(a->iPlayer, 2);
    Char('5');
    EXPECT_EQ(a->iPlayer, 4);
    // With the console open the characters only type.
    g_bConsoleOpen = 1;
    Char('1');
    EXPECT_EQ(a->iPlayer, 4);
}

TEST_F(KeyTest, TheShiftedDigitsAssignTheGroupsOfAUnitSelection) {
    QUnit* a = GameWorld::Unit(fixture::kUnitBox, 0, {50, 0, 50});
    QUnit* b = GameWorld::Unit(fixture::kUnitBox, 0, {52, 0, 50});
    QUnit* old = GameWorld::Unit(fixture::kUnitBox, 0, {54, 0, 50});
    QBuilding* house = GameWorld::Building(fixture::kBuildingAnt, 0, {40, 0, 40});
    ASSERT_TRUE(a && b && old && house);
    // The characters of the shifted digit row in order, so the place in the string plus one is the
    // group: '!' is 1 and '(' is 9.
    const char keys[] = "!@#$%^&*(";
    for (int group = 1; group <= 9; ++group) {
        // A number no group lists is not the group's: it stays.
        old->groupID = static_cast<DWORD>(group);
        // The same two units go through all nine groups, so each pass both fills a group and takes
        // its units from the one before.
        Select({a, b});
        const Lines calls = Char(keys[group - 1]);
        const std::string assign = "QBatchMan::AssignUnits(0, " + std::to_string(group) + ", 2)";
        EXPECT_EQ(std::count(calls.begin(), calls.end(), assign), 1) << group;
        EXPECT_EQ(a->groupID, static_cast<DWORD>(group));
        EXPECT_EQ(b->groupID, static_cast<DWORD>(group));
        EXPECT_EQ(old->groupID, static_cast<DWORD>(group));
        const QBatchGroup& g = batchMan.groups[0][group];
        EXPECT_EQ(g.nUnits, 2) << group;
        EXPECT_EQ(g.units[0], a);
        EXPECT_EQ(g.units[1], b);
        // The group before lost both.
        if (group > 1) {
            EXPECT_EQ(batchMan.groups[0][group - 1].nUnits, 0) << group;
        }
    }
    // A building at the front makes this no unit selection. The unit's number is set to 0 first,
    // so that an assignment to group 1 would show.
    Select({house, a});
    a->groupID = 0;
    for (const std::string& l : Char('!')) EXPECT_EQ(l.find("AssignUnits"), std::string::npos);
    EXPECT_EQ(a->groupID, 0u);
}

TEST_F(KeyTest, AGroupTakesTheFirstTenUnitsOfALargerSelection) {
    std::vector<QGameObj*> twelve;
    for (int k = 0; k < 12; ++k) {
        QUnit* u = GameWorld::Unit(fixture::kUnitBox, 0, {50.0f + 2 * k, 0, 50});
        ASSERT_NE(u, nullptr);
        // The last two keep a number a level file gave them.
        u->groupID = k < 10 ? 0 : 7;
        twelve.push_back(u);
    }
    // Filled directly, as Select takes a written-out list and not a vector. The selection may hold
    // more units than a group: of the twelve, the first ten are listed and numbered 1, and the
    // last two keep their 7.
    g_nSelected = 12;
    std::copy(twelve.begin(), twelve.end(), g_selection);
    Char('!');
    const QBatchGroup& g = batchMan.groups[0][1];
    ASSERT_EQ(g.nUnits, 10);
    for (int k = 0; k < 12; ++k) {
        const QUnit* u = static_cast<const QUnit*>(twelve[static_cast<size_t>(k)]);
        if (k < 10) {
            EXPECT_EQ(g.units[k], u) << k;
        }
        EXPECT_EQ(u->groupID, k < 10 ? 1u : 7u) << k;
    }
}

TEST_F(KeyTest, ADigitSelectsTheLocalPlayersUnitsOfThatGroupInPoolOrder) {
    QUnit* first = GameWorld::Unit(fixture::kUnitBox, 0, {50, 0, 50});
    QUnit* other = GameWorld::Unit(fixture::kUnitBox, 1, {52, 0, 50});
    QUnit* second = GameWorld::Unit(fixture::kUnitBox, 0, {54, 0, 50});
    QUnit* elsewhere = GameWorld::Unit(fixture::kUnitBox, 0, {56, 0, 50});
    ASSERT_TRUE(first && other && second && elsewhere);
    // The second unit has the right number but another owner, so it tests the filter by player;
    // the two that remain must come in the order they were created.
    first->groupID = other->groupID = second->groupID = 2;
    elsewhere->groupID = 4;
    Select({elsewhere});
    const Lines calls = Char('2');
    EXPECT_EQ(calls.back(), "QUIMan::Rebuild()");
    ASSERT_EQ(g_nSelected, 2);
    EXPECT_EQ(g_selection[0], first);
    EXPECT_EQ(g_selection[1], second);
    EXPECT_NE(first->oFlags & OF_SELECTED, 0u);
    EXPECT_EQ(elsewhere->oFlags & OF_SELECTED, 0u);
    // No unit has number 3: the digit still empties the selection, clears the flags of those that
    // were in it and rebuilds the panel.
    EXPECT_EQ(Char('3').back(), "QUIMan::Rebuild()");
    EXPECT_EQ(g_nSelected, 0);
    EXPECT_EQ(first->oFlags & OF_SELECTED, 0u);
}

// Stands outside the fixture because it needs a world built with the default options, so it
// enables the input itself and disables it again at the end.
TEST(KeyCommands, WithoutAPausePictureF10DrawsNothingButPausesAndResumes) {
    GameWorld w;  // the game information names no panel resources
    ASSERT_TRUE(w.ok);
    ASSERT_EQ(g_pGameInfo->panelRes[3], nullptr);
    g_bInputEnabled = 1;
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    g_pFrontSurf->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    OnKeyDown(KEY_F10, 0);
    EXPECT_EQ(g_bPaused, 1u);
    OnKeyDown(KEY_F10, 0);
    EXPECT_EQ(g_bPaused, 0u);
    const host::PixelView v = g_pFrontSurf->Pixels();
    // Every seventh pixel both ways is enough to meet a picture of the size used above: at (300,
    // 230) it would cover samples at x 301 to 336 and y 231 to 245.
    for (int y = 0; y < 480; y += 7)
        for (int x = 0; x < 640; x += 7) ASSERT_EQ(ReadPixel(v, x, y) & 0xFFFFFF, 0u) << x << " " << y;
    g_bInputEnabled = 0;
}
