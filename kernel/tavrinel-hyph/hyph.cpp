/*
 * Connects a language to its parsed patterns and turns the engine's character positions into byte
 * slices. A call fetches the language's cell, parsing on first use, asks it for breaks and stores
 * their byte offsets; next_piece then steps through these. The slices view the caller's word,
 * which must outlive them.
 */
#include "tavrinel-hyph/hyph.h"

#include <array>
#include <memory>
#include <mutex>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_hyph {

namespace {

struct Cell {
    std::once_flag once;
    std::unique_ptr<const engine::Patterns> patterns;
};

}  // namespace

const engine::Patterns& patterns(Lang lang) {
    // Never destroyed: other threads may still read a language at exit.
    static auto* cells = new std::array<Cell, langs::COUNT>();
    Cell& cell = (*cells)[static_cast<std::size_t>(lang)];
    // If parsing throws, the flag stays unset and the next caller tries again.
    std::call_once(cell.once, [&] {
        cell.patterns = std::make_unique<const engine::Patterns>(engine::Patterns::parse(langs::pattern_text(lang)));
    });
    return *cell.patterns;
}

Syllables hyphenate(std::string_view word, Lang lang) {
    const auto& i = langs::info(lang);
    return hyphenate_bounded(word, lang, i.left_min, i.right_min);
}

Syllables hyphenate_bounded(std::string_view word, Lang lang, std::size_t left_min, std::size_t right_min) {
    Syllables s;
    s.word = word;
    const auto breaks = patterns(lang).breaks(word, left_min, right_min);
    // Character counts to the byte offsets where those characters start.
    std::size_t pos = 0, chars = 0;
    // Breaks come in ascending order, so one forward pass is enough: for "дорога", breaks 2 and 4
    // become bytes 4 and 8.
    for (std::size_t b : breaks) {
        while (chars < b && pos < word.size()) {
            tavrinel_unicode::utf::next_utf8(word, pos);
            ++chars;
        }
        s.offsets.push_back(pos);
    }
    s.offsets.push_back(word.size());
    return s;
}

std::optional<std::string_view> Syllables::next_piece() {
    if (next >= offsets.size()) return std::nullopt;
    const std::size_t end = offsets[next++];
    const std::string_view piece = word.substr(start, end - start);
    start = end;
    return piece;
}

// Walks a copy, so the cursor here does not move; pieces already taken by next_piece are left out.
std::vector<std::string_view> Syllables::pieces() const {
    Syllables copy = *this;
    std::vector<std::string_view> out;
    while (auto p = copy.next_piece()) out.push_back(*p);
    return out;
}

}  // namespace tavrinel_hyph
