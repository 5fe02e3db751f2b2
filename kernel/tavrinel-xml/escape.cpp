#include "tavrinel-xml/escape.h"

#include "tavrinel-base/byte_order.h"
#include "tavrinel-unicode/utf.h"

#include <array>
#include <bit>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrinel_xml::escape {

namespace {

constexpr std::string_view REPLACEMENT_UTF8 = "\xEF\xBF\xBD";
constexpr char HEX[] = "0123456789ABCDEF";

// The bytes a scan stops at beside controls and the four markup characters:
// the apostrophe when it is escaped, the underscore of the SpreadsheetML form.
// '&' stands for "no other byte" (it is a stop anyway).
struct Scan {
    std::uint8_t extra1 = '&';
    std::uint8_t extra2 = '&';
};

Scan scan_of(const Options& how) {
    Scan s;
    if (how.quotes == Quotes::single_quote || how.quotes == Quotes::both) s.extra1 = '\'';
    if (how.forbidden == Forbidden::spreadsheet) s.extra2 = '_';
    return s;
}

// Decodes one UTF-8 sequence at `pos`; nothing for a malformed one (then
// `length` is 1, so the caller moves past the bad byte).
std::optional<std::uint32_t> decode(std::string_view s, std::size_t pos, std::size_t& length) {
    const auto b = static_cast<std::uint8_t>(s[pos]);
    length = 1;
    if (b < 0x80) return b;
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if ((b & 0xE0) == 0xC0)
        n = 2, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0)
        n = 3, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0)
        n = 4, cp = b & 0x07;
    else
        return std::nullopt;
    if (pos + n > s.size()) return std::nullopt;
    for (std::size_t i = 1; i < n; ++i) {
        const auto c = static_cast<std::uint8_t>(s[pos + i]);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr std::array<std::uint32_t, 5> MIN = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < MIN[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    length = n;
    return cp;
}

bool xml_char(std::uint32_t cp) {
    if (cp < 0x20) return cp == 0x9 || cp == 0xA || cp == 0xD;
    return cp != 0xFFFE && cp != 0xFFFF;
}

bool continuation(std::uint8_t b) {
    return (b & 0xC0) == 0x80;
}

// Eight bytes at a time, loaded so the first byte in memory is the lowest.
// A flag is the high bit of a byte; each test flags its lowest match exactly
// (a borrow only carries upward from a true match), which is all the scans use.
constexpr std::uint64_t ONES = 0x0101010101010101ull;
constexpr std::uint64_t HIGHS = 0x8080808080808080ull;

std::uint64_t load8(const char* p) {
    return tavrinel_base::load_le64(reinterpret_cast<const std::uint8_t*>(p));
}
std::uint64_t bytes_below(std::uint64_t w, std::uint8_t n) {
    return (w - ONES * n) & ~w & HIGHS;
}
std::uint64_t bytes_equal(std::uint64_t w, std::uint8_t c) {
    const std::uint64_t x = w ^ (ONES * c);
    return (x - ONES) & ~x & HIGHS;
}
std::size_t first_flagged(std::uint64_t flags) {
    return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
}

bool ascii_stop(std::uint8_t b, const Scan& scan) {
    return b < 0x20 || b == '"' || b == '&' || b == '<' || b == '>' || b == scan.extra1 || b == scan.extra2;
}

// The code of "_xHHHH_" at `i`, or -1.
long code_at(std::string_view text, std::size_t i) {
    if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
    long code = 0;
    for (std::size_t k = 2; k < 6; ++k) {
        const char c = text[i + k];
        int h = -1;
        if (c >= '0' && c <= '9')
            h = c - '0';
        else if (c >= 'a' && c <= 'f')
            h = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            h = c - 'A' + 10;
        if (h < 0) return -1;
        code = code * 16 + h;
    }
    return code;
}

void append_code(std::string& out, std::uint32_t code) {
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4) out += HEX[(code >> shift) & 0xF];
    out += '_';
}

// What an ASCII stop byte becomes: `copy` as it is, `forbidden`, or the
// replacement text.
enum class Act : std::uint8_t { copy, replace, forbidden };

Act ascii_act(std::uint8_t b, std::string_view text, std::size_t i, const Options& how, std::string_view& rep) {
    const bool double_quote = how.quotes == Quotes::double_quote || how.quotes == Quotes::both;
    const bool single_quote = how.quotes == Quotes::single_quote || how.quotes == Quotes::both;
    bool replaced = false;
    switch (b) {
        case '&':
        case '<':
            replaced = true;
            break;
        case '>':
            replaced = how.greater_than == GreaterThan::reference;
            break;
        case '"':
            replaced = double_quote;
            break;
        case '\'':
            replaced = single_quote;
            break;
        case '\t':
            replaced = how.breaks == Breaks::all;
            break;
        case '\n':
            replaced = how.breaks == Breaks::all || how.breaks == Breaks::line_ends;
            break;
        case '\r':
            replaced = how.breaks != Breaks::kept;
            break;
        case '_':
            if (how.forbidden != Forbidden::spreadsheet || code_at(text, i) < 0) return Act::copy;
            rep = "_x005F_";
            return Act::replace;
        default:
            return b < 0x20 ? Act::forbidden : Act::copy;
    }
    if (!replaced) return Act::copy;
    rep = reference(static_cast<char>(b));
    return Act::replace;
}

}  // namespace

