// Tables over the C interface: adding and removing them, their looks and
// the totals row with its SUBTOTAL formulas.
#include "tavrinel-ffi/sheet/tables.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "tavrinel-calc/casefold.h"
#include "tavrinel-ffi/sheet/cells.h"
#include "tavrinel-ffi/sheet/frame.h"
#include "tavrinel-ffi/sheet/restructure.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"
#include "tavrinel-ffi/sheet/sheets.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-unicode/props.h"

namespace tavrinel_ffi::sheet {

namespace {

using sheet_protect::Action;
using tavrinel_calc::tables::Table;
using tavrinel_calc::value::Value;
using tavrinel_calc_xlsx::sheet_layout::TableLook;

constexpr std::string_view STYLE_ARG = "стиль / style";
// put_style takes its field as a reference to an array of exactly this size, so a different length
// in the C record stops the build instead of overrunning at run time.
constexpr std::size_t STYLE_BYTES = 64;

// Looks are kept under the table's name in lower case. Adding and removing a table fold the name
// with the same function, and all of them must stay in step or a look would be orphaned.
std::string look_key(std::string_view name) {
    return tavrinel_unicode::casing::to_lower_utf8(name);
}

// Finds the table's look or creates a default one; an existing look is left as it is. The result
// of layout_of is dereferenced without a test, so the table's sheet must have a layout by then,
// which the totals setters check before they start.
TableLook& look_of(TavrinelBook& b, const Table& t) {
    SheetLayout& layout = *b.layout_of(std::uint32_t(t.sheet));
    return layout.table_looks.try_emplace(look_key(t.name)).first->second;
}

// Both rectangles include their last row and column, so sharing one edge row counts as meeting:
// rows 0–4 meet rows 4–8 but not rows 5–8.
bool meets(const tavrinel_calc::graph::Area& a, const Rect& r) {
    return a.row1 <= r.r2 && r.r1 <= a.row2 && a.col1 <= r.c2 && r.c1 <= a.col2;
}

// The style argument stripped; nothing (the message recorded) when not UTF-8.
std::optional<std::string> style_arg(const char* style) {
    auto text = text_arg(style, STYLE_ARG);
    if (!text) return std::nullopt;
    return std::string(tavrinel_unicode::props::trim_white_space(*text));
}

bool table_ok(const TavrinelBook& b, std::uint32_t index) {
    if (index < b.workbook.tables.size()) return true;
    render::fail("нет таблицы " + std::to_string(index) + " / no table " + std::to_string(index));
    return false;
}

// Indexes the table list directly, so table_ok must have passed first. Table edits are guarded as
// a change of the sheet, not by one of the formatting permissions.
int guard_table(const TavrinelBook& b, std::uint32_t index) {
    return sheet_protect::guard(b, std::uint32_t(b.workbook.tables[index].sheet), Action::sheet_change());
}

// Tries 1, 2, 3 and so on until neither a table nor a defined name has the result. Both lists are
// searched because a formula refers to either by a bare name. If Table1 is a table and Table2 a
// defined name, the answer is Table3.
std::string fresh_table_name(const TavrinelBook& b) {
    const std::string stem = b.russian() ? "Таблица" : "Table";
    const auto taken = [&](std::string_view name) {
        for (const auto& t : b.workbook.tables)
            if (tavrinel_calc::casefold::name_equal(t.name, name)) return true;
        for (const auto& n : b.workbook.names)
            if (tavrinel_calc::casefold::name_equal(n.name, name)) return true;
        return false;
    };
    for (std::uint64_t n = 1;; ++n) {
        std::string name = stem + std::to_string(n);
        if (!taken(name)) return name;
    }
}

// Everything a several-step table edit touches, put back when a step
// refuses or fails, so the edit is all or nothing.
class KeptAside {
  public:
    // Takes full copies of the workbook, the formats, the styles and the layouts, so it costs as
    // much as the book is large. Callers settle their cheap refusals first and come here only when
    // an edit will really start.
    explicit KeptAside(TavrinelBook& b)
        : book_(b), workbook_(b.workbook), formats_(b.cell_formats), styles_(b.cell_styles), layouts_(b.layouts) {}
    // Moves the copies back, so it may run only once for each object. Any reference into the
    // book's tables or layouts taken during the edit is dead afterwards.
    void put_back() {
        book_.changed();
        book_.workbook = std::move(workbook_);
        book_.cell_formats = std::move(formats_);
        book_.cell_styles = std::move(styles_);
        book_.layouts = std::move(layouts_);
    }

