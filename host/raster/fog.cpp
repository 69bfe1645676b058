// Fog and the alpha test, per batch. The fog factor arrives in the specular colour's alpha
// (interpolated like the other attributes); 255 keeps the colour, 0 gives the fog colour.
#include <cstring>

#include "host/raster/pipeline.h"
#include "host/raster/simd.h"

namespace host::raster::detail {

void ApplyFog(const DrawContext& dc, Batch& b) {
    const __m128i fogColor = _mm_set1_epi32(static_cast<int>(dc.fogColor));
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int i = 0; i < b.n; i += 4) {
        const __m128i c = Load4(b.color + i);
        const __m128i mixed = Mix255x4(c, fogColor, SplatAlpha(Load4(b.specular + i)));
        Store4(b.color + i, _mm_or_si128(_mm_andnot_si128(alpha, mixed), _mm_and_si128(alpha, c)));
    }
}

void AlphaTest(const DrawContext& dc, Batch& b) {
    for (int i = 0; i < b.n; ++i) {
        const uint32_t a = b.color[i] >> 24;
        const uint32_t pass = ((a < dc.alphaRef) & dc.alphaLess) | ((a == dc.alphaRef) & dc.alphaEqual) |
                              ((a > dc.alphaRef) & dc.alphaGreater);
        b.kill[i] |= static_cast<uint8_t>(pass ^ 1u);
    }
}

}  // namespace host::raster::detail