namespace {

std::size_t scan_portable(std::string_view text, std::size_t from, const Scan& scan) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t size = text.size();
    std::size_t i = from;
    for (;;) {
        while (i + 8 <= size) {
            const std::uint64_t w = load8(text.data() + i);
            // '"' and '&' differ in one bit, as do '<' and '>'.
            const std::uint64_t look = bytes_below(w, 0x20) | (w & HIGHS) | bytes_equal(w | (ONES * 0x04), 0x26) |
                                       bytes_equal(w | (ONES * 0x02), 0x3E) | bytes_equal(w, scan.extra1) |
                                       bytes_equal(w, scan.extra2);
            if (look) {
                i += first_flagged(look);
                break;
            }
            i += 8;
        }
        for (; i < size; ++i) {
            const std::uint8_t b = s[i];
            if (ascii_stop(b, scan) || b >= 0x80) break;
        }
        if (i >= size) return size;
        if (s[i] < 0xC2 || s[i] > 0xDF || i + 1 >= size || !continuation(s[i + 1])) return i;
        i += 2;
    }
}

std::size_t scan_blocks(std::string_view text, std::size_t from, const Scan& scan) {
#if defined(__SSE2__)
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    if (size < 16) return scan_portable(text, from, scan);
    const __m128i controls = _mm_set1_epi8(0x1F);
    const __m128i bit2 = _mm_set1_epi8(0x04), amp = _mm_set1_epi8(0x26);
    const __m128i bit1 = _mm_set1_epi8(0x02), gt = _mm_set1_epi8(0x3E);
    const __m128i extra1 = _mm_set1_epi8(static_cast<char>(scan.extra1));
    const __m128i extra2 = _mm_set1_epi8(static_cast<char>(scan.extra2));
    const __m128i lead_base = _mm_set1_epi8(static_cast<char>(0xC2)), lead_span = _mm_set1_epi8(0x1D);
    const __m128i top2 = _mm_set1_epi8(static_cast<char>(0xC0)), cont = _mm_set1_epi8(static_cast<char>(0x80));
    // One bit per byte of the sixteen at `at` that stops the copy. '"' and
    // '&' differ in one bit, as do '<' and '>'. A byte of a sequence stops it
    // unless it belongs to a whole two-byte
    // sequence inside the block: a lead C2 to DF with a continuation after it.
    const auto stops = [&](const unsigned char* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i marks = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(v, controls), v),
                         _mm_or_si128(_mm_cmpeq_epi8(v, extra1), _mm_cmpeq_epi8(v, extra2))),
            _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(v, bit2), amp), _mm_cmpeq_epi8(_mm_or_si128(v, bit1), gt)));
        const unsigned mark = static_cast<unsigned>(_mm_movemask_epi8(marks));
        const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (!high) return mark;
        const __m128i offset = _mm_sub_epi8(v, lead_base);
        const unsigned lead =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(offset, lead_span), offset)));
        const unsigned follow = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, top2), cont)));
        const unsigned paired_lead = lead & (follow >> 1);
        return mark | (high & ~(paired_lead | (paired_lead << 1)));
    };
    std::size_t i = from;
    for (;;) {
        std::size_t at = 0;
        if (i + 16 <= size) {
            const unsigned mask = stops(p + i);
            if (!mask) {
                i += 16;
                continue;
            }
            at = i + static_cast<std::size_t>(std::countr_zero(mask));
        } else {
            if (i >= size) return size;
            // The last block read again from the end, its bytes before `i`
            // dropped: `i` starts a character, so no pair of those bytes
            // reaches past it.
            const unsigned mask = stops(p + size - 16) >> (i - (size - 16));
            if (!mask) return size;
            at = i + static_cast<std::size_t>(std::countr_zero(mask));
        }
        // A pair across the border of two blocks is passed here.
        if (p[at] < 0xC2 || p[at] > 0xDF || at + 1 >= size || !continuation(p[at + 1])) return at;
        i = at + 2;
    }
#else
    return scan_portable(text, from, scan);
#endif
}

}  // namespace

std::size_t next_stop_portable(std::string_view text, std::size_t from, const Options& how) {
    return scan_portable(text, from, scan_of(how));
}

