// The kinds of DOCX features the compatibility scan counts, one row each: how
// a row is found in a package and how the report tells it.
#pragma once

#include "tavrinel-xml/element.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace codec_ooxml::compat {

inline constexpr std::size_t KIND_COUNT = 107;

enum class WhenKept : uint8_t { ListUnchanged = 0, ListSimplified = 1, Omit = 2 };

enum class Matcher : uint8_t { Elements = 0, Counted = 1, Parts = 2 };

enum class PartRole : uint8_t { Main = 0, Story = 1, Styles = 2, Settings = 3, Numbering = 4 };

enum class Scope : uint8_t {
    MainOnly = 0,
    MainAndStories = 1,
    NotSettings = 2,
    StylesOnly = 3,
    SettingsOnly = 4,
    NumberingOnly = 5,
};

enum class Unit : uint8_t {
    Places = 0,
    Characters = 1,
    Cells = 2,
    Tables = 3,
    Paragraphs = 4,
    Styles = 5,
    Objects = 6,
    Parts = 7,
    Pieces = 8,
    NoAmount = 9,
};

using Filter = bool (*)(const tavrinel_xml::Element&);
using Counter = uint64_t (*)(const tavrinel_xml::Element&);

struct Kind {
    WhenKept when_kept;
    Matcher matcher;
    Scope scope;
    Unit unit;
    std::string_view key;
    std::string_view label;
    std::string_view markup;
    // "|"-separated: element names (Counted: exactly one) or, for Parts,
    // lower-case part-name prefixes.
    std::string_view names;
    std::string_view parents{};  // empty: any parent
    Filter filter = nullptr;
    Counter counter = nullptr;
    std::string_view note{};  // ListSimplified only
};

extern const std::array<Kind, KIND_COUNT> KINDS;

bool admits(Scope scope, PartRole role);

// Calls `f` with each piece of a "|"-separated list.
template <typename F>
void each_name(std::string_view list, F&& f) {
    while (!list.empty()) {
        const auto bar = list.find('|');
        f(list.substr(0, bar));
        if (bar == std::string_view::npos) break;
        list.remove_prefix(bar + 1);
    }
}

}  // namespace codec_ooxml::compat
