// The data builder's terrains: descriptions, "mrxdata terrain", the manifest's "terrain=",
// "mrxdata show BASE NAME" and its export, with the game's reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "objects/le_fields.h"
#include "tests/tools/run_tool.h"
#include "tools/mrxdata/picture_words.h"
#include "tools/mrxdata/terrain_desc.h"
#include "tools/mrxdata/texture_device.h"
#include "tools/writers/file_out.h"
#include "tools/writers/images.h"
#include "tools/writers/kdf_writer.h"
#include "world/terrain.h"

using host::testkit::Harness;

namespace {

const std::string kTerrains = MURROX_TEST_TERRAINS;
// Read by path for the command's tests, and also as text, with a "grid" line put before it, to
// build the same terrain with a stored grid.
const std::string kTestTerrain = kTerrains + "/test_terrain.txt";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Parses a description's text; the test stops when it fails.
TerrainSource Parse(const std::string& text, const ResourceNames& names = {}) {
    TerrainSource t;
    std::string error;
    // The empty second argument is the directory that file names are looked up in, so texts given
    // to this helper name no files. Tests with pictures call ParseTerrainDescription themselves
    // with h.Dir().
    EXPECT_TRUE(ParseTerrainDescription(text, "", names, &t, &error)) << error;
    return t;
}

// A grey picture as a binary PGM of 8 bits (rows from the top).
std::string Pgm(int w, int h, const std::vector<int>& levels) {
    // The levels follow the header as one raw byte each, so they must lie in 0..255 and number w x
    // h; nothing here checks either.
    std::string out = "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    for (int v : levels)
        out += static_cast<char>(v);
    return out;
}

// The checksum that closes each PNG chunk, worked out bit by bit from the low end. 0u - (c & 1) is
// a mask: all ones when the low bit is set, so the polynomial is applied, and zero otherwise.
uint32_t Crc32(const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// PNG stores its integers with the highest byte first: 2 becomes 00 00 00 02. The braces build the
// string from four characters, so zero bytes are kept where a C string would end.
std::string BigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A grey picture as a 16-bit PNG, its pixels in one stored (uncompressed) deflate block.
std::string Png16(int w, int h, const std::vector<int>& levels) {
    // Each row is one filter byte followed by its samples, high byte first. A 2 x 2 picture
    // therefore takes 2 x (1 + 4) = 10 bytes.
    std::string rows;
    for (int y = 0; y < h; ++y) {
        rows += '\0';  // no filter
        for (int x = 0; x < w; ++x) {
            const int v = levels[static_cast<size_t>(y) * w + x];
            rows += static_cast<char>(v >> 8);
            rows += static_cast<char>(v & 0xFF);
        }
    }
    // Adler-32 over the uncompressed rows, the checksum zlib puts at the end of its stream. It
    // covers the filter bytes too, so it has to run after the rows are complete.
    uint32_t a = 1, b = 0;
    for (unsigned char c : rows) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block gives its length in 16 bits, so the rows must stay within 65535 bytes. The
    // length is followed by its complement, both low byte first: 10 bytes are written as 0A 00 F5
    // FF.
    const auto n = static_cast<uint16_t>(rows.size());
    // Two bytes of zlib header, then the block header that marks a stored block as the last one.
    // This literal holds no zero byte, so it needs no explicit length, unlike the IHDR tail below.
    std::string z = "\x78\x01\x01";
    z += {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), static_cast<char>(~n & 0xFF),
          static_cast<char>((~n >> 8) & 0xFF)};
    // The zlib trailer carries b in its upper half and a in its lower, high byte first, unlike the
    // block length before it.
    z += rows + BigEndian((b << 16) | a);
    // The length counts the data alone, while the checksum covers the type and the data. IEND has
    // no data, so its length is 0 and its checksum is that of its four letters.
    auto chunk = [](const std::string& type, const std::string& data) {
        return BigEndian(static_cast<uint32_t>(data.size())) + type + data + BigEndian(Crc32(type + data));
    };
    // The last five bytes are 16 bits per sample, colour type 0 (grey), and zeros for compression,
    // filter and interlace. The explicit 5 keeps the zeros, which would otherwise cut the string
    // after its first byte.
    const std::string ihdr = BigEndian(static_cast<uint32_t>(w)) + BigEndian(static_cast<uint32_t>(h)) +
                             std::string("\x10\x00\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", z) + chunk("IEND", "");
}

// The grid is 512 x 512 words, row after row along z, so cell (100, 300) starts at byte (300 x 512
// + 100) x 2 = 307400. Nothing checks the bounds: x and z must be 0..511 and the caller must have
// checked the file's size.
WORD CellOf(const std::string& ftw, int x, int z) {
    return GetU16(reinterpret_cast<const BYTE*>(ftw.data()) + (static_cast<size_t>(z) * 512 + x) * 2);
}

}  // namespace

