// The lanes of the AVX2 path: the names of lanes_sse2.h over eight lanes. Where an SSE2
// operation works within its 128 bits (the byte packing and unpacking of pixels), the AVX2 one
// does the same in each 128-bit half, so each half computes what the SSE2 path computes for its
// four lanes. Included only by the AVX2 kernels, after their target switch.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace host::raster::detail::avx2 {

constexpr int kLanes = 8;
// Whether a group of unblended pixels that lie side by side is stored as one block. Not here:
// where spans are short, the test for a block (a branch hard to foresee) costs more than the
// stores it saves, each lane's store taking its address from a register row.
constexpr bool kBlockStores = false;
struct F {  // float lanes
    __m256 v;
};
struct I {  // 32-bit integer lanes: indices, masks (all ones or zero) and 0xAARRGGBB pixels
    __m256i v;
};

inline F Splat(float x) {
    return {_mm256_set1_ps(x)};
}
inline I SplatI(int32_t x) {
    return {_mm256_set1_epi32(x)};
}
inline I SplatU(uint32_t x) {
    return {_mm256_set1_epi32(static_cast<int32_t>(x))};
}
inline I ZeroI() {
    return {_mm256_setzero_si256()};
}
// 0, 1, .., 7.
inline F LaneIndex() {
    return {_mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7)};
}
// 1 << lane.
inline I LaneBits() {
    return {_mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128)};
}
inline I LaneIndexI() {
    return {_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)};
}

inline F Load(const float* p) {
    return {_mm256_loadu_ps(p)};
}
inline void Store(float* p, F a) {
    _mm256_storeu_ps(p, a.v);
}
inline I Load(const uint32_t* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
}
inline I Load(const int* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
}
inline void Store(uint32_t* p, I a) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a.v);
}
inline void Store(int* p, I a) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a.v);
}

inline F operator+(F a, F b) {
    return {_mm256_add_ps(a.v, b.v)};
}
inline F operator-(F a, F b) {
    return {_mm256_sub_ps(a.v, b.v)};
}
inline F operator*(F a, F b) {
    return {_mm256_mul_ps(a.v, b.v)};
}
inline F operator/(F a, F b) {
    return {_mm256_div_ps(a.v, b.v)};
}
inline F Min(F a, F b) {
    return {_mm256_min_ps(a.v, b.v)};
}
inline F Max(F a, F b) {
    return {_mm256_max_ps(a.v, b.v)};
}
// b where a < b, else a (as std::max(a, b) picks).
inline F FirstUnlessLess(F a, F b) {
    return {_mm256_blendv_ps(a.v, b.v, _mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ))};
}
inline I Less(F a, F b) {  // all ones where a < b
    return {_mm256_castps_si256(_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ))};
}
inline I Truncate(F a) {
    return {_mm256_cvttps_epi32(a.v)};
}
inline I FloorToInt(F a) {  // for |a| < 2^31
    return {_mm256_cvttps_epi32(_mm256_floor_ps(a.v))};
}
inline I Round(F a) {  // to nearest, ties to even
    return {_mm256_cvtps_epi32(a.v)};
}
inline F ToFloat(I a) {
    return {_mm256_cvtepi32_ps(a.v)};
}
inline I Bits(F a) {
    return {_mm256_castps_si256(a.v)};
}

