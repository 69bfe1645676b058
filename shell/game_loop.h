// The game loop: the registered game messages, the message pump that handles one message or runs
// one frame per turn, the frame clock and the campaign's next level.
#pragma once

#include "host/api.h"

// Registers the game messages, applies the gamma, initialises the game and pumps until the game
// is left (quit, hardware reset, end of a campaign).
void GameRun();
// GameRun's two halves: the game messages registered, the gamma applied, the game initialised
// and started (false when the initialisation failed); and one turn of its loop, the waiting
// message handled or one frame run (false once the loop is left).
bool GameStart();
bool GameLoopTurn();
// Starts the frame clock and enables the input.
void DoGame();
// 1 when the next campaign level was loaded, 0 at the end of the campaign.
int NextCampaignLevel();

// The registered game messages.
extern UINT g_qmResetHardware;
extern UINT g_qmNewLevel;
extern UINT g_qmToggleMenu;
extern UINT g_qmMyPrimaryComplete;
extern UINT g_qmMySecondaryComplete;
extern UINT g_qmComputerPrimaryComplete;
extern UINT g_qmComputerSecondaryComplete;

// The frame clock.
extern LONGLONG g_perfFreq;
extern LONGLONG g_perfLast;
extern float g_fpsTime;
extern int g_fpsFrames;

extern DWORD g_bInputEnabled;
// The current level has ended with a scenario win or a defeat.
extern DWORD g_bLevelEnded;
// Game initialisation failed in this pass: the program ends with a failure status.
extern DWORD g_bGameInitFailed;
