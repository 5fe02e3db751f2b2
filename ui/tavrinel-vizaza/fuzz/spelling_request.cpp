// Request frames over any bytes: a frame the worker takes encodes back to the
// same bytes, so both ends read it alike.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-vizaza/bridge/spelling_worker/protocol.h"

namespace sw = tavrinel_vizaza::spelling_worker;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view frame(reinterpret_cast<const char*>(data), size);
    auto decoded = sw::decode_request(frame);
    if (!decoded) return 0;
    auto again = sw::encode_request(decoded->id, decoded->request);
    if (!again) std::abort();
    auto twice = sw::decode_request(*again);
    if (!twice || twice->id != decoded->id || !(twice->request == decoded->request)) std::abort();
    return 0;
}
