/*
 * Judges which rows a sheet's filters let through, and sets and reads the autofilter through the C
 * interface. A filter's per-column state is keyed by the column's offset from the range's first
 * column, so callers' column numbers are converted on the way in. The column setters share one
 * path: check the arguments, change the column's entry, then sort the hidden rows again into
 * filtered and otherwise hidden. That last step works from the layout's hidden rows and does not
 * hide or show a row itself; a caller gets verdicts from tavrinel_book_filter_rows, which also
 * leaves them on the book.
 */
#include "tavrinel-ffi/sheet/filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tavrinel-calc/format/display.h"
#include "tavrinel-calc/formula/address.h"

#include "tavrinel-ffi/sheet/cells.h"
#include "tavrinel-ffi/sheet/frame.h"

namespace tavrinel_ffi::sheet {

namespace filter = tavrinel_calc_xlsx::filter;

// The filter compares the text a cell shows, not its stored value, so a change of number format
// can change a verdict. A cell without a style entry keeps the default fill and font of CellLook.
filter::CellLook filter_look(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t row, std::uint32_t col) {
    filter::CellLook look;
    look.text = displayed(book, sheet, row, col);
    auto style = book.cell_styles.find(CellKey{sheet, row, col});
    if (style != book.cell_styles.end()) {
        look.fill = style->second.fill;
        look.font = style->second.font_color;
    }
    return look;
}

namespace {

// The view holds the book by reference and must not outlive it. It keeps nothing between calls,
// unlike Looks, so it prepares a cell's look anew each time it is asked.
filter::CellView view_of(const TavrinelBook& book, std::uint32_t sheet) {
    return [&book, sheet](std::uint32_t row, std::uint32_t col) { return filter_look(book, sheet, row, col); };
}

// What cells show to a filter over many rows: each distinct format code is
// made ready once, and the looks of the row last asked are kept, so a column
// the filter reads and a listed text compares is shown once.
class Looks {
  public:
    Looks(const TavrinelBook& book, std::uint32_t sheet) : book_(book), sheet_(sheet) {}

    // The reference returned holds only until the next call: another row clears cells_, and
    // another column may make the vector grow and move its entries.
    const filter::CellLook& at(std::uint32_t row, std::uint32_t col) {
        if (row != row_) {
            row_ = row;
            cells_.clear();
        }
        // A linear search is enough, as cells_ holds just the columns asked for in the current
        // row.
        for (const auto& [c, look] : cells_)
            if (c == col) return look;
        filter::CellLook look;
        look.text = displayed_as(book_, sheet_, row, col, format(format_of(book_, sheet_, row, col)));
        if (auto style = book_.cell_styles.find(CellKey{sheet_, row, col}); style != book_.cell_styles.end()) {
            look.fill = style->second.fill;
            look.font = style->second.font_color;
        }
        return cells_.emplace_back(col, std::move(look)).second;
    }

  private:
    // The reference stays good while more codes are added, since an unordered_map does not move
    // its elements when it rehashes.
    const tavrinel_calc::display::CellFormat& format(std::string_view code) {
        auto it = formats_.find(code);
        if (it == formats_.end())
            it = formats_
                     .emplace(code, tavrinel_calc::display::CellFormat(code, *book_.locale, book_.workbook.date_system))
                     .first;
        return it->second;
    }

