/*
 * Implements text functions of the formula language on UTF-8 strings. Most entry points first
 * convert their arguments through `text_arg` and `number_arg`, returning the conversion's error if
 * it fails, then compute and wrap the result with `text_value`. Those that only rewrite one string
 * share `map_text`, which takes the conversion as a function pointer. Lengths and positions are
 * counted in UTF-16 units although the text is UTF-8, so `side` and `mid` work out a unit range
 * and leave the cutting to `cut_units`. Counts arrive as doubles and go through saturating
 * conversions before any integer arithmetic.
 */
#include "tavrinel-calc/functions/text/text.h"
#include "tavrinel-base/try.h"

#include <array>
#include <cmath>

#include "tavrinel-calc/eval/budget.h"
#include "tavrinel-calc/eval/coerce.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::functions::text {

namespace utf = tavrinel_unicode::utf;
namespace props = tavrinel_unicode::props;
namespace casing = tavrinel_unicode::casing;

namespace {

// REPT's result stays below this many UTF-8 bytes.
static constexpr std::uint64_t REPT_BYTES = 32'768;
// REPT repeats a text at most this many times.
static constexpr std::int64_t REPT_TIMES = 32'767;

// Characters 0x80 to 0x9F of Windows-1252; 0 where the code page leaves a
// code undefined (those codes stand for the C1 control of the same number).
constexpr std::array<char16_t, 32> CP1252_HIGH = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Callers reject empty text first, as there must be a character to read.
char32_t first_char(std::string_view s) {
    std::size_t pos = 0;
    return utf::next_utf8(s, pos);
}

std::u32string chars_of(std::string_view s) {
    std::u32string out;
    // Each character takes at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();) out.push_back(utf::next_utf8(s, pos));
    return out;
}

// Σ at `i` ends a word: a cased letter before it and none after it, case-ignorable
// characters (marks, apostrophes) passed over on both sides.
bool final_sigma(const std::u32string& cs, std::size_t i) {
    bool cased_before = false;
    // Testing before decrementing lets the unsigned index reach 0 without wrapping; at `i` = 0 the
    // loop does not run.
    for (std::size_t j = i; j-- > 0;) {
        if (props::is_case_ignorable(cs[j])) continue;
        cased_before = props::is_cased(cs[j]);
        break;
    }
    // A sigma standing alone, or first in its word, is not final.
    if (!cased_before) return false;
    for (std::size_t j = i + 1; j < cs.size(); ++j) {
        if (props::is_case_ignorable(cs[j])) continue;
        return !props::is_cased(cs[j]);
    }
    // Nothing but case-ignorable characters, or nothing at all, follows.
    return true;
}

void append_chars(std::string& out, const std::u32string& cs) {
    for (char32_t c : cs) utf::append_utf8(out, c);
}

// Units [a, b) of UTF-8 text, a half of a surrogate pair as U+FFFD.
std::string cut_units(std::string_view s, std::uint64_t a, std::uint64_t b) {
    std::string out;
    std::uint64_t u = 0;
    for (std::size_t pos = 0; pos < s.size() && u < b;) {
        std::size_t start = pos;
        char32_t c = utf::next_utf8(s, pos);
        std::uint64_t w = c >= 0x10000 ? 2 : 1;
        // The part of this character's units that lies inside [a, b). It must be computed before
        // `u` moves on.
        std::uint64_t lo = std::max(u, a), hi = std::min(u + w, b);
        u += w;
        if (lo >= hi) continue;
        // The range splits a surrogate pair. For "a", U+1F600, "b" and the range [0, 2), the
        // second character overlaps by one unit of its two, giving "a" and U+FFFD.
        if (hi - lo < w)
            utf::append_utf8(out, utf::REPLACEMENT);
        else if (c == utf::REPLACEMENT)
            utf::append_utf8(out, c);  // ill-formed bytes are not copied
        else
            out.append(s.substr(start, pos - start));
    }
    return out;
}

std::expected<value::Text, ErrorKind> text_arg(const Value& v) {
    return coerce::to_text(v);
}

}  // namespace

std::u16string utf16(std::string_view s) {
    return utf::to_utf16(s);
}

std::string from_units(std::u16string_view units) {
    return utf::from_utf16(units);
}

std::expected<double, ErrorKind> number_arg(const Value& v) {
    return coerce::to_number_in(v, date::DateSystem::Date1900);
}

// Truncates toward zero and saturates. The limits are 2^63 as a double; casting a value outside
// them would be undefined. NaN becomes 0.
std::int64_t trunc64(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 9.2233720368547758e18) return INT64_MAX;
    if (x <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<std::int64_t>(x);
}

std::uint64_t count_of(double x) {
    if (!(x > 0)) return 0;
    if (x >= 1.8446744073709552e19) return UINT64_MAX;
    return static_cast<std::uint64_t>(x);
}

Value text_value(std::string&& s) {
    return eval::text_result(std::move(s));
}

std::string upper(std::string_view s) {
    return casing::to_upper_utf8(s);
}

