// The parent's reply reading over arbitrary bytes: a payload is exactly the
// announced bytes within the limit, and each refusal names its reason.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "span_source.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-sandbox/sandbox.h"

namespace {

using tavrinel_sandbox::SysError;
using tavrinel_sandbox::SysErrorKind;

// Small enough that fuzzed lengths cross it often.
constexpr std::uint64_t LIMIT = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sandbox_fuzz::SpanSource input(std::span(data, size), 313);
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
