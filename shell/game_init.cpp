#include "shell/game_init.h"

#include "host/api.h"
#include "platform/render_states.h"
#include "shell/game_loop.h"
#include "shell/startup.h"

D3DMATRIX g_identityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
D3DVECTOR g_lightDir = {-0.70710677f, 0.70710677f, 0.0f};
QDA* g_daUnitElectricity;

int GameInit() {
    Trace("GameInit()");
    g_bInputEnabled = 0;
    if (Fault("GameInit")) return 0;
    // After a hardware reset the running game comes back from "!RESET!" and the flag is done.
    g_bResetHardware = 0;
    return 1;
}

void GameQuit() {
    Trace("GameQuit()");
    g_bInputEnabled = 0;
}

void ResetRenderStates() {
    for (D3DRENDERSTATETYPE state :
         {D3DRENDERSTATE_ALPHABLENDENABLE, D3DRENDERSTATE_ALPHATESTENABLE, D3DRENDERSTATE_COLORKEYENABLE,
          D3DRENDERSTATE_ZBIAS, D3DRENDERSTATE_ZWRITEENABLE, D3DRENDERSTATE_ZENABLE,
          D3DRENDERSTATE_DITHERENABLE, D3DRENDERSTATE_SPECULARENABLE, D3DRENDERSTATE_FOGENABLE,
          D3DRENDERSTATE_TEXTUREPERSPECTIVE})
        RS_Send(state, 0);
}