    const TavrinelBook& book_;
    std::uint32_t sheet_;
    // Keyed by views of the book's own codes, which outlive one judging.
    std::unordered_map<std::string_view, tavrinel_calc::display::CellFormat> formats_;
    // A row number past the grid, so the first row asked for is taken as a new one.
    std::uint32_t row_ = 0xFFFF'FFFFu;
    std::vector<std::pair<std::uint32_t, filter::CellLook>> cells_;
};

}  // namespace

// One verdict a row, at index row - first; `first` must not be above `last`, or the size would
// wrap. For rows 4 to 6, where the filter rejects 5 and row 6 shows a listed text, the result is
// SHOWN, FILTERED, LISTED. Table filters are not asked here.
std::vector<std::uint8_t> filter_verdicts(const TavrinelBook& book, std::uint32_t sheet, std::uint32_t first,
                                          std::uint32_t last, const ListedTexts& listed) {
    std::vector<std::uint8_t> out(std::size_t(last - first) + 1, SHOWN);
    const filter::RowFilter* rows = sheet < book.workbook.sheets.size() ? book.row_filter(sheet) : nullptr;
    Looks looks(book, sheet);
    const filter::CellView view = [&looks](std::uint32_t row, std::uint32_t col) { return looks.at(row, col); };
    filter::RowFilter::Memo memo;
    // The counter is 64-bit so that the loop ends even when `last` is the largest 32-bit number.
    for (std::uint64_t r = first; r <= last; ++r) {
        const auto row = std::uint32_t(r);
        std::uint8_t& verdict = out[r - first];
        // The sheet's filter comes first: a row it rejects is FILTERED even if it also shows a
        // listed text, and its listed columns are not looked at.
        if (rows && !rows->visible(row, view, memo)) {
            verdict = FILTERED;
            continue;
        }
        // One matching column is enough; the texts of different columns are not combined.
        for (const auto& [col, texts] : listed)
            if (texts.contains(looks.at(row, col).text)) {
                verdict = LISTED;
                break;
            }
    }
    return out;
}

// Splits the layout's hidden rows into those a filter rejects and the rest, and hands both sets to
// the workbook. With rows 3, 7 and 9 hidden and 7 rejected, the sets are {3, 7, 9} and {7}. A
// visible row is not judged, so `filtered` stays a subset of `hidden`.
void refresh_row_visibility(TavrinelBook& book, std::uint32_t sheet, const TavrinelBook::FilterVerdicts* known) {
    const SheetLayout* layout = book.layout_at(sheet);
    if (layout == nullptr || sheet >= book.workbook.sheets.size()) return;
    std::set<std::uint32_t> hidden = layout->hidden_rows;
    std::set<std::uint32_t> filtered;
    const auto view = view_of(book, sheet);
    const filter::RowFilter* rows = nullptr;
    bool looked = false;
    for (std::uint32_t row : hidden) {
        // Verdicts already worked out spare a second judging by the sheet's filter. The caller
        // must pass ones that belong to this sheet and its present filter, as neither is compared
        // here. A LISTED row stays hidden without counting as filtered.
        if (known != nullptr && row >= known->first && row <= known->last) {
            if (known->verdicts[row - known->first] == FILTERED) filtered.insert(filtered.end(), row);
            continue;
        }
        // The filter is fetched at the first row the known verdicts do not cover, and `looked`
        // keeps a null answer from being asked for again.
        if (!looked) rows = book.row_filter(sheet), looked = true;
        if (rows != nullptr && !rows->visible(row, view)) filtered.insert(filtered.end(), row);
    }
    // A table's own filter hides rows as the sheet's does.
    if (!hidden.empty())
        for (const auto& f : filter::table_filters(book.workbook, sheet, *layout)) {
            // Known verdicts do not cover table filters, so each of these goes over all the hidden
            // rows. The set absorbs a row that the sheet's filter has already rejected.
            const filter::RowFilter rows(book.workbook, sheet, f);
            for (std::uint32_t row : hidden)
                if (!rows.visible(row, view)) filtered.insert(row);
        }
    // Recalculation is costly, so it runs only when set_row_visibility answers true. Both sets are
    // moved from and must not be read after this.
    if (book.workbook.set_row_visibility(sheet, std::move(hidden), std::move(filtered))) {
        book.changed();
        book.recalc_now();
    }
}

// Unlike refresh_row_visibility, this judges the rows of the filter's range whether or not they
// are hidden now, and asks the sheet's own filter alone.
std::set<std::uint32_t> filtered_out_rows(const TavrinelBook& book, std::uint32_t sheet) {
    std::set<std::uint32_t> out;
    const SheetLayout* layout = book.layout_at(sheet);
    if (layout == nullptr || !layout->autofilter || sheet >= book.workbook.sheets.size()) return out;
    const auto& f = *layout->autofilter;
    // A range with buttons but no value, date or condition entry rejects nothing, so no cell needs
    // to be shown as text.
    if (f.values.empty() && f.dates.empty() && f.conditions.empty()) return out;
    const filter::RowFilter* rows = book.row_filter(sheet);
    if (rows == nullptr) return out;
    const auto view = view_of(book, sheet);
    // Nothing past the grid is written.
    const std::uint32_t last = std::min<std::uint32_t>(f.area.last_row, 1'048'575);
    // The range's first row is the header and is never judged: a range over rows 0 to 10 tests 1
    // to 10. Rows come in ascending order, which makes the insert at the set's end cheap.
    for (std::uint64_t r = std::uint64_t(f.area.first_row) + 1; r <= last; ++r)
        if (!rows->visible(std::uint32_t(r), view)) out.insert(out.end(), std::uint32_t(r));
    return out;
}

}  // namespace tavrinel_ffi::sheet

