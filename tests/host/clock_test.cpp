/*
 * Checks the host's time calls on a fake clock, where tests can expect exact values. The counter,
 * the millisecond timer and the time string follow one fake time that Sleep and the clock's
 * advance calls move, while time() keeps the start moment. That start comes from the harness or,
 * after a reset, from MURROX_CLOCK, so a test that sets the variable has to clear it and restart
 * the clock.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/clock.h"
#include "host/crt.h"
#include "host/testkit/testkit.h"

using host::testkit::Harness;

TEST(Clock, TheFakeCounterMovesOnlyWhenSteppedOrSleptOn) {
    Harness h;
    using namespace host;
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_EQ(a.QuadPart, b.QuadPart);
    Sleep(250);
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_EQ(static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart), 0.25);
    DWORD t0 = timeGetTime();
    clock::Advance(clock::kFakeFrequency / 64);
    // 1/64 s is 15.625 ms, and the timer counts whole milliseconds.
    EXPECT_EQ(timeGetTime() - t0, 15u);
}

TEST(Clock, DateAndTimeStringsFollowTheFakeDay) {
    Harness h;
    char d[9], t[9];
    EXPECT_STREQ(host::_strdate(d), "01/02/03");
    EXPECT_STREQ(host::_strtime(t), "04:05:06");
    // 61 seconds carry into the minutes: 05:06 becomes 06:07.
    host::Sleep(61 * 1000);
    EXPECT_STREQ(host::_strtime(t), "04:06:07");
}

TEST(Clock, CounterFaultPoints) {
    Harness h;
    host::LARGE_INTEGER v;
    host::ArmFault("QueryPerformanceCounter");
    host::ArmFault("QueryPerformanceFrequency");
    EXPECT_FALSE(host::QueryPerformanceCounter(&v));
    EXPECT_FALSE(host::QueryPerformanceFrequency(&v));
    // Each fault fires once, so the second read works again.
    EXPECT_TRUE(host::QueryPerformanceCounter(&v));
}

TEST(Clock, CalendarTimeIsFixedOnTheFakeClock) {
    host::testkit::Harness h;
    // The harness's fake day begins at 01/02/03 04:05:06 (read as UTC).
    const long long expected = 1041480306;
    long long stored = 0;
    EXPECT_EQ(host::time(&stored), expected);
    EXPECT_EQ(stored, expected);
    host::clock::AdvanceSeconds(90.0);
    EXPECT_EQ(host::time(nullptr), expected);
}

namespace {

// The fake day as a headless run starts it: the clock switched on afresh.
std::string FreshFakeStart() {
    // The reset happens while the fake clock is off, so that switching it on picks the start
    // moment again from the environment.
    host::clock::UseFake(false);
    host::clock::ResetFake();
    host::clock::UseFake(true);
    char d[9], t[9];
    return std::string(host::_strdate(d)) + " " + host::_strtime(t);
}

}  // namespace

// A headless run starts at the same moment on every run, not at the real time: its log, its
// seed and its pictures are the same from one run to the next.
TEST(Clock, AHeadlessRunStartsItsDayAtAFixedMomentOrAtTheOneGiven) {
    Harness h;
    ::unsetenv("MURROX_CLOCK");
    EXPECT_EQ(FreshFakeStart(), "01/01/00 12:00:00");
    EXPECT_EQ(host::time(nullptr), 946728000);  // 2000-01-01 12:00:00
    ::setenv("MURROX_CLOCK", "2011-07-30 23:59:58", 1);
    EXPECT_EQ(FreshFakeStart(), "07/30/11 23:59:58");
    host::Sleep(3000);
    char t[9];
    EXPECT_STREQ(host::_strtime(t), "00:00:01");
    ::setenv("MURROX_CLOCK", "bad", 1);
    // A malformed moment ends the program with status 2, so the call is made through ExitStatusOf.
    EXPECT_EQ(host::testkit::ExitStatusOf([] { FreshFakeStart(); }), 2);
    ::unsetenv("MURROX_CLOCK");
    FreshFakeStart();
}

TEST(Clock, AStartMomentIsADateAndATimeThatExist) {
    struct Case {
        const char* text;
        bool ok;
    };
    // A space or a T may separate date and time. Refused are days that do not exist (2023 is no
    // leap year), hour 24, moments before 1970, a missing time and trailing characters.
    for (const Case& c : {Case{"2000-01-01 12:00:00", true}, Case{"2024-02-29T06:30:00", true},
                          Case{"1970-01-01 00:00:00", true}, Case{"2023-02-29 00:00:00", false},
                          Case{"2000-13-01 00:00:00", false}, Case{"2000-01-01 24:00:00", false},
                          Case{"1969-12-31 23:59:59", false}, Case{"2000-01-01", false},
                          Case{"2000-01-01 12:00:00x", false}, Case{"2000-01-01_12:00:00", false}, Case{"", false}}) {
        host::clock::FakeStart s;
        EXPECT_EQ(host::clock::ParseFakeStart(c.text, &s), c.ok) << c.text;
    }
    host::clock::FakeStart s;
    ASSERT_TRUE(host::clock::ParseFakeStart("2024-02-29T06:30:05", &s));
    // Packs the fields into one number: 2024 x 10000 + 2 x 100 + 29.
    EXPECT_EQ(s.year * 10000 + s.month * 100 + s.day, 20240229);
    EXPECT_EQ(s.hour * 10000 + s.minute * 100 + s.second, 63005);
}
