#include "tavrinel-sandbox/sandbox.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <system_error>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-sandbox/serve.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_sandbox {

namespace {

// What one read of a long frame asks for: a full pipe's worth.
constexpr std::size_t READ_STEP = 1 << 20;
// A long frame's buffer grows fourfold: fewer copies and fresh pages than
// doubling. Once the whole frame is at most LAST_STEP times what has
// arrived, it grows to the whole frame at once: the steps between would be
// copied and their fresh pages zeroed only to be dropped, a third of the
// frame again for a fourfold chain.
constexpr std::size_t GROWTH = 4;
constexpr std::size_t LAST_STEP = 16;
// Frames up to this size are copied behind their length and written at once.
constexpr std::size_t JOINED_FRAME = 16 * 1024;
// How long a caller looks for the reply before it sleeps.
constexpr auto REPLY_SPIN = std::chrono::microseconds(100);

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

std::string trim(std::string_view s) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return std::string(s);
}

// A final newline ends the last line rather than starting an empty one.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.ends_with('\n')) text.remove_suffix(1);
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return lines;
}

// The lines of a crash worth showing: the panic line and the reason after it,
// else the last line with something on it.
std::string crash_lines(std::string_view stderr_text) {
    auto lines = lines_of(stderr_text);
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i].find("panicked at") == std::string_view::npos) continue;
        std::string shown = ": " + trim(lines[i]);
        std::string reason = i + 1 < lines.size() ? trim(lines[i + 1]) : std::string();
        if (!reason.empty()) shown += " " + reason;
        return shown;
    }
    for (std::size_t i = lines.size(); i-- > 0;) {
        std::string line = trim(lines[i]);
        if (!line.empty()) return ": " + line;
    }
    return {};
}

std::string lossy_text(const Bytes& bytes) {
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (tavrinel_unicode::utf::valid_utf8(raw)) return std::string(raw);
    std::string text;
    text.reserve(raw.size());
    for (std::size_t pos = 0; pos < raw.size();)
        tavrinel_unicode::utf::append_utf8(text, tavrinel_unicode::utf::next_utf8(raw, pos));
    return text;
}

Failure failure(FailureKind kind, std::string_view detail = {}) {
    return Failure{kind, std::string(detail)};
}

void read_stderr(Fd pipe, std::shared_ptr<Tail> tail) {
    child::name_thread("sandbox-stderr");
    std::uint8_t chunk[STDERR_CHUNK];
    for (;;) {
        ssize_t n = ::read(pipe.get(), chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::lock_guard lock(tail->mutex);
        tail->bytes.insert(tail->bytes.end(), chunk, chunk + n);
        if (tail->bytes.size() > TAIL_MAX) tail->bytes.erase(tail->bytes.begin(), tail->bytes.end() - TAIL_KEPT);
    }
}

}  // namespace

std::string Failure::display() const {
    switch (kind) {
        case FailureKind::Spawn:
            return "разборщик не запустился: " + detail + " / the parser did not start";
        case FailureKind::TimeLimit:
            return "разбор превысил предел времени / parsing exceeded the time limit";
        case FailureKind::CpuLimit:
            return "разбор превысил предел процессорного времени / parsing exceeded the CPU limit";
        case FailureKind::MemoryLimit:
            return "разбор превысил предел памяти / parsing exceeded the memory limit";
        case FailureKind::Crashed:
            return "разборщик аварийно завершился / the parser crashed" + crash_lines(detail);
        case FailureKind::Rejected:
            return "ответ разборщика не принят: " + detail + " / reply rejected";
        case FailureKind::Cancelled:
            return "разбор отменён / parsing cancelled";
    }
    return {};
}

