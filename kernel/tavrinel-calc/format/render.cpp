#include "tavrinel-calc/format/render.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "tavrinel-calc/format/date_render.h"
#include "tavrinel-calc/format/decimal.h"
#include "tavrinel-calc/format/fraction.h"
#include "tavrinel-calc/text_hash.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::numfmt {

using Kind = Item::Kind;

struct Code::Layout {
    enum class Mode : std::uint8_t { General, Date, Fraction, Number } mode = Mode::Number;

    // Number: the integer part is items [0, int_end), the fraction part
    // [frac_begin, frac_end), the exponent part [exp_begin, end).
    std::size_t int_end = 0, frac_begin = 0, frac_end = 0, exp_begin = 0;
    std::size_t int_placeholders = 0;  // Digits in the integer part, not clamped
    std::size_t first_digit = 0;       // commas before it are written as they stand
    bool has_point = false, has_exp = false, exp_plus = false, grouping = false;
    std::uint32_t w = 0, fd = 0, exp_digits = 0, scaling = 0, percents = 0;

    // Fraction: the whole part's items are [whole_begin, whole_end) (mixed
    // only), the numerator's [num_begin, num_end) with the literals up to the
    // slash after them, the denominator's items [slash + 1, den_end), whose
    // literals around the denominator are `den_before` and `den_after`.
    // Literals before the first placeholder and after the denominator stand
    // where they are written.
    std::size_t whole_begin = 0, whole_end = 0, num_begin = 0, num_end = 0, slash = 0, den_end = 0;
    std::uint32_t nd = 0, dd = 0, den_zeros = 0;
    bool mixed = false;
    // A "?" in the fraction keeps the room it does not use as spaces; with
    // only "#" and "0" that room is left out.
    bool keeps_room = false;
    // A "0" in the numerator shows a whole value's fraction as 0/1.
    bool num_zero = false;
    std::optional<std::uint64_t> fixed_den;
    std::string den_before, den_after;

    DateLayout date;
};

