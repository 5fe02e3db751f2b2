// Find: cells searched by their displayed value or their formula text.
#include "tavrinel-ffi/sheet/find.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "tavrinel-calc/format/locale.h"
#include "tavrinel-ffi/sheet/cells.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/utf.h"

namespace tavrinel_ffi::sheet::find {

namespace {

using Position = std::pair<std::uint32_t, std::uint32_t>;

// The cells a spill covers, in row-major order. Stored cells come from the
// cell store already in that order, so only these are sorted.
std::vector<Position> spilled_positions(const TavrinelBook& b, std::uint32_t sheet) {
    std::vector<Position> out;
    for (const auto& [covered, anchor] : b.workbook.sheets[sheet].spill_anchors) {
        const std::uint32_t r = tavrinel_calc::book::packed_row(covered), c = tavrinel_calc::book::packed_col(covered);
        if (r < MAX_ROWS && c < MAX_COLS) out.emplace_back(r, c);
    }
    std::sort(out.begin(), out.end());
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
    constexpr std::uint32_t TOP = std::numeric_limits<std::uint32_t>::max();
    constexpr std::uint32_t CHUNK_ROWS = 1024;
    const auto& cells = b.workbook.sheets[sheet].cells;
    const std::vector<Position> spilled = spilled_positions(b, sheet);
    const auto test = [&](Position p) { return matches(b, sheet, p, needle, options); };
    // The first match from `low` to `high` (both included) over stored and
    // spilled cells merged in order, a cell that is both tested once. The
    // store is walked a block of rows at a time and the walk ends at the
    // block of the hit, so a find next costs what lies before its match.
    const auto first_between = [&](Position low, Position high) -> std::optional<Position> {
        auto s = std::lower_bound(spilled.begin(), spilled.end(), low);
        std::optional<Position> hit;
        const auto visit = [&](std::uint32_t r, std::uint32_t c, const auto&) {
            if (hit || r >= MAX_ROWS || c >= MAX_COLS) return;
            const Position p{r, c};
            for (; s != spilled.end() && *s < p; ++s)
                if (test(*s)) {
                    hit = *s;
                    return;
                }
            if (s != spilled.end() && *s == p) ++s;
            if (test(p)) hit = p;
        };
        if (low.first == high.first) {
            cells.for_each_in(low.first, low.second, high.first, high.second, visit);
        } else {
            cells.for_each_in(low.first, low.second, low.first, TOP, visit);
            const std::uint64_t last = std::min<std::uint64_t>(high.first, MAX_ROWS) - 1;
            for (std::uint64_t a = std::uint64_t(low.first) + 1; a <= last && !hit;) {
                const std::uint64_t z = std::min(last, (a / CHUNK_ROWS + 1) * CHUNK_ROWS - 1);
                cells.for_each_in(std::uint32_t(a), 0, std::uint32_t(z), TOP, visit);
                a = z + 1;
            }
            if (!hit) cells.for_each_in(high.first, 0, high.first, high.second, visit);
        }
        if (hit) return hit;
        for (; s != spilled.end() && *s <= high; ++s)
            if (test(*s)) return *s;
        return std::nullopt;
    };
    // After the start to the end, then from the top round to the start itself.
    if (col < TOP || row < TOP)
        if (auto hit = first_between(col < TOP ? Position{row, col + 1} : Position{row + 1, 0}, {TOP, TOP})) return hit;
    return first_between({0, 0}, {row, col});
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