  private:
    TavrinelBook& book_;
    Workbook workbook_;
    FormatMap formats_;
    StyleMap styles_;
    std::vector<SheetLayout> layouts_;
};

// Runs the steps and restores the book when they return anything but OK or throw. The exception is
// passed on after the restore, so the caller still learns of the failure, but from a book in its
// earlier state.
template <class Steps>
int all_or_nothing(TavrinelBook& b, Steps&& steps) {
    KeptAside kept(b);
    int rc = render::OK;
    try {
        rc = steps();
    } catch (...) {
        kept.put_back();
        throw;
    }
    if (rc != render::OK) kept.put_back();
    return rc;
}

bool holds_content(const Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t c1, std::uint32_t c2) {
    bool found = false;
    wb.sheets[sheet].cells.for_each_in(row, c1, row, c2, [&](std::uint32_t, std::uint32_t, const auto& cell) {
        // A stored cell with neither value nor formula does not count as content. A formula does,
        // even when its result is empty.
        if (!cell.value.is_empty() || cell.formula) found = true;
    });
    return found;
}

bool has_number(const Workbook& wb, std::size_t sheet, std::uint64_t r1, std::uint64_t r2, std::uint32_t col) {
    // A table without data rows has its first data row after its last row; this returns before the
    // 64-bit row numbers are narrowed and an inverted range is scanned.
    if (r1 > r2) return false;
    bool found = false;
    wb.sheets[sheet].cells.for_each_in(std::uint32_t(r1), col, std::uint32_t(r2), col,
                                       [&](std::uint32_t, std::uint32_t, const auto& cell) {
                                           if (cell.value.is_number()) found = true;
                                       });
    return found;
}

void clear_row(Workbook& wb, std::size_t sheet, std::uint32_t row, std::uint32_t c1, std::uint32_t c2) {
    std::vector<std::uint32_t> cols;
    // The columns are gathered first and cleared afterwards, so that the cell store is not
    // modified while it is being walked.
    wb.sheets[sheet].cells.for_each_in(row, c1, row, c2,
                                       [&](std::uint32_t, std::uint32_t c, const auto&) { cols.push_back(c); });
    for (std::uint32_t c : cols) wb.set_value(sheet, row, c, {});
}

int totals_on(TavrinelBook& b, std::uint32_t index) {
    // A copy, not a reference: the row insertion and add_table below both change the table list.
    Table t = b.workbook.tables[index];
    const std::uint32_t sheet = std::uint32_t(t.sheet);
    // Computed in 64 bits so that adding one to the last row cannot wrap around before it is
    // compared with MAX_ROWS.
    const std::uint64_t below = std::uint64_t(t.area.row2) + 1;
    if (below >= MAX_ROWS) {
        render::fail(NO_ROOM_TEXT);
        return render::BAD_ARGUMENT;
    }
    const std::uint32_t row = std::uint32_t(below);
    // A row is inserted only when something stands directly under the table, between its first and
    // last columns. Over empty cells the totals row simply takes the place, and nothing on the
    // sheet moves.
    if (holds_content(b.workbook, sheet, row, t.area.col1, t.area.col2))
        if (int rc = restructure(b, sheet, false, row, 1); rc != render::OK) return rc;
    // The insertion may have pushed another table off the sheet, which the
    // workbook drops: the table is found again by its name.
    auto same = std::find_if(b.workbook.tables.begin(), b.workbook.tables.end(),
                             [&](const Table& other) { return other.name == t.name; });
    // The throw passes through all_or_nothing, which undoes the insertion before the error goes
    // further.
    if (same == b.workbook.tables.end()) throw std::logic_error("table lost by its own totals row");
    t = *same;
    const std::uint32_t width = t.area.col2 - t.area.col1 + 1;
    // The total goes to the rightmost column that holds a number, with code 1; if there is none,
    // to the last column with code 3. With four columns and numbers in columns 1 and 2, the loop
    // looks at 3, then 2, and stops with k = 2.
    std::uint32_t k = width - 1, code = 3;
    for (std::uint32_t i = width; i-- > 0;)
        if (has_number(b.workbook, sheet, t.first_data_row(), t.area.row2, t.area.col1 + i)) {
            k = i, code = 1;
            break;
        }
    // Done only after the search above, which relies on area.row2 still being the last data row.
    // From here on area.row2 is the totals row, and put_total writes there.
    t.area.row2 = row;
    t.totals_rows = 1;
    b.changed();
    // The grown table has to be in the workbook before put_total runs, because that reads the
    // table back by index and enters a formula that refers to it by name.
    b.workbook.add_table(t);
    // The re-added table is taken to be the last in the list, so the index the caller passed in
    // may no longer point to it.
    const std::size_t now = b.workbook.tables.size() - 1;
    if (int rc = put_total(b, now, k, code); rc != render::OK) return rc;
    // The label goes into the first column unless the total itself is there, as in a table of one
    // column. It must follow put_total, which gives look.totals an entry for each column; before
    // that, totals[0] might not exist.
    if (k != 0) {
        const char* label = b.russian() ? "Итог" : "Total";
        b.workbook.set_value(sheet, row, t.area.col1, Value::text(label));
        look_of(b, t).totals[0].second = label;
    }
    b.recalc_now();
    return render::OK;
}

// Only the cells between the table's first and last columns are emptied. The sheet's row itself
// stays, so what lies below the table does not move up, even if a row was inserted when the totals
// were turned on.
int totals_off(TavrinelBook& b, std::uint32_t index) {
    Table t = b.workbook.tables[index];
    b.changed();
    // This must come before area.row2 is reduced, while it still names the totals row; afterwards
    // it would wipe the last row of data.
    clear_row(b.workbook, t.sheet, t.area.row2, t.area.col1, t.area.col2);
    t.area.row2 -= t.totals_rows;
    t.totals_rows = 0;
    if (t.sheet < b.layouts.size()) {
        auto& looks = b.layouts[t.sheet].table_looks;
        // The stored functions and labels go with the row, so tavrinel_book_table_total_fn reports
        // 0 for each column afterwards. The rest of the look, such as style and stripes, stays.
        if (auto it = looks.find(look_key(t.name)); it != looks.end()) it->second.totals.clear();
    }
    b.workbook.add_table(std::move(t));
    b.recalc_now();
    return render::OK;
}

void put_style(char (&field)[STYLE_BYTES], std::string_view text) {
    // One byte is kept for the closing zero. If the cut falls inside a UTF-8 character, the loop
    // steps back to its first byte, so a long name ends on a whole character.
    std::size_t n = std::min(text.size(), STYLE_BYTES - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memset(field, 0, STYLE_BYTES);
    if (n > 0) std::memcpy(field, text.data(), n);
}

}  // namespace

// In a structured reference these four characters have a meaning of their own and need an
// apostrophe in front: Cost [#] becomes Cost '['#']. Going byte by byte is right for UTF-8,
// because bytes of a multi-byte character never equal an ASCII one.
std::string escaped_column(std::string_view name) {
    std::string out;
    for (char ch : name) {
        if (ch == '#' || ch == '\'' || ch == '[' || ch == ']') out += '\'';
        out += ch;
    }
    return out;
}

// Writes the total of column k, counted from the table's left edge, and records the function in
// the look. The table must already have its totals row, since area.row2 is taken as that row, and
// code must be a valid index into TOTAL_FUNCTIONS, which is not tested here. It does not
// recalculate; callers do so once at the end.
int put_total(TavrinelBook& b, std::size_t index, std::uint32_t k, std::uint32_t code) {
    const Table t = b.workbook.tables[index];
    const std::uint32_t sheet = std::uint32_t(t.sheet), row = t.area.row2, col = t.area.col1 + k;
    std::string text;
    // Code 0 means no function: the text stays empty, so no formula is entered. Otherwise, for
    // column Price of Table1, the text is =SUBTOTAL(n,Table1[Price]), with n taken from the chosen
    // entry.
    if (code != 0) {
        const std::string column = k < t.columns.size() ? t.columns[k] : std::string();
        text = "=SUBTOTAL(" + std::to_string(TOTAL_FUNCTIONS[code].subtotal) + "," + t.name + "[" +
               escaped_column(column) + "])";
    }
    b.changed();
    auto stored = b.workbook.set_input(sheet, row, col, text);
    // The book has been marked as changed by now, and the caller may have altered it further.
    // Undoing that is left to all_or_nothing, which both callers run under.
    if (!stored) {
        render::fail(stored.error().refusal(text));
        return render::BAD_ARGUMENT;
    }
    TableLook& look = look_of(b, t);
    // The list may be empty or shorter than the table; resizing gives each column an entry and
    // keeps those already there.
    look.totals.resize(t.area.col2 - t.area.col1 + 1);
    // Replaces the whole pair, so a label the column had is dropped when it gets a function. The
    // name stored here is what tavrinel_book_table_total_fn looks up again.
    look.totals[k] = {std::string(TOTAL_FUNCTIONS[code].name), std::string()};
    return render::OK;
}

}  // namespace tavrinel_ffi::sheet

using namespace tavrinel_ffi;
using namespace tavrinel_ffi::sheet;

extern "C" int tavrinel_book_add_table(TavrinelBook* book, uint32_t sheet, uint32_t row1, uint32_t col1, uint32_t row2,
                                       uint32_t col2, uint8_t has_header, const char* style, int32_t* index) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (int rc = sheet_protect::guard(b, sheet, sheet_protect::Action::sheet_change()); rc != render::OK) return rc;
        auto chosen = style_arg(style);
        if (!chosen) return render::BAD_ARGUMENT;
        // An empty style means the default one here, whereas in tavrinel_book_set_table_style it
        // means keeping the current one.
        if (chosen->empty()) *chosen = DEFAULT_TABLE_STYLE;
        const Rect area = normalised(row1, col1, row2, col2);
        if (!cell_ok(area.r2, area.c2) || !sheet_ok(b, sheet)) return render::BAD_ARGUMENT;
        const bool header = has_header != 0;
        // A header needs at least one row of data below it, so a single-row area is accepted only
        // without a header.
        if (header && area.r1 == area.r2) {
            render::fail(ONE_ROW_TEXT);
            return render::BAD_ARGUMENT;
        }
        // Tables on one sheet may not share a cell; those on other sheets are passed over. Merged
        // cells are tested in the same way below, and a merge that only touches the area with one
        // corner is enough to refuse.
        for (const auto& t : b.workbook.tables)
            if (t.sheet == sheet && meets(t.area, area)) {
                render::fail(TABLE_OVERLAP_TEXT);
                return render::BAD_ARGUMENT;
            }
        if (const SheetLayout* layout = b.layout_at(sheet))
            for (const auto& m : layout->merges)
                if (m.first_row <= area.r2 && area.r1 <= m.last_row && m.first_col <= area.c2 &&
                    area.c1 <= m.last_col) {
                    render::fail(TABLE_MERGES_TEXT);
                    return render::BAD_ARGUMENT;
                }
        tavrinel_calc::tables::Table t;
        t.name = fresh_table_name(b);
        t.sheet = sheet;
        t.area = {sheet, area.r1, area.c1, area.r2, area.c2};
        t.header_rows = header ? 1 : 0;
        const std::string stem = b.russian() ? "Столбец" : "Column";
        // Each column is named after its header as displayed, or, without a header or with a blank
        // one, by its place in the table. Columns C to E without a header become Column1, Column2
        // and Column3, and a blank second header becomes Column2.
        for (std::uint32_t c = area.c1; c <= area.c2; ++c) {
            std::string name = header ? displayed(b, sheet, area.r1, c) : std::string();
            if (name.empty()) name = stem + std::to_string(c - area.c1 + 1);
            t.columns.push_back(std::move(name));
        }
        tavrinel_calc_xlsx::sheet_layout::TableLook look;
        look.style = *chosen;
        // The name is copied out because t is moved into the workbook by the second callback,
        // while the first one needs the name for the key of the look.
        const std::string name = t.name;
        int rc = transact(
            b,
            [&](const TavrinelBook& from) {
                // full_layouts is used instead of the plain list so that layouts[sheet] can be
                // indexed below even if the sheet had no layout before.
                Stores s{from.cell_formats, from.cell_styles, full_layouts(from)};
                s.layouts[sheet].table_looks.insert_or_assign(tavrinel_unicode::casing::to_lower_utf8(name), look);
                return s;
            },
            [&](Workbook& wb) -> std::optional<std::string> {
                wb.add_table(std::move(t));
                return std::nullopt;
            },
            true);
        // The index is written only on success and may be null if the caller has no use for it.
        // The new table is the last one in the list.
        if (rc == render::OK && index != nullptr) *index = int32_t(b.workbook.tables.size() - 1);
        return rc;
    });
}

