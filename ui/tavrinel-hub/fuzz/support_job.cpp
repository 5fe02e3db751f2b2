// Any bytes as a support package job, as the worker reads it before doing
// any file work: what it accepts is written again and read back the same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace dw = tavrinel_hub::diagnostics_worker;
    auto job = dw::decode_job(std::span<const std::uint8_t>(data, size));
    if (!job) return 0;
    auto again = dw::encode_job(*job);
    if (!again) std::abort();
    auto back = dw::decode_job(*again);
    if (!back || back->id != job->id || back->kind != job->kind || back->path != job->path ||
        back->include_events != job->include_events || back->snapshot != job->snapshot ||
        back->expected_sha256 != job->expected_sha256)
        std::abort();
    return 0;
}
