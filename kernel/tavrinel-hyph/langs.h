#pragma once
// The 46 hyphenation languages: their codes, the fewest characters kept
// before the first and after the last break, and their pattern texts.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrinel_hyph::langs {

enum class Lang : std::uint8_t {
    Afrikaans,
    Albanian,
    Assamese,
    Belarusian,
    Bengali,
    Bulgarian,
    Catalan,
    Croatian,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Finnish,
    French,
    Galician,
    Georgian,
    German,
    Greek,
    Gujarati,
    Hindi,
    Icelandic,
    Italian,
    Kannada,
    Kurdish,
    Latin,
    Lithuanian,
    Malayalam,
    Marathi,
    Mongolian,
    Norwegian,
    Oriya,
    Panjabi,
    Polish,
    Portuguese,
    Russian,
    Sanskrit,
    Serbian,
    Slovenian,
    Spanish,
    Swedish,
    Tamil,
    Telugu,
    Turkish,
    Turkmen,
    Ukrainian,
};

inline constexpr std::size_t COUNT = 46;

struct Info {
    std::string_view codes[3];  // unused ones empty
    std::uint8_t left_min, right_min;
};

const Info& info(Lang lang);
// The language's pattern text (hyph-utf8 TeX conventions), kept whole.
std::string_view pattern_text(Lang lang);

// Two bytes compared exactly with each language's codes in table order:
// callers fold the tag's letters and pass its first two bytes.
std::optional<Lang> from_iso(std::string_view two);

}  // namespace tavrinel_hyph::langs
