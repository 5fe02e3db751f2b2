/*
 * Runs the worker as a child process and trades length-prefixed frames with it over its stdin and
 * stdout. Client::submit queues a job for the supervisor thread, which hands the frame to a
 * Session; the writer thread puts it on the pipe, the reader thread takes the reply off, and await
 * checks it against the job. The outcome goes through the completion queue to Client::poll, which
 * must collect it before the next submit is accepted. Client and supervisor share a stop flag and
 * a waker, and each job carries its own cancel flag.
 */
#include "tavrinel-vizaza/bridge/spelling_worker/process.h"

#include <errno.h>
#include <unistd.h>

#include <system_error>

#include "tavrinel-base/byte_order.h"

namespace tavrinel_vizaza::spelling_worker::process {

namespace fs = std::filesystem;
namespace child = tavrinel_sandbox::child;
using Kind = dictionary_io::ErrorKind;
using tavrinel_base::ReceiveStatus;
using tavrinel_base::SendStatus;

namespace {

Error io_error(std::string_view text) {
    return dictionary_io::make_error(Kind::Io, text);
}

Error unexpected_end() {
    return io_error("вывод процесса орфографии оборвался внутри кадра / spelling worker output ended inside a frame");
}

std::expected<void, Error> write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t r = ::write(fd, data.data(), data.size());
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // The writer thread has SIGPIPE blocked, so a write to a pipe with no reader returns
            // EPIPE and leaves the signal pending; it is dealt with here before the failure is
            // reported.
            if (r < 0 && errno == EPIPE) child::take_pending_sigpipe();
            return std::unexpected(io_error("ошибка записи в процесс орфографии / spelling worker input failed"));
        }
        // A pipe may accept only part of the data: 3 of 10 bytes written leaves 7 for the next
        // turn.
        data.remove_prefix(static_cast<std::size_t>(r));
    }
    return {};
}

// Bytes read, 0 at the end of the stream, or an error.
std::expected<std::size_t, Error> read_some(int fd, char* data, std::size_t n) {
    for (;;) {
        const ssize_t r = ::read(fd, data, n);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0)
            return std::unexpected(io_error("ошибка чтения из процесса орфографии / spelling worker output failed"));
        return static_cast<std::size_t>(r);
    }
}

// Loops over short reads until n bytes are in. An end of stream here falls inside a frame and is
// an error; n of 0 succeeds without a read, so an empty frame passes.
std::expected<void, Error> read_rest(int fd, char* data, std::size_t n) {
    std::size_t got = 0;
    while (got < n) {
        auto r = read_some(fd, data + got, n - got);
        if (!r) return std::unexpected(r.error());
        if (*r == 0) return std::unexpected(unexpected_end());
        got += *r;
    }
    return {};
}

ReplyItem read_frame(int fd) {
    char length[4];
    // The first length byte is read alone: an end of stream before it is a clean finish between
    // frames, while an end after it means a cut frame.
    auto first = read_some(fd, length, 1);
    if (!first) return {ReplyItem::Kind::Failed, {}, first.error()};
    if (*first == 0) return {ReplyItem::Kind::End, {}, {}};
    if (auto rest = read_rest(fd, length + 1, 3); !rest) return {ReplyItem::Kind::Failed, {}, rest.error()};
    const std::uint32_t n = tavrinel_base::load_le<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(length));
    // Checked before the buffer is allocated, so a wrong length cannot ask for up to 4 GiB.
    if (n > MAX_FRAME) return {ReplyItem::Kind::Failed, {}, frame_error()};
    std::string frame(n, '\0');
    if (auto body = read_rest(fd, frame.data(), n); !body) return {ReplyItem::Kind::Failed, {}, body.error()};
    return {ReplyItem::Kind::Frame, std::move(frame), {}};
}

