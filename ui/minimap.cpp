#include "ui/minimap.h"

#include <cstring>

#include "platform/sysinfo.h"
#include "ui/vision_map.h"

QMiniMapMan miniMapMan;

int QMiniMapMan::Init() {
    Trace("QMiniMapMan::Init()");
    return initResult;
}

void QMiniMapMan::Release() {
    Trace("QMiniMapMan::Release()");
    image = nullptr;
    display = nullptr;
}

int QMiniMapMan::HitTest(int, int) {
    return hitResult;
}

int QMiniMapMan::OnMouseMove(int x, int y) {
    Trace("QMiniMapMan::OnMouseMove(%d, %d)", x, y);
    return 0;
}

int QMiniMapMan::OnLButtonDown(int x, int y) {
    Trace("QMiniMapMan::OnLButtonDown(%d, %d)", x, y);
    return lButtonDownResult;
}

int QMiniMapMan::OnRButtonDown(int x, int y) {
    Trace("QMiniMapMan::OnRButtonDown(%d, %d)", x, y);
    return rButtonDownResult;
}

int QMiniMapMan::OnLButtonUp(int x, int y) {
    Trace("QMiniMapMan::OnLButtonUp(%d, %d)", x, y);
    return 0;
}

int QMiniMapMan::OnKeyDown(DWORD scan, DWORD flags) {
    Trace("QMiniMapMan::OnKeyDown(0x%X, %u)", scan, flags);
    return 0;
}

void QMiniMapMan::DrawOverlay(HDC) {
    Trace("QMiniMapMan::DrawOverlay()");
}

void QMiniMapMan::Draw() {
    Trace("QMiniMapMan::Draw()");
}

void QMiniMapMan::DrawObjects() {
    Trace("QMiniMapMan::DrawObjects()");
}

void QMiniMapMan::Reveal(int player, int radius, int x, int z) {
    Trace("QMiniMapMan::Reveal(%d, %d, %d, %d)", player, radius, x, z);
}

void QMiniMapMan::RevealAll() {
    Trace("QMiniMapMan::RevealAll()");
    const BYTE bit = static_cast<BYTE>(1u << (g_sysInfo.localPlayer & 7));
    for (BYTE* map : {g_visionMap, g_exploredMap})
        if (map)
            for (int i = 0; i < kVisionMapSize * kVisionMapSize; ++i)
                map[i] |= bit;
}

void QMiniMapMan::ClearVision() {
    Trace("QMiniMapMan::ClearVision()");
    if (g_visionMap) std::memset(g_visionMap, 0, kVisionMapSize * kVisionMapSize);
}
