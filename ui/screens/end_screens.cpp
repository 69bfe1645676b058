#include "ui/screens/end_screens.h"

#include <cstring>

#include "host/api.h"
#include "levels/objectives.h"

char g_splitPrimObjectives[kSplitObjectiveSize];
char g_splitSecObjectives[kSplitObjectiveSize];
int g_nPrimObjectiveLines;
int g_nSecObjectiveLines;

namespace {

int SplitLines(const char* text, char* out) {
    std::memset(out, 0, kSplitObjectiveSize);
    int lineFeeds = 0;
    for (int i = 0; i < kSplitObjectiveSize && text[i]; ++i) {
        if (text[i] == '\n') lineFeeds += 1;
        out[i] = text[i] == '\n' || text[i] == '\r' ? '\0' : text[i];
    }
    return lineFeeds;
}

}  // namespace

int RunObjectivesScreen() {
    Trace("RunObjectivesScreen()");
    return Fault("RunObjectivesScreen") ? 0 : 1;
}

void RunStatsScreen(int lost, const char* reason) {
    Trace("RunStatsScreen(%d, %s)", lost, reason);
}

void RunWinScreen() {
    Trace("RunWinScreen()");
}

void SplitObjectiveText() {
    static_assert(sizeof g_primObjectives == kSplitObjectiveSize);
    g_nPrimObjectiveLines = SplitLines(g_primObjectives, g_splitPrimObjectives);
    g_nSecObjectiveLines = SplitLines(g_secObjectives, g_splitSecObjectives);
}