using namespace tavrinel_ffi::sheet;

// Answers 1 for a sheet number past the end and for a sheet without a filter, so a row is reported
// hidden only on the filter's own verdict.
extern "C" uint8_t tavrinel_book_filter_row_visible(const TavrinelBook* book, uint32_t sheet, uint32_t row) noexcept {
    try {
        return book_value<uint8_t>(book, 1, [&](const TavrinelBook& b) -> uint8_t {
            if (sheet >= b.workbook.sheets.size()) return 1;
            const auto* rows = b.row_filter(sheet);
            if (rows == nullptr) return 1;
            return rows->visible(row, view_of(b, sheet)) ? 1 : 0;
        });
    } catch (const std::bad_alloc&) {
        std::terminate();  // running out of memory ends the process, as everywhere in the interface
    } catch (...) {
        // This test records nothing; a failure lets the row be seen.
        return 1;
    }
}

// Judges a span of rows by the sheet's filter and by lists of texts per column. All arguments are
// checked before the book is entered, and `verdicts` is written only once the whole span is
// judged.
extern "C" int tavrinel_book_filter_rows(const TavrinelBook* book, uint32_t sheet, uint32_t first, uint32_t last,
                                         const TavrinelFilterText* texts, uint64_t text_count, uint8_t* verdicts,
                                         uint64_t capacity) noexcept {
    namespace render = tavrinel_ffi::render;
    return render::guarded([&] {
        if ((texts == nullptr && text_count > 0) || (verdicts == nullptr && capacity > 0)) {
            render::fail(NULL_POINTER_TEXT);
            return render::BAD_ARGUMENT;
        }
        // The two ends may come in either order; verdicts[0] belongs to the lower row. Checking
        // the higher row against the grid then covers both.
        const std::uint32_t low = std::min(first, last), high = std::max(first, last);
        if (!cell_ok(high, 0)) return render::BAD_ARGUMENT;
        const std::uint64_t rows = std::uint64_t(high - low) + 1;
        if (capacity < rows) {
            render::fail("буфер " + std::to_string(capacity) + " строк, нужно " + std::to_string(rows) +
                         " / buffer too small");
            return render::BAD_ARGUMENT;
        }
        ListedTexts listed;
        for (std::uint64_t i = 0; i < text_count; ++i) {
            const TavrinelFilterText& t = texts[i];
            if (!cell_ok(0, t.col)) return render::BAD_ARGUMENT;
            // NULL with length 0 is accepted as the empty text, which matches cells that show
            // nothing; NULL with a length is refused.
            if (t.text == nullptr && t.length > 0) {
                render::fail(NULL_POINTER_TEXT);
                return render::BAD_ARGUMENT;
            }
            // Entries naming the same column gather in one set, so their order and repeats do not
            // matter. The text is taken by length and needs no terminator.
            listed[t.col].emplace(t.text == nullptr ? std::string() : std::string(t.text, t.length));
        }
        return on_book(book, [&](const TavrinelBook& b) {
            if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
            std::vector<std::uint8_t> out = filter_verdicts(b, sheet, low, high, listed);
            std::memcpy(verdicts, out.data(), out.size());
            // The verdicts stay on the book together with the sheet, the rows and the filter
            // pointer they were judged under. `out` is moved here, so the copy to the caller has
            // to come first.
            b.filter_verdicts = std::make_shared<const TavrinelBook::FilterVerdicts>(
                TavrinelBook::FilterVerdicts{sheet, low, high, b.row_filter(sheet), std::move(out)});
            return render::OK;
        });
    });
}

// ---------------------------------------------------------------------------
// Setting and reading the autofilter.

