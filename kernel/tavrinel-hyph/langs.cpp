/*
 * Maps a language to its minima, codes and pattern bytes, and a two-letter code back to its
 * language. The enum's number indexes both tables, so Lang, INFO and PATTERN_TEXTS must stay in
 * the same order; a row moved in one alone would silently pair a language with another's data.
 */
#include "tavrinel-hyph/langs.h"

#include <span>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_hyph::langs {

// A const array at namespace scope has internal linkage unless declared extern.
extern const std::span<const std::uint8_t> PATTERN_TEXTS[COUNT];

namespace {

constexpr Info INFO[COUNT] = {
    {{"af"}, 1, 2},
    {{"sq"}, 2, 2},
    {{"as"}, 2, 2},
    {{"be"}, 2, 2},
    {{"bn"}, 2, 2},
    {{"bg"}, 2, 2},
    {{"ca"}, 2, 2},
    {{"hr"}, 2, 2},
    {{"cs"}, 2, 2},
    {{"da"}, 2, 2},
    {{"nl"}, 2, 2},
    {{"en"}, 2, 3},
    {{"et"}, 2, 3},
    {{"fi"}, 2, 2},
    {{"fr"}, 2, 2},
    {{"gl"}, 2, 2},
    {{"ka"}, 1, 2},
    {{"de"}, 2, 2},
    {{"el"}, 1, 1},
    {{"gu"}, 2, 2},
    {{"hi"}, 2, 2},
    {{"is"}, 2, 2},
    {{"it"}, 2, 2},
    {{"kn"}, 2, 2},
    {{"ku"}, 2, 2},
    {{"la"}, 2, 2},
    {{"lt"}, 2, 2},
    {{"ml"}, 2, 2},
    {{"mr"}, 2, 2},
    {{"mn"}, 2, 2},
    {{"no", "nb", "nn"}, 2, 2},
    {{"or"}, 2, 2},
    {{"pa"}, 2, 2},
    {{"pl"}, 2, 2},
    {{"pt"}, 2, 3},
    {{"ru"}, 2, 2},
    {{"sa"}, 2, 2},
    {{"sr"}, 2, 2},
    {{"sl"}, 2, 2},
    {{"es"}, 2, 2},
    {{"sv"}, 2, 2},
    {{"ta"}, 2, 2},
    {{"te"}, 2, 2},
    {{"tr"}, 2, 2},
    {{"tk"}, 2, 2},
    {{"uk"}, 2, 2},
};

}  // namespace

const Info& info(Lang lang) {
    return INFO[static_cast<std::size_t>(lang)];
}

std::string_view pattern_text(Lang lang) {
    const auto bytes = PATTERN_TEXTS[static_cast<std::size_t>(lang)];
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<Lang> from_iso(std::string_view two) {
    if (!tavrinel_unicode::utf::valid_utf8(two)) return std::nullopt;
    // The emptiness test matters because unused code slots are empty: without it an empty tag
    // would match the first row.
    for (std::size_t i = 0; i < COUNT; ++i)
        for (std::string_view code : INFO[i].codes)
            if (!code.empty() && code == two) return static_cast<Lang>(i);
    return std::nullopt;
}

}  // namespace tavrinel_hyph::langs
