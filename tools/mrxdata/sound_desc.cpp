/*
 * Parses the text of a sound description and makes the samples of a WAV from it. A description is
 * either a single sound with a duration and a frequency, or a sequence of notes; SequenceParse
 * takes the sequence's words, keeps the two forms apart and passes the shared settings on to
 * Statement. Wave, amplitude, attack and decay are copied into a note as it is read, so in a
 * sequence they hold for the notes after them. MakeSound chooses the form by the `sequence` flag,
 * and both forms seed the generator before the first sample, so that noise follows from the seed.
 */
#include "tools/mrxdata/sound_desc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/crt.h"
#include "tools/mrxdata/text_words.h"

namespace {

// With the highest rate of 100000, a single sound stays within 6 million frames and a sequence
// within about 18 million, far inside the 32-bit frame count given to MakeWav.
constexpr float kMaxSeconds = 60.0f;
constexpr double kMaxSequenceSeconds = 180.0;
constexpr int64_t kMaxRepeat = 1000;
constexpr size_t kMaxNotes = 200000;

struct NamedWave {
    const char* name;
    Waveform wave;
};
constexpr NamedWave kWaves[] = {{"sine", Waveform::Sine},
                                {"square", Waveform::Square},
                                {"sawtooth", Waveform::Sawtooth},
                                {"noise", Waveform::Noise},
                                {"silence", Waveform::Silence}};

// A statement of one number within lo..hi.
struct FloatField {
    const char* name;
    float SoundDescription::*field;
    float lo, hi;
};
// The amplitude ends at the largest positive 16-bit sample. The member pointers let FloatStatement
// store any of the four.
constexpr FloatField kFloats[] = {{"amplitude", &SoundDescription::amplitude, 0.0f, 32767.0f},
                                  {"duration", &SoundDescription::duration, 0.0f, kMaxSeconds},
                                  {"attack", &SoundDescription::attack, 0.0f, kMaxSeconds},
                                  {"decay", &SoundDescription::decay, 0.0f, kMaxSeconds}};

bool Wave(const std::vector<std::string>& w, SoundDescription* d, std::string* why) {
    for (const NamedWave& n : kWaves)
        if (w.size() == 2 && w[1] == n.name) {
            d->wave = n.wave;
            return true;
        }
    *why = "\"wave\" takes sine, square, sawtooth, noise or silence";
    return false;
}

bool Frequency(const std::vector<std::string>& w, SoundDescription* d, std::string* why) {
    float f[2];
    const size_t n = w.size() - 1;
    // The count is tested first because f holds only two numbers. With one number f[n - 1] is
    // f[0], so "frequency 440" starts and ends at 440 and does not slide.
    if ((n != 1 && n != 2) || !StatementNumbers(w, n, f, why) || f[0] <= 0.0f || f[n - 1] <= 0.0f) {
        *why = "\"frequency\" takes one or two frequencies above 0";
        return false;
    }
    d->frequency = f[0];
    d->frequencyEnd = f[n - 1];
    return true;
}

bool FloatStatement(const std::vector<std::string>& w, const FloatField& f, SoundDescription* d,
                    std::string* why) {
    float v;
    if (!StatementNumbers(w, 1, &v, why)) return false;
    // Only the duration excludes its lower bound: MakeSound divides by it. An attack or decay of 0
    // is allowed and means none.
    const bool above = f.field == &SoundDescription::duration ? v > f.lo : v >= f.lo;
    if (!above || v > f.hi) {
        *why = "\"" + w[0] + "\" lies outside its range";
        return false;
    }
    d->*(f.field) = v;
    return true;
}

bool Statement(const std::vector<std::string>& w, SoundDescription* d, std::string* why) {
    const std::string& s = w[0];
    int64_t v;
    if (s == "wave") return Wave(w, d, why);
    if (s == "frequency") return Frequency(w, d, why);
    for (const FloatField& f : kFloats)
        if (s == f.name) return FloatStatement(w, f, d, why);
    if (s == "rate") {
        if (!StatementInteger(w, 100, 100000, &v, why)) return false;
        d->rate = static_cast<uint32_t>(v);
    } else if (s == "bits") {
        // The range alone would let 12 through, hence the second test; v is looked at only when
        // the parse has set it.
        if (!StatementInteger(w, 8, 16, &v, why) || (v != 8 && v != 16)) {
            *why = "\"bits\" takes 8 or 16";
            return false;
        }
        d->bits = static_cast<uint16_t>(v);
    } else if (s == "channels") {
        if (!StatementInteger(w, 1, 2, &v, why)) return false;
        d->channels = static_cast<uint16_t>(v);
    } else if (s == "seed") {
        // The upper bound is the largest 32-bit value, so the cast loses nothing.
        if (!StatementInteger(w, 0, 0xFFFFFFFFll, &v, why)) return false;
        d->seed = static_cast<uint32_t>(v);
    } else {
        *why = "unknown statement \"" + s + "\"";
        return false;
    }
    return true;
}

// The envelope at time t of a tone that lasts `duration`: a linear rise over the attack and a
// linear fall over the decay.
double Envelope(double attack, double decay, double duration, double t) {
    // With attack 0.1, decay 0.2 and duration 1, the level is 0.5 at t = 0.05 and again at t =
    // 0.9. Where rise and fall overlap in a short tone, the lower one holds; a time past the end
    // would turn the fall negative and is held at 0.
    double e = 1.0;
    if (attack > 0.0 && t < attack) e = t / attack;
    if (decay > 0.0 && t > duration - decay) e = std::min(e, (duration - t) / decay);
    return std::max(e, 0.0);
}

// The wave's value in -1..1 at the phase (in turns).
double WaveValue(Waveform w, double phase) {
    // The part of the current turn: a phase of 1.75 gives 0.75, so the square is at -1 and the
    // sawtooth at 0.5.
    const double frac = phase - std::floor(phase);
    switch (w) {
        case Waveform::Sine: return std::sin(2.0 * std::numbers::pi * phase);
        case Waveform::Square: return frac < 0.5 ? 1.0 : -1.0;
        case Waveform::Sawtooth: return 2.0 * frac - 1.0;
        // Ignores the phase and draws a new number on each call, 0 giving -1 and 32767 giving 1.
        // The result therefore depends on the order in which samples are asked for.
        case Waveform::Noise: return host::rand() / 32767.0 * 2.0 - 1.0;
        case Waveform::Silence: return 0.0;
    }
    return 0.0;
}

// The statements of the sequence form, with the open repeats and the time reached.
class SequenceParse {
public:
    explicit SequenceParse(SoundDescription* d) : d_(d) {}

