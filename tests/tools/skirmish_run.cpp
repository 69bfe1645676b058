// The skirmish runner: the game brought up on an install tree under the null host with a fresh
// profile, a level loaded by name, N frames of the game's own frame, and an end-state dump.
//
//   skirmish_run [--install DIR] [--level NAME] [--frames N] [--input FILE] [--dump FILE]
//                [--autopilot] [--raster-skip] [--save-at N NAME | --load NAME --from N]
//                [--report]
//
// The loop is the game loop's (one message a turn, else one frame), except that the registered
// game messages (a won or lost level, the menu's toggle, a new level, the hardware reset) are
// logged with their frame number instead of being acted on, so that a level that is won or lost
// plays on. The input script (the null host's format) is timed by frames, not by the host's
// clock: an event at T ms falls on the first frame at or after T at 64 frames a second, whatever
// the loads' fades did to the clock. --save-at saves the game in play after that frame, loads it
// back in the same process and takes the equalising step; --load starts from a saved game with
// the same step, counting frames from --from, and drops the script's events before it.
//
// The runner watches every frame: the peak count of each pool (a pool that fills is a fault),
// what each player made and lost, and the strength grids' totals against their cells. It exits
// 1 when a check failed, 2 for a wrong command line, 3 when the game did not start.
// MURROX_SCREENSHOT names a file that receives the last picture the run presented.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/null/null_driver.h"
#include "levels/level_load.h"
#include "levels/player_ai.h"
#include "levels/level_save.h"
#include "platform/keyboard.h"
#include "platform/sysinfo.h"
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/game_init.h"
#include "shell/game_loop.h"
#include "shell/main_frame.h"
#include "shell/startup.h"
#include "shell/startup_sound.h"
#include "tests/tools/autopilot.h"
#include "tests/tools/skirmish_dump.h"
#include "tools/mrxdata/game_setup.h"
#include "ui/stats.h"

#ifndef MURROX_INSTALL_DIR
#define MURROX_INSTALL_DIR "install"
#endif

namespace {

// The seed of the host's generator after a load: the level file does not carry it.
constexpr unsigned kLoadSeed = 1;
constexpr long kFramesPerSecond = 64;

struct Options {
    std::string install = MURROX_INSTALL_DIR;
    std::string level = "SKIRMISH";
    long frames = 0;
    std::string input, dump, screenshot;
    bool autopilot = false, rasterSkip = false, report = false;
    long saveAt = -1;
    std::string saveName, loadName;
    long from = 0;
};

bool Number(const char* text, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0) return false;
    *out = v;
    return true;
}

bool ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool one = i + 1 < argc, two = i + 2 < argc;
        if (a == "--install" && one) o->install = argv[++i];
        else if (a == "--level" && one) o->level = argv[++i];
        else if (a == "--frames" && one) { if (!Number(argv[++i], &o->frames)) return false; }
        else if (a == "--input" && one) o->input = argv[++i];
        else if (a == "--dump" && one) o->dump = argv[++i];
        else if (a == "--autopilot") o->autopilot = true;
        else if (a == "--raster-skip") o->rasterSkip = true;
        else if (a == "--report") o->report = true;
        else if (a == "--save-at" && two) {
            if (!Number(argv[++i], &o->saveAt)) return false;
            o->saveName = argv[++i];
        } else if (a == "--load" && one) o->loadName = argv[++i];
        else if (a == "--from" && one) { if (!Number(argv[++i], &o->from)) return false; }
        else return false;
    }
    // A save name travels in the level file's fields: a plain name, no path.
    for (const std::string* name : {&o->saveName, &o->loadName})
        if (name->find_first_of("/\\") != std::string::npos || name->size() > 24) return false;
    if (o->saveAt >= 0 && !o->loadName.empty()) return false;
    return true;
}

