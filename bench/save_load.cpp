// Saving and loading a full level: the save tests' game (the fixture's 512 x 512 level ground and
// its archive, both made by the project's writers) with every one of the nine saved pools filled
// to its capacity from a fixed seed of the host's generator: statics, units (casters, half of
// them holding a spell in their spell dock), buildings (towers), DA objects, weapons (every
// weapon dock of the units and towers armed, the rest of the pool standing free), TIs,
// projectiles in flight, explosions of a type that starts no bursts, and spells; two groups with
// commands and two cities with members, with the script's objective and reinforcement.
//
// Timed, each in its own case: SaveLevel of that game to one name again and again (the temporary
// file and its rename included); LoadLevel of the saved file under the edit-load flag (the whole
// load, terrain and scene rebuilt); the baseline, reading the file's bytes through the host's read
// stream after a first read has warmed the cache; and, shown but not compared, writing the same
// bytes through the host's write stream. The output ends with the line "save/load: FILE bytes;
// save X ms, load Y ms, warm read Z ms; save/read A, load/read B".
// The tests' world first: the test framework's headers must come before the host's names.
#include "tests/levels/save_scene.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/last_line_reporter.h"
#include "tests/fixtures/combat_types.h"
#include "units/weapon.h"

namespace {

constexpr unsigned kSeed = 20250;
const char* const kName = "FULL";

SaveWorld* g_world = nullptr;
std::string g_path;
size_t g_fileBytes = 0;
std::map<std::string, double> g_ms;

D3DVECTOR AnyPoint() {
    const float x = 20.0f + static_cast<float>(host::rand() % 4720) / 10.0f;
    const float z = 20.0f + static_cast<float>(host::rand() % 4720) / 10.0f;
    return {x, 0, z};
}
BYTE AnyPlayer() { return static_cast<BYTE>(host::rand() % kPlayerCount); }

template <typename Make>
void FillPool(LONG& count, int capacity, Make make) {
    while (count < capacity)
        if (!make()) std::abort();
}

// Every free weapon dock of the object armed with a turret that loads the straight round.
void ArmDocks(QPlayerGameObj* o) {
    for (int d = 0; d < o->nDocks && d < kDockCount; ++d)
        if (!o->docks[d].object && o->type && o->type->dockKind[d] == DOCK_WEAPON)
            ArmDockSlot(o, d, static_cast<DWORD>(fixture::kRoundStraight));
}

void FillPools() {
    host::srand(kSeed);
    QProcMan& m = g_procMan;
    FillPool(m.statics.count, kStaticPool, [] { return GameWorld::Static(fixture::kStaticOreSmall, AnyPoint()); });
    FillPool(m.units.count, kUnitPool, [] {
        QUnit* u = OrderWorld::Place(fixture::kCaster, AnyPlayer(), AnyPoint());
        if (u) ArmDocks(u);
        return u;
    });
    FillPool(m.buildings.count, kBuildingPool, [] {
        QBuilding* b = SaveWorld::Stand(OrderWorld::Placed(fixture::kTower, AnyPlayer(), AnyPoint()));
        if (b) ArmDocks(b);
        return b;
    });
    FillPool(m.daObjs.count, kDAPool, [] {
        DASpawn da;
        da.flags = DASPAWN_PLACE;
        da.defId = fixture::kChrome;
        da.position = AnyPoint();
        da.position.y = 1;
        return g_procMan.CreateDA(da);
    });
    FillPool(m.weapons.count, kWeaponPool, [] {
        SpawnInfo s = SaveWorld::Spawn(fixture::kTurret, AnyPlayer());
        s.position = AnyPoint();
        return g_procMan.CreateWeapon(s);
    });
    FillPool(m.tis.count, kTIPool, [] {
        QTI* t = g_procMan.CreateTI(SaveWorld::Spawn(fixture::kTIMarker));
        if (t) t->SetPosition(AnyPoint(), 1);
        return t;
    });
    FillPool(m.projectiles.count, kProjectilePool, [] {
        SpawnInfo s = SaveWorld::Spawn(fixture::kRoundStraight, AnyPlayer());
        s.position = AnyPoint();
        s.position.y = 10;
        return g_procMan.CreateProjectile(s);
    });
    FillPool(m.explosions.count, kExplosionPool, [] {
        SpawnInfo s = SaveWorld::Spawn(fixture::kHitBlast);
        s.position = AnyPoint();
        return g_procMan.CreateExplosion(s);
    });
    // The spells held in the casters' spell docks, waiting to be cast, one caster each.
    FillPool(m.spells.count, kSpellPool, [&m] {
        QUnit& caster = m.units.objects[m.units.active[m.spells.count]];
        QSpell* s = g_procMan.CreateSpell(SaveWorld::Spawn(fixture::kSpellHeal, caster.iPlayer));
        return s && caster.AttachDocked(SaveWorld::kCasterSpellDock, s) == 1 ? s : nullptr;
    });
}

// Two groups with commands, and two cities, each with a few towers.
void GroupsAndCities() {
    QProcMan& m = g_procMan;
    for (int g = 1; g <= 2; ++g) {
        std::vector<QUnit*> units;
        for (LONG i = 0; i < m.units.count && units.size() < 10; ++i)
            if (QUnit* u = &m.units.objects[m.units.active[i]]; u->iPlayer == 0 && u->groupID == 0) units.push_back(u);
        std::vector<QGameObj*> list(units.begin(), units.end());
        batchMan.AssignUnits(0, g, list.data(), static_cast<int>(list.size()));
        QBatchGroup& group = batchMan.groups[0][g];
        group.cmds[0].kind = BCMD_MOVE;
        group.cmds[0].pos = AnyPoint();
        group.nCmds = 1;
    }
    for (int c = 0; c < 2; ++c)
        if (QCity* city = cityMan.NewCity()) {
            city->vCenter = AnyPoint();
            for (LONG i = c; i < 8 && i < m.buildings.count; i += 2)
                cityMan.AddMember(city, &m.buildings.objects[m.buildings.active[i]]);
        }
}

double Ms(const std::string& name) {
    const auto it = g_ms.find(name);
    return it == g_ms.end() ? 0 : it->second;
}

std::string FileBytes() {
    std::string bytes(g_fileBytes, '\0');
    host::FILE* f = host::fopen(g_path.c_str(), "rb");
    if (!f) std::abort();
    const size_t got = host::fread(bytes.data(), 1, bytes.size(), f);
    host::fclose(f);
    if (got != bytes.size()) std::abort();
    return bytes;
}

}  // namespace

