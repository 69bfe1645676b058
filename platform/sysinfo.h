// The system-information object: the machine's devices, the level catalogue and the settings.
#pragma once

#include "host/api.h"

// The settings block, 32-bit fields read by the other parts of the game by these names.
struct QSettings {
    LONG Gamma;
};

class QSystemInfo {
public:
    virtual ~QSystemInfo() = default;

    LONG MultiTex = 0;  // the device has a second texture stage and multi-texturing is on
    QSettings settings;
};

extern QSystemInfo g_sysInfo;
