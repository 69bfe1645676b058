#include "platform/sysinfo.h"

QSystemInfo g_sysInfo;
