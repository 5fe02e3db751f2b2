// Any bytes as the environment check's request and as its reply: what is
// accepted is written again, and that text reads back to itself.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "tavrinel-hub/bridge/workers/env_check/env_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace ec = tavrinel_hub::env_check;
    std::span<const std::uint8_t> frame(data, size);
    if (auto request = ec::decode_request(frame)) {
        auto text = ec::encode_request(*request);
        auto again = ec::decode_request(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        if (!again || ec::encode_request(*again) != text) std::abort();
    }
    if (auto report = ec::decode_report(frame)) {
        if (report->rows.size() > ec::ROW_COUNT) std::abort();
        auto text = ec::encode_reply(*report);
        auto again = ec::decode_report(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        if (!again || ec::encode_reply(*again) != text || again->rows.size() != report->rows.size()) std::abort();
    }
    return 0;
}
