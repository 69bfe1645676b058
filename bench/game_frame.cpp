// The game's own frame: the program runs the game as a player starts it, on the null host, over
// the install folder the build lays out (or the one named with --install): a fresh profile that
// names it, an empty command line, so the intro level behind the title screen in title mode with
// its attract flight, 640 x 480 x 16. Game initialisation and the frames are the game's own; only
// the driver is watched: every empty turn of the game loop's message queue starts a frame, and
// the time from one to the next is that frame's. Frames count from the first turn after the
// level has loaded (the game loop has started) and run for one loop of the attract flight (or
// --frames N), then the quit request ends the game through its quit path.
//
// The null host's clock is fake and moves by 1/64 s at every frame, so each run draws the same
// frames whatever the machine's speed. Every run is a process of its own (our device reads its
// thread count once): first with the device's default thread count, then with one raster thread.
// Each prints
//   game frame: M ms median, P ms 95th percentile, S% of a 60 Hz frame
// (with ", 1 raster thread" after "game frame" for the second) and the process's peak resident
// size. "--threads N" runs the measurement with N raster threads alone (its line then says
// ", N raster threads"; "default" for the device's own choice).
//
// The second scene ("--scene skirmish"; both scenes run without --scene) starts the skirmish as
// a player does ("/SSkirmish") and measures its battle (bench/skirmish_battle.h): about 150 units
// a side at the near ford, sent at each other, the map revealed and the camera over the ford;
// only the frames at the battle's peak are timed, and the line, "game frame, SKIRMISH battle: ...",
// also gives the mean counts of units and projectiles of those frames.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_process.h"
#include "bench/skirmish_battle.h"
#include "host/api.h"
#include "host/null/null_driver.h"
#include "host/raster/isa.h"
#include "host/raster/workers.h"
#include "shell/app.h"
#include "shell/camera.h"
#include "shell/frame.h"
#include "shell/game_loop.h"
#include "shell/startup.h"
#include "world/terrain.h"

#ifndef MURROX_INSTALL_DIR
#define MURROX_INSTALL_DIR "install"
#endif

namespace {

constexpr LONG kWidth = 640, kHeight = 480, kBpp = 16;
constexpr double k60HzFrameMs = 1000.0 / 60.0;
// The attract flight's records lie half a second apart; the null host's frame is 1/64 s.
constexpr int kFramesPerRecord = 32;
// Without a flight (an install without a camera path) this many frames are timed.
constexpr int kFramesWithoutFlight = 600;

struct Options {
    std::string install = MURROX_INSTALL_DIR;
    int frames = 0;           // 0: one loop of the attract flight
    std::string threads;      // empty: both runs; "default" or a count: that run alone
    std::string scene = "";   // empty: both scenes; "intro" or "skirmish": that one alone
};

// The skirmish battle's frames: at most this many are run waiting for the peak of the battle.
constexpr int kBattleFramesMax = 20000;
constexpr int kBattleFramesTimed = 600;

// What a run reports when the game has ended.
struct Report {
    std::string label;   // "game frame", "game frame, 1 raster thread", ...
    std::string folder;  // the run's own folder, removed at the end
};

void PrintReport(const Report& r, const std::vector<double>& times, bool wrongMode, const std::string& extra) {
    std::error_code ec;
    std::filesystem::remove_all(r.folder, ec);
    if (wrongMode) {
        std::printf("%s: the game did not run at %ld x %ld x %ld\n", r.label.c_str(), static_cast<long>(kWidth),
                    static_cast<long>(kHeight), static_cast<long>(kBpp));
    } else if (times.empty()) {
        std::printf("%s: the game loop ran no frame (a run of the game leaves its reasons in MRXLOG.TXT)\n",
                    r.label.c_str());
    } else {
        const double median = bench::Median(times);
        std::printf("%s: %.2f ms median, %.2f ms 95th percentile, %.1f%% of a 60 Hz frame%s\n", r.label.c_str(),
                    median, bench::Percentile(times, 0.95), 100.0 * median / k60HzFrameMs, extra.c_str());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident size: %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);  // KiB on Linux
    std::fflush(stdout);
}

// The null driver with a stopwatch on the game loop's empty turns. The game ends the process
// itself at the end of its start-up, so the report is made when the host is told of the exit.
class FrameWatch : public host::null::NullDriver {
public:
    FrameWatch(int frames, Report report, bool battle)
        : wanted_(frames), report_(std::move(report)), battle_(battle) {}

