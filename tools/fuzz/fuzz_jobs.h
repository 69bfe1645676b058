// What every fuzzing target asks of libFuzzer's own command line.
#pragma once

// True for the libFuzzer process given -jobs: it starts the jobs and fuzzes nothing itself. It
// stays in the folder it was started in, where the jobs' logs (fuzz-N.log) are written and kept.
bool StartsJobsOnly(int argc, char** argv);