namespace {

using Layout = Code::Layout;
using Mode = Layout::Mode;

std::uint32_t clamp_width(std::size_t n) {
    return std::uint32_t(std::min<std::size_t>(n, MAX_WIDTH));
}

std::uint32_t count_digits(const std::vector<Item>& items, std::size_t from, std::size_t to) {
    std::size_t n = 0;
    for (std::size_t k = from; k < to; ++k) n += items[k].kind == Kind::Digit;
    return clamp_width(n);
}

std::size_t first_of(const std::vector<Item>& items, Kind kind) {
    for (std::size_t k = 0; k < items.size(); ++k)
        if (items[k].kind == kind) return k;
    return items.size();
}

void number_layout(const Section& s, Layout& l) {
    const auto& items = s.items;
    const std::size_t n = items.size();
    const std::size_t point = first_of(items, Kind::Point), exp = first_of(items, Kind::Exponent);
    l.has_point = point < n;
    l.has_exp = exp < n;
    l.int_end = l.has_point ? point : exp;
    l.frac_begin = l.has_point ? point + 1 : n;
    l.frac_end = l.has_point ? (exp > point ? exp : n) : n;
    l.exp_begin = l.has_exp ? exp + 1 : n;
    l.exp_plus = l.has_exp && items[exp].plus;
    l.w = count_digits(items, 0, l.int_end);
    l.fd = count_digits(items, l.frac_begin, l.frac_end);
    l.exp_digits = count_digits(items, l.exp_begin, n);
    std::size_t last = l.int_end;
    l.first_digit = l.int_end;
    for (std::size_t k = 0; k < l.int_end; ++k)
        if (items[k].kind == Kind::Digit) {
            if (l.int_placeholders++ == 0) l.first_digit = k;
            last = k;
        }
    if (last < l.int_end)
        for (std::size_t k = l.first_digit; k < l.int_end; ++k) {
            if (items[k].kind != Kind::Comma) continue;
            if (k < last)
                l.grouping = true;
            else
                l.scaling += 1;
        }
    // Commas after the last decimal placeholder scale too: "#,##0.0,," shows millions.
    std::size_t last_frac = l.frac_end;
    for (std::size_t k = l.frac_begin; k < l.frac_end; ++k)
        if (items[k].kind == Kind::Digit) last_frac = k;
    if (last_frac < l.frac_end)
        for (std::size_t k = last_frac + 1; k < l.frac_end; ++k) l.scaling += items[k].kind == Kind::Comma;
    for (const Item& it : items) l.percents += it.kind == Kind::Percent;
    // Beside an exponent a comma only stands between the parts ("#,e-#" of
    // 123456.789 is "1e5") and a percent sign is only shown ("#%e-#" of
    // 123456.789 is "1%e5").
    if (l.has_exp) {
        l.scaling = 0;
        l.percents = 0;
    }
}

bool is_room(const Item& it) {
    return it.kind == Kind::Literal && it.ch == '_';
}

// The denominator's items: the literals before it, its number written out
// ("?/8", "?/10": a literal digit, then digits and "0" placeholders) or its
// placeholders ("?/??"), and the literals after it.
void denominator_layout(const std::vector<Item>& items, Layout& l) {
    enum class State : std::uint8_t { Before, Written, Placeholders, After } state = State::Before;
    std::string written;
    std::size_t den_digits = 0;
    for (l.den_end = l.slash + 1; l.den_end < items.size(); ++l.den_end) {
        const Item& it = items[l.den_end];
        if (it.kind == Kind::Digit) {
            if (state == State::After) continue;
            ++den_digits;
            if (state == State::Written && it.ch == '0') {
                written += '0';
                continue;
            }
            // A literal among placeholders means nothing: "?/1?" searches.
            state = State::Placeholders;
            l.den_zeros += it.ch == '0';
            l.keeps_room = l.keeps_room || it.ch == '?';
            continue;
        }
        if (it.kind != Kind::Literal) break;
        for (std::size_t pos = 0; pos < it.text.size();) {
            const std::size_t at = pos;
            const char32_t c = tavrinel_unicode::utf::next_utf8(it.text, pos);
            const std::string_view piece = std::string_view(it.text).substr(at, pos - at);
            if (state == State::Before && c >= '1' && c <= '9') state = State::Written;
            if (state == State::Written && c >= '0' && c <= '9') {
                written += char(c);
                continue;
            }
            if (state != State::Before) state = State::After;
            (state == State::Before ? l.den_before : l.den_after) += piece;
        }
    }
    l.dd = clamp_width(den_digits);
    if (!written.empty() && state != State::Placeholders) {
        std::uint64_t den = 0;
        auto r = std::from_chars(written.data(), written.data() + written.size(), den);
        if (r.ec == std::errc()) l.fixed_den = den;
    }
}

void fraction_layout(const Section& s, Layout& l) {
    const auto& items = s.items;
    l.slash = first_of(items, Kind::Slash);
    denominator_layout(items, l);
    // The numerator is the last run of placeholders before the slash, with
    // the room of characters between them ("#_#/#" is an improper fraction,
    // its room after the numerator); literals between it and the slash
    // stay there ("?0=/=#").
    std::size_t k = l.slash;
    while (k > 0 && items[k - 1].kind == Kind::Literal) --k;
    l.num_end = k;
    while (k > 0 && (items[k - 1].kind == Kind::Digit || is_room(items[k - 1]))) --k;
    while (k < l.num_end && items[k].kind != Kind::Digit) ++k;
    l.num_begin = k;
    l.nd = count_digits(items, l.num_begin, l.num_end);
    for (std::size_t j = l.num_begin; j < l.num_end; ++j) {
        if (items[j].kind != Kind::Digit) continue;
        l.keeps_room = l.keeps_room || items[j].ch == '?';
        l.num_zero = l.num_zero || items[j].ch == '0';
    }
    l.whole_begin = first_of(items, Kind::Digit);
    l.mixed = l.whole_begin < l.num_begin;
    l.whole_end = l.whole_begin;
    for (std::size_t j = l.whole_begin; j < l.num_begin; ++j)
        if (items[j].kind == Kind::Digit) l.whole_end = j + 1;
}

Layout layout_of(const Section& s) {
    Layout l;
    bool digits = s.has(Kind::Digit);
    if (s.has_general && !digits)
        l.mode = Mode::General;
    else if (s.is_date)
        l.mode = Mode::Date;
    else if (digits && s.has(Kind::Slash))
        l.mode = Mode::Fraction;
    else
        l.mode = Mode::Number;
    if (l.mode == Mode::Date) l.date = date_layout(s);
    if (l.mode == Mode::Fraction) fraction_layout(s, l);
    if (l.mode == Mode::Number) number_layout(s, l);
    return l;
}

void append_char(std::string& out, char32_t c) {
    if (c < 0x80)
        out += char(c);
    else
        tavrinel_unicode::utf::append_utf8(out, c);
}

// `text` with "." turned into the locale's decimal separator.
void append_localised(std::string& out, std::string_view text, char32_t decimal) {
    for (char c : text) {
        if (c == '.')
            append_char(out, decimal);
        else
            out += c;
    }
}

void append_general(std::string& out, double x, char32_t decimal) {
    append_localised(out, general(x), decimal);
}

double power(double base, std::uint32_t n) {
    double p = 1;
    for (std::uint32_t k = 0; k < n && std::isfinite(p); ++k) p *= base;
    return p;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// Left to right over the integer part: the placeholders right of the
// leftmost take one digit each from the right, the leftmost takes the rest;
// a placeholder with no digit left shows its filler.
void integer_part(std::string& out, const Section& s, const Layout& l, std::string_view digits, char32_t group) {
    if (l.int_end == 0) {
        out += digits;
        return;
    }
    const std::size_t len = digits.size();
    const std::size_t others = l.int_placeholders > 0 ? l.int_placeholders - 1 : 0;
    const std::size_t right_taken = std::min(len, others);
    std::size_t next = 0;     // the next digit to write, from the left
    std::size_t ordinal = 0;  // placeholders met so far
    auto digit = [&] {
        out += digits[next++];
        const std::size_t right = len - next;  // digits still to come
        if (l.grouping && right > 0 && right % 3 == 0) append_char(out, group);
    };
    for (std::size_t k = 0; k < l.int_end; ++k) {
        const Item& it = s.items[k];
        if (it.kind == Kind::Literal) {
            out += it.text;
            continue;
        }
        if (it.kind == Kind::Percent) {
            out += '%';
            continue;
        }
        // ",#" of 1234567 is ",1234567": a comma before every placeholder groups nothing.
        if (it.kind == Kind::Comma && k < l.first_digit) {
            out += ',';
            continue;
        }
        if (it.kind != Kind::Digit) continue;
        const bool leftmost = ordinal++ == 0;
        const std::size_t from_right = others - (ordinal - 1);  // for the others: 0 is the rightmost
        std::size_t take = leftmost ? len - right_taken : (from_right < right_taken ? 1 : 0);
        if (take == 0) {
            // Grouping runs through the padding: "0,000" of 5 is "0,005",
            // "?,???" keeps the separator's room.
            const std::size_t right = leftmost ? others : from_right;
            const bool separated = l.grouping && right > 0 && right % 3 == 0;
            if (it.ch == '0') {
                out += '0';
                if (separated) append_char(out, group);
            } else if (it.ch == '?') {
                out += separated ? "  " : " ";
            }
            continue;
        }
        while (take-- > 0) digit();
    }
}

void fraction_part(std::string& out, const Section& s, const Layout& l, std::string_view digits) {
    // Trailing zeros under "#" and "?" are not shown.
    std::uint32_t shown = l.fd, index = l.fd;
    for (std::size_t k = l.frac_end; k-- > l.frac_begin && index > 0;) {
        const Item& it = s.items[k];
        if (it.kind != Kind::Digit) continue;
        --index;
        if (index + 1 != shown || digits[index] != '0' || it.ch == '0') break;
        shown = index;
    }
    index = 0;
    for (std::size_t k = l.frac_begin; k < l.frac_end; ++k) {
        const Item& it = s.items[k];
        if (it.kind == Kind::Literal)
            out += it.text;
        else if (it.kind == Kind::Percent)
            out += '%';
        else if (it.kind == Kind::Digit) {
            if (index < shown)
                out += digits[index];
            else if (it.ch == '0')
                out += '0';
            else if (it.ch == '?')
                out += ' ';
            ++index;
        }
    }
}

// `digits` over the placeholders among items [from, to), literals and percent
// signs written where they stand: the placeholders right of the leftmost take
// one digit each from the right, the leftmost takes the rest. One left
// without a digit shows its filler ("0" a zero, "?" a space, "#" nothing);
// only the rightmost MAX_WIDTH do. `sign` goes before the first placeholder.
// Whether a digit or zero was written.
bool place_digits(std::string& out, const std::vector<Item>& items, std::size_t from, std::size_t to,
                  std::string_view digits, std::string_view sign = {}) {
    std::size_t placeholders = 0;
    for (std::size_t k = from; k < to; ++k) placeholders += items[k].kind == Kind::Digit;
    const std::size_t len = digits.size();
    const std::size_t right_taken = placeholders > 0 ? std::min(len, placeholders - 1) : 0;
    std::size_t next = 0, ordinal = 0;
    bool wrote = false;
    for (std::size_t k = from; k < to; ++k) {
        const Item& it = items[k];
        if (it.kind == Kind::Literal) {
            out += it.text;
            continue;
        }
        if (it.kind == Kind::Percent) {
            out += '%';
            continue;
        }
        if (it.kind != Kind::Digit) continue;
        const bool leftmost = ordinal++ == 0;
        if (leftmost) out += sign;
        const std::size_t from_right = placeholders - ordinal;  // 0 is the rightmost
        const std::size_t take = leftmost ? len - right_taken : (from_right < right_taken ? 1 : 0);
        if (take > 0) {
            out += digits.substr(next, take);
            next += take;
            wrote = true;
        } else if (from_right < MAX_WIDTH && it.ch == '0') {
            out += '0';
            wrote = true;
        } else if (from_right < MAX_WIDTH && it.ch == '?') {
            out += ' ';
        }
    }
    return wrote;
}

// The exponent's digits stand among the literals of the exponent part as the
// integer part's do ("|#|e-|#|" of 123456.789 is "|1|e|5|"), its unused
// placeholders padding as there ("?" a space, "#" nothing); its sign goes
// before its first placeholder ("e+???" of 1e42 is "e+ 42").
void exponent_part(std::string& out, const Section& s, const Layout& l, std::int64_t e) {
    const std::string& letter = s.items[l.exp_begin - 1].text;
    out += letter.empty() ? "E" : letter;
    const std::string_view sign = e < 0 ? "-" : l.exp_plus ? "+" : "";
    thread_local std::string digits;
    digits.clear();
    decimal::append_padded(digits, std::uint64_t(e < 0 ? -e : e), 1);
    if (l.exp_digits == 0) {
        out += sign;
        out += digits;
    }
    place_digits(out, s.items, l.exp_begin, s.items.size(), digits, sign);
}

void append_plain(std::string& out, const Section& s, const Layout& l, double x, const NumberLocale& loc) {
    const double v = x * power(100, l.percents) / power(1000, l.scaling);
    if (!std::isfinite(v)) {
        out += NOT_FINITE;
        return;
    }
    const double a = std::fabs(v);
    thread_local std::string int_buffer, frac_buffer;
    std::string &int_digits = int_buffer, &frac_digits = frac_buffer;
    std::int64_t e = 0;
    if (l.has_exp && a != 0) {
        // The exponent is a multiple of the integer placeholders, so
        // "##0.0E+0" reads in thousands: 12345 is 12.3E+3.
        const std::int64_t width = std::max<std::uint32_t>(l.w, 1);
        e = floor_div(decimal::cut15(a).exp, width) * width;
        decimal::rounded(a, int(-e), l.fd, int_digits, frac_digits);
        if (std::int64_t(int_digits.size()) > width) {
            e += width;
            decimal::rounded(a, int(-e), l.fd, int_digits, frac_digits);
        }
    } else {
        decimal::rounded(a, 0, l.fd, int_digits, frac_digits);
    }
    bool zero = int_digits == "0" && frac_digits.find_first_not_of('0') == std::string::npos;
    // Beside an exponent a zero keeps the mantissa's one digit.
    if (int_digits == "0" && !(zero && l.has_exp)) int_digits.clear();
    if (v < 0 && !zero) out += '-';
    integer_part(out, s, l, int_digits, loc.group);
    if (l.has_point) {
        append_char(out, loc.decimal);
        fraction_part(out, s, l, frac_digits);
    }
    if (l.has_exp) exponent_part(out, s, l, e);
}

std::size_t chars(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
}

std::size_t literal_chars(const std::vector<Item>& items, std::size_t from, std::size_t to) {
    std::size_t n = 0;
    for (std::size_t k = from; k < to; ++k)
        if (items[k].kind == Kind::Literal) n += chars(items[k].text);
    return n;
}

void literals(std::string& out, const std::vector<Item>& items, std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to; ++k)
        if (items[k].kind == Kind::Literal) out += items[k].text;
}

// The numerator right-aligned in its placeholders, the unused ones on the
// left padding with "0" for a "0" and a space otherwise ("?0#" of 3 is " 03").
void numerator(std::string& out, const Section& s, const Layout& l, std::string_view num) {
    std::size_t pad = l.nd > num.size() ? l.nd - num.size() : 0;
    for (std::size_t k = l.num_begin; k < l.num_end && pad > 0; ++k) {
        if (s.items[k].kind != Kind::Digit) continue;
        out += s.items[k].ch == '0' ? '0' : ' ';
        --pad;
    }
    out += num;
}

// The denominator left-aligned, padded with spaces on the right, after zeros
// on its left up to its "0" placeholders ("000" of 4 is "004").
void denominator(std::string& out, const Layout& l, std::string_view den) {
    const std::size_t start = out.size();
    if (l.den_zeros > den.size()) out.append(l.den_zeros - den.size(), '0');
    out += den;
    const std::size_t width = std::max<std::uint32_t>(l.dd, 1);
    if (out.size() - start < width) out.append(width - (out.size() - start), ' ');
}

void append_fraction(std::string& out, const Section& s, const Layout& l, double x) {
    const auto& items = s.items;
    const double a = std::fabs(x);
    const double whole = l.mixed ? std::floor(a) : 0;
    const double f = a - whole;
    Fraction q;
    if (l.fixed_den) {
        q.denominator = double(*l.fixed_den);
        q.numerator = std::floor(f * q.denominator + 0.5);
    } else {
        std::uint32_t places = std::max<std::uint32_t>(l.dd, 1);
        static constexpr std::uint32_t LARGEST[] = {0, 9, 99, 999, 9999, MAX_SEARCH_DENOMINATOR};
        std::uint32_t max_den = LARGEST[std::min<std::uint32_t>(places, 5)];
        q = best_fraction(f, max_den);
    }
    double i = whole;
    if (l.mixed && q.numerator == q.denominator) {
        i += 1;
        q.numerator = 0;
    }
    // A zero numerator is over 1, or over the denominator written.
    if (q.numerator == 0) q.denominator = l.fixed_den ? double(*l.fixed_den) : 1;
    // A whole value shows no fraction, only its room, unless a "0" asks for 0/1.
    const bool whole_value = l.mixed && q.numerator == 0 && !l.num_zero;
    // Like plain numbers, a fraction that shows as zero has no minus sign.
    if (x < 0 && (i != 0 || q.numerator != 0)) out += '-';
    const std::size_t lead_end = l.mixed ? l.whole_begin : l.num_begin;
    literals(out, items, 0, lead_end);
    if (l.mixed) {
        // The whole part shows as a number's integer part does. The literals
        // after it stand only when it shows a digit and a fraction follows;
        // otherwise they are room ("# ?/?" of 0.5 is " 1/2", "#\:#/#" "3/4").
        std::string digits;
        if (i != 0 || q.numerator == 0) decimal::append_integer(digits, i);
        const bool shown = place_digits(out, items, l.whole_begin, l.whole_end, digits);
        if (shown && !whole_value)
            literals(out, items, l.whole_end, l.num_begin);
        else if (l.keeps_room)
            out.append(literal_chars(items, l.whole_end, l.num_begin), ' ');
    }
    if (whole_value) {
        if (l.keeps_room)
            out.append(
                l.nd + literal_chars(items, l.num_begin, l.slash) + 1 + chars(l.den_before) + (l.fixed_den ? 0 : l.dd),
                ' ');
    } else {
        std::string num, den;
        decimal::append_integer(num, q.numerator);
        decimal::append_integer(den, q.denominator);
        numerator(out, s, l, num);
        literals(out, items, l.num_begin, l.slash);
        out += '/';
        out += l.den_before;
        denominator(out, l, den);
    }
    out += l.den_after;
    literals(out, items, l.den_end, items.size());
}

void append_section(std::string& out, const Section& s, const Layout& l, double x, const NumberLocale& loc,
                    date::DateSystem dates) {
    switch (l.mode) {
        case Mode::General:
            for (const Item& it : s.items) {
                if (it.kind == Kind::Literal)
                    out += it.text;
                else if (it.kind == Kind::General)
                    append_general(out, x, loc.decimal);
            }
            return;
        case Mode::Date:
            return append_date(out, s, l.date, x, loc, dates);
        case Mode::Fraction:
            return append_fraction(out, s, l, x);
        case Mode::Number:
            return append_plain(out, s, l, x, loc);
    }
}

}  // namespace

