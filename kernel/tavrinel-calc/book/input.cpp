// Typed cell input: deciding whether text is a formula, a number, a date, a
// logical, an error or text.
#include <algorithm>
#include <array>
#include <string>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/format/locale.h"
#include "tavrinel-calc/format/number_text.h"
#include "tavrinel-calc/formula/parser.h"

namespace tavrinel_calc::book {

namespace {

bool same_word(std::string_view a, std::string_view b) {
    return tavrinel_base::ascii::equal_fold(a, b);
}

// True for the second and later bytes of a UTF-8 character, which have the form 10xxxxxx: in "é"
// (C3 A9) it is false for C3 and true for A9.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// The byte of `typed` a position in its conversion stands for: the end of
// the shortest prefix whose conversion already reaches past it with the
// same bytes. Names and separators change length in the conversion, so the
// prefixes are tried in turn; long texts keep the position as it is.
std::size_t typed_position(std::string_view typed, const std::string& converted, std::size_t at,
                           const locale::Locale& loc) {
    // Each prefix is converted from its start, so the work grows with the square of the length;
    // this bound keeps it small.
    constexpr std::size_t LONGEST_MAPPED = 2048;
    if (at >= converted.size()) return typed.size();
    if (typed.size() > LONGEST_MAPPED) return std::min(at, typed.size());
    for (std::size_t end = 1; end <= typed.size(); ++end) {
        // A prefix that would end inside a character is passed over, so convert sees whole
        // characters only.
        if (end < typed.size() && continuation(typed[end])) continue;
        const std::string prefix = locale::convert(typed.substr(0, end), loc, locale::EN);
        // Length alone is not enough: a half-typed name may convert to other bytes than the full
        // one, so everything up to and including `at` must agree.
        if (prefix.size() > at && prefix.compare(0, at + 1, converted, 0, at + 1) == 0) {
            std::size_t start = end - 1;
            while (start > 0 && continuation(typed[start])) --start;
            return start;
        }
    }
    return typed.size();
}

}  // namespace

// The first " / " in described() is always the one between the languages: the Russian part is cut
// before any such separator, and the quoted piece is a single character.
std::string InputError::refusal(std::string_view typed) const {
    const std::string both = described(typed);
    const std::size_t split = both.find(" / ");
    return "ошибка в формуле: " + both.substr(0, split) + " / formula error: " + both.substr(split + 3);
}

std::string InputError::described(std::string_view typed) const {
    // `position` counts from after the "=", and the number shown counts characters of the whole
    // text from 1. For "=1+)" with position 2, `at` is 3, the loop adds three, and the message
    // names character 4 and quotes ")".
    const std::size_t skip = typed.starts_with('=') ? 1 : 0;
    const std::size_t at = std::min(typed.size(), position + skip);
    std::size_t number = 1;
    for (std::size_t i = 0; i < at; ++i) number += continuation(typed[i]) ? 0 : 1;
    std::string shown;
    if (at < typed.size()) {
        std::size_t end = at + 1;
        while (end < typed.size() && continuation(typed[end])) ++end;
        shown = typed.substr(at, end - at);
    }
    const std::size_t split = message.find(" / ");
    const std::string ru = message.substr(0, split);
    // A message without a separator serves for both languages.
    const std::string en = split == std::string::npos ? ru : message.substr(split + 3);
    const bool unexpected = message == parser::msg::UNEXPECTED_TOKEN || message == lexer::msg::UNEXPECTED_CHAR ||
                            message == parser::msg::TRAILING_INPUT;
    const bool quoted = unexpected && !shown.empty() && shown != " ";
    const std::string n = std::to_string(number);
    return ru + (quoted ? " «" + shown + "»" : "") + " (знак " + n + ") / " + en + (quoted ? " '" + shown + "'" : "") +
           " (character " + n + ")";
}

std::expected<void, InputError> Workbook::set_input(std::size_t s, std::uint32_t r, std::uint32_t c,
                                                    std::string_view text) {
    // A lone "=" is not taken as a formula and goes on to the value tests below.
    if (text.size() >= 2 && text[0] == '=') return set_formula(s, r, c, text.substr(1));
    Value v;
    if (!text.empty()) {
        if (auto n = number_text::parse_number_in(text, date_system))
            v = Value(*n);
        else if (auto b = number_text::logical_word(text))
            v = Value::boolean(*b);
        else if (auto e = value::parse_error(text))
            v = Value(*e);
        else
            v = Value::text(text);
    }
    // Empty text arrives here as a default Value.
    set_value(s, r, c, std::move(v));
    return {};
}

std::expected<void, InputError> Workbook::set_input_in(std::size_t s, std::uint32_t r, std::uint32_t c,
                                                       std::string_view text, const locale::Locale& loc) {
    // A leading apostrophe forces text and is not stored: "'12" becomes the text 12, with no
    // number test.
    if (!text.empty() && text[0] == '\'') {
        set_value(s, r, c, Value::text(text.substr(1)));
        return {};
    }
    if (text.size() >= 2 && text[0] == '=') {
        if (loc.code == "en") return set_input(s, r, c, text);
        const std::string converted = locale::convert(text, loc, locale::EN);
        auto put = set_input(s, r, c, converted);
        if (!put && converted.starts_with('=')) {
            // The position as the user typed it, not in the canonical form.
            const std::size_t at = typed_position(text, converted, put.error().position + 1, loc);
            // The parser's position leaves out the "=", so one was added for the mapping and is
            // taken off again here, held at 0.
            put.error().position = at > 0 ? at - 1 : 0;
        }
        return put;
    }
    if (auto n = locale::parse_number_in(text, loc, date_system)) {
        set_value(s, r, c, Value(*n));
        return {};
    }
    if (same_word(text, loc.true_word) || same_word(text, loc.false_word)) {
        set_value(s, r, c, Value::boolean(same_word(text, loc.true_word)));
        return {};
    }
    // A local error word is replaced by its canonical spelling, which set_input then reads.
    for (const auto& [canonical, local] : loc.errors)
        if (same_word(text, local)) return set_input(s, r, c, canonical);
    // What the locale does not claim is still read by the canonical rules, and becomes text if
    // those fail too.
    return set_input(s, r, c, text);
}

}  // namespace tavrinel_calc::book
