#include "host/audio_output.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace host::audio {

namespace {

bool SameFormat(const AudioFormat& a, const AudioFormat& b) {
    return a.rate == b.rate && a.channels == b.channels && a.bits == b.bits;
}

// What the driver pulls from: both sources summed. The sources change only under the lock, and
// the driver is opened and closed outside it, since closing waits for a running pull.
class Output final : public AudioSource {
public:
    void Render(uint8_t* out, int frames) override {
        std::lock_guard<std::mutex> lock(mutex);
        const int channels = format.channels;
        acc_.assign(static_cast<size_t>(frames) * channels, 0);
        if (sound) sound->MixInto(acc_.data(), frames, format);
        if (cd) cd->MixInto(acc_.data(), frames, format);
        for (size_t i = 0; i < acc_.size(); ++i) {
            const int s = std::clamp(acc_[i], -32768, 32767);
            if (format.bits == 8) {
                out[i] = static_cast<uint8_t>((s >> 8) + 128);
            } else {
                out[2 * i] = static_cast<uint8_t>(s & 0xFF);
                out[2 * i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
            }
        }
    }

    bool Playing() override {
        std::lock_guard<std::mutex> lock(mutex);
        return (sound && sound->Playing()) || (cd && cd->Playing());
    }

    void Skip(int64_t frames) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (sound) sound->Skip(frames);
        if (cd) cd->Skip(frames);
    }

    std::mutex mutex;
    MixSource* sound = nullptr;
    MixSource* cd = nullptr;
    AudioFormat format{0, 0, 0};
    bool open = false;

private:
    std::vector<int32_t> acc_;
};

Output& TheOutput() {
    // Never destroyed: an audio thread may still pull while the program ends.
    static Output* output = new Output;
    return *output;
}

// Opens the driver's output in `format` (closing it first when it is open in another); false
// when the driver cannot play it.
bool Reopen(const AudioFormat& format) {
    Output& o = TheOutput();
    Driver& driver = CurrentDriver();
    if (o.open && SameFormat(o.format, format)) return true;
    driver.UpdateAudio();
    driver.CloseAudio();
    {
        std::lock_guard<std::mutex> lock(o.mutex);
        o.format = format;
    }
    o.open = driver.OpenAudio(format, &o);
    return o.open;
}

void Close() {
    Output& o = TheOutput();
    CurrentDriver().UpdateAudio();
    CurrentDriver().CloseAudio();
    o.open = false;
}

void SetSource(MixSource* Output::*slot, MixSource* source) {
    Output& o = TheOutput();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.*slot = source;
}

}  // namespace

bool OpenForSound(MixSource* mixer, const AudioFormat& format) {
    CurrentDriver().UpdateAudio();
    SetSource(&Output::sound, mixer);
    if (Reopen(format)) return true;
    SetSource(&Output::sound, nullptr);
    if (TheOutput().cd) Reopen(kCdOutput);
    return false;
}

void CloseForSound() {
    CurrentDriver().UpdateAudio();
    SetSource(&Output::sound, nullptr);
    if (TheOutput().cd)
        Reopen(kCdOutput);
    else if (TheOutput().open)
        Close();
}

bool OpenForCd(MixSource* cd) {
    Output& o = TheOutput();
    CurrentDriver().UpdateAudio();
    if (!o.open && !Reopen(kCdOutput)) return false;
    SetSource(&Output::cd, cd);
    return true;
}

void CloseForCd() {
    CurrentDriver().UpdateAudio();
    SetSource(&Output::cd, nullptr);
    if (!TheOutput().sound && TheOutput().open) Close();
}

bool IsOpen() {
    return TheOutput().open;
}

void ResetOutput() {
    Output& o = TheOutput();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.sound = o.cd = nullptr;
    o.open = false;
}

AudioFormat Format() {
    Output& o = TheOutput();
    std::lock_guard<std::mutex> lock(o.mutex);
    return o.format;
}

}  // namespace host::audio
