// The threads the rasterizer fills with: one pool for the process, started when a rasterizer
// first fills on more than one thread, and the count a rasterizer uses unless told otherwise.
#pragma once

#include <functional>

namespace host::raster {

class Rasterizer;

// MURROX_RASTER_THREADS when it names a count from 1 (filling on the drawing thread alone) to
// 64, otherwise the processor's cores up to 8.
int DefaultThreadCount();

// Waits until every rasterizer has filled all it was given. The surfaces call it before their
// pixels are read or moved (Lock, Flip, Blt, GetDC, their pixel views and their end), so whoever
// looks at a surface sees finished pixels. Called on the thread that draws.
void FinishDrawing();

namespace detail {

// Runs task(i) for i = 0 .. count - 1 on count threads (i = 0 on the caller's) and returns when
// every one has returned.
void RunOnThreads(int count, const std::function<void(int)>& task);

// The rasterizers that hold work not yet filled, for FinishDrawing.
void AddPending(Rasterizer* r);
void RemovePending(Rasterizer* r);

}  // namespace detail

}  // namespace host::raster
