/*
 * Converts the formula texts of a sheet's print areas and repeated titles to zero-based, inclusive
 * row and column numbers and back. PrintRanges::parse sends each text through references, which
 * flattens it into a list or refuses it whole, and then puts the corners in order.
 * PrintRanges::names goes the other way and writes absolute references qualified with the sheet.
 * Errors are views of the constant texts in msg, so they need no owner.
 */
#include "tavrinel-calc-xlsx/sheet/print_ranges.h"

#include <algorithm>

#include "tavrinel-base/ascii.h"
#include "tavrinel-base/try.h"
#include "tavrinel-calc-xlsx/sheet/print.h"
#include "tavrinel-calc/formula/address.h"
#include "tavrinel-calc/formula/parser.h"

namespace tavrinel_calc_xlsx::print_ranges {

namespace ast = tavrinel_calc::ast;

namespace {

// The sheet qualifier matches the given sheet, ASCII letters without regard
// to case and every other byte exactly.
bool own_sheet(const ast::SheetRef& sheet, std::string_view name) {
    // Past this test only a sheet given by name can match; the other forms of qualifier fail the
    // get_if below.
    if (sheet.is_own()) return true;
    const auto* named = std::get_if<ast::SheetRef::Named>(&sheet.v);
    return named != nullptr && named->name.size() == name.size() &&
           tavrinel_base::ascii::equal_fold(named->name.view(), name);
}

}  // namespace

// Nested unions and parentheses are flattened with an explicit stack instead of recursion:
// "(A1,B2),C3" gives A1, B2, C3. A single item that is not a reference to this sheet refuses the
// whole text.
std::expected<std::vector<ast::Reference>, std::string_view> references(std::string_view text, std::string_view sheet) {
    auto root = tavrinel_calc::parser::parse_root(text, true);
    if (!root) return std::unexpected(msg::INVALID);
    std::vector<ast::Reference> out;
    // Holds pointers into root, which must outlive the loop.
    std::vector<const ast::Expr*> stack{&*root};
    while (!stack.empty()) {
        const ast::Expr* e = stack.back();
        stack.pop_back();
        while (const auto* p = e->as<ast::Expr::Paren>()) e = p->operand.get();
        if (const auto* u = e->as<ast::Expr::Union>()) {
            // Pushed last to first, so that the first item is popped first and the written order
            // is kept.
            for (auto it = u->items.rbegin(); it != u->items.rend(); ++it) stack.push_back(&*it);
        } else if (const auto* r = e->as<ast::Expr::Ref>(); r != nullptr && own_sheet(r->ref.sheet, sheet)) {
            out.push_back(r->ref);
        } else {
            return std::unexpected(msg::NOT_LOCAL);
        }
    }
    return out;
}

namespace {

std::pair<std::uint32_t, std::uint32_t> ordered(std::uint32_t a, std::uint32_t b) {
    return {std::min(a, b), std::max(a, b)};
}

// Whole rows and columns are widened to the sheet's full size: "$3:$1" becomes rows 0 to 2 and
// columns 0 to 16383.
sheet_layout::Merge area_of(const ast::Reference& r) {
    constexpr std::uint32_t last_row = 1'048'575, last_col = 16'383;
    switch (r.kind) {
        case ast::RefKind::Cell:
            // A single cell uses its first corner twice; the second one is not looked at.
            return {r.row1.index, r.col1.index, r.row1.index, r.col1.index};
        case ast::RefKind::Rows: {
            auto [f, l] = ordered(r.row1.index, r.row2.index);
            return {f, 0, l, last_col};
        }
        case ast::RefKind::Cols: {
            auto [f, l] = ordered(r.col1.index, r.col2.index);
            return {0, f, last_row, l};
        }
        case ast::RefKind::Area:
            break;
    }
    auto [r1, r2] = ordered(r.row1.index, r.row2.index);
    auto [c1, c2] = ordered(r.col1.index, r.col2.index);
    return {r1, c1, r2, c2};
}

// A second title pair must repeat the first.
bool set_once(std::optional<std::pair<std::uint32_t, std::uint32_t>>& slot, std::pair<std::uint32_t, std::uint32_t> p) {
    // Both callers pass ordered pairs, so "$1:$2,$2:$1" is accepted as a repeat while
    // "$1:$2,$4:$5" is refused.
    if (slot && *slot != p) return false;
    slot = p;
    return true;
}

std::string quoted(std::string_view sheet) {
    std::string out = "'";
    for (char c : sheet) {
        out += c;
        if (c == '\'') out += c;
    }
    return out + "'!";
}

}  // namespace

// An absent text leaves its part empty and is no error. The areas are read first, so their message
// wins when both texts are bad.
std::expected<PrintRanges, std::string_view> PrintRanges::parse(std::optional<std::string_view> area,
                                                                std::optional<std::string_view> titles,
                                                                std::string_view sheet) {
    PrintRanges out;
    if (area) {
        TAVRINEL_LET(refs, references(*area, sheet));
        for (const auto& r : refs) out.areas.push_back(area_of(r));
    }
    if (titles) {
        TAVRINEL_LET(refs, references(*titles, sheet));
        for (const auto& r : refs) {
            bool once = true;
            if (r.kind == ast::RefKind::Rows)
                once = set_once(out.title_rows, ordered(r.row1.index, r.row2.index));
            else if (r.kind == ast::RefKind::Cols)
                once = set_once(out.title_cols, ordered(r.col1.index, r.col2.index));
            else
                return std::unexpected(msg::TITLES_NOT_WHOLE);
            if (!once) return std::unexpected(msg::TITLES_TWICE);
        }
    }
    return out;
}

std::pair<std::string, std::string> PrintRanges::names(std::string_view sheet) const {
    std::string area;
    for (const auto& a : areas) {
        // A throwaway PageSetup lends its print_area_text, so that both print-area writers share
        // one form. The area has just been set, so the fallback to an empty text is not reached.
        print::PageSetup page;
        page.print_area = a;
        if (!area.empty()) area += ',';
        area += page.print_area_text(sheet).value_or("");
    }
    std::string titles;
    // Rows come before columns: rows 0 to 1 with column 0 on a sheet named Plan give
    // 'Plan'!$1:$2,'Plan'!$A:$A.
    if (title_rows)
        titles += quoted(sheet) + "$" + std::to_string(std::uint64_t{title_rows->first} + 1) + ":$" +
                  std::to_string(std::uint64_t{title_rows->second} + 1);
    if (title_cols) {
        if (!titles.empty()) titles += ',';
        titles += quoted(sheet) + "$" + ast::col_name(title_cols->first) + ":$" + ast::col_name(title_cols->second);
    }
    return {area, titles};
}

}  // namespace tavrinel_calc_xlsx::print_ranges
