#include "platform/qsv_path.h"

#include <cstdio>
#include <string>

#include "host/api.h"

int GetQsvPath(char* path, const char* name) {
    // Read anew every time: the install folder may be set while the game runs.
    std::string appPath = host::profile::GetString("General", "appPath", "");
    if (appPath.empty()) return 0;
    char built[kDataPathSize];
    int n = std::snprintf(built, sizeof built, "%s\\qsv\\%s.QSV", appPath.c_str(), name ? name : "");
    // A path cut to fit would name another file.
    if (n < 0 || n >= kDataPathSize) return 0;
    std::snprintf(path, kDataPathSize, "%s", built);
    return 1;
}
