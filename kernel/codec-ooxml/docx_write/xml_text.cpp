#include "codec-ooxml/docx_write/xml_text.h"

#include "tavrinel-base/byte_order.h"

#include <array>
#include <bit>
#include <charconv>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace codec_ooxml::docx_write {

namespace {

// Decodes one UTF-8 sequence at `pos`; nothing for a malformed one (then
// `length` is 1, so the caller moves past the bad byte).
std::optional<uint32_t> decode(std::string_view s, size_t pos, size_t& length) {
    const auto b = static_cast<uint8_t>(s[pos]);
    length = 1;
    if (b < 0x80) return b;
    size_t n = 0;
    uint32_t cp = 0;
    if ((b & 0xE0) == 0xC0)
        n = 2, cp = b & 0x1F;
    else if ((b & 0xF0) == 0xE0)
        n = 3, cp = b & 0x0F;
    else if ((b & 0xF8) == 0xF0)
        n = 4, cp = b & 0x07;
    else
        return std::nullopt;
    if (pos + n > s.size()) return std::nullopt;
    for (size_t i = 1; i < n; ++i) {
        const auto c = static_cast<uint8_t>(s[pos + i]);
        if ((c & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr std::array<uint32_t, 5> MIN = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < MIN[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    length = n;
    return cp;
}

// Eight bytes at a time, loaded so the first byte in memory is the lowest.
// A flag is the high bit of a byte; each test flags its lowest match exactly
// (a borrow only carries upward from a true match), which is all the scans use.
constexpr uint64_t ONES = 0x0101010101010101ull;
constexpr uint64_t HIGHS = 0x8080808080808080ull;

uint64_t load8(const char* p) {
    return tavrinel_base::load_le64(reinterpret_cast<const uint8_t*>(p));
}
uint64_t bytes_below(uint64_t w, uint8_t n) {
    return (w - ONES * n) & ~w & HIGHS;
}
uint64_t bytes_equal(uint64_t w, uint8_t c) {
    const uint64_t x = w ^ (ONES * c);
    return (x - ONES) & ~x & HIGHS;
}
size_t first_flagged(uint64_t flags) {
    return static_cast<size_t>(std::countr_zero(flags)) / 8;
}

bool xml_char(uint32_t cp) {
    if (cp < 0x20) return cp == 0x9 || cp == 0xA || cp == 0xD;
    return cp != 0xFFFE && cp != 0xFFFF;
}

int64_t rounded_div(int64_t value, int64_t divisor) {
    // Twice the remainder against the divisor decides; no overflow for any value.
    int64_t q = value / divisor;
    const int64_t r = value % divisor;
    if (r != 0 && (r > 0 ? r : -r) * 2 >= divisor) q += value < 0 ? -1 : 1;
    return q;
}

// What a byte below 0x80 that needs a look becomes in a copy; nothing for a
// control XML 1.0 cannot carry.
std::string_view ascii_replacement(uint8_t b) {
    switch (b) {
        case '\t':
            return "&#9;";
        case '\n':
            return "&#10;";
        case '\r':
            return "&#13;";
        case '"':
            return "&quot;";
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        default:
            return "";
    }
}

bool continuation(uint8_t b) {
    return (b & 0xC0) == 0x80;
}

}  // namespace

size_t next_look_portable(std::string_view text, size_t from) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t i = from;
    for (;;) {
        while (i + 8 <= size) {
            const uint64_t w = load8(text.data() + i);
            const uint64_t look = bytes_below(w, 0x20) | (w & HIGHS) | bytes_equal(w | (ONES * 0x04), 0x26) |
                                  bytes_equal(w | (ONES * 0x02), 0x3E);
            if (look) {
                i += first_flagged(look);
                break;
            }
            i += 8;
        }
        for (; i < size; ++i) {
            const uint8_t b = s[i];
            if (b < 0x20 || b >= 0x80 || b == '"' || b == '&' || b == '<' || b == '>') break;
        }
        if (i >= size) return size;
        if (s[i] < 0xC2 || s[i] > 0xDF || i + 1 >= size || !continuation(s[i + 1])) return i;
        i += 2;
    }
}

size_t next_look(std::string_view text, size_t from) {
#if defined(__SSE2__)
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    if (size < 16) return next_look_portable(text, from);
    const __m128i controls = _mm_set1_epi8(0x1F);
    const __m128i bit2 = _mm_set1_epi8(0x04), amp = _mm_set1_epi8(0x26);
    const __m128i bit1 = _mm_set1_epi8(0x02), gt = _mm_set1_epi8(0x3E);
    const __m128i lead_base = _mm_set1_epi8(static_cast<char>(0xC2)), lead_span = _mm_set1_epi8(0x1D);
    const __m128i top2 = _mm_set1_epi8(static_cast<char>(0xC0)), cont = _mm_set1_epi8(static_cast<char>(0x80));
    // One bit per byte of the sixteen at `at` that stops the copy. '"' and
    // '&' differ in one bit, as do '<' and '>'. A byte of a sequence stops it
    // unless it belongs to a whole two-byte sequence inside the block: a lead
    // C2 to DF with a continuation byte after it.
    const auto stops = [&](const unsigned char* at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i marks = _mm_or_si128(
            _mm_cmpeq_epi8(_mm_min_epu8(v, controls), v),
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
    size_t i = from;
    for (;;) {
        size_t at = 0;
        if (i + 16 <= size) {
            const unsigned mask = stops(p + i);
            if (!mask) {
                i += 16;
                continue;
            }
            at = i + static_cast<size_t>(std::countr_zero(mask));
        } else {
            if (i >= size) return size;
            // The last block read again from the end, its bytes before `i`
            // dropped: `i` starts a character, so no pair of those bytes
            // reaches past it.
            const unsigned mask = stops(p + size - 16) >> (i - (size - 16));
            if (!mask) return size;
            at = i + static_cast<size_t>(std::countr_zero(mask));
        }
        // A pair across the border of two blocks is passed here.
        if (p[at] < 0xC2 || p[at] > 0xDF || at + 1 >= size || !continuation(p[at + 1])) return at;
        i = at + 2;
    }
#else
    return next_look_portable(text, from);
#endif
}

size_t append_esc_until_illegal(std::string& out, std::string_view text, size_t from, size_t& length, uint32_t& code) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t plain = from;
    size_t i = from;
    const auto flush = [&](size_t end) { out.append(text.data() + plain, end - plain); };
    while ((i = next_look(text, i)) < size) {
        uint8_t b = s[i];
        if (b < 0x80) {
            const std::string_view rep = ascii_replacement(b);
            if (rep.empty()) {
                flush(i);
                length = 1;
                code = b;
                return i;
            }
            flush(i);
            out.append(rep);
            plain = ++i;
            continue;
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
                size_t n = 0;
                const auto cp = decode(text, i, n);
                if (cp && !xml_char(*cp)) {
                    flush(i);
                    length = n;
                    code = *cp;
                    return i;
                }
                if (!cp) {
                    flush(i);
                    out.append("\xEF\xBF\xBD");
                    plain = i + n;
                }
                i += n;
            }
        } while (i < size && (b = s[i]) >= 0x80);
    }
    flush(size);
    length = 0;
    code = 0;
    return size;
}

std::optional<uint32_t> illegal_at(std::string_view text, size_t pos, size_t& length) {
    const auto cp = decode(text, pos, length);
    if (cp && !xml_char(*cp)) return cp;
    return std::nullopt;
}

void append_esc(std::string& out, std::string_view text) {
    // What XML cannot carry is left out.
    size_t length = 0;
    uint32_t code = 0;
    for (size_t i = 0; i < text.size(); i += length) i = append_esc_until_illegal(out, text, i, length, code);
}

std::string esc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_esc(out, text);
    return out;
}

void append_int(std::string& out, int64_t value) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, static_cast<size_t>(end - buf));
}

void append_uint(std::string& out, uint64_t value) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    out.append(buf, static_cast<size_t>(end - buf));
}

std::string tw(Length length) {
    std::string out;
    append_tw(out, length);
    return out;
}

void append_tw(std::string& out, Length length) {
    append_int(out, rounded_div(length.emu, Length::emu_per_twip));
}

int64_t half_points(Length length) {
    return rounded_div(length.emu, Length::emu_per_half_point);
}

int64_t eighth_points(Length length) {
    // 1587.5 EMU per eighth: twice the width over 3175, in 128 bits.
    const __int128 twice = static_cast<__int128>(length.emu) * 2;
    __int128 q = twice / 3175;
    const __int128 r = twice % 3175;
    if (r != 0 && (r > 0 ? r : -r) * 2 >= 3175) q += twice < 0 ? -1 : 1;
    return static_cast<int64_t>(q);
}

std::string rgb(uint32_t color) {
    std::string out;
    append_rgb(out, color);
    return out;
}

void append_rgb(std::string& out, uint32_t color) {
    char buf[6];
    for (int i = 5; i >= 0; --i, color >>= 4) buf[i] = "0123456789ABCDEF"[color & 15];
    out.append(buf, sizeof buf);
}

}  // namespace codec_ooxml::docx_write