static void BM_Save(benchmark::State& state) {
    for (auto _ : state)
        if (SaveLevel(kName, 1, 0) != 0) std::abort();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

static void BM_Load(benchmark::State& state) {
    for (auto _ : state) {
        g_frameTime = 0;
        if (SaveWorld::LoadEdit(kName) != 0) std::abort();
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);

static void BM_WarmRead(benchmark::State& state) {
    FileBytes();  // the cache warmed
    for (auto _ : state)
        benchmark::DoNotOptimize(FileBytes());
}
BENCHMARK(BM_WarmRead)->Unit(benchmark::kMillisecond);

static void BM_StreamWrite(benchmark::State& state) {
    const std::string bytes = FileBytes();
    const std::string path = g_path + ".copy";
    for (auto _ : state) {
        host::FILE* f = host::fopen(path.c_str(), "wb");
        if (!f || host::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || host::fclose(f) != 0)
            std::abort();
    }
    std::remove(path.c_str());
}
BENCHMARK(BM_StreamWrite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    g_world = new SaveWorld;
    if (!g_world->loaded) return 1;
    FillPools();
    GroupsAndCities();
    if (SaveLevel(kName, 1, 0) != 0) return 1;
    g_path = g_world->Path(kName);
    g_fileBytes = g_world->Bytes(kName).size();
    const std::array<LONG, 9> counts = SaveWorld::Counts();
    std::printf("pools:");
    for (size_t k = 0; k < counts.size(); ++k)
        std::printf(" %s %ld", kObjectListNames[k], static_cast<long>(counts[k]));
    LONG docked = 0, held = 0;
    for (LONG i = 0; i < g_procMan.weapons.count; ++i) docked += g_procMan.weapons.objects[g_procMan.weapons.active[i]].owner != nullptr;
    for (LONG i = 0; i < g_procMan.spells.count; ++i) held += g_procMan.spells.objects[g_procMan.spells.active[i]].owner != nullptr;
    std::printf("; %ld weapons docked, %ld spells held\n", static_cast<long>(docked), static_cast<long>(held));
    LastLineReporter reporter([](const std::string& name, double us) { g_ms[name] = us / 1000.0; });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    delete g_world;
    const double save = Ms("BM_Save"), load = Ms("BM_Load"), read = Ms("BM_WarmRead");
    std::printf("save/load: %zu bytes; save %.1f ms, load %.1f ms, warm read %.2f ms; save/read %.1f, load/read %.1f\n",
                g_fileBytes, save, load, read, read > 0 ? save / read : 0, read > 0 ? load / read : 0);
    return 0;
}