// The input script's lines by the frame they fall on; a line's time is replaced by 0 when it is
// handed to the null host, which then runs it at its next turn.
class FrameScript {
public:
    bool Load(const std::string& path, long from, std::string* error) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            *error = "the input script " + path + " cannot be read";
            return false;
        }
        std::stringstream all;
        all << in.rdbuf();
        // The host's own reader checks every line first.
        if (!host::null::Current()->LoadScript(all.str(), error)) {
            *error = "the input script has a bad line \"" + *error + "\"";
            return false;
        }
        host::null::Current()->LoadScript("");
        std::istringstream lines(all.str());
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string ms;
            if (!(words >> ms) || ms[0] == '#' || ms[0] == ';') continue;
            const long frame = (std::atol(ms.c_str()) * kFramesPerSecond + 999) / 1000;
            if (frame < from) continue;
            std::string rest;
            std::getline(words, rest);
            byFrame_[frame] += "0 " + rest + "\n";
        }
        return true;
    }
    // Hands the events of the frame to the host once.
    void Due(long frame) {
        const auto it = byFrame_.find(frame);
        if (it == byFrame_.end()) return;
        host::null::Current()->LoadScript(it->second);
        byFrame_.erase(it);
    }

private:
    std::map<long, std::string> byFrame_;
};

// The catalogue's entry of the level by display name or file, else one for that file on the
// intro's archive.
QLevelEntry* FindLevel(const std::string& name) {
    static QLevelEntry other;
    for (LONG i = 0; i < g_sysInfo.scenarioCount; ++i) {
        QLevelEntry& e = g_sysInfo.scenarios[i];
        if (host::stricmp(e.displayName, name.c_str()) == 0 || host::stricmp(e.file, name.c_str()) == 0) return &e;
    }
    for (LONG c = 0; c < g_sysInfo.campaignCount; ++c)
        for (LONG i = 0; i < g_sysInfo.campaigns[c].levelCount; ++i) {
            QLevelEntry& e = g_sysInfo.campaigns[c].levels[i];
            if (host::stricmp(e.file, name.c_str()) == 0) return &e;
        }
    other = g_sysInfo.intro;
    std::snprintf(other.file, sizeof other.file, "%s", name.c_str());
    other.resource[0] = '\0';
    return &other;
}

// The game's messages that the runner logs instead of acting on, by their registered ids.
const char* GameMessageName(UINT id) {
    const std::pair<UINT, const char*> names[] = {
        {g_qmMyPrimaryComplete, "QM_MYPRIMARYCOMPLETE"},
        {g_qmMySecondaryComplete, "QM_MYSECONDARYCOMPLETE"},
        {g_qmComputerPrimaryComplete, "QM_COMPUTERPRIMARYCOMPLETE"},
        {g_qmComputerSecondaryComplete, "QM_COMPUTERSECONDARYCOMPLETE"},
        {g_qmToggleMenu, "QM_TOGGLEMENU"},
        {g_qmNewLevel, "QM_NEWLEVEL"},
        {g_qmResetHardware, "QM_RESETHARDWARE"}};
    for (const auto& [registered, name] : names)
        if (id != 0 && id == registered) return name;
    return nullptr;
}

// What the level file does not carry, set alike in every run that goes on from a loaded game.
void EqualiseBeforeLoad() {
    g_frameTime = 0.0f;
    // The load draws from the generator (the computer players' and the buildings' controllers
    // start their timers at random shares of their periods): the same draws in every run.
    host::srand(kLoadSeed);
}
void EqualiseAfterLoad() {
    host::srand(kLoadSeed);
    // The players' controllers are made once, as the game starts, and a load leaves their
    // timers running (the file does not carry them): a game that played on to its save would
    // otherwise think at other moments than one that loaded the file fresh. Each timer starts
    // again from a share of its period, as at the game's start.
    for (QPlayerAI& c : g_aiCtl)
        for (int k = 0; k < kPlayerAITimers; ++k)
            c.timers[k] = static_cast<float>(host::rand()) / 32767.0f * kPlayerAIPeriods[k];
    // The statistics' sampling timers, likewise set only as the game starts: the rates the
    // computer players read are sampled at the same moments in every run.
    for (float& t : g_statsTimers) t = 0.0f;
    g_halfSecondClock = 0.0f;
    g_halfSecondCount = 0;
    g_loseClock = 0.0f;
    g_upkeepClock = 0.0f;
    g_weaponTickClock = 0.0f;
    g_elecClock = 0.0f;
    g_elecFrame = 0;
    g_titleBattleClock = 0.0f;
    g_fpsTime = 0.0f;
    g_fpsFrames = 0;
    // The frame clock's base: the next frame is one step of the fake clock long.
    LARGE_INTEGER now;
    if (QueryPerformanceCounter(&now)) g_perfLast = now.QuadPart;
    g_frameLastMs = timeGetTime();
}