Code::Code(std::string_view text) : sections_(parse(text)) {
    layouts_.reserve(sections_.size());
    for (std::size_t k = 0; k < sections_.size(); ++k) {
        layouts_.push_back(layout_of(sections_[k]));
        if (!sections_[k].text_only()) candidates_.push_back(k);
        any_condition_ = any_condition_ || sections_[k].condition.has_value();
    }
    text_only_ = candidates_.empty() && !sections_.empty();
    if (candidates_.empty())
        for (std::size_t k = 0; k < sections_.size(); ++k) candidates_.push_back(k);
}

Code::~Code() = default;
Code::Code(Code&&) noexcept = default;
Code& Code::operator=(Code&&) noexcept = default;

std::pair<std::size_t, double> Code::pick(double x) const {
    // A text format shows a number as it is, without the text's literals.
    if (text_only_) return {GENERAL, x};
    if (!any_condition_) {
        const auto& c = candidates_;
        if (c.size() == 1) return {c[0], x};
        if (c.size() == 2) return x < 0 ? std::pair{c[1], -x} : std::pair{c[0], x};
        if (x > 0) return {c[0], x};
        if (x < 0) return {c[1], -x};
        return {c[2], x};
    }
    const auto& s = sections_;
    if (s[0].condition && s[0].condition->met_by(x)) {
        // The section shows no sign only when all it takes is negative or
        // zero: "[>-10]" takes positive numbers too, so -9 keeps its minus.
        const Condition& c = *s[0].condition;
        const bool negative_only = (c.op == CondOp::Lt || c.op == CondOp::Le || c.op == CondOp::Eq) && c.threshold <= 0;
        return {0, x < 0 && negative_only ? -x : x};
    }
    if (s.size() >= 2 && s[1].condition && s[1].condition->met_by(x)) return {1, std::fabs(x)};
    for (std::size_t k = 0; k < s.size(); ++k)
        if (!s[k].condition) return {k, x < 0 && s.size() >= 2 ? -x : x};
    return {GENERAL, x};
}

