/*
 * Ranks font files by keywords found in their lower-cased names, and maps a character to the
 * keywords for its script. Both work from constant tables in which order is meaning: an earlier
 * keyword is preferred, and an earlier script row wins.
 */
#include "tavrinel-ui/text/system_fonts.h"

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include "tavrinel-base/ascii.h"

namespace tavrinel_ui::text {

namespace fs = std::filesystem;

namespace {

// Unused range slots hold `none`, and unused keyword slots stay empty views at the end, which is
// where script_keywords cuts the list.
struct ScriptRow {
    std::array<std::pair<char32_t, char32_t>, 4> ranges;
    std::array<std::string_view, 7> keywords;
};

// The lower bound exceeds the upper, so no character matches. A zeroed pair would match U+0000.
constexpr std::pair<char32_t, char32_t> none{1, 0};

// In the order they are tried: a character takes the first row that has it.
constexpr std::array<ScriptRow, 9> scripts = {{
    {{{{0x0590, 0x05FF}, none, none, none}}, {"hebrew", "arial hb", "arial unicode"}},
    {{{{0x0600, 0x06FF}, {0x0750, 0x077F}, none, none}}, {"arabic", "geezapro", "segoeui", "arial unicode"}},
    {{{{0x10A0, 0x10FF}, {0x2D00, 0x2D2F}, none, none}}, {"georgian", "kefa", "arial unicode", "sylfaen"}},
    {{{{0x0530, 0x058F}, none, none, none}}, {"armenian", "mshtakan", "arial unicode"}},
    {{{{0x0900, 0x097F}, none, none, none}}, {"devanagari", "kohinoor", "nirmala", "mangal"}},
    {{{{0x0E00, 0x0E7F}, none, none, none}}, {"thai", "thonburi", "ayuthaya", "arial unicode"}},
    {{{{0xAC00, 0xD7AF}, {0x3130, 0x318F}, {0x1100, 0x11FF}, none}},
     {"applesdgothic", "malgun", "notosanskr", "notosanscjk", "arial unicode"}},
    {{{{0x3040, 0x30FF}, none, none, none}}, {"hiragino", "notosansjp", "notosanscjk", "yu gothic", "msgothic"}},
    {{{{0xF900, 0xFAFF}, {0x4E00, 0x9FFF}, {0x3400, 0x4DBF}, {0x2E80, 0x2FDF}}},
     {"pingfang", "hiragino", "notosanscjk", "notosanssc", "msyh", "simsun", "arial unicode"}},
}};

// The index is the priority, so moving an entry changes which files come first.
constexpr std::array<std::string_view, 12> priority_keywords = {"noto",   "pingfang", "hiragino",      "arial unicode",
                                                                "dejavu", "segoeui",  "msyh",          "yu gothic",
                                                                "malgun", "nirmala",  "applesdgothic", "sfns"};

constexpr std::array<std::string_view, 14> styled_keywords = {"bold",   "black", "heavy",   "semibold", "medium",
                                                              "light",  "thin",  "italic",  "oblique",  "condensed",
                                                              "narrow", "mono",  "display", "ui-"};

}  // namespace

// Builds the keys once per file, not at each comparison. A name with "noto" and "bold" gets
// priority 0 and styled, so it follows plain "noto" files but precedes any "pingfang" file; a name
// with no keyword gets 12 and goes last.
void sort_by_preference(std::vector<fs::path>& files) {
    struct Keyed {
        std::size_t priority;
        bool styled;
        std::string name;
        fs::path path;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(files.size());
    // The paths are moved out here and moved back in sorted order at the end, so `files` holds no
    // usable paths in between.
    for (auto& path : files) {
        std::string name = lower_file_name(path);
        std::size_t priority = priority_keywords.size();
        for (std::size_t i = 0; i < priority_keywords.size(); ++i)
            if (name.find(priority_keywords[i]) != std::string::npos) {
                priority = i;
                break;
            }
        bool styled =
            std::ranges::any_of(styled_keywords, [&](std::string_view k) { return name.find(k) != std::string::npos; });
        keyed.push_back({priority, styled, std::move(name), std::move(path)});
    }
    std::ranges::stable_sort(keyed, [](const Keyed& a, const Keyed& b) {
        return std::tie(a.priority, a.styled, a.name) < std::tie(b.priority, b.styled, b.name);
    });
    for (std::size_t i = 0; i < files.size(); ++i) files[i] = std::move(keyed[i].path);
}

std::span<const std::string_view> script_keywords(char32_t c) {
    for (const auto& row : scripts)
        for (const auto& [lo, hi] : row.ranges)
            if (c >= lo && c <= hi) {
                // U+05D0 falls in the first row, whose first empty slot is at 3, so three keywords
                // are returned. A full row has no empty slot and yields all seven. The span points
                // into the constant table and stays valid after the call.
                auto used = std::ranges::find(row.keywords, std::string_view{}) - row.keywords.begin();
                return std::span(row.keywords).first(static_cast<std::size_t>(used));
            }
    return {};
}

}  // namespace tavrinel_ui::text
