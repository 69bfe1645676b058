/*
 * Supplies the game's own random numbers, process exit, ASCII case folding, time and debug output,
 * with replaceable hooks held in file-level variables.
 */
#include "host/crt.h"

#include "host/clock.h"

#include <cstdio>
#include <unistd.h>

namespace host {

namespace {
uint32_t g_randState = 1;
ExitHook g_exitHook = nullptr;
void (*g_exitNotice)() = nullptr;
DebugSink g_debugSink = nullptr;
}  // namespace

int rand() {
    // The state wraps at 32 bits and the result is its bits 16 to 30: seed 1 gives state 2745024
    // and returns 41.
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void srand(unsigned seed) {
    g_randState = seed;
}

void _exit(int status) {
    // The notice comes first because a hook may throw and never return here.
    if (g_exitNotice) g_exitNotice();
    if (g_exitHook) g_exitHook(status);
    // The immediate exit does not flush stdio buffers itself.
    std::fflush(nullptr);
    ::_exit(status);
}

void SetExitHook(ExitHook hook) {
    g_exitHook = hook;
}

void SetExitNotice(void (*notice)()) {
    g_exitNotice = notice;
}

char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int strnicmp(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so bytes above 127 sort after ASCII.
        unsigned char ca = static_cast<unsigned char>(ToUpperAscii(a[i]));
        unsigned char cb = static_cast<unsigned char>(ToUpperAscii(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

int stricmp(const char* a, const char* b) {
    return strnicmp(a, b, static_cast<size_t>(-1));
}

char* strupr(char* s) {
    for (char* p = s; *p; ++p)
        *p = ToUpperAscii(*p);
    return s;
}

long long time(long long* out) {
    const long long now = clock::CalendarSeconds();
    if (out) *out = now;
    return now;
}

void OutputDebugStringA(const char* text) {
    if (g_debugSink) g_debugSink(text ? text : "");
}

void SetDebugSink(DebugSink sink) {
    g_debugSink = sink;
}

}  // namespace host
