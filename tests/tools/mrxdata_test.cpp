/*
 * Checks a tool that builds a .DIX index and a .KDF data file from a text manifest and lists such
 * a pair back. Sources are written into a harness folder, the tool or ParseManifest runs on them,
 * and the result is compared with bytes put together by KdfWriter and ByteWriter. Messages are
 * mostly matched whole, so rewording one in the tool breaks a test here. Several tests use bare
 * file names for both the harness and the tool, which works only while the harness's folder is the
 * current directory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "host/testkit/testkit.h"
#include "tests/tools/run_tool.h"
#include "tools/mrxdata/commands.h"
#include "tools/mrxdata/manifest.h"
#include "tools/writers/images.h"
#include "tools/writers/interface_writer.h"
#include "tools/writers/kdf_writer.h"

using host::testkit::Harness;

namespace {

using Result = ToolResult;

// The kind is given three ways: a short tag, a number and a name with a capital. The second
// resource line ends in \r\n and a comment follows blanks, so both must be tolerated without
// shifting the fields.
const char* kManifest = "# the demo archive\n"
                        "index-header \"DEMO INDEX\"\n"
                        "\n"
                        "da DASysLBolt \"\" 1 u32=4 f32=1.5 file=blob.bin\n"
                        "18 \"Ok Button\" second 2 u32=0,7,3,0,0,0\r\n"
                        "  ; a comment after blanks\n"
                        "Explosion Boom \"say \\\"boom\\\"\" 300 str=\"two words\" i32=-1 u16=0x10 u8=255\n";

}  // namespace

TEST(Mrxdata, BuildsAnArchiveFromAManifestAndListsItWithTheGamesReader) {
    Harness h;
    h.WriteFile("src/blob.bin", "hello");
    h.WriteFile("src/demo.txt", kManifest);
    Result built = RunTool({"kdf", h.Path("src/demo.txt"), h.Path("DEMO")});
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(built.out, "wrote " + h.Path("DEMO") + ".DIX and " + h.Path("DEMO") + ".KDF: 3 resources\n");

    // The bytes are those of the writer library given the same resources.
    KdfWriter w("DEMO INDEX", kKdfDataHeader);
    // A field list becomes consecutive little pieces of payload: 4 + 4 + 5 bytes here, with
    // blob.bin found beside the manifest and added without a length or terminator.
    w.Add(1, 5, "DASysLBolt", "", ByteWriter().U32(4).F32(1.5f).Raw("hello"));
    w.Add(2, 18, "Ok Button", "second", ByteWriter().U32(0).U32(7).U32(3).U32(0).U32(0).U32(0));
    w.Add(300, 6, "Boom", "say \"boom\"", ByteWriter().Str("two words").I32(-1).U16(0x10).U8(255));
    EXPECT_EQ(h.ReadFile("DEMO.DIX"), w.IndexBytes());
    EXPECT_EQ(h.ReadFile("DEMO.KDF"), w.DataBytes());

    Result listed = RunTool({"list", h.Path("demo")});
    ASSERT_EQ(listed.status, 0) << listed.err;
    // The last column is the payload plus both texts plus 6 bytes. For DASysLBolt that is 13 + 10
    // + 0 + 6 = 29, and for Ok Button 24 + 9 + 6 + 6 = 45. A name holding a space is listed in
    // quotes.
    EXPECT_EQ(listed.out, "5 (da)\t1\tDASysLBolt\t29\n"
                          "18 (button)\t2\t\"Ok Button\"\t45\n"
                          "6 (explosion)\t300\tBoom\t37\n");
}

TEST(Mrxdata, ListFailsWithTheReadersErrorOnABadArchive) {
    Harness h;
    Result missing = RunTool({"list", "nothing"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "mrxdata list: KDF: cannot open nothing.DIX\n");

    KdfWriter w;
    w.Add(1, 5, "Fine", "");
    // Adds an index entry with no record behind it, so the index itself loads and the failure
    // comes from reading id 2.
    w.AddEntry("2", 5000);
    ASSERT_TRUE(w.Write("bad"));
    Result bad = RunTool({"list", "bad"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "mrxdata list: bad: the record of id 2 at offset 5000 is unreadable\n");

    std::string index = w.IndexBytes();
    // Losing 3 bytes damages the last of the two entries, which the message calls entry 1 because
    // it counts from 0.
    h.WriteFile("cut.DIX", index.substr(0, index.size() - 3));
    h.WriteFile("cut.KDF", w.DataBytes());
    Result cut = RunTool({"list", "cut"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "mrxdata list: KDF: cut.DIX: the index is truncated in entry 1\n");
}

TEST(Mrxdata, ManifestErrorsNameTheLine) {
    Harness h;
    h.WriteFile("blob.bin", "x");
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"da A B\n", "line 1: a resource needs KIND NAME SECOND ID"},
        {"\nwizard A B 1\n", "line 2: \"wizard\" is not a kind"},
        {"11 A B 1\n", "line 1: \"11\" is not a kind"},
        {"da A B 0\n", "line 1: the id \"0\" is not a number from 1 to 2047"},
        {"da A B 2048\n", "line 1: the id \"2048\" is not a number from 1 to 2047"},
        {"da A B 1\nda C D 1\n", "line 2: the id 1 is used twice"},
        {"da \"A B 1\n", "line 1: a quote is not closed"},
        {"da A B 1 u8=256\n", "line 1: \"256\" is not a u8 value"},
        {"da A B 1 i32=1,,2\n", "line 1: \"\" is not a i32 value"},
        {"da A B 1 f32=x\n", "line 1: \"x\" is not a f32 value"},
        {"da A B 1 q=1\n", "line 1: unknown field type \"q\""},
        {"da A B 1 loose\n", "line 1: \"loose\" is not a field (TYPE=VALUE)"},
        {"index-header\n", "line 1: index-header takes one text"},
        {"bitmap A B 1 bmp=none\n", "line 1: a bitmap needs pixels"},
        {"bitmap A B 1 bmp=\n", "line 1: \"bmp\" needs a picture"},
        {"bitmap A B 1 bmp=\"glow 8\"\n", "line 1: \"glow\" needs 3 words"},
        {"bitmap A B 1 bmp=\"square 8 8 FFFFFF\"\n", "line 1: unknown texture kind \"square\""},
        {"bitmap A B 1\ncursor C D 2 id=Nobody\n", "line 2: no resource is named \"Nobody\""},
        {"bitmap A B 1\nbitmap A E 3\ncursor C D 2 id=A\n", "line 3: more than one resource is named \"A\""},
    };
    for (const Case& c : cases) {
        Manifest m;
        std::string error;
        EXPECT_FALSE(ParseManifest(c.text, h.Dir(), &m, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    Manifest m;
    std::string error;
    EXPECT_FALSE(ParseManifest("da A B 1 file=none.bin\n", h.Dir(), &m, &error));
    // Only part of the message is matched here, unlike in the table above.
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    h.WriteFile("bad.txt", "da A\n");
    Result r = RunTool({"kdf", "bad.txt", "out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mrxdata kdf: bad.txt: line 1: a resource needs KIND NAME SECOND ID\n");
    // A refused manifest must leave no index behind.
    EXPECT_FALSE(h.FileExists("out.DIX"));
    // Status 2 means wrong usage, here a missing output name or no command at all, while 1 means
    // the command ran and failed.
    EXPECT_EQ(RunTool({"kdf", "bad.txt"}).status, 2);
    EXPECT_EQ(RunTool({}).status, 2);
}

TEST(Mrxdata, TheProgramRunsFromTheCommandLine) {
    Harness h;
    h.WriteFile("one.txt", "button Ok \"\" 7 u32=1,2,3,4,5,6\n");
    std::string program = MURROX_MRXDATA;
    // The order of the redirections matters: stderr is joined to stdout after that points at the
    // file, so error text lands there too.
    ASSERT_EQ(std::system((program + " kdf one.txt ONE > kdf.out 2>&1").c_str()), 0);
    ASSERT_EQ(std::system((program + " list ONE > list.out 2>&1").c_str()), 0);
    EXPECT_EQ(h.ReadFile("list.out"), "18 (button)\t7\tOk\t32\n");
    // Tested only against 0, since the way std::system encodes an exit status depends on the
    // platform.
    EXPECT_NE(std::system((program + " list TWO > fail.out 2>&1").c_str()), 0);
    EXPECT_EQ(h.ReadFile("fail.out"), "mrxdata list: KDF: cannot open TWO.DIX\n");
}

TEST(Mrxdata, AManifestWritesPicturesAsBitmapFilesAndNamesOtherResourcesById) {
    Harness h;
    // A cursor names its frame before the frame's line, the game information after it.
    h.WriteFile("ui.txt", "cursor CurSysMenu \"\" 4 u32=0 f32=0.5 u32=1 id=BMPArrow\n"
                          "bitmap BMPArrow \"\" 9 u32=1 i32=3,4 bmp=\"glow 8 4 FFCC00\"\n"
                          "bitmap \"BMP Ring\" \"\" 10 u32=0 i32=0,0 bmp=\"ring 6 6 00FF00\"\n"
                          "gameinfo GAME_INFO \"\" 2 id=\"BMP Ring\" id=CurSysMenu\n");
    Manifest m;
    std::string error;
    ASSERT_TRUE(ParseManifest(h.ReadFile("ui.txt"), h.Dir(), &m, &error)) << error;
    ASSERT_EQ(m.resources.size(), 4u);
    // The last number is 9, the id of BMPArrow, which is declared a line later, so names can be
    // resolved only once the later lines are known. Resources stay in manifest order, not id
    // order.
    EXPECT_EQ(m.resources[0].fields, ByteWriter().U32(0).F32(0.5f).U32(1).U32(9).Bytes());
    BitmapSource arrow;
    arrow.flags = 1;
    arrow.hotX = 3;
    arrow.hotY = 4;
    arrow.picture = GlowPicture(8, 4, {255, 204, 0});
    EXPECT_EQ(m.resources[1].fields, BitmapRecord(arrow).Bytes());
    // Skips the 12 bytes of u32=0 and i32=0,0 that precede the picture.
    EXPECT_EQ(m.resources[2].fields.substr(12), BitmapFile(RingPicture(6, 6, {0, 255, 0})));
    EXPECT_EQ(m.resources[3].fields, ByteWriter().U32(10).U32(4).Bytes());
}
