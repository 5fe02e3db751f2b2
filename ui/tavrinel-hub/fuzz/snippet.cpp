// Any bytes as a document text and a query: the snippet stays within its
// width and the search match never fails on ill-formed text.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-hub/model/rows.h"
#include "tavrinel-unicode/utf.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrinel_hub;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    const std::string_view query = all.substr(0, split), text = all.substr(split);
    if (auto s = content::snippet(text, query, rows::SNIPPET_WIDTH)) {
        std::size_t chars = 0;
        for (std::size_t i = 0; i < s->size();) {
            tavrinel_unicode::utf::next_utf8(*s, i);
            ++chars;
        }
        // 60 characters and an ellipsis at each end.
        if (chars > rows::SNIPPET_WIDTH + 2) std::abort();
    }
    recents::Recent r;
    r.path = std::string(text);
    const std::string body(text);
    (void)rows::matches(r, rows::search_key(query), &body);
    (void)rows::shown(std::string(text));
    return 0;
}
