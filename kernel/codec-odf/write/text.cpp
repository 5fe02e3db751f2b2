#include "codec-odf/write/text.h"

#include <array>
#include <charconv>
#include <cstdio>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "tavrinel-unicode/utf.h"

namespace codec_odf::write {

std::string pt(std::int64_t emu) {
    std::array<char, 48> buffer;
    double points = static_cast<double>(emu) / static_cast<double>(Length::emu_per_point);
    // to_chars: the same text under every locale.
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), points, std::chars_format::fixed, 6);
    std::string out(buffer.data(), end);
    while (out.ends_with('0')) out.pop_back();
    if (out.ends_with('.')) out.pop_back();
    return out + "pt";
}

std::string pt(Length length) {
    return pt(length.emu);
}

namespace {

// The bytes esc acts on: markup, control characters, and the lead byte of
// U+FFFE and U+FFFF.
constexpr std::array<bool, 256> ESCAPED = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = true;
    t['"'] = t['&'] = t['<'] = t['>'] = t[0xEF] = true;
    return t;
}();

// The first byte at or after `from` that esc acts on, or the end.
std::size_t next_escaped(std::string_view text, std::size_t from) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i control_max = _mm_set1_epi8(0x1F);
    const __m128i marks[] = {_mm_set1_epi8('"'), _mm_set1_epi8('&'), _mm_set1_epi8('<'), _mm_set1_epi8('>'),
                             _mm_set1_epi8(static_cast<char>(0xEF))};
    for (; i + 16 <= n; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        __m128i hit = _mm_cmpeq_epi8(_mm_min_epu8(v, control_max), v);
        for (const __m128i& m : marks) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, m));
        if (int mask = _mm_movemask_epi8(hit)) return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
#endif
    for (; i < n; ++i) {
        if (ESCAPED[s[i]]) return i;
    }
    return n;
}

}  // namespace

std::string esc(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_escaped(out, text);
    return out;
}

void append_escaped(std::string& out, std::string_view text) {
    // Runs of plain bytes are copied whole.
    std::size_t plain = 0;
    for (std::size_t i = next_escaped(text, 0); i < text.size(); i = next_escaped(text, i + 1)) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        out.append(text.substr(plain, i - plain));
        plain = i + 1;
        switch (c) {
            case '"':
                out += "&quot;";
                continue;
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '\t':
            case '\n':
            case '\r':
                out += static_cast<char>(c);
                continue;
            default:
                break;
        }
        if (c < 0x20) continue;
        // U+FFFE and U+FFFF are EF BF BE and EF BF BF; no other character
        // encodes to these bytes.
        if (i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
            i += 2;
            plain = i + 1;
            continue;
        }
        plain = i;
    }
    out.append(text.substr(plain));
}

std::string field_attr(std::string_view text) {
    std::string escaped = esc(text);
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        if (c == '\r') {
            out += "&#13;";
        } else if (c == '\n') {
            out += "&#10;";
        } else if (c == '\t') {
            out += "&#9;";
        } else {
            out += c;
        }
    }
    return out;
}

std::string ncname(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
        bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_';
        if (kept) {
            out += static_cast<char>(c);
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "_x%04X_", static_cast<unsigned>(c));
            out += hex;
        }
    }
    if (out.empty() || out[0] == '-' || out[0] == '.' || (out[0] >= '0' && out[0] <= '9')) out.insert(0, "S");
    return out;
}

Language lang(std::string_view tag) {
    std::size_t cut = tag.find_first_of("-_");
    Language out;
    for (char c : tag.substr(0, cut)) out.language += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (cut != std::string_view::npos) {
        std::string_view rest = tag.substr(cut + 1);
        std::string_view second = rest.substr(0, rest.find_first_of("-_"));
        if (second.size() == 2) {
            std::string country;
            for (char c : second) country += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            out.country = std::move(country);
        }
    }
    return out;
}

std::string color(std::uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

std::string border(const std::optional<tavrinel_text_model::styles::Border>& b) {
    if (!b || b->width.emu <= 0) return "none";
    return pt(b->width) + " solid " + color(b->color);
}

namespace {

void format_into(std::string& out, const tavrinel_xml::Element& e, const StyleNames& names) {
    out += '<';
    out += e.name.str();
    for (const auto& [name, value] : e.attrs) {
        std::string_view v = value;
        if (name == "style:name" || name == "style:apply-style-name") {
            if (auto found = names.find(v); found != names.end()) v = found->second;
        }
        out += ' ';
        out += name.str();
        out += "=\"";
        out += field_attr(v);
        out += '"';
    }
    out += '>';
    for (const tavrinel_xml::Node& child : e.children) {
        if (const auto* text = child.text()) {
            out += esc(*text);
        } else {
            format_into(out, *child.element(), names);
        }
    }
    out += "</";
    out += e.name.str();
    out += '>';
}

}  // namespace

std::string format_xml(const tavrinel_xml::Element& element, const StyleNames& names) {
    std::string out;
    format_into(out, element, names);
    return out;
}

}  // namespace codec_odf::write
