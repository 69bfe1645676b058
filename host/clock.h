// Time: the high-resolution counter, the multimedia clock, the tick count, Sleep and the local
// date and time. The clock is real, or fake for tests and headless runs: a fake clock moves only
// when it is stepped or slept on, in binary-exact steps, so frame times are exact floats, and
// its day starts at a fixed date and time, so a headless run is the same on every run.
#pragma once

#include "host/core.h"

namespace host {

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Fault points "QueryPerformanceCounter" and "QueryPerformanceFrequency".
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* freq);
DWORD timeGetTime();
DWORD GetTickCount();
void Sleep(DWORD ms);
void GetLocalTime(SYSTEMTIME* st);

// The run-time's date and time strings: "MM/DD/YY" and "HH:MM:SS" (9 characters with the NUL).
char* _strdate(char* buf);
char* _strtime(char* buf);

namespace clock {

// The fake counter runs at 2^20 counts per second, so a step of 1/64 s is 16384 counts.
constexpr LONGLONG kFakeFrequency = 1 << 20;

// The fake clock's date and time at count 0 unless a test sets another.
struct FakeStart {
    int year = 2000, month = 1, day = 1, hour = 12, minute = 0, second = 0;
};
// Reads "YYYY-MM-DD HH:MM:SS" (or with a T between the two) of a real moment from 1970 on;
// false for anything else.
bool ParseFakeStart(const char* text, FakeStart* out);

// Switching the fake clock on for the first time starts its day at FakeStart's default, or at
// MURROX_CLOCK's date and time; a MURROX_CLOCK that names none ends the program with status 2.
void UseFake(bool fake);
bool IsFake();
// Moves the fake clock forward by a number of counts (no effect on the real clock).
void Advance(LONGLONG counts);
void AdvanceSeconds(double seconds);
// The fake clock's local date and time at count 0.
void SetFakeLocalTime(int year, int month, int day, int hour, int minute, int second);
// Seconds since 1970: the real calendar time, or with the fake clock the time of its count 0.
long long CalendarSeconds();
// Counts since the fake clock was reset.
LONGLONG FakeNow();
// The counter as the host reads it itself (no fault point), and its counts per second.
LONGLONG Now();
LONGLONG Frequency();
void ResetFake();

}  // namespace clock
}  // namespace host
