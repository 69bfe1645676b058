/*
 * Checks how named values in INI sections are stored and read back: typed reads fall back to the
 * caller's default, writes reach the file at once, and files written by other hands are parsed.
 * Each test builds its Harness first, because the store then works on profile.ini, which the test
 * reads or writes through the same Harness. Two tests move the store to another path with SetPath,
 * one to make writing fail and one to keep a file of their own.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/profile.h"
#include "host/testkit/testkit.h"

using host::testkit::Harness;
namespace profile = host::profile;

TEST(Profile, MissingValuesGiveTheDefault) {
    Harness h;
    EXPECT_EQ(static_cast<int>(profile::GetInt("General", "Gamma", 7)), 7);
    EXPECT_EQ(profile::GetString("General", "appPath", "none"), "none");
}

TEST(Profile, IntegersRoundTripBitExactAndNamesMatchWithoutCase) {
    Harness h;
    // The set holds both ends of the int range, 0x80000000 being -2147483648. The default of 5 is
    // not among the values, so a failed lookup cannot pass for a read.
    const int values[] = {0, 1, -1, -1000, 2147483647, static_cast<int>(0x80000000u), 83};
    for (int v : values) {
        ASSERT_TRUE(profile::WriteInt("General", "SoundVol", v));
        EXPECT_EQ(static_cast<int>(profile::GetInt("general", "SOUNDVOL", 5)), v);
    }
}

TEST(Profile, AValueKeepsItsType) {
    Harness h;
    profile::WriteString("General", "2DDriver", "Primary");
    profile::WriteInt("General", "VidMode", 3);
    profile::WriteString("General", "Number", "12");
    EXPECT_EQ(static_cast<int>(profile::GetInt("General", "2DDriver", -1)), -1);
    // The digits were written as a string and so stand in quotes in the file; an integer read
    // refuses them and gives the default.
    EXPECT_EQ(static_cast<int>(profile::GetInt("General", "Number", -1)), -1);
    EXPECT_EQ(profile::GetString("General", "VidMode", "dflt"), "dflt");
    EXPECT_EQ(profile::GetString("General", "2DDriver", ""), "Primary");
}

TEST(Profile, TextsSurviveQuotesAndBackslashes) {
    Harness h;
    // The text also holds " = ", which must not be taken for the separator between name and value.
    const char* text = "C:\\Games\\\"Murrox\" = yes";
    profile::WriteString("General", "appPath", text);
    EXPECT_EQ(profile::GetString("General", "appPath", ""), text);
}

TEST(Profile, EveryWriteIsOnDiskAsAReadableIniFile) {
    Harness h;
    profile::WriteInt("General", "Gamma", 40);
    profile::WriteString("General", "DSDriver", "Primary");
    profile::WriteInt("Video", "Mode", 2);
    // Differs from the first write only in case, so it replaces 40 in place: Gamma keeps its
    // spelling and its position before DSDriver.
    profile::WriteInt("general", "gamma", 41);
    EXPECT_EQ(h.ReadFile("profile.ini"),
              "[General]\r\nGamma=41\r\nDSDriver=\"Primary\"\r\n[Video]\r\nMode=2\r\n");
}

TEST(Profile, HandWrittenFilesAreRead) {
    Harness h;
    // Unlike the store's own output, this has a comment, a blank line, bare line feeds, spaces
    // around the equals sign and a string without quotes.
    h.WriteFile("profile.ini",
                "; settings\n[General]\nappPath = /opt/murrox\nTexFormat= 2 \n\n[Other]\nx=1\n");
    EXPECT_EQ(profile::GetString("General", "appPath", ""), "/opt/murrox");
    EXPECT_EQ(static_cast<int>(profile::GetInt("General", "TexFormat", 0)), 2);
    profile::WriteInt("General", "Gamma", 3);
    EXPECT_EQ(static_cast<int>(profile::GetInt("General", "Gamma", 0)), 3);
    EXPECT_EQ(static_cast<int>(profile::GetInt("Other", "x", 0)), 1);
}

TEST(Profile, AnUnwritableProfileDoesNotCrash) {
    Harness h;
    // A file below ro/profile.ini makes that name a directory, so it cannot be opened for writing.
    h.WriteFile("ro/profile.ini/x", "");
    profile::SetPath(h.Path("ro/profile.ini"));
    EXPECT_FALSE(profile::WriteInt("General", "Gamma", 1));
    // The default comes back, so the refused value is not kept in memory either.
    EXPECT_EQ(static_cast<int>(profile::GetInt("General", "Gamma", 9)), 9);
}

TEST(Profile, EveryLineStaysALineWhateverBytesItHolds) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string file;
        std::string appPath;      // what "appPath" of [General] reads as
        std::string afterAWrite;  // the file once Gamma=3 is written
    };
    // The s suffix keeps the embedded NULs; a plain literal would end at the first one. A write
    // drops NULs and ends lines with CR LF, so "x=1\0\n" becomes "x=1\r\n".
    const Case cases[] = {
        {"a NUL inside a line", "junk\0junk\r\n[General]\r\nappPath=\"/opt/m\"\r\n"s, "/opt/m",
         "junkjunk\r\n[General]\r\nappPath=\"/opt/m\"\r\nGamma=3\r\n"},
        {"a NUL at a line's end", "junk\0\r\n[General]\r\nappPath=\"/opt/m\"\r\n"s, "/opt/m",
         "junk\r\n[General]\r\nappPath=\"/opt/m\"\r\nGamma=3\r\n"},
        {"a NUL right before the line feed", "[Other]\r\nx=1\0\n[General]\nappPath=\"/opt/m\"\n"s, "/opt/m",
         "[Other]\r\nx=1\r\n[General]\r\nappPath=\"/opt/m\"\r\nGamma=3\r\n"},
        {"a NUL in the value", "[General]\r\nappPath=\"/opt\0/m\"\r\n"s, "/opt/m",
         "[General]\r\nappPath=\"/opt/m\"\r\nGamma=3\r\n"},
        {"appPath only in another section", "[Other]\r\nappPath=\"/opt/m\"\r\n[General]\r\nFogOn=1\r\n", "",
         "[Other]\r\nappPath=\"/opt/m\"\r\n[General]\r\nFogOn=1\r\nGamma=3\r\n"},
        {"no final line break", "[General]\r\nappPath=\"/opt/m\"", "/opt/m",
         "[General]\r\nappPath=\"/opt/m\"\r\nGamma=3\r\n"},
        {"a long line before the section", std::string(9000, 'j') + "\0\n[General]\nappPath=\"/opt/m\"\n"s,
         "/opt/m", std::string(9000, 'j') + "\r\n[General]\r\nappPath=\"/opt/m\"\r\nGamma=3\r\n"},
    };
    for (const Case& c : cases) {
        Harness h;
        h.WriteFile("profile.ini", c.file);
        EXPECT_EQ(profile::GetString("General", "appPath", ""), c.appPath) << c.name;
        ASSERT_TRUE(profile::WriteInt("General", "Gamma", 3)) << c.name;
        EXPECT_EQ(h.ReadFile("profile.ini"), c.afterAWrite) << c.name;
        EXPECT_EQ(profile::GetString("General", "appPath", ""), c.appPath) << c.name;
    }
}

// The install folder of one run: appPath of [General] reads as MURROX_INSTALL, the file keeps its own.
TEST(Profile, TheInstallFolderOfARunStandsInForAppPathAndIsNeverWritten) {
    Harness h;
    host::profile::SetPath(h.Path("p.ini"));
    ASSERT_TRUE(host::profile::WriteString("General", "appPath", "/theirs"));
    ::setenv("MURROX_INSTALL", "/mine", 1);
    EXPECT_EQ(host::profile::GetString("general", "APPPATH", ""), "/mine");
    EXPECT_EQ(host::profile::GetString("Other", "appPath", "none"), "none");
    ASSERT_TRUE(host::profile::WriteInt("General", "FogOn", 0));
    ::unsetenv("MURROX_INSTALL");
    EXPECT_EQ(host::profile::GetString("General", "appPath", ""), "/theirs");
    EXPECT_NE(h.ReadFile("p.ini").find("appPath=\"/theirs\""), std::string::npos);
}
