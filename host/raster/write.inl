// The last stage: blending the pixel with the target by the source and destination factors
// (out = src x SRCBLEND + dst x DESTBLEND, each product rounded like MODULATE, the sum saturated),
// the store in the target's format, and the depth write deferred past the stages that may drop
// a pixel.
//
// A kernel file: included by kernels_sse2.cpp and kernels_avx2.cpp inside the namespace of their
// instruction set, after its lanes header.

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

// The factor of one side for kLanes pixels, as four channels: s the source colours, d the
// target's.
inline I Factor(DWORD kind, bool source, I s, I d) {
    const I ones = SplatI(-1);
    switch (kind) {
        case D3DBLEND_ZERO:
            return ZeroI();
        case D3DBLEND_SRCCOLOR:
            return s;
        case D3DBLEND_INVSRCCOLOR:
            return s ^ ones;
        case D3DBLEND_SRCALPHA:
            return SplatAlpha(s);
        case D3DBLEND_INVSRCALPHA:
            return SplatAlpha(s) ^ ones;
        case D3DBLEND_DESTALPHA:
            return SplatAlpha(d);
        case D3DBLEND_INVDESTALPHA:
            return SplatAlpha(d) ^ ones;
        case D3DBLEND_DESTCOLOR:
            return d;
        case D3DBLEND_INVDESTCOLOR:
            return d ^ ones;
        case D3DBLEND_SRCALPHASAT: {
            // min(As, 1 - Ad) for the colour, 1 for the alpha.
            const I sat = MinChannels(SplatAlpha(s), SplatAlpha(d) ^ ones);
            return (sat & SplatU(0x00FFFFFFu)) | SplatU(0xFF000000u);
        }
        case D3DBLEND_BOTHSRCALPHA:
            return source ? SplatAlpha(s) : SplatAlpha(s) ^ ones;
        case D3DBLEND_BOTHINVSRCALPHA:
            return source ? SplatAlpha(s) ^ ones : SplatAlpha(s);
        default:  // ONE
            return ones;
    }
}

// c times the factor of one side. A factor of one keeps c and one of zero gives 0, exactly as
// the rounded product does, without the multiply.
inline I Scaled(DWORD kind, bool source, I c, I s, I d) {
    if (kind == D3DBLEND_ONE) return c;
    if (kind == D3DBLEND_ZERO) return ZeroI();
    return Mul255(c, Factor(kind, source, s, d));
}

// The factors of the two sides of a draw.
struct BlendKinds {
    DWORD src, dst;
    explicit BlendKinds(const DrawContext& dc) : src(dc.srcBlend), dst(dc.destBlend) {
        // The "both" factors set the two sides from the source blend alone.
        if (src == D3DBLEND_BOTHSRCALPHA || src == D3DBLEND_BOTHINVSRCALPHA) dst = src;
    }
    I Blend(I s, I d) const { return AddSaturate(Scaled(src, true, s, s, d), Scaled(dst, false, d, s, d)); }
};

void BlendColors(const DrawContext& dc, const uint32_t* dst, Batch& b) {
    const BlendKinds kinds(dc);
    for (int i = 0; i < b.n; i += kLanes)
        Store(b.color + i, kinds.Blend(Load(b.color + i), Load(dst + i)));
}

// kLanes pixels of the target's format as they are stored, one lane each (16-bit ones widened).
template <typename F>
inline I LoadRaw(const typename F::Pixel* in) {
    if constexpr (std::is_same_v<F, Rgb888>) {
        return Load(in);
    } else {
        return LoadDepth16(in, kLanes);
    }
}

// Lanes of LoadRaw's form stored side by side.
template <typename F>
inline void StoreRaw(typename F::Pixel* out, I p) {
    if constexpr (std::is_same_v<F, Rgb888>) {
        Store(out, p);
    } else {
        Store16(out, p);
    }
}

// The lanes' colours in the target's format (as F::Pack does it), in LoadRaw's form.
template <typename F>
inline I Packed(I c) {
    if constexpr (std::is_same_v<F, Rgb565>) {
        return (ShiftRight<8>(c) & SplatI(0xF800)) | (ShiftRight<5>(c) & SplatI(0x07E0)) |
               (ShiftRight<3>(c) & SplatI(0x001F));
    } else if constexpr (std::is_same_v<F, Rgb555>) {
        return (ShiftRight<9>(c) & SplatI(0x7C00)) | (ShiftRight<6>(c) & SplatI(0x03E0)) |
               (ShiftRight<3>(c) & SplatI(0x001F));
    } else {
        return c & SplatU(0x00FFFFFFu);
    }
}

// Pixels in LoadRaw's form as 0xAARRGGBB (as F::Unpack does it).
template <typename F>
inline I Unpacked(I p) {
    if constexpr (std::is_same_v<F, Rgb888>) {
        return p | SplatU(0xFF000000u);
    } else {
        constexpr bool k565 = std::is_same_v<F, Rgb565>;
        const I r = ShiftRight<k565 ? 11 : 10>(p) & SplatI(31);
        const I g = k565 ? ShiftRight<5>(p) & SplatI(63) : ShiftRight<5>(p) & SplatI(31);
        const I b = p & SplatI(31);
        const I r8 = ShiftLeft<3>(r) | ShiftRight<2>(r), b8 = ShiftLeft<3>(b) | ShiftRight<2>(b);
        const I g8 = k565 ? ShiftLeft<2>(g) | ShiftRight<4>(g) : ShiftLeft<3>(g) | ShiftRight<2>(g);
        return SplatU(0xFF000000u) | ShiftLeft<16>(r8) | ShiftLeft<8>(g8) | b8;
    }
}

