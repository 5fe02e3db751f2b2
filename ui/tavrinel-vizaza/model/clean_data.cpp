/*
 * Turns the shown text of a cell into a cleaned entry. Characters are removed first, then the
 * result is tried as a date, then as a number, and otherwise kept as text. Both public functions
 * work on decoded code points, because many of the characters concerned take several bytes in
 * UTF-8.
 */
#include "tavrinel-vizaza/model/clean_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/tool_helpers.h"
#include "tavrinel-vizaza/model/typed_values.h"

namespace tavrinel_vizaza::clean_data {

namespace {

namespace utf = tavrinel_unicode::utf;

bool space_like(char32_t c) {
    return c == 0x09 || c == 0x20 || c == 0xA0 || c == 0x2007 || c == 0x2009 || c == 0x202F || c == 0x3000;
}

bool non_printing(char32_t c) {
    // The line feed is spared, so line breaks inside a cell survive.
    return (c <= 0x1F && c != 0x0A) || (c >= 0x7F && c <= 0x9F) || (c >= 0x200B && c <= 0x200D) || c == 0x2060 ||
           c == 0xFEFF;
}

bool white(char32_t c) {
    // Adds the line breaks to the space-like set. Used for trimming the ends only, so a break
    // between digits stays in the text.
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || space_like(c);
}

using chars::decoded;
using chars::encoded;

}  // namespace

std::optional<double> text_number(std::string_view text) {
    std::u32string t = decoded(text);
    const auto lead = std::find_if_not(t.begin(), t.end(), white);
    t.erase(t.begin(), lead);
    while (!t.empty() && white(t.back())) t.pop_back();
    // Spaces inside go too, so "1 234.5" reads as 1234.5.
    std::erase_if(t, space_like);
    if (t.empty()) return std::nullopt;
    bool negative = false;
    // Accounting notation: "(12.50)" is -12.5, as is "12.50-" below.
    if (t.size() >= 2 && t.front() == U'(' && t.back() == U')') {
        t = t.substr(1, t.size() - 2);
        negative = true;
    } else if (t.back() == U'-') {
        t.pop_back();
        negative = true;
    }
    std::replace(t.begin(), t.end(), char32_t{0x2212}, U'-');
    const std::string s = encoded(t);
    std::optional<double> value;
    const std::size_t point = s.rfind('.');
    if (point == std::string::npos) {
        value = fill::parse_number(s);
    } else {
        const std::string_view after = std::string_view(s).substr(point + 1);
        // Exactly three digits after the last point could be a thousands group, so "1.234" is
        // refused while "1.25" and "1.2345" pass.
        if (after.empty() || after.size() == 3 ||
            !std::all_of(after.begin(), after.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        std::string number;
        for (char c : std::string_view(s).substr(0, point))
            if (c != ',') number += c;
        number += '.';
        number += after;
        // The point just appended guarantees a match, so this is never npos.
        const std::size_t signs = number.find_first_not_of('-');
        if (!std::all_of(number.begin() + static_cast<std::ptrdiff_t>(signs), number.end(),
                         [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
            return std::nullopt;
        double v = 0;
        const char* end = number.data() + number.size();
        const auto [at, ec] = std::from_chars(number.data(), end, v);
        // The whole text must be consumed: "1.2.5" stops at its second point and is refused.
        if (ec != std::errc() || at != end) return std::nullopt;
        value = v;
    }
    if (!value) return std::nullopt;
    // fabs keeps a doubly marked number negative: "(-5.25)" is -5.25.
    return negative ? -std::fabs(*value) : *value;
}

std::optional<std::string> clean_input(std::string_view shown, const CleanOptions& options) {
    std::u32string t = decoded(shown);
    // Tabs belong to both sets. With this option on, "a", tab, "b" becomes "ab"; with only the
    // space option it becomes "a b".
    if (options.nonprint) std::erase_if(t, non_printing);
    if (options.spaces) {
        std::u32string out;
        bool gap = false;
        for (char32_t c : t) {
            if (space_like(c)) {
                // A space is only noted here and written before the next visible character, so
                // runs shrink to one and both ends are dropped.
                gap = !out.empty();
                continue;
            }
            if (gap) out.push_back(U' ');
            gap = false;
            out.push_back(c);
        }
        t = std::move(out);
    }
    const std::string result = encoded(t);
    // Codes such as "007" would lose their zeros as numbers; "0.5" is not affected.
    const bool leading_zero = result.size() >= 2 && result[0] == '0' && result[1] >= '0' && result[1] <= '9';
    if (options.dates)
        if (auto date = text_date(result)) return date;
    if (options.numbers && !leading_zero &&
        std::any_of(result.begin(), result.end(), [](char c) { return c >= '0' && c <= '9'; }))
        if (auto n = text_number(result)) return fill::number_input(*n);
    // The leading apostrophe marks explicit text, so the cleaned string is not read as a number or
    // a formula when entered.
    if (result != shown) return "'" + result;
    // Nothing to change in this cell.
    return std::nullopt;
}

}  // namespace tavrinel_vizaza::clean_data
