// List definitions and instances, and the running counters that number the
// paragraphs of a document in reading order.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "tavrinel-text-model/styles.h"

namespace tavrinel_text_model::numbering {

enum class NumFormat : std::uint8_t {
    Decimal,
    DecimalZero,
    LowerLetter,
    UpperLetter,
    LowerRoman,
    UpperRoman,
    RussianLower,
    RussianUpper,
    Bullet,
    None,
};

enum class Suffix : std::uint8_t { Tab, Space, Nothing };

// Debug names: the bare variant name.
std::string_view name_of(NumFormat f);
std::string_view name_of(Suffix s);

struct Level {
    std::uint32_t start = 1;
    NumFormat format = NumFormat::Decimal;
    std::optional<std::string> paragraph_style;
    std::string text;
    styles::Alignment align = styles::Alignment::Left;
    styles::ParaProps para_props;
    styles::CharProps char_props;
    Suffix suffix = Suffix::Tab;
    bool legal = false;
    bool operator==(const Level&) const = default;
};

struct AbstractNum {
    std::map<std::uint8_t, Level> levels;
    bool operator==(const AbstractNum&) const = default;
};

struct OutlineLink {
    std::uint32_t base = 0;
    bool restart_each = false;
    bool operator==(const OutlineLink&) const = default;
};

struct Num {
    std::uint32_t abstract_id = 0;
    std::map<std::uint8_t, std::uint32_t> start_overrides;
    std::map<std::uint8_t, Level> level_overrides;
    std::optional<OutlineLink> outline;
    // The instance whose counters this one numbers on: an ODF list item that
    // overrides its list's style shows its own format but keeps the count.
    std::optional<std::uint32_t> counts_with;
    bool operator==(const Num&) const = default;
};

struct OutlineBase {
    bool valid = false;
    std::uint32_t base = 0;
    bool operator==(const OutlineBase&) const = default;
};

struct NumberingDefs {
    std::map<std::uint32_t, AbstractNum> abstracts;
    std::map<std::uint32_t, Num> nums;

    // The effective level of instance `num` at `level`, as an owned copy.
    std::optional<Level> level(std::uint32_t num, std::uint8_t level) const;
    OutlineBase outline_base(std::uint32_t num) const;
    bool operator==(const NumberingDefs&) const = default;
};

struct Numbered {
    Level level;
    std::string label;
};

struct Numberer {
    // Levels 0 to 9 are counted, as ODF has ten (DOCX nine); deeper indices
    // share the counter of level 9.
    static constexpr std::size_t LEVELS = 10;
    using Counters = std::array<std::optional<std::uint32_t>, LEVELS>;

    // The paragraph's effective level and label; nothing (state unchanged) for
    // a missing level, an invalid outline link or an exhausted counter.
    std::optional<Numbered> next(const NumberingDefs& defs, std::uint32_t num, std::uint8_t level);

    std::map<std::uint32_t, Counters> counters;                       // per list key
    std::set<std::pair<std::uint32_t, std::uint8_t>> applied_starts;  // (instance, level) starts applied once
    bool operator==(const Numberer&) const = default;
};

// Past this value roman numerals give way to decimal digits, so a hostile
// start value cannot make megabyte labels; up to it a label stays within the
// 64 characters that letter labels are capped at.
inline constexpr std::uint32_t ROMAN_MAX = 49'999;

std::string format_number(std::uint32_t value, NumFormat format);
std::string roman(std::uint32_t value);
// Letter numbering over an alphabet whose entries are single characters in UTF-8.
std::string letters(std::uint32_t value, std::span<const std::string_view> alphabet);

}  // namespace tavrinel_text_model::numbering
