// The dialog model on test-only templates: a dialog with a control of each kind, property sheets,
// and the modal loops, driven through the testkit's dialog handlers.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/api.h"
#include "host/testkit/testkit.h"

using host::testkit::DialogDriver;
using host::testkit::Harness;
using host::testkit::OnDialog;
using host::dialogs::ControlTemplate;
using host::dialogs::Kind;
using V = std::vector<std::string>;

namespace {

constexpr UINT kFixture = 900;
// Ids count up from 10, so kSorted is 14, kKeys 15, kChecks 16 and kFlag 20. The tests compare
// notifications with literal strings such as "14:1" and "16:40", so an id inserted in the middle
// breaks those expectations.
enum : int {
    kNumber = 10,
    kValue,
    kName,
    kStory,
    kSorted,
    kKeys,
    kChecks,
    kTypes,
    kRuntime,
    kSlider,
    kFlag,
    kBoxButton,
};

// Each control made here starts at x 7 and is 100 x 12 dialog units; only y differs. The mouse
// scripts further down click at pixel positions worked out from these numbers, so moving a row
// means recomputing them.
ControlTemplate C(int id, Kind kind, int y, DWORD styles = 0, std::vector<std::string> items = {}) {
    return {id, kind, "", 7, y, 100, 12, styles, std::move(items), 0};
}

// Must run before any DoModal on kFixture. The combo's items are given as b, A, c on purpose, so
// that a test can see the sorted style reorder them.
void RegisterFixture() {
    host::dialogs::DialogTemplate t;
    t.id = kFixture;
    t.caption = "Fixture";
    t.cx = 220;
    t.cy = 220;
    t.controls = {C(kNumber, Kind::Edit, 5),
                  C(kValue, Kind::Edit, 20),
                  C(kName, Kind::Edit, 35),
                  C(kStory, Kind::Edit, 50, host::dialogs::kMultiLine),
                  C(kSorted, Kind::ListBox, 65, host::dialogs::kSorted),
                  C(kKeys, Kind::ListBox, 80, host::dialogs::kWantKeys),
                  C(kChecks, Kind::CheckList, 95),
                  C(kTypes, Kind::Combo, 110, host::dialogs::kSorted, {"b", "A", "c"}),
                  C(kRuntime, Kind::Combo, 125, host::dialogs::kSorted),
                  C(kSlider, Kind::Slider, 140),
                  C(kFlag, Kind::CheckBox, 155),
                  {kBoxButton, Kind::Button, "&Box", 120, 5, 50, 14, 0, {}, 0},
                  {IDOK, Kind::Button, "OK", 120, 200, 50, 14, host::dialogs::kDefault, {}, 0},
                  {IDCANCEL, Kind::Button, "Cancel", 170, 200, 50, 14, 0, {}, 0}};
    host::dialogs::AddDialogResource(t);
}

// A dialog whose exchange binds each control, in this order, and records what it is told.
struct FixtureDlg : CDialog {
    FixtureDlg() : CDialog(kFixture) {}
    int number = 5;
    float value = 1.25f;
    std::string name = "short";
    std::string story = "one\r\ntwo";
    // Bound to the same combo as typeText; the order of the two calls in DoDataExchange decides
    // which one selects on load.
    int typeIndex = 1;
    std::string typeText = "c";
    int runtimeIndex = -1;
    std::string runtimeText = "x";
    int flag = 0;
    int written = 0;  // written after everything else
    V told;
    CListBox sorted, keys;
    CCheckListBox checks;
    CComboBox runtime;

    // Runs in both directions: loading puts the members into the controls, saving reads them back.
    // The control objects are bound first because the tests and OnInitDialog overrides use them
    // once the first load is done.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Control(pDX, kSorted, sorted);
        DDX_Control(pDX, kKeys, keys);
        DDX_Control(pDX, kChecks, checks);
        DDX_Control(pDX, kRuntime, runtime);
        DDX_Text(pDX, kNumber, number);
        // Follows the DDX_Text of the same field, so it checks the value just read, and a failure
        // puts the focus on that field.
        DDV_MinMaxInt(pDX, number, 0, 999999999);
        DDX_Text(pDX, kValue, value);
        DDX_Text(pDX, kName, name);
        DDV_MaxChars(pDX, name, 32);
        DDX_Text(pDX, kStory, story);
        // Index before text here: on load the text's selection comes last and wins. The runtime
        // combo below uses the opposite order, so there the index wins.
        DDX_CBIndex(pDX, kTypes, typeIndex);
        DDX_CBString(pDX, kTypes, typeText);
        DDX_CBString(pDX, kRuntime, runtimeText);
        DDX_CBIndex(pDX, kRuntime, runtimeIndex);
        DDX_Check(pDX, kFlag, flag);
        // Reached on a save only when each exchange and check above has passed; a failure leaves
        // the function earlier and written stays 0.
        if (pDX->m_bSaveAndValidate) written = 7;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // Logs "id:notification code" before anything handles the command, so "14:1" is a
        // selection change in the sorted list and "20:0" a click on the check box.
        told.push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
        if (LOWORD(wParam) == kBoxButton) {
            // Opens a nested modal loop inside the command handler; the call returns only when the
            // box has been answered.
            host::MessageBoxA(m_hWnd, "Hello there", "Box", MB_OKCANCEL);
            return TRUE;
        }
        return CDialog::OnCommand(wParam, lParam);
    }

