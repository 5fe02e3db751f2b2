// Requests through real workers: limits, failures and the reuse of workers.
#include <signal.h>

#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include "tavrinel-sandbox/sandbox.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace sandbox_test;
using tavrinel_sandbox::Bytes;
using tavrinel_sandbox::Failure;
using tavrinel_sandbox::FailureKind;
using tavrinel_sandbox::Sandbox;
using tavrinel_sandbox::WorkerSpec;
using Clock = std::chrono::steady_clock;

// Costs a whole request, so it starts a worker when none is idle and counts towards the worker's
// sixteen. A failed run is recorded and gives -1, and the caller goes on.
pid_t pid_of(const Sandbox& sandbox) {
    auto reply = sandbox.run(bytes("pid"));
    EXPECT_TRUE(reply.has_value()) << (reply ? "" : reply.error().display());
    return reply ? static_cast<pid_t>(std::stol(text(*reply))) : -1;
}

// An unexpected reply is recorded as a test failure and a default Failure comes back, so the
// caller's comparisons never read an error that is not there.
Failure failure_of(const Sandbox& sandbox, const Bytes& request) {
    auto reply = sandbox.run(request);
    EXPECT_FALSE(reply.has_value()) << "got a reply of " << (reply ? reply->size() : 0) << " bytes";
    return reply ? Failure{} : reply.error();
}

TEST(SandboxRun, EchoesThroughAWorker) {
    Sandbox sandbox(short_spec(new_marker()));
    // The last size is above the usual 64 KiB capacity of a Linux pipe, so neither the request nor
    // the echo fits into the pipe at once.
    for (const std::string& request : {std::string(), std::string("hello"), std::string(100000, 'q')}) {
        auto reply = sandbox.run(bytes(request));
        ASSERT_TRUE(reply.has_value()) << reply.error().display();
        EXPECT_EQ(text(*reply), request);
    }
}

TEST(SandboxRun, PiecesArriveAsOneRequest) {
    Sandbox sandbox(short_spec(new_marker()));
    // Around the joined-frame size and the read step, empty pieces among them;
    // the long ones cross the buffer's growth steps on both sides.
    std::string head(5, 'h'), mid(16 * 1024 - 5, 'm'), large(3 << 20, 'l');
    // One differing byte shows a shift or a swapped run, which a text of equal letters would hide.
    large[12345] = 'x';
    // The sizes meet at 16 KiB: head is 5 bytes and mid 16379, which makes 16384, and the added
    // "!" makes 16385.
    struct Case {
        std::string name;
        std::vector<std::string> pieces;
    } cases[] = {
        {"none", {}},
        {"empty ones", {"", ""}},
        {"joined", {head, "", "tail"}},
        {"exactly the joined size", {head, mid}},
        {"one byte above it", {head, mid, "!"}},
        {"a head and a long body", {head, large}},
        {"long ones in turn", {large, "", head, large}},
    };
    for (const auto& c : cases) {
        // The spans made from this only point at its bytes, so it has to stay unchanged until the
        // run is over.
        std::vector<Bytes> owned;
        for (const auto& piece : c.pieces) owned.push_back(bytes(piece));
        std::vector<std::span<const std::uint8_t>> pieces(owned.begin(), owned.end());
        std::string joined;
        for (const auto& piece : c.pieces) joined += piece;
        auto reply = sandbox.run_pieces(pieces);
        ASSERT_TRUE(reply.has_value()) << c.name << ": " << reply.error().display();
        // Compared inside EXPECT_TRUE so that a mismatch prints a byte count and not megabytes of
        // text.
        EXPECT_TRUE(text(*reply) == joined) << c.name << ": " << reply->size() << " bytes back";
    }
}

TEST(SandboxRun, RequestLimitCountsEveryPiece) {
    WorkerSpec spec = short_spec(new_marker());
    spec.max_request = 70000;
    Sandbox sandbox(spec);
    // Two halves make 70000 bytes, exactly the limit. The single byte put between them below makes
    // 70001, though no piece alone comes near the limit.
    Bytes half(35000, 'a');
    const std::span<const std::uint8_t> exact[] = {half, half};
    auto reply = sandbox.run_pieces(exact);
    ASSERT_TRUE(reply.has_value()) << reply.error().display();
    EXPECT_EQ(reply->size(), 70000u);

    Bytes one{'b'};
    const std::span<const std::uint8_t> above[] = {half, one, half};
    auto refused = sandbox.run_pieces(above);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), (Failure{FailureKind::Rejected, "запрос больше предела / request too large"}));
}

