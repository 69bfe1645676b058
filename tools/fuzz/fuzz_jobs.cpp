/*
 * Scans the arguments for a positive job count.
 */
#include "tools/fuzz/fuzz_jobs.h"

#include <cstdlib>
#include <cstring>

bool StartsJobsOnly(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "-jobs=", 6) == 0 && std::atoi(argv[i] + 6) > 0) return true;
    // Also reached with "-jobs=0" or "-jobs=x", as atoi gives 0.
    return false;
}