    // The index is the caret row. Returning -2 says the key is fully handled, so the list does
    // nothing more with it; -1 would ask for the default action.
    int OnVKeyToItem(UINT key, CListBox*, UINT index) override {
        told.push_back("key " + std::to_string(key) + " at " + std::to_string(index));
        return -2;
    }
};

// GoogleTest builds a fresh fixture for each test, so dlg starts with its default values each
// time. The harness is the first member and is therefore there before the templates are registered
// and is destroyed after dlg.
struct DialogTest : ::testing::Test {
    Harness h;
    void SetUp() override { RegisterFixture(); }

    // Runs the fixture with a handler; the dialog object stays for the checks.
    FixtureDlg dlg;
    // Installs the handler first, because DoModal blocks until the dialog has ended. Handlers may
    // capture a test's locals by reference, since they run inside that call. Returns the id that
    // ended the dialog.
    int Run(std::function<void(DialogDriver&)> handler) {
        OnDialog(kFixture, std::move(handler));
        return dlg.DoModal();
    }

    std::vector<host::null::BoxRecord> Boxes() { return h.Null().Boxes(); }
};

}  // namespace

TEST_F(DialogTest, IntegersAreCheckedAndAFailedExchangeStopsThere) {
    struct Case {
        const char* typed;
        const char* message;
    };
    // 1000000000 fits an int but is one above the maximum, so it gets the range message.
    // 99999999999 does not fit 32 bits and gets the same message as text that is no integer, and
    // so does a sign parted from its digits.
    const Case cases[] = {{"1000000000", "Please enter an integer between 0 and 999999999."},
                          {"12x", "Please enter an integer."},
                          {"99999999999", "Please enter an integer."},
                          {"- 1", "Please enter an integer."},
                          {"", "Please enter an integer."}};
    int result = Run([&](DialogDriver& d) {
        for (const Case& c : cases) {
            d.Type(kNumber, c.typed);
            d.OK();
            EXPECT_TRUE(d.Open()) << c.typed;
            // Asserted rather than expected, because back() on an empty vector is undefined.
            ASSERT_FALSE(Boxes().empty());
            EXPECT_EQ(Boxes().back().text, c.message) << c.typed;
            EXPECT_EQ(Boxes().back().caption, "MURROX");
            EXPECT_EQ(Boxes().back().type, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_EQ(d.Focus(), kNumber);
        }
        // None of the failed saves got as far as the last line of the exchange.
        EXPECT_EQ(dlg.written, 0);
        // Spaces around the number are accepted, so this parses as -1 and is stopped by the range
        // check, not by the parser.
        d.Type(kNumber, "  -1 ");
        d.OK();
        EXPECT_TRUE(d.Open());  // below the minimum
        d.Type(kNumber, " +42 ");
        d.OK();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.number, 42);
    EXPECT_EQ(dlg.written, 7);
}

TEST_F(DialogTest, FloatsAreWrittenWithSixDigitsAndMustBeNumbers) {
    // Six significant digits, not six decimals: 3.14159265 is shown as 3.14159.
    dlg.value = 3.14159265f;
    Run([&](DialogDriver& d) {
        EXPECT_EQ(d.Text(kValue), "3.14159");
        EXPECT_EQ(d.Text(kNumber), "5");
        // An unfinished exponent, plain letters, a value too large for a float, and two forms that
        // the C library's strtod would take, nan and hexadecimal, are all refused.
        for (const char* bad : {"1.5e", "abc", "1e999", "nan", "0x10"}) {
            d.Type(kValue, bad);
            d.OK();
            EXPECT_TRUE(d.Open()) << bad;
            EXPECT_EQ(Boxes().back().text, "Please enter a number.") << bad;
        }
        d.Type(kValue, " -2.5e1 ");
        d.OK();
    });
    // Exact comparison is fine here, as -25 has an exact float representation.
    EXPECT_EQ(dlg.value, -25.0f);
}

TEST_F(DialogTest, TextLimitsStopTypingButNotTheProgram) {
    dlg.name = std::string(33, 'n');
    Run([&](DialogDriver& d) {
        // The limit comes from DDV_MaxChars, which sets it on the edit while loading.
        EXPECT_EQ(d.Control(kName).limit, 32);
        EXPECT_EQ(d.Text(kName).size(), 33u);  // set by the program: not cut
        // The limit only holds typing back, so the 33 characters loaded by the program are still
        // there, and it is the check on save that refuses them.
        d.OK();
        EXPECT_TRUE(d.Open());
        EXPECT_EQ(Boxes().back().text, "Please enter no more than 32 characters.");
        // Typing 40 characters keeps the first 32 and drops the rest, so the save that follows
        // passes.
        d.Type(kName, std::string(40, 'm'));
        EXPECT_EQ(d.Text(kName), std::string(32, 'm'));
        d.OK();
    });
    EXPECT_EQ(dlg.name, std::string(32, 'm'));
}

TEST_F(DialogTest, ATextBufferHoldsOneCharacterLessThanItsSize) {
    // A fixed-size text of the game's data, bound as a buffer of 8 bytes.
    struct BufferDlg : CDialog {
        BufferDlg() : CDialog(kFixture) {}
        // All 8 bytes are in use, so loading has to be bounded by the size passed to DDX_Text
        // instead of looking for a terminator.
        char text[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};  // no terminator inside
        void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, kName, text, sizeof text); }
    } buffer;
    // Run drives the fixture's own dlg, so a different dialog class registers its handler and
    // calls DoModal itself.
    OnDialog(kFixture, [](DialogDriver& d) {
        EXPECT_EQ(d.Text(kName), "abcdefgh");  // read no further than the buffer
        d.Type(kName, "0123456789");
        d.OK();
    });
    EXPECT_EQ(buffer.DoModal(), IDOK);
    // Ten characters were typed; 7 are stored and the eighth byte holds the terminator, which this
    // conversion to a string relies on.
    EXPECT_EQ(std::string(buffer.text), "0123456");
}

