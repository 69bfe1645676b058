// The lanes of the SSE2 path (part of every x86-64 processor): four floats, four 32-bit integers
// or four pixels of 8-bit channels at a time. lanes_avx2.h offers the same names over eight
// lanes; the kernels (the .inl files) are written once against these names, and every operation
// works lane by lane (or on the channels of a lane's pixel), so the two paths compute the same
// value in every lane.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace host::raster::detail::sse2 {

constexpr int kLanes = 4;
// Whether a group of unblended pixels that lie side by side is stored as one block: here it is,
// its four stores one by one cost more than the test.
constexpr bool kBlockStores = true;

struct F {  // float lanes
    __m128 v;
};
struct I {  // 32-bit integer lanes: indices, masks (all ones or zero) and 0xAARRGGBB pixels
    __m128i v;
};

inline F Splat(float x) {
    return {_mm_set1_ps(x)};
}
inline I SplatI(int32_t x) {
    return {_mm_set1_epi32(x)};
}
inline I SplatU(uint32_t x) {
    return {_mm_set1_epi32(static_cast<int32_t>(x))};
}
inline I ZeroI() {
    return {_mm_setzero_si128()};
}
// 0, 1, 2, 3.
inline F LaneIndex() {
    return {_mm_setr_ps(0, 1, 2, 3)};
}
// 1 << lane.
inline I LaneBits() {
    return {_mm_setr_epi32(1, 2, 4, 8)};
}
inline I LaneIndexI() {
    return {_mm_setr_epi32(0, 1, 2, 3)};
}

inline F Load(const float* p) {
    return {_mm_loadu_ps(p)};
}
inline void Store(float* p, F a) {
    _mm_storeu_ps(p, a.v);
}
inline I Load(const uint32_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}
inline I Load(const int* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}
inline void Store(uint32_t* p, I a) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v);
}
inline void Store(int* p, I a) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v);
}

inline F operator+(F a, F b) {
    return {_mm_add_ps(a.v, b.v)};
}
inline F operator-(F a, F b) {
    return {_mm_sub_ps(a.v, b.v)};
}
inline F operator*(F a, F b) {
    return {_mm_mul_ps(a.v, b.v)};
}
inline F operator/(F a, F b) {
    return {_mm_div_ps(a.v, b.v)};
}
inline F Min(F a, F b) {
    return {_mm_min_ps(a.v, b.v)};
}
inline F Max(F a, F b) {
    return {_mm_max_ps(a.v, b.v)};
}
// b where a < b, else a (as std::max(a, b) picks).
inline F FirstUnlessLess(F a, F b) {
    const __m128 less = _mm_cmplt_ps(a.v, b.v);
    return {_mm_or_ps(_mm_and_ps(less, b.v), _mm_andnot_ps(less, a.v))};
}
inline I Less(F a, F b) {  // all ones where a < b
    return {_mm_castps_si128(_mm_cmplt_ps(a.v, b.v))};
}
inline I FloorToInt(F a) {  // for |a| < 2^31
    const I t = {_mm_cvttps_epi32(a.v)};
    return {_mm_add_epi32(t.v, _mm_castps_si128(_mm_cmplt_ps(a.v, _mm_cvtepi32_ps(t.v))))};
}
inline I Truncate(F a) {
    return {_mm_cvttps_epi32(a.v)};
}
inline I Round(F a) {  // to nearest, ties to even
    return {_mm_cvtps_epi32(a.v)};
}
inline F ToFloat(I a) {
    return {_mm_cvtepi32_ps(a.v)};
}
inline I Bits(F a) {
    return {_mm_castps_si128(a.v)};
}

