#include "ui/minimap.h"

#include <cstring>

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
}

void QMiniMapMan::ClearVision() {
    Trace("QMiniMapMan::ClearVision()");
    if (g_visionMap) std::memset(g_visionMap, 0, kVisionMapSize * kVisionMapSize);
}
