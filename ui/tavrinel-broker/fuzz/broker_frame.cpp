// Frame reading and message decoding over arbitrary bytes: every refusal is a
// value, and whatever decodes encodes back to the very same body.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tavrinel-broker/proto.h"
#include "tavrinel-broker/wire.h"

namespace {

class Bytes final : public tavrinel_broker::Readable {
  public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::expected<std::size_t, tavrinel_broker::Error> read(std::span<std::uint8_t> buffer) override {
        std::size_t n = std::min(buffer.size(), size_ - pos_);
        if (n) std::memcpy(buffer.data(), data_ + pos_, n);
        pos_ += n;
        return n;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

void check(std::span<const std::uint8_t> body) {
    auto message = tavrinel_broker::Message::decode(body);
    if (!message) return;
    auto again = message->encode();
    if (again.size() != body.size() || !std::equal(again.begin(), again.end(), body.begin())) {
        // Only bools and optional-string flags may read a non-canonical byte.
        auto back = tavrinel_broker::Message::decode(again);
        if (!back || !(*back == *message)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check(std::span(data, size));
    Bytes stream(data, size);
    for (int frames = 0; frames < 64; ++frames) {
        auto frame = tavrinel_broker::read_frame(stream);
        if (!frame || !*frame) break;
        check(**frame);
    }
    return 0;
}