TEST(TerrainTool, TheHeadAndTheSurfacesGoIntoTheEntryAsDescribed) {
    // The first number of each pair is the one that ends up in the entry: DAGROUND gives groundDA
    // 3. The text writes "daground" and "Map", so names are found whatever their case.
    const ResourceNames names = {{"DAGROUND", {3, 5}}, {"MAP", {4, 1}}, {"ANY", {6, 2}}};
    const TerrainSource t = Parse(
        "size 256 128\nbase 0.5 0.25 1\ngroundda daground\nmapbitmap Map\nresourcea ANY\n"
        "string \"two words\"\nmarker terx01.00\nreserved 1 2 3\n"
        "texture stone checker 4 4 FF0000 FF0000\ntexture empty none\n"
        "surface water\nplane 2 0 0 16 8 8\nclass 0x06\ncolour 0.5 0.5 1\nalpha 0.5\ntexture stone\n"
        "uv 4\nbump 3\nextra 7 8\n"
        "surface sky\nplane 30 0 0 16 16 16\nseen from below\n"
        "surface moon\nquad 10 20 30 4 toward 0 -1\ntexture empty\n",
        names);
    EXPECT_EQ(t.width, 256.0f);
    EXPECT_EQ(t.depth, 128.0f);
    EXPECT_EQ(t.base[1], 0.25f);
    EXPECT_EQ(t.groundDA, 3u);
    EXPECT_EQ(t.mapBitmap, 4u);
    EXPECT_EQ(t.resourceA, 6u);
    EXPECT_EQ(t.text, "two words");
    EXPECT_EQ(t.marker, "terx01.00");
    EXPECT_EQ(t.reserved1, 1u);
    EXPECT_EQ(t.reserved3, 3u);
    ASSERT_EQ(t.textures.size(), 2u);
    EXPECT_EQ(t.textures[0].bgr.substr(0, 3), std::string("\x00\x00\xFF", 3));  // blue, green, red
    // A texture of kind "none" still takes its place in the list with a width of 0, so the indices
    // of the meshes stay right: the moon refers to it as texture 1 below.
    EXPECT_EQ(t.textures[1].width, 0);
    ASSERT_EQ(t.meshes.size(), 3u);
    // The classes, bump ids and extras are lists beside the meshes with the same index. Only the
    // water sets them, so the sky and the moon must still hold a 0 of their own in each list.
    EXPECT_EQ(t.classes, (std::vector<uint32_t>{6, 0, 0}));
    EXPECT_EQ(t.bumpIds, (std::vector<uint32_t>{3, 0, 0}));
    EXPECT_EQ(t.extraA[0], 7u);
    EXPECT_EQ(t.extraB[0], 8u);
    const TerrainMeshSource& water = t.meshes[0];
    EXPECT_EQ(water.name, "water");
    EXPECT_EQ(water.colour[0], 0.5f);
    EXPECT_EQ(water.alpha, 0.5f);
    EXPECT_EQ(water.texture, 0);
    // The plane covers 16 x 8 units in steps of 8, which is two squares. They share their corners,
    // so there are 3 x 2 = 6 vertices and not 4 for each square.
    ASSERT_EQ(water.verts.size(), 6u);
    EXPECT_EQ(water.verts[1].u, 8.0f / 4.0f);
    EXPECT_EQ(water.verts[1].pos[1], 2.0f);
    EXPECT_EQ(water.verts[1].normal[1], 1.0f);
    // The stored normal (P2 - P0) x (P1 - P0) points away from the side the surface is seen from.
    auto normalY = [](const TerrainMeshSource& m, size_t tri) {
        // For a flat plane the y part of the cross product is enough. With P0 at (0, 0) in x and
        // z, P1 at (8, 0) and P2 at (0, 8) it is 8 x 8 - 0 = 64, the sign of a surface seen from
        // below.
        const auto& a = m.verts[m.faces[tri * 3]].pos;
        const auto& b = m.verts[m.faces[tri * 3 + 1]].pos;
        const auto& c = m.verts[m.faces[tri * 3 + 2]].pos;
        const float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]}, e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        return e2[2] * e1[0] - e2[0] * e1[2];
    };
    // The water names no side, so this also fixes the default: a plane is seen from above unless
    // the description says otherwise.
    for (size_t i = 0; i < water.faces.size() / 3; ++i)
        EXPECT_LT(normalY(water, i), 0.0f);
    for (size_t i = 0; i < t.meshes[1].faces.size() / 3; ++i)
        EXPECT_GT(normalY(t.meshes[1], i), 0.0f);
    const TerrainMeshSource& moon = t.meshes[2];
    ASSERT_EQ(moon.verts.size(), 4u);
    EXPECT_EQ(moon.texture, 1);
    // The quad is 4 units high around its centre at y = 20, so its top edge is at 22 and its
    // bottom edge at 18. Vertex 0 is a top corner and vertex 2 a bottom one.
    EXPECT_EQ(moon.verts[0].pos[1], 22.0f);
    EXPECT_EQ(moon.verts[2].pos[1], 18.0f);
    EXPECT_EQ(moon.verts[2].u, 1.0f);
    // Seen from (0, -1): the normal points to +z.
    const auto& p = moon.verts;
    const float e2x = p[moon.faces[2]].pos[0] - p[moon.faces[0]].pos[0], e2y = p[moon.faces[2]].pos[1] - p[moon.faces[0]].pos[1];
    const float e1x = p[moon.faces[1]].pos[0] - p[moon.faces[0]].pos[0], e1y = p[moon.faces[1]].pos[1] - p[moon.faces[0]].pos[1];
    EXPECT_GT(e2x * e1y - e2y * e1x, 0.0f);
}

