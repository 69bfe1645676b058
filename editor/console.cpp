/*
 * Takes typed characters into a fixed grid of lines, runs the input line on Enter and draws the
 * grid. OnChar edits the input line at the cursor column, Execute splits it into a command and an
 * argument, and Scroll then moves it into the history. Until Init has made the font, Draw writes
 * with whatever font the device context already has.
 */
#include "editor/console.h"

#include <cstdio>
#include <cstring>

#include "editor/console_debug.h"

DWORD g_bEditorSheetOpen;
QConsole g_console;

namespace {

constexpr int kFontTenths = 70;
constexpr COLORREF kShadow = RGB(0, 0, 0);
constexpr COLORREF kHistory = 0xC4C4C4;
constexpr COLORREF kInput = 0xFFFFFF;
constexpr int kTop = 42;
constexpr int kLineStep = 12;

void ShadowedText(HDC dc, int x, int y, const char* text, COLORREF colour) {
    const int n = static_cast<int>(std::strlen(text));
    SetTextColor(dc, kShadow);
    TextOutA(dc, x + 1, y + 1, text, n);
    SetTextColor(dc, colour);
    TextOutA(dc, x, y, text, n);
}

// The first word of a line (at most size - 1 characters) and where the rest begins.
const char* NextWord(const char* p, char* word, size_t size) {
    while (*p == ' ' || *p == '\t') ++p;
    size_t n = 0;
    while (*p && *p != ' ' && *p != '\t') {
        // Characters past the buffer's end are dropped but still skipped, so the returned pointer
        // stands behind the whole word.
        if (n + 1 < size) word[n++] = *p;
        ++p;
    }
    word[n] = '\0';
    return p;
}

}  // namespace

void SetGamma(WORD percent) {
    Trace("SetGamma(%u)", static_cast<unsigned>(percent));
}

int QConsole::Init() {
    Trace("QConsole::Init()");
    column = 0;
    inputLine = kConsoleLines - 1;
    lastCommand[0] = '\0';
    g_permute = 0.0f;
    std::memset(lines, 0, sizeof lines);
    delete font;  // a font of an Init without its Release
    font = new CFont;
    if (!initResult || !font->CreatePointFont(kFontTenths, "Arial")) {
        Release();
        return 0;
    }
    return 1;
}

void QConsole::Release() {
    Trace("QConsole::Release()");
    delete font;
    font = nullptr;
}

void QConsole::Draw(HDC dc) {
    if (font) SelectObject(dc, *font);
    // With an opaque background the second TextOutA of each pair would paint over its shadow.
    SetBkMode(dc, TRANSPARENT);
    for (int i = 0; i < kConsoleLines; ++i) {
        const int y = kTop + kLineStep * i;
        ShadowedText(dc, 2, y, ":", kHistory);
        if (i != inputLine) {
            ShadowedText(dc, 16, y, lines[i], kHistory);
        } else {
            // One byte more than a line: 49 characters, the cursor and the terminator make 51.
            char text[kConsoleLineSize + 1];
            std::snprintf(text, sizeof text, "%s_", lines[i]);
            ShadowedText(dc, 16, y, text, kInput);
        }
    }
}

void QConsole::OnChar(BYTE ch) {
    char* input = lines[inputLine];
    switch (ch) {
        case 27:
            return;
        case 13: {
            std::memcpy(lastCommand, input, sizeof lastCommand);
            const int handled = Execute(nullptr);
            Scroll();
            if (!handled) {
                std::snprintf(lines[inputLine], kConsoleLineSize, "INVALID COMMAND");
                Scroll();
            }
            return;
        }
        case 8:
            if (column > 0) column -= 1;
            input[column] = '\0';
            return;
        default:
            // The last character goes in at column 48 with its terminator at 49, the final byte of
            // the line.
            if (column >= kConsoleLineSize - 1) return;
            input[column] = static_cast<char>(ch);
            input[column + 1] = '\0';
            column += 1;
    }
}

void QConsole::RecallLast() {
    std::memcpy(lines[inputLine], lastCommand, sizeof lastCommand);
    column = static_cast<int>(std::strlen(lines[inputLine]));
}

void QConsole::Scroll() {
    for (int i = 0; i + 1 < kConsoleLines; ++i)
        std::memcpy(lines[i], lines[i + 1], kConsoleLineSize);
    lines[inputLine][0] = '\0';
    column = 0;
}

int QConsole::Execute(const char* line) {
    if (!line) line = lines[inputLine];
    char command[kConsoleLineSize], argument[kConsoleLineSize];
    const char* rest = NextWord(line, command, sizeof command);
    NextWord(rest, argument, sizeof argument);
    if (!command[0]) return 1;
    // "REC" without a name falls through to 0, so OnChar answers it with the refusal message.
    if (host::stricmp(command, "REC") == 0 && argument[0]) {
        ConsoleRec(argument);
        return 1;
    }
    return 0;
}