extern "C" int tavrinel_book_remove_table(TavrinelBook* book, uint32_t index) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (!table_ok(b, index)) return render::BAD_ARGUMENT;
        if (int rc = guard_table(b, index); rc != render::OK) return rc;
        // Name and sheet are copied before the transaction, so neither callback depends on an
        // index or a reference into the list that the removal shrinks.
        const std::string name = b.workbook.tables[index].name;
        const std::size_t sheet = b.workbook.tables[index].sheet;
        return transact(
            b,
            [&](const TavrinelBook& from) {
                Stores s{from.cell_formats, from.cell_styles, from.layouts};
                // The layouts are taken as they are and may be fewer than the sheets. A sheet
                // beyond their end has no look to erase, so the table is removed from the workbook
                // alone.
                if (sheet < s.layouts.size())
                    s.layouts[sheet].table_looks.erase(tavrinel_unicode::casing::to_lower_utf8(name));
                return s;
            },
            [&](Workbook& wb) -> std::optional<std::string> {
                wb.remove_table(name);
                return std::nullopt;
            },
            true);
    });
}

extern "C" int tavrinel_book_table_at(const TavrinelBook* book, uint32_t index, TavrinelTableInfo* out) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (out == nullptr) {
            render::fail(NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        if (!table_ok(b, index)) return render::BAD_ARGUMENT;
        const auto& t = b.workbook.tables[index];
        // Stands in for a table without a stored look, so the record then carries the defaults of
        // TableLook instead of zeros.
        const tavrinel_calc_xlsx::sheet_layout::TableLook fallback;
        const SheetLayout* layout = b.layout_at(std::uint32_t(t.sheet));
        const auto* look = layout ? layout->table_look(t.name) : nullptr;
        if (look == nullptr) look = &fallback;
        // Zeroing comes after the refusals, so a refused call leaves the caller's record
        // untouched, and before the fields, so padding holds no stray bytes.
        std::memset(out, 0, sizeof *out);
        put_cstr(out->name, t.name);
        out->sheet = uint32_t(t.sheet);
        out->first_row = t.area.row1, out->first_col = t.area.col1;
        out->last_row = t.area.row2, out->last_col = t.area.col2;
        out->header_rows = t.header_rows, out->totals_rows = t.totals_rows;
        put_style(out->style, look->style);
        out->show_first_column = look->first_column;
        out->show_last_column = look->last_column;
        out->show_row_stripes = look->row_stripes;
        out->show_column_stripes = look->column_stripes;
        return render::OK;
    });
}