TEST(TerrainTool, HeightMapsArePicturesOrShapedProcedurally) {
    Harness h;
    // An 8-bit and a 16-bit picture: LOW + grey / top x (HIGH - LOW), row 0 at z = 0.
    h.WriteFile("grey8.pgm", Pgm(3, 2, {0, 255, 51, 102, 0, 255}));
    // The grey 32768 does not survive being cut to 8 bits: 32768 / 65535 gives a height just over
    // 3.00, while 128 / 255 would give about 3.02. The exact comparison below tells the two apart.
    h.WriteFile("grey16.png", Png16(2, 2, {0, 65535, 32768, 0}));
    for (const char* file : {"grey8.pgm", "grey16.png"}) {
        SCOPED_TRACE(file);
        TerrainSource t;
        std::string error;
        const std::string text = std::string("heightmap step 4\npicture ") + file +
                                 " -2 8\nsurface land\nfrom heightmap\n";
        ASSERT_TRUE(ParseTerrainDescription(text, h.Dir(), {}, &t, &error)) << error;
        ASSERT_EQ(t.meshes.size(), 1u);
        const auto& v = t.meshes[0].verts;
        // Vertices in the order the triangles first use them: (0,0), (1,0), (1,1), then (0,1).
        EXPECT_EQ(v[0].pos[0], 0.0f);
        EXPECT_EQ(v[0].pos[1], -2.0f);
        EXPECT_EQ(v[1].pos[0], 4.0f);
        EXPECT_EQ(v[1].pos[1], 8.0f);
        EXPECT_EQ(v[2].pos[2], 4.0f);
        // The floats are compared exactly, so the expected value is written in the order LOW +
        // grey / top x range; another order could differ in the last bit. For the 8-bit picture it
        // is -2 + 0.4 x 10 = 2.
        if (std::string(file) == "grey16.png") EXPECT_EQ(v[3].pos[1], -2.0f + 32768.0f / 65535.0f * 10.0f);
        else EXPECT_EQ(v[3].pos[1], -2.0f + 102.0f / 255.0f * 10.0f);
    }

    // Shaping lines in their order; the same description gives the same bytes.
    const std::string shaped = "heightmap step 8\nprocedural 9 9 5\nlevel 3\nnoise 2 32 2\n"
                               "plateau 32 32 8 10\nchannel 0 56 64 56 8 10\nsurface land\nfrom heightmap\n";
    const TerrainSource a = Parse(shaped), b = Parse(shaped);
    EXPECT_EQ(TerrainRecord(a).Bytes(), TerrainRecord(b).Bytes());
    // Looks for a vertex at exactly this x and z, and gives -1000 when there is none. The map has
    // 9 points in steps of 8, so the coordinates asked for must be multiples of 8 from 0 to 64.
    auto heightAt = [&](const TerrainSource& t, float x, float z) {
        for (const auto& v : t.meshes[0].verts)
            if (v.pos[0] == x && v.pos[2] == z) return v.pos[1];
        return -1000.0f;
    };
    EXPECT_EQ(heightAt(a, 32, 32), 10.0f);  // the plateau
    // This point lies exactly 8 units from the plateau's centre, the size the description gives,
    // so the rim itself still has the full height.
    EXPECT_EQ(heightAt(a, 32, 40), 10.0f);
    EXPECT_NE(heightAt(a, 0, 0), 3.0f);  // the noise
    EXPECT_LT(heightAt(a, 16, 56), 0.0f);  // the channel, 10 down from about 3
    // With a level and no noise the ground is exact, so the height and the upward normal can be
    // compared without a tolerance.
    const TerrainSource flat = Parse("heightmap step 8\nprocedural 3 3 1\nlevel 5\nsurface land\nfrom heightmap\n");
    for (const auto& v : flat.meshes[0].verts) {
        EXPECT_EQ(v.pos[1], 5.0f);
        EXPECT_EQ(v.normal[1], 1.0f);
    }
}

