// Any bytes as a broker-recents job, a reply and a path: each is refused or
// decoded; what decodes and encodes again decodes to the same value (a wire
// path with stray surrogates may grow), and a path's bytes come back from
// its wire form.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "tavrinel-hub/bridge/workers/broker/broker_worker.h"
#include "tavrinel-hub/model/path_bytes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace bw = tavrinel_hub::broker_worker;
    namespace cw = tavrinel_hub::content_worker;
    std::span<const std::uint8_t> bytes(data, size);
    if (auto job = bw::decode_request(bytes)) {
        if (job->id == 0 || job->actions.size() > bw::MAX_ACTIONS) std::abort();
        // A job the worker accepts may still name paths the window would not send.
        if (auto again = bw::encode_request(*job); again && bw::decode_request(*again) != job) std::abort();
    }
    if (auto reply = bw::decode_reply(bytes)) {
        if (reply->rows.size() > bw::MAX_ENTRIES || (!reply->rows.empty() && reply->status != bw::ReplyStatus::Ok))
            std::abort();
        if (auto again = bw::encode_reply(*reply); again && bw::decode_reply(*again) != reply) std::abort();
    }
    bw::Job any{"/p", {}, 1};
    (void)bw::accept_reply(any, bytes);
    std::string raw(reinterpret_cast<const char*>(data), size);
    auto back = cw::native_path(cw::native_bytes(raw));
    if (!back || back->native() != raw) std::abort();
    return 0;
}