inline I operator+(I a, I b) {
    return {_mm256_add_epi32(a.v, b.v)};
}
inline I operator-(I a, I b) {
    return {_mm256_sub_epi32(a.v, b.v)};
}
inline I operator&(I a, I b) {
    return {_mm256_and_si256(a.v, b.v)};
}
inline I operator|(I a, I b) {
    return {_mm256_or_si256(a.v, b.v)};
}
inline I operator^(I a, I b) {
    return {_mm256_xor_si256(a.v, b.v)};
}
inline I AndNot(I a, I b) {  // ~a & b
    return {_mm256_andnot_si256(a.v, b.v)};
}
template <int N>
inline I ShiftRight(I a) {  // logical
    return {_mm256_srli_epi32(a.v, N)};
}
template <int N>
inline I ShiftRightArith(I a) {
    return {_mm256_srai_epi32(a.v, N)};
}
template <int N>
inline I ShiftLeft(I a) {
    return {_mm256_slli_epi32(a.v, N)};
}
inline I Less(I a, I b) {
    return {_mm256_cmpgt_epi32(b.v, a.v)};
}
inline I Greater(I a, I b) {
    return {_mm256_cmpgt_epi32(a.v, b.v)};
}
inline I Equal(I a, I b) {
    return {_mm256_cmpeq_epi32(a.v, b.v)};
}
inline I Select(I mask, I a, I b) {  // a where mask, else b
    return {_mm256_or_si256(_mm256_and_si256(mask.v, a.v), _mm256_andnot_si256(mask.v, b.v))};
}
// Lane 0's value.
inline int Extract0(I a) {
    return _mm_cvtsi128_si32(_mm256_castsi256_si128(a.v));
}
// Every lane shifted left by n, or by its own count.
inline I ShiftLeftBy(I a, int n) {
    return {_mm256_sll_epi32(a.v, _mm_cvtsi32_si128(n))};
}
inline I ShiftLeftEach(I a, I n) {
    return {_mm256_sllv_epi32(a.v, n.v)};
}
// Bit k set when lane k's mask is set.
inline int MaskBits(I mask) {
    return _mm256_movemask_ps(_mm256_castsi256_ps(mask.v));
}
// Bit k set when byte k of the kLanes bytes from p is zero.
inline int ZeroByteBits(const uint8_t* p) {
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) & 0xFF;
}