namespace {

namespace xl = tavrinel_calc_xlsx::sheet_layout;
namespace sp = tavrinel_ffi::sheet_protect;
namespace render = tavrinel_ffi::render;

// The name under which xlsx workbooks record an autofilter's range. It is defined per sheet,
// hidden from the user, and set or removed along with the layout's filter.
constexpr char DATABASE_NAME[] = "_xlnm._FilterDatabase";
// The permission the column setters ask for on a protected sheet. Placing or removing the filter
// itself asks for sheet_change instead.
constexpr std::uint32_t AUTO_FILTER = 0x800;

// Returns false so that a check can record its message and refuse in one expression.
bool fail_with(std::string_view text) {
    render::fail(text);
    return false;
}

// Builds the absolute reference stored under DATABASE_NAME. The sheet name is put in quotes
// whatever it holds, with inner quotes doubled: It's becomes 'It''s'. Rows are zero-based inside
// and one-based in the text, so rows 0 to 9 are written as $1 and $10.
std::string database_text(std::string_view sheet, const Rect& r) {
    std::string out = "'";
    for (char c : sheet) {
        out += c;
        if (c == '\'') out += '\'';
    }
    namespace ast = tavrinel_calc::ast;
    out += "'!$" + ast::col_name(r.c1) + "$" + std::to_string(std::uint64_t(r.r1) + 1) + ":$" + ast::col_name(r.c2) +
           "$" + std::to_string(std::uint64_t(r.r2) + 1);
    return out;
}

// Each entry keyed by an old offset moves to the new one, or goes when its
// column leaves the range.
template <class Map>
Map carried(const Map& old, std::uint32_t old_first, std::uint32_t first, std::uint32_t last) {
    // Keeps entries on their sheet column while the range moves. From a range starting at column 2
    // to one over 3 to 5, offset 1 (column 3) becomes offset 0, while offset 0 (column 2) is
    // dropped.
    Map out;
    for (const auto& [offset, entry] : old) {
        const std::uint64_t column = std::uint64_t(offset) + old_first;
        if (column >= first && column <= last) out.emplace(std::uint32_t(column - first), entry);
    }
    return out;
}

// A column given another condition loses its icon filter; a hidden button
// stays hidden.
void drop_icon(xl::AutoFilter& f, std::uint32_t at) {
    auto it = f.extras.find(at);
    if (it == f.extras.end()) return;
    // The entry itself goes only when it has no hidden button to remember.
    it->second.icon.reset();
    if (!it->second.hidden_button) f.extras.erase(it);
}

// The autofilter column frame: the column's offset inside the range, with
// the two refusals of a sheet without filter and a column outside it.
std::optional<std::uint32_t> column_of(TavrinelBook& b, std::uint32_t sheet, std::uint32_t col) {
    // For the setters: an empty result means the call must be refused. A result also proves that
    // the layout and its autofilter exist, which column_setter relies on.
    SheetLayout* layout = b.layout_of(sheet);
    if (layout == nullptr) return std::nullopt;
    if (!layout->autofilter) {
        fail_with("на листе нет автофильтра / no autofilter on the sheet");
        return std::nullopt;
    }
    const auto& area = layout->autofilter->area;
    if (col < area.first_col || col > area.last_col) {
        fail_with("столбец вне автофильтра / column outside the autofilter");
        return std::nullopt;
    }
    return col - area.first_col;
}

// The frame shared by the column setters. `check` reads the caller's arguments and may fill locals
// that `change` then uses, so `change` depends on `check` having run. `change` receives the filter
// and the column's offset inside it, not the sheet's column number.
template <class Change>
int column_setter(TavrinelBook* book, std::uint32_t sheet, std::uint32_t col, std::function<bool()> check,
                  Change&& change) {
    return guard_first(book, sheet, sp::Action::allowed(AUTO_FILTER), std::move(check), [&](TavrinelBook& b) {
        const auto offset = column_of(b, sheet, col);
        if (!offset) return render::BAD_ARGUMENT;
        // Both dereferences rest on column_of having returned an offset.
        xl::AutoFilter& f = *b.layout_of(sheet)->autofilter;
        drop_icon(f, *offset);
        if (int rc = change(f, *offset); rc != render::OK) return rc;
        b.changed();
        // Has to follow the change, since it judges the hidden rows by the condition now stored.
        refresh_row_visibility(b, sheet);
        return render::OK;
    });
}

// Points into the book's own layout, not at a copy, so the result is good only while that filter
// stays in place.
const xl::AutoFilter* filter_at(const TavrinelBook& b, std::uint32_t sheet) {
    const SheetLayout* layout = b.layout_at(sheet);
    return layout && layout->autofilter ? &*layout->autofilter : nullptr;
}

// The column's offset for the readers; nothing left of or beyond the range.
std::optional<std::uint32_t> read_offset(const xl::AutoFilter& f, std::uint32_t col) {
    // The quiet counterpart of column_of: no message is recorded, because for a reader a column
    // outside the range simply has no filter.
    if (col < f.area.first_col || col > f.area.last_col) return std::nullopt;
    return col - f.area.first_col;
}

// Prints the number as the unsigned range checks see it: -1 appears as 4294967295.
std::string unsigned_text(std::int32_t v) {
    return std::to_string(static_cast<std::uint32_t>(v));
}

}  // namespace

