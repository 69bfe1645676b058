// Writing built files: each through a temporary file beside it and a rename, so that a failed
// write never leaves a half-written file in place of the old one. Files that belong together
// (an archive's index and data) replace their old files together or not at all.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Reads what was written under the temporary name before it replaces the old file; false, with
// the reason, refuses the write (the temporary file is removed and the old file stays).
using TempFileCheck = std::function<bool(const std::string& tempPath, std::string* why)>;

// False, with the reason in `error` when given, when the file could not be written or the
// check refused it.
bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string* error = nullptr,
                        const TempFileCheck& check = {});
// The whole file, or false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error = nullptr);

// A name of our own beside `near` ("<near>.XXXXXX"), held by an empty file that the holder
// removes at its end; the temporary files of a write are named after it.
class TempName {
public:
    TempName() = default;
    ~TempName();
    TempName(const TempName&) = delete;
    TempName& operator=(const TempName&) = delete;
    bool Take(const std::string& near, std::string* error);
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A new folder "<prefix>-XXXXXX" in the temporary folder ($TMPDIR, else /tmp): its path, or ""
// when none can be made.
std::string MakeTempFolder(const std::string& prefix);

// Writes a file that must not exist yet; false (and no file) when it cannot be written whole.
bool WriteNewFile(const std::string& path, const std::string& bytes, std::string* error = nullptr);

// One temporary file and the file it replaces.
struct FileMove {
    std::string from;
    std::string to;
};
// Renames every temporary file onto its place, or none: the old files are kept under a second
// name until all are in place, and put back when a rename fails. Only a stop of the process
// between two renames can leave some replaced.
bool ReplaceFiles(const std::vector<FileMove>& moves, std::string* error = nullptr);
