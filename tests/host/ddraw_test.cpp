/*
 * Exercises the host's DirectDraw: driver enumeration, display modes, surfaces, locks, blits, flip
 * chains, gamma, video memory limits and device contexts. The fixture supplies IDirectDraw and
 * IDirectDraw4, which share one object, and helpers that set the mode and create surfaces. Tests
 * follow pixels from a surface through a blit, flip or unlock to the picture recorded by h.Null(),
 * where the present count, the last frame and the shown frame can be read. Machine settings and
 * named faults are changed inside the tests to bring out refusals. Tests that need a primary
 * surface set the mode first and release their surfaces themselves.
 */
#include <gtest/gtest.h>

#include <stb_image.h>

#include <functional>

#include "host/api.h"
#include "host/testkit/testkit.h"

using host::testkit::Harness;

namespace {

struct DDraw : ::testing::Test {
    Harness h;
    IDirectDraw* dd = nullptr;
    IDirectDraw4* dd4 = nullptr;

    void SetUp() override {
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
        ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&dd4)), DD_OK);
    }
    void TearDown() override {
        SafeRelease(dd4);
        SafeRelease(dd);
    }

    // The cooperative level must come first, since a mode change without the exclusive level is
    // refused with DDERR_NOEXCLUSIVEMODE. A failed ASSERT here only leaves this helper; the
    // calling test goes on. The parameter h hides the fixture's harness of the same name.
    void Exclusive(DWORD w = 640, DWORD h = 480, DWORD bpp = 16) {
        ASSERT_EQ(dd4->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
        ASSERT_EQ(dd4->SetDisplayMode(w, h, bpp, 0, 0), DD_OK);
    }

    // Creates an offscreen surface whose reference belongs to the caller. A failed creation is
    // reported without stopping the test, and the result is then whatever CreateSurface left in s,
    // which starts as null.
    IDirectDrawSurface4* Plain(int w, int hgt, const PixelFormat& f, DWORD mem = DDSCAPS_SYSTEMMEMORY) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        d.dwWidth = static_cast<DWORD>(w);
        d.dwHeight = static_cast<DWORD>(hgt);
        d.ddpfPixelFormat = MakeRgbPixelFormat(f);
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | mem;
        IDirectDrawSurface4* s = nullptr;
        EXPECT_EQ(dd4->CreateSurface(&d, &s, nullptr), DD_OK);
        return s;
    }

    // No size or format is given, because a primary surface takes both from the current display
    // mode: after Exclusive() it is 640 x 480 with 16 bits. With chain set, one back buffer is
    // created along with it, to be fetched through GetAttachedSurface.
    IDirectDrawSurface4* Primary(bool chain) {
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | (chain ? DDSD_BACKBUFFERCOUNT : 0);
        d.dwBackBufferCount = chain ? 1 : 0;
        d.ddsCaps.dwCaps =
            DDSCAPS_PRIMARYSURFACE | (chain ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0) | DDSCAPS_3DDEVICE;
        IDirectDrawSurface4* s = nullptr;
        EXPECT_EQ(dd4->CreateSurface(&d, &s, nullptr), DD_OK);
        return s;
    }
};

// The pixels of a surface as rows of values.
std::vector<std::vector<DWORD>> Rows(IDirectDrawSurface4* s) {
    PixelView v = s->Pixels();
    std::vector<std::vector<DWORD>> rows(static_cast<size_t>(v.height));
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            rows[static_cast<size_t>(y)].push_back(ReadPixel(v, x, y));
    return rows;
}

// Each pixel gets base + 16y + x, so its value tells where it came from. This is unique only up to
// 16 columns: in a wider surface, column 16 of row 0 equals column 0 of row 1.
void Fill(IDirectDrawSurface4* s, DWORD base) {
    PixelView v = s->Pixels();
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            WritePixel(v, x, y, base + static_cast<DWORD>(y * 16 + x));
}

using Grid = std::vector<std::vector<DWORD>>;

}  // namespace

