/*
 * Builds the small game world the effect tests run in and takes it down again. Archive gathers
 * definition records, made by the local builder functions, under fixed ids; the constructor points
 * the game's globals at its own device, terrain and counters, writes and opens that archive and
 * initialises the pools, and sets ok when this succeeds. The static helpers then create objects
 * through g_procMan or read its pools and the host's trace, so they need a living world. Since
 * this state is global, one world must be destroyed before the next is built.
 */
#include "tests/world/effects_world.h"

#include <algorithm>

#include "objects/mesh.h"
#include "platform/sound.h"
#include "platform/sound3d.h"
#include "shell/game_init.h"
#include "shell/lightning.h"
#include "shell/startup.h"
#include "shell/startup_sound.h"
#include "tests/fixtures/game_state.h"
#include "tests/world/flat_ground.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/ox_writer.h"
#include "tools/writers/primitives.h"
#include "tools/writers/sound_writer.h"
#include "units/building.h"
#include "units/player.h"
#include "units/unit.h"
#include "world/emitter.h"
#include "world/explosion.h"
#include "world/particle_system.h"

namespace effects {

ExplosionFields DefaultExplosion() {
    ExplosionFields x;
    x.daId = kFire;
    x.soundId = kBang;
    x.damage = 100;
    x.damageRadius = 10;
    x.damageSpread = 20;
    x.kindA = kKindA;
    x.kindB = kKindB;
    x.waves = 4;
    return x;
}

ByteWriter ExplosionRecord(const ExplosionFields& x, const std::string& model) {
    ByteWriter w;
    WriteMenuPart(w, MenuFields());
    ModelTypeFields t;
    t.radius = kExplosionRadius;
    t.lifetime = 1.0f;
    t.airSpeed = 8.0f;
    WriteModelTypePart(w, t, model);
    WriteExplosionPart(w, x);
    return w;
}

}  // namespace effects

using namespace effects;

namespace {

// Blue drops by 40 a frame, which tells the frames apart: {200, 200, 250} with two frames gives
// blue 250 and 210. The narrowing to a byte wraps once 40 * i exceeds c.b, so keep the count
// small.
DASource Frames(int count, Rgb c) {
    DASource da;
    for (int i = 0; i < count; ++i)
        da.frames.push_back(SolidFrame(0.1f, 1.0f, 4, 4, {c.r, c.g, static_cast<uint8_t>(c.b - 40 * i)}));
    return da;
}

ByteWriter Target(DWORD kind, float radius) {
    ByteWriter w;
    MenuFields m;
    m.flags = 0x1Fu << MENU_PLAYER_SHIFT;
    WriteMenuPart(w, m);
    ModelTypeFields t;
    t.radius = radius;
    t.hitPoints = 1000;
    t.halfExtents[0] = t.halfExtents[1] = t.halfExtents[2] = radius;
    WriteModelTypePart(w, t, "");
    WriteDefaultKindPart(w, kind);
    return w;
}

ByteWriter Wreck(DWORD kind) {
    OxModel m;
    OxFrame hull;
    hull.name = "Hull";
    hull.id = 1;
    hull.baseKeys = {OxKey{}};
    hull.baseKeys[0].scale[0] = hull.baseKeys[0].scale[1] = hull.baseKeys[0].scale[2] = 1.0f;
    hull.meshes = {BoxMesh("HULL", {2, 2, 2}, {0, 1, 0}), DockMarkerMesh(1, {0, 2, 0}, {0, 0, 1}, {0, 1, 0}),
                   BoxMesh("BASE", {3, 0.2f, 3})};
    // The copy brings along Hull's key with its scale of 1, so it must come after the key is
    // filled in; name, id, parent and meshes are then replaced.
    OxFrame top = hull;
    top.name = "Top";
    top.id = 2;
    top.parent = 1;
    top.meshes = {BoxMesh("PLAYER", {1, 1, 1}, {0, 2.5f, 0}), BoxMesh("CHROME", {0.5f, 0.5f, 0.5f}, {1, 2, 0})};
    m.frames = {hull, top};
    ByteWriter w;
    MenuFields menu;
    menu.flags = 0x1Fu << MENU_PLAYER_SHIFT;
    WriteMenuPart(w, menu);
    ModelTypeFields t;
    t.radius = 2.0f;
    t.hitPoints = 100;
    t.halfExtents[0] = t.halfExtents[1] = t.halfExtents[2] = 1.0f;
    WriteModelTypePart(w, t, WriteOx(m));
    WriteDefaultKindPart(w, kind);
    return w;
}

// 2205 samples at 22050 a second make 0.1 s.
ByteWriter Tone() {
    return SoundRecord(SineWav(1, 22050, 16, 2205, 1000.0, 8000.0));
}

// Explosion passes its point here; units and buildings are spawned at the origin and moved
// afterwards by SetPosition.
SpawnInfo SpawnOf(LONG defId, int player, const D3DVECTOR& at = {}) {
    SpawnInfo s;
    s.defId = static_cast<DWORD>(defId);
    s.player = static_cast<BYTE>(player);
    s.position = at;
    return s;
}

void StartSound() {
    if (DirectSoundCreate(nullptr, &g_pDS, nullptr) != DS_OK) return;
    g_pDS->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE);
}

}  // namespace

