#include "shell/game_loop.h"

#include <cstdio>
#include <cstring>

#include "editor/console.h"
#include "levels/level_load.h"
#include "levels/level_save.h"
#include "levels/net_session.h"
#include "objects/proc_man.h"
#include "platform/cd_audio.h"
#include "platform/sysinfo.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/log.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/menu/menu_man.h"
#include "ui/screens/end_screens.h"
#include "ui/screens/splash.h"

UINT g_qmResetHardware;
UINT g_qmNewLevel;
UINT g_qmToggleMenu;
UINT g_qmMyPrimaryComplete;
UINT g_qmMySecondaryComplete;
UINT g_qmComputerPrimaryComplete;
UINT g_qmComputerSecondaryComplete;

LONGLONG g_perfFreq;
LONGLONG g_perfLast;
float g_fpsTime;
int g_fpsFrames;
DWORD g_bInputEnabled;
DWORD g_bLevelEnded;
DWORD g_bGameInitFailed;

namespace {

void RegisterGameMessages() {
    g_qmResetHardware = RegisterWindowMessageA("QM_RESETHARDWARE");
    g_qmNewLevel = RegisterWindowMessageA("QM_NEWLEVEL");
    g_qmToggleMenu = RegisterWindowMessageA("QM_TOGGLEMENU");
    g_qmMyPrimaryComplete = RegisterWindowMessageA("QM_MYPRIMARYCOMPLETE");
    g_qmMySecondaryComplete = RegisterWindowMessageA("QM_MYSECONDARYCOMPLETE");
    g_qmComputerPrimaryComplete = RegisterWindowMessageA("QM_COMPUTERPRIMARYCOMPLETE");
    g_qmComputerSecondaryComplete = RegisterWindowMessageA("QM_COMPUTERSECONDARYCOMPLETE");
}

// The level has ended and the world waits behind the in-game menu.
void OpenMenuPaused() {
    g_bLevelEnded = 1;
    menuMan.open = 1;
    menuMan.SetPage(0);
    g_procMan.SetPaused(1);
}

// Runs GameInit; a failed initialisation shuts down what was made and leaves the loop.
bool StartGame() {
    if (GameInit()) return true;
    // The failing step's own line (a record and the reader's reason, say) is why the program
    // ends, if it ends for this.
    SetExitReason(LastLogLine());
    Log("game init...FAILED");
    GameQuit();
    g_bQuitGame = 1;
    g_bGameInitFailed = 1;
    return false;
}

// The player's primary objectives are met. Returns false when GameRun ends.
bool OnMyPrimaryComplete() {
    g_timeScale = 1.0f;
    RunStatsScreen(0, "Level Complete");
    FadeOutScreen(2000);
    if (g_bScenario) {
        OpenMenuPaused();
        return true;
    }
    if (NextCampaignLevel()) return true;
    RunWinScreen();
    g_bTitleMode = 1;
    menuMan.open = 1;
    GameQuit();
    return false;
}

void OnComputerPrimaryComplete() {
    g_timeScale = 1.0f;
    RunStatsScreen(1, "Defeated!");
    FadeOutScreen(2000);
    OpenMenuPaused();
}

void OnQuit() {
    g_timeScale = 1.0f;
    if (!g_bResetHardware && !g_bTitleMode && !g_bLevelEnded) RunStatsScreen(1, "Admitted Defeat");
    FadeOutScreen(2000);
    GameQuit();
    g_bQuitGame = 1;
    if (!g_bResetHardware) CD_Stop();
}

}  // namespace

bool GameStart() {
    RegisterGameMessages();
    SetGamma(static_cast<WORD>(g_sysInfo.settings.Gamma & 0xFFFF));
    if (!StartGame()) return false;
    DoGame();
    return true;
}

namespace {

// One message of the loop; false when it ends the loop.
bool HandleMessage(MSG& msg) {
    const UINT id = msg.message;
    if (id == g_qmMyPrimaryComplete) return OnMyPrimaryComplete();
    if (id == g_qmComputerPrimaryComplete) {
        OnComputerPrimaryComplete();
    } else if (id == g_qmToggleMenu) {
        menuMan.open = menuMan.open ? 0 : 1;
        g_procMan.SetPaused(menuMan.open);
    } else if (id == WM_QUIT) {
        OnQuit();
        return false;
    } else if (id == g_qmResetHardware) {
        g_bResetHardware = 1;
        // Saved with the current scenario flag, so a campaign level goes on as a campaign level
        // after the reset.
        SaveLevel("!RESET!", g_bScenario, 0);
        PostQuitMessage(0);
    } else if (id == g_qmNewLevel) {
        g_timeScale = 1.0f;
        GameQuit();
        if (!StartGame()) return false;
        DoGame();
    } else {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

}  // namespace

bool GameLoopTurn() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        netMan.Poll();
        GameFrame();
        return true;
    }
    GetMessageA(&msg, nullptr, 0, 0);
    return HandleMessage(msg);
}

void GameRun() {
    if (!GameStart()) return;
    while (GameLoopTurn()) {
    }
}

void DoGame() {
    Log("DoGame");
    g_bInputEnabled = 1;
    LARGE_INTEGER v;
    g_frameLastMs = timeGetTime();
    if (QueryPerformanceCounter(&v))
        g_perfLast = v.QuadPart;
    else
        ErrorBox("No hi performace timer available");
    if (QueryPerformanceFrequency(&v))
        g_perfFreq = v.QuadPart;
    else
        ErrorBox("Unable to get timer frequency.");
    g_fpsTime = 0.0f;
    g_fpsFrames = 0;
    Log("init fps counter");
    std::memset(g_prevSelection, 0, sizeof g_prevSelection);
    g_nPrevSelected = 0;
    POINT p;
    GetCursorPos(&p);
    g_mouseLookPos = p;
    Log("game loop...");
}

int NextCampaignLevel() {
    if (g_nextLevel[0] == '\0') return 0;
    if (host::stricmp(g_nextLevel, "<End>") == 0) return 0;
    // The name comes from the level file: it is read no further than its field.
    char name[128];
    static_assert(sizeof g_nextLevel < sizeof name);
    size_t n = strnlen(g_nextLevel, sizeof g_nextLevel);
    std::memcpy(name, g_nextLevel, n);
    name[n] = '\0';
    int rc = LoadLevel(name);
    if (rc != 0) {
        // The level could not be loaded: keep the last good replay and wait in the menu, as
        // after a defeat. The loader reports its own failures except the silent code 8.
        if (rc == 8) {
            char line[64];
            std::snprintf(line, sizeof line, "load level...FAILED(%d)", rc);
            Log(line);
        }
        OpenMenuPaused();
        return 1;
    }
    SaveLevel("!REPLAY", 0, 0);
    return 1;
}