std::expected<std::size_t, SysError> FdSource::read(std::span<std::uint8_t> buffer) {
    for (;;) {
        ssize_t n = ::read(fd_, buffer.data(), buffer.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(os_error(errno));
    }
}

std::expected<std::size_t, SysError> FdSink::write(std::span<const std::uint8_t> bytes) {
    for (;;) {
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return std::unexpected(os_error(errno));
    }
}

std::expected<std::size_t, SysError> LendingPipeSink::write(std::span<const std::uint8_t> bytes) {
    while (lends_ && bytes.size() >= LENT_RUN) {
        iovec run{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
        ssize_t n = ::vmsplice(fd_, &run, 1, 0);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno == EINTR) continue;
        // Not a pipe, or a system without it: plain writes from here on.
        if (errno != EINVAL && errno != ENOSYS && errno != EBADF) return std::unexpected(os_error(errno));
        lends_ = false;
    }
    return FdSink(fd_).write(bytes);
}

std::expected<bool, SysError> read_exact(Source& source, std::span<std::uint8_t> buffer) {
    while (!buffer.empty()) {
        TAVRINEL_LET(n, source.read(buffer));
        if (n == 0) return false;
        buffer = buffer.subspan(n);
    }
    return true;
}

std::expected<void, SysError> write_all(Sink& sink, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        TAVRINEL_LET(n, sink.write(bytes));
        if (n == 0) return std::unexpected(other_error("write zero"));
        bytes = bytes.subspan(n);
    }
    return {};
}

std::expected<FrameBytes, SysError> read_frame(Source& source, std::uint64_t limit) {
    std::uint8_t prefix[4];
    TAVRINEL_LET(whole, read_exact(source, prefix));
    if (!whole) return std::unexpected(SysError{SysErrorKind::UnexpectedEnd, "end of stream", 0});
    std::uint32_t length = tavrinel_base::load_le32(prefix);
    if (length > limit) return std::unexpected(other_error(std::string(FRAME_LIMIT)));
    FrameBytes payload;
    if (length <= FIRST_FRAME_CAPACITY) {
        payload.resize(length);
        TAVRINEL_LET(complete, read_exact(source, payload));
        if (!complete) return std::unexpected(SysError{SysErrorKind::UnexpectedEnd, std::string(SHORT_FRAME), 0});
        return payload;
    }
    // A long frame is read straight into its buffer, a step at a time, so
    // the buffer is never larger than a few times what has come.
    payload.reserve(FIRST_FRAME_CAPACITY);
    // Declared after `payload`, so it stops before the buffer goes.
    child::PageAhead page_ahead;
    while (payload.size() < length) {
        if (payload.size() == payload.capacity()) {
            FrameBytes larger;
            std::size_t grown = length <= LAST_STEP * payload.capacity() ? length : GROWTH * payload.capacity();
            larger.reserve(std::min<std::size_t>(length, grown));
            child::prefer_large_pages(larger.data(), larger.capacity());
            page_ahead.stop();
            page_ahead.start(larger.data() + payload.size(), larger.capacity() - payload.size());
            larger.insert(larger.end(), payload.begin(), payload.end());
            payload = std::move(larger);
        }
        std::size_t filled = payload.size();
        std::size_t step = std::min({READ_STEP, length - filled, payload.capacity() - filled});
        payload.resize(filled + step);
        auto got = read_exact(source, std::span(payload.data() + filled, step));
        if (!got) return std::unexpected(got.error());
        if (!*got) return std::unexpected(SysError{SysErrorKind::UnexpectedEnd, std::string(SHORT_FRAME), 0});
    }
    page_ahead.stop();
    return payload;
}

std::expected<void, SysError> write_frame(Sink& sink, std::span<const std::uint8_t> payload) {
    const std::span<const std::uint8_t> one[] = {payload};
    return write_frame(sink, Pieces(one));
}

std::expected<void, SysError> write_frame(Sink& sink, Pieces payload) {
    const std::uint64_t size = total_size(payload);
    if (size > 0xFFFFFFFFu) return std::unexpected(other_error(std::string(FRAME_TOO_LARGE)));
    if (size <= JOINED_FRAME) {
        // One write, so the reader wakes once for the whole frame.
        std::uint8_t frame[4 + JOINED_FRAME];
        tavrinel_base::store_le32(frame, static_cast<std::uint32_t>(size));
        std::size_t at = 4;
        for (const auto& piece : payload) {
            if (piece.empty()) continue;
            std::memcpy(frame + at, piece.data(), piece.size());
            at += piece.size();
        }
        return write_all(sink, std::span(frame, at));
    }
    std::uint8_t prefix[4];
    tavrinel_base::store_le32(prefix, static_cast<std::uint32_t>(size));
    TAVRINEL_TRY(write_all(sink, prefix));
    for (const auto& piece : payload) TAVRINEL_TRY(write_all(sink, piece));
    return {};
}

