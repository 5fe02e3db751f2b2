/*
 * Feeds read_frame raw byte streams through a real pipe and checks that it accepts exactly one
 * length-prefixed frame followed by the end of the stream. framed builds a stream whose declared
 * length may differ from its body, and frame_of plays the sending side.
 */
#include "tavrinel-hub/bridge/workers/process/pipes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_hub::worker_process::pipes;

// The worker's read of its job from a stream holding these bytes.
std::expected<std::vector<std::uint8_t>, tavrinel_hub::Error> frame_of(const std::vector<std::uint8_t>& stream,
                                                                       std::uint32_t limit) {
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    // Writes from a second thread because a pipe holds a limited amount: with the 200,004-byte
    // stream a single thread would block in write before it began to read. Closing the write end
    // afterwards is what lets the reader see the end of the stream.
    std::thread writer([&] {
        std::size_t done = 0;
        while (done < stream.size()) {
            ssize_t n = ::write(p[1], stream.data() + done, stream.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(p[1]);
    });
    auto got = read_frame(p[0], limit);
    ::close(p[0]);
    // The thread uses p and stream by reference, so it must finish before this function returns.
    writer.join();
    return got;
}

// The length goes out as four little-endian bytes, independent of body, so framed(5, 5, 1) gives
// 05 00 00 00 and six letters, one too many.
std::vector<std::uint8_t> framed(std::uint32_t length, std::size_t body, std::size_t extra = 0) {
    std::vector<std::uint8_t> s = {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length >> 16), static_cast<std::uint8_t>(length >> 24)};
    s.insert(s.end(), body + extra, 'b');
    return s;
}

TEST(JobFrame, TheStreamMustEndRightAfterTheFrame) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
        std::uint32_t limit;
        std::optional<std::size_t> payload;  // none: an error with this text
        const char* error;
    };
    // The two oversized claims send no payload at all, yet must fail with the limit text and not
    // as an ended stream: the length has to be checked before the payload is awaited.
    const Case cases[] = {
        {"a frame and the end", framed(5, 5), 16, 5, nullptr},
        {"length 0", framed(0, 0), 16, 0, nullptr},
        {"exactly the limit", framed(16, 16), 16, 16, nullptr},
        {"one over the limit, bytes unsent", framed(17, 0), 16, std::nullopt, TEXT_FRAME_LIMIT},
        {"a 4 GiB claim", framed(0xFFFFFFFFu, 0), 16, std::nullopt, TEXT_FRAME_LIMIT},
        {"a byte after the frame", framed(5, 5, 1), 16, std::nullopt, TEXT_TRAILING_FRAME},
        {"a frame and another",
         [] {
             auto s = framed(1, 1);
             auto t = framed(1, 1);
             s.insert(s.end(), t.begin(), t.end());
             return s;
         }(),
         16, std::nullopt, TEXT_TRAILING_FRAME},
        {"the end inside the payload", framed(5, 4), 16, std::nullopt, TEXT_STREAM_ENDED},
        {"the end inside the length", {1, 0}, 16, std::nullopt, TEXT_STREAM_ENDED},
        {"nothing", {}, 16, std::nullopt, TEXT_STREAM_ENDED},
        // Longer than one growth step, so the buffer grows as bytes arrive.
        {"a long frame", framed(200'000, 200'000), 1 << 20, 200'000, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = frame_of(c.stream, c.limit);
        if (c.payload) {
            ASSERT_TRUE(got.has_value()) << got.error().text;
            EXPECT_EQ(got->size(), *c.payload);
        } else {
            ASSERT_FALSE(got.has_value());
            EXPECT_EQ(got.error().text, c.error);
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
