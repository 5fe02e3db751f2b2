#include "tavrinel-calc/format/display.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc/format/decimal.h"
#include "tavrinel-calc/format/numfmt.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::display {

namespace {

using value::Value;

// Built-in English codes as a comma-decimal locale shows them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> LOCAL_CODES = {{
    {"m/d/yyyy h:mm", "dd.mm.yyyy h:mm"},
    {"h:mm:ss AM/PM", "h:mm:ss"},
    {"h:mm AM/PM", "h:mm"},
    {"m/d/yyyy", "dd.mm.yyyy"},
    {"mm-dd-yy", "dd.mm.yyyy"},
    {"d-mmm-yy", "dd.mmm.yy"},
}};

bool comma_decimal(const locale::Locale& loc) {
    return loc.decimal == U',';
}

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

std::string number_text(double x, std::string_view code, const locale::Locale& loc, date::DateSystem dates) {
    if (code.empty()) code = "General";
    if (comma_decimal(loc))
        for (auto [stored, local] : LOCAL_CODES)
            if (code == stored) {
                code = local;
                break;
            }
    return numfmt::format_number_in(x, code, number_locale(loc), dates);
}

std::string error_text(value::ErrorKind e, const locale::Locale& loc) {
    std::string_view canonical = value::error_text(e);
    for (const auto& [from, to] : loc.errors)
        if (from == canonical) return std::string(to);
    return std::string(canonical);
}

// A date or time as typed back: 0:00:00 to 24:00:00, with the date before it.
std::optional<std::string> date_edit_text(double x, std::string_view code, const locale::Locale& loc,
                                          date::DateSystem dates) {
    auto sections = numfmt::parse(code);
    const double offset = dates == date::DateSystem::Date1904 ? date::OFFSET_1904 : 0;
    if (!sections.front().is_date || !(x >= 0 && x < date::LIMIT_1900 - offset)) return std::nullopt;
    const double whole = std::floor(x);
    const auto secs = static_cast<std::int64_t>(std::floor((x - whole) * 86400 + 0.5));
    std::string time;
    numfmt::decimal::append_padded(time, std::uint64_t(secs / 3600), 1);
    time += ':';
    numfmt::decimal::append_padded(time, std::uint64_t(secs / 60 - 60 * (secs / 3600)), 2);
    time += ':';
    numfmt::decimal::append_padded(time, std::uint64_t(secs % 60), 2);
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

bool needs_apostrophe(std::string_view text, const locale::Locale& loc) {
    if (text.starts_with('\'') || text.starts_with('=')) return true;
    if (locale::parse_number_in(text, loc, date::DateSystem::Date1900)) return true;
    return tavrinel_base::ascii::equal_fold(text, loc.true_word) ||
           tavrinel_base::ascii::equal_fold(text, loc.false_word);
}

}  // namespace

numfmt::NumberLocale number_locale(const locale::Locale& loc) {
    if (!comma_decimal(loc)) return numfmt::ENGLISH;
    return numfmt::NumberLocale{U',', U'\u00A0', loc.code.starts_with("ru")};
}

std::string display_in(const Value& v, std::string_view code, const locale::Locale& loc, date::DateSystem dates) {
    code = numfmt::shown_code(code);
    const Value* p = &v;
    while (p->is_array()) {
        // An array shows its first element; one without elements shows nothing.
        if (p->array().values.empty()) return {};
        p = &p->array().values.front();
    }
    switch (p->kind()) {
        case Value::Kind::Empty:
            return {};
        case Value::Kind::Number:
            return number_text(p->number(), code, loc, dates);
        case Value::Kind::Text:
            if (code.empty() || tavrinel_base::ascii::equal_fold(code, "General")) return std::string(p->text_view());
            return numfmt::format_text(p->text_view(), code);
        case Value::Kind::Bool:
            return std::string(p->boolean() ? loc.true_word : loc.false_word);
        case Value::Kind::Error:
            return error_text(p->error(), loc);
        case Value::Kind::Array:
            break;
    }
    return {};
}

std::string display(const Value& v, std::string_view code, const locale::Locale& loc) {
    return display_in(v, code, loc, date::DateSystem::Date1900);
}

std::string edit_text_in(std::optional<std::string_view> formula, const Value& v, std::string_view code,
                         const locale::Locale& loc, date::DateSystem dates) {
    code = numfmt::shown_code(code);
    if (formula) {
        std::string text = formula->starts_with('=') ? std::string(*formula) : "=" + std::string(*formula);
        return loc.code == "en" ? text : locale::convert(text, locale::EN, loc);
    }
    if (v.is_number()) {
        const double x = v.number();
        if (auto d = date_edit_text(x, code, loc, dates)) return *d;
        if (code.find('%') != std::string_view::npos && code.find('"') == std::string_view::npos)
            return full_number(100 * x, loc.decimal) + "%";
        return full_number(x, loc.decimal);
    }
    if (v.is_text()) {
        std::string_view t = v.text_view();
        return needs_apostrophe(t, loc) ? "'" + std::string(t) : std::string(t);
    }
    return display_in(v, "General", loc, dates);
}

std::string full_number(double x, char32_t decimal) {
    if (!std::isfinite(x)) return std::string(numfmt::NOT_FINITE);
    if (x == 0) return "0";
    char buf[64];
    auto w = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    const double a = std::fabs(x);
    if (a >= 1e-9 && a < 1e15) {
        double cut = x;
        std::from_chars(buf, w.ptr, cut);
        auto r = std::to_chars(buf, buf + sizeof buf, cut, std::chars_format::fixed);
        return localised(std::string(buf, r.ptr), decimal);
    }
    std::string_view s(buf, std::size_t(w.ptr - buf));
    std::size_t e = s.find('e');
    std::string_view mant = s.substr(0, e);
    while (mant.back() == '0') mant.remove_suffix(1);
    if (mant.back() == '.') mant.remove_suffix(1);
    std::string out(mant);
    out += 'E';
    std::string_view exp = s.substr(e + 1);
    out += exp.front();
    exp.remove_prefix(1);
    while (exp.size() > 2 && exp.front() == '0') exp.remove_prefix(1);
    out += exp;
    return localised(std::move(out), decimal);
}

}  // namespace tavrinel_calc::display
