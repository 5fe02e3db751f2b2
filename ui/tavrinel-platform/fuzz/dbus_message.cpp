// Any message from the session bus: the length is judged from the fixed
// header alone, and parsing a message copied to exactly that length never
// reads past it (the sanitizer sees any byte beyond).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tavrinel-platform/desktop/bus_message.h"

namespace d = tavrinel_platform::desktop;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> all(data, data + size);
    const auto length = d::bus_message_length(all);
    if (!length || *length == 0 || *length > size) return 0;
    if (*length > d::max_bus_message) std::abort();
    const std::vector<std::uint8_t> one(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(*length));
    const auto m = d::parse_bus_message(one);
    if (m && m->args.size() > m->signature.size()) std::abort();
    return 0;
}
