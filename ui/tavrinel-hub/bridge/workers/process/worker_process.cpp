/*
 * Runs one job through one child process. The calling thread starts the child, then polls the
 * flags, the deadline, the reply queue and the child's end, while one thread writes the job and
 * another reads the reply, so neither full pipe can stall the other. A reply counts only once the
 * child has also exited with status 0 and the job was written whole. Every path after a successful
 * start kills and waits for the child before returning. The two small functions at the end are the
 * worker's half, over its standard streams.
 */
#include "tavrinel-hub/bridge/workers/process/worker_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <system_error>
#include <thread>

#include "tavrinel-base/bounded_queue.h"
#include "tavrinel-hub/bridge/workers/process/pipes.h"
#include "tavrinel-hub/bridge/workers/process/worker_limits.h"
#include "tavrinel-sandbox/child.h"

namespace tavrinel_hub::worker_process {

namespace {

using content_worker::Outcome;
using tavrinel_sandbox::Fd;
namespace child = tavrinel_sandbox::child;

using ReaderMessage = std::expected<std::vector<std::uint8_t>, Error>;

bool set_nonblocking(int fd) {
    // F_SETFL replaces the whole flag set, so the current flags are read first and kept.
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A descriptor that becomes readable when the child ends; -1 where the
// system has none, and the loop then naps instead.
Fd end_descriptor(pid_t pid) {
    return Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

// Returns after one interval at the latest. The poll result is ignored because the loop asks the
// process itself whether it has ended.
void wait_for_end(const Fd& pidfd) {
    if (pidfd.get() < 0) {
        std::this_thread::sleep_for(POLL_INTERVAL);
        return;
    }
    pollfd p{pidfd.get(), POLLIN, 0};
    (void)::poll(&p, 1, static_cast<int>(POLL_INTERVAL.count()));
}

// The two pipe threads of one exchange; joined whatever happens.
struct PipeThreads {
    std::thread writer;
    std::thread reader;
    // Destroying a std::thread that is still joinable terminates the program. On the normal path
    // exchange has already joined both, and this finds nothing to do.
    ~PipeThreads() {
        if (writer.joinable()) writer.join();
        if (reader.joinable()) reader.join();
    }
};

}  // namespace

Reply exchange(const content_worker::WorkerCommand& command, std::vector<std::uint8_t> job, std::uint32_t reply_limit,
               const tavrinel_base::CancelToken& cancel, const tavrinel_base::CancelToken& stop) {
    // A job cancelled while it waited costs no process start.
    if (stop.cancelled() || cancel.cancelled()) return std::unexpected(Outcome::Cancelled);
    child::Command confined = worker_limits::native::confined(command);
    // The deadline counts the process start too.
    auto started_at = std::chrono::steady_clock::now();
    auto started = child::start(confined);
    if (!started) return std::unexpected(Outcome::Unavailable);
    // No CPU limit: the deadline below is the worker's only time limit.
    child::Process process(started->pid, 0);
    Fd pidfd = end_descriptor(started->pid);
    auto end = pipes::EndSignal::make();
    if (!end || !set_nonblocking(started->stdin_write.get()) || !set_nonblocking(started->stdout_read.get())) {
        // The child is already running here and no pipe thread exists yet, so it is ended and
        // waited for directly.
        process.kill();
        process.wait();
        return std::unexpected(Outcome::Unavailable);
    }

    std::atomic<bool> writer_failed{false};
    // The reader sends a single message, so one slot is enough and try_send finds it free.
    auto [to_poller, from_reader] = tavrinel_base::bounded_queue<ReaderMessage>(1);
    std::optional<Outcome> chosen;
    {
        PipeThreads threads;
        try {
            threads.writer = std::thread([pipe = std::move(started->stdin_write), job = std::move(job),
                                          end_fd = end->fd(), &writer_failed]() mutable {
                // Writing to a pipe whose reader has gone raises SIGPIPE, which by default ends
                // the whole program. It is blocked for this thread, and one left pending is taken
                // before the thread finishes.
                child::block_sigpipe();
                auto written = pipes::write_frame(pipe.get(), job, end_fd);
                // Closing the write end lets the worker see the end of its input; the swap then
                // frees the job's memory while the worker is still busy.
                pipe.reset();
                std::vector<std::uint8_t>().swap(job);
                child::take_pending_sigpipe();
                if (!written) writer_failed.store(true, std::memory_order_relaxed);
            });
            threads.reader = std::thread([pipe = std::move(started->stdout_read), sender = std::move(to_poller),
                                          end_fd = end->fd(), reply_limit]() mutable {
                auto message = pipes::read_frame(pipe.get(), reply_limit, end_fd);
                pipe.reset();
                sender.try_send(std::move(message));
            });
        } catch (const std::system_error&) {
            // Without both threads the worker cannot be served; it ends below.
            chosen = Outcome::Incomplete;
        }

        std::optional<ReaderMessage> message;
        bool child_ended = false;
        while (!chosen) {
            if (stop.cancelled() || cancel.cancelled()) {
                chosen = Outcome::Cancelled;
                break;
            }
            // With a deadline of 3 seconds, a start that took 200 ms leaves 2.8 seconds for the
            // job, the reply and the exit together.
            if (std::chrono::steady_clock::now() - started_at >= command.deadline) {
                chosen = Outcome::TimedOut;
                break;
            }
            if (!message) {
                auto got = from_reader.try_receive();
                if (got.value) {
                    message = std::move(got.value);
                } else if (got.status == tavrinel_base::ReceiveStatus::Closed) {
                    chosen = Outcome::Incomplete;
                    break;
                }
            }
            if (!child_ended) {
                if (auto ended = process.ended()) {
                    child_ended = true;
                    // A non-zero or missing exit status discards the exchange even when a complete
                    // reply has already arrived.
                    if (!ended->has_status || ended->status != 0) {
                        chosen = Outcome::Incomplete;
                        break;
                    }
                }
            }
            // Either may come first: a child can exit while its reply is still being read, or send
            // the reply and take a while to exit. The message may also hold a read error, which is
            // sorted out after the joins.
            if (child_ended && message) break;
            // Waits for the next thing to come rather than a fixed nap: the
            // reply wakes the loop as it arrives, the child's end through
            // its descriptor; either way the flags are seen every interval.
            if (!message) {
                auto got = from_reader.receive_for(POLL_INTERVAL);
                if (got.value)
                    message = std::move(got.value);
                else if (got.status == tavrinel_base::ReceiveStatus::Closed) {
                    chosen = Outcome::Incomplete;
                    break;
                }
            } else {
                wait_for_end(pidfd);
            }
        }

        // The whole group goes, so nothing the worker started outlives the
        // exchange, and both pipes break for the threads.
        end->raise();
        process.kill();
        process.wait();
        // The joins come before the flag is read, which is why relaxed ordering is enough for it.
        // They also end the writer's use of that local variable.
        if (threads.writer.joinable()) threads.writer.join();
        if (threads.reader.joinable()) threads.reader.join();
        if (chosen) return std::unexpected(*chosen);
        // A worker that replied and exited with 0 without taking the whole job still gives
        // Incomplete.
        if (writer_failed.load(std::memory_order_relaxed)) return std::unexpected(Outcome::Incomplete);
        if (!*message) return std::unexpected(Outcome::Incomplete);
        return std::move(**message);
    }
}

std::expected<std::vector<std::uint8_t>, Error> read_frame(std::uint32_t job_limit) {
    // No end descriptor is passed on the worker's side; a worker stuck here is ended by the
    // window's kill.
    return pipes::read_frame(STDIN_FILENO, job_limit);
}

std::expected<void, Error> write_frame(std::span<const std::uint8_t> reply) {
    return pipes::write_frame(STDOUT_FILENO, reply);
}

}  // namespace tavrinel_hub::worker_process