TEST_F(DDraw, TheEnumerationReportsThePrimaryDriverWithoutAGuid) {
    auto& drivers = host::machine::Display().drivers;
    // The second driver is a copy of the standard one, made distinct by its flag, GUID and
    // description. The GUID matters most, because DirectDrawCreate finds the board by it.
    drivers.push_back(host::machine::StandardDisplayDriver());
    drivers[1].primary = false;
    drivers[1].guid = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    drivers[1].description = "Second board";
    struct Seen {
        std::vector<std::string> names;
        std::vector<bool> guids;
    } seen;
    ASSERT_EQ(DirectDrawEnumerateA(
                  [](GUID* g, char* desc, char*, void* ctx) -> BOOL {
                      auto* s = static_cast<Seen*>(ctx);
                      s->names.push_back(desc);
                      // The primary driver is reported with a null GUID, so the callback records
                      // only whether there was one; the expected list is false, then true.
                      s->guids.push_back(g != nullptr);
                      return TRUE;
                  },
                  &seen),
              DD_OK);
    EXPECT_EQ(seen.names, (std::vector<std::string>{"Primary Display Driver", "Second board"}));
    EXPECT_EQ(seen.guids, (std::vector<bool>{false, true}));
    IDirectDraw* second = nullptr;
    ASSERT_EQ(DirectDrawCreate(&drivers[1].guid, &second, nullptr), DD_OK);
    GUID unknown = {9, 9, 9, {}};
    IDirectDraw* none = nullptr;
    EXPECT_EQ(DirectDrawCreate(&unknown, &none, nullptr), DDERR_INVALIDPARAMS);
    second->Release();
}

TEST_F(DDraw, BothInterfacesShareOneReferenceCount) {
    // The fixture holds two references, one from DirectDrawCreate and one from QueryInterface.
    // AddRef through one interface makes 3, and Release through the other brings the same count
    // back to 2.
    EXPECT_EQ(dd->AddRef(), 3u);
    EXPECT_EQ(dd4->Release(), 2u);
    IDirect3D3* d3d = nullptr;
    ASSERT_EQ(dd4->QueryInterface(IID_IDirect3D3, reinterpret_cast<void**>(&d3d)), DD_OK);
    EXPECT_EQ(dd->AddRef(), 4u);  // Direct3D holds the DirectDraw object
    dd->Release();
    d3d->Release();
    // With Direct3D gone the count is 2 again and this AddRef makes it 3. The release below
    // restores the two references that TearDown gives back.
    EXPECT_EQ(dd->AddRef(), 3u);
    dd->Release();
}

TEST_F(DDraw, DisplayModesNeedTheExclusiveLevelAndAModeOfTheDriver) {
    EXPECT_EQ(dd4->SetDisplayMode(640, 480, 16, 0, 0), DDERR_NOEXCLUSIVEMODE);
    ASSERT_EQ(dd4->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    EXPECT_EQ(dd4->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    EXPECT_EQ(dd4->SetDisplayMode(640, 480, 8, 0, 0), DD_OK);
    EXPECT_EQ(dd4->SetDisplayMode(1600, 1200, 16, 0, 0), DDERR_INVALIDMODE);
    DWORD w, hh, bpp;
    host::ddraw::CurrentMode(&w, &hh, &bpp);
    // Packs width, height and bytes per pixel into one number: 6400000 + 4800 + 1 stands for 640 x
    // 480 at 8 bits. That is the last accepted mode, so the refused 1600 x 1200 request changed
    // nothing.
    EXPECT_EQ(w * 10000 + hh * 10 + bpp / 8, 640u * 10000 + 4800 + 1);
    // Leaving the exclusive level also drops the mode, which CurrentMode then reports as width 0.
    ASSERT_EQ(dd4->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    host::ddraw::CurrentMode(&w, &hh, &bpp);
    EXPECT_EQ(w, 0u);
    int modes = 0;
    dd4->EnumDisplayModes(DDEDM_STANDARDVGAMODES, nullptr, &modes, [](DDSURFACEDESC2*, void* c) -> HRESULT {
        ++*static_cast<int*>(c);
        return DDENUMRET_OK;
    });
    EXPECT_EQ(modes, static_cast<int>(host::machine::StandardModes().size()));
}

TEST_F(DDraw, SurfacesHoldTheirPixelsWithARealPitch) {
    host::machine::Display().pitchPadding = 12;
    IDirectDrawSurface4* s = Plain(5, 3, kFormat565);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(d.lPitch, 12 + 12);  // 5 x 2 bytes rounded to 12, plus the padding
    EXPECT_EQ(d.dwWidth, 5u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRBitMask, 0xF800u);
    // A second lock is refused while the first is held. It must also leave d untouched, because
    // the writes below still use its pointer and pitch.
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACEBUSY);
    // Row 2, column 4 starts at byte 2 x 24 + 4 x 2 = 56. The low byte goes first, so 0x34 and
    // then 0x12 read back as 0x1234.
    static_cast<BYTE*>(d.lpSurface)[2 * d.lPitch + 8] = 0x34;
    static_cast<BYTE*>(d.lpSurface)[2 * d.lPitch + 9] = 0x12;
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
    EXPECT_EQ(s->Unlock(nullptr), DDERR_NOTLOCKED);
    EXPECT_EQ(ReadPixel(s->Pixels(), 4, 2), 0x1234u);
    EXPECT_TRUE(s->Caps() & DDSCAPS_SYSTEMMEMORY);
    s->Release();
}

TEST_F(DDraw, LockRetriesAfterStillDrawingAndFaultsFail) {
    IDirectDrawSurface4* s = Plain(4, 4, kFormat888);
    // The last argument asks for two failures, so the third Lock succeeds. The calls pass no
    // DDLOCK_WAIT, so the still-drawing result reaches the caller, which has to retry by itself.
    host::ArmFault("IDirectDrawSurface4::Lock:WasStillDrawing", 0, 2);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_WASSTILLDRAWING);
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DD_OK);
    s->Unlock(nullptr);
    s->Release();
}

