#pragma once
// Where a word may be hyphenated, in 46 languages: text in, pieces out.
// Each language's patterns are parsed on first use and then kept.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "tavrinel-hyph/engine.h"
#include "tavrinel-hyph/langs.h"

namespace tavrinel_hyph {

using langs::Lang;

// The pieces of a word, as slices of the word given; joined they give it back.
struct Syllables {
    std::vector<std::size_t> offsets;  // each break's byte offset, then the word's length
    std::string_view word;
    std::size_t next = 0;
    std::size_t start = 0;

    std::optional<std::string_view> next_piece();
    std::vector<std::string_view> pieces() const;
};

Syllables hyphenate(std::string_view word, Lang lang);
Syllables hyphenate_bounded(std::string_view word, Lang lang, std::size_t left_min, std::size_t right_min);

// The language's parsed patterns, parsed once per process; threads that ask
// during the parse wait for it.
const engine::Patterns& patterns(Lang lang);

}  // namespace tavrinel_hyph
