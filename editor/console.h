// The in-game console: nine lines of history above one input line in the top left corner of the
// screen, with the entry point of the command interpreter.
//
// The interpreter of this form knows the empty line and "REC" only; the command language joins it
// later in these files.
#pragma once

#include "host/api.h"

// Sets the display's gamma ramp from a percentage (no effect without a gamma control).
void SetGamma(WORD percent);

// Set while the level editor's property sheet is open; the main window then lets the framework
// handle every message.
extern DWORD g_bEditorSheetOpen;

constexpr int kConsoleLines = 10;
constexpr int kConsoleLineSize = 50;  // 49 characters and the terminator

class QConsole {
public:
    // Column 0, the input line 9, no last command, the 7-point "Arial" font and ten empty lines;
    // 1, or 0 (after Release) when the font cannot be made or `initResult` is 0.
    int Init();
    // Deletes the font.
    void Release();
    // The prompt and the ten lines at y 42 + 12 x i, each over a black shadow one pixel down and
    // right; the input line in white with a cursor, the history in light grey.
    void Draw(HDC dc);
    // Typing: Enter runs the input line ("INVALID COMMAND" goes into the history when it is
    // refused), Backspace takes the last character back, Escape does nothing; any other
    // character is appended while the line has room.
    void OnChar(BYTE ch);
    // The last entered line back into the input line, the cursor behind it.
    void RecallLast();
    // Every line moves up one; the input line is empty again.
    void Scroll();
    // Runs a command line (null: the input line): 1 when it was handled or is empty, 0 when it is
    // unknown or refused.
    int Execute(const char* line);

    char lines[kConsoleLines][kConsoleLineSize] = {};
    int column = 0;     // the cursor column of the input line, also its length
    int inputLine = 9;  // the index of the input line
    CFont* font = nullptr;  // owned
    char lastCommand[kConsoleLineSize] = {};
    int initResult = 1;  // Init fails while 0 (tests set it)
};

extern QConsole g_console;
