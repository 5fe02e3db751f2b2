// The worker's handler over any payload, in-process: it always answers with
// a reply that reads back, and never ends the process for bad input.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-ffi/sandbox/handler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinel_ffi::sandbox;
    auto reply = handle(std::span(data, size));
    if (!tavrinel_wire::decode<Reply>(reply)) std::abort();
    return 0;
}
