/*
 * Appends progress lines to the log file, shows error boxes and ends the program with a reason.
 * Log also keeps its latest line in memory, which ExitProgram prints when no exit reason was set.
 */
#include "shell/log.h"

#include <cstdio>

#include "host/api.h"
#include "shell/startup.h"

namespace {
constexpr const char* kLogFile = "MRXLOG.TXT";
constexpr size_t kLineSize = 512;
char g_lastLine[kLineSize];
char g_exitReason[kLineSize];
}

void LogReset() {
    host::FILE* f = host::fopen(kLogFile, "wt");
    if (f) host::fclose(f);
}

void Log(const char* text) {
    Trace("Log(%s)", text ? text : "");
    // Kept before the file is opened, so the line is available even when the log cannot be
    // written.
    std::snprintf(g_lastLine, sizeof g_lastLine, "%s", text ? text : "");
    host::FILE* f = host::fopen(kLogFile, "at+");
    if (!f) return;
    // Eight characters and the terminator each.
    char date[9], time[9], prefix[32];
    host::_strdate(date);
    host::_strtime(time);
    std::snprintf(prefix, sizeof prefix, "%s %s > ", date, time);
    host::fprintf(f, "%s%s\n", prefix, text ? text : "");
    host::fclose(f);
}

void ErrorBox(const char* text) {
    // Boxes are drawn on the GDI surface; make it the visible one first.
    if (g_pDD4) g_pDD4->FlipToGDISurface();
    MessageBoxA(g_hWnd, text, "MESSAGE", MB_OK);
}

const char* LastLogLine() {
    return g_lastLine;
}

// The text is copied, so later Log calls do not change the reason.
void SetExitReason(const char* text) {
    std::snprintf(g_exitReason, sizeof g_exitReason, "%s", text ? text : "");
}

void ExitProgram(int status) {
    if (status != 0) {
        const char* reason = g_exitReason[0] ? g_exitReason : g_lastLine;
        std::fprintf(stderr, "murrox: %s\n", reason);
    }
    g_exitReason[0] = '\0';
    host::_exit(status);
}
