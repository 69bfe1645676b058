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

// `uniform` says that every lane takes level `first`. The row mask of each lane's level:
inline I RowMask(const LevelTables& t, I level, bool uniform, int first) {
    return uniform ? SplatI(t.heightMask[first]) : Lookup(t.heightMask, level);
}
// from level 0's first texel, the first texel of row y (already wrapped or clamped).
inline I RowStart(const LevelTables& t, I level, I y, bool uniform, int first) {
    if (uniform) return SplatI(t.offset[first]) + ShiftLeftBy(y, t.shift[first]);
    return Lookup(t.offset, level) + ShiftLeftEach(y, Lookup(t.shift, level));
}
// From level 0's first texel: the first texel of row y of each lane's level, and column x
// within a row (x and y wrapped or clamped).
template <bool Clamp>
inline I RowIndex(const LevelTables& t, I level, I y, bool uniform, int first, bool clamp) {
    return RowStart(t, level, Address<Clamp>(y, RowMask(t, level, uniform, first), clamp), uniform, first);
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
    int32_t below[Batch::kRoom / kLanes];    // the lower row's distance from the upper, or 0
    const int n = b.n;                       // the stores to out leave it alone
    for (int i = 0; i < n; i += kLanes) {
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
        const I rowMask = RowMask(lt, level, uniform, first);
        const I y0 = Address<Clamp>(ys, rowMask, cv), y1 = Address<Clamp>(ys + one, rowMask, cv);
        const I row0 = RowStart(lt, level, y0, uniform, first),
                row1 = RowStart(lt, level, y1, uniform, first);
        const I x0 = Column<Clamp>(lt, level, xs, uniform, first, cu);
        const I x1 = Column<Clamp>(lt, level, xs + one, uniform, first, cu);
        Store(at00 + i, row0 + x0);
        // Where every lane's lower row is the next one of a level shared by all, the lower
        // texels lie one row's width past the upper ones and their places are never read.
        const bool down = uniform && MaskBits(Equal(y1, y0 + one)) == (1 << kLanes) - 1;
        below[i / kLanes] = down ? 1 << lt.shift[first] : 0;
        // Where each pair lies side by side, the right-hand texels' places are never read.
        const bool pairs = MaskBits(Equal(x1, x0 + one)) == (1 << kLanes) - 1;
        sideBySide[i / kLanes] = pairs;
        if (!down || !pairs) Store(at01 + i, row1 + x0);
        if (!pairs) Store(at10 + i, row0 + x1), Store(at11 + i, row1 + x1);
        Store(fx + i, si & byteMask), Store(fy + i, ti & byteMask);
        if constexpr (Key) {
            const I nx = ShiftRightArith<8>(si + SplatI(128)), ny = ShiftRightArith<8>(ti + SplatI(128));
            const I nearest = RowIndex<Clamp>(lt, level, ny, uniform, first, cv) +
                              Column<Clamp>(lt, level, nx, uniform, first, cu);
            const int hit = MaskBits(Equal(Gather(texels, nearest), key));
            for (int k = 0; k < kLanes && i + k < n; ++k)
                if ((hit >> k) & 1) b.kill[i + k] = 1;
        }
    }
    for (int i = 0; i < n; i += kLanes) {
        const int g = i / kLanes;
        I t00, t10, t01, t11;
        if (sideBySide[g]) {
            const LaneIndices upper = IndicesAt(at00 + i);
            PairsAt(texels, upper, t00, t10);
            if (below[g])
                PairsAt(texels + below[g], upper, t01, t11);
            else
                PairsAt(texels, IndicesAt(at01 + i), t01, t11);
        } else {
            t00 = Gather(texels, Load(at00 + i)), t10 = Gather(texels, Load(at10 + i));
            t01 = Gather(texels, Load(at01 + i)), t11 = Gather(texels, Load(at11 + i));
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
