// The fill lists' file text and typed items over any bytes: what a read
// keeps writes back to the same lists, no item is empty or holds a tab or a
// line break, and split items are at most the cap and never repeat.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/app/cells/custom_lists.h"

namespace cl = tavrinel_vizaza::app::custom_lists;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const cl::Lists lists = cl::parse_lists(bytes);
    for (const auto& list : lists) {
        if (list.empty()) std::abort();
        for (const auto& item : list)
            if (item.empty() || item.find_first_of("\t\n") != std::string::npos) std::abort();
    }
    if (cl::parse_lists(cl::lists_text(lists)) != lists) std::abort();
    const auto items = cl::split_items(bytes);
    if (items.size() > cl::MAX_ITEMS) std::abort();
    std::set<std::string> lowered;
    for (const auto& item : items)
        if (item.empty() || !lowered.insert(tavrinel_unicode::casing::to_lower_utf8(item)).second) std::abort();
    return 0;
}