void Code::append_number(std::string& out, double x, const NumberLocale& loc, date::DateSystem dates) const {
    if (!std::isfinite(x)) {
        out += NOT_FINITE;
        return;
    }
    const auto [k, v] = pick(x);
    if (k == GENERAL) return append_general(out, x, loc.decimal);
    // An empty section of several (";;;", "0;-0;") shows nothing.
    if (sections_.size() > 1 && sections_[k].items.empty()) return;
    append_section(out, sections_[k], layouts_[k], v, loc, dates);
}

bool Code::negative_date(double x, date::DateSystem dates) const {
    if (dates != date::DateSystem::Date1900 || !std::isfinite(x)) return false;
    const auto [k, v] = pick(x);
    return k != GENERAL && sections_[k].is_date && v < 0;
}

std::string Code::format_number(double x, const NumberLocale& loc, date::DateSystem dates) const {
    std::string out;
    append_number(out, x, loc, dates);
    return out;
}

std::string Code::format_text(std::string_view text) const {
    const Section* chosen = nullptr;
    if (sections_.size() >= 4)
        chosen = &sections_[3];
    else
        for (const Section& s : sections_)
            if (s.has_text) {
                chosen = &s;
                break;
            }
    if (!chosen) return std::string(text);
    std::string out;
    for (const Item& it : chosen->items) {
        if (it.kind == Kind::Literal)
            out += it.text;
        else if (it.kind == Kind::Text)
            out += text;
    }
    return out;
}

