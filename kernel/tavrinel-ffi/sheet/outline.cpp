// Hidden rows and columns, outline levels, collapsed marks and summary sides.
#include "tavrinel-ffi/sheet/outline.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "tavrinel-ffi/sheet/filter.h"
#include "tavrinel-ffi/sheet/frame.h"

namespace tavrinel_ffi::sheet::outline {
namespace {

// The limits are exclusive: the last valid index is MAX_ROWS - 1 or MAX_COLS - 1.
bool index_ok(bool rows, std::uint32_t index) {
    return rows ? index < MAX_ROWS : index < MAX_COLS;
}

// The cell message with the other coordinate 0.
void outside(bool rows, std::uint32_t index) {
    // Called for the message that cell_ok leaves, so its result is dropped. The other coordinate
    // is 0, which is in range, so the message can only concern this index.
    cell_ok(rows ? index : 0, rows ? 0 : index);
}

// These selectors let one body serve rows and columns. The const overloads are for the calls that
// only read a book.
std::set<std::uint32_t>& hidden_of(SheetLayout& l, bool rows) {
    return rows ? l.hidden_rows : l.hidden_cols;
}
std::map<std::uint32_t, std::uint8_t>& levels_of(SheetLayout& l, bool rows) {
    return rows ? l.row_levels : l.col_levels;
}
const std::map<std::uint32_t, std::uint8_t>& levels_of(const SheetLayout& l, bool rows) {
    return rows ? l.row_levels : l.col_levels;
}
const std::set<std::uint32_t>& collapsed_of(const SheetLayout& l, bool rows) {
    return rows ? l.collapsed_rows : l.collapsed_cols;
}
std::set<std::uint32_t>& collapsed_of(SheetLayout& l, bool rows) {
    return rows ? l.collapsed_rows : l.collapsed_cols;
}

}  // namespace
}  // namespace tavrinel_ffi::sheet::outline

using namespace tavrinel_ffi::sheet;
namespace ol = tavrinel_ffi::sheet::outline;
namespace render = tavrinel_ffi::render;
namespace sp = tavrinel_ffi::sheet_protect;

extern "C" int tavrinel_book_set_hidden(TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t first,
                                        uint32_t last, uint8_t hidden) noexcept {
    const bool rows = is_row != 0;
    const std::uint32_t low = std::min(first, last), high = std::max(first, last);
    return guard_first(
        book, sheet, sp::Action::allowed(rows ? ol::FORMAT_ROWS : ol::FORMAT_COLUMNS),
        [&] {
            // Checking the higher end is enough, as the lower one cannot exceed it.
            if (ol::index_ok(rows, high)) return true;
            ol::outside(rows, high);
            return false;
        },
        [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            auto& set = ol::hidden_of(*layout, rows);
            if (hidden != 0) {
                // The range holds at least one line, so the end is tested after the insertion. The
                // hint at set.end() makes each insertion cheap when the lines lie beyond those
                // already hidden; elsewhere it only costs an ordinary search.
                for (std::uint32_t i = low;; ++i) {
                    set.insert(set.end(), i);
                    if (i == high) break;
                }
            } else {
                // From the first hidden line not below `low` to the first one above `high`:
                // exactly the hidden lines of the range. Lines already shown are simply not there.
                set.erase(set.lower_bound(low), set.upper_bound(high));
            }
            b.changed();
            // Only rows take part in the filters' visibility, so hiding columns needs no refresh.
            if (rows) refresh_row_visibility(b, sheet);
            return render::OK;
        });
}

extern "C" int tavrinel_book_is_hidden(const TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t index,
                                       uint8_t* hidden) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    const bool rows = is_row != 0;
    return render::guarded([&] {
        if (hidden == nullptr) {
            render::fail("hidden NULL / null hidden");
            return render::BAD_ARGUMENT;
        }
        // The index is judged before the book is entered, but the refusal is returned only after
        // the sheet has been checked.
        const bool bad = !ol::index_ok(rows, index);
        if (bad) ol::outside(rows, index);
        return on_book(book, [&](const TavrinelBook& b) {
            if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
            if (bad) return render::BAD_ARGUMENT;
            // A sheet without a layout is no error when reading: it has no hidden lines, so the
            // answer is 0.
            const SheetLayout* layout = b.layout_at(sheet);
            *hidden = layout && (rows ? layout->hidden_rows : layout->hidden_cols).contains(index) ? 1 : 0;
            return render::OK;
        });
    });
}