    // Statement below treats any word it does not name as "end", so a word added here needs its
    // own branch there.
    bool Takes(const std::string& word) const { return word == "note" || word == "tempo" || word == "repeat" || word == "end"; }

    // A single sound's statement: refused once the description is a sequence, or kept in mind
    // so that a sequence after it is refused.
    bool Allows(const std::string& word, std::string* why) {
        // Note times are kept in seconds and become frames only in MakeSequence, with one rate for
        // all of them.
        if (word == "rate" && !d_->notes.empty()) {
            *why = "\"rate\" holds for the whole sequence and comes before its first note";
            return false;
        }
        // The other settings, such as "wave" or "bits", serve both forms.
        if (word != "frequency" && word != "duration") return true;
        if (d_->sequence) return RefuseSingle(word, why);
        single_ = word;
        return true;
    }

    bool Statement(const std::vector<std::string>& w, int line, std::string* why) {
        if (!single_.empty()) return RefuseSingle(single_, why);
        // Set by any of the four words, so a description with only a "tempo" is already a
        // sequence, one of length 0.
        d_->sequence = true;
        if (w[0] == "note") return Note(w, why);
        if (w[0] == "tempo") return Tempo(w, why);
        if (w[0] == "repeat") return Repeat(w, line, why);
        return End(w, why);
    }

    // False with the line of a repeat that has no end.
    bool Finish(std::string* error) {
        // The last entry is the innermost repeat still open.
        if (open_.empty()) return true;
        *error = "line " + std::to_string(open_.back().line) + ": \"repeat\" has no \"end\"";
        return false;
    }

private:
    // Where a passage begins, as an index into the notes and as a time. An index stays valid while
    // the vector grows; a pointer would not.
    struct Open {
        int line;
        int64_t count;
        size_t firstNote;
        double start;
    };