// Answers each frame it takes with one result and stops after the first failure, because a
// half-written frame would leave the child unable to tell where the next one begins.
void writer_loop(tavrinel_sandbox::Fd in, tavrinel_base::Receiver<std::string> frames,
                 tavrinel_base::Sender<std::expected<void, Error>> results) {
    child::name_thread("spelling-stdin");
    child::block_sigpipe();
    for (;;) {
        // The hour is no deadline: a timeout just waits again, and a closed queue ends the loop.
        auto got = frames.receive_for(std::chrono::hours(1));
        if (got.status == ReceiveStatus::Closed) return;
        if (!got) continue;
        std::expected<void, Error> result;
        if (got.value->size() > MAX_FRAME) {
            result = std::unexpected(frame_error());
        } else {
            std::string framed;
            dictionary_io::journal::put_u32(framed, static_cast<std::uint32_t>(got.value->size()));
            framed.append(*got.value);
            result = write_all(in.get(), framed);
        }
        const bool ok = result.has_value();
        if (!results.send(std::move(result))) return;
        if (!ok) return;
    }
}

// The End or Failed item is passed on as well, as the last one, so await sees the stop as an item
// and not only as a closed queue.
void reader_loop(tavrinel_sandbox::Fd out, tavrinel_base::Sender<ReplyItem> replies) {
    child::name_thread("spelling-stdout");
    for (;;) {
        ReplyItem item = read_frame(out.get());
        const bool more = item.kind == ReplyItem::Kind::Frame;
        if (!replies.send(std::move(item))) return;
        if (!more) return;
    }
}

std::chrono::nanoseconds span_of(const Deadline& d) {
    return std::chrono::seconds(d.seconds) + std::chrono::nanoseconds(d.nanos);
}

}  // namespace

std::expected<CommandSpec, Error> CommandSpec::for_executable(const fs::path& exe) {
    fs::path program = exe;
    // An executable inside a "deps" folder stands for the program one level up: /x/deps/test gives
    // /x/tavrinel-vizaza. A bare "deps/test" has no level above and is refused.
    if (exe.parent_path().filename() == "deps") {
        const fs::path folder = exe.parent_path();
        if (!folder.has_parent_path() || folder.parent_path() == folder)
            return std::unexpected(dictionary_io::make_error(Kind::Other, DIRECTORY_TEXT));
        program = folder.parent_path() / PROGRAM_STEM;
    }
    // Starting some other executable with the worker switch would not give a worker, so a
    // different file name is refused.
    if (program.filename() != PROGRAM_STEM)
        return std::unexpected(dictionary_io::make_error(Kind::Other, UNAVAILABLE_TEXT));
    return CommandSpec{program, {WORKER_SWITCH}, Deadline{3, 0}};
}

std::expected<CommandSpec, Error> CommandSpec::installed() {
    std::error_code ec;
    // On Linux the link of a deleted executable reads with " (deleted)" at its end, so the name
    // check in for_executable then fails.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return std::unexpected(io_error(ec.message()));
    return for_executable(exe);
}

std::expected<std::unique_ptr<Session>, Error> Session::spawn(const CommandSpec& spec) {
    child::Command command;
    command.program = spec.program;
    command.args = spec.args;
    command.memory_limit = MEMORY_LIMIT;
    command.form = child::Form::Helper;
    command.drop_variable = LEASE_VARIABLE;
    auto started = child::start(command);
    if (!started) return std::unexpected(io_error(started.error().text));
    std::unique_ptr<Session> s(new Session);
    // The session owns the process before the queues and threads are made, so an early return
    // below still ends the child through the destructor.
    s->process_ = child::Process(started->pid, 0);
    auto [frames_tx, frames_rx] = tavrinel_base::bounded_queue<std::string>(1);
    auto [results_tx, results_rx] = tavrinel_base::bounded_queue<std::expected<void, Error>>(1);
    auto [replies_tx, replies_rx] = tavrinel_base::bounded_queue<ReplyItem>(1);
    s->frames_ = std::move(frames_tx);
    s->write_results_ = std::move(results_rx);
    s->replies_ = std::move(replies_rx);
    try {
        s->writer_ =
            std::thread(writer_loop, std::move(started->stdin_write), std::move(frames_rx), std::move(results_tx));
        s->reader_ = std::thread(reader_loop, std::move(started->stdout_read), std::move(replies_tx));
    } catch (const std::system_error& e) {
        // The destructor ends what did start.
        return std::unexpected(io_error(e.what()));
    }
    return s;
}

