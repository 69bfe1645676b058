// The machine the host pretends to be, described by data: its sound drivers and MIDI devices
// here; its display drivers, 3D devices, modes and formats in the display part. Both hosts start
// from the standard machine; tests describe machines of their own (two sound cards, none).
#pragma once

#include <string>
#include <vector>

#include "host/core.h"

namespace host::machine {

struct SoundDriver {
    bool primary;  // the system's default device: enumerated without a GUID
    GUID guid;
    std::string description;
    std::string module;
};

struct MidiDevice {
    WORD manufacturer;
    WORD product;
    DWORD driverVersion;
    std::string name;
    WORD technology;
    WORD voices;
    WORD notes;
    WORD channelMask;
    DWORD support;
};

struct SoundMachine {
    std::vector<SoundDriver> drivers;
    std::vector<MidiDevice> midi;
};

// The machine's sound side; tests change it freely before the game looks at it.
SoundMachine& Sound();
// Back to the standard machine: one primary sound driver, one MIDI synthesizer.
void ResetSound();

}  // namespace host::machine