    static bool RefuseSingle(const std::string& word, std::string* why) {
        *why = "\"" + word + "\" belongs to a single sound: a sequence's notes give their own lengths and frequencies";
        return false;
    }

    bool Note(const std::vector<std::string>& w, std::string* why) {
        float length = 0;
        if (w.size() < 3 || !ParseFloat(w[1], &length) || length <= 0.0f) {
            *why = "\"note\" takes a length above 0, then one or more frequencies (0 alone for a rest)";
            return false;
        }
        // The note starts where the sequence has reached so far. Its length is in beats under a
        // tempo and in seconds without one: at tempo 120 a length of 1 lasts 1 * 60 / 120 = 0.5 s.
        SoundNote n{d_->length, d_->tempo > 0.0f ? length * 60.0 / d_->tempo : length, {}, d_->wave,
                    d_->amplitude, d_->attack, d_->decay};
        for (size_t i = 2; i < w.size(); ++i) {
            float f = 0;
            // A 0 passes only as the single frequency. "note 1 0" then leaves the list empty: a
            // rest, which still moves the time on.
            if (!ParseFloat(w[i], &f) || f < 0.0f || (f == 0.0f && w.size() != 3)) {
                *why = "\"note\" takes frequencies above 0, or 0 alone for a rest";
                return false;
            }
            if (f > 0.0f) n.frequencies.push_back(f);
        }
        d_->length += n.length;
        d_->notes.push_back(std::move(n));
        return Within(why);
    }

    bool Tempo(const std::vector<std::string>& w, std::string* why) {
        float bpm = 0;
        if (!StatementNumbers(w, 1, &bpm, why) || bpm < 0.0f || bpm > 1000.0f) {
            *why = "\"tempo\" takes the beats a minute, 0 to 1000 (0: lengths in seconds)";
            return false;
        }
        // Holds for the notes that follow; those already read keep their length in seconds.
        d_->tempo = bpm;
        return true;
    }

    bool Repeat(const std::vector<std::string>& w, int line, std::string* why) {
        int64_t n = 0;
        if (!StatementInteger(w, 1, kMaxRepeat, &n, why)) return false;
        // Pushed on a stack, so repeats can nest and each "end" closes the latest one. The count
        // includes the first sounding: "repeat 1" adds no copy.
        open_.push_back({line, n, d_->notes.size(), d_->length});
        return true;
    }

    // The passage since its repeat, laid after itself until it has sounded its count of times.
    bool End(const std::vector<std::string>& w, std::string* why) {
        if (w.size() != 1 || open_.empty()) {
            *why = w.size() != 1 ? "\"end\" takes no words" : "\"end\" closes no \"repeat\"";
            return false;
        }
        const Open o = open_.back();
        open_.pop_back();
        const double passage = d_->length - o.start;
        const size_t last = d_->notes.size();
        // Tested before a copy is made, so that a large count cannot fill the memory first.
        if ((last - o.firstNote) * static_cast<size_t>(o.count) > kMaxNotes) {
            *why = "the sequence has more than " + std::to_string(kMaxNotes) + " notes";
            return false;
        }
        // A passage of 1.5 s that starts at 2 s and sounds 3 times ends at 2 + 1.5 * 3 = 6.5 s;
        // its copies are moved by 1.5 and 3 s. The length is checked before the notes are copied.
        d_->length = o.start + passage * static_cast<double>(o.count);
        if (!Within(why)) return false;
        for (int64_t k = 1; k < o.count; ++k)
            for (size_t i = o.firstNote; i < last; ++i) {
                // Copied out first, because push_back may move the vector's storage. `last` was
                // taken before the loop, so the new copies are not copied again.
                SoundNote n = d_->notes[i];
                n.start += passage * static_cast<double>(k);
                d_->notes.push_back(std::move(n));
            }
        return true;
    }

    bool Within(std::string* why) const {
        // The length is a sum of doubles; the small allowance keeps rounding from refusing a
        // sequence of just 180 s.
        if (d_->length <= kMaxSequenceSeconds + 1e-9 && d_->notes.size() <= kMaxNotes) return true;
        *why = d_->notes.size() > kMaxNotes ? "the sequence has more than " + std::to_string(kMaxNotes) + " notes"
                                            : "the sequence lasts more than 180 s";
        return false;
    }

