// What the minimap draws: the seen objects into the working picture at the refresh, the display
// picture into the screen's corner, and the camera's view cone over it.
#include <cstdio>

#include "objects/float_int.h"
#include "objects/frame.h"
#include "objects/game_obj_node.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/sysinfo.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "ui/event_man.h"
#include "ui/minimap.h"
#include "ui/vision_map.h"
#include "ui/widgets/bitmap.h"
#include "units/building.h"
#include "units/unit.h"

namespace {

constexpr float kWorldToMap = 0.17578125f;  // 90 / 512
constexpr int kBorder = 3;
constexpr int kMapBottom = 93;
constexpr COLORREF kUnderAttack = 0x0000FF;
constexpr int kNeutralPlayer = 4;  // never drawn

// The pixel of the working picture for an object drawable by the owner and cell tests: its
// cell must exist and be seen this window, and its owner must be a side with a colour.
bool MapPixel(const QGameObj& o, POINT* pixel) {
    const int x = TruncToIntClamped(o.vPos.x), z = TruncToIntClamped(o.vPos.z);
    if (x < 0 || x >= kVisionMapSize || z < 0 || z >= kVisionMapSize) return false;
    if (!g_visionMap || g_visionMap[z * kVisionMapSize + x] == 0) return false;
    *pixel = {kBorder + TruncToIntClamped(o.vPos.x * kWorldToMap), kMapBottom - TruncToIntClamped(o.vPos.z * kWorldToMap)};
    return true;
}

// Not carried, not inactive and of a side that the map shows.
bool OnTheMap(const QGameObj& o) {
    return !o.owner && !(o.oFlags & OF_INACTIVE) && o.iPlayer < kNeutralPlayer;
}

// The owner's colour, or red for the local side's object under attack; the flag is taken.
COLORREF TakeColour(QPlayerGameObj& o, const COLORREF* colours, bool* localAttacked) {
    *localAttacked = (o.poFlags & PO_UNDER_ATTACK) && o.iPlayer == g_sysInfo.localPlayer;
    o.poFlags &= ~PO_UNDER_ATTACK;
    return *localAttacked ? kUnderAttack : colours[o.iPlayer];
}

void BuildingsUnderAttack(const QBuilding& b) {
    QEvent event;
    std::snprintf(event.text, sizeof event.text, "Buildings Under Attack");
    event.pos = b.vPos;
    event.kind = kEventBuildingsUnderAttack;
    eventMan.Add(event);
}

}  // namespace

void QMiniMapMan::DrawObjects() {
    Trace("QMiniMapMan::DrawObjects()");
    HDC dc = nullptr;
    if (!mapPicture || !mapPicture->surface || FAILED(mapPicture->surface->GetDC(&dc))) return;
    bool attacked = false;
    const auto& units = g_procMan.units;
    for (LONG i = 0; units.objects && i < units.count; ++i) {
        QUnit& u = units.objects[units.active[i]];
        POINT p;
        if (!OnTheMap(u) || !(u.poFlags & PO_SEEN_LOCAL) || !MapPixel(u, &p)) continue;
        SetPixel(dc, p.x, p.y, TakeColour(u, playerColour, &attacked));
    }
    bool announced = false;
    const auto& buildings = g_procMan.buildings;
    for (LONG i = 0; buildings.objects && i < buildings.count; ++i) {
        QBuilding& b = buildings.objects[buildings.active[i]];
        POINT p;
        if (!OnTheMap(b) || !MapPixel(b, &p)) continue;
        const COLORREF c = TakeColour(b, playerColour, &attacked);
        for (int k = 0; k < 4; ++k)
            SetPixel(dc, p.x + k % 2, p.y + k / 2, c);
        if (attacked && !announced) BuildingsUnderAttack(b);
        announced = announced || attacked;
    }
    mapPicture->surface->ReleaseDC(dc);
}

void QMiniMapMan::Draw() {
    if (!shown || g_bTitleMode || !displayPicture || !displayPicture->surface || !g_pBackSurf) return;
    const int b = static_cast<int>(3.0f * scale);
    RECT src = {kBorder, kBorder, kMapBottom, kMapBottom};
    RECT dest = {left + b + 1, top + b + 1, g_screenW - b, g_screenH - b};
    const DWORD key = (displayPicture->flags & BMP_COLORKEY) ? DDBLT_KEYSRC : 0;
    g_pBackSurf->Blt(&dest, displayPicture->surface, &src, DDBLT_WAIT | key, nullptr);
}

void QMiniMapMan::DrawOverlay(HDC dc) {
    if (!shown || g_bTitleMode || !dc || !pen) return;
    const D3DVECTOR& at = g_cam.vPosition;
    const D3DVECTOR& f = g_cam.vDir;
    D3DVECTOR a = {f.x * g_viewDist, f.y * g_viewDist, f.z * g_viewDist}, b;
    VecRotateAxis(&a, &g_cam.vUp, g_fov / 2.0f * kDegToRad);
    b = a;
    VecRotateAxis(&b, &g_cam.vUp, -g_fov * kDegToRad);
    D3DVECTOR ends[2];
    VecAdd(&ends[0], &at, &a);
    VecAdd(&ends[1], &at, &b);
    const POINT pa = WorldToMinimap(ends[0]), apex = WorldToMinimap(at), pb = WorldToMinimap(ends[1]);
    HGDIOBJ old = SelectObject(dc, *pen);
    MoveToEx(dc, left + pa.x, top + pa.y, nullptr);
    LineTo(dc, left + apex.x, top + apex.y);
    LineTo(dc, left + pb.x, top + pb.y);
    SelectObject(dc, old);
}
