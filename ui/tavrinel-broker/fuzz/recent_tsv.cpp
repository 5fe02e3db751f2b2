// The recent-documents loader over arbitrary text: it keeps what it can, and
// what it writes back reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-broker/recent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto entries = tavrinel_broker::RecentStore::parse(text);
    for (auto& e : entries) {
        e.path = tavrinel_broker::clean(e.path);
        e.app = tavrinel_broker::clean(e.app);
        e.title = tavrinel_broker::clean(e.title);
    }
    auto again = tavrinel_broker::RecentStore::parse(tavrinel_broker::render(entries));
    if (again != entries) std::abort();
    return 0;
}