TEST_F(DialogTest, MultiLineTextKeepsCrLfAndEnterBreaksTheLine) {
    Run([&](DialogDriver& d) {
        EXPECT_EQ(d.Text(kStory), "one\r\ntwo");
        d.FocusOn(kStory);
        // In a multi-line edit Enter adds CR LF at the caret and does not reach the default
        // button, so the dialog stays open.
        d.Key(VK_RETURN);
        EXPECT_TRUE(d.Open());
        EXPECT_EQ(d.Text(kStory), "one\r\ntwo\r\n");
        d.Type(kStory, d.Text(kStory) + "three");
        // The focus has to leave the story edit first, or the next Enter would only add another
        // line.
        d.FocusOn(kFlag);
        d.Key(VK_RETURN);  // the default button
    });
    EXPECT_EQ(dlg.story, "one\r\ntwo\r\nthree");
}

TEST_F(DialogTest, SortedListsKeepEqualTextsInOrderWithTheirData) {
    Run([&](DialogDriver& d) {
        // The order ignores case and equal texts keep the order they were added in: b1, a2, B3, A4
        // become a2, A4, b1, B3. The data makes it visible which row went where.
        const std::pair<const char*, DWORD_PTR> rows[] = {{"b", 1}, {"a", 2}, {"B", 3}, {"A", 4}};
        for (auto [text, data] : rows)
            dlg.sorted.SetItemData(dlg.sorted.AddString(text), data);
        EXPECT_EQ(d.Items(kSorted), (V{"a", "A", "b", "B"}));
        EXPECT_EQ(d.ItemData(kSorted), (std::vector<DWORD_PTR>{2, 4, 1, 3}));
        EXPECT_EQ(dlg.sorted.SetCurSel(1), 1);
        // The four rows are 0 to 3, so 4 is out of range. The call reports an error and also drops
        // the selection that was there.
        EXPECT_EQ(dlg.sorted.SetCurSel(4), LB_ERR);
        EXPECT_EQ(dlg.sorted.GetCurSel(), -1);
        // DeleteString returns the number of rows left, here A, b, B.
        EXPECT_EQ(dlg.sorted.DeleteString(0), 3);
        std::string text;
        dlg.sorted.GetText(0, text);
        EXPECT_EQ(text, "A");
        EXPECT_EQ(dlg.sorted.GetItemData(9), static_cast<DWORD_PTR>(LB_ERR));
        // The selected and the caret row stay on their rows when a row before them goes.
        dlg.sorted.AddString("c");  // A b B c
        d.Select(kSorted, 2);       // "B"
        // Rows A b B c become b B c; "B" was row 2 and is now row 1, and both selection and caret
        // have followed it.
        EXPECT_EQ(dlg.sorted.DeleteString(0), 3);
        EXPECT_EQ(dlg.sorted.GetCurSel(), 1);
        EXPECT_EQ(dlg.sorted.GetCaretIndex(), 1);
        // Deleting the selected row leaves no selection; the caret stays on the row now there.
        EXPECT_EQ(dlg.sorted.DeleteString(1), 2);
        EXPECT_EQ(dlg.sorted.GetCurSel(), -1);
        EXPECT_EQ(dlg.sorted.GetCaretIndex(), 1);  // "c"
        // The caret was on the last row, which goes, so it falls back to the new last row: from 1
        // to 0.
        EXPECT_EQ(dlg.sorted.DeleteString(1), 1);
        EXPECT_EQ(dlg.sorted.GetCaretIndex(), 0);
        EXPECT_EQ(dlg.sorted.DeleteString(0), 0);
        // With no rows left, a delete returns LB_ERR and not a count.
        EXPECT_EQ(dlg.sorted.DeleteString(0), LB_ERR);
        d.Cancel();
    });
}