TEST(SandboxRun, RequestOfTheLimitIsSentAndOneByteMoreStartsNoWorker) {
    WorkerSpec spec = short_spec(new_marker());
    spec.max_request = 70000;
    Sandbox sandbox(spec);
    auto reply = sandbox.run(Bytes(70000, 'a'));
    ASSERT_TRUE(reply.has_value()) << reply.error().display();
    EXPECT_EQ(reply->size(), 70000u);

    // A sandbox that has served nothing has no worker yet, so a start caused by the refused
    // request would show in the count.
    Sandbox cold(spec);
    auto started = tavrinel_sandbox::child::started_count();
    auto refused = cold.run(Bytes(70001, 'a'));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error(), (Failure{FailureKind::Rejected, "запрос больше предела / request too large"}));
    EXPECT_EQ(tavrinel_sandbox::child::started_count(), started);
}

TEST(SandboxRun, ReplyOfTheLimitIsTakenAndOneByteMoreKillsTheWorker) {
    WorkerSpec spec = short_spec(new_marker());
    spec.max_reply = 70000;
    Sandbox sandbox(spec);
    auto reply = sandbox.run(Bytes(70000, 'b'));
    ASSERT_TRUE(reply.has_value()) << reply.error().display();
    EXPECT_EQ(reply->size(), 70000u);

    // Asked for just before the refusal: the worker that answers goes idle and takes the next
    // request, so this is the process that has to die.
    pid_t pid = pid_of(sandbox);
    Failure refused = failure_of(sandbox, bytes("raw 70001 0 hold"));
    EXPECT_EQ(refused, (Failure{FailureKind::Rejected, "ответ больше предела / reply too large"}));
    // Checked without polling, so the worker must already be gone when run() returns its failure.
    EXPECT_TRUE(gone(pid));
}

TEST(SandboxRun, SilentWorkerTimesOutAndAFreshOneWaits) {
    std::string marker = new_marker();
    WorkerSpec spec = short_spec(marker);
    spec.timeout = SHORT_TIMEOUT;
    Sandbox sandbox(spec);
    pid_t silent = pid_of(sandbox);
    auto start = Clock::now();
    EXPECT_EQ(failure_of(sandbox, bytes("sleep")).kind, FailureKind::TimeLimit);
    auto took = Clock::now() - start;
    // The lower bound catches a wait given up too early. The upper one leaves a second and a half
    // for ending the worker on a loaded machine.
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_LT(took, std::chrono::milliseconds(3500));
    EXPECT_TRUE(gone(silent));

    std::vector<pid_t> idle;
    // The replacement is awaited because it need not be up when run() returns. The list is stored
    // inside the condition, so idle[0] comes from the same look that found exactly one worker.
    ASSERT_TRUE(eventually([&] { return (idle = workers_with(marker)).size() == 1; }));
    EXPECT_NE(idle[0], silent);
    // The waiting worker must be the one that serves; starting another would give a different pid.
    EXPECT_EQ(pid_of(sandbox), idle[0]);
}