extern "C" int tavrinel_book_hidden_lines(const TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t first,
                                          uint32_t last, uint32_t* out, uint64_t capacity,
                                          uint64_t* out_count) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    const bool rows = is_row != 0;
    return render::guarded([&] {
        // A null `out` is allowed when capacity is 0, so a caller can first ask for the number
        // alone and then call again with enough room.
        if (out_count == nullptr || (out == nullptr && capacity > 0)) {
            render::fail(NULL_POINTER_TEXT);
            return render::BAD_ARGUMENT;
        }
        const std::uint32_t low = std::min(first, last), high = std::max(first, last);
        const bool bad = !ol::index_ok(rows, high);
        if (bad) ol::outside(rows, high);
        return on_book(book, [&](const TavrinelBook& b) {
            if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
            if (bad) return render::BAD_ARGUMENT;
            *out_count = 0;
            const SheetLayout* layout = b.layout_at(sheet);
            if (layout == nullptr) return render::OK;
            const auto& set = rows ? layout->hidden_rows : layout->hidden_cols;
            std::uint64_t k = 0;
            for (auto it = set.lower_bound(low); it != set.end() && *it <= high; ++it, ++k)
                if (k < capacity) out[k] = *it;
            *out_count = k;
            return render::OK;
        });
    });
}

// Replaces the hidden state of the whole range: the listed rows become hidden and the others in it
// are shown. An empty list therefore shows the entire range, and rows outside it are not touched.
extern "C" int tavrinel_book_set_hidden_rows(TavrinelBook* book, uint32_t sheet, uint32_t first, uint32_t last,
                                             const uint32_t* hidden, uint64_t count) noexcept {
    const std::uint32_t low = std::min(first, last), high = std::max(first, last);
    return guard_first(
        book, sheet, sp::Action::allowed(ol::FORMAT_ROWS),
        [&] {
            if (!ol::index_ok(true, high)) {
                ol::outside(true, high);
                return false;
            }
            if (hidden == nullptr && count > 0) {
                render::fail(NULL_POINTER_TEXT);
                return false;
            }
            // Every row is checked before the set is changed, so a bad one leaves the sheet as it
            // was. A row outside the range cannot be accepted, because only the range is cleared
            // before the list is added.
            for (std::uint64_t i = 0; i < count; ++i)
                if (hidden[i] < low || hidden[i] > high) {
                    render::fail("строка " + std::to_string(hidden[i]) + " вне " + std::to_string(low) + "–" +
                                 std::to_string(high) + " / row outside the range");
                    return false;
                }
            return true;
        },
        [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            auto& set = layout->hidden_rows;
            set.erase(set.lower_bound(low), set.upper_bound(high));
            // The list needs no order, and a row given twice is the same as once, since it goes
            // into a set.
            for (std::uint64_t i = 0; i < count; ++i) set.insert(hidden[i]);
            b.changed();
            // Once for the whole list: each refresh reads every hidden row.
            refresh_row_visibility(b, sheet);
            return render::OK;
        });
}

extern "C" int tavrinel_book_set_filter_rows(TavrinelBook* book, uint32_t sheet, uint32_t first, uint32_t last,
                                             const uint8_t* verdicts, uint64_t count) noexcept {
    const std::uint32_t low = std::min(first, last), high = std::max(first, last);
    return guard_first(
        book, sheet, sp::Action::allowed(ol::FORMAT_ROWS),
        [&] {
            if (!ol::index_ok(true, high)) {
                ol::outside(true, high);
                return false;
            }
            if (verdicts == nullptr && count > 0) {
                render::fail(NULL_POINTER_TEXT);
                return false;
            }
            // There must be one verdict for each row, both ends included: rows 4–6 need exactly
            // three. As a range has at least one row, a count of 0 is refused here as well.
            if (count != std::uint64_t(high - low) + 1) {
                render::fail(std::to_string(count) + " вердиктов на " + std::to_string(std::uint64_t(high - low) + 1) +
                             " строк / one verdict a row");
                return false;
            }
            return true;
        },
        [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            // The verdicts given last, if nothing changed since and they
            // cover these rows: the filter's own hidden rows come from them.
            std::shared_ptr<const TavrinelBook::FilterVerdicts> known = b.filter_verdicts;
            // Earlier verdicts serve only if they were made for this sheet, these very rows and
            // the filter it has now. If any of these differs, the refresh gets null.
            if (known && (known->sheet != sheet || known->first != low || known->last != high ||
                          known->filter != b.row_filter(sheet)))
                known.reset();
            auto& set = layout->hidden_rows;
            // `after` is the first hidden row beyond the range, or the end. Rows are added in
            // rising order and each belongs right before it, so the hint saves a search per row.
            // For low = 4 and verdicts 0, 1, 1, rows 5 and 6 become hidden.
            const auto after = set.erase(set.lower_bound(low), set.upper_bound(high));
            for (std::uint64_t i = 0; i < count; ++i)
                if (verdicts[i] != 0) set.insert(after, low + std::uint32_t(i));
            b.changed();
            refresh_row_visibility(b, sheet, known.get());
            return render::OK;
        });
}