WorkerEnd Finisher::finish(Partial worker, bool kill) {
    if (!kill) {
        auto until = std::chrono::steady_clock::now() + GRACE;
        while (worker.process.running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(GRACE_STEP);
    }
    worker.process.kill();
    child::End end = worker.process.wait();
    if (worker.stderr_thread.joinable()) worker.stderr_thread.join();
    WorkerEnd result{end.has_status, end.status, {}};
    if (worker.tail) {
        std::lock_guard lock(worker.tail->mutex);
        result.stderr_text = lossy_text(worker.tail->bytes);
    }
    return result;
}

// What the writer and reader of a request share with the waiting caller.
// The two threads are kept by the sandbox and lent to one request at a time:
// on a busy machine a new thread may wait milliseconds for its first turn.
struct Exchange {
    std::mutex mutex;
    std::condition_variable to_writer;
    std::condition_variable to_reader;
    std::condition_variable to_caller;
    int stdin_fd = -1;
    int stdout_fd = -1;
    std::uint64_t max_reply = 0;
    Pieces request;
    bool write_asked = false;
    bool read_asked = false;
    // Set while the caller waits for the writer; otherwise the writer's
    // finish would wake a caller that waits for the reply.
    bool caller_awaits_write = false;
    bool writing = false;
    bool reading = false;
    bool quit = false;
    std::optional<std::expected<void, SysError>> written;
    std::optional<std::expected<FrameBytes, SysError>> reply;
    // Set with `reply`, for a caller that looks without the lock.
    std::atomic<bool> replied{false};
};

namespace {

void writer_loop(std::shared_ptr<Exchange> x) {
    // A worker gone mid-request must not take the program with it.
    child::block_sigpipe();
    std::unique_lock lock(x->mutex);
    for (;;) {
        x->to_writer.wait(lock, [&] { return x->quit || x->write_asked; });
        if (x->quit) return;
        x->write_asked = false;
        Pieces request = x->request;
        int fd = x->stdin_fd;
        lock.unlock();
        // The request's bytes stay as they are until the worker has answered,
        // and it answers only after reading all of them.
        LendingPipeSink sink(fd);
        auto result = write_frame(sink, request);
        if (!result && result.error().code == EPIPE) child::take_pending_sigpipe();
        lock.lock();
        x->written = std::move(result);
        x->writing = false;
        if (x->caller_awaits_write) x->to_caller.notify_all();
    }
}

void reader_loop(std::shared_ptr<Exchange> x) {
    std::unique_lock lock(x->mutex);
    for (;;) {
        x->to_reader.wait(lock, [&] { return x->quit || x->read_asked; });
        if (x->quit) return;
        x->read_asked = false;
        int fd = x->stdout_fd;
        std::uint64_t limit = x->max_reply;
        lock.unlock();
        FdSource source(fd);
        auto result = read_frame(source, limit);
        lock.lock();
        x->reply = std::move(result);
        x->replied.store(true, std::memory_order_release);
        x->reading = false;
        x->to_caller.notify_all();
    }
}

// A small frame is written by the caller itself when the worker has taken
// every byte sent before and the pipe holds the whole frame, so the write
// cannot block: handing it to the writer thread would add that thread's
// wake-up to every request. Nothing when the frame is large or the pipe
// not empty; the writer thread then writes it. The pipe's size is asked
// each time: the enlargement may have been refused, and a user past the
// system's pipe allowance gets pipes of a page or two.
std::optional<std::expected<void, SysError>> write_small_frame(int fd, Pieces payload) {
    const std::uint64_t size = total_size(payload);
    if (size > JOINED_FRAME) return std::nullopt;
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    if (capacity < 0 || 4 + size > static_cast<std::size_t>(capacity)) return std::nullopt;
    int queued = 0;
    if (::ioctl(fd, FIONREAD, &queued) != 0 || queued != 0) return std::nullopt;
    // A worker gone since it was taken must not take the program with it.
    sigset_t pipe_signal, before;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    if (pthread_sigmask(SIG_BLOCK, &pipe_signal, &before) != 0) return std::nullopt;
    FdSink sink(fd);
    auto result = write_frame(sink, payload);
    if (!result && result.error().code == EPIPE && !sigismember(&before, SIGPIPE)) child::take_pending_sigpipe();
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return result;
}

}  // namespace

class Exchanger {
  public:
    explicit Exchanger(std::shared_ptr<Exchange> x) : x_(std::move(x)) {}
    Exchanger(const Exchanger&) = delete;
    Exchanger& operator=(const Exchanger&) = delete;
    // The threads hold the shared state and end at their next look at it.
    ~Exchanger() {
        std::lock_guard lock(x_->mutex);
        x_->quit = true;
        x_->to_writer.notify_all();
        x_->to_reader.notify_all();
    }

    static std::expected<std::unique_ptr<Exchanger>, SysError> start() {
        auto x = std::make_shared<Exchange>();
        auto exchanger = std::make_unique<Exchanger>(x);
        try {
            std::thread(writer_loop, x).detach();
            std::thread(reader_loop, x).detach();
        } catch (const std::system_error& e) {
            // A writer already started ends as `exchanger` goes.
            return std::unexpected(os_error(e.code().value()));
        }
        return exchanger;
    }

    // Hands the request to both threads, or only to the reader when the
    // caller has written it already; its bytes and the worker's pipes must
    // stay until `settle`.
    void begin(const Ready& worker, std::uint64_t max_reply, Pieces request,
               std::optional<std::expected<void, SysError>> written) {
        std::lock_guard lock(x_->mutex);
        x_->stdin_fd = worker.stdin_pipe.get();
        x_->stdout_fd = worker.stdout_pipe.get();
        x_->max_reply = max_reply;
        x_->request = request;
        x_->reply.reset();
        x_->replied.store(false, std::memory_order_relaxed);
        x_->caller_awaits_write = false;
        x_->read_asked = x_->reading = true;
        x_->to_reader.notify_one();
        x_->written = std::move(written);
        if (x_->written) return;
        x_->write_asked = x_->writing = true;
        x_->to_writer.notify_one();
    }

    // A short reply comes back within tens of microseconds; looking for it a
    // little while before sleeping saves the caller's wake-up, which on an
    // idle machine costs about as much again.
    void spin_for_reply() {
        auto until = std::chrono::steady_clock::now() + REPLY_SPIN;
        while (!x_->replied.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() >= until) return;
            for (int i = 0; i < 16; ++i) pause();
        }
    }

    // The caller is about to wait for the writer.
    void await_write() {
        std::lock_guard lock(x_->mutex);
        x_->caller_awaits_write = true;
    }

    // Waits until `done` holds or the deadline passes or the token is set;
    // false on the deadline and on the token.
    template <typename Done>
    bool wait_until(std::chrono::steady_clock::time_point deadline, Done done,
                    const tavrinel_base::CancelToken& cancel = {}) {
        std::unique_lock lock(x_->mutex);
        while (!done(*x_)) {
            auto left = deadline - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero() || cancel.cancelled()) return false;
            x_->to_caller.wait_for(lock, std::min<std::chrono::steady_clock::duration>(left, WAIT_SLICE));
        }
        return true;
    }

    // Waits for both threads to finish their jobs, as joining them would: the
    // worker has answered or been ended, so neither blocks for long.
    void settle() {
        std::unique_lock lock(x_->mutex);
        x_->caller_awaits_write = true;
        x_->to_caller.wait(lock, [&] { return !x_->writing && !x_->reading; });
    }

    // Read only after `settle` or while the answer is awaited under the lock.
    Exchange& state() { return *x_; }

  private:
    std::shared_ptr<Exchange> x_;
};

