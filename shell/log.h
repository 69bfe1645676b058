// The log file and the error box: every part of the game reports its progress to "MRXLOG.TXT"
// and shows failures to the player in a message box.
#pragma once

// Empties the log (or creates it).
void LogReset();
// Appends one dated, timed line: "MM/DD/YY HH:MM:SS > text". The file is opened and closed for
// every line; a log that cannot be opened drops the line silently.
void Log(const char* text);
// Shows a failure text in a message box over the game's window and returns when it is closed.
void ErrorBox(const char* text);

// The text of the last line logged ("" before the first).
const char* LastLogLine();
// Why the program ends with a failure status: kept by the step that fails, printed by
// ExitProgram on standard error, so that a run without a window says why it stopped.
void SetExitReason(const char* text);
// Ends the program with the status; a failure status first prints "murrox: " and the reason
// kept (else the last line logged) as one line on standard error.
[[noreturn]] void ExitProgram(int status);