extern "C" uint8_t tavrinel_book_outline_level(const TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t index,
                                               uint8_t* collapsed) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_value<uint8_t>(book, 0, [&](const TavrinelBook& b) -> uint8_t {
        const SheetLayout* layout = b.layout_at(sheet);
        if (layout == nullptr) return 0;
        const bool rows = is_row != 0;
        if (collapsed != nullptr) *collapsed = ol::collapsed_of(*layout, rows).contains(index) ? 1 : 0;
        const auto& levels = ol::levels_of(*layout, rows);
        auto it = levels.find(index);
        // Only lines with a level of 1 or more have an entry, as set_outline_level erases those
        // that fall to 0. A missing entry therefore means level 0.
        return it == levels.end() ? 0 : it->second;
    });
}

extern "C" uint8_t tavrinel_book_outline_max(const TavrinelBook* book, uint32_t sheet, uint8_t is_row) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_value<uint8_t>(book, 0, [&](const TavrinelBook& b) -> uint8_t {
        const SheetLayout* layout = b.layout_at(sheet);
        if (layout == nullptr) return 0;
        // Stays 0 when no line on this axis has a level, the same answer as for a sheet without a
        // layout.
        std::uint8_t top = 0;
        for (const auto& [index, level] : ol::levels_of(*layout, is_row != 0)) top = std::max(top, level);
        return top;
    });
}

extern "C" int tavrinel_book_outline_summary(const TavrinelBook* book, uint32_t sheet, uint8_t* below,
                                             uint8_t* right) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const SheetLayout* layout = b.layout_at(sheet);
        // The layout stores the opposite sides, above and left, so the answers are inverted. A
        // sheet without a layout thus reports summaries below and to the right. Either pointer may
        // be null if the caller does not need that side.
        if (below != nullptr) *below = layout && layout->summary_above ? 0 : 1;
        if (right != nullptr) *right = layout && layout->summary_left ? 0 : 1;
        return render::OK;
    });
}

// Only the sign of `step` counts: 5 raises each line by one level just as 1 does, a negative step
// lowers by one, and 0 changes nothing.
extern "C" int tavrinel_book_set_outline_level(TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t first,
                                               uint32_t last, int32_t step) noexcept {
    const bool rows = is_row != 0;
    return book_call(book, [&](TavrinelBook& b) {
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        if (int rc = sp::guard(b, sheet, sp::Action::sheet_change()); rc != render::OK) return rc;
        const std::uint32_t low = std::min(first, last), high = std::max(first, last);
        if (!ol::index_ok(rows, high)) {
            render::fail("вне листа / out of the sheet");
            return render::BAD_ARGUMENT;
        }
        auto& levels = ol::levels_of(*layout, rows);
        if (step > 0) {
            // A first pass over the existing levels, so that one line already at the maximum
            // refuses the whole step before any line is raised. Lines without an entry are at
            // level 0 and can always go up.
            for (auto it = levels.lower_bound(low); it != levels.end() && it->first <= high; ++it)
                if (it->second >= ol::MAX_LEVEL) {
                    render::fail("Больше семи уровней структуры не бывает, как в Excel");
                    return render::BAD_ARGUMENT;
                }
            for (std::uint32_t i = low;; ++i) {
                auto [it, fresh] = levels.try_emplace(i, std::uint8_t(1));
                if (!fresh) ++it->second;
                if (i == high) break;
            }
        } else if (step < 0) {
            // Lowering fails only if no line in the range has a level. In a mixed range the lines
            // without one are passed over.
            auto it = levels.lower_bound(low);
            if (it == levels.end() || it->first > high) {
                render::fail("Здесь нет группы, которую можно разгруппировать");
                return render::BAD_ARGUMENT;
            }
            while (it != levels.end() && it->first <= high) {
                if (--it->second == 0)
                    it = levels.erase(it);
                else
                    ++it;
            }
        }
        return render::OK;
    });
}

extern "C" int tavrinel_book_set_outline_collapsed(TavrinelBook* book, uint32_t sheet, uint8_t is_row, uint32_t index,
                                                   uint8_t collapsed) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        auto& set = ol::collapsed_of(*layout, is_row != 0);
        // Setting a mark that is already there, or clearing one that is not, changes nothing and
        // still succeeds.
        if (collapsed != 0)
            set.insert(index);
        else
            set.erase(index);
        return render::OK;
    });
}

extern "C" int tavrinel_book_set_outline_summary(TavrinelBook* book, uint32_t sheet, uint8_t below,
                                                 uint8_t right) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        SheetLayout* layout = b.layout_of(sheet);
        if (layout == nullptr) return render::BAD_ARGUMENT;
        // Inverted on the way in, just as tavrinel_book_outline_summary inverts on the way out, so
        // a caller reads back the sides it set. The two must change together.
        layout->summary_above = below == 0;
        layout->summary_left = right == 0;
        return render::OK;
    });
}
