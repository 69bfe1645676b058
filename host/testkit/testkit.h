// The test harness: one Harness per test puts the host into a known state (the null driver, the
// fake clock at 01/02/03 04:05:06, a fresh temporary working folder holding the profile, the
// call trace on, no armed faults, a seeded generator) and catches the program's end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/dialogs.h"
#include "host/dialogview.h"
#include "host/null/null_driver.h"

namespace host::testkit {

// Thrown by the exit hook: the program ended with this status.
struct ExitSignal {
    int status;
};

class Harness {
public:
    Harness();
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    null::NullDriver& Null();
    // The temporary folder, which is also the working folder.
    const std::string& Dir() const { return dir_; }
    std::string Path(const std::string& relative) const { return dir_ + "/" + relative; }
    // Whole-file helpers on paths relative to the folder (bytes as they are on disk).
    std::string ReadFile(const std::string& relative) const;
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    bool FileExists(const std::string& relative) const;

    // Lays out an install folder "install" in the temporary folder: qlc/init.qlc holding
    // `catalogue`, kdf/, qsv/ with empty SCENARIO.LST and CAMPAIGN.LST, wav/; and writes its
    // path as "appPath" into the current profile. Returns the path.
    std::string Install(const std::string& catalogue = "KDF MRXDEMO\n");

    // The debug output since the harness began.
    std::vector<std::string> DebugOutput() const;

private:
    std::string dir_;
    std::string oldCwd_;
};

// Runs `body`; the status the program ended with, or -1 when the body returned.
template <typename F>
int ExitStatusOf(F&& body) {
    try {
        body();
    } catch (const ExitSignal& e) {
        return e.status;
    }
    return -1;
}

// The next secondary sound buffer made starts its write cursor at this byte offset (a fresh
// buffer's is at 0): a Lock from the write cursor then hands out two parts. The harness starts
// with no offset.
void StartNextWriteCursorAt(DWORD offset);

// The physical lines of a text (split at LF; a CR before the LF stays on the line).
std::vector<std::string> SplitLines(const std::string& text);

// ---------------------------------------------------------------------------------------------
// Dialogs under the null host: a handler registered for a template id or a caption drives the
// dialog as a person would, and must end it with OK or Cancel.

// A person at a running dialog. Reading a control that the dialog does not show fails the test.
class DialogDriver {
public:
    explicit DialogDriver(CDialog& d) : d_(d) {}
    CDialog& Dialog() { return d_; }
    std::string Caption() const { return d_.Caption(); }
    bool Open() const { return d_.IsOpen(); }

    const dialogs::Control& Control(int id) const;
    bool Has(int id) const { return d_.Find(id) != nullptr; }
    std::vector<std::string> Items(int id) const;
    std::vector<DWORD_PTR> ItemData(int id) const;
    std::vector<int> Checks(int id) const;  // the rows of a check list
    int Selection(int id) const { return Control(id).sel; }
    int Caret(int id) const { return Control(id).caret; }
    std::string Text(int id) const { return Control(id).text; }
    int Checked(int id) const { return Control(id).check; }
    int SliderPos(int id) const { return Control(id).pos; }
    std::pair<int, int> SliderRange(int id) const { return {Control(id).rangeMin, Control(id).rangeMax}; }
    bool Enabled(int id) const;
    int Focus() const { return d_.Focus(); }
    // Sheets: the tabs' captions and the active one.
    std::vector<std::string> Tabs() const;
    int ActiveTab() const;

    // Actions; each fails the test when the dialog has no such control or row.
    void Select(int id, int row);
    void DoubleClick(int id, int row);
    void CheckBox(int id, int state);
    void CheckRow(int id, int row, int state);
    void Type(int id, const std::string& text);
    void Slide(int id, int pos);
    void FocusOn(int id);
    void Key(int vk);
    void Tab(int index);
    void Press(int id);
    void OK() { Press(IDOK); }
    void Cancel() { Press(IDCANCEL); }
    // Lets the dialog's loop run (fake time).
    void Wait(DWORD ms) { dialogs::Wait(d_, ms); }

private:
    CDialog& d_;
};

using DialogHandler = std::function<void(DialogDriver&)>;
// Handlers are taken in the order given for their template id (or caption); the last one given
// stays for further openings.
void OnDialog(UINT templateId, DialogHandler handler);
void OnDialog(const std::string& caption, DialogHandler handler);
// Forgets every handler and the log (the harness starts so).
void ResetDialogHandlers();

struct DialogRecord {
    UINT templateId;
    std::string caption;
    int result;  // the dialog's result; -2 when no handler took it
};
// Every dialog opened under the harness, in order.
const std::vector<DialogRecord>& DialogLog();

// One frame of the open dialogs as the view presents them (layout checks).
dialogview::Picture RenderDialogs();

}  // namespace host::testkit