TEST(TerrainTool, HeightMapSurfacesSplitIntoTilesHeightsAndSlopes) {
    Harness h;
    // Heights 0, 0, 8 and 16 along x in every row: flat, then 45 degrees.
    h.WriteFile("slope.pgm", Pgm(4, 4, {0, 0, 85, 170, 0, 0, 85, 170, 0, 0, 85, 170, 0, 0, 85, 170}));
    const std::string map = "heightmap step 8\npicture slope.pgm 0 24\n";
    auto parse = [&](const std::string& text) {
        TerrainSource t;
        std::string error;
        EXPECT_TRUE(ParseTerrainDescription(text, h.Dir(), {}, &t, &error)) << error;
        return t;
    };
    // A 4 x 4 picture has 3 x 3 squares, so three tiles a side leave one square, two triangles and
    // 6 indices, in each mesh. The names give the x tile first and the x tile counts fastest,
    // which puts land_0_1 at index 3.
    const TerrainSource tiles = parse(map + "surface land\nfrom heightmap tiles 3\n");
    ASSERT_EQ(tiles.meshes.size(), 9u);
    EXPECT_EQ(tiles.meshes[0].name, "land_0_0");
    EXPECT_EQ(tiles.meshes[1].name, "land_1_0");
    EXPECT_EQ(tiles.meshes[3].name, "land_0_1");
    for (const auto& m : tiles.meshes)
        EXPECT_EQ(m.faces.size(), 6u);
    // Each column of squares along z holds 6 triangles: the first is flat at 0, the second rises
    // from 0 to 8 and the third from 8 to 16. The second column counts as above 7 and not as below
    // it, although a triangle with corners 0, 0 and 8 lies mostly lower. Both rising columns slope
    // at 45 degrees, past the limit of 30.
    const TerrainSource parts = parse(map +
                                      "surface low\nfrom heightmap below 7\nsurface high\nfrom heightmap above 7\n"
                                      "surface steep\nfrom heightmap steeper 30\nsurface level\nfrom heightmap flatter 30\n");
    ASSERT_EQ(parts.meshes.size(), 4u);
    EXPECT_EQ(parts.meshes[0].faces.size(), 6u * 3);  // the flat column
    EXPECT_EQ(parts.meshes[1].faces.size(), 12u * 3);
    EXPECT_EQ(parts.meshes[2].faces.size(), 12u * 3);
    EXPECT_EQ(parts.meshes[3].faces.size(), 6u * 3);
    for (const auto& v : parts.meshes[0].verts)
        EXPECT_EQ(v.pos[1], 0.0f);
    for (const auto& v : parts.meshes[3].verts)
        EXPECT_LE(v.pos[0], 8.0f);
    // A plane where the height map lies below it: the squares with a corner at height 0.
    const TerrainSource water = parse(map + "surface water\nplane 4 0 0 24 24 8 where below\nalpha 0.5\n");
    // With the plane at 4, the first two columns each have corners at 0 and are kept: 6 squares,
    // 12 triangles, up to x = 16. The third column has its lowest corners at 8 and is dropped.
    ASSERT_EQ(water.meshes.size(), 1u);
    EXPECT_EQ(water.meshes[0].faces.size(), 12u * 3);
    for (const auto& v : water.meshes[0].verts)
        EXPECT_LE(v.pos[0], 16.0f);
}