// A set token ends the wait at once and kills the worker; one set before the
// request takes no worker; one never set changes nothing.
TEST(SandboxRun, CancelledRequestEndsItsWorker) {
    std::string marker = new_marker();
    Sandbox sandbox(short_spec(marker));
    // Leaves one idle worker with a known pid, which the sleeping request then takes.
    pid_t busy = pid_of(sandbox);
    auto token = tavrinel_base::CancelToken::make();
    // Kept in a variable because the span below only views it, and both cancelled requests use
    // that span.
    const Bytes sleep = bytes("sleep");
    const std::span<const std::uint8_t> pieces[] = {sleep};
    auto start = Clock::now();
    // run_pieces blocks this thread, so another one has to set the token. The clock is started
    // first, which makes the 150 ms a true lower bound for the time measured.
    auto later = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        token.cancel();
    });
    auto reply = sandbox.run_pieces(pieces, token);
    auto took = Clock::now() - start;
    // Waits for the helper thread, which holds the token by reference, before anything else is
    // checked.
    later.get();
    ASSERT_FALSE(reply.has_value());
    EXPECT_EQ(reply.error().kind, FailureKind::Cancelled);
    EXPECT_GE(took, std::chrono::milliseconds(150));
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_TRUE(gone(busy));

    std::vector<pid_t> idle;
    ASSERT_TRUE(eventually([&] { return (idle = workers_with(marker)).size() == 1; }));
    // The token stays set after its first use, so this request is refused at once. The idle worker
    // must survive it and then answer the next pid request.
    auto again = sandbox.run_pieces(pieces, token);
    ASSERT_FALSE(again.has_value());
    EXPECT_EQ(again.error().kind, FailureKind::Cancelled);
    EXPECT_FALSE(gone(idle[0]));
    EXPECT_EQ(pid_of(sandbox), idle[0]);

    const Bytes hello = bytes("hello");
    const std::span<const std::uint8_t> greeting[] = {hello};
    // A fresh token shows that the earlier cancellation belongs to its token and leaves nothing
    // behind in the sandbox.
    auto answered = sandbox.run_pieces(greeting, tavrinel_base::CancelToken::make());
    ASSERT_TRUE(answered.has_value()) << answered.error().display();
    EXPECT_EQ(text(*answered), "hello");
}

// How a worker that ends without a reply is told apart.
TEST(SandboxRun, WorkerEndsAreClassified) {
    // What the worker left on standard error helps decide the kind: a failed allocation or
    // "capacity overflow" counts as the memory limit even though the worker ended by itself. A
    // reply that breaks off because the worker ended is a crash, not a rejected reply.
    struct Case {
        std::string request;
        FailureKind kind;
        std::string shown;  // the display, for Crashed
    } cases[] = {
        {"eat", FailureKind::MemoryLimit, ""},
        {"overflow", FailureKind::MemoryLimit, ""},
        {"crash memory allocation of 12 bytes failed\n", FailureKind::MemoryLimit, ""},
        {"crash fatal: capacity overflow\n", FailureKind::MemoryLimit, ""},
        {"spin", FailureKind::CpuLimit, ""},
        {"crash thread 'main' (9) panicked at x.cpp:1:\n  broken  \nnot shown\n", FailureKind::Crashed,
         "разборщик аварийно завершился / the parser crashed: thread 'main' (9) panicked at x.cpp:1: broken"},
        {"crash ", FailureKind::Crashed, "разборщик аварийно завершился / the parser crashed"},
        {"crash one\ntwo\n\n", FailureKind::Crashed, "разборщик аварийно завершился / the parser crashed: two"},
        {"raw 100 10 exit", FailureKind::Crashed, "разборщик аварийно завершился / the parser crashed"},
    };
    for (const auto& c : cases) {
        // A new marker and sandbox for each case, so no worker damaged or replaced by one case can
        // serve the next.
        WorkerSpec spec = short_spec(new_marker());
        // Long enough that a loaded machine still reaches the CPU and memory limits first.
        spec.timeout = std::chrono::seconds(30);
        Sandbox sandbox(spec);
        Failure failure = failure_of(sandbox, bytes(c.request));
        EXPECT_EQ(failure.kind, c.kind) << c.request << ": " << failure.display();
        // Only these rows fill in the shown text; for the limits it is empty and the kind is
        // enough.
        if (c.kind == FailureKind::Crashed) {
            EXPECT_EQ(failure.display(), c.shown) << c.request;
        }
    }
}

TEST(SandboxRun, UncaughtExceptionIsACrashNamingTheThread) {
    Sandbox sandbox(short_spec(new_marker()));
    Failure failure = failure_of(sandbox, bytes("throw"));
    EXPECT_EQ(failure.kind, FailureKind::Crashed);
    // The number after the thread's name differs from run to run, so the fixed parts are looked
    // for one by one.
    EXPECT_NE(failure.display().find(": thread 'main' ("), std::string::npos) << failure.display();
    EXPECT_NE(failure.display().find("panicked at"), std::string::npos) << failure.display();
    EXPECT_TRUE(failure.display().ends_with(" worker gave up")) << failure.display();
}