namespace {

// A workbook uses a few dozen codes; a sheet that cycles through more just
// parses them again.
constexpr std::size_t CACHED_CODES = 256;
// Longer codes are parsed for each call rather than kept.
constexpr std::size_t CACHED_CODE_LENGTH = 1024;

// Open addressing over the code texts, emptied when it fills up: display
// renders every visible cell, so the lookup must cost less than a render.
class CodeCache {
  public:
    const std::shared_ptr<const Code>& find_or_parse(std::string_view text) {
        std::size_t slot = hash(text) & (SLOTS - 1);
        for (;; slot = (slot + 1) & (SLOTS - 1)) {
            Entry& e = slots_[slot];
            if (!e.code) return add(text, slot);
            if (e.text == text) return e.code;
        }
    }

  private:
    [[gnu::noinline]] const std::shared_ptr<const Code>& add(std::string_view text, std::size_t slot) {
        if (used_ == CACHED_CODES) {
            for (Entry& e : slots_) e = Entry{};
            used_ = 0;
            slot = hash(text) & (SLOTS - 1);
        }
        ++used_;
        slots_[slot] = Entry{std::string(text), std::make_shared<const Code>(text)};
        return slots_[slot].code;
    }

    static constexpr std::size_t SLOTS = 2 * CACHED_CODES;
    struct Entry {
        std::string text;
        std::shared_ptr<const Code> code;
    };
    // Hashing codes byte by byte cost as much as some renders.
    static std::size_t hash(std::string_view s) { return text_hash(s); }
    std::vector<Entry> slots_ = std::vector<Entry>(SLOTS);
    std::size_t used_ = 0;
};

CodeCache& cache() {
    thread_local CodeCache c;
    return c;
}

}  // namespace

