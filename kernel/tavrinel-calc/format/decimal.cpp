/*
 * Turns non-negative doubles into digit strings by way of a 15-digit decimal cut, so that rounding
 * works on decimal characters instead of binary values. Scaled rounding first tries a quick
 * integer path, then cuts the scaled product, and cuts the unscaled input when that product
 * overflows, underflows or needs a power outside the table. Apart from the table of powers, built
 * on first use, no state is shared between calls.
 */
#include "tavrinel-calc/format/decimal.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace tavrinel_calc::numfmt::decimal {

Cut cut15(double a) {
    Cut c;
    if (a == 0) {
        std::fill(std::begin(c.digits), std::end(c.digits), '0');
        return c;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, 14);
    // "d.dddddddddddddde±x"
    c.digits[0] = buf[0];
    for (int k = 1; k < 15; ++k) c.digits[k] = buf[k + 1];
    // The exponent's sign sits at index 17, and from_chars accepts a minus but not a plus, so a
    // plus is stepped over.
    std::from_chars(buf + 17 + (buf[17] == '+'), r.ptr, c.exp);
    c.zero = false;
    return c;
}

void fixed(const Cut& c, int shift, std::uint32_t decimals, std::string& int_digits, std::string& frac_digits) {
    int_digits.clear();
    frac_digits.assign(decimals, '0');
    if (c.zero) {
        int_digits.assign(1, '0');
        return;
    }
    // Digits kept: those whose place is at least 10^-decimals.
    long long place = (long long)c.exp + shift;  // place of the first digit
    long long keep = place + (long long)decimals + 1;
    char kept[16];
    int n = 0;
    if (keep >= 15) {
        std::copy(c.digits, c.digits + 15, kept);
        n = 15;
    } else if (keep < 0 || (keep == 0 && c.digits[0] < '5')) {
        int_digits.assign(1, '0');
        return;
    } else if (keep == 0) {
        // keep is 0 when the first digit lies just right of the last place shown: 0.06 at one
        // decimal becomes a single 1 in that place, giving 0.1.
        kept[0] = '1';
        n = 1;
        ++place;
    } else {
        n = int(keep);
        std::copy(c.digits, c.digits + n, kept);
        if (c.digits[n] >= '5') {
            int k = n - 1;
            while (k >= 0 && kept[k] == '9') kept[k--] = '0';
            if (k >= 0) {
                ++kept[k];
            } else {
                // 99.96 at one decimal keeps 999, and the next digit, 6, carries through all of
                // it: the digits become 1000, place moves from 1 to 2, and the result is 100 and
                // 0.
                std::copy_backward(kept, kept + n, kept + n + 1);
                kept[0] = '1';
                ++n;
                ++place;
            }
        }
    }
    // Places outside the kept digits read as zero, which supplies both leading fraction zeros and
    // trailing integer zeros.
    auto digit_at = [&](long long j) { return j >= 0 && j < n ? kept[j] : '0'; };
    if (place < 0)
        int_digits.assign(1, '0');
    else
        for (long long j = 0; j <= place; ++j) int_digits.push_back(digit_at(j));
    for (std::uint32_t k = 0; k < decimals; ++k) frac_digits[k] = digit_at(place + 1 + (long long)k);
}

double pow10(int k) {
    // Parsing the text of each power gives its nearest double, where repeated multiplication would
    // gather error.
    static const auto table = [] {
        std::array<double, 617> t{};
        for (int e = -308; e <= 308; ++e) {
            char buf[8];
            auto w = std::to_chars(buf, buf + sizeof buf, e);
            std::string text = "1e" + std::string(buf, w.ptr);
            std::from_chars(text.data(), text.data() + text.size(), t[std::size_t(e + 308)]);
        }
        return t;
    }();
    if (k < -308) return 0;
    if (k > 308) return HUGE_VAL;
    return table[std::size_t(k + 308)];
}

namespace {

// The digits of a whole number n / 10^decimals.
void split_whole(std::uint64_t n, std::uint32_t decimals, std::string& int_digits, std::string& frac_digits) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    std::string_view s(buf, std::size_t(r.ptr - buf));
    // With two decimals, 5 becomes 0 and 05, while 101 becomes 1 and 01.
    if (s.size() <= decimals) {
        int_digits.assign(1, '0');
        frac_digits.assign(decimals - s.size(), '0');
        frac_digits += s;
    } else {
        int_digits.assign(s.substr(0, s.size() - decimals));
        frac_digits.assign(s.substr(s.size() - decimals));
    }
}

}  // namespace

void rounded(double a, int scale, std::uint32_t decimals, std::string& int_digits, std::string& frac_digits) {
    long long p = (long long)scale + decimals;
    if (p >= -308 && p <= 308) {
        double y = a * pow10(int(p));
        // Below 1e9 the cut to 15 digits moves y by at most 5e-6, so a
        // fraction that far from one half rounds the same without it.
        if (y < 1e9 && decimals <= 20) {
            double whole = std::floor(y), rest = y - whole;
            if (std::fabs(rest - 0.5) > 1e-5)
                return split_whole(std::uint64_t(whole) + (rest > 0.5), decimals, int_digits, frac_digits);
        }
        // A product that overflowed, or underflowed to 0 from a nonzero a, is left to the cut of a
        // below. 1.005 at two decimals lands here: y is just under 100.5, the cut makes it
        // 100.500000000000, and it rounds to 101, shown as 1 and 01.
        if (std::isfinite(y) && (y != 0 || a == 0))
            return fixed(cut15(y), -int(decimals), decimals, int_digits, frac_digits);
    }
    fixed(cut15(a), scale, decimals, int_digits, frac_digits);
}

void append_integer(std::string& out, double whole) {
    if (whole < 9007199254740992.0) {
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(whole));
        out.append(buf, r.ptr);
        return;
    }
    std::string int_digits, frac;
    fixed(cut15(whole), 0, 0, int_digits, frac);
    out += int_digits;
}

void append_padded(std::string& out, std::uint64_t n, std::uint32_t width) {
    // Small numbers skip the conversion buffer. A width of 0 or 1 still writes one digit, and a
    // number longer than width is not shortened.
    if (n < 100 && width <= 2) {
        if (n >= 10 || width == 2) out += char('0' + n / 10);
        out += char('0' + n % 10);
        return;
    }
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    std::size_t len = std::size_t(r.ptr - buf);
    if (width > len) out.append(width - len, '0');
    out.append(buf, len);
}

}  // namespace tavrinel_calc::numfmt::decimal
