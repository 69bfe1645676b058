// QMiniMapMan (the global miniMapMan): the minimap in the bottom-right corner and the owner of
// the fog of war.
//
// The minimap shows the ground the local side saw in the last two-second window, drawn from the
// terrain's own map picture and black elsewhere, the seen units and buildings in their owners'
// colours and the camera's view cone. A left click on it moves the camera there, a right click
// sends the selected units there. Units, buildings and emitters report what they see through
// Reveal, which marks the vision maps (ui/vision_map.h) and copies the seen ground into the
// working picture; the frame's refresh (shell/frame.cpp) draws the objects into it, copies it
// onto the display picture and starts the next window with ClearVision.
//
// The two pictures are 96 pixels square; only their inner area (3, 3) to (93, 93) is the map,
// 90 pixels for the 512 world units. Files: ui/minimap.cpp (Init, Release, the hooks, the
// conversions and the clicks), ui/minimap_reveal.cpp (Reveal, RevealAll, ClearVision) and
// ui/minimap_draw.cpp (DrawObjects, Draw, DrawOverlay).
#pragma once

#include "host/api.h"
#include "objects/resource.h"

class QBitmap;

constexpr int kMiniMapPlayers = 5;

class QMiniMapMan : public QResource {
public:
    // Shown; the two pictures "BMPSysMiniMap" and "BMPSysMiniMapBack"; the scale and the place in
    // the bottom-right corner; the rectangle; the player tables; the view cone's pen. 0 when a
    // picture or the pen cannot be had (what was made so far stays for Release).
    int Init() override;
    // Forgets both pictures (giving back their uses of the archive) and deletes the pen.
    void Release() override;

    // 1 while shown for a point right of and below the picture's corner.
    int HitTest(int x, int y);
    // The minimap takes no move, release or key: always 0.
    int OnMouseMove(int x, int y);
    int OnLButtonUp(int x, int y);
    int OnRButtonUp(int x, int y);
    int OnKeyDown(DWORD scan, DWORD flags);
    // A press while shown puts the cursor there; one on the map area moves the camera to the
    // point under it (5 above the ground where there is ground) and answers 1.
    int OnLButtonDown(int x, int y);
    // A press on the map area with a selection sends every selected unit of the local side to
    // the point under it, each further one to a spot of its own around it; 1 when taken.
    int OnRButtonDown(int x, int y);

    // The blit pass: the display picture's map area stretched into the corner.
    void Draw();
    // The GDI pass: the camera's view cone.
    void DrawOverlay(HDC dc);

    // The player's bit set over the square of the radius (rounded down to even) about (x, z) in
    // the vision and explored maps, four cells at a time, and the ground of that square copied
    // from the terrain's map picture into the working picture.
    void Reveal(int player, int radius, int x, int z);
    // The whole map revealed for the local player.
    void RevealAll();
    // Unless the world is paused: an empty vision map and a black map area in the working picture.
    void ClearVision();
    // The seen units (a pixel) and buildings (a 2 x 2 square) drawn into the working picture in
    // their owners' colours, the local side's ones under attack in red.
    void DrawObjects();

    // A world point's pixel relative to (left, top), the picture's border included.
    POINT WorldToMinimap(const D3DVECTOR& p) const;
    // The world point (y 0) of a point of the map area measured from the area's corner.
    D3DVECTOR MinimapToWorld(float mx, float my) const;
    // The world point (y 0) under a screen pixel: 1 when the pixel lies on the map area (both
    // coordinates from the area's corner within 0 to 90 x scale), else 0 and the point untouched.
    int ScreenToWorld(int x, int y, D3DVECTOR* point) const;

    int left = 0;  // the picture's top-left corner on the screen
    int top = 0;
    QBitmap* mapPicture = nullptr;      // the working picture the map is composed in
    QBitmap* displayPicture = nullptr;  // the last composed picture, the one on the screen
    CPen* pen = nullptr;                // the view cone's
    int rectLeft = 0, rectTop = 0, rectRight = 0, rectBottom = 0;  // (left, top) to the screen's corner
    DWORD shown = 0;                    // F8 flips it
    DWORD cleared = 0;
    float scale = 0;                    // screen height / 384
    COLORREF playerColour[kMiniMapPlayers] = {};
    DWORD playerBits[kMiniMapPlayers] = {};  // the player's bit in each of the four bytes
};

extern QMiniMapMan miniMapMan;
