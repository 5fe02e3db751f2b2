#pragma once
// One frame over a pipe, either side: a 4-byte little-endian length and that
// many bytes, then the end of the stream.

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "tavrinel-hub/model/error.h"
#include "tavrinel-sandbox/child.h"

namespace tavrinel_hub::worker_process::pipes {

inline constexpr const char* TEXT_FRAME_LIMIT = "frame limit";
inline constexpr const char* TEXT_TRAILING_FRAME = "trailing frame";
inline constexpr const char* TEXT_STREAM_ENDED = "unexpected end of stream";
inline constexpr const char* TEXT_EXCHANGE_ENDED = "exchange ended";
// A frame's buffer grows by at most this much ahead of the bytes that came,
// so a length claimed without its bytes costs nothing.
inline constexpr std::size_t GROW_STEP = 64 << 10;

// Raised once at the end of an exchange; a pipe thread waiting on a pipe
// that a worker's descendant still holds then gives up.
class EndSignal {
  public:
    static std::expected<EndSignal, Error> make();
    void raise() const;
    int fd() const { return fd_.get(); }

  private:
    explicit EndSignal(tavrinel_sandbox::Fd fd) : fd_(std::move(fd)) {}
    tavrinel_sandbox::Fd fd_;
};

// With `end` at -1, plain blocking calls (the worker's side); otherwise the
// descriptor is non-blocking and each wait also watches `end`.
std::expected<std::vector<std::uint8_t>, Error> read_frame(int fd, std::uint32_t limit, int end = -1);
std::expected<void, Error> write_frame(int fd, std::span<const std::uint8_t> payload, int end = -1);

}  // namespace tavrinel_hub::worker_process::pipes
