#include "tavrinel-core/trim.h"

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_core::trim {

std::string_view trim_white_space(std::string_view text) {
    // UTF-8 is decoded forwards only: remember where the last non-space ends.
    std::size_t start = text.size(), end = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t at = pos;
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (tavrinel_unicode::props::is_white_space(c)) continue;
        if (start == text.size()) start = at;
        end = pos;
    }
    if (start == text.size()) return text.substr(0, 0);
    return text.substr(start, end - start);
}

}  // namespace tavrinel_core::trim