extern "C" int tavrinel_book_table_count(const TavrinelBook* book) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    // The count is clamped to the largest int before the cast, as a larger number would come out
    // negative. The 0 is the value given when the book cannot be read.
    return book_value<int>(
        book, 0, [](const TavrinelBook& b) { return int(std::min<std::size_t>(b.workbook.tables.size(), INT32_MAX)); });
}

extern "C" int tavrinel_book_set_table_style(TavrinelBook* book, uint32_t index, const char* style,
                                             uint8_t first_column, uint8_t last_column, uint8_t row_stripes,
                                             uint8_t column_stripes) noexcept {
    return render::guarded([&] {
        // The text is checked before the book is entered, so a style that is not UTF-8 is refused
        // whatever the index is.
        auto chosen = style_arg(style);
        if (!chosen) return render::BAD_ARGUMENT;
        return on_book(book, [&](TavrinelBook& b) {
            if (!table_ok(b, index)) return render::BAD_ARGUMENT;
            if (int rc = guard_table(b, index); rc != render::OK) return rc;
            b.changed();
            auto& look = look_of(b, b.workbook.tables[index]);
            // An empty style keeps the current one, but the four switches below are always
            // overwritten. A caller who wants to change one of them has to pass the present values
            // of the others.
            if (!chosen->empty()) look.style = *chosen;
            look.first_column = first_column != 0;
            look.last_column = last_column != 0;
            look.row_stripes = row_stripes != 0;
            look.column_stripes = column_stripes != 0;
            return render::OK;
        });
    });
}