    void OnEmptyTurn() override {
        const auto now = std::chrono::steady_clock::now();
        // The game loop has started once the game has enabled its input; the turns of the
        // start-up before (its splash and loading pictures) are not frames of the level.
        if (g_bInputEnabled && !done_) Tick(now);
        if (battle_ && placed_ && !done_) scene_.SendOrders();
        // Leaving a level shows its statistics, which wait for the player to close them once the
        // count-up is done: the closing is asked for at every turn after the measurement.
        if (done_) PostMessageA(nullptr, RegisterWindowMessageA("STATS_EXIT"), 0, 0);
        NullDriver::OnEmptyTurn();
    }
    void OnExit() override {
        NullDriver::OnExit();
        if (reported_) return;
        reported_ = true;
        std::string extra;
        if (battle_ && !times_.empty()) {
            char counts[96];
            std::snprintf(counts, sizeof counts, ", mean %.0f units and %.0f projectiles", unitSum_ / times_.size(),
                          projectileSum_ / times_.size());
            extra = counts;
        } else if (battle_ && !placed_) {
            std::printf("%s: the level has no two sides' buildings to fight between\n", report_.label.c_str());
        } else if (battle_) {
            std::printf("%s: the battle did not reach %ld units and %ld projectiles in %d frames (at most %ld and %ld)\n",
                        report_.label.c_str(), static_cast<long>(bench::SkirmishBattle::kPeakUnits),
                        static_cast<long>(bench::SkirmishBattle::kPeakProjectiles), kBattleFramesMax, peakUnits_,
                        peakProjectiles_);
        }
        PrintReport(report_, times_, wrongMode_, extra);
        // The game's own status says nothing of the measurement.
        if (Failed()) ::_exit(1);
    }
    bool Failed() const { return wrongMode_ || times_.empty(); }

private:
    void Tick(std::chrono::steady_clock::time_point now) {
        if (!started_) {
            started_ = true;
            wrongMode_ = g_screenW != kWidth || g_screenH != kHeight || g_screenBpp != kBpp;
            if (wanted_ <= 0) wanted_ = g_nCamPath >= 2 ? g_nCamPath * kFramesPerRecord : kFramesWithoutFlight;
            if (battle_) {
                wanted_ = kBattleFramesTimed;
                placed_ = scene_.SetUp();
                if (!placed_) Stop();
            }
            PrintHeader();
            if (wrongMode_) Stop();
        } else if (battle_) {
            const LONG units = bench::SkirmishBattle::Units(), projectiles = bench::SkirmishBattle::Projectiles();
            peakUnits_ = std::max(peakUnits_, static_cast<long>(units));
            peakProjectiles_ = std::max(peakProjectiles_, static_cast<long>(projectiles));
            if (bench::SkirmishBattle::AtPeak()) {
                times_.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
                unitSum_ += units;
                projectileSum_ += projectiles;
            }
            if (static_cast<int>(times_.size()) >= wanted_ || ++battleFrames_ >= kBattleFramesMax) Stop();
        } else {
            times_.push_back(std::chrono::duration<double, std::milli>(now - last_).count());
            if (static_cast<int>(times_.size()) >= wanted_) Stop();
        }
        last_ = now;
    }
    void Stop() {
        done_ = true;
        host::input::RequestQuit();
    }
    void PrintHeader() const {
        std::printf("game: %ld x %ld x %ld, %s, %s, attract flight of %d records, %d frames timed; "
                    "our device: the %s path, %d raster thread%s\n",
                    static_cast<long>(g_screenW), static_cast<long>(g_screenH), static_cast<long>(g_screenBpp),
                    g_bTitleMode ? "title mode" : "not in title mode",
                    g_pTerrain ? "a terrain loaded" : "no terrain in the level", g_nCamPath, wanted_,
                    host::raster::IsaName(host::raster::DefaultIsa()), host::raster::DefaultThreadCount(),
                    host::raster::DefaultThreadCount() == 1 ? "" : "s");
    }

