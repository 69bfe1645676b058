// Terrain entries the loader must refuse: cut anywhere, counts beyond what the record holds, bad
// indices, too many meshes or triangles, references that do not load, textures that cannot be
// made. Each fails its Load with a log line and is freed whole by Release.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/world/terrain_world.h"

namespace {

// A small entry with every part: a stored grid, classes and bumps, two meshes, two textures.
TerrainSource Small(bool grid) {
    TerrainSource t;
    t.text = "small";
    if (grid) {
        t.gridFlag = 1;
        t.grid = std::string(kTerrainGridSize, '\x01');
    }
    TerrainMeshSource land = FlatGroundMesh("land", 0, 0, 16, 16, 0, 8);
    land.texture = 0;
    AddTerrainMesh(t, land, 0x0B);
    TerrainMeshSource water = FlatGroundMesh("water", 0, 0, 8, 8, 1, 8);
    water.alpha = 0.5f;
    water.texture = 1;
    AddTerrainMesh(t, water, 0x06);
    t.textures = {{2, 2, std::string(12, '\x30')}, {4, 2, std::string(24, '\x50')}};
    return t;
}

// Where the fields of Small(false) begin, for the patches below.
constexpr size_t kClassCountAt = 44;       // after the head, the three ids and the grid flag
// the class count and classes, reserved3, the extra words and bumps, the marker, the string, the
// mesh count and names, the first mesh's colour, skipped bytes, alpha and texture: its V
constexpr size_t kFirstMeshCountsAt = 44 + 4 + 8 + 4 + 24 + 10 + 6 + 4 + 5 + 6 + 22;

struct Refused {
    const char* what;
    std::function<std::string()> record;  // the entry's bytes
    std::function<void(KdfWriter&)> more = nullptr;
    LONG multiTex = 0;
    const char* logLine = nullptr;  // a line the log must hold
};

void ExpectRefused(const Refused& c) {
    SCOPED_TRACE(c.what);
    TerrainWorld w;
    g_sysInfo.MultiTex = c.multiTex;
    KdfWriter k;
    if (c.more) c.more(k);
    ByteWriter record;
    record.Raw(c.record());
    EXPECT_EQ(w.LoadRecord(record, k), nullptr);
    const std::vector<std::string> lines = w.LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "KDF: id 10: KDFLoad FAILED"), lines.end());
    if (c.logLine) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.logLine), lines.end()) << c.logLine;
    }
    // What the failed load built is freed whole.
    auto* t = dynamic_cast<QTerrain*>(g_kdf.Slot(kTerrainId).object);
    ASSERT_NE(t, nullptr);
    t->Release();
    EXPECT_EQ(t->meshCount, 0);
    EXPECT_EQ(t->meshes[0], nullptr);
    EXPECT_EQ(t->meshClass, nullptr);
    EXPECT_EQ(t->textures, nullptr);
    EXPECT_EQ(t->cellFlags, nullptr);
}

std::string Bytes(const TerrainSource& t) {
    return TerrainRecord(t).Bytes();
}

std::string Patched(std::string bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>(v >> (8 * i));
    return bytes;
}

}  // namespace

namespace {

// The terrain of an archive of that one entry, or null when it does not load.
QTerrain* LoadAlone(const std::string& bytes) {
    KdfWriter k;
    k.Add(kTerrainId, KIND_TERRAIN, "TERRTest", "", ByteWriter().Raw(bytes));
    g_kdf.Reset();
    if (!k.Write("cut") || g_kdf.Open("cut") != 1) return nullptr;
    return dynamic_cast<QTerrain*>(g_kdf.LoadRecord(kTerrainId, 1, KIND_TERRAIN).object);
}

}  // namespace

TEST(TerrainInput, AnEntryCutAnywhereFails) {
    // Every length of the small entry, and lengths inside the stored grid.
    const std::string whole = Bytes(Small(false));
    TerrainWorld w;
    for (size_t n = 0; n < whole.size(); ++n)
        ASSERT_EQ(LoadAlone(whole.substr(0, n)), nullptr) << n;
    const std::string gridded = Bytes(Small(true));
    for (size_t n : {44ul, 45ul, 1000ul, 44ul + kTerrainGridSize - 1, 44ul + kTerrainGridSize + 3})
        ASSERT_EQ(LoadAlone(gridded.substr(0, n)), nullptr) << n;
    // Whole, both load.
    EXPECT_NE(LoadAlone(whole), nullptr);
    EXPECT_NE(LoadAlone(gridded), nullptr);
}

