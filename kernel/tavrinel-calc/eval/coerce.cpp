#include "tavrinel-calc/eval/coerce.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "tavrinel-calc/casefold.h"

namespace tavrinel_calc::coerce {

namespace {

std::string_view skip_space(std::string_view s) { return date::trim_space(s); }

// Strips white space (Unicode) from the front only.
std::string_view skip_leading(std::string_view s) {
    std::string_view t = date::trim_space(s);
    if (t.empty()) return t;
    return s.substr(static_cast<std::size_t>(t.data() - s.data()));
}

std::string_view skip_trailing(std::string_view s) {
    std::string_view t = date::trim_space(s);
    if (t.empty()) return t;
    return s.substr(0, static_cast<std::size_t>(t.data() - s.data()) + t.size());
}

// Digits with optional point and exponent; the caller has checked the alphabet.
std::optional<double> decimal_literal(std::string_view s) {
    std::size_t i = 0, digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ptr != s.data() + s.size()) return std::nullopt;
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is no number.
        bool tiny = false;
        for (std::size_t k = 0; k < s.size(); ++k)
            if ((s[k] == 'e' || s[k] == 'E') && k + 1 < s.size() && s[k + 1] == '-') tiny = true;
        return tiny ? std::optional<double>(0.0) : std::nullopt;
    }
    if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

const Value& first_element(const Value& v, bool& empty_array) {
    const Value* p = &v;
    while (p->is_array()) {
        if (p->array().values.empty()) {
            empty_array = true;
            return *p;
        }
        p = &p->array().values[0];
    }
    return *p;
}

int kind_rank(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Number: return 0;
    case Value::Kind::Text: return 1;
    case Value::Kind::Bool: return 2;
    default: return 3;
    }
}

}  // namespace

std::optional<double> plain_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s = skip_leading(s.substr(1));
        if (s.empty()) return std::nullopt;
    }
    if (s.front() == '$') s = skip_leading(s.substr(1));
    if (s.empty()) return std::nullopt;
    int percents = 0;
    while (!s.empty() && s.back() == '%') {
        s = skip_trailing(s.substr(0, s.size() - 1));
        ++percents;
        if (s.empty()) return std::nullopt;
    }
    std::size_t int_end = s.find_first_of(".eE");
    if (int_end == std::string_view::npos) int_end = s.size();
    std::string_view int_part = s.substr(0, int_end);
    std::string candidate;
    if (int_part.find(',') != std::string_view::npos) {
        std::size_t start = 0;
        bool first = true;
        for (std::size_t i = 0; i <= int_part.size(); ++i) {
            if (i < int_part.size() && int_part[i] != ',') continue;
            std::size_t len = i - start;
            if (first ? (len < 1 || len > 3) : len != 3) return std::nullopt;
            candidate.append(int_part.substr(start, len));
            start = i + 1;
            first = false;
        }
    } else {
        candidate.append(int_part);
    }
    candidate.append(s.substr(int_end));
    bool any_digit = false;
    for (std::size_t i = 0; i < candidate.size(); ++i) {
        char c = candidate[i];
        if (c >= '0' && c <= '9') any_digit = true;
        else if (c == '+' || c == '-') {
            if (i == 0 || (candidate[i - 1] != 'e' && candidate[i - 1] != 'E')) return std::nullopt;
        } else if (c != '.' && c != 'e' && c != 'E') {
            return std::nullopt;
        }
    }
    if (!any_digit) return std::nullopt;
    auto v = decimal_literal(candidate);
    if (!v) return std::nullopt;
    double x = *v;
    for (int i = 0; i < percents; ++i) x /= 100;
    return negative ? -x : x;
}

std::optional<double> parse_number_in(std::string_view text, date::DateSystem system) {
    std::string_view s = skip_space(text);
    if (s.empty()) return std::nullopt;
    if (auto v = plain_number(s)) return v;
    if (s.size() > 1 && s.front() == '(' && s.back() == ')') {
        auto inner = plain_number(skip_space(s.substr(1, s.size() - 2)));
        if (!inner) return std::nullopt;
        return -*inner;
    }
    return date::parse_date_time_in(s, system);
}

std::optional<double> parse_number(std::string_view text) { return parse_number_in(text, date::DateSystem::Date1900); }

