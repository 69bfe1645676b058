// The statistics and win screens after a level.
#pragma once

// The end-of-level statistics with the reason as its title, in its own modal loop.
void RunStatsScreen(int lost, const char* reason);
// The campaign's win screen, in its own modal loop.
void RunWinScreen();

// Splits the level's two objective texts into the lines of the objective screens.
void SplitObjectiveText();
