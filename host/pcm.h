// PCM sample frames as the mixers read them: 8-bit unsigned or 16-bit signed little-endian
// samples, mono or stereo, widened to 16-bit left and right values.
#pragma once

#include <cstdint>

namespace host {

// One frame at `p`; a mono frame gives the same value twice.
inline void PcmFrame(const uint8_t* p, int bits, int channels, int& left, int& right) {
    if (bits == 8) {
        left = (p[0] - 128) * 256;
        right = channels == 2 ? (p[1] - 128) * 256 : left;
    } else {
        left = static_cast<int16_t>(p[0] | (p[1] << 8));
        right = channels == 2 ? static_cast<int16_t>(p[2] | (p[3] << 8)) : left;
    }
}

}  // namespace host