TEST(SandboxRun, SeventeenthRequestRunsInAnotherProcess) {
    Sandbox sandbox(short_spec(new_marker()));
    pid_t first = pid_of(sandbox);
    // The call above was request 1, so this loop makes requests 2 to 16 and all of them must meet
    // the same process. Request 17 is then the first to see another pid.
    for (int i = 2; i <= 16; ++i) EXPECT_EQ(pid_of(sandbox), first) << "request " << i;
    pid_t seventeenth = pid_of(sandbox);
    EXPECT_NE(seventeenth, first);
    // Polled, because the old worker may still be ending while its successor already answers.
    EXPECT_TRUE(eventually([&] { return gone(first); }));
}

TEST(SandboxRun, LargeReplyRetiresItsWorker) {
    WorkerSpec spec = short_spec(new_marker());
    spec.timeout = std::chrono::seconds(20);
    Sandbox sandbox(spec);
    pid_t first = pid_of(sandbox);
    // Exactly the bound, so reaching it is enough to retire the worker. The reply itself must
    // still arrive whole.
    auto reply = sandbox.run(Bytes(tavrinel_sandbox::RETIRING_REPLY, 'r'));
    ASSERT_TRUE(reply.has_value()) << reply.error().display();
    EXPECT_EQ(reply->size(), tavrinel_sandbox::RETIRING_REPLY);
    EXPECT_NE(pid_of(sandbox), first);
}

// A worker between requests is gone or light: whatever a request grew its
// heap by is given back, and one still heavy after its reply is retired.
TEST(SandboxRun, WorkerHoldsLittleOrEndsAfterItsReply) {
    struct Case {
        const char* shows;
        // A bound of 1 byte is exceeded by any running process, so that row forces retirement
        // whatever the worker gives back.
        std::uint64_t kept_resident;
        bool retired;
    } cases[] = {
        {"the default bound", tavrinel_sandbox::KEPT_RESIDENT, false},
        {"a bound no worker meets", 1, true},
    };
    for (const auto& c : cases) {
        WorkerSpec spec = short_spec(new_marker());
        spec.kept_resident = c.kept_resident;
        Sandbox sandbox(spec);
        auto reply = sandbox.run(bytes("grow 100"));
        ASSERT_TRUE(reply.has_value()) << reply.error().display();
        // The reply to "grow" is the worker's own pid, which tells which process to weigh.
        const pid_t served = static_cast<pid_t>(std::stol(text(*reply)));
        // Weighed as the reply came: an idle worker does not grow.
        const auto resident = tavrinel_sandbox::child::resident_bytes(served);
        // No value means the process has already ended, which is as good as light. A worker due to
        // retire is not weighed, since it may still be on its way out.
        EXPECT_TRUE(!resident || *resident < tavrinel_sandbox::KEPT_RESIDENT || c.retired)
            << c.shows << ": " << (resident ? *resident >> 20 : 0) << " MiB";
        if (c.retired) {
            EXPECT_TRUE(eventually([&] { return gone(served); })) << c.shows;
            EXPECT_NE(pid_of(sandbox), served) << c.shows;
        }
    }
}

TEST(SandboxRun, TwoRequestsAtOnceLeaveOneIdleWorker) {
    std::string marker = new_marker();
    Sandbox sandbox(short_spec(marker));
    // Starts one worker ahead of the requests, so the two below have a single idle process between
    // them and one needs a second.
    sandbox.warm();
    ASSERT_TRUE(eventually([&] { return workers_with(marker).size() == 1; }));
    // Each nap of 300 ms keeps its worker busy long enough for the two requests to overlap.
    auto one = std::async(std::launch::async, [&] { return sandbox.run(bytes("nap 300")); });
    auto two = std::async(std::launch::async, [&] { return sandbox.run(bytes("nap 300")); });
    auto a = one.get(), b = two.get();
    ASSERT_TRUE(a.has_value() && b.has_value());
    EXPECT_NE(text(*a), text(*b));
    // Looked at once, without polling: by the time both runs have returned, the surplus worker
    // must be off the list and one of the two that answered must remain.
    auto idle = workers_with(marker);
    ASSERT_EQ(idle.size(), 1u);
    EXPECT_TRUE(std::to_string(idle[0]) == text(*a) || std::to_string(idle[0]) == text(*b));
}

TEST(SandboxRun, IdleWorkerKilledFromOutsideIsReplacedSilently) {
    Sandbox sandbox(short_spec(new_marker()));
    pid_t idle = pid_of(sandbox);
    ASSERT_EQ(::kill(idle, SIGKILL), 0);
    // The kill takes effect a little later. Without this wait the next request could still find
    // the worker running, and another path would be tested.
    ASSERT_TRUE(eventually([&] { return reapable(idle); }));
    pid_t next = pid_of(sandbox);
    EXPECT_NE(next, idle);
    // A failed pid_of gives -1, which also differs from the old pid, so the sign is checked as
    // well.
    EXPECT_GT(next, 0);
}