extern "C" int tavrinel_book_autofilter(const TavrinelBook* book, uint32_t sheet, uint8_t* has, uint32_t* first_row,
                                        uint32_t* first_col, uint32_t* last_row, uint32_t* last_col) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return render::guarded([&] {
        if (!has || !first_row || !first_col || !last_row || !last_col) {
            render::fail(NULL_POINTER_TEXT);
            return render::BAD_ARGUMENT;
        }
        return on_book(book, [&](const TavrinelBook& b) {
            if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
            const xl::AutoFilter* f = filter_at(b, sheet);
            // Without a filter only `has` is written and the four bounds keep what the caller had
            // in them, though their pointers are still required.
            if (f == nullptr) {
                *has = 0;
                return render::OK;
            }
            *has = 1;
            *first_row = f->area.first_row;
            *first_col = f->area.first_col;
            *last_row = f->area.last_row;
            *last_col = f->area.last_col;
            return render::OK;
        });
    });
}

// Places, moves or removes the filter range, keeping the layout's filter and the hidden defined
// name in step. A sheet has one such range, so a second call replaces the first.
extern "C" int tavrinel_book_set_autofilter(TavrinelBook* book, uint32_t sheet, uint8_t on, uint32_t row1,
                                            uint32_t col1, uint32_t row2, uint32_t col2) noexcept {
    return guard_first(
        book, sheet, sp::Action::sheet_change(), [] { return true; },
        [&](TavrinelBook& b) {
            SheetLayout* layout = b.layout_of(sheet);
            if (layout == nullptr) return render::BAD_ARGUMENT;
            auto& wb = b.workbook;
            if (on == 0) {
                layout->autofilter.reset();
                wb.remove_name(DATABASE_NAME, sheet);
                b.changed();
                b.recalc_now();
                // Rows stay hidden after the filter is gone; this only stops counting them as
                // filtered, unless a table's filter still rejects them.
                refresh_row_visibility(b, sheet);
                return render::OK;
            }
            // The corners may come in any order. Once they are sorted, testing the far one covers
            // the near one too.
            const Rect r = normalised(row1, col1, row2, col2);
            if (!cell_ok(r.r2, r.c2)) return render::BAD_ARGUMENT;
            // Defining the name can fail, so it comes before any change to the layout: on refusal
            // the old filter is still in place.
            if (auto defined = wb.define_name(DATABASE_NAME, sheet, database_text(wb.sheets[sheet].name, r));
                !defined) {
                render::fail(defined.error().message);
                return render::BAD_ARGUMENT;
            }
            wb.set_name_hidden(DATABASE_NAME, sheet, true);
            b.changed();
            b.recalc_now();
            xl::AutoFilter next;
            next.area = {r.r1, r.c1, r.r2, r.c2};
            // Moving the range keeps the conditions of columns that remain inside it, matched by
            // sheet column rather than by offset. Without the conversion a condition would slide
            // to a neighbouring column.
            if (layout->autofilter) {
                const xl::AutoFilter& old = *layout->autofilter;
                const std::uint32_t from = old.area.first_col;
                next.values = carried(old.values, from, r.c1, r.c2);
                next.dates = carried(old.dates, from, r.c1, r.c2);
                next.conditions = carried(old.conditions, from, r.c1, r.c2);
                next.extras = carried(old.extras, from, r.c1, r.c2);
            }
            layout->autofilter = std::move(next);
            refresh_row_visibility(b, sheet);
            return render::OK;
        });
}

// Sets the list of texts a column lets through. A count of 0 takes away the list and the date
// groups but leaves another condition in place, while a non-empty list replaces that condition.
extern "C" int tavrinel_book_set_filter_values(TavrinelBook* book, uint32_t sheet, uint32_t col,
                                               const char* const* values, uint32_t count) noexcept {
    std::vector<std::string> texts;
    return column_setter(
        book, sheet, col,
        [&] {
            if (count > 0 && values == nullptr) return fail_with("values NULL / null values");
            texts.reserve(count);
            for (uint32_t i = 0; i < count; ++i) {
                // Each text is checked and copied into `texts` before the filter is touched, so
                // one bad value refuses the whole list.
                auto text = text_arg(values[i], "значение / value");
                if (!text) return false;
                texts.emplace_back(*text);
            }
            return true;
        },
        [&](xl::AutoFilter& f, std::uint32_t at) {
            // Setting values clears the date groups, so a column that needs both must get its
            // values first and its dates second.
            f.dates.erase(at);
            if (count > 0) {
                f.conditions.erase(at);
                f.values[at] = std::move(texts);
            } else {
                f.values.erase(at);
            }
            return render::OK;
        });
}

