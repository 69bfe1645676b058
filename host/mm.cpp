/*
 * Answers MIDI output queries from the machine's described sound devices. Both functions read the
 * list on each call, so an id is valid only against the list as it stands.
 */
#include "host/mm.h"

#include <algorithm>
#include <cstring>

#include "host/machine.h"

namespace host {

UINT midiOutGetNumDevs() {
    return static_cast<UINT>(machine::Sound().midi.size());
}

MMRESULT midiOutGetDevCapsA(uintptr_t id, MIDIOUTCAPSA* caps, UINT size) {
    const auto& devices = machine::Sound().midi;
    if (id >= devices.size()) return MMSYSERR_BADDEVICEID;
    if (!caps) return MMSYSERR_INVALPARAM;
    if (Fault("midiOutGetDevCapsA")) return MMSYSERR_NODRIVER;
    const machine::MidiDevice& d = devices[id];
    MIDIOUTCAPSA c{};
    c.wMid = d.manufacturer;
    c.wPid = d.product;
    c.vDriverVersion = d.driverVersion;
    // The zeroed structure supplies the terminator after at most 31 characters.
    std::strncpy(c.szPname, d.name.c_str(), MAXPNAMELEN - 1);
    c.wTechnology = d.technology;
    c.wVoices = d.voices;
    c.wNotes = d.notes;
    c.wChannelMask = d.channelMask;
    c.dwSupport = d.support;
    // A smaller `size` gets the leading bytes only.
    std::memcpy(caps, &c, std::min<size_t>(size, sizeof c));
    return MMSYSERR_NOERROR;
}

}  // namespace host
