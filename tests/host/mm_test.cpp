/*
 * Checks that the MIDI output calls report the devices listed in machine::Sound().midi, which a
 * test replaces or clears after building its Harness, and which error each bad request gets.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/machine.h"
#include "host/mm.h"
#include "host/testkit/testkit.h"

using host::testkit::Harness;
using namespace host;

TEST(Midi, TheDeviceListComesFromTheMachine) {
    Harness h;
    machine::Sound().midi = {
        {1, 2, 0x0103, "Synth One", MOD_SWSYNTH, 32, 48, 0xFFFF, MIDICAPS_VOLUME},
        {7, 8, 0x0200, std::string(40, 'N'), MOD_MIDIPORT, 0, 0, 0xFFFF, 0},
    };
    ASSERT_EQ(midiOutGetNumDevs(), 2u);
    MIDIOUTCAPSA caps{};
    ASSERT_EQ(midiOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(caps.wMid, 1);
    EXPECT_EQ(caps.wPid, 2);
    EXPECT_EQ(caps.vDriverVersion, 0x0103u);
    EXPECT_STREQ(caps.szPname, "Synth One");
    EXPECT_EQ(caps.wTechnology, MOD_SWSYNTH);
    EXPECT_EQ(caps.wVoices, 32);
    EXPECT_EQ(caps.wNotes, 48);
    EXPECT_EQ(caps.wChannelMask, 0xFFFF);
    EXPECT_EQ(caps.dwSupport, MIDICAPS_VOLUME);
    // A long name is cut to fit its field, terminated.
    ASSERT_EQ(midiOutGetDevCapsA(1, &caps, sizeof caps), MMSYSERR_NOERROR);
    // 40 letters are cut to MAXPNAMELEN - 1 = 31, leaving room for the terminating null.
    EXPECT_EQ(std::string(caps.szPname), std::string(MAXPNAMELEN - 1, 'N'));
    EXPECT_EQ(midiOutGetDevCapsA(2, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(midiOutGetDevCapsA(0, nullptr, sizeof caps), MMSYSERR_INVALPARAM);
    // Only the bytes asked for are filled.
    MIDIOUTCAPSA part{};
    part.wPid = 0x5555;
    // Two bytes cover just wMid, so wPid must keep its marker instead of becoming 8.
    ASSERT_EQ(midiOutGetDevCapsA(1, &part, 2), MMSYSERR_NOERROR);
    EXPECT_EQ(part.wMid, 7);
    EXPECT_EQ(part.wPid, 0x5555);
    // With 1 armed, the next call still succeeds and the one after it fails.
    ArmFault("midiOutGetDevCapsA", 1);
    EXPECT_EQ(midiOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    EXPECT_EQ(midiOutGetDevCapsA(1, &caps, sizeof caps), MMSYSERR_NODRIVER);
}

TEST(Midi, NoDevicesAndTheStandardMachine) {
    Harness h;
    EXPECT_EQ(midiOutGetNumDevs(), 1u);
    MIDIOUTCAPSA caps{};
    EXPECT_EQ(midiOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_NOERROR);
    // The list is consulted at call time: once it is empty, the count falls to 0 and the id that
    // just worked is out of range.
    machine::Sound().midi.clear();
    EXPECT_EQ(midiOutGetNumDevs(), 0u);
    EXPECT_EQ(midiOutGetDevCapsA(0, &caps, sizeof caps), MMSYSERR_BADDEVICEID);
}