TEST(TerrainInput, BadEntriesFailWithALogLineAndAreFreedWhole) {
    const std::string small = Bytes(Small(false));
    ASSERT_EQ(small.substr(kClassCountAt, 4), std::string("\x02\x00\x00\x00", 4));
    ASSERT_EQ(small.substr(kFirstMeshCountsAt, 4), std::string("\x09\x00\x00\x00", 4));
    const Refused cases[] = {
        {"a wrong marker", [] {
             TerrainSource t = Small(false);
             t.marker = "TERX02.00";
             return Bytes(t);
         }, nullptr, 0, "TERX02.00"},
        {"257 meshes", [] {
             TerrainSource t = Small(false);
             for (int i = 0; i < 255; ++i)
                 AddTerrainMesh(t, FlatGroundMesh("m", 0, 0, 1, 1, 0, 1));
             return Bytes(t);
         }, nullptr, 0, "terrain: 257 meshes, at most 256"},
        {"a mesh of 65,537 triangles", [] {
             TerrainSource t = Small(false);
             t.meshes[1].faces.assign(65537 * 3, 0);
             return Bytes(t);
         }, nullptr, 0, "terrain: mesh WATER has 65537 triangles, at most 65536"},
        {"a triangle naming a vertex the mesh lacks", [] {
             TerrainSource t = Small(false);
             t.meshes[0].faces[4] = static_cast<uint16_t>(t.meshes[0].verts.size());
             return Bytes(t);
         }},
        {"a texture index beyond the textures", [] {
             TerrainSource t = Small(false);
             t.meshes[1].texture = 2;
             return Bytes(t);
         }, nullptr, 0, "terrain: mesh WATER names texture 2 of 2"},
        {"a class count beyond the record", [&] { return Patched(small, kClassCountAt, 0x10000000); }},
        {"a class count a little beyond", [&] { return Patched(small, kClassCountAt, 400); }},
        {"a vertex count beyond the record", [&] { return Patched(small, kFirstMeshCountsAt, 0xFFFFFFFF); }},
        {"a triangle count beyond the record",
         [&] { return Patched(small, kFirstMeshCountsAt + 4 + 9 * 32, 1000); }},
        {"a texture count beyond the record", [] {
             std::string b = Bytes(Small(false));
             const size_t at = b.size() - (4 + 12 + 4 + 24) - 2;
             b[at] = 3;
             return b;
         }},
        {"a texture larger than its pixels", [] {
             std::string b = Bytes(Small(false));
             b[b.size() - 24 - 4] = 40;  // the second texture's width
             return b;
         }},
        {"a bump that does not load", [] {
             TerrainSource t = Small(false);
             t.bumpIds = {0, 99};
             return Bytes(t);
         }, nullptr, 1, "Load Bump 99..."},
        {"a bump of another kind", [] {
             TerrainSource t = Small(false);
             t.bumpIds = {4, 0};
             return Bytes(t);
         }, [](KdfWriter& k) { k.Add(4, KIND_SOUND, "NotADA", "", ByteWriter().U32(0)); }, 1,
         "KDF: id 4 is of kind 2 where kind 5 is wanted"},
        {"a mesh name longer than its buffer", [] {
             TerrainSource t = Small(false);
             t.meshes[0].name = std::string(2048, 'x');
             return Bytes(t);
         }},
    };
    for (const Refused& c : cases)
        ExpectRefused(c);
}

TEST(TerrainInput, ATextureThatCannotBeMadeFailsTheLoad) {
    TerrainWorld w;
    host::ArmFault("IDirectDraw4::CreateSurface");
    EXPECT_EQ(w.Load(Small(false)), nullptr);
    host::DisarmFaults();
    const std::vector<std::string> lines = w.LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "terrain texture load...FAILED"), lines.end());
}

TEST(TerrainInput, AClassCountBelowTheMeshCountLoadsWithoutBumpsBeyondIt) {
    TerrainWorld w;
    g_sysInfo.MultiTex = 1;
    TerrainSource t = Small(false);
    AddTerrainMesh(t, FlatGroundMesh("sky", 0, 0, 16, 16, 30, 8, true));
    t.classes = {0x0B};
    t.bumpIds = {3};
    KdfWriter k;
    DASource da;
    da.frames.push_back(SolidFrame(1, 1, 2, 2, {1, 2, 3}));
    k.Add(3, KIND_DA, "DABump", "", DARecord(da));
    QTerrain* terrain = w.Load(t, k);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->classCount, 1u);
    EXPECT_NE(terrain->bumpTextures[0], nullptr);
    EXPECT_EQ(terrain->skyMesh[0], terrain->meshes[2]);
    EXPECT_EQ(terrain->skyBump[0], nullptr);  // mesh 2 lies beyond the class count
    EXPECT_EQ(terrain->meshes[1]->pTriFlags[0] & 0xFF00, 0);
}
