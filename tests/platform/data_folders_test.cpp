/*
 * Checks how folder paths are built from the appPath setting and how the catalogue init.qlc is
 * parsed into g_sysInfo. The catalogue tests install a text, load it, and compare the tables, the
 * result or the last log line. g_sysInfo outlives a single test, so it is reset before each load
 * whose tables are compared. A load gives 0 on success, 17 when the file cannot be opened, and 18
 * both for a line with too few words and for a missing install folder.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/data_folders.h"
#include "platform/sysinfo.h"

using host::testkit::Harness;

TEST(DataFolders, EachBuilderReadsTheInstallFolderAnew) {
    Harness h;
    char out[kPathSize];
    // The marker text shows that a builder returning 0 leaves the caller's buffer as it was.
    std::strcpy(out, "untouched");
    EXPECT_EQ(GetKdfPath(out, "MRXDEMO.KDF"), 0);
    EXPECT_STREQ(out, "untouched");
    EXPECT_EQ(AppPath(), "");
    host::profile::WriteString("General", "appPath", "/games/murrox");
    EXPECT_EQ(AppPath(), "/games/murrox");
    struct Case {
        int (*build)(char*);
        const char* path;
    };
    // The setting's own slashes are kept and the rest is joined with backslashes. GetQlcPath and
    // GetQsvPath add the extension themselves, while GetKdfPath expects it in the name. The two
    // folder builders end in a backslash, so a file name can follow directly.
    const Case cases[] = {
        {[](char* o) { return GetInitQlcPath(o); }, "/games/murrox\\qlc\\init.qlc"},
        {[](char* o) { return GetKdfPath(o, "MRXDEMO.KDF"); }, "/games/murrox\\kdf\\MRXDEMO.KDF"},
        {[](char* o) { return GetQlcPath(o, "AI01"); }, "/games/murrox\\qlc\\AI01.QLC"},
        {[](char* o) { return GetQsvPath(o, "!RESET!"); }, "/games/murrox\\qsv\\!RESET!.QSV"},
        {[](char* o) { return GetWavDir(o); }, "/games/murrox\\wav\\"},
        {[](char* o) { return GetQsvDir(o); }, "/games/murrox\\qsv\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.build(out), 1) << c.path;
        EXPECT_STREQ(out, c.path);
    }
    host::profile::WriteString("General", "appPath", "");
    // The loop above has overwritten the buffer, so the marker must be set again before the
    // refusals are checked.
    std::strcpy(out, "untouched");
    EXPECT_EQ(GetWavDir(out), 0);
    EXPECT_STREQ(out, "untouched");
    // A path that does not fit is no path.
    host::profile::WriteString("General", "appPath", std::string(300, 'x').c_str());
    // The builder has to notice the excess length before it writes, or the marker would be gone.
    EXPECT_EQ(GetQsvDir(out), 0);
    EXPECT_STREQ(out, "untouched");
}

namespace {

// The loaded tables flattened into strings, so that a case can state whole tables as literals and
// a mismatch prints readably. Each level of a campaign is "display:resource:file".
struct Catalogue {
    int result;
    std::vector<std::string> scenarios;  // "display|archive|resource|file"
    std::vector<std::string> campaigns;  // "display|archive|levels..."
    std::vector<std::string> archives;
    std::string intro;
};

// Resets g_sysInfo between installing and loading, so no row of an earlier case remains. The
// tables are copied even when the load fails, which lets a case check what was read before the bad
// line.
Catalogue Read(Harness& h, const std::string& text) {
    h.Install(text);
    g_sysInfo.Reset();
    Catalogue c;
    c.result = g_sysInfo.LoadLevelCatalogue();
    for (LONG i = 0; i < g_sysInfo.scenarioCount; ++i) {
        const QLevelEntry& e = g_sysInfo.scenarios[i];
        c.scenarios.push_back(std::string(e.displayName) + "|" + e.archive + "|" + e.resource + "|" + e.file);
    }
    for (LONG i = 0; i < g_sysInfo.campaignCount; ++i) {
        const QCampaignEntry& e = g_sysInfo.campaigns[i];
        std::string s = std::string(e.displayName) + "|" + e.archive;
        for (LONG l = 0; l < e.levelCount; ++l)
            s += std::string("|") + e.levels[l].displayName + ":" + e.levels[l].resource + ":" +
                 e.levels[l].file;
        c.campaigns.push_back(s);
    }
    for (LONG i = 0; i < g_sysInfo.archiveCount; ++i)
        c.archives.push_back(g_sysInfo.archives[i]);
    const QLevelEntry& in = g_sysInfo.intro;
    c.intro = std::string(in.displayName) + "|" + in.archive + "|" + in.resource + "|" + in.file;
    return c;
}

// This row comes first after each load, even of an empty file, so it leads each expected scenario
// list. Its resource is empty, hence the two bars in a row.
const std::string kBase = "MRXBASE|MRXDEMO||!base";
using S = std::vector<std::string>;

}  // namespace

TEST(LevelCatalogue, TheGrammarOnFixtureFiles) {
    struct Case {
        const char* what;
        std::string text;
        int result;
        S scenarios;
        S campaigns;
        S archives;
        std::string intro;
    };
    // A "*" word stands for an empty field: "* camp1 ~Level One" becomes "Level One::camp1". The
    // example's closing SCENERIO would give 18 if it were read as a one-word level, but there it
    // ends the campaign and the load gives 0. A CAMPAIGN without a name is no failure either: it
    // makes no campaign, and the level after it is dropped.
    const Case cases[] = {
        {"an empty file", "", 0, {kBase}, {}, {}, "|||"},
        {"the example",
         "; catalogue\nKDF MRXDEMO\nINTRO MRXDEMO introRes * ~The Intro\nSCENERIOS\nres1 file1 ~First "
         "Scenario\n"
         "CAMPAIGN ~Main Campaign\n* camp1 ~Level One\nSCENERIO\n",
         0,
         {kBase, "First Scenario|MRXDEMO|res1|file1"},
         {"Main Campaign|MRXDEMO|Level One::camp1"},
         {"MRXDEMO"},
         "The Intro|MRXDEMO|introRes|"},
        {"CR LF line ends and keywords in any case",
         "kdf Arch\r\nScenerios\r\nr f ~Name With  Blanks\r\n",
         0,
         {kBase, "Name With  Blanks|Arch|r|f"},
         {},
         {"Arch"},
         "|||"},
        {"lines before the first archive are ignored",
         "SCENERIOS\nr f ~Early\nCAMPAIGN ~Early Campaign\nKDF A\nSCENERIOS\nr2 f2 ~Late\n",
         0,
         {kBase, "Late|A|r2|f2"},
         {},
         {"A"},
         "|||"},
        {"one archive entry for two spellings; levels carry the latest",
         "KDF Demo\nKDF DEMO\nSCENERIOS\nr f ~X\n",
         0,
         {kBase, "X|DEMO|r|f"},
         {},
         {"Demo"},
         "|||"},
        {"a campaign needs a name word", "KDF A\nCAMPAIGN\n* f ~Lost\n", 0, {kBase}, {}, {"A"}, "|||"},
        {"a line without a tilde has an empty name",
         "KDF A\nSCENERIOS\nr f name\n",
         0,
         {kBase, "|A|r|f"},
         {},
         {"A"},
         "|||"},
        {"the last line keeps its last character",
         "KDF A\nSCENERIOS\nr f ~Last",
         0,
         {kBase, "Last|A|r|f"},
         {},
         {"A"},
         "|||"},
        {"texts are cut to their fields",
         "KDF A\nSCENERIOS\nr f ~" + std::string(40, 'n') + "\n",
         0,
         {kBase, std::string(31, 'n') + "|A|r|f"},
         {},
         {"A"},
         "|||"},
        {"a second SCENERIOS is a scenario line with too few words; what was read stays",
         "KDF A\nSCENERIOS\nr f ~One\nSCENERIOS\nr2 f2 ~Two\n",
         18,
         {kBase, "One|A|r|f"},
         {},
         {"A"},
         "|||"},
        {"an INTRO with too few words", "KDF A\nINTRO A r ~x\n", 18, {kBase}, {}, {"A"}, "|||"},
        {"a KDF without its archive", "KDF A\nKDF\n", 18, {kBase}, {}, {"A"}, "|||"},
        {"a campaign level with too few words keeps the campaign",
         "KDF A\nCAMPAIGN ~C\n* l1 ~L1\nx\n",
         18,
         {kBase},
         {"C|A|L1::l1"},
         {"A"},
         "|||"},
    };
    for (const Case& c : cases) {
        Harness h;
        Catalogue got = Read(h, c.text);
        // The tables are compared after a failing load too, because the rows before the bad line
        // must survive it.
        EXPECT_EQ(got.result, c.result) << c.what;
        EXPECT_EQ(got.scenarios, c.scenarios) << c.what;
        EXPECT_EQ(got.campaigns, c.campaigns) << c.what;
        EXPECT_EQ(got.archives, c.archives) << c.what;
        EXPECT_EQ(got.intro, c.intro) << c.what;
    }
}

// The base row takes the first of the 128 scenario places, so S0 to S126 fill the other 127 and
// S127 to S129 are dropped. The load still gives 0 and goes on to the campaign, which keeps 20 of
// its 25 levels.
TEST(LevelCatalogue, EntriesBeyondATableAreDropped) {
    Harness h;
    std::string text = "KDF A\nSCENERIOS\n";
    for (int i = 0; i < 130; ++i)
        text += "r f ~S" + std::to_string(i) + "\n";
    text += "CAMPAIGN ~C\n";
    for (int i = 0; i < 25; ++i)
        text += "* f ~L" + std::to_string(i) + "\n";
    Catalogue c = Read(h, text);
    EXPECT_EQ(c.result, 0);
    EXPECT_EQ(c.scenarios.size(), 128u);
    EXPECT_EQ(c.scenarios.back(), "S126|A|r|f");
    EXPECT_EQ(g_sysInfo.campaigns[0].levelCount, 20);
}

TEST(LevelCatalogue, NoFileGives17AndNoInstallFolder18) {
    Harness h;
    h.Install("KDF A\n");
    // The setting still names the install folder, so a path can be built and only the opening
    // fails, which gives 17.
    std::remove(h.Path("install/qlc/init.qlc").c_str());
    EXPECT_EQ(g_sysInfo.LoadLevelCatalogue(), 17);
    host::profile::WriteString("General", "appPath", "");
    // The file is still missing here, yet the result is 18: without a folder there is no path to
    // try.
    EXPECT_EQ(g_sysInfo.LoadLevelCatalogue(), 18);
}

TEST(LevelCatalogue, AFailureLogsTheFileOrTheLineThatFailed) {
    struct Case {
        const char* name;
        std::string catalogue;  // empty: no file
        int result;
        std::string logged;  // "<install>" stands for the install folder
    };
    const std::string longComment = "; " + std::string(700, 'c') + "\n";
    const Case cases[] = {
        {"no file", "", 17, "cannot open <install>\\qlc\\init.qlc"},
        {"a KDF line without its archive", "KDF\n", 18, "init.qlc line 1: too few words"},
        {"an intro of four words", "; intro\r\nKDF A\r\n\r\nINTRO A r f\r\n", 18, "init.qlc line 4: too few words"},
        {"a scenario of two words", "KDF A\nSCENERIOS\nr f ~One\n* f\n", 18, "init.qlc line 4: too few words"},
        {"a campaign level of one word", "KDF A\nCAMPAIGN ~C\nr f ~L1\nr\n", 18, "init.qlc line 4: too few words"},
        {"a line longer than one read counts once", longComment + "KDF\n", 18, "init.qlc line 2: too few words"},
        {"the last line loses its last character", "KDF A\nSCENERIOS\nr f ~\nr f", 18,
         "init.qlc line 4: too few words"},
    };
    for (const Case& c : cases) {
        Harness h;
        std::string install = h.Install(c.catalogue);
        // Install runs even for this case, because it provides the folder; removing just the file
        // then gives 17 and not the 18 of a missing folder.
        if (c.catalogue.empty()) std::remove(h.Path("install/qlc/init.qlc").c_str());
        g_sysInfo.Reset();
        EXPECT_EQ(g_sysInfo.LoadLevelCatalogue(), c.result) << c.name;
        std::string logged = c.logged;
        // The folder is known only at run time, so it is filled in here; 9 is the length of
        // "<install>".
        if (size_t at = logged.find("<install>"); at != std::string::npos) logged.replace(at, 9, install);
        std::vector<std::string> lines = host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT"));
        ASSERT_FALSE(lines.empty()) << c.name;
        // The first 20 characters stand before the message and are left out of the comparison. The
        // split leaves the carriage return on the line, so the expected text ends with one.
        EXPECT_EQ(lines.back().substr(20), logged + "\r") << c.name;
    }
}

TEST(LevelCatalogue, ScenariosAreFoundByNameWithoutRegardToCase) {
    Harness h;
    // The two names differ only in case, so a search matches both; the first in the table wins,
    // which the file "f" instead of "f2" shows.
    Read(h, "KDF A\nSCENERIOS\nr f ~My Level\nr2 f2 ~my level\n");
    ASSERT_NE(g_sysInfo.FindScenario("MY LEVEL"), nullptr);
    EXPECT_STREQ(g_sysInfo.FindScenario("MY LEVEL")->file, "f");
    // The base row can be found by name like a row from the file, and it sits at index 0.
    EXPECT_EQ(g_sysInfo.FindScenario("mrxbase"), &g_sysInfo.scenarios[0]);
    EXPECT_EQ(g_sysInfo.FindScenario("nothing"), nullptr);
}
