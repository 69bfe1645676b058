#include "shell/frame.h"

#include "shell/game_loop.h"

float g_timeScale = 1.0f;
float g_frameTime;
int g_fps;
DWORD g_bTitleMode = 1;
DWORD g_frameLastMs;
float g_elecClock;
DWORD g_elecFrame;

namespace {

// Seconds since the last frame. Without a usable counter frequency (the counter calls failed
// when the clock started) the multimedia clock measures the frame instead of a division by 0.
float ElapsedSeconds() {
    DWORD nowMs = timeGetTime();
    DWORD ms = nowMs - g_frameLastMs;
    g_frameLastMs = nowMs;
    LARGE_INTEGER now;
    if (g_perfFreq <= 0 || !QueryPerformanceCounter(&now)) return static_cast<float>(ms) / 1000.0f;
    double elapsed = static_cast<double>(now.QuadPart - g_perfLast) / static_cast<double>(g_perfFreq);
    g_perfLast = now.QuadPart;
    return static_cast<float>(elapsed);
}

}  // namespace

void GameFrame() {
    Sleep(0);
    float elapsed = ElapsedSeconds();
    g_fpsFrames += 1;
    g_fpsTime += elapsed;
    if (g_fpsTime >= 1.0f) {
        g_fps = g_fpsFrames;
        g_fpsTime = 0.0f;
        g_fpsFrames = 0;
    }
    g_frameTime = g_timeScale * elapsed;
}