// Ending the child closes its pipe ends, which wakes a pipe thread blocked in read or write;
// closing the queues wakes one blocked on a queue. Joining before both could hang.
Session::~Session() {
    // The whole group at once, so nothing the worker started stays behind.
    process_.kill();
    process_.wait();
    // Every queue a pipe thread may wait on goes before the joins.
    frames_.reset();
    replies_.reset();
    write_results_.close();
    if (writer_.joinable()) writer_.join();
    if (reader_.joinable()) reader_.join();
}

bool Session::hand(std::string frame) {
    if (!frames_) return false;
    return static_cast<bool>(frames_->try_send(std::move(frame)));
}

bool Session::exited() {
    return !process_.running();
}

namespace {

// One job's outcome once its frame is with the writer.
Outcome await(Session& session, const Job& job, const Shared& shared, std::chrono::steady_clock::time_point started,
              std::chrono::nanoseconds deadline) {
    // The two answers arrive independently from the writer and reader threads, so each is polled
    // and remembered until both are in.
    bool written = false;
    std::optional<std::string> frame;
    for (;;) {
        if (job.cancel->load(std::memory_order_relaxed) || shared.stop.load(std::memory_order_relaxed))
            return std::unexpected(Failure::Cancelled);
        const auto now = std::chrono::steady_clock::now();
        // The span runs from before the worker was spawned, so a slow start uses up part of the
        // same deadline.
        if (now >= started && now - started >= deadline) return std::unexpected(Failure::TimedOut);
        // Tested ahead of the queues: once the worker has exited, the job counts as incomplete
        // even if a reply is already waiting.
        if (session.exited()) return std::unexpected(Failure::Incomplete);
        if (!written) {
            auto r = session.write_result();
            if (r) {
                if (!*r.value) return std::unexpected(Failure::Incomplete);
                written = true;
            } else if (r.status == ReceiveStatus::Closed) {
                return std::unexpected(Failure::Incomplete);
            }
        }
        if (!frame) {
            auto r = session.reply();
            if (r) {
                if (r.value->kind != ReplyItem::Kind::Frame) return std::unexpected(Failure::Incomplete);
                frame = std::move(r.value->frame);
            } else if (r.status == ReceiveStatus::Closed) {
                return std::unexpected(Failure::Incomplete);
            }
        }
        // A reply may come before the writer confirms; it waits for that.
        if (written && frame) {
            if (frame->size() < 8) return std::unexpected(Failure::Incomplete);
            return accept_reply(*frame, job.id, job.request);
        }
        // Cancel, stop and the deadline are noticed only between these sleeps, so within about 5
        // ms.
        std::this_thread::sleep_for(BUSY_SLICE);
    }
}

void supervise(tavrinel_base::Receiver<Job> jobs, tavrinel_base::Sender<Completion> completions, CommandSpec spec,
               std::shared_ptr<Shared> shared) {
    child::name_thread("vizaza-spelling-supervisor");
    std::unique_ptr<Session> session;
    const auto deadline = span_of(spec.deadline);
    for (;;) {
        if (shared->stop.load(std::memory_order_relaxed)) return;
        auto got = jobs.receive_for(IDLE_SLICE);
        if (got.status == ReceiveStatus::Closed) return;
        if (!got) {
            if (shared->stop.load(std::memory_order_relaxed)) return;
            // A worker that died while idle is dropped here, so the next job starts a new one
            // instead of failing on the old.
            if (session && session->exited()) session.reset();
            continue;
        }
        Job job = std::move(*got.value);
        if (shared->stop.load(std::memory_order_relaxed)) return;
        // This value stands when the job was cancelled before its turn; no worker is started for
        // it.
        Outcome outcome = std::unexpected(Failure::Cancelled);
        const auto started = std::chrono::steady_clock::now();
        if (!job.cancel->load(std::memory_order_relaxed)) {
            if (!session) {
                // A failed start leaves session empty, so the job ends as Unavailable and the next
                // one tries to spawn again.
                auto made = Session::spawn(spec);
                if (made) session = std::move(*made);
            }
            if (!session) {
                outcome = std::unexpected(Failure::Unavailable);
            } else if (!session->hand(job.frame)) {
                outcome = std::unexpected(Failure::Incomplete);
            } else {
                outcome = await(*session, job, *shared, started, deadline);
            }
        }
        // Done before the completion is sent, so the old worker is gone by the time the owner
        // hears of the failure.
        if (!outcome && discards_worker(outcome.error())) session.reset();
        if (shared->stop.load(std::memory_order_relaxed)) return;
        // The slot is free because the client has one request in flight and empties the queue in
        // poll before it submits another.
        if (!completions.try_send(Completion{job.id, std::move(outcome)})) return;
        Waker waker;
        {
            // Only the copy is made under the lock. The call happens outside it, so the waker may
            // itself use set_waker, and the copy keeps the function alive if it is replaced
            // meanwhile.
            const std::lock_guard hold(shared->waker_lock);
            waker = shared->waker;
        }
        if (waker && *waker) (*waker)();
    }
}

// The numbers are positions in the Request variant: AddWord, Prepare, Commit, Finish and Cancel. A
// reordered variant needs this list changed too. The result only feeds cancellable(); cancel()
// does not look at it.
bool must_finish(const Request& r) {
    const std::size_t kind = r.index();
    return kind == 2 || kind == 4 || kind == 5 || kind == 6 || kind == 8;
}

}  // namespace