inline I operator+(I a, I b) {
    return {_mm_add_epi32(a.v, b.v)};
}
inline I operator-(I a, I b) {
    return {_mm_sub_epi32(a.v, b.v)};
}
inline I operator&(I a, I b) {
    return {_mm_and_si128(a.v, b.v)};
}
inline I operator|(I a, I b) {
    return {_mm_or_si128(a.v, b.v)};
}
inline I operator^(I a, I b) {
    return {_mm_xor_si128(a.v, b.v)};
}
inline I AndNot(I a, I b) {  // ~a & b
    return {_mm_andnot_si128(a.v, b.v)};
}
template <int N>
inline I ShiftRight(I a) {  // logical
    return {_mm_srli_epi32(a.v, N)};
}
template <int N>
inline I ShiftRightArith(I a) {
    return {_mm_srai_epi32(a.v, N)};
}
template <int N>
inline I ShiftLeft(I a) {
    return {_mm_slli_epi32(a.v, N)};
}
inline I Less(I a, I b) {
    return {_mm_cmplt_epi32(a.v, b.v)};
}
inline I Greater(I a, I b) {
    return {_mm_cmpgt_epi32(a.v, b.v)};
}
inline I Equal(I a, I b) {
    return {_mm_cmpeq_epi32(a.v, b.v)};
}
inline I Select(I mask, I a, I b) {  // a where mask, else b
    return {_mm_or_si128(_mm_and_si128(mask.v, a.v), _mm_andnot_si128(mask.v, b.v))};
}
// Lane 0's value.
inline int Extract0(I a) {
    return _mm_cvtsi128_si32(a.v);
}
// Every lane shifted left by n, or by its own count.
inline I ShiftLeftBy(I a, int n) {
    return {_mm_sll_epi32(a.v, _mm_cvtsi32_si128(n))};
}
inline I ShiftLeftEach(I a, I n) {
    alignas(16) int32_t v[kLanes], s[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), a.v);
    _mm_store_si128(reinterpret_cast<__m128i*>(s), n.v);
    return {_mm_setr_epi32(v[0] << s[0], v[1] << s[1], v[2] << s[2], v[3] << s[3])};
}
// Bit k set when lane k's mask is set.
inline int MaskBits(I mask) {
    return _mm_movemask_ps(_mm_castsi128_ps(mask.v));
}
// Bit k set when byte k of the kLanes bytes from p is zero.
inline int ZeroByteBits(const uint8_t* p) {
    int32_t bytes;
    std::memcpy(&bytes, p, sizeof bytes);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_cvtsi32_si128(bytes), _mm_setzero_si128())) & 0xF;
}

// Depth values of 16 bits: `lanes` of them from p (the others 0), widened to 32; and back.
inline I LoadDepth16(const uint16_t* p, int lanes) {
    if (lanes == kLanes)
        return {
            _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128())};
    alignas(16) int32_t tail[kLanes] = {};
    for (int k = 0; k < lanes; ++k)
        tail[k] = p[k];
    return {_mm_load_si128(reinterpret_cast<const __m128i*>(tail))};
}
// The values at *at[0] .. *at[kLanes - 1], each read through its own pointer (16-bit ones widened).
inline I LoadEach(const uint16_t* const* at) {
    return {_mm_setr_epi32(*at[0], *at[1], *at[2], *at[3])};
}
inline I LoadEach(const uint32_t* const* at) {
    return {_mm_setr_epi32(static_cast<int32_t>(*at[0]), static_cast<int32_t>(*at[1]), static_cast<int32_t>(*at[2]),
                           static_cast<int32_t>(*at[3]))};
}
// Lanes of 0 .. 65535 stored as 16-bit values.
inline void Store16(uint16_t* p, I a) {
    // Signed packing keeps values below 32768: move the range there and back.
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i packed = _mm_packs_epi32(_mm_sub_epi32(a.v, bias), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_xor_si128(packed, _mm_set1_epi16(-32768)));
}

// Lanes of 0 .. 65535 stored as 16-bit values at *at[0] .. *at[kLanes - 1], in lane order; and
// lanes stored whole in the same way.
inline void StoreEach(uint16_t* const* at, I a) {
    alignas(16) uint16_t v[kLanes];
    Store16(v, a);
    for (int k = 0; k < kLanes; ++k)
        *at[k] = v[k];
}
inline void StoreEach(uint32_t* const* at, I a) {
    alignas(16) uint32_t v[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(v), a.v);
    for (int k = 0; k < kLanes; ++k)
        *at[k] = v[k];
}
// The addresses base + y[k] pitch + x[k] pixels of kLanes pixels, stored in `at`; a lane whose
// bit in `live` is clear gets `spare` instead.
template <typename Pixel>
inline void PixelAddresses(uint8_t* base, int32_t pitch, const int* x, const int* y, int live, Pixel* spare,
                           Pixel** at) {
    for (int k = 0; k < kLanes; ++k)
        at[k] = (live >> k) & 1 ? reinterpret_cast<Pixel*>(base + static_cast<ptrdiff_t>(y[k]) * pitch) + x[k] : spare;
}

