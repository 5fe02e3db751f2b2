/*
 * Checks how frames are cut out of a byte stream and written to it: a four-byte length, lowest
 * byte first, then that many bytes of body. Most tests push hand-made bytes into one end of a
 * socket pair and read frames from the other through a Conn. Reading has three results that must
 * stay apart: a body, which may be empty, a clean end of stream, and an error. The rest covers the
 * size limit, the exact bytes of a written frame and a body buffer kept between reads.
 */
#include "tavrinel-broker/wire.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "tavrinel-broker/transport.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_broker;

// Two connected ends: `conn` is ours, `peer` a raw descriptor to feed it.
struct Pair {
    Pair() {
        int fds[2];
        // EXPECT and not ASSERT, because the latter returns from the function and cannot be used
        // in a constructor.
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        conn.emplace(adopt_connection(fds[0]));
        peer = fds[1];
    }
    ~Pair() { close_peer(); }
    void send(const std::vector<std::uint8_t>& bytes) const {
        ASSERT_EQ(::send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Setting the descriptor to -1 lets a test close the end early and the destructor run again
    // without closing a number that may have been reused.
    void close_peer() {
        if (peer >= 0) ::close(peer);
        peer = -1;
    }
    // Optional because the connection can only be built once the socket pair exists, inside the
    // constructor body.
    std::optional<Conn> conn;
    int peer = -1;
};

// Lowest byte first: 10 becomes {10, 0, 0, 0} and 258 becomes {2, 1, 0, 0}.
std::vector<std::uint8_t> prefix(std::uint32_t length) {
    return {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
            static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
}

// An end inside the length counts as a clean end, the same as an end between frames: the result
// holds no error and no frame.
TEST(ReadFrame, EndOfStreamBetweenFramesAndInsideALength) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> sent;
    };
    const Case cases[] = {{"nothing sent", {}}, {"one byte of a length", {5}}, {"three bytes of a length", {5, 0, 0}}};
    for (const auto& c : cases) {
        Pair pair;
        if (!c.sent.empty()) pair.send(c.sent);
        pair.close_peer();
        auto frame = read_frame(pair.conn->reader);
        ASSERT_TRUE(frame) << c.what;
        EXPECT_FALSE(frame->has_value()) << c.what;
    }
}

TEST(ReadFrame, EndInsideABodyIsAnError) {
    Pair pair;
    // Ten bytes are announced and three follow. Once the length is complete, a missing part of the
    // body is an error and no longer a clean end.
    auto bytes = prefix(10);
    bytes.insert(bytes.end(), {1, 2, 3});
    pair.send(bytes);
    pair.close_peer();
    auto frame = read_frame(pair.conn->reader);
    ASSERT_FALSE(frame);
    EXPECT_EQ(frame.error().kind, ErrorKind::UnexpectedEof);
}

TEST(ReadFrame, AFailingStreamPassesItsErrorOn) {
    class Failing final : public Readable {
      public:
        std::expected<std::size_t, Error> read(std::span<std::uint8_t> buffer) override {
            // The first call delivers a whole length, 9, so the failure hits the read of the body.
            // The stream's own error has to come through, not an UnexpectedEof.
            if (calls_++ == 0) {
                buffer[0] = 9;
                buffer[1] = buffer[2] = buffer[3] = 0;
                return 4;
            }
            return std::unexpected(error(ErrorKind::Other, "disk on fire"));
        }

      private:
        int calls_ = 0;
    } stream;
    auto frame = read_frame(stream);
    ASSERT_FALSE(frame);
    EXPECT_EQ(frame.error().text, "disk on fire");
}

TEST(ReadFrame, SixteenMebibytesAreReadAndOneMoreIsRefusedUnread) {
    Pair pair;
    // Sending needs its own thread: the frame is meant to exceed what the socket buffers hold, so
    // send() would block for good if the same thread were to read afterwards.
    std::thread writer([&] {
        auto bytes = prefix(MAX_FRAME);
        bytes.resize(bytes.size() + MAX_FRAME, 0xAB);
        pair.send(bytes);
    });
    auto frame = read_frame(pair.conn->reader);
    writer.join();
    ASSERT_TRUE(frame && *frame);
    EXPECT_EQ((*frame)->size(), MAX_FRAME);
    EXPECT_EQ((*frame)->back(), 0xAB);

    // Only three bytes follow the oversized length, so a reader that tried to fetch the body would
    // wait here for more. The refusal has to come from the length alone.
    auto bytes = prefix(MAX_FRAME + 1);
    bytes.insert(bytes.end(), {7, 7, 7});
    pair.send(bytes);
    auto refused = read_frame(pair.conn->reader);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "брокер: слишком большой кадр / broker: bad message");
    EXPECT_EQ(refused.error().kind, ErrorKind::InvalidData);
    // The body was left in the stream.
    std::uint8_t rest[3];
    ASSERT_TRUE(read_exact(pair.conn->reader, rest));
    EXPECT_EQ(rest[0], 7);
}

// An empty body is a frame and must not be taken for the end of the stream; the second frame, with
// 42, shows that reading continues at the right byte.
TEST(ReadFrame, AZeroLengthFrameIsAnEmptyBody) {
    Pair pair;
    auto bytes = prefix(0);
    auto second = prefix(1);
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.push_back(42);
    pair.send(bytes);
    auto first = read_frame(pair.conn->reader);
    ASSERT_TRUE(first && *first);
    EXPECT_TRUE((*first)->empty());
    auto next = read_frame(pair.conn->reader);
    ASSERT_TRUE(next && *next);
    EXPECT_EQ(**next, std::vector<std::uint8_t>{42});
}

TEST(WriteFrame, SendsTheLengthAndTheBodyInOneWrite) {
    Pair pair;
    Out out(true);
    out.str("hi");
    ASSERT_TRUE(write_frame(pair.conn->writer, std::move(out).frame()));
    std::uint8_t got[10];
    ASSERT_EQ(::recv(pair.peer, got, sizeof got, MSG_WAITALL), 10);
    // The string is written as its own length, 2, and its two bytes, which makes a body of 6; with
    // the four bytes of the frame's length that gives 10.
    EXPECT_EQ(std::vector<std::uint8_t>(got, got + 10), (std::vector<std::uint8_t>{6, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'}));
}

// The second body is shorter than the first, so a buffer that was not cut down would still end in
// 3, 4, 5. The third frame announces four bytes and brings one.
TEST(ReadFrameInto, AKeptBufferHoldsExactlyEachBody) {
    Pair pair;
    std::vector<std::uint8_t> bytes = prefix(5);
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    auto second = prefix(2);
    bytes.insert(bytes.end(), second.begin(), second.end());
    bytes.insert(bytes.end(), {9, 8});
    auto third = prefix(4);
    bytes.insert(bytes.end(), third.begin(), third.end());
    bytes.insert(bytes.end(), {7});
    pair.send(bytes);
    pair.close_peer();
    std::vector<std::uint8_t> body;
    ASSERT_TRUE(read_frame_into(pair.conn->reader, body).value());
    EXPECT_EQ(body, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    ASSERT_TRUE(read_frame_into(pair.conn->reader, body).value());
    EXPECT_EQ(body, (std::vector<std::uint8_t>{9, 8}));
    auto cut = read_frame_into(pair.conn->reader, body);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().kind, ErrorKind::UnexpectedEof);
    // After a failed read the buffer holds neither the single byte that came nor the previous
    // body.
    EXPECT_TRUE(body.empty());
}

}  // namespace TAVRINEL_FILE_LOCAL
