// A recorded session of eight game minutes on the skirmish, played by the runner: twice in two
// processes it ends in the same state, byte for byte; saved after four minutes, the game that
// saved it (which loads its own save and takes the equalising step) and another process that
// starts from the file end alike; and the file saved at that frame comes back from a load and a
// save with only the load's own resets.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/tools/run_tool.h"
#include "tests/tools/skirmish_run.h"

using host::testkit::Harness;

namespace {

constexpr long kEnd = 30720;  // 8 minutes at 64 frames a second
constexpr long kMid = 15360;  // 4 minutes

// A player's session: the army boxed at the start camera and sent toward the near ford; the
// camera taken over the base through the minimap and raised; the Cloning Plant picked and its
// queue filled with Mutants; the clones boxed and sent on. After the mid-way save (whose load
// clears the selection) it selects again before it orders, and clones again.
const char* const kSession =
    "# the army at the start camera\n"
    "3000 move 10 60\n3100 down L\n3200 move 515 386\n3300 up L\n"
    "3500 move 320 110\n3600 click L\n"
    "# the base by the minimap, the camera raised, Mutants cloned\n"
    "4000 move 545 380\n4100 click L\n4300 keydown 0x11\n5100 keyup 0x11\n"
    "5200 move 200 220\n5400 click L\n5600 move 149 433\n5700 click L\n"
    "5900 move 175 433\n6000 click L\n6200 move 240 401\n6300 click L\n6500 click L\n"
    "# the clones boxed and sent toward the ford\n"
    "40000 move 10 60\n40100 down L\n40200 move 515 386\n40300 up L\n40500 move 320 60\n40600 click L\n"
    "# after four minutes: select again, order, clone Demon Dogs\n"
    "245000 move 10 60\n245100 down L\n245200 move 515 386\n245300 up L\n245500 move 320 120\n245600 click L\n"
    "250000 move 545 380\n250100 click L\n250300 keydown 0x11\n251100 keyup 0x11\n"
    "251200 move 200 220\n251400 click L\n251600 move 149 433\n251700 click L\n"
    "251900 move 227 433\n252000 click L\n"
    "300000 move 10 60\n300100 down L\n300200 move 515 386\n300300 up L\n300500 move 320 60\n300600 click L\n";

bool Ended(const skirmish::RunResult& r) {
    return r.dump.find("frames " + std::to_string(kEnd) + "\n") != std::string::npos;
}

// Waits until the saving run has written the file (a writer renames a finished temporary file
// into place) or has ended, without taking its status, which the caller's wait reads.
void AwaitSave(const std::string& file, pid_t saving) {
    std::error_code ec;
    while (!std::filesystem::exists(file, ec)) {
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(saving), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == saving)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// The lines of the dump that start with the word.
long Lines(const std::string& dump, const std::string& word) {
    long n = 0;
    for (size_t at = 0; at < dump.size(); at = dump.find('\n', at) + 1) {
        if (dump.compare(at, word.size() + 1, word + " ") == 0) ++n;
        if (dump.find('\n', at) == std::string::npos) break;
    }
    return n;
}

}  // namespace

TEST(SkirmishReplay, EightMinutesReplayAlikeAndAGameSavedAtFourGoesOnInAnotherProcessAlike) {
    Harness h;
    skirmish::Runs runs(h);
    ASSERT_TRUE(runs.HasLevel("SKIRMISH"));
    h.WriteFile("session.txt", kSession);
    const std::vector<std::string> common = {"--level", "SKIRMISH", "--frames", std::to_string(kEnd), "--input",
                                             h.Path("session.txt"), "--raster-skip"};
    std::vector<std::string> saving = common, loading = common;
    saving.insert(saving.end(), {"--save-at", std::to_string(kMid), "MID"});
    loading.insert(loading.end(), {"--load", "MID", "--from", std::to_string(kMid)});
    // The two replays and the saving run at once; the loading run as soon as the file is there.
    const pid_t first = runs.Start("first", common);
    const pid_t second = runs.Start("second", common);
    const pid_t a = runs.Start("saving", saving);
    AwaitSave(runs.Install() + "/qsv/MID.QSV", a);
    const pid_t b = runs.Start("loading", loading);

    const skirmish::RunResult r1 = runs.Wait(first, "first");
    const skirmish::RunResult r2 = runs.Wait(second, "second");
    const skirmish::RunResult ra = runs.Wait(a, "saving");
    const skirmish::RunResult rb = runs.Wait(b, "loading");
    for (const skirmish::RunResult* r : {&r1, &r2, &ra, &rb}) {
        EXPECT_EQ(r->status, 0) << r->err;
        EXPECT_TRUE(Ended(*r)) << r->err;
    }
    EXPECT_TRUE(r1.dump == r2.dump) << "the two replays end apart";
    EXPECT_NE(ra.out.find("frame " + std::to_string(kMid) + ": saved MID"), std::string::npos) << ra.out;
    EXPECT_NE(ra.out.find("frame " + std::to_string(kMid) + ": loaded MID"), std::string::npos) << ra.out;
    EXPECT_TRUE(ra.dump == rb.dump) << "the saving and the loading run end apart";
    // The computer played on over the whole run: what the dump holds is a battle, not a rest.
    EXPECT_GT(Lines(ra.dump, "unit"), 40) << ra.dump;
    EXPECT_GT(Lines(ra.dump, "building"), 8) << ra.dump;

    const ToolResult resave = RunTool({"qsv", runs.Install(), "MID", "--resave", "MID2"});
    EXPECT_EQ(resave.status, 0) << resave.out << resave.err;
    EXPECT_EQ(resave.out.find(" differs"), std::string::npos) << resave.out;
    EXPECT_NE(resave.out.find("resave: equal but for the load's resets"), std::string::npos) << resave.out;
}
