/*
 * Sums the mixer and the sources beside it into one stream that the driver pulls through Output.
 * The opening and closing functions change the set of sources under Output's mutex, which Render,
 * Playing and Skip also hold, and open, reopen or close the driver's output as the need changes.
 * CurrentDriver must therefore be ready before a source is opened or closed.
 */
#include "host/audio_output.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace host::audio {

namespace {

bool SameFormat(const AudioFormat& a, const AudioFormat& b) {
    return a.rate == b.rate && a.channels == b.channels && a.bits == b.bits;
}

// What the driver pulls from: every source summed. The sources change only under the lock, and
// the driver is opened and closed outside it, since closing waits for a running pull.
class Output final : public AudioSource {
public:
    void Render(uint8_t* out, int frames) override {
        std::lock_guard<std::mutex> lock(mutex);
        const int channels = format.channels;
        // The sum is kept in 32 bits so that loud sources can exceed the 16-bit range until the
        // clamp: 30000 + 10000 gives 40000, which is written as 32767.
        acc_.assign(static_cast<size_t>(frames) * channels, 0);
        if (sound) sound->MixInto(acc_.data(), frames, format);
        for (MixSource* s : beside)
            s->MixInto(acc_.data(), frames, format);
        for (size_t i = 0; i < acc_.size(); ++i) {
            const int s = std::clamp(acc_[i], -32768, 32767);
            if (format.bits == 8) {
                // 8-bit samples are unsigned around 128: -32768 becomes 0, silence 128 and 32767
                // becomes 255.
                out[i] = static_cast<uint8_t>((s >> 8) + 128);
            } else {
                // 16-bit samples are written low byte first, whatever the machine's own byte
                // order.
                out[2 * i] = static_cast<uint8_t>(s & 0xFF);
                out[2 * i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
            }
        }
    }

    bool Playing() override {
        std::lock_guard<std::mutex> lock(mutex);
        return (sound && sound->Playing()) ||
               std::any_of(beside.begin(), beside.end(), [](MixSource* s) { return s->Playing(); });
    }

    void Skip(int64_t frames) override {
        std::lock_guard<std::mutex> lock(mutex);
        if (sound) sound->Skip(frames);
        for (MixSource* s : beside)
            s->Skip(frames);
    }

    std::mutex mutex;
    MixSource* sound = nullptr;
    std::vector<MixSource*> beside;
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
        // Render reads the format under this lock. The block ends before OpenAudio, so the driver
        // is free to pull at once.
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

void SetSound(MixSource* source) {
    Output& o = TheOutput();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.sound = source;
}

bool AnyBeside() {
    Output& o = TheOutput();
    std::lock_guard<std::mutex> lock(o.mutex);
    return !o.beside.empty();
}

}  // namespace

bool OpenForSound(MixSource* mixer, const AudioFormat& format) {
    CurrentDriver().UpdateAudio();
    // The mixer is in place before the output opens, so the first pull already includes it. If the
    // format is refused it is taken out again, and sources beside it get their own format back.
    SetSound(mixer);
    if (Reopen(format)) return true;
    SetSound(nullptr);
    if (AnyBeside()) Reopen(kBesideOutput);
    return false;
}

void CloseForSound() {
    CurrentDriver().UpdateAudio();
    SetSound(nullptr);
    if (AnyBeside())
        Reopen(kBesideOutput);
    else if (TheOutput().open)
        Close();
}

bool OpenBeside(MixSource* source) {
    Output& o = TheOutput();
    CurrentDriver().UpdateAudio();
    if (!o.open && !Reopen(kBesideOutput)) return false;
    std::lock_guard<std::mutex> lock(o.mutex);
    // Opening the same source twice must not add it twice, or it would be mixed at double
    // strength.
    if (std::find(o.beside.begin(), o.beside.end(), source) == o.beside.end()) o.beside.push_back(source);
    return true;
}

void CloseBeside(MixSource* source) {
    Output& o = TheOutput();
    CurrentDriver().UpdateAudio();
    {
        // Render holds this lock for a whole mix, so once the source is erased no pull is still
        // using it.
        std::lock_guard<std::mutex> lock(o.mutex);
        std::erase(o.beside, source);
    }
    if (!o.sound && !AnyBeside() && o.open) Close();
}

bool IsOpen() {
    return TheOutput().open;
}

// Makes no call to the driver, so nothing is closed here; the next opening goes through OpenAudio
// because open is false.
void ResetOutput() {
    Output& o = TheOutput();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.sound = nullptr;
    o.beside.clear();
    o.open = false;
}

AudioFormat Format() {
    Output& o = TheOutput();
    std::lock_guard<std::mutex> lock(o.mutex);
    return o.format;
}

}  // namespace host::audio
