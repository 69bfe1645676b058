// The computer players' controllers: one per player, each thinking on its own timers.
//
// This form binds a controller to its player; the thinking joins it later in these files.
#pragma once

#include "host/api.h"
#include "levels/ai_controller.h"

class QPlayerAI : public QAIController {
public:
    using QResource::Init;
    // Binds the controller to its player (0 to 4).
    void Init(int player);
    void Release() override;
    // The controller's tick of this frame.
    void Update();

    int player = -1;
};

extern QPlayerAI g_aiCtl[5];
// Players 0 to 2 that own units or buildings.
extern DWORD g_aiPlayerActive[3];
