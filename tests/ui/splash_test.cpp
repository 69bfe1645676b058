// The maker's title splash in process on the null host: its first frame, the drone after the
// wait, its five seconds of frames that nothing the player does shortens, the darkening that
// compounds from 2.5 s on, its release, and the quit that ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/sound.h"
#include "shell/startup_sound.h"
#include "tests/ui/screen_world.h"
#include "ui/widgets/bitmap.h"

namespace {

constexpr LONGLONG kStep = host::clock::kFakeFrequency / 64;

// The multimedia clock's milliseconds at a count of the fake clock.
DWORD Ms(LONGLONG count) {
    return static_cast<DWORD>(count * 1000 / host::clock::kFakeFrequency);
}

std::vector<BYTE> Pixels(IDirectDrawSurface4* s) {
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof d;
    std::vector<BYTE> out;
    if (FAILED(s->Lock(nullptr, &d, DDLOCK_READONLY | DDLOCK_WAIT, nullptr))) return out;
    for (DWORD y = 0; y < d.dwHeight; ++y) {
        const BYTE* row = static_cast<const BYTE*>(d.lpSurface) + static_cast<ptrdiff_t>(y) * d.lPitch;
        out.insert(out.end(), row, row + d.dwWidth * 2);
    }
    s->Unlock(nullptr);
    return out;
}

// The splash's run seen through the null driver's presents: the fake clock at each, and the
// picture (as the 16-bit surface held it) and the background bitmap's own pixels at chosen ones.
struct Splash : ::testing::Test, ScreenWorld {
    std::vector<LONGLONG> times;
    std::vector<std::vector<BYTE>> firstPicture;
    std::map<size_t, std::vector<BYTE>> bitmapAt;  // by present number, from 1
    std::vector<size_t> keep;

    void SetUp() override {
        ASSERT_TRUE(ok);
        h.Null().SetFrameBudget(2000);  // a guard
        h.Null().SetPresentHook([this](const host::FrameView& f) {
            times.push_back(host::clock::FakeNow());
            if (times.size() == 1) {
                const host::PixelView& v = f.pixels;
                const auto* bits = static_cast<const BYTE*>(v.bits);
                firstPicture.assign(1, std::vector<BYTE>(bits, bits + static_cast<size_t>(v.pitch) * v.height));
            }
            if (std::find(keep.begin(), keep.end(), times.size()) != keep.end())
                bitmapAt[times.size()] = Pixels(Background()->surface);
        });
    }
    static QBitmap* Background() { return dynamic_cast<QBitmap*>(g_kdf.Slot(fixture::kSplashBack).object); }
    // The elapsed milliseconds that the frame of loop turn j (from 1) drew with: as measured after
    // turn j - 1, from the start noted one step before the second present.
    DWORD ElapsedOfTurn(size_t j) const {
        const LONGLONG start = times.at(1) - kStep;
        return Ms(start + static_cast<LONGLONG>(j - 1) * kStep) - Ms(start);
    }
};

}  // namespace

TEST_F(Splash, OneFrameThenTheDroneAfterAQuarterSecondThenFiveSecondsOfFrames) {
    CreateSound();
    ASSERT_NE(g_pDS, nullptr);
    const LONGLONG opened = h.Null().AudioOpenedAt();
    EXPECT_EQ(TitleScreen_Run(), 1);
    // The first frame, the wait, then one frame a turn of 1/64 s until 5000 ms have passed.
    ASSERT_EQ(times.size(), 321u);
    EXPECT_EQ(times[1] - times[0], host::clock::kFakeFrequency / 4 + kStep);
    EXPECT_EQ(times.back() - times[1], 319 * kStep);
    EXPECT_EQ(h.Null().EmptyTurns(), 320);
    EXPECT_LT(ElapsedOfTurn(320), 5000u);
    EXPECT_GE(ElapsedOfTurn(321), 5000u);
    // The drone: silence until the wait is over, then the sound once, at full volume and centred.
    QSound* drone = dynamic_cast<QSound*>(g_kdf.Slot(fixture::kDrone).object);
    ASSERT_NE(drone, nullptr);
    LONG volume = -1, pan = -1;
    drone->buffer->GetVolume(&volume);
    drone->buffer->GetPan(&pan);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(pan, 0);
    const std::vector<uint8_t>& audio = h.Null().AudioCapture();
    const size_t frameBytes = 4;  // 16-bit stereo
    const auto frameAt = [&](LONGLONG count) { return static_cast<size_t>((count - opened) * 22050 / host::clock::kFakeFrequency); };
    const size_t played = frameAt(times[0] + host::clock::kFakeFrequency / 4);
    ASSERT_GT(audio.size(), (played + 2205) * frameBytes);
    size_t first = audio.size(), last = 0;
    for (size_t i = 0; i < audio.size(); ++i)
        if (audio[i]) {
            first = std::min(first, i / frameBytes);
            last = i / frameBytes;
        }
    EXPECT_GE(first, played);
    EXPECT_LE(first, played + 2);
    EXPECT_LE(last, played + 441 + 2);  // the 20 ms of the fixture's drone, once
    ReleaseSound();
}

