// The registry profile of the application as an INI file.
//
// The file lies at $XDG_CONFIG_HOME (else ~/.config) / company / application ".ini", or where
// MURROX_PROFILE says. Integers are written as bare decimal numbers and texts in double quotes,
// so a value keeps its type: reading a text as an integer, or an integer as a text, gives the
// default, as with registry values of the other type. Section and value names match without
// regard to case. Every write replaces the file at once through a temporary file.
//
// MURROX_INSTALL, when set, is the install folder of this run: reading "appPath" of [General]
// gives it, whatever the file holds, and the file keeps its own value.
#pragma once

#include <string>

#include "host/core.h"

namespace host::profile {

// Chooses the file from the company and the application name (MURROX_PROFILE wins).
void SetLocation(const char* company, const char* application);
// Puts the profile at an explicit path (tests).
void SetPath(const std::string& path);
const std::string& Path();

UINT GetInt(const char* section, const char* entry, int defaultValue);
std::string GetString(const char* section, const char* entry, const char* defaultValue);
bool WriteInt(const char* section, const char* entry, int value);
bool WriteString(const char* section, const char* entry, const char* value);

}  // namespace host::profile
