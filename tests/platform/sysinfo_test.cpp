/*
 * Checks the machine analysis: Analyse asks the null host for its display drivers, devices, modes,
 * sound drivers and MIDI devices and fills the global g_sysInfo. A fixture test first shapes the
 * machine, the settings or an armed fault, then runs Analyse, then reads the lists and the log.
 * SetUp clears g_sysInfo once per test, so a test that loops over cases has to reset it, and
 * whatever it changed on the host, between them. Analyse gives 0 for success and otherwise a code
 * for the step that failed; the last log line shows how far it came.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/api.h"
#include "host/testkit/testkit.h"
#include "platform/sysinfo.h"
#include "shell/log.h"

using host::machine::Device3D;
using host::machine::DisplayDriver;
using host::testkit::Harness;
using S = std::vector<std::string>;

namespace {

// A copy of the standard driver with its own guid and description. It gives up the primary flag,
// which the machine's standard driver already carries.
DisplayDriver Board(const char* name, DWORD id) {
    DisplayDriver d = host::machine::StandardDisplayDriver();
    d.primary = false;
    d.guid = {id, 0x10, 0x20, {1, 2, 3, 4, 5, 6, 7, 8}};
    d.description = name;
    return d;
}

Device3D Device(const char* name, bool hardware, DWORD id) {
    Device3D d =
        hardware ? host::machine::StandardHardwareDevice() : host::machine::StandardEmulationDevice();
    d.name = name;
    d.guid = {id, 1, 1, {}};
    return d;
}

struct Analysis : ::testing::Test {
    Harness h;
    void SetUp() override {
        h.Install();
        g_sysInfo.Reset();
    }
    S DriverNames() const {
        S out;
        for (auto& d : g_sysInfo.drivers)
            out.push_back(d.description);
        return out;
    }
    // Each line is cut as 20 characters of prefix, the text and one closing character: a line of
    // 30 characters gives the 9 that start at index 20. A line shorter than 20 characters would
    // make substr throw.
    S Log() const {
        S texts;
        for (auto& line : host::testkit::SplitLines(h.ReadFile("MRXLOG.TXT")))
            texts.push_back(line.substr(20, line.size() - 21));
        return texts;
    }
};

}  // namespace

TEST_F(Analysis, TheStandardMachine) {
    ASSERT_EQ(g_sysInfo.Analyse(), 0);
    ASSERT_EQ(g_sysInfo.drivers.size(), 1u);
    const QDriverInfo& d = g_sysInfo.drivers[0];
    EXPECT_EQ(d.primary, 1u);
    EXPECT_STREQ(d.name, "display");
    EXPECT_EQ(d.caps.dwSize, 380u);
    EXPECT_TRUE(d.caps.dwCaps & DDCAPS_3D);
    // The host lists the emulation device first. Finding the hardware device at index 0 shows that
    // the analysis has exchanged them.
    ASSERT_EQ(d.devices.size(), 2u);
    EXPECT_STREQ(d.devices[0].name, "Direct3D HAL");
    EXPECT_EQ(d.devices[0].hardware, 1u);
    EXPECT_EQ(d.devices[0].perspective, 1u);
    EXPECT_EQ(d.devices[0].zBuffer, 1u);
    EXPECT_EQ(d.devices[1].hardware, 0u);
    EXPECT_EQ(d.modes.size(), 6u);
    EXPECT_EQ(g_sysInfo.soundDrivers.size(), 1u);
    EXPECT_EQ(g_sysInfo.soundDrivers[0].primary, 1u);
    EXPECT_EQ(g_sysInfo.midiDevices.size(), 1u);
    EXPECT_STRNE(g_sysInfo.appPath, "");
    EXPECT_EQ(g_sysInfo.settings.AntiAlias, 0);
}

TEST_F(Analysis, NoInstallFolderGives17BeforeAnyDirectXCall) {
    // An empty appPath counts as none. The zero call counts below show that Analyse returned
    // before it reached DirectDraw.
    host::profile::WriteString("General", "appPath", "");
    EXPECT_EQ(g_sysInfo.Analyse(), 17);
    EXPECT_EQ(host::FaultCalls("DirectDrawEnumerateA"), 0);
    EXPECT_EQ(host::FaultCalls("DirectDrawCreate"), 0);
    // The only line says why, for the error box that follows.
    EXPECT_EQ(Log(), S{"no install folder: the settings hold no appPath"});
}

TEST_F(Analysis, ExactlyTwoDriversChangePlacesOtherCountsKeepTheirOrder) {
    struct Case {
        int boards;
        S order;
    };
    // With one added board there are two drivers and they swap, so the primary one ends up last.
    // With none or two added boards the host's order stays.
    const Case cases[] = {
        {0, {"Primary Display Driver"}},
        {1, {"Board 1", "Primary Display Driver"}},
        {2, {"Primary Display Driver", "Board 1", "Board 2"}},
    };
    for (const Case& c : cases) {
        // Takes away the boards that the case before pushed; without it the counts would add up
        // from case to case.
        host::machine::ResetDisplay();
        for (int i = 1; i <= c.boards; ++i)
            host::machine::Display().drivers.push_back(Board(("Board " + std::to_string(i)).c_str(), i));
        g_sysInfo.Reset();
        EXPECT_EQ(g_sysInfo.Analyse(), 0) << c.boards;
        EXPECT_EQ(DriverNames(), c.order) << c.boards;
    }
}

TEST_F(Analysis, TheFirstHardwareDeviceChangesPlacesWithTheFirst) {
    // An exchange, not a move to the front: C and A trade places and B stays in the middle. Moving
    // C to the front would give C, A, B, D instead.
    host::machine::Display().drivers[0].devices = {Device("soft A", false, 1), Device("soft B", false, 2),
                                                   Device("hard C", true, 3), Device("hard D", true, 4)};
    ASSERT_EQ(g_sysInfo.Analyse(), 0);
    S names;
    for (auto& d : g_sysInfo.drivers[0].devices)
        names.push_back(d.name);
    EXPECT_EQ(names, (S{"hard C", "soft B", "soft A", "hard D"}));
}

TEST_F(Analysis, ModesAreFilteredAndSorted) {
    auto& modes = host::machine::Display().drivers[0].modes;
    modes.clear();
    // The six modes that stay are 4:3 with 16 or 32 bits. 1280x1024 is 5:4 and 320x200 is 8:5, and
    // the modes with 24 and 8 bits go too. The result is ordered by depth first and by size within
    // a depth, so 1600x1200x16 stands before 640x480x32.
    const DWORD list[][3] = {{1024, 768, 32},  {640, 480, 32}, {1280, 1024, 16}, {800, 600, 24},
                             {1600, 1200, 16}, {512, 384, 16}, {640, 480, 8},    {1152, 864, 32},
                             {640, 480, 16},   {320, 200, 16}};
    for (auto& m : list)
        modes.push_back({m[0], m[1], m[2], {}});
    ASSERT_EQ(g_sysInfo.Analyse(), 0);
    S got;
    for (auto& m : g_sysInfo.drivers[0].modes)
        got.push_back(std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bpp));
    EXPECT_EQ(got,
              (S{"512x384x16", "640x480x16", "1600x1200x16", "640x480x32", "1024x768x32", "1152x864x32"}));
}

TEST_F(Analysis, TextureFormatsAreClassified) {
    // The same 4-4-4-4 layout with the red and blue masks exchanged, so that the red mask tells
    // which of the two formats was taken.
    DDPIXELFORMAT other4444 = MakeRgbPixelFormat({16, 0x00F0, 0x0F00, 0x000F, 0xF000});
    DDPIXELFORMAT pal{};
    pal.dwSize = sizeof pal;
    pal.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    pal.dwRGBBitCount = 8;
    DDPIXELFORMAT lum = pal, fourcc = pal, bump = pal;
    lum.dwFlags = DDPF_LUMINANCE;
    fourcc.dwFlags = DDPF_FOURCC;
    bump.dwFlags = DDPF_BUMPDUDV;
    DDPIXELFORMAT odd = MakeRgbPixelFormat({16, 0xF000, 0x0F00, 0x00F0, 0});  // 4-4-4 without alpha
    // Both devices get the same list, because the exchange of devices decides which of them is at
    // index 0 afterwards.
    for (auto& d : host::machine::Display().drivers[0].devices)
        d.textureFormats = {MakeRgbPixelFormat(kFormat1555),
                            pal,
                            MakeRgbPixelFormat(kFormat4444),
                            other4444,
                            MakeRgbPixelFormat(kFormat565),
                            lum,
                            odd,
                            fourcc,
                            MakeRgbPixelFormat(kFormat888),
                            bump,
                            MakeRgbPixelFormat(kFormat332)};
    ASSERT_EQ(g_sysInfo.Analyse(), 0);
    const QDeviceInfo& dev = g_sysInfo.drivers[0].devices[0];
    S kept;
    for (auto& f : dev.texFormats)
        kept.push_back(std::to_string(f.redBits) + std::to_string(f.greenBits) + std::to_string(f.blueBits));
    // Only the opaque RGB formats are kept, in the device's order. The 4-4-4 format without alpha
    // is in neither place: not in this list and not taken as the alpha format.
    EXPECT_EQ(kept, (S{"565", "888", "332"}));
    EXPECT_EQ(dev.hasAlphaFormat, 1u);
    // 1-5-5-5 comes first in the list, yet the alpha format has 4 alpha bits: 4-4-4-4 is preferred
    // whatever the order.
    EXPECT_EQ(dev.alphaFormat.alphaBits, 4);
    EXPECT_EQ(dev.alphaFormat.pf.dwRBitMask, 0x0F00u);  // the first of the two 4-4-4-4 formats
}

TEST_F(Analysis, TheFirst16BitDepthFormatChangesPlacesWithTheFirst) {
    // Index 0 is still the emulation device here; after the analysis it is found at index 1. Of
    // 24, 32, 16, 16 the first 16 trades places with the 24, and the second 16 stays last.
    host::machine::Display().drivers[0].devices[0].depthFormats = {
        MakeDepthPixelFormat(24), MakeDepthPixelFormat(32), MakeDepthPixelFormat(16),
        MakeDepthPixelFormat(16)};
    ASSERT_EQ(g_sysInfo.Analyse(), 0);
    std::vector<DWORD> bits;
    for (auto& pf : g_sysInfo.drivers[0].devices[1].depthFormats)  // the emulation device, after the exchange
        bits.push_back(pf.dwZBufferBitDepth);
    EXPECT_EQ(bits, (std::vector<DWORD>{16, 32, 24, 16}));
}

TEST_F(Analysis, NoMidiAndNoSoundCardAreNoFailures) {
    host::machine::Sound().midi.clear();
    host::machine::Sound().drivers.clear();
    ASSERT_EQ(g_sysInfo.Analyse(), 0);
    EXPECT_TRUE(g_sysInfo.midiDevices.empty());
    EXPECT_TRUE(g_sysInfo.soundDrivers.empty());
}

TEST_F(Analysis, EachFailingStepGivesItsCodeAndTheLogShowsTheLastStepReached) {
    struct Case {
        const char* fault;
        // How many calls pass before the fault strikes; count is how many calls then fail.
        int skip;
        int count;
        int code;
        const char* lastLog;
    };
    // The codes follow the steps: 1 and 2 for drivers, 3 for devices, 4 for modes, 5 for texture
    // and depth formats, 6 for sound, 9 for MIDI. A last line without OK names the step that broke
    // off. A last line with OK means that the failure came after that step and before the next
    // line, as with the two format list allocations. IDirectDraw4::QueryInterface is called in two
    // steps, so its skip of 0 gives 3 and its skip of 1 gives 5.
    const Case cases[] = {
        {"alloc driver list", 0, 1, 1, "get DD info..."},
        {"DirectDrawEnumerateA", 0, 1, 2, "DD enumerate..."},
        {"DirectDrawCreate", 0, 1, 2, "getting DD driver info..."},
        {"IDirectDraw::QueryInterface", 0, 1, 2, "query DD4..."},
        {"IDirectDraw4::GetCaps", 0, 1, 2, "DD get caps..."},
        {"IDirectDraw4::QueryInterface", 0, 1, 3, "get D3D device info..."},
        {"IDirect3D3::EnumDevices", 0, 1, 3, "get D3D device info..."},
        {"alloc device list", 0, 1, 3, "get D3D device info..."},
        {"IDirectDraw4::EnumDisplayModes", 0, 1, 4, "get vid mode info..."},
        {"alloc mode list", 0, 1, 4, "get vid mode info..."},
        {"IDirectDraw4::SetCooperativeLevel", 0, 1, 5, "get vid mode info...OK"},
        {"IDirectDraw4::SetDisplayMode", 0, 2, 5, "set DD coop level...OK"},
        {"IDirectDraw4::QueryInterface", 1, 1, 5, "FillTextureFormatInfo: query D3D..."},
        {"IDirectDraw4::CreateSurface", 0, 1, 5, "FillTextureFormatInfo: create primary suface..."},
        {"IDirect3D3::CreateDevice", 0, 1, 5, "FillTextureFormatInfo: create 3D device..."},
        {"IDirect3DDevice3::EnumTextureFormats", 0, 1, 5, "FillTextureFormatInfo: enum texture formats..."},
        {"IDirect3D3::EnumZBufferFormats", 0, 1, 5, "FillTextureFormatInfo: enum depth buffer formats..."},
        {"alloc texture format list", 0, 1, 5, "FillTextureFormatInfo: enum depth buffer formats...OK"},
        {"alloc depth format list", 0, 1, 5, "FillTextureFormatInfo: enum depth buffer formats...OK"},
        {"DirectSoundEnumerateA", 0, 1, 6, "get DS info..."},
        {"alloc sound driver list", 0, 1, 6, "get DS info..."},
        {"alloc midi list", 0, 1, 9, "get MIDI info..."},
        {"midiOutGetDevCapsA", 0, 1, 9, "get MIDI info..."},
        // The test mode falls back to 8 bits: one failed mode is no failure.
        {"IDirectDraw4::SetDisplayMode", 0, 1, 0, "get level info...OK"},
    };
    for (const Case& c : cases) {
        // Faults, log and results all outlive a case. A fault left armed would strike the next
        // case, and an old log line could pass for its last one.
        host::DisarmFaults();
        host::ArmFault(c.fault, c.skip, c.count);
        LogReset();
        g_sysInfo.Reset();
        EXPECT_EQ(g_sysInfo.Analyse(), c.code) << c.fault;
        S log = Log();
        ASSERT_FALSE(log.empty()) << c.fault;
        EXPECT_EQ(log.back(), c.lastLog) << c.fault;
    }
}

TEST(GuidToText, FixedWidthsKeepDifferentGuidsApart) {
    // 32 hex digits and the terminating zero. Without padding, the bytes 01 23 and 12 03 would
    // both read "123" and the two guids would give the same text.
    char a[33], b[33];
    GuidToText(a, {0x1, 0x2, 0x3, {0x01, 0x23, 0, 0, 0, 0, 0, 0xAB}});
    GuidToText(b, {0x1, 0x2, 0x3, {0x12, 0x03, 0, 0, 0, 0, 0, 0xAB}});
    EXPECT_STREQ(a, "0000000100020003012300000000"
                    "00AB");
    EXPECT_STRNE(a, b);
}

TEST_F(Analysis, LongNamesAreCutToTheirFields) {
    auto& drv = host::machine::Display().drivers[0];
    // Every text here is longer than its field. What is left is 79 characters and a terminating
    // zero, or 175 and the zero for the sound driver's module.
    drv.description = std::string(100, 'd');
    drv.name = std::string(100, 'n');
    drv.devices[0].name = std::string(120, 'v');
    drv.devices[0].description = std::string(90, 'e');
    host::machine::Sound().drivers[0].description = std::string(100, 's');
    host::machine::Sound().drivers[0].module = std::string(200, 'm');
    ASSERT_EQ(g_sysInfo.Analyse(), 0);
    const QDriverInfo& d = g_sysInfo.drivers[0];
    EXPECT_EQ(std::string(d.description), std::string(79, 'd'));
    EXPECT_EQ(std::string(d.name), std::string(79, 'n'));
    // The emulation device was the first; the hardware device took its place.
    EXPECT_EQ(std::string(d.devices[1].name), std::string(79, 'v'));
    EXPECT_EQ(std::string(d.devices[1].description), std::string(79, 'e'));
    EXPECT_EQ(std::string(g_sysInfo.soundDrivers[0].description), std::string(79, 's'));
    EXPECT_EQ(std::string(g_sysInfo.soundDrivers[0].module), std::string(175, 'm'));
}
