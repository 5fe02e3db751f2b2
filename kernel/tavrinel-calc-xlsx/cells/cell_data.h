// The cells of one worksheet as the file stores them: position, cached
// value, formula and style index; and the two value readers other parts of
// the workbook reader share (string items and stored numbers).
#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tavrinel-calc-xlsx/cells/shared.h"
#include "tavrinel-calc/value.h"
#include "tavrinel-xml/element.h"

namespace tavrinel_calc_xlsx {

struct FormulaKind {
    enum class Tag : std::uint8_t { Normal, Shared, Array };
    Tag tag = Tag::Normal;
    std::string array_ref;  // the range of an array formula, empty when the file gives none

    friend bool operator==(const FormulaKind&, const FormulaKind&) = default;
};

// An optional value held behind a pointer, with the value's copying and
// comparison. Most cells carry no formula, and a large sheet's walk waits on
// writing its records: a pointer keeps a cell record under a third of the
// size an inline optional formula gives it.
template <class T>
class Boxed {
  public:
    Boxed() = default;
    Boxed(std::nullopt_t) {}
    Boxed(T v) : p_(std::make_unique<T>(std::move(v))) {}
    Boxed(const Boxed& o) : p_(o.p_ ? std::make_unique<T>(*o.p_) : nullptr) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& o) { return *this = Boxed(o); }
    Boxed& operator=(Boxed&&) noexcept = default;
    Boxed& operator=(std::nullopt_t) {
        p_.reset();
        return *this;
    }
    Boxed& operator=(T v) { return *this = Boxed(std::move(v)); }

    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *p_; }
    T& operator*() { return *p_; }
    const T* operator->() const { return p_.get(); }
    T* operator->() { return p_.get(); }

    friend bool operator==(const Boxed& a, const Boxed& b) {
        return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
    }

  private:
    std::unique_ptr<T> p_;
};

// The text as the part stores it: no "=" added or removed.
using CellFormula = Boxed<std::pair<std::string, FormulaKind>>;

struct CellData {
    CellFormula formula;
    tavrinel_calc::value::Value value;
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::uint32_t style = 0;  // index into the cell styles; 0 when absent
    bool dynamic = false;     // the cell carries cell metadata ("cm")

    friend bool operator==(const CellData&, const CellData&) = default;
};

struct StyledBlank {
    std::uint32_t row = 0;
    std::uint32_t col = 0;
    std::uint32_t style = 0;
    friend bool operator==(const StyledBlank&, const StyledBlank&) = default;
};

// What the cell reading appends for one sheet.
struct SheetCells {
    std::vector<CellData> cells;  // document order, duplicates and out-of-grid cells kept
    std::vector<StyledBlank> styled_blanks;
    std::uint64_t dynamic_cells = 0;
    // Shared-string cells whose index names no item the strings part gave
    // (the part absent, cut short or shorter than the sheet expects): their
    // text is lost, which the reader must tell.
    std::uint64_t unresolved_strings = 0;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> first_unresolved;  // row, column
};

struct CellError {
    std::string message;  // names the sheet and the cell
    friend bool operator==(const CellError&, const CellError&) = default;
};

// The cells of a worksheet root. `formulas` is the sheet's expansion of
// shared formulas. Fails only on a number cell whose value is no number.
std::expected<void, CellError> read_cells(const tavrinel_xml::Element& worksheet, std::string_view sheet_name,
                                          std::span<const tavrinel_calc::value::Text> shared_strings,
                                          const shared::Formulas& formulas, SheetCells& out);

namespace cells {

// The pieces of one cell element that the tree reader and the streaming
// reader share, so both make the same cell of the same parts.

// The cell's value from its type ("n" when absent), the text of its first
// "v" and, for an inline string, the text of its first "is"; fails only on a
// number cell whose value is no number.
std::expected<tavrinel_calc::value::Value, CellError> cell_value(std::string_view type,
                                                                 std::optional<std::string_view> v,
                                                                 const std::optional<std::string>& inline_text,
                                                                 std::string_view sheet_name,
                                                                 std::span<const tavrinel_calc::value::Text> strings,
                                                                 std::uint32_t r, std::uint32_t col);

// Whether a text is empty once Unicode spaces are trimmed.
bool blank_text(std::string_view s);

// A formula that is not a member of a shared group, from the first "f"'s
// "t" and "ref" and its text (asked for only when it is used).
template <class Text>
CellFormula own_formula(std::optional<std::string_view> t, std::optional<std::string_view> ref, Text&& text) {
    if (t && *t == "array")
        return std::pair{std::string(text()), FormulaKind{FormulaKind::Tag::Array, std::string(ref.value_or(""))}};
    if (t && *t == "dataTable") return std::nullopt;
    std::string own = std::string(text());
    if (blank_text(own)) return std::nullopt;
    return std::pair{std::move(own), FormulaKind{}};
}

// Counts a shared-string cell whose value did not resolve.
void note_string(SheetCells& out, std::string_view type, bool has_v, const tavrinel_calc::value::Value& value,
                 std::uint32_t r, std::uint32_t col);

// Appends the cell, or its styled blank when it has neither value nor
// formula; `s` is its first "s".
void keep(SheetCells& out, CellFormula formula, tavrinel_calc::value::Value value, std::uint32_t r, std::uint32_t col,
          std::optional<std::string_view> s, bool dynamic);

}  // namespace cells

// The text of a string item ("si" of the shared strings, "is" of an inline
// string): its plain text and the text of its runs, phonetic runs left out,
// with "_xHHHH_" escapes decoded.
std::string string_item(const tavrinel_xml::Element& item);

// A stored number: empty for empty text, else the number or why not.
std::expected<std::optional<double>, std::string_view> numeric_value(std::string_view text);

}  // namespace tavrinel_calc_xlsx
