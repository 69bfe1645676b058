// Portraits for the panel's icons: a type of the archive being built, drawn by the game's own
// renderer, in player 0's colour, on the backdrop, the same bytes every build.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "tests/tools/run_tool.h"
#include "tools/mrxdata/portraits.h"
#include "tools/writers/file_out.h"

using host::testkit::Harness;

namespace {

const char* kMenu = "u32=0x1F000000,0 f32=2 u32=5 str=\"\" str=\"\" i32=0,0,0,0,0 i32=0,0,0,0,0 u32=0,0,0";

// A grey block with a white band that takes the player colour, and the chrome the objects need.
void WriteSources(Harness& h, const std::string& portrait) {
    h.WriteFile("src/post.txt", "frame Post 1 0\nmesh Post stone box 1,3,1 at=0,1.5,0 color=0.5,0.5,0.55\n"
                                "mesh Post PLAYER_band box 1.1,0.6,1.1 at=0,2.2,0\nset A\nset B\nset C\n"
                                "type radius=1 centreHeight=1.5 halfExtents=0.5,1.5,0.5 hitPoints=50\n");
    h.WriteFile("src/chrome.da", "frame 1 1 gradient 32 32 F0F0F4 60606C vertical\n");
    h.WriteFile("src/m.txt", std::string("da DASysChrome \"\" 1 da=chrome.da\n") + "static Post \"\" 2 " + kMenu +
                                 " model=post.txt u32=0 str=A str=B str=C\n"
                                 "bitmap Icon \"\" 3 u32=0 i32=0,0 bmp=\"" + portrait + "\"\n");
}

int Channel(const Picture& p, int x, int y, int c) {  // c: 0 blue, 1 green, 2 red
    return static_cast<uint8_t>(p.bgr[(static_cast<size_t>(y) * p.width + x) * 3 + c]);
}

}  // namespace

TEST(Portraits, ATypeIsDrawnInItsPlayerColourOnTheBackdrop) {
    Harness h;
    WriteSources(h, "portrait Post");
    ASSERT_EQ(RunTool({"kdf", h.Path("src/m.txt"), h.Path("FIRST")}).status, 0);
    PortraitSet portraits;
    PortraitSet::Portrait("Post");  // asked for, as a manifest's bitmap asks
    EXPECT_EQ(portraits.Asked().size(), 1u);
    std::string error;
    ASSERT_TRUE(portraits.Draw(h.Path("FIRST"), &error)) << error;
    const Picture p = PortraitSet::Portrait("Post");
    ASSERT_EQ(p.width, kPortraitSide);
    ASSERT_EQ(p.height, kPortraitSide);
    const Picture backdrop = [] {
        PortraitSet none;
        return PortraitSet::Portrait("Post");
    }();
    int drawn = 0, gold = 0;
    for (int y = 0; y < kPortraitSide; ++y)
        for (int x = 0; x < kPortraitSide; ++x) {
            bool differs = false;
            for (int c = 0; c < 3; ++c)
                differs = differs || Channel(p, x, y, c) != Channel(backdrop, x, y, c);
            drawn += differs;
            gold += Channel(p, x, y, 2) > Channel(p, x, y, 0) + 60 && Channel(p, x, y, 1) > Channel(p, x, y, 0) + 30;
        }
    // The post fills a good part of the picture, its band shows the gold of player 0, and the
    // corners keep the backdrop.
    EXPECT_GT(drawn, kPortraitSide * kPortraitSide / 6);
    EXPECT_GE(gold, 10);
    EXPECT_EQ(p.bgr.substr(0, 3), backdrop.bgr.substr(0, 3));
    EXPECT_EQ(p.bgr.substr(p.bgr.size() - 3), backdrop.bgr.substr(0, 3));
    // The highest sample stays above the colour key.
    for (char c : p.bgr)
        EXPECT_GE(static_cast<uint8_t>(c), 8);
}

TEST(Portraits, TheBuildWritesTheDrawnPictureTheSameEachTime) {
    Harness h;
    WriteSources(h, "portrait Post");
    ASSERT_EQ(RunTool({"kdf", h.Path("src/m.txt"), h.Path("A")}).status, 0);
    ASSERT_EQ(RunTool({"kdf", h.Path("src/m.txt"), h.Path("B")}).status, 0);
    EXPECT_EQ(h.ReadFile("A.KDF"), h.ReadFile("B.KDF"));
    // The bitmap holds the portrait (its bottom row is the bitmap's first), not the backdrop.
    PortraitSet portraits;
    PortraitSet::Portrait("Post");
    std::string error;
    ASSERT_TRUE(portraits.Draw(h.Path("A"), &error)) << error;
    const Picture p = PortraitSet::Portrait("Post");
    const size_t row = static_cast<size_t>(kPortraitSide) * 3;
    std::string bottomUp;
    for (int y = kPortraitSide - 1; y >= 0; --y)
        bottomUp += p.bgr.substr(static_cast<size_t>(y) * row, row);
    EXPECT_NE(h.ReadFile("A.KDF").find(bottomUp), std::string::npos);
}

TEST(Portraits, APortraitOfNoTypeIsRefused) {
    Harness h;
    WriteSources(h, "lit portrait Lamp");
    const ToolResult r = RunTool({"kdf", h.Path("src/m.txt"), h.Path("A")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("no unit, building or static type \"Lamp\" with a model to portray"), std::string::npos)
        << r.err;
}
