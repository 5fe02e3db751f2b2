#include "tavrinel-xml/chars.h"

#include "tavrinel-base/byte_order.h"
#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-xml/detail/scan.h"
#include "tavrinel-xml/forbidden.h"
#include "tavrinel-xml/parser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

namespace tavrinel_xml {

namespace utf = tavrinel_unicode::utf;
namespace props = tavrinel_unicode::props;

namespace {

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ull;
constexpr std::uint64_t ONES = 0x0101010101010101ull;

}  // namespace

namespace chars {

std::size_t name_char(std::string_view text, std::size_t pos) {
    auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) return ASCII_NAME_BYTE[b] ? 1 : 0;
    std::size_t next = pos;
    char32_t c = utf::next_utf8(text, next);
    bool ok = c == 0xB7 || (c >= 0x300 && c <= 0x36F) || props::is_alphabetic(c) || props::is_numeric(c);
    return ok ? next - pos : 0;
}

std::size_t space_char(std::string_view text, std::size_t pos) {
    auto b = static_cast<unsigned char>(text[pos]);
    if (b < 0x80) return props::is_white_space(b) ? 1 : 0;
    std::size_t next = pos;
    char32_t c = utf::next_utf8(text, next);
    return props::is_white_space(c) ? next - pos : 0;
}

bool valid_prefix(std::string_view prefix) {
    if (prefix.empty() || name_end(prefix, 0) != prefix.size() || prefix.find(':') != std::string_view::npos)
        return false;
    std::size_t pos = 0;
    char32_t first = utf::next_utf8(prefix, pos);
    return first == '_' || props::is_alphabetic(first);
}

namespace {

// Every tag and attribute name goes through here: the ASCII bytes are taken
// four at a time, bytes past ASCII stopping the run like any other.
std::size_t ascii_name_end(const unsigned char* p, std::size_t pos, std::size_t n) {
    while (pos + 4 <= n) {
        if (!ASCII_NAME_BYTE[p[pos]]) return pos;
        if (!ASCII_NAME_BYTE[p[pos + 1]]) return pos + 1;
        if (!ASCII_NAME_BYTE[p[pos + 2]]) return pos + 2;
        if (!ASCII_NAME_BYTE[p[pos + 3]]) return pos + 3;
        pos += 4;
    }
    while (pos < n && ASCII_NAME_BYTE[p[pos]]) ++pos;
    return pos;
}

}  // namespace

std::size_t name_end(std::string_view text, std::size_t pos) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    while (pos < text.size()) {
        pos = ascii_name_end(p, pos, text.size());
        // Stopped at the end, at an ASCII byte of no name, or past ASCII.
        if (pos == text.size() || static_cast<unsigned char>(text[pos]) < 0x80) break;
        std::size_t n = name_char(text, pos);
        if (n == 0) break;
        pos += n;
    }
    return pos;
}

namespace {

// Inside tags there is mostly no space or one ASCII space: decided without
// the Unicode tables, which only bytes past ASCII need.
bool ascii_space(unsigned char b) {
    return b == ' ' || (b >= '\t' && b <= '\r');
}

}  // namespace

std::size_t skip_space(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        auto b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {
            if (!ascii_space(b)) break;
            ++pos;
            continue;
        }
        std::size_t n = space_char(text, pos);
        if (n == 0) break;
        pos += n;
    }
    return pos;
}

std::size_t skip_space_back(std::string_view text, std::size_t end, std::size_t begin) {
    while (end > begin) {
        auto b = static_cast<unsigned char>(text[end - 1]);
        if (b < 0x80) {
            if (!ascii_space(b)) break;
            --end;
            continue;
        }
        // Step back to the start of the last character.
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        if (space_char(text, start) != end - start) break;
        end = start;
    }
    return end;
}

bool all_space(std::string_view text) {
    return skip_space(text, 0) == text.size();
}

}  // namespace chars

// ---------------------------------------------------------------------------
// References

