#include "tools/mrxdata/commands.h"

int RunCheckCommand(const std::string& install, std::ostream&, std::ostream& err) {
    err << "mrxdata check: " << install << ": not checked\n";
    return 1;
}
