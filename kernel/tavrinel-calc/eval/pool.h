// Threads that evaluate the cells of one dependency level at once.
#pragma once

#include <cstddef>
#include <functional>

namespace tavrinel_calc::eval {

// Workers of the shared pool besides the calling thread. Past eight, the
// level's results are stored on the calling thread faster than more workers
// compute them, and the machine's other programs keep their cores.
inline constexpr std::size_t MAX_POOL_WORKERS = 8;

class WorkerPool {
  public:
    // The process's pool: started on first use with one thread per core
    // beyond the caller's, at most MAX_POOL_WORKERS, each with the stack a
    // recalculation thread gets, fewer where the address space holds fewer.
    static WorkerPool& shared();

    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The threads a job may use: the workers and the caller.
    std::size_t threads() const { return workers_ + 1; }

    // Calls body(thread, begin, end) over runs of indices that together
    // cover [0, n) once, on at most `max_threads` threads (the caller is
    // thread 0), and returns once all calls are done. `body` must not throw.
    // False, with nothing called, while another caller's job runs: that
    // caller's work goes on alone and this one's stays on its own thread.
    bool run(std::size_t n, std::size_t max_threads,
             const std::function<void(std::size_t, std::size_t, std::size_t)>& body);

  private:
    explicit WorkerPool(std::size_t workers);
    struct State;
    static void* worker_main(void* p);
    void work(std::size_t thread);

    std::size_t workers_ = 0;
    State* state_ = nullptr;
};

}  // namespace tavrinel_calc::eval
