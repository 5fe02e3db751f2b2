/*
 * Finds words in one pass over UTF-8 text, decoding a character at a time and recording byte
 * offsets. A range starts at a word character, grows over further ones, and crosses a joiner only
 * if a word character follows it directly.
 */
#include "tavrinel-spell/words.h"

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_spell {

namespace props = tavrinel_unicode::props;

namespace {

bool word_char(char32_t c, std::u32string_view extra) {
    if (props::is_alphabetic(c) || props::is_numeric(c)) return true;
    if (c >= 0x300 && c <= 0x36F) return true;
    return extra.find(c) != std::u32string_view::npos;
}

bool joiner(char32_t c) {
    return c == U'\'' || c == U'-' || c == U'\u2011' || c == U'\u2019';
}

}  // namespace

std::vector<WordRange> words(std::string_view text, std::u32string_view extra) {
    std::vector<WordRange> out;
    std::size_t pos = 0;
    // One character of look-ahead: a joiner needs to see what follows it.
    auto peek = [&](std::size_t at, std::size_t& next) {
        next = at;
        return tavrinel_unicode::utf::next_utf8(text, next);
    };
    while (pos < text.size()) {
        std::size_t next;
        char32_t c = peek(pos, next);
        if (!word_char(c, extra)) {
            pos = next;
            continue;
        }
        std::size_t start = pos;
        pos = next;
        while (pos < text.size()) {
            c = peek(pos, next);
            if (word_char(c, extra)) {
                pos = next;
                continue;
            }
            // Text ending in a joiner stops here, before the look-ahead would read past the end.
            // The joiner stays out of the range: with no extra characters, "don't-" gives [0, 5),
            // and "a--b" gives [0, 1) and [3, 4).
            if (!joiner(c) || next >= text.size()) break;
            std::size_t after;
            if (!word_char(peek(next, after), extra)) break;
            pos = after;
        }
        out.emplace_back(start, pos);
    }
    return out;
}

}  // namespace tavrinel_spell
