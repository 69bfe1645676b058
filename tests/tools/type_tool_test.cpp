// The data builder's unit and building types: the player-object part and the unit part written
// from a manifest's typed words, and "mrxdata type" showing a type with the game's own reader.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "tests/tools/run_tool.h"
#include "tools/writers/byte_writer.h"
#include "tools/writers/definition_writer.h"
#include "tools/writers/kdf_writer.h"

using host::testkit::Harness;
using namespace std::string_literals;

namespace {

// The menu part (flags, button, build time, value 2, two texts, cost, yield, three values).
const char* kMenu = "u32=0x1F000000,0 f32=2 u32=5 str=\"\" str=\"\" i32=0,0,0,0,0 i32=0,0,0,0,0 u32=0,0,0";

// A model with the two dock markers and the fire and cast events that an armed caster's types
// need, all in its base set (the fixture's actions bind no set of their own).
const char* kModel = "frame Body 1 0\n"
                     "mesh Body HULL box 1,2,1 at=0,1,0\n"
                     "dock 1 Body 0,1,0.5 0,0,1 0,1,0\ndock 2 Body 0,2,0 0,0,1 0,1,0\n"
                     "event AS_BASE 2 4\nevent AS_BASE 3 5\n"
                     "type radius=1 centreHeight=1 halfExtents=0.5,1,0.5 hitPoints=100 vision=12\n";

// A unit part of the manifest: the two templates and nine action names, all empty.
const char* kEmptyUnitPart = " u32=0 u32=0 str=\"\" str=\"\" str=\"\" str=\"\" str=\"\" str=\"\" str=\"\" str=\"\" str=\"\"";

// A projectile type's own part, all 33 words 0.
const std::string kEmptyProjectilePart = [] {
    std::string words = "0";
    for (int i = 1; i < 33; ++i) words += ",0";
    return words;
}();

// A spell type's part, all 0 and no summon ids.
const char* kEmptySpellPart = " u32=0,0 f32=0,0,0,0 i32=0,0,0,0,0,0,0,0,0 f32=0 i32=0,0,0 f32=0,0,0 u32=0"
                              " i32=0 u32=0,0,0,0,0,0,0,0 f32=0 u32=0 f32=0,0";
// "Brimstone": a point spell (0x4000) carried by "Orb", raining "Drop", summoning "Murrox" and an
// id of no record, period 0.5, spreads 5.0.
const char* kBrimstonePart = " u32=0x4000 id=Orb f32=2,1.5,2.5,3.5 i32=4,5,6,7,8,9,10,11,12 f32=30 i32=13,14,15"
                             " f32=40,1.25,3 u32=2 id=Murrox u32=999 i32=2 u32=0,0,0,0,0,0,0 id=Drop"
                             " f32=5 u32=0 f32=5,0.5";

// A building's model with the sets of its first three actions.
const char* kHallModel = "frame Body 1 0\n"
                         "mesh Body HULL box 2,2,2 at=0,1,0\n"
                         "set Stand\nset Die\nset Fire\n"
                         "type radius=2 centreHeight=1 halfExtents=1.4,1,1.4 hitPoints=100\n";

// A model with the sets of a unit's actions, and its definition flag 0x40 (random variants).
const char* kVariantModel = "frame Body 1 0\n"
                            "mesh Body HULL box 1,2,1 at=0,1,0\n"
                            "set Stand1\nset Stand2\nset Die\nset Expire\nset Fire\nset Walk\nset Fly\nset Swim\nset Cast\n"
                            "type flags=0x40 radius=1 centreHeight=1 halfExtents=0.5,1,0.5 hitPoints=100\n";

// "Murrox": dock 0 of kind 1 with two weapon types, dock 1 of kind 2 with one spell type, the
// build list naming "Mill", an empty unit part; "Mill": the clone list naming "Murrox" and an id
// of no record, and its building part: bFlags 0x10, gatherRange 20, mineTime 2.5, mining 4 metal
// and 1 lumber, producing "Shell", its actions 0 to 2 named "Stand", "Die" and "Fire".
std::string Manifest() {
    return std::string("projectile Shell \"\" 13 ") + kMenu + " model=unit.txt u32=" + kEmptyProjectilePart + "\n" +
           "weapon Gun \"\" 11 " + kMenu + " model=unit.txt u32=0,0,0\n" +
           "weapon Cannon \"\" 12 " + kMenu + " model=unit.txt u32=0,0,0\n" +
           "spell Berserk \"\" 20 " + kMenu + " model=unit.txt" + kEmptySpellPart + "\n" +
           "projectile Orb \"\" 30 " + kMenu + " model=unit.txt u32=" + kEmptyProjectilePart + "\n" +
           "projectile Drop \"\" 31 " + kMenu + " model=unit.txt u32=" + kEmptyProjectilePart + "\n" +
           "spell Brimstone \"\" 32 " + kMenu + " model=unit.txt" + kBrimstonePart + "\n" +
           "unit Murrox \"\" 5 " + kMenu +
           " model=unit.txt u32=0x28 i32=3,4,10,0,1,2"
           " u8=1 u32=2,11,12 u8=2 u32=1,20 u8=0 u32=0 u8=0 u32=0"
           " u32=0 u32=1 id=Mill u32=0 u32=0" + kEmptyUnitPart + "\n" +
           "building Mill \"\" 6 " + kMenu +
           " model=hall.txt u32=0 i32=0,0,0,0,0,0"
           " u8=0 u32=0 u8=0 u32=0 u8=0 u32=0 u8=0 u32=0"
           " u32=0 u32=0 u32=2 id=Murrox u32=999 u32=0"
           " u32=0x10 i32=20 f32=2.5 i32=0,0,0,0,0 i32=0,0,4,0,1 u32=1 id=Shell u32=0 u32=0"
           " str=Stand str=Die str=Fire str=\"\"\n";
}

// Every action of the fixture's unit binds the base set, which carries the fire and cast events.
std::string Events() {
    std::string lines;
    for (int a = 0; a < 9; ++a)
        lines += "action " + std::to_string(a) + " AS_BASE: key 2 code 4 (fire dock 0), key 3 code 5 (fire dock 1, cast)\n";
    return lines;
}

struct TypeTool : ::testing::Test {
    void SetUp() override {
        h.WriteFile("src/unit.txt", kModel);
        h.WriteFile("src/hall.txt", kHallModel);
        h.WriteFile("src/types.txt", Manifest());
        ToolResult built = RunTool({"kdf", h.Path("src/types.txt"), h.Path("TYPES")});
        ASSERT_EQ(built.status, 0) << built.err;
    }
    Harness h;
};

}  // namespace

