// The world of the effect tests (explosions, debris, emitters): the software 3D device as the
// game's device with the tools' texture loading, DirectSound on the null host, flat ground at
// height 0 from (0, 0) to (64, 64) with water at height 2 over (20, 20) to (28, 28), an archive
// of the effects' resources opened in g_kdf, the pools initialised, the camera at the origin
// looking along +z, a view distance of 100 and frames of 1/64 s.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/proc_man.h"
#include "shell/frame.h"
#include "tests/host/d3d_canvas.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/kdf_writer.h"
#include "world/terrain.h"

class QGameObj;
class QExplosion;
class QParticleSystem;

namespace effects {

constexpr LONG kChrome = 1;     // "DASysChrome", no frames
constexpr LONG kFire = 2;       // "DAFire", one frame
constexpr LONG kBang = 3;       // "SNDBang", a 1 kHz tone of 0.1 s
constexpr LONG kLBolt = 4;      // "DASysLBolt", one white frame
constexpr LONG kThunder = 5;    // "SNDSysThunder", a tone of 0.1 s
constexpr LONG kFF = 6;         // "DASysFF", two frames
constexpr LONG kSkull = 7;      // "DASysIODSkull", one frame
constexpr LONG kUnit = 20;      // a unit type without a model: radius 0.5, 1000 hit points
constexpr LONG kBuilding = 21;  // a building type without a model: radius 1, 1000 hit points
// A unit type and a building type of one model, radius 2, 100 hit points: frame 1 "Hull" with
// the meshes "HULL" (a 2 x 2 x 2 box at (0, 1, 0)), a DOCK1 marker and "BASE"; frame 2 "Top"
// under it with "PLAYER" (a 1 cube at (0, 2.5, 0)) and "CHROME" (a 0.5 cube at (1, 2, 0)).
constexpr LONG kWreckUnit = 22;
constexpr LONG kWreckBuilding = 23;
// Explosion types, each without a model unless the test adds one: radius 4, lifetime 1, air
// speed 8, the DA kFire and the sound kBang, damage 100 in a radius of 10 with spread 20,
// particle kinds 3 and 42 in 4 waves; the test's own record replaces the fields it gives.
constexpr LONG kExplosionType = 30;
constexpr float kExplosionRadius = 4.0f;
constexpr DWORD kKindA = 3, kKindB = 42;

ExplosionFields DefaultExplosion();
// An explosion type's record: the menu part, the model type's numbers (radius 4, lifetime 1, air
// speed 8), the object file (none for ""), then the explosion's fields.
ByteWriter ExplosionRecord(const ExplosionFields& x, const std::string& model = "");

}  // namespace effects

struct EffectsWorld {
    d3dtest::Device device{64, 64};  // the harness comes with it
    TextureDevice textures;
    QTerrain terrain;
    std::vector<WORD> counters;
    bool ok = false;

    // The archive of the resources above, less those named.
    static KdfWriter Archive(const std::vector<std::string>& leaveOut = {});

    // The archive of the resources above, with the test's records added; without sound the
    // world has no DirectSound object.
    explicit EffectsWorld(const KdfWriter& archive = Archive(), bool sound = true);
    ~EffectsWorld();
    EffectsWorld(const EffectsWorld&) = delete;
    EffectsWorld& operator=(const EffectsWorld&) = delete;


    // An explosion of the type at the point, as the starters make one (not started yet).
    static QExplosion* Explosion(LONG typeId, const D3DVECTOR& at, int player = 0);
    // A unit or a building of the world's types, placed at the point with the grid updated.
    static QGameObj* Unit(const D3DVECTOR& at, int player = 0);
    static QGameObj* Building(const D3DVECTOR& at, int player = 0);
    // An object of a kind and a definition, placed at the point.
    static QGameObj* Placed(DWORD kind, LONG defId, const D3DVECTOR& at, int player = 0);
    // The particle bursts in use, in the order they were started.
    static std::vector<QParticleSystem*> Bursts();
    // The trace lines that begin with one of the prefixes, in order.
    static std::vector<std::string> Traced(const std::vector<std::string>& prefixes);
    // Sets the frame time and runs the update of every object in the pool's active list, as the
    // frame's walk does (an object that leaves the list moves the next one into its place, and
    // the objects made during the walk wait for the next one).
    template <typename T, int N>
    static void UpdatePool(QPool<T, N>& pool, float frameTime);
    bool Logged(const std::string& text) const {
        return device.h.FileExists("MRXLOG.TXT") && device.h.ReadFile("MRXLOG.TXT").find(text) != std::string::npos;
    }
};

template <typename T, int N>
void EffectsWorld::UpdatePool(QPool<T, N>& pool, float frameTime) {
    g_frameTime = frameTime;
    int listed = pool.count;
    for (int i = 0; i < listed && i < pool.count; ++i) {
        T* obj = &pool.objects[pool.active[i]];
        obj->Update();
        if (!obj->inUse) {
            --i;
            --listed;
        }
    }
}
