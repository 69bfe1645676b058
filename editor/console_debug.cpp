/*
 * Switches camera recording on and off, with g_camRecFile as the state: while it is set, the name
 * is ignored.
 */
#include "editor/console_debug.h"

#include "shell/camera.h"

float g_permute;

void ConsoleRec(const char* name) {
    if (g_camRecFile) {
        EndCameraRecording();
        return;
    }
    g_camRecFile = host::fopen(name, "wt");
    g_nCamPath = 0;
    g_camRecTimer = 0.0f;
}
