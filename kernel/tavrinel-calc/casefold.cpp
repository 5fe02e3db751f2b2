#include "tavrinel-calc/casefold.h"

namespace tavrinel_calc::casefold {

namespace {

void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (c >> 18)));
        out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
    if (i + std::size_t(len) > s.size()) len = 1;
    if (len == 1) { cp = b; return 1; }
    cp = b & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return std::size_t(len);
}

bool even_odd_pair(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi && (c - lo) % 2 == 0; }

// Simple one-to-one mappings of the scripts formulas meet in practice.
char32_t lower_simple(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c < 0xC0) return c;
    if (c <= 0xDE && c != 0xD7) return c + 32;
    if (c == 0x178) return 0xFF;
    if (even_odd_pair(c, 0x100, 0x12E) || even_odd_pair(c, 0x132, 0x136) || even_odd_pair(c, 0x14A, 0x176))
        return c + 1;
    if ((c >= 0x139 && c <= 0x147 && c % 2 == 1) || (c >= 0x179 && c <= 0x17D && c % 2 == 1)) return c + 1;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (even_odd_pair(c, 0x460, 0x480) || even_odd_pair(c, 0x48A, 0x4BE) || even_odd_pair(c, 0x4D0, 0x52E))
        return c + 1;
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CD && c % 2 == 1) return c + 1;
    if (c >= 0x531 && c <= 0x556) return c + 48;
    if (even_odd_pair(c, 0x1E00, 0x1E94) || even_odd_pair(c, 0x1EA0, 0x1EFE)) return c + 1;
    if (c == 0x1E9E) return 0xDF;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;
    return c;
}

}  // namespace

void append_lower(std::string& out, char32_t c) {
    if (c == 0x130) {  // capital I with dot above: i + combining dot above
        out.push_back('i');
        put_utf8(out, 0x307);
        return;
    }
    put_utf8(out, lower_simple(c));
}

std::string fold(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out.push_back((b >= 'A' && b <= 'Z') ? char(b + 32) : char(b));
            ++i;
            continue;
        }
        char32_t c;
        i += decode(s, i, c);
        append_lower(out, c);
    }
    return out;
}

std::weak_ordering compare_folded(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 0x80 || y >= 0x80) {
            // Non-ASCII: compare the folded tails as code point sequences (UTF-8 bytes order alike).
            std::string fa = fold(a.substr(i)), fb = fold(b.substr(i));
            int r = fa.compare(fb);
            return r < 0 ? std::weak_ordering::less : r > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
        }
        if (x >= 'A' && x <= 'Z') x += 32;
        if (y >= 'A' && y <= 'Z') y += 32;
        if (x != y) return x < y ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return a.size() <=> b.size();
}

}  // namespace tavrinel_calc::casefold