// Sets a column's date groups, each packed as YYYYMMDD. They stand beside the value list rather
// than replacing it, whereas another condition on the column is removed.
extern "C" int tavrinel_book_set_filter_dates(TavrinelBook* book, uint32_t sheet, uint32_t col, const uint32_t* packed,
                                              uint32_t count) noexcept {
    std::vector<tavrinel_calc_xlsx::filter::DateGroup> groups;
    return column_setter(
        book, sheet, col,
        [&] {
            if (count > 0 && packed == nullptr) return fail_with("packed NULL / null packed");
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t p = packed[i];
                // 20240315 splits into year 2024, month 3, day 15. Zeros are allowed from the
                // right: 20240300 names a month and 20240000 a year, but 20240005, a day without a
                // month, is refused.
                const uint32_t day = p % 100, month = (p / 100) % 100;
                if (p < 19000000 || p > 99999999 || day > 31 || month > 12 || (month == 0 && day != 0))
                    return fail_with("узел даты ГГГГММДД / date node YYYYMMDD: " + std::to_string(p));
                groups.push_back({std::uint16_t(p / 10000), std::uint8_t(month), std::uint8_t(day)});
            }
            auto key = [](const auto& g) { return std::tuple(g.year, g.month, g.day); };
            // std::unique drops only neighbouring repeats, so the sort must come first. It also
            // fixes the order in which tavrinel_book_filter_date numbers the groups.
            std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
            groups.erase(std::unique(groups.begin(), groups.end()), groups.end());
            return true;
        },
        [&](xl::AutoFilter& f, std::uint32_t at) {
            f.conditions.erase(at);
            if (count > 0) {
                // Makes sure a column with date groups has a value entry too; try_emplace leaves
                // an existing list as it is.
                f.values.try_emplace(at);
                f.dates[at] = std::move(groups);
            } else {
                f.dates.erase(at);
            }
            return render::OK;
        });
}

// Stores an empty value list, which is not the same as no list: the entry still marks the column
// as filtered, with nothing chosen. tavrinel_book_set_filter_values with a count of 0 would erase
// the entry instead.
extern "C" int tavrinel_book_set_filter_none_selected(TavrinelBook* book, uint32_t sheet, uint32_t col) noexcept {
    return column_setter(
        book, sheet, col, [] { return true; },
        [&](xl::AutoFilter& f, std::uint32_t at) {
            f.conditions.erase(at);
            f.dates.erase(at);
            f.values[at] = {};
            return render::OK;
        });
}

