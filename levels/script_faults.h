// The faults that the program script's parser finds: each line, block or entry it skips or does
// not read (an error), and each word it reads otherwise than it looks (a warning), with the
// script line's number (1 for the first). The game logs them as it parses; the data builder's
// level build and check refuse a level that has any.
#pragma once

#include "host/api.h"

constexpr int SCRIPT_ERROR = 1;
constexpr int SCRIPT_WARNING = 2;

constexpr int kScriptFaultReasonSize = 192;
// More than a script of 60 lines of ten words can give; any further fault is dropped.
constexpr int kMaxScriptFaults = 768;

struct QScriptFault {
    int line;
    int severity;  // SCRIPT_ERROR or SCRIPT_WARNING
    char reason[kScriptFaultReasonSize];
};

struct QScriptFaultList {
    int count = 0;
    QScriptFault entries[kMaxScriptFaults];

    const QScriptFault* begin() const { return entries; }
    const QScriptFault* end() const { return entries + count; }
};

extern QScriptFaultList g_scriptFaults;

// Empties the list.
void ClearScriptFaults();
// Adds a fault and logs it as "OBJECTIVES_Init: line N: error: REASON" (or "warning: ").
void AddScriptFault(int line, int severity, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
// Puts the faults in line order, those of one line in the order they were found.
void SortScriptFaults();
// "error" or "warning".
const char* ScriptFaultSeverity(int severity);

// A number word of a line that takes effect: read as its leading number (0 without one), with a
// warning naming the field when the word is not wholly a number.
LONG ScriptIntField(const char* word, const char* field, int line);
float ScriptFloatField(const char* word, const char* field, int line);
