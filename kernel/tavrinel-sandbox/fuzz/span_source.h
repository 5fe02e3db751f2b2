// Bytes in memory as a stream, given out in short reads as a pipe gives them;
// shared by the fuzz targets and the tests.
#pragma once

#include <algorithm>
#include <cstring>
#include <span>

#include "tavrinel-sandbox/sandbox.h"

namespace sandbox_fuzz {

class SpanSource final : public tavrinel_sandbox::Source {
  public:
    explicit SpanSource(std::span<const std::uint8_t> data, std::size_t most_per_read = SIZE_MAX)
        : data_(data), most_(most_per_read) {}
    std::expected<std::size_t, tavrinel_sandbox::SysError> read(std::span<std::uint8_t> buffer) override {
        std::size_t n = std::min({buffer.size(), data_.size() - pos_, most_});
        if (n) std::memcpy(buffer.data(), data_.data() + pos_, n);
        pos_ += n;
        return n;
    }
    std::size_t pos() const { return pos_; }

  private:
    std::span<const std::uint8_t> data_;
    std::size_t most_;
    std::size_t pos_ = 0;
};

}  // namespace sandbox_fuzz
