// "mrxdata check": the sample tree is whole, and each damaged copy of it fails naming its fault.
#include <gtest/gtest.h>

#include "tests/tools/sample_tree.h"
#include "tools/mrxdata/manifest.h"
#include "tools/writers/wav_writer.h"

using host::testkit::Harness;
namespace fs = std::filesystem;

namespace {

// A damage: a source edited before the build, or a built file changed after it.
struct Damage {
    // Shown when a case fails. Its letters and digits alone also form the test's name, so two rows
    // must still differ once spaces and punctuation are gone.
    const char* what;
    const char* source;  // under data/, edited from `from` to `to` (null: the tree is damaged)
    const char* from;
    const char* to;
    // Runs only after a build that succeeded, on the tree it made. The helpers return void because
    // gtest's ASSERT macros can only be used in functions that do.
    void (*tree)(const std::string& tree);  // changes the built tree
    const char* fault;                      // the check's error names this
    bool once = false;                      // and names it only once
    // Such a row is judged by the build's own error, and the check is not run on it.
    bool atBuild = false;                   // the game cannot start on it, so the build fails naming it
};

// The cut falls 22720 bytes past offset 777280, the one IntroTerrainIsADA patches, so those four
// bytes stay and the loss comes after them. The file must be longer than 800000 bytes, since
// resize_file would pad a shorter one with zeros.
void CutIntro(const std::string& tree) {
    fs::resize_file(tree + "/qsv/INTRO.QSV", 800000);
}

void IntroTerrainIsADA(const std::string& tree) {
    std::string b;
    ASSERT_TRUE(ReadWholeFile(tree + "/qsv/INTRO.QSV", &b));
    // The explicit length 4 keeps the three zero bytes, where a plain literal would end after the
    // first byte. Four bytes replace four, so everything behind them keeps its offset. The offset
    // is fixed and must follow any change of the level's layout before it.
    b.replace(777280, 4, std::string("\x21\0\0\0", 4));  // 33: DASysChrome
    ASSERT_TRUE(WriteFileReplacing(tree + "/qsv/INTRO.QSV", b));
}

// Replaces the first word of the file's second line, from just after the first CR LF up to the
// next space; the check calls that line record 1.
void RecordAtX500(const std::string& tree) {
    std::string text;
    ASSERT_TRUE(ReadWholeFile(tree + "/wav/CAM.TXT", &text));
    const size_t eol = text.find("\r\n");
    const size_t second = text.find("\r\n", eol + 2);
    const size_t space = text.find(' ', eol + 2);
    text.replace(eol + 2, space - eol - 2, "500.000000");
    // Both offsets were taken before the replacement, so this still tells whether the space
    // belonged to the second line. A line without a space stops here, before anything is written.
    ASSERT_LT(space, second);
    ASSERT_TRUE(WriteFileReplacing(tree + "/wav/CAM.TXT", text));
}

void NoCampaignList(const std::string& tree) {
    fs::remove(tree + "/qsv/CAMPAIGN.LST");
}

// The file stays in place with no bytes, so the fault is an unreadable header and not a missing
// index.
void EmptyIndex(const std::string& tree) {
    fs::resize_file(tree + "/kdf/MRXDEMO.DIX", 0);
}

// Reads four bytes, low byte first, by starting at the highest: 21 00 00 00 (hex) gives 33. The
// cast to uint8_t keeps a byte of 80 hex or more from being sign-extended over the bits already
// gathered. The caller must see to it that four bytes follow `at`.
uint32_t U32At(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

// The inverse of U32At: 258 becomes 02 01 00 00. The brace list always makes four characters, zero
// bytes included.
std::string U32Bytes(uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// Two more index entries of id 1 ("GAME_INFO"), pointing at the records of the first two entries.
void ThreeEntriesOfOneId(const std::string& tree) {
    std::string b;
    ASSERT_TRUE(ReadWholeFile(tree + "/kdf/MRXDEMO.DIX", &b));
    // This is the offset of the entry count, not the count itself: the number follows the zero
    // byte that ends the header text, and the entries start four bytes after it.
    const size_t count = b.find('\0') + 1;
    const uint32_t n = U32At(b, count);
    std::string added;
    size_t at = count + 4;
    for (int i = 0; i < 2; ++i) {
        const size_t end = b.find('\0', at);
        // An entry is its id as text, a zero byte and two 4-byte fields. The second field, at end
        // + 5, is copied from the entry being walked and the first is set to 0. The length 2 keeps
        // the zero byte after "1". Each added entry is therefore 2 + 4 + 4 = 10 bytes.
        added += std::string("1\0", 2) + U32Bytes(0) + b.substr(end + 5, 4);
        // Steps over the zero byte and both fields: 1 + 4 + 4 = 9.
        at = end + 9;
    }
    // The count must cover the two entries appended below. Being overwritten in place, it moves no
    // entry.
    b.replace(count, 4, U32Bytes(n + 2));
    ASSERT_TRUE(WriteFileReplacing(tree + "/kdf/MRXDEMO.DIX", b + added));
}

// Seventeen small tiles of ground around the ford, which every view of the path looks at.
const std::string kSeventeenTiles = [] {
    std::string s;
    for (int i = 0; i < 17; ++i) {
        // Rows of five tiles, 6 apart and 4 wide, so gaps of 2 keep them from touching. Tile 16 is
        // the second of the fourth row: x = 250, z = 262. Together they span x 244 to 272 and z
        // 244 to 266.
        const int x = 244 + 6 * (i % 5), z = 244 + 6 * (i / 5);
        // Every tile gets a surface name of its own; seventeen of them are one more than the 16
        // batches named in the expected fault.
        s += "surface tile" + std::to_string(i) + "\nplane 3.5 " + std::to_string(x) + " " + std::to_string(z) + " " +
             std::to_string(x + 4) + " " + std::to_string(z + 4) + " 4\nclass 0x0B\n\n";
    }
    // The edit replaces the line "surface land", so the text must end with that line again; what
    // follows it in the terrain file then still belongs to that surface.
    return s + "surface land\n";
}();

// Each row gives either a source edit or a tree function, with the other left null. In rows that
// rename a resource, the space after the name keeps the edit from matching a longer name with the
// same beginning. The table holds a pointer into kSeventeenTiles, which must therefore stay
// defined above it: objects in one source file are initialised in order.
const Damage kDamages[] = {
    {"particles missing", "kdf/MRXDEMO.txt", "da DASysParticles ", "da DASysParticlez ", nullptr,
     "no da \"DASysParticles\"", false, true},
    {"particles of 25 frames", "kdf/particles.da", "frame 0.1 1 glow 16 16 FFD080\n", "", nullptr,
     "\"DASysParticles\" has 25 frames where 26 are read"},
    {"a spot light of one frame", "kdf/spot_light.da", "frame 1 1 ring 64 64 FFFFFF\n", "", nullptr,
     "\"DASysSpotLight\" has 1 frames where 2 are read"},
    {"the interface texture of one frame", "kdf/trans_menu.da", "frame 1 1 picture objectives_back.pic\n", "",
     nullptr, "\"DASysTransMenu\" has 1 frames where 2 are read"},
    {"the maker's splash missing", "kdf/MRXDEMO.txt", "bitmap BMPSysKELDOBack ", "bitmap BMPSysKELDOBak ", nullptr,
     "no bitmap \"BMPSysKELDOBack\""},
    {"the repair cursor missing", "kdf/MRXDEMO.txt", "cursor CurSysRepair ", "cursor CurSysRepairs ", nullptr,
     "no cursor \"CurSysRepair\"", false, true},
    {"a mouse save-under of 32 x 32", "kdf/MRXDEMO.txt", "checker 64 64 000000 000000", "checker 32 32 000000 000000",
     nullptr, "\"BMPSysMouseBack\" has 32 x 32"},
    {"the minimap's working picture missing", "kdf/MRXDEMO.txt", "bitmap BMPSysMiniMap ", "bitmap BMPSysMiniMapW ",
     nullptr, "no bitmap \"BMPSysMiniMap\"", false, true},
    {"a minimap picture of 92 x 92", "kdf/mini_map.pic", "canvas 96 96", "canvas 92 92", nullptr,
     "\"BMPSysMiniMap\" has 92 x 92 where the minimap's map area reaches to 93 x 93"},
    {"the event strip's right arrow missing", "kdf/MRXDEMO.txt", "button ArrowRight ", "button ArrowRite ", nullptr,
     "no button \"ArrowRight\"", false, true},
    {"the panel's defend button missing", "kdf/MRXDEMO.txt", "button \"Defend\" ", "button \"Defence\" ", nullptr,
     "no button \"Defend\"", false, true},
    {"a move button of 40 x 40", "kdf/btn_move.pic", "canvas 24 24", "canvas 40 40", nullptr,
     "button \"Move\" is 40 x 40"},
    {"the intro's terrain a DA", nullptr, nullptr, nullptr, IntroTerrainIsADA, "level INTRO: load level...FAILED(1000)"},
    {"the intro cut short", nullptr, nullptr, nullptr, CutIntro, "level INTRO: load level...FAILED"},
    {"a camera record at x 500", nullptr, nullptr, nullptr, RecordAtX500, "CAM.TXT record 1 lies outside"},
    {"a sky beyond the view distance", "kdf/green_valley.terrain", "sphere 256 26 256 56 16 32",
     "sphere 256 26 256 80 16 32", nullptr, "pixels are left undrawn"},
    {"seventeen ground tiles in view", "kdf/green_valley.terrain", "surface land\n", kSeventeenTiles.c_str(), nullptr,
     "fills all 16 batches"},
    {"a slot list missing", nullptr, nullptr, nullptr, NoCampaignList, "slot list CAMPAIGN.LST is missing"},
    {"an index of no bytes", nullptr, nullptr, nullptr, EmptyIndex, "MRXDEMO.DIX: the header is unreadable"},
    {"an id given by three entries", nullptr, nullptr, nullptr, ThreeEntriesOfOneId,
     "MRXDEMO: id 1 is given by 3 index entries, and the game reads only the last one's record", true},
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Damage.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) {
    *os << d.what;
}

// gtest makes a new fixture for each row, so every damage starts from its own Harness.
struct TreeCheck : ::testing::TestWithParam<Damage> {
    Harness h;
};

}  // namespace

TEST(TreeCheckWhole, TheSampleTreeIsWholeWithALineForEachPart) {
    Harness h;
    ASSERT_EQ(sample::Build(MURROX_SAMPLE_DATA, h.Path("tree")).status, 0);
    const ToolResult r = RunTool({"check", h.Path("tree")});
    EXPECT_EQ(r.status, 0) << r.err;
    // Status 0 is not enough here, because warnings leave it at 0 too; a whole tree must give no
    // message at all.
    EXPECT_EQ(r.err, "");
    // Every resource of the manifest is a record that loads.
    std::string text, error;
    Manifest m;
    ASSERT_TRUE(ReadWholeFile(std::string(MURROX_SAMPLE_DATA) + "/kdf/MRXDEMO.txt", &text));
    ASSERT_TRUE(ParseManifest(text, std::string(MURROX_SAMPLE_DATA) + "/kdf", &m, &error)) << error;
    // The number comes from the manifest, so adding a resource to the sample needs no change here.
    const std::string n = std::to_string(m.resources.size());
    EXPECT_NE(r.out.find("archive MRXDEMO: " + n + " of " + n + " records load and are released\n"), std::string::npos)
        << r.out;
    // Each text is searched from the start of the output, so their order is not tested. Those
    // without a line end match only the part before figures left open. The others fix the sample's
    // counts and must be updated when its levels, buttons or tracks change.
    for (const char* line : {"catalogue: 1 archives, intro \"Intro\" (INTRO), 2 scenarios, 1 campaigns\n",
                             "types of MRXDEMO: ", "system names of MRXDEMO: 71 present\n",
                             "command panel of MRXDEMO: 87 buttons, 42 types with buttons\n",
                             "level INTRO: loads, terrain \"Green Valley\", 0 objectives, 0 reinforcement blocks, "
                             "16 units, 0 buildings, 12 statics\n",
                             "level !base: loads, terrain \"Green Valley\", 0 objectives, 0 reinforcement blocks, "
                             "0 units, 0 buildings, 0 statics\n",
                             "level SKIRMISH: loads, terrain \"Red Mesa\", 3 objectives, 1 reinforcement block, "
                             "22 units, 7 buildings, 28 statics\n",
                             "level DCAMP100: loads, terrain \"Green Valley\", 3 objectives, 0 reinforcement blocks, "
                             "11 units, 0 buildings, 8 statics\n",
                             "level DCAMP200: loads, terrain \"Stone Ford\", 3 objectives, 0 reinforcement blocks, "
                             "12 units, 8 buildings, 10 statics\n",
                             "camera path: 120 records, 30 views checked\n", "slot lists: SCENARIO.LST and CAMPAIGN.LST\n",
                             "music: 4 audio tracks on the disc: 2 (60 s), 3 (64 s), 4 (48 s), 5 (42 s); ",
                             " levels find the tracks they play\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
    EXPECT_NE(r.out.find("check: " + h.Path("tree") + " loads as the game loads it\n"), std::string::npos) << r.out;
}

// A disc damaged by hand: each track the drive cannot play whole, or of a length out of range,
// is named with its reason, and each level whose track is then missing.
TEST(TreeCheckWhole, ADamagedDiscNamesEachTrackAndEachLevelThatLosesItsTrack) {
    Harness h;
    const std::string tree = sample::InstallTree(h);
    const auto silence = [](double seconds) {
        // One channel of 16-bit samples takes 2 bytes a sample. The cast drops a part sample
        // before doubling: 42.25 s is 931612.5 samples, cut to 931612 and so 1863224 bytes, which
        // still prints as 42.250 s.
        return WriteWav(WavSound{1, 22050, 16, std::string(static_cast<size_t>(seconds * 22050) * 2, '\0')});
    };
    std::string floats = silence(40);
    // Byte 20 follows the 12-byte RIFF header and the 8-byte head of the format chunk. The sound
    // lasts 40 s, which is within range, so the tag is its only fault.
    floats[20] = 3;  // the format tag of float samples
    ASSERT_TRUE(WriteFileReplacing(tree + "/cd/TRACK03.WAV", floats));
    ASSERT_TRUE(WriteFileReplacing(tree + "/cd/TRACK04.WAV", silence(42.25)));
    ASSERT_TRUE(WriteFileReplacing(tree + "/cd/TRACK05.WAV", silence(30)));
    // A level's track number is one below the disc's, so losing disc track 2 hits INTRO, which
    // plays track 1.
    fs::remove(tree + "/cd/TRACK02.WAV");
    const ToolResult r = RunTool({"check", tree});
    EXPECT_EQ(r.status, 1);
    for (const char* fault : {"music: cd/TRACK03.WAV is no PCM track the drive reads: not PCM\n",
                              "music: cd/TRACK04.WAV lasts 42.250 s; a track lasts a whole number of seconds from 40 to 90\n",
                              "music: cd/TRACK05.WAV lasts 30.000 s; a track lasts a whole number of seconds from 40 to 90\n",
                              "music: level INTRO plays track 1, and the disc has no audio track 2\n",
                              "music: level SKIRMISH plays track 2, and the disc has no audio track 3\n"})
        EXPECT_NE(r.err.find(fault), std::string::npos) << fault << "\n" << r.err;
    EXPECT_EQ(r.err.find("level DCAMP100 plays"), std::string::npos) << r.err;
    // A wrong length is a fault but does not take the track off the disc: 4 and 5 are still
    // listed, with 42.25 s shown as 42. The removed track 2 and the unreadable track 3 are not
    // counted.
    EXPECT_NE(r.out.find("music: 2 audio tracks on the disc: 4 (42 s), 5 (30 s); "), std::string::npos) << r.out;
}

// The archives' header strings are read past by the game: another text is a warning, no fault.
TEST(TreeCheckWhole, ADamagedHeaderMarkerIsAWarningOnly) {
    Harness h;
    ASSERT_EQ(sample::Build(MURROX_SAMPLE_DATA, h.Path("tree")).status, 0);
    std::string data;
    ASSERT_TRUE(ReadWholeFile(h.Path("tree/kdf/MRXDEMO.KDF"), &data));
    // Searching backwards from position 0 can only match at the very start, so this tests that the
    // file begins with the marker.
    ASSERT_EQ(data.rfind("MURROX DATA", 0), 0u);
    // Six letters replace six, so the records behind the header keep their offsets and the text is
    // the only difference.
    data.replace(0, 6, "MURRAY");
    ASSERT_TRUE(WriteFileReplacing(h.Path("tree/kdf/MRXDEMO.KDF"), data));
    const ToolResult r = RunTool({"check", h.Path("tree")});
    EXPECT_EQ(r.status, 0) << r.err;
    // The whole error output is compared, so a second message would fail the test as well.
    EXPECT_EQ(r.err, "mrxdata check: warning: MRXDEMO.KDF: the header reads \"MURRAY DATA\" where the builder writes "
                     "\"MURROX DATA\" (the game reads past it)\n");
    EXPECT_NE(r.out.find(" loads as the game loads it\n"), std::string::npos) << r.out;
}

// A folder that is no install is said to be one, in words, and nothing else is claimed of it.
TEST(TreeCheckWhole, AFolderThatIsNoInstallIsNamedSoAndNothingIsListed) {
    Harness h;
    h.WriteFile("loose/readme.txt", "not an install");
    // The three ways to be no install: a path that does not exist, a folder without the catalogue,
    // and a plain file.
    const struct {
        std::string folder;
        std::string err;
    } cases[] = {
        {h.Path("nowhere"), "mrxdata check: there is no folder " + h.Path("nowhere") + "\n"},
        {h.Path("loose"), "mrxdata check: " + h.Path("loose") + " holds no install: it has no level catalogue "
                                                                "qlc/init.qlc\n"},
        {h.Path("loose/readme.txt"), "mrxdata check: " + h.Path("loose/readme.txt") + " is no folder\n"},
    };
    for (const auto& c : cases) {
        const ToolResult r = RunTool({"check", c.folder});
        EXPECT_EQ(r.status, 1) << c.folder;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "") << c.folder;
    }
    // A catalogue the game's reader refuses is named in words.
    h.WriteFile("broken/qlc/init.qlc", "INTRO\n");
    // This folder does have a catalogue, so it gets past the refusals above and fails on the
    // one-word line instead. The slot lists must then go unreported.
    const ToolResult r = RunTool({"check", h.Path("broken")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("catalogue: qlc/init.qlc has a line with too few words"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("slot lists:"), std::string::npos) << r.out;
}

// Copies the data, edits a source if the row names one, builds, changes the built tree if the row
// has a function for it, and checks. The order matters: a source edit must come before the build
// to reach the tree, and a tree change after it.
TEST_P(TreeCheck, ADamagedTreeFailsNamingItsFault) {
    const Damage& d = GetParam();
    // The edit goes to a copy, so the sample data the other tests build from stays as it is.
    const std::string data = sample::CopyData(h);
    if (d.source) {
        ASSERT_TRUE(sample::Edit(data + "/" + d.source, d.from, d.to)) << d.what;
    }
    const ToolResult built = sample::Build(data, h.Path("tree"));
    // Here the failing build is the result wanted, and there is no finished tree to go on with.
    if (d.atBuild) {
        EXPECT_EQ(built.status, 1) << d.what;
        EXPECT_NE(built.err.find("the game does not start on"), std::string::npos) << d.what << ":\n" << built.err;
        EXPECT_NE(built.err.find(d.fault), std::string::npos) << d.what << ":\n" << built.err;
        return;
    }
    ASSERT_EQ(built.status, 0) << built.err;
    if (d.tree) d.tree(h.Path("tree"));
    const ToolResult r = RunTool({"check", h.Path("tree")});
    EXPECT_EQ(r.status, 1) << d.what;
    EXPECT_NE(r.err.find(d.fault), std::string::npos) << d.what << ":\n" << r.err;
    // First and last occurrence at the same place means there is just one. Two searches without a
    // match would also be equal, so this relies on the line above having found the text.
    if (d.once) { EXPECT_EQ(r.err.find(d.fault), r.err.rfind(d.fault)) << d.what << ":\n" << r.err; }
}

INSTANTIATE_TEST_SUITE_P(Damages, TreeCheck, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& i) {
                             // gtest allows no spaces or punctuation in these names: "a minimap
                             // picture of 92 x 92" becomes "aminimappictureof92x92".
                             std::string n;
                             for (const char* c = i.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                             return n;
                         });

// "mrxdata buttons": every button of the sample with its command and its pictures' sizes, and
// the contact sheet that reviewers look at (kept with the test pictures).
TEST(TreeButtons, TheSamplesButtonsAreListedAndDrawnOnASheet) {
    Harness h;
    ASSERT_EQ(sample::Build(MURROX_SAMPLE_DATA, h.Path("tree")).status, 0);
    // Does nothing if the folder is already there, so repeated runs are fine.
    fs::create_directories(MURROX_TEST_PICTURES);
    const std::string sheet = std::string(MURROX_TEST_PICTURES) + "/panel_buttons.png";
    const ToolResult r = RunTool({"buttons", h.Path("tree") + "/kdf/MRXDEMO", "--sheet", sheet});
    ASSERT_EQ(r.status, 0) << r.err;
    // The closing quote and the tab pin the whole name, so a longer name with the same beginning
    // does not pass.
    for (const char* line : {"\"Defend\"\t", "\"Move\"\t", "\"Create 6 Pack\"\t", "\"Buy Slave\"\t"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    // The tabs on both sides make the number match as a whole column, followed by each picture's
    // name and size.
    EXPECT_NE(r.out.find("\t1039\tBMPBtnDefend 24x24\tBMPBtnDefendGrey 24x24\tBMPBtnDefendLit 24x24\t"), std::string::npos);
    EXPECT_NE(r.out.find("\t1012\tBMPBtnBuyslave 20x14\t"), std::string::npos);
    EXPECT_TRUE(fs::exists(sheet));
    // A lower bound only, to rule out an empty or nearly empty picture without fixing how the
    // sheet is drawn.
    EXPECT_GT(fs::file_size(sheet), 4000u);
}