TEST(SandboxRun, WorkerAnsweringBeforeReadingTheRequestIsRejected) {
    for (std::string mode : {"early", "early-hold"}) {
        WorkerSpec spec = short_spec(new_marker(), mode);
        spec.timeout = SHORT_TIMEOUT;
        Sandbox sandbox(spec);
        auto start = Clock::now();
        // Far more than a pipe holds, so the request cannot be fully written while the worker is
        // not reading, and its early answer meets an unfinished write.
        Failure failure = failure_of(sandbox, Bytes(4 << 20, 'w'));
        EXPECT_EQ(failure, (Failure{FailureKind::Rejected, "запрос не дописан / request not written"})) << mode;
        // A worker that never reads on is cut off at the time-out, not waited for.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3500)) << mode;
    }
}

TEST(SandboxRun, WorkerLeavingPartOfItsRequestUnreadIsNotKept) {
    // Small enough for any pipe, so the whole request is written though the
    // worker reads only its length; what it left must not stay readable.
    std::string marker = new_marker();
    Sandbox sandbox(short_spec(marker, "early-hold"));
    auto reply = sandbox.run(Bytes(40 * 1024, 'w'));
    ASSERT_TRUE(reply.has_value()) << reply.error().display();
    EXPECT_EQ(text(*reply), "early");
    // No polling here: the reply is accepted, yet its worker must be gone once run() has returned.
    EXPECT_TRUE(workers_with(marker).empty());
}

TEST(SandboxRun, WorkerThatCannotStartIsASpawnFailure) {
    WorkerSpec spec = short_spec(new_marker());
    // Starting a path that does not exist fails with ENOENT, error 2 on Linux, and that error has
    // to reach the caller through the failure's text.
    spec.program = "/nonexistent/tavrinel-worker";
    Sandbox sandbox(spec);
    Failure failure = failure_of(sandbox, bytes("pid"));
    EXPECT_EQ(failure.kind, FailureKind::Spawn);
    EXPECT_EQ(failure.display(),
              "разборщик не запустился: No such file or directory (os error 2) / the parser did not start");
}

// A null new action makes sigaction only report the current one, so asking changes nothing.
struct sigaction pipe_disposition() {
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    return now;
}

