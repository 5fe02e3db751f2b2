// Word splitting of any bytes, with the first characters as extra word
// characters: ranges must be ordered, disjoint, non-empty and on character
// boundaries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tavrinel-spell/text.h"
#include "tavrinel-spell/words.h"
#include "tavrinel-unicode/utf.h"

namespace {

bool boundary(std::string_view text, std::size_t at) {
    std::size_t pos = 0;
    while (pos < at) tavrinel_unicode::utf::next_utf8(text, pos);
    return pos == at;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::size_t extra_bytes = std::min<std::size_t>(data[0] % 8, size - 1);
    std::string_view all(reinterpret_cast<const char*>(data + 1), size - 1);
    std::u32string extra = tavrinel_spell::text::chars(all.substr(0, extra_bytes));
    std::string_view text = all.substr(extra_bytes);
    std::size_t last_end = 0;
    for (auto [start, end] : tavrinel_spell::words(text, extra)) {
        if (start < last_end || end <= start || end > text.size()) std::abort();
        if (!boundary(text, start) || !boundary(text, end)) std::abort();
        last_end = end;
    }
    return 0;
}
