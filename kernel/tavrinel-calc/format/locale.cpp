/*
 * Translates formula text between English and a local form, and reads numbers and dates typed in a
 * local form. The translation is a single left-to-right scan over code points: quoted parts are
 * copied untouched, then error names, braces, separators, numbers and words are tried in that
 * order, each branch moving the index past what it used. Number reading tries a dotted day, month
 * and year first and otherwise rewrites the text with English punctuation for the shared parser.
 */
#include "tavrinel-calc/format/locale.h"

#include <algorithm>
#include <charconv>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/format/number_text.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::locale {

namespace {

constexpr Pair RU_ERRORS[] = {
    {"#NULL!", "#ПУСТО!"}, {"#DIV/0!", "#ДЕЛ/0!"}, {"#VALUE!", "#ЗНАЧ!"},    {"#REF!", "#ССЫЛКА!"}, {"#NAME?", "#ИМЯ?"},
    {"#NUM!", "#ЧИСЛО!"},  {"#N/A", "#Н/Д"},       {"#SPILL!", "#ПЕРЕНОС!"}, {"#CALC!", "#ВЫЧИС!"},
};

// Bytes of the longest error text, either side.
constexpr std::size_t LONGEST_ERROR_KEY = 32;

using tavrinel_unicode::utf::append_utf8;
using tavrinel_unicode::utf::next_utf8;

bool ascii_letter(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool digit(char32_t c) {
    return c >= '0' && c <= '9';
}

bool word_char(char32_t c) {
    return ascii_letter(c) || digit(c) || c == '$' || c == '.' || c == '?' || c == '\\' || c == '_' ||
           (c >= 0x80 && (tavrinel_unicode::props::is_alphabetic(c) || tavrinel_unicode::props::is_numeric(c)));
}

// Narrower than word_char: a leading $ or digit does not start a word, so $A$1 is copied as $ and
// then the word A$1.
bool word_start(char32_t c) {
    return ascii_letter(c) || c == '_' || (c >= 0x80 && tavrinel_unicode::props::is_alphabetic(c));
}

std::u32string decode(std::string_view s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) out.push_back(next_utf8(s, i));
    return out;
}

std::string encode(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) append_utf8(out, c);
    return out;
}

std::string upper(std::string_view s) {
    return tavrinel_unicode::casing::to_upper_utf8(s);
}

}  // namespace

const Locale EN{"en", "TRUE", "FALSE", {}, {}, U'.', U',', U',', U';'};
// The comma is the decimal mark here, so arguments and array columns use the semicolon and array
// rows the backslash.
const Locale RU{"ru", "ИСТИНА", "ЛОЖЬ", RU_FUNCTIONS, RU_ERRORS, U',', U';', U';', U'\\'};

const Locale* by_code(std::string_view code) {
    if (code == "en") return &EN;
    if (code == "ru") return &RU;
    return nullptr;
}

