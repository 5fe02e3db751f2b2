/*
 * Converts list levels and abstract list definitions between the text model and their XML
 * elements. Writing goes from list_style_el through level_el, reading from read_list_style through
 * get_level, and both use the same word tables, so a word changed on one side must change on the
 * other. Reading is lenient: a missing or unknown level attribute gets a default, while a bad list
 * id skips the whole definition.
 */
#include "codec-kzx/parts/numbering.h"

#include "codec-kzx/parts/properties.h"
#include "codec-kzx/parts/styles.h"

#include <algorithm>

namespace codec_kzx::styles {

namespace {

using tavrinel_text_model::numbering::Suffix;
using tavrinel_text_model::styles::Alignment;
using tavrinel_text_model::styles::CharProps;
using tavrinel_text_model::styles::ParaProps;

// Indexed by the enumerator's value in both directions, so the order must follow NumFormat, and a
// new format needs its word at the same position.
constexpr std::string_view NUMFMT_WORDS[] = {
    "decimal",     "decimal-zero",  "lower-letter",  "upper-letter", "lower-roman",
    "upper-roman", "russian-lower", "russian-upper", "bullet",       "none",
};

std::string_view suffix_word(Suffix s) {
    switch (s) {
        case Suffix::Space:
            return "space";
        case Suffix::Nothing:
            return "nothing";
        case Suffix::Tab:
            break;
    }
    return "tab";
}

}  // namespace

std::string_view numfmt_word(NumFormat f) {
    return NUMFMT_WORDS[static_cast<std::size_t>(f)];
}

NumFormat parse_numfmt(std::string_view text) {
    auto it = std::ranges::find(NUMFMT_WORDS, text);
    if (it == std::end(NUMFMT_WORDS)) return NumFormat::Decimal;
    return static_cast<NumFormat>(it - std::begin(NUMFMT_WORDS));
}

// "A5" and "A+5" both give 5; "A", "A-5" and "A++5" give nothing, because after one optional plus
// at least one digit and nothing but digits must remain.
std::optional<std::uint32_t> lettered_number(std::string_view text, char letter) {
    if (text.size() < 2 || text[0] != letter) return std::nullopt;
    std::string_view digits = text.substr(1);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return xml::parse_int<std::uint32_t>(digits);
}

// Style, legal flag and property elements are written just when they differ from the defaults,
// which get_level puts back when they are absent.
Element level_el(std::uint8_t n, const Level& level) {
    xml::Attrs a;
    a.set("n", std::to_string(n));
    a.set("format", std::string(numfmt_word(level.format)));
    a.text("text", level.text);
    a.set("start", std::to_string(level.start));
    if (level.paragraph_style) a.x("paragraph-style", *level.paragraph_style);
    a.set("align", std::string(props::align_word(level.align)));
    a.set("suffix", std::string(suffix_word(level.suffix)));
    if (level.legal) a.set("legal", "1");
    Element e = std::move(a).into_el("t:level");
    if (level.char_props != CharProps{}) e.children.emplace_back(rpr_el(level.char_props));
    if (level.para_props != ParaProps{}) e.children.emplace_back(ppr_el(level.para_props));
    return e;
}

// Starts from a default Level. Without attributes the result is level 0, decimal, start 1, empty
// text, left-aligned, with a tab as suffix.
std::pair<std::uint8_t, Level> get_level(const Element& e) {
    xml::Reader r(e);
    Level level;
    level.start = r.u32("start").value_or(1);
    level.format = parse_numfmt(e.attr("format").value_or("decimal"));
    level.text = r.text("text").value_or("");
    level.align = props::parse_align(e.attr("align").value_or("")).value_or(Alignment::Left);
    auto suffix = e.attr("suffix").value_or("");
    // Any word other than "nothing" and "space", or none, means a tab, matching the fallback of
    // suffix_word.
    level.suffix = suffix == "nothing" ? Suffix::Nothing : suffix == "space" ? Suffix::Space : Suffix::Tab;
    if (auto v = e.attr("legal")) level.legal = xml::parse_bool(*v).value_or(false);
    if (auto v = r.x("paragraph-style")) level.paragraph_style = std::string(*v);
    if (const Element* rpr = e.child("t:rpr")) level.char_props = props::get_char(xml::Reader(*rpr));
    if (const Element* ppr = e.child("t:ppr")) level.para_props = props::get_para(xml::Reader(*ppr));
    return {r.u8("n").value_or(0), std::move(level)};
}

Element list_style_el(std::uint32_t number, const AbstractNum& abstract) {
    xml::Attrs a;
    // The letter must match the one read_list_style passes to lettered_number; number 5 becomes
    // "A5".
    a.set("id", "A" + std::to_string(number));
    Element e = std::move(a).into_el("t:list-style");
    for (const auto& [n, level] : abstract.levels) e.children.emplace_back(level_el(n, level));
    return e;
}

void read_list_style(const Element& e, NumberingDefs& defs) {
    auto id = e.attr("id");
    auto number = id ? lettered_number(*id, 'A') : std::nullopt;
    if (!number) return;
    AbstractNum abstract;
    for (const Element& child : e.children_named("t:level")) {
        auto [n, level] = get_level(child);
        // The last level with a given number wins, so two levels without "n" both land on 0 and
        // the second remains.
        abstract.levels.insert_or_assign(n, std::move(level));
    }
    // A repeated id replaces the earlier definition as a whole; levels are not merged. A list
    // style without levels is still stored, as an empty definition.
    defs.abstracts.insert_or_assign(*number, std::move(abstract));
}

}  // namespace codec_kzx::styles