TEST_F(TypeTool, ASpellShowsEveryFieldInRecordOrderWithItsIdsNamed) {
    ToolResult shown = RunTool({"type", h.Path("TYPES"), "Brimstone"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out,
              "spell \"Brimstone\" (id 32)\n"
              "spellFlags 0x00004000\n"
              "carrierId 30 \"Orb\"\n"
              "aimHeight 2\nsplSpeedAir 1.5\nsplSpeedLand 2.5\nsplSpeedLiquid 3.5\nsplArmour 4\n"
              "attackRange 5 6\nattackDamage 7 8\nattackVar 9 10\n"
              "splEndurance 11\nsplHitPoints 12\nsplLifetime 30\nsplStrength 13\nsplVision 14\nsplWeight 15\n"
              "range 40\ncastingTime 1.25\ncooldown 3\nnSummons 2\n"
              "summonIds 5 \"Murrox\"\nsummonIds 999 (missing)\nsummonsPerId 2\n"
              "spareId none\ncastEffectId none\ncastSoundId none\nexplosionId none\napplyEffectId none\n"
              "applySoundId none\ntransformUnit none\nsecondProjectileId 31 \"Drop\"\n"
              "spreadX 5\nreserved 0\nspreadZ 5\nperiod 0.5\n");
}

TEST(TypeTools, ASpellCutInsideItsSummonListDoesNotShow) {
    Harness h;
    SpellTypeFields spell;
    spell.summonIds = {7, 8, 9};
    for (size_t keep : {kSpellPartSize + 12, size_t{92 + 8}}) {
        SCOPED_TRACE(keep);
        ByteWriter part, record;
        WriteSpellTypePart(part, spell);
        WriteMenuPart(record, MenuFields());
        WriteModelTypePart(record, ModelTypeFields{}, "");
        record.Raw(part.Bytes().substr(0, keep));
        KdfWriter w;
        w.Add(3, 9, "Cut", "", record);
        ASSERT_TRUE(w.Write(h.Path("CUT")));
        ToolResult shown = RunTool({"type", h.Path("CUT"), "Cut"});
        EXPECT_EQ(shown.status == 0, keep == kSpellPartSize + 12) << shown.err;
    }
}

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

TEST(TypeWriter, TheUnitPartFollowsThePlayerObjectPartWithItsNamesTerminated) {
    ByteWriter w;
    WritePlayerObjPart(w, PlayerObjFields());
    UnitTypeFields u;
    u.uFlagsTemplate = 0x80000040;
    u.u2FlagsTemplate = 0x100FFF00;
    u.actionNames[0] = "Stand1";
    u.actionNames[8] = "Cast";
    WriteUnitTypePart(w, u);
    const std::string b = w.Bytes();
    ASSERT_EQ(b.size(), 64u + 8u + 7u + 7u + 5u);
    EXPECT_EQ(b.substr(64, 4), "\x40\0\0\x80"s);
    EXPECT_EQ(b.substr(68, 4), "\0\xFF\x0F\x10"s);
    EXPECT_EQ(b.substr(72, 7), "Stand1\0"s);
    EXPECT_EQ(b.substr(79, 7), std::string(7, '\0'));  // actions 1 to 7: their terminators alone
    EXPECT_EQ(b.substr(86), "Cast\0"s);
    ByteWriter empty;
    WriteDefaultKindPart(empty, 12);  // a unit type
    EXPECT_EQ(empty.Bytes(), std::string(64 + 8 + 9, '\0'));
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
              "build list: 1 type: \"Mill\"\n"
              "uFlagsTemplate 0x00000000\n"
              "u2FlagsTemplate 0x00000000\n"
              "action 0: set 0 \"AS_BASE\"\naction 1: set 0 \"AS_BASE\"\naction 2: set 0 \"AS_BASE\"\n"
              "action 3: set 0 \"AS_BASE\"\naction 4: set 0 \"AS_BASE\"\naction 5: set 0 \"AS_BASE\"\n"
              "action 6: set 0 \"AS_BASE\"\naction 7: set 0 \"AS_BASE\"\naction 8: set 0 \"AS_BASE\"\n"
              "variants of action 0: 0\nvariants of action 1: 0\nvariants of action 2: 0\n"
              "variants of action 3: 0\nvariants of action 4: 0\nvariants of action 5: 0\n"
              "variants of action 6: 0\nvariants of action 7: 0\nvariants of action 8: 0\n"
              + Events());
}

