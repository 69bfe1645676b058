// The data folders under the install folder ("appPath" of the registry section "General") and
// the level catalogue "init.qlc".
//
// Each builder reads "appPath" anew, writes the path into `out` (at most `size` characters with
// the terminator) and returns 1; it returns 0 and writes nothing when "appPath" is missing or
// empty, or when the path would not fit. Paths keep the '\' separators of the install layout;
// the host's file layer accepts them.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kPathSize = 260;

// The install folder: "appPath" of the section "General", read anew at every call (the folder
// may be set while the game runs), through the application's profile when there is an
// application. Empty when the setting is missing.
std::string AppPath();

int GetInitQlcPath(char* out, size_t size = kPathSize);
int GetKdfPath(char* out, const char* name, size_t size = kPathSize);
int GetQlcPath(char* out, const char* name, size_t size = kPathSize);
int GetQsvPath(char* out, const char* name, size_t size = kPathSize);
int GetWavDir(char* out, size_t size = kPathSize);
int GetQsvDir(char* out, size_t size = kPathSize);
