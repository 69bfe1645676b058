#include "ui/screens/end_screens.h"

#include "host/api.h"

void RunStatsScreen(int lost, const char* reason) {
    Trace("RunStatsScreen(%d, %s)", lost, reason);
}

void RunWinScreen() {
    Trace("RunWinScreen()");
}

void SplitObjectiveText() {
    Trace("SplitObjectiveText()");
}
