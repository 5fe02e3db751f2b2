#include "tavrinel-sandbox/sandbox.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <system_error>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-base/try.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_sandbox {

namespace {

// What one read of a long frame asks for; a pipe gives less at a time.
constexpr std::size_t READ_CHUNK = 256 * 1024;
// A long frame's buffer grows fourfold: fewer copies and fresh pages than
// doubling, and still never more than four times what has arrived.
constexpr std::size_t GROWTH = 4;
// Frames up to this size are copied behind their length and written at once.
constexpr std::size_t JOINED_FRAME = 16 * 1024;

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

std::expected<Bytes, SysError> read_frame(Source& source, std::uint64_t limit) {
    std::uint8_t prefix[4];
    TAVRINEL_LET(whole, read_exact(source, prefix));
    if (!whole) return std::unexpected(SysError{SysErrorKind::UnexpectedEnd, "end of stream", 0});
    std::uint32_t length = tavrinel_base::load_le32(prefix);
    if (length > limit) return std::unexpected(other_error(std::string(FRAME_LIMIT)));
    Bytes payload;
    if (length <= FIRST_FRAME_CAPACITY) {
        payload.resize(length);
        TAVRINEL_LET(complete, read_exact(source, payload));
        if (!complete) return std::unexpected(SysError{SysErrorKind::UnexpectedEnd, std::string(SHORT_FRAME), 0});
        return payload;
    }
    // A long frame arrives through a scratch chunk, so the buffer is neither
    // zeroed ahead of the bytes nor larger than a few times what has come.
    payload.reserve(FIRST_FRAME_CAPACITY);
    std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[READ_CHUNK]);
    while (payload.size() < length) {
        std::size_t want = std::min<std::size_t>(READ_CHUNK, length - payload.size());
        TAVRINEL_LET(n, source.read(std::span(chunk.get(), want)));
        if (n == 0) return std::unexpected(SysError{SysErrorKind::UnexpectedEnd, std::string(SHORT_FRAME), 0});
        if (payload.size() + n > payload.capacity()) {
            payload.reserve(std::min<std::size_t>(length, GROWTH * payload.capacity()));
        }
        payload.insert(payload.end(), chunk.get(), chunk.get() + n);
    }
    return payload;
}

