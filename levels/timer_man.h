// QTimerMan: a table of 2048 countdown timers with a half-way signal. The level file carries one
// table as a block; the saver writes a fresh empty one and the loader reads it into a table of
// its own that it then releases, so no table lives through the game.
//
// Block (little-endian, 24,580 bytes): u32 count (one more than the highest index handed out),
// then 2048 records of f32 elapsed, f32 duration, u32 flags.
#pragma once

#include "objects/resource.h"

constexpr int kTimerCount = 2048;
constexpr int kTimerBlockSize = 4 + kTimerCount * 12;
constexpr float kTimerNever = 3.4028235e38f;  // the duration of an unused timer

// The flag bits of a timer.
constexpr DWORD TIMER_IN_USE = 0x1;
constexpr DWORD TIMER_EXPIRED = 0x2;
constexpr DWORD TIMER_HALF = 0x4;           // half the duration has passed
constexpr DWORD TIMER_HALF_REPORTED = 0x8;  // and TakeHalf has reported it

struct QTimer {
    float elapsed;
    float duration;
    DWORD flags;
};

class QTimerMan : public QResource {
public:
    // Every record zeroed with the largest duration, count 0; 1.
    int Init() override;
    // Count 0.
    void Release() override;

    // The block; 1, or 0 at a short write or read.
    int Save(host::FILE* f);
    int Load(host::FILE* f);

    // Starts the first unused timer: its index, or -1 when all are in use.
    int Add(float duration);
    void Remove(int index);
    // Advances every used timer below the count.
    void Advance(float seconds);
    // 1 once the timer has expired, restarting it; else 0.
    int TakeExpired(int index);
    // 1 the first time the timer is past half its duration in this run; else 0.
    int TakeHalf(int index);
    float Elapsed(int index) const { return timers[index].elapsed; }
    // Elapsed 0 and not expired; the half-way flags stay.
    void Restart(int index);

    QTimer timers[kTimerCount] = {};
    DWORD count = 0;
};
