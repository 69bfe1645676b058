// The kill test's child (tests/levels/level_save_kill_test.cpp): a program of its own, so that it
// inherits no thread of the test process. It brings a game up on a fixture install, saves the
// one-of-each scene as "SLOT", tells the parent its install folder, then saves "SLOT" again and
// stops in the middle of that save: a hook on the host's write calls tells the parent and waits
// for the kill.
//
//     save_kill_child FD      FD: the pipe's write end, as a number
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tests/levels/save_scene.h"

namespace {

int g_pipe = -1;

void Say(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(g_pipe, text.data(), text.size()) != static_cast<ssize_t>(text.size())) std::_Exit(5);
}

// Tells the parent that the save is under way, and waits for the kill.
void StopMidSave() {
    Say("MID");
    for (;;)
        ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    g_pipe = std::atoi(argv[1]);
    SaveWorld w;
    if (!w.loaded) return 3;
    w.OneOfEach();
    if (SaveLevel("SLOT", 1, 0) != 0) return 4;
    Say("INSTALL " + w.display.Install());
    g_gameClock = 5.0f;
    // About the middle of the save's ten thousand write calls: inside the timer table.
    host::ArmFaultHook("fwrite", 5000, StopMidSave);
    SaveLevel("SLOT", 1, 0);
    return 6;
}
