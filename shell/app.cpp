/*
 * Starts the program: it copies the command line into a fixed buffer, shows the main window and
 * registers the wheel message before OnGo takes over.
 */
#include "shell/app.h"

#include <cstring>

#include "shell/main_frame.h"

CQApp theApp;

char g_cmdLine[1024];
UINT g_wheelMsg;

BOOL CQApp::InitInstance() {
    Enable3dControlsStatic();
    SetRegistryKey("KELDO Technologies, Inc.");
    LoadStdProfileSettings(4);

    g_cmdLine[0] = '\0';
    if (m_lpCmdLine && *m_lpCmdLine) {
        std::strncpy(g_cmdLine, m_lpCmdLine, sizeof g_cmdLine - 1);
        // strncpy writes no terminator when the text has 1023 characters or more.
        g_cmdLine[sizeof g_cmdLine - 1] = '\0';
    }

    auto* frame = new CQMainFrame;
    m_pMainWnd = frame;
    frame->ShowWindow(m_nCmdShow);
    frame->UpdateWindow();

    g_wheelMsg = RegisterWindowMessageA("MSWHEEL_ROLLMSG");
    frame->OnGo();
    return TRUE;
}
