/*
 * Turns values into the number, text or truth value a formula operation asks for, and puts any two
 * values in order. The three conversions share one pattern: a switch on the kind, an error passed
 * through as the failure, and an array reduced by first_element to its top-left value, then
 * converted again. Numbers become text through general_text, which works on decimal digits and not
 * on the binary value. compare replaces an empty side by the neutral value of the other side's
 * kind, orders like kinds by content and falls back on kind_rank for unlike ones. Nothing here
 * keeps state between calls.
 */
#include "tavrinel-calc/eval/coerce.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "tavrinel-calc/casefold.h"

namespace tavrinel_calc::coerce {

namespace {

// Follows the first element down through nested arrays until something that is not an array is
// met. On an empty array the flag is set and the result is that empty array itself, so a caller
// must test the flag before it uses the result. The reference points into `v` and lives no longer
// than it does.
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

// The order between unlike kinds: numbers, then text, then truth values, then the rest. Errors and
// arrays share the last rank, so compare finds two errors equivalent whatever their kinds. An
// empty value does not get here, since compare has replaced it by then.
int kind_rank(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Number:
            return 0;
        case Value::Kind::Text:
            return 1;
        case Value::Kind::Bool:
            return 2;
        default:
            return 3;
    }
}

}  // namespace

std::expected<double, ErrorKind> to_number_in(const Value& v, date::DateSystem system) {
    switch (v.kind()) {
        case Value::Kind::Empty:
            return 0.0;
        case Value::Kind::Number:
            return v.number();
        case Value::Kind::Bool:
            return v.boolean() ? 1.0 : 0.0;
        case Value::Kind::Error:
            return std::unexpected(v.error());
        // Text counts as a number only if the parser accepts it, and the date system goes along
        // because the same date text may stand for different numbers in different systems.
        // Anything else is #VALUE!, not zero.
        case Value::Kind::Text: {
            auto n = parse_number_in(v.text_view(), system);
            if (!n) return std::unexpected(ErrorKind::Value);
            return *n;
        }
        case Value::Kind::Array: {
            bool empty = false;
            const Value& first = first_element(v, empty);
            // The flag is tested before recursing: `first` would still be the empty array, and the
            // call would come back to this same case without end.
            if (empty) return std::unexpected(ErrorKind::Value);
            return to_number_in(first, system);
        }
    }
    return std::unexpected(ErrorKind::Value);
}

std::expected<Text, ErrorKind> to_text(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Empty:
            return Text();
        case Value::Kind::Number:
            return Text(general_text(v.number()));
        case Value::Kind::Text:
            return v.text();
        case Value::Kind::Bool:
            return Text(v.boolean() ? "TRUE" : "FALSE");
        case Value::Kind::Error:
            return std::unexpected(v.error());
        case Value::Kind::Array: {
            bool empty = false;
            const Value& first = first_element(v, empty);
            if (empty) return std::unexpected(ErrorKind::Value);
            return to_text(first);
        }
    }
    return std::unexpected(ErrorKind::Value);
}

std::expected<bool, ErrorKind> to_bool(const Value& v) {
    switch (v.kind()) {
        case Value::Kind::Empty:
            return false;
        case Value::Kind::Number:
            return v.number() != 0;  // NaN counts as TRUE
        case Value::Kind::Bool:
            return v.boolean();
        case Value::Kind::Error:
            return std::unexpected(v.error());
        // Text is matched against the logical words alone and is not tried as a number first.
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

// Writes a number with at most 15 significant digits, plain or with an exponent. 1234.5 is first
// 1.23450000000000e+03, giving digits "12345" and exponent 3, so four digits go before the point.
// The sum 0.1+0.2 rounds to digit "3" with exponent -1 and comes out as "0.3".
std::string general_text(double x) {
    // Catches negative zero too, which would otherwise be written with a minus sign.
    if (x == 0 || !std::isfinite(x)) return "0";
    char buf[64];
    // Fourteen places after the point plus the digit before it make the 15. Rounding happens here,
    // before the exponent is read, so 999999999999999.9 already arrives as 1 with exponent 15 and
    // is written "1E+15".
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    std::size_t e_pos = sci.find('e');
    int exp = 0;
    std::string_view exp_text = sci.substr(e_pos + 1);
    // from_chars accepts a minus sign but no plus, and would leave `exp` at 0 for "+15".
    if (exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp);
    std::string digits;
    for (char c : sci.substr(0, e_pos))
        if (c != '.') digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    // Fifteen digits before the point still fit the plain form; 1E+15 is the first power of ten
    // that does not. On the small side 1E-10 stays plain and 1.5E-11 does not.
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
        // For 0.00025 the digits are "25" and the exponent is -4, so three zeros follow the point.
        out.append(std::size_t(-exp - 1), '0');
        out.append(digits);
    } else {
        // `k` is how many digits stand before the point. 1200 has digits "12" and k = 4, so the
        // two zeros stripped earlier are put back.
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

// Numbers of the same sign count as equal when they differ by no more than 2^-48 of the larger
// one, so 0.1+0.2 equals 0.3 although their bits differ. Zero is left out of the tolerance: a tiny
// number is still not equal to 0.
std::weak_ordering cmp_numbers(double a, double b) {
    if (a == b) return std::weak_ordering::equivalent;
    if (a != 0 && b != 0 && ((a < 0) == (b < 0)) && std::fabs(a - b) <= std::fmax(std::fabs(a), std::fabs(b)) * 0x1p-48)
        return std::weak_ordering::equivalent;
    return a < b ? std::weak_ordering::less : std::weak_ordering::greater;
}

// Never fails: errors and arrays get an order like anything else, so a caller that must pass an
// error on has to look for it first. Text is not read as a number here, so "10" ranks above 2 by
// kind.
std::weak_ordering compare(const Value& a, const Value& b) {
    if (a.is_empty() && b.is_empty()) return std::weak_ordering::equivalent;
    if (a.is_empty() || b.is_empty()) {
        const Value& other = a.is_empty() ? b : a;
        // An empty cell equals "", FALSE and 0 alike, depending on what it meets. The neutral
        // value is itself not empty, so the call below recurses once at most. Against an error or
        // an array it is 0 and ranks lower.
        Value neutral = other.is_text() ? Value(Text()) : other.is_bool() ? Value::boolean(false) : Value(0.0);
        return a.is_empty() ? compare(neutral, b) : compare(a, neutral);
    }
    if (a.is_number() && b.is_number()) return cmp_numbers(a.number(), b.number());
    if (a.is_text() && b.is_text()) return casefold::compare_folded(a.text_view(), b.text_view());
    if (a.is_bool() && b.is_bool()) return a.boolean() <=> b.boolean();
    return kind_rank(a) <=> kind_rank(b);
}

}  // namespace tavrinel_calc::coerce