TEST(TerrainTool, DescriptionsTheToolRefusesNameTheirLineAndWriteNothing) {
    Harness h;
    // One sound and one da, so that the cases can name a resource of the wrong kind as well as one
    // that is not there.
    h.WriteFile("names.txt", "sound SOUND \"\" 5\nda DAONE \"\" 6\n");
    std::string many = "heightmap step 1\nprocedural 2 2 1\n";
    for (int i = 0; i < 257; ++i)
        many += "surface s" + std::to_string(i) + "\nfrom heightmap\n";
    // The error is looked for as a part of the output, so a case may give only its start, as the
    // missing grid does. In the 183 x 183 case the 33489 vertices would fit the limit of 65536; it
    // is the 182 x 182 x 2 = 66248 triangles that pass it.
    struct Case {
        std::string text;
        const char* error;
    } cases[] = {
        {many, "line 515: more than 256 meshes"},
        {"heightmap step 1\nprocedural 183 183 1\nsurface big\nfrom heightmap\n",
         "line 3: mesh big has 33489 vertices and 66248 triangles; 16-bit indices hold 65536"},
        {"heightmap step 1\nprocedural 3 3 1\nsurface none\nfrom heightmap below -5\n",
         "line 3: surface none keeps no triangle"},
        {"groundda nothing\n", "line 1: no resource \"nothing\" in the manifest"},
        {"groundda sound\n", "line 1: \"sound\" is a sound, not a da"},
        {"surface x\nplane 0 0 0 8 8 8\nbump sound\n", "line 3: \"sound\" is a sound, not a da"},
        {"mapbitmap daone\n", "line 1: \"daone\" is a da, not a bitmap"},
        {"surface " + std::string(2048, 'n') + "\n", "line 1: a name of 2048 characters is longer than 2047"},
        {"string \"" + std::string(2048, 's') + "\"\n", "line 1: a name of 2048 characters"},
        {"surface x\nplane 0 0 0 8 8 8\ntexture missing\n", "line 3: no texture \"missing\" is defined"},
        {"grid missing.ftw\n", "line 1: "},
        {"surface x\nfrom heightmap\n", "line 1: surface x needs a height map"},
        {"surface x\nclass 1\n", "line 1: surface x has no geometry"},
        {"surface x\nquad 0 0 0 1 toward 1 0\nseen from below\n", "line 1: a quad is seen from its direction"},
        {"level 3\n", "line 1: \"level\" shapes a procedural height map"},
        {"colour 1 1 1\n", "line 1: unknown statement \"colour\""},
        // No level could stand on these: the camera keeps 16 units inside each edge, and a
        // terrain without a surface has no ground.
        {"size 16 512\nsurface x\nplane 0 0 0 8 8 8\n",
         "line 1: a terrain of 16 x 512 units is too small: the camera keeps 16 units inside each edge, so each "
         "side is at least 32"},
        {"size 512 31.5\nsurface x\nplane 0 0 0 8 8 8\n", "line 1: a terrain of 512 x 31.5 units is too small"},
        {"size 512 512\nbase 0.5 0.5 0.5\n", "the description gives no surface"},
    };
    for (const Case& c : cases) {
        // The text is cut to 60 characters because some cases run to thousands.
        SCOPED_TRACE(c.text.substr(0, 60));
        h.WriteFile("refused.txt", c.text);
        const ToolResult r =
            RunTool({"terrain", h.Path("refused.txt"), h.Path("OUT.BIN"), "--manifest", h.Path("names.txt")});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(Has(r.err, c.error)) << r.err;
        // The cases share one output name, so a file written by an earlier case would fail the
        // later ones too.
        EXPECT_FALSE(h.FileExists("OUT.BIN"));
    }
}

