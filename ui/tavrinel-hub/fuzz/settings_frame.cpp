// Any bytes as a settings job or reply frame: what a reader accepts is
// written again and read back the same; the rest is refused without a fault.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-hub/bridge/workers/settings/settings_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace sw = tavrinel_hub::settings_worker;
    std::span<const std::uint8_t> frame(data, size);
    if (auto job = sw::decode_job(frame)) {
        auto again = sw::encode_job(*job);
        // A path with bytes that are not UTF-8 may come back in another
        // spelling of the same units; the values must come back exactly.
        if (!again || sw::decode_job(*again)->changes != job->changes) std::abort();
    }
    if (auto reply = sw::decode_reply(frame)) {
        // Entries may come in any order; they go out in key order.
        auto again = sw::encode_reply(*reply);
        if (!again || sw::decode_reply(*again) != *reply) std::abort();
    }
    return 0;
}
