// Runs the data builder's command line in the test's process.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/mrxdata/commands.h"

struct ToolResult {
    int status;
    std::string out, err;
};

inline ToolResult RunTool(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = RunMrxdata(args, out, err);
    return {status, out.str(), err.str()};
}