// Replaces whatever filter the column has by one condition chosen by `kind`. Kind 1, which the
// reader reports for value and date lists, is refused here because those lists have setters of
// their own.
extern "C" int tavrinel_book_set_filter_cond(TavrinelBook* book, uint32_t sheet, uint32_t col,
                                             const TavrinelFilterCond* cond) noexcept {
    namespace xf = tavrinel_calc_xlsx::filter;
    TavrinelFilterCond c{};
    return column_setter(
        book, sheet, col,
        [&] {
            if (cond == nullptr) return fail_with("cond NULL / null cond");
            std::memcpy(&c, cond, sizeof c);
            return true;
        },
        [&](xl::AutoFilter& f, std::uint32_t at) {
            // As an unsigned number a negative kind becomes a large one and falls to the default
            // branch.
            const std::uint32_t kind = static_cast<std::uint32_t>(c.kind);
            xf::ColumnCond made;
            switch (kind) {
                // Kind 0 clears the column: values, dates and condition all go.
                case 0:
                    f.values.erase(at);
                    f.dates.erase(at);
                    f.conditions.erase(at);
                    return render::OK;
                case 2: {
                    xf::CustomCond custom;
                    custom.match_all = c.mode != 0;
                    // Counts of 0 and 1 both read one criterion, and any other count reads two.
                    const int n = c.count == 0 || c.count == 1 ? 1 : 2;
                    const std::int32_t codes[2] = {c.code1, c.code2};
                    // Pointers to whole arrays keep the field size in the type, so get_cstr is
                    // handed the array with its bound and not a bare char pointer.
                    const char(*texts[2])[FIELD_BYTES] = {&c.text1, &c.text2};
                    for (int i = 0; i < n; ++i) {
                        // One unsigned comparison refuses both a code past the last operator and a
                        // negative one.
                        if (static_cast<std::uint32_t>(codes[i]) >= xf::FILTER_OPS) {
                            render::fail("оператор 0–11 / operator 0–11: " + unsigned_text(codes[i]));
                            return render::BAD_ARGUMENT;
                        }
                        auto text = get_cstr(*texts[i]);
                        if (!text) {
                            render::fail(FIELD_NOT_UTF8_TEXT);
                            return render::BAD_ARGUMENT;
                        }
                        custom.criteria.emplace_back(static_cast<xf::FilterOp>(codes[i]), std::move(*text));
                    }
                    made.v = std::move(custom);
                    break;
                }
                case 3: {
                    const double limit = c.percent != 0 ? 100 : 500;
                    // The finite test is needed for NaN, which would pass both comparisons. An
                    // amount of 150 is accepted as items and refused as a percentage.
                    if (!std::isfinite(c.amount) || c.amount < 1 || c.amount > limit) {
                        render::fail("N: 1–500 элементов или 1–100 % / 1–500 items or 1–100 %");
                        return render::BAD_ARGUMENT;
                    }
                    made.v = xf::Top10Cond{c.top != 0, c.percent != 0, c.amount};
                    break;
                }
                case 4:
                    if (c.code1 < 0 || c.code1 > 33) {
                        render::fail("вид фильтра по дате 0–33 / dynamic kind 0–33: " + unsigned_text(c.code1));
                        return render::BAD_ARGUMENT;
                    }
                    made.v = xf::DynamicCond{xf::DynKind{static_cast<std::uint8_t>(c.code1)}};
                    break;
                case 5: {
                    xf::ColorCond color;
                    color.cell_color = c.mode != 0;
                    // `count` says whether a colour is given at all; without one, `rgb` stays
                    // unset. Only the low 24 bits are kept: 0xFF112233 becomes 0x112233.
                    if (c.count != 0) color.rgb = static_cast<std::uint32_t>(c.code1) & 0xFFFFFF;
                    made.v = std::move(color);
                    break;
                }
                default:
                    render::fail("вид 0, 2–5 / kind 0, 2–5: " + std::to_string(kind));
                    return render::BAD_ARGUMENT;
            }
            // Reached only with a complete condition, since the refusals above return first and
            // leave the column's lists and old condition as they were.
            f.values.erase(at);
            f.dates.erase(at);
            f.conditions[at] = std::move(made);
            return render::OK;
        });
}