// Depth values of 16 bits: `lanes` of them from p (the others 0), widened to 32; and back.
inline I LoadDepth16(const uint16_t* p, int lanes) {
    if (lanes == kLanes) return {_mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))};
    alignas(32) int32_t tail[kLanes] = {};
    for (int k = 0; k < lanes; ++k)
        tail[k] = p[k];
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(tail))};
}
// The values at *at[0] .. *at[kLanes - 1], each read through its own pointer (16-bit ones widened).
inline I LoadEach(const uint16_t* const* at) {
    __m128i v = _mm_cvtsi32_si128(*at[0]);
    v = _mm_insert_epi16(v, *at[1], 1);
    v = _mm_insert_epi16(v, *at[2], 2);
    v = _mm_insert_epi16(v, *at[3], 3);
    v = _mm_insert_epi16(v, *at[4], 4);
    v = _mm_insert_epi16(v, *at[5], 5);
    v = _mm_insert_epi16(v, *at[6], 6);
    v = _mm_insert_epi16(v, *at[7], 7);
    return {_mm256_cvtepu16_epi32(v)};
}
inline I LoadEach(const uint32_t* const* at) {
    return {_mm256_setr_epi32(static_cast<int32_t>(*at[0]), static_cast<int32_t>(*at[1]),
                              static_cast<int32_t>(*at[2]), static_cast<int32_t>(*at[3]),
                              static_cast<int32_t>(*at[4]), static_cast<int32_t>(*at[5]),
                              static_cast<int32_t>(*at[6]), static_cast<int32_t>(*at[7]))};
}
// Lanes of 0 .. 65535 stored as 16-bit values at *at[0] .. *at[kLanes - 1], in lane order; and
// lanes stored whole in the same way.
inline void StoreEach(uint16_t* const* at, I a) {
    const __m128i v = _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_packus_epi32(a.v, a.v), 0x08));
    *at[0] = static_cast<uint16_t>(_mm_extract_epi16(v, 0));
    *at[1] = static_cast<uint16_t>(_mm_extract_epi16(v, 1));
    *at[2] = static_cast<uint16_t>(_mm_extract_epi16(v, 2));
    *at[3] = static_cast<uint16_t>(_mm_extract_epi16(v, 3));
    *at[4] = static_cast<uint16_t>(_mm_extract_epi16(v, 4));
    *at[5] = static_cast<uint16_t>(_mm_extract_epi16(v, 5));
    *at[6] = static_cast<uint16_t>(_mm_extract_epi16(v, 6));
    *at[7] = static_cast<uint16_t>(_mm_extract_epi16(v, 7));
}
inline void StoreEach(uint32_t* const* at, I a) {
    const __m128i lo = _mm256_castsi256_si128(a.v), hi = _mm256_extracti128_si256(a.v, 1);
    *at[0] = static_cast<uint32_t>(_mm_cvtsi128_si32(lo));
    *at[1] = static_cast<uint32_t>(_mm_extract_epi32(lo, 1));
    *at[2] = static_cast<uint32_t>(_mm_extract_epi32(lo, 2));
    *at[3] = static_cast<uint32_t>(_mm_extract_epi32(lo, 3));
    *at[4] = static_cast<uint32_t>(_mm_cvtsi128_si32(hi));
    *at[5] = static_cast<uint32_t>(_mm_extract_epi32(hi, 1));
    *at[6] = static_cast<uint32_t>(_mm_extract_epi32(hi, 2));
    *at[7] = static_cast<uint32_t>(_mm_extract_epi32(hi, 3));
}
// start + y[k] rows + x[k] << Shift for four lanes, in 64 bits.
template <int Shift>
inline __m256i RowAddresses(__m256i start, __m256i rows, const int* x, const int* y) {
    const __m256i yy = _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(y)));
    const __m256i xx = _mm256_cvtepi32_epi64(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x)));
    return _mm256_add_epi64(_mm256_add_epi64(start, _mm256_mul_epi32(yy, rows)), _mm256_slli_epi64(xx, Shift));
}
// The addresses base + y[k] pitch + x[k] pixels of kLanes pixels, in `at` (32-byte aligned), made
// four lanes at a time; a lane whose bit in `live` is clear gets `spare` instead.
template <typename Pixel>
[[gnu::always_inline]] inline void PixelAddresses(uint8_t* base, int32_t pitch, const int* x, const int* y, int live,
                                                  Pixel* spare, Pixel** at) {
    constexpr int kShift = sizeof(Pixel) == 2 ? 1 : 2;
    static_assert(sizeof(Pixel) == (1 << kShift));
    const __m256i start = _mm256_set1_epi64x(reinterpret_cast<int64_t>(base)), rows = _mm256_set1_epi64x(pitch);
    __m256i lo = RowAddresses<kShift>(start, rows, x, y), hi = RowAddresses<kShift>(start, rows, x + 4, y + 4);
    if (live != (1 << kLanes) - 1) {
        const __m256i other = _mm256_set1_epi64x(reinterpret_cast<int64_t>(spare)), bits = _mm256_set1_epi64x(live);
        const __m256i lowBits = _mm256_setr_epi64x(1, 2, 4, 8), highBits = _mm256_setr_epi64x(16, 32, 64, 128);
        lo = _mm256_blendv_epi8(other, lo, _mm256_cmpeq_epi64(_mm256_and_si256(bits, lowBits), lowBits));
        hi = _mm256_blendv_epi8(other, hi, _mm256_cmpeq_epi64(_mm256_and_si256(bits, highBits), highBits));
    }
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 4), hi);
}
// Lanes of 0 .. 65535 stored as 16-bit values.
inline void Store16(uint16_t* p, I a) {
    // Packing works in each half: lanes 0-3 land in the low 64 bits of the lower half, 4-7 in
    // those of the upper.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a.v, a.v), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
}

