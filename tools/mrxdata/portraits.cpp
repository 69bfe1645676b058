#include "tools/mrxdata/portraits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "levels/atmosphere.h"
#include "objects/archive.h"
#include "objects/frame_math.h"
#include "objects/game_obj.h"
#include "world/da.h"
#include "objects/mesh.h"
#include "objects/obj_render.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "platform/surface_util.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "tools/mrxdata/terrain_scene.h"
#include "ui/vision_map.h"
#include "units/building.h"
#include "units/player.h"
#include "units/static_obj.h"
#include "units/unit.h"

namespace {

constexpr int kOversample = 4;
constexpr Rgb kBackdrop = {84, 98, 112};
// Where the portraits stand, away from the origin so no frame sits on the axes' corner.
constexpr D3DVECTOR kStand = {100, 0, 100};
// The light: from above, beside and behind the camera, and the objects' sky factors.
constexpr D3DVECTOR kLight = {0.7f, 0.75f, 0.25f};
constexpr float kSkyFactor = 0.55f;
// The view: from the front (+z), to the right and a little above; the angle of view, and the
// share of the half picture the object reaches.
constexpr D3DVECTOR kView = {-0.5f, -0.3f, -0.8f};
constexpr float kFov = 45.0f;
constexpr float kFill = 0.92f;
// The most height framed, in breadths of the figure.
constexpr float kTallest = 1.3f;

PortraitSet* g_portraits = nullptr;

Picture Backdrop() {
    Picture p;
    p.width = p.height = kPortraitSide;
    for (int i = 0; i < kPortraitSide * kPortraitSide; ++i)
        p.bgr += std::string{static_cast<char>(kBackdrop.b), static_cast<char>(kBackdrop.g),
                             static_cast<char>(kBackdrop.r)};
    return p;
}

DWORD FloatWord(float f) {
    DWORD w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// The world box of the object's meshes (without the dock markers) in its pose.
bool WorldBox(const QGameObj& o, D3DVECTOR* lo, D3DVECTOR* hi) {
    bool any = false;
    for (LONG i = 0; i < kMaxNodes; ++i) {
        const QGameObjNode& n = o.nodes[i];
        if (!n.frame) continue;
        D3DMATRIX world;
        MatMultiply(&world, &n.mNode, &o.mWorld);
        for (const QMesh* m = n.meshes; m; m = m->pNext) {
            if (MeshDock(m->meshFlags) >= 0 || m->nVerts == 0) continue;
            for (int c = 0; c < 8; ++c) {
                const D3DVECTOR corner = {c & 1 ? m->vBoxMax.x : m->vBoxMin.x, c & 2 ? m->vBoxMax.y : m->vBoxMin.y,
                                          c & 4 ? m->vBoxMax.z : m->vBoxMin.z};
                D3DVECTOR p;
                TransformPoint(&p, &corner, &world);
                if (!any) *lo = *hi = p;
                lo->x = std::min(lo->x, p.x), lo->y = std::min(lo->y, p.y), lo->z = std::min(lo->z, p.z);
                hi->x = std::max(hi->x, p.x), hi->y = std::max(hi->y, p.y), hi->z = std::max(hi->z, p.z);
                any = true;
            }
        }
    }
    return any;
}

// The distance from the box's centre along the view at which every corner of the box lies within
// the view's half angle, with a small margin: the box fills the picture whatever its shape.
float FramingDistance(const D3DVECTOR& lo, const D3DVECTOR& hi, const D3DVECTOR& centre, const D3DVECTOR& forward) {
    const D3DVECTOR worldUp = {0, 1, 0};
    D3DVECTOR right, up;
    VecCross(&right, &worldUp, &forward);
    VecNormalize(&right);
    VecCross(&up, &forward, &right);
    const float reach = std::tan(kFov * 0.5f * 3.14159265f / 180.0f) * kFill;
    float distance = 1.0f;
    for (int c = 0; c < 8; ++c) {
        const D3DVECTOR corner = {c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z};
        D3DVECTOR d;
        VecSub(&d, &corner, &centre);
        const float across = std::max(std::fabs(VecDot(&d, &right)), std::fabs(VecDot(&d, &up)));
        distance = std::max(distance, across / reach - VecDot(&d, &forward));
    }
    return distance;
}

QGameObj* Create(QResource* def) {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(def->id);
    s.player = 0;
    s.position = kStand;
    QGameObj* o = nullptr;
    switch (def->kind) {
        case KIND_UNIT: o = g_procMan.CreateUnit(s); break;
        case KIND_BUILDING: o = g_procMan.CreateBuilding(s); break;
        case KIND_STATIC: o = g_procMan.CreateStatic(s); break;
        default: break;
    }
    if (!o) return nullptr;
    o->SetPosition(kStand, 0);
    o->SetColor(0);
    o->UpdatePose();
    return o;
}

// The backdrop in the back buffer's own pixel format.
DWORD BackdropPixel() {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    g_pBackSurf->GetSurfaceDesc(&d);
    const DDPIXELFORMAT& f = d.ddpfPixelFormat;
    auto place = [](int value, DWORD mask) {
        if (!mask) return DWORD{0};
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const DWORD top = mask >> shift;
        return (static_cast<DWORD>(value) * top / 255) << shift;
    };
    return place(kBackdrop.r, f.dwRBitMask) | place(kBackdrop.g, f.dwGBitMask) | place(kBackdrop.b, f.dwBBitMask);
}

// The back buffer's pixels averaged down by the oversampling into a portrait.
Picture ReadPortrait() {
    Picture p = Backdrop();
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    if (FAILED(g_pBackSurf->Lock(nullptr, &d, DDLOCK_WAIT, nullptr))) return p;
    const DDPIXELFORMAT& f = d.ddpfPixelFormat;
    auto channel = [](DWORD pixel, DWORD mask) {
        if (!mask) return 0;
        int shift = 0;
        while (!((mask >> shift) & 1))
            ++shift;
        const DWORD top = mask >> shift;
        return static_cast<int>(((pixel >> shift) & top) * 255 / top);
    };
    const int bytes = static_cast<int>(f.dwRGBBitCount / 8);
    for (int y = 0; y < kPortraitSide; ++y)
        for (int x = 0; x < kPortraitSide; ++x) {
            int sum[3] = {0, 0, 0};
            for (int sy = 0; sy < kOversample; ++sy)
                for (int sx = 0; sx < kOversample; ++sx) {
                    const BYTE* at = static_cast<const BYTE*>(d.lpSurface) +
                                     (y * kOversample + sy) * d.lPitch + (x * kOversample + sx) * bytes;
                    DWORD pixel = 0;
                    std::memcpy(&pixel, at, static_cast<size_t>(bytes));
                    sum[0] += channel(pixel, f.dwBBitMask);
                    sum[1] += channel(pixel, f.dwGBitMask);
                    sum[2] += channel(pixel, f.dwRBitMask);
                }
            for (int k = 0; k < 3; ++k) {
                // Pure black is a button's colour key: the darkest shade stays just above it.
                const int v = std::max(8, sum[k] / (kOversample * kOversample));
                p.bgr[(static_cast<size_t>(y) * kPortraitSide + x) * 3 + k] = static_cast<char>(v);
            }
        }
    g_pBackSurf->Unlock(nullptr);
    return p;
}

// The game's state the drawing takes over, put back at the end.
struct Borrowed {
    WORD* objInfo = pObjInfo;
    BYTE* visionCopy = g_visionCopy;
    D3DVECTOR lightDir = g_lightDir;
    QDA* chrome = g_daSysChrome;  // the first object made loads it from the archive drawn
    DWORD atmosphere[kAtmosphereWords];
    Borrowed() { std::memcpy(atmosphere, g_atmosphere, sizeof atmosphere); }
    ~Borrowed() {
        pObjInfo = objInfo;
        g_visionCopy = visionCopy;
        g_lightDir = lightDir;
        g_daSysChrome = chrome;
        std::memcpy(g_atmosphere, atmosphere, sizeof atmosphere);
    }
};

}  // namespace

PortraitSet::PortraitSet() : outer_(g_portraits) {
    g_portraits = this;
}

PortraitSet::~PortraitSet() {
    g_portraits = outer_;
}

Picture PortraitSet::Portrait(const std::string& type) {
    if (!g_portraits) return Backdrop();
    g_portraits->asked_.insert(type);
    const auto it = g_portraits->drawn_.find(type);
    return it == g_portraits->drawn_.end() ? Backdrop() : it->second;
}

bool PortraitSet::Draw(const std::string& base, std::string* why) {
    const int side = kPortraitSide * kOversample;
    Borrowed borrowed;
    TerrainScene scene({side, side, kFov});
    if (!scene.Ready() || !g_kdf.Open(base.c_str())) {
        *why = scene.Ready() ? std::string(g_kdf.LastError()) : "no display to draw the portraits on";
        return false;
    }
    std::vector<WORD> counters(static_cast<size_t>(kObjInfoRecords) * kObjInfoCounters, 0);
    std::vector<BYTE> vision(static_cast<size_t>(kVisionMapSize) * kVisionMapSize, 1);
    pObjInfo = counters.data();
    g_visionCopy = vision.data();
    g_atmosphere[ATMOS_SKY_RED] = g_atmosphere[ATMOS_SKY_GREEN] = g_atmosphere[ATMOS_SKY_BLUE] = FloatWord(kSkyFactor);
    g_lightDir = kLight;
    VecNormalize(&g_lightDir);
    bool ok = g_procMan.Init() == 1;
    if (!ok) *why = "the object pools cannot be made";
    for (auto it = asked_.begin(); ok && it != asked_.end(); ++it) {
        LONG id = 0;
        for (DWORD kind : {KIND_UNIT, KIND_BUILDING, KIND_STATIC})
            if (!id) id = g_kdf.FindId(it->c_str(), kind);
        QResource* def = id ? g_kdf.LoadObject(id, 1) : nullptr;
        QGameObj* o = def ? Create(def) : nullptr;
        D3DVECTOR lo = {}, hi = {};
        if (!o || !WorldBox(*o, &lo, &hi)) {
            *why = base + ": no unit, building or static type \"" + *it + "\" with a model to portray" +
                   (g_kdf.FindId("DASysChrome", KIND_DA) ? "" : " (objects are made with the DA \"DASysChrome\")");
            ok = false;
            break;
        }
        // A tall figure is framed from its top down, head and shoulders, so it reads at this size.
        const float breadth = std::max(hi.x - lo.x, hi.z - lo.z);
        if (hi.y - lo.y > kTallest * breadth) lo.y = hi.y - kTallest * breadth;
        D3DVECTOR forward = kView;
        VecNormalize(&forward);
        const D3DVECTOR centre = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
        const float distance = FramingDistance(lo, hi, centre, forward);
        const D3DVECTOR eye = {centre.x - forward.x * distance, centre.y - forward.y * distance,
                               centre.z - forward.z * distance};
        TerrainScene::PlaceCamera(eye, forward);
        g_pD3DDevice->SetTransform(D3DTRANSFORMSTATE_VIEW, &g_viewMatrix);
        BeginFrameScene();
        SurfFill(g_pBackSurf, nullptr, BackdropPixel());  // over the scene's own clear
        o->Render();
        g_pD3DDevice->EndScene();
        g_bInScene = 0;
        drawn_[*it] = ReadPortrait();
    }
    g_procMan.Release();
    g_kdf.Reset();
    g_kdf.Close();
    return ok;
}
