// Darkening a surface and fading the screen to black.
#include <gtest/gtest.h>

#include "tests/ui/interface_world.h"
#include "tests/ui/screen_world.h"
#include "ui/widgets/bitmap.h"

namespace {

// One fade step in counts of the fake clock: 1/64 s, or 15.625 ms.
constexpr LONGLONG kStep = host::clock::kFakeFrequency / 64;

// The caller owns the surface and has to Release it.
IDirectDrawSurface4* MakeSurface(const host::PixelFormat& f, int w = 4, int h = 2) {
    return PlainSurface(w, h, &f);
}

DWORD Get(IDirectDrawSurface4* s, int x, int y) {
    return static_cast<DWORD>(ReadPixel(s->Pixels(), x, y));
}

void Set(IDirectDrawSurface4* s, int x, int y, DWORD p) {
    WritePixel(s->Pixels(), x, y, p);
}

// Copies the rows with their full pitch, padding included, so the bytes outlive later drawing. Two
// pictures compare equal only if their pitches match too.
std::vector<BYTE> Bytes(const host::PixelView& v) {
    const auto* b = static_cast<const BYTE*>(v.bits);
    return {b, b + static_cast<size_t>(v.pitch) * v.height};
}

struct Fades : ::testing::Test, ScreenWorld {
    void SetUp() override { ASSERT_TRUE(ok); }
};

}  // namespace

// Each channel is scaled alone and cut down to a whole number. By 0.34, red 20 gives 6.8 and
// becomes 6, green 40 gives 13.6 and becomes 13, blue 9 gives 3.06 and becomes 3. Bits outside the
// channel masks come out as 0 even at a factor of 1.0, as the top byte 0xAB shows.
TEST_F(Fades, DarkeningScalesEachChannelWithinItsOwnBits) {
    struct Case {
        const char* what;
        host::PixelFormat format;
        DWORD pixel;
        float f;
        DWORD expected;
    };
    const Case cases[] = {
        {"32 bits by a half", kFormat888, 0xFF8040, 0.5f, 0x7F4020},
        {"5-6-5 by a half", kFormat565, 0xFFFF, 0.5f, (15u << 11) | (31u << 5) | 15u},
        {"5-6-5 by a third", kFormat565, (20u << 11) | (40u << 5) | 9u, 0.34f, (6u << 11) | (13u << 5) | 3u},
        {"bits outside the masks", kFormat888, 0xAB123456, 1.0f, 0x00123456},
        {"1.0 keeps 5-6-5", kFormat565, 0x1234, 1.0f, 0x1234},
        {"0 is black", kFormat565, 0xFFFF, 0.0f, 0},
    };
    for (const Case& c : cases) {
        IDirectDrawSurface4* s = MakeSurface(c.format);
        ASSERT_NE(s, nullptr) << c.what;
        // Uses the second row, so the pitch between rows matters to the result.
        Set(s, 1, 1, c.pixel);
        DarkenSurface(s, c.f);
        EXPECT_EQ(Get(s, 1, 1), c.expected) << c.what;
        s->Release();
    }
}

TEST_F(Fades, OtherPixelSizesAndASurfaceThatCannotBeLockedStayAsTheyAre) {
    IDirectDrawSurface4* eight = MakeSurface(kFormat332);
    IDirectDrawSurface4* sixteen = MakeSurface(kFormat565);
    ASSERT_NE(eight, nullptr);
    Set(eight, 0, 0, 0xFF);
    DarkenSurface(eight, 0.5f);
    EXPECT_EQ(Get(eight, 0, 0), 0xFFu);
    Set(sixteen, 0, 0, 0xFFFF);
    // Makes the lock fail. Get reads through Pixels, not through Lock, so the pixel can still be
    // checked.
    host::ArmFault("IDirectDrawSurface4::Lock");
    DarkenSurface(sixteen, 0.5f);
    EXPECT_EQ(Get(sixteen, 0, 0), 0xFFFFu);
    DarkenSurface(nullptr, 0.5f);
    eight->Release();
    sixteen->Release();
}

// For a length of zero or below, nothing is presented and the clock does not move.
TEST_F(Fades, AFadeOfNothingReturnsAtOnce) {
    const int presents = Presents();
    const LONGLONG now = host::clock::FakeNow();
    FadeOutScreen(0);
    FadeOutScreen(-5);
    EXPECT_EQ(Presents(), presents);
    EXPECT_EQ(host::clock::FakeNow(), now);
}

