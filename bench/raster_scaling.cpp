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
// "--breakdown" adds, after the timed runs, where each thread's time went in an N-thread frame
// (the mean per frame, in ms):
//   thread I: fill F, process G, wait W, asleep A, wake-up L, drawing D, runs R
// fill and process the pixels and geometry it did, wait its rounds looking for work while the
// tiles waited for another thread, asleep its naps while nothing waited, wake-up (a helper's) the
// time from a run's start to its first round, drawing (the drawing thread's) the rest of the
// frame: its own submitting and set-up; runs the queue's runs a frame. Then the machine's own
// bound on the speed-up, from a plain loop of identical arithmetic run alone and on N threads
// at once, no memory shared:
//   machine bound: N copies of one loop take T times as long as one, speed-up at most B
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
    double meanMs = 0;
    std::vector<raster::FillTimes> times;  // summed over the timed frames, one per thread
};

void AddTimes(std::vector<raster::FillTimes>& sum, const std::vector<raster::FillTimes>& add) {
    if (sum.size() < add.size()) sum.resize(add.size());
    for (size_t i = 0; i < add.size(); ++i) {
        sum[i].fillNs += add[i].fillNs, sum[i].processNs += add[i].processNs;
        sum[i].waitNs += add[i].waitNs, sum[i].sleepNs += add[i].sleepNs;
        sum[i].lateNs += add[i].lateNs, sum[i].runs += add[i].runs;
    }
}

// `frames` frames on `threads` threads after the warm-up.
RunResult TimeFrames(OurDevice& ours, int threads, int frames) {
    raster::Rasterizer& raster = ours.Device().Raster();
    raster.SetThreads(threads);
    for (int i = 0; i < kWarmUp; ++i)
        ours.Frame();
    std::vector<double> times;
    double total = 0, filling = 0;
    RunResult r;
    for (int i = 0; i < frames; ++i) {
        raster.ResetStats();
        raster.TakeThreadTimes();
        const auto t0 = std::chrono::steady_clock::now();
        ours.Frame();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        times.push_back(ms);
        total += ms;
        filling += static_cast<double>(raster.GetStats().fillingNs) * 1e-6;
        AddTimes(r.times, raster.TakeThreadTimes());
    }
    r.medianMs = Median(times);
    r.meanMs = total / frames;
    // One thread fills on the drawing thread itself, between its set-ups: nothing to share.
    if (threads > 1 && total > 0) r.serialShare = std::clamp(1.0 - filling / total, 0.0, 1.0);
    return r;
}

void PrintBreakdown(const RunResult& r, int frames) {
    const double f = 1e-6 / frames;
    for (size_t i = 0; i < r.times.size(); ++i) {
        const raster::FillTimes& t = r.times[i];
        const double accounted = static_cast<double>(t.fillNs + t.processNs + t.waitNs + t.sleepNs) * f;
        std::printf("thread %zu: fill %.3f, process %.3f, wait %.3f, asleep %.3f, wake-up %.3f, drawing %.3f, runs %.2f\n",
                    i, static_cast<double>(t.fillNs) * f, static_cast<double>(t.processNs) * f,
                    static_cast<double>(t.waitNs) * f, static_cast<double>(t.sleepNs) * f,
                    static_cast<double>(t.lateNs) * f, i == 0 ? std::max(0.0, r.meanMs - accounted) : 0.0,
                    static_cast<double>(t.runs) / frames);
    }
}

// Milliseconds for `copies` threads to each run the same loop of arithmetic, touching no shared
// memory; the median of a few tries.
double TimeLoops(int copies) {
    std::vector<double> tries;
    for (int attempt = 0; attempt < 7; ++attempt) {
        std::vector<std::thread> threads;
        std::vector<double> sinks(static_cast<size_t>(copies) * 16);
        const auto t0 = std::chrono::steady_clock::now();
        for (int c = 0; c < copies; ++c)
            threads.emplace_back([&sinks, c] {
                // Eight independent chains keep the core's arithmetic units busy, as filling does.
                double x[8];
                for (int k = 0; k < 8; ++k)
                    x[k] = 1.0 + k * 1e-3 + c * 1e-9;
                for (int i = 0; i < 5'000'000; ++i)
                    for (double& v : x)
                        v = v * 0.9999999 + 1e-7;
                double sum = 0;
                for (double v : x)
                    sum += v;
                sinks[static_cast<size_t>(c) * 16] = sum;
            });
        for (std::thread& t : threads)
            t.join();
        tries.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return Median(tries);
}

void PrintMachineBound(int n) {
    const double one = TimeLoops(1), many = TimeLoops(n);
    std::printf("machine bound: %d copies of one loop take %.2f times as long as one, speed-up at most %.2f\n", n,
                many / one, n * one / many);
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
    bool breakdown = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--breakdown") == 0) breakdown = true;
    for (int i = 1; i + 1 < argc; ++i) {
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
        if (breakdown) PrintBreakdown(r, frames), PrintMachineBound(only);
        return 0;
    }
    const int n = ThreadCount();
    const RunResult one = TimeFrames(ours, 1, frames);
    const RunResult many = TimeFrames(ours, n, frames);
    std::printf("raster scaling: 1 thread %.3f ms, %d threads %.3f ms, speed-up %.2f, serial share %.1f%%\n",
                one.medianMs, n, many.medianMs, one.medianMs / many.medianMs, 100.0 * many.serialShare);
    if (breakdown) PrintBreakdown(many, frames), PrintMachineBound(n);
    return 0;
}
