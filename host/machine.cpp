/*
 * Keeps one process-wide sound description, built from the standard one on first use; a reset
 * assigns over it, so references from Sound() stay valid.
 */
#include "host/machine.h"

namespace host::machine {

namespace {

SoundMachine Standard() {
    SoundMachine m;
    m.drivers.push_back({true, GUID_NULL, "Primary Sound Driver", ""});
    m.midi.push_back({1, 1, 0x100, "Software Synthesizer", 7, 32, 32, 0xFFFF, 0});
    return m;
}

}  // namespace

SoundMachine& Sound() {
    static SoundMachine& m = *new SoundMachine(Standard());  // never destroyed
    return m;
}

void ResetSound() {
    Sound() = Standard();
}

}  // namespace host::machine
