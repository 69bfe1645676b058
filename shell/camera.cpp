#include "shell/camera.h"

#include "shell/game_loop.h"

POINT g_mouseLookPos;
D3DMATRIX g_billboardMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void OnMouseWheel(WPARAM msgWord, int delta, LPARAM msgPoint) {
    Trace("OnMouseWheel(0x%lX, %d, 0x%lX)", static_cast<unsigned long>(msgWord), delta,
          static_cast<unsigned long>(msgPoint));
}
