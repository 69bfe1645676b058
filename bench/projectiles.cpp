// The projectile update of one frame with the projectile pool full: 1024 straight shots (damage
// radius 2, a smoke trail of particles every 0.1 s) in flight over writer-made flat ground of
// 512 x 512, each launched at a unit of another player. About 300 units of players 0 to 2 and
// 60 buildings stand on the objects' cell grid, spread from a fixed seed of the host's generator;
// the launches' hit-check clocks are spread so that the checks fall on different frames, and the
// camera stands over the field so that about half the shots are in view.
//
// Timed: one frame of 1/30 s of the object pass's projectile step (every projectile's Update with
// its routine and hit checks). Outside the timing the shots that ended are replaced, the trail's
// bursts age as the frame ages them, and units that were hurt get their hit points back, so that
// the field stays the same. The output ends with the line "projectiles: 1024 in flight, N hit
// checks per 0.125 s; X us/frame, Y ns/projectile, Z ns/hit check".
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/last_line_reporter.h"
#include "host/api.h"
#include "host/null/null_driver.h"
#include "objects/archive.h"
#include "objects/frame.h"
#include "objects/kinds.h"
#include "objects/proc_man.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/object_pass.h"
#include "tests/world/flat_ground.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/file_out.h"
#include "tools/writers/kdf_writer.h"
#include "units/building.h"
#include "units/player.h"
#include "units/projectile.h"
#include "units/unit.h"
#include "world/particle_system.h"

namespace {

constexpr unsigned kSeed = 2029;
constexpr int kUnits = 300;
constexpr int kBuildings = 60;
constexpr float kFrame = 1.0f / 30.0f;
constexpr LONG kChromeId = 1, kUnitId = 2, kBuildingId = 3, kShotId = 4;
constexpr DWORD kEveryPlayer = 0x1Fu << MENU_PLAYER_SHIFT;

struct Figures {
    double usPerFrame = 0;
    double checksPerPeriod = 0;
};
Figures g_figures;

float RandIn(float lo, float hi) {
    return lo + (hi - lo) * static_cast<float>(host::rand()) / 32767.0f;
}

ByteWriter ModelRecord(const ModelTypeFields& t) {
    ByteWriter w;
    MenuFields menu;
    menu.flags = kEveryPlayer;
    WriteMenuPart(w, menu);
    WriteModelTypePart(w, t, "");
    return w;
}

KdfWriter Archive() {
    KdfWriter w;
    w.Add(kChromeId, KIND_DA, "DASysChrome", "", DARecord(DASource()));
    ModelTypeFields unit;
    unit.radius = 1;
    unit.centreHeight = 1;
    unit.halfExtents[0] = unit.halfExtents[2] = 0.5f;
    unit.halfExtents[1] = 1;
    unit.hitPoints = 100;
    ByteWriter u = ModelRecord(unit);
    WritePlayerObjPart(u, PlayerObjFields());
    WriteUnitTypePart(u, UnitTypeFields());
    w.Add(kUnitId, KIND_UNIT, "Walker", "", u);
    ModelTypeFields hall = unit;
    hall.radius = 3;
    hall.halfExtents[0] = hall.halfExtents[2] = 2;
    hall.hitPoints = 400;
    ByteWriter b = ModelRecord(hall);
    WritePlayerObjPart(b, PlayerObjFields());
    WriteBuildingTypePart(b, BuildingTypeFields());
    w.Add(kBuildingId, KIND_BUILDING, "Hall", "", b);
    ModelTypeFields shot;
    shot.airSpeed = 20;
    shot.radius = 0.5f;
    ByteWriter s = ModelRecord(shot);
    ProjectileTypeFields p;
    p.flags = 0x80;
    p.damage = 10;
    p.damageRadius = 2;
    p.maxRange = 40;
    p.particleKindA = 7;  // smoke
    p.smokePeriod = 0.1f;
    p.smokeOffset = 0.5f;
    WriteProjectilePart(s, p);
    w.Add(kShotId, KIND_PROJECTILE, "Shot", "", s);
    return w;
}

const ObjectPassStep& Step(const char* name);

class Field {
public:
    Field() {
        folder_ = EnterBenchFolder();
        RegisterGameKinds();
        if (!Archive().Write("shots") || g_kdf.Open("shots") != 1 || g_procMan.Init() != 1) std::abort();
        for (int i = 0; i < kPlayerCount; ++i) {
            g_players[i].Init();
            g_players[i].index = i;
        }
        counters_.assign(static_cast<size_t>(kObjInfoRecords) * kObjInfoCounters, 0);
        pObjInfo = counters_.data();
        heights_.assign(static_cast<size_t>(kHeightCacheSize) * kHeightCacheSize, 0.0f);
        g_heightCache = heights_.data();
        terrain_.Init();
        if (AddWriterMesh(terrain_, FlatGroundMesh("land", 0, 0, 512, 512, 0, 8), 0x0B) < 0 ||
            terrain_.BuildMapDef() != 1)
            std::abort();
        terrain_.width = terrain_.depth = 512.0f;
        g_pTerrain = &terrain_;
        g_frameTime = kFrame;
        g_viewDistSq = 400.0f * 400.0f;
        g_cam.vPosition = {256, 120, -60};
        D3DVECTOR look = {0, -0.45f, 1};
        const float l = std::sqrt(look.y * look.y + 1);
        g_cam.vDir = {0, look.y / l, 1 / l};
        host::srand(kSeed);
        Place();
        for (int i = 0; i < kProjectilePool; ++i)
            Launch();
    }

