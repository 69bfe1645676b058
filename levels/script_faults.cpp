/*
 * Keeps the faults found in a script in one shared list and logs each as it is added. The two
 * number readers add their own warning and still return the value they read, so parsing goes on.
 * Emptying the list resets only its count; old entries stay until overwritten.
 */
#include "levels/script_faults.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "levels/script_words.h"
#include "shell/log.h"

QScriptFaultList g_scriptFaults;

void ClearScriptFaults() {
    g_scriptFaults.count = 0;
}

const char* ScriptFaultSeverity(int severity) {
    return severity == SCRIPT_ERROR ? "error" : "warning";
}

void AddScriptFault(int line, int severity, const char* fmt, ...) {
    // A full list drops the fault before it is logged, so log and list agree.
    if (g_scriptFaults.count >= kMaxScriptFaults) return;
    QScriptFault& f = g_scriptFaults.entries[g_scriptFaults.count++];
    f.line = line;
    f.severity = severity;
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(f.reason, sizeof f.reason, fmt, args);
    va_end(args);
    // The 64 extra characters hold the prefix, which takes at most 44: 22 of fixed text, 11 for
    // the number, 7 for "warning" and 4 for the separators.
    char text[kScriptFaultReasonSize + 64];
    std::snprintf(text, sizeof text, "OBJECTIVES_Init: line %d: %s: %s", line, ScriptFaultSeverity(severity), f.reason);
    Log(text);
}

void SortScriptFaults() {
    std::stable_sort(g_scriptFaults.entries, g_scriptFaults.entries + g_scriptFaults.count,
                     [](const QScriptFault& a, const QScriptFault& b) { return a.line < b.line; });
}

LONG ScriptIntField(const char* word, const char* field, int line) {
    LONG v;
    if (!ReadScriptInt(word, &v))
        AddScriptFault(line, SCRIPT_WARNING, "\"%s\" is not a number (accepted with %s %d)", word, field, v);
    return v;
}

float ScriptFloatField(const char* word, const char* field, int line) {
    float v;
    if (!ReadScriptFloat(word, &v))
        AddScriptFault(line, SCRIPT_WARNING, "\"%s\" is not a number (accepted with %s %g)", word, field,
                       static_cast<double>(v));
    return v;
}
