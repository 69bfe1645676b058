/*
 * Builds the data the object renderer's tests draw with, and sets up and tears down the global
 * state around it. The model and archive helpers fill a KdfWriter, which has to be complete before
 * a RenderWorld is constructed from it, since the constructor writes it out and opens it. From
 * then on the globals point at the world's own device and tables, so two worlds cannot be alive at
 * once. Create and Look then work through those globals and the device.
 */
#include "tests/objects/render_world.h"

#include "objects/archive.h"
#include "objects/frame_math.h"
#include "objects/proc_man.h"
#include "objects/vec_math.h"
#include "levels/atmosphere.h"
#include "platform/render_states.h"
#include "platform/sysinfo.h"
#include "platform/texture_stages.h"
#include "shell/camera.h"
#include "shell/edit_place.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/da_writer.h"
#include "ui/vision_map.h"
#include "units/building.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/spell.h"
#include "units/static_obj.h"
#include "units/ti.h"
#include "units/unit.h"
#include "units/weapon.h"
#include "world/da.h"
#include "world/explosion.h"
#include "world/light_spot.h"
#include "world/particle_system.h"

// Defined here because the header merely declares it; the destructor's delete needs the complete
// type.
struct RenderWorld::Textures {
    TextureDevice device;
};

namespace {

// Frames of one colour, frame 7 white; the top-left pixel of each, which keys the texture, black.
DASource Frames(int n, Rgb colour) {
    DASource da;
    for (int i = 0; i < n; ++i) {
        DAFrameSource f = SolidFrame(0.1f, 1.0f, 4, 4, i == 7 ? Rgb{255, 255, 255} : colour);
        // Overwrites the three colour bytes of the first pixel in place, so the picture keeps its
        // size.
        f.picture.bgr.replace(0, 3, 3, '\0');
        da.frames.push_back(f);
    }
    return da;
}

// Passes a null from a full or failing pool through. The pose is updated after the position is
// set, so that the matrices are built from the new place.
template <typename T>
QGameObj* Placed(T* obj, const D3DVECTOR& at) {
    if (!obj) return nullptr;
    obj->SetPosition(at, 1);
    obj->UpdatePose();
    return obj;
}

}  // namespace

OxModel OneFrameModel(std::vector<OxMesh> meshes, std::vector<OxTexture> textures) {
    OxModel m;
    m.textures = std::move(textures);
    OxFrame body = FrameOf("Body", 1, 0);
    body.meshes = std::move(meshes);
    m.frames = {body};
    return m;
}

OxMesh FacingTriangle(const std::string& name, float alpha) {
    OxMesh m;
    m.name = name;
    m.alpha = alpha;
    for (Vec3 p : {Vec3{-1, -1, 0}, Vec3{1, -1, 0}, Vec3{0, 1, 0}})
        m.verts.push_back({{p.x, p.y, p.z}, {0, 0, -1}, 0.25f, 0.75f});
    // In face order the corners are (-1, -1), (0, 1), (1, -1), so P2 - P0 = (2, 0, 0) and P1 - P0
    // = (1, 2, 0), whose cross product is (0, 0, 4).
    m.faces = {0, 2, 1};
    return m;
}

ModelTypeFields RenderFields() {
    ModelTypeFields t;
    t.radius = 1.0f;
    t.centreHeight = 1.0f;
    t.halfExtents[0] = t.halfExtents[1] = t.halfExtents[2] = 1.0f;
    t.hitPoints = 100;
    t.armour = 50;
    return t;
}

void AddModelType(KdfWriter& archive, LONG id, DWORD kind, const OxModel& model, const ModelTypeFields& fields) {
    ByteWriter w;
    MenuFields menu;
    // Five adjacent bits, starting at the player shift.
    menu.flags = 0x1Fu << MENU_PLAYER_SHIFT;
    WriteMenuPart(w, menu);
    WriteModelTypePart(w, fields, WriteOx(model));
    WriteDefaultKindPart(w, kind);
    archive.Add(id, kind, "Type" + std::to_string(id), "", w);
}

std::vector<host::D3DDrawRecord> MeshDrawsOf(const host::D3DRecorder& rec) {
    std::vector<host::D3DDrawRecord> out;
    // The name is compared as text through std::string; comparing the pointers would depend on
    // where the literals lie.
    for (const host::D3DDrawRecord& d : rec.Draws())
        if (std::string(d.method) == "DrawIndexedPrimitiveStrided") out.push_back(d);
    return out;
}

KdfWriter RenderWorld::Archive(int chromeFrames, int electricityFrames, int particleFrames) {
    KdfWriter w;
    w.Add(kRenderChromeId, KIND_DA, "DASysChrome", "", DARecord(Frames(chromeFrames, {240, 240, 244})));
    w.Add(kRenderElectricityId, KIND_DA, "DASysUnitElectricity", "",
          DARecord(Frames(electricityFrames, {40, 80, 255})));
    w.Add(kRenderParticlesId, KIND_DA, "DASysParticles", "", DARecord(Frames(particleFrames, {255, 128, 0})));
    return w;
}

