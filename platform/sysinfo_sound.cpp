// The sound side of the analysis: the DirectSound drivers and the MIDI output devices.
#include <new>

#include "platform/sysinfo.h"

namespace {

BOOL SoundDriverCallback(GUID* guid, const char* description, const char* module, void* context) {
    auto* list = static_cast<std::vector<QSoundDriverInfo>*>(context);
    QSoundDriverInfo d{};
    d.primary = guid ? 0 : 1;
    if (guid) d.guid = *guid;
    CopyField(d.description, description);
    CopyField(d.module, module);
    list->push_back(d);
    return list->size() < static_cast<size_t>(kMaxSoundDrivers) ? TRUE : FALSE;
}

}  // namespace

// No sound card gives an empty list, which is no failure: the game runs silent.
int QSystemInfo::EnumDirectSound() {
    std::vector<QSoundDriverInfo> found;
    found.reserve(kMaxSoundDrivers);
    if (FAILED(DirectSoundEnumerateA(SoundDriverCallback, &found))) return 6;
    if (!AllocList(soundDrivers, found.size(), "alloc sound driver list")) return 6;
    std::copy(found.begin(), found.end(), soundDrivers.begin());
    return 0;
}

int QSystemInfo::EnumMidi() {
    UINT count = midiOutGetNumDevs();
    midiDevices.clear();
    if (count == 0) return 0;
    if (!AllocList(midiDevices, count, "alloc midi list")) return 9;
    for (UINT i = 0; i < count; ++i)
        if (midiOutGetDevCapsA(i, &midiDevices[i], sizeof(MIDIOUTCAPSA)) != MMSYSERR_NOERROR) return 9;
    return 0;
}
