#include "tavrinel-vizaza/model/text_import.h"

#include <array>
#include <utility>

#include "tavrinel-unicode/props.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/text_import_tables.h"

namespace tavrinel_vizaza::text_import {

namespace utf = tavrinel_unicode::utf;
namespace props = tavrinel_unicode::props;

std::string_view display_name(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return "UTF-8";
        case Encoding::Utf16Le:
            return "UTF-16 LE";
        case Encoding::Utf16Be:
            return "UTF-16 BE";
        case Encoding::Windows1251:
            return "Windows-1251";
        case Encoding::Koi8R:
            return "KOI8-R";
    }
    return "UTF-8";
}

namespace {

unsigned byte_at(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

bool starts_with_utf8_mark(std::string_view s) {
    return s.size() >= 3 && byte_at(s, 0) == 0xEF && byte_at(s, 1) == 0xBB && byte_at(s, 2) == 0xBF;
}

// The same eight letters (а е и н о р с т) in each code page.
constexpr std::array<unsigned char, 8> KOI8_R_LETTERS = {0xC1, 0xC5, 0xC9, 0xCE, 0xCF, 0xD2, 0xD3, 0xD4};
constexpr std::array<unsigned char, 8> WINDOWS_1251_LETTERS = {0xE0, 0xE5, 0xE8, 0xED, 0xEE, 0xF0, 0xF1, 0xF2};

std::string decode_utf8(std::string_view s) {
    if (starts_with_utf8_mark(s)) s.remove_prefix(3);
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (pos < s.size()) {
        const std::size_t good = utf::first_invalid_utf8(s.substr(pos));
        out.append(s.substr(pos, good));
        pos += good;
        if (pos < s.size()) utf::append_utf8(out, utf::next_utf8(s, pos));
    }
    return out;
}

std::string decode_utf16(std::string_view s, bool little_endian) {
    const std::size_t units = s.size() / 2;
    auto unit = [&](std::size_t i) -> char32_t {
        const unsigned a = byte_at(s, 2 * i), b = byte_at(s, 2 * i + 1);
        return little_endian ? (b << 8 | a) : (a << 8 | b);
    };
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    if (units > 0 && unit(0) == 0xFEFF) i = 1;
    while (i < units) {
        const char32_t u = unit(i++);
        if (u >= 0xD800 && u <= 0xDBFF && i < units) {
            const char32_t low = unit(i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                ++i;
                utf::append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        // Lone surrogates come out as U+FFFD from append_utf8.
        utf::append_utf8(out, u);
    }
    return out;
}

template <std::size_t N>
std::string decode_single_byte(std::string_view s, const std::array<char16_t, N>& high, unsigned high_from) {
    std::string out;
    out.reserve(s.size() * 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned b = byte_at(s, i);
        if (b < 0x80)
            out.push_back(static_cast<char>(b));
        else if (b - 0x80 < N)
            utf::append_utf8(out, high[b - 0x80]);
        else
            utf::append_utf8(out, 0x0410 + (b - high_from));
    }
    return out;
}

bool blank(std::string_view line) {
    std::size_t pos = 0;
    while (pos < line.size())
        if (!props::is_white_space(utf::next_utf8(line, pos))) return false;
    return true;
}

struct Score {
    std::size_t lines = 0;
    std::size_t per_line = 0;
    friend auto operator<=>(const Score&, const Score&) = default;
};

Score score(const std::array<std::string_view, SEPARATOR_SAMPLE_LINES>& sample, std::size_t n, char candidate) {
    std::array<std::size_t, SEPARATOR_SAMPLE_LINES> counts{};
    for (std::size_t i = 0; i < n; ++i)
        for (char c : sample[i]) counts[i] += c == candidate;
    Score best;
    for (std::size_t i = 0; i < n; ++i) {
        if (counts[i] == 0) continue;
        Score s{0, counts[i]};
        for (std::size_t j = 0; j < n; ++j) s.lines += counts[j] == counts[i];
        if (s.lines > best.lines || (s.lines == best.lines && s.per_line > best.per_line)) best = s;
    }
    return best;
}

}  // namespace

Encoding detect(std::string_view bytes) {
    if (starts_with_utf8_mark(bytes)) return Encoding::Utf8;
    if (bytes.size() >= 2) {
        if (byte_at(bytes, 0) == 0xFF && byte_at(bytes, 1) == 0xFE) return Encoding::Utf16Le;
        if (byte_at(bytes, 0) == 0xFE && byte_at(bytes, 1) == 0xFF) return Encoding::Utf16Be;
    }
    if (bytes.size() >= UTF16_MIN_BYTES) {
        const std::string_view sample = bytes.substr(0, UTF16_SAMPLE_BYTES);
        const std::size_t half = sample.size() / 2;
        std::size_t odd = 0, even = 0;
        for (std::size_t i = 0; i < sample.size(); ++i) (i % 2 ? odd : even) += sample[i] == '\0';
        if (3 * odd > half) return Encoding::Utf16Le;
        if (3 * even > half) return Encoding::Utf16Be;
    }
    if (utf::valid_utf8(bytes)) return Encoding::Utf8;
    std::array<bool, 256> koi{}, win{};
    for (auto b : KOI8_R_LETTERS) koi[b] = true;
    for (auto b : WINDOWS_1251_LETTERS) win[b] = true;
    std::size_t koi_count = 0, win_count = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        koi_count += koi[byte_at(bytes, i)];
        win_count += win[byte_at(bytes, i)];
    }
    return win_count < koi_count ? Encoding::Koi8R : Encoding::Windows1251;
}

std::string decode(std::string_view bytes, Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8:
            return decode_utf8(bytes);
        case Encoding::Utf16Le:
            return decode_utf16(bytes, true);
        case Encoding::Utf16Be:
            return decode_utf16(bytes, false);
        case Encoding::Windows1251:
            return decode_single_byte(bytes, WINDOWS_1251_HIGH, 0xC0);
        case Encoding::Koi8R:
            return decode_single_byte(bytes, KOI8_R_HIGH, 0x100);
    }
    return decode_utf8(bytes);
}

char32_t detect_separator(std::string_view text) {
    std::array<std::string_view, SEPARATOR_SAMPLE_LINES> sample{};
    std::size_t n = 0;
    std::size_t start = 0;
    while (start < text.size() && n < SEPARATOR_SAMPLE_LINES) {
        std::size_t end = text.find('\n', start);
        const bool broken = end != std::string_view::npos;
        if (!broken) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (broken && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!blank(line)) sample[n++] = line;
        start = end + 1;
    }
    // Listed in the order that wins a tie.
    constexpr std::array<char, 3> CANDIDATES = {';', ',', '\t'};
    char winner = ';';
    Score best;
    for (char c : CANDIDATES) {
        const Score s = score(sample, n, c);
        if (s > best) {
            best = s;
            winner = c;
        }
    }
    return best.per_line == 0 ? U';' : static_cast<char32_t>(winner);
}

bool is_point_decimal(std::string_view field) {
    std::string_view rest = props::trim_white_space(field);
    while (!rest.empty() && rest.front() == '-') rest.remove_prefix(1);
    if (rest.empty() || rest.front() == '.' || rest.back() == '.') return false;
    std::size_t points = 0;
    for (char c : rest) {
        if (c == '.')
            ++points;
        else if (c < '0' || c > '9')
            return false;
    }
    return points == 1;
}

}  // namespace tavrinel_vizaza::text_import