// Both pixel sizes of the words the copies and fills move whole (four bytes and two).
class DDrawWords : public DDraw, public ::testing::WithParamInterface<PixelFormat> {};

TEST_P(DDrawWords, BlitsFillCopyStretchAndKeyWithinTheSurface) {
    IDirectDrawSurface4* dst = Plain(4, 3, GetParam());
    IDirectDrawSurface4* src = Plain(2, 2, GetParam());
    Fill(src, 0x100);  // 100 101 / 110 111
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    struct Case {
        const char* what;
        std::function<HRESULT()> blit;
        Grid expect;
    };
    // The lambdas capture fx, dst and src by reference and run later, in list order. State set by
    // one case therefore lasts into the next: the source's colour key and the key in fx stay set,
    // and only matter where a flag asks for them.
    std::vector<Case> cases = {
        {"fill clipped to the surface",
         [&] {
             fx.dwFillColor = 7;
             // Clipping 2..9 by 1..9 to the 4 x 3 surface leaves columns 2 to 3 and rows 1 to 2.
             RECT r{2, 1, 9, 9};
             return dst->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
         },
         {{0, 0, 0, 0}, {0, 0, 7, 7}, {0, 0, 7, 7}}},
        {"copy to a rectangle",
         [&] {
             RECT r{1, 0, 3, 2};
             return dst->Blt(&r, src, nullptr, DDBLT_WAIT, nullptr);
         },
         {{0, 0x100, 0x101, 0}, {0, 0x110, 0x111, 0}, {0, 0, 0, 0}}},
        {"stretched by point sampling",
         [&] { return dst->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr); },
         {{0x100, 0x100, 0x101, 0x101}, {0x100, 0x100, 0x101, 0x101}, {0x110, 0x110, 0x111, 0x111}}},
        {"fast copy with the source key, partly outside",
         [&] {
             // Both ends of the key range count, so 0x101 and 0x110 are transparent. At x = 3 only
             // source column 0 lands on the surface: 0x100 is written to row 1, while 0x110 is
             // skipped and row 2 keeps its 0.
             DDCOLORKEY key{0x101, 0x110};
             src->SetColorKey(DDCKEY_SRCBLT, &key);
             return dst->BltFast(3, 1, src, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT);
         },
         {{0, 0, 0, 0}, {0, 0, 0, 0x100}, {0, 0, 0, 0}}},
        {"stretched with the source key",
         [&] {
             // Scaling takes source column x * 2 / 4 and row y * 2 / 3, so rows 0 and 1 both read
             // source row 0 and row 2 reads source row 1. The key then removes 0x101 and 0x110,
             // leaving one block each of 0x100 and 0x111.
             DDCOLORKEY key{0x101, 0x110};
             src->SetColorKey(DDCKEY_SRCBLT, &key);
             return dst->Blt(nullptr, src, nullptr, DDBLT_KEYSRC | DDBLT_WAIT, nullptr);
         },
         {{0x100, 0x100, 0, 0}, {0x100, 0x100, 0, 0}, {0, 0, 0x111, 0x111}}},
        {"one for one with a key, the source rectangle past the source",
         [&] {
             // The key in fx must replace the source's own. The range left on src by the previous
             // case would have dropped 0x101, yet it is expected to arrive. Source column 2
             // doesn't exist, so destination column 1 keeps its 0.
             fx.ddckSrcColorkey = DDCOLORKEY{0x110, 0x110};
             RECT r{0, 1, 2, 3}, from{1, 0, 3, 2};
             return dst->Blt(&r, src, &from, DDBLT_KEYSRCOVERRIDE | DDBLT_WAIT, &fx);
         },
         {{0, 0, 0, 0}, {0x101, 0, 0, 0}, {0x111, 0, 0, 0}}},
        {"stretched, the source rectangle past the source",
         [&] {
             // Each source column covers two destination columns. Column 1 gives 0x101 twice;
             // column 2 lies outside the source, so the other half is left as it was.
             RECT r{0, 0, 4, 1}, from{1, 0, 3, 2};
             return dst->Blt(&r, src, &from, DDBLT_WAIT, nullptr);
         },
         {{0x101, 0x101, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"one for one, the destination partly off the surface",
         [&] {
             // Starting at -1, destination column 0 receives source column 1, and row 2 receives
             // source row 0. Of the four source pixels only 0x101 remains.
             RECT r{-1, 2, 1, 4};
             return dst->Blt(&r, src, nullptr, DDBLT_WAIT, nullptr);
         },
         {{0, 0, 0, 0}, {0, 0, 0, 0}, {0x101, 0, 0, 0}}},
    };
    for (auto& c : cases) {
        // Clears dst before each case, so that the zeros in an expected grid mean "not written".
        // The fill case leaves 7 in dwFillColor, hence the reset.
        fx.dwFillColor = 0;
        dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
        EXPECT_EQ(c.blit(), DD_OK) << c.what;
        EXPECT_EQ(Rows(dst), c.expect) << c.what;
    }
    // Left is greater than right, so this is an inverted rectangle and gets an error, unlike one
    // that merely reaches past the edge and is clipped.
    RECT bad{3, 0, 1, 1};
    EXPECT_EQ(dst->Blt(&bad, src, nullptr, 0, nullptr), DDERR_INVALIDRECT);
    src->Release();
    dst->Release();
}

// Rows long enough for the copies' blocks of many words, the key range's ends in them, and a range
// that reaches past the format's largest word.
TEST_P(DDrawWords, KeyedRowsLongerThanABlockKeepTheDestinationsWordsInTheRange) {
    constexpr int kWide = 21;
    // One spare column on each side of the copied area keeps the fill value 7, so a block that
    // writes too far left or right is noticed.
    IDirectDrawSurface4* dst = Plain(kWide + 2, 2, GetParam());
    IDirectDrawSurface4* src = Plain(kWide, 2, GetParam());
    Fill(src, 0xFFF0);  // 0xFFF0 + x on row 0, 0x10000 + x on row 1 (8-8-8 only)
    // Both ends are inclusive. The first range hits columns 3 to 11 of row 0; the second starts at
    // column 9, and in 8-8-8 it also covers the whole of row 1, 0x10000 to 0x10014.
    const struct {
        DDCOLORKEY key;
        const char* what;
    } ranges[] = {{{0xFFF3, 0xFFFB}, "inside the row"}, {{0xFFF9, 0x1FFFF}, "past the largest word"}};
    for (const auto& range : ranges) {
        DDBLTFX fx{};
        fx.dwSize = sizeof fx;
        fx.dwFillColor = 7;
        dst->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
        fx.ddckSrcColorkey = range.key;
        RECT r{1, 0, kWide + 1, 2};
        ASSERT_EQ(dst->Blt(&r, src, nullptr, DDBLT_KEYSRCOVERRIDE | DDBLT_WAIT, &fx), DD_OK);
        const PixelView from = src->Pixels(), to = dst->Pixels();
        for (int y = 0; y < 2; ++y) {
            EXPECT_EQ(ReadPixel(to, 0, y), 7u) << range.what;
            EXPECT_EQ(ReadPixel(to, kWide + 1, y), 7u) << range.what;
            for (int x = 0; x < kWide; ++x) {
                // The expectation starts from the word actually stored in the source, not from the
                // formula in Fill, because 5-6-5 can't hold the values above 0xFFFF.
                const DWORD p = ReadPixel(from, x, y);
                const bool keyed = p >= range.key.dwColorSpaceLowValue && p <= range.key.dwColorSpaceHighValue;
                EXPECT_EQ(ReadPixel(to, x + 1, y), keyed ? 7u : p) << range.what << " at " << x << ", " << y;
            }
        }
    }
    src->Release();
    dst->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, DDrawWords, ::testing::Values(kFormat888, kFormat565));

TEST_F(DDraw, BlitsBetweenFormatsConvertThePixels) {
    IDirectDrawSurface4* dst = Plain(1, 1, kFormat888);
    IDirectDrawSurface4* src = Plain(1, 1, kFormat565);
    // The five red bits must expand to the full range: 31 becomes 255, whereas a plain shift would
    // give 248.
    WritePixel(src->Pixels(), 0, 0, 0xF800);  // full red
    ASSERT_EQ(dst->BltFast(0, 0, src, nullptr, 0), DD_OK);
    EXPECT_EQ(ReadPixel(dst->Pixels(), 0, 0), 0xFF0000u);
    src->Release();
    dst->Release();
}

TEST_F(DDraw, AFlipChainSwapsAndPresentsAndHoldsItsBackBuffer) {
    Exclusive();
    IDirectDrawSurface4* front = Primary(true);
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    IDirectDrawSurface4* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    // One reference is held by the chain and one came from GetAttachedSurface.
    EXPECT_EQ(back->RefCount(), 2u);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(front->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 640u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 16u);
    EXPECT_EQ(d.dwBackBufferCount, 1u);
    EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);
    // Only the back buffer gets this green pixel. After the flip it must be in front, and the back
    // buffer must show the old front's 0, which proves a swap rather than a copy. The two pointers
    // keep their roles; the pixels change places.
    WritePixel(back->Pixels(), 3, 4, 0x07E0);
    int before = h.Null().PresentCount();
    ASSERT_EQ(front->Flip(nullptr, 0), DD_OK);
    EXPECT_EQ(h.Null().PresentCount(), before + 1);
    EXPECT_EQ(ReadPixel(front->Pixels(), 3, 4), 0x07E0u);
    EXPECT_EQ(ReadPixel(*h.Null().LastFrame(), 3, 4), 0x07E0u);
    // The shown frame is a flat array of 32-bit pixels, 640 to a row, so (3, 4) is at index 2563.
    // Green 0x07E0 has become opaque 0xFF00FF00.
    EXPECT_EQ(h.Null().ShownFrame()[4 * 640 + 3], 0xFF00FF00u);
    EXPECT_EQ(ReadPixel(back->Pixels(), 3, 4), 0u);
    // The test's own reference goes first and leaves the chain's; releasing the front then reaches
    // zero.
    EXPECT_EQ(back->Release(), 1u);
    EXPECT_EQ(front->Release(), 0u);
}

