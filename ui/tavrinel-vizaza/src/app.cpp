#include "tavrinel-vizaza/src/app.h"

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_vizaza::app {

std::string swap_case(std::string_view text) {
    namespace utf = tavrinel_unicode::utf;
    std::string out;
    out.reserve(text.size());
    std::u32string mapped;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = utf::next_utf8(text, pos);
        mapped.clear();
        if (tavrinel_unicode::props::is_uppercase(c)) {
            tavrinel_unicode::casing::append_lower(mapped, c);
        } else {
            tavrinel_unicode::casing::append_upper(mapped, c);
        }
        for (char32_t m : mapped) utf::append_utf8(out, m);
    }
    return out;
}

}  // namespace tavrinel_vizaza::app