// The null host that the probes of the queue do not count as frames.
class RunnerDriver : public host::null::NullDriver {
public:
    void OnEmptyTurn() override {
        if (!probing) NullDriver::OnEmptyTurn();
    }
    bool probing = false;
};

class Runner {
public:
    explicit Runner(const Options& o) : o_(o) {}

    int Run() {
        std::string error;
        if (!o_.input.empty() && !script_.Load(o_.input, o_.loadName.empty() ? 0 : o_.from, &error)) {
            std::fprintf(stderr, "skirmish_run: %s\n", error.c_str());
            return 2;
        }
        if (!Start()) return 3;
        frame_ = 0;
        if (!o_.loadName.empty()) {
            if (!LoadGame(o_.loadName)) return 3;
            frame_ = o_.from;
        }
        watch_.Start();
        const auto started = std::chrono::steady_clock::now();
        bool ended = false;
        while (frame_ < o_.frames && !ended) ended = !Turn();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!o_.dump.empty() && !WriteDump()) return 1;
        if (o_.report) skirmish::PrintReport(stdout, frame_, seconds, watch_);
        for (const std::string& f : watch_.Faults()) std::fprintf(stderr, "skirmish_run: check failed: %s\n", f.c_str());
        if (!o_.screenshot.empty() && !host::null::Current()->WriteScreenshot(o_.screenshot))
            std::fprintf(stderr, "skirmish_run: the screenshot %s cannot be written\n", o_.screenshot.c_str());
        Stop();
        return watch_.Faults().empty() && !ended ? 0 : 1;
    }

private:
    bool Start() {
        RegisterGameResources();
        frame_window_ = new CQMainFrame;
        g_hWnd = frame_window_->m_hWnd;
        g_sysInfo.Reset();
        g_sysInfo.Analyse();
        g_sysInfo.LoadSettings();
        g_sysInfo.SaveSettings();
        g_pCurLevelRec = FindLevel(o_.level);
        g_bTitleMode = 0;
        if (!CreateGameDisplay(GameDisplayRequest{640, 480, 16, true, g_hWnd})) {
            std::fprintf(stderr, "skirmish_run: no display\n");
            return false;
        }
        CreateSound();
        if (KEYB_Init() != 1 || KEYB_Acquire(1) != DI_OK) {
            std::fprintf(stderr, "skirmish_run: no keyboard\n");
            return false;
        }
        host::SetTracing(true);
        running_ = GameStart();
        LogTrace();
        if (!running_) std::fprintf(stderr, "skirmish_run: the game does not start on level %s\n", o_.level.c_str());
        return running_;
    }
    void Stop() {
        if (running_) GameQuit();
        KEYB_Acquire(0);
        KEYB_Release();
        ReleaseSound();
        ReleaseGameDisplay();
        delete frame_window_;
        g_hWnd = nullptr;
    }

    // The host's trace is read for the music's calls and dropped.
    void LogTrace() {
        for (const std::string& t : host::TraceLines())
            if (t.rfind("CD_", 0) == 0) std::printf("frame %ld: %s\n", frame_, t.c_str());
        host::ClearTrace();
    }

    // One turn: a game message logged, another message or a frame as the game loop runs them.
    // False when the game loop ended.
    bool Turn() {
        auto* driver = static_cast<RunnerDriver*>(host::null::Current());
        MSG msg;
        driver->probing = true;
        const BOOL waiting = PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        driver->probing = false;
        if (waiting) {
            if (const char* name = GameMessageName(msg.message)) {
                GetMessageA(&msg, nullptr, 0, 0);
                std::printf("frame %ld: %s\n", frame_, name);
                messages_.push_back({frame_, name});
                return true;
            }
            return GameLoopTurn();
        }
        // The queue is empty: the frame's work before it once (its messages are turns of their
        // own), then the frame.
        if (prepared_ != frame_) {
            prepared_ = frame_;
            if (frame_ == o_.saveAt && !SaveAndLoad()) return false;
            if (pilot_) pilot_->Step(frame_);
            script_.Due(frame_);
            // The events go into the queue at the next turn's pump, before the frame.
            return true;
        }
        if (!GameLoopTurn()) return false;
        ++frame_;
        if (traceLoads_) LogTrace();
        watch_.AfterFrame(frame_);
        return true;
    }

    bool SaveAndLoad() {
        if (SaveLevel(o_.saveName.c_str(), 1, 0) != 0) {
            std::fprintf(stderr, "skirmish_run: the game cannot be saved as %s\n", o_.saveName.c_str());
            return false;
        }
        std::printf("frame %ld: saved %s\n", frame_, o_.saveName.c_str());
        return LoadGame(o_.saveName);
    }

    bool LoadGame(const std::string& name) {
        host::SetTracing(true);
        EqualiseBeforeLoad();
        const int rc = LoadLevel(name.c_str());
        LogTrace();
        if (rc != 0) {
            std::fprintf(stderr, "skirmish_run: load level %s...FAILED(%d)\n", name.c_str(), rc);
            return false;
        }
        EqualiseAfterLoad();
        if (pilot_) pilot_->Reseed();
        std::printf("frame %ld: loaded %s\n", frame_, name.c_str());
        // The dump's messages are those of the game that goes on from the file.
        messages_.clear();
        watch_.Start();
        return true;
    }

    bool WriteDump() {
        const std::string text = skirmish::DumpText(frame_, messages_);
        std::ofstream out(o_.dump, std::ios::binary);
        out << text;
        if (!out) std::fprintf(stderr, "skirmish_run: the dump %s cannot be written\n", o_.dump.c_str());
        return static_cast<bool>(out);
    }

