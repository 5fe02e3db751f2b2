// Any bytes as a dictionary job: what the worker accepts is written again
// and read back as the same job; the rest is refused without a fault.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-hub/bridge/workers/dictionary/dictionary_worker.h"

namespace dw = tavrinel_hub::dictionary_worker;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> frame(data, size);
    if (auto job = dw::decode_job(frame)) {
        auto again = dw::encode_job(*job);
        if (!again) std::abort();
        auto back = dw::decode_job(*again);
        if (!back || back->number != job->number || back->action.index() != job->action.index()) std::abort();
    }
    return 0;
}
