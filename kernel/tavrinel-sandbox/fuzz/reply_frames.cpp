// The parent's reply reading over arbitrary bytes: a payload is exactly the
// announced bytes within the limit, and each refusal names its reason.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tavrinel-base/byte_order.h"
#include "tavrinel-sandbox/sandbox.h"

namespace {

using tavrinel_sandbox::SysError;
using tavrinel_sandbox::SysErrorKind;

// Small enough that fuzzed lengths cross it often.
constexpr std::uint64_t LIMIT = 4096;

class Input final : public tavrinel_sandbox::Source {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::expected<std::size_t, SysError> read(std::span<std::uint8_t> buffer) override {
        std::size_t n = std::min({buffer.size(), size_ - pos_, std::size_t{313}});
        if (n) std::memcpy(buffer.data(), data_ + pos_, n);
        pos_ += n;
        return n;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    auto reply = tavrinel_sandbox::read_frame(input, LIMIT);
    if (size < 4) {
        if (reply || reply.error().kind != SysErrorKind::UnexpectedEnd) std::abort();
        return 0;
    }
    std::uint32_t length = tavrinel_base::load_le32(data);
    if (length > LIMIT) {
        if (reply || reply.error().text != "frame limit") std::abort();
    } else if (size - 4 < length) {
        if (reply || reply.error().text != "short frame") std::abort();
    } else {
        if (!reply || reply->size() != length) std::abort();
        if (length && std::memcmp(reply->data(), data + 4, length) != 0) std::abort();
    }
    return 0;
}
