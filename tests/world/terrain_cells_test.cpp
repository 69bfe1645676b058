// The terrain's cell flags: the stored grid, the rebuild from the mesh classes, the fog values of
// the level file, and the exports ".FTW" and ".RAW".
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "objects/le_fields.h"
#include "tests/world/terrain_world.h"

namespace {

WORD Cell(const QTerrain& t, int x, int z) {
    return t.cellFlags[z * kTerrainCells + x];
}

// A grid whose cell (x, z) holds x + z x 512 cut to 16 bits, as the entry stores it.
std::string CountingGrid() {
    ByteWriter w;
    for (int i = 0; i < kTerrainCells * kTerrainCells; ++i)
        w.U16(static_cast<uint16_t>(i * 7));
    return w.Bytes();
}

}  // namespace

TEST(TerrainCells, AStoredGridIsReadAtLoadAndReadBackOrRebuiltWhenItCannotBe) {
    TerrainWorld w;
    TerrainSource t = FlatTerrain();
    t.gridFlag = 1;
    t.grid = CountingGrid();
    QTerrain* terrain = w.Load(t);
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->hasStoredGrid, 1u);
    for (int i : {0, 1, 513, 262143})
        EXPECT_EQ(terrain->cellFlags[i], static_cast<WORD>(i * 7));
    // Read again from its offset; the data file is put back where it stood.
    for (int i = 0; i < kTerrainCells * kTerrainCells; ++i)
        terrain->cellFlags[i] = 0xAAAA;
    QFile& data = g_kdf.DataFile();
    data.Seek(5, 0);
    terrain->RebuildCellFlags();
    EXPECT_EQ(data.position, 5u);
    for (int i = 0; i < kTerrainCells * kTerrainCells; ++i)
        ASSERT_EQ(terrain->cellFlags[i], static_cast<WORD>(i * 7)) << i;
    // The level file's read: the distances reset, the grid read back.
    host::FILE* out = host::fopen("fog.bin", "wb");
    ASSERT_EQ(terrain->SaveRaw(out), 1);
    host::fclose(out);
    terrain->triDist[9] = 3;
    terrain->cellFlags[9] = 3;
    host::FILE* in = host::fopen("fog.bin", "rb");
    EXPECT_EQ(terrain->LoadRaw(in), 1);
    host::fclose(in);
    EXPECT_EQ(terrain->triDist[9], 0xFFFF);
    EXPECT_EQ(terrain->cellFlags[9], 63);
    // Without its data file the grid is rebuilt from the meshes.
    data.Close();
    terrain->RebuildCellFlags();
    EXPECT_EQ(Cell(*terrain, 20, 20), 0x0B00);
    EXPECT_EQ(Cell(*terrain, 0, 0), 0);
    EXPECT_EQ(Cell(*terrain, 100, 100), 0);
}

TEST(TerrainCells, WithoutAStoredGridTheFlagsStayZeroUntilTheLevelFileRebuildsThem) {
    TerrainWorld w;
    QTerrain* terrain = w.Load(FlatTerrain());
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->hasStoredGrid, 0u);
    for (int i = 0; i < kTerrainCells * kTerrainCells; ++i)
        ASSERT_EQ(terrain->cellFlags[i], 0) << i;
    for (int i : {0, 1000, 262143})
        EXPECT_EQ(terrain->triDist[i], 0xFFFF);  // ResetTriDist, the last step of Load
    // The seven fog values, in their order, 28 bytes.
    terrain->fogDensity = 0.5f;
    terrain->fogStart = 1;
    terrain->fogEnd = 2;
    terrain->fogStart2 = 3;
    terrain->fogEnd2 = 4;
    terrain->fogColour = 0x123456;
    terrain->fogColour2 = 0xABCDEF;
    host::FILE* f = host::fopen("fog.bin", "wb");
    ASSERT_EQ(terrain->SaveRaw(f), 1);
    host::fclose(f);
    const std::string bytes = w.device.h.ReadFile("fog.bin");
    ASSERT_EQ(bytes.size(), 28u);
    const BYTE* b = reinterpret_cast<const BYTE*>(bytes.data());
    EXPECT_EQ(GetF32(b), 0.5f);
    EXPECT_EQ(GetF32(b + 4), 1.0f);
    EXPECT_EQ(GetF32(b + 8), 2.0f);
    EXPECT_EQ(GetF32(b + 12), 3.0f);
    EXPECT_EQ(GetF32(b + 16), 4.0f);
    EXPECT_EQ(GetU32(b + 20), 0x123456u);
    EXPECT_EQ(GetU32(b + 24), 0xABCDEFu);
    // A stream that takes no bytes fails the first write.
    host::FILE* ro = host::fopen("fog.bin", "rb");
    EXPECT_EQ(terrain->SaveRaw(ro), 0);
    host::fclose(ro);

    // Read back, each short read failing; a whole one resets the distances and rebuilds.
    for (size_t n = 0; n < 28; n += 3) {
        w.device.h.WriteFile("short.bin", bytes.substr(0, n));
        host::FILE* s = host::fopen("short.bin", "rb");
        EXPECT_EQ(terrain->LoadRaw(s), 0) << n;
        host::fclose(s);
    }
    terrain->fogDensity = terrain->fogStart = terrain->fogEnd = 0;
    terrain->fogColour = terrain->fogColour2 = 0;
    terrain->triDist[77] = 5;
    host::FILE* in = host::fopen("fog.bin", "rb");
    EXPECT_EQ(terrain->LoadRaw(in), 1);
    host::fclose(in);
    EXPECT_EQ(terrain->fogDensity, 0.5f);
    EXPECT_EQ(terrain->fogEnd2, 4.0f);
    EXPECT_EQ(terrain->fogColour, 0x123456u);
    EXPECT_EQ(terrain->fogColour2, 0xABCDEFu);
    // The distances were reset, then cleared again by the rebuild from the meshes.
    EXPECT_EQ(terrain->triDist[77], 0);
    EXPECT_EQ(Cell(*terrain, 30, 30), 0x0B00);
}