TEST(TerrainTool, TheTestTerrainBuildsShowsAndExportsWithTheGamesReader) {
    Harness h;
    const ToolResult built = RunTool({"kdf", kTerrains + "/manifest.txt", h.Path("TEST")});
    ASSERT_EQ(built.status, 0) << built.err;
    // EXP is given without a directory, and its files and MapDef.txt are then looked for through
    // the harness, so the test relies on relative names landing in the harness's directory.
    const ToolResult shown = RunTool({"show", h.Path("TEST"), "TERRTest", "--export", "EXP"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    for (const char* line : {"terrain \"TERRTest\" (id 10): marker \"TERX01.00\", string \"the test terrain\"\n",
                             "size 512 x 512, base 0.5 0.25 1, fog density 1, start 60, end 80, start2 39000, "
                             "end2 40000, colours 0x7F3FFF 0x7F3FFF\n",
                             "resourceA 0, groundDA 1, mapBitmap 0, stored grid none\n",
                             "mesh 0 WATER: flags 0x00000140, class 0x06, colour 0x7FFFFFFF, alpha 127, texture 2",
                             "mesh 4 SKY: flags 0x00010000",
                             "texture 0: 8x8, 3 levels, created\n", "texture 2: 8x8, 1 levels, created\n",
                             "sky slots: 4 SKY, -\n", "moon slots: 5 MOON, -, -\n", "map-def cells: "})
        EXPECT_TRUE(Has(shown.out, line)) << line << "\n" << shown.out;
    EXPECT_TRUE(h.FileExists("MapDef.txt"));
    const std::string ftw = h.ReadFile("EXP.FTW"), raw = h.ReadFile("EXP.RAW");
    // One word for each of 512 x 512 cells is 524288 bytes, and three bytes for each is 786432.
    // Both sizes must be asserted first, because the loops below index the strings unchecked.
    ASSERT_EQ(ftw.size(), 524288u);
    ASSERT_EQ(raw.size(), 786432u);
    std::set<WORD> seen;
    for (int z = 0; z < 512; ++z)
        for (int x = 0; x < 512; ++x) {
            const WORD v = CellOf(ftw, x, z);
            seen.insert(v);
            const BYTE* c = reinterpret_cast<const BYTE*>(raw.data()) + (static_cast<size_t>(z) * 512 + x) * 3;
            // The outer 16 cells on each side hold 0 whatever surface lies there. The switch below
            // still runs for them and checks that their colour is black.
            const bool border = x < 16 || z < 16 || x >= 496 || z >= 496;
            if (border) {
                ASSERT_EQ(v, 0) << x << ", " << z;
            }
            // Land, river, mixed (exactly 0x300) and their edges, or no ground (the lava pit).
            switch (v) {
                // The three bytes are packed with the first one lowest, so a single comparison
                // checks them all: 128 * 256 stands for the bytes 0, 128, 0. An edge bit changes
                // the colour, here to 0, 255, 0 for 0x0B40.
                case 0x0B00: ASSERT_EQ(c[0] + c[1] * 256 + c[2] * 65536, 128 * 256); break;
                case 0x0600: ASSERT_EQ(c[0] + c[1] * 256 + c[2] * 65536, 128 + 128 * 256 + 255 * 65536); break;
                case 0x0B40: case 0x0340: ASSERT_EQ(c[0] + c[1] * 256 + c[2] * 65536, 255 * 256); break;
                case 0x0610: ASSERT_EQ(c[0] + c[1] * 256 + c[2] * 65536, 255); break;
                case 0x0300: ASSERT_EQ(c[0] + c[1] * 256 + c[2] * 65536, 128 * 256 + 128 * 65536); break;
                // Bytes cannot be negative, so a sum of 0 means that all three are 0.
                case 0: ASSERT_EQ(c[0] + c[1] + c[2], 0); break;
                default: FAIL() << "cell " << x << ", " << z << " holds " << std::hex << v;
            }
        }
    // Without this the switch would also pass on a grid of zeros. The plain mixed value 0x0300 is
    // allowed above but not required here; of the mixed cells only the edge form 0x0340 must turn
    // up.
    EXPECT_TRUE(seen.count(0x0B00) && seen.count(0x0600) && seen.count(0x0B40) && seen.count(0x0610) &&
                seen.count(0x0340));
    // The edge bits as the neighbours' classes give them: 0x40 where one of the eight lacks 0x100,
    // 0x10 where one lacks 0x400; the cells of the border are neighbours too.
    for (int z = 16; z < 496; ++z)
        for (int x = 16; x < 496; ++x) {
            const WORD v = CellOf(ftw, x, z);
            if (!v) continue;
            // Keeps the class bits and works the low byte out afresh, so a stray low bit fails as
            // surely as a missing one. Cell (16, 300) has class 0x0B00 and a border neighbour of 0
            // at x = 15, which lacks 0x100, so 0x0B40 is expected.
            WORD want = v & 0xFF00;
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx) {
                    // The cells run from 16 to 495, so the neighbours stay within 15..496 and
                    // inside the grid. The cell itself is visited too, which changes nothing,
                    // since it cannot lack a bit it has.
                    const WORD n = CellOf(ftw, x + dx, z + dz);
                    if ((v & 0x100) && !(n & 0x100)) want |= 0x40;
                    if ((v & 0x400) && !(n & 0x400)) want |= 0x10;
                }
            ASSERT_EQ(v, want) << x << ", " << z;
        }
    EXPECT_EQ(CellOf(ftw, 16, 300), 0x0B40);  // just inside the border
    EXPECT_EQ(CellOf(ftw, 300, 300), 0x0B00);
    EXPECT_EQ(CellOf(ftw, 100, 300), 0x0600);  // the river

    // Built again with that grid stored, the entry gives the same cell flags after the level
    // file's read.
    std::string description;
    ASSERT_TRUE(ReadWholeFile(kTestTerrain, &description));
    // Written to the harness's directory, where the export left EXP.FTW, so that the grid is named
    // without a path.
    h.WriteFile("stored.txt", "grid EXP.FTW\n" + description);
    std::string manifest;
    ASSERT_TRUE(ReadWholeFile(kTerrains + "/manifest.txt", &manifest));
    // The manifest is about to be written to another directory, so its relative da files get their
    // full paths. Each name must occur in it as "da=" and the file: if find gives npos, replace
    // throws.
    for (const char* da : {"ground.txt", "spotlight.txt", "bloodpool.txt", "electricity.txt"})
        manifest.replace(manifest.find(std::string("da=") + da), 3 + std::strlen(da),
                         "da=" + kTerrains + "/" + da);
    // 24 is the length of "terrain=test_terrain.txt" and has to change along with that text.
    manifest.replace(manifest.find("terrain=test_terrain.txt"), 24, "terrain=stored.txt");
    h.WriteFile("stored_manifest.txt", manifest);
    const ToolResult again = RunTool({"kdf", h.Path("stored_manifest.txt"), h.Path("STORED")});
    ASSERT_EQ(again.status, 0) << again.err;
    // Both are declared before the archive is opened, and as locals they last until after the
    // g_kdf.Reset at the end of the test.
    TextureDevice textures;
    RenderDevice device;
    ASSERT_EQ(g_kdf.Open(h.Path("STORED").c_str()), 1);
    // The cast gives null both when the load gives null and when the object is not a terrain, so
    // the one assertion below covers both.
    auto* t = dynamic_cast<QTerrain*>(g_kdf.LoadObject(10, 1));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->hasStoredGrid, 1u);
    // LoadRaw needs an open level file. At 28 bytes this one is far too short to hold the 524288
    // bytes of the grid, so the cell flags compared below must come from the entry.
    h.WriteFile("fog.bin", std::string(28, '\0'));
    host::FILE* f = host::fopen("fog.bin", "rb");
    ASSERT_EQ(t->LoadRaw(f), 1);
    host::fclose(f);
    // The index runs along x first: i % 512 is the x and i / 512 the z that CellOf takes.
    for (int i = 0; i < 512 * 512; ++i)
        ASSERT_EQ(t->cellFlags[i], CellOf(ftw, i % 512, i / 512)) << i;
    g_kdf.Reset();
}

