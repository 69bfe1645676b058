// "mrxdata qsv" on a fresh install: the round-trip scene's file as the loader reads it, its save back
// with only the load's resets, and a cut file refused with the loader's line.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "tests/fixtures/game_archive.h"
#include "tests/levels/save_scene.h"
#include "tools/mrxdata/commands.h"

namespace {

struct ToolRun {
    int status = -1;
    std::string out;
};

// The tool's command in this process, on the install folder; its output (both streams).
ToolRun Qsv(const std::string& install, const std::string& name, const std::string& resave = "") {
    std::ostringstream out, err;
    ToolRun r;
    r.status = RunQsvCommand(install, name, resave, out, err);
    r.out = out.str() + err.str();
    return r;
}

bool Has(const std::string& out, const std::string& line) {
    return out.find(line + "\n") != std::string::npos;
}

}  // namespace

TEST(QsvTool, TheRoundTripsFileShowsItsBlocksAndSavesBackWithTheLoadsResets) {
    std::string a;
    std::array<LONG, 9> counts;
    {
        SaveWorld w;
        ASSERT_TRUE(w.loaded);
        w.RoundTrip();
        ASSERT_EQ(SaveLevel("A", 1, 0), 0);
        a = w.Bytes("A");
        counts = SaveWorld::Counts();
    }
    // A fresh install of the same fixture, as the tool would find it.
    host::testkit::Harness h;
    const std::string install = InstallFixture(h);
    ASSERT_FALSE(install.empty());
    ASSERT_TRUE(WriteLevelBytes(install, "A", a));

    const ToolRun r = Qsv(install, "A", "B2");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "flags: 1 0")) << r.out;
    EXPECT_TRUE(Has(r.out, "partTitle: Part"));
    EXPECT_TRUE(Has(r.out, "levelTitle: Saved"));
    for (const char* line : {"block magic 0 11", "block flags1 11 4", "block flags2 15 4", "block partTitle 19 256",
                             "block levelTitle 275 256", "block story 531 2048", "block voiceFile 2579 64",
                             "block primObjectives 2643 1024", "block secObjectives 3667 1024", "block script 4691 2048",
                             "block markX 6739 4", "block markY 6743 4", "block nextLevel 6747 64",
                             "block cdTrack 6811 4", "block boughtTag 6815 11"})
        EXPECT_TRUE(Has(r.out, line)) << line;
    // The last block ends at the file's end.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("block computerSide (\\d+) (\\d+)\n")));
    EXPECT_EQ(std::stoul(m[1]) + std::stoul(m[2]), a.size());
    std::string objects = "objects:";
    for (size_t k = 0; k < counts.size(); ++k)
        objects += std::string(k ? ", " : " ") + kObjectListNames[k] + " " + std::to_string(counts[k]);
    EXPECT_TRUE(Has(r.out, objects)) << r.out;
    for (const char* reset : {"vision", "units", "cities"})
        EXPECT_TRUE(Has(r.out, std::string("resave ") + reset + " reset")) << reset;
    EXPECT_TRUE(Has(r.out, "resave magic same"));
    EXPECT_EQ(r.out.find(" differs"), std::string::npos) << r.out;
    EXPECT_TRUE(Has(r.out, "resave: equal but for the load's resets"));

    // The second file saves back with the cities reversed again and nothing else.
    const ToolRun again = Qsv(install, "B2", "B3");
    EXPECT_EQ(again.status, 0) << again.out;
    EXPECT_TRUE(Has(again.out, "resave cities reset"));
    std::smatch resets;
    std::string rest = again.out;
    int n = 0;
    while (std::regex_search(rest, resets, std::regex("resave \\S+ reset\n"))) {
        ++n;
        rest = resets.suffix();
    }
    EXPECT_EQ(n, 1) << again.out;

    // A cut file: the loader's failure line, status 1.
    ASSERT_TRUE(WriteLevelBytes(install, "CUT", a.substr(0, a.size() / 2)));
    const ToolRun cut = Qsv(install, "CUT");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.out.find("mrxdata qsv: load level...FAILED("), std::string::npos) << cut.out;
}