// The texels at base[index] of every lane.
inline I Gather(const uint32_t* base, I index) {
    alignas(16) int32_t at[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index.v);
    return {_mm_setr_epi32(static_cast<int32_t>(base[at[0]]), static_cast<int32_t>(base[at[1]]),
                           static_cast<int32_t>(base[at[2]]), static_cast<int32_t>(base[at[3]]))};
}
// The texels at base[index] and base[index + 1] of every lane.
inline void GatherPairs(const uint32_t* base, I index, I& first, I& second) {
    alignas(16) int32_t at[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index.v);
    // Each pair as one 64-bit load; then the first texels and the second ones apart.
    const __m128i p01 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[0])),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[1])));
    const __m128i p23 = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[2])),
                                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[3])));
    first = {_mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(p01), _mm_castsi128_ps(p23), 0x88))};
    second = {_mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(p01), _mm_castsi128_ps(p23), 0xDD))};
}
// The lanes' texel indices as a pass left them in memory (IndicesAt), and the texels at
// base[k] and base[k + 1] of every lane's index k (PairsAt).
using LaneIndices = I;
inline I IndicesAt(const int32_t* at) {
    return Load(at);
}
inline void PairsAt(const uint32_t* base, I index, I& first, I& second) {
    GatherPairs(base, index, first, second);
}
// The value of table[index] of every lane (index 0 .. 15; the table has 16 entries).
inline I Lookup(const int32_t* table, I index) {
    alignas(16) int32_t at[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index.v);
    return {_mm_setr_epi32(table[at[0]], table[at[1]], table[at[2]], table[at[3]])};
}
inline F Lookup(const float* table, I index) {
    alignas(16) int32_t at[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), index.v);
    return {_mm_setr_ps(table[at[0]], table[at[1]], table[at[2]], table[at[3]])};
}

// Doubles, two at a time (set-up's arithmetic).
constexpr int kDoubleLanes = 2;
struct D {
    __m128d v;
};
inline D SplatD(double x) {
    return {_mm_set1_pd(x)};
}
// kDoubleLanes floats from p, widened; and rounded back to floats at p.
inline D LoadFloats(const float* p) {
    return {_mm_cvtps_pd(_mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p))))};
}
inline void StoreFloats(float* p, D a) {
    _mm_storel_pi(reinterpret_cast<__m64*>(p), _mm_cvtpd_ps(a.v));
}
inline D operator+(D a, D b) {
    return {_mm_add_pd(a.v, b.v)};
}
inline D operator-(D a, D b) {
    return {_mm_sub_pd(a.v, b.v)};
}
inline D operator*(D a, D b) {
    return {_mm_mul_pd(a.v, b.v)};
}

// ---------------------------------------------------------------------------------------------
// Pixels: four 8-bit channels per lane.

// floor(x / 255) for 16-bit lanes x <= 65280 + 127.
inline __m128i Div255(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}

// (a x b + 127) / 255 per channel.
inline I Mul255(I a, I b) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(127);
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(a.v, zero), _mm_unpacklo_epi8(b.v, zero));
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(a.v, zero), _mm_unpackhi_epi8(b.v, zero));
    lo = Div255(_mm_add_epi16(lo, half));
    hi = Div255(_mm_add_epi16(hi, half));
    return {_mm_packus_epi16(lo, hi)};
}

// (a x f + b x (255 - f) + 127) / 255 per channel, f given per channel.
inline I Mix255(I a, I b, I f) {
    const __m128i zero = _mm_setzero_si128(), half = _mm_set1_epi16(127), full = _mm_set1_epi16(255);
    const __m128i flo = _mm_unpacklo_epi8(f.v, zero), fhi = _mm_unpackhi_epi8(f.v, zero);
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a.v, zero), flo),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(b.v, zero), _mm_sub_epi16(full, flo)));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a.v, zero), fhi),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(b.v, zero), _mm_sub_epi16(full, fhi)));
    lo = Div255(_mm_add_epi16(lo, half));
    hi = Div255(_mm_add_epi16(hi, half));
    return {_mm_packus_epi16(lo, hi)};
}

