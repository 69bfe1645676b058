// The stages between sampling and the write: the texture-stage cascade, specular, fog, the
// alpha test, and the batch's run through all its stages.
//
// The cascade: each stage combines two arguments (the stage's texture, the vertex colour, the
// result so far, or the texture factor) by its colour operation and, separately, its alpha
// operation. A stage whose colour operation is DISABLE ends the cascade; an alpha operation
// DISABLE passes the alpha so far on. The operations run over whole batches, so the operation is
// chosen once per batch, not per pixel. A stage without a texture reads its texture argument as
// opaque white.
//
// A kernel file: included by kernels_sse2.cpp and kernels_avx2.cpp inside the namespace of their
// instruction set, after its lanes header.

// What a stage without a texture reads as its texture: white, a batch long.
struct WhiteRow {
    uint32_t v[kBatch];
    constexpr WhiteRow() : v() {
        for (uint32_t& c : v)
            c = 0xFFFFFFFFu;
    }
};
constexpr WhiteRow kWhiteRow;
constexpr const uint32_t* kWhite = kWhiteRow.v;

// Pixels are processed kLanes at a time: the few entries past the live count are computed and
// ignored.
inline int Groups(int n) {
    return (n + kLanes - 1) & ~(kLanes - 1);
}

// The colour of a stage, its alpha from a row of its own (the stage's alpha operation) when one is
// given: both in one pass.
struct StageOut {
    uint32_t* out;
    const uint32_t* alpha;

    template <bool WithAlpha>
    void Put(int i, I v) const {
        if constexpr (WithAlpha) v = WithAlphaOf(v, Load(alpha + i));
        Store(out + i, v);
    }
};

// Writes all four channels of out with the operation over a1 and a2 (the alpha from o.alpha when
// WithAlpha).
template <bool WithAlpha>
void CombineInto(DWORD op, const uint32_t* a1, const uint32_t* a2, int n, const StageOut& o) {
    const int m = Groups(n);
    switch (op) {
        case D3DTOP_SELECTARG2:
            for (int i = 0; i < m; i += kLanes)
                o.Put<WithAlpha>(i, Load(a2 + i));
            break;
        case D3DTOP_MODULATE:
            for (int i = 0; i < m; i += kLanes)
                o.Put<WithAlpha>(i, Mul255(Load(a1 + i), Load(a2 + i)));
            break;
        case D3DTOP_MODULATE2X:
            for (int i = 0; i < m; i += kLanes) {
                const I v = Mul255(Load(a1 + i), Load(a2 + i));
                o.Put<WithAlpha>(i, AddSaturate(v, v));
            }
            break;
        case D3DTOP_MODULATE4X:
            for (int i = 0; i < m; i += kLanes) {
                I v = Mul255(Load(a1 + i), Load(a2 + i));
                v = AddSaturate(v, v);
                o.Put<WithAlpha>(i, AddSaturate(v, v));
            }
            break;
        case D3DTOP_ADD:
            for (int i = 0; i < m; i += kLanes)
                o.Put<WithAlpha>(i, AddSaturate(Load(a1 + i), Load(a2 + i)));
            break;
        case D3DTOP_SUBTRACT:
            for (int i = 0; i < m; i += kLanes)
                o.Put<WithAlpha>(i, SubSaturate(Load(a1 + i), Load(a2 + i)));
            break;
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDTEXTUREALPHA:
        case D3DTOP_BLENDCURRENTALPHA:
            // Handled by the caller, which knows the alpha source.
        default:  // SELECTARG1 and operations not offered
            for (int i = 0; i < m; i += kLanes)
                o.Put<WithAlpha>(i, Load(a1 + i));
            break;
    }
}

template <bool WithAlpha>
void BlendInto(const uint32_t* a1, const uint32_t* a2, const uint32_t* alpha, int n, const StageOut& o) {
    const int m = Groups(n);
    for (int i = 0; i < m; i += kLanes)
        o.Put<WithAlpha>(i, Mix255(Load(a1 + i), Load(a2 + i), SplatAlpha(Load(alpha + i))));
}

