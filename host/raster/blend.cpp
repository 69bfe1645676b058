// The last stage: blending the pixel with the target by the source and destination factors
// (out = src x SRCBLEND + dst x DESTBLEND, each product rounded like MODULATE, the sum saturated),
// and the store in the target's format.
#include "host/raster/pipeline.h"
#include "host/raster/simd.h"
#include "host/raster/target.h"

namespace host::raster::detail {

namespace {

// Target access for formats other than the three fast ones.
struct OtherFormat {
    const PixelFormat* format;
    uint32_t Read(const BYTE* row, int x) const {
        PixelView v{const_cast<BYTE*>(row), 0, x + 1, 1, *format};
        BYTE r, g, b, a;
        UnpackPixel(*format, ReadPixel(v, x, 0), r, g, b, a);
        return (static_cast<uint32_t>(a) << 24) | (r << 16) | (g << 8) | b;
    }
    void Write(BYTE* row, int x, uint32_t c) const {
        PixelView v{row, 0, x + 1, 1, *format};
        WritePixel(v, x, 0, PackPixel(*format, (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF, c >> 24));
    }
};

// The factor of one side for every pixel of the batch, as four channels.
void Factors(DWORD kind, bool source, const uint32_t* src, const uint32_t* dst, int n, uint32_t* out) {
    const int m = (n + 3) & ~3;
    for (int i = 0; i < m; i += 4) {
        const __m128i s = Load4(src + i), d = Load4(dst + i);
        const __m128i ones = _mm_set1_epi32(-1);
        __m128i f;
        switch (kind) {
            case D3DBLEND_ZERO:
                f = _mm_setzero_si128();
                break;
            case D3DBLEND_SRCCOLOR:
                f = s;
                break;
            case D3DBLEND_INVSRCCOLOR:
                f = _mm_xor_si128(s, ones);
                break;
            case D3DBLEND_SRCALPHA:
                f = SplatAlpha(s);
                break;
            case D3DBLEND_INVSRCALPHA:
                f = _mm_xor_si128(SplatAlpha(s), ones);
                break;
            case D3DBLEND_DESTALPHA:
                f = SplatAlpha(d);
                break;
            case D3DBLEND_INVDESTALPHA:
                f = _mm_xor_si128(SplatAlpha(d), ones);
                break;
            case D3DBLEND_DESTCOLOR:
                f = d;
                break;
            case D3DBLEND_INVDESTCOLOR:
                f = _mm_xor_si128(d, ones);
                break;
            case D3DBLEND_SRCALPHASAT: {
                // min(As, 1 - Ad) for the colour, 1 for the alpha.
                const __m128i sat = _mm_min_epu8(SplatAlpha(s), _mm_xor_si128(SplatAlpha(d), ones));
                f = _mm_or_si128(_mm_and_si128(sat, _mm_set1_epi32(0x00FFFFFF)),
                                 _mm_set1_epi32(static_cast<int>(0xFF000000u)));
                break;
            }
            case D3DBLEND_BOTHSRCALPHA:
                f = source ? SplatAlpha(s) : _mm_xor_si128(SplatAlpha(s), ones);
                break;
            case D3DBLEND_BOTHINVSRCALPHA:
                f = source ? _mm_xor_si128(SplatAlpha(s), ones) : SplatAlpha(s);
                break;
            default:  // ONE
                f = ones;
                break;
        }
        Store4(out + i, f);
    }
}

void BlendColors(const DrawContext& dc, const uint32_t* dst, Batch& b) {
    alignas(16) uint32_t sf[kBatch], df[kBatch];
    DWORD srcKind = dc.srcBlend, dstKind = dc.destBlend;
    // The "both" factors set the two sides from the source blend alone.
    if (srcKind == D3DBLEND_BOTHSRCALPHA || srcKind == D3DBLEND_BOTHINVSRCALPHA) dstKind = srcKind;
    Factors(srcKind, true, b.color, dst, b.n, sf);
    Factors(dstKind, false, b.color, dst, b.n, df);
    for (int i = 0; i < b.n; i += 4)
        Store4(b.color + i, _mm_adds_epu8(Mul255x4(Load4(b.color + i), Load4(sf + i)),
                                          Mul255x4(Load4(dst + i), Load4(df + i))));
}

template <typename F, bool Blend>
void Write(const DrawContext& dc, Batch& b) {
    using Pixel = typename F::Pixel;
    auto at = [&](int i) {
        return reinterpret_cast<Pixel*>(dc.color + static_cast<ptrdiff_t>(b.y[i]) * dc.colorPitch) + b.x[i];
    };
    if constexpr (Blend) {
        alignas(16) uint32_t dst[kBatch];
        // Dropped pixels may lie past the end of their span: they are not read.
        for (int i = 0; i < b.n; ++i)
            dst[i] = b.kill[i] ? 0 : F::Unpack(*at(i));
        for (int i = b.n; i < ((b.n + 3) & ~3); ++i)
            dst[i] = 0;
        BlendColors(dc, dst, b);
    }
    uint64_t written = 0;
    for (int i = 0; i < b.n; ++i)
        if (!b.kill[i]) *at(i) = F::Pack(b.color[i]), ++written;
    b.written += written;
}

template <bool Blend>
void WriteOther(const DrawContext& dc, Batch& b) {
    const OtherFormat f{&dc.targetFormat};
    auto row = [&](int i) { return dc.color + static_cast<ptrdiff_t>(b.y[i]) * dc.colorPitch; };
    if constexpr (Blend) {
        alignas(16) uint32_t dst[kBatch] = {};
        for (int i = 0; i < b.n; ++i)
            dst[i] = b.kill[i] ? 0 : f.Read(row(i), b.x[i]);
        BlendColors(dc, dst, b);
    }
    for (int i = 0; i < b.n; ++i)
        if (!b.kill[i]) f.Write(row(i), b.x[i], b.color[i]), ++b.written;
}

}  // namespace

TargetKind KindOf(const PixelFormat& f) {
    if (f == kFormat565) return TargetKind::k565;
    if (f == kFormat555) return TargetKind::k555;
    if (f == kFormat888) return TargetKind::k888;
    return TargetKind::kOther;
}

BatchFn SelectWrite(const PixelFormat& target, bool blend, DWORD srcBlend, DWORD destBlend) {
    // Blending ONE, ZERO is a plain store.
    if (blend && srcBlend == D3DBLEND_ONE && destBlend == D3DBLEND_ZERO) blend = false;
    switch (KindOf(target)) {
        case TargetKind::k565:
            return blend ? Write<Rgb565, true> : Write<Rgb565, false>;
        case TargetKind::k555:
            return blend ? Write<Rgb555, true> : Write<Rgb555, false>;
        case TargetKind::k888:
            return blend ? Write<Rgb888, true> : Write<Rgb888, false>;
        default:
            return blend ? WriteOther<true> : WriteOther<false>;
    }
}

}  // namespace host::raster::detail