std::string lower(std::string_view s) {
    // The two bytes are U+03A3 in UTF-8. Without one no letter depends on its neighbours, and the
    // text need not be decoded into an array.
    if (s.find("\xCE\xA3") == std::string_view::npos) return casing::to_lower_utf8(s);  // no capital sigma
    std::u32string cs = chars_of(s), out;
    for (std::size_t i = 0; i < cs.size(); ++i) {
        // Looks at the original characters in `cs`, not at the lowered ones in `out`.
        if (cs[i] == U'\u03A3' && final_sigma(cs, i))
            out.push_back(U'\u03C2');
        else
            casing::append_lower(out, cs[i]);
    }
    std::string r;
    append_chars(r, out);
    return r;
}

std::string proper(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    std::u32string mapped;
    bool after_letter = false;
    for (std::size_t pos = 0; pos < s.size();) {
        char32_t c = utf::next_utf8(s, pos);
        mapped.clear();
        if (after_letter)
            casing::append_lower(mapped, c);
        else
            casing::append_upper(mapped, c);
        append_chars(out, mapped);
        // Set from the original character. Anything not alphabetic starts a new word, digits and
        // apostrophes included: "it's 2nd" becomes "It'S 2Nd".
        after_letter = props::is_alphabetic(c);
    }
    return out;
}

// `convert` is a plain function pointer, so a lambda passed here cannot capture anything.
Value map_text(std::span<const Value> args, std::string (*convert)(std::string_view)) {
    TAVRINEL_LET(s, text_arg(args[0]));
    return text_value(convert(s.view()));
}

Value side(std::span<const Value> args, bool left) {
    TAVRINEL_LET(s, text_arg(args[0]));
    std::uint64_t n = 1;
    if (given(args, 1)) {
        TAVRINEL_LET(c, number_arg(args[1]));
        // Tested before truncation, so -0.5 is an error while 0.5 counts as 0 and gives empty
        // text.
        if (c < 0) return Value(ErrorKind::Value);
        n = count_of(c);
    }
    std::uint64_t len = value::utf16_units(s.view());
    // Capping at the length keeps `len - k` from wrapping. Two from the right of "hello" is the
    // range [3, 5).
    std::uint64_t k = std::min(n, len);
    return text_value(left ? cut_units(s.view(), 0, k) : cut_units(s.view(), len - k, len));
}

Value len(std::span<const Value> args) {
    TAVRINEL_LET(s, text_arg(args[0]));
    return Value(double(value::utf16_units(s.view())));
}

Value left(std::span<const Value> args) {
    return side(args, true);
}

Value right(std::span<const Value> args) {
    return side(args, false);
}

Value mid(std::span<const Value> args) {
    TAVRINEL_LET(s, text_arg(args[0]));
    TAVRINEL_LET(start, number_arg(args[1]));
    TAVRINEL_LET(count, number_arg(args[2]));
    // `start` is tested before truncation: 0.9 would become 0, and the subtraction of 1 below
    // would wrap.
    if (count < 0 || start < 1) return Value(ErrorKind::Value);
    std::uint64_t len = value::utf16_units(s.view());
    // A start beyond the end is pulled back to it and yields empty text.
    std::uint64_t a = std::min(count_of(start) - 1, len);
    std::uint64_t n = count_of(count);
    // Compared by subtraction because `a + n` could overflow with a saturated count. "hello" from
    // 2 for 100 has a = 1 and 4 units left, so b = 5.
    std::uint64_t b = n > len - a ? len : a + n;
    return text_value(cut_units(s.view(), a, b));
}

Value rept(std::span<const Value> args) {
    TAVRINEL_LET(s, text_arg(args[0]));
    TAVRINEL_LET(times, number_arg(args[1]));
    std::int64_t t = trunc64(times);
    // The sign and the repeat limit are tested first, so the product is formed only from a small,
    // non-negative count. It counts bytes: a two-byte letter may repeat 16,383 times (32,766
    // bytes) but not 16,384.
    if (t < 0 || t > REPT_TIMES || std::uint64_t(s.size()) * std::uint64_t(t) >= REPT_BYTES)
        return Value(ErrorKind::Value);
    std::string out;
    out.reserve(s.size() * std::size_t(t));
    for (std::int64_t i = 0; i < t; ++i) out.append(s.view());
    return text_value(std::move(out));
}

Value upper_fn(std::span<const Value> args) {
    return map_text(args, upper);
}

Value lower_fn(std::span<const Value> args) {
    return map_text(args, lower);
}

Value proper_fn(std::span<const Value> args) {
    return map_text(args, proper);
}

Value trim(std::span<const Value> args) {
    return map_text(args, [](std::string_view s) {
        std::string out;
        for (std::size_t i = 0; i < s.size();) {
            if (s[i] == ' ') {
                ++i;
                continue;
            }
            std::size_t end = s.find(' ', i);
            if (end == std::string_view::npos) end = s.size();
            // The separator is written only ahead of a further word, so leading and trailing
            // spaces vanish and inner runs shrink to one. Only U+0020 counts as a space.
            if (!out.empty()) out.push_back(' ');
            out.append(s.substr(i, end - i));
            i = end;
        }
        return out;
    });
}

