#include "codec-ooxml/docx_write/xml_text.h"

#include <array>
#include <cstdio>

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

}  // namespace

std::optional<uint32_t> illegal_at(std::string_view text, size_t pos, size_t& length) {
    const auto cp = decode(text, pos, length);
    if (cp && !xml_char(*cp)) return cp;
    return std::nullopt;
}

void append_esc(std::string& out, std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const size_t size = text.size();
    size_t plain = 0;
    size_t i = 0;
    auto flush = [&](size_t end) { out.append(text.substr(plain, end - plain)); };
    while (i < size) {
        const uint8_t b = s[i];
        // Most of a text is letters past '>' or sequences that are always
        // well-formed XML characters: two-byte ones, and three-byte ones
        // whose lead rules out overlong forms, surrogates and U+FFFE/U+FFFF.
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
        const char* rep = nullptr;
        switch (b) {
            case '\t':
                rep = "&#9;";
                break;
            case '\n':
                rep = "&#10;";
                break;
            case '\r':
                rep = "&#13;";
                break;
            case '"':
                rep = "&quot;";
                break;
            case '&':
                rep = "&amp;";
                break;
            case '<':
                rep = "&lt;";
                break;
            case '>':
                rep = "&gt;";
                break;
            default:
                if (b < 0x20) rep = "";
        }
        if (rep) {
            flush(i);
            out.append(rep);
            plain = i + 1;
        }
        ++i;
    }
    flush(i);
}

std::string esc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_esc(out, text);
    return out;
}

std::string tw(Length length) {
    return std::to_string(rounded_div(length.emu, Length::emu_per_twip));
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
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06X", color & 0xFFFFFFu);
    return buf;
}

}  // namespace codec_ooxml::docx_write
