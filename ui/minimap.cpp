/*
 * Places the minimap in the screen's corner, converts between screen, map and world points, and
 * turns clicks into camera jumps or move orders. Init derives scale, left and top, on which the
 * conversions depend, so it has to succeed first. Both button presses go through ScreenToWorld,
 * which rejects the picture's border and hands the rest to MinimapToWorld. The left button then
 * moves the camera, while the right one queues a network command for each local unit in the
 * selection.
 */
#include "ui/minimap.h"

#include "levels/net_session.h"
#include "levels/order_msg.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/game_obj.h"
#include "objects/game_obj_node.h"
#include "objects/obj_render.h"
#include "objects/vec_math.h"
#include "platform/sysinfo.h"
#include "shell/game_init.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/camera_jump.h"
#include "ui/widgets/bitmap.h"

QMiniMapMan miniMapMan;

namespace {

constexpr float kScalePerLine = 0.0026041667f;  // 1 / 384: the picture's scale per screen line
constexpr float kMapPixels = 90.0f;             // the map area's side in picture pixels
constexpr float kBorder = 3.0f;                 // the picture's border around the map area
constexpr float kWorldSide = 512.0f;
constexpr float kWorldToMap = 0.17578125f;      // 90 / 512
constexpr COLORREF kConeColour = 0x00C8C8;
constexpr int kSpreadDegrees = 360;
constexpr int kSpreadLengths = 6;  // a further unit's spot lies 0 to 5 units from the point

// The fraction is cut off, not rounded: 1.0 gives 255 and 0.5 gives 127.
DWORD ColourByte(float f) {
    return static_cast<DWORD>(f * 255.0f);
}

void FillPlayerTables(COLORREF* colours, DWORD* bits) {
    for (int p = 0; p < kMiniMapPlayers; ++p) {
        const D3DVECTOR& c = g_playerColorFloats[p];
        colours[p] = RGB(ColourByte(c.x), ColourByte(c.y), ColourByte(c.z));
        // The multiplication repeats the player's bit in all four bytes, so one 32-bit OR can mark
        // four map cells. Player 2 gives 4, hence 0x04040404.
        bits[p] = (1u << p) * 0x01010101u;
    }
}

// The next spot around the point: the last offset's direction turned by a drawn whole number of
// degrees, at a drawn whole length.
D3DVECTOR NextSpread(D3DVECTOR* direction) {
    const D3DVECTOR up = {0, 1, 0};
    const float degrees = static_cast<float>(host::rand() % kSpreadDegrees);
    // The turned direction is stored back through the pointer, so the turns add up from call to
    // call. A length of 0 is possible and yields the clicked point itself.
    VecRotateAxis(direction, &up, degrees * kDegToRad);
    const float length = static_cast<float>(host::rand() % kSpreadLengths);
    return {direction->x * length, direction->y * length, direction->z * length};
}

}  // namespace

int QMiniMapMan::Init() {
    Trace("QMiniMapMan::Init()");
    QResource::Init();
    shown = 1;
    left = top = 0;
    cleared = 0;
    mapPicture = LoadSystemResource<QBitmap>("BMPSysMiniMap");
    displayPicture = LoadSystemResource<QBitmap>("BMPSysMiniMapBack");
    if (!mapPicture || !displayPicture) return 0;
    scale = static_cast<float>(g_screenH) * kScalePerLine;
    // At 1024 x 768 the scale is 2, so a picture 96 pixels square covers 192 and its corner lands
    // at (832, 576).
    left = static_cast<int>(static_cast<float>(g_screenW) - static_cast<float>(mapPicture->width) * scale);
    top = static_cast<int>(static_cast<float>(g_screenH) - static_cast<float>(mapPicture->height) * scale);
    rectLeft = left;
    rectTop = top;
    rectRight = g_screenW - 1;
    rectBottom = g_screenH - 1;
    FillPlayerTables(playerColour, playerBits);
    delete pen;  // a second Init without Release leaks no pen
    pen = new CPen;
    return pen->CreatePen(PS_SOLID, 1, kConeColour) ? 1 : 0;
}

