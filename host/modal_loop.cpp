/*
 * Runs dialogs over the thread's message queue, one turn at a time: a turn handles one message or,
 * with the queue empty, draws a frame and lets the driver pass some time. RunDialog turns until
 * the dialog has closed, while RunFor also stops at a deadline. The quit, a spent script and a
 * handler that leaves its dialog open close it through EndAs.
 */
#include "host/modal_loop.h"

#include <cstdio>

#include "host/clock.h"
#include "host/dialogview.h"
#include "host/driver.h"
#include "host/null/null_driver.h"

namespace host {

namespace {

dialogs::Handler& Hook() {
    static auto& hook = *new dialogs::Handler;  // never destroyed
    return hook;
}

bool IsInput(UINT message) {
    return (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL) || (message >= WM_KEYDOWN && message <= WM_CHAR) ||
           message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// One turn of the loop. `scripted`: under the null host, the dialog ends when its script has
// nothing left.
void Turn(CDialog& d, bool scripted) {
    MSG m;
    if (modal::TakeMessage(&m)) {
        if (m.message == WM_QUIT) {
            modal::EndAs(d, d.QuitAnswer());
            // Taking WM_QUIT removed it from the queue, so it is posted again with its exit code
            // for the loop outside the dialog.
            PostQuitMessage(static_cast<int>(m.wParam));
        } else if (IsInput(m.message)) {
            if (m.message == WM_KEYDOWN) TranslateMessage(&m);
            if (dialogview::Feed(d, m)) dialogview::Frame(d);
        } else {
            DispatchMessageA(&m);
        }
        return;
    }
    dialogview::Frame(d);
    null::NullDriver* nd = null::Current();
    // An event timed for later still counts as pending, so the dialog stays open while the modal
    // turns move the clock towards it.
    if (scripted && nd && !nd->ScriptPending()) {
        std::fprintf(stderr, "murrox: dialog \"%s\" has no input left; it ends as Cancel\n", d.Caption().c_str());
        modal::EndAs(d, IDCANCEL);
        return;
    }
    CurrentDriver().OnModalTurn();
}

}  // namespace

namespace dialogs {

void SetHandlerHook(Handler hook) {
    Hook() = std::move(hook);
}

}  // namespace dialogs

namespace modal {

void EndAs(CDialog& d, int id) {
    // When no button takes the press, the dialog still gets the command as if clicked, and
    // EndDialog follows only if it is open after that.
    if (!dialogs::Press(d, id) && d.IsOpen()) d.WindowProc(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), 0);
    if (d.IsOpen()) d.EndDialog(id);
}

void RunDialog(CDialog& d) {
    if (null::Current() && Hook() && Hook()(d)) {
        if (d.IsOpen()) {
            std::fprintf(stderr, "murrox: the handler of dialog \"%s\" left it open\n", d.Caption().c_str());
            EndAs(d, IDCANCEL);
        }
        return;
    }
    while (d.IsOpen())
        Turn(d, true);
}

void RunFor(CDialog& d, DWORD ms) {
    // Multiplying before dividing keeps the fraction of a second: 250 ms gives a quarter of the
    // frequency, not zero.
    const LONGLONG until = clock::Now() + static_cast<LONGLONG>(ms) * clock::Frequency() / 1000;
    while (d.IsOpen() && clock::Now() < until)
        Turn(d, false);
}

}  // namespace modal

}  // namespace host