extern "C" int tavrinel_book_set_table_totals(TavrinelBook* book, uint32_t index, uint8_t on) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (!table_ok(b, index)) return render::BAD_ARGUMENT;
        if (int rc = guard_table(b, index); rc != render::OK) return rc;
        const auto& t = b.workbook.tables[index];
        if (b.layout_of(std::uint32_t(t.sheet)) == nullptr) return render::BAD_ARGUMENT;
        // Asking for the state the table is already in succeeds at once, without marking the book
        // as changed or copying it aside.
        if ((on != 0) == (t.totals_rows > 0)) return render::OK;
        return all_or_nothing(b, [&] { return on != 0 ? totals_on(b, index) : totals_off(b, index); });
    });
}

extern "C" int tavrinel_book_set_table_total_fn(TavrinelBook* book, uint32_t index, uint32_t column,
                                                uint32_t code) noexcept {
    return book_call(book, [&](TavrinelBook& b) {
        if (!table_ok(b, index)) return render::BAD_ARGUMENT;
        if (int rc = guard_table(b, index); rc != render::OK) return rc;
        const auto& t = b.workbook.tables[index];
        if (t.totals_rows == 0) {
            render::fail(TOTALS_OFF_TEXT);
            return render::BAD_ARGUMENT;
        }
        // The column counts from the table's left edge: a table over columns C to E takes 0 to 2.
        // The code bound protects the unchecked lookup in put_total.
        if (column > t.area.col2 - t.area.col1 || code >= std::size(TOTAL_FUNCTIONS)) {
            render::fail(TOTAL_RANGE_TEXT);
            return render::BAD_ARGUMENT;
        }
        if (b.layout_of(std::uint32_t(t.sheet)) == nullptr) return render::BAD_ARGUMENT;
        return all_or_nothing(b, [&] {
            if (int rc = put_total(b, index, column, code); rc != render::OK) return rc;
            // Reached only when the formula was accepted; a refusal returns earlier and
            // all_or_nothing puts the book back.
            b.recalc_now();
            return render::OK;
        });
    });
}