void QMiniMapMan::Release() {
    Trace("QMiniMapMan::Release()");
    ReturnUse(mapPicture);
    ReturnUse(displayPicture);
    mapPicture = displayPicture = nullptr;
    delete pen;
    pen = nullptr;
    QResource::Release();
}

int QMiniMapMan::HitTest(int x, int y) {
    // No right or bottom limit is needed, as the picture reaches the screen's corner. The border
    // counts as a hit here, though ScreenToWorld refuses it.
    return shown && x >= left && y >= top ? 1 : 0;
}

int QMiniMapMan::OnMouseMove(int x, int y) {
    Trace("QMiniMapMan::OnMouseMove(%d, %d)", x, y);
    return 0;
}

int QMiniMapMan::OnLButtonUp(int x, int y) {
    Trace("QMiniMapMan::OnLButtonUp(%d, %d)", x, y);
    return 0;
}

int QMiniMapMan::OnRButtonUp(int x, int y) {
    Trace("QMiniMapMan::OnRButtonUp(%d, %d)", x, y);
    return 0;
}

int QMiniMapMan::OnKeyDown(DWORD scan, DWORD flags) {
    Trace("QMiniMapMan::OnKeyDown(0x%X, %u)", scan, flags);
    return 0;
}

int QMiniMapMan::OnLButtonDown(int x, int y) {
    Trace("QMiniMapMan::OnLButtonDown(%d, %d)", x, y);
    if (!shown) return 0;
    SetCursorPos(x, y);
    D3DVECTOR p;
    if (!ScreenToWorld(x, y, &p)) return 0;
    g_cam.vPosition = p;
    JumpCameraTo(p);
    return 1;
}

int QMiniMapMan::OnRButtonDown(int x, int y) {
    Trace("QMiniMapMan::OnRButtonDown(%d, %d)", x, y);
    D3DVECTOR p;
    if (!shown || g_nSelected == 0 || !ScreenToWorld(x, y, &p)) return 0;
    D3DVECTOR direction = {1, 0, 0};
    bool first = true;
    for (int i = 0; i < g_nSelected; ++i) {
        const QGameObj* o = g_selection[i];
        // Skipped entries leave first set, so the exact point goes to the first local unit,
        // wherever it stands in the selection.
        if (KindOf(o) != KIND_UNIT || o->iPlayer != g_sysInfo.localPlayer) continue;
        D3DVECTOR to = p;
        if (!first) {
            const D3DVECTOR offset = NextSpread(&direction);
            VecAdd(&to, &p, &offset);
        }
        first = false;
        const QOrderMsg m = MoveOrder(o->poolIndex, to, 0);
        netMan.QueueCommand(&m, 0);
    }
    // The press counts as taken even if the selection held no local unit and nothing was queued.
    return 1;
}

POINT QMiniMapMan::WorldToMinimap(const D3DVECTOR& p) const {
    const float s = scale;
    // Screen y grows downward while world z grows upward on the map, hence the subtraction. At
    // scale 2, z 0 gives y 186, z 512 gives y 6, and the world's middle (256, 256) gives (96, 96).
    return {static_cast<LONG>(s * kWorldToMap * p.x + kBorder * s),
            static_cast<LONG>(kMapPixels * s - s * kWorldToMap * p.z + kBorder * s)};
}

D3DVECTOR QMiniMapMan::MinimapToWorld(float mx, float my) const {
    // Undoes WorldToMinimap except for the border, which the caller must already have taken off.
    // At scale 2 the side is 180, so (45, 45) becomes x 128, z 384.
    const float side = kMapPixels * scale;
    return {mx * kWorldSide / side, 0.0f, (side - my) * kWorldSide / side};
}

int QMiniMapMan::ScreenToWorld(int x, int y, D3DVECTOR* point) const {
    const float mx = static_cast<float>(x - left) - kBorder * scale;
    const float my = static_cast<float>(y - top) - kBorder * scale;
    const float side = kMapPixels * scale;
    // Both edges are included, so a world coordinate can come out as exactly 512. The point is
    // written only after this test.
    if (!(mx >= 0.0f && mx <= side && my >= 0.0f && my <= side)) return 0;
    *point = MinimapToWorld(mx, my);
    return 1;
}
