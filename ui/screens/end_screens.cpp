// The split level texts and the drawing steps that the end screens share.
#include "ui/screens/end_screens.h"

#include <cstdio>
#include <cstring>

#include "levels/level_save.h"
#include "levels/objectives.h"
#include "ui/screens/modal_screen.h"

char g_splitStory[kSplitStorySize];
char g_splitPrimObjectives[kSplitObjectiveSize];
char g_splitSecObjectives[kSplitObjectiveSize];
int g_nStoryLines;
int g_nPrimObjectiveLines;
int g_nSecObjectiveLines;

namespace {

// Turns each CR and LF into a zero without moving any character, and returns the number of line
// feeds. "AB\r\nCD" becomes AB, two zeros, CD and returns 1. A text that fills the whole buffer
// leaves no final zero, so readers must respect the size.
int SplitLines(const char* text, char* out, int size) {
    std::memset(out, 0, static_cast<size_t>(size));
    int lineFeeds = 0;
    for (int i = 0; i < size && text[i]; ++i) {
        if (text[i] == '\n') lineFeeds += 1;
        out[i] = text[i] == '\n' || text[i] == '\r' ? '\0' : text[i];
    }
    return lineFeeds;
}

}  // namespace

void SplitObjectiveText() {
    static_assert(sizeof g_primObjectives == kSplitObjectiveSize);
    static_assert(sizeof story == kSplitStorySize);
    g_nStoryLines = SplitLines(story, g_splitStory, kSplitStorySize);
    g_nPrimObjectiveLines = SplitLines(g_primObjectives, g_splitPrimObjectives, kSplitObjectiveSize);
    g_nSecObjectiveLines = SplitLines(g_secObjectives, g_splitSecObjectives, kSplitObjectiveSize);
}

void ForEachSplitLine(const char* split, int size, int count, const std::function<void(const char*)>& f) {
    char line[kSplitStorySize + 1];
    int at = 0;
    // count is the number of line feeds, so there is one more piece than that, the text after the
    // last one.
    for (int k = 0; k <= count && at < size; ++k) {
        const int n = static_cast<int>(strnlen(split + at, static_cast<size_t>(size - at)));
        const int kept = n < kSplitStorySize ? n : kSplitStorySize;
        std::memcpy(line, split + at, static_cast<size_t>(kept));
        line[kept] = '\0';
        // The same buffer serves every line, so a callback that keeps the text must copy it.
        f(line);
        // The step of 2 passes the zeros left by a CR LF pair, so lines must end in both: in
        // "AB\r\nCD" the second starts at 4.
        at += n + 2;
    }
}

void DrawShadowText(HDC dc, CFont* font, int x, int y, const char* text, COLORREF colour) {
    DrawScreenText(dc, font, x, y, text, colour);
}

void DrawStatBar(HDC dc, CBrush* brush, CPen* pen, CFont* font, int screenWidth, int x, int y, const char* label,
                 int width, int value) {
    DrawShadowText(dc, font, x, y, label, 0xFFFFFF);
    // The pen and brush are still selected on return, so the caller must select others before
    // deleting them.
    if (pen) SelectObject(dc, *pen);
    MoveToEx(dc, x, y + 23, nullptr);
    LineTo(dc, screenWidth - 100, y + 23);
    const int right = x + (width < screenWidth - 100 ? width : screenWidth - 100);
    if (brush) SelectObject(dc, *brush);
    // Drawn after the line at y + 23, so the filled bar covers the line where they overlap.
    Rectangle(dc, x, y + 14, right, y + 34);
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    DrawShadowText(dc, nullptr, right + 2, y + 16, text, 0xFFFFFF);
}
