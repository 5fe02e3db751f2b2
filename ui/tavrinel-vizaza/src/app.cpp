#include "tavrinel-vizaza/src/app.h"

#include <algorithm>
#include <cmath>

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

std::string fit_number(const tavrinel_ui::text::Fonts& fonts, std::string_view text,
                       const tavrinel_ui::text::TextStyle& font, float width) {
    if (width >= fonts.width(text, font)) return std::string(text);
    float hash = std::max(1.f, fonts.width("#", font));
    // The room is below the text's own width here, so the count stays small;
    // a room of not-a-number or below one hash gives one.
    double room = std::floor(double{width} / hash);
    std::size_t count = room >= 1 ? static_cast<std::size_t>(room) : 1;
    return std::string(count, '#');
}

}  // namespace tavrinel_vizaza::app
