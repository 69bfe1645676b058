#include <gtest/gtest.h>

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
    EXPECT_EQ(timeGetTime() - t0, 15u);
}

TEST(Clock, DateAndTimeStringsFollowTheFakeDay) {
    Harness h;
    char d[9], t[9];
    EXPECT_STREQ(host::_strdate(d), "01/02/03");
    EXPECT_STREQ(host::_strtime(t), "04:05:06");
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
