// One thread that runs the jobs handed to it, in the order handed: work the
// window's thread would otherwise wait on (freeing a large value, packing
// far layouts) goes there, and the process starts one such thread, not one
// per kind of work.
#pragma once

#if defined(__linux__)
#include <pthread.h>
#endif

#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tavrinel_base {

class JobThread {
  public:
    using Job = std::move_only_function<void()>;
    // Runs `loop` on a thread of its own; throws std::system_error, as
    // std::thread does, when the system gives none.
    using Start = void (*)(std::function<void()> loop);

    explicit JobThread(Start start = detached) : start_(start) {}
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    // Whether handed jobs run on the thread, started at the first call or
    // hand; false when none could start, and then never.
    bool running() {
        std::lock_guard lock(mutex_);
        return start_once();
    }

    // Without a thread, the jobs run here and now, in order.
    void hand(std::vector<Job> jobs) {
        {
            std::lock_guard lock(mutex_);
            if (start_once()) {
                for (Job& job : jobs) queue_.push_back(std::move(job));
                wake_.notify_one();
                return;
            }
        }
        for (Job& job : jobs) run(job);
    }
    void hand(Job job) {
        std::vector<Job> one;
        one.push_back(std::move(job));
        hand(std::move(one));
    }

  private:
    static void detached(std::function<void()> loop) { std::thread(std::move(loop)).detach(); }

    // Each job goes as soon as it ran, with whatever it held.
    static void run(Job& job) {
        job();
        job = nullptr;
    }

    bool start_once() {
        if (!started_) {
            started_ = true;
            try {
                start_([this] { loop(); });
                running_ = true;
            } catch (const std::system_error&) {}
        }
        return running_;
    }

    void loop() {
#if defined(__linux__)
        // Named apart from the thread that started it, whose name it would carry.
        pthread_setname_np(pthread_self(), "job-thread");
#endif
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return !queue_.empty(); });
            std::vector<Job> batch;
            batch.swap(queue_);
            lock.unlock();
            for (Job& job : batch) run(job);
            batch.clear();
            lock.lock();
        }
    }

    Start start_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Job> queue_;
    bool started_ = false;
    bool running_ = false;
};

// The process's one: never destroyed, since its thread waits on it through
// the process's exit.
inline JobThread& job_thread() {
    static JobThread* one = new JobThread;
    return *one;
}

}  // namespace tavrinel_base
