// "mrxdata sound": a sound of an archive, loaded with the game's own reader on the host's
// DirectSound object.
#include <cstdio>
#include <memory>

#include "objects/archive.h"
#include "platform/sound.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/sound_device.h"

namespace {

// The header of the record's WAV image, read again with the game's header reader.
bool HeaderOf(QKdfArchive& archive, LONG id, QWavHeader* h) {
    QFile& f = archive.DataFile();
    char text[kResourceStringSize];
    DWORD value;
    // Seeks past the four bytes of the kind code, then reads the two strings and the value only to
    // reach the WAV header behind them. The && chain stops at the first read that fails, and the
    // order must follow the record's layout.
    for (int i = 0; i < archive.EntryCount(); ++i)
        if (archive.Entry(i).id == id)
            return f.Seek(static_cast<LONG>(archive.Entry(i).offset + 4), 0) == 0 &&
                   f.ReadString(text, sizeof text) == 0 && f.ReadString(text, sizeof text) == 0 &&
                   f.ReadU32(&value) == 0 && ReadWavHeader(f, h) == 0;
    return false;
}

}  // namespace

int RunSoundCommand(const std::string& base, const std::string& name, std::ostream& out, std::ostream& err) {
    SoundDevice device;
    if (!g_pDS) {
        err << "mrxdata sound: no DirectSound object to load the sound with\n";
        return 1;
    }
    // Declared after the device, so it is destroyed before it.
    auto archive = std::make_unique<QKdfArchive>();
    if (!archive->Open(base.c_str())) {
        err << "mrxdata sound: " << archive->LastError() << "\n";
        return 1;
    }
    const LONG id = archive->FindId(name.c_str(), KIND_SOUND);
    // An id of 0 stands for a name that was not found and skips the load. The cast gives null when
    // the record yields no QSound.
    auto* sound = id ? dynamic_cast<QSound*>(archive->LoadRecord(id, 1, KIND_SOUND).object) : nullptr;
    QWavHeader h;
    if (!sound || !HeaderOf(*archive, id, &h)) {
        err << "mrxdata sound: " << base << ": "
            << (id ? "the sound \"" + name + "\" does not load" : "no sound \"" + name + "\"") << "\n";
        archive->Reset();
        return 1;
    }
    // Whole frames only, and 0 for a header without a block size: 44100 bytes in blocks of 2 are
    // 22050 frames, which at 22050 Hz last 1.000 s.
    const double frames = h.blockAlign ? static_cast<double>(h.dataSize / h.blockAlign) : 0.0;
    // Room for the name and 160 characters for the rest; snprintf cuts a longer line.
    char line[kResourceStringSize + 160];
    std::snprintf(line, sizeof line,
                  "sound \"%s\" (id %d): value %u, %u %s, %u Hz, %u bits, %u data bytes, %.3f s", sound->name, id,
                  sound->value, h.channels, h.channels == 1 ? "channel" : "channels", h.rate, h.bits, h.dataSize,
                  h.rate ? frames / h.rate : 0.0);
    out << line << "\n";
    archive->Reset();
    return 0;
}
