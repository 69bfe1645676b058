// The three screens that frame a campaign level: the objectives briefing before it, the
// statistics with their count-up after it, and the win screen after the campaign's last level.
// Also the level's texts split into lines for them and for the game's objectives overlay.
#pragma once

#include <functional>

#include "host/api.h"

// The objectives briefing before a campaign level, in its own modal loop: the part and level
// titles, the story and both objective texts over the campaign map, with the spoken briefing. 1,
// or 0 when it cannot be built (fault point "RunObjectivesScreen").
int RunObjectivesScreen();
// The end-of-level statistics under the reason (at most 127 characters): the kills counted up bar
// by bar, then the bonuses after a win or the failed objectives after "Defeated!". Leaves the
// score for the next item-buy screen. 1, or 0 when it cannot be built.
int RunStatsScreen(int lost, const char* reason);
// The campaign's closing screen; 1, or 0 when it cannot be built.
int RunWinScreen();

// The level's story and two objective texts split into lines: each line feed and carriage return
// becomes a NUL, the first NUL of the text ends it, and each count is the number of line feeds
// before the end (the index of the last line). Lines ended with CR LF are thus followed by two
// NULs, and the readers step from one line to the next by its length + 2.
constexpr int kSplitStorySize = 2048;
constexpr int kSplitObjectiveSize = 1024;
extern char g_splitStory[kSplitStorySize];
extern char g_splitPrimObjectives[kSplitObjectiveSize];
extern char g_splitSecObjectives[kSplitObjectiveSize];
extern int g_nStoryLines;
extern int g_nPrimObjectiveLines;
extern int g_nSecObjectiveLines;
// Splits story, g_primObjectives and g_secObjectives into the arrays above.
void SplitObjectiveText();
// Hands the count + 1 lines of a split text to f in order, each as a terminated string; no line
// starts at or beyond the end of the array (size bytes), so a text of bare line feeds gives fewer.
void ForEachSplitLine(const char* split, int size, int count, const std::function<void(const char*)>& f);

// The statistics screen's drawing steps: a bar of the count with its label above and its value
// after it, on a screen `screenWidth` wide, and a text over its black shadow.
void DrawStatBar(HDC dc, CBrush* brush, CPen* pen, CFont* font, int screenWidth, int x, int y, const char* label,
                 int width, int value);
void DrawShadowText(HDC dc, CFont* font, int x, int y, const char* text, COLORREF colour);
