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

// Helpers wait for a new run; each run hands one task to the helpers 1 .. count, which the
// caller joins later. One run at a time: Start holds the run lock until Join. A helper that wakes
// only after the run was joined (a busy machine may keep it from running for a while) skips it,
// so the join waits for the helpers that took part and never for one that was not scheduled.
class Pool {
public:
    void Start(int helpers, const std::function<void(int)>& task) {
        run_.lock();
        {
            std::lock_guard<std::mutex> l(m_);
            while (static_cast<int>(threads_.size()) < helpers) {
                const int id = static_cast<int>(threads_.size()) + 1;
                threads_.emplace_back([this, id] { Loop(id); });
            }
            task_ = &task;
            helpers_ = helpers;
            open_ = true;
            ++generation_;
        }
        wake_.notify_all();
    }
    void Join() {
        {
            std::unique_lock<std::mutex> l(m_);
            open_ = false;
            done_.wait(l, [this] { return inside_ == 0; });
            task_ = nullptr;
        }
        run_.unlock();
    }

private:
    void Loop(int id) {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> l(m_);
        for (;;) {
            wake_.wait(l, [&] { return generation_ != seen; });
            seen = generation_;
            if (id > helpers_ || !open_) continue;
            const std::function<void(int)>* task = task_;
            ++inside_;
            l.unlock();
            (*task)(id);
            l.lock();
            if (--inside_ == 0 && !open_) done_.notify_one();
        }
    }

    std::mutex run_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    const std::function<void(int)>* task_ = nullptr;
    int helpers_ = 0;
    int inside_ = 0;  // helpers running the task
    bool open_ = false;  // the run has not been joined yet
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

void FinishDrawing(const void* bits) {
    if (pendingCount.load(std::memory_order_acquire) == 0) return;
    std::vector<Rasterizer*> list;
    {
        std::lock_guard<std::mutex> l(Pending().m);
        list = Pending().list;
    }
    for (Rasterizer* r : list)
        r->FinishFor(bits);
}

namespace detail {

void StartHelpers(int helpers, const std::function<void(int)>& task) {
    ThePool().Start(std::clamp(helpers, 0, kMaxThreads - 1), task);
}

void JoinHelpers() {
    ThePool().Join();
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
