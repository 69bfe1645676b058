// The world of the 2D screens' tests: the null host's display at 640 x 480 x 16 with its flip
// chain in the game's front and back surfaces, a main window (g_hWnd) whose procedure records
// what reaches it, and the fixture archive with the splash's resources and the test screen's
// pictures open in g_kdf.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "objects/archive.h"
#include "shell/startup.h"
#include "tests/fixtures/game_archive.h"
#include "tests/shell/game_display.h"
#include "tools/mrxdata/picture_desc.h"
#include "tools/writers/interface_writer.h"
#include "ui/screens/modal_screen.h"
#include "ui/screens/splash.h"

namespace screen_fixture {

// The test screen's pictures: a 640 x 480 background that darkens from kBackTop to kBackBottom,
// a 24 x 24 bevelled plate with a plus for the held button, and the sample's own check boxes and
// scroll buttons (16 x 16 each), drawn from their picture descriptions in data/.
constexpr LONG kBack = 160;  // "BMPTestBack"
constexpr LONG kRepeat = 161;  // "BMPTestRepeat"
constexpr LONG kCheckBoxes = 162;  // 162 to 165: "BMPSysCheckBox", "...Checked", "...G", "...CheckedG"
constexpr LONG kScrollUp = 166;    // "BMPSysScrollUp"
constexpr LONG kScrollDown = 167;  // "BMPSysScrollDown"
inline constexpr Rgb kBackTop = {36, 48, 84};
inline constexpr Rgb kBackBottom = {8, 12, 24};
inline constexpr const char* kCheckNames[4] = {"BMPSysCheckBox", "BMPSysCheckBoxChecked", "BMPSysCheckBoxG",
                                               "BMPSysCheckBoxCheckedG"};
inline constexpr const char* kCheckFiles[4] = {"check_box.pic", "check_box_checked.pic", "check_box_grey.pic",
                                               "check_box_checked_grey.pic"};

inline const char* kRepeatPlate = R"(canvas 24 24 000000
fill 0 0 24 24 44547C
line 0 0 23 0 8C9CC8
line 0 0 0 23 8C9CC8
line 0 23 23 23 161C2C
line 23 0 23 23 161C2C
fill 6 11 18 13 E8EEFF
fill 11 6 13 18 E8EEFF
)";

inline ByteWriter PictureBitmap(Picture p) {
    BitmapSource b;
    b.picture = std::move(p);
    return BitmapRecord(b);
}

// A picture of the sample's data (data/kdf/NAME); an empty picture, failing the test, when it
// cannot be drawn.
inline Picture SamplePicture(const char* name) {
    Picture p;
    std::string error;
    EXPECT_TRUE(ReadPictureDescription(std::string(MURROX_SAMPLE_DATA) + "/kdf/" + name, &p, &error)) << error;
    return p;
}

// The test screen's pictures; the sample's check boxes and scroll buttons unless the fixture
// brings its own (campaignScreens).
inline void AddScreenPictures(KdfWriter& w, bool sampleBoxes = true) {
    w.Add(kBack, KIND_BITMAP, "BMPTestBack", "", PictureBitmap(GradientPicture(640, 480, kBackTop, kBackBottom, true)));
    Picture plate;
    std::string error;
    EXPECT_TRUE(ParsePictureDescription(kRepeatPlate, ".", &plate, &error)) << error;
    w.Add(kRepeat, KIND_BITMAP, "BMPTestRepeat", "", PictureBitmap(std::move(plate)));
    if (!sampleBoxes) return;
    for (LONG i = 0; i < 4; ++i)
        w.Add(kCheckBoxes + i, KIND_BITMAP, kCheckNames[i], "", PictureBitmap(SamplePicture(kCheckFiles[i])));
    w.Add(kScrollUp, KIND_BITMAP, "BMPSysScrollUp", "", PictureBitmap(SamplePicture("scroll_up.pic")));
    w.Add(kScrollDown, KIND_BITMAP, "BMPSysScrollDown", "", PictureBitmap(SamplePicture("scroll_down.pic")));
}

inline FixtureOptions WithSplash() {
    FixtureOptions o;
    o.splash = true;
    return o;
}
inline FixtureOptions WithCampaignScreens() {
    FixtureOptions o = WithSplash();
    o.campaignScreens = true;
    return o;
}

}  // namespace screen_fixture

struct ScreenWorld {
    host::testkit::Harness h;
    HWND window = nullptr;
    std::unique_ptr<GameDisplay> display;
    bool ok = false;

    // The messages the main window's procedure received.
    static std::vector<UINT>& Seen() {
        static std::vector<UINT> seen;
        return seen;
    }

    explicit ScreenWorld(const FixtureOptions& fixture = screen_fixture::WithSplash(),
                         const DisplayOptions& options = {}) {
        WNDCLASSA wc{0, Record, "ScreenWorld"};
        RegisterClassA(&wc);
        window = CreateWindowExA(0, "ScreenWorld", "screens", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
        g_hWnd = window;
        DisplayOptions o = options;
        o.window = window;
        display = std::make_unique<GameDisplay>(h, fixture, o);
        KdfWriter archive = FixtureArchive(fixture);
        screen_fixture::AddScreenPictures(archive, !fixture.campaignScreens);
        const std::string base = display->Install() + "/kdf/MRXDEMO";
        ok = display->ok && archive.Write(base) && g_kdf.Open(base.c_str()) == 1;
        // The display mode's first picture, which the host shows at the first turn of the queue.
        host::ddraw::ShowNewDisplay();
        ForgetScreenMessages();
        g_screenShotCount = 0;
        Seen().clear();
    }
    ~ScreenWorld() {
        h.Null().SetPresentHook(nullptr);
        g_kdf.Reset();
        display.reset();
        DestroyWindow(window);
        g_hWnd = nullptr;
        ForgetScreenMessages();
        g_screenShotCount = 0;
        Seen().clear();
    }
    ScreenWorld(const ScreenWorld&) = delete;
    ScreenWorld& operator=(const ScreenWorld&) = delete;

    // The script, its times counted from now.
    void Script(const std::vector<std::pair<int, std::string>>& lines) {
        const long long start = static_cast<long long>(NowMs());
        std::string text;
        for (const auto& [ms, event] : lines) text += std::to_string(start + ms) + " " + event + "\n";
        std::string error;
        ASSERT_TRUE(h.Null().LoadScript(text, &error)) << error;
    }
    static double NowMs() {
        return static_cast<double>(host::clock::FakeNow()) * 1000.0 / host::clock::kFakeFrequency;
    }
    // The last picture shown, as the 16-bit surface holds it.
    static WORD Shown(int x, int y) {
        const host::PixelView* v = host::null::Current()->LastFrame();
        return v ? static_cast<WORD>(ReadPixel(*v, x, y)) : 0;
    }
    // A colour as the 5-6-5 surface stores it.
    static WORD Stored(Rgb c) { return static_cast<WORD>(PackPixel(kFormat565, c.r, c.g, c.b, 255)); }
    static WORD StoredRef(COLORREF c) { return Stored({GetRValue(c), GetGValue(c), GetBValue(c)}); }
    // The pixels of the last picture in the rectangle that are of the stored colour.
    static int CountShown(const RECT& r, WORD stored) {
        int n = 0;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                n += Shown(static_cast<int>(x), static_cast<int>(y)) == stored;
        return n;
    }
    int Presents() { return h.Null().PresentCount(); }

private:
    static LRESULT Record(HWND, UINT msg, WPARAM, LPARAM) {
        Seen().push_back(msg);
        return 0;
    }
};
