/*
 * Gives each test a known host and plays scripted handlers against the dialogs the program opens.
 * The Harness constructor enters a new temporary folder, resets the host's modules and installs
 * hooks for debug text and program exit; the destructor removes those hooks and the folder.
 * RunHandler, the dialog hook, looks a handler up by template id, then by caption, and hands it a
 * DialogDriver, whose actions go to the dialogs functions and report a refusal as a test failure.
 * Handler queues, dialog log and debug lines are shared by the process and last until the next
 * Harness clears them.
 */
#include "host/testkit/testkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "host/clock.h"
#include "host/crt.h"
#include "host/ddraw.h"
#include "host/dialogs.h"
#include "host/dialogview.h"
#include "host/dsound.h"
#include "host/machine.h"
#include "host/machine_display.h"
#include "host/mm.h"
#include "host/profile.h"
#include "host/window.h"

namespace host::testkit {

namespace {

// The vector is never freed, so text written while other statics are being destroyed still has a
// place to go.
std::vector<std::string>& DebugLines() {
    static auto& lines = *new std::vector<std::string>;  // never destroyed
    return lines;
}

void CaptureDebug(const char* text) {
    DebugLines().emplace_back(text);
}

// Ending the program becomes an exception that unwinds to the test, where ExitStatusOf turns it
// into a status. It can't cross a noexcept function: that would terminate the process.
[[noreturn]] void ThrowExit(int status) {
    throw ExitSignal{status};
}

// A handler and whether it has run (the last of a queue stays after it has).
struct Queued {
    DialogHandler handler;
    bool used = false;
};

// The two maps hold separate queues, so a dialog can have handlers waiting under its id and under
// its caption at once.
struct Handlers {
    std::map<UINT, std::vector<Queued>> byId;
    std::map<std::string, std::vector<Queued>> byCaption;
    std::vector<DialogRecord> log;
};

Handlers& TheHandlers() {
    static Handlers& h = *new Handlers;  // never destroyed
    return h;
}

// The next handler of a queue: the first, which stays when it is the last.
template <typename Map, typename Key>
DialogHandler Take(Map& map, const Key& key) {
    // With handlers A and B queued, the first opening takes A and erases it; the second takes B,
    // which stays and is marked used; a third gets B again.
    auto it = map.find(key);
    if (it == map.end() || it->second.empty()) return nullptr;
    // A copy, because the entry may be erased just below, and a running handler may itself
    // register new ones.
    DialogHandler h = it->second.front().handler;
    if (it->second.size() > 1)
        it->second.erase(it->second.begin());
    else
        it->second.front().used = true;
    return h;
}

// A new handler replaces a last one that has already run.
template <typename Map, typename Key>
void Queue(Map& map, const Key& key, DialogHandler handler) {
    auto& q = map[key];
    // Only a lone handler that has run is dropped. If A has run and stayed, adding B leaves just
    // B; if A is still waiting, the queue becomes A, B.
    if (q.size() == 1 && q.front().used) q.clear();
    q.push_back({std::move(handler), false});
}

// Runs within the opening of a dialog. False means that no handler was found, and the log entry
// then keeps its -2.
bool RunHandler(CDialog& d) {
    Handlers& all = TheHandlers();
    DialogHandler h = Take(all.byId, d.TemplateId());
    if (!h) h = Take(all.byCaption, d.Caption());
    // Logged before the handler runs, so a dialog opened from within the handler comes after its
    // parent in the log.
    all.log.push_back({d.TemplateId(), d.Caption(), -2});
    if (!h) return false;
    // An index and not a reference: a nested dialog appends to the log, which may move its
    // records.
    const size_t entry = all.log.size() - 1;
    DialogDriver driver(d);
    h(driver);
    // A handler has to close its dialog. One that doesn't fails the test, and the dialog is logged
    // as cancelled.
    if (d.IsOpen()) ADD_FAILURE() << "the handler of dialog \"" << d.Caption() << "\" left it open";
    TheHandlers().log[entry].result = d.IsOpen() ? IDCANCEL : d.Result();
    return true;
}


}  // namespace

// The order matters: the folder has to exist before the profile path is set in it, and the null
// driver has to be installed before Null() can reach it. A folder that can't be made or entered
// aborts the process, since the test would otherwise run in the caller's folder.
Harness::Harness() {
    char cwd[4096];
    if (::getcwd(cwd, sizeof cwd)) oldCwd_ = cwd;
    std::string tmpl = (std::filesystem::temp_directory_path() / "murrox-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer with its own
    // terminator.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) std::abort();
    dir_ = buf.data();
    if (::chdir(dir_.c_str()) != 0) std::abort();

    ResetWindowing();
    machine::ResetSound();
    machine::ResetDisplay();
    ddraw::ResetDisplay();
    dialogs::ResetResources();
    dialogview::Reset();
    ResetDialogHandlers();
    ::unsetenv("MURROX_SCREENSHOT");
    ::unsetenv("MURROX_CD");
    cd::Reset();
    wav::Reset();
    DisarmFaults();
    // Drops an offset that an earlier test set but no sound buffer used up.
    dsound::StartNextWriteCursorAt(0);
    ClearTrace();
    SetTracing(true);
    // Emptied before the sink is set, so DebugOutput starts with this harness's own lines.
    DebugLines().clear();
    SetDebugSink(CaptureDebug);
    SetExitHook(ThrowExit);
    SetDriver(null::CreateDriver());
    Null().SetQuietBoxes(true);
    clock::UseFake(true);
    clock::ResetFake();
    clock::SetFakeLocalTime(2003, 1, 2, 4, 5, 6);
    // The profile lies in the folder: where the application names it, or at this explicit path
    // until the application sets its registry key.
    ::unsetenv("MURROX_PROFILE");
    ::unsetenv("MURROX_INSTALL");
    ::setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    profile::SetPath(dir_ + "/profile.ini");
    host::srand(1);
}

// Takes down the hooks first, then leaves the folder before deleting it. The dialog log and debug
// lines stay readable until the next Harness.
Harness::~Harness() {
    SetExitHook(nullptr);
    SetDebugSink(nullptr);
    SetTracing(false);
    ClearTrace();
    DisarmFaults();
    if (!oldCwd_.empty() && ::chdir(oldCwd_.c_str()) != 0) {
    }
    // With an error code, remove_all reports a failed deletion there and doesn't throw a
    // filesystem error out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

// Needs the null driver to be the current one, as the constructor leaves it.
null::NullDriver& Harness::Null() {
    return *null::Current();
}

// A missing file reads as an empty string; FileExists tells the two apart.
std::string Harness::ReadFile(const std::string& relative) const {
    std::ifstream in(Path(relative), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Makes the missing parent folders and replaces what the file held before.
void Harness::WriteFile(const std::string& relative, const std::string& bytes) const {
    std::filesystem::path p(Path(relative));
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// True for a folder as well as for a file.
bool Harness::FileExists(const std::string& relative) const {
    struct stat st;
    return ::stat(Path(relative).c_str(), &st) == 0;
}

std::string Harness::Install(const std::string& catalogue) {
    WriteFile("install/qlc/init.qlc", catalogue);
    WriteFile("install/qsv/SCENARIO.LST", "");
    WriteFile("install/qsv/CAMPAIGN.LST", "");
    std::filesystem::create_directories(Path("install/kdf"));
    std::filesystem::create_directories(Path("install/wav"));
    profile::WriteString("General", "appPath", Path("install").c_str());
    return Path("install");
}

std::vector<std::string> Harness::DebugOutput() const {
    return DebugLines();
}

const dialogs::Control& DialogDriver::Control(int id) const {
    // Static, so that the returned reference stays valid. The failure doesn't stop the test: the
    // caller goes on with a control of default values.
    static const dialogs::Control none;
    const dialogs::Control* c = d_.Find(id);
    if (!c) ADD_FAILURE() << "dialog \"" << d_.Caption() << "\" shows no control " << id;
    return c ? *c : none;
}

std::vector<std::string> DialogDriver::Items(int id) const {
    std::vector<std::string> out;
    for (const auto& i : Control(id).items)
        out.push_back(i.text);
    return out;
}

std::vector<DWORD_PTR> DialogDriver::ItemData(int id) const {
    std::vector<DWORD_PTR> out;
    for (const auto& i : Control(id).items)
        out.push_back(i.data);
    return out;
}

std::vector<int> DialogDriver::Checks(int id) const {
    std::vector<int> out;
    for (const auto& i : Control(id).items)
        out.push_back(i.check);
    return out;
}

bool DialogDriver::Enabled(int id) const {
    // On a property sheet the state of the Apply button comes from the sheet itself, not from a
    // control found by id.
    if (auto* sheet = dynamic_cast<CPropertySheet*>(&d_); sheet && id == ID_APPLY_NOW) return sheet->ApplyEnabled();
    return Control(id).enabled;
}

std::vector<std::string> DialogDriver::Tabs() const {
    std::vector<std::string> out;
    // A dialog that isn't a property sheet gives an empty list here, and -1 from ActiveTab.
    if (auto* sheet = dynamic_cast<CPropertySheet*>(&d_))
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            out.push_back(sheet->GetPage(i)->Caption());
    return out;
}

int DialogDriver::ActiveTab() const {
    auto* sheet = dynamic_cast<CPropertySheet*>(&d_);
    return sheet ? sheet->GetActiveIndex() : -1;
}

namespace {
// Records a failure without throwing, so the handler carries on after a refused action.
void Expect(bool done, const char* what, int id, CDialog& d) {
    if (!done) ADD_FAILURE() << what << " " << id << " failed in dialog \"" << d.Caption() << "\"";
}
}  // namespace

void DialogDriver::Select(int id, int row) {
    Expect(dialogs::Select(d_, id, row), "selecting a row of", id, d_);
}
void DialogDriver::DoubleClick(int id, int row) {
    Expect(dialogs::DoubleClick(d_, id, row), "a double click on", id, d_);
}
void DialogDriver::CheckBox(int id, int state) {
    // Row -1 stands for the box itself; CheckRow passes a real row through the same call.
    Expect(dialogs::Check(d_, id, -1, state), "checking", id, d_);
}
void DialogDriver::CheckRow(int id, int row, int state) {
    Expect(dialogs::Check(d_, id, row, state), "checking a row of", id, d_);
}
void DialogDriver::Type(int id, const std::string& text) {
    Expect(dialogs::Type(d_, id, text), "typing into", id, d_);
}
void DialogDriver::Slide(int id, int pos) {
    Expect(dialogs::MoveSlider(d_, id, pos), "moving", id, d_);
}
void DialogDriver::FocusOn(int id) {
    Expect(dialogs::FocusOn(d_, id), "focusing", id, d_);
}
void DialogDriver::Key(int vk) {
    dialogs::PressKey(d_, vk);
}
void DialogDriver::Tab(int index) {
    // A refused switch still passes when the tab is already the active one or when the dialog has
    // closed.
    Expect(dialogs::SwitchTab(d_, index) || ActiveTab() == index || !d_.IsOpen(), "switching to tab", index, d_);
}
void DialogDriver::Press(int id) {
    Expect(dialogs::Press(d_, id), "pressing", id, d_);
}

void ResetDialogHandlers() {
    // Clears queues and log together; the hook is set again each time, so handlers work after any
    // reset.
    TheHandlers() = Handlers{};
    dialogs::SetHandlerHook(RunHandler);
}

void OnDialog(UINT templateId, DialogHandler handler) {
    Queue(TheHandlers().byId, templateId, std::move(handler));
}

void OnDialog(const std::string& caption, DialogHandler handler) {
    Queue(TheHandlers().byCaption, caption, std::move(handler));
}

const std::vector<DialogRecord>& DialogLog() {
    return TheHandlers().log;
}

dialogview::Picture RenderDialogs() {
    return dialogview::Render();
}

void StartNextWriteCursorAt(DWORD offset) {
    dsound::StartNextWriteCursorAt(offset);
}

std::vector<std::string> SplitLines(const std::string& text) {
    // "a\n\nb" gives "a", "" and "b". A final LF adds no empty line, so "a\n" gives just "a", and
    // an empty text gives no lines.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    return lines;
}

}  // namespace host::testkit