TEST(TerrainTool, TheRenderTakesTheSkyPercentagesIntoTheSkysColours) {
    Harness h;
    ASSERT_EQ(RunTool({"kdf", kTerrains + "/manifest.txt", h.Path("TEST")}).status, 0);
    // The top left pixel shows the sky (texture 0x8090FF times its baked colour): a red sky
    // raises its red channel.
    auto topLeft = [&](const std::vector<std::string>& sky) {
        std::vector<std::string> args = {"show", h.Path("TEST"), "TERRTest", "--render", h.Path("sky.png"),
                                         "--size", "64x48", "--camera", "140", "12", "60", "-0.35", "-0.1", "1"};
        args.insert(args.end(), sky.begin(), sky.end());
        const ToolResult shown = RunTool(args);
        EXPECT_EQ(shown.status, 0) << shown.err;
        Picture p;
        std::string why;
        EXPECT_TRUE(ReadPicture(h.Path("sky.png"), &p, &why)) << why;
        // The first three bytes are the top left pixel: blue, green, red. If the picture could not
        // be read this may be shorter, which is why both sizes are asserted before the bytes are
        // indexed.
        return p.bgr.substr(0, 3);
    };
    const std::string grey = topLeft({}), red = topLeft({"--sky", "1", "0", "0"});
    ASSERT_EQ(grey.size(), 3u);
    ASSERT_EQ(red.size(), 3u);
    // The bytes are cast because char may be signed, and a channel above 127 would then compare as
    // negative.
    EXPECT_GT(static_cast<BYTE>(red[2]), static_cast<BYTE>(grey[2]) + 20);  // red
    EXPECT_EQ(red[0], grey[0]);                                               // blue
}

