#include "platform/sysinfo.h"

int QSystemInfo::EnumDirectSound() {
    return 0;
}
int QSystemInfo::EnumMidi() {
    return 0;
}