std::shared_ptr<const Code> code_for(std::string_view text) {
    if (text.size() > CACHED_CODE_LENGTH) return std::make_shared<const Code>(text);
    return cache().find_or_parse(text);
}

std::string format_number_in(double x, std::string_view code, const NumberLocale& loc, date::DateSystem dates) {
    std::string out;
    // The cache is not touched while rendering, so its entry stays put.
    if (code.size() > CACHED_CODE_LENGTH)
        Code(code).append_number(out, x, loc, dates);
    else
        cache().find_or_parse(code)->append_number(out, x, loc, dates);
    return out;
}

bool negative_date_in(double x, std::string_view code, date::DateSystem dates) {
    if (code.size() > CACHED_CODE_LENGTH) return Code(code).negative_date(x, dates);
    return cache().find_or_parse(code)->negative_date(x, dates);
}

std::string format_text(std::string_view text, std::string_view code) {
    if (code.size() > CACHED_CODE_LENGTH) return Code(code).format_text(text);
    return cache().find_or_parse(code)->format_text(text);
}

std::string render(const Section& section, double x, const NumberLocale& loc, date::DateSystem dates) {
    std::string out;
    if (!std::isfinite(x)) return std::string(NOT_FINITE);
    append_section(out, section, layout_of(section), x, loc, dates);
    return out;
}