TEST(TerrainCells, TheRebuildTakesTheClassesOfFourSamplesACellAndMarksTheEdges) {
    struct Expect {
        int x, z;
        WORD value;
    };
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::vector<float>>> grounds;  // name, x0 z0 x1 z1 y class
        std::vector<Expect> cells;
    } cases[] = {
        {"ground over the whole world: the border is 0, the cells inside it edged",
         {{"land", {0, 0, 512, 512, 0, 0x01}}},
         {{0, 0, 0}, {15, 100, 0}, {100, 15, 0}, {496, 100, 0}, {100, 511, 0},
          {16, 100, 0x0140}, {100, 495, 0x0140}, {17, 100, 0x0100}, {200, 200, 0x0100}}},
        {"0x100, 0x200 and 0x400 give exactly 0x300",
         {{"a", {16, 90, 40.25f, 110, 0, 0x0B}}, {"b", {40.25f, 90, 80, 110, 0, 0x06}}},
         {{30, 100, 0x0B00}, {40, 100, 0x0340}, {41, 100, 0x0610}, {60, 100, 0x0600}}},
        {"class 0x200 alone is special, edged where its region ends",
         {{"a", {16, 90, 40, 110, 0, 0x01}}, {"b", {40, 90, 120, 110, 0, 0x02}}},
         {{30, 100, 0x0100}, {39, 100, 0x0140}, {40, 100, 0x2220}, {41, 100, 0x2200}, {100, 100, 0x2200}}},
        {"the edges of 0x100 and 0x400",
         {{"a", {100, 100, 120, 120, 0, 0x05}}},
         {{99, 110, 0}, {100, 110, 0x0550}, {110, 110, 0x0500}, {119, 119, 0x0500}, {120, 110, 0x0550},
          {121, 110, 0}}},
        {"the topmost surface below height 1000 answers; sky and fog layers do not",
         {{"land", {80, 80, 130, 130, 0, 0x01}}, {"bridge", {100, 100, 110, 110, 5, 0x08}},
          {"sky", {80, 80, 130, 130, 50, 0x04}}},
         {{105, 105, 0x0800}, {99, 105, 0x0140}, {120, 120, 0x0100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerrainWorld w;
        TerrainSource t;
        for (const auto& [name, g] : c.grounds)
            AddTerrainMesh(t, FlatGroundMesh(name, g[0], g[1], g[2], g[3], g[4], 16, name == "sky"),
                           static_cast<uint32_t>(g[5]));
        QTerrain* terrain = w.Load(t);
        ASSERT_NE(terrain, nullptr);
        terrain->triDist[5] = 9;
        terrain->RebuildCellFlags();
        EXPECT_EQ(terrain->triDist[5], 0);
        for (const Expect& e : c.cells)
            EXPECT_EQ(Cell(*terrain, e.x, e.z), e.value) << e.x << ", " << e.z;
    }
}

TEST(TerrainCells, TheExportsAreTheRawGridAndAPictureOfTheClasses) {
    TerrainWorld w;
    QTerrain* terrain = w.Load(FlatTerrain());
    ASSERT_NE(terrain, nullptr);
    // Every value of the table in one row, then the bit tests before the value tests.
    const struct {
        WORD value;
        BYTE r, g, b;
    } table[] = {{0x0B80, 180, 0, 255}, {0x8B00, 255, 0, 255}, {0x0B10, 255, 0, 0},   {0x0B20, 255, 255, 0},
                 {0x0B40, 0, 255, 0},   {0x0B00, 0, 128, 0},   {0x0600, 128, 128, 255}, {0x2200, 255, 128, 0},
                 {0x0F00, 255, 255, 255}, {0x0300, 0, 128, 128}, {0x0700, 200, 0, 128},  {0x0100, 0, 0, 0},
                 {0x0000, 0, 0, 0},     {0x80F0, 180, 0, 255}, {0x8070, 255, 0, 255}, {0x0030, 255, 0, 0}};
    const int row = 7;
    for (size_t i = 0; i < std::size(table); ++i)
        terrain->cellFlags[row * kTerrainCells + static_cast<int>(i)] = table[i].value;
    terrain->ExportFTW("out");
    const std::string ftw = w.device.h.ReadFile("out.FTW"), raw = w.device.h.ReadFile("out.RAW");
    ASSERT_EQ(ftw.size(), 524288u);
    ASSERT_EQ(raw.size(), 786432u);
    EXPECT_EQ(ftw.substr(row * 1024, 2), std::string("\x80\x0B", 2));
    for (int i = 0; i < kTerrainCells * kTerrainCells; ++i)
        ASSERT_EQ(GetU16(reinterpret_cast<const BYTE*>(ftw.data()) + i * 2), terrain->cellFlags[i]) << i;
    for (size_t i = 0; i < std::size(table); ++i) {
        const size_t at = (row * kTerrainCells + i) * 3;
        SCOPED_TRACE(table[i].value);
        EXPECT_EQ(static_cast<BYTE>(raw[at]), table[i].r);
        EXPECT_EQ(static_cast<BYTE>(raw[at + 1]), table[i].g);
        EXPECT_EQ(static_cast<BYTE>(raw[at + 2]), table[i].b);
    }
    // A file that cannot be opened is passed over; the other is written.
    ASSERT_EQ(::mkdir(w.device.h.Path("blocked.FTW").c_str(), 0755), 0);
    terrain->ExportFTW("blocked");
    EXPECT_EQ(w.device.h.ReadFile("blocked.RAW").size(), 786432u);
    ASSERT_EQ(::mkdir(w.device.h.Path("other.RAW").c_str(), 0755), 0);
    terrain->ExportFTW("other");
    EXPECT_EQ(w.device.h.ReadFile("other.FTW").size(), 524288u);
}

TEST(TerrainCells, TheEdgePassMarksTheBordersOfEachClassOnTheGrid) {
    QTerrain t;
    ASSERT_EQ(t.Init(), 1);
    auto at = [&](int x, int z) -> WORD& { return t.cellFlags[z * kTerrainCells + x]; };
    // Land (0x0B00) from x 0 to 4 of row 0 and at (2, 1); water (0x0600) at (5, 0); the fourth
    // class (0x2200) at (3, 1).
    for (int x = 0; x < 5; ++x)
        at(x, 0) = 0x0B00;
    at(2, 1) = 0x0B00;
    at(5, 0) = 0x0600;
    at(3, 1) = 0x2200;
    at(6, 10) = 0x0B00;
    at(7, 10) = 0x0B00;
    t.MarkEdges();
    // Every land cell of row 0 has a neighbour without land (row 1 mostly has none); the cells
    // past the grid's edge are no neighbours.
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(at(x, 0), 0x0B40) << x;
    EXPECT_EQ(at(2, 1), 0x0B40);
    EXPECT_EQ(at(5, 0), 0x0610);  // water beside land
    EXPECT_EQ(at(3, 1), 0x2220);
    EXPECT_EQ(at(6, 10), 0x0B40);
    EXPECT_EQ(at(6, 11), 0);  // a cell without terrain gets nothing
    // Inside a region no edge: a 3 x 3 land square's centre.
    for (int z = 20; z < 23; ++z)
        for (int x = 20; x < 23; ++x)
            at(x, z) = 0x0B00;
    t.MarkEdges();
    EXPECT_EQ(at(21, 21), 0x0B00);
    EXPECT_EQ(at(20, 21), 0x0B40);
    // Land up to the corner of the grid: the missing neighbours beyond it make no edge.
    for (int z = kTerrainCells - 3; z < kTerrainCells; ++z)
        for (int x = kTerrainCells - 3; x < kTerrainCells; ++x)
            at(x, z) = 0x0B00;
    t.MarkEdges();
    EXPECT_EQ(at(kTerrainCells - 1, kTerrainCells - 1), 0x0B00);
    EXPECT_EQ(at(kTerrainCells - 3, kTerrainCells - 1), 0x0B40);
}
