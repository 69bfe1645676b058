/*
 * Turns the live object pools into lists for one frame and draws from them. BuildDrawLists walks
 * the pools: buildings, statics and units share one draw list, the effects go to bounded lists of
 * their own, and light spots are queued on the way. SortDrawList then projects the shared list and
 * fills g_drawObjs and g_drawScreen, which DrawSortedObjects walks from the far end. The remaining
 * draw functions read the lists as they stand, so the build has to come first and the sort before
 * the sorted drawing. The placement ghost uses none of the lists.
 */
#include "shell/scene_draw.h"

#include <algorithm>
#include <cmath>

#include "objects/frame.h"
#include "objects/proc_man.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/draw_lists.h"
#include "shell/edit_place.h"
#include "shell/game_init.h"
#include "shell/overlay.h"
#include "shell/selection.h"
#include "shell/startup.h"
#include "ui/menu/menu_man.h"
#include "units/building.h"
#include "units/building_site.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/static_obj.h"
#include "units/unit.h"
#include "world/da_obj.h"
#include "world/debris.h"
#include "world/emitter.h"
#include "world/explosion.h"
#include "world/light_spot.h"
#include "world/particle_system.h"
#include "world/terrain_view.h"

namespace {

constexpr int kColourEntries = 6;
const D3DVECTOR kSideColours[kColourEntries] = {{100, 100, 0}, {100, 32, 0},   {0, 0, 100},
                                                {0, 100, 0},   {100, 100, 100}, {100, 100, 100}};
const D3DVECTOR kGlowColours[kColourEntries] = {{255, 255, 0}, {255, 0, 0},     {0, 255, 0},
                                                {255, 255, 0}, {255, 255, 255}, {255, 255, 255}};

constexpr float kFacingMin = 0.7f;  // the cosine within which effects in front are listed
constexpr DWORD kGhostFree = 0x8064FF64;
constexpr DWORD kGhostBlocked = 0x80FF6464;

// Walks the first count entries of the pool's active index list. Both are read again at each step,
// so a visitor that adds or releases objects of the same pool changes the walk under itself.
template <typename T, int N, typename F>
void EachInUse(QPool<T, N>& pool, F&& visit) {
    // A pool without storage counts as empty.
    if (!pool.objects) return;
    for (int i = 0; i < pool.count; ++i)
        visit(&pool.objects[pool.active[i]]);
}

// N is deduced from the array, so the bound cannot drift from the list's real size. An object that
// finds the list full is dropped silently.
template <typename T, int N>
void Append(T* (&list)[N], int& count, T* obj) {
    if (count < N) list[count++] = obj;
}

const QSettings& Settings() {
    return g_sysInfo.settings;
}

bool Docked(const QGameObj* obj) {
    return obj->owner != nullptr;
}

// In view, in use, not docked and in play.
bool Presentable(const QGameObj* obj) {
    return obj->inUse && (obj->oFlags & OF_IN_VIEW) && !Docked(obj) && !(obj->oFlags & OF_INACTIVE);
}

// Has no bound check of its own: a caller must first have seen g_nDrawList below kMaxDrawn. With
// raise the point lies centreHeight above the object's position, and that point is what gets
// projected, sorted and matched with the cursor.
void AppendDrawn(QGameObj* obj, bool raise) {
    DrawRecord& r = g_drawList[g_nDrawList++];
    // SortDrawList writes its results back into these records, so the old contents are cleared
    // before reuse.
    r.point = {};
    r.point.x = obj->vPos.x;
    r.point.y = obj->vPos.y + (raise && obj->def ? obj->def->centreHeight : 0.0f);
    r.point.z = obj->vPos.z;
    r.obj = obj;
}

// Buildings, then statics: what is in view and, outside editor placement, in the local
// player's vision. False once the list is full.
template <typename T, int N>
bool AppendStanding(QPool<T, N>& pool) {
    // A missing pool still returns true, so the caller goes on to the next one.
    if (!pool.objects) return true;
    for (int i = 0; i < pool.count; ++i) {
        if (g_nDrawList >= kMaxDrawn) return false;
        T* obj = &pool.objects[pool.active[i]];
        if (Presentable(obj) && (g_bEditPlace || obj->IsInVision())) AppendDrawn(obj, true);
    }
    // The last append may have filled the list, so the bound is tested once more for the caller.
    return g_nDrawList < kMaxDrawn;
}

void AddSpot(const D3DVECTOR& at, const D3DVECTOR& colour, float radius, DWORD value2, DWORD flags) {
    LightSpot_Add(&at, &colour, radius, 0, value2, flags);
}

// The light of a lit projectile or explosion: the type's colour, or the side colour of its
// colour index when it is tinted.
void AddObjectLight(const QGameObj* obj, float radius) {
    // Both the setting and the object's own flag are needed. An untinted object without a
    // definition gets a black colour.
    if (!Settings().LightMapsOn || !(obj->oFlags & OF_LIGHT_SPOT)) return;
    const D3DVECTOR colour =
        (obj->oFlags & OF_TINT) ? SideColour(obj->colour) : (obj->def ? obj->def->vLightColor : D3DVECTOR{});
    AddSpot(obj->vPos, colour, radius, 250, 0);
}

void ListProjectiles() {
    EachInUse(g_procMan.projectiles, [](QProjectile* p) {
        if (!(p->oFlags & OF_IN_VIEW) || (Docked(p) && !(p->prjFlags & 0x8))) return;
        // Append would refuse the pointer anyway; the test stands here so that a projectile left
        // out of the list adds no light either.
        if (g_nVisProjectiles >= kMaxVisProjectiles) return;
        Append(g_visProjectiles, g_nVisProjectiles, p);
        AddObjectLight(p, p->def ? p->def->radius : 0.0f);
    });
}

void ListExplosions() {
    EachInUse(g_procMan.explosions, [](QExplosion* e) {
        if (!(e->oFlags & OF_IN_VIEW) || Docked(e) || g_nVisExplosions >= kMaxVisExplosions) return;
        Append(g_visExplosions, g_nVisExplosions, e);
        AddObjectLight(e, e->lightRadius);
    });
}

// The spots on the ground under a unit that does not fly: its glow or its shadow (red while it
// dies), and its selection circle.
void AddUnitSpots(const QUnit* u) {
    const QSettings& s = Settings();
    const float r = u->def ? u->def->radius : 0.0f;
    const bool dying = u->hitpoints < 0;
    const D3DVECTOR dyingRed = {100, 0, 0};
    // An invulnerable unit glows in its owner's colour.
    if (s.LightMapsOn && (u->oFlags & OF_INVULNERABLE)) {
        // The glow takes the place of the shadow. With radius 2 the glow and the shadow have
        // radius 4 and the selection circle 6; a dying unit at shrink 0.5 has a red spot of radius
        // 2.
        AddSpot(u->vPos, GlowColour(u->iPlayer), 2.0f * r, 250, 0);
    } else if (s.ShadowsOn) {
        if (!dying)
            AddSpot(u->vPos, {0, 0, 0}, 2.0f * r, 190, 0);
        else
            AddSpot(u->vPos, dyingRed, 2.0f * r * u->shrink, 240, SPOT_BLOOD);
    } else if (s.LightMapsOn && dying) {
        // With shadows switched off a dying unit still gets its red spot, provided light maps are
        // on.
        AddSpot(u->vPos, dyingRed, 2.0f * r * u->shrink, 240, SPOT_BLOOD);
    }
    if (s.LightMapsOn && (u->oFlags & OF_SELECTED))
        AddSpot(u->vPos, SideColour(u->iPlayer), 3.0f * r, 250, SPOT_NO_OBJECTS | SPOT_RING);
}

void AppendUnits() {
    EachInUse(g_procMan.units, [](QUnit* u) {
        if (g_nDrawList >= kMaxDrawn || !Presentable(u)) return;
        // Outside editor placement a unit must pass both tests, one more than buildings and
        // statics.
        if (!g_bEditPlace && (!u->IsInVision() || !(u->poFlags & PO_SEEN_LOCAL))) return;
        // The spots are queued only for units that go on the list, so a full list or an unseen
        // unit leaves nothing on the ground.
        if (!(u->oFlags & OF_FLYING)) AddUnitSpots(u);
        AppendDrawn(u, !(u->oFlags & OF_IN_LIQUID));
    });
}

// Near enough and in front of the camera.
bool InFront(const D3DVECTOR& p) {
    const D3DVECTOR& c = g_cam.vPosition;
    D3DVECTOR d = {p.x - c.x, p.y - c.y, p.z - c.z};
    const float distSq = d.x * d.x + d.y * d.y + d.z * d.z;
    // Written as a negation so that a distance that is not a number is rejected as well.
    if (!(distSq < g_viewDistSq)) return false;
    const float len = std::sqrt(distSq);
    // At the camera's own position d stays zero, the dot product is 0 and the point is not listed.
    if (len > 0.0f) d = {d.x / len, d.y / len, d.z / len};
    const D3DVECTOR& f = g_cam.vDir;
    return d.x * f.x + d.y * f.y + d.z * f.z >= kFacingMin;
}

void ListEffects() {
    EachInUse(g_procMan.debris, [](QDebris* d) {
        if (InFront(d->vPos)) Append(g_visDebris, g_nVisDebris, d);
    });
    EachInUse(g_procMan.daObjs, [](QDAObj* d) {
        if (InFront(d->vPos)) Append(g_visDAs, g_nVisDAs, d);
    });
    EachInUse(g_procMan.emitters, [](QEmitter* e) {
        // Kinds 3, 5 and 6 are listed wherever they are, kinds 1 and 4 by their start point, and
        // other kinds not at all.
        const bool always = e->kind == 3 || e->kind == 5 || e->kind == 6;
        const bool tested = (e->kind == 1 || e->kind == 4) && InFront(e->start);
        if (always || tested) Append(g_visEmitters, g_nVisEmitters, e);
    });
}

float DistanceSqFromCamera(const D3DVECTOR& p) {
    const D3DVECTOR& c = g_cam.vPosition;
    const float dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
    return dx * dx + dy * dy + dz * dz;
}

// The listed DA objects farthest first: neighbours swap when the first is nearer.
void SortDAsFarthestFirst() {
    // Each pass moves the nearest remaining object to the end, so the inner range shrinks by one.
    // Squared distances give the same order as distances and save the root.
    for (int pass = 0; pass < g_nVisDAs; ++pass)
        for (int k = 0; k + 1 < g_nVisDAs - pass; ++k)
            if (DistanceSqFromCamera(g_visDAs[k]->vPos) < DistanceSqFromCamera(g_visDAs[k + 1]->vPos))
                std::swap(g_visDAs[k], g_visDAs[k + 1]);
}

void SetCull(DWORD mode) {
    if (g_pD3DDevice) g_pD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, mode);
}