TEST(SandboxRun, WorkersDyingMidRequestRaiseNoSigpipeHere) {
    // With SIGPIPE ignored from the outset the test would prove nothing, because a write without a
    // reader would then just fail. Under the default action a stray signal ends the whole test
    // process.
    ASSERT_EQ(pipe_disposition().sa_handler, SIG_DFL);
    for (std::string mode : {"quit", "early"}) {
        Sandbox sandbox(short_spec(new_marker(), mode));
        // 4 MiB cannot fit into the pipe, so the write is still under way when the worker stops
        // taking it.
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(sandbox.run(Bytes(4 << 20, 'p')).has_value());
    }
    Sandbox crashing(short_spec(new_marker()));
    EXPECT_FALSE(crashing.run(bytes("crash gone\n")).has_value());
    EXPECT_EQ(pipe_disposition().sa_handler, SIG_DFL);
    sigset_t pending;
    // A blocked SIGPIPE does not kill but stays pending, and would strike once unblocked, so an
    // unchanged disposition alone is not enough.
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(SandboxRun, SmallRequestToAWorkerThatStoppedReadingRaisesNoSigpipeHere) {
    ASSERT_EQ(pipe_disposition().sa_handler, SIG_DFL);
    // Both sizes fit into an ordinary pipe, so the failure comes from the missing reader and not
    // from a full pipe.
    for (std::size_t size : {std::size_t{4096}, std::size_t{16384}}) {
        WorkerSpec spec = short_spec(new_marker());
        spec.timeout = SHORT_TIMEOUT;
        Sandbox sandbox(spec);
        auto deaf = sandbox.run(bytes("deaf"));
        ASSERT_TRUE(deaf.has_value()) << deaf.error().display();
        // The idle worker still runs, so it is taken; its input has no reader.
        EXPECT_FALSE(sandbox.run(Bytes(size, 'q')).has_value()) << size;
    }
    EXPECT_EQ(pipe_disposition().sa_handler, SIG_DFL);
    sigset_t pending;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

// Cuts off the six characters of "VmRSS:"; stol then skips the blanks and stops at the unit, so
// "VmRSS:  5120 kB" gives 5120. Without such a line the result is -1.
long resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    return -1;
}

// The peak of resident memory while a request runs, above what it was before.
long growth_during(const Sandbox& sandbox, const Bytes& request) {
    std::atomic<bool> done{false};
    std::atomic<long> peak{0};
    long before = resident_kib();
    // Samples every 2 ms, so a shorter peak can be missed. Only this thread writes the peak, which
    // is why a plain load and store is enough.
    std::thread watcher([&] {
        while (!done) {
            peak = std::max(peak.load(), resident_kib());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    // Gives the watcher time to start, so that its own memory counts as part of the state before
    // the request.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    before = std::max(before, resident_kib());
    (void)sandbox.run(request);
    // Must be set before the join, or the watcher would never leave its loop.
    done = true;
    watcher.join();
    return peak - before;
}

TEST(SandboxRun, FalseReplyLengthCostsNoMemory) {
    WorkerSpec spec = short_spec(new_marker());
    spec.timeout = SHORT_TIMEOUT;
    // 0x40000000 is 1073741824, the very length claimed below, so the length passes the limit and
    // only the way the reply is read keeps memory low.
    spec.max_reply = 0x40000000;
    Sandbox sandbox(spec);
    // Starts the worker beforehand, so that this first start is not measured; the pid itself is
    // not needed.
    pid_of(sandbox);
    // What a timed-out request costs anyway (new threads, and under the
    // sanitizer their stacks' shadow), so only the reply buffer is measured.
    long baseline = growth_during(sandbox, bytes("sleep"));
    long growth = growth_during(sandbox, bytes("raw 1073741824 10 hold"));
    // Allows 4 MiB above the baseline against a claimed 1 GiB. The baseline can come out negative
    // when memory shrank meanwhile, and is then taken as 0.
    EXPECT_LT(growth - std::max(baseline, 0L), 4 * 1024)
        << "grew by " << growth << " KiB, a plain request by " << baseline;
}

TEST(SandboxRun, FloodedStandardErrorStillCompletesTheRequest) {
    WorkerSpec spec = short_spec(new_marker());
    spec.timeout = std::chrono::seconds(30);
    Sandbox sandbox(spec);
    // 50 MiB of standard error fills its pipe many times over. Unless it is drained during the
    // request, the worker blocks in its write and never gets to answer.
    auto reply = sandbox.run(bytes("stderr 52428800"));
    ASSERT_TRUE(reply.has_value()) << reply.error().display();
    EXPECT_EQ(text(*reply), "done");
}

TEST(SandboxRun, StandardErrorKeepsABoundedTail) {
    WorkerSpec spec = short_spec(new_marker());
    // Works on a bare worker, because a Sandbox shows no standard error for a request that
    // succeeds.
    auto ready = tavrinel_sandbox::Ready::spawn(spec);
    ASSERT_TRUE(ready.has_value()) << ready.error().text;
    // Sink and source get the bare descriptors while ready keeps the pipes, so neither may be used
    // after ready is moved into finish().
    tavrinel_sandbox::FdSink in(ready->stdin_pipe.get());
    tavrinel_sandbox::FdSource out(ready->stdout_pipe.get());
    ASSERT_TRUE(tavrinel_sandbox::write_frame(in, bytes("stderr 52428800")).has_value());
    auto reply = tavrinel_sandbox::read_frame(out, 100);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(text(*reply), "done");
    auto end = tavrinel_sandbox::Ready::finish(std::move(*ready));
    EXPECT_GE(end.stderr_text.size(), tavrinel_sandbox::TAIL_KEPT);
    EXPECT_LE(end.stderr_text.size(), tavrinel_sandbox::TAIL_MAX);
    // The flood is made of 64-byte lines, and 52428800 is a multiple of 64, so the kept text must
    // close with a whole line. This shows that the end is kept, not the beginning.
    EXPECT_TRUE(end.stderr_text.ends_with(std::string(63, 'e') + "\n"));
}

}  // namespace TAVRINEL_FILE_LOCAL