public:
    void UsePilot(Autopilot* p) { pilot_ = p; }
    void TraceAfterStart(bool on) { traceLoads_ = on; }

private:
    const Options& o_;
    FrameScript script_;
    CQMainFrame* frame_window_ = nullptr;
    bool running_ = false;
    long frame_ = 0;
    long prepared_ = -1;
    std::vector<skirmish::GameMessage> messages_;
    skirmish::Watch watch_;
    Autopilot* pilot_ = nullptr;
    bool traceLoads_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseOptions(argc, argv, &o)) {
        std::fprintf(stderr,
                     "usage: skirmish_run [--install DIR] [--level NAME] [--frames N] [--input FILE] [--dump FILE]\n"
                     "                    [--autopilot] [--raster-skip] [--save-at N NAME | --load NAME --from N]\n"
                     "                    [--report]\n");
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::path(o.install) / "qlc" / "init.qlc", ec)) {
        std::fprintf(stderr, "skirmish_run: no install tree with a level catalogue at %s\n", o.install.c_str());
        return 2;
    }
    // The runner decides the frames and the input; a screenshot asked for is the last picture,
    // written by the runner at the end.
    if (const char* shot = std::getenv("MURROX_SCREENSHOT")) o.screenshot = shot;
    for (const char* v : {"MURROX_FRAMES", "MURROX_INPUT", "MURROX_INSTALL", "MURROX_SCREENSHOT"}) ::unsetenv(v);
    if (o.rasterSkip) ::setenv("MURROX_RASTER_SKIP", "1", 1);
    else ::unsetenv("MURROX_RASTER_SKIP");
    host::SetDriver(std::make_unique<RunnerDriver>());
    host::null::Current()->SetQuietBoxes(true);
    host::null::Current()->SetFrameKeeping(!o.screenshot.empty());
    ToolProfile profile(o.install);
    Runner runner(o);
    std::unique_ptr<Autopilot> pilot;
    if (o.autopilot) {
        pilot = std::make_unique<Autopilot>();
        runner.UsePilot(pilot.get());
    }
    const int status = runner.Run();
    std::fflush(stdout);
    return status;
}