void SetStage0AlphaOp(DWORD op) {
    if (g_pD3DDevice) g_pD3DDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, op);
}

void SetAntialias(DWORD on) {
    if (Settings().AntiAlias && g_pD3DDevice) g_pD3DDevice->SetRenderState(D3DRENDERSTATE_ANTIALIAS, on);
}

}  // namespace

// A negative index takes entry 0, so any int is a valid argument.
D3DVECTOR SideColour(int index) {
    return kSideColours[std::clamp(index, 0, kColourEntries - 1)];
}

D3DVECTOR GlowColour(int index) {
    return kGlowColours[std::clamp(index, 0, kColourEntries - 1)];
}

void BuildDrawLists() {
    ClearDrawLists();
    if (!g_drawList) return;
    // Buildings that fill the list shut out the statics. Units are appended last, so they find
    // only the places left over.
    if (AppendStanding(g_procMan.buildings)) AppendStanding(g_procMan.statics);
    ListProjectiles();
    ListExplosions();
    AppendUnits();
    ListEffects();
}

void SortDrawList() {
    // Reset before the early return, so that without a viewport no objects of an earlier frame are
    // drawn or picked.
    g_nDraw = 0;
    if (g_nDrawList == 0 || !g_pViewport) return;
    D3DTRANSFORMDATA data = {};
    data.dwSize = sizeof data;
    // The transform runs in place with the whole record as its stride, which steps over the obj
    // pointer. The point must therefore stay at the start of DrawRecord.
    data.lpIn = g_drawList;
    data.dwInSize = sizeof(DrawRecord);
    data.lpOut = g_drawList;
    data.dwOutSize = sizeof(DrawRecord);
    data.lpHOut = g_drawHVerts;
    DWORD offscreen = 0;
    g_pViewport->TransformVertices(static_cast<DWORD>(g_nDrawList), &data, D3DTRANSFORM_CLIPPED, &offscreen);
    const int n = g_nDrawList;
    for (int i = 0; i < n; ++i) {
        g_drawObjs[i] = g_drawList[i].obj;
        // After the transform point.x and point.y are screen coordinates; the world position has
        // to be read from the object.
        g_drawScreen[i] = {g_drawHVerts[i].dwFlags, g_drawList[i].point.x, g_drawList[i].point.y, g_drawHVerts[i].hz};
    }
    // Nearest first; equal depths keep their order.
    for (int pass = 0; pass < n; ++pass)
        for (int k = 0; k + 1 < n - pass; ++k)
            if (g_drawScreen[k + 1].hz < g_drawScreen[k].hz) {
                // Both arrays swap together, because picking uses one index for the object and its
                // screen point. Depths 0.9, 0.2, 0.5 end as 0.2, 0.5, 0.9 and are drawn from the
                // last to the first.
                std::swap(g_drawScreen[k], g_drawScreen[k + 1]);
                std::swap(g_drawObjs[k], g_drawObjs[k + 1]);
            }
    g_nDraw = n;
}

