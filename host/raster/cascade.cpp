// The texture-stage cascade: each stage combines two arguments (the stage's texture, the vertex
// colour, the result so far, or the texture factor) by its colour operation and, separately, its
// alpha operation. A stage whose colour operation is DISABLE ends the cascade; an alpha
// operation DISABLE passes the alpha so far on. The operations run over whole batches, so the
// operation is chosen once per batch, not per pixel. A stage without a texture reads its texture
// argument as opaque white.
#include "host/raster/pipeline.h"
#include "host/raster/simd.h"

namespace host::raster::detail {

namespace {

const uint32_t kWhite[kBatch] = {
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
    0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu,
};

// Pixels are processed four at a time; batches hold whole groups of four, so the few entries
// past the live count are computed and ignored.
inline int Groups(int n) {
    return (n + 3) & ~3;
}

// Writes all four channels of out with the operation over a1 and a2.
void Combine(DWORD op, const uint32_t* a1, const uint32_t* a2, int n, uint32_t* out) {
    const int m = Groups(n);
    switch (op) {
        case D3DTOP_SELECTARG2:
            for (int i = 0; i < m; i += 4)
                Store4(out + i, Load4(a2 + i));
            break;
        case D3DTOP_MODULATE:
            for (int i = 0; i < m; i += 4)
                Store4(out + i, Mul255x4(Load4(a1 + i), Load4(a2 + i)));
            break;
        case D3DTOP_MODULATE2X:
            for (int i = 0; i < m; i += 4) {
                const __m128i v = Mul255x4(Load4(a1 + i), Load4(a2 + i));
                Store4(out + i, _mm_adds_epu8(v, v));
            }
            break;
        case D3DTOP_MODULATE4X:
            for (int i = 0; i < m; i += 4) {
                __m128i v = Mul255x4(Load4(a1 + i), Load4(a2 + i));
                v = _mm_adds_epu8(v, v);
                Store4(out + i, _mm_adds_epu8(v, v));
            }
            break;
        case D3DTOP_ADD:
            for (int i = 0; i < m; i += 4)
                Store4(out + i, _mm_adds_epu8(Load4(a1 + i), Load4(a2 + i)));
            break;
        case D3DTOP_SUBTRACT:
            for (int i = 0; i < m; i += 4)
                Store4(out + i, _mm_subs_epu8(Load4(a1 + i), Load4(a2 + i)));
            break;
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDCURRENTALPHA:
            // Handled by the caller, which knows the alpha source.
        default:  // SELECTARG1 and operations not offered
            for (int i = 0; i < m; i += 4)
                Store4(out + i, Load4(a1 + i));
            break;
    }
}

void Blend(const uint32_t* a1, const uint32_t* a2, const uint32_t* alpha, int n, uint32_t* out) {
    const int m = Groups(n);
    for (int i = 0; i < m; i += 4)
        Store4(out + i, Mix255x4(Load4(a1 + i), Load4(a2 + i), SplatAlpha(Load4(alpha + i))));
}

}  // namespace

void RunCascade(const DrawContext& dc, Batch& b) {
    const uint32_t* current = b.diffuse;
    alignas(16) uint32_t factor[kBatch];
    bool factorFilled = false;
    int next = 0;
    alignas(16) uint32_t alpha[kBatch];
    for (int s = 0; s < dc.cascadeCount; ++s) {
        const CascadeStage& st = dc.cascade[s];
        auto arg = [&](DWORD a) -> const uint32_t* {
            switch (a & D3DTA_SELECTMASK) {
                case D3DTA_DIFFUSE:
                    return b.diffuse;
                case D3DTA_CURRENT:
                    return current;
                case D3DTA_TEXTURE:
                    return st.textured ? b.tex[s] : kWhite;
                default:
                    if (!factorFilled) {
                        for (uint32_t& f : factor)
                            f = dc.textureFactor;
                        factorFilled = true;
                    }
                    return factor;
            }
        };
        uint32_t* out = b.work[next];
        const int m = Groups(b.n);
        // The alpha first, into a scratch row: its arguments may be the colour so far.
        const uint32_t* alphaSource;
        if (st.alphaOp == D3DTOP_DISABLE) {
            alphaSource = current;
        } else if (st.alphaOp == D3DTOP_SELECTARG1) {
            alphaSource = arg(st.alphaArg1);
        } else if (st.alphaOp == D3DTOP_SELECTARG2) {
            alphaSource = arg(st.alphaArg2);
        } else {
            Combine(st.alphaOp, arg(st.alphaArg1), arg(st.alphaArg2), b.n, alpha);
            alphaSource = alpha;
        }
        switch (st.colorOp) {
            case D3DTOP_BLENDDIFFUSEALPHA:
                Blend(arg(st.colorArg1), arg(st.colorArg2), b.diffuse, b.n, out);
                break;
            case D3DTOP_BLENDTEXTUREALPHA:
                Blend(arg(st.colorArg1), arg(st.colorArg2), st.textured ? b.tex[s] : kWhite, b.n, out);
                break;
            case D3DTOP_BLENDCURRENTALPHA:
                Blend(arg(st.colorArg1), arg(st.colorArg2), current, b.n, out);
                break;
            default:
                Combine(st.colorOp, arg(st.colorArg1), arg(st.colorArg2), b.n, out);
                break;
        }
        const __m128i rgb = _mm_set1_epi32(0x00FFFFFF), a = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        for (int i = 0; i < m; i += 4)
            Store4(out + i, _mm_or_si128(_mm_and_si128(Load4(out + i), rgb),
                                         _mm_and_si128(Load4(alphaSource + i), a)));
        current = out;
        next ^= 1;
    }
    b.color = const_cast<uint32_t*>(current);
}

void AddSpecular(Batch& b) {
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    for (int i = 0; i < b.n; i += 4)
        Store4(b.color + i, _mm_adds_epu8(Load4(b.color + i), _mm_and_si128(Load4(b.specular + i), rgb)));
}

}  // namespace host::raster::detail