    // A new shot where it has room, launched at a unit of another player.
    void Launch() {
        QUnit* shooter = units_[static_cast<size_t>(host::rand()) % units_.size()];
        QUnit* target = shooter;
        while (target->iPlayer == shooter->iPlayer)
            target = units_[static_cast<size_t>(host::rand()) % units_.size()];
        SpawnInfo s;
        s.defId = kShotId;
        s.player = shooter->iPlayer;
        QProjectile* p = g_procMan.CreateProjectile(s);
        if (!p) return;
        p->mWorld = g_identityMatrix;
        p->SetPosition({RandIn(20, 492), RandIn(3, 12), RandIn(20, 492)}, 0);
        p->attacker = shooter;
        p->LaunchAt(target);
        p->checkCollideTime = RandIn(0, kHitCheckPeriod);
    }

    // Between frames: the field as it was.
    void Restore() {
        for (QUnit* u : units_)
            if (u->hitpoints < u->maxHitPoints) {
                u->hitpoints = u->maxHitPoints;
                u->oFlags &= ~(OF_DEAD | OF_DYING);
                u->target = u->attacker = nullptr;
            }
        Step("update particle systems").run();  // the trail's bursts age
        while (g_procMan.projectiles.count < kProjectilePool)
            Launch();
    }

    int InView() const {
        int n = 0;
        auto& pool = g_procMan.projectiles;
        for (LONG i = 0; i < pool.count; ++i)
            n += (pool.objects[pool.active[i]].oFlags & OF_IN_VIEW) ? 1 : 0;
        return n;
    }
    int Units() const { return static_cast<int>(units_.size()); }
    // The folder that holds the archive, removed once the figures are out.
    const std::string& Folder() const { return folder_; }

private:
    void Place() {
        for (int i = 0; i < kUnits; ++i) {
            SpawnInfo s;
            s.defId = kUnitId;
            s.player = static_cast<BYTE>(i % 3);
            if (QUnit* u = g_procMan.CreateUnit(s)) {
                u->SetPosition({RandIn(16, 496), 0, RandIn(16, 496)}, 1);
                u->instFlags &= ~OBJ_NOT_TARGET;
                units_.push_back(u);
            }
        }
        for (int i = 0; i < kBuildings; ++i) {
            SpawnInfo s;
            s.defId = kBuildingId;
            s.player = static_cast<BYTE>(i % 3);
            if (QBuilding* b = g_procMan.CreateBuilding(s)) b->SetPosition({RandIn(16, 496), 0, RandIn(16, 496)}, 1);
        }
    }

    std::string folder_;
    std::vector<WORD> counters_;
    std::vector<float> heights_;
    QTerrain terrain_;
    std::vector<QUnit*> units_;
};

Field& TheField() {
    static Field* field = new Field;  // left to the end of the program: the host stays up with it
    return *field;
}

const ObjectPassStep& Step(const char* name) {
    for (const ObjectPassStep& step : kObjectPassSteps)
        if (std::strcmp(step.name, name) == 0) return step;
    std::abort();
}

const ObjectPassStep& ProjectileStep() {
    return Step("update projectiles");
}


}  // namespace

static void BM_ProjectileFrame(benchmark::State& state) {
    Field& field = TheField();
    const ObjectPassStep& step = ProjectileStep();
    const DWORD checksBefore = g_projHitChecks;
    long frames = 0;
    for (auto _ : state) {
        step.run();
        ++frames;
        state.PauseTiming();
        field.Restore();
        state.ResumeTiming();
    }
    const double checks = static_cast<double>(g_projHitChecks - checksBefore);
    g_figures.checksPerPeriod = frames ? checks / (static_cast<double>(frames) * kFrame / kHitCheckPeriod) : 0;
    state.counters["hit checks per frame"] = frames ? checks / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_ProjectileFrame)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Field& field = TheField();
    ProjectileStep().run();  // one frame untimed: the visibility of every shot
    std::printf("projectile field: seed %u, %d units, %d buildings, %d of %d shots in view\n", kSeed, field.Units(),
                kBuildings, field.InView(), kProjectilePool);
    field.Restore();
    LastLineReporter reporter([](const std::string& name, double us) {
        if (name == "BM_ProjectileFrame") g_figures.usPerFrame = us;
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double us = g_figures.usPerFrame;
    const double checksPerFrame = g_figures.checksPerPeriod * kFrame / kHitCheckPeriod;
    std::printf("projectiles: %d in flight, %.0f hit checks per 0.125 s; %.1f us/frame, %.0f ns/projectile, "
                "%.0f ns/hit check\n",
                kProjectilePool, g_figures.checksPerPeriod, us, us * 1000.0 / kProjectilePool,
                checksPerFrame > 0 ? us * 1000.0 / checksPerFrame : 0.0);
    std::error_code ignored;
    std::filesystem::remove_all(field.Folder(), ignored);
    return 0;
}
