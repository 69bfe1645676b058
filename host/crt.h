// The C run-time as the game knows it: the 15-bit random generator, the process exit with its
// status, locale-independent case-blind comparison and upper-casing, and the debug-output sink.
// These live in the host namespace and are called qualified (host::rand), so that no game code
// reaches the C library's own generator or exit by accident.
#pragma once

#include "host/core.h"

namespace host {

// The classic linear congruential generator of the platform's C library: 0..32767.
constexpr int kRandMax = 32767;
int rand();
void srand(unsigned seed);

// Every end of the program goes through here with its status. Without a hook the process ends
// at once (no destructors of globals run, as with the run-time's immediate exit); tests install
// a hook that throws, so they can see the status.
using ExitHook = void (*)(int status);
[[noreturn]] void _exit(int status);
void SetExitHook(ExitHook hook);
// Called first by _exit, before the hook (the driver's last word: the headless host writes its
// screenshot there).
void SetExitNotice(void (*notice)());

// ASCII case folding, independent of the locale.
int stricmp(const char* a, const char* b);
int strnicmp(const char* a, const char* b, size_t n);
char* strupr(char* s);
char ToUpperAscii(char c);

// The calendar time in seconds since 1970 from the host clock: the real clock's time, or a
// fixed value with the fake clock (its local date and time at count 0), so a seed taken from
// it is repeatable in tests. Stored through `out` as well when it is given.
long long time(long long* out);

// The debug-output sink. Without a sink set, debug output is dropped.
using DebugSink = void (*)(const char* text);
void OutputDebugStringA(const char* text);
void SetDebugSink(DebugSink sink);

}  // namespace host
