// QMiniMapMan (the global miniMapMan): the minimap in the bottom-right corner.
//
// This form keeps the shown flag, the two bitmaps (null for now) and the vision-map clear; the
// minimap's drawing joins it later in these files.
#pragma once

#include "host/api.h"

class QBitmap;

class QMiniMapMan {
public:
    // Loads the minimap's bitmaps; `initResult` (1).
    int Init();
    void Release();
    // `hitResult` while the minimap is shown, else 0 (tests set it).
    int HitTest(int x, int y);
    int OnMouseMove(int x, int y);
    void Draw();
    // Redraws the seen units and buildings on the image.
    void DrawObjects();
    void RevealAll();
    // Uncovers the player's explored map in a radius about (x, z); this form only traces the call.
    void Reveal(int player, int radius, int x, int z);
    // Clears the vision map (and blacks out the minimap).
    void ClearVision();

    DWORD shown = 0;
    QBitmap* image = nullptr;    // drawn into
    QBitmap* display = nullptr;  // copied from the image at every refresh
    int initResult = 1;
    int hitResult = 0;
};

extern QMiniMapMan miniMapMan;