Value clean(std::span<const Value> args) {
    return map_text(args, [](std::string_view s) {
        std::string out;
        // Working on bytes is sound as every byte of a multi-byte character is 0x80 or above. The
        // cast matters where `char` is signed: those bytes would otherwise be negative and be
        // dropped.
        for (char c : s)
            if (static_cast<unsigned char>(c) >= 0x20) out.push_back(c);
        return out;
    });
}

Value asc(std::span<const Value> args) {
    return map_text(args, [](std::string_view s) {
        std::string out;
        for (std::size_t pos = 0; pos < s.size();) {
            char32_t c = utf::next_utf8(s, pos);
            // The full-width forms sit 0xFEE0 above their ASCII counterparts, so U+FF21 becomes
            // 0x41, "A". The ideographic space lies outside that block and needs its own case.
            if (c >= 0xFF01 && c <= 0xFF5E)
                c -= 0xFEE0;
            else if (c == 0x3000)
                c = U' ';
            utf::append_utf8(out, c);
        }
        return out;
    });
}

Value exact(std::span<const Value> args) {
    TAVRINEL_LET(a, text_arg(args[0]));
    TAVRINEL_LET(b, text_arg(args[1]));
    // Compares bytes, so case matters, and a precomposed letter differs from the same letter
    // written with a combining mark.
    return Value::boolean(a.view() == b.view());
}

Value t_fn(std::span<const Value> args) {
    // Tests the type directly, since `text_arg` would turn a number into text instead of yielding
    // empty text.
    if (args[0].is_text() || args[0].is_error()) return args[0];
    return Value(value::Text());
}

Value char_fn(std::span<const Value> args) {
    TAVRINEL_LET(n, number_arg(args[0]));
    std::int64_t c = trunc64(n);
    if (c < 1 || c > 255) return Value(ErrorKind::Value);
    char32_t ch = char32_t(c);
    // Code 128 becomes U+20AC from the table; 129 has no entry and stays U+0081.
    if (c >= 0x80 && c <= 0x9F && CP1252_HIGH[c - 0x80] != 0) ch = CP1252_HIGH[c - 0x80];
    std::string out;
    utf::append_utf8(out, ch);
    return text_value(std::move(out));
}

Value code(std::span<const Value> args) {
    TAVRINEL_LET(s, text_arg(args[0]));
    if (s.empty()) return Value(ErrorKind::Value);
    char32_t c = first_char(s.view());
    // In these ranges the code equals the character's number.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return Value(double(c));
    for (std::size_t i = 0; i < CP1252_HIGH.size(); ++i) {
        // Reverses the mapping of `char_fn`, with an empty slot standing for its own control
        // character: U+20AC gives 128 and U+0081 gives 129.
        char32_t at = CP1252_HIGH[i] != 0 ? CP1252_HIGH[i] : char32_t(0x80 + i);
        if (at == c) return Value(double(0x80 + i));
    }
    return Value(63.0);  // "?"
}

Value unichar(std::span<const Value> args) {
    TAVRINEL_LET(n, number_arg(args[0]));
    if (n < 1) return Value(ErrorKind::Value);
    std::uint64_t c = std::min<std::uint64_t>(count_of(n), 0xFFFF'FFFF);
    // Surrogate numbers are not characters and have no valid UTF-8 form.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return Value(ErrorKind::Value);
    std::string out;
    utf::append_utf8(out, char32_t(c));
    return text_value(std::move(out));
}

Value unicode(std::span<const Value> args) {
    TAVRINEL_LET(s, text_arg(args[0]));
    if (s.empty()) return Value(ErrorKind::Value);
    // Returns the full code point, so U+1F600 gives 128512 although `len` counts it as 2.
    return Value(double(first_char(s.view())));
}

Value encodeurl(std::span<const Value> args) {
    return map_text(args, [](std::string_view s) {
        static constexpr char HEX[] = "0123456789ABCDEF";
        std::string out;
        // Encodes byte by byte, so U+00E9 becomes "%C3%A9". Taking `b` as unsigned keeps `b >> 4`
        // within the 16 digits.
        for (unsigned char b : s) {
            bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' ||
                         b == '.' || b == '_' || b == '~';
            if (plain) {
                out.push_back(char(b));
            } else {
                out.push_back('%');
                out.push_back(HEX[b >> 4]);
                out.push_back(HEX[b & 15]);
            }
        }
        return out;
    });
}

eval::Ev hyperlink(eval::Eval& ev, std::span<const ast::Expr> args) {
    // Only the argument that is shown gets evaluated; a second argument left blank falls back to
    // the first.
    if (args.size() == 2 && !args[1].is<ast::Expr::Missing>()) return ev.eval(args[1]);
    return ev.eval(args[0]);
}

}  // namespace tavrinel_calc::functions::text
