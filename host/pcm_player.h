// One PCM track played into the audio output, resampled to the output's rate by linear
// interpolation: the CD drive's track and the sound PlaySound plays, each beside the mixer.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "host/audio_output.h"
#include "host/mm_disc.h"

namespace host::audio {

// Positions are frames of the track in 32.32 fixed point. The audio thread reads under the lock.
class PcmPlayer final : public MixSource {
public:
    void MixInto(int32_t* acc, int frames, const AudioFormat& format) override;
    bool Playing() override;
    void Skip(int64_t frames) override;
    // Plays the track's frames from `fromFrame` up to, not including, `toFrame` (frames of the
    // track) into an output of `outputRate`.
    void Start(std::shared_ptr<const cd::TrackAudio> audio, uint64_t fromFrame, uint64_t toFrame, int outputRate);
    void Halt();

private:
    std::mutex mutex_;
    std::shared_ptr<const cd::TrackAudio> audio_;
    uint64_t position_ = 0;
    uint64_t end_ = 0;
    int outputRate_ = 0;
};

}  // namespace host::audio