KdfWriter EffectsWorld::Archive(const std::vector<std::string>& leaveOut) {
    KdfWriter w;
    // Leaving a name out also frees its id, so a test can add its own record under the same id and
    // name.
    auto add = [&](LONG id, DWORD kind, const std::string& name, const ByteWriter& record) {
        if (std::find(leaveOut.begin(), leaveOut.end(), name) == leaveOut.end()) w.Add(id, kind, name, "", record);
    };
    add(kChrome, KIND_DA, "DASysChrome", DARecord(DASource()));
    add(kFire, KIND_DA, "DAFire", DARecord(Frames(1, {255, 160, 40})));
    add(kBang, KIND_SOUND, "SNDBang", Tone());
    add(kLBolt, KIND_DA, "DASysLBolt", DARecord(Frames(1, {255, 255, 255})));
    add(kThunder, KIND_SOUND, "SNDSysThunder", Tone());
    add(kFF, KIND_DA, "DASysFF", DARecord(Frames(2, {200, 200, 250})));
    add(kSkull, KIND_DA, "DASysIODSkull", DARecord(Frames(1, {250, 250, 250})));
    add(kUnit, KIND_UNIT, "Target", Target(KIND_UNIT, 0.5f));
    add(kBuilding, KIND_BUILDING, "Tower", Target(KIND_BUILDING, 1.0f));
    add(kWreckUnit, KIND_UNIT, "WreckUnit", Wreck(KIND_UNIT));
    add(kWreckBuilding, KIND_BUILDING, "WreckHall", Wreck(KIND_BUILDING));
    add(kExplosionType, KIND_EXPLOSION, "XPBang", ExplosionRecord(DefaultExplosion()));
    return w;
}

EffectsWorld::EffectsWorld(const KdfWriter& archive, bool sound) {
    g_pD3D = device.d3d;
    g_pD3DDevice = device.dev;
    g_cam.Init();
    SOUND3D_Init();
    if (sound) StartSound();
    // pObjInfo points into this vector, so it must keep its size while the world lives.
    counters.assign(static_cast<size_t>(kObjInfoRecords) * kObjInfoCounters, 0);
    pObjInfo = counters.data();
    AddFlatSquare(terrain, 0, 0, 0, 64, 64, 0.0f);
    AddFlatSquare(terrain, MESH_WATER, 20, 20, 28, 28, 2.0f);
    terrain.width = terrain.depth = 64.0f;
    g_pTerrain = &terrain;
    g_viewDist = 100.0f;
    // Holds the square of g_viewDist, 100 * 100; change the two together.
    g_viewDistSq = 10000.0f;
    g_frameTime = 1.0f / 64;
    g_identityMatrix = d3dtest::Identity();
    g_worldMatrix = d3dtest::Identity();
    ResetRenderStates();  // the cache and the device agree, as after game initialisation
    // Frames kept from an earlier world would hide a missing skull effect, so each world starts
    // without them.
    g_skullFrames = nullptr;
    // The order matters: && stops at the first failure, so a file that was not written is not
    // opened, and the pools are not initialised without an open archive.
    ok = archive.Write("effects") && g_kdf.Open("effects") == 1 && g_procMan.Init() == 1;
    // The bolts' template, DA and thunder, as game initialisation loads them.
    if (ok) LIGHTNING_Init();
}

// The members are destroyed after this body, so the globals that point at the device, terrain and
// counters are cleared here first. The pools are released while the archive is still open.
EffectsWorld::~EffectsWorld() {
    SOUND3D_Release();
    g_daLBolt = nullptr;
    g_sndThunder = nullptr;
    g_daForceField = nullptr;
    g_skullFrames = nullptr;
    g_procMan.Release();
    g_kdf.Reset();
    SafeRelease(g_pDS);
    g_pTerrain = nullptr;
    pObjInfo = nullptr;
    g_pD3DDevice = nullptr;
    g_pD3D = nullptr;
    PutBackGameState();
}

QExplosion* EffectsWorld::Explosion(LONG typeId, const D3DVECTOR& at, int player) {
    return g_procMan.CreateExplosion(SpawnOf(typeId, player, at));
}

QGameObj* EffectsWorld::Unit(const D3DVECTOR& at, int player) {
    QGameObj* u = g_procMan.CreateUnit(SpawnOf(kUnit, player));
    if (u) u->SetPosition(at, 1);
    return u;
}

QGameObj* EffectsWorld::Building(const D3DVECTOR& at, int player) {
    QGameObj* b = g_procMan.CreateBuilding(SpawnOf(kBuilding, player));
    if (b) b->SetPosition(at, 1);
    return b;
}

// Whatever is not KIND_UNIT becomes a building, so kind must agree with the definition that defId
// names. The result is null when the create call gives none.
QGameObj* EffectsWorld::Placed(DWORD kind, LONG defId, const D3DVECTOR& at, int player) {
    QGameObj* o = kind == KIND_UNIT ? static_cast<QGameObj*>(g_procMan.CreateUnit(SpawnOf(defId, player)))
                                    : static_cast<QGameObj*>(g_procMan.CreateBuilding(SpawnOf(defId, player)));
    if (o) o->SetPosition(at, 1);
    return o;
}

std::vector<QParticleSystem*> EffectsWorld::Bursts() {
    std::vector<QParticleSystem*> out;
    const auto& pool = g_procMan.particleSystems;
    for (LONG i = 0; i < pool.count; ++i)
        out.push_back(&pool.objects[pool.active[i]]);
    return out;
}

std::vector<std::string> EffectsWorld::Traced(const std::vector<std::string>& prefixes) {
    std::vector<std::string> out;
    for (const std::string& l : host::TraceLines())
        for (const std::string& p : prefixes)
            if (l.rfind(p, 0) == 0) {
                out.push_back(l);
                // Stops at the first match, so a line that begins with two of the prefixes is
                // listed once.
                break;
            }
    return out;
}
