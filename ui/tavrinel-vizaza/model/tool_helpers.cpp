/*
 * Small text and array steps for separate tools, each a pure function of its arguments. The date
 * half trims a typed string, cuts it into three parts, checks them against the calendar and writes
 * them in one fixed form. The splitting half works on whole characters: it decodes the displayed
 * text, cuts it by position or by delimiter, and encodes each part back to UTF-8, so a cut cannot
 * land inside a multi-byte character.
 */
#include "tavrinel-vizaza/model/tool_helpers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "tavrinel-unicode/utf.h"

namespace tavrinel_vizaza::chars {

namespace utf = tavrinel_unicode::utf;

std::u32string decoded(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    // The loop has no increment of its own: `next_utf8` moves `i` past the bytes it read.
    for (std::size_t i = 0; i < s.size();) out.push_back(utf::next_utf8(s, i));
    return out;
}

std::string encoded(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char32_t c : s) utf::append_utf8(out, c);
    return out;
}

}  // namespace tavrinel_vizaza::chars

namespace tavrinel_vizaza::solver {

// With 3 variables, row {2, 5} and free index 1 the result is {2, 5, 0, -5}. A row already longer
// than `variables` is not shortened.
std::vector<double> relaxation_row(std::size_t variables, const std::vector<std::size_t>& free_indices,
                                   const std::vector<double>& row) {
    std::vector<double> out = row;
    if (out.size() < variables) out.resize(variables, 0.0);
    // An index past the end of `row` stands for a padded zero coefficient, so its negation is
    // appended without reading `row`.
    for (std::size_t f : free_indices) out.push_back(f < row.size() ? -row[f] : -0.0);
    return out;
}

}  // namespace tavrinel_vizaza::solver

namespace tavrinel_vizaza::clean_data {

namespace {

bool is_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::optional<std::uint32_t> date_part(std::string_view part) {
    if (part.empty() || part.size() > 4) return std::nullopt;
    for (char c : part)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t v = 0;
    // The result code can be ignored: one to four checked digits always parse and fit.
    std::from_chars(part.data(), part.data() + part.size(), v);
    return v;
}

std::optional<std::string> text_date(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    // Running `i` up to and including the length closes the last part, so there is always one part
    // more than there are separators, and empty parts are kept for `date_part` to refuse.
    const auto split = [&](auto at) {
        std::vector<std::string_view> parts;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || at(text[i])) {
                parts.push_back(text.substr(start, i - start));
                start = i + 1;
            }
        return parts;
    };
    std::vector<std::string_view> parts = split([](char c) { return c == '-'; });
    if (parts.size() == 3) {
        // year-month-day: the year written out in full.
        if (parts[0].size() != 4) return std::nullopt;
        // Puts the parts in day, month, year order, so both notations share the checks below.
        std::swap(parts[0], parts[2]);
    } else {
        // Points and slashes count alike, even mixed in one date.
        parts = split([](char c) { return c == '.' || c == '/'; });
    }
    if (parts.size() != 3) return std::nullopt;
    const auto day = date_part(parts[0]);
    const auto month = date_part(parts[1]);
    auto year = date_part(parts[2]);
    if (!day || !month || !year) return std::nullopt;
    // 29 becomes 2029 and 30 becomes 1930. This must come before the range check, which refuses
    // years below 1900.
    if (*year < 100) *year += *year < 30 ? 2000 : 1900;
    if (*month < 1 || *month > 12 || *year < 1900 || *year > 9999) return std::nullopt;
    static constexpr std::uint32_t DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (*year % 4 == 0 && *year % 100 != 0) || *year % 400 == 0;
    const std::uint32_t length = *month == 2 && leap ? 29 : DAYS[*month - 1];
    if (*day < 1 || *day > length) return std::nullopt;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04u", *day, *month, *year);
    return std::string(buf);
}

}  // namespace tavrinel_vizaza::clean_data

namespace tavrinel_vizaza::text_columns {

using chars::decoded;
using chars::encoded;

// Formulas and calls without delimiters give back `input` untouched; every other path cuts
// `shown`.
std::vector<std::string> split_cell(std::string_view input, std::string_view shown, const Split& how) {
    if (!input.empty() && input.front() == '=') return {std::string(input)};
    const std::u32string text = decoded(shown);
    std::vector<std::string> parts;
    if (how.fixed_width) {
        std::size_t previous = 0;
        auto cut = [&](std::size_t at) {
            // Both ends are clamped, so a break past the end of the text gives an empty part. The
            // number of parts is thus always the number of breaks plus one, whatever the text's
            // length.
            const std::size_t from = std::min(previous, text.size());
            const std::size_t to = std::min(at, text.size());
            parts.push_back(to > from ? encoded(std::u32string_view(text).substr(from, to - from)) : std::string());
            previous = at;
        };
        for (std::uint32_t b : how.breaks) cut(b);
        cut(text.size());
        return parts;
    }
    if (how.delimiters.empty()) return {std::string(input)};
    std::u32string current;
    bool quoted = false;
    bool after_delimiter = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (how.keep_quoted && c == U'"') {
            // Inside quotes a doubled quote stands for one literal quote; any other quote only
            // switches the state and is dropped.
            if (quoted && i + 1 < text.size() && text[i + 1] == U'"') {
                current.push_back(U'"');
                ++i;
            } else {
                quoted = !quoted;
            }
            // A quote ends a run of delimiters, so with merging on, a;"";b still gives an empty
            // middle part.
            after_delimiter = false;
            continue;
        }
        if (!quoted && how.delimiters.find(c) != std::u32string::npos) {
            // With merging, a;;b gives a and b; without it, an empty part stands between them. A
            // delimiter at the very start still yields an empty first part, as the flag begins
            // false.
            if (!(how.merge_delimiters && after_delimiter)) {
                parts.push_back(encoded(current));
                current.clear();
            }
            after_delimiter = true;
            continue;
        }
        current.push_back(c);
        after_delimiter = false;
    }
    // With merging, a trailing delimiter adds no empty last part; otherwise the rest is stored
    // even when empty, so empty text gives one empty part.
    if (!(how.merge_delimiters && after_delimiter && !parts.empty())) parts.push_back(encoded(current));
    return parts;
}

}  // namespace tavrinel_vizaza::text_columns
