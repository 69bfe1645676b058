// The world of the terrain tests: the DA tests' device and texture loading, and terrain entries
// that the writer library built, loaded through the archive as the game loads them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "objects/mesh.h"
#include "platform/sysinfo.h"
#include "tests/world/da_world.h"
#include "tools/writers/terrain_writer.h"
#include "world/terrain.h"

constexpr LONG kTerrainId = 10;

struct TerrainWorld : DAWorld {
    explicit TerrainWorld(int width = 4, int height = 4) : DAWorld(width, height) { g_sysInfo.MultiTex = 0; }
    ~TerrainWorld() {
        g_sysInfo.MultiTex = 0;
        g_pTerrain = nullptr;
    }

    // Writes the archive with the entry as kTerrainId (beside what `archive` already holds),
    // opens it and loads the terrain: the terrain, or null when its Load failed.
    QTerrain* Load(const TerrainSource& t, KdfWriter archive = KdfWriter()) { return LoadRecord(TerrainRecord(t), archive); }
    QTerrain* LoadRecord(const ByteWriter& record, KdfWriter archive = KdfWriter()) {
        archive.Add(kTerrainId, KIND_TERRAIN, "TERRTest", "second", record);
        if (!Open(archive)) return nullptr;
        return dynamic_cast<QTerrain*>(g_kdf.LoadRecord(kTerrainId, 1, KIND_TERRAIN).object);
    }

    // The log's lines without their date and time.
    std::vector<std::string> LogLines() const {
        std::vector<std::string> lines;
        if (!device.h.FileExists("MRXLOG.TXT")) return lines;
        for (std::string line : host::testkit::SplitLines(device.h.ReadFile("MRXLOG.TXT"))) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const size_t at = line.find(" > ");
            lines.push_back(at == std::string::npos ? line : line.substr(at + 3));
        }
        return lines;
    }
};

// An entry of flat ground of class 0x0B over (0, 0) to (64, 64) at height 0.
inline TerrainSource FlatTerrain() {
    TerrainSource t;
    AddFlatGround(t, "land", 0, 0, 64, 64, 0, 0x0B);
    return t;
}
