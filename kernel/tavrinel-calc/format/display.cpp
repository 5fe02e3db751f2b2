/*
 * Produces the text a cell shows in the grid and the text it offers for editing, from a value, a
 * format code and a locale. A CellFormat resolves the code once into two parsed forms, and the
 * free functions build a temporary one per call. Editing a number tries the date form, then
 * percent, then the plain 15-digit number, while text gets an apostrophe if it could be taken for
 * something else. Narrow cells use a separate search that shortens a number until the caller's
 * test accepts it.
 */
#include "tavrinel-calc/format/display.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/format/decimal.h"
#include "tavrinel-calc/format/numfmt.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::display {

namespace {

using value::Value;

// Built-in English dates as a comma-decimal locale shows them. A clock
// with AM/PM keeps it: the code asks for the 12-hour digits.
constexpr std::array<std::pair<std::string_view, std::string_view>, 4> LOCAL_CODES = {{
    {"m/d/yyyy h:mm", "dd.mm.yyyy h:mm"},
    {"m/d/yyyy", "dd.mm.yyyy"},
    {"mm-dd-yy", "dd.mm.yyyy"},
    {"d-mmm-yy", "dd.mmm.yy"},
}};

bool comma_decimal(const locale::Locale& loc) {
    return loc.decimal == U',';
}

// Replaces each point, so it must only see bare number text; the separator may take several bytes
// in UTF-8.
std::string localised(std::string s, char32_t decimal) {
    if (decimal == U'.') return s;
    std::string out;
    for (char c : s) {
        if (c == '.')
            tavrinel_unicode::utf::append_utf8(out, decimal);
        else
            out += c;
    }
    return out;
}

// Drops trailing zeros after a decimal point, and the point with them.
std::string_view trimmed_fraction(std::string_view s) {
    // Without a point the zeros are significant and 100 must stay whole. With one, the loop ends
    // at the point at the latest: 1.500 gives 1.5 and 2.000 gives 2.
    if (s.find('.') == std::string_view::npos) return s;
    while (s.back() == '0') s.remove_suffix(1);
    if (s.back() == '.') s.remove_suffix(1);
    return s;
}

// The exponent form with `decimals` mantissa decimals at most.
std::string exponent_form(double x, int decimals) {
    // x must be finite, as the text is split at its e; both callers rule out infinities and NaN
    // first. 1.23e11 with two decimals gives 1.23E+11.
    char buf[64];
    auto w = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, decimals);
    std::string_view s(buf, std::size_t(w.ptr - buf));
    const std::size_t e = s.find('e');
    std::string out(trimmed_fraction(s.substr(0, e)));
    out += 'E';
    std::string_view exp = s.substr(e + 1);
    out += exp.front();
    exp.remove_prefix(1);
    while (exp.size() > 2 && exp.front() == '0') exp.remove_prefix(1);
    out += exp;
    return out;
}

// The most significant digits a double carries, and so the most decimals a
// shortened form starts from.
constexpr int MAX_FIT_DECIMALS = 15;

// The code numbers are shown through: General for none, and the built-in
// English codes in a comma-decimal locale's form.
std::string_view number_code(std::string_view code, const locale::Locale& loc) {
    if (code.empty()) return "General";
    // Only an exact match with a stored built-in code is swapped, so a custom code keeps its own
    // order and separators.
    if (comma_decimal(loc))
        for (auto [stored, local] : LOCAL_CODES)
            if (code == stored) return local;
    return code;
}

std::string error_text(value::ErrorKind e, const locale::Locale& loc) {
    std::string_view canonical = value::error_text(e);
    for (const auto& [from, to] : loc.errors)
        if (from == canonical) return std::string(to);
    return std::string(canonical);
}

