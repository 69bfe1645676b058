/*
 * Turns a named motion into one key per key number, and fills gaps in existing tracks. MotionKeys
 * looks the name up in a table of curves, samples the curve over the period, and adds the scaled
 * offset to one channel of a copy of the rest key. DenseTrack and WithKeysAt share a second path:
 * the track is sorted first, then each key that is wanted is read or blended from that sorted
 * copy. The input tracks are never changed.
 */
#include "tools/mrxdata/model_motion.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The channel of the key that a motion moves.
enum class Channel { RotX, RotZ, PosY, PosZ };

struct Curve {
    const char* name;
    Channel channel;
    // Decides how phase is used (wrapped round, or a wait at the start) and whether the last key
    // is rebuilt from the first.
    bool loops;
    double (*at)(double s);  // the offset, in amplitudes, a fraction s of the way through
};

// A path through control points (s, value) with straight stretches between them.
double Through(double s, std::initializer_list<std::pair<double, double>> points) {
    const std::pair<double, double>* prev = points.begin();
    for (const auto* p = points.begin(); p != points.end(); ++p) {
        if (s <= p->first) {
            // At the first point there is no stretch behind, and the division below would be by
            // zero.
            if (p == prev) return p->second;
            const double t = (s - prev->first) / (p->first - prev->first);
            return prev->second + t * (p->second - prev->second);
        }
        prev = p;
    }
    return prev->second;
}

const Curve kCurves[] = {
    {"walk", Channel::RotX, true, [](double s) { return std::sin(2 * kPi * s); }},
    {"bob", Channel::PosY, true, [](double s) { return 0.5 - 0.5 * std::cos(2 * kPi * s); }},
    {"flap", Channel::RotZ, true, [](double s) { return std::sin(2 * kPi * s); }},
    {"swing", Channel::RotX, true, [](double s) { return Through(s, {{0, 0}, {0.35, -1}, {0.6, 1}, {1, 0}}); }},
    {"raise", Channel::RotX, true, [](double s) { return Through(s, {{0, 0}, {0.35, -1}, {0.7, -1}, {1, 0}}); }},
    {"recoil", Channel::PosZ, true, [](double s) { return Through(s, {{0, 0}, {0.15, -1}, {1, 0}}); }},
    {"spin", Channel::RotX, true, [](double s) { return s; }},
    {"topple", Channel::RotZ, false, [](double s) { return s * s; }},
    {"sink", Channel::PosY, false, [](double s) { return -s; }},
};

// The pointer leads into k itself, so it is good only as long as that key stays in place.
float* ChannelOf(OxKey& k, Channel c) {
    switch (c) {
    case Channel::RotX: return &k.rot[0];
    case Channel::RotZ: return &k.rot[2];
    case Channel::PosY: return &k.pos[1];
    case Channel::PosZ: return &k.pos[2];
    }
    return &k.pos[0];
}

}  // namespace

bool MotionKeys(const std::string& motion, float amplitude, int period, float phase, const OxKey& rest,
                std::vector<OxKey>* keys, std::string* why) {
    const Curve* curve = nullptr;
    for (const Curve& c : kCurves)
        if (motion == c.name) curve = &c;
    if (!curve) {
        *why = "unknown motion \"" + motion + "\" (walk, bob, recoil, swing, raise, topple, sink, flap or spin)";
        return false;
    }
    // Only a whole number of turns leaves the last key in the same pose as the first. On refusal,
    // keys is left as it was.
    if (motion == "spin" && std::fmod(std::fabs(static_cast<double>(amplitude)), 360.0) != 0.0) {
        *why = "a spin turns a whole number of times: its amplitude is a multiple of 360";
        return false;
    }
    keys->clear();
    // Both ends are included, so period 4 gives five keys; a walk of amplitude 30 then has offsets
    // 0, 30, 0, -30, 0. The period must be above 0, as it divides n.
    for (int n = 0; n <= period; ++n) {
        const double s = static_cast<double>(n) / period;
        double at;
        if (curve->loops)
            at = curve->at(std::fmod(s + phase, 1.0));
        else
            at = s <= phase ? curve->at(0) : curve->at((s - phase) / (1.0 - phase));
        OxKey k = rest;
        k.number = static_cast<uint32_t>(n);
        *ChannelOf(k, curve->channel) += static_cast<float>(amplitude * at);
        keys->push_back(k);
    }
    if (curve->loops) {
        // The last key is the first, so the loop closes without a jump (a spin's a whole turn on).
        OxKey last = keys->front();
        last.number = static_cast<uint32_t>(period);
        // The wrap takes s = 1 back to the curve's start, so a spin of 360 from rest would end at
        // 0 instead of 360.
        if (motion == "spin") *ChannelOf(last, curve->channel) += amplitude;
        keys->back() = last;
    }
    return true;
}

namespace {

// Never returns an empty track: KeyAt indexes it without a check, so an empty one gets a default
// key. The stable sort keeps keys of equal number in their given order, and KeyAt takes the first.
std::vector<OxKey> Sorted(const std::vector<OxKey>& track) {
    std::vector<OxKey> sorted = track;
    std::stable_sort(sorted.begin(), sorted.end(), [](const OxKey& a, const OxKey& b) { return a.number < b.number; });
    if (sorted.empty()) sorted.push_back(OxKey{});
    return sorted;
}

// The key at number n of a sorted track: its own, a blend of its neighbours, or its nearest end.
OxKey KeyAt(const std::vector<OxKey>& sorted, uint32_t n) {
    size_t after = 0;
    while (after < sorted.size() && sorted[after].number < n)
        ++after;
    OxKey k;
    if (after < sorted.size() && sorted[after].number == n) {
        k = sorted[after];
    } else if (after == 0 || after == sorted.size()) {
        k = sorted[after == 0 ? 0 : sorted.size() - 1];
    } else {
        const OxKey& a = sorted[after - 1];
        const OxKey& b = sorted[after];
        // Here a.number < n < b.number, so the divisor is above 0. Between keys 2 and 6, number 3
        // gives t = 0.25. Angles blend as plain numbers: halfway from 350 to 10 is 180.
        const float t = static_cast<float>(n - a.number) / static_cast<float>(b.number - a.number);
        for (int i = 0; i < 3; ++i) {
            k.pos[i] = a.pos[i] + t * (b.pos[i] - a.pos[i]);
            k.rot[i] = a.rot[i] + t * (b.rot[i] - a.rot[i]);
            k.scale[i] = a.scale[i] + t * (b.scale[i] - a.scale[i]);
        }
    }
    k.number = n;
    return k;
}

}  // namespace

// Keys numbered above last are dropped, though they still shape the blends before them.
std::vector<OxKey> DenseTrack(const std::vector<OxKey>& track, uint32_t last) {
    const std::vector<OxKey> sorted = Sorted(track);
    std::vector<OxKey> dense;
    for (uint32_t n = 0; n <= last; ++n)
        dense.push_back(KeyAt(sorted, n));
    return dense;
}

std::vector<OxKey> WithKeysAt(const std::vector<OxKey>& track, const std::vector<uint32_t>& numbers) {
    const std::vector<OxKey> sorted = Sorted(track);
    std::vector<OxKey> out = sorted;
    // Checking out rather than sorted keeps a number listed twice from being added twice.
    for (uint32_t n : numbers)
        if (std::none_of(out.begin(), out.end(), [n](const OxKey& k) { return k.number == n; }))
            out.push_back(KeyAt(sorted, n));
    return Sorted(out);
}