// The globals are set before the archive is opened and the pools are initialised. A failure does
// not throw; it leaves ok false, which a test has to check before it uses the world.
RenderWorld::RenderWorld(const KdfWriter& archive) : textures_(new Textures) {
    g_pD3D = device.d3d;
    g_pD3DDevice = device.dev;
    counters_.assign(static_cast<size_t>(kObjInfoRecords) * kObjInfoCounters, 0);
    pObjInfo = counters_.data();
    vision_.assign(static_cast<size_t>(kVisionMapSize) * kVisionMapSize, 1);
    g_visionCopy = vision_.data();
    g_sysInfo.settings.LightingOn = 1;
    g_sysInfo.settings.ColorKeyDecals = 1;
    g_sysInfo.settings.FogOn = 0;
    g_sysInfo.settings.DitherOn = 0;
    for (DWORD& word : g_atmosphere)
        word = 0;
    g_nLightSpots = 0;
    g_elecClock = 0;
    g_elecFrame = 0;
    g_frameTime = 0;
    g_bEditPlace = 0;
    g_billboardMatrix = g_identityMatrix;
    g_curTexture0 = nullptr;
    ResetRenderStates();
    // The && chain keeps the order write, open, initialise, and stops at the first failure.
    ok = archive.Write("render") && g_kdf.Open("render") == 1 && g_procMan.Init() == 1;
    // A dynamic_cast gives null both for a null pointer and for a resource of another class, so
    // either case ends in ok being false.
    g_daUnitElectricity = dynamic_cast<QDA*>(g_kdf.LoadObject(kRenderElectricityId, 1));
    g_daParticles = dynamic_cast<QDA*>(g_kdf.LoadObject(kRenderParticlesId, 1));
    ok = ok && g_daUnitElectricity && g_daParticles;
    D3DMATRIX proj = d3dtest::GameProjection();
    device.dev->SetTransform(D3DTRANSFORMSTATE_PROJECTION, &proj);
    device.SetViewport(d3dtest::GameViewport(0, 0, 64, 64));
    Look({100, 0, 90}, {0, 0, 1});
    device.ClearDepth();
    ok = ok && device.dev->BeginScene() == D3D_OK;
}

// The pools are released while the counter table, the vision copy and the archive are still in
// place. The globals are nulled last, because the vectors and the device they point to are
// destroyed right after this body.
RenderWorld::~RenderWorld() {
    device.dev->EndScene();
    g_procMan.Release();
    g_daUnitElectricity = nullptr;
    g_daParticles = nullptr;
    g_kdf.Reset();
    delete textures_;
    g_curTexture0 = nullptr;
    g_visionCopy = nullptr;
    pObjInfo = nullptr;
    g_pD3DDevice = nullptr;
    g_pD3D = nullptr;
}

// The definition is loaded first because its kind picks the pool. A kind without a pool here, such
// as KIND_DA, gives null.
QGameObj* RenderWorld::Create(LONG defId, const D3DVECTOR& at, int player) {
    QResource* def = g_kdf.LoadObject(defId, 1);
    if (!def) return nullptr;
    SpawnInfo s;
    s.defId = static_cast<DWORD>(defId);
    s.player = static_cast<BYTE>(player);
    s.position = at;
    switch (def->kind) {
        case KIND_EXPLOSION: return Placed(g_procMan.CreateExplosion(s), at);
        case KIND_PROJECTILE: return Placed(g_procMan.CreateProjectile(s), at);
        case KIND_WEAPON: return Placed(g_procMan.CreateWeapon(s), at);
        case KIND_SPELL: return Placed(g_procMan.CreateSpell(s), at);
        case KIND_TI: return Placed(g_procMan.CreateTI(s), at);
        case KIND_UNIT: return Placed(g_procMan.CreateUnit(s), at);
        case KIND_BUILDING: return Placed(g_procMan.CreateBuilding(s), at);
        case KIND_STATIC: return Placed(g_procMan.CreateStatic(s), at);
        default: return nullptr;
    }
}

void RenderWorld::Look(const D3DVECTOR& eye, const D3DVECTOR& dir) {
    g_cam.Init();
    g_cam.SetPosition(&eye);
    g_cam.vDir = dir;
    g_cam.vUp = {0, 1, 0};
    // Up x direction gives the right vector: (0, 1, 0) x (0, 0, 1) = (1, 0, 0). A direction
    // parallel to up would make it zero, so the camera cannot look straight up or down.
    VecCross(&g_cam.vRight, &g_cam.vUp, &g_cam.vDir);
    D3DMATRIX view;
    MatLookAt(&view, &eye, &dir, &g_cam.vUp);
    device.dev->SetTransform(D3DTRANSFORMSTATE_VIEW, &view);
}

// Reads the view back from the device, so the result follows the latest Look. The node index is
// not checked.
D3DMATRIX RenderWorld::ChromeMatrix(const QGameObj& obj, int node) {
    D3DMATRIX view, world, m;
    device.dev->GetTransform(D3DTRANSFORMSTATE_VIEW, &view);
    MatMultiply(&world, &obj.nodes[node].mNode, &obj.mWorld);
    MatMultiply(&m, &view, &world);
    return m;
}
