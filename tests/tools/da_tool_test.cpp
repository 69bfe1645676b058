// The data builder's DA effects: the record writer, DA descriptions in manifests, and
// "mrxdata da" showing a DA with the game's own reader.
#include <gtest/gtest.h>

#include <string>

#include "host/testkit/testkit.h"
#include "tests/tools/run_tool.h"
#include "tools/mrxdata/da_desc.h"
#include "tools/writers/da_writer.h"
#include "tools/writers/kdf_writer.h"

using host::testkit::Harness;

namespace {

// Both frame forms are covered: "extras" applies to the frame above it, so the glow frame gets 7
// and 8, while the checker frame has no such line and keeps zeros. Flash() spells out the same
// effect in code, so a change to one needs the same change in the other.
const char* kFlash = "# a flash that turns and shows on water\n"
                     "flags 0x1C\n"
                     "rates 0 90 -45\n"
                     "alpha 200\n"
                     "frame 0.1 2 glow 8 8 FFC040\n"
                     "extras 7 8\n"
                     "frame 0.25 3.5 checker 4 2 102030 FFFFFF 1\n";

DASource Flash() {
    DASource da;
    da.flags = 0x1C;
    da.yawRate = 90;
    da.rollRate = -45;
    // The description's "alpha" number is held in this field: "alpha 200" parses to texFormat 200.
    da.texFormat = 200;
    DAFrameSource a;
    a.duration = 0.1f;
    a.size = 2;
    a.extra0 = 7;
    a.extra1 = 8;
    a.picture = GlowPicture(8, 8, {0xFF, 0xC0, 0x40});
    DAFrameSource b;
    b.duration = 0.25f;
    b.size = 3.5f;
    b.picture = CheckerPicture(4, 2, {0x10, 0x20, 0x30}, {0xFF, 0xFF, 0xFF}, 1);
    da.frames = {a, b};
    return da;
}

}  // namespace

TEST(DATool, TheRecordIsItsNumbersThenEachFramesFieldsPixelsAndTail) {
    DASource da;
    da.flags = 0x10;
    da.yawRate = 90;
    da.texFormat = -1;
    DAFrameSource f;
    f.duration = 0.5f;
    f.size = 2;
    // With both checker colours alike, the single pixel is the same whichever square it falls in,
    // and three different channel values show the byte order.
    f.picture = CheckerPicture(1, 1, {1, 2, 3}, {1, 2, 3}, 1);
    da.frames.push_back(f);
    // The length 47 must be given because the literal is full of zero bytes, and the first would
    // end a plain C string. It is 24 for the numbers and the frame count, 20 for the frame's
    // fields and 3 for the pixel. Floats are little-endian: 90 is 0x42B40000, written 00 00 B4 42.
    std::string expect("\x10\0\0\0"                            // flags
                       "\0\0\0\0\0\0\xB4\x42\0\0\0\0"          // rate0, yawRate 90, rollRate
                       "\xFF\xFF\xFF\xFF"                      // texFormat -1
                       "\x01\0\0\0"                            // one frame
                       "\0\0\0\x3F\0\0\0\x40\0\0\0\0\0\0\0\0"  // 0.5 s, size 2, extras
                       "\x01\0\x01\0"                          // 1 x 1
                       "\x03\x02\x01",                         // blue, green, red
                       47);
    expect += std::string(26, '\0');
    EXPECT_EQ(DARecord(da).Bytes(), expect);
    EXPECT_EQ(DARecord(da).Size(), 24u + 20u + 3u + 26u);
}

TEST(DATool, AManifestBuildsADAFromItsDescription) {
    Harness h;
    h.WriteFile("src/flash.da", kFlash);
    h.WriteFile("src/fx.txt", "da DAFlash \"\" 3 da=flash.da\nda DASysChrome \"\" 4 da=/nowhere.da\n");
    ToolResult bad = RunTool({"kdf", h.Path("src/fx.txt"), h.Path("FX")});
    EXPECT_NE(bad.status, 0);
    EXPECT_NE(bad.err.find("line 2: cannot open /nowhere.da"), std::string::npos) << bad.err;

    h.WriteFile("src/fx.txt", "da DAFlash \"\" 3 da=flash.da\n");
    ToolResult built = RunTool({"kdf", h.Path("src/fx.txt"), h.Path("FX")});
    ASSERT_EQ(built.status, 0) << built.err;
    KdfWriter w;
    // The expected archive comes from the hand-built effect under the manifest's id 3, so the
    // comparison covers parsing and packing byte for byte.
    w.Add(3, 5, "DAFlash", "", DARecord(Flash()));
    EXPECT_EQ(h.ReadFile("FX.KDF"), w.DataBytes());

    // Read back with the game's own reader.
    ToolResult shown = RunTool({"da", h.Path("FX"), "daflash"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The name was asked for in lower case and is printed as stored. Without a newline in the
    // output, npos + 1 wraps to 0 and the empty string fails the comparison.
    EXPECT_EQ(shown.out.substr(0, shown.out.find('\n') + 1),
              "DA \"DAFlash\" (id 3): flags 0x1C, rates 0 90 -45, alpha 200, 2 frames\n");
    // The text stops at "key 0x", which leaves the key's value unchecked.
    EXPECT_NE(shown.out.find("frame 0: 0.1 s, size 2, extras 7 8, texture 8x8, 1 levels, stage 0, key 0x"),
              std::string::npos)
        << shown.out;
    EXPECT_NE(shown.out.find("frame 1: 0.25 s, size 3.5, extras 0 0, texture 4x2, 1 levels, stage 0, key 0x"),
              std::string::npos)
        << shown.out;
    ToolResult missing = RunTool({"da", h.Path("FX"), "DANone"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "mrxdata da: " + h.Path("FX") + ": no DA \"DANone\"\n");
}

TEST(DATool, ABadDescriptionNamesItsLineAndTheFault) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"frame 0.1 2\n", "line 1: \"frame\" needs DURATION SIZE and a picture"},
        {"frame x 2 none\n", "line 1: \"x\" is not a number"},
        {"frame 0.1 2 none\n", "line 1: a frame needs pixels"},
        {"frame 0.1 2 glow 4 4 GG0000\n", "line 1: \"GG0000\" is not a colour RRGGBB"},
        {"frame 0.1 2 plaid 4 4\n", "line 1: unknown texture kind \"plaid\""},
        {"\nextras 1 2\n", "line 2: \"extras\" before the first frame"},
        {"rates 1 2\n", "line 1: \"rates\" takes 3 numbers"},
        {"alpha much\n", "line 1: \"alpha\" takes one whole number from -2147483648 to 2147483647"},
        {"flags -1\n", "line 1: \"flags\" takes one whole number from 0 to 4294967295"},
        {"spin 3\n", "line 1: unknown statement \"spin\""},
    };
    for (const Case& c : cases) {
        DASource da;
        std::string error;
        EXPECT_FALSE(ParseDADescription(c.text, "", &da, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    DASource da;
    std::string error;
    // Comparing the records checks every field that is written, without needing an equality
    // operator on DASource.
    ASSERT_TRUE(ParseDADescription(kFlash, "", &da, &error)) << error;
    EXPECT_EQ(DARecord(da).Bytes(), DARecord(Flash()).Bytes());
}
