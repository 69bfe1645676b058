// Four pixels of 8-bit channels at a time with SSE2 (part of every x86-64 processor, so the
// build needs no run-time dispatch).
#pragma once

#include <emmintrin.h>

#include <cstdint>

namespace host::raster::detail {

// floor(x / 255) for 16-bit lanes x <= 65280 + 127.
inline __m128i Div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// (a x b + 127) / 255 per channel of four pixels.
inline __m128i Mul255x4(__m128i a, __m128i b) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(127);
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    lo = Div255(_mm_add_epi16(lo, half));
    hi = Div255(_mm_add_epi16(hi, half));
    return _mm_packus_epi16(lo, hi);
}

// (a x f + b x (255 - f) + 127) / 255 per channel, f given per channel.
inline __m128i Mix255x4(__m128i a, __m128i b, __m128i f) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(127), full = _mm_set1_epi16(255);
    const __m128i flo = _mm_unpacklo_epi8(f, zero), fhi = _mm_unpackhi_epi8(f, zero);
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), flo),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), _mm_sub_epi16(full, flo)));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), fhi),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), _mm_sub_epi16(full, fhi)));
    lo = Div255(_mm_add_epi16(lo, half));
    hi = Div255(_mm_add_epi16(hi, half));
    return _mm_packus_epi16(lo, hi);
}

// Each pixel's alpha byte copied into its four channels.
inline __m128i SplatAlpha(__m128i v) {
    __m128i a = _mm_srli_epi32(v, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
    return _mm_or_si128(a, _mm_slli_epi32(a, 16));
}

inline __m128i Load4(const uint32_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store4(uint32_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

}  // namespace host::raster::detail
