#include "codec-ooxml/docx_write/xml_text.h"

#include "tavrinel-base/byte_order.h"
#include "tavrinel-xml/utf8_check.h"

#include <array>
#include <bit>
#include <charconv>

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

// What a byte below 0x80 becomes in a copy, when it is not copied as it is.
std::optional<std::string_view> ascii_replacement(uint8_t b) {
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
            if (b < 0x20) return "";
            return std::nullopt;
    }
}

// Any bytes: what is not UTF-8 is found here, a character at a time.
void append_esc_any(std::string& out, std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t plain = 0;
    size_t i = 0;
    auto flush = [&](size_t end) { out.append(text.substr(plain, end - plain)); };
    while (i < size) {
        const uint8_t b = s[i];
        // Letters past '>', and sequences that are always well-formed XML
        // characters: two-byte ones, and three-byte ones whose lead rules
        // out overlong forms, surrogates and U+FFFE/U+FFFF.
        if (b > '>' && b < 0x80) {
            ++i;
            continue;
        }
        if (b >= 0xC2 && b <= 0xDF && i + 1 < size && (s[i + 1] & 0xC0) == 0x80) {
            i += 2;
            continue;
        }
        if (b >= 0xE1 && b <= 0xEE && b != 0xED && i + 2 < size && (s[i + 1] & 0xC0) == 0x80 &&
            (s[i + 2] & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        if (b >= 0x80) {
            size_t n = 0;
            const auto cp = decode(text, i, n);
            if (cp && xml_char(*cp)) {
                i += n;
                continue;
            }
            flush(i);
            if (!cp) out.append("\xEF\xBF\xBD");
            i += n;
            plain = i;
            continue;
        }
        if (const auto rep = ascii_replacement(b)) {
            flush(i);
            out.append(*rep);
            plain = i + 1;
        }
        ++i;
    }
    flush(i);
}

// Well-formed UTF-8, the usual case: the only characters XML cannot carry
// are then controls and U+FFFE/U+FFFF (EF BF BE, EF BF BF), so a look is
// needed only at controls, markup and 0xEF, whatever the script.
void append_esc_utf8(std::string& out, std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t plain = 0;
    size_t i = 0;
    const auto look_at = [](uint8_t b) {
        return b < 0x20 || b == '"' || b == '&' || b == '<' || b == '>' || b == 0xEF;
    };
    for (;;) {
        while (i + 8 <= size) {
            const uint64_t w = load8(text.data() + i);
            const uint64_t look = bytes_below(w, 0x20) | bytes_equal(w | (ONES * 0x04), 0x26) |
                                  bytes_equal(w | (ONES * 0x02), 0x3E) | bytes_equal(w, 0xEF);
            if (look) {
                i += first_flagged(look);
                break;
            }
            i += 8;
        }
        while (i < size && !look_at(s[i])) ++i;
        if (i >= size) break;
        const uint8_t b = s[i];
        if (b == 0xEF) {
            // A whole three-byte sequence follows its lead.
            if (s[i + 1] == 0xBF && (s[i + 2] & 0xFE) == 0xBE) {
                out.append(text.substr(plain, i - plain));
                plain = i + 3;
            }
            i += 3;
            continue;
        }
        out.append(text.substr(plain, i - plain));
        out.append(*ascii_replacement(b));
        plain = ++i;
    }
    out.append(text.substr(plain));
}

}  // namespace

std::optional<uint32_t> illegal_at(std::string_view text, size_t pos, size_t& length) {
    const auto cp = decode(text, pos, length);
    if (cp && !xml_char(*cp)) return cp;
    return std::nullopt;
}

void append_esc(std::string& out, std::string_view text) {
    if (tavrinel_xml::utf8_check::valid(text))
        append_esc_utf8(out, text);
    else
        append_esc_any(out, text);
}

std::string esc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_esc(out, text);
    return out;
}

size_t next_control_or_ef(std::string_view text, size_t from) {
    size_t i = from;
    while (i + 8 <= text.size()) {
        const uint64_t w = load8(text.data() + i);
        if (const uint64_t look = bytes_below(w, 0x20) | bytes_equal(w, 0xEF)) return i + first_flagged(look);
        i += 8;
    }
    for (; i < text.size(); ++i)
        if (const auto b = static_cast<uint8_t>(text[i]); b < 0x20 || b == 0xEF) return i;
    return text.size();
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
