// Find: cells searched by their displayed value or their formula text.
#include "tavrinel-ffi/sheet/find.h"

#include <algorithm>
#include <vector>

#include "tavrinel-calc/format/locale.h"
#include "tavrinel-ffi/sheet/cells.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::sheet::find {

namespace {

using Position = std::pair<std::uint32_t, std::uint32_t>;

// Every position that holds something: stored cells and cells a spill covers.
std::vector<Position> positions(const TavrinelBook& b, std::uint32_t sheet) {
    std::vector<Position> out;
    const auto& wb = b.workbook;
    wb.sheets[sheet].cells.for_each([&](std::uint32_t r, std::uint32_t c, const auto&) {
        if (r < MAX_ROWS && c < MAX_COLS) out.emplace_back(r, c);
    });
    for (const auto& [covered, anchor] : wb.sheets[sheet].spill_anchors) {
        const std::uint32_t r = tavrinel_calc::book::packed_row(covered), c = tavrinel_calc::book::packed_col(covered);
        if (r < MAX_ROWS && c < MAX_COLS) out.emplace_back(r, c);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool hidden_formula(const TavrinelBook& b, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    const SheetLayout* layout = b.layout_at(sheet);
    if (layout == nullptr || !layout->sheet_protection || !layout->sheet_protection->sheet) return false;
    auto style = b.cell_styles.find(CellKey{sheet, row, col});
    return style != b.cell_styles.end() && style->second.hidden;
}

bool matches(const TavrinelBook& b, std::uint32_t sheet, Position p, std::string_view needle, std::int32_t options) {
    std::string text = cell_text(b, sheet, p.first, p.second, options);
    if ((options & MATCH_CASE) == 0) text = tavrinel_unicode::casing::to_lower_utf8(text);
    if ((options & ENTIRE_CELL) != 0) return text == needle;
    return text.find(needle) != std::string::npos;
}

}  // namespace

std::string cell_text(const TavrinelBook& b, std::uint32_t sheet, std::uint32_t row, std::uint32_t col,
                      std::int32_t options) {
    if ((options & IN_FORMULAS) != 0) {
        if (auto formula = b.workbook.formula(sheet, row, col)) {
            // A hidden formula of a protected sheet is not revealed here either.
            if (hidden_formula(b, sheet, row, col)) return {};
            namespace loc = tavrinel_calc::locale;
            if (b.locale == &loc::EN) return *formula;
            return loc::convert(*formula, loc::EN, *b.locale);
        }
    }
    return displayed(b, sheet, row, col);
}

std::optional<Position> next_match(const TavrinelBook& b, std::uint32_t sheet, std::string_view needle,
                                   std::int32_t options, std::uint32_t row, std::uint32_t col) {
    const std::vector<Position> all = positions(b, sheet);
    const Position start{row, col};
    const auto split = std::upper_bound(all.begin(), all.end(), start);
    for (auto it = split; it != all.end(); ++it)
        if (matches(b, sheet, *it, needle, options)) return *it;
    for (auto it = all.begin(); it != split; ++it)
        if (matches(b, sheet, *it, needle, options)) return *it;
    return std::nullopt;
}

}  // namespace tavrinel_ffi::sheet::find

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;

extern "C" int tavrinel_book_find(const TavrinelBook* book, uint32_t sheet, const char* text, int32_t options,
                                  uint32_t row, uint32_t col, uint8_t* found, int32_t* found_row,
                                  int32_t* found_col) noexcept {
    if (found == nullptr || found_row == nullptr || found_col == nullptr) {
        render::fail(NULL_POINTER_TEXT);
        return render::BAD_ARGUMENT;
    }
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        if (text == nullptr) {
            render::fail(find::EMPTY_SEARCH_TEXT);
            return render::BAD_ARGUMENT;
        }
        std::string needle(text);
        if (!tavrinel_unicode::utf::valid_utf8(needle)) {
            render::fail(not_utf8("текст / text"));
            return render::BAD_ARGUMENT;
        }
        if (needle.empty()) {
            render::fail(find::EMPTY_SEARCH_TEXT);
            return render::BAD_ARGUMENT;
        }
        if ((options & find::MATCH_CASE) == 0) needle = tavrinel_unicode::casing::to_lower_utf8(needle);
        auto hit = find::next_match(b, sheet, needle, options, row, col);
        *found = hit ? 1 : 0;
        if (hit) {
            *found_row = std::int32_t(hit->first);
            *found_col = std::int32_t(hit->second);
        }
        return render::OK;
    });
}
