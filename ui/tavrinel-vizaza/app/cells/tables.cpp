// Tables on the active sheet: made from a range with a guessed header,
// restyled, their totals row and banded rows switched, turned back into a
// range. Each change is one step holding the whole workbook.
#include <algorithm>

#include "tavrinel-vizaza/app/app.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace tavrinel_vizaza::app {

// The list is a filtered copy, so callers may move entries out of it without touching the book.
std::vector<book::TableInfo> App::sheet_tables() const {
    std::vector<book::TableInfo> out = book.tables();
    std::erase_if(out, [&](const book::TableInfo& t) { return t.sheet != active_sheet; });
    return out;
}

// The bounds include the first and the last row and column. The result is a copy, so callers can
// still read the table's name and switches after they have changed or removed it.
std::optional<book::TableInfo> App::table_at_cursor() const {
    const Cell at = active_cell();
    for (book::TableInfo& t : sheet_tables())
        if (t.first_row <= at.row && at.row <= t.last_row && t.first_col <= at.col && at.col <= t.last_col)
            return std::move(t);
    return std::nullopt;
}

// Copies the workbook, runs the change, copies it again and pushes both copies as one undo step. A
// null rows or an empty optional inside it leads to a full layout reload, while a given list
// refits just those rows if the used extent has not grown or shrunk.
std::optional<std::string> App::whole_book_step(const std::function<book::Result<>()>& change,
                                                const std::optional<std::vector<std::uint32_t>>* rows) {
    commit_edit(0, 0);
    // The extent has to be read before the change runs, since it is compared with the one found
    // afterwards.
    const std::uint32_t used = rows ? book.used_range(active_sheet).first : 0;
    auto before = book::keep(book);
    if (!before) return std::string(NO_COPY_TEXT);
    // The generation is noted before the change, so giving the workbook back also passes its old
    // number to restore_to.
    const std::uint64_t generation = book.generation();
    // A change refused part-way, or one that cannot be kept for undo, gives
    // the workbook back as it was: a failed command changes nothing.
    const auto give_back = [&](std::string message) {
        (void)book.restore_to(*before->copy, generation);
        // The layout is loaded again because the refused change may have touched sizes before it
        // failed.
        load_layout(active_sheet);
        return message;
    };
    if (auto done = change(); !done) return give_back(done.error());
    // Without a second copy the step could not be recorded, so a change that itself succeeded is
    // taken back as well.
    auto after = book::keep(book);
    if (!after) return give_back(std::string(NO_COPY_TEXT));
    push_step(step::WholeBook{std::move(*before), std::move(*after), active_sheet, active_sheet});
    // A sheet used further is measured as far again as load_layout goes.
    if (rows && *rows && book.used_range(active_sheet).first == used)
        refit_rows(active_sheet, **rows);
    else
        load_layout(active_sheet);
    return {};
}

std::expected<std::string, std::string> App::format_as_table(std::string_view style) {
    // Inside a table the command only restyles it, and the other switches are passed back with the
    // values they had.
    if (const auto table = table_at_cursor()) {
        const book::TableInfo t = *table;
        if (auto failed = whole_book_step([&] {
                return book.set_table_style(t.index, style, t.first_column, t.last_column, t.row_stripes,
                                            t.column_stripes);
            }))
            return std::unexpected(std::move(*failed));
        return "Стиль таблицы «" + t.name + "» изменён";
    }
    auto target = sort_target();
    if (!target) return std::unexpected(target.error());
    const grid::Range range = target->range;
    // A header holds texts and empty cells only, at least one text.
    bool texts = false, other = false;
    // The scan stops at the first cell that is neither text nor empty. A first row of Имя, an
    // empty cell and Сумма makes a header, Имя and the number 2024 do not, and a row of empty
    // cells does not either.
    for (std::uint32_t c = range.first_col; c <= range.last_col && !other; ++c) {
        const book::CellValue v = book.value(active_sheet, range.first_row, c);
        if (std::holds_alternative<book::TextValue>(v))
            texts = true;
        else if (!std::holds_alternative<book::EmptyValue>(v))
            other = true;
    }
    const bool header = texts && !other;
    if (auto failed = whole_book_step([&]() -> book::Result<> {
            auto added = book.add_table(active_sheet, range, header, style);
            if (!added) return std::unexpected(added.error());
            return {};
        }))
        return std::unexpected(std::move(*failed));
    extra_areas.clear();
    walk.reset();
    // The selection has to cover the new table before the lookup below, which finds the table by
    // the active cell to learn its name.
    anchor = {range.first_row, range.first_col};
    cursor = {range.last_row, range.last_col};
    const auto made = table_at_cursor();
    return "Создана таблица «" + (made ? made->name : std::string("Таблица")) + "» (" + range.a1() + ")";
}

std::expected<std::string, std::string> App::toggle_table_totals() {
    const auto table = table_at_cursor();
    if (!table) return std::unexpected(std::string(NOT_IN_TABLE_TEXT));
    // The old state is kept because it decides both the new setting and which message is returned.
    const bool shown = table->totals_row;
    if (auto failed = whole_book_step([&] { return book.set_table_totals(table->index, !shown); }))
        return std::unexpected(std::move(*failed));
    if (shown) return "Строка итогов таблицы «" + table->name + "» убрана";
    return "У таблицы «" + table->name + "» — строка итогов";
}

std::optional<std::string> App::toggle_table_stripes() {
    const auto table = table_at_cursor();
    if (!table) return std::string(NOT_IN_TABLE_TEXT);
    const book::TableInfo& t = *table;
    // The row stripes alone are flipped; no style is given and the other three switches go back as
    // they were read.
    return whole_book_step([&] {
        return book.set_table_style(t.index, std::nullopt, t.first_column, t.last_column, !t.row_stripes,
                                    t.column_stripes);
    });
}

std::expected<std::string, std::string> App::convert_table_to_range() {
    const auto table = table_at_cursor();
    if (!table) return std::unexpected(std::string(NOT_IN_TABLE_TEXT));
    if (auto failed = whole_book_step([&] { return book.remove_table(table->index); }))
        return std::unexpected(std::move(*failed));
    // The name comes from the copy taken before the table was removed.
    return "Таблица «" + table->name + "» преобразована в диапазон";
}

std::optional<std::string> App::set_table_total(std::uint32_t function) {
    const auto table = table_at_cursor();
    if (!table) return std::string(NOT_IN_TABLE_TEXT);
    // The column is counted from the table's left edge: a cursor in column 5 of a table starting
    // at 3 gives 2. It cannot go below 0, because table_at_cursor found the cursor inside the
    // table.
    const std::uint32_t column = active_cell().col - table->first_col;
    return whole_book_step([&] { return book.set_table_total_fn(table->index, column, function); });
}

std::optional<std::string> App::insert_table() {
    // This check comes first because format_as_table would restyle the existing table instead of
    // leaving it alone.
    if (table_at_cursor()) {
        say(std::string(ALREADY_IN_TABLE_TEXT), false);
        return {};
    }
    auto made = format_as_table(DEFAULT_TABLE_STYLE);
    // An error is returned to the caller, while the success message is shown here.
    if (!made) return std::move(made.error());
    say(std::move(*made), false);
    return {};
}

}  // namespace tavrinel_vizaza::app
