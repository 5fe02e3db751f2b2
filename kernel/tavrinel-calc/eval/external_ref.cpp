// References that read the cached values of linked workbooks.
#include <algorithm>
#include <charconv>

#include "tavrinel-calc/casefold.h"
#include "tavrinel-calc/eval/eval.h"

namespace tavrinel_calc::eval {

namespace {

// "+2" or "2": the book's position counting from 1.
std::optional<std::size_t> book_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    // A lone "+", a second sign or a letter gives nullopt, and find_book then compares the text
    // with the book names.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    std::size_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return n;
}

// Cuts after the last slash of either kind; a path that ends in one gives an empty view.
std::string_view last_component(std::string_view path) {
    std::size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

// A text that parses as a number is matched by position alone, never by name: "2" and "+2" give
// books[1], "0" gives null.
const book::ExternalBook* find_book(const std::vector<book::ExternalBook>& books, std::string_view text) {
    auto number = book_number(text);
    for (std::size_t i = 0; i < books.size(); ++i) {
        if (number ? *number == i + 1 : [&] {
                std::string_view last = last_component(books[i].name);
                return !last.empty() && casefold::name_equal(last, text);
            }())
            return &books[i];
    }
    return nullptr;
}

}  // namespace

Ev Eval::external_ref(const ast::SheetRef::External& where, const ast::Reference& ref) {
    const book::ExternalBook* bk = find_book(book.externals, where.book.view());
    if (!bk) return Ev(ErrorKind::Ref);
    auto sh = std::find_if(bk->sheets.begin(), bk->sheets.end(), [&](const book::ExternalSheet& s) {
        return casefold::name_equal(s.name, where.sheet.view());
    });
    if (sh == bk->sheets.end()) return Ev(ErrorKind::Ref);
    // Cells are ordered by row first, so the largest column is known only after visiting them all.
    // A sheet with no cells leaves both at 0.
    std::uint32_t max_row = 0, max_col = 0;
    for (const auto& [key, v] : sh->cells) {
        max_row = std::max(max_row, key.first);
        max_col = std::max(max_col, key.second);
    }
    std::uint32_t r1 = ref.row1.index, r2 = ref.row2.index, c1 = ref.col1.index, c2 = ref.col2.index;
    if (ref.kind == ast::RefKind::Cols) r1 = 0, r2 = max_row;
    if (ref.kind == ast::RefKind::Rows) c1 = 0, c2 = max_col;
    // Must come before the clipping, whose unsigned differences would wrap on reversed corners.
    if (r1 > r2) std::swap(r1, r2);
    if (c1 > c2) std::swap(c1, c2);
    // Huge ranges (whole columns and the like) are clipped to the cached data.
    if (r2 > max_row && r2 - r1 >= CLIP_ROWS) r2 = std::max(max_row, r1);
    // Taking the larger of max_col and c1 keeps c2 from falling below c1. With max_col 9, columns
    // 0 to 299 become 0 to 9, and 20 to 299 become just 20.
    if (c2 > max_col && c2 - c1 >= CLIP_COLS) c2 = std::max(max_col, c1);
    if (r1 == r2 && c1 == c2) {
        auto it = sh->cells.find({r1, c1});
        return Ev(it == sh->cells.end() ? Value() : it->second);
    }
    // Widened before adding 1, so a full 32-bit span does not wrap to 0.
    std::uint64_t rows = std::uint64_t(r2 - r1) + 1, cols = std::uint64_t(c2 - c1) + 1;
    if (!array_fits(rows * cols)) return Ev(ErrorKind::Calc);
    value::Array out(rows, cols);
    // Starts at the first cached cell of row r1 or later and stops past r2; columns need their own
    // test, since the cells between may lie outside c1 to c2.
    for (auto it = sh->cells.lower_bound({r1, 0}); it != sh->cells.end() && it->first.first <= r2; ++it)
        if (it->first.second >= c1 && it->first.second <= c2)
            out.at(it->first.first - r1, it->first.second - c1) = it->second;
    return Ev(array_result(std::move(out)));
}

}  // namespace tavrinel_calc::eval
