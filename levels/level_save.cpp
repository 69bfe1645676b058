#include "levels/level_save.h"

DWORD g_bScenario = 1;
DWORD g_bLevelStart;
char partTitle[kTitleSize];
char levelTitle[kTitleSize];
char story[kStorySize];
char voiceFile[kVoiceFileSize];
char g_script[kScriptSize];
DWORD g_mapMarkX;
DWORD g_mapMarkY;
char g_nextLevel[kNextLevelSize];
DWORD g_levelCdTrack;

int SaveLevel(const char* name, DWORD flags1, DWORD flags2) {
    Trace("SaveLevel(%s, %u, %u)", name, flags1, flags2);
    return 0;
}