TEST_F(DDraw, APrimaryWithoutBackBufferCannotFlipAndABlitToItPresents) {
    Exclusive();
    IDirectDrawSurface4* front = Primary(false);
    EXPECT_EQ(front->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
    // Only one primary surface may exist at a time, so this request must fail while front is
    // alive.
    IDirectDrawSurface4* second = nullptr;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    EXPECT_EQ(dd4->CreateSurface(&d, &second, nullptr), DDERR_PRIMARYSURFACEALREADYEXISTS);
    IDirectDrawSurface4* render = Plain(640, 480, kFormat565);
    WritePixel(render->Pixels(), 0, 0, 0x001F);
    // Creating surfaces and writing offscreen pixels present nothing. Without a back buffer, the
    // blit to the primary is what brings the picture out.
    EXPECT_EQ(h.Null().PresentCount(), 0);
    ASSERT_EQ(front->BltFast(0, 0, render, nullptr, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(h.Null().PresentCount(), 1);
    EXPECT_EQ(h.Null().ShownFrame()[0], 0xFF0000FFu);
    render->Release();
    front->Release();
}

TEST_F(DDraw, TheGammaRampAppliesToThePresentedPictureOnly) {
    Exclusive(640, 480, 32);
    IDirectDrawSurface4* front = Primary(true);
    IDirectDrawGammaControl* gamma = nullptr;
    ASSERT_EQ(front->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&gamma)), DD_OK);
    DDGAMMARAMP ramp;
    for (int i = 0; i < 256; ++i) {
        // Multiplying by 257 spreads 0..255 over the full 16 bits, since 255 x 257 = 65535. Entry
        // 0 of the inverted red ramp is therefore 0xFFFF, as read back below.
        ramp.red[i] = static_cast<WORD>((255 - i) * 257);  // red inverted
        ramp.green[i] = ramp.blue[i] = static_cast<WORD>(i * 257);
    }
    ASSERT_EQ(gamma->SetGammaRamp(0, &ramp), DD_OK);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0x204060;
    front->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    // The frame as drawn keeps its colour. In the shown one, red 0x20 turns into 255 - 32 = 223 =
    // 0xDF, while green and blue pass through their straight ramps.
    EXPECT_EQ(ReadPixel(*h.Null().LastFrame(), 10, 10), 0x204060u);
    EXPECT_EQ(h.Null().ShownFrame()[10], 0xFFDF4060u);
    DDGAMMARAMP back;
    gamma->GetGammaRamp(0, &back);
    EXPECT_EQ(back.red[0], 0xFFFF);

    // The screenshot is the shown picture.
    ASSERT_TRUE(h.Null().WriteScreenshot(h.Path("shot.png")));
    int w = 0, hh = 0, n = 0;
    // Three channels are requested, so png holds red, green and blue bytes, and the first pixel
    // must be 0xDF4060, with the ramp applied.
    unsigned char* png = stbi_load(h.Path("shot.png").c_str(), &w, &hh, &n, 3);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(hh, 480);
    EXPECT_EQ(png[0] * 65536 + png[1] * 256 + png[2], 0xDF4060);
    stbi_image_free(png);
    EXPECT_TRUE(h.Null().WriteScreenshot(h.Path("shot.tga")));
    // A TGA header takes 18 bytes, so a larger file holds picture data as well.
    EXPECT_GT(h.ReadFile("shot.tga").size(), 18u);

    // The setting is read at query time: a new request is refused although the interface obtained
    // earlier is still held and released below.
    host::machine::Display().drivers[0].gamma = false;
    IDirectDrawGammaControl* none = nullptr;
    EXPECT_EQ(front->QueryInterface(IID_IDirectDrawGammaControl, reinterpret_cast<void**>(&none)),
              E_NOINTERFACE);
    gamma->Release();
    front->Release();
}

TEST_F(DDraw, TheOwnersWindowTakesTheModesSizeAtTheFirstPicture) {
    // The window starts at (10, 10) with 320 x 240. Setting the level and the mode leaves its size
    // alone; the first flip moves it to the origin and gives it the mode's 800 x 600.
    HWND w = CreateWindowExA(0, "STATIC", "game", WS_POPUP | WS_VISIBLE, 10, 10, 320, 240, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_EQ(dd4->SetCooperativeLevel(w, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(dd4->SetDisplayMode(800, 600, 16, 0, 0), DD_OK);
    IDirectDrawSurface4* front = Primary(true);
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.right - r.left, 320);  // nothing shown yet
    front->Flip(nullptr, 0);
    GetWindowRect(w, &r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{0, 0, 800, 600}));
    front->Release();
}

TEST_F(DDraw, VideoMemoryHasABudgetAndDepthBuffersCanBeForcedOut) {
    // A 64 x 64 surface at four bytes per pixel takes 16384 bytes. The budget is 16484, so the
    // first one fits and the remaining 100 bytes are too few for a second.
    host::machine::Display().drivers[0].videoMemory = 64 * 64 * 4 + 100;
    IDirectDrawSurface4* a = Plain(64, 64, kFormat888, DDSCAPS_VIDEOMEMORY);
    ASSERT_NE(a, nullptr);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = 64;
    d.ddpfPixelFormat = MakeRgbPixelFormat(kFormat888);
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_VIDEOMEMORY;
    IDirectDrawSurface4* b = nullptr;
    EXPECT_EQ(dd4->CreateSurface(&d, &b, nullptr), DDERR_OUTOFVIDEOMEMORY);
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;  // no wish: system memory when video memory is full
    ASSERT_EQ(dd4->CreateSurface(&d, &b, nullptr), DD_OK);
    EXPECT_TRUE(b->Caps() & DDSCAPS_SYSTEMMEMORY);
    a->Release();
    // Zero shows two things: releasing a gave its bytes back, and b, which fell back to system
    // memory, was never charged.
    EXPECT_EQ(host::ddraw::VideoMemoryUsed(0), 0u);
    b->Release();

    // With this set, a depth buffer that explicitly asks for video memory is still created, but
    // its caps must not claim video memory.
    host::machine::Display().drivers[0].depthInSystemMemory = true;
    DDSURFACEDESC2 z{};
    z.dwSize = sizeof z;
    z.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    z.dwWidth = z.dwHeight = 8;
    z.ddpfPixelFormat = MakeDepthPixelFormat(16);
    z.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
    IDirectDrawSurface4* depth = nullptr;
    ASSERT_EQ(dd4->CreateSurface(&z, &depth, nullptr), DD_OK);
    EXPECT_FALSE(depth->Caps() & DDSCAPS_VIDEOMEMORY);
    depth->Release();
}

TEST_F(DDraw, MipChainsHalveEachLevel) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT;
    d.dwWidth = 8;
    d.dwHeight = 2;
    // Each side halves and stops at 1, so 8 x 2 gives 4 x 1, 2 x 1 and 1 x 1: four levels in all.
    d.dwMipMapCount = 4;
    d.ddpfPixelFormat = MakeRgbPixelFormat(kFormat565);
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    IDirectDrawSurface4* top = nullptr;
    ASSERT_EQ(dd4->CreateSurface(&d, &top, nullptr), DD_OK);
    std::vector<std::pair<int, int>> sizes;
    IDirectDrawSurface4* level = top;
    // The loop releases every level it visits. This extra reference pays for the top one, so that
    // top is still valid for its own release at the end.
    level->AddRef();
    while (level) {
        sizes.push_back({level->Pixels().width, level->Pixels().height});
        DDSCAPS2 caps{DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, 0, 0, 0};
        IDirectDrawSurface4* next = nullptr;
        // The next level is fetched with its own reference before the current one is let go. At
        // the smallest level the call fails, which ends the walk.
        HRESULT hr = level->GetAttachedSurface(&caps, &next);
        level->Release();
        level = SUCCEEDED(hr) ? next : nullptr;
    }
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{8, 2}, {4, 1}, {2, 1}, {1, 1}}));
    top->Release();
}