// The lanes' indices in memory, to be read one by one: the compiler would otherwise take them
// out of the register lane by lane, twice the instructions.
[[gnu::always_inline]] inline void IndicesOf(I index, int32_t* at) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index.v);
    asm("" : "+m"(*reinterpret_cast<int32_t(*)[kLanes]>(at)));
}
// The texels at base[index] of every lane. Loads one by one: the gather instruction is slower
// than eight loads on processors this runs on.
[[gnu::always_inline]] inline I Gather(const uint32_t* base, I index) {
    alignas(32) int32_t at[kLanes];
    IndicesOf(index, at);
    return {_mm256_setr_epi32(static_cast<int32_t>(base[at[0]]), static_cast<int32_t>(base[at[1]]),
                              static_cast<int32_t>(base[at[2]]), static_cast<int32_t>(base[at[3]]),
                              static_cast<int32_t>(base[at[4]]), static_cast<int32_t>(base[at[5]]),
                              static_cast<int32_t>(base[at[6]]), static_cast<int32_t>(base[at[7]]))};
}
// The texels at base[index] and base[index + 1] of every lane: each pair as one 64-bit load,
// then the first texels and the second ones apart.
[[gnu::always_inline]] inline void GatherPairs(const uint32_t* base, I index, I& first, I& second) {
    alignas(32) int32_t at[kLanes];
    IndicesOf(index, at);
    auto pair = [&](int k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + at[k])); };
    const __m128i a = _mm_unpacklo_epi64(pair(0), pair(1)), b = _mm_unpacklo_epi64(pair(2), pair(3));
    const __m128i c = _mm_unpacklo_epi64(pair(4), pair(5)), d = _mm_unpacklo_epi64(pair(6), pair(7));
    // Lanes 0 1 | 4 5 and 2 3 | 6 7, each pair's texels side by side.
    const __m256 x = _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(a), c, 1));
    const __m256 y = _mm256_castsi256_ps(_mm256_inserti128_si256(_mm256_castsi128_si256(b), d, 1));
    first = {_mm256_castps_si256(_mm256_shuffle_ps(x, y, 0x88))};
    second = {_mm256_castps_si256(_mm256_shuffle_ps(x, y, 0xDD))};
}
// The lanes' texel indices as a pass left them in memory (IndicesAt), and the texels at
// base[k] and base[k + 1] of every lane's index k (PairsAt).
// Each index read on its own into a register, widened as it is read: the compiler would
// otherwise read them as one vector and take them out of it lane by lane through the stack.
struct LaneIndices {
    int64_t k[kLanes];
};
[[gnu::always_inline]] inline LaneIndices IndicesAt(const int32_t* at) {
    asm("" : "+r"(at));  // nor does it know them from a vector it read before
    auto read = [&](int j) {
        int64_t k;
        asm("movslq %1, %0" : "=r"(k) : "m"(at[j]));
        return k;
    };
    return {{read(0), read(1), read(2), read(3), read(4), read(5), read(6), read(7)}};
}
[[gnu::always_inline]] inline void PairsAt(const uint32_t* base, const LaneIndices& x, I& first, I& second) {
    // Two lanes' pairs in one register: the first loaded into its lower half, the second into
    // its upper half straight from memory (moves only: the bits are never taken as numbers).
    auto pairs = [&](int j) {
        const __m128d low =
            _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + x.k[j])));
        return _mm_castpd_ps(_mm_loadh_pd(low, reinterpret_cast<const double*>(base + x.k[j + 1])));
    };
    // Lanes 0 1 | 4 5 and 2 3 | 6 7, each pair's texels side by side.
    const __m256 x0 = _mm256_insertf128_ps(_mm256_castps128_ps256(pairs(0)), pairs(4), 1);
    const __m256 x1 = _mm256_insertf128_ps(_mm256_castps128_ps256(pairs(2)), pairs(6), 1);
    first = {_mm256_castps_si256(_mm256_shuffle_ps(x0, x1, 0x88))};
    second = {_mm256_castps_si256(_mm256_shuffle_ps(x0, x1, 0xDD))};
}
// The value of table[index] of every lane (index 0 .. 15; the table has 16 entries).
inline I Lookup(const int32_t* table, I index) {
    const __m256i lo =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table)), index.v);
    const __m256i hi =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(table + 8)), index.v);
    const __m256i upper = _mm256_cmpgt_epi32(index.v, _mm256_set1_epi32(7));
    return {_mm256_blendv_epi8(lo, hi, upper)};
}
inline F Lookup(const float* table, I index) {
    const __m256 lo = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table), index.v);
    const __m256 hi = _mm256_permutevar8x32_ps(_mm256_loadu_ps(table + 8), index.v);
    const __m256i upper = _mm256_cmpgt_epi32(index.v, _mm256_set1_epi32(7));
    return {_mm256_blendv_ps(lo, hi, _mm256_castsi256_ps(upper))};
}

// Doubles, four at a time (set-up's arithmetic).
constexpr int kDoubleLanes = 4;
struct D {
    __m256d v;
};
inline D SplatD(double x) {
    return {_mm256_set1_pd(x)};
}
// kDoubleLanes floats from p, widened; and rounded back to floats at p.
inline D LoadFloats(const float* p) {
    return {_mm256_cvtps_pd(_mm_loadu_ps(p))};
}
inline void StoreFloats(float* p, D a) {
    _mm_storeu_ps(p, _mm256_cvtpd_ps(a.v));
}
inline D operator+(D a, D b) {
    return {_mm256_add_pd(a.v, b.v)};
}
inline D operator-(D a, D b) {
    return {_mm256_sub_pd(a.v, b.v)};
}
inline D operator*(D a, D b) {
    return {_mm256_mul_pd(a.v, b.v)};
}

