// Writing a built file: through a temporary file beside it and a rename, so that a failed
// write never leaves a half-written file in place of the old one.
#pragma once

#include <string>

// False, with the reason in `error` when given, when the file could not be written.
bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string* error = nullptr);
// The whole file, or false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error = nullptr);
