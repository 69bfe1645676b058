// The sample game's sources and the install tree that "mrxdata build" makes of them, for the
// tools' tests: a copy of data/ to damage, a build run in the test's process, and a tree's files.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "host/testkit/testkit.h"
#include "tests/tools/run_tool.h"
#include "tools/writers/file_out.h"

namespace sample {

// A copy of the sample's sources at h.Path(name).
inline std::string CopyData(host::testkit::Harness& h, const std::string& name = "data") {
    const std::string to = h.Path(name);
    std::filesystem::copy(MURROX_SAMPLE_DATA, to, std::filesystem::copy_options::recursive);
    return to;
}

// The built tree copied into the harness's install folder, which its profile names.
inline std::string InstallTree(host::testkit::Harness& h, const std::string& tree = MURROX_INSTALL_TREE) {
    h.Install();
    std::filesystem::copy(tree, h.Path("install"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    return h.Path("install");
}

inline ToolResult Build(const std::string& data, const std::string& out) {
    return RunTool({"build", data, out});
}

// Every file under the folder by its relative path, with its bytes.
inline std::map<std::string, std::string> Files(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        std::string bytes;
        ReadWholeFile(e.path().string(), &bytes);
        files[std::filesystem::relative(e.path(), root).string()] = bytes;
    }
    return files;
}

// Replaces the first occurrence of `from` in the file with `to`; false when it is not there.
inline bool Edit(const std::string& path, const std::string& from, const std::string& to) {
    std::string text;
    if (!ReadWholeFile(path, &text)) return false;
    const size_t at = text.find(from);
    if (at == std::string::npos) return false;
    text.replace(at, from.size(), to);
    return WriteFileReplacing(path, text);
}

}  // namespace sample
