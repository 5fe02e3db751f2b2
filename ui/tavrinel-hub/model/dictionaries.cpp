/*
 * Labels a dictionary tag with a Russian language name from a small fixed table, or hands the tag
 * back.
 */
#include "tavrinel-hub/model/dictionaries.h"

#include <array>
#include <utility>

namespace tavrinel_hub::dictionaries {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> LANGUAGES = {{
    {"ru", "русский"},
    {"en", "английский"},
    {"uk", "украинский"},
    {"be", "белорусский"},
    {"kk", "казахский"},
    {"de", "немецкий"},
    {"fr", "французский"},
    {"es", "испанский"},
    {"it", "итальянский"},
    {"pl", "польский"},
    {"tr", "турецкий"},
    {"nl", "нидерландский"},
}};

}  // namespace

std::string language_name(std::string_view tag) {
    // With no separator the whole tag is the code: "de" gives "немецкий (de)", "en-GB" looks up
    // "en", and "deu" matches nothing.
    const std::string_view code = tag.substr(0, tag.find_first_of("_-"));
    for (const auto& [known, name] : LANGUAGES)
        if (code == known) return std::string(name) + " (" + std::string(tag) + ")";
    return std::string(tag);
}

}  // namespace tavrinel_hub::dictionaries
