/*
 * Makes random separated text together with what is needed to read it twice, once by the row
 * parser and once by Python's csv module. generated_csv first builds each file as UTF-8 text, then
 * encodes it in one of four ways and records matching options and codec. hex_rows turns parsed
 * rows into one printable line that can be compared with the reference's output. The files depend
 * on the order of the random draws, so a draw added or moved changes the files after it.
 */
#pragma once
// Text files made at random for the row parser: separators, quoting, line
// ends, marks and encodings, each with the codec python reads it with.
#include <random>
#include <string>
#include <vector>

#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/app/import/rows.h"
#include "tavrinel-vizaza/model/text_import.h"

namespace vizaza_test {

namespace ti = tavrinel_vizaza::text_import;
using tavrinel_vizaza::app::import::Rows;
using namespace std::string_literals;

// The options steer the row parser and the codec steers Python, so both must describe the same
// bytes; a mismatch would show up as a parser failure.
struct Generated {
    std::string bytes;
    ti::Options options;
    std::string codec;  // python's name for the encoding
};

inline std::vector<Generated> generated_csv(std::size_t count) {
    // The fixed seed and plain remainders, instead of the library's distributions, give the same
    // files with every standard library, so a failing file number can be found again.
    std::mt19937 rng(146);
    const char32_t separators[] = {U';', U',', U'\t', U' '};
    const std::string pieces[] = {"a", "Б", "1.5", "007", " ", "\"", "\n", ";", ",", "\t", "€", "x y"};
    std::vector<Generated> out;
    for (std::size_t i = 0; i < count; ++i) {
        Generated g;
        g.options.separator = separators[rng() % 4];
        std::string sep;
        tavrinel_unicode::utf::append_utf8(sep, g.options.separator);
        const bool crlf = rng() % 2;
        // Zero rows are possible and give an empty text, to which an encoding may still add its
        // mark.
        const std::size_t rows = rng() % 6;
        std::string text;
        for (std::size_t r = 0; r < rows; ++r) {
            const std::size_t fields = 1 + rng() % 4;
            for (std::size_t f = 0; f < fields; ++f) {
                if (f > 0) text += sep;
                std::string field;
                for (std::size_t k = rng() % 4; k > 0; --k) field += pieces[rng() % std::size(pieces)];
                // Quotes are required where the field would otherwise be read as something else,
                // as with a separator or a line end inside it. Of the other fields about one in
                // five is quoted without need, so that this form is covered too.
                const bool needs = field.find_first_of("\"\n") != std::string::npos ||
                                   field.find(sep) != std::string::npos || (!field.empty() && field.front() == ' ');
                if (needs || rng() % 5 == 0) {
                    std::string q = "\"";
                    // Inner quotes are doubled. Going byte by byte is right for UTF-8, since the
                    // byte of a quote never occurs inside a longer character.
                    for (char c : field) q += c == '"' ? "\"\""s : std::string(1, c);
                    field = q + "\"";
                }
                text += field;
            }
            if (r + 1 < rows || rng() % 2) text += crlf ? "\r\n" : "\n";
        }
        // A last row of one empty field without a line end is no row here
        // and one in python; the generator ends such files with a line end.
        if (!text.empty() && text.back() != '\n') {
            // With no line end in the text rfind gives npos, and adding 1 wraps it to 0, so the
            // whole text is then the last row.
            const auto start = text.rfind('\n') + 1;
            const auto last = text.substr(start);
            if (last.empty() || last == "\"\"") text += "\n";
        }
        switch (rng() % 4) {
            case 0:
                g.bytes = text;
                g.codec = "utf-8";
                break;
            case 1:
                g.bytes = "\xEF\xBB\xBF" + text;
                g.codec = "utf-8-sig";
                break;
            case 2: {
                g.options.encoding = ti::Encoding::Utf16Le;
                // The mark says little-endian. Python's "utf-16" codec takes the byte order from
                // it and drops it.
                g.bytes = "\xFF\xFE";
                std::size_t pos = 0;
                std::u16string units;
                while (pos < text.size()) {
                    const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
                    if (c >= 0x10000) {
                        // A character beyond U+FFFF becomes two units: for U+1F600 the rest is
                        // 0xF600, which gives 0xD83D and 0xDE00.
                        units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
                        units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
                    } else {
                        units += static_cast<char16_t>(c);
                    }
                }
                for (char16_t u : units) {
                    // Low byte first, to agree with the mark: "Б", U+0411, is written as 0x11
                    // 0x04.
                    g.bytes += static_cast<char>(u & 0xFF);
                    g.bytes += static_cast<char>(u >> 8);
                }
                g.codec = "utf-16";
                break;
            }
            default:
                g.options.encoding = ti::Encoding::Windows1251;
                g.bytes.clear();
                // Only what the code page holds: "€" is 0x88, "Б" 0xC1.
                for (std::size_t pos = 0; pos < text.size();) {
                    const char32_t c = tavrinel_unicode::utf::next_utf8(text, pos);
                    // The final cast holds only for ASCII, so a further piece beyond ASCII needs
                    // its own code page byte here.
                    g.bytes += c == U'€' ? '\x88' : c == U'Б' ? '\xC1' : static_cast<char>(c);
                }
                g.codec = "cp1251";
        }
        g.options.point_decimal = rng() % 3 == 0;
        out.push_back(std::move(g));
    }
    return out;
}

// Hex keeps the content apart from the marks: a comma or line end inside a field cannot look like
// a border. Rows {"a", ""} and {"b"} become "61,|62".
inline std::string hex_rows(const Rows& rows) {
    std::string out;
    static const char* digits = "0123456789abcdef";
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) out += '|';
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0) out += ',';
            // Unsigned, so that a byte above 0x7F shifts to an index from 0 to 15 and not to a
            // negative one.
            for (unsigned char b : rows[r][c]) {
                out += digits[b >> 4];
                out += digits[b & 15];
            }
        }
    }
    return out;
}

}  // namespace vizaza_test
