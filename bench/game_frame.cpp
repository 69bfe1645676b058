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
};

// What a run reports when the game has ended.
struct Report {
    std::string label;   // "game frame", "game frame, 1 raster thread", ...
    std::string folder;  // the run's own folder, removed at the end
};

void PrintReport(const Report& r, const std::vector<double>& times, bool wrongMode) {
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
        std::printf("%s: %.2f ms median, %.2f ms 95th percentile, %.1f%% of a 60 Hz frame\n", r.label.c_str(),
                    median, bench::Percentile(times, 0.95), 100.0 * median / k60HzFrameMs);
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
    FrameWatch(int frames, Report report) : wanted_(frames), report_(std::move(report)) {}

    void OnEmptyTurn() override {
        const auto now = std::chrono::steady_clock::now();
        // The game loop has started once the game has enabled its input; the turns of the
        // start-up before (its splash and loading pictures) are not frames of the level.
        if (g_bInputEnabled && !done_) Tick(now);
        NullDriver::OnEmptyTurn();
    }
    void OnExit() override {
        NullDriver::OnExit();
        if (reported_) return;
        reported_ = true;
        PrintReport(report_, times_, wrongMode_);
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
            PrintHeader();
            if (wrongMode_) Stop();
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

    const std::string label = o.threads == "default" ? "game frame"
                              : o.threads == "1"       ? "game frame, 1 raster thread"
                                                       : "game frame, " + o.threads + " raster threads";
    auto watch = std::make_unique<FrameWatch>(o.frames, Report{label, folder});
    FrameWatch* w = watch.get();
    theApp.m_nCmdShow = SW_SHOWNORMAL;
    RegisterGameResources();
    char program[] = "murrox";
    char* argv[] = {program, nullptr};
    const int status = host::AfxRunWithDriver(1, argv, std::move(watch));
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
        std::fprintf(stderr, "usage: bench_game_frame [--install DIR] [--frames N] [--threads default|N]\n");
        return 2;
    }
    if (!o.threads.empty()) return Measure(o);
    std::printf("CPU: %s\n", bench::CpuModel().c_str());
    std::vector<std::string> args = {"bench_game_frame", "--install", o.install};
    if (o.frames > 0) args.insert(args.end(), {"--frames", std::to_string(o.frames)});
    int status = 0;
    for (const char* threads : {"default", "1"}) {
        std::vector<std::string> run = args;
        run.insert(run.end(), {"--threads", threads});
        if (const int s = bench::RunSelf(run); s != 0) {
            std::printf("the game frame's run on %s failed (status %d)\n",
                        threads[0] == '1' ? "one raster thread" : "the default raster threads", s);
            status = s;
        }
    }
    return status;
}
