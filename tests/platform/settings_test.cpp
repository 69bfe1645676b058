/*
 * Checks how g_sysInfo turns the stored values of profile.ini into choices among the machine's
 * drivers, devices, modes and formats, and back again. Analyse builds those lists from the
 * simulated machine, LoadSettings resolves the stored values to indices, and SaveSettings makes
 * the chosen entries current and writes the profile. The steps depend on that order: a change to
 * the simulated machine has to come before Analyse, and a stored text can only be matched once the
 * lists exist. The tests work on the one global g_sysInfo, so each analysis starts by resetting
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/sysinfo.h"

using host::testkit::Harness;
using S = std::vector<std::string>;

namespace {

// The value contains the hex digits A to F, so its upper-case and lower-case texts really differ.
const GUID kBoard = {0xABCD0001, 0x0102, 0x0A0B, {0x0C, 0x0D, 0xE0, 0xF0, 1, 2, 3, 4}};

struct Settings : ::testing::Test {
    Harness h;

    // The lists as the analysis leaves them for a machine.
    void Analyse() {
        h.Install();
        // g_sysInfo outlives the fixture; without the reset the lists and current pointers of the
        // previous test would still be there.
        g_sysInfo.Reset();
        ASSERT_EQ(g_sysInfo.Analyse(), 0);
    }
    // Call it before Analyse, which reads the machine's drivers. Each call appends another board
    // with the same GUID, so two calls make two entries that a stored text fits equally well.
    void TwoDrivers() {
        auto board = host::machine::StandardDisplayDriver();
        board.primary = false;
        board.guid = kBoard;
        board.description = "Board";
        // The copied device would otherwise share its GUID with the primary driver's, and a lookup
        // in the wrong driver would go unnoticed.
        board.devices[0].guid.Data1 = 0x77;  // its own emulation device
        host::machine::Display().drivers.push_back(board);
    }
    static std::string Text(const GUID& g) {
        // Room for 32 characters and the terminating zero.
        char t[33];
        GuidToText(t, g);
        return t;
    }
    // The keys of section "General" in the order of the file.
    S Keys() const {
        S keys;
        for (auto& line : host::testkit::SplitLines(h.ReadFile("profile.ini"))) {
            // Lines without an equals sign, such as the section header, are no keys and are
            // skipped.
            size_t eq = line.find('=');
            if (eq != std::string::npos) keys.push_back(line.substr(0, eq));
        }
        return keys;
    }
};

}  // namespace

TEST_F(Settings, AnEmptyProfileGivesTheDefaultsAndTheFirstSaveWritesAll45Keys) {
    Analyse();
    // A leftover value in memory: the -1000 expected below shows that loading replaces it with the
    // default even though the profile has no such key.
    g_sysInfo.settings.SoundVol = 7;
    ASSERT_EQ(g_sysInfo.LoadSettings(), 1);
    const QSettings& s = g_sysInfo.settings;
    EXPECT_EQ((std::vector<LONG>{s.DriverIndex, s.DeviceIndex, s.VidMode, s.TexFormat, s.SoundDriverIndex}),
              (std::vector<LONG>{0, 0, 0, 0, 0}));
    // MultiTex lives in g_sysInfo itself and not in QSettings, but it is loaded and saved along
    // with the others.
    EXPECT_EQ((std::vector<LONG>{s.TexFilterOn, s.DitherOn, s.SpecularOn, s.ShadowsOn, s.LightingOn,
                                 s.LightMapsOn, s.FogOn, s.MipMapsOn, s.TextureDetail, s.UnitLineOfSight,
                                 s.AnimateLiquids, g_sysInfo.MultiTex}),
              (std::vector<LONG>{1, 1, 1, 0, 1, 1, 1, 1, 50, 0, 1, 1}));
    EXPECT_EQ((std::vector<LONG>{s.HighSoundPerformance, s.SoundVol, s.CDVol, s.MIDIDevice, s.CamTransSpeed,
                                 s.CamRotSpeed, s.Gamma, s.ColorKeyDecals}),
              (std::vector<LONG>{1, -1000, 1, 0, 50, 50, 0, 0}));
    // Where an action has a second key, its default is 32 higher, as 83 and 115 for CamKeyRotUp,
    // the distance between a capital and a small letter in ASCII. Different actions may share a
    // value: 83 also stands for CamKeyTransForward.
    EXPECT_EQ((std::vector<LONG>{
                  s.CamKeyRotUp,         s.CamKeyRotUp2,         s.CamKeyRotDown,      s.CamKeyRotDown2,
                  s.CamKeyOrbit,         s.CamKeyOrbit2,         s.CamKeyTransForward, s.CamKeyTransBackward,
                  s.CamKeyRotLeft,       s.CamKeyRotRight,       s.CamKeyRotNoAltUp,   s.CamKeyRotNoAltDown,
                  s.CamKeyTransForward2, s.CamKeyTransBackward2, s.CamKeyRotLeft2,     s.CamKeyRotRight2,
                  s.CamKeyRotNoAltUp2,   s.CamKeyRotNoAltDown2,  s.CamKeyTransUp,      s.CamKeyTransDown}),
              (std::vector<LONG>{83, 115, 88,  120, 90,  122, 83, 88,  90, 67,
                                 65, 68,  115, 120, 122, 99,  97, 100, 87, 81}));
    EXPECT_EQ(g_sysInfo.pCurDriver, nullptr);  // nothing is current before the first save

    ASSERT_EQ(g_sysInfo.SaveSettings(), 1);
    // Saving sets the current pointers from the indices. They point into the lists themselves: the
    // mode belongs to the driver, the texture format to the device.
    EXPECT_EQ(g_sysInfo.pCurDriver, &g_sysInfo.drivers[0]);
    EXPECT_EQ(g_sysInfo.pCurDevice, &g_sysInfo.drivers[0].devices[0]);
    EXPECT_EQ(g_sysInfo.pCurMode, &g_sysInfo.drivers[0].modes[0]);
    EXPECT_EQ(g_sysInfo.pCurTexFormat, &g_sysInfo.drivers[0].devices[0].texFormats[0]);
    EXPECT_EQ(g_sysInfo.pCurSoundDriver, &g_sysInfo.soundDrivers[0]);
    S keys = Keys();
    ASSERT_EQ(keys.front(), "appPath");
    // appPath is not one of the 45 settings, so it is taken off before the comparison, which also
    // fixes the order of the keys.
    keys.erase(keys.begin());
    EXPECT_EQ(keys, (S{"2DDriver",
                       "3DDevice",
                       "VidMode",
                       "TexFormat",
                       "TexFilterOn",
                       "DitherOn",
                       "SpecularOn",
                       "ShadowsOn",
                       "LightingOn",
                       "LightMapsOn",
                       "FogOn",
                       "MipMapsOn",
                       "TextureDetail",
                       "UnitLineOfSight",
                       "AnimateLiquids",
                       "MultiTex",
                       "DSDriver",
                       "SoundVol",
                       "CDVol",
                       "MIDIDevice",
                       "HighSoundPerformance",
                       "CamTransSpeed",
                       "CamRotSpeed",
                       "CamKeyRotUp",
                       "CamKeyRotUp2",
                       "CamKeyRotDown",
                       "CamKeyRotDown2",
                       "CamKeyOrbit",
                       "CamKeyOrbit2",
                       "CamKeyTransForward",
                       "CamKeyTransBackward",
                       "CamKeyRotLeft",
                       "CamKeyRotRight",
                       "CamKeyRotNoAltUp",
                       "CamKeyRotNoAltDown",
                       "CamKeyTransForward2",
                       "CamKeyTransBackward2",
                       "CamKeyRotLeft2",
                       "CamKeyRotRight2",
                       "CamKeyRotNoAltUp2",
                       "CamKeyRotNoAltDown2",
                       "CamKeyTransUp",
                       "CamKeyTransDown",
                       "Gamma",
                       "ColorKeyDecals"}));
    EXPECT_EQ(keys.size(), 45u);
    std::string ini = h.ReadFile("profile.ini");
    EXPECT_NE(ini.find("[General]\r\n"), std::string::npos);
    // Texts are stored in quotes. The primary driver is stored as a word and the 3D device as its
    // GUID text; the hardware device is the one expected, since the analysis puts it first.
    EXPECT_NE(ini.find("2DDriver=\"Primary\"\r\n"), std::string::npos);
    EXPECT_NE(ini.find("DSDriver=\"Primary\"\r\n"), std::string::npos);
    EXPECT_NE(ini.find("3DDevice=\"" + Text(host::machine::StandardHardwareDevice().guid) + "\"\r\n"),
              std::string::npos);
}

TEST_F(Settings, DriverTextsMatchPrimaryExactlyAndGuidsInAnyCase) {
    TwoDrivers();  // two drivers: the board comes first
    Analyse();
    std::string board = Text(kBoard), lower = board;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    struct Case {
        std::string stored;
        LONG index;
    };
    // With two drivers the primary is entry 1. Index 0 is both the board's place and the result
    // when nothing matches, so these rows alone cannot tell the two apart; the list of three
    // drivers below does, as the lower-case text gives 1 there.
    const Case cases[] = {
        {"Primary", 1}, {"primary", 0}, {"", 0}, {board, 0}, {lower, 0}, {"0000", 0},
    };
    for (const Case& c : cases) {
        host::profile::WriteString("General", "2DDriver", c.stored.c_str());
        g_sysInfo.LoadSettings();
        EXPECT_EQ(g_sysInfo.settings.DriverIndex, c.index) << c.stored;
    }
    // The first match wins.
    host::machine::ResetDisplay();
    TwoDrivers();
    TwoDrivers();  // three drivers keep their order: primary, board, board
    Analyse();
    host::profile::WriteString("General", "2DDriver", lower.c_str());
    g_sysInfo.LoadSettings();
    // The stored GUID fits entries 1 and 2, and the lower index is taken. A failed match would
    // have given 0, the primary.
    EXPECT_EQ(g_sysInfo.settings.DriverIndex, 1);
}

TEST_F(Settings, TheDeviceIsLookedUpInTheChosenDriver) {
    TwoDrivers();
    Analyse();
    // The board's emulation device (its second after the hardware one moved first).
    host::profile::WriteString("General", "2DDriver", Text(kBoard).c_str());
    // The text is taken from the board, entry 0, so it names a device that only this driver has.
    host::profile::WriteString("General", "3DDevice", Text(g_sysInfo.drivers[0].devices[1].guid).c_str());
    g_sysInfo.LoadSettings();
    EXPECT_EQ(g_sysInfo.settings.DriverIndex, 0);
    EXPECT_EQ(g_sysInfo.settings.DeviceIndex, 1);
    // The same text with the primary driver chosen: that driver has no such device.
    host::profile::WriteString("General", "2DDriver", "Primary");
    g_sysInfo.LoadSettings();
    EXPECT_EQ(g_sysInfo.settings.DriverIndex, 1);
    // The driver text is resolved first and the device is then searched in that driver alone.
    // Finding no match, the lookup falls back to its first device.
    EXPECT_EQ(g_sysInfo.settings.DeviceIndex, 0);
}

TEST_F(Settings, TexFormatAndVidModeOutOfRangeReadAsZero) {
    Analyse();
    const LONG modes = static_cast<LONG>(g_sysInfo.drivers[0].modes.size());
    const LONG formats = static_cast<LONG>(g_sysInfo.drivers[0].devices[0].texFormats.size());
    struct Case {
        LONG stored;
        LONG vidMode;
        LONG texFormat;
    };
    // The same number is stored under both keys but checked against different lists. The value of
    // formats is one past the last texture format and still a valid mode, so only TexFormat
    // becomes 0; modes is past the end of both.
    const Case cases[] = {
        {1, 1, 1}, {-1, 0, 0}, {formats - 1, formats - 1, formats - 1}, {formats, formats, 0}, {modes, 0, 0}};
    for (const Case& c : cases) {
        host::profile::WriteInt("General", "VidMode", c.stored);
        host::profile::WriteInt("General", "TexFormat", c.stored);
        g_sysInfo.LoadSettings();
        EXPECT_EQ(g_sysInfo.settings.VidMode, c.vidMode) << c.stored;
        EXPECT_EQ(g_sysInfo.settings.TexFormat, c.texFormat) << c.stored;
    }
}

TEST_F(Settings, ValuesSurviveTheRoundTripAndMissingKeysTakeTheirDefaults) {
    Analyse();
    g_sysInfo.LoadSettings();
    // A reference to the global settings, so the checks after each LoadSettings see the freshly
    // loaded values.
    QSettings& s = g_sysInfo.settings;
    s.SoundVol = -2500;
    s.CamTransSpeed = -5;
    s.CamKeyRotLeft2 = 7;
    s.Gamma = 120;
    // VidMode has to be a valid mode index to come back unchanged, since loading turns an index
    // out of range into 0. The negative SoundVol and CamTransSpeed have no such limit.
    s.VidMode = 3;
    g_sysInfo.SaveSettings();
    // Wiping the settings in memory makes sure that the values checked next come from the file.
    s = QSettings{};
    g_sysInfo.LoadSettings();
    EXPECT_EQ(s.SoundVol, -2500);
    EXPECT_EQ(s.CamTransSpeed, -5);
    EXPECT_EQ(s.Gamma, 120);
    EXPECT_EQ(s.VidMode, 3);
    EXPECT_EQ(s.CamKeyRotLeft2, 7);
    // A missing key: its default.
    std::string ini = h.ReadFile("profile.ini");
    size_t at = ini.find("CamKeyRotLeft2=");
    // Removes the whole line including its line feed: from position 100 with the line feed at 120
    // that is 120 - 100 + 1 = 21 characters.
    ini.erase(at, ini.find('\n', at) - at + 1);
    h.WriteFile("profile.ini", ini);
    g_sysInfo.LoadSettings();
    // Memory still held 7 from the previous load, so 122 shows that a missing key is set to its
    // default and not left alone.
    EXPECT_EQ(s.CamKeyRotLeft2, 122);
}

TEST_F(Settings, EmptyListsLeaveNothingCurrent) {
    // The lists are emptied on the simulated machine, before the analysis copies them.
    host::machine::Display().drivers[0].devices.clear();
    host::machine::Sound().drivers.clear();
    Analyse();
    g_sysInfo.LoadSettings();
    g_sysInfo.SaveSettings();
    EXPECT_NE(g_sysInfo.pCurDriver, nullptr);
    EXPECT_EQ(g_sysInfo.pCurDevice, nullptr);
    // Texture formats belong to a device, so without a device there is none to be current either.
    EXPECT_EQ(g_sysInfo.pCurTexFormat, nullptr);
    EXPECT_EQ(g_sysInfo.pCurSoundDriver, nullptr);
}

TEST_F(Settings, ASaveLeavesTheStoredChoiceOfAnEmptyListAsItWas) {
    // Stored choices that match no entry: a list with entries replaces its choice by its first
    // entry, an empty list has nothing to store and keeps it.
    struct Case {
        const char* name;
        // Empties one list after the analysis. A plain function pointer is enough because
        // g_sysInfo is global and the lambdas capture nothing.
        void (*empty)();
        S after;  // 2DDriver, 3DDevice, VidMode, TexFormat, DSDriver
    };
    // None of these fits an entry: the texts are no GUIDs and the numbers lie past the ends of the
    // lists.
    const std::string kept[] = {"{gone-board}", "{gone-device}", "99", "98", "{gone-card}"};
    // The real text is known only after the analysis, so the table carries this mark and the loop
    // puts the device's GUID in its place.
    const char* first = "<first device>";
    // Lists hang from one another. Without a display driver there are no devices, modes or
    // formats, so four stored values stay; without a device only the device and its texture format
    // stay, and the mode is still replaced by 0.
    const Case cases[] = {
        {"full lists", [] {}, {"Primary", first, "0", "0", "Primary"}},
        {"no display driver", [] { g_sysInfo.drivers.clear(); }, {kept[0], kept[1], kept[2], kept[3], "Primary"}},
        {"no 3D device", [] { g_sysInfo.drivers[0].devices.clear(); }, {"Primary", kept[1], "0", kept[3], "Primary"}},
        {"no display mode", [] { g_sysInfo.drivers[0].modes.clear(); }, {"Primary", first, kept[2], "0", "Primary"}},
        {"no texture format", [] { g_sysInfo.drivers[0].devices[0].texFormats.clear(); },
         {"Primary", first, "0", kept[3], "Primary"}},
        {"no sound driver", [] { g_sysInfo.soundDrivers.clear(); }, {"Primary", first, "0", "0", kept[4]}},
    };
    for (const Case& c : cases) {
        // Each row starts from full lists again, because the row before may have emptied one.
        Analyse();
        const std::string device = Text(g_sysInfo.drivers[0].devices[0].guid);
        host::profile::WriteString("General", "2DDriver", kept[0].c_str());
        host::profile::WriteString("General", "3DDevice", kept[1].c_str());
        host::profile::WriteInt("General", "VidMode", 99);
        host::profile::WriteInt("General", "TexFormat", 98);
        host::profile::WriteString("General", "DSDriver", kept[4].c_str());
        // This comes after the device's text has been read, since some rows remove that very
        // entry, and before loading, so that both load and save meet the empty list.
        c.empty();
        g_sysInfo.LoadSettings();
        g_sysInfo.SaveSettings();
        S after = c.after;
        std::replace(after.begin(), after.end(), std::string(first), device);
        // The fallbacks "?" and -1 match no expected value, so a key lost during the save would
        // show up as a failure.
        EXPECT_EQ((S{host::profile::GetString("General", "2DDriver", "?"),
                     host::profile::GetString("General", "3DDevice", "?"),
                     std::to_string(static_cast<int>(host::profile::GetInt("General", "VidMode", -1))),
                     std::to_string(static_cast<int>(host::profile::GetInt("General", "TexFormat", -1))),
                     host::profile::GetString("General", "DSDriver", "?")}),
                  after)
            << c.name;
    }
}

TEST_F(Settings, AListWithoutASelectionMakesItsFirstEntryCurrent) {
    Analyse();
    g_sysInfo.LoadSettings();
    // These are set after loading and so bypass its range check; SaveSettings itself has to cope
    // with an index below or beyond the list.
    g_sysInfo.settings.DeviceIndex = -1;
    g_sysInfo.settings.VidMode = 99;
    g_sysInfo.SaveSettings();
    EXPECT_EQ(g_sysInfo.pCurDevice, &g_sysInfo.drivers[0].devices[0]);
    EXPECT_EQ(g_sysInfo.pCurMode, &g_sysInfo.drivers[0].modes[0]);
    // The index in memory is corrected along with the pointer, so the settings and the current
    // entries agree after a save.
    EXPECT_EQ(g_sysInfo.settings.DeviceIndex, 0);
    EXPECT_EQ(g_sysInfo.settings.VidMode, 0);
}
