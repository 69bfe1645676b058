// The main window: a borderless popup that the start-up turns into the full-screen window. Its
// window procedure bypasses the framework and routes the mouse, the wheel and the CD-audio
// notification straight to the game.
#pragma once

#include "host/api.h"

class CQMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CQMainFrame)

public:
    // Loads the frame from its resources (title and menu 128).
    CQMainFrame();

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Puts the saved style back and shrinks the window to 0 x 0 at its saved place, so that boxes
    // and dialogs appear over the desktop.
    void RestoreWindow();
    // The program's real main routine; it never returns.
    void OnGo();
    void OnGeneralSettings();
};

// The placement computed when the window is created.
struct QWindowPlacement {
    DWORD style;
    int x;
    int y;
};
extern QWindowPlacement g_savedPlacement;
extern DWORD g_currentStyle;
