/*
 * Adds a stretch of a shared PCM track to a mixing accumulator, stepping through it at the ratio
 * of the track's rate to the output's. Start sets the track and its range, MixInto and Skip move
 * the position forward, and Halt drops the track. Every method holds the same mutex, so track,
 * position and end change together.
 */
#include "host/pcm_player.h"

#include <algorithm>

#include "host/pcm.h"

namespace host::audio {

void PcmPlayer::MixInto(int32_t* acc, int frames, const AudioFormat& format) {
    std::lock_guard<std::mutex> lock(mutex_);
    outputRate_ = format.rate;
    if (!audio_ || position_ >= end_) return;
    const cd::TrackAudio& a = *audio_;
    // Track frames per output frame in 32.32 fixed point: a 22050 Hz track in a 44100 Hz output
    // steps by 0x80000000, half a frame.
    const uint64_t step = (static_cast<uint64_t>(a.rate) << 32) / static_cast<uint64_t>(format.rate);
    const uint64_t last = static_cast<uint64_t>(a.frames);
    for (int k = 0; k < frames && position_ < end_; ++k, position_ += step) {
        const uint64_t index = position_ >> 32;
        if (index >= last) continue;  // a described track may be longer than its samples
        // The last sample has no successor, so it is interpolated with itself.
        const uint64_t next = std::min(index + 1, last - 1);
        const int frac = static_cast<int>((position_ >> 16) & 0xFFFF);
        int l0, r0, l1, r1;
        PcmFrame(a.bytes + index * a.FrameBytes(), a.bits, a.channels, l0, r0);
        PcmFrame(a.bytes + next * a.FrameBytes(), a.bits, a.channels, l1, r1);
        const int l = l0 + static_cast<int>(static_cast<int64_t>(l1 - l0) * frac / 65536);
        const int r = r0 + static_cast<int>(static_cast<int64_t>(r1 - r0) * frac / 65536);
        if (format.channels == 2) {
            acc[2 * k] += l;
            acc[2 * k + 1] += r;
        } else {
            acc[k] += (l + r) / 2;
        }
    }
}

bool PcmPlayer::Playing() {
    std::lock_guard<std::mutex> lock(mutex_);
    return audio_ && position_ < end_;
}

void PcmPlayer::Skip(int64_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!audio_ || frames <= 0 || outputRate_ <= 0) return;
    // The product of step and frames can exceed 64 bits, so it is formed in 128 and then clamped
    // to the end.
    const unsigned __int128 step =
        (static_cast<unsigned __int128>(audio_->rate) << 32) / static_cast<unsigned>(outputRate_);
    const unsigned __int128 at = position_ + step * static_cast<uint64_t>(frames);
    position_ = at < end_ ? static_cast<uint64_t>(at) : end_;
}

void PcmPlayer::Start(std::shared_ptr<const cd::TrackAudio> audio, uint64_t fromFrame, uint64_t toFrame,
                      int outputRate) {
    std::lock_guard<std::mutex> lock(mutex_);
    outputRate_ = outputRate;
    audio_ = std::move(audio);
    position_ = fromFrame << 32;
    end_ = toFrame << 32;
}

void PcmPlayer::Halt() {
    std::lock_guard<std::mutex> lock(mutex_);
    audio_.reset();
    position_ = end_ = 0;
}

}  // namespace host::audio
