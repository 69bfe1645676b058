// "mrxdata level" on sources with objects and side-rule lists, over the fixture archive: the
// game itself creates, places, names and arms the objects and saves the level, the file loads
// back and saves again equal but for the load's resets, and each faulty line is refused with
// its file and line, writing nothing.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "host/testkit/testkit.h"
#include "tests/fixtures/game_archive.h"
#include "tests/fixtures/game_state.h"
#include "tests/tools/run_tool.h"
#include "tools/writers/file_out.h"

using host::testkit::Harness;

namespace {

// The head of every source: the fixture's level ground, a camera, the four players.
constexpr const char* kHead =
    "terrain TERRLevel\n"
    "camera 10 10 10 0 0 1 0 1 0 1 0 0\n"
    "player 0 type 1\n"
    "player 1 type 2\n";

// A source of both sides' lists and one object of each kind, its building named in the script.
constexpr const char* kGood =
    "side human projprod 200\n"
    "ALLOW UNIT UnitTrooper\n"
    "ALLOW BUILDING BuildingAnt\n"
    "GIVE PROJ Small_Round\n"
    "RESEARCH PROJ ProjectileLight\n"
    "side computer\n"
    "ALLOW UNIT UnitBox\n"
    "GIVE SPELL SpellSpark\n"
    "unit UnitTrooper player=0 at 100 0 100 heading=90 name=Lead_Trooper colour=3 arm0=Small_Round\n"
    "unit UnitBox player=1 at 140 0 120\n"
    "building BuildingAnt player=1 at 200 0 200 heading=45 name=Big_Hall\n"
    "static StaticBox at 160 0 160\n"
    "script\n"
    "PO CBCOUNTBYNAME Big_Hall = 0 WIN 500\n"
    "end\n";

struct Compiled {
    Harness h;
    ToolResult result;

    explicit Compiled(const std::string& body, const std::string& out = "OUT.QSV") {
        EXPECT_TRUE(WriteFixtureArchive(h.Dir()));
        h.WriteFile("level.level", std::string(kHead) + body);
        result = Run(out);
    }
    ~Compiled() { PutBackGameState(); }
    ToolResult Run(const std::string& out) {
        return RunTool({"level", h.Path("level.level"), h.Path(out), "--archive", h.Path("MRXDEMO")});
    }
};

}  // namespace

TEST(LevelCompile, TheGameCreatesTheObjectsAndTheFileLoadsBackAsItWasSaved) {
    Compiled c(kGood);
    ASSERT_EQ(c.result.status, 0) << c.result.err;
    EXPECT_EQ(c.result.out, "wrote " + c.h.Path("OUT.QSV") + " (4 objects)\n");
    const std::string file = c.h.ReadFile("OUT.QSV");
    // The names stand in the objects' records with blanks for the underscores.
    EXPECT_NE(file.find(std::string("Lead Trooper\0", 13)), std::string::npos);
    EXPECT_NE(file.find(std::string("Big Hall\0", 9)), std::string::npos);

    // The game loads it as a level and saves it back with no block that differs.
    const std::string install = InstallFixture(c.h);
    ASSERT_FALSE(install.empty());
    ASSERT_TRUE(WriteFileReplacing(install + "/qsv/OUT.QSV", file));
    const ToolResult q = RunTool({"qsv", install, "OUT", "--resave", "BACK"});
    EXPECT_EQ(q.status, 0) << q.err << q.out;
    EXPECT_NE(q.out.find("objects: statics 1, units 2, buildings 1, das 0, weapons 1,"), std::string::npos) << q.out;
    EXPECT_EQ(q.out.find(" differs\n"), std::string::npos) << q.out;

    // Two compiles of one source give the same bytes.
    ASSERT_EQ(c.Run("AGAIN.QSV").status, 0);
    EXPECT_TRUE(c.h.ReadFile("AGAIN.QSV") == file);
}

namespace {

struct Refusal {
    const char* what;
    const char* body;
    int line;  // of the whole source
    const char* reason;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.what;
}

const Refusal kRefusals[] = {
    {"a unit type the archive lacks", "unit UnitNone player=0 at 100 0 100\n", 5,
     "\"UnitNone\" is no unit of the archive"},
    {"a type of another kind", "building UnitBox player=0 at 100 0 100\n", 5, "\"UnitBox\" is no building of the archive"},
    {"a player outside 0 to 4", "unit UnitBox player=5 at 100 0 100\n", 5, "player 5 is outside 0 to 4"},
    {"a point off the terrain", "static StaticBox at 100 0 100\nunit UnitBox player=0 at 600 0 100\n", 6,
     "the point 600.000000 100.000000 lies off the terrain or has no ground"},
    {"a building on another", "building BuildingAnt player=0 at 200 0 200\nbuilding BuildingAnt player=0 at 200 0 200\n",
     6, "the ground at 200.000000 200.000000 carries no building"},
    {"a projectile the dock does not list", "unit UnitTrooper player=0 at 100 0 100 arm0=ProjectileLight\n", 5,
     "dock 0 of \"UnitTrooper\" lists no weapon that fires \"ProjectileLight\""},
    {"arms on a unit without docks", "unit UnitBox player=0 at 100 0 100 arm1=Small_Round\n", 5,
     "dock 1 of \"UnitBox\" lists no weapon that fires \"Small Round\""},
    {"a name over its field", "unit UnitBox player=0 at 100 0 100 name=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\n", 5,
     "the name \"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456\" has 33 characters; an object's name holds 1 to 32"},
    {"a side rule before any side line", "ALLOW UNIT UnitBox\n", 5, "\"ALLOW\" comes before any \"side\" line"},
    {"a side rule naming no record of its kind", "side human\nGIVE PROJ UnitBox\n", 6,
     "\"UnitBox\" is no projectile of the archive"},
    {"a give of a unit", "side computer\nGIVE UNIT UnitBox\n", 6, "\"GIVE\" takes PROJ, SPELL or TI and a name"},
    {"a unit without its owner", "unit UnitBox at 100 0 100\n", 5, "a unit line takes its owner: player=P"},
};

struct Refusals : ::testing::TestWithParam<Refusal> {};

}  // namespace

TEST_P(Refusals, NameTheFileAndLineAndWriteNothing) {
    const Refusal& r = GetParam();
    Compiled c(r.body);
    EXPECT_EQ(c.result.status, 1);
    EXPECT_EQ(c.result.err, "mrxdata level: " + c.h.Path("level.level") + ": line " + std::to_string(r.line) + ": " +
                                r.reason + "\n");
    EXPECT_FALSE(c.h.FileExists("OUT.QSV"));
}

INSTANTIATE_TEST_SUITE_P(Table, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) {
                             std::string n;
                             for (const char* c = i.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                             return n;
                         });