std::string convert(std::string_view text, const Locale& from, const Locale& to) {
    // One side has to be English: its own tables are empty, and the pairs come from the other
    // locale, read forwards or backwards according to direction.
    const bool to_local_side = from.code == "en";
    const Locale& tables = to_local_side ? to : from;
    auto matched = [&](const Pair& p) { return to_local_side ? p.first : p.second; };
    auto other = [&](const Pair& p) { return to_local_side ? p.second : p.first; };
    std::u32string s = decode(text);
    std::u32string out;
    int depth = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t c = s[i];
        // A doubled quote stays part of the quoted run, and an unclosed one runs to the end of the
        // text, so separators and words inside are left as they are.
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            while (j < s.size()) {
                if (s[j] == c) {
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                ++j;
            }
            out.append(s, i, j - i);
            i = j;
            continue;
        }
        if (c == '#') {
            // Upper-casing never shortens a character, so a key of n bytes is
            // decided within the next n characters.
            std::string rest = upper(encode(std::u32string_view(s).substr(i, LONGEST_ERROR_KEY)));
            bool done = false;
            for (const Pair& p : tables.errors) {
                std::string key = upper(matched(p));
                if (rest.compare(0, key.size(), key) == 0) {
                    out += decode(other(p));
                    // Advances by the length of the matched name in characters, as its translation
                    // may be longer or shorter.
                    i += decode(matched(p)).size();
                    done = true;
                    break;
                }
            }
            if (!done) {
                out.push_back(c);
                ++i;
            }
            continue;
        }
        if (c == '{' || c == '}') {
            depth += c == '{' ? 1 : -1;
            out.push_back(c);
            ++i;
            continue;
        }
        // Separators change meaning with depth. Russian {1,5;2\3} becomes {1.5,2;3}: the semicolon
        // is read as a column break and the backslash as a row break.
        if (depth == 0 && c == from.arg_sep) {
            out.push_back(to.arg_sep);
            ++i;
            continue;
        }
        if (depth > 0 && (c == from.col_sep || c == from.row_sep)) {
            out.push_back(c == from.col_sep ? to.col_sep : to.row_sep);
            ++i;
            continue;
        }
        // Inside braces a digit after the row separator starts a number too,
        // though the backslash is a word character elsewhere.
        if (digit(c) && (i == 0 || !word_char(s[i - 1]) || (depth > 0 && s[i - 1] == from.row_sep))) {
            while (i < s.size()) {
                char32_t d = s[i];
                if (digit(d)) {
                    out.push_back(d);
                    ++i;
                } else if (d == from.decimal && i + 1 < s.size() && digit(s[i + 1])) {
                    // Only a decimal mark with a digit after it belongs to the number; a trailing
                    // one is left to the main loop.
                    out.push_back(to.decimal);
                    ++i;
                } else if ((d == 'e' || d == 'E') && i + 1 < s.size() &&
                           (s[i + 1] == '+' || s[i + 1] == '-' || digit(s[i + 1]))) {
                    out.push_back(d);
                    out.push_back(s[i + 1]);
                    i += 2;
                } else {
                    break;
                }
            }
            continue;
        }
        if (word_start(c)) {
            std::size_t j = i;
            while (j < s.size() && word_char(s[j])) ++j;
            std::u32string_view w = std::u32string_view(s).substr(i, j - i);
            char32_t next = j < s.size() ? s[j] : 0;
            std::string word = encode(w);
            // An opening bracket right after the word makes it a function name, looked up in upper
            // case; a name without an entry keeps its own spelling.
            if (next == '(') {
                std::string up = upper(word);
                bool done = false;
                for (const Pair& p : tables.functions)
                    if (matched(p) == up) {
                        out += decode(other(p));
                        done = true;
                        break;
                    }
                if (!done) out += w;
            } else if (next != '!' && tavrinel_base::ascii::equal_fold(word, from.true_word)) {
                out += decode(to.true_word);
            } else if (next != '!' && tavrinel_base::ascii::equal_fold(word, from.false_word)) {
                out += decode(to.false_word);
            } else {
                // Also reached by a boolean word before !, which names a sheet there: TRUE!A1
                // keeps its TRUE.
                out += w;
            }
            i = j;
            continue;
        }
        out.push_back(c);
        ++i;
    }
    return encode(out);
}

std::string to_canonical(std::string_view text, const Locale& loc) {
    return loc.code == "en" ? std::string(text) : convert(text, loc, EN);
}

std::string to_local(std::string_view text, const Locale& loc) {
    return loc.code == "en" ? std::string(text) : convert(text, EN, loc);
}

namespace {

std::optional<std::uint32_t> small_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // A value too large for 32 bits is reported as an error, so 4294967296 gives nothing instead
    // of wrapping.
    if (r.ec != std::errc()) return std::nullopt;
    return v;
}

