/*
 * Lower-cases UTF-8 text and orders two texts by their lower-case forms. Pure ASCII is handled
 * byte by byte, and the Unicode casing tables are used once a byte of 0x80 or above turns up.
 * Comparison builds folded strings only from that point on.
 */
#include "tavrinel-calc/casefold.h"
#include "tavrinel-base/ascii.h"

#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_calc::casefold {

void append_lower(std::string& out, char32_t c) {
    std::u32string mapped;
    tavrinel_unicode::casing::append_lower(mapped, c);
    for (char32_t m : mapped) tavrinel_unicode::utf::append_utf8(out, m);
}

std::string fold(std::string_view s) {
    for (char ch : s)
        if (static_cast<unsigned char>(ch) >= 0x80) return tavrinel_unicode::casing::to_lower_utf8(s);
    std::string out(s);
    for (char& ch : out) ch = tavrinel_base::ascii::lower(ch);
    return out;
}

std::weak_ordering compare_folded(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80) {
            // Non-ASCII: compare the folded tails as code point sequences (UTF-8 bytes order alike).
            std::string fa = fold(a.substr(i)), fb = fold(b.substr(i));
            // Folding just the tails is enough: the bytes before i were ASCII and matched, so i
            // starts a character in both texts, and the mapping ignores context.
            int r = fa.compare(fb);
            return r < 0   ? std::weak_ordering::less
                   : r > 0 ? std::weak_ordering::greater
                           : std::weak_ordering::equivalent;
        }
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    // One text is a prefix of the other here, so the shorter sorts first: "ab" comes before "ABC".
    return a.size() <=> b.size();
}

}  // namespace tavrinel_calc::casefold