std::expected<Client, Error> Client::make(CommandSpec spec) {
    const auto& d = spec.deadline;
    const bool positive = d.seconds > 0 || d.nanos > 0;
    // Exactly 30 seconds is allowed, but 30 seconds and 1 nanosecond is not.
    const bool within = d.seconds < 30 || (d.seconds == 30 && d.nanos == 0);
    if (!positive || !within || d.nanos >= 1'000'000'000)
        return std::unexpected(dictionary_io::make_error(Kind::InvalidInput, DEADLINE_TEXT));
    Client client;
    client.shared_ = std::make_shared<Shared>();
    auto [jobs_tx, jobs_rx] = tavrinel_base::bounded_queue<Job>(1);
    auto [done_tx, done_rx] = tavrinel_base::bounded_queue<Completion>(1);
    client.jobs_ = std::move(jobs_tx);
    client.completions_ = std::move(done_rx);
    try {
        // Detached, so the thread may outlive the client; it owns its queue ends and its spec, and
        // holds Shared by shared_ptr.
        std::thread(supervise, std::move(jobs_rx), std::move(done_tx), std::move(spec), client.shared_).detach();
    } catch (const std::system_error& e) {
        return std::unexpected(io_error(e.what()));
    }
    return client;
}

// Only raises the flag, without waiting; the supervisor sees it at its next check and drops the
// session as it returns. A moved-from client has no shared_ and stops nothing.
Client::~Client() {
    if (shared_) shared_->stop.store(true, std::memory_order_relaxed);
}

std::expected<std::uint64_t, Failure> Client::submit(Request request) {
    if (in_flight_) return std::unexpected(Failure::Busy);
    if (last_id_ == UINT64_MAX) return std::unexpected(Failure::Limit);
    const std::uint64_t id = last_id_ + 1;
    auto frame = encode_request(id, request);
    if (!frame || frame->size() > MAX_FRAME) return std::unexpected(Failure::Limit);
    // Worked out now because request is moved into the job below.
    const bool finish = must_finish(request);
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    if (!jobs_.try_send(Job{std::move(request), std::move(*frame), cancel, id}))
        return std::unexpected(Failure::Unavailable);
    // Advanced only after the job is queued, so a refused submit uses up no id. The first id is 1,
    // as encode_request refuses 0.
    last_id_ = id;
    in_flight_ = InFlight{std::move(cancel), id, finish};
    return id;
}

std::optional<Completion> Client::poll() {
    if (!in_flight_) return std::nullopt;
    auto got = completions_.try_receive();
    // A closed queue goes on to the Incomplete completion below, so a request is not left in
    // flight when the supervisor has ended.
    if (!got && got.status != ReceiveStatus::Closed) return std::nullopt;
    const std::uint64_t id = in_flight_->id;
    in_flight_.reset();
    if (got && got.value->id == id) return std::move(*got.value);
    return Completion{id, std::unexpected(Failure::Incomplete)};
}

void Client::set_waker(Waker waker) const {
    // Declared outside the block so that the replaced waker, and whatever it captured, is
    // destroyed after the lock is released.
    Waker old;
    {
        const std::lock_guard hold(shared_->waker_lock);
        old = std::exchange(shared_->waker, std::move(waker));
    }
}

}  // namespace tavrinel_vizaza::spelling_worker::process