TEST_F(Splash, WithoutSoundNoDroneIsLoaded) {
    EXPECT_EQ(TitleScreen_Run(), 1);
    EXPECT_EQ(g_kdf.Slot(fixture::kDrone).object, nullptr);
}

TEST_F(Splash, NeitherKeysNorClicksNorItsExitMessageEndItAndItDrawsNoExitButtonOrCursor) {
    PostMessageA(nullptr, RegisterWindowMessageA("DARIVIRORAR_IRIV"), 0, 0);
    Script({{400, "key 0x01"}, {600, "key 0x39"}, {800, "move 590 455"}, {850, "click L"}, {4900, "key 0x01"}});
    EXPECT_EQ(TitleScreen_Run(), 1);
    EXPECT_EQ(h.Null().EmptyTurns(), 320);
    EXPECT_FALSE(h.Null().ScriptPending());
    // The first frame: the picture alone, no exit button at (576, 448), no cursor.
    const host::PixelView& v = *h.Null().LastFrame();
    const std::vector<BYTE>& first = firstPicture.at(0);
    const auto at = [&](int x, int y) {
        return static_cast<WORD>(first[static_cast<size_t>(y) * v.pitch + 2 * x] | first[static_cast<size_t>(y) * v.pitch + 2 * x + 1] << 8);
    };
    EXPECT_EQ(at(320, 240), Stored({255, 255, 255}));
    EXPECT_NE(at(590, 455), Stored(fixture::kExitColour));
    // Over the cursor's place late in the run: the darkened picture, no yellow.
    EXPECT_EQ(CountShown({580, 440, 620, 480}, Stored({255, 255, 0})), 0);
}

TEST_F(Splash, FromTwoAndAHalfSecondsEachFrameDarkensTheBitmapAgain) {
    // Presents 2 + j are the frames of turns j + 1: the last undarkened one, the first that
    // darkens (at 2500 ms, with 1.0), a few after it, and the frame at 2750 ms.
    keep = {161, 162, 163, 170, 178, 200};
    EXPECT_EQ(TitleScreen_Run(), 1);
    ASSERT_EQ(bitmapAt.size(), keep.size());
    // The same bitmap afresh from the archive, darkened by hand with every frame's factor.
    QBitmap* fresh = dynamic_cast<QBitmap*>(g_kdf.LoadObject(fixture::kSplashBack, 1));
    ASSERT_NE(fresh, nullptr);
    const std::vector<BYTE> original = Pixels(fresh->surface);
    size_t darkening = 0;
    for (size_t present = 2; present <= keep.back(); ++present) {
        const DWORD elapsed = ElapsedOfTurn(present - 1);
        if (elapsed >= 2500) {
            const float f = 1.0f - static_cast<float>(elapsed - 2500) * 0.0004f;
            DarkenSurface(fresh->surface, f < 0 ? 0 : f);
            ++darkening;
        }
        if (bitmapAt.count(present)) {
            EXPECT_TRUE(bitmapAt[present] == Pixels(fresh->surface)) << "present " << present;
        }
    }
    EXPECT_GE(darkening, 30u);
    EXPECT_EQ(ElapsedOfTurn(161), 2500u);
    EXPECT_TRUE(bitmapAt[161] == original);
    EXPECT_TRUE(bitmapAt[162] == original);  // the factor at 2500 ms is 1.0
    EXPECT_FALSE(bitmapAt[163] == original);
}

TEST_F(Splash, ItsObjectsAreReleasedAndASecondSplashStartsUndarkened) {
    EXPECT_EQ(TitleScreen_Run(), 1);
    EXPECT_EQ(Background(), nullptr);
    EXPECT_NE(h.ReadFile("MRXLOG.TXT").find("Release BITMAP : BMPSysKELDOBack"), std::string::npos);
    const std::vector<BYTE> first = firstPicture.at(0);
    // Black at the end.
    EXPECT_EQ(CountShown({0, 0, 640, 480}, 0), 640 * 480);
    times.clear();
    h.Null().SetFrameBudget(2000);
    EXPECT_EQ(TitleScreen_Run(), 1);
    EXPECT_TRUE(firstPicture.at(0) == first);
}

TEST_F(Splash, AQuitEndsItAtOnceAndReachesTheGameLoopAfterIt) {
    Script({{1000, "quit"}});
    EXPECT_EQ(TitleScreen_Run(), 1);
    EXPECT_LT(times.size(), 80u);
    EXPECT_EQ(Background(), nullptr);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

TEST(SplashWithoutArt, WithoutItsPictureTheSplashShowsNothingAndAnswersZero) {
    ScreenWorld w(FixtureOptions{});
    ASSERT_TRUE(w.ok);
    const int presents = w.Presents();
    EXPECT_EQ(TitleScreen_Run(), 0);
    EXPECT_EQ(w.Presents(), presents);
    EXPECT_EQ(w.h.Null().EmptyTurns(), 0);
}
