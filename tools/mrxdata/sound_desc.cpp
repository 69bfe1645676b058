#include "tools/mrxdata/sound_desc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "host/crt.h"
#include "tools/mrxdata/text_words.h"

namespace {

constexpr float kMaxSeconds = 60.0f;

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
        if (!StatementInteger(w, 8, 16, &v, why) || (v != 8 && v != 16)) {
            *why = "\"bits\" takes 8 or 16";
            return false;
        }
        d->bits = static_cast<uint16_t>(v);
    } else if (s == "channels") {
        if (!StatementInteger(w, 1, 2, &v, why)) return false;
        d->channels = static_cast<uint16_t>(v);
    } else if (s == "seed") {
        if (!StatementInteger(w, 0, 0xFFFFFFFFll, &v, why)) return false;
        d->seed = static_cast<uint32_t>(v);
    } else {
        *why = "unknown statement \"" + s + "\"";
        return false;
    }
    return true;
}

// The envelope at time t: a linear rise over the attack and a linear fall over the decay.
double Envelope(const SoundDescription& d, double t) {
    double e = 1.0;
    if (d.attack > 0.0f && t < d.attack) e = t / d.attack;
    if (d.decay > 0.0f && t > d.duration - d.decay) e = std::min(e, (d.duration - t) / d.decay);
    return std::max(e, 0.0);
}

// The wave's value in -1..1 at the phase (in turns).
double WaveValue(Waveform w, double phase) {
    const double frac = phase - std::floor(phase);
    switch (w) {
        case Waveform::Sine: return std::sin(2.0 * std::numbers::pi * phase);
        case Waveform::Square: return frac < 0.5 ? 1.0 : -1.0;
        case Waveform::Sawtooth: return 2.0 * frac - 1.0;
        case Waveform::Noise: return host::rand() / 32767.0 * 2.0 - 1.0;
        case Waveform::Silence: return 0.0;
    }
    return 0.0;
}

}  // namespace

bool ParseSoundDescription(const std::string& text, SoundDescription* out, std::string* error) {
    *out = SoundDescription{};
    return ForEachStatement(
        text, [&](const std::vector<std::string>& w, int, std::string* why) { return Statement(w, out, why); },
        error);
}

WavSound MakeSound(const SoundDescription& d) {
    const uint32_t frames = static_cast<uint32_t>(static_cast<double>(d.duration) * d.rate);
    host::srand(d.seed);
    const double slide = (static_cast<double>(d.frequencyEnd) - d.frequency) / (2.0 * d.duration);
    return MakeWav(d.channels, d.rate, d.bits, frames, [&](uint32_t k) {
        const double t = static_cast<double>(k) / d.rate;
        // The phase of a pitch that slides evenly: the integral of f0 + (f1 - f0) t / duration.
        const double phase = d.frequency * t + slide * t * t;
        const long v = std::lround(d.amplitude * Envelope(d, t) * WaveValue(d.wave, phase));
        return static_cast<int>(std::clamp(v, -32768L, 32767L));
    });
}
