// Any bytes as a support package reply to a job of each kind: a snapshot the
// window accepts is valid, is written again and read back the same.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-hub/bridge/workers/diagnostics/diagnostics_worker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace dw = tavrinel_hub::diagnostics_worker;
    std::span<const std::uint8_t> frame(data, size);
    for (auto kind : {dw::JobKind::Prepare, dw::JobKind::Save, dw::JobKind::Verify}) {
        dw::Job job;
        job.id = 9;
        job.kind = kind;
        auto reply = dw::accept_reply(job, frame);
        if (!reply) continue;
        if (!dw::accepted_for(kind, reply->code) || reply->snapshot.has_value() != (reply->code == dw::CODE_PREPARED))
            std::abort();
        if (!reply->snapshot) continue;
        if (!reply->snapshot->validate() || !reply->snapshot->archive(true)) std::abort();
        auto again = dw::encode_reply(reply->id, reply->code, reply->snapshot);
        if (!again || *again != std::vector<std::uint8_t>(frame.begin(), frame.end())) std::abort();
    }
    return 0;
}
