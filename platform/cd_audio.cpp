/*
 * Builds a table of track lengths from the disc and plays single tracks from it through MCI
 * commands. CD_ReadTracks opens the device, fills the table and closes the device again, while
 * CD_PlayTrack opens it anew and leaves it open so that the music can go on after the call. The
 * table has to be read first, because playing checks the track against g_cdTrackCount and takes
 * the end position from g_cdTrackLength.
 */
#include "platform/cd_audio.h"

#include <algorithm>

#include "platform/sysinfo.h"
#include "shell/startup.h"

short g_cdTrackCount;
WORD g_cdTrackLength[kMaxCdTracks];
int g_cdPlaying;
int g_cdCurTrack;
UINT g_cdDeviceId;

namespace {

// Opens the CD-audio device by its type; its id goes to g_cdDeviceId.
bool OpenDevice() {
    MCI_OPEN_PARMSA open{};
    // With MCI_OPEN_TYPE_ID this field carries a device-type number instead of a pointer to a
    // name, hence the cast.
    open.lpstrDeviceType = reinterpret_cast<const char*>(static_cast<uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
    if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, reinterpret_cast<uintptr_t>(&open)) != 0)
        return false;
    g_cdDeviceId = open.wDeviceID;
    return true;
}

void SendToDevice(UINT message) {
    MCI_GENERIC_PARMS p{};
    mciSendCommandA(g_cdDeviceId, message, 0, reinterpret_cast<uintptr_t>(&p));
}

}  // namespace

int CD_ReadTracks() {
    Trace("CD_ReadTracks()");
    // Zeroed before anything can fail, so that after a failed read CD_PlayTrack refuses every
    // track.
    g_cdTrackCount = 0;
    if (!OpenDevice()) return 0;
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_NUMBER_OF_TRACKS;
    if (mciSendCommandA(g_cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                        reinterpret_cast<uintptr_t>(&status)) != 0) {
        SendToDevice(MCI_CLOSE);
        return 0;
    }
    int count = static_cast<int>(std::min<uintptr_t>(status.dwReturn, kMaxCdTracks));
    for (int t = 1; t <= count; ++t) {
        // A failed query leaves the record at 0, which the table then keeps.
        MCI_STATUS_PARMS length{};
        length.dwItem = MCI_STATUS_LENGTH;
        length.dwTrack = static_cast<DWORD>(t);
        mciSendCommandA(g_cdDeviceId, MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK | MCI_WAIT,
                        reinterpret_cast<uintptr_t>(&length));
        const DWORD msf = static_cast<DWORD>(length.dwReturn);
        // No time format was set after this open, so the length comes in the CD default of
        // minutes, seconds and frames: 3:25 is stored as 3 * 60 + 25 = 205, and the frames are
        // dropped.
        g_cdTrackLength[t - 1] = static_cast<WORD>(MCI_MSF_MINUTE(msf) * 60 + MCI_MSF_SECOND(msf));
    }
    SendToDevice(MCI_CLOSE);
    g_cdTrackCount = static_cast<short>(count);
    return count;
}

int CD_PlayTrack(int track, WORD minute, BYTE second) {
    Trace("CD_PlayTrack(%d, %u, %u)", track, static_cast<unsigned>(minute), static_cast<unsigned>(second));
    // A negative number names no track: the table has no entry before the first.
    if (track < 0 || track + 1 > g_cdTrackCount || g_sysInfo.settings.CDVol == 0) return 0;
    g_cdPlaying = 1;
    if (!OpenDevice()) return 0;
    MCI_SET_PARMS set{};
    // In this format a position names a track and a time within it, which is what both
    // MCI_MAKE_TMSF values below rely on.
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    if (mciSendCommandA(g_cdDeviceId, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<uintptr_t>(&set)) != 0) {
        SendToDevice(MCI_CLOSE);
        return 0;
    }
    const BYTE cdTrack = static_cast<BYTE>(track + 1);
    const WORD length = g_cdTrackLength[track];
    MCI_PLAY_PARMS play{};
    play.dwCallback = reinterpret_cast<uintptr_t>(g_hWnd);
    play.dwFrom = MCI_MAKE_TMSF(cdTrack, static_cast<BYTE>(minute), second, 0);
    // The table's seconds are split again: 205 gives minute 3, second 25.
    play.dwTo = MCI_MAKE_TMSF(cdTrack, static_cast<BYTE>(length / 60), static_cast<BYTE>(length % 60), 0);
    if (mciSendCommandA(g_cdDeviceId, MCI_PLAY, MCI_NOTIFY | MCI_FROM | MCI_TO, reinterpret_cast<uintptr_t>(&play)) !=
        0)
        return 0;
    g_cdCurTrack = track;
    return 1;
}

int CD_Stop() {
    Trace("CD_Stop()");
    if (g_cdPlaying == 1 && g_cdDeviceId != 0) {
        SendToDevice(MCI_STOP);
        SendToDevice(MCI_CLOSE);
    }
    return 1;
}
