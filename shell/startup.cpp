#include "shell/startup.h"

#include "shell/game_loop.h"
#include "shell/log.h"
#include "shell/main_frame.h"

HWND g_hWnd;
HINSTANCE g_hInstance;
CQMainFrame* g_pMainFrame;
LPDIRECTDRAW4 g_pDD4;
DWORD g_bResetHardware;
DWORD g_bQuitGame;

// Runs passes of the game loop until the player quits; a hardware reset runs another pass.
void CQMainFrame::OnGo() {
    LogReset();
    for (;;) {
        g_hWnd = m_hWnd;
        g_hInstance = AfxGetInstanceHandle();
        g_pMainFrame = this;
        GameRun();
        if (g_bResetHardware) {
            g_bResetHardware = 0;
            g_bQuitGame = 0;
            continue;
        }
        break;
    }
    Log("quit game");
    RestoreWindow();
    host::_exit(g_bGameInitFailed ? 1 : 0);
}