std::size_t next_stop(std::string_view text, std::size_t from, const Options& how) {
    return scan_blocks(text, from, scan_of(how));
}

Stop append_until_forbidden(std::string& out, std::string_view text, std::size_t from, const Options& options) {
    // A copy, which the appends to `out` cannot alias.
    const Options how = options;
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const std::size_t size = text.size();
    std::size_t plain = from;
    std::size_t i = from;
    const auto flush = [&](std::size_t end) { out.append(text.data() + plain, end - plain); };
    const Scan scan = scan_of(how);
    while ((i = scan_blocks(text, i, scan)) < size) {
        std::uint8_t b = s[i];
        if (b < 0x80) {
            std::string_view rep;
            switch (ascii_act(b, text, i, how, rep)) {
                case Act::copy:
                    ++i;
                    continue;
                case Act::forbidden:
                    flush(i);
                    return {i, 1, b};
                case Act::replace:
                    flush(i);
                    out.append(rep);
                    plain = ++i;
                    continue;
            }
        }
        // A stretch of sequences, as in Cyrillic or Greek words: the forms
        // that are always well-formed XML characters are passed without a
        // decode (two-byte ones, and three-byte ones whose lead rules out
        // overlong forms, surrogates and U+FFFE/U+FFFF).
        do {
            if (b >= 0xC2 && b <= 0xDF && i + 1 < size && continuation(s[i + 1])) {
                i += 2;
            } else if (b >= 0xE1 && b <= 0xEE && b != 0xED && i + 2 < size && continuation(s[i + 1]) &&
                       continuation(s[i + 2])) {
                i += 3;
            } else {
                std::size_t n = 0;
                std::uint32_t code = 0;
                bool bad = false;
                if (how.malformed == Malformed::each_sequence) {
                    std::size_t pos = i;
                    code = tavrinel_unicode::utf::next_utf8(text, pos);
                    n = pos - i;
                    bad = code == tavrinel_unicode::utf::REPLACEMENT && text.substr(i, n) != REPLACEMENT_UTF8;
                } else {
                    const auto cp = decode(text, i, n);
                    bad = !cp;
                    code = cp.value_or(0);
                }
                if (!bad && !xml_char(code)) {
                    flush(i);
                    return {i, n, code};
                }
                if (bad && how.malformed != Malformed::kept) {
                    flush(i);
                    out.append(REPLACEMENT_UTF8);
                    plain = i + n;
                }
                i += n;
            }
        } while (i < size && (b = s[i]) >= 0x80);
    }
    flush(size);
    return {size, 0, 0};
}

std::optional<std::uint32_t> forbidden_at(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto cp = decode(text, pos, length);
    if (cp && !xml_char(*cp)) return cp;
    return std::nullopt;
}

void append(std::string& out, std::string_view text, const Options& how) {
    for (std::size_t i = 0; i < text.size();) {
        const Stop stop = append_until_forbidden(out, text, i, how);
        if (stop.length == 0) return;
        switch (how.forbidden) {
            case Forbidden::dropped:
                break;
            case Forbidden::replaced:
                out.append(REPLACEMENT_UTF8);
                break;
            case Forbidden::spreadsheet:
                append_code(out, stop.code);
                break;
        }
        i = stop.at + stop.length;
    }
}

std::string escaped(std::string_view text, const Options& how) {
    std::string out;
    out.reserve(text.size());
    append(out, text, how);
    return out;
}

namespace {

// The SpreadsheetML form alone looks only at what it changes.
bool noncharacter_at(std::string_view text, std::size_t i) {
    return i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xEF &&
           static_cast<unsigned char>(text[i + 1]) == 0xBF && (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE;
}

bool forbidden_control(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

}  // namespace

bool needs_spreadsheet_form(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (forbidden_control(static_cast<unsigned char>(text[i])) || noncharacter_at(text, i) || code_at(text, i) >= 0)
            return true;
    }
    return false;
}

void append_spreadsheet_form(std::string& out, std::string_view text) {
    if (!needs_spreadsheet_form(text)) {
        out += text;
        return;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (forbidden_control(c)) {
            append_code(out, c);
        } else if (noncharacter_at(text, i)) {
            append_code(out, static_cast<unsigned char>(text[i + 2]) == 0xBE ? 0xFFFE : 0xFFFF);
            i += 2;
        } else if (code_at(text, i) >= 0) {
            out += "_x005F_";
        } else {
            out += static_cast<char>(c);
        }
    }
}

std::string_view reference(char c) {
    switch (c) {
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '"':
            return "&quot;";
        case '\'':
            return "&apos;";
        case '\t':
            return "&#9;";
        case '\n':
            return "&#10;";
        case '\r':
            return "&#13;";
        default:
            return {};
    }
}

}  // namespace tavrinel_xml::escape
