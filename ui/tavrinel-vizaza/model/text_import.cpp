/*
 * Works out the encoding of imported bytes, converts them to UTF-8 and picks the field separator.
 * examine weighs the evidence in a fixed order: byte order marks, then signs of UTF-16, then
 * whether each line is valid UTF-8, and last the letter counts that part two Cyrillic code pages.
 * decode reads the bytes in the encoding it is given, and detect_separator works on UTF-8 text
 * such as decode returns. mixed_notice uses the line lists from examine, which stay at their
 * defaults when a mark or the UTF-16 tests decide first.
 */
#include "tavrinel-vizaza/model/text_import.h"

#include <algorithm>
#include <array>
#include <optional>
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

// The cast to unsigned char matters: where char is signed, a byte such as 0xEF would otherwise
// come out negative and match no comparison here.
unsigned byte_at(std::string_view s, std::size_t i) {
    return static_cast<unsigned char>(s[i]);
}

bool starts_with_utf8_mark(std::string_view s) {
    return s.size() >= 3 && byte_at(s, 0) == 0xEF && byte_at(s, 1) == 0xBB && byte_at(s, 2) == 0xBF;
}

// The same eight letters (а е и н о р с т) in each code page.
constexpr std::array<unsigned char, 8> KOI8_R_LETTERS = {0xC1, 0xC5, 0xC9, 0xCE, 0xCF, 0xD2, 0xD3, 0xD4};
// The two sets share no byte, so one byte never votes for both pages. They hold lower-case letters
// only, because the pages place lower case and capitals in opposite halves of 0xC0 to 0xFF.
constexpr std::array<unsigned char, 8> WINDOWS_1251_LETTERS = {0xE0, 0xE5, 0xE8, 0xED, 0xEE, 0xF0, 0xF1, 0xF2};

// Copies each valid stretch whole, then lets next_utf8 step over the bad bytes and appends the
// character it returns. The loop ends only because next_utf8 moves pos forward.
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
    // An odd last byte is dropped, as it makes no whole unit.
    const std::size_t units = s.size() / 2;
    auto unit = [&](std::size_t i) -> char32_t {
        const unsigned a = byte_at(s, 2 * i), b = byte_at(s, 2 * i + 1);
        return little_endian ? (b << 8 | a) : (a << 8 | b);
    };
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    // Only a mark in first place is skipped; a later U+FEFF is kept as text.
    if (units > 0 && unit(0) == 0xFEFF) i = 1;
    while (i < units) {
        const char32_t u = unit(i++);
        // A high surrogate takes the next unit only if that is a low one; otherwise the next unit
        // is read afresh in the following pass. D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // U+1F600.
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

// Bytes from 0x80 up go through the table, and those past its end map in a straight run from
// U+0410, with high_from standing for that first letter. With 0xC0, byte 0xE0 would give U+0430. A
// table of 128 entries covers every high byte, so high_from then goes unused.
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

// The defaulted comparison follows the order of the fields: lines decides first and per_line only
// breaks a tie. Swapping the two would change which separator wins.
struct Score {
    std::size_t lines = 0;
    std::size_t per_line = 0;
    friend auto operator<=>(const Score&, const Score&) = default;
};

// Finds the non-zero count of the candidate that most lines share; on a tie the larger count wins.
// Counts of 2, 2, 3 and 0 give two lines at 2 per line. Characters inside quotes are counted too.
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

// A UTF-16 unit as text of the scripts this import serves: ASCII (printable,
// tab, LF, CR), Latin-1, U+0100 to U+05FF (Latin extended, Greek, Cyrillic,
// Armenian), general punctuation, currency and letterlike signs (the "№").
bool text_unit(unsigned u) {
    if (u < 0x80) return u >= 0x20 ? u != 0x7F : (u == '\t' || u == '\n' || u == '\r');
    if (u < 0xA0) return false;
    if (u < 0x600) return true;
    return (u >= 0x2000 && u < 0x2070) || (u >= 0x20A0 && u < 0x20C0) || (u >= 0x2100 && u < 0x2150);
}

// UTF-16 whose letters are mostly not ASCII has few zero bytes: Russian text
// is units 04xx. Their high bytes, 01 to 05, are control characters in every
// single-byte encoding and never stand in UTF-8 text, so a quarter of the
// units with such a high byte, and nine tenths of them text, is UTF-16.
std::optional<Encoding> utf16_by_letters(std::string_view sample) {
    const std::size_t units = sample.size() / 2;
    for (bool little : {true, false}) {
        std::size_t text = 0, letters = 0;
        for (std::size_t i = 0; i < units; ++i) {
            const unsigned a = byte_at(sample, 2 * i), b = byte_at(sample, 2 * i + 1);
            const unsigned u = little ? (b << 8 | a) : (a << 8 | b);
            text += text_unit(u);
            letters += (u >> 8) >= 0x01 && (u >> 8) <= 0x05;
        }
        // For 100 units this asks for 90 of text and 25 letters. The wrong byte order fails on
        // Russian: 0x0410 swapped is 0x1004, neither text nor a letter here. With no units both
        // tests hold as 0 >= 0, so the sample must have at least two bytes.
        if (10 * text >= 9 * units && 4 * letters >= units) return little ? Encoding::Utf16Le : Encoding::Utf16Be;
    }
    return std::nullopt;
}

// The list stops growing at its cap while the count goes on, which lets line_list say how many
// lines it leaves out.
void note_line(std::vector<std::uint64_t>& lines, std::uint64_t& count, std::uint64_t line) {
    if (lines.size() < MAX_NOTICE_LINES) lines.push_back(line);
    ++count;
}

// Each line that holds more than ASCII, sorted by whether UTF-8 reads it. A
// line break never stands inside a UTF-8 sequence, so the lines are all
// valid exactly when the whole is.
LineEncodings line_encodings(std::string_view bytes) {
    LineEncodings out;
    std::uint64_t line = 1;
    std::size_t start = 0;
    // The extra pass at i == size closes a last line that has no line break.
    for (std::size_t i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\r') continue;
        const std::string_view text = bytes.substr(start, i - start);
        const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
        if (!ascii) {
            if (utf::valid_utf8(text))
                note_line(out.utf8_lines, out.utf8_count, line);
            else
                note_line(out.other_lines, out.other_count, line);
        }
        // CR LF is one break; counting it twice would put every later line number out.
        if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
        start = i + 1;
        ++line;
    }
    return out;
}

// Counts common letters of each page over all the bytes. Russian lines in UTF-8 hardly sway it,
// since their lead bytes 0xD0 and 0xD1 and the continuation bytes are in neither set. A tie, even
// at zero, goes to Windows-1251.
Encoding cyrillic_code_page(std::string_view bytes) {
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

std::string line_list(const std::vector<std::uint64_t>& lines, std::uint64_t count, bool russian) {
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += ", ";
        out += std::to_string(lines[i]);
    }
    if (count > lines.size())
        out += russian ? " и ещё " + std::to_string(count - lines.size())
                       : " and " + std::to_string(count - lines.size()) + " more";
    return out;
}

}  // namespace