Partial::~Partial() {
    if (!stderr_thread.joinable()) return;
    process.kill();
    process.wait();
    stderr_thread.join();
}

std::expected<Ready, SysError> Ready::spawn(const WorkerSpec& spec) {
    child::Command command;
    command.program = spec.program;
    command.args = spec.args;
    command.memory_limit = spec.memory_limit;
    command.cpu_seconds = spec.cpu_seconds;
    TAVRINEL_LET(started, child::start(command));
    Ready ready;
    ready.partial.process = child::Process(started.pid, spec.cpu_seconds);
    ready.partial.tail = std::make_shared<Tail>();
    ready.stdin_pipe = std::move(started.stdin_write);
    ready.stdout_pipe = std::move(started.stdout_read);
    try {
        ready.partial.stderr_thread = std::thread(read_stderr, std::move(started.stderr_read), ready.partial.tail);
    } catch (const std::system_error& e) {
        // The process is killed and reaped as `ready` goes.
        return std::unexpected(os_error(e.code().value()));
    }
    return ready;
}

WorkerEnd Ready::finish(Ready worker) {
    worker.stdin_pipe.reset();
    worker.stdout_pipe.reset();
    return Finisher::finish(std::move(worker.partial), true);
}

struct Sandbox::Shared {
    explicit Shared(WorkerSpec s) : spec(std::move(s)) {}
    const WorkerSpec spec;
    std::mutex slot_mutex;
    std::optional<Ready> idle;
    // Idle writer and reader pairs; one more is started when every pair is lent.
    std::mutex pool_mutex;
    std::vector<std::unique_ptr<Exchanger>> pool;
};

