// Typed cell input: deciding whether text is a formula, a number, a date, a
// logical, an error or text.
#include <array>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/book/book.h"
#include "tavrinel-calc/format/locale.h"
#include "tavrinel-calc/format/number_text.h"

namespace tavrinel_calc::book {

namespace {

bool same_word(std::string_view a, std::string_view b) {
    return tavrinel_base::ascii::equal_fold(a, b);
}

}  // namespace

std::expected<void, InputError> Workbook::set_input(std::size_t s, std::uint32_t r, std::uint32_t c,
                                                    std::string_view text) {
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
    set_value(s, r, c, std::move(v));
    return {};
}

std::expected<void, InputError> Workbook::set_input_in(std::size_t s, std::uint32_t r, std::uint32_t c,
                                                       std::string_view text, const locale::Locale& loc) {
    if (!text.empty() && text[0] == '\'') {
        set_value(s, r, c, Value::text(text.substr(1)));
        return {};
    }
    if (text.size() >= 2 && text[0] == '=') {
        if (loc.code == "en") return set_input(s, r, c, text);
        return set_input(s, r, c, locale::convert(text, loc, locale::EN));
    }
    if (auto n = locale::parse_number_in(text, loc, date_system)) {
        set_value(s, r, c, Value(*n));
        return {};
    }
    if (same_word(text, loc.true_word) || same_word(text, loc.false_word)) {
        set_value(s, r, c, Value::boolean(same_word(text, loc.true_word)));
        return {};
    }
    for (const auto& [canonical, local] : loc.errors)
        if (same_word(text, local)) return set_input(s, r, c, canonical);
    return set_input(s, r, c, text);
}

}  // namespace tavrinel_calc::book