std::expected<void, SysError> write_frame(Sink& sink, std::span<const std::uint8_t> payload) {
    if (payload.size() > 0xFFFFFFFFu) return std::unexpected(other_error(std::string(FRAME_TOO_LARGE)));
    if (payload.size() <= JOINED_FRAME) {
        // One write, so the reader wakes once for the whole frame.
        std::uint8_t frame[4 + JOINED_FRAME];
        tavrinel_base::store_le32(frame, static_cast<std::uint32_t>(payload.size()));
        if (!payload.empty()) std::memcpy(frame + 4, payload.data(), payload.size());
        return write_all(sink, std::span(frame, 4 + payload.size()));
    }
    std::uint8_t prefix[4];
    tavrinel_base::store_le32(prefix, static_cast<std::uint32_t>(payload.size()));
    TAVRINEL_TRY(write_all(sink, prefix));
    return write_all(sink, payload);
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

Partial::~Partial() {
    if (!stderr_thread.joinable()) return;
    process.kill();
    process.wait();
    stderr_thread.join();
}

std::expected<Ready, SysError> Ready::spawn(const WorkerSpec& spec) {
    child::Command command{spec.program, spec.args, spec.memory_limit, spec.cpu_seconds};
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
};

namespace {

void warm_up(std::shared_ptr<Sandbox::Shared> shared);

}  // namespace

Sandbox::Sandbox(WorkerSpec spec) : shared_(std::make_shared<Shared>(std::move(spec))) {}

void Sandbox::warm() const {
    warm_up(shared_);
}

namespace {

void warm_up(std::shared_ptr<Sandbox::Shared> shared) {
    try {
        std::thread([shared] {
            child::name_thread("sandbox-warm");
            std::lock_guard lock(shared->slot_mutex);
            if (shared->idle) return;
            if (auto ready = Ready::spawn(shared->spec)) shared->idle = std::move(*ready);
        }).detach();
    } catch (const std::system_error&) {
        // No warm-up: the next request starts its own worker.
    }
}

// What the two threads of one request hand to the waiting caller.
struct Exchange {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::expected<Bytes, SysError>> reply;
    std::optional<std::expected<void, SysError>> written;
};

void write_request(std::shared_ptr<Exchange> exchange, int pipe, std::span<const std::uint8_t> request) {
    // A worker gone mid-request must not take the program with it.
    child::block_sigpipe();
    FdSink sink(pipe);
    auto result = write_frame(sink, request);
    if (!result && result.error().code == EPIPE) child::take_pending_sigpipe();
    std::lock_guard lock(exchange->mutex);
    exchange->written = std::move(result);
    exchange->changed.notify_all();
}

void read_reply(std::shared_ptr<Exchange> exchange, int pipe, std::uint64_t max_reply) {
    FdSource source(pipe);
    auto result = read_frame(source, max_reply);
    std::lock_guard lock(exchange->mutex);
    exchange->reply = std::move(result);
    exchange->changed.notify_all();
}

// Waits until `done` holds or the deadline passes; false on the deadline.
template <typename Done>
bool wait_until(Exchange& exchange, std::chrono::steady_clock::time_point deadline, Done done) {
    std::unique_lock lock(exchange.mutex);
    while (!done()) {
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return false;
        exchange.changed.wait_for(lock, std::min<std::chrono::steady_clock::duration>(left, WAIT_SLICE));
    }
    return true;
}

Failure classify(const WorkerEnd& end) {
    if (end.stderr_text.find("memory allocation of") != std::string::npos ||
        end.stderr_text.find("capacity overflow") != std::string::npos) {
        return failure(FailureKind::MemoryLimit);
    }
    if (end.has_status && end.status == child::STATUS_CPU_QUOTA) return failure(FailureKind::CpuLimit);
    return failure(FailureKind::Crashed, end.stderr_text);
}

}  // namespace

std::expected<Bytes, Failure> Sandbox::run(std::span<const std::uint8_t> request) const {
    const WorkerSpec& spec = shared_->spec;
    if (request.size() > spec.max_request) return std::unexpected(failure(FailureKind::Rejected, REQUEST_TOO_LARGE));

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

    // Both threads are joined before this returns, so the writer can take the
    // caller's bytes as they are.
    auto exchange = std::make_shared<Exchange>();
    std::thread writer, reader;
    try {
        writer = std::thread(write_request, exchange, worker->stdin_pipe.get(), request);
        reader = std::thread(read_reply, exchange, worker->stdout_pipe.get(), spec.max_reply);
    } catch (const std::system_error& e) {
        Finisher::finish(std::move(worker->partial), true);
        if (writer.joinable()) writer.join();
        return std::unexpected(failure(FailureKind::Spawn, os_error(e.code().value()).text));
    }
    auto join_both = [&] {
        writer.join();
        reader.join();
    };

    bool answered = wait_until(*exchange, deadline, [&] { return exchange->reply.has_value(); });
    std::optional<Failure> known;
    if (!answered) {
        known = failure(FailureKind::TimeLimit);
    } else if (!*exchange->reply) {
        const SysError& error = exchange->reply->error();
        if (error.kind == SysErrorKind::Other && error.text == FRAME_LIMIT)
            known = failure(FailureKind::Rejected, REPLY_TOO_LARGE);
    }
    if (!answered || !*exchange->reply) {
        WorkerEnd end = Finisher::finish(std::move(worker->partial), known.has_value());
        join_both();
        warm();
        return std::unexpected(known ? *known : classify(end));
    }

    // A worker that answered but never takes the rest of its request must not
    // hold the caller past the deadline.
    bool written = wait_until(*exchange, deadline, [&] { return exchange->written.has_value(); }) && *exchange->written;
    if (!written) {
        Finisher::finish(std::move(worker->partial), true);
        join_both();
        warm();
        return std::unexpected(failure(FailureKind::Rejected, REQUEST_NOT_WRITTEN));
    }
    join_both();
    Bytes reply = std::move(**exchange->reply);
    worker->served += 1;

    if (worker->served < spec.max_jobs && reply.size() < RETIRING_REPLY) {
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
    Finisher::finish(std::move(worker->partial), false);
    warm();
    return reply;
}

}  // namespace tavrinel_sandbox
