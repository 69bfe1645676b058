// How our software device scales over threads on the benchmark scene (bench/bench_scene.h), on
// the game's path through the host's DirectDraw and Direct3D device (bench/bench_device.h), with
// no other renderer beside it:
//   raster scaling: 1 thread X ms, N threads Y ms, speed-up S, serial share P%
// X and Y are the median frames on one thread and on N (the machine's cores up to 8); S = X / Y.
// The serial share is measured on the N-thread frames: the time within a frame during which no
// thread was filling pixels (the drawing thread's vertex processing, set-up and binning while
// the workers wait, and the waits at the frame's start and end), summed over the timed frames,
// over their summed time. A frame is timed as in the comparison with llvmpipe: from the depth
// clear to finished pixels.
//
// "--threads N" times N threads alone (and prints that run's line, "raster frame: N threads ...");
// "--frames N" times N frames per run instead of 120. Both serve profiling one side at a time.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_device.h"
#include "bench/bench_process.h"
#include "bench/bench_scene.h"
#include "host/driver.h"

using namespace host;
using namespace bench;

namespace {

constexpr int kWarmUp = 20;

struct RunResult {
    double medianMs = 0;
    double serialShare = 0;  // 0..1, of the frames' summed time
};

// `frames` frames on `threads` threads after the warm-up.
RunResult TimeFrames(OurDevice& ours, int threads, int frames) {
    raster::Rasterizer& raster = ours.Device().Raster();
    raster.SetThreads(threads);
    for (int i = 0; i < kWarmUp; ++i)
        ours.Frame();
    std::vector<double> times;
    double total = 0, filling = 0;
    for (int i = 0; i < frames; ++i) {
        raster.ResetStats();
        const auto t0 = std::chrono::steady_clock::now();
        ours.Frame();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        times.push_back(ms);
        total += ms;
        filling += static_cast<double>(raster.GetStats().fillingNs) * 1e-6;
    }
    RunResult r;
    r.medianMs = Median(times);
    // One thread fills on the drawing thread itself, between its set-ups: nothing to share.
    if (threads > 1 && total > 0) r.serialShare = std::clamp(1.0 - filling / total, 0.0, 1.0);
    return r;
}

int ThreadCount() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

}  // namespace

int main(int argc, char** argv) {
    // The heap stays with the process between frames (as in the comparison with llvmpipe).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    int only = 0, frames = 120;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--threads") == 0) only = std::clamp(std::atoi(argv[i + 1]), 1, 64);
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::clamp(std::atoi(argv[i + 1]), 1, 100000);
    }
    SetDriver(null::CreateDriver());
    Scene scene = MakeScene();
    OurDevice ours(scene);
    if (!ours.Init()) return 1;
    if (only) {
        const RunResult r = TimeFrames(ours, only, frames);
        std::printf("raster frame: %d thread%s %.3f ms, serial share %.1f%%\n", only, only > 1 ? "s" : "",
                    r.medianMs, 100.0 * r.serialShare);
        return 0;
    }
    const int n = ThreadCount();
    const RunResult one = TimeFrames(ours, 1, frames);
    const RunResult many = TimeFrames(ours, n, frames);
    std::printf("raster scaling: 1 thread %.3f ms, %d threads %.3f ms, speed-up %.2f, serial share %.1f%%\n",
                one.medianMs, n, many.medianMs, one.medianMs / many.medianMs, 100.0 * many.serialShare);
    return 0;
}