TEST_F(DialogTest, OnlyAPersonsChangesNotify) {
    Run([&](DialogDriver& d) {
        dlg.sorted.AddString("one");
        dlg.sorted.AddString("two");
        dlg.checks.AddString("x");
        // SetCurSel and SetCheck, called by the program, change the controls without any
        // OnCommand, so told is still empty afterwards.
        dlg.sorted.SetCurSel(1);
        dlg.checks.SetCheck(0, 1);
        EXPECT_TRUE(dlg.told.empty());
        // From here the driver acts as a person would. Each action adds one entry, except the
        // double click, which first selects row 1 ("14:1") and then reports itself ("14:2").
        d.Select(kSorted, 0);
        d.CheckRow(kChecks, 0, 0);
        d.CheckBox(kFlag, 1);
        d.DoubleClick(kSorted, 1);
        EXPECT_EQ(dlg.told, (V{"14:1", "16:40", "20:0", "14:1", "14:2"}));
        EXPECT_EQ(dlg.checks.GetCheck(0), 0);
        d.Cancel();
    });
    EXPECT_EQ(dlg.flag, 0);  // Cancel runs no exchange
}

TEST_F(DialogTest, KeysInAKeyboardListGoToTheDialogWithTheCaretRow) {
    Run([&](DialogDriver& d) {
        for (const char* t : {"a", "b", "c"})
            dlg.keys.AddString(t);
        d.Select(kKeys, 2);
        // Selecting a row is itself a notification, so the log is emptied to leave only the key's
        // entry.
        dlg.told.clear();
        d.Key(VK_DELETE);
        // 46 is VK_DELETE, and 2 is the caret row left by the selection above.
        EXPECT_EQ(dlg.told, (V{"key 46 at 2"}));
        // Up and Down move a plain list's selection, as a person's action.
        for (const char* t : {"a", "b"})
            dlg.sorted.AddString(t);
        d.Select(kSorted, 0);
        d.Key(VK_DOWN);
        EXPECT_EQ(d.Selection(kSorted), 1);
        // At the last row Down moves nothing, and nothing is told.
        dlg.told.clear();
        d.Key(VK_DOWN);
        EXPECT_EQ(d.Selection(kSorted), 1);
        EXPECT_TRUE(dlg.told.empty());
        d.Key(VK_UP);
        EXPECT_EQ(d.Selection(kSorted), 0);
        // Already at row 0, so this second Up tells nothing. The single "14:1" expected below
        // comes from the first Up, which moved from row 1 to row 0.
        d.Key(VK_UP);
        EXPECT_EQ(dlg.told, (V{"14:1"}));
        // An empty list has no row to move to.
        dlg.sorted.ResetContent();
        dlg.told.clear();
        // Called directly instead of through the driver to see the return value, which is false
        // when the key did nothing.
        EXPECT_FALSE(host::dialogs::PressKey(d.Dialog(), VK_DOWN));
        EXPECT_FALSE(host::dialogs::PressKey(d.Dialog(), VK_UP));
        EXPECT_EQ(d.Selection(kSorted), -1);
        EXPECT_TRUE(dlg.told.empty());
        // Escape ends the dialog as Cancel does; the result is read from the dialog object after
        // the loop.
        d.Key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.Result(), IDCANCEL);
}

TEST_F(DialogTest, CombosExchangeByIndexAndByText) {
    // On its own this index would select "A". The text "C" matches "c" without regard to case, at
    // row 2.
    dlg.typeIndex = 0;
    dlg.typeText = "C";  // the text wins: it comes after the index
    Run([&](DialogDriver& d) {
        EXPECT_EQ(d.Items(kTypes), (V{"A", "b", "c"}));
        EXPECT_EQ(d.Selection(kTypes), 2);
        // Filled at run time: sorted, with item data and texts.
        dlg.runtime.ResetContent();
        // AddString returns the row where the text was put, which is what SetItemData needs. "Zed"
        // is row 0 at first and moves to 1 when "alpha" is sorted in before it, taking its data 26
        // along.
        dlg.runtime.SetItemData(dlg.runtime.AddString("Zed"), 26);
        dlg.runtime.SetItemData(dlg.runtime.AddString("alpha"), 1);
        EXPECT_EQ(d.Items(kRuntime), (V{"alpha", "Zed"}));
        EXPECT_EQ(dlg.runtime.GetItemData(1), 26u);
        std::string text;
        // GetLBText returns the length of the text, 3 for "Zed".
        EXPECT_EQ(dlg.runtime.GetLBText(1, text), 3);
        EXPECT_EQ(text, "Zed");
        EXPECT_EQ(d.Selection(kRuntime), -1);
        d.Select(kTypes, 1);
        d.OK();
    });
    // One selected row is saved twice, as index 1 and as text "b", so both members agree after OK.
    EXPECT_EQ(dlg.typeIndex, 1);
    EXPECT_EQ(dlg.typeText, "b");
    EXPECT_EQ(dlg.runtimeText, "");  // no selection
    EXPECT_EQ(dlg.runtimeIndex, -1);
}

TEST_F(DialogTest, AComboTextSelectsTheFirstItemItBegins) {
    dlg.typeText = "";
    Run([&](DialogDriver& d) {
        EXPECT_EQ(d.Selection(kTypes), 0);
        d.Cancel();
    });
    FixtureDlg other;
    other.typeText = "B";
    // The index clears the selection first, then "B" selects "b" at row 1.
    other.typeIndex = -1;
    OnDialog(kFixture, [&other](DialogDriver& d) {
        EXPECT_EQ(d.Selection(kTypes), 1);
        // The runtime combo loads its text first ("x" selects "xa"), then its index: -1 clears.
        other.runtime.AddString("xa");
        other.runtime.AddString("y");
        other.runtimeText = "x";
        other.runtimeIndex = -1;
        // Loads the members into the open dialog again, running the whole exchange in its fixed
        // order.
        other.UpdateData(FALSE);
        EXPECT_EQ(d.Selection(kRuntime), -1);
        // The text is still "x", which would select row 0; the index is loaded after it and moves
        // the selection to row 1.
        other.runtimeIndex = 1;
        other.UpdateData(FALSE);
        EXPECT_EQ(d.Selection(kRuntime), 1);
        d.Cancel();
    });
    other.DoModal();
}

TEST_F(DialogTest, TheSliderKeepsItsPositionInsideItsRange) {
    Run([&](DialogDriver& d) {
        auto* slider = static_cast<CSliderCtrl*>(d.Dialog().GetDlgItem(kSlider));
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->GetRangeMin(), 0);
        EXPECT_EQ(slider->GetRangeMax(), 100);
        EXPECT_EQ(slider->GetPos(), 0);
        // The order of calls covers both ways of staying in range: SetPos clamps a new position (0
        // becomes 1 in the range 1 to 3), and SetRange moves a position that no longer fits (0
        // becomes 1 again further down).
        slider->SetPos(2);
        slider->SetRange(1, 3);
        EXPECT_EQ(slider->GetPos(), 2);
        slider->SetPos(0);
        EXPECT_EQ(slider->GetPos(), 1);
        slider->SetRange(0, 100);
        slider->SetPos(0);
        slider->SetRange(1, 3);
        EXPECT_EQ(slider->GetPos(), 1);
        d.FocusOn(kSlider);
        // End and Home go to the ends of the current range, 3 and 1, not to the default 0 and 100.
        d.Key(VK_END);
        EXPECT_EQ(d.SliderPos(kSlider), 3);
        d.Key(VK_HOME);
        EXPECT_EQ(d.SliderPos(kSlider), 1);
        d.Cancel();
    });
}

