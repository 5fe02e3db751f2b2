// The worker's loop over arbitrary input bytes, its process end replaced by
// the returned status: every request it hands on is a whole frame of the
// input, answered in order, and only the input's end stops it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "span_source.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-sandbox/serve.h"

namespace {

using tavrinel_sandbox::Bytes;
using tavrinel_sandbox::SysError;

class Output final : public tavrinel_sandbox::Sink {
  public:
    std::expected<std::size_t, SysError> write(std::span<const std::uint8_t> bytes) override {
        written.insert(written.end(), bytes.begin(), bytes.end());
        return bytes.size();
    }
    Bytes written;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sandbox_fuzz::SpanSource input(std::span(data, size), 977);
    Output output;
    std::vector<Bytes> seen;
    std::size_t offset = 0;
    int status = tavrinel_sandbox::serve_frames(input, output, [&](std::span<const std::uint8_t> request) {
        // Each request is exactly the next frame of the input.
        if (size - offset < 4) std::abort();
        std::uint32_t length = tavrinel_base::load_le32(data + offset);
        if (length != request.size() || size - offset - 4 < length) std::abort();
        if (length && std::memcmp(data + offset + 4, request.data(), length) != 0) std::abort();
        offset += 4 + length;
        seen.emplace_back(request.begin(), request.end());
        return Bytes(request.rbegin(), request.rend());
    });
    if (status != tavrinel_sandbox::STATUS_INPUT_ENDED) std::abort();
    // The replies are the requests reversed, framed in the same order.
    std::size_t pos = 0;
    for (const auto& request : seen) {
        if (output.written.size() - pos < 4) std::abort();
        std::uint32_t length = tavrinel_base::load_le32(output.written.data() + pos);
        if (length != request.size()) std::abort();
        if (!std::equal(request.rbegin(), request.rend(),
                        output.written.begin() + static_cast<std::ptrdiff_t>(pos + 4)))
            std::abort();
        pos += 4 + length;
    }
    if (pos != output.written.size()) std::abort();
    return 0;
}
