// "mrxdata build": the whole install tree from data/, the same bytes whoever builds it, the
// sources kept as text, and bad sources refused at their file and line with the old tree kept.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include "tests/tools/sample_tree.h"

using host::testkit::Harness;
namespace fs = std::filesystem;

namespace {

// Both slot lists of a fresh build hold this text: eight lines of 12 bytes, 96 in all, each ended
// by a carriage return and a line feed.
const std::string kSlotList = [] {
    std::string s;
    for (int i = 0; i < 8; ++i)
        s += "<Unused> ~\r\n";
    return s;
}();

// The tool as a program with its own environment and umask; its exit status.
int RunProgram(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
               mode_t mask) {
    // The child sets the variables and the mask for itself alone, so the test process and the
    // tests after it keep theirs.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Variables not given here come down from the test's own environment; the last argument,
        // 1, replaces one that is already set.
        for (const auto& [k, v] : env)
            ::setenv(k.c_str(), v.c_str(), 1);
        ::umask(mask);
        // execv wants pointers to writable characters, hence the casts. The pointers lead into
        // args, which stays alive until the new program takes over the process.
        std::vector<char*> argv = {const_cast<char*>(MURROX_MRXDATA)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // The tool's errors still reach the test's log. Status 97 tells a failed redirect from 98,
        // a failed start, and _exit leaves without flushing the output buffers copied from the
        // parent.
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(97);
        ::execv(MURROX_MRXDATA, argv.data());
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and gives -1, which no real status equals, so
    // a check against 0 fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(InstallTree, TheBuildLaysOutTheWholeTreeAndPrintsItsLine) {
    Harness h;
    const ToolResult r = sample::Build(MURROX_SAMPLE_DATA, h.Path("tree"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::smatch m;
    // The groups catch the two counts as text. The time is matched but not caught, since it
    // differs from run to run, and the end anchor makes this the last line printed.
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex("built (\\d+) files, (\\d+) bytes in [0-9.]+ s\n$"))) << r.out;
    const auto files = sample::Files(h.Path("tree"));
    std::vector<std::string> names;
    size_t bytes = 0;
    for (const auto& [name, content] : files) {
        names.push_back(name);
        bytes += content.size();
    }
    // The expected names stand in byte order, so "!base" comes before the capitals. There is no
    // track 06, which leaves that name free for the bad sources of a later test.
    EXPECT_EQ(names, (std::vector<std::string>{"cd/TRACK02.WAV", "cd/TRACK03.WAV", "cd/TRACK04.WAV", "cd/TRACK05.WAV",
                                               "cd/TRACK07.WAV", "cd/TRACK08.WAV", "cd/TRACK09.WAV", "cd/TRACK10.WAV",
                                               "kdf/MRXDEMO.DIX", "kdf/MRXDEMO.KDF", "qlc/init.qlc", "qsv/!base.QSV",
                                               "qsv/CAMPAIGN.LST", "qsv/DCAMP100.QSV", "qsv/DCAMP200.QSV",
                                               "qsv/INTRO.QSV", "qsv/SCENARIO.LST", "qsv/SKIRMISH.QSV", "wav/CAM.TXT",
                                               "wav/OBJ1.WAV", "wav/OBJ2.WAV"}));
    // The printed counts are held against what lies on disk, so a file that is written but not
    // counted, or counted but not written, fails here.
    EXPECT_EQ(m[1].str(), std::to_string(files.size()));
    EXPECT_EQ(m[2].str(), std::to_string(bytes));
    // The music is most of it: 214 s of 16-bit PCM at 22050 Hz.
    EXPECT_LT(bytes, 40u * 1000 * 1000);
    EXPECT_EQ(files.at("qlc/init.qlc"), "; The level catalogue of the sample game.\r\n"
                                        "; KDF <archive>                          the archive of the lines that follow\r\n"
                                        "; INTRO <archive> <resource|*> <file|*> ~<name>   the level behind the title screen\r\n"
                                        "; SCENERIOS ... SCENERIO                 scenarios: <resource|*> <file|*> ~<name>\r\n"
                                        "; CAMPAIGN ~<name>                       a campaign; its levels follow as scenarios do\r\n"
                                        "KDF MRXDEMO\r\n"
                                        "INTRO MRXDEMO * INTRO ~Intro\r\n"
                                        "SCENERIOS\r\n"
                                        "* SKIRMISH ~Skirmish\r\n"
                                        "* DCAMP100 ~Demo Campaign\r\n"
                                        "CAMPAIGN ~Demo Campaign\r\n"
                                        "* DCAMP1 ~Crossing\r\n"
                                        "* DCAMP2 ~Keep\r\n"
                                        "SCENERIO\r\n");
    EXPECT_EQ(files.at("qsv/SCENARIO.LST"), kSlotList);
    EXPECT_EQ(files.at("qsv/CAMPAIGN.LST"), kSlotList);
    // Every level holds more than the empty level's fields: its objects or its sides' lists.
    for (const char* level : {"qsv/INTRO.QSV", "qsv/!base.QSV", "qsv/SKIRMISH.QSV", "qsv/DCAMP100.QSV", "qsv/DCAMP200.QSV"})
        EXPECT_GT(files.at(level).size(), 885612u) << level;
    // The game's own files stay: its saves and its slot lists once it rewrote them.
    h.WriteFile("tree/qsv/01US.QSV", "a saved game");
    // The new text differs from kSlotList on purpose: a build that wrote its own list again would
    // be seen.
    h.WriteFile("tree/qsv/SCENARIO.LST", "Slot one ~\r\n");
    // The second build goes over the standing tree; without it the checks below would just read
    // back what the test wrote.
    ASSERT_EQ(sample::Build(MURROX_SAMPLE_DATA, h.Path("tree")).status, 0);
    EXPECT_EQ(h.ReadFile("tree/qsv/01US.QSV"), "a saved game");
    EXPECT_EQ(h.ReadFile("tree/qsv/SCENARIO.LST"), "Slot one ~\r\n");
    EXPECT_FALSE(fs::exists(h.Path("tree/.mrxdata-build")));
}

// This reads the tree named by MURROX_INSTALL_TREE and builds nothing itself. The archive is given
// without an ending, while the tree holds it as a .DIX and a .KDF file.
TEST(InstallTree, TheArchiveHoldsTheScreensPicturesAndTheSplashsDrone) {
    const ToolResult r = RunTool({"list", std::string(MURROX_INSTALL_TREE) + "/kdf/MRXDEMO"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::pair<const char*, const char*> named[] = {
        {"1 (bitmap)", "BMPSysKELDOBack"}, {"1 (bitmap)", "BMPSysExit"},
        {"1 (bitmap)", "BMPSysCheckBox"},  {"1 (bitmap)", "BMPSysCheckBoxChecked"},
        {"1 (bitmap)", "BMPSysCheckBoxG"}, {"1 (bitmap)", "BMPSysCheckBoxCheckedG"},
        {"1 (bitmap)", "BMPSysScrollUp"},  {"1 (bitmap)", "BMPSysScrollDown"},
        {"2 (sound)", "SNDDeepPresence"}};
    // Lines "KIND (name)<TAB>ID<TAB>NAME<TAB>BYTES".
    std::map<std::string, std::string> kinds;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        // For "1 (bitmap)", "1041", "BMPSysExit" and a size, the tabs stand at 10, 15 and 26: the
        // kind is the first 10 characters and the name the 10 from 16 on. A line without a tab
        // leaves third at npos and is passed over.
        const size_t tab = line.find('\t'), second = line.find('\t', tab + 1), third = line.find('\t', second + 1);
        if (third != std::string::npos) kinds[line.substr(second + 1, third - second - 1)] = line.substr(0, tab);
    }
    // Indexing puts in an empty kind for a name the list lacks, so a missing picture fails with
    // its name instead of throwing.
    for (const auto& [kind, name] : named)
        EXPECT_EQ(kinds[name], kind) << name;
}

// The two runs differ in zone, language and mask at once, so a time stamp in local time or a
// number written in the user's language would make their bytes differ.
TEST(InstallTree, BuildsUnderAnyTimeZoneLanguageAndMaskGiveTheSameBytesAsTheCMakeTree) {
    Harness h;
    ASSERT_EQ(RunProgram({"build", MURROX_SAMPLE_DATA, h.Path("a")}, {{"TZ", "UTC"}, {"LANG", "C"}}, 022), 0);
    // LC_ALL outranks LANG and every single LC_ setting. The masks are octal: 022 takes writing
    // from group and others, 077 takes all their rights.
    ASSERT_EQ(RunProgram({"build", MURROX_SAMPLE_DATA, h.Path("b")},
                         {{"TZ", "Pacific/Auckland"}, {"LANG", "de_DE.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, 077),
              0);
    const auto a = sample::Files(h.Path("a"));
    EXPECT_EQ(a, sample::Files(h.Path("b")));
    // The tree of the build folder, which the game and its tests run on, in the files the build
    // owns (the slot lists belong to the game once written).
    const auto cmake = sample::Files(MURROX_INSTALL_TREE);
    // The comparison runs one way: each file of the fresh build must be in the build folder's
    // tree, but that tree may hold more, such as saved games.
    for (const auto& [name, bytes] : a)
        if (name.find(".LST") == std::string::npos) {
            // count goes first because at throws on a missing name. A plain truth check prints the
            // name on failure and not the bytes of the file.
            EXPECT_TRUE(cmake.count(name) && cmake.at(name) == bytes) << name;
        }
}

TEST(InstallTree, TheSourcesAreTextFilesUnderOneMegabyte) {
    size_t total = 0;
    for (const auto& [name, bytes] : sample::Files(MURROX_SAMPLE_DATA)) {
        total += bytes.size();
        bool text = true;
        // The unsigned type matters: as signed characters, bytes from 0x80 up would be negative
        // and fail the test against 0x20. So UTF-8 passes, while a zero byte or any control
        // character but tab and the line ends fails.
        for (unsigned char c : bytes)
            text = text && (c == '\n' || c == '\r' || c == '\t' || (c >= 0x20 && c != 0x7F));
        EXPECT_TRUE(text) << name << " is not a text file";
    }
    // The limit holds for all sources together, and is 1,000,000 bytes and not 1,048,576.
    EXPECT_LT(total, 1000u * 1000);
}

// The disc's and the spoken files' sources alone make a tree of their PCM files; a bad one is
// refused at its file (and line), and nothing of the tree is written.
TEST(InstallTree, TheDiscsSourcesBuildAloneAndABadOneIsRefusedAtItsFileAndLine) {
    Harness h;
    std::string track;
    // The track's text is kept, since the cases below reuse it as a good source with a bad rate or
    // a bad file name.
    ASSERT_TRUE(ReadWholeFile(std::string(MURROX_SAMPLE_DATA) + "/cd/TRACK05.snd", &track));
    h.WriteFile("src/cd/TRACK05.snd", track);
    // Two notes of half a second make one second; the second one, at 0, still takes its time. At
    // 165 this gives 44 header bytes and 22050 samples of 2 bytes, 44144 in all.
    h.WriteFile("src/wav/HELLO.snd", "note 0.5 300\nnote 0.5 0\n");
    ToolResult r = sample::Build(h.Path("src"), h.Path("tree"));
    ASSERT_EQ(r.status, 0) << r.err;
    std::string installed;
    ASSERT_TRUE(ReadWholeFile(std::string(MURROX_INSTALL_TREE) + "/cd/TRACK05.WAV", &installed));
    EXPECT_TRUE(h.ReadFile("tree/cd/TRACK05.WAV") == installed) << "the same bytes as the whole tree's";
    EXPECT_EQ(h.ReadFile("tree/wav/HELLO.WAV").size(), 44u + 22050 * 2);
    // Each case has one fault. The track with "rate 11025" before it is good otherwise, and
    // TRACK00 has its two digits but lies just below the range.
    const struct {
        const char* file;
        std::string text;
        std::string error;
    } cases[] = {
        {"cd/TRACK06.snd", "tempo 96\nnote\n", "TRACK06.snd: line 2: \"note\" takes a length above 0"},
        {"cd/TRACK06.snd", "rate 11025\n" + track, "TRACK06.snd: the tree's music and spoken files are 16-bit PCM at 22050 Hz"},
        {"wav/BYE.snd", "bits 8\nnote 1 440\n", "BYE.snd: the tree's music and spoken files are 16-bit PCM at 22050 Hz"},
        {"cd/TRACK6.snd", track, "TRACK6.snd: a track of the disc is named TRACKnn.snd, nn from 01 to 99"},
        {"cd/TRACK00.snd", track, "TRACK00.snd: a track of the disc is named TRACKnn.snd, nn from 01 to 99"},
    };
    // Taken after the good build, so every refused build below must leave that tree's names and
    // bytes alone.
    const auto before = sample::Files(h.Path("tree"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        h.WriteFile(std::string("src/") + c.file, c.text);
        r = sample::Build(h.Path("src"), h.Path("tree"));
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(sample::Files(h.Path("tree")), before);
        // The bad file goes before the next case; left in place, its fault could be the one the
        // next build reports.
        fs::remove(h.Path(std::string("src/") + c.file));
    }
}

namespace {

// A source edited from `from` to `to` (null: a title of 256 characters after `from`), and what
// the build's error names.
struct BadSource {
    // Also the source of the test's name, so its letters and digits must differ from those of
    // every other row.
    const char* what;
    const char* file;
    const char* from;
    const char* to;
    // A part of the message is enough, so a row may stop before the details.
    const char* error;
};

// GoogleTest finds this by the type's namespace, so it must stay in the same one as BadSource;
// without it a failure would print the raw bytes of the struct.
void PrintTo(const BadSource& b, std::ostream* os) {
    *os << b.what;
}

// The line numbers belong to the sample files as they stand: a line added above an edited place in
// data/ moves the number expected here.
const BadSource kBadSources[] = {
    {"a title of 256 characters", "qsv/INTRO.level", "cdtrack 1", nullptr, "INTRO.level: line 6: title of 256"},
    {"an unknown terrain", "qsv/INTRO.level", "terrain \"Green Valley\"", "terrain \"Blue Valley\"",
     "INTRO.level: line 7: \"Blue Valley\" is no resource"},
    {"a terrain of another kind", "qsv/INTRO.level", "terrain \"Green Valley\"", "terrain DASysChrome",
     "INTRO.level: line 7: \"DASysChrome\" is a da, not a terrain"},
    {"a unit type the archive lacks", "qsv/!base.level", "camera-height 12", "unit Nobody player=0 at 200 0 200",
     "!base.level: line 15: \"Nobody\" is no unit of the archive"},
    {"a building on the river", "qsv/SKIRMISH.level", "building Mine player=0 at 160 0 440 heading=45",
     "building Mine player=0 at 150 0 149", "SKIRMISH.level: line 96: the ground at 150.000000 149.000000 carries no building"},
    {"241 records", "wav/CAM.campath", "records 120", "records 241", "CAM.campath: line 8: 241 records"},
    {"a record outside the map", "wav/CAM.campath", "radius 40", "radius 250", "CAM.campath: line 6: record 0"},
    {"a text statement missing its text", "kdf/title.pic",
     "text 430 206 16 C8D8F0 Arial \"Real-time strategy on a 3D terrain\" centre", "text 430 206 16 C8D8F0 Arial",
     "title.pic: line 29: \"text\" needs 6 words"},
};

// GoogleTest makes a new fixture for each row, so each has its own Harness and no edit carries
// over to the next.
struct BadSources : ::testing::TestWithParam<BadSource> {
    Harness h;
};

}  // namespace

TEST_P(BadSources, FailAtTheirFileAndLineAndLeaveTheTreeAsItWas) {
    const BadSource& c = GetParam();
    // A good build comes first, so that there is a tree for the refused build to spoil.
    ASSERT_EQ(sample::Build(MURROX_SAMPLE_DATA, h.Path("tree")).status, 0);
    const auto before = sample::Files(h.Path("tree"));
    const std::string data = sample::CopyData(h);
    const std::string to = c.to ? c.to : std::string(c.from) + "\ntitle " + std::string(256, 'T');
    // An edit that fails ends the case here, or a build of unchanged sources would be blamed
    // instead.
    ASSERT_TRUE(sample::Edit(data + "/" + c.file, c.from, to)) << c.what;
    const ToolResult r = sample::Build(data, h.Path("tree"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(sample::Files(h.Path("tree")), before);
}

INSTANTIATE_TEST_SUITE_P(Table, BadSources, ::testing::ValuesIn(kBadSources),
                         [](const ::testing::TestParamInfo<BadSource>& i) {
                             // Test names may not hold blanks, so only letters and digits are
                             // kept: "241 records" becomes "241records".
                             std::string n;
                             for (const char* c = i.param.what; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c))) n += *c;
                             return n;
                         });