// Whether the lanes from i hold pixels x, x + 1, .. of one row (spans of several primitives of a
// draw may follow each other in any order).
inline bool Contiguous(const Batch& b, int i) {
    const I x = Equal(Load(b.x + i), SplatI(b.x[i]) + LaneIndexI());
    const I y = Equal(Load(b.y + i), SplatI(b.y[i]));
    return MaskBits(x & y) == (1 << kLanes) - 1;
}

// Whether the kLanes pixels from i are all in the batch and lie side by side in one row: then
// they are read and stored as one block. Every pixel of a batch, dropped or not, lies within its
// span and the rectangle being filled, so a block holds only pixels this filling owns; a dropped
// one is stored back as it was read.
inline bool Block(const Batch& b, int i) {
    return b.n - i >= kLanes && Contiguous(b, i);
}

constexpr int kAllLanes = (1 << kLanes) - 1;

// Bit k set when pixel i + k is in the batch and was not dropped.
inline int LiveBits(const Batch& b, int i) {
    const int in = b.n - i >= kLanes ? kAllLanes : (1 << (b.n - i)) - 1;
    return ZeroByteBits(b.kill + i) & in;
}

// The target's pixels of the lanes from i that are not one block, each found through its own
// row. A lane whose pixel is dropped or past the batch's end points at `spare`, a pixel of the
// caller's own, so no other pixel of the target is read or written: one outside the spans may
// belong to a tile another thread is writing.
template <typename F>
struct Scattered {
    using Pixel = typename F::Pixel;
    alignas(32) Pixel* at[kLanes];

    Scattered(const DrawContext& dc, const Batch& b, int i, int live, Pixel* spare) {
        PixelAddresses(dc.color, dc.colorPitch, b.x + i, b.y + i, live, spare, at);
    }
    I Read() const { return LoadEach(at); }
    // In lane order, so of two lanes on one pixel the later one's is kept.
    void Write(I p) const { StoreEach(at, p); }
};

// Each group of lanes in turn: the target's pixels read (when blending), blended, packed and
// stored. A blending batch holds one primitive, so no pixel of it is read after a group of the
// same batch has stored it. A group that is one block is read and stored as one, except where
// the lanes store unblended groups pixel by pixel (kBlockStores).
template <typename F, bool Blend>
void Write(const DrawContext& dc, Batch& b) {
    using Pixel = typename F::Pixel;
    const BlendKinds kinds(dc);
    Pixel spare = 0;
    uint64_t written = 0;
    for (int i = 0; i < b.n; i += kLanes) {
        const int live = LiveBits(b, i);
        written += static_cast<uint64_t>(__builtin_popcount(static_cast<unsigned>(live)));
        I c = Load(b.color + i);
        if constexpr (Blend || kBlockStores) {
            if (Block(b, i)) {
                Pixel* row = reinterpret_cast<Pixel*>(dc.color + static_cast<ptrdiff_t>(b.y[i]) * dc.colorPitch) + b.x[i];
                I packed;
                if constexpr (Blend) {
                    const I raw = LoadRaw<F>(row);
                    packed = Packed<F>(kinds.Blend(c, Unpacked<F>(raw)));
                    if (live != kAllLanes) packed = Select(PassMask(live), packed, raw);
                } else {
                    packed = Packed<F>(c);
                    if (live != kAllLanes) packed = Select(PassMask(live), packed, LoadRaw<F>(row));
                }
                StoreRaw<F>(row, packed);
                continue;
            }
        }
        const Scattered<F> pixels(dc, b, i, live, &spare);
        if constexpr (Blend) c = kinds.Blend(c, Unpacked<F>(pixels.Read()));
        pixels.Write(Packed<F>(c));
    }
    b.written += written;
}

template <bool Blend>
void WriteOther(const DrawContext& dc, Batch& b) {
    const OtherFormat f{&dc.targetFormat};
    auto row = [&](int i) { return dc.color + static_cast<ptrdiff_t>(b.y[i]) * dc.colorPitch; };
    if constexpr (Blend) {
        alignas(32) uint32_t dst[kBatch] = {};
        for (int i = 0; i < b.n; ++i)
            dst[i] = b.kill[i] ? 0 : f.Read(row(i), b.x[i]);
        BlendColors(dc, dst, b);
    }
    for (int i = 0; i < b.n; ++i)
        if (!b.kill[i]) f.Write(row(i), b.x[i], b.color[i]), ++b.written;
}

template <typename DepthT>
void WriteDeferredDepth(const DrawContext& dc, Batch& b) {
    for (int i = 0; i < b.n; ++i)
        if (!b.kill[i])
            reinterpret_cast<DepthT*>(dc.depth + static_cast<ptrdiff_t>(b.y[i]) * dc.depthPitch)[b.x[i]] =
                static_cast<DepthT>(b.depth[i]);
}

BatchFn SelectDepthWrite(int depthBytes) {
    return depthBytes == 4 ? WriteDeferredDepth<uint32_t> : WriteDeferredDepth<uint16_t>;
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
