/*
 * Fixes how words() divides text, mostly through cut(), which turns the returned byte ranges into
 * strings that a row can list. The last test looks at the raw offsets instead.
 */
#include "tavrinel-spell/words.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_spell::words;

// Ranges are half-open, hence the length b - a. The characters in extra count as word characters
// on top of the usual ones.
std::vector<std::string> cut(std::string_view text, std::u32string_view extra = {}) {
    std::vector<std::string> out;
    for (auto [a, b] : words(text, extra)) out.emplace_back(text.substr(a, b - a));
    return out;
}

using Words = std::vector<std::string>;

TEST(Words, PartRows) {
    struct Case {
        const char* text;
        Words want;
    };
    // An apostrophe or hyphen joins only when it stands alone between word characters, so
    // rock-'n'-roll falls into three. A byte that is not UTF-8 separates words; its literal is
    // written in two pieces because \xFFb would read as one escape.
    for (const auto& [text, want] : std::initializer_list<Case>{
             {"", {}},
             {"  ,.!", {}},
             {"Привет, мир!", {"Привет", "мир"}},
             {"'quoted'", {"quoted"}},
             {"well--known", {"well", "known"}},
             {"end-", {"end"}},
             {"rock-'n'-roll", {"rock", "n", "roll"}},
             {"don't e-mail rock'n'roll 3-й", {"don't", "e-mail", "rock'n'roll", "3-й"}},
             {"don’t non‑stop", {"don’t", "non‑stop"}},
             {"soft\u00ADhyphen", {"soft", "hyphen"}},
             {"кафе\u0301 \u0301a", {"кафе\u0301", "\u0301a"}},
             {"abc123def", {"abc123def"}},
             {"snake_case", {"snake", "case"}},
             {"a.b", {"a", "b"}},
             {"x''y", {"x", "y"}},
             {"½ Ⅻ ٣", {"½", "Ⅻ", "٣"}},
             {"日本語テキスト", {"日本語テキスト"}},
             {"a\xFF"
              "b",
              {"a", "b"}},
         }) {
        EXPECT_EQ(cut(text), want) << text;
    }
}

// Extra characters are full word characters, not mere joiners: _x_ keeps its outer underscores,
// while 'quoted' loses its quotes.
TEST(Words, ExtraCharacters) {
    EXPECT_EQ(cut("snake_case", U"_"), (Words{"snake_case"}));
    EXPECT_EQ(cut("soft\u00ADhyphen", U"\u00AD"), (Words{"soft\u00ADhyphen"}));
    EXPECT_EQ(cut("_x_", U"_"), (Words{"_x_"}));
}

TEST(Words, RangesAreByteOffsets) {
    auto r = words("Привет, мир!");
    ASSERT_EQ(r.size(), 2u);
    // Six Cyrillic letters of two bytes end at 12; the comma and the space take 12 and 13, so мир
    // covers 14 to 20.
    EXPECT_EQ(r[0], (tavrinel_spell::WordRange{0, 12}));
    EXPECT_EQ(r[1], (tavrinel_spell::WordRange{14, 20}));
}

}  // namespace TAVRINEL_FILE_LOCAL