void DrawSortedObjects() {
    if (g_nDrawList == 0) return;
    SetAntialias(1);
    SetCull(D3DCULL_NONE);
    for (int i = g_nDraw - 1; i >= 0; --i) {
        g_drawObjs[i]->Render();
        g_drawObjs[i]->SetInView();
        // With 25 objects the cursor is refreshed at indices 20, 10 and 0, so it is renewed during
        // a long draw and once after the nearest object.
        if (i % 10 == 0 && !g_bMouseLook && !menuMan.open) RefreshCursorOnFront();
    }
    SetCull(D3DCULL_CCW);
    SetAntialias(0);
    // Comes after the loop, so a highlight cleared here was still set while the objects rendered.
    DropHoverAfterDraw();
    EachInUse(g_procMan.spells, [](QSpell* s) {
        if (!Docked(s)) s->Render();
    });
}

void DrawProjectilesAndDebris() {
    for (int i = 0; i < g_nVisProjectiles; ++i)
        g_visProjectiles[i]->Render();
    for (int i = 0; i < g_nVisDebris; ++i)
        g_visDebris[i]->Render();
}

void DrawPlacementGhost(int x, int y) {
    auto* b = dynamic_cast<QPlayerGameObj*>(g_pPlacing);
    D3DVECTOR p;
    // With nothing being placed the cast yields null, and without ground under the cursor there is
    // no place to show; either way the building stays where it was.
    if (!b || !g_terrainView.PickGround(x, y, &p, 0, nullptr)) return;
    b->SetPosition(p, 0);
    b->DropToTerrain(0);
    b->Update();
    // The margin of 2 is added before the fraction is cut off: a radius of 3.5 gives 5.
    const LONG size = static_cast<LONG>((b->def ? b->def->radius : 0.0f) + 2.0f);
    const bool blocked = g_procMan.IsAreaBlocked(p, size, b, b->owner, 0) != 0;
    const DWORD oldShade = b->shade;
    // The shade and PO_SHADED are set for this one Render call only, and the old shade is put back
    // after it.
    b->shade = !blocked && CanBuildAt(p) ? kGhostFree : kGhostBlocked;
    b->poFlags |= PO_SHADED;
    b->Render();
    b->poFlags &= ~PO_SHADED;
    b->shade = oldShade;
}

