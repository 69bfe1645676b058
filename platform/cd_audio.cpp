#include "platform/cd_audio.h"

int g_cdCurrentTrack;
UINT g_cdDeviceId;

int CD_ReadTracks() {
    Trace("CD_ReadTracks()");
    return 0;
}

int CD_PlayTrack(int track, WORD minute, BYTE second) {
    Trace("CD_PlayTrack(%d, %u, %u)", track, static_cast<unsigned>(minute), static_cast<unsigned>(second));
    return 0;
}

int CD_Stop() {
    Trace("CD_Stop()");
    return 1;
}
