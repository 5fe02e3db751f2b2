// Any bytes as a reply to a job of the kind its head names: what the window
// accepts is written again byte for byte; the rest is refused without a fault.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-hub/bridge/workers/dictionary/dictionary_worker.h"

namespace dw = tavrinel_hub::dictionary_worker;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> frame(data, size);
    if (size < dw::REPLY_HEAD_BYTES) return 0;
    std::uint64_t number = 0;
    for (int i = 0; i < 8; ++i) number |= std::uint64_t{data[8 + i]} << (8 * i);
    dw::ds::Source source{dw::ds::FolderStamp{77, 0}, std::nullopt, ""};
    dw::Action actions[] = {
        dw::Scan{"/d"},
        dw::Change{dw::journal::Mutation{source, dw::journal::Operation::add("w"), std::nullopt, "1-2-3", false, false},
                   "/d"},
        dw::EnsureFolder{"/d"},
        dw::Resolve{{}, "/d", dw::ds::FolderStamp{77, 0}, false},
    };
    if (data[17] > 3) return 0;
    dw::Job job{actions[data[17]], number, {}};
    if (auto reply = dw::decode_reply(frame, job)) {
        auto again = dw::encode_reply(*reply, job.action);
        if (!again || !std::equal(again->begin(), again->end(), frame.begin(), frame.end())) std::abort();
    }
    return 0;
}