TEST_F(DDraw, EveryCreatingCallHasItsFaultPoint) {
    const char* points[] = {"IDirectDraw4::GetCaps", "IDirectDraw4::EnumDisplayModes",
                            "IDirectDraw4::SetCooperativeLevel", "IDirectDraw4::CreateSurface"};
    // Arms one fault per round and makes just the matching call. The name is compared as
    // std::string because == on two char pointers would compare addresses.
    for (const char* p : points) {
        host::DisarmFaults();
        host::ArmFault(p);
        DDCAPS caps{};
        caps.dwSize = sizeof caps;
        DDSURFACEDESC2 d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        IDirectDrawSurface4* s = nullptr;
        HRESULT hr = std::string(p) == "IDirectDraw4::GetCaps" ? dd4->GetCaps(&caps, nullptr)
                     : std::string(p) == "IDirectDraw4::EnumDisplayModes"
                         ? dd4->EnumDisplayModes(0, nullptr, nullptr,
                                                 [](DDSURFACEDESC2*, void*) -> HRESULT { return 1; })
                     : std::string(p) == "IDirectDraw4::SetCooperativeLevel"
                         ? dd4->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)
                         : dd4->CreateSurface(&d, &s, nullptr);
        EXPECT_TRUE(FAILED(hr)) << p;
        // A failed CreateSurface must leave the output pointer null; in the other rounds s is
        // simply never passed on.
        EXPECT_EQ(s, nullptr) << p;
    }
    host::DisarmFaults();
    host::ArmFault("DirectDrawEnumerateA");
    EXPECT_EQ(DirectDrawEnumerateA([](GUID*, char*, char*, void*) -> BOOL { return TRUE; }, nullptr),
              DDERR_GENERIC);
    EXPECT_STREQ(ResultName(DDERR_NOTFLIPPABLE), "DDERR_NOTFLIPPABLE");
}

