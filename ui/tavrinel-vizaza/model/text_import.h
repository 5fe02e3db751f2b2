#pragma once
// How a text file's bytes become text before it is split into rows: the
// encoding guessed from the bytes, decoding that never fails, the field
// separator guessed from the first lines and the test for numbers written
// with a decimal point. No state, no I/O, no errors.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrinel_vizaza::text_import {

// The codes are stored as one byte in the options' snapshot form.
enum class Encoding : std::uint8_t {
    Utf8 = 0,
    Utf16Le = 1,
    Utf16Be = 2,
    Windows1251 = 3,
    Koi8R = 4,
};

// "UTF-8", "UTF-16 LE", "UTF-16 BE", "Windows-1251", "KOI8-R".
std::string_view display_name(Encoding encoding);

struct Options {
    // Leading rows of the file left out; the dialog shows skip_rows + 1.
    std::uint64_t skip_rows = 0;
    char32_t separator = U';';
    // Fields that `is_point_decimal` accepts are trimmed and their points
    // become commas, since cell input reads a decimal comma.
    bool point_decimal = false;
    Encoding encoding = Encoding::Utf8;

    friend bool operator==(const Options&, const Options&) = default;
};

// The UTF-16 test looks at no more than this many leading bytes: enough
// lines of any table to show its zero high bytes.
inline constexpr std::size_t UTF16_SAMPLE_BYTES = 4096;
// Shorter inputs are never taken for UTF-16 without a mark: a few zero
// bytes in a tiny file say nothing.
inline constexpr std::size_t UTF16_MIN_BYTES = 8;
// Separator detection looks at this many lines that are not blank.
inline constexpr std::size_t SEPARATOR_SAMPLE_LINES = 10;
// A notice names this many lines at most, then how many more there are: a
// person checks a few, and a long list says nothing more.
inline constexpr std::size_t MAX_NOTICE_LINES = 10;

// Lines of a file (counted from 1, ended by LF, CR LF or CR alone) that
// hold more than ASCII, as UTF-8 reads them: valid, or not.
struct LineEncodings {
    // The first MAX_NOTICE_LINES of each kind, and how many there are.
    std::vector<std::uint64_t> utf8_lines, other_lines;
    std::uint64_t utf8_count = 0, other_count = 0;

    bool mixed() const { return utf8_count > 0 && other_count > 0; }
};

struct Detection {
    Encoding encoding = Encoding::Utf8;
    // Filled only for a file that is neither marked nor UTF-16.
    LineEncodings lines;
};

// A byte-order mark, then UTF-16 by zero high bytes or by the high bytes of
// letters, then valid UTF-8, then, for lines that disagree, the encoding of
// more of them, then whichever Cyrillic code page holds more of eight
// common letters.
Detection examine(std::string_view bytes);
Encoding detect(std::string_view bytes);

// The notice for a file whose lines disagree, read in `chosen`: the lines
// that encoding does not read as they were written; empty when there are
// none, or when the file is read as UTF-16.
std::string mixed_notice(const LineEncodings& lines, Encoding chosen);

// UTF-8 text; ill-formed input becomes U+FFFD, a leading byte-order mark
// is dropped.
std::string decode(std::string_view bytes, Encoding encoding);

// ";", "," or a tab, by the count per line found on most of the first lines
// (ended by LF, CR LF or CR alone); ";" when none occurs. Quotes are not
// looked at.
char32_t detect_separator(std::string_view text);

// Digits with exactly one inner point, after trimming and any number of
// leading minus signs: "1234.5", " -3.25 ", "--7.0".
bool is_point_decimal(std::string_view field);

}  // namespace tavrinel_vizaza::text_import
