// CD-audio music: the tracks of the game CD, played by the drive through the media control
// interface and reported to the main window when they end, which starts them again.
#pragma once

#include "host/api.h"

constexpr int kMaxCdTracks = 100;

// Reads the disc's track table (the lengths in whole seconds); the track count (0: no drive, no
// disc or no tracks).
int CD_ReadTracks();
// Plays a track (0-based) from a start position to its end, notifying the main window; 1 when it
// started.
int CD_PlayTrack(int track, WORD minute, BYTE second);
// Stops and closes the device when a track was started; 1.
int CD_Stop();

extern short g_cdTrackCount;                 // 0 until the table is read
extern WORD g_cdTrackLength[kMaxCdTracks];   // entry i: CD track i + 1, in seconds
extern int g_cdPlaying;                      // 1 once a track was started
extern int g_cdCurTrack;                     // the track last started (0-based)
extern UINT g_cdDeviceId;                    // the device id of the last open (0: none)
