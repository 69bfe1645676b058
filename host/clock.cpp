/*
 * Serves every time query from one of two clocks, chosen by g_fake: the system's clocks, or a
 * counter that moves only through Sleep, Advance and AdvanceSeconds. Calendar time under the fake
 * clock is g_fakeBase plus the seconds counted so far. UseFake sets that base when it switches
 * from real to fake and none is set yet, so a test can choose its own date first with
 * SetFakeLocalTime.
 */
#include "host/clock.h"

#include "host/crt.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <time.h>

namespace host {

namespace {

bool g_fake = false;
LONGLONG g_fakeNow = 0;
// Seconds since the epoch that the fake clock's count 0 stands for, read as UTC so the result
// does not depend on the machine's zone.
time_t g_fakeBase = 0;

LONGLONG RealNanoseconds() {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // The seconds are widened before the multiplication so that it is done in 64 bits. The
    // monotonic clock does not jump when the system's date is set.
    return static_cast<LONGLONG>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

LONGLONG NowMilliseconds() {
    if (g_fake) return g_fakeNow * 1000 / clock::kFakeFrequency;
    return RealNanoseconds() / 1000000;
}

void FillSystemTime(const tm& t, int ms, SYSTEMTIME* st) {
    st->wYear = static_cast<WORD>(t.tm_year + 1900);
    st->wMonth = static_cast<WORD>(t.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    st->wDay = static_cast<WORD>(t.tm_mday);
    st->wHour = static_cast<WORD>(t.tm_hour);
    st->wMinute = static_cast<WORD>(t.tm_min);
    st->wSecond = static_cast<WORD>(t.tm_sec);
    st->wMilliseconds = static_cast<WORD>(ms);
}

}  // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    // On failure the caller's count is left untouched.
    if (!count || Fault("QueryPerformanceCounter")) return FALSE;
    count->QuadPart = clock::Now();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* freq) {
    if (!freq || Fault("QueryPerformanceFrequency")) return FALSE;
    freq->QuadPart = clock::Frequency();
    return TRUE;
}

// The cast keeps the low 32 bits, so the value wraps to 0 after about 49.7 days; unsigned
// differences stay right across one wrap.
DWORD timeGetTime() {
    return static_cast<DWORD>(NowMilliseconds());
}
DWORD GetTickCount() {
    return static_cast<DWORD>(NowMilliseconds());
}

void Sleep(DWORD ms) {
    if (g_fake) {
        // At least the time asked for, so the millisecond clock has moved by exactly `ms`.
        g_fakeNow += (static_cast<LONGLONG>(ms) * clock::kFakeFrequency + 999) / 1000;
        return;
    }
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    ::nanosleep(&ts, nullptr);
}

void GetLocalTime(SYSTEMTIME* st) {
    tm t{};
    if (g_fake) {
        LONGLONG ms = g_fakeNow * 1000 / clock::kFakeFrequency;
        time_t secs = g_fakeBase + static_cast<time_t>(ms / 1000);
        ::gmtime_r(&secs, &t);
        FillSystemTime(t, static_cast<int>(ms % 1000), st);
        return;
    }
    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    ::localtime_r(&ts.tv_sec, &t);
    FillSystemTime(t, static_cast<int>(ts.tv_nsec / 1000000), st);
}

char* _strdate(char* buf) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    // The remainders keep each field to two digits, so the text fits the 9 bytes buf must have;
    // the year 2000 gives "00".
    std::snprintf(buf, 9, "%02u/%02u/%02u", st.wMonth % 100u, st.wDay % 100u, st.wYear % 100u);
    return buf;
}

char* _strtime(char* buf) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    std::snprintf(buf, 9, "%02u:%02u:%02u", st.wHour % 100u, st.wMinute % 100u, st.wSecond % 100u);
    return buf;
}

namespace clock {

void UseFake(bool fake) {
    if (fake && !g_fake && g_fakeBase == 0) {
        // A headless run starts its fake day at a fixed date and time, MURROX_CLOCK's when set,
        // never at the real one: every run draws, seeds and logs the same.
        FakeStart start;
        const char* chosen = std::getenv("MURROX_CLOCK");
        if (chosen && *chosen && !ParseFakeStart(chosen, &start)) {
            std::fprintf(stderr, "murrox: MURROX_CLOCK \"%s\" is not a date and time (YYYY-MM-DD HH:MM:SS)\n",
                         chosen);
            host::_exit(2);
        }
        SetFakeLocalTime(start.year, start.month, start.day, start.hour, start.minute, start.second);
    }
    g_fake = fake;
}

bool ParseFakeStart(const char* text, FakeStart* out) {
    FakeStart t;
    char separator = 0;
    int used = 0;
    // The %n is not counted among the 7 conversions; it stores where reading stopped, so trailing
    // text is refused.
    if (std::sscanf(text, "%4d-%2d-%2d%c%2d:%2d:%2d%n", &t.year, &t.month, &t.day, &separator, &t.hour, &t.minute,
                    &t.second, &used) != 7 ||
        text[used] != '\0' || (separator != ' ' && separator != 'T'))
        return false;
    // The fields must name a real moment: 1970 to 9999, and a day that the month has.
    tm check{};
    check.tm_year = t.year - 1900;
    check.tm_mon = t.month - 1;
    check.tm_mday = t.day;
    check.tm_hour = t.hour;
    check.tm_min = t.minute;
    check.tm_sec = t.second;
    // timegm carries impossible fields over instead of failing: 2001-02-30 turns into March 2.
    // Converting back and comparing with the fields as read exposes this, and *out is written only
    // after the check passes.
    const time_t secs = ::timegm(&check);
    tm back{};
    if (t.year < 1970 || t.year > 9999 || secs < 0 || !::gmtime_r(&secs, &back) || back.tm_year != check.tm_year ||
        back.tm_mon != t.month - 1 || back.tm_mday != t.day || back.tm_hour != t.hour || back.tm_min != t.minute ||
        back.tm_sec != t.second)
        return false;
    *out = t;
    return true;
}
bool IsFake() {
    return g_fake;
}
long long CalendarSeconds() {
    return g_fake ? static_cast<long long>(g_fakeBase) : static_cast<long long>(::time(nullptr));
}
void Advance(LONGLONG counts) {
    g_fakeNow += counts;
}
void AdvanceSeconds(double seconds) {
    // The fraction of a count is dropped: 1/64 s is exactly 16384 counts, but 1/60 s is 17476.27
    // and moves the clock by 17476.
    g_fakeNow += static_cast<LONGLONG>(seconds * kFakeFrequency);
}

void SetFakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
    tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // The whole seconds already counted are taken off, so the date given holds from the present
    // count: setting 12:00:00 after 5 seconds stores a base of 11:59:55.
    g_fakeBase = ::timegm(&t) - static_cast<time_t>(g_fakeNow / kFakeFrequency);
}

LONGLONG Now() {
    return g_fake ? g_fakeNow : RealNanoseconds();
}

LONGLONG Frequency() {
    return g_fake ? kFakeFrequency : 1000000000LL;
}

LONGLONG FakeNow() {
    return g_fakeNow;
}

// Leaves g_fake as it is. UseFake picks a start date again only on a switch from real to fake, so
// a clock that is still fake must be switched off and on, or given a date.
void ResetFake() {
    g_fakeNow = 0;
    g_fakeBase = 0;
}

}  // namespace clock
}  // namespace host
