// The data builder's unit and building types: the player-object part written from a manifest's
// typed words, and "mrxdata type" showing a type with the game's own reader.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "tests/tools/run_tool.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/definition_writer.h"

using host::testkit::Harness;

namespace {

// The menu part (flags, button, build time, value 2, two texts, cost, yield, three values).
const char* kMenu = "u32=0x1F000000,0 f32=2 u32=5 str=\"\" str=\"\" i32=0,0,0,0,0 i32=0,0,0,0,0 u32=0,0,0";

const char* kModel = "frame Body 1 0\n"
                     "mesh Body HULL box 1,2,1 at=0,1,0\n"
                     "type radius=1 centreHeight=1 halfExtents=0.5,1,0.5 hitPoints=100 vision=12\n";

// "Murrox": dock 0 of kind 1 with two weapon types, dock 1 of kind 2 with one spell type, the
// build list naming "Mill"; "Mill": the clone list naming "Murrox" and an id of no record.
std::string Manifest() {
    return std::string("weapon Gun \"\" 11 ") + kMenu + " model=unit.txt\n" +
           "weapon Cannon \"\" 12 " + kMenu + " model=unit.txt\n" +
           "spell Berserk \"\" 20 " + kMenu + " model=unit.txt\n" +
           "unit Murrox \"\" 5 " + kMenu +
           " model=unit.txt u32=0x28 i32=3,4,10,0,1,2"
           " u8=1 u32=2,11,12 u8=2 u32=1,20 u8=0 u32=0 u8=0 u32=0"
           " u32=0 u32=1 id=Mill u32=0 u32=0\n" +
           "building Mill \"\" 6 " + kMenu +
           " model=unit.txt u32=0 i32=0,0,0,0,0,0"
           " u8=0 u32=0 u8=0 u32=0 u8=0 u32=0 u8=0 u32=0"
           " u32=0 u32=0 u32=2 id=Murrox u32=999 u32=0\n";
}

struct TypeTool : ::testing::Test {
    void SetUp() override {
        h.WriteFile("src/unit.txt", kModel);
        h.WriteFile("src/types.txt", Manifest());
        ToolResult built = RunTool({"kdf", h.Path("src/types.txt"), h.Path("TYPES")});
        ASSERT_EQ(built.status, 0) << built.err;
    }
    Harness h;
};

}  // namespace

TEST(TypeWriter, AnEmptyPlayerObjectPartIsSixtyFourBytes) {
    ByteWriter w;
    WritePlayerObjPart(w, PlayerObjFields());
    EXPECT_EQ(w.Bytes(), std::string(64, '\0'));
    PlayerObjFields p;
    p.poFlags = 0x28;
    p.attackDamage[1] = -1;
    p.docks[2] = {3, {7, 8}};
    p.cloneIds = {9};
    ByteWriter f;
    WritePlayerObjPart(f, p);
    const std::string b = f.Bytes();
    ASSERT_EQ(b.size(), 64u + 8u + 4u);
    EXPECT_EQ(b.substr(0, 4), std::string("\x28\0\0\0", 4));
    EXPECT_EQ(b.substr(8, 4), "\xFF\xFF\xFF\xFF");
    // Docks at 28, five bytes each without ids: dock 2 at 38 with its two ids.
    EXPECT_EQ(b.substr(38, 13), std::string("\x03\x02\0\0\0\x07\0\0\0\x08\0\0\0", 13));
    // The lists after the docks: A, build, then clone with its id.
    EXPECT_EQ(b.substr(56, 12), std::string("\0\0\0\0\0\0\0\0\x01\0\0\0", 12));
    EXPECT_EQ(b.substr(68, 4), std::string("\x09\0\0\0", 4));
}

TEST_F(TypeTool, AUnitShowsItsPartAndItsBuildListResolved) {
    ToolResult shown = RunTool({"type", h.Path("TYPES"), "murrox"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out,
              "unit \"Murrox\" (id 5)\n"
              "poFlags 0x00000028\n"
              "attackDamage 3 4\n"
              "attackRange 10 0\n"
              "attackVar 1 2\n"
              "dock 0: kind 1, 2 ids: 11, 12\n"
              "dock 1: kind 2, 1 id: 20\n"
              "dock 2: kind 0, 0 ids\n"
              "dock 3: kind 0, 0 ids\n"
              "list A: 0 ids\n"
              "build ids: 1 id: 6\n"
              "clone ids: 0 ids\n"
              "list D: 0 ids\n"
              "clone list: 0 types\n"
              "build list: 1 type: \"Mill\"\n");
}

TEST_F(TypeTool, AnIdThatDoesNotLoadEmptiesThatListAndTheTypeStillLoads) {
    ToolResult shown = RunTool({"type", h.Path("TYPES"), "Mill"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("building \"Mill\" (id 6)\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("clone ids: 2 ids: 5, 999\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("clone list: 0 types\n"), std::string::npos) << shown.out;
}

TEST_F(TypeTool, FailuresNameTheirCause) {
    ToolResult noArchive = RunTool({"type", h.Path("NONE"), "Murrox"});
    EXPECT_EQ(noArchive.status, 1);
    EXPECT_EQ(noArchive.err, "mrxdata type: KDF: cannot open " + h.Path("NONE") + ".DIX\n");
    ToolResult noType = RunTool({"type", h.Path("TYPES"), "Gun"});  // a weapon, not a unit
    EXPECT_EQ(noType.status, 1);
    EXPECT_EQ(noType.err, "mrxdata type: " + h.Path("TYPES") + ": no unit or building type \"Gun\"\n");
    // The last record, "Mill", cut inside its player-object part.
    const std::string data = h.ReadFile("TYPES.KDF");
    h.WriteFile("TYPES.KDF", data.substr(0, data.size() - 10));
    ToolResult cut = RunTool({"type", h.Path("TYPES"), "Mill"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "mrxdata type: " + h.Path("TYPES") + ": the type \"Mill\" does not load\n");
}
