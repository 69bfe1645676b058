// Bilinear sampling of kLanes pixels at a time on power-of-two levels, each axis wrapped or
// clamped. The same arithmetic as the scalar Sample<1, Mip, Key, ...> of sample.cpp, so the two
// agree to the bit. The texels of a pixel are found from level 0's block, each level's texels
// lying at their offset from it, by the sampler's tables of the levels.
//
// A kernel file: included by kernels_sse2.cpp and kernels_avx2.cpp inside the namespace of their
// instruction set, after its lanes header.

// A column or row on its level: wrapped by the level's mask (its size less one) or, where the
// axis clamps, held within 0 .. mask. Samplers that wrap both axes never look at the flag.
template <bool Clamp>
inline I Address(I i, I mask, bool clamp) {
    if constexpr (Clamp) {
        if (clamp) {
            const I low = AndNot(ShiftRightArith<31>(i), i);  // no lower than 0
            return Select(Greater(low, mask), mask, low);
        }
    }
    return i & mask;
}

// From level 0's first texel: the first texel of row y of each lane's level, and column x
// within a row (x and y wrapped or clamped). `uniform` says that every lane takes level `first`.
template <bool Clamp>
inline I RowIndex(const LevelTables& t, I level, I y, bool uniform, int first, bool clamp) {
    if (uniform)
        return SplatI(t.offset[first]) +
               ShiftLeftBy(Address<Clamp>(y, SplatI(t.heightMask[first]), clamp), t.shift[first]);
    return Lookup(t.offset, level) +
           ShiftLeftEach(Address<Clamp>(y, Lookup(t.heightMask, level), clamp), Lookup(t.shift, level));
}
template <bool Clamp>
inline I Column(const LevelTables& t, I level, I x, bool uniform, int first, bool clamp) {
    return Address<Clamp>(x, uniform ? SplatI(t.widthMask[first]) : Lookup(t.widthMask, level), clamp);
}

template <bool Mip, bool Key, bool Clamp>
void SampleBilinear(const Sampler& s, Batch& b, uint32_t* out) {
    const TextureImage& t = *s.texture;
    const LevelTables& lt = *s.levels;
    const uint32_t* texels = t.Level(0).texels;
    const int su = 2 * s.set;
    const F lo = Splat(-1073741824.0f), hi = Splat(1073741824.0f), half = Splat(128.0f);
    const I byteMask = SplatI(255), one = SplatI(1);
    const I maxLevel = SplatI(t.LevelCount() - 1);
    const I key = SplatU(t.ColorKey());
    const bool cu = s.clampU, cv = s.clampV;
    // First where every pixel's texels lie and their weights, then the texels themselves: the
    // loads of many pixels go out together.
    alignas(32) int32_t at00[Batch::kRoom], at10[Batch::kRoom], at01[Batch::kRoom], at11[Batch::kRoom];
    alignas(32) int32_t fx[Batch::kRoom], fy[Batch::kRoom];
    bool sideBySide[Batch::kRoom / kLanes];  // no lane of the group wraps or is held at its row's end
    for (int i = 0; i < b.n; i += kLanes) {
        const F u = Load(b.uv[su] + i), v = Load(b.uv[su + 1] + i);
        I level = ZeroI();
        if constexpr (Mip) {
            // floor(log2(sqrt r) + 0.5) = floor((floor(log2 r) + 1) / 2), from r's exponent.
            const I e = (ShiftRight<23>(Bits(Load(b.step[s.index] + i))) & byteMask) - SplatI(127);
            level = ShiftRightArith<1>(e + one);
            level = AndNot(Less(level, ZeroI()), level);
            level = Select(Greater(level, maxLevel), maxLevel, level);
        }
        const int first = Extract0(level);
        const bool uniform = !Mip || MaskBits(Equal(level, SplatI(first))) == (1 << kLanes) - 1;
        const F sw = uniform ? Splat(lt.width256[first]) : Lookup(lt.width256, level);
        const F sh = uniform ? Splat(lt.height256[first]) : Lookup(lt.height256, level);
        // u W 256 - 128, floored: the texel to the left and the weight of the one to its right.
        const F sf = Min(Max(u * sw - half, lo), hi);
        const F tf = Min(Max(v * sh - half, lo), hi);
        const I si = FloorToInt(sf), ti = FloorToInt(tf);
        const I xs = ShiftRightArith<8>(si), ys = ShiftRightArith<8>(ti);
        const I row0 = RowIndex<Clamp>(lt, level, ys, uniform, first, cv);
        const I row1 = RowIndex<Clamp>(lt, level, ys + one, uniform, first, cv);
        const I x0 = Column<Clamp>(lt, level, xs, uniform, first, cu);
        const I x1 = Column<Clamp>(lt, level, xs + one, uniform, first, cu);
        Store(at00 + i, row0 + x0), Store(at01 + i, row1 + x0);
        // Where each pair lies side by side, the right-hand texels' places are never read.
        const bool pairs = MaskBits(Equal(x1, x0 + one)) == (1 << kLanes) - 1;
        sideBySide[i / kLanes] = pairs;
        if (!pairs) Store(at10 + i, row0 + x1), Store(at11 + i, row1 + x1);
        Store(fx + i, si & byteMask), Store(fy + i, ti & byteMask);
        if constexpr (Key) {
            const I nx = ShiftRightArith<8>(si + SplatI(128)), ny = ShiftRightArith<8>(ti + SplatI(128));
            const I nearest = RowIndex<Clamp>(lt, level, ny, uniform, first, cv) +
                              Column<Clamp>(lt, level, nx, uniform, first, cu);
            const int hit = MaskBits(Equal(Gather(texels, nearest), key));
            for (int k = 0; k < kLanes && i + k < b.n; ++k)
                if ((hit >> k) & 1) b.kill[i + k] = 1;
        }
    }
    for (int i = 0; i < b.n; i += kLanes) {
        const I a00 = Load(at00 + i), a01 = Load(at01 + i);
        I t00, t10, t01, t11;
        if (sideBySide[i / kLanes]) {
            GatherPairs(texels, a00, t00, t10);
            GatherPairs(texels, a01, t01, t11);
        } else {
            t00 = Gather(texels, a00), t10 = Gather(texels, Load(at10 + i));
            t01 = Gather(texels, a01), t11 = Gather(texels, Load(at11 + i));
        }
        Store(out + i, Bilinear(t00, t10, t01, t11, Load(fx + i), Load(fy + i)));
    }
}

template <bool Mip, bool Clamp>
SampleFn BilinearByKey(bool key) {
    return key ? SampleBilinear<Mip, true, Clamp> : SampleBilinear<Mip, false, Clamp>;
}

template <bool Clamp>
SampleFn BilinearByMip(const SamplerChoice& c, bool key) {
    return c.mip ? BilinearByKey<true, Clamp>(key) : BilinearByKey<false, Clamp>(key);
}

SampleFn SelectSampler(const SamplerChoice& c, bool key) {
    if (LanesSample(c)) return c.clamp ? BilinearByMip<true>(c, key) : BilinearByMip<false>(c, key);
    return SelectScalarSampler(c, key);
}
