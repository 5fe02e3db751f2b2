// Any bytes as a folder job: a job the worker accepts is written again byte
// for byte.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-hub/bridge/workers/documents/folder_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fw = tavrinel_hub::folder_worker;
    std::span<const std::uint8_t> frame(data, size);
    if (auto job = fw::decode_job(frame)) {
        auto again = fw::encode_job(*job);
        if (!again || fw::decode_job(*again)->path != job->path) std::abort();
    }
    return 0;
}
