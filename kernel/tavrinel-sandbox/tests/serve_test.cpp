// The worker's loop: in-process over byte strings, and in a real worker over pipes.
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "../fuzz/span_source.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-sandbox/serve.h"
#include "workers.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace sandbox_test;
using tavrinel_sandbox::Bytes;
using tavrinel_sandbox::SysError;

// Four length bytes, lowest first, then the payload: "one" becomes 3 0 0 0 o n e, 7 bytes.
Bytes frame(std::string_view payload) {
    Bytes out(4);
    tavrinel_base::store_le32(out.data(), static_cast<std::uint32_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// The length need not match what follows, which makes cut and oversized frames: 10 with "abc"
// promises seven bytes that never come.
Bytes length_only(std::uint32_t length, std::string_view then = {}) {
    Bytes out(4);
    tavrinel_base::store_le32(out.data(), length);
    out.insert(out.end(), then.begin(), then.end());
    return out;
}

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Takes bytes until its room is used up, then fails as a pipe without a reader does. A write that
// only partly fits reports a short count first, so the caller has to come back with the rest to
// meet the error.
class MemorySink final : public tavrinel_sandbox::Sink {
  public:
    explicit MemorySink(std::size_t room = SIZE_MAX) : room_(room) {}
    std::expected<std::size_t, SysError> write(std::span<const std::uint8_t> bytes) override {
        if (room_ == 0) return std::unexpected(tavrinel_sandbox::os_error(EPIPE));
        std::size_t n = std::min(bytes.size(), room_);
        written.insert(written.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        room_ -= n;
        return n;
    }
    Bytes written;

  private:
    std::size_t room_;
};

// The handler given to the loop. It alters letters, so input passed through unhandled would not
// match the expected output.
Bytes upper(std::span<const std::uint8_t> request) {
    Bytes out(request.begin(), request.end());
    for (auto& b : out) b = static_cast<std::uint8_t>(std::toupper(b));
    return out;
}

// Keeps only where the written runs lie, as a pipe that was lent them does.
class LentSink final : public tavrinel_sandbox::Sink {
  public:
    std::expected<std::size_t, SysError> write(std::span<const std::uint8_t> bytes) override {
        // Stores the view and copies nothing, so it is readable only while the loop keeps the
        // reply in place.
        lent.push_back(bytes);
        return bytes.size();
    }
    std::vector<std::span<const std::uint8_t>> lent;
};

// Looks at the last run lent to `sink` whenever the loop reads on.
class WatchingSource final : public tavrinel_sandbox::Source {
  public:
    WatchingSource(std::span<const std::uint8_t> input, const LentSink& sink) : input_(input), sink_(sink) {}
    std::expected<std::size_t, SysError> read(std::span<std::uint8_t> buffer) override {
        // Copies the text at the moment of the read, which touches the reply's memory just when it
        // must still be there. Reads before the first reply record nothing.
        if (!sink_.lent.empty()) seen.push_back(text(sink_.lent.back()));
        return input_.read(buffer);
    }
    std::vector<std::string> seen;

  private:
    sandbox_fuzz::SpanSource input_;
    const LentSink& sink_;
};

TEST(ServeFrames, KeepsAReplyUntilTheNextRequestArrives) {
    // While the next request is read, the previous reply is still in place
    // (the sanitizer reports it if freed). Replies above the joined-frame
    // size are written from where they lie, after their length.
    const std::string one(20000, 'a'), two(30000, 'b');
    Bytes input = joined({frame(one), frame(two)});
    LentSink sink;
    WatchingSource source(input, sink);
    int status = tavrinel_sandbox::serve_frames(source, sink, upper);
    EXPECT_EQ(status, tavrinel_sandbox::STATUS_INPUT_ENDED);
    ASSERT_FALSE(source.seen.empty());
    // The first entry was seen while the second request was being read. The last was seen by the
    // read that found the end of input, so the final reply must be kept until then too.
    EXPECT_TRUE(source.seen.front() == std::string(20000, 'A'));
    EXPECT_TRUE(source.seen.back() == std::string(30000, 'B'));
}

// A pipe reads back what was lent to it, long runs and short ones in one frame.
TEST(LendingPipeSink, WritesWhatAPlainWriteWould) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    tavrinel_sandbox::Fd read_end(fds[0]), write_end(fds[1]);
    // Three full runs and 17 bytes over, so the payload has both long runs and a short rest.
    Bytes payload(3 * tavrinel_sandbox::LENT_RUN + 17);
    // Steps of 7 modulo 256 repeat only after 256 bytes, so a smaller shift between runs shows.
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<std::uint8_t>(i * 7);
    Bytes head{1, 2, 3};
    // Writing needs a thread of its own: a payload larger than the pipe would block until someone
    // reads, and the reader is this thread.
    std::thread writer([&] {
        tavrinel_sandbox::LendingPipeSink sink(write_end.get());
        const std::span<const std::uint8_t> pieces[] = {head, payload};
        EXPECT_TRUE(tavrinel_sandbox::write_frame(sink, pieces).has_value());
    });
    tavrinel_sandbox::FdSource source(read_end.get());
    auto got = tavrinel_sandbox::read_frame(source, 1 << 20);
    // Joined before the first ASSERT, since a failing one returns at once and destroying a thread
    // still joinable ends the program.
    writer.join();
    ASSERT_TRUE(got.has_value()) << got.error().text;
    Bytes expected = joined({head, payload});
    EXPECT_TRUE(std::equal(got->begin(), got->end(), expected.begin(), expected.end()));

    // Over a file there is nothing to lend to: the bytes are written.
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    tavrinel_sandbox::LendingPipeSink to_file(fileno(file));
    EXPECT_TRUE(tavrinel_sandbox::write_all(to_file, payload).has_value());
    // One byte of extra room, so a sink that wrote too much gives a larger count. The spare byte
    // is dropped before the comparison.
    Bytes back(payload.size() + 1);
    EXPECT_EQ(::pread(fileno(file), back.data(), back.size(), 0), static_cast<ssize_t>(payload.size()));
    back.pop_back();
    EXPECT_TRUE(back == payload);
    std::fclose(file);
}

TEST(ServeFrames, AnswersEachFrameUntilTheInputEnds) {
    // Input that ends early or claims too much stops the loop with status 0, like a clean end. The
    // read column counts headers too: an answered "a" takes 5 bytes and the cut frame after it 4 +
    // 1, which gives 10.
    struct Case {
        std::string name;
        Bytes input;
        Bytes output;
        int status;
        std::size_t read;  // how far the loop read its input
    } cases[] = {
        {"nothing", {}, {}, 0, 0},
        {"empty frame", frame(""), frame(""), 0, 4},
        {"two frames in order", joined({frame("one"), frame("two")}), joined({frame("ONE"), frame("TWO")}), 0, 14},
        {"input ends inside the length", {3, 0}, {}, 0, 2},
        {"input ends inside the payload", length_only(10, "abc"), {}, 0, 7},
        {"answered, then a cut frame", joined({frame("a"), length_only(5, "b")}), frame("A"), 0, 10},
        {"length above the limit, payload unread", length_only(0x20100001, "xyz"), {}, 0, 4},
    };
    for (auto& c : cases) {
        sandbox_fuzz::SpanSource input(c.input);
        MemorySink output;
        EXPECT_EQ(tavrinel_sandbox::serve_frames(input, output, upper), c.status) << c.name;
        EXPECT_EQ(output.written, c.output) << c.name;
        EXPECT_EQ(input.pos(), c.read) << c.name;
    }
}

TEST(ServeFrames, OutputThatFailsEndsWithStatus71) {
    // The first reply takes 4 + 3 = 7 bytes, so these rooms fail at its start, inside its length
    // and inside its payload.
    for (std::size_t room : {0, 2, 5}) {
        Bytes both = joined({frame("abc"), frame("def")});
        sandbox_fuzz::SpanSource input(both);
        MemorySink output(room);
        EXPECT_EQ(tavrinel_sandbox::serve_frames(input, output, upper), 71) << room;
    }
}

TEST(ReadFrame, TellsItsFailuresApart) {
    using tavrinel_sandbox::SysErrorKind;
    // The limit itself is allowed. Both kinds of early end share UnexpectedEnd, and only the text
    // tells a cut length ("end of stream") from a cut payload ("short frame").
    struct Case {
        std::string name;
        Bytes input;
        std::uint64_t limit;
        std::optional<std::string> payload;
        SysErrorKind kind;
        std::string text;
    } cases[] = {
        {"exactly the limit", frame("12345"), 5, "12345", {}, ""},
        {"one above the limit", frame("123456"), 5, std::nullopt, SysErrorKind::Other, "frame limit"},
        {"empty stream", {}, 5, std::nullopt, SysErrorKind::UnexpectedEnd, "end of stream"},
        {"cut length", {1, 0, 0}, 5, std::nullopt, SysErrorKind::UnexpectedEnd, "end of stream"},
        {"cut payload", length_only(4, "ab"), 5, std::nullopt, SysErrorKind::UnexpectedEnd, "short frame"},
    };
    for (auto& c : cases) {
        sandbox_fuzz::SpanSource input(c.input);
        auto got = tavrinel_sandbox::read_frame(input, c.limit);
        if (c.payload) {
            ASSERT_TRUE(got.has_value()) << c.name;
            EXPECT_EQ(text(*got), *c.payload) << c.name;
        } else {
            ASSERT_FALSE(got.has_value()) << c.name;
            EXPECT_EQ(got.error().kind, c.kind) << c.name;
            EXPECT_EQ(got.error().text, c.text) << c.name;
        }
    }
}

// Writes as the sandbox's writer does, on a thread of its own with SIGPIPE
// held back, so a worker that stops reading cannot end the test; `next`
// gives the bytes to write in turn, empty at the end.
template <typename Next>
void write_by_hand(int fd, Next next) {
    // Joined before returning, so a callback may hold the caller's locals by reference. The signal
    // mask is set on this thread alone and leaves the rest of the test as it was.
    std::thread([&] {
        tavrinel_sandbox::child::block_sigpipe();
        tavrinel_sandbox::FdSink in(fd);
        for (Bytes part = next(); !part.empty(); part = next()) {
            if (!tavrinel_sandbox::write_all(in, part)) {
                // The failed write may have left a SIGPIPE pending on this thread. The failure is
                // not reported, so callers judge by the replies and by how the worker ended.
                tavrinel_sandbox::child::take_pending_sigpipe();
                return;
            }
        }
    }).join();
}

// A worker over pipes driven by hand: what it answers and how it ends.
struct Driven {
    std::vector<std::string> replies;
    tavrinel_sandbox::WorkerEnd end;
};

// Writes all the input, closes it, reads replies until reading fails, then collects the worker's
// end. No reply is read before the input is written, so inputs and replies must stay small enough
// for the pipes.
Driven drive(const Bytes& input, bool close_output_first = false, std::uint64_t memory = 256u << 20) {
    auto spec = short_spec(new_marker());
    spec.memory_limit = memory;
    auto ready = tavrinel_sandbox::Ready::spawn(spec);
    EXPECT_TRUE(ready.has_value());
    if (!ready) return {};
    Driven driven;
    // Done before any input is sent, so the worker's very first reply finds no reader.
    if (close_output_first) ready->stdout_pipe.reset();
    bool given = false;
    // The first call gives the input and flips the flag; the second gives empty bytes, which ends
    // the writing.
    write_by_hand(ready->stdin_pipe.get(), [&] { return std::exchange(given, true) ? Bytes() : input; });
    // The worker sees the end of its input only through this close; without it the worker would
    // wait for another frame and the reading below would not end.
    ready->stdin_pipe.reset();
    if (ready->stdout_pipe) {
        tavrinel_sandbox::FdSource out(ready->stdout_pipe.get());
        while (auto reply = tavrinel_sandbox::read_frame(out, 1 << 20)) driven.replies.push_back(text(*reply));
        ready->stdout_pipe.reset();
    }
    driven.end = tavrinel_sandbox::Finisher::finish(std::move(ready->partial), false);
    return driven;
}

TEST(WorkerOverPipes, EndsQuietlyWhenItsInputEnds) {
    struct Case {
        std::string name;
        Bytes input;
        std::vector<std::string> replies;
    } cases[] = {
        {"empty frame", frame(""), {""}},
        {"two frames back to back", joined({frame("one"), frame("two")}), {"one", "two"}},
        {"closed between frames", frame("x"), {"x"}},
        {"closed after 2 of 4 length bytes", {7, 0}, {}},
        {"closed inside a payload", length_only(100, "partial"), {}},
        {"length one above the limit", length_only(0x20100001, "unread"), {}},
    };
    for (auto& c : cases) {
        Driven driven = drive(c.input);
        EXPECT_EQ(driven.replies, c.replies) << c.name;
        EXPECT_TRUE(driven.end.has_status) << c.name;
        EXPECT_EQ(driven.end.status, 0u) << c.name << ": " << driven.end.stderr_text;
    }
}

TEST(WorkerOverPipes, ReadsAFrameOfExactlyTheLimit) {
    auto spec = short_spec(new_marker());
    // The frame is 0x20100000 bytes, or 513 MiB, which the 256 MiB that drive() grants by default
    // could not hold.
    spec.memory_limit = 2048u << 20;
    spec.cpu_seconds = 60;
    auto ready = tavrinel_sandbox::Ready::spawn(spec);
    ASSERT_TRUE(ready.has_value());
    std::size_t left = 0x20100000;
    bool header = true;
    write_by_hand(ready->stdin_pipe.get(), [&] {
        // The first part carries the length and the payload's first three bytes, "len", so those
        // are taken off what is left. The rest goes out as zeros in parts of at most 1 MiB, so the
        // test never holds the whole frame. Once nothing is left, the part is empty and the
        // writing stops.
        if (std::exchange(header, false)) {
            left -= 3;
            return length_only(0x20100000, "len");
        }
        std::size_t n = std::min<std::size_t>(left, 1 << 20);
        left -= n;
        return Bytes(n, 0);
    });
    tavrinel_sandbox::FdSource out(ready->stdout_pipe.get());
    auto reply = tavrinel_sandbox::read_frame(out, 100);
    ASSERT_TRUE(reply.has_value()) << reply.error().text;
    // The reply is the payload's size in decimal: 0x20100000 is 537919488, so not a byte was lost.
    EXPECT_EQ(text(*reply), "537919488");
    ready->stdin_pipe.reset();
    auto end = tavrinel_sandbox::Finisher::finish(std::move(ready->partial), false);
    EXPECT_EQ(end.status, 0u) << end.stderr_text;
}

TEST(WorkerOverPipes, OutputWithoutReaderEndsWithStatus71) {
    // The input is a whole valid frame, so the status comes from the failed reply and not from the
    // input's end, which would give 0.
    Driven driven = drive(frame("hello"), true);
    EXPECT_TRUE(driven.end.has_status);
    EXPECT_EQ(driven.end.status, 71u) << driven.end.stderr_text;
}

}  // namespace TAVRINEL_FILE_LOCAL
