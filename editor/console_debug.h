// The console's debug and file commands.
//
// This form holds the camera-path recorder "REC" and the PERMUTE value; the dumps and the test
// view join it later here.
#pragma once

// The value the console's "PERMUTE" stores (cleared by the console's Init).
extern float g_permute;

// "REC" name: the first use opens the named file for writing ("wt") and starts a camera
// recording with an empty path table and its timer at 0 (a file that cannot be created starts
// none); the next use writes the recorded path, one line of twelve numbers a record, closes the
// file and ends the recording.
void ConsoleRec(const char* name);