TEST_F(DialogTest, AHandlerThatOpensABoxRunsItsLoopOverTheDialog) {
    Run([&](DialogDriver& d) {
        // The answer has to be queued before the press, since Press runs the box's modal loop and
        // comes back only after it has closed.
        h.Null().QueueBoxAnswer(IDCANCEL);
        d.Press(kBoxButton);
        ASSERT_EQ(Boxes().size(), 1u);
        EXPECT_EQ(Boxes()[0].text, "Hello there");
        // The box was drawn over the dialog: both captions are in the picture.
        const auto& shown = h.Null().ShownFrame();
        EXPECT_NE(std::find(shown.begin(), shown.end(), 0xFF808080u), shown.end());  // the dialog beneath
        EXPECT_NE(std::find(shown.begin(), shown.end(), 0xFF000080u), shown.end());  // the box on top
        d.Cancel();
    });
}

TEST_F(DialogTest, TheQuitRequestEndsTheDialogAsCancelAndWaitsForTheLoopOutside) {
    host::PostMessageA(nullptr, WM_USER + 5, 0, 0);  // a thread message: it waits too
    int result = Run([&](DialogDriver& d) {
        // The dialog's loop ends on the quit request but must leave it in the queue, or the
        // program's outer loop would never learn that it should stop.
        host::PostQuitMessage(3);
        d.Wait(100);
        EXPECT_FALSE(d.Open());
    });
    EXPECT_EQ(result, IDCANCEL);
    MSG m;
    // The posted thread message comes out before WM_QUIT, whose wParam carries the exit code 3
    // given above.
    ASSERT_TRUE(host::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 5u);
    ASSERT_TRUE(host::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(DialogTest, WithoutAHandlerOrScriptTheDialogDrawsOnceAndCancels) {
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_GE(h.Null().PresentCount(), 1);
    // 220 dialog units are 330 pixels across at 1.5 each and 357.5, rounded to 358, down at 1.625
    // each; the caption adds 20 on top.
    EXPECT_EQ(h.Null().ShownFrame().size(), static_cast<size_t>(330 * (358 + 20)));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(host::testkit::DialogLog().size(), 2u);
    // The log keeps -2 for a run that nothing drove, though DoModal returned IDCANCEL to its
    // caller.
    EXPECT_EQ(host::testkit::DialogLog()[0].result, -2);
}

TEST_F(DialogTest, ADialogRunAgainBindsItsControlObjectsToTheNewControls) {
    // The same dialog object is run twice. A control object still bound to the first run's list
    // would leave the new list without the row and make the count wrong.
    for (int run = 0; run < 2; ++run) {
        OnDialog(kFixture, [&](DialogDriver& d) {
            dlg.sorted.AddString("again");
            EXPECT_EQ(d.Items(kSorted), V{"again"}) << run;
            EXPECT_EQ(dlg.sorted.GetCount(), 1) << run;
            d.Cancel();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST_F(DialogTest, AMissingTemplateRunsNothing) {
    CDialog none(12345);
    // -1 tells a missing template apart from a dialog that was shown and closed with an id.
    EXPECT_EQ(none.DoModal(), -1);
}

// ---------------------------------------------------------------------------------------------
// Property sheets

namespace {

// All pages write to one shared log, which they do not own, so the order of events across pages
// can be checked. Each page has an edit with id 10, and a test reaches the one on the active page
// through it.
struct Page : CPropertyPage {
    Page(UINT id, V* log) : CPropertyPage(id), log_(log) {}
    int value = 0;
    bool refuse = false;
    void DoDataExchange(CDataExchange* pDX) override {
        // Logged before a possible refusal, so a save that fails still leaves its "save" entry.
        log_->push_back((pDX->m_bSaveAndValidate ? "save " : "load ") + std::to_string(TemplateId()));
        if (pDX->m_bSaveAndValidate && refuse) {
            host::MessageBoxA(nullptr, "No.", "MURROX", MB_OK);
            // Ends the exchange here; value is not read from the edit and keeps what it had.
            pDX->Fail();
        }
        DDX_Text(pDX, 10, value);
    }
    void OnOK() override { log_->push_back("ok " + std::to_string(TemplateId())); }
    V* log_;
};

// Ids run from 910 upwards, and each page is one unit wider than the one before, so the last is
// the largest: three pages give 150, 151 and 152.
void RegisterPages(int count, int width = 150) {
    for (int i = 0; i < count; ++i) {
        host::dialogs::DialogTemplate t;
        t.id = 910 + static_cast<UINT>(i);
        t.caption = "Page number " + std::to_string(i + 1);
        t.cx = width + i;  // the largest page sets the size
        t.cy = 80;
        t.controls = {{10, Kind::Edit, "", 7, 7, 60, 12, 0, {}, 0}};
        host::dialogs::AddDialogResource(t);
    }
}

// The member order matters: the sheet holds plain pointers to the pages and the pages point to the
// log, and members are destroyed in reverse, so each user goes before what it uses.
struct SheetTest : ::testing::Test {
    Harness h;
    V log;
    std::vector<std::unique_ptr<Page>> pages;
    CPropertySheet sheet{"Sheet"};

    void Make(int count) {
        RegisterPages(count);
        for (int i = 0; i < count; ++i) {
            pages.push_back(std::make_unique<Page>(910 + static_cast<UINT>(i), &log));
            sheet.AddPage(pages.back().get());
        }
    }

    int Run(std::function<void(DialogDriver&)> handler) {
        // The handler is matched by caption, so this text must equal the one given to the sheet
        // above.
        OnDialog("Sheet", std::move(handler));
        return sheet.DoModal();
    }
};

}  // namespace

TEST_F(SheetTest, OkAtOnceLoadsAndSavesOnlyTheFirstPage) {
    Make(3);
    EXPECT_EQ(Run([](DialogDriver& d) {
                  EXPECT_EQ(d.Tabs(), (V{"Page number 1", "Page number 2", "Page number 3"}));
                  d.OK();
              }),
              IDOK);
    // Pages 911 and 912 were never shown, so they are neither loaded nor saved and get no OnOK,
    // even though the sheet ended with OK.
    EXPECT_EQ(log, (V{"load 910", "save 910", "ok 910"}));
}

TEST_F(SheetTest, ATabSwitchSavesTheLeftPageBeforeTheNewOneLoads) {
    Make(3);
    Run([&](DialogDriver& d) {
        d.Type(10, "11");
        d.Tab(1);
        EXPECT_EQ(log, (V{"load 910", "save 910", "load 911"}));
        EXPECT_EQ(pages[0]->value, 11);
        // A page shown before is not loaded again.
        d.Tab(0);
        // Returning to page 910 saved 911 and this switch saves 910; neither adds a "load", since
        // both pages were loaded on their first showing.
        d.Tab(1);
        EXPECT_EQ(log, (V{"load 910", "save 910", "load 911", "save 911", "save 910"}));
        // Cancel undoes nothing that a page wrote when it was left.
        d.Cancel();
    });
    EXPECT_EQ(pages[0]->value, 11);
    EXPECT_EQ(std::count(log.begin(), log.end(), "load 912"), 0);
}

TEST_F(SheetTest, APageThatRefusesKeepsItsTab) {
    Make(3);
    pages[0]->refuse = true;
    Run([&](DialogDriver& d) {
        // The switch first saves the page being left. That save is refused, so tab 0 stays active
        // and page 911 is not loaded.
        dialogs::SwitchTab(d.Dialog(), 1);
        EXPECT_EQ(d.ActiveTab(), 0);
        ASSERT_EQ(h.Null().Boxes().size(), 1u);
        EXPECT_EQ(std::count(log.begin(), log.end(), "load 911"), 0);
        // OK saves the active page as well, so the same refusal keeps the sheet open.
        d.OK();
        EXPECT_TRUE(d.Open());
        pages[0]->refuse = false;
        d.OK();
    });
    EXPECT_EQ(sheet.Result(), IDOK);
}

TEST_F(SheetTest, AFieldThatFailsOnAPageTakesTheFocusOfTheSheet) {
    Make(2);
    Run([&](DialogDriver& d) {
        d.Type(10, "12x");
        // Moves the focus away from the edit, so finding it on 10 afterwards proves that the
        // failed exchange put it there.
        d.FocusOn(IDOK);
        EXPECT_FALSE(dialogs::SwitchTab(d.Dialog(), 1));
        EXPECT_EQ(d.ActiveTab(), 0);
        ASSERT_EQ(h.Null().Boxes().size(), 1u);
        EXPECT_EQ(h.Null().Boxes()[0].text, "Please enter an integer.");
        EXPECT_EQ(d.Focus(), 10);
        d.Cancel();
    });
}

TEST_F(SheetTest, ApplyIsEnabledOnlyAfterAPageIsModified) {
    Make(3);
    Run([&](DialogDriver& d) {
        EXPECT_FALSE(d.Enabled(ID_APPLY_NOW));
        // Pressing a disabled button returns false and does nothing.
        EXPECT_FALSE(dialogs::Press(d.Dialog(), ID_APPLY_NOW));
        pages[0]->SetModified(TRUE);
        EXPECT_TRUE(d.Enabled(ID_APPLY_NOW));
        // Apply saves the page and calls its OnOK as the OK button does, but leaves the sheet open
        // and disables itself until the next change.
        d.Press(ID_APPLY_NOW);
        EXPECT_FALSE(d.Enabled(ID_APPLY_NOW));
        EXPECT_TRUE(d.Open());
        d.Cancel();
    });
    EXPECT_EQ(log, (V{"load 910", "save 910", "ok 910"}));
}

TEST_F(SheetTest, TheLargestPageSetsThePageAreaAndTheButtonsLieBelowIt) {
    Make(3);
    Run([&](DialogDriver& d) {
        const RECT page = sheet.PageRect();
        EXPECT_EQ(page.right - page.left, host::dialogs::DuToPixelsX(152));
        EXPECT_EQ(page.bottom - page.top, host::dialogs::DuToPixelsY(80));
        EXPECT_GE(d.Control(IDOK).rect.top, page.bottom);
        // Page controls are placed relative to the page area, so the edit's 7 units are measured
        // from the area's left edge and not from the sheet's.
        EXPECT_EQ(d.Control(10).rect.left, page.left + host::dialogs::DuToPixelsX(7));
        d.Cancel();
    });
}

TEST_F(SheetTest, TwelveTabsWrapIntoRowsInsideTheSheet) {
    Make(12);
    Run([&](DialogDriver& d) {
        const auto& tabs = sheet.TabRects();
        ASSERT_EQ(tabs.size(), 12u);
        const RECT page = sheet.PageRect();
        std::vector<LONG> rows;
        for (const RECT& t : tabs) {
            // The one pixel of slack lets a tab overlap the border of the page area; no tab may
            // reach below the area's top.
            EXPECT_LE(t.right, page.right + 1);
            EXPECT_GE(t.left, page.left - 1);
            EXPECT_LE(t.bottom, page.top);
            // Collects each distinct top edge once, so the size of rows is the number of tab rows.
            if (std::find(rows.begin(), rows.end(), t.top) == rows.end()) rows.push_back(t.top);
        }
        EXPECT_GT(rows.size(), 1u);
        d.Cancel();
    });
}

TEST_F(DialogTest, InTheGamesModeTheDialogIsDrawnCentredOverTheScreenAndTheScreenComesBack) {
    IDirectDraw* dd = nullptr;
    IDirectDraw4* dd4 = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
    ASSERT_EQ(dd4->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(dd4->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface4* primary = nullptr;
    ASSERT_EQ(dd4->CreateSurface(&desc, &primary, nullptr), DD_OK);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0x07E0;  // green in 5-6-5
    ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    Run([&](DialogDriver& d) {
        // Rendered while the dialog is still open, as the handler runs inside its loop.
        host::dialogview::Picture p = host::testkit::RenderDialogs();
        EXPECT_EQ(p.width, 640);
        EXPECT_EQ(p.height, 480);
        // The dialog is 330 x 378 with its caption, so it starts at (155, 51).
        EXPECT_EQ(p.origin.x, (640 - 330) / 2);
        EXPECT_EQ(p.origin.y, (480 - 378) / 2);
        // The caption's blue 0x80 has only five bits in this mode: 128 becomes 16, which widens
        // back to 132, or 0x84.
        EXPECT_EQ(p.At(p.origin.x + 100, p.origin.y + 5), 0xFF000084u);  // the caption bar (in 5-6-5)
        // One pixel left of the dialog the screen still shows the program's green fill.
        EXPECT_EQ(p.At(p.origin.x - 1, p.origin.y), 0xFF00FF00u);
        d.Cancel();
    });
    const auto& shown = h.Null().ShownFrame();
    ASSERT_EQ(shown.size(), 640u * 480u);
    // After the dialog closes, no pixel of it may remain: the whole screen is green again.
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](uint32_t c) { return c == 0xFF00FF00u; }));
    primary->Release();
    dd4->Release();
    dd->Release();
}

TEST_F(DialogTest, APersonTypesIntoAnEditWithTheKeyboardAndEnterPressesOk) {
    // The number edit (7, 5, 100 x 12 dialog units) covers client (11, 8) to (161, 28).
    ASSERT_TRUE(h.Null().LoadScript("10 move 60 38\n"
                                    "20 click L\n"
                                    "40 key 0x0E\n"    // Backspace: the "5" goes
                                    "60 key 0x05\n"    // 4
                                    "80 key 0x03\n"    // 2
                                    "100 key 0x1C\n"));  // Enter
    // Script positions include the 20 pixel caption, so the click at (60, 38) is client (60, 18),
    // inside the edit. The final Enter presses the default button, and the saved text is "42".
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.number, 42);
}

TEST_F(DialogTest, APersonClicksRowsChecksAndTheSlider) {
    struct Filled : FixtureDlg {
        BOOL OnInitDialog() override {
            // The base call comes first because its load binds sorted and checks to their
            // controls; adding rows before that would have no control to go to.
            CDialog::OnInitDialog();
            for (const char* t : {"one", "two", "three"}) {
                sorted.AddString(t);
                checks.AddString(t);
            }
            return TRUE;
        }
    } filled;
    // The sorted list (7, 65, 100 x 12) covers client (11, 106) to (161, 125): row 0 from 107.
    // The check list (7, 95) covers client (11, 154) to (161, 174); its squares are x 12 to 24.
    // The slider (7, 140) covers client (11, 228) to (161, 247); its channel runs from 23 to 149.
    ASSERT_TRUE(h.Null().LoadScript("10 move 80 132\n"
                                    "20 click L\n"
                                    "40 move 16 180\n"
                                    "50 click L\n"
                                    "60 move 149 258\n"
                                    "70 click L\n"));
    EXPECT_EQ(filled.DoModal(), IDCANCEL);  // the script runs out
    // The clicks land at client (80, 112), in row 0, and (16, 160), in the first check square.
    // "2:0" is the Cancel command sent when the script runs out; the slider's click adds no entry
    // here.
    EXPECT_EQ(filled.told, (V{"14:1", "16:40", "2:0"}));
    EXPECT_EQ(filled.sorted.GetCurSel(), 0);
    EXPECT_EQ(filled.checks.GetCheck(0), 1);
    ASSERT_NE(filled.Find(kSlider), nullptr);
    // x 149 is the right end of the channel, so the slider goes to its maximum of 100.
    EXPECT_EQ(filled.Find(kSlider)->pos, 100);
}

TEST_F(DialogTest, TheMouseOverADialogAsksItForTheCursorAndTheDefaultIsTheArrow) {
    // Starts with no cursor, so an arrow seen later can only have been set while the dialog ran.
    host::SetCursor(nullptr);
    ASSERT_TRUE(h.Null().LoadScript("10 move 900 900\n"));
    dlg.DoModal();
    EXPECT_EQ(host::GetCursor(), nullptr);  // outside the dialog
    ASSERT_TRUE(h.Null().LoadScript("10 move 50 50\n"));
    dlg.DoModal();
    EXPECT_EQ(host::GetCursor(), host::LoadCursorA(nullptr, IDC_ARROW));
}

namespace {

// Global because the window procedure is a plain function with no access to the fixture; the test
// clears it before use.
std::vector<UINT> g_mainSaw;

LRESULT MainProc(HWND, UINT msg, WPARAM, LPARAM) {
    g_mainSaw.push_back(msg);
    return 0;
}

}  // namespace

TEST_F(DialogTest, UnderADialogTheMainWindowGetsNoMouseKeysOrCharacters) {
    host::WNDCLASSA wc{0, MainProc, "MainRec"};
    host::RegisterClassA(&wc);
    HWND main = host::CreateWindowExA(0, "MainRec", "main", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                                      nullptr, nullptr);
    ASSERT_EQ(host::GetMainWindow(), main);
    // Drops the messages that creating the window sent, leaving only what arrives around the
    // dialog.
    g_mainSaw.clear();
    // A click on the dialog's first edit, a typed letter, and Escape.
    ASSERT_TRUE(h.Null().LoadScript("10 move 40 30\n"
                                    "20 click L\n"
                                    "40 key 0x1E\n"
                                    "60 key 1\n"));
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // The dialog had them: the letter went into the edit.
    ASSERT_NE(dlg.Find(kNumber), nullptr);
    // The edit takes any letter, as its text is checked only when it is saved, and Escape saves
    // nothing. Either case is accepted.
    EXPECT_NE(dlg.Find(kNumber)->text.find_first_of("aA"), std::string::npos) << dlg.Find(kNumber)->text;
    // Other messages may still reach the main window; only the mouse range and the range from
    // WM_KEYDOWN to WM_CHAR, which includes key releases, must be absent.
    for (UINT m : g_mainSaw) {
        EXPECT_FALSE(m >= WM_MOUSEMOVE && m <= WM_MOUSEWHEEL) << m;
        EXPECT_FALSE(m >= WM_KEYDOWN && m <= WM_CHAR) << m;
    }
    host::DestroyWindow(main);
}