extern "C" int tavrinel_book_table_style_element(const TavrinelBook* book, const char* style, const char* element,
                                                 TavrinelTableStyleElement* out) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (out == nullptr) {
            render::fail(NULL_OUT_TEXT);
            return render::BAD_ARGUMENT;
        }
        auto name = text_arg(style, STYLE_ARG);
        auto type = text_arg(element, "элемент / element");
        if (!name || !type) return render::BAD_ARGUMENT;
        std::memset(out, 0, sizeof *out);
        // A book without carried-over parts has no table styles to search, which ends the same way
        // as an unknown style name.
        const auto* found = b.passthrough ? b.passthrough->table_styles.find(*name) : nullptr;
        const auto* e = found ? found->element(*type) : nullptr;
        // Returns 1 when the style or its element is not found. No message is recorded here, and
        // out is already zeroed, so the caller reads an element without any look.
        if (e == nullptr) return 1;
        // The same bit positions as in the cell style record, so a caller can read both flag words
        // with one set of masks.
        constexpr std::uint32_t BOLD = 1u << 0, ITALIC = 1u << 1, FONT = 1u << 5, FILL = 1u << 6;
        out->flags = (e->look.bold ? BOLD : 0) | (e->look.italic ? ITALIC : 0) | (e->look.font_color ? FONT : 0) |
                     (e->look.fill_color ? FILL : 0);
        out->font_color = e->look.font_color.value_or(0);
        out->fill = e->look.fill_color.value_or(0);
        // An element without a size reports 1, not 0.
        out->size = e->size.value_or(1);
        for (std::size_t i = 0; i < 4; ++i) {
            out->rule_styles[i] = static_cast<std::uint8_t>(e->rules[i].style);
            out->rule_colors[i] = e->rules[i].color;
        }
        return render::OK;
    });
}

extern "C" int tavrinel_book_table_total_fn(const TavrinelBook* book, uint32_t index, uint32_t column,
                                            int32_t* code) noexcept {
    // Side models only: no value.
    const ReadScope read = cell_read(0, 0, 0, false);
    return book_call(book, [&](const TavrinelBook& b) {
        if (code == nullptr) {
            render::fail("func NULL / null func");
            return render::BAD_ARGUMENT;
        }
        if (!table_ok(b, index)) return render::BAD_ARGUMENT;
        const auto& t = b.workbook.tables[index];
        *code = 0;
        const SheetLayout* layout = b.layout_at(std::uint32_t(t.sheet));
        const auto* look = layout ? layout->table_look(t.name) : nullptr;
        // A column without an entry, even one past the table's edge, is answered with 0 and OK
        // instead of a refusal. The loop starts at 1 because 0 is already the answer for no
        // function, and a name not in the list also leaves it at 0.
        if (look != nullptr && column < look->totals.size())
            for (std::size_t f = 1; f < std::size(TOTAL_FUNCTIONS); ++f)
                if (look->totals[column].first == TOTAL_FUNCTIONS[f].name) *code = int32_t(f);
        return render::OK;
    });
}
