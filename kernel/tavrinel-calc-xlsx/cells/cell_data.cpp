/*
 * Turns the cell elements of a parsed worksheet into records appended to a SheetCells. read_cells
 * takes each cell through three steps: cell_value makes the value, formula_of the formula, and
 * keep decides between a full record, a styled blank and nothing. Only type "n" can fail, through
 * numeric_value; other types turn unreadable content into an empty or fallback value, and
 * note_string counts the shared strings lost that way. The walk carries a text buffer and a
 * formula position from cell to cell, so each cell must be finished before the next one starts.
 */
#include "tavrinel-calc-xlsx/cells/cell_data.h"

#include <cmath>

#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/attr_numbers.h"
#include "tavrinel-calc-xlsx/numbering.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-calc/format/date.h"
#include "tavrinel-calc/formula/address.h"

namespace tavrinel_calc_xlsx {

using tavrinel_calc::value::Value;
using tavrinel_xml::Element;
using tavrinel_xml::Node;

using cells::named;

namespace {

constexpr std::string_view NOT_A_NUMBER = "неверная запись числа";
constexpr std::string_view NOT_FINITE = "NaN, бесконечность или переполнение";
constexpr std::string_view UNDERFLOW = "слишком малое ненулевое число";

// The element's text without a copy when it is one text node, the usual case.
std::string_view text_of(const Element& e, std::string& scratch) {
    if (e.children.size() == 1) {
        if (const std::string* t = e.children.front().text()) return *t;
    }
    // The returned view points into scratch here, so it holds only until the next call with the
    // same scratch.
    scratch = e.text();
    return scratch;
}

// Trimming looks for Unicode spaces; a text that starts and ends with a
// printable ASCII character has none to lose, the usual number.
std::string_view trimmed(std::string_view s) {
    auto printable = [](char c) { return c > ' ' && c < 0x7F; };
    if (!s.empty() && printable(s.front()) && printable(s.back())) return s;
    return tavrinel_calc::date::trim_space(s);
}

// Reached for types other than "n" and "inlineStr". Only "str" uses the untrimmed text, since
// trimming would drop spaces that belong to the string.
Value typed_value(std::string_view type, std::string_view v, std::span<const tavrinel_calc::value::Text> strings) {
    std::string_view t = trimmed(v);
    if (type == "s") {
        auto i = numbers::unsigned_as<std::uint64_t>(t);
        // With 3 strings, "2" gives the last one, while "3", "-1" or "x" gives an empty value,
        // which note_string then counts.
        return i && *i < strings.size() ? Value(strings[*i]) : Value();
    }
    if (type == "str") return Value::text(xml_text::x_decoded(v));  // the writer codes returns and what XML forbids
    if (type == "b") return Value::boolean(t == "1" || tavrinel_base::ascii::equal_fold(t, "true"));
    if (type == "e") {
        auto e = tavrinel_calc::value::parse_error(t);
        // An unknown error code still yields an error value, so the cell does not turn blank.
        return Value(e.value_or(tavrinel_calc::value::ErrorKind::Value));
    }
    // Any other type: a number when the text reads as one.
    auto n = numbers::decimal_float(t);
    // Unlike type "n", text such as "abc" or "inf" gives an empty value here instead of failing
    // the sheet.
    return n && std::isfinite(*n) ? Value(*n) : Value();
}

// next is where find looks first; the caller keeps it for the whole walk, starting from 0.
CellFormula formula_of(const Element& f, shared::Cell at, const shared::Formulas& formulas, std::size_t& next) {
    if (auto t = f.attr("t"); t && *t == "shared") {
        const std::string* text = formulas.find(at, next);
        // Without an expanded text the cell keeps its cached value and gets no formula.
        if (!text) return std::nullopt;
        return std::pair{*text, FormulaKind{FormulaKind::Tag::Shared, {}}};
    }
    return cells::own_formula(f.attr("t"), f.attr("ref"), [&] { return f.text(); });
}

}  // namespace

std::expected<std::optional<double>, std::string_view> numeric_value(std::string_view text) {
    std::string_view t = trimmed(text);
    if (t.empty()) return std::nullopt;
    auto v = numbers::decimal_float(t);
    if (!v) return std::unexpected(NOT_A_NUMBER);
    if (!std::isfinite(*v)) return std::unexpected(NOT_FINITE);
    // Negative zero equals 0 too, so "-0" falls through and comes out as plain 0.0.
    if (*v != 0) return *v;
    // A zero from a nonzero digit before the exponent underflowed.
    for (char ch : t) {
        // "1e-400" reads as 0, but its 1 is met before the e, so it counts as an underflow; "0e5"
        // stops at the e and is a true zero.
        if (ch == 'e' || ch == 'E') break;
        if (ch >= '1' && ch <= '9') return std::unexpected(UNDERFLOW);
    }
    return 0.0;
}

namespace cells {

bool blank_text(std::string_view s) {
    return tavrinel_calc::date::trim_space(s).empty();
}

std::expected<Value, CellError> cell_value(std::string_view type, std::optional<std::string_view> v,
                                           const std::optional<std::string>& inline_text, std::string_view sheet_name,
                                           std::span<const tavrinel_calc::value::Text> strings, std::uint32_t r,
                                           std::uint32_t col) {
    // An inline string takes its text from "is" alone; a "v" beside it is ignored.
    if (type == "inlineStr") return inline_text ? Value::text(*inline_text) : Value();
    if (!v) return Value();
    if (type != "n") return typed_value(type, *v, strings);
    auto n = numeric_value(*v);
    if (!n) {
        // r counts from 0, and it is widened before the addition so that the largest 32-bit row
        // does not wrap to 0.
        std::string where = "'" + std::string(sheet_name) + "'!" + tavrinel_calc::ast::col_name(col) +
                            std::to_string(std::uint64_t(r) + 1);
        return std::unexpected(
            CellError{where + ": недопустимое числовое значение XLSX (" + std::string(n.error()) + ")"});
    }
    return *n ? Value(**n) : Value();
}

void note_string(SheetCells& out, std::string_view type, bool has_v, const Value& value, std::uint32_t r,
                 std::uint32_t col) {
    // A cell of type "s" without a "v" names no string, so it has lost none and is not counted.
    if (type != "s" || !has_v || !value.is_empty()) return;
    // The count is tested before it grows, so only the first such cell sets first_unresolved.
    if (out.unresolved_strings++ == 0) out.first_unresolved = std::pair{r, col};
}

void keep(SheetCells& out, CellFormula formula, Value value, std::uint32_t r, std::uint32_t col,
          std::optional<std::string_view> s, bool dynamic) {
    // A missing or unreadable style becomes 0, so a cell with no value, no formula and a bad style
    // leaves no record at all.
    std::uint32_t style = s ? numbers::unsigned_as<std::uint32_t>(*s).value_or(0) : 0;
    if (value.is_empty() && !formula) {
        if (style != 0) out.styled_blanks.push_back({r, col, style});
        return;
    }
    // Comes after the blank check, so a blank cell carrying "cm" is not counted.
    out.dynamic_cells += dynamic;
    out.cells.emplace_back(std::move(formula), std::move(value), r, col, style, dynamic);
}

}  // namespace cells

std::string string_item(const Element& item) {
    std::string out;
    // Each piece is decoded by itself, so an escape split between two runs is not put back
    // together.
    for (const Element& e : item.elements()) {
        if (e.name == "x:t") {
            out += xml_text::x_decoded(e.text());
        } else if (e.name == "x:r") {
            if (const Element* t = e.child("x:t")) out += xml_text::x_decoded(t->text());
        }
    }
    return out;
}

std::expected<void, CellError> read_cells(const Element& worksheet, std::string_view sheet_name,
                                          std::span<const tavrinel_calc::value::Text> strings,
                                          const shared::Formulas& formulas, SheetCells& out) {
    const Element* data = worksheet.child("x:sheetData");
    // A worksheet without sheet data is an empty sheet, not an error.
    if (!data) return {};
    out.cells.reserve(out.cells.size() + cells::cell_bound(*data));
    std::string scratch;
    // The callback returns only a bool, so the error leaves the walk through this variable.
    std::optional<CellError> fault;
    std::size_t next_formula = 0;
    cells::each_cell(*data, [&](const Element& c, std::uint32_t r, std::uint32_t col) {
        // One pass over the attributes and one over the children, the first
        // of each name counting as in `attr` and `child`.
        std::optional<std::string_view> t, s;
        bool dynamic = false;
        for (const auto& [name, text] : c.attrs) {
            std::string_view n = name;
            if (!t && named(n, "t")) {
                t = text;
            } else if (!s && named(n, "s")) {
                s = text;
            } else if (named(n, "cm")) {
                dynamic = true;
            }
        }
        const Element *v = nullptr, *f = nullptr, *is = nullptr;
        for (const Node& node : c.children) {
            const Element* e = node.element();
            if (!e) continue;
            std::string_view n = e->name;
            if (!v && named(n, "x:v")) {
                v = e;
            } else if (!f && named(n, "x:f")) {
                f = e;
            } else if (!is && named(n, "x:is")) {
                is = e;
            }
        }
        std::string_view type = t.value_or("n");
        std::optional<std::string> inline_text;
        if (is && type == "inlineStr") inline_text = string_item(*is);
        std::optional<std::string_view> v_text;
        if (v) v_text = text_of(*v, scratch);
        auto value = cells::cell_value(type, v_text, inline_text, sheet_name, strings, r, col);
        if (!value) {
            // Cells appended before the fault stay in out, so a failed read does not leave it as
            // it was.
            fault = std::move(value).error();
            return false;
        }
        cells::note_string(out, type, v != nullptr, *value, r, col);
        auto formula = f ? formula_of(*f, {r, col}, formulas, next_formula) : CellFormula();
        cells::keep(out, std::move(formula), std::move(*value), r, col, s, dynamic);
        return true;
    });
    if (fault) return std::unexpected(std::move(*fault));
    return {};
}

}  // namespace tavrinel_calc_xlsx
