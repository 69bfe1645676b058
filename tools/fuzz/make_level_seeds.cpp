// Writes the seed inputs of the level file's fuzzing target, every one made by the level writer
// or by the game's own SaveLevel on the save tests' world:
//   - the writer's empty level, one without the tagged blocks, and the sample's built levels
//     (its INTRO.QSV and !base.QSV, from "mrxdata build" of the sample's sources);
//   - the round-trip scene saved in play and saved as a level start;
//   - two statics (a mined source, one placed flat) and a unit carrying a TI, saved in play;
//   - the one-of-each scene's entries, each kind's first record cut short in a file of its own;
//   - the damaged unit lists: a count above the pool, an index at the pool's size, an index
//     twice and a unit of a building type;
//   - a groups block with a command count of 16 and a unit count of 11, and cities with members;
//   - the round-trip scene's entries (its buildings with their controllers' records) under grids
//     blocks holding a cursor of 256, an AI cell order entry of 300, a local importance order
//     entry of 4294967295, valid cells, orders and totals, and a file cut inside the block.
//
//     make_level_seeds OUT SOURCES      OUT: the seeds' folder; SOURCES: the sample's data/
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/levels/save_scene.h"
#include "tools/mrxdata/commands.h"
#include "tools/writers/file_out.h"

namespace {

std::string g_out;
int g_written = 0;

bool Seed(const std::string& name, const std::string& bytes) {
    if (!WriteFileReplacing(g_out + "/" + name + ".QSV", bytes)) return false;
    ++g_written;
    return true;
}
bool Seed(const std::string& name, const LevelSource& level) { return Seed(name, LevelFile(level).Bytes()); }

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The sample's own levels, as "mrxdata build" makes them.
bool SampleLevels(const std::string& sources) {
    const std::string tree = MakeTempFolder("murrox-level-seeds");
    if (tree.empty()) return false;
    std::ostringstream os, err;
    const bool built = RunBuildCommand(sources, tree, os, err) == 0;
    if (!built) std::fprintf(stderr, "make_level_seeds: the sample did not build: %s\n", err.str().c_str());
    const bool ok = built && Seed("intro", Read(tree + "/qsv/INTRO.QSV")) && Seed("base", Read(tree + "/qsv/!base.QSV"));
    std::error_code ec;
    std::filesystem::remove_all(tree, ec);
    return ok;
}

// The writer's levels: empty, without the tagged blocks, with groups, cities and the computer
// players' records.
bool WriterLevels() {
    LevelSource noTags = FixtureLevel();
    noTags.tags = false;
    LevelSource groups = FixtureLevel();
    LevelGroup& g = groups.groups.At(0, 1);
    g.cmds[0] = g.cmds[1] = GroupCommand(BCMD_MOVE, 1, 0, 0, 90, 0, 80);
    g.nCmds = 2;
    g.nUnits = 2;
    g.units[0] = {0, KIND_UNIT};
    g.units[1] = {7, KIND_UNIT};
    LevelSource overfull = FixtureLevel();
    overfull.groups.At(2, 4).nCmds = 16;
    overfull.groups.At(0, 0).nUnits = 11;
    LevelSource cities = FixtureLevel();
    LevelCity city;
    city.members = {{0, KIND_BUILDING}, {3, KIND_BUILDING}, {0xFFFF, 0}};
    cities.cities = {city, LevelCity{}};
    // The computer players' records: a full repair list with every cursor at 255, and a cursor of
    // 256 or -1, which the loader refuses.
    LevelSource controllers = FixtureLevel();
    LevelComputerPlayer& full = controllers.computers[1];
    full.repairCount = 256;
    for (LevelHandle& h : full.repair)
        h = {0, KIND_BUILDING};
    full.cursors[0] = full.cursors[1] = full.cursors[2] = 255;
    LevelSource cursor256 = FixtureLevel();
    cursor256.computers[2].cursors[0] = 256;
    LevelSource cursorMinus = FixtureLevel();
    cursorMinus.computers[1].cursors[2] = -1;
    return Seed("empty", FixtureLevel()) && Seed("no-tags", noTags) && Seed("groups", groups) && Seed("groups-overfull", overfull) &&
           Seed("cities", cities) && Seed("controllers-full", controllers) && Seed("controller-cursor-256", cursor256) &&
           Seed("controller-cursor-minus", cursorMinus);
}

// The round-trip scene, saved in play and saved as a level start.
bool RoundTripScene() {
    SaveWorld w;
    if (!w.loaded) return false;
    w.RoundTrip();
    return SaveLevel("SCENE", 1, 0) == 0 && Seed("scene", w.Bytes("SCENE")) && SaveLevel("START", 1, 1) == 0 &&
           Seed("scene-start", w.Bytes("START"));
}

// Two statics (a mined source, one placed flat) and a unit carrying a TI, saved in play.
bool StaticsScene() {
    SaveWorld w;
    if (!w.loaded) return false;
    const SaveWorld::StaticsScene s = SaveWorld::Statics({90, 0, 90}, {110, 0, 90});
    return s.ore && s.flat && s.ti && SaveLevel("STATICS", 1, 0) == 0 && Seed("statics", w.Bytes("STATICS"));
}

// The one-of-each scene's entries, damaged one way in each file.
bool DamagedLists() {
    SaveWorld w;
    if (!w.loaded) return false;
    w.OneOfEach();
    if (SaveLevel("SCENE", 1, 0) != 0) return false;
    const LevelSource scene = SaveWorld::WithSavedEntries(w.Bytes("SCENE"));
    const auto damaged = [&](const std::string& name, const std::function<void(LevelSource&)>& damage) {
        LevelSource l = scene;
        damage(l);
        return Seed(name, l);
    };
    for (int list = 0; list < kObjectListCount; ++list) {
        const size_t k = static_cast<size_t>(list);
        if (scene.objects[k].entries.empty()) return false;
        if (!damaged(std::string("cut-") + kObjectListNames[list], [k](LevelSource& l) {
                std::string& r = l.objects[k].entries[0].record;
                r.resize(r.size() / 2);
            }))
            return false;
    }
    return damaged("units-over-pool", [](LevelSource& l) { l.objects[1].count = kUnitPool + 1; }) &&
           damaged("units-index-at-pool",
                   [](LevelSource& l) { l.objects[1].entries[0].index = static_cast<uint16_t>(kUnitPool); }) &&
           damaged("units-index-twice", [](LevelSource& l) { l.objects[1].entries.push_back(l.objects[1].entries[0]); }) &&
           damaged("unit-of-building-type", [](LevelSource& l) { l.objects[1].entries[0].defId = fixture::kBuildingAnt; });
}

// The round-trip scene's entries under damaged and valid grids blocks.
bool GridLevels() {
    SaveWorld w;
    if (!w.loaded) return false;
    w.RoundTrip();
    if (SaveLevel("GRIDS", 1, 0) != 0) return false;
    const LevelSource scene = SaveWorld::WithSavedEntries(w.Bytes("GRIDS"));
    const auto seed = [&](const std::string& name, const std::function<void(LevelGrids&)>& set) {
        LevelSource l = scene;
        for (auto* order : {&l.grids.localOrder, &l.grids.otherOrder, &l.grids.aiOrder})
            for (uint32_t c = 0; c < 256; ++c) (*order)[c] = c;
        set(l.grids);
        return Seed(name, l);
    };
    LevelLayout layout;
    const std::string whole = LevelFile(scene, &layout).Bytes();
    const size_t grids = layout.At("grids");
    return seed("grids-cursor-256", [](LevelGrids& g) { g.cursor = 256; }) &&
           seed("grids-ai-order-300", [](LevelGrids& g) { g.aiOrder[17] = 300; }) &&
           seed("grids-local-order-max", [](LevelGrids& g) { g.localOrder[0] = 4294967295u; }) &&
           seed("grids-valid",
                [](LevelGrids& g) {
                    g.Cell(0, 17, 8) = 150;
                    g.Cell(2, 40, 8) = 300;
                    g.Cell(1, 17, 3) = 6;
                    g.Cell(3, 200, 3) = 9;
                    g.statics[5 * 30] = 500;
                    g.localOrder[0] = 17;
                    g.localOrder[17] = 0;
                    g.cursor = 99;
                    g.timer = 0.01f;
                    g.totals = {150, 300, 6, 9};
                }) &&
           Seed("grids-cut", whole.substr(0, grids + 20000));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_level_seeds OUT SOURCES\n");
        return 2;
    }
    g_out = std::filesystem::absolute(argv[1]).string();
    const std::string sources = std::filesystem::absolute(argv[2]).string();
    if (!WriterLevels() || !SampleLevels(sources) || !RoundTripScene() || !StaticsScene() || !DamagedLists() || !GridLevels()) {
        std::fprintf(stderr, "make_level_seeds: a seed could not be made (%d written)\n", g_written);
        return 1;
    }
    std::printf("make_level_seeds: %d seeds\n", g_written);
    return 0;
}
