/*
 * Keeps a fixed table of timers that callers address by index. Add hands out a slot, Advance moves
 * the used ones forward and raises their flags, and the two Take calls report a flag and clear it.
 * Advance does not lower a flag, so the owner may poll later than the tick that raised it.
 */
#include "levels/timer_man.h"

#include "objects/raw_stream.h"

int QTimerMan::Init() {
    QResource::Init();
    for (QTimer& t : timers)
        t = {0.0f, kTimerNever, 0};
    count = 0;
    return 1;
}

void QTimerMan::Release() {
    count = 0;
    QResource::Release();
}

namespace {

// One table of fields for both directions.
template <typename Stream>
bool TimerFields(QTimerMan& m, Stream& s) {
    if (!s.U32(m.count)) return false;
    for (QTimer& t : m.timers)
        if (!s.F32(t.elapsed) || !s.F32(t.duration) || !s.U32(t.flags)) return false;
    return true;
}

}  // namespace

int QTimerMan::Save(host::FILE* f) {
    RawWriter w(f);
    return TimerFields(*this, w) ? 1 : 0;
}

int QTimerMan::Load(host::FILE* f) {
    RawReader r(f);
    return TimerFields(*this, r) ? 1 : 0;
}

int QTimerMan::Add(float duration) {
    for (int i = 0; i < kTimerCount; ++i) {
        QTimer& t = timers[i];
        if (t.flags & TIMER_IN_USE) continue;
        t.elapsed = 0.0f;
        t.flags = (t.flags | TIMER_IN_USE) & ~TIMER_EXPIRED;
        t.duration = duration;
        // A high-water mark: taking slot 5 makes it at least 6, and Remove does not lower it, so
        // Advance still reaches used slots above a freed one.
        if (count < static_cast<DWORD>(i + 1)) count = static_cast<DWORD>(i + 1);
        return i;
    }
    return -1;
}

void QTimerMan::Remove(int index) {
    timers[index].flags &= ~TIMER_IN_USE;
}

void QTimerMan::Advance(float seconds) {
    // A loaded block may claim more timers than the table holds.
    const DWORD n = count < kTimerCount ? count : kTimerCount;
    for (DWORD i = 0; i < n; ++i) {
        QTimer& t = timers[i];
        if (!(t.flags & TIMER_IN_USE)) continue;
        t.elapsed += seconds;
        if (t.elapsed >= t.duration) t.flags |= TIMER_EXPIRED;
        // The reported bit keeps later ticks from raising the half-way flag again in the same run.
        if (!(t.flags & TIMER_HALF_REPORTED) && t.elapsed >= t.duration * 0.5f) t.flags |= TIMER_HALF;
    }
}

int QTimerMan::TakeExpired(int index) {
    QTimer& t = timers[index];
    if (!(t.flags & TIMER_EXPIRED)) return 0;
    // The overshoot is dropped: a 10 s timer taken at 10.3 starts its next run from 0, not 0.3.
    t.elapsed = 0.0f;
    t.flags &= ~(TIMER_EXPIRED | TIMER_HALF | TIMER_HALF_REPORTED);
    return 1;
}

int QTimerMan::TakeHalf(int index) {
    QTimer& t = timers[index];
    if (!(t.flags & TIMER_HALF)) return 0;
    t.flags = (t.flags & ~TIMER_HALF) | TIMER_HALF_REPORTED;
    return 1;
}

void QTimerMan::Restart(int index) {
    timers[index].elapsed = 0.0f;
    timers[index].flags &= ~TIMER_EXPIRED;
}
