#include "shell/game_init.h"

#include "host/api.h"
#include "shell/game_loop.h"
#include "shell/startup.h"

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