void DrawExplosions() {
    for (int i = 0; i < g_nVisExplosions; ++i)
        g_visExplosions[i]->Render();
}

void DrawBlendedEffects() {
    // Returning here leaves the render states untouched, so there is nothing to restore.
    if (g_nVisDAs == 0 && g_nVisEmitters == 0 && g_procMan.particleSystems.count == 0) return;
    const QSettings& s = Settings();
    if (s.MipMapsOn) TSS_MipMapsOff();
    RS_SetAlphaBlend(1);
    // Without depth writes a blended surface does not hide what is drawn behind it later.
    RS_SetZWrite(0);
    RS_SetColorKey(s.ColorKeyDecals ? 1 : 0);
    RS_SetZBias(1);
    RS_SetDither(0);
    RS_SetFog(0);
    SetCull(D3DCULL_NONE);
    SortDAsFarthestFirst();
    TSS_ModulateTextureAlpha();
    for (int i = 0; i < g_nVisDAs; ++i)
        g_visDAs[i]->Draw();
    SetStage0AlphaOp(D3DTOP_MODULATE);
    ParticlesRenderAll();
    SetCull(D3DCULL_CCW);
    RS_Set(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
    for (int i = 0; i < g_nVisEmitters; ++i)
        g_visEmitters[i]->Render();
    // The states go back to fixed values or to the settings, not to values saved at the start. A
    // state changed above needs its counterpart here, or it leaks into later drawing.
    RS_SetAlphaBlend(0);
    RS_SetZWrite(1);
    RS_SetColorKey(0);
    RS_SetZBias(0);
    RS_SetDither(s.DitherOn ? 1 : 0);
    RS_SetFog(s.FogOn ? 1 : 0);
    SetStage0AlphaOp(D3DTOP_SELECTARG1);
    TSS_ModulateDiffuseAlpha();
    if (s.MipMapsOn) TSS_MipMapsOn();
}