TEST_F(Fades, ATwoSecondFadePresentsOneDarkerCopyEveryStepUntilBlack) {
    // The fade starts on a whole second of the clock, so its steps fall at 0, 15, 31 ... ms.
    host::clock::Advance(host::clock::kFakeFrequency - host::clock::FakeNow() % host::clock::kFakeFrequency);
    // A picture on screen: the splash's gradient through the back buffer.
    QBitmap* back = LoadSystemResource<QBitmap>("BMPSysKELDOBack");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(g_pBackSurf->Blt(nullptr, back->surface, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    ASSERT_EQ(g_pFrontSurf->Flip(nullptr, 0), DD_OK);
    // Kept to compare with the fade's first picture, whose factor is 1 and which must therefore
    // match it byte for byte.
    const std::vector<BYTE> before = Bytes(*h.Null().LastFrame());
    std::vector<std::vector<BYTE>> pictures;
    std::vector<LONGLONG> times;
    bool frontTouched = false;
    // Records every presented picture together with the time at which it appeared.
    h.Null().SetPresentHook([&](const host::FrameView& f) {
        pictures.push_back(Bytes(f.pixels));
        times.push_back(host::clock::FakeNow());
    });
    const LONGLONG start = host::clock::FakeNow();
    const DWORD changes = g_pFrontSurf->Changes();
    FadeOutScreen(2000);
    // Each flip counts as one change of the front surface. A larger total would mean the fade had
    // drawn on it directly.
    frontTouched = g_pFrontSurf->Changes() != changes + pictures.size();
    // 2000 / 15.625 = 128 steps lead from 0 to 2000 ms, and the picture at 0 makes 129.
    ASSERT_EQ(pictures.size(), 129u);
    EXPECT_FALSE(frontTouched);  // only the flips changed the front surface
    EXPECT_EQ(host::clock::FakeNow() - start, 129 * kStep);  // 2.015625 s
    EXPECT_TRUE(pictures.front() == before);
    EXPECT_EQ(std::count(pictures.back().begin(), pictures.back().end(), 0), static_cast<long>(pictures.back().size()));
    // Each step darkens the copy again with its own factor: 1 - elapsed / 2000.
    IDirectDrawSurface4* copy = MakeSurface(kFormat565, 640, 480);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->Blt(nullptr, back->surface, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    const auto ms = [](LONGLONG count) { return static_cast<DWORD>(count * 1000 / host::clock::kFakeFrequency); };
    for (size_t n = 0; n < pictures.size(); ++n) {
        // The clock is already one step on when a picture is presented, so that step is taken off
        // to get the elapsed time its factor was worked out from. Picture 3 gives 46.875 ms, cut
        // to 46. Starting on a whole second keeps the cuts in the two ms() values from shifting
        // the difference by one.
        const DWORD elapsed = ms(times[n] - kStep) - ms(start);
        EXPECT_EQ(elapsed, static_cast<DWORD>(static_cast<double>(n) * 15.625)) << n;
        // The same copy is darkened again each time, so factors and rounding build up and the
        // pictures must be gone through in order. Picture 2 applies 1 - 31 / 2000 = 0.9845 to
        // pixels already scaled by 0.9925.
        DarkenSurface(copy, std::max(0.0f, 1.0f - static_cast<float>(elapsed) / 2000.0f));
        EXPECT_TRUE(pictures[n] == Bytes(copy->Pixels())) << "step " << n;
    }
    // The last step falls on the full length, where the factor is 0, so the fade ends in black
    // whatever the picture was.
    EXPECT_EQ(ms(times.back() - kStep) - ms(start), 2000u);
    copy->Release();
}

TEST_F(Fades, AFadeThatCouldNeverPresentReturnsAtOnce) {
    struct Case {
        const char* what;
        const char* fault;
        IDirectDrawSurface4** missing;
    };
    // Each case takes away one thing the fade needs: its offscreen copy through a fault, or a
    // screen surface by setting the global pointer to null.
    for (const Case& c : {Case{"no copy", "IDirectDraw4::CreateSurface:Offscreen", nullptr},
                          Case{"no front surface", nullptr, &g_pFrontSurf}, Case{"no back buffer", nullptr, &g_pBackSurf}}) {
        if (c.fault) host::ArmFault(c.fault);
        IDirectDrawSurface4* kept = c.missing ? *c.missing : nullptr;
        if (c.missing) *c.missing = nullptr;
        const int presents = Presents();
        const LONGLONG now = host::clock::FakeNow();
        FadeOutScreen(2000);
        // Put back straight after the fade, so the checks and the world's teardown find the
        // surface again.
        if (c.missing) *c.missing = kept;
        EXPECT_EQ(Presents(), presents) << c.what;
        EXPECT_EQ(host::clock::FakeNow(), now) << c.what;
        host::DisarmFaults();
    }
}