// ---------------------------------------------------------------------------------------------
// Pixels: four 8-bit channels per lane.

// floor((x + 127) / 255) for 16-bit lanes x <= 65407: t = x + 128, then t 257 / 65536 (the high
// half of one multiply). The SSE2 path's Div255 of x + 127 gives the same value over that range.
inline __m256i RoundDiv255(__m256i x) {
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// (a x b + 127) / 255 per channel.
inline I Mul255(I a, I b) {
    const __m256i zero = _mm256_setzero_si256();
    __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(a.v, zero), _mm256_unpacklo_epi8(b.v, zero));
    __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(a.v, zero), _mm256_unpackhi_epi8(b.v, zero));
    return {_mm256_packus_epi16(RoundDiv255(lo), RoundDiv255(hi))};
}

// (a x f + b x (255 - f) + 127) / 255 per channel, f given per channel.
inline I Mix255(I a, I b, I f) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i flo = _mm256_unpacklo_epi8(f.v, zero), fhi = _mm256_unpackhi_epi8(f.v, zero);
    __m256i lo =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a.v, zero), flo),
                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(b.v, zero), _mm256_sub_epi16(full, flo)));
    __m256i hi =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a.v, zero), fhi),
                         _mm256_mullo_epi16(_mm256_unpackhi_epi8(b.v, zero), _mm256_sub_epi16(full, fhi)));
    return {_mm256_packus_epi16(RoundDiv255(lo), RoundDiv255(hi))};
}

// Mix255 of the colour channels by f, each pixel's alpha of fa; the alpha of a kept.
// Each channel pair (a, b) is biased to signed bytes and multiplied by its weights (f, 255 - f)
// in one multiply-add: f (a - 128) + (255 - f) (b - 128) is a f + b (255 - f) - 32640, within
// -32640 .. 32385, so nothing saturates. The alpha's weights are (255, 0), which gives a's alpha
// back exactly.
inline I MixColorsByAlpha(I a, I b, I fa) {
    const __m256i bias = _mm256_set1_epi8(-128);
    const __m256i lowF = _mm256_setr_epi8(3, 3, 3, 3, 3, 3, -128, -128, 7, 7, 7, 7, 7, 7, -128, -128,  //
                                          3, 3, 3, 3, 3, 3, -128, -128, 7, 7, 7, 7, 7, 7, -128, -128);
    const __m256i highF = _mm256_setr_epi8(11, 11, 11, 11, 11, 11, -128, -128, 15, 15, 15, 15, 15, 15, -128, -128,
                                           11, 11, 11, 11, 11, 11, -128, -128, 15, 15, 15, 15, 15, 15, -128, -128);
    // f and 255 - f side by side; 255 and 0 for the alpha.
    const __m256i flip = _mm256_setr_epi8(0, -1, 0, -1, 0, -1, -1, 0, 0, -1, 0, -1, 0, -1, -1, 0,  //
                                          0, -1, 0, -1, 0, -1, -1, 0, 0, -1, 0, -1, 0, -1, -1, 0);
    const __m256i wlo = _mm256_xor_si256(_mm256_shuffle_epi8(fa.v, lowF), flip);
    const __m256i whi = _mm256_xor_si256(_mm256_shuffle_epi8(fa.v, highF), flip);
    const __m256i sa = _mm256_xor_si256(a.v, bias), sb = _mm256_xor_si256(b.v, bias);
    const __m256i unbias = _mm256_set1_epi16(32640);
    const __m256i lo = _mm256_add_epi16(_mm256_maddubs_epi16(wlo, _mm256_unpacklo_epi8(sa, sb)), unbias);
    const __m256i hi = _mm256_add_epi16(_mm256_maddubs_epi16(whi, _mm256_unpackhi_epi8(sa, sb)), unbias);
    return {_mm256_packus_epi16(RoundDiv255(lo), RoundDiv255(hi))};
}

// v with the alpha of a.
inline I WithAlphaOf(I v, I a) {
    return {_mm256_blendv_epi8(v.v, a.v, _mm256_set1_epi32(static_cast<int32_t>(0xFF000000u)))};
}

