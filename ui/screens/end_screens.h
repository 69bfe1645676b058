// The objectives, statistics and win screens, and the objective texts split into lines for them
// and for the game's objectives overlay.
#pragma once

// The objectives briefing before a campaign level, in its own modal loop; 1, or 0 when it fails
// (fault point "RunObjectivesScreen").
int RunObjectivesScreen();
// The end-of-level statistics with the reason as its title, in its own modal loop.
void RunStatsScreen(int lost, const char* reason);
// The campaign's win screen, in its own modal loop.
void RunWinScreen();

// The level's two objective texts split into lines: each line feed and carriage return becomes a
// NUL, the first NUL of the text ends it, and each count is the number of line feeds before the
// end (the index of the last line). Lines ended with CR LF are thus followed by two NULs, and the
// readers step from one line to the next by its length + 2.
constexpr int kSplitObjectiveSize = 1024;
extern char g_splitPrimObjectives[kSplitObjectiveSize];
extern char g_splitSecObjectives[kSplitObjectiveSize];
extern int g_nPrimObjectiveLines;
extern int g_nSecObjectiveLines;
// Splits g_primObjectives and g_secObjectives into the arrays above.
void SplitObjectiveText();