TEST_F(DDraw, ADeviceContextDrawsOnTheSurfaceAndHoldsItWhileItIsOut) {
    IDirectDrawSurface4* s = Plain(8, 4, kFormat565);
    IDirectDrawSurface4* other = Plain(8, 4, kFormat565);
    // With no context out, the answer is DDERR_NODC even for a null handle. Once one is out, the
    // same call gives DDERR_INVALIDPARAMS instead.
    EXPECT_EQ(s->ReleaseDC(nullptr), DDERR_NODC);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    ASSERT_TRUE(IsViewDC(dc));
    HDC second = nullptr;
    EXPECT_EQ(s->GetDC(&second), DDERR_DCALREADYCREATED);
    EXPECT_EQ(second, nullptr);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    // While the context is out the surface counts as busy for locking, as the destination of a
    // blit, and as the source of a blit to another surface.
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY);
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_SURFACEBUSY);
    EXPECT_EQ(other->Blt(nullptr, s, nullptr, 0, nullptr), DDERR_SURFACEBUSY);

    // The context draws straight on the surface's pixels; they stay there after ReleaseDC.
    SetPixel(dc, 2, 1, RGB(255, 255, 255));
    // Leaves a colour other than the default in this context, so that the later check for black
    // proves a new context doesn't inherit it.
    SetTextColor(dc, RGB(255, 0, 0));
    EXPECT_EQ(ReadPixel(s->Pixels(), 2, 1), 0xFFFFu);
    EXPECT_EQ(s->ReleaseDC(nullptr), DDERR_INVALIDPARAMS);  // not the context that is out
    ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
    EXPECT_FALSE(IsViewDC(dc));
    EXPECT_EQ(s->ReleaseDC(dc), DDERR_NODC);
    EXPECT_EQ(ReadPixel(s->Pixels(), 2, 1), 0xFFFFu);
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACEBUSY);  // nor a context while locked
    s->Unlock(nullptr);

    // Every context starts with the default state.
    ASSERT_EQ(s->GetDC(&dc), DD_OK);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    // The fault is armed for a single call and used up on the other surface, while s still has its
    // context out for the release that follows.
    host::ArmFault("IDirectDrawSurface4::GetDC", 0, 1);
    HDC failed = nullptr;
    EXPECT_EQ(other->GetDC(&failed), DDERR_CANTCREATEDC);
    // A surface released with its context out takes the context with it.
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_FALSE(IsViewDC(dc));
    EXPECT_EQ(other->Release(), 0u);
}