TEST(TerrainTool, TheTerrainCommandWritesTheEntryOrNothing) {
    Harness h;
    const ToolResult built =
        RunTool({"terrain", kTestTerrain, h.Path("TERR.BIN"), "--manifest", kTerrains + "/manifest.txt"});
    ASSERT_EQ(built.status, 0) << built.err;
    // The whole output is compared, so adding a mesh or a texture to the test terrain means
    // changing the counts here.
    EXPECT_EQ(built.out, "wrote " + h.Path("TERR.BIN") + ": 10 meshes, 7 textures\n");
    ResourceNames names;
    std::string manifest, error;
    ASSERT_TRUE(ReadWholeFile(kTerrains + "/manifest.txt", &manifest));
    ASSERT_TRUE(ParseManifestNames(manifest, &names, &error)) << error;
    TerrainSource t;
    ASSERT_TRUE(ReadTerrainDescription(kTestTerrain, names, &t, &error)) << error;
    // The same description and names are turned into bytes within the test, so the command must
    // write exactly the record and nothing around it.
    EXPECT_EQ(h.ReadFile("TERR.BIN"), TerrainRecord(t).Bytes());
    // Without the manifest the ground DA's name is unknown; nothing is written.
    const ToolResult refused = RunTool({"terrain", kTestTerrain, h.Path("NONE.BIN")});
    EXPECT_EQ(refused.status, 1);
    // The message carries the line of the ground DA in test_terrain.txt, so a line added above it
    // there breaks this check.
    EXPECT_TRUE(Has(refused.err, "line 8: no resource \"DATestGround\" in the manifest")) << refused.err;
    EXPECT_FALSE(h.FileExists("NONE.BIN"));
    // An entry the reader refuses: the entry's and the archive's builders read it back and write
    // nothing, and show prints the reader's log lines of an archive that holds it anyway.
    h.WriteFile("bad.txt", "marker TERX09\nsurface land\nplane 0 0 0 8 8 8\n");
    h.WriteFile("bad_manifest.txt", "terrain Bad \"\" 3 terrain=bad.txt\n");
    const ToolResult entry = RunTool({"terrain", h.Path("bad.txt"), h.Path("BAD.BIN")});
    EXPECT_EQ(entry.status, 1);
    EXPECT_TRUE(Has(entry.err, "the game's reader refuses the entry")) << entry.err;
    EXPECT_FALSE(h.FileExists("BAD.BIN"));
    const ToolResult kdf = RunTool({"kdf", h.Path("bad_manifest.txt"), h.Path("BAD")});
    EXPECT_EQ(kdf.status, 1);
    EXPECT_TRUE(Has(kdf.err, "line 1: the game's reader refuses the record")) << kdf.err;
    EXPECT_FALSE(h.FileExists("BAD.KDF"));
    // The same text parses without an error here, which shows that the refusals above come from
    // reading the built entry back and not from the parser.
    TerrainSource badSource = Parse("marker TERX09\nsurface land\nplane 0 0 0 8 8 8\n");
    KdfWriter badArchive;
    // KdfWriter is used directly because the kdf command writes no archive with such an entry, and
    // show needs one to fail on. The id 3 is the one expected in the reader's log line below.
    badArchive.Add(3, KIND_TERRAIN, "Bad", "", TerrainRecord(badSource));
    ASSERT_TRUE(badArchive.Write(h.Path("BAD")));
    const ToolResult bad = RunTool({"show", h.Path("BAD"), "Bad"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_TRUE(Has(bad.err, "the terrain \"Bad\" does not load")) << bad.err;
    EXPECT_TRUE(Has(bad.err, "> TERX09")) << bad.err;
    EXPECT_TRUE(Has(bad.err, "KDF: id 3: KDFLoad FAILED")) << bad.err;
    EXPECT_EQ(RunTool({"show", h.Path("BAD"), "Other"}).status, 1);
}

TEST(TerrainTool, AGlowThatNamesItsRadiusIsBlackFromThereOn) {
    Picture p;
    std::string why;
    ASSERT_TRUE(ParsePictureWords({"glow", "5", "5", "FFFFFF", "2"}, 0, "", &p, &why)) << why;
    // Three bytes a pixel and 5 pixels a row, with the width fixed to the pictures of this test:
    // the centre (2, 2) starts at byte (2 x 5 + 2) x 3 = 36.
    auto at = [&p](int x, int y) { return p.bgr.substr((static_cast<size_t>(y) * 5 + x) * 3, 3); };
    EXPECT_EQ(at(2, 2), std::string("\xFF\xFF\xFF", 3));  // the centre
    EXPECT_EQ(at(0, 2), std::string(3, '\0'));            // 2 from it: black
    EXPECT_EQ(at(2, 4), std::string(3, '\0'));
    // Without a radius the glow reaches black at the edge of the largest circle only.
    ASSERT_TRUE(ParsePictureWords({"glow", "5", "5", "FFFFFF"}, 0, "", &p, &why)) << why;
    // The same pixel that was black with a radius of 2, so the two checks together show that the
    // radius word has an effect.
    EXPECT_NE(at(0, 2), std::string(3, '\0'));
    EXPECT_FALSE(ParsePictureWords({"glow", "5", "5", "FFFFFF", "big"}, 0, "", &p, &why));
}