inline I AddSaturate(I a, I b) {
    return {_mm256_adds_epu8(a.v, b.v)};
}
inline I SubSaturate(I a, I b) {
    return {_mm256_subs_epu8(a.v, b.v)};
}
inline I MinChannels(I a, I b) {
    return {_mm256_min_epu8(a.v, b.v)};
}

// Each pixel's alpha byte copied into its four channels.
inline I SplatAlpha(I v) {
    const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15,  //
                                            3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    return {_mm256_shuffle_epi8(v.v, alphas)};
}

// Four 0..255 channel values per lane (rounded to nearest) packed as 0xAARRGGBB.
inline I PackPixels(F b, F g, F r, F a) {
    const __m256i br = _mm256_packs_epi32(_mm256_cvtps_epi32(b.v), _mm256_cvtps_epi32(r.v));
    const __m256i ga = _mm256_packs_epi32(_mm256_cvtps_epi32(g.v), _mm256_cvtps_epi32(a.v));
    const __m256i bytes = _mm256_packus_epi16(br, ga);  // b0..b3 r0..r3 g0..g3 a0..a3
    const __m256i x =
        _mm256_unpacklo_epi8(bytes, _mm256_srli_si256(bytes, 8));  // b0 g0 b1 g1 .. r0 a0 r1 a1 ..
    return {_mm256_unpacklo_epi16(x, _mm256_srli_si256(x, 8))};
}

// A channel value 0..255 (rounded to nearest) as the alpha of a pixel whose other channels are
// 0, as PackPixels(0, 0, 0, a) gives it.
inline I PackAlpha(F a) {
    const __m256i v = _mm256_max_epi32(_mm256_min_epi32(_mm256_cvtps_epi32(a.v), _mm256_set1_epi32(255)),
                                       _mm256_setzero_si256());
    return {_mm256_slli_epi32(v, 24)};
}

// a (256 - f) + b f >> 8 on 16-bit lanes, given f 128: a + floor((b - a) f / 256), which is the
// same exactly, with one multiply (the high half of 2 (b - a) times 128 f).
inline __m256i Lerp16(__m256i a, __m256i b, __m256i f128) {
    const __m256i d = _mm256_sub_epi16(b, a);
    return _mm256_add_epi16(a, _mm256_mulhi_epi16(_mm256_add_epi16(d, d), f128));
}

// The bilinear mix of each lane's four texels (t00 t10 on the upper row, t01 t11 on the lower)
// by the weights fx, fy (0..255) of the right column and the lower row: rows first, then columns.
inline I Bilinear(I t00, I t10, I t01, I t11, I fx, I fy) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i wx = _mm256_packs_epi32(_mm256_slli_epi32(fx.v, 7), zero);
    const __m256i wy = _mm256_packs_epi32(_mm256_slli_epi32(fy.v, 7), zero);
    const __m256i wx2 = _mm256_unpacklo_epi16(wx, wx), wy2 = _mm256_unpacklo_epi16(wy, wy);
    const __m256i wxLo = _mm256_unpacklo_epi32(wx2, wx2), wxHi = _mm256_unpackhi_epi32(wx2, wx2);
    const __m256i wyLo = _mm256_unpacklo_epi32(wy2, wy2), wyHi = _mm256_unpackhi_epi32(wy2, wy2);
    const __m256i topLo = Lerp16(_mm256_unpacklo_epi8(t00.v, zero), _mm256_unpacklo_epi8(t10.v, zero), wxLo);
    const __m256i topHi = Lerp16(_mm256_unpackhi_epi8(t00.v, zero), _mm256_unpackhi_epi8(t10.v, zero), wxHi);
    const __m256i botLo = Lerp16(_mm256_unpacklo_epi8(t01.v, zero), _mm256_unpacklo_epi8(t11.v, zero), wxLo);
    const __m256i botHi = Lerp16(_mm256_unpackhi_epi8(t01.v, zero), _mm256_unpackhi_epi8(t11.v, zero), wxHi);
    return {_mm256_packus_epi16(Lerp16(topLo, botLo, wyLo), Lerp16(topHi, botHi, wyHi))};
}

}  // namespace host::raster::detail::avx2