// Writes a column's filter in the same fields that tavrinel_book_set_filter_cond reads. A sheet
// without a filter, or a column outside its range, is not an error: the result is kind 0 with OK.
extern "C" int tavrinel_book_filter_cond(const TavrinelBook* book, uint32_t sheet, uint32_t col,
                                         TavrinelFilterCond* dst) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    namespace xf = tavrinel_calc_xlsx::filter;
    return render::guarded([&] {
        if (dst == nullptr) {
            render::fail(NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        return on_book(book, [&](const TavrinelBook& b) {
            if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
            TavrinelFilterCond out;
            // Zeroing gives kind 0 as the starting answer, clears the fields a kind does not use,
            // and gives padding bytes a fixed value before the whole struct is copied out.
            std::memset(&out, 0, sizeof out);
            const xl::AutoFilter* f = filter_at(b, sheet);
            const auto at = f ? read_offset(*f, col) : std::nullopt;
            if (at) {
                if (auto it = f->conditions.find(*at); it != f->conditions.end()) {
                    std::visit(
                        [&](const auto& k) {
                            using K = std::decay_t<decltype(k)>;
                            if constexpr (std::is_same_v<K, xf::CustomCond>) {
                                out.kind = 2;
                                out.mode = k.match_all ? 1 : 0;
                                // The true number of criteria is reported, though the struct has
                                // room for the first two only.
                                out.count = static_cast<std::int32_t>(k.criteria.size());
                                if (!k.criteria.empty()) {
                                    out.code1 = static_cast<std::int32_t>(k.criteria[0].first);
                                    put_cstr(out.text1, k.criteria[0].second);
                                }
                                if (k.criteria.size() > 1) {
                                    out.code2 = static_cast<std::int32_t>(k.criteria[1].first);
                                    put_cstr(out.text2, k.criteria[1].second);
                                }
                            } else if constexpr (std::is_same_v<K, xf::Top10Cond>) {
                                out.kind = 3;
                                out.top = k.top ? 1 : 0;
                                out.percent = k.percent ? 1 : 0;
                                out.amount = k.val;
                            } else if constexpr (std::is_same_v<K, xf::DynamicCond>) {
                                out.kind = 4;
                                out.code1 = k.kind.value;
                            } else {
                                // Takes whatever alternative is left, now the colour condition. A
                                // new kind of condition needs its own branch above, or it would
                                // land here.
                                out.kind = 5;
                                out.mode = k.cell_color ? 1 : 0;
                                // Needed to tell black from no colour, as code1 is 0 in both
                                // cases.
                                out.count = k.rgb ? 1 : 0;
                                out.code1 = static_cast<std::int32_t>(k.rgb.value_or(0));
                            }
                        },
                        it->second.v);
                } else if (f->values.contains(*at) || f->dates.contains(*at)) {
                    out.kind = 1;
                }
            }
            std::memcpy(dst, &out, sizeof out);
            return render::OK;
        });
    });
}

// Gives 0 both for a column without a list and for one with an empty list;
// tavrinel_book_filter_cond tells them apart, with kind 0 or another condition's kind against 1.
extern "C" uint32_t tavrinel_book_filter_value_count(const TavrinelBook* book, uint32_t sheet, uint32_t col) noexcept {
    return book_value<uint32_t>(book, 0, [&](const TavrinelBook& b) -> uint32_t {
        const xl::AutoFilter* f = filter_at(b, sheet);
        // A column left of the range has to stop here, because the subtraction below would wrap.
        // One to the right is left to the lookup.
        if (f == nullptr || col < f->area.first_col) return 0;
        auto it = f->values.find(col - f->area.first_col);
        return it == f->values.end() ? 0 : static_cast<uint32_t>(it->second.size());
    });
}

// Counts the date groups only; a column's texts are counted separately, and the two numbers
// together give the size of its selection.
extern "C" uint32_t tavrinel_book_filter_date_count(const TavrinelBook* book, uint32_t sheet, uint32_t col) noexcept {
    return book_value<uint32_t>(book, 0, [&](const TavrinelBook& b) -> uint32_t {
        const xl::AutoFilter* f = filter_at(b, sheet);
        if (f == nullptr || col < f->area.first_col) return 0;
        auto it = f->dates.find(col - f->area.first_col);
        return it == f->dates.end() ? 0 : static_cast<uint32_t>(it->second.size());
    });
}

extern "C" uint32_t tavrinel_book_filter_date(const TavrinelBook* book, uint32_t sheet, uint32_t col,
                                              uint32_t index) noexcept {
    return book_value<uint32_t>(book, 0, [&](const TavrinelBook& b) -> uint32_t {
        const xl::AutoFilter* f = filter_at(b, sheet);
        if (f == nullptr || col < f->area.first_col) return 0;
        auto it = f->dates.find(col - f->area.first_col);
        if (it == f->dates.end() || index >= it->second.size()) return 0;
        const auto& g = it->second[index];
        // The reverse of the split in tavrinel_book_set_filter_dates: 2024, 3 and 15 give
        // 20240315. The 0 returned for a missing group cannot be mistaken for one set there, as
        // years start at 1900.
        return std::uint32_t(g.year) * 10000 + std::uint32_t(g.month) * 100 + g.day;
    });
}

// Unlike the count readers, this refuses with a message when there is nothing to give. No filter,
// no list for the column and an index past the end all end in the same refusal.
extern "C" int tavrinel_book_filter_value(const TavrinelBook* book, uint32_t sheet, uint32_t col, uint32_t index,
                                          char* dst, uint64_t capacity, uint64_t* length) noexcept {
    return book_call(book, [&](const TavrinelBook& b) {
        if (!sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const xl::AutoFilter* f = filter_at(b, sheet);
        if (f != nullptr && col >= f->area.first_col) {
            auto it = f->values.find(col - f->area.first_col);
            if (it != f->values.end() && index < it->second.size())
                return write_text(it->second[index], dst, capacity, length);
        }
        render::fail("нет значения " + std::to_string(index) + " / no value " + std::to_string(index));
        return render::BAD_ARGUMENT;
    });
}

// Answers 0 for a sheet without a filter and for a column outside its range, so 1 means that the
// filter itself hides the button.
extern "C" uint8_t tavrinel_book_filter_button_hidden(const TavrinelBook* book, uint32_t sheet, uint32_t col) noexcept {
    try {
        return book_value<uint8_t>(book, 0, [&](const TavrinelBook& b) -> uint8_t {
            const xl::AutoFilter* f = filter_at(b, sheet);
            const auto at = f ? read_offset(*f, col) : std::nullopt;
            return at && f->button_hidden(*at) ? 1 : 0;
        });
    } catch (const std::bad_alloc&) {
        std::terminate();
    } catch (...) {
        // This test records nothing; a failure shows the button.
        return 0;
    }
}
