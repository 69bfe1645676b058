#include "host/raster/workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "host/raster/rasterizer.h"

namespace host::raster {

namespace {

constexpr int kMaxThreads = 64;

// Helpers wait for a new run; each run hands one task to the helpers 1 .. count - 1 while the
// caller takes part as 0. One run at a time.
class Pool {
public:
    void Run(int count, const std::function<void(int)>& task) {
        std::lock_guard<std::mutex> one(run_);
        {
            std::lock_guard<std::mutex> l(m_);
            while (static_cast<int>(threads_.size()) < count - 1) {
                const int id = static_cast<int>(threads_.size()) + 1;
                threads_.emplace_back([this, id] { Loop(id); });
            }
            task_ = &task;
            helpers_ = count - 1;
            remaining_ = count - 1;
            ++generation_;
        }
        wake_.notify_all();
        task(0);
        std::unique_lock<std::mutex> l(m_);
        done_.wait(l, [this] { return remaining_ == 0; });
        task_ = nullptr;
    }

private:
    void Loop(int id) {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            wake_.wait(l, [&] { return generation_ != seen; });
            seen = generation_;
            if (id > helpers_) continue;
            const std::function<void(int)>* task = task_;
            l.unlock();
            (*task)(id);
            l.lock();
            if (--remaining_ == 0) done_.notify_one();
        }
    }

    std::mutex run_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* task_ = nullptr;
    int helpers_ = 0;
    int remaining_ = 0;
    uint64_t generation_ = 0;
};

Pool& ThePool() {
    // Never destroyed: its helpers wait until the process ends, and rasterizers that live as
    // long as the process may still fill during its exit.
    static Pool* pool = new Pool;
    return *pool;
}

// The rasterizers with work not yet filled; kept to the end of the process like the pool.
struct Registry {
    std::mutex m;
    std::vector<Rasterizer*> list;
};
Registry& Pending() {
    static Registry* registry = new Registry;
    return *registry;
}
std::atomic<int> pendingCount{0};

}  // namespace

int DefaultThreadCount() {
    if (const char* env = std::getenv("MURROX_RASTER_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(env, &end, 10);
        if (end != env && *end == '\0' && n >= 1 && n <= kMaxThreads) return static_cast<int>(n);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 8u));
}

void FinishDrawing() {
    if (pendingCount.load(std::memory_order_acquire) == 0) return;
    std::vector<Rasterizer*> list;
    {
        std::lock_guard<std::mutex> l(Pending().m);
        list = Pending().list;
    }
    for (Rasterizer* r : list)
        r->Finish();
}

namespace detail {

void RunOnThreads(int count, const std::function<void(int)>& task) {
    count = std::clamp(count, 1, kMaxThreads);
    if (count == 1) {
        task(0);
        return;
    }
    ThePool().Run(count, task);
}

void AddPending(Rasterizer* r) {
    Registry& p = Pending();
    std::lock_guard<std::mutex> l(p.m);
    p.list.push_back(r);
    pendingCount.store(static_cast<int>(p.list.size()), std::memory_order_release);
}

void RemovePending(Rasterizer* r) {
    Registry& p = Pending();
    std::lock_guard<std::mutex> l(p.m);
    p.list.erase(std::remove(p.list.begin(), p.list.end(), r), p.list.end());
    pendingCount.store(static_cast<int>(p.list.size()), std::memory_order_release);
}

}  // namespace detail

}  // namespace host::raster
