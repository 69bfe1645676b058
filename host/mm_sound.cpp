// PlaySound: one WAV file at a time, played beside the mixer through the audio output.

#include "host/audio_output.h"
#include "host/clock.h"
#include "host/core.h"
#include "host/driver.h"
#include "host/files.h"
#include "host/mm.h"
#include "host/mm_disc.h"
#include "host/pcm_player.h"

namespace host {

namespace {

struct State {
    bool attached = false;  // the player is on the audio output
};

State& S() {
    static State state;
    return state;
}

audio::PcmPlayer& ThePlayer() {
    // Never destroyed: an audio thread may still pull while the program ends.
    static auto* player = new audio::PcmPlayer;
    return *player;
}

void Stop() {
    if (!S().attached) return;
    CurrentDriver().UpdateAudio();
    ThePlayer().Halt();
}

}  // namespace

BOOL PlaySoundA(const char* sound, HMODULE, DWORD flags) {
    Trace("PlaySound(%s, 0x%X)", sound ? sound : "null", flags);
    Stop();
    if (!sound) return TRUE;
    if (!(flags & SND_FILENAME)) return FALSE;
    std::string why;
    auto audio = cd::MapWav(ResolvePath(sound), &why);
    if (!audio) return FALSE;
    State& s = S();
    if (!s.attached) s.attached = audio::OpenBeside(&ThePlayer());
    if (!s.attached) return FALSE;
    CurrentDriver().UpdateAudio();
    const auto frames = static_cast<uint64_t>(audio->frames);
    const int rate = audio->rate;
    ThePlayer().Start(std::move(audio), 0, frames, audio::Format().rate);
    if (!(flags & SND_ASYNC)) Sleep(static_cast<DWORD>((frames * 1000 + static_cast<uint64_t>(rate) - 1) / static_cast<uint64_t>(rate)));
    return TRUE;
}

namespace wav {

bool Playing() {
    if (!S().attached) return false;
    CurrentDriver().UpdateAudio();
    return ThePlayer().Playing();
}

void Reset() {
    ThePlayer().Halt();
    if (S().attached) audio::CloseBeside(&ThePlayer());
    S() = State{};
}

}  // namespace wav

}  // namespace host
