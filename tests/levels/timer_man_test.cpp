// The timer table: its block after Init, the half-way and expiry signals, and its refusals.
#include <gtest/gtest.h>

#include <memory>

#include "host/testkit/testkit.h"
#include "levels/timer_man.h"
#include "tests/fixtures/record_io.h"

using host::testkit::Harness;

namespace {

std::unique_ptr<QTimerMan> FreshTable() {
    auto t = std::make_unique<QTimerMan>();
    EXPECT_EQ(t->Init(), 1);
    return t;
}

}  // namespace

TEST(TimerMan, TheBlockAfterInitIsACountOfZeroAndEveryTimerUnused) {
    Harness h;
    auto t = FreshTable();
    const std::string b = RecordBytes([&](host::FILE* f) { return t->Save(f); });
    ASSERT_EQ(b.size(), static_cast<size_t>(kTimerBlockSize));
    EXPECT_EQ(U32At(b, 0), 0u);
    for (size_t i = 0; i < kTimerCount; ++i) {
        const size_t at = 4 + 12 * i;
        ASSERT_EQ(U32At(b, at), 0u) << i;
        ASSERT_EQ(b.substr(at + 4, 4), std::string("\xFF\xFF\x7F\x7F", 4)) << i;
        ASSERT_EQ(U32At(b, at + 8), 0u) << i;
    }
    // Read back into a used table, the table is as Init left it.
    auto used = FreshTable();
    used->Add(2.0f);
    ASSERT_EQ(ReadRecord(b, [&](host::FILE* f) { return used->Load(f); }), 1);
    EXPECT_EQ(used->count, 0u);
    EXPECT_EQ(used->timers[0].flags, 0u);
    EXPECT_EQ(used->timers[0].duration, kTimerNever);
    // A block cut anywhere is refused.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{4}, b.size() / 2, b.size() - 1})
        EXPECT_EQ(ReadRecord(b.substr(0, cut), [&](host::FILE* f) { return used->Load(f); }), 0) << cut;
    used->Release();
    EXPECT_EQ(used->count, 0u);
}

TEST(TimerMan, AHalfWayPointIsReportedOnceAndExpiryRestarts) {
    auto t = FreshTable();
    const int i = t->Add(2.0f);
    ASSERT_EQ(i, 0);
    EXPECT_EQ(t->count, 1u);
    t->Advance(1.0f);
    EXPECT_EQ(t->TakeExpired(i), 0);
    EXPECT_EQ(t->TakeHalf(i), 1);
    EXPECT_EQ(t->TakeHalf(i), 0);
    t->Advance(0.5f);
    EXPECT_EQ(t->TakeHalf(i), 0) << "reported once per run";
    t->Advance(0.5f);
    EXPECT_EQ(t->Elapsed(i), 2.0f);
    EXPECT_EQ(t->TakeExpired(i), 1);
    EXPECT_EQ(t->Elapsed(i), 0.0f);
    EXPECT_EQ(t->TakeExpired(i), 0);
    // TakeExpired cleared the half-way flags: the next run reports again and expires again.
    t->Advance(1.0f);
    EXPECT_EQ(t->TakeHalf(i), 1);
    t->Advance(1.0f);
    EXPECT_EQ(t->TakeExpired(i), 1);
}

TEST(TimerMan, AddTakesTheFirstFreeRecordAndRestartKeepsTheHalfWayFlags) {
    auto t = FreshTable();
    EXPECT_EQ(t->Add(1.0f), 0);
    EXPECT_EQ(t->Add(4.0f), 1);
    EXPECT_EQ(t->Add(4.0f), 2);
    EXPECT_EQ(t->count, 3u);
    t->Remove(1);
    EXPECT_EQ(t->Add(8.0f), 1);
    EXPECT_EQ(t->timers[1].duration, 8.0f);
    EXPECT_EQ(t->count, 3u) << "the count only grows";
    // Removed timers do not advance; a restart keeps the half-way flags.
    t->Remove(2);
    t->Advance(5.0f);
    EXPECT_EQ(t->Elapsed(2), 0.0f);
    EXPECT_EQ(t->timers[1].flags, TIMER_IN_USE | TIMER_HALF);
    t->Restart(1);
    EXPECT_EQ(t->Elapsed(1), 0.0f);
    EXPECT_EQ(t->timers[1].flags, TIMER_IN_USE | TIMER_HALF);
    EXPECT_EQ(t->TakeExpired(0), 1);
    // Adding keeps the half-way flags of a record's earlier run and clears its expiry.
    t->timers[2].flags = TIMER_EXPIRED | TIMER_HALF_REPORTED;
    EXPECT_EQ(t->Add(1.0f), 2);
    EXPECT_EQ(t->timers[2].flags, TIMER_IN_USE | TIMER_HALF_REPORTED);
    // With every record in use there is no room.
    for (int n = 3; n < kTimerCount; ++n)
        ASSERT_EQ(t->Add(1.0f), n);
    EXPECT_EQ(t->Add(1.0f), -1);
    EXPECT_EQ(t->count, static_cast<DWORD>(kTimerCount));
}

TEST(TimerMan, ALoadedCountBeyondTheTableAdvancesOnlyTheTable) {
    Harness h;
    auto t = FreshTable();
    t->Add(1.0f);
    std::string b = RecordBytes([&](host::FILE* f) { return t->Save(f); });
    b.replace(0, 4, U32Bytes(100000));
    auto loaded = FreshTable();
    ASSERT_EQ(ReadRecord(b, [&](host::FILE* f) { return loaded->Load(f); }), 1);
    loaded->Advance(2.0f);
    EXPECT_EQ(loaded->TakeExpired(0), 1);
}
