// The threads the rasterizer fills with: one pool for the process, started when a rasterizer
// first fills on more than one thread, and the count a rasterizer uses unless told otherwise.
#pragma once

#include <cstdint>
#include <functional>

namespace host::raster {

// Where one filling thread's time went within the runs of a queue, in nanoseconds: filling tiles,
// processing geometry, looking for work while the tiles wait for another thread (held, or
// waiting for a job being processed), asleep, and, for a helper, from a run's start until it
// began to work (its wake-up). The drawing thread's time outside a run's end is its own drawing,
// not counted here.
struct FillTimes {
    uint64_t fillNs = 0, processNs = 0, waitNs = 0, sleepNs = 0, lateNs = 0;
    uint64_t runs = 0;  // runs the thread took part in
};

class Rasterizer;

// MURROX_RASTER_THREADS when it names a count from 1 (filling on the drawing thread alone) to
// 64, otherwise the processor's cores up to 8.
int DefaultThreadCount();

// Waits until every rasterizer has filled all it was given. The surfaces call it before their
// pixels are read or moved (Lock, Flip, Blt, GetDC, their pixel views and their end), so whoever
// looks at a surface sees finished pixels. Called on the thread that draws. `bits` is the memory
// about to be read (the start of a surface's pixels), or null for any: a rasterizer waits only
// when some work it holds writes that memory (a target of its queued draws and clears), and a
// whole-target depth clear that it keeps waiting (ClearDepth) is written only when its target is
// that memory.
void FinishDrawing(const void* bits = nullptr);

namespace detail {

// Starts task(1) .. task(helpers) on the pool's threads (the caller may take part as 0);
// JoinHelpers waits for those that have started it to return, and a helper that had not started
// by then skips it, so the task must not count on every helper running. One start at a time;
// task must live until the join.
void StartHelpers(int helpers, const std::function<void(int)>& task);
void JoinHelpers();

// The rasterizers that hold work not yet filled, for FinishDrawing.
void AddPending(Rasterizer* r);
void RemovePending(Rasterizer* r);

}  // namespace detail

}  // namespace host::raster