inline I AddSaturate(I a, I b) {
    return {_mm_adds_epu8(a.v, b.v)};
}
inline I SubSaturate(I a, I b) {
    return {_mm_subs_epu8(a.v, b.v)};
}
inline I MinChannels(I a, I b) {
    return {_mm_min_epu8(a.v, b.v)};
}

// Each pixel's alpha byte copied into its four channels.
inline I SplatAlpha(I v) {
    __m128i a = _mm_srli_epi32(v.v, 24);
    a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
    return {_mm_or_si128(a, _mm_slli_epi32(a, 16))};
}

// Mix255 of the colour channels by f, each pixel's alpha of fa; the alpha of a kept.
inline I MixColorsByAlpha(I a, I b, I fa) {
    const I alpha = SplatU(0xFF000000u);
    return AndNot(alpha, Mix255(a, b, SplatAlpha(fa))) | (alpha & a);
}

// v with the alpha of a.
inline I WithAlphaOf(I v, I a) {
    return (v & SplatU(0x00FFFFFFu)) | (a & SplatU(0xFF000000u));
}

// Four 0..255 channel values per lane (rounded to nearest) packed as 0xAARRGGBB.
inline I PackPixels(F b, F g, F r, F a) {
    const __m128i br = _mm_packs_epi32(_mm_cvtps_epi32(b.v), _mm_cvtps_epi32(r.v));
    const __m128i ga = _mm_packs_epi32(_mm_cvtps_epi32(g.v), _mm_cvtps_epi32(a.v));
    const __m128i bytes = _mm_packus_epi16(br, ga);                        // b0..b3 r0..r3 g0..g3 a0..a3
    const __m128i x = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 8));  // b0 g0 b1 g1 .. r0 a0 r1 a1 ..
    return {_mm_unpacklo_epi16(x, _mm_srli_si128(x, 8))};
}

// A channel value 0..255 (rounded to nearest) as the alpha of a pixel whose other channels are
// 0.
inline I PackAlpha(F a) {
    const F zero = {_mm_setzero_ps()};
    return PackPixels(zero, zero, zero, a);
}

// a (256 - f) + b f >> 8 on 16-bit lanes.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i f) {
    const __m128i g = _mm_sub_epi16(_mm_set1_epi16(256), f);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, g), _mm_mullo_epi16(b, f)), 8);
}

// The bilinear mix of each lane's four texels (t00 t10 on the upper row, t01 t11 on the lower)
// by the weights fx, fy (0..255) of the right column and the lower row: rows first, then columns.
inline I Bilinear(I t00, I t10, I t01, I t11, I fx, I fy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wx = _mm_packs_epi32(fx.v, zero), wy = _mm_packs_epi32(fy.v, zero);
    const __m128i wx2 = _mm_unpacklo_epi16(wx, wx), wy2 = _mm_unpacklo_epi16(wy, wy);
    const __m128i wxLo = _mm_unpacklo_epi32(wx2, wx2), wxHi = _mm_unpackhi_epi32(wx2, wx2);
    const __m128i wyLo = _mm_unpacklo_epi32(wy2, wy2), wyHi = _mm_unpackhi_epi32(wy2, wy2);
    const __m128i topLo = Lerp16(_mm_unpacklo_epi8(t00.v, zero), _mm_unpacklo_epi8(t10.v, zero), wxLo);
    const __m128i topHi = Lerp16(_mm_unpackhi_epi8(t00.v, zero), _mm_unpackhi_epi8(t10.v, zero), wxHi);
    const __m128i botLo = Lerp16(_mm_unpacklo_epi8(t01.v, zero), _mm_unpacklo_epi8(t11.v, zero), wxLo);
    const __m128i botHi = Lerp16(_mm_unpackhi_epi8(t01.v, zero), _mm_unpackhi_epi8(t11.v, zero), wxHi);
    return {_mm_packus_epi16(Lerp16(topLo, botLo, wyLo), Lerp16(topHi, botHi, wyHi))};
}

}  // namespace host::raster::detail::sse2
