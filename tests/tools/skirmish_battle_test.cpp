// The skirmish's battles on the built tree: the computer opponent playing its base and its waves
// alone, and the computer on both sides (the game's computer player against the autopilot of the
// local player) with every check of the runner at every frame and the same end twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/skirmish_run.h"

using host::testkit::Harness;

namespace {

// The ids after `label` in the player's report line ("unit types 505 463; building types ...").
std::vector<long> Ids(const std::string& line, const std::string& label) {
    std::vector<long> ids;
    const size_t at = line.find(label);
    if (at == std::string::npos) return ids;
    std::istringstream words(line.substr(at + label.size(), line.find(';', at) - at - label.size()));
    for (long id; words >> id;) ids.push_back(id);
    return ids;
}

bool Clean(const skirmish::RunResult& r) {
    return r.err.find("Sanitizer") == std::string::npos && r.err.find("runtime error") == std::string::npos &&
           r.err.find("check failed") == std::string::npos;
}

}  // namespace

// Six game minutes without input: the computer clones, raises a building at a resource, sends a
// wave, casts, and the local side takes damage.
TEST(SkirmishBattle, TheComputerOpponentBuildsClonesCastsAndAttacksOnItsOwn) {
    Harness h;
    skirmish::Runs runs(h);
    ASSERT_TRUE(runs.HasLevel("SKIRMISH"));
    const skirmish::RunResult r = runs.Run("alone", {"--level", "SKIRMISH", "--frames", "23040", "--raster-skip", "--report"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Clean(r)) << r.err;
    const std::string computer = skirmish::PlayerLine(r.out, 1);
    EXPECT_GT(skirmish::NumberBefore(computer, "units made"), 0) << computer;
    const std::vector<long> cloneList = {505, 463, 633, 605, 693, 454, 689, 690, 1078, 731, 1095};
    for (long id : Ids(computer, "unit types"))
        EXPECT_NE(std::find(cloneList.begin(), cloneList.end(), id), cloneList.end()) << id;
    // A site of a resource building in one of its cities.
    const std::vector<long> built = Ids(computer, "building types");
    EXPECT_TRUE(std::any_of(built.begin(), built.end(), [](long id) { return id == 667 || id == 669 || id == 671 || id == 1349; }))
        << computer;
    EXPECT_GT(skirmish::NumberBefore(computer, "assault units"), 0) << computer;
    EXPECT_GT(skirmish::NumberBefore(computer, "spells"), 0) << computer;
    const std::string local = skirmish::PlayerLine(r.out, 0);
    EXPECT_GT(skirmish::NumberBefore(local, "hit points lost"), 0) << local;
}

// The computer on both sides under the raster skip for six game minutes: both sides clone and
// lose units, a building falls, no pool fills, the grids' totals hold at every frame, and a
// second process ends alike. A won level is only logged, so the battle goes on.
TEST(SkirmishBattle, TheComputerOnBothSidesFightsAndEndsAlikeInTwoProcesses) {
    Harness h;
    skirmish::Runs runs(h);
    ASSERT_TRUE(runs.HasLevel("SKIRMISH"));
    const auto [a, b] =
        runs.Twice("both", {"--level", "SKIRMISH", "--frames", "23040", "--autopilot", "--raster-skip", "--report"});
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_TRUE(Clean(a)) << a.err;
    EXPECT_NE(a.out.find("checks: 23040 frames checked, 0 faults"), std::string::npos) << a.out;
    long buildingsLost = 0;
    for (int p = 0; p < 2; ++p) {
        const std::string line = skirmish::PlayerLine(a.out, p);
        EXPECT_GT(skirmish::NumberBefore(line, "units made"), 0) << line;
        EXPECT_GT(skirmish::NumberBefore(line, "units lost"), 0) << line;
        buildingsLost += std::max(0L, skirmish::NumberBefore(line, "buildings lost"));
    }
    EXPECT_GE(buildingsLost, 1) << a.out;
    EXPECT_EQ(a.dump, b.dump);
}
