// The path of a saved level file in the install folder.
#pragma once

// The size of the buffers that receive data paths.
constexpr int kDataPathSize = 260;

// The install folder (the setting "appPath" of the section "General"), then "\qsv\", the name
// and ".QSV", into `path` (kDataPathSize bytes). 1, or 0 without writing when the setting is
// missing or empty or the path does not fit.
int GetQsvPath(char* path, const char* name);
