#include "levels/level.h"

#include "platform/sysinfo.h"

QLevel g_level;
QLevel* g_pLevel;
DWORD g_rulesReleasePlayer;

int QLevel::SaveSides(host::FILE* f) {
    return humanRules.Save(f) && computerRules.Save(f) ? 1 : 0;
}

int QLevel::LoadSides(host::FILE* f) {
    g_rulesReleasePlayer = static_cast<DWORD>(g_sysInfo.localPlayer);
    if (!humanRules.Load(f)) return 0;
    g_rulesReleasePlayer = 1;
    return computerRules.Load(f) ? 1 : 0;
}

void QLevel::ReleaseSides() {
    g_rulesReleasePlayer = static_cast<DWORD>(g_sysInfo.localPlayer);
    humanRules.Release();
    g_rulesReleasePlayer = 1;
    computerRules.Release();
}
