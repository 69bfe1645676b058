// The start of the benchmarks that build their world in files: the headless host, and a fresh
// folder of their own under TMPDIR (else /tmp) as the current folder for the archives they write.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/api.h"
#include "host/null/null_driver.h"
#include "tools/writers/file_out.h"

// The null host set and the new folder entered; its path (the program ends when none can be made).
inline std::string EnterBenchFolder() {
    host::SetDriver(host::null::CreateDriver());
    const std::string dir = MakeTempFolder("murrox-bench");
    if (dir.empty() || ::chdir(dir.c_str()) != 0) std::abort();
    return dir;
}