Detection examine(std::string_view bytes) {
    Detection found;
    auto decided = [&](Encoding e) {
        found.encoding = e;
        return found;
    };
    // Marks come first because they settle the encoding without looking at the text.
    if (starts_with_utf8_mark(bytes)) return decided(Encoding::Utf8);
    if (bytes.size() >= 2) {
        if (byte_at(bytes, 0) == 0xFF && byte_at(bytes, 1) == 0xFE) return decided(Encoding::Utf16Le);
        if (byte_at(bytes, 0) == 0xFE && byte_at(bytes, 1) == 0xFF) return decided(Encoding::Utf16Be);
    }
    if (bytes.size() >= UTF16_MIN_BYTES) {
        const std::string_view sample = bytes.substr(0, UTF16_SAMPLE_BYTES);
        const std::size_t half = sample.size() / 2;
        std::size_t odd = 0, even = 0;
        // ASCII characters in UTF-16 have a zero high byte, at odd offsets in little-endian and
        // even ones in big-endian: "A;" is 41 00 3B 00. Zeros in more than a third of the units
        // decide the order.
        for (std::size_t i = 0; i < sample.size(); ++i) (i % 2 ? odd : even) += sample[i] == '\0';
        if (3 * odd > half) return decided(Encoding::Utf16Le);
        if (3 * even > half) return decided(Encoding::Utf16Be);
        if (auto utf16 = utf16_by_letters(sample)) return decided(*utf16);
    }
    // Pure ASCII and empty input note no line at all, so other_count is 0 and they open as UTF-8.
    found.lines = line_encodings(bytes);
    // Lines in UTF-8 beside lines in a code page: the file opens in the
    // encoding more of them are in, and the notice names the others.
    if (found.lines.other_count == 0 || found.lines.utf8_count > found.lines.other_count)
        return decided(Encoding::Utf8);
    // Reached with at least one line that is not UTF-8; equal counts also end here, in favour of a
    // code page.
    return decided(cyrillic_code_page(bytes));
}

// Does the full work of examine and drops the line lists; call examine when mixed_notice is to
// follow.
Encoding detect(std::string_view bytes) {
    return examine(bytes).encoding;
}

std::string mixed_notice(const LineEncodings& lines, Encoding chosen) {
    if (!lines.mixed() || chosen == Encoding::Utf16Le || chosen == Encoding::Utf16Be) return {};
    const bool utf8 = chosen == Encoding::Utf8;
    // The lines to check are those the chosen encoding misreads: the invalid ones under UTF-8, the
    // valid UTF-8 ones under a code page.
    const auto& wrong = utf8 ? lines.other_lines : lines.utf8_lines;
    const std::uint64_t count = utf8 ? lines.other_count : lines.utf8_count;
    const bool one = count == 1;
    return std::string(one ? "Файл в смешанной кодировке: проверьте строку "
                           : "Файл в смешанной кодировке: проверьте строки ") +
           line_list(wrong, count, true) +
           (one ? " / The file mixes encodings: check line " : " / The file mixes encodings: check lines ") +
           line_list(wrong, count, false);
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

// Samples the first lines that are not blank; blank ones do not use up the sample. The candidates
// are ASCII, so comparing bytes never hits the inside of a multi-byte UTF-8 character.
char32_t detect_separator(std::string_view text) {
    std::array<std::string_view, SEPARATOR_SAMPLE_LINES> sample{};
    std::size_t n = 0;
    std::size_t start = 0;
    while (start < text.size() && n < SEPARATOR_SAMPLE_LINES) {
        // LF, CR LF and a CR alone each end a line.
        std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        std::string_view line = text.substr(start, end - start);
        if (!blank(line)) sample[n++] = line;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    // Listed in the order that wins a tie.
    constexpr std::array<char, 3> CANDIDATES = {';', ',', '\t'};
    char winner = ';';
    Score best;
    for (char c : CANDIDATES) {
        const Score s = score(sample, n, c);
        // Strictly greater, so an equal score leaves the earlier candidate in place. If none
        // occurs, no score beats the empty one and ';' stands.
        if (s > best) {
            best = s;
            winner = c;
        }
    }
    return best.per_line == 0 ? U';' : static_cast<char32_t>(winner);
}

// Accepts digits with exactly one point that has a digit on both sides, after trimming and any
// leading minus signs: "-1.5" passes, while "12", ".5", "5.", "+1.5" and "1.2.3" do not.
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