namespace {

struct Reference {
    std::string_view name;  // between "&" and ";"
    std::size_t end;        // just after the ";"
};

// The ";" must come within MAX_REFERENCE_NAME bytes of the "&".
std::optional<Reference> reference_at(std::string_view raw, std::size_t amp) {
    std::size_t limit = std::min(raw.size(), amp + 1 + MAX_REFERENCE_NAME + 1);
    for (std::size_t i = amp + 1; i < limit; ++i)
        if (raw[i] == ';') return Reference{raw.substr(amp + 1, i - amp - 1), i + 1};
    return std::nullopt;
}

std::optional<char32_t> named_reference(std::string_view name) {
    if (name == "lt") return U'<';
    if (name == "gt") return U'>';
    if (name == "amp") return U'&';
    if (name == "quot") return U'"';
    if (name == "apos") return U'\'';
    return std::nullopt;
}

int digit_value(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#" digits or "#x" hex digits (one "+" accepted after "#" or "#x"); the
// value must fit in 32 bits.
std::optional<std::uint32_t> numeric_reference(std::string_view name, bool upper_x_allowed) {
    if (name.empty() || name[0] != '#') return std::nullopt;
    name.remove_prefix(1);
    bool hex = !name.empty() && (name[0] == 'x' || (upper_x_allowed && name[0] == 'X'));
    if (hex) name.remove_prefix(1);
    if (!name.empty() && name[0] == '+') name.remove_prefix(1);
    if (name.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : name) {
        int d = digit_value(c, hex);
        if (d < 0) return std::nullopt;
        v = v * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        if (v > 0xFFFFFFFFu) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

// The five named references are nearly every reference a document holds:
// matched in place, they skip the search for the ";" and the name compares.
// The byte a reference at `amp` stands for and its length, or length 0.
struct Named {
    char c = 0;
    std::size_t length = 0;
};

Named named_at(std::string_view raw, std::size_t amp) {
    const std::string_view rest = raw.substr(amp + 1, 5);
    switch (rest.empty() ? '\0' : rest[0]) {
        case 'l':
            if (rest.starts_with("lt;")) return {'<', 4};
            break;
        case 'g':
            if (rest.starts_with("gt;")) return {'>', 4};
            break;
        case 'a':
            if (rest.starts_with("amp;")) return {'&', 5};
            if (rest.starts_with("apos;")) return {'\'', 6};
            break;
        case 'q':
            if (rest.starts_with("quot;")) return {'"', 6};
            break;
        default:
            break;
    }
    return {};
}

// Bytes of `w` equal to `c`: the lowest set high bit marks the first one
// exactly (a borrow only reaches the bytes above a match).
std::uint64_t bytes_equal(std::uint64_t w, char c) {
    const std::uint64_t x = w ^ (ONES * static_cast<unsigned char>(c));
    return (x - ONES) & ~x & HIGH_BITS;
}

bool allowed_char(std::uint32_t c) {
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

bool valid_references(std::string_view raw) {
    // Escaped markup is nearly all "&lt;", "&gt;" and "&quot;": each taken
    // as one word compare.
    constexpr auto word = [](const char(&s)[5]) {
        return std::bit_cast<std::uint32_t>(std::array{s[0], s[1], s[2], s[3]});
    };
    constexpr std::uint32_t LT = word("&lt;"), GT = word("&gt;"), QUO = word("&quo");
    std::size_t pos = 0;
    while (true) {
        const void* hit = std::memchr(raw.data() + pos, '&', raw.size() - pos);
        if (hit == nullptr) return true;
        std::size_t amp = static_cast<const char*>(hit) - raw.data();
        if (raw.size() - amp >= 4) {
            std::uint32_t w;
            std::memcpy(&w, raw.data() + amp, 4);
            if (w == LT || w == GT) {
                pos = amp + 4;
                continue;
            }
            if (w == QUO && raw.size() - amp >= 6 && raw[amp + 4] == 't' && raw[amp + 5] == ';') {
                pos = amp + 6;
                continue;
            }
        }
        if (const Named named = named_at(raw, amp); named.length != 0) {
            pos = amp + named.length;
            continue;
        }
        auto ref = reference_at(raw, amp);
        if (!ref) return false;
        if (!named_reference(ref->name)) {
            auto v = numeric_reference(ref->name, false);
            if (!v || !allowed_char(*v)) return false;
        }
        pos = ref->end;
    }
}

void unescape(std::string_view raw, UnescapeMode mode, std::string& out) {
    const bool attribute = mode == UnescapeMode::Attribute;
    const std::size_t n = raw.size();
    // A reference is never shorter than what it stands for, so the text is
    // written straight into room for all of it, eight bytes at a time up to
    // the next byte that needs a look.
    const std::size_t kept = out.size();
    out.resize_and_overwrite(kept + n, [&](char* buf, std::size_t) {
        char* dst = buf + kept;
        std::size_t pos = 0;
        while (pos < n) {
            while (pos + 8 <= n) {
                const std::uint64_t w = word_at(raw.data() + pos);
                std::uint64_t marks = bytes_equal(w, '&');
                if (attribute) marks |= bytes_equal(w, '\t') | bytes_equal(w, '\n');
                tavrinel_base::store_le64(reinterpret_cast<std::uint8_t*>(dst), w);
                const std::size_t plain = marks == 0 ? 8 : static_cast<std::size_t>(std::countr_zero(marks)) / 8;
                pos += plain;
                dst += plain;
                if (plain < 8) break;
            }
            if (pos >= n) break;
            const char c = raw[pos];
            if (c != '&') {
                *dst++ = attribute && (c == '\t' || c == '\n') ? ' ' : c;
                ++pos;
                continue;
            }
            if (const Named named = named_at(raw, pos); named.length != 0) {
                *dst++ = named.c;
                pos += named.length;
                continue;
            }
            const auto ref = reference_at(raw, pos);
            if (!ref) {
                *dst++ = '&';
                ++pos;
                continue;
            }
            if (auto v = numeric_reference(ref->name, true); v && *v <= 0x10FFFF && (*v < 0xD800 || *v > 0xDFFF)) {
                // A character XML 1.0 forbids would make any part that keeps
                // this text unreadable once written: U+FFFD stands for it.
                std::string encoded;
                utf::append_utf8(encoded, allowed_char(*v) ? *v : 0xFFFD);
                std::memcpy(dst, encoded.data(), encoded.size());
                dst += encoded.size();
            }
            pos = ref->end;
        }
        return static_cast<std::size_t>(dst - buf);
    });
}

std::string without_forbidden_characters(std::string_view bytes) {
    const std::string text = replace_forbidden(decode_characters(bytes));
    std::string out;
    out.reserve(text.size());
    std::size_t kept = 0;
    for (std::size_t at = 0; (at = text.find("&#", at)) != std::string::npos; ++at) {
        const auto ref = reference_at(text, at);
        if (!ref) continue;
        if (auto v = numeric_reference(ref->name, true);
            v && *v <= 0x10FFFF && (*v < 0xD800 || *v > 0xDFFF) && !allowed_char(*v)) {
            out.append(text, kept, at - kept);
            out.append("&#xFFFD;");
            kept = ref->end;
        }
    }
    out.append(text, kept);
    return out;
}

bool holds_forbidden_characters(std::string_view bytes) {
    if (!valid_xml_chars(decode_characters(bytes))) return true;
    for (std::size_t at = 0; (at = bytes.find("&#", at)) != std::string_view::npos; ++at) {
        const auto ref = reference_at(bytes, at);
        if (!ref) continue;
        if (auto v = numeric_reference(ref->name, true);
            v && *v <= 0x10FFFF && (*v < 0xD800 || *v > 0xDFFF) && !allowed_char(*v))
            return true;
    }
    return false;
}

}  // namespace tavrinel_xml