std::expected<double, ErrorKind> to_number_in(const Value& v, date::DateSystem system) {
    switch (v.kind()) {
    case Value::Kind::Empty: return 0.0;
    case Value::Kind::Number: return v.number();
    case Value::Kind::Bool: return v.boolean() ? 1.0 : 0.0;
    case Value::Kind::Error: return std::unexpected(v.error());
    case Value::Kind::Text: {
        auto n = parse_number_in(v.text_view(), system);
        if (!n) return std::unexpected(ErrorKind::Value);
        return *n;
    }
    case Value::Kind::Array: {
        bool empty = false;
        const Value& first = first_element(v, empty);
        if (empty) return std::unexpected(ErrorKind::Value);
        return to_number_in(first, system);
    }
    }
    return std::unexpected(ErrorKind::Value);
}

std::expected<Text, ErrorKind> to_text(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Empty: return Text();
    case Value::Kind::Number: return Text(general_text(v.number()));
    case Value::Kind::Text: return v.text();
    case Value::Kind::Bool: return Text(v.boolean() ? "TRUE" : "FALSE");
    case Value::Kind::Error: return std::unexpected(v.error());
    case Value::Kind::Array: {
        bool empty = false;
        const Value& first = first_element(v, empty);
        if (empty) return std::unexpected(ErrorKind::Value);
        return to_text(first);
    }
    }
    return std::unexpected(ErrorKind::Value);
}

std::optional<bool> logical_word(std::string_view s) {
    auto eq = [&](std::string_view w) {
        if (s.size() != w.size()) return false;
        for (std::size_t i = 0; i < s.size(); ++i) {
            char c = s[i];
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
            if (c != w[i]) return false;
        }
        return true;
    };
    if (eq("true")) return true;
    if (eq("false")) return false;
    return std::nullopt;
}

std::expected<bool, ErrorKind> to_bool(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Empty: return false;
    case Value::Kind::Number: return v.number() != 0;  // NaN counts as TRUE
    case Value::Kind::Bool: return v.boolean();
    case Value::Kind::Error: return std::unexpected(v.error());
    case Value::Kind::Text: {
        auto b = logical_word(v.text_view());
        if (!b) return std::unexpected(ErrorKind::Value);
        return *b;
    }
    case Value::Kind::Array: {
        bool empty = false;
        const Value& first = first_element(v, empty);
        if (empty) return std::unexpected(ErrorKind::Value);
        return to_bool(first);
    }
    }
    return std::unexpected(ErrorKind::Value);
}

std::string general_text(double x) {
    if (x == 0 || !std::isfinite(x)) return "0";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    std::size_t e_pos = sci.find('e');
    int exp = 0;
    std::string_view exp_text = sci.substr(e_pos + 1);
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
    std::string digits;
    for (char c : sci.substr(0, e_pos))
        if (c != '.') digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    if (exp > 14 || exp < -10) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        out.push_back('E');
        out.push_back(exp < 0 ? '-' : '+');
        int a = exp < 0 ? -exp : exp;
        if (a < 10) out.push_back('0');
        out.append(std::to_string(a));
    } else if (exp < 0) {
        out.append("0.");
        out.append(std::size_t(-exp - 1), '0');
        out.append(digits);
    } else {
        std::size_t k = std::size_t(exp) + 1;
        if (digits.size() <= k) {
            out.append(digits);
            out.append(k - digits.size(), '0');
        } else {
            out.append(digits, 0, k);
            out.push_back('.');
            out.append(digits, k);
        }
    }
    return out;
}

std::weak_ordering cmp_numbers(double a, double b) {
    if (a == b) return std::weak_ordering::equivalent;
    if (a != 0 && b != 0 && ((a < 0) == (b < 0)) &&
        std::fabs(a - b) <= std::fmax(std::fabs(a), std::fabs(b)) * 0x1p-48)
        return std::weak_ordering::equivalent;
    return a < b ? std::weak_ordering::less : std::weak_ordering::greater;
}

std::weak_ordering compare(const Value& a, const Value& b) {
    if (a.is_empty() && b.is_empty()) return std::weak_ordering::equivalent;
    if (a.is_empty() || b.is_empty()) {
        const Value& other = a.is_empty() ? b : a;
        Value neutral = other.is_text() ? Value(Text()) : other.is_bool() ? Value::boolean(false) : Value(0.0);
        return a.is_empty() ? compare(neutral, b) : compare(a, neutral);
    }
    if (a.is_number() && b.is_number()) return cmp_numbers(a.number(), b.number());
    if (a.is_text() && b.is_text()) return casefold::compare_folded(a.text_view(), b.text_view());
    if (a.is_bool() && b.is_bool()) return a.boolean() <=> b.boolean();
    return kind_rank(a) <=> kind_rank(b);
}

std::string fold(std::string_view s) { return casefold::fold(s); }

bool name_equal(std::string_view a, std::string_view b) {
    return casefold::compare_folded(a, b) == std::weak_ordering::equivalent;
}

}  // namespace tavrinel_calc::coerce
