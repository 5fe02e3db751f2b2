// Random words under random language tags: pieces must always join back to
// the word, on whatever bytes the word holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-hyph/hyph.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::string_view tag(reinterpret_cast<const char*>(data), 2);
    const std::string_view word(reinterpret_cast<const char*>(data) + 4, size - 4);
    auto lang = tavrinel_hyph::langs::from_iso(tag);
    if (!lang) lang = static_cast<tavrinel_hyph::Lang>(data[0] % tavrinel_hyph::langs::COUNT);
    auto s = tavrinel_hyph::hyphenate_bounded(word, *lang, data[2] % 8, data[3] % 8);
    std::size_t joined = 0;
    while (auto piece = s.next_piece()) {
        if (piece->data() != word.data() + joined) std::abort();
        joined += piece->size();
    }
    if (joined != word.size()) std::abort();
    return 0;
}