std::string sci(double x) {
    if (!std::isfinite(x)) return std::string(NOT_FINITE);
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 5);
    std::string_view s(buf, std::size_t(r.ptr - buf));
    std::size_t e = s.find('e');
    std::string_view mant = s.substr(0, e);
    while (mant.back() == '0') mant.remove_suffix(1);
    if (mant.back() == '.') mant.remove_suffix(1);
    std::string out(mant);
    out += 'E';
    std::string_view exp = s.substr(e + 1);
    out += exp.front() == '-' ? '-' : '+';
    exp.remove_prefix(1);
    while (exp.size() > 2 && exp.front() == '0') exp.remove_prefix(1);
    out += exp;
    return out;
}

std::string general(double x) {
    if (x == 0) return "0";
    if (!std::isfinite(x)) return std::string(NOT_FINITE);
    const double a = std::fabs(x);
    std::string out = x < 0 ? "-" : "";
    if (a < 1e-9 || a >= 1e11) return out + sci(a);
    // At most 10 significant digits from 1 up, 9 decimals below 1.
    int decimals = 9;
    for (double p = 10; a >= p && decimals > 0; p *= 10) --decimals;
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, decimals);
    std::string_view s(buf, std::size_t(r.ptr - buf));
    if (s.find('.') != std::string_view::npos) {
        while (s.back() == '0') s.remove_suffix(1);
        if (s.back() == '.') s.remove_suffix(1);
    }
    if (s == "0") return out + sci(a);
    return out + std::string(s);
}

double round_to(double x, std::int32_t decimals) {
    if (!std::isfinite(x) || x == 0) return x;
    const double p = decimal::pow10(decimals);
    if (p == 0) return 0;
    const double y = x * p;
    if (!std::isfinite(y) || !std::isfinite(p)) return x;
    char buf[40];
    auto w = std::to_chars(buf, buf + sizeof buf, y, std::chars_format::scientific, 14);
    double cut = y;
    std::from_chars(buf, w.ptr, cut);
    return std::copysign(std::floor(std::fabs(cut) + 0.5), cut) / p;
}

}  // namespace tavrinel_calc::numfmt