    SoundDescription* d_;
    std::string single_;  // a single sound's statement seen, which rules out notes
    std::vector<Open> open_;
};

// The frame at which a time of a sequence falls.
int64_t FrameAt(double seconds, uint32_t rate) {
    // Rounds the absolute time, so errors do not add up and neighbouring notes share one border.
    // At a rate of 100, notes from 0 to 0.125 s and on to 0.25 s get 13 and 12 frames.
    return std::llround(seconds * rate);
}

// The notes laid one after the other, the tones of a chord added sample by sample.
WavSound MakeSequence(const SoundDescription& d) {
    host::srand(d.seed);
    // Wider than a sample, because the tones of a chord may add up past 16 bits before the clamp
    // at the end.
    std::vector<long> mix(static_cast<size_t>(FrameAt(d.length, d.rate)), 0);
    for (const SoundNote& n : d.notes) {
        const int64_t first = FrameAt(n.start, d.rate);
        // The end is held to the buffer's size, so a rounded border cannot lead to a write past
        // it.
        const int64_t frames = std::min<int64_t>(FrameAt(n.start + n.length, d.rate), static_cast<int64_t>(mix.size())) - first;
        // Taken from the rounded frames rather than from n.length, so the decay fits the frames
        // that are really written.
        const double duration = static_cast<double>(frames) / d.rate;
        for (int64_t k = 0; k < frames; ++k) {
            const double t = static_cast<double>(k) / d.rate;
            const double level = n.amplitude * Envelope(n.attack, n.decay, duration, t);
            // Each tone starts at phase 0 with its note, and a rest has no tones and leaves zeros.
            // Every tone has the full level: two peaks of 20000 add up to 40000, which the clamp
            // below cuts to 32767.
            for (const float f : n.frequencies)
                mix[static_cast<size_t>(first + k)] += std::lround(level * WaveValue(n.wave, f * t));
        }
    }
    return MakeWav(d.channels, d.rate, d.bits, static_cast<uint32_t>(mix.size()),
                   [&](uint32_t k) { return static_cast<int>(std::clamp(mix[k], -32768L, 32767L)); });
}

}  // namespace

bool ParseSoundDescription(const std::string& text, SoundDescription* out, std::string* error) {
    *out = SoundDescription{};
    // Works on the same description as Statement, so a note sees the settings made before it.
    SequenceParse seq(out);
    const bool ok = ForEachStatement(
        text,
        [&](const std::vector<std::string>& w, int line, std::string* why) {
            // The condition covers the whole && pair: a word outside the sequence's four must
            // first be allowed and is then parsed.
            return seq.Takes(w[0]) ? seq.Statement(w, line, why) : seq.Allows(w[0], why) && Statement(w, out, why);
        },
        error);
    // The open repeats are looked at only after the statements have passed, so an earlier error is
    // not overwritten.
    return ok && seq.Finish(error);
}

WavSound MakeSound(const SoundDescription& d) {
    if (d.sequence) return MakeSequence(d);
    // The cast drops a partial frame: 0.5 s at 22050 Hz gives 11025 frames.
    const uint32_t frames = static_cast<uint32_t>(static_cast<double>(d.duration) * d.rate);
    host::srand(d.seed);
    // Half the change of pitch per second, the factor of t squared in the phase. From 440 to 880
    // Hz over 2 s it is 110, and at t = 2 the phase is 880 + 440 = 1320 turns, the mean of 660 Hz
    // for 2 s.
    const double slide = (static_cast<double>(d.frequencyEnd) - d.frequency) / (2.0 * d.duration);
    return MakeWav(d.channels, d.rate, d.bits, frames, [&](uint32_t k) {
        const double t = static_cast<double>(k) / d.rate;
        // The phase of a pitch that slides evenly: the integral of f0 + (f1 - f0) t / duration.
        const double phase = d.frequency * t + slide * t * t;
        const long v = std::lround(d.amplitude * Envelope(d.attack, d.decay, d.duration, t) * WaveValue(d.wave, phase));
        return static_cast<int>(std::clamp(v, -32768L, 32767L));
    });
}
