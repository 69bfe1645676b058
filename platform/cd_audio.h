// CD-audio music.
#pragma once

#include "host/api.h"

// Reads the disc's track table; the track count.
int CD_ReadTracks();
// Plays a track (0-based) from a start position to its end; 1 when it started.
int CD_PlayTrack(int track, WORD minute, BYTE second);
// Stops and closes the device when a track was started; 1.
int CD_Stop();

extern int g_cdCurrentTrack;  // the track last started
extern UINT g_cdDeviceId;     // the device id of the last open (0: none)
