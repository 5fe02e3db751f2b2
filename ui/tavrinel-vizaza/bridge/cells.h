#pragma once
// The application-side forms of a cell's value and direct style.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tavrinel-ffi/tavrinel.h"

namespace tavrinel_vizaza::book {

struct EmptyValue {
    friend bool operator==(EmptyValue, EmptyValue) = default;
};
struct TextValue {  // the text is read with `Book::text`
    friend bool operator==(TextValue, TextValue) = default;
};
struct ErrorValue {  // the error's name is the cell's text
    friend bool operator==(ErrorValue, ErrorValue) = default;
};
// Kernel kinds 0 (and anything unknown), 1 number, 2 text, 3 logical, 4 error.
using CellValue = std::variant<EmptyValue, double, TextValue, bool, ErrorValue>;
// The value a kernel kind and number stand for.
CellValue value_of(std::int32_t kind, double number);

// One cell as the single reads give it: value, shown text, input and format
// code ("" for the general one).
struct CellRead {
    CellValue value;
    std::string text, input, format;
    // A formula whose value waits for the background recalculation: no
    // value or text is given, its input and format are.
    bool waiting = false;
};

class Book;

// A rectangle's cells in row-major order as one kernel read gives them: the
// shown texts, inputs and format codes are views into one buffer, so a
// block of 100,000 cells is a few allocations, not three strings a cell.
// A piece that is not UTF-8 reads as blank, as a single read gives it.
class CellBlock {
  public:
    std::size_t size() const { return kinds_.size(); }
    CellValue value(std::size_t k) const;
    bool waiting(std::size_t k) const;
    std::string_view text(std::size_t k) const { return piece(3 * k); }
    std::string_view input(std::size_t k) const { return piece(3 * k + 1); }
    // "" for the general code.
    std::string_view format(std::size_t k) const;

  private:
    friend class Book;
    std::string_view piece(std::size_t i) const {
        return std::string_view(bytes_).substr(static_cast<std::size_t>(starts_[i]),
                                               static_cast<std::size_t>(lengths_[i]));
    }
    std::vector<std::int32_t> kinds_;
    std::vector<double> numbers_;
    std::vector<std::uint64_t> starts_, lengths_;  // three pieces a cell
    std::string bytes_;
};

// One column's shown texts as one kernel read gives them, views into one
// buffer; a text that is not UTF-8 reads as blank, as a single read gives it.
class ShownTexts {
  public:
    std::size_t size() const { return lengths_.size(); }
    std::string_view operator[](std::size_t k) const {
        return std::string_view(bytes_).substr(static_cast<std::size_t>(starts_[k]),
                                               static_cast<std::size_t>(lengths_[k]));
    }

  private:
    friend class Book;
    std::vector<std::uint64_t> starts_, lengths_;
    std::string bytes_;
};

struct Border {
    std::uint32_t color = 0;  // 0xRRGGBB
    std::uint8_t style = 0;   // 0 none, 1 thin … 13
    friend bool operator==(const Border&, const Border&) = default;
};

struct CellStyle {
    std::string font;  // empty: the default font
    std::optional<std::uint32_t> color;
    std::optional<std::uint32_t> fill;
    std::array<Border, 4> borders{};  // left, right, top, bottom
    std::uint32_t size = 0;           // hundredths of a point; 0 the default
    bool bold = false, italic = false, underline = false, strike = false, wrap = false;
    std::uint8_t h_align = 0;
    std::uint8_t v_align = 0;
    std::uint8_t indent = 0;

    static CellStyle from_ffi(const TavrinelCellStyle& record);
    // The record the kernel takes; the font cut to 63 bytes on a character
    // boundary, so the field always ends with a NUL.
    TavrinelCellStyle to_ffi() const;
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// A rectangle's writes for one kernel call: `cells` in row-major order,
// their texts packed in `bytes`, the styles they name in `styles`.
struct BlockWrite {
    std::uint32_t sheet = 0, row1 = 0, col1 = 0, row2 = 0, col2 = 0;
    std::vector<TavrinelBlockCell> cells;
    std::string bytes;
    std::vector<TavrinelCellStyle> styles;
    // Styles and codes only: what the cells held comes back without their inputs.
    bool without_inputs = false;
};

// A rectangle's styles as runs of one record each in row-major order, each
// distinct record once in `styles`.
struct StyleRuns {
    std::vector<TavrinelStyleRun> runs;
    std::vector<TavrinelCellStyle> styles;
};

// A rectangle's format codes as runs in row-major order, each distinct code
// once in `codes` ("" for none and "General").
struct CodeRuns {
    std::vector<TavrinelStyleRun> runs;
    std::vector<std::string> codes;
};

// What the cells of a block held before its write, and what was written.
// The images before the write, empty for a cell nothing was written to.
struct BlockWritten {
    std::vector<std::string> inputs;
    std::vector<std::string> formats;  // "" for the general one
    std::vector<CellStyle> styles;
    std::vector<std::uint8_t> done;  // the parts written, per cell
    std::uint64_t written = 0;       // cells written, a failing one included
    std::optional<std::string> error;
};

}  // namespace tavrinel_vizaza::book