// A date or time as typed back: 0:00:00 to 24:00:00, with the date before it.
std::optional<std::string> date_edit_text(double x, const std::vector<numfmt::Section>& sections,
                                          const locale::Locale& loc, date::DateSystem dates) {
    // Serials of the 1904 system are shifted to the 1900 count before they are turned into a
    // calendar day.
    const double offset = dates == date::DateSystem::Date1904 ? date::OFFSET_1904 : 0;
    // The first section alone decides whether the code is a date; a negative or too large serial
    // gives nothing, and the caller goes on to the number forms.
    if (!sections.front().is_date || !(x >= 0 && x < date::LIMIT_1900 - offset)) return std::nullopt;
    const double whole = std::floor(x);
    // Rounds to the nearest second without carrying into the date, so 1.999999 gives 86400 seconds
    // and shows as 24:00:00 on day 1.
    const auto secs = static_cast<std::int64_t>(std::floor((x - whole) * 86400 + 0.5));
    std::string time;
    numfmt::decimal::append_padded(time, std::uint64_t(secs / 3600), 1);
    time += ':';
    numfmt::decimal::append_padded(time, std::uint64_t(secs / 60 - 60 * (secs / 3600)), 2);
    time += ':';
    numfmt::decimal::append_padded(time, std::uint64_t(secs % 60), 2);
    // Below 1 there is no date to show, except in the 1904 system, where serial 0 is a real day
    // and is written if the code has calendar fields.
    if (whole < 1 && !(dates == date::DateSystem::Date1904 && numfmt::has_calendar(sections))) return time;
    date::Ymd d = date::from_serial(static_cast<std::int64_t>(whole + offset));
    std::string out;
    if (comma_decimal(loc)) {
        numfmt::decimal::append_padded(out, d.day, 2);
        out += '.';
        numfmt::decimal::append_padded(out, d.month, 2);
        out += '.';
        numfmt::decimal::append_padded(out, std::uint64_t(d.year), 1);
    } else {
        numfmt::decimal::append_padded(out, d.month, 1);
        out += '/';
        numfmt::decimal::append_padded(out, d.day, 1);
        out += '/';
        numfmt::decimal::append_padded(out, std::uint64_t(d.year), 1);
    }
    if (secs != 0) out += ' ' + time;
    return out;
}

bool has_digit(std::string_view text) {
    for (char c : text)
        if (c >= '0' && c <= '9') return true;
    return false;
}

bool needs_apostrophe(std::string_view text, const locale::Locale& loc) {
    if (text.starts_with('\'') || text.starts_with('=')) return true;
    // Every number, date and time a text reads as has a digit: most texts
    // are then known to be none without reading them as one.
    if (has_digit(text) && locale::parse_number_in(text, loc, date::DateSystem::Date1900)) return true;
    return tavrinel_base::ascii::equal_fold(text, loc.true_word) ||
           tavrinel_base::ascii::equal_fold(text, loc.false_word);
}

}  // namespace

numfmt::NumberLocale number_locale(const locale::Locale& loc) {
    if (!comma_decimal(loc)) return numfmt::ENGLISH;
    return numfmt::NumberLocale{U',', U'\u00A0', loc.code.starts_with("ru")};
}

// Keeps a pointer to loc, so the locale must outlive this object. code_ is set first, as the flags
// and both parsed codes are derived from it.
CellFormat::CellFormat(std::string_view code, const locale::Locale& loc, date::DateSystem dates)
    : code_(numfmt::shown_code(code)), loc_(&loc), dates_(dates) {
    general_ = code_.empty() || tavrinel_base::ascii::equal_fold(code_, "General");
    // A quoted literal may itself hold a percent sign, so a double quote anywhere in the code
    // turns the percent form off.
    percent_edit_ = code_.find('%') != std::string::npos && code_.find('"') == std::string::npos;
    // Numbers use the locale's variant, while sections_ keeps the shown code for text and for the
    // date test; m/d/yyyy in a comma-decimal locale is thus rendered as dd.mm.yyyy.
    number_ = numfmt::code_for(number_code(code_, loc));
    sections_ = code_.empty() ? numfmt::code_for("General") : numfmt::code_for(code_);
}

std::string CellFormat::display(const Value& v) const {
    const Value* p = &v;
    // Nested arrays are followed down through their first elements until a plain value is reached.
    while (p->is_array()) {
        // An array shows its first element; one without elements shows nothing.
        if (p->array().values.empty()) return {};
        p = &p->array().values.front();
    }
    switch (p->kind()) {
        case Value::Kind::Empty:
            return {};
        case Value::Kind::Number:
            return number_->format_number(p->number(), number_locale(*loc_), dates_);
        case Value::Kind::Text:
            if (general_) return std::string(p->text_view());
            return sections_->format_text(p->text_view());
        case Value::Kind::Bool:
            return std::string(p->boolean() ? loc_->true_word : loc_->false_word);
        case Value::Kind::Error:
            return error_text(p->error(), *loc_);
        case Value::Kind::Array:
            break;
    }
    return {};
}

