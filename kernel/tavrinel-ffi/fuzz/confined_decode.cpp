// Documents decoded as the window programs decode them: in a confined worker,
// this very program started again with the worker's argument. A worker that
// cannot start or that crashes is a fault, whatever the input; a document
// refused with its reason is not. One run of a seed shows that a build of
// this compiler and its sanitizer can decode at all under the confinement.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>

#include "tavrinel-ffi/sandbox/client.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // In the worker this serves requests and never returns.
    tavrinel_ffi::sandbox::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace sb = tavrinel_ffi::sandbox;
    auto decoded = sb::doc(std::span(data, size), std::nullopt, codec_kzx::Source::Opened);
    if (decoded) return 0;
    const std::string& why = decoded.error().message;
    if (why.starts_with(sb::message::CRASHED) || why.starts_with(sb::message::NO_WORKER)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        std::abort();
    }
    return 0;
}
