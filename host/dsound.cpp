#include "host/dsound.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "host/audio_output.h"
#include "host/driver.h"
#include "host/machine.h"
#include "host/pcm.h"

namespace host {

namespace {

const struct ResultNames {
    ResultNames() {
        RegisterResultName(DSERR_NOAGGREGATION, "DSERR_NOAGGREGATION");
        RegisterResultName(DSERR_ALLOCATED, "DSERR_ALLOCATED");
        RegisterResultName(DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL");
        RegisterResultName(DSERR_INVALIDCALL, "DSERR_INVALIDCALL");
        RegisterResultName(DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED");
        RegisterResultName(DSERR_BADFORMAT, "DSERR_BADFORMAT");
        RegisterResultName(DSERR_NODRIVER, "DSERR_NODRIVER");
        RegisterResultName(DSERR_ALREADYINITIALIZED, "DSERR_ALREADYINITIALIZED");
        RegisterResultName(DSERR_BUFFERLOST, "DSERR_BUFFERLOST");
        RegisterResultName(DSERR_OTHERAPPHASPRIO, "DSERR_OTHERAPPHASPRIO");
        RegisterResultName(DSERR_UNINITIALIZED, "DSERR_UNINITIALIZED");
    }
} g_resultNames;

// The output format until the primary buffer's format is set: 22050 Hz, 8 bits, stereo.
constexpr AudioFormat kDefaultOutput{22050, 2, 8};

// Q16 gains: 65536 passes a sample unchanged.
constexpr double kUnity = 65536.0;

// The amplitude of an attenuation in hundredths of a decibel; -10000 and below are silent.
double Amplitude(LONG hundredthsDb) {
    if (hundredthsDb <= DSBVOLUME_MIN) return 0.0;
    return std::pow(10.0, hundredthsDb / 2000.0);
}

HRESULT CheckPcm(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return DSERR_BADFORMAT;
    if (f.nChannels != 1 && f.nChannels != 2) return DSERR_BADFORMAT;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return DSERR_BADFORMAT;
    if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) return DSERR_BADFORMAT;
    if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return DSERR_INVALIDPARAM;
    if (f.nAvgBytesPerSec != f.nSamplesPerSec * f.nBlockAlign) return DSERR_INVALIDPARAM;
    return DS_OK;
}

AudioFormat OutputOf(const WAVEFORMATEX& f) {
    return {static_cast<int>(f.nSamplesPerSec), f.nChannels, f.wBitsPerSample};
}

// The samples of a buffer, shared with its duplicates.
struct Samples {
    WAVEFORMATEX format;
    std::vector<uint8_t> bytes;
    DWORD Frames() const { return static_cast<DWORD>(bytes.size() / format.nBlockAlign); }

    // One frame as 16-bit left and right values (a mono frame gives the same value twice).
    void Frame(DWORD index, int& left, int& right) const {
        PcmFrame(bytes.data() + static_cast<size_t>(index) * format.nBlockAlign, format.wBitsPerSample,
                 format.nChannels, left, right);
    }
};

class DirectSoundObject;

// A region of a buffer handed out by Lock: the caller writes into a copy, which Unlock puts into
// the samples under the mixer's lock, so the audio thread never reads half-written bytes.
struct LockedRegion {
    std::unique_ptr<uint8_t[]> copy;
    DWORD start;
    DWORD bytes1;
    DWORD bytes2;
};

class SoundBuffer final : public IDirectSoundBuffer {
public:
    SoundBuffer(DirectSoundObject* owner, DWORD caps, std::shared_ptr<Samples> samples);
    ~SoundBuffer() override;

    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT Play(DWORD reserved1, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) override;
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override;
    HRESULT SetCurrentPosition(DWORD offset) override;

    bool Primary() const { return (caps & DSBCAPS_PRIMARYBUFFER) != 0; }
    DWORD Size() const { return samples ? static_cast<DWORD>(samples->bytes.size()) : 0; }
    void UpdateGains();

    // Everything below is read by the mixer and guarded by its lock.
    DirectSoundObject* owner;  // null once the DirectSound object is gone
    DWORD caps;
    std::shared_ptr<Samples> samples;  // null for the primary buffer
    bool playing = false;
    bool looping = false;
    uint64_t position = 0;  // frames, 32.32 fixed point
    LONG volume = 0;
    LONG pan = 0;
    double gainLeft = 1.0, gainRight = 1.0, gainMono = 1.0;
    std::vector<LockedRegion> locks;
};

// The software mixer: the audio output's source. One lock guards its state and the play state
// of every buffer, since the SDL device pulls samples on its own thread.
class Mixer final : public audio::MixSource {
public:
    void MixInto(int32_t* acc, int frames, const AudioFormat& format) override;
    bool Playing() override;
    void Skip(int64_t frames) override;

    std::mutex mutex;
    AudioFormat output = kDefaultOutput;
    LONG masterVolume = 0;
    bool primaryPlaying = false;
    bool primaryLooping = false;
    std::vector<SoundBuffer*> voices;  // the secondary buffers playing

private:
    void MixVoice(SoundBuffer& v, int32_t* acc, int frames, double master);
    void DropStopped();
    uint64_t StepOf(const SoundBuffer& v) const;
};

Mixer& TheMixer() {
    // Never destroyed: an audio thread may still pull while the program ends.
    static Mixer* mixer = new Mixer;
    return *mixer;
}

// Brings the mix up to now (the null host mixes here), then holds the mixer's lock, so a change
// of state takes effect exactly at the time it is made.
class MixLock {
public:
    MixLock() : lock_((CurrentDriver().UpdateAudio(), TheMixer().mutex)) {}

private:
    std::lock_guard<std::mutex> lock_;
};

class DirectSoundObject final : public IDirectSound {
public:
    ~DirectSoundObject() override;

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                              IUnknown* outer) override;
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override;
    HRESULT SetCooperativeLevel(HWND hwnd, DWORD level) override;
    HRESULT Compact() override;

    DWORD level = 0;
    SoundBuffer* primary = nullptr;     // not owned
    std::vector<SoundBuffer*> buffers;  // every buffer made here and not yet released (not owned)

private:
    HRESULT CreatePrimary(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer);
    HRESULT CreateSecondary(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer);
    SoundBuffer* Adopt(SoundBuffer* b);
};

// The DirectSound object that owns the audio output.
DirectSoundObject* g_live = nullptr;

// Where the next secondary buffer's write cursor starts (bytes; 0 at the start, as always).
DWORD g_nextWriteCursor = 0;

void RemoveVoice(SoundBuffer* b) {
    auto& v = TheMixer().voices;
    v.erase(std::remove(v.begin(), v.end(), b), v.end());
}

// ---------------------------------------------------------------------------------------------
// Mixing

// The output's format is the mixer's own while it holds the output.
void Mixer::MixInto(int32_t* acc, int frames, const AudioFormat&) {
    std::lock_guard<std::mutex> lock(mutex);
    double master = Amplitude(masterVolume);
    // Mixing a voice changes no voice list: the ones that stopped leave it afterwards.
    for (SoundBuffer* v : voices)
        MixVoice(*v, acc, frames, master);
    DropStopped();
}

void Mixer::DropStopped() {
    voices.erase(std::remove_if(voices.begin(), voices.end(), [](SoundBuffer* b) { return !b->playing; }),
                 voices.end());
}

bool Mixer::Playing() {
    std::lock_guard<std::mutex> lock(mutex);
    return !voices.empty();
}

// A voice's cursor step per output frame, 32.32 fixed point.
uint64_t Mixer::StepOf(const SoundBuffer& v) const {
    return (static_cast<uint64_t>(v.samples->format.nSamplesPerSec) << 32) / static_cast<uint64_t>(output.rate);
}

// The cursor steps of MixVoice summed up: a one-shot buffer that passes its end stops with its
// cursor at the start, a looping one wraps around.
void Mixer::Skip(int64_t frames) {
    std::lock_guard<std::mutex> lock(mutex);
    if (frames <= 0) return;
    for (SoundBuffer* v : voices) {
        const uint64_t count = v->samples->Frames();
        const unsigned __int128 end = static_cast<unsigned __int128>(count) << 32;
        const unsigned __int128 at =
            v->position + static_cast<unsigned __int128>(StepOf(*v)) * static_cast<uint64_t>(frames);
        if (at < end) {
            v->position = static_cast<uint64_t>(at);
        } else if (v->looping && count) {
            v->position = static_cast<uint64_t>(at % end);
        } else {
            v->playing = false;
            v->position = 0;
        }
    }
    DropStopped();
}

namespace {

// What one voice's pass over the output needs: its samples, its cursor step and its gains.
struct VoicePass {
    const uint8_t* bytes;
    size_t stride;  // bytes per sample frame
    uint64_t count;  // sample frames
    uint64_t step;
    bool looping;
    int64_t gl, gr, gm;
};

// Adds `frames` output frames of one voice to acc from `position` on, with the sample and output
// layouts fixed at compile time so that the loop carries no format tests. False when a buffer
// that does not loop played to its end: it then stops with its cursor back at the start.
template <int Bits, int Channels, bool StereoOut>
bool MixFrames(const VoicePass& p, uint64_t& position, int32_t* acc, int frames) {
    const uint64_t end = p.count << 32;
    for (int k = 0; k < frames; ++k) {
        const DWORD index = static_cast<DWORD>(position >> 32);
        const int frac = static_cast<int>((position >> 16) & 0xFFFF);
        const DWORD next = index + 1 < p.count ? index + 1 : (p.looping ? 0 : index);
        int l0, r0, l1, r1;
        PcmFrame(p.bytes + static_cast<size_t>(index) * p.stride, Bits, Channels, l0, r0);
        PcmFrame(p.bytes + static_cast<size_t>(next) * p.stride, Bits, Channels, l1, r1);
        // Interpolation and gains truncate toward zero, so positive and negative halves of a
        // wave come out alike.
        const int64_t l = l0 + static_cast<int64_t>(l1 - l0) * frac / 65536;
        const int64_t r = r0 + static_cast<int64_t>(r1 - r0) * frac / 65536;
        if constexpr (StereoOut) {
            acc[2 * k] += static_cast<int32_t>(l * p.gl / 65536);
            acc[2 * k + 1] += static_cast<int32_t>(r * p.gr / 65536);
        } else {
            acc[k] += static_cast<int32_t>((l + r) / 2 * p.gm / 65536);
        }
        position += p.step;
        if (position >= end) {
            if (!p.looping) {
                position = 0;
                return false;
            }
            position %= end;
        }
    }
    return true;
}

template <bool StereoOut>
bool MixFramesOf(int bits, int channels, const VoicePass& p, uint64_t& position, int32_t* acc, int frames) {
    if (bits == 8)
        return channels == 2 ? MixFrames<8, 2, StereoOut>(p, position, acc, frames)
                             : MixFrames<8, 1, StereoOut>(p, position, acc, frames);
    return channels == 2 ? MixFrames<16, 2, StereoOut>(p, position, acc, frames)
                         : MixFrames<16, 1, StereoOut>(p, position, acc, frames);
}

}  // namespace

void Mixer::MixVoice(SoundBuffer& v, int32_t* acc, int frames, double master) {
    const Samples& s = *v.samples;
    const uint64_t count = s.Frames();
    if (count == 0) {
        v.playing = false;
        return;
    }
    const VoicePass pass{s.bytes.data(),
                         s.format.nBlockAlign,
                         count,
                         StepOf(v),
                         v.looping,
                         std::llround(v.gainLeft * master * kUnity),
                         std::llround(v.gainRight * master * kUnity),
                         std::llround(v.gainMono * master * kUnity)};
    const int bits = s.format.wBitsPerSample, channels = s.format.nChannels;
    const bool going = output.channels == 2 ? MixFramesOf<true>(bits, channels, pass, v.position, acc, frames)
                                            : MixFramesOf<false>(bits, channels, pass, v.position, acc, frames);
    if (!going) v.playing = false;
}

// ---------------------------------------------------------------------------------------------
// Buffers

SoundBuffer::SoundBuffer(DirectSoundObject* o, DWORD c, std::shared_ptr<Samples> s)
    : owner(o), caps(c), samples(std::move(s)) {}

SoundBuffer::~SoundBuffer() {
    MixLock lock;
    RemoveVoice(this);
    if (owner) {
        auto& list = owner->buffers;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        if (owner->primary == this) owner->primary = nullptr;
    }
    Trace("IDirectSoundBuffer destroyed");
}

void SoundBuffer::UpdateGains() {
    double v = Amplitude(volume);
    gainLeft = v * Amplitude(-std::max<LONG>(pan, 0));
    gainRight = v * Amplitude(std::min<LONG>(pan, 0));
    gainMono = v;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX* format) {
    Trace("IDirectSoundBuffer::SetFormat");
    if (!Primary()) return DSERR_INVALIDCALL;
    if (!owner) return DSERR_BUFFERLOST;
    if (!format) return DSERR_INVALIDPARAM;
    if (owner->level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (Fault("IDirectSoundBuffer::SetFormat")) return DSERR_BADFORMAT;
    if (HRESULT hr = CheckPcm(*format); FAILED(hr)) return hr;
    Mixer& m = TheMixer();
    const AudioFormat wanted = OutputOf(*format);
    AudioFormat old;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        if (m.output.rate == wanted.rate && m.output.channels == wanted.channels &&
            m.output.bits == wanted.bits)
            return DS_OK;
        old = m.output;
        m.output = wanted;
    }
    if (audio::OpenForSound(&m, wanted)) return DS_OK;
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.output = old;
    }
    audio::OpenForSound(&m, old);
    return DSERR_BADFORMAT;
}

HRESULT SoundBuffer::Play(DWORD, DWORD, DWORD flags) {
    if (!owner) return DSERR_BUFFERLOST;
    if (Fault("IDirectSoundBuffer::Play")) return DSERR_GENERIC;
    bool loop = (flags & DSBPLAY_LOOPING) != 0;
    MixLock lock;
    Mixer& m = TheMixer();
    if (Primary()) {
        if (!loop) return DSERR_INVALIDPARAM;
        m.primaryPlaying = m.primaryLooping = true;
        return DS_OK;
    }
    looping = loop;
    if (!playing) {
        playing = true;
        m.voices.push_back(this);
    }
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    MixLock lock;
    if (Primary()) {
        TheMixer().primaryPlaying = false;
        return DS_OK;
    }
    playing = false;
    RemoveVoice(this);
    return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG v) {
    if (!(caps & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (v < DSBVOLUME_MIN || v > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    MixLock lock;
    volume = v;
    if (Primary() && owner)
        TheMixer().masterVolume = v;
    else
        UpdateGains();
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* v) {
    if (!(caps & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (!v) return DSERR_INVALIDPARAM;
    *v = volume;
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG p) {
    if (!(caps & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (p < DSBPAN_LEFT || p > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    MixLock lock;
    pan = p;
    UpdateGains();
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* p) {
    if (!(caps & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (!p) return DSERR_INVALIDPARAM;
    *p = pan;
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) {
    if (!status) return DSERR_INVALIDPARAM;
    if (Fault("IDirectSoundBuffer::GetStatus")) return DSERR_GENERIC;
    MixLock lock;
    if (!owner || Fault("IDirectSoundBuffer::BufferLost")) {
        *status = DSBSTATUS_BUFFERLOST;
        return DS_OK;
    }
    bool on = Primary() ? TheMixer().primaryPlaying : playing;
    bool loop = Primary() ? TheMixer().primaryLooping : looping;
    *status = on ? (DSBSTATUS_PLAYING | (loop ? DSBSTATUS_LOOPING : 0)) : 0;
    return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                          DWORD flags) {
    if (!part1 || !bytes1) return DSERR_INVALIDPARAM;
    *part1 = nullptr;
    *bytes1 = 0;
    if (part2) *part2 = nullptr;
    if (bytes2) *bytes2 = 0;
    // Writing the primary buffer needs DSSCL_WRITEPRIMARY, which the software mixer does not offer.
    if (Primary()) return DSERR_PRIOLEVELNEEDED;
    if (!owner) return DSERR_BUFFERLOST;
    if (Fault("IDirectSoundBuffer::Lock")) return DSERR_GENERIC;
    MixLock lock;
    const DWORD size = Size();
    DWORD start = offset;
    if (flags & DSBLOCK_FROMWRITECURSOR)
        start = static_cast<DWORD>(position >> 32) * samples->format.nBlockAlign;
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    if (start >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    DWORD n1 = std::min(bytes, size - start);
    DWORD n2 = part2 ? bytes - n1 : 0;
    LockedRegion r{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[n1 + n2]), start, n1, n2};
    if (!r.copy) return DSERR_OUTOFMEMORY;
    std::memcpy(r.copy.get(), samples->bytes.data() + start, n1);
    if (n2) std::memcpy(r.copy.get() + n1, samples->bytes.data(), n2);
    *part1 = r.copy.get();
    *bytes1 = n1;
    if (n2) {
        *part2 = r.copy.get() + n1;
        if (bytes2) *bytes2 = n2;
    }
    locks.push_back(std::move(r));
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(void* part1, DWORD n1, void*, DWORD n2) {
    MixLock lock;
    auto it = std::find_if(locks.begin(), locks.end(),
                           [part1](const LockedRegion& r) { return part1 && r.copy.get() == part1; });
    if (it == locks.end() || n1 > it->bytes1 || n2 > it->bytes2) return DSERR_INVALIDPARAM;
    std::memcpy(samples->bytes.data() + it->start, it->copy.get(), n1);
    if (n2) std::memcpy(samples->bytes.data(), it->copy.get() + it->bytes1, n2);
    locks.erase(it);
    return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    if (!play && !write) return DSERR_INVALIDPARAM;
    if (Primary()) return DSERR_INVALIDCALL;
    MixLock lock;
    DWORD at = static_cast<DWORD>(position >> 32) * samples->format.nBlockAlign;
    if (play) *play = at;
    if (write) *write = at;
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD offset) {
    if (Primary()) return DSERR_INVALIDCALL;
    if (!owner) return DSERR_BUFFERLOST;
    // Only where a whole sample frame starts: the bytes of an unfinished last frame are no sound.
    if (offset / samples->format.nBlockAlign >= samples->Frames()) return DSERR_INVALIDPARAM;
    MixLock lock;
    position = static_cast<uint64_t>(offset / samples->format.nBlockAlign) << 32;
    return DS_OK;
}

// ---------------------------------------------------------------------------------------------
// The DirectSound object

DirectSoundObject::~DirectSoundObject() {
    audio::CloseForSound();
    Mixer& m = TheMixer();
    std::lock_guard<std::mutex> lock(m.mutex);
    // Buffers that outlive their DirectSound object stay valid objects but are lost.
    for (SoundBuffer* b : buffers) {
        b->owner = nullptr;
        b->playing = false;
    }
    m.voices.clear();
    m.primaryPlaying = false;
    if (g_live == this) g_live = nullptr;
    Trace("IDirectSound destroyed");
}

SoundBuffer* DirectSoundObject::Adopt(SoundBuffer* b) {
    std::lock_guard<std::mutex> lock(TheMixer().mutex);
    buffers.push_back(b);
    return b;
}

HRESULT DirectSoundObject::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                             IUnknown* outer) {
    if (!buffer || !desc) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (desc->dwSize != kDsBufferDescSize && desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
    if (level == 0) return DSERR_PRIOLEVELNEEDED;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) return CreatePrimary(*desc, buffer);
    return CreateSecondary(*desc, buffer);
}

HRESULT DirectSoundObject::CreatePrimary(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer) {
    Trace("IDirectSound::CreateSoundBuffer(primary)");
    if (desc.dwBufferBytes != 0 || desc.lpwfxFormat) return DSERR_INVALIDPARAM;
    if (Fault("IDirectSound::CreateSoundBuffer")) return DSERR_OUTOFMEMORY;
    if (primary) {
        primary->AddRef();
        *buffer = primary;
        return DS_OK;
    }
    auto* b = new SoundBuffer(this, desc.dwFlags, nullptr);
    {
        std::lock_guard<std::mutex> lock(TheMixer().mutex);
        b->volume = TheMixer().masterVolume;
    }
    primary = Adopt(b);
    *buffer = b;
    return DS_OK;
}

HRESULT DirectSoundObject::CreateSecondary(const DSBUFFERDESC& desc, IDirectSoundBuffer** buffer) {
    if (!desc.lpwfxFormat) {
        Trace("IDirectSound::CreateSoundBuffer(%u bytes, flags 0x%X, no format)", static_cast<unsigned>(desc.dwBufferBytes),
              static_cast<unsigned>(desc.dwFlags));
        return DSERR_INVALIDPARAM;
    }
    const WAVEFORMATEX& f = *desc.lpwfxFormat;
    Trace("IDirectSound::CreateSoundBuffer(%u bytes, flags 0x%X, tag %u, %u channels, %u Hz, %u bytes/s, align %u, "
          "%u bits)",
          static_cast<unsigned>(desc.dwBufferBytes), static_cast<unsigned>(desc.dwFlags), f.wFormatTag, f.nChannels,
          static_cast<unsigned>(f.nSamplesPerSec), static_cast<unsigned>(f.nAvgBytesPerSec), f.nBlockAlign,
          f.wBitsPerSample);
    if (HRESULT hr = CheckPcm(*desc.lpwfxFormat); FAILED(hr)) return hr;
    if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    if (Fault("IDirectSound::CreateSoundBuffer")) return DSERR_OUTOFMEMORY;
    auto samples = std::make_shared<Samples>();
    samples->format = *desc.lpwfxFormat;
    samples->format.cbSize = 0;
    try {
        // Silence until the game fills it.
        samples->bytes.assign(desc.dwBufferBytes, desc.lpwfxFormat->wBitsPerSample == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    auto* b = new SoundBuffer(this, desc.dwFlags & ~DSBCAPS_PRIMARYBUFFER, std::move(samples));
    // A test's start of the write cursor, taken by this buffer only.
    const DWORD start = std::exchange(g_nextWriteCursor, 0);
    if (start < desc.dwBufferBytes) b->position = static_cast<uint64_t>(start / f.nBlockAlign) << 32;
    *buffer = Adopt(b);
    return DS_OK;
}

HRESULT DirectSoundObject::DuplicateSoundBuffer(IDirectSoundBuffer* original,
                                                IDirectSoundBuffer** duplicate) {
    if (!duplicate) return DSERR_INVALIDPARAM;
    *duplicate = nullptr;
    auto* source = dynamic_cast<SoundBuffer*>(original);
    if (!source || source->owner != this) return DSERR_INVALIDPARAM;
    if (source->Primary()) return DSERR_INVALIDCALL;
    if (Fault("IDirectSound::DuplicateSoundBuffer")) return DSERR_OUTOFMEMORY;
    auto* b = new SoundBuffer(this, source->caps, source->samples);
    {
        std::lock_guard<std::mutex> lock(TheMixer().mutex);
        b->volume = source->volume;
        b->pan = source->pan;
        b->UpdateGains();
    }
    *duplicate = Adopt(b);
    return DS_OK;
}

HRESULT DirectSoundObject::SetCooperativeLevel(HWND, DWORD l) {
    Trace("IDirectSound::SetCooperativeLevel(%u)", static_cast<unsigned>(l));
    if (l < DSSCL_NORMAL || l > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    if (Fault("IDirectSound::SetCooperativeLevel")) return DSERR_GENERIC;
    level = l;
    return DS_OK;
}

HRESULT DirectSoundObject::Compact() {
    Trace("IDirectSound::Compact");
    if (level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (Fault("IDirectSound::Compact")) return DSERR_OUTOFMEMORY;
    return DS_OK;
}

}  // namespace

namespace dsound {

void StartNextWriteCursorAt(DWORD offset) {
    g_nextWriteCursor = offset;
}

}  // namespace dsound

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) {
    if (!callback) return DSERR_INVALIDPARAM;
    if (Fault("DirectSoundEnumerateA")) return DSERR_GENERIC;
    // A copy, so a callback that changes the machine cannot pull the list away under the loop.
    const std::vector<machine::SoundDriver> drivers = machine::Sound().drivers;
    for (const machine::SoundDriver& d : drivers) {
        GUID guid = d.guid;
        if (!callback(d.primary ? nullptr : &guid, d.description.c_str(), d.module.c_str(), context)) break;
    }
    return DS_OK;
}

HRESULT DirectSoundCreate(const GUID* guid, IDirectSound** ds, IUnknown* outer) {
    Trace("DirectSoundCreate(%s)", guid && *guid != GUID_NULL ? "guid" : "primary");
    if (!ds) return DSERR_INVALIDPARAM;
    *ds = nullptr;
    if (outer) return DSERR_NOAGGREGATION;
    if (Fault("DirectSoundCreate")) return DSERR_NODRIVER;
    const auto& drivers = machine::Sound().drivers;
    if (drivers.empty()) return DSERR_NODRIVER;
    if (guid && *guid != GUID_NULL) {
        bool known = std::any_of(drivers.begin(), drivers.end(), [guid](const machine::SoundDriver& d) {
            return !d.primary && d.guid == *guid;
        });
        if (!known) return DSERR_NODRIVER;
    }
    if (g_live) return DSERR_ALLOCATED;
    Mixer& m = TheMixer();
    {
        std::lock_guard<std::mutex> lock(m.mutex);
        m.output = kDefaultOutput;
        m.masterVolume = 0;
        m.primaryPlaying = m.primaryLooping = false;
        m.voices.clear();
    }
    if (!audio::OpenForSound(&m, m.output)) return DSERR_NODRIVER;
    g_live = new DirectSoundObject;
    *ds = g_live;
    return DS_OK;
}

}  // namespace host
