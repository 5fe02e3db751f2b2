#include "tavrinel-calc/eval/pool.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::eval {

namespace {

// Indices a thread takes at once: enough to keep the shared counter cold,
// few enough that the threads end a level together.
constexpr std::size_t CHUNK_DIVISOR = 8;

// Takes runs of indices off the shared counter until none is left.
void drain(std::atomic<std::size_t>& next, std::size_t n, std::size_t chunk, std::size_t thread,
           const std::function<void(std::size_t, std::size_t, std::size_t)>& body) {
    for (;;) {
        std::size_t begin = next.fetch_add(chunk, std::memory_order_relaxed);
        if (begin >= n) return;
        body(thread, begin, std::min(n, begin + chunk));
    }
}

struct WorkerArg {
    WorkerPool* pool;
    std::size_t thread;
};

}  // namespace

struct WorkerPool::State {
    std::mutex job_lock;  // held by the caller whose job runs
    std::mutex m;
    std::condition_variable wake;
    std::condition_variable done;
    std::uint64_t generation = 0;
    bool stopping = false;
    const std::function<void(std::size_t, std::size_t, std::size_t)>* body = nullptr;
    std::size_t n = 0;
    std::size_t chunk = 1;
    std::size_t active = 0;   // threads the job may use
    std::size_t running = 0;  // workers still inside the job
    std::atomic<std::size_t> next{0};
    std::vector<pthread_t> threads;
    std::vector<WorkerArg> args;
};

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool([] {
        std::size_t cores = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
        return std::min(cores - 1, MAX_POOL_WORKERS);
    }());
    return pool;
}

WorkerPool::WorkerPool(std::size_t workers) : state_(new State) {
    // Under an address-space limit each worker's stack keeps to its share
    // of the room, as the recalculation thread's does.
    const std::size_t stack = recalc_stack_size();
    workers = threads_within(workers, stack);
    state_->args.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) state_->args.push_back({this, i + 1});
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, stack);
    for (std::size_t i = 0; i < workers; ++i) {
        pthread_t t;
        // A pool short of threads still runs its jobs, on fewer of them.
        if (pthread_create(&t, &attr, worker_main, &state_->args[i]) != 0) break;
        state_->threads.push_back(t);
    }
    pthread_attr_destroy(&attr);
    workers_ = state_->threads.size();
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(state_->m);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    for (pthread_t t : state_->threads) pthread_join(t, nullptr);
    delete state_;
}

void* WorkerPool::worker_main(void* p) {
    auto* arg = static_cast<WorkerArg*>(p);
    arg->pool->work(arg->thread);
    return nullptr;
}

void WorkerPool::work(std::size_t thread) {
    State& s = *state_;
    std::uint64_t seen = 0;
    for (;;) {
        const std::function<void(std::size_t, std::size_t, std::size_t)>* body;
        std::size_t n, chunk;
        {
            std::unique_lock lock(s.m);
            s.wake.wait(lock, [&] { return s.stopping || (s.generation != seen && thread < s.active); });
            if (s.stopping) return;
            seen = s.generation;
            body = s.body;
            n = s.n;
            chunk = s.chunk;
        }
        drain(s.next, n, chunk, thread, *body);
        std::lock_guard lock(s.m);
        if (--s.running == 0) s.done.notify_one();
    }
}

bool WorkerPool::run(std::size_t n, std::size_t max_threads,
                     const std::function<void(std::size_t, std::size_t, std::size_t)>& body) {
    State& s = *state_;
    std::unique_lock job(s.job_lock, std::try_to_lock);
    if (!job.owns_lock()) return false;
    std::size_t active = std::clamp<std::size_t>(max_threads, 1, threads());
    std::size_t chunk = std::max<std::size_t>(1, n / (active * CHUNK_DIVISOR));
    {
        std::lock_guard lock(s.m);
        s.body = &body;
        s.n = n;
        s.chunk = chunk;
        s.active = active;
        s.running = active - 1;
        s.next.store(0, std::memory_order_relaxed);
        ++s.generation;
    }
    if (active > 1) s.wake.notify_all();
    drain(s.next, n, chunk, 0, body);
    std::unique_lock lock(s.m);
    s.done.wait(lock, [&] { return s.running == 0; });
    s.body = nullptr;
    return true;
}

}  // namespace tavrinel_calc::eval