namespace {

// Fills the idle slot on a thread of its own; a retired worker handed along
// is given its grace period there, after its successor has started, so no
// caller waits for it to end.
void warm_up(std::shared_ptr<Sandbox::Shared> shared, std::optional<Partial> retired = std::nullopt) {
    try {
        std::thread([shared, retired = std::move(retired)]() mutable {
            child::name_thread("sandbox-warm");
            {
                std::lock_guard lock(shared->slot_mutex);
                if (!shared->idle) {
                    if (auto ready = Ready::spawn(shared->spec)) shared->idle = std::move(*ready);
                }
            }
            if (retired) Finisher::finish(std::move(*retired), false);
        }).detach();
    } catch (const std::system_error&) {
        // No warm-up: the next request starts its own worker.
    }
}

}  // namespace

Sandbox::Sandbox(WorkerSpec spec) : shared_(std::make_shared<Shared>(std::move(spec))) {}

void Sandbox::warm() const {
    warm_up(shared_);
}

std::expected<void, Failure> Sandbox::ready() const {
    std::lock_guard lock(shared_->slot_mutex);
    if (shared_->idle && shared_->idle->partial.process.running()) return {};
    if (shared_->idle) {
        Ready::finish(std::move(*shared_->idle));
        shared_->idle.reset();
    }
    auto started = Ready::spawn(shared_->spec);
    if (!started) return std::unexpected(failure(FailureKind::Spawn, started.error().text));
    shared_->idle = std::move(*started);
    return {};
}

namespace {

Failure classify(const WorkerEnd& end) {
    if (end.stderr_text.find("memory allocation of") != std::string::npos ||
        end.stderr_text.find("capacity overflow") != std::string::npos) {
        return failure(FailureKind::MemoryLimit);
    }
    if (end.has_status && end.status == child::STATUS_CPU_QUOTA) return failure(FailureKind::CpuLimit);
    // A worker that could not confine itself never started serving.
    if (end.has_status && end.status == STATUS_UNCONFINED) {
        std::string shown = crash_lines(end.stderr_text);
        return failure(FailureKind::Spawn, shown.starts_with(": ") ? shown.substr(2) : shown);
    }
    return failure(FailureKind::Crashed, end.stderr_text);
}

}  // namespace

std::expected<FrameBytes, Failure> Sandbox::run(std::span<const std::uint8_t> request) const {
    const std::span<const std::uint8_t> one[] = {request};
    return run_pieces(one);
}