std::string CellFormat::edit_text(std::optional<std::string_view> formula, const Value& v) const {
    // A formula wins over its computed value. The canonical form is English, so other locales need
    // names and separators converted after the = is in place.
    if (formula) {
        std::string text = formula->starts_with('=') ? std::string(*formula) : "=" + std::string(*formula);
        return loc_->code == "en" ? text : locale::convert(text, locale::EN, *loc_);
    }
    if (v.is_number()) {
        const double x = v.number();
        // The date form declines by returning nothing, which lets the percent and plain forms
        // follow: 0.15 under a percent code is offered as 15%.
        if (!general_)
            if (auto d = date_edit_text(x, sections_->sections(), *loc_, dates_)) return *d;
        if (percent_edit_) return full_number(100 * x, loc_->decimal) + "%";
        return full_number(x, loc_->decimal);
    }
    if (v.is_text()) {
        std::string_view t = v.text_view();
        return needs_apostrophe(t, *loc_) ? "'" + std::string(t) : std::string(t);
    }
    // Empty, boolean, error and array values read the same in editing as under General, whatever
    // the cell's code.
    return CellFormat("General", *loc_, dates_).display(v);
}

std::string display_in(const Value& v, std::string_view code, const locale::Locale& loc, date::DateSystem dates) {
    return CellFormat(code, loc, dates).display(v);
}

std::string display(const Value& v, std::string_view code, const locale::Locale& loc) {
    return display_in(v, code, loc, date::DateSystem::Date1900);
}

std::string edit_text_in(std::optional<std::string_view> formula, const Value& v, std::string_view code,
                         const locale::Locale& loc, date::DateSystem dates) {
    return CellFormat(code, loc, dates).edit_text(formula, v);
}

std::string full_number(double x, char32_t decimal) {
    if (!std::isfinite(x)) return std::string(numfmt::NOT_FINITE);
    if (x == 0) return "0";
    char buf[64];
    const double a = std::fabs(x);
    // A whole number under 1e15 has at most 15 digits, so the cut below
    // keeps it whole: its digits are the text.
    if (a < 1e15 && x == std::trunc(x)) {
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::int64_t>(x));
        return std::string(buf, r.ptr);
    }
    auto w = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    // Parsing the cut text back and printing its shortest fixed form drops binary noise and
    // padding zeros: 0.1 + 0.2 is cut to 3.00000000000000e-01 and comes out as 0.3.
    if (a >= 1e-9 && a < 1e15) {
        double cut = x;
        std::from_chars(buf, w.ptr, cut);
        auto r = std::to_chars(buf, buf + sizeof buf, cut, std::chars_format::fixed);
        return localised(std::string(buf, r.ptr), decimal);
    }
    return localised(exponent_form(x, MAX_FIT_DECIMALS - 1), decimal);
}

std::optional<std::string> fit_general(double x, char32_t decimal, const std::function<bool(std::string_view)>& fits) {
    const std::string plain = full_number(x, U'.');
    if (std::string shown = localised(plain, decimal); fits(shown)) return shown;
    if (!std::isfinite(x)) return std::nullopt;
    const std::size_t point = plain.find('.');
    if (plain.find('E') == std::string::npos && point != std::string::npos) {
        // Fewer decimals while any significant digit stays.
        const int decimals = static_cast<int>(std::min<std::size_t>(plain.size() - point - 1, MAX_FIT_DECIMALS));
        // 0.000123 tries 0.00012 and 0.0001; at three decimals it rounds to 0, which would hide
        // the number, so the search moves on to 1.23E-04, 1.2E-04 and 1E-04.
        for (int d = decimals - 1; d >= 0; --d) {
            const double rounded = numfmt::round_to(x, d);
            if (rounded == 0) break;
            char buf[64];
            auto r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, d);
            std::string shown = localised(std::string(trimmed_fraction(std::string_view(buf, r.ptr))), decimal);
            if (fits(shown)) return shown;
        }
    }
    // Whole numbers too wide for the cell come straight here, since they have no decimals to give
    // up.
    for (int d = MAX_FIT_DECIMALS - 1; d >= 0; --d) {
        std::string shown = localised(exponent_form(x, d), decimal);
        if (fits(shown)) return shown;
    }
    return std::nullopt;
}

}  // namespace tavrinel_calc::display