TEST(TypeTools, AUnitTypeShowsItsTemplatesItsActionsSetsAndItsVariants) {
    Harness h;
    h.WriteFile("src/murrox.txt", kVariantModel);
    h.WriteFile("src/types.txt", std::string("unit Murrox \"\" 5 ") + kMenu +
                                     " model=murrox.txt u32=0 i32=0,0,0,0,0,0 u8=0 u32=0 u8=0 u32=0 u8=0 u32=0"
                                     " u8=0 u32=0 u32=0 u32=0 u32=0 u32=0 u32=0x80000040 u32=0x100FFF00"
                                     " str=Stand1 str=Die str=Expire str=Stand2 str=Fire str=Walk str=Fly str=Swim"
                                     " str=Cast\n");
    ToolResult built = RunTool({"kdf", h.Path("src/types.txt"), h.Path("UNITS")});
    ASSERT_EQ(built.status, 0) << built.err;
    ToolResult shown = RunTool({"type", h.Path("UNITS"), "Murrox"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const std::string part = shown.out.substr(shown.out.find("uFlagsTemplate"));
    // The templates as stored (the ranks' bits too), each action on its set, and action 0's two
    // variants; "Stand2" and "Fire" do not end in "1", so actions 3 and 4 get none.
    EXPECT_EQ(part,
              "uFlagsTemplate 0x80000040\n"
              "u2FlagsTemplate 0x100FFF00\n"
              "action 0: set 1 \"Stand1\"\n"
              "action 1: set 3 \"Die\"\n"
              "action 2: set 4 \"Expire\"\n"
              "action 3: set 2 \"Stand2\"\n"
              "action 4: set 5 \"Fire\"\n"
              "action 5: set 6 \"Walk\"\n"
              "action 6: set 7 \"Fly\"\n"
              "action 7: set 8 \"Swim\"\n"
              "action 8: set 9 \"Cast\"\n"
              "variants of action 0: 2: set 1 \"Stand1\", set 2 \"Stand2\"\n"
              "variants of action 1: 0\nvariants of action 2: 0\nvariants of action 3: 0\n"
              "variants of action 4: 0\nvariants of action 5: 0\nvariants of action 6: 0\n"
              "variants of action 7: 0\nvariants of action 8: 0\n"
              "action 0 Stand1: no events\naction 1 Die: no events\naction 2 Expire: no events\n"
              "action 3 Stand2: no events\naction 4 Fire: no events\naction 5 Walk: no events\n"
              "action 6 Fly: no events\naction 7 Swim: no events\naction 8 Cast: no events\n");
    // Cut inside its unit part (the last name's terminator and a letter gone): it does not load.
    const std::string data = h.ReadFile("UNITS.KDF");
    h.WriteFile("UNITS.KDF", data.substr(0, data.size() - 2));
    ToolResult cut = RunTool({"type", h.Path("UNITS"), "Murrox"});
    EXPECT_NE(cut.status, 0);
    EXPECT_EQ(cut.err, "mrxdata type: " + h.Path("UNITS") + ": the type \"Murrox\" does not load\n");
}

TEST(TypeWriter, AnEmptyBuildingPartIsSixtyEightBytesAfterThePlayerObjectPart) {
    ByteWriter w;
    WriteDefaultKindPart(w, 13);  // a building type
    EXPECT_EQ(w.Bytes(), std::string(64 + 68, '\0'));
    BuildingTypeFields b;
    b.bFlags = 0x800010;
    b.gatherRange = 30;
    b.mineTime = 2.5f;
    b.resValues[0] = 7;
    b.mineAmount[4] = -2;
    b.actionNames[0] = "Stand";
    ByteWriter f;
    WritePlayerObjPart(f, PlayerObjFields());
    WriteBuildingTypePart(f, b);
    const std::string bytes = f.Bytes();
    ASSERT_EQ(bytes.size(), 64u + 68u + 5u);
    // Counted from the start of the player-object part.
    EXPECT_EQ(bytes.substr(64, 4), "\x10\0\x80\0"s);
    EXPECT_EQ(bytes.substr(68, 4), "\x1E\0\0\0"s);
    EXPECT_EQ(bytes.substr(72, 4), "\0\0\x20\x40"s);  // 2.5f
    EXPECT_EQ(bytes.substr(76, 4), "\x07\0\0\0"s);    // resValues
    EXPECT_EQ(bytes.substr(96 + 16, 4), "\xFE\xFF\xFF\xFF"s);  // mineAmount[4]
    EXPECT_EQ(bytes.substr(116, 12), std::string(12, '\0'));     // the three empty lists
    EXPECT_EQ(bytes.substr(128), "Stand\0\0\0\0"s);
}

TEST_F(TypeTool, ABuildingShowsWhatItMinesItsProductionAndItsActions) {
    ToolResult shown = RunTool({"type", h.Path("TYPES"), "Mill"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const size_t at = shown.out.find("bFlags");
    ASSERT_NE(at, std::string::npos) << shown.out;
    EXPECT_EQ(shown.out.substr(at),
              "bFlags 0x00000010\n"
              "gatherRange 20\n"
              "mineTime 2.5\n"
              "mineAmount 0 0 4 0 1\n"
              "minedRes 2: METAL, LUMBER\n"
              "production ids: 1 id: 13\n"
              "production list: 1 type: \"Shell\"\n"
              "research projectile ids: 0 ids\n"
              "research projectile list: 0 types\n"
              "research spell ids: 0 ids\n"
              "research spell list: 0 types\n"
              "action 0: set 1 \"Stand\"\n"
              "action 1: set 2 \"Die\"\n"
              "action 2: set 3 \"Fire\"\n"
              "action 3: set 0 \"AS_BASE\"\n"
              "smoke points off the origin: 32\n");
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
    EXPECT_EQ(noType.err, "mrxdata type: " + h.Path("TYPES") + ": no unit, building, spell, static or TI type \"Gun\"\n");
    // The last record, "Mill", cut inside its building part (its last names).
    const std::string data = h.ReadFile("TYPES.KDF");
    h.WriteFile("TYPES.KDF", data.substr(0, data.size() - 10));
    ToolResult cut = RunTool({"type", h.Path("TYPES"), "Mill"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "mrxdata type: " + h.Path("TYPES") + ": the type \"Mill\" does not load\n");
}

namespace {

// The TI part of a manifest in its typed words: flags, the three speeds, armour, the three pairs,
// endurance, hit points, lifetime, strength, vision, weight, reserved, period.
std::string TIPart(const std::string& flags, int hitPoints, int vision, const std::string& period) {
    return " u32=" + flags + " f32=0,0,0 i32=0 i32=0,0,0,0,0,0 i32=0 i32=" + std::to_string(hitPoints) +
           " f32=0 i32=0 i32=" + std::to_string(vision) + " i32=0 u32=0 f32=" + period;
}

}  // namespace

TEST(TypeTools, ATITypeShowsEveryFieldByNameAndACutOneItsReadersStep) {
    Harness h;
    h.WriteFile("src/unit.txt", kModel);
    h.WriteFile("src/ti.txt", std::string("ti Charm \"\" 7 ") + kMenu + " model=unit.txt" + TIPart("0x3", 5, -2, "2.5") + "\n");
    ToolResult built = RunTool({"kdf", h.Path("src/ti.txt"), h.Path("TI")});
    ASSERT_EQ(built.status, 0) << built.err;
    ToolResult shown = RunTool({"type", h.Path("TI"), "Charm"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    for (const char* line : {"ti \"Charm\" (id 7)\n", "tiFlags 0x00000003\n",
                             "tiHitPoints 5 (acts: added to the host's hit points every period)\n",
                             "tiVision -2 (acts: added to the host's vision every period)\n",
                             "tiPeriod 2.5 (acts: seconds between ticks)\n", "tiArmour 0\n", "tiReserved 0\n"})
        EXPECT_NE(shown.out.find(line), std::string::npos) << line;
    EXPECT_LT(shown.out.find("tiSpeedAir"), shown.out.find("tiAttackRange"));
    EXPECT_LT(shown.out.find("tiEndurance"), shown.out.find("tiHitPoints"));
    EXPECT_LT(shown.out.find("tiWeight"), shown.out.find("tiPeriod"));

    // The same record cut before its period: the builder refuses it, naming the reader's step,
    // and an archive written so anyway is refused by the command.
    h.WriteFile("src/cut.txt", std::string("ti Charm \"\" 7 ") + kMenu + " model=unit.txt" +
                                   TIPart("0x3", 5, -2, "2.5").substr(0, TIPart("0x3", 5, -2, "2.5").find(" f32=2.5")) +
                                   "\n");
    ToolResult refused = RunTool({"kdf", h.Path("src/cut.txt"), h.Path("CUT")});
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.err.find("line 1:"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("the TI reader stops at the period"), std::string::npos) << refused.err;
    const std::string data = h.ReadFile("TI.KDF");
    h.WriteFile("TI.KDF", data.substr(0, data.size() - 4));
    ToolResult cut = RunTool({"type", h.Path("TI"), "Charm"});
    EXPECT_NE(cut.status, 0);
    EXPECT_EQ(cut.err, "mrxdata type: " + h.Path("TI") + ": the type \"Charm\" does not load (the TI reader stops at the period)\n");
}

TEST(TypeTools, TheSamplesTreeIsAResourceSourceOfLumberWithItsThreeSets) {
    Harness h;
    ToolResult built = RunTool({"kdf", std::string(MURROX_SAMPLE_DATA) + "/kdf/MRXDEMO.txt", h.Path("MRXDEMO")});
    ASSERT_EQ(built.status, 0) << built.err;
    ToolResult tree = RunTool({"type", h.Path("MRXDEMO"), "Tree"});
    ASSERT_EQ(tree.status, 0) << tree.err;
    for (const char* line : {"static \"Tree\" (id 150)\n", "resource source: yes\n",
                             "costs: FOOD 0, BIO 0, METAL 0, MAJIK 0, LUMBER 500\n", "radius 3\n",
                             "occupancy radius 1\n"})
        EXPECT_NE(tree.out.find(line), std::string::npos) << line << tree.out;
    for (const char* set : {"\"AS_SWAY\"", "\"AS_SHAKE\"", "\"AS_FALL\""})
        EXPECT_NE(tree.out.find(set), std::string::npos) << set << tree.out;
    ToolResult boulder = RunTool({"type", h.Path("MRXDEMO"), "Boulder"});
    EXPECT_NE(boulder.out.find("resource source: no\n"), std::string::npos) << boulder.out;
    ToolResult ore = RunTool({"type", h.Path("MRXDEMO"), "Ore Rock"});
    EXPECT_NE(ore.out.find("costs: FOOD 0, BIO 0, METAL 600, MAJIK 0, LUMBER 0\n"), std::string::npos) << ore.out;
}
