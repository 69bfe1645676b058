// The fuzzing target of the level file: a game brought up once on a fixture install made by the
// writers (the save tests' world, on the null host), each input written as "FUZZ.QSV" into the
// install's qsv folder and read back by LoadLevel, then one frame of 1/30 s when the load
// succeeded, so that whatever the file filled in is also walked by the game.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/levels/save_scene.h"
#include "tools/fuzz/fuzz_jobs.h"

namespace {

SaveWorld* g_world = nullptr;

// The game let down and its install removed, as the tests' world does at its end.
void LetDown() {
    delete g_world;
    g_world = nullptr;
}

// One input: written as the level file, loaded, and a frame run when it loaded.
void LoadAndRun(const std::string& bytes) {
    if (!g_world->Write("FUZZ", bytes)) std::abort();
    g_frameTime = 0;  // as a load leaves it
    if (LoadLevel("FUZZ") == 0) SaveWorld::Frame(1.0 / 30);
}

}  // namespace

// The font library's configuration, read when game initialisation makes its fonts, is held where
// the leak checker cannot see it and freed only at exit; libFuzzer's leak check in the middle of
// the run would take it for a leak.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The starter of -jobs fuzzes nothing, and stays in its folder, where the jobs' logs go.
    if (StartsJobsOnly(*argc, *argv)) return 0;
    // The world works in a folder of its own, which it removes at its end.
    g_world = new SaveWorld;
    if (!g_world->loaded) std::abort();
    std::atexit(LetDown);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (!g_world) return 0;
    LoadAndRun(std::string(reinterpret_cast<const char*>(bytes), size));
    return 0;
}
