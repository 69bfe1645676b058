#include "levels/script_line.h"

#include <cstring>

int ScriptLineUsable(char* line) {
    if (!line || line[0] == '\0') return 0;
    // Only a line break is cut: the last line of a file may end without one.
    size_t n = std::strlen(line);
    if (line[n - 1] == '\n') line[n - 1] = '\0';
    if (line[0] == '\0' || line[0] == ';') return 0;
    return 1;
}
