// The installer's profile edit of run.sh: appPath of [General] names an install folder afterwards,
// as the game's own profile reader sees it, and the rest of the file stays.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "host/profile.h"
#include "host/testkit/testkit.h"

using host::testkit::Harness;
using namespace std::string_literals;

namespace {

// Runs the script on a profile of the harness's folder (with a mode, "--force" or "--get", when
// given; what it prints goes to "out.txt"); its exit status.
int RunScript(const Harness& h, const std::string& profile, const std::string& installDir,
              const char* mode = nullptr) {
    pid_t pid = ::fork();
    if (pid == 0) {
        const std::string path = h.Path(profile);
        if (!std::freopen(h.Path("out.txt").c_str(), "w", stdout)) ::_exit(97);
        if (mode)
            ::execl("/bin/bash", "bash", MURROX_SCRIPTS "/profile_apppath.sh", mode, path.c_str(), installDir.c_str(),
                    static_cast<char*>(nullptr));
        else
            ::execl("/bin/bash", "bash", MURROX_SCRIPTS "/profile_apppath.sh", path.c_str(), installDir.c_str(),
                    static_cast<char*>(nullptr));
        ::_exit(98);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// "<old>" and "<new>" in a case stand for the install folder set before and the one written.
std::string Fill(std::string text, const std::string& old, const std::string& fresh) {
    for (auto [mark, with] : {std::pair<std::string, std::string>{"<old>", old}, {"<new>", fresh}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;)
            text.replace(at, mark.size(), with);
    return text;
}

}  // namespace

TEST(ProfileAppPath, OnlyTheGeneralSectionCountsAndTheRestOfTheFileStays) {
    struct Case {
        const char* name;
        bool exists;         // the profile is there before
        std::string before;  // its bytes
        std::string after;   // its bytes afterwards
        bool fresh;          // the game reads the new folder (else the old one)
    };
    const std::string same = "=";  // the file is left as it was
    const Case cases[] = {
        {"a NUL inside a line, a good folder", true, "junk\0junk\r\n[General]\r\nappPath=\"<old>\"\r\n"s, same,
         false},
        {"a NUL at a line's end, a good folder", true, "junk\0\r\n[General]\r\nappPath=\"<old>\"\r\n"s, same, false},
        {"a NUL inside a line, a folder that is gone", true,
         "junk\0junk\r\n[General]\r\nappPath=\"/nowhere\"\r\nFogOn=0\r\n"s,
         "junkjunk\r\n[General]\r\nappPath=\"<new>\"\r\nFogOn=0\r\n", true},
        {"appPath only in another section", true, "[Other]\r\nappPath=\"<old>\"\r\n[General]\r\nFogOn=0\r\n",
         "[Other]\r\nappPath=\"<old>\"\r\n[General]\r\nappPath=\"<new>\"\r\nFogOn=0\r\n", true},
        {"appPath only before the first section", true,
         "junk[General]\r\nappPath=\"<old>\"\r\n[General]\r\nFogOn=0\r\n",
         "junk[General]\r\nappPath=\"<old>\"\r\n[General]\r\nappPath=\"<new>\"\r\nFogOn=0\r\n", true},
        {"no final line break, no appPath", true, "[General]\r\nFogOn=0",
         "[General]\r\nappPath=\"<new>\"\r\nFogOn=0\r\n", true},
        {"no final line break, a good folder", true, "[General]\r\nappPath=\"<old>\"", same, false},
        {"an empty appPath and a second [General]", true,
         "[General]\nappPath=\"\"\nGamma=4\n[Video]\nappPath=\"x\"\n[general]\nAPPPATH=\"<old>\"\n",
         "[General]\r\nappPath=\"<new>\"\r\nGamma=4\r\n[Video]\r\nappPath=\"x\"\r\n[general]\r\n", true},
        {"no [General] section", true, "; mine\r\n[Other]\r\nx=1\r\n",
         "; mine\r\n[Other]\r\nx=1\r\n[General]\r\nappPath=\"<new>\"\r\n", true},
        {"a hand-written entry", true, "[ general ]\n  AppPath = \"<old>\"  \n", same, false},
        {"a commented-out entry", true, "[General]\r\n;appPath=\"<old>\"\r\n",
         "[General]\r\nappPath=\"<new>\"\r\n;appPath=\"<old>\"\r\n", true},
        {"an empty file", true, "", "[General]\r\nappPath=\"<new>\"\r\n", true},
        {"no file", false, "", "[General]\r\nappPath=\"<new>\"\r\n", true},
    };
    for (const Case& c : cases) {
        Harness h;
        // Folder names with the characters a quoted text escapes.
        h.WriteFile("old \"one\"\\/qlc/init.qlc", "KDF A\n");
        const std::string old = h.Path("old \"one\"\\");
        const std::string oldQuoted = h.Path("old \\\"one\\\"\\\\");
        const std::string fresh = h.Path("new\\install");
        const std::string freshQuoted = h.Path("new\\\\install");
        const std::string before = Fill(c.before, oldQuoted, freshQuoted);
        if (c.exists) h.WriteFile("cfg/p.ini", before);
        ASSERT_EQ(RunScript(h, "cfg/p.ini", fresh), 0) << c.name;
        EXPECT_EQ(h.ReadFile("cfg/p.ini"), c.after == same ? before : Fill(c.after, oldQuoted, freshQuoted))
            << c.name;
        host::profile::SetPath(h.Path("cfg/p.ini"));
        EXPECT_EQ(host::profile::GetString("General", "appPath", ""), c.fresh ? fresh : old) << c.name;
    }
}

// run.sh asks which folder the profile names (--get), and the player may make this checkout's
// install the profile's (--force), every other line staying.
TEST(ProfileAppPath, AFolderIsReadBackAsTheGameReadsItAndForcedOnlyWhenAsked) {
    Harness h;
    h.WriteFile("elsewhere/qlc/init.qlc", "KDF A\n");
    const std::string elsewhere = h.Path("elsewhere");
    h.WriteFile("p.ini", "[General]\r\nFogOn=0\r\nappPath=\"" + elsewhere + "\"\r\n[Video]\r\nx=1\r\n");
    ASSERT_EQ(RunScript(h, "p.ini", "", "--get"), 0);
    EXPECT_EQ(h.ReadFile("out.txt"), elsewhere + "\n");
    // Without --force a folder with a catalogue is kept; with it, this checkout's is written.
    ASSERT_EQ(RunScript(h, "p.ini", h.Path("mine")), 0);
    EXPECT_NE(h.ReadFile("p.ini").find(elsewhere), std::string::npos);
    ASSERT_EQ(RunScript(h, "p.ini", h.Path("mine"), "--force"), 0);
    EXPECT_EQ(h.ReadFile("p.ini"), "[General]\r\nappPath=\"" + h.Path("mine") + "\"\r\nFogOn=0\r\n[Video]\r\nx=1\r\n");
    ASSERT_EQ(RunScript(h, "p.ini", "", "--get"), 0);
    EXPECT_EQ(h.ReadFile("out.txt"), h.Path("mine") + "\n");
    ASSERT_EQ(RunScript(h, "none.ini", "", "--get"), 0);
    EXPECT_EQ(h.ReadFile("out.txt"), "\n");
}
