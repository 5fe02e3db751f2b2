// Reply frames over any bytes, accepted against each kind of request: an
// accepted reply encodes again and is accepted as the same value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-vizaza/bridge/spelling_worker/protocol.h"

namespace sw = tavrinel_vizaza::spelling_worker;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    // The first byte picks the request in flight; the rest is the reply.
    const std::string_view frame(reinterpret_cast<const char*>(data) + 1, size - 1);
    sw::Cell cell{"cat catalog", 7, 0, 1, 2};
    const sw::request::Check check{{cell}, {}};
    const sw::Request requests[] = {
        sw::request::Load{"/tmp/d"},
        check,
        sw::request::AddWord{"/tmp/d", {5, 0}, "слово"},
        sw::request::ReplaceAll{{cell}, "cat", "dog"},
        sw::request::Prepare{"/tmp/d", {5, 0}, "1-2-3", "слово"},
        sw::request::ListRecoveries{"/tmp/d", {5, 0}},
    };
    const auto& request = requests[data[0] % std::size(requests)];
    auto accepted = sw::accept_reply(frame, 1, request);
    if (!accepted) {
        if (static_cast<int>(accepted.error()) < 1 || static_cast<int>(accepted.error()) > 10) std::abort();
        return 0;
    }
    auto again = sw::encode_reply(1, accepted);
    if (!again) std::abort();
    auto twice = sw::accept_reply(*again, 1, request);
    if (!twice || *twice != *accepted) std::abort();
    return 0;
}