std::expected<FrameBytes, Failure> Sandbox::run_pieces(Pieces request, const tavrinel_base::CancelToken& cancel) const {
    const WorkerSpec& spec = shared_->spec;
    if (total_size(request) > spec.max_request)
        return std::unexpected(failure(FailureKind::Rejected, REQUEST_TOO_LARGE));
    if (cancel.cancelled()) return std::unexpected(failure(FailureKind::Cancelled));

    std::optional<Ready> worker;
    {
        std::lock_guard lock(shared_->slot_mutex);
        worker.swap(shared_->idle);
    }
    if (worker && !worker->partial.process.running()) {
        Ready::finish(std::move(*worker));
        worker.reset();
    }
    if (!worker) {
        auto started = Ready::spawn(spec);
        if (!started) return std::unexpected(failure(FailureKind::Spawn, started.error().text));
        worker = std::move(*started);
    }
    auto deadline = std::chrono::steady_clock::now() + spec.timeout;

    std::unique_ptr<Exchanger> lent;
    {
        std::lock_guard lock(shared_->pool_mutex);
        if (!shared_->pool.empty()) {
            lent = std::move(shared_->pool.back());
            shared_->pool.pop_back();
        }
    }
    if (!lent) {
        auto started = Exchanger::start();
        if (!started) {
            Ready::finish(std::move(*worker));
            return std::unexpected(failure(FailureKind::Spawn, started.error().text));
        }
        lent = std::move(*started);
    }
    // Every way out below settles the pair first, so it goes back idle.
    struct GiveBack {
        Sandbox::Shared& shared;
        std::unique_ptr<Exchanger>& lent;
        ~GiveBack() {
            std::lock_guard lock(shared.pool_mutex);
            shared.pool.push_back(std::move(lent));
        }
    } give_back{*shared_, lent};

    // Both threads have finished with the request before this returns, so the
    // writer can take the caller's bytes as they are.
    Exchanger& exchanger = *lent;
    Exchange& x = exchanger.state();
    exchanger.begin(*worker, spec.max_reply, request, write_small_frame(worker->stdin_pipe.get(), request));

    exchanger.spin_for_reply();
    bool answered = exchanger.wait_until(
        deadline, [](Exchange& s) { return s.reply.has_value(); }, cancel);
    std::optional<Failure> known;
    if (!answered) {
        known = failure(cancel.cancelled() ? FailureKind::Cancelled : FailureKind::TimeLimit);
    } else if (!*x.reply) {
        const SysError& error = x.reply->error();
        if (error.kind == SysErrorKind::Other && error.text == FRAME_LIMIT)
            known = failure(FailureKind::Rejected, REPLY_TOO_LARGE);
    }
    if (!answered || !*x.reply) {
        WorkerEnd end = Finisher::finish(std::move(worker->partial), known.has_value());
        exchanger.settle();
        warm();
        return std::unexpected(known ? *known : classify(end));
    }

    // A worker that answered but never takes the rest of its request must not
    // hold the caller past the deadline.
    exchanger.await_write();
    bool written = exchanger.wait_until(deadline, [](Exchange& s) { return s.written.has_value(); }) && *x.written;
    if (!written) {
        Finisher::finish(std::move(worker->partial), true);
        exchanger.settle();
        warm();
        return std::unexpected(failure(FailureKind::Rejected, REQUEST_NOT_WRITTEN));
    }
    exchanger.settle();
    FrameBytes reply = std::move(**x.reply);
    x.reply.reset();
    worker->served += 1;

    // The request was lent to the pipe from the caller's memory, which the
    // caller may reuse once this returns: a worker that answered without
    // taking all of it is ended now, before it could read what comes there.
    int unread = 0;
    if (::ioctl(worker->stdin_pipe.get(), FIONREAD, &unread) != 0 || unread != 0) {
        Ready::finish(std::move(*worker));
        return reply;
    }

    if (worker->served < spec.max_jobs && reply.size() < RETIRING_REPLY &&
        child::resident_bytes(worker->pid()).value_or(UINT64_MAX) <= spec.kept_resident) {
        std::unique_lock lock(shared_->slot_mutex);
        if (!shared_->idle) {
            shared_->idle = std::move(worker);
            return reply;
        }
        lock.unlock();
        Ready::finish(std::move(*worker));
        return reply;
    }
    // Retired: with its input closed the worker ends by itself.
    worker->stdin_pipe.reset();
    worker->stdout_pipe.reset();
    warm_up(shared_, std::move(worker->partial));
    return reply;
}

}  // namespace tavrinel_sandbox
