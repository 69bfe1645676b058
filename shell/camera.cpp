#include "shell/camera.h"

#include "shell/game_loop.h"

POINT g_mouseLookPos;

void OnMouseWheel(WPARAM msgWord, int delta, LPARAM msgPoint) {
    Trace("OnMouseWheel(0x%lX, %d, 0x%lX)", static_cast<unsigned long>(msgWord), delta,
          static_cast<unsigned long>(msgPoint));
}
