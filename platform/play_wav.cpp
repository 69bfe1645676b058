/*
 * Checks a sound's name, joins it to the sound folder and starts it without waiting for its end.
 */
#include "platform/play_wav.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "host/api.h"
#include "platform/data_folders.h"
#include "shell/log.h"

bool PlainFileName(const char* name) {
    // The ".." test looks anywhere in the name, so "a..b.wav" is refused too. The name must not be
    // null.
    return *name && !std::strpbrk(name, "/\\:") && !std::strstr(name, "..");
}

int PlayWavFile(const char* name) {
    char dir[kPathSize];
    if (!name || !*name) return 0;
    if (!PlainFileName(name)) {
        char line[kPathSize + 64];
        std::snprintf(line, sizeof line, "PlayWavFile: not a plain name: %s", name);
        Log(line);
        return 0;
    }
    if (!GetWavDir(dir)) return 0;
    const std::string path = std::string(dir) + name;
    return PlaySound(path.c_str(), nullptr, SND_FILENAME | SND_NOWAIT | SND_NODEFAULT | SND_ASYNC) ? 1 : 0;
}
