// Any bytes as a template catalogue job: a job the worker accepts encodes
// again and reads back as the same roots.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-hub/bridge/workers/templates/catalog_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace tc = tavrinel_hub::template_catalog_worker;
    std::span<const std::uint8_t> frame(data, size);
    if (auto job = tc::decode_job(frame)) {
        auto again = tc::encode_job(*job);
        if (!again) std::abort();
        auto back = tc::decode_job(*again);
        if (!back || back->roots != job->roots || back->id != job->id) std::abort();
    }
    return 0;
}
