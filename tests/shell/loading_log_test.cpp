// The loading log: the lines over the title picture as the 5-6-5 back surface stores them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "shell/game_init.h"
#include "shell/startup.h"
#include "tests/shell/game_display.h"
#include "ui/widgets/bitmap.h"
#include "units/game_info.h"

using host::testkit::Harness;

namespace {

// 255 >> 3 = 31 fills the red bits and 128 >> 2 = 32 goes into green, which gives 0xFC00.
constexpr DWORD kOrange565 = (31u << 11) | (32u << 5);  // (255, 128, 0)

// Drops the low bits without rounding, so expected colours can be compared with stored pixels
// exactly.
DWORD Rgb565(Rgb c) {
    return (static_cast<DWORD>(c.r >> 3) << 11) | (static_cast<DWORD>(c.g >> 2) << 5) | (c.b >> 3);
}

struct LoadingLogTest : ::testing::Test {
    Harness h;
    std::unique_ptr<GameDisplay> display;

    // The display must stand before GameInit runs, and TearDown takes them down in the reverse
    // order. The text flag selects the lines; with 0 LoadingLog shows the loading picture instead,
    // as the last test checks.
    void SetUp() override {
        display = std::make_unique<GameDisplay>(h);
        ASSERT_TRUE(display->ok);
        ASSERT_EQ(GameInit(), 1);
        g_bLoadingText = 1;
    }
    void TearDown() override {
        GameQuit();
        display.reset();
    }
    // The picture that the last flip showed.
    static PixelView Shown() { return g_pFrontSurf->Pixels(); }
};

}  // namespace

TEST_F(LoadingLogTest, TheLinesLieBelowRow95OverTheirShadows) {
    LoadingLog("first", 0.0f);
    LoadingLog("second line", 1.0f);
    const PixelView px = Shown();
    const DWORD title = Rgb565(fixture::kTitleColour);
    int orange = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const DWORD p = ReadPixel(px, x, y);
            if (p != kOrange565) {
                // Above row 95 just the title colour and black may appear. From there down other
                // colours pass.
                EXPECT_TRUE(p == title || p == 0 || y >= 95) << x << "," << y;
                continue;
            }
            ++orange;
            ASSERT_GE(y, 95) << x;
            // The shadow lies one pixel right and down, unless another orange pixel covers it. The
            // texts must stay clear of column 639 and row 479, or this read would leave the 640 x
            // 480 picture.
            const DWORD below = ReadPixel(px, x + 1, y + 1);
            EXPECT_TRUE(below == 0 || below == kOrange565) << x << "," << y;
        }
    // Without a minimum count the loop would also pass on a picture with no text.
    EXPECT_GT(orange, 20);
    // Nothing but the title picture below the two lines.
    EXPECT_EQ(ReadPixel(px, 300, 300), title);
}

TEST_F(LoadingLogTest, TheEleventhLinePushesOutTheFirstAndStartZeroEmptiesTheList) {
    LoadingLog("line 0", 0.0f);
    for (int i = 1; i <= 10; ++i)
        LoadingLog(("line " + std::to_string(i)).c_str(), 1.0f);
    EXPECT_EQ(g_nLoadingLines, 10);
    EXPECT_STREQ(g_loadingLines[0], "> line 1");
    EXPECT_STREQ(g_loadingLines[9], "> line 10");
    LoadingLog("again", 0.0f);
    // The count is 1 and not 0, because the call that empties the list also adds its own line.
    EXPECT_EQ(g_nLoadingLines, 1);
    EXPECT_STREQ(g_loadingLines[0], "> again");
    // The eleventh line of the screen (row 95 + 10 x 11) stays the title picture.
    EXPECT_EQ(ReadPixel(Shown(), 4, 95 + 11 * 1 + 4), Rgb565(fixture::kTitleColour));
}

TEST_F(LoadingLogTest, ALongTextIsCutTo127Characters) {
    const std::string text(200, 'x');
    LoadingLog(text.c_str(), 0.0f);
    // The prefix counts towards the limit: 2 characters of "> " and 125 of the 200 make 127.
    EXPECT_EQ(std::string(g_loadingLines[0]), "> " + std::string(125, 'x'));
}

TEST_F(LoadingLogTest, WithoutADeviceContextTheCallFlipsAndKeepsNoLine) {
    LoadingLog("kept", 0.0f);
    // Counted after the first line, so that a rise can come from the failing call alone.
    const int presents = h.Null().PresentCount();
    host::ArmFault("IDirectDrawSurface4::GetDC");
    LoadingLog("lost", 1.0f);
    EXPECT_EQ(g_nLoadingLines, 1);
    EXPECT_GT(h.Null().PresentCount(), presents);
}

TEST_F(LoadingLogTest, WithoutATitlePictureTheLinesGoOnTheBackSurfaceAsItIs) {
    // Put back at the end of the test, so that GameQuit finds the game info as GameInit left it.
    QBitmap* title = g_pGameInfo->loadingBmp;
    g_pGameInfo->loadingBmp = nullptr;
    DDBLTFX fx{};
    // DirectDraw requires the structure's size to be filled in before the call.
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 0x001F;  // blue
    ASSERT_EQ(g_pBackSurf->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    LoadingLog("on blue", 0.0f);
    // A point away from the text still shows the fill, so the call neither cleared nor repainted
    // the surface.
    EXPECT_EQ(ReadPixel(Shown(), 300, 300), 0x001Fu);
    g_pGameInfo->loadingBmp = title;
}

TEST_F(LoadingLogTest, AfterTheFirstGameTheLoadingPictureShowsCentred) {
    g_bLoadingText = 0;
    // A count other than 0 shows that the call neither adds a line nor empties the list.
    g_nLoadingLines = 3;
    LoadingLog("not kept", 1.0f);
    EXPECT_EQ(g_nLoadingLines, 3);
    // 101 x 51 centred: x = 320 - 50, y = 240 - 25 (halves toward zero).
    const PixelView px = g_pFrontSurf->Pixels();
    const DWORD loading = Rgb565(fixture::kLoadingColour);
    // The picture covers columns 270 to 370 and rows 215 to 265. These two pixels are its opposite
    // corners, and the three after them lie just outside.
    EXPECT_EQ(ReadPixel(px, 270, 215), loading);
    EXPECT_EQ(ReadPixel(px, 370, 265), loading);
    EXPECT_NE(ReadPixel(px, 269, 215), loading);
    EXPECT_NE(ReadPixel(px, 371, 265), loading);
    EXPECT_NE(ReadPixel(px, 270, 214), loading);
}
