/*
 * Converts between UTF-8, UTF-16 and scalars, and finds where UTF-8 text stops being well formed.
 * Decoding goes character by character through next_utf8, whose rarer cases end up in the slow
 * decoder here, driven by a table of allowed second bytes. Validation does not use that decoder:
 * it skips ASCII by words, then assembles each value and checks its range. Both must accept the
 * same sequences. All UTF-8 output goes through append_utf8, which replaces what is not a scalar.
 */
#include "tavrinel-unicode/utf.h"
#include "tavrinel-base/byte_order.h"
#include "tavrinel-unicode/utf8_check.h"

#include <cstdint>
#include <cstring>

namespace tavrinel_unicode::utf {
namespace {

bool is_continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// Allowed range of the second byte for a lead byte; the bytes after it are
// plain continuations. The narrowed ranges exclude overlong forms,
// surrogates and values above U+10FFFF.
struct Lead {
    int trailing;
    unsigned char low;
    unsigned char high;
};

// E0 and ED are tested before the range E1 to EF, which would otherwise give ED the full
// second-byte range and let surrogates through. Continuation bytes, C0, C1 and F5 upwards get -1.
Lead lead_of(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
    if (b == 0xE0) return {2, 0xA0, 0xBF};
    if (b == 0xED) return {2, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
    if (b == 0xF0) return {3, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
    if (b == 0xF4) return {3, 0x80, 0x8F};
    return {-1, 0, 0};
}

}  // namespace

char32_t next_utf8_slow(std::string_view s, std::size_t& pos) {
    unsigned char b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
        ++pos;
        return b;
    }
    Lead lead = lead_of(b);
    // The lead is consumed before anything can fail, so callers that loop on `pos` always advance.
    ++pos;
    if (lead.trailing < 0) {
        return REPLACEMENT;
    }
    // Keeps the payload bits of the lead: the mask is 0x1F, 0x0F or 0x07 for one, two or three
    // trailing bytes.
    char32_t c = b & (0x3F >> lead.trailing);
    for (int i = 0; i < lead.trailing; ++i) {
        if (pos >= s.size()) {
            return REPLACEMENT;
        }
        unsigned char t = static_cast<unsigned char>(s[pos]);
        bool ok = i == 0 ? (t >= lead.low && t <= lead.high) : is_continuation(t);
        // The offending byte is not consumed, as it may begin the next character: C3 C3 A9 gives
        // U+FFFD and then U+00E9.
        if (!ok) {
            return REPLACEMENT;
        }
        c = (c << 6) | (t & 0x3F);
        ++pos;
    }
    return c;
}

bool valid_utf8(std::string_view s) {
    // Short texts (most names and values) are done before a vector step pays.
    if (s.size() < 64) return first_invalid_utf8(s) == s.size();
    return utf8_check::valid(s);
}

std::size_t first_invalid_utf8(std::string_view s) {
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII, the bulk of most texts, eight bytes at a time.
        while (i + 8 <= n) {
            // The mask picks the top bit of each byte, so any non-ASCII byte among the eight ends
            // the run.
            if (tavrinel_base::load_le64(reinterpret_cast<const std::uint8_t*>(b + i)) & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        unsigned char c = b[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Two-byte letters (Cyrillic, Greek, accented Latin) in a loop of
        // their own; an overlong C0 or C1 lead goes the long way and fails.
        if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (b[i + 1] & 0xC0) == 0x80) {
            i += 2;
            continue;
        }
        std::size_t extra;
        char32_t cp, min;
        if ((c & 0xE0) == 0xC0)
            extra = 1, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            extra = 2, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            extra = 3, cp = c & 0x07, min = 0x10000;
        else
            return i;
        // The character needs extra + 1 bytes; this check keeps the reads below inside the text.
        if (n - i <= extra) return i;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (b[i + k] & 0x3F);
        }
        // `min` rejects overlong forms: E0 80 AF assembles to 0x2F, below 0x800.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += extra + 1;
    }
    return n;
}

void append_utf8(std::string& out, char32_t c) {
    // Replaced before the length is chosen, so the replacement takes the three-byte branch.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        c = REPLACEMENT;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC, for example, is split into 2, 02 and 2C, and written as E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::u16string to_utf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: no sequence gives more UTF-16 units than it has bytes, and four bytes
    // give two.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t c = next_utf8(utf8, pos);
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
        }
    }
    return out;
}

std::string from_utf16(std::u16string_view utf16) {
    std::string out;
    // Only a starting size, since one unit can need three bytes.
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
            // The reverse split: D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        }
        append_utf8(out, u);  // a lone surrogate is written as U+FFFD
    }
    return out;
}

}  // namespace tavrinel_unicode::utf