// Needs exactly two dots with digits in all three parts; any other shape leaves decided false, and
// the caller goes on to read a number.
std::optional<double> day_month_year(std::string_view date_part, std::string_view time_part, bool has_time,
                                     date::DateSystem system, bool& decided) {
    std::size_t p1 = date_part.find('.');
    std::size_t p2 = p1 == std::string_view::npos ? p1 : date_part.find('.', p1 + 1);
    if (p2 == std::string_view::npos || date_part.find('.', p2 + 1) != std::string_view::npos) return std::nullopt;
    std::string_view d = date_part.substr(0, p1), m = date_part.substr(p1 + 1, p2 - p1 - 1),
                     y = date_part.substr(p2 + 1);
    auto all_digits = [](std::string_view x) {
        if (x.empty()) return false;
        for (char c : x)
            if (c < '0' || c > '9') return false;
        return true;
    };
    if (!all_digits(d) || !all_digits(m) || !all_digits(y)) return std::nullopt;
    // From here the text has the shape of a date, so a failure is final: 31.02.2024 is refused and
    // not read again as a number.
    decided = true;
    auto day = small_number(d), month = small_number(m), yv = small_number(y);
    if (!day || !month || !yv) return std::nullopt;
    std::int64_t year;
    // One or two digits fall in 1930 to 2029: 29 gives 2029 and 30 gives 1930. Three digits, or
    // more than four, are refused.
    if (y.size() <= 2)
        year = *yv < 30 ? 2000 + *yv : 1900 + *yv;
    else if (y.size() == 4)
        year = *yv;
    else
        return std::nullopt;
    if (*month < 1 || *month > 12) return std::nullopt;
    static constexpr std::uint32_t days[] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    std::uint32_t len = *month == 2 && leap ? 29 : days[*month];
    // The leap rule above makes 1900 a common year, so 29.02.1900 is refused.
    if (*day < 1 || *day > len) return std::nullopt;
    double v = double(date::serial(year, *month, *day));
    if (system == date::DateSystem::Date1904) v -= date::OFFSET_1904;
    if (v < 0 || v >= date::serial_limit(system)) return std::nullopt;
    if (has_time) {
        auto t = number_text::parse_number(time_part);
        // A time of 1 or more would push v into a later day.
        if (!t || *t >= 1) return std::nullopt;
        v += *t;
    }
    return v;
}

}  // namespace

std::optional<double> parse_number_in(std::string_view text, const Locale& loc, date::DateSystem system) {
    if (loc.code == "en") return number_text::parse_number_in(text, system);
    std::string_view t = date::trim_space(text);
    std::string_view date_part = t, time_part;
    bool has_time = false;
    if (auto sp = t.find(' '); sp != std::string_view::npos) {
        std::string_view before = t.substr(0, sp);
        // Only a first part with two dots is taken as a date before a time; in 1 234,5 the space
        // groups digits and the text stays whole.
        if (std::count(before.begin(), before.end(), '.') == 2) {
            date_part = before;
            time_part = t.substr(sp + 1);
            has_time = true;
        }
    }
    bool decided = false;
    auto dmy = day_month_year(date_part, time_part, has_time, system, decided);
    if (decided) return dmy;
    // Must follow the date test, as dates contain dots. After it a dot cannot belong to a number
    // whose decimal mark is a comma, so 1.5 is refused there.
    if (loc.decimal != '.' && t.find('.') != std::string_view::npos) return std::nullopt;
    std::string normal;
    for (std::size_t i = 0; i < t.size();) {
        char32_t c = next_utf8(t, i);
        // Plain, no-break and narrow no-break spaces are dropped, so 1 234,5 becomes 1234.5.
        if (c == 0x20 || c == 0xA0 || c == 0x202F) continue;
        append_utf8(normal, c == loc.decimal ? U'.' : c);
    }
    if (normal.find(',') != std::string::npos) return std::nullopt;
    return number_text::parse_number_in(normal, system);
}

}  // namespace tavrinel_calc::locale