void RunCascade(const DrawContext& dc, Batch& b) {
    const uint32_t* current = b.diffuse;
    alignas(32) uint32_t factor[kBatch];
    bool factorFilled = false;
    int next = 0;
    alignas(32) uint32_t alpha[kBatch];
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
        // The alpha first, into a scratch row: its arguments may be the colour so far.
        const uint32_t* alphaSource;
        if (st.alphaOp == D3DTOP_DISABLE) {
            alphaSource = current;
        } else if (st.alphaOp == D3DTOP_SELECTARG1) {
            alphaSource = arg(st.alphaArg1);
        } else if (st.alphaOp == D3DTOP_SELECTARG2) {
            alphaSource = arg(st.alphaArg2);
        } else {
            CombineInto<false>(st.alphaOp, arg(st.alphaArg1), arg(st.alphaArg2), b.n, StageOut{alpha, nullptr});
            alphaSource = alpha;
        }
        // The colour, its alpha merged as it is stored.
        const StageOut o{out, alphaSource};
        switch (st.colorOp) {
            case D3DTOP_BLENDDIFFUSEALPHA:
                BlendInto<true>(arg(st.colorArg1), arg(st.colorArg2), b.diffuse, b.n, o);
                break;
            case D3DTOP_BLENDTEXTUREALPHA:
                BlendInto<true>(arg(st.colorArg1), arg(st.colorArg2), st.textured ? b.tex[s] : kWhite, b.n, o);
                break;
            case D3DTOP_BLENDCURRENTALPHA:
                BlendInto<true>(arg(st.colorArg1), arg(st.colorArg2), current, b.n, o);
                break;
            default:
                CombineInto<true>(st.colorOp, arg(st.colorArg1), arg(st.colorArg2), b.n, o);
                break;
        }
        current = out;
        next ^= 1;
    }
    b.color = const_cast<uint32_t*>(current);
}

void AddSpecular(Batch& b) {
    const I rgb = SplatU(0x00FFFFFFu);
    for (int i = 0; i < b.n; i += kLanes)
        Store(b.color + i, AddSaturate(Load(b.color + i), Load(b.specular + i) & rgb));
}

// Fog: the fog factor arrives in the specular colour's alpha (interpolated like the other
// attributes); 255 keeps the colour, 0 gives the fog colour.
void ApplyFog(const DrawContext& dc, Batch& b) {
    const I fogColor = SplatU(dc.fogColor);
    for (int i = 0; i < b.n; i += kLanes)
        Store(b.color + i, MixColorsByAlpha(Load(b.color + i), fogColor, Load(b.specular + i)));
}

void AlphaTest(const DrawContext& dc, Batch& b) {
    for (int i = 0; i < b.n; ++i) {
        const uint32_t a = b.color[i] >> 24;
        const uint32_t pass = ((a < dc.alphaRef) & dc.alphaLess) | ((a == dc.alphaRef) & dc.alphaEqual) |
                              ((a > dc.alphaRef) & dc.alphaGreater);
        b.kill[i] |= static_cast<uint8_t>(pass ^ 1u);
    }
}

// Every stage after interpolation, on one batch.
void ProcessBatch(const DrawContext& dc, Batch& b) {
    for (int i = 0; i < dc.samplerCount; ++i) {
        const Sampler& s = dc.samplers[i];
        s.fn(s, b, b.tex[dc.samplerStage[i]]);
    }
    RunCascade(dc, b);
    if (dc.specular) AddSpecular(b);
    if (dc.fog) ApplyFog(dc, b);
    if (dc.alphaTest) AlphaTest(dc, b);
    if (dc.depthWrite) dc.depthWrite(dc, b);
    dc.write(dc, b);
}