TEST_F(DDraw, NeitherBufferOfAFlipChainFlipsWhileItsContextIsOutAndReleasingOnePresents) {
    Exclusive();
    IDirectDrawSurface4* front = Primary(true);
    DDSCAPS2 caps{DDSCAPS_BACKBUFFER, 0, 0, 0};
    IDirectDrawSurface4* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(&caps, &back), DD_OK);
    HDC dc = nullptr;
    // The flip is refused for a context on either buffer: here on the back one, further down on
    // the front one. Releasing the context makes the chain flippable again.
    ASSERT_EQ(back->GetDC(&dc), DD_OK);
    EXPECT_EQ(front->Flip(nullptr, 0), DDERR_SURFACEBUSY);
    ASSERT_EQ(back->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(front->Flip(nullptr, 0), DD_OK);
    ASSERT_EQ(front->GetDC(&dc), DD_OK);
    EXPECT_EQ(front->Flip(nullptr, 0), DDERR_SURFACEBUSY);
    SetPixel(dc, 5, 6, RGB(0, 255, 0));
    // Taken just before the release because the successful flip above has already been counted.
    // Giving back the front buffer's context must add exactly one present, with the green pixel in
    // it.
    int before = h.Null().PresentCount();
    ASSERT_EQ(front->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(h.Null().PresentCount(), before + 1);
    EXPECT_EQ(ReadPixel(*h.Null().LastFrame(), 5, 6), 0x07E0u);
    back->Release();
    front->Release();
}

TEST_F(DDraw, AReadOnlyLockOfThePrimarySurfaceNeitherPresentsNorCountsAsAChange) {
    Exclusive(640, 480, 16);
    IDirectDrawSurface4* front = Primary(true);
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    // Both counters are read after the surface exists, so only the locks below can move them. No
    // pixel is written in either case: what counts is whether the lock allowed writing, not
    // whether anything changed.
    const int presents = h.Null().PresentCount();
    const DWORD changes = front->Changes();
    ASSERT_EQ(front->Lock(nullptr, &d, DDLOCK_READONLY | DDLOCK_WAIT, nullptr), DD_OK);
    ASSERT_EQ(front->Unlock(nullptr), DD_OK);
    EXPECT_EQ(h.Null().PresentCount(), presents);
    EXPECT_EQ(front->Changes(), changes);
    // A lock that may write presents what it left.
    ASSERT_EQ(front->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    ASSERT_EQ(front->Unlock(nullptr), DD_OK);
    EXPECT_EQ(h.Null().PresentCount(), presents + 1);
    EXPECT_EQ(front->Changes(), changes + 1);
    front->Release();
}
