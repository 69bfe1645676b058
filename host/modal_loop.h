// The modal loops of dialogs and message boxes (the window module's, both hosts). Each runs over
// the thread queue: mouse, key and character input goes to the topmost dialog only; messages for
// windows are dispatched (so the main window still gets MM_MCINOTIFY); messages posted with no
// window wait for the game loop; WM_QUIT ends the dialog as Cancel and is posted again. A turn
// that finds no input draws a frame and makes an empty turn (the null host's fake clock moves by
// its frame step, not counted in its frame budget; the SDL host waits up to 1/60 s).
//
// Under the null host, a dialog that a test handler takes is driven by it; any other takes its
// input from the input script, and when no event is left there it draws one frame and ends as
// Cancel, saying so on standard error.
#pragma once

#include "host/dialogs.h"

namespace host::modal {

// Runs until the dialog has ended.
void RunDialog(CDialog& d);
// Runs turns while the dialog is open, for `ms` milliseconds of the host clock.
void RunFor(CDialog& d, DWORD ms);
// Ends a dialog as a press of the button `id` would, or with that result when it has none.
void EndAs(CDialog& d, int id);

}  // namespace host::modal