    int wanted_;
    Report report_;
    bool battle_;
    bench::SkirmishBattle scene_;
    bool placed_ = false;
    int battleFrames_ = 0;
    long peakUnits_ = 0, peakProjectiles_ = 0;
    double unitSum_ = 0, projectileSum_ = 0;
    bool started_ = false, done_ = false, wrongMode_ = false, reported_ = false;
    std::chrono::steady_clock::time_point last_;
    std::vector<double> times_;
};

bool WriteProfile(const std::filesystem::path& file, const std::string& install) {
    std::ofstream out(file, std::ios::binary);
    out << "[General]\r\nappPath=\"" << install << "\"\r\n";
    return static_cast<bool>(out);
}

// One run of the game in this process; `threads` "default" leaves the count to the device.
int Measure(const Options& o) {
    if (o.threads != "default") setenv("MURROX_RASTER_THREADS", o.threads.c_str(), 1);
    // The benchmark decides the frames and nothing steers the flight.
    unsetenv("MURROX_FRAMES");
    unsetenv("MURROX_INPUT");
    unsetenv("MURROX_INSTALL");  // the install is the one named by --install
    std::error_code ec;
    const std::filesystem::path install = std::filesystem::absolute(o.install, ec);
    if (!std::filesystem::exists(install / "qlc" / "init.qlc", ec)) {
        std::printf("game frame: no install folder with a level catalogue at %s\n", install.c_str());
        return 1;
    }
    // A folder of its own for the profile, the game's log and whatever else it writes.
    std::string folder = (std::filesystem::temp_directory_path(ec) / "murrox-game-frame-XXXXXX").string();
    if (!mkdtemp(folder.data()) || !WriteProfile(std::filesystem::path(folder) / "MURROX.ini", install.string())) {
        std::printf("game frame: cannot make a folder for the profile\n");
        return 1;
    }
    setenv("MURROX_PROFILE", (std::filesystem::path(folder) / "MURROX.ini").c_str(), 1);
    // A screenshot asked for lands where the caller stands, not in the folder that goes.
    if (const char* shot = std::getenv("MURROX_SCREENSHOT"); shot && *shot)
        setenv("MURROX_SCREENSHOT", std::filesystem::absolute(shot, ec).c_str(), 1);
    std::filesystem::current_path(folder, ec);

    const bool battle = o.scene == "skirmish";
    const std::string scene = battle ? "game frame, SKIRMISH battle" : "game frame";
    const std::string label = o.threads == "default" ? scene
                              : o.threads == "1"       ? scene + ", 1 raster thread"
                                                       : scene + ", " + o.threads + " raster threads";
    auto watch = std::make_unique<FrameWatch>(o.frames, Report{label, folder}, battle);
    FrameWatch* w = watch.get();
    // As the program headless: no picture kept but a screenshot's.
    w->SetFrameKeeping(false);
    theApp.m_nCmdShow = SW_SHOWNORMAL;
    RegisterGameResources();
    char program[] = "murrox";
    char skirmish[] = "/SSkirmish";  // the scenario by its catalogue name, as a player starts it
    char* argv[] = {program, battle ? skirmish : nullptr, nullptr};
    const int status = host::AfxRunWithDriver(battle ? 2 : 1, argv, std::move(watch));
    w->OnExit();
    return status;
}

bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--install" && hasValue) {
            o->install = argv[++i];
        } else if (a == "--frames" && hasValue) {
            o->frames = std::atoi(argv[++i]);
            if (o->frames <= 0) return false;
        } else if (a == "--scene" && hasValue) {
            o->scene = argv[++i];
            if (o->scene != "intro" && o->scene != "skirmish") return false;
        } else if (a == "--threads" && hasValue) {
            o->threads = argv[++i];
            const bool count = o->threads.find_first_not_of("0123456789") == std::string::npos &&
                               std::atoi(o->threads.c_str()) >= 1;
            if (o->threads != "default" && !count) return false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

// Without --threads: the default thread count, then one raster thread, each in a process of its
// own started from this program.
int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: bench_game_frame [--install DIR] [--frames N] [--scene intro|skirmish] "
                     "[--threads default|N]\n");
        return 2;
    }
    if (!o.threads.empty()) return Measure(o);
    std::printf("CPU: %s\n", bench::CpuModel().c_str());
    std::vector<std::string> args = {"bench_game_frame", "--install", o.install};
    if (o.frames > 0) args.insert(args.end(), {"--frames", std::to_string(o.frames)});
    int status = 0;
    std::vector<std::pair<std::string, const char*>> runs;
    for (const char* scene : {"intro", "skirmish"})
        if (o.scene.empty() || o.scene == scene)
            for (const char* threads : {"default", "1"}) runs.push_back({scene, threads});
    for (const auto& [scene, threads] : runs) {
        std::vector<std::string> run = args;
        run.insert(run.end(), {"--scene", scene, "--threads", threads});
        if (const int s = bench::RunSelf(run); s != 0) {
            std::printf("the game frame's %s run on %s failed (status %d)\n", scene.c_str(),
                        threads[0] == '1' ? "one raster thread" : "the default raster threads", s);
            // The battle needs the skirmish level and its armies; the title's frame is measured
            // whatever the tree holds.
            if (scene == "intro") status = s;
        }
    }
    return status;
}
