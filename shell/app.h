// The application object: it sets where the settings live, copies the command line, creates the
// main window and hands over to the main window's start routine.
#pragma once

#include "host/api.h"

class CQApp : public CWinApp {
public:
    BOOL InitInstance() override;
};

extern CQApp theApp;

// The command line the program was started with: at most 1023 characters, upper-cased later
// by the start-up.
extern char g_cmdLine[1024];
// The id of the registered wheel message of older mouse drivers.
extern UINT g_wheelMsg;

// Registers the game's resources (strings, the frame's menu, the cursor) with the host.
void RegisterGameResources();
