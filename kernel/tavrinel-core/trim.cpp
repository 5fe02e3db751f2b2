#include "tavrinel-core/trim.h"

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_core::trim {

namespace {

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Forwards from `start`: where the last character that is no white space ends.
std::size_t end_forwards(std::string_view text, std::size_t start) {
    std::size_t end = start;
    for (std::size_t pos = start; pos < text.size();) {
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (!tavrinel_unicode::props::is_white_space(c)) end = pos;
    }
    return end;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t pos = start;
        if (!tavrinel_unicode::props::is_white_space(tavrinel_unicode::utf::next_utf8(text, pos))) break;
        start = pos;
    }
    if (start == text.size()) return text.substr(0, 0);
    // Backwards one character at a time while the text decodes cleanly there;
    // a long word is then trimmed without being decoded whole.
    std::size_t end = text.size();
    while (end > start) {
        std::size_t lead = end - 1;
        while (lead > start && end - lead < 4 && continuation(text[lead])) --lead;
        std::size_t pos = lead;
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        if (pos != end) return text.substr(start, end_forwards(text, start) - start);
        if (!tavrinel_unicode::props::is_white_space(c)) break;
        end = lead;
    }
    return text.substr(start, end - start);
}

}  // namespace tavrinel_core::trim
