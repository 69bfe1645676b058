// QMiniMapMan (the global miniMapMan): the minimap in the bottom-right corner.
//
// This form keeps the shown flag, the position, the two bitmaps (null for now), the vision-map
// clear and reveal, and answers what tests set; the minimap's drawing joins it later in these
// files.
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
    // 1 when the click was taken (`lButtonDownResult` and `rButtonDownResult`, which tests set).
    int OnLButtonDown(int x, int y);
    int OnRButtonDown(int x, int y);
    // The minimap takes no release and no key: always 0.
    int OnLButtonUp(int x, int y);
    int OnKeyDown(DWORD scan, DWORD flags);
    void Draw();
    // Writes the minimap's texts; this form writes none.
    void DrawOverlay(HDC dc);
    // Redraws the seen units and buildings on the image.
    void DrawObjects();
    // The whole map seen by the local side: its bit in every byte of the vision and explored maps.
    void RevealAll();
    // Uncovers the player's explored map in a radius about (x, z); this form only traces the call.
    void Reveal(int player, int radius, int x, int z);
    // Clears the vision map (and blacks out the minimap).
    void ClearVision();

    DWORD shown = 0;
    int left = 0;  // the picture's top-left corner on the screen
    int top = 0;
    QBitmap* image = nullptr;    // drawn into
    QBitmap* display = nullptr;  // copied from the image at every refresh
    int initResult = 1;
    int hitResult = 0;
    int lButtonDownResult = 0;
    int rButtonDownResult = 0;
};

extern QMiniMapMan miniMapMan;
