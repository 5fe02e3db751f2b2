// Tables made from ranges, restyled, with totals and bands switched, and
// turned back into ranges; each an undoable whole-workbook step.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// Takes zero-based positions, so (1, 1) is B2. A refused input fails the test and shows the text,
// but the caller carries on.
void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

// B2:D5 with a header row of texts.
App sales() {
    App a = blank_app();
    const char* rows[][3] = {{"Товар", "Сумма", "Месяц"},
                             {"Бумага", "1200", "Октябрь"},
                             {"Папки", "800", "Ноябрь"},
                             {"Ручки", "350", "Ноябрь"}};
    // The shift by one leaves row 1 and column A empty, so the block stands apart and the region
    // around a cell in it is exactly B2:D5.
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 3; ++c) put(a, r + 1, c + 1, rows[r][c]);
    return a;
}

// The first row becomes a header unless it holds a number, a logical value or an error. An empty
// cell between texts does not spoil it.
TEST(Tables, HeaderGuessFromTheFirstRow) {
    struct Case {
        const char* what;
        std::vector<std::string> first_row;
        bool header;
    } cases[] = {
        {"texts", {"a", "b", "c"}, true},        {"texts and an empty cell", {"a", "", "c"}, true},
        {"a number", {"a", "5", "c"}, false},    {"a logical", {"a", "ИСТИНА", "c"}, false},
        {"an error", {"a", "=1/0", "c"}, false},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        for (std::uint32_t col = 0; col < 3; ++col) {
            // An empty text is not typed at all, so that cell is left untouched.
            if (!c.first_row[col].empty()) put(a, 0, col, c.first_row[col]);
            put(a, 1, col, "1");
            put(a, 2, col, "2");
        }
        select(a, 0, 0, 2, 2);
        // An empty style name stands for the default, which the last check finds as
        // TableStyleMedium2.
        const auto made = a.format_as_table("");
        ASSERT_TRUE(made) << c.what << ": " << made.error();
        const auto tables = a.sheet_tables();
        ASSERT_EQ(tables.size(), 1u) << c.what;
        EXPECT_EQ(tables[0].header_row, c.header) << c.what;
        EXPECT_EQ(tables[0].style, "TableStyleMedium2") << c.what;
    }
}

// A single row of texts is taken for the header, which leaves no data, so the table is refused
// without an undo step. With a 5 in it the same row counts as data and is enough for a table.
TEST(Tables, OneRowRanges) {
    App texts = blank_app();
    put(texts, 0, 0, "a");
    put(texts, 0, 1, "b");
    select(texts, 0, 0, 0, 1);
    const std::size_t steps = texts.undo.size();
    const auto refused = texts.format_as_table(app::DEFAULT_TABLE_STYLE);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("нужна хотя бы одна строка данных"), std::string::npos) << refused.error();
    EXPECT_TRUE(texts.sheet_tables().empty());
    EXPECT_EQ(texts.undo.size(), steps);

    App numbers = blank_app();
    put(numbers, 0, 0, "a");
    put(numbers, 0, 1, "5");
    select(numbers, 0, 0, 0, 1);
    const auto made = numbers.format_as_table(app::DEFAULT_TABLE_STYLE);
    EXPECT_TRUE(made) << made.error();
    EXPECT_EQ(numbers.sheet_tables().size(), 1u);
}

TEST(Tables, CreatedFromTheCurrentRegion) {
    App a = sales();
    // One selected cell is widened to the block around it, and the selection then moves to the
    // whole table with B2 active.
    select(a, 2, 2, 2, 2);  // C3, inside the block
    const auto made = a.format_as_table(app::DEFAULT_TABLE_STYLE);
    ASSERT_TRUE(made) << made.error();
    const auto t = a.table_at_cursor();
    ASSERT_TRUE(t);
    EXPECT_EQ(*made, "Создана таблица «" + t->name + "» (B2:D5)");
    EXPECT_EQ(a.active_cell(), (app::Cell{1, 1}));
    EXPECT_EQ(a.selection(), (grid::Range{1, 1, 4, 3}));
    // Undo takes the whole workbook back.
    ASSERT_TRUE(a.undo_step());
    EXPECT_TRUE(a.sheet_tables().empty());
    EXPECT_EQ(a.book.input(0, 1, 1), "Товар");
}

TEST(Tables, InsideATable) {
    App a = sales();
    select(a, 1, 1, 1, 1);
    ASSERT_TRUE(a.format_as_table(app::DEFAULT_TABLE_STYLE));
    select(a, 3, 2, 3, 2);
    // Stripes are switched off first, so that the restyling below has an option other than the
    // default to keep. This command answers with an error text or nothing, hence ASSERT_FALSE,
    // while format_as_table returns a message or an error.
    ASSERT_FALSE(a.toggle_table_stripes());
    const std::size_t steps = a.undo.size();
    // The command only says so.
    EXPECT_FALSE(a.insert_table());
    EXPECT_EQ(a.undo.size(), steps);
    // The gallery restyles, keeping the look options.
    const auto restyled = a.format_as_table("TableStyleDark2");
    ASSERT_TRUE(restyled) << restyled.error();
    const auto t = a.table_at_cursor();
    ASSERT_TRUE(t);
    EXPECT_EQ(*restyled, "Стиль таблицы «" + t->name + "» изменён");
    EXPECT_EQ(t->style, "TableStyleDark2");
    EXPECT_FALSE(t->row_stripes);
    // Restyling leaves the cursor where it was, unlike creation, which selects the whole table.
    EXPECT_EQ(a.selection(), (grid::Range{3, 2, 3, 2}));
    EXPECT_EQ(a.undo.size(), steps + 1);
}

// Quick analysis's table tile makes the default table and says nothing; only
// a refusal reaches the notice, through the command's answer.
TEST(Tables, QuickAnalysisTile) {
    // A selection of several cells is taken as it stands. The header row alone is therefore not
    // widened to the block, and it is refused for want of data.
    struct Case {
        const char* what;
        grid::Range selected;
        bool made;
    } cases[] = {
        {"the block", {1, 1, 4, 3}, true},
        {"its header row alone", {1, 1, 1, 3}, false},
    };
    for (const Case& c : cases) {
        App a = sales();
        select(a, c.selected.first_row, c.selected.first_col, c.selected.last_row, c.selected.last_col);
        // Cleared so that a notice found afterwards can only come from the command.
        a.notice.reset();
        app::Requests req;
        a.run(app::cmd::QuickAnalysisRun{2, 0}, req);
        const auto tables = a.sheet_tables();
        ASSERT_EQ(tables.size(), c.made ? 1u : 0u) << c.what;
        if (c.made) {
            EXPECT_EQ(tables[0].style, "TableStyleMedium2") << c.what;
            EXPECT_EQ(a.selection(), (grid::Range{1, 1, 4, 3})) << c.what;
            EXPECT_FALSE(a.notice) << c.what << ": " << a.notice->text;
        } else {
            ASSERT_TRUE(a.notice) << c.what;
            EXPECT_TRUE(a.notice->error) << c.what;
            EXPECT_NE(a.notice->text.find("нужна хотя бы одна строка данных"), std::string::npos) << a.notice->text;
        }
    }
}

TEST(Tables, TotalsRowAndItsFunctions) {
    // A table from column C: its third column is E.
    App a = blank_app();
    const char* head[] = {"Имя", "Цена", "Кол"};
    for (std::uint32_t c = 0; c < 3; ++c) {
        put(a, 0, c + 2, head[c]);
        put(a, 1, c + 2, c == 0 ? "x" : "2");
        put(a, 2, c + 2, c == 0 ? "y" : "3");
    }
    // C1 alone is selected; the table grows to C1:E3 and takes its first row of texts as the
    // header.
    select(a, 0, 2, 0, 2);
    ASSERT_TRUE(a.format_as_table(app::DEFAULT_TABLE_STYLE));
    const auto added = a.toggle_table_totals();
    ASSERT_TRUE(added) << added.error();
    // Read after the totals are switched on, so last_row is the totals row and the selection below
    // lands in it.
    auto t = a.table_at_cursor();
    ASSERT_TRUE(t && t->totals_row);
    EXPECT_EQ(*added, "У таблицы «" + t->name + "» — строка итогов");
    select(a, t->last_row, 4, t->last_row, 4);
    ASSERT_FALSE(a.set_table_total(1));
    // Only the start of the arguments is looked for, so neither the function's name nor the way
    // the column is written matters.
    EXPECT_NE(a.book.input(0, t->last_row, 4).find("(109;"), std::string::npos) << a.book.input(0, 3, 4);
    // Zero takes the total away and leaves the cell empty, while the totals row itself stays.
    ASSERT_FALSE(a.set_table_total(0));
    EXPECT_TRUE(a.book.input(0, t->last_row, 4).empty());
    // The cursor moves to C2, a data cell: the switch works from anywhere tried inside the table,
    // and the second call removes the row.
    select(a, 1, 2, 1, 2);
    const auto removed = a.toggle_table_totals();
    ASSERT_TRUE(removed);
    EXPECT_EQ(*removed, "Строка итогов таблицы «" + t->name + "» убрана");
}

TEST(Tables, BackToARangeAndOutsideATable) {
    App a = sales();
    select(a, 1, 1, 1, 1);
    // B2 lies in the data, but no table has been made yet, so the answer is the same as for a cell
    // far outside.
    EXPECT_EQ(a.toggle_table_totals().error(), app::NOT_IN_TABLE_TEXT);
    select(a, 10, 10, 10, 10);
    EXPECT_EQ(a.toggle_table_stripes(), std::optional<std::string>(app::NOT_IN_TABLE_TEXT));
    EXPECT_EQ(a.convert_table_to_range().error(), app::NOT_IN_TABLE_TEXT);
    select(a, 1, 1, 1, 1);
    ASSERT_TRUE(a.format_as_table(app::DEFAULT_TABLE_STYLE));
    // The name is copied now because after the conversion there is no table left to ask.
    const std::string name = a.table_at_cursor()->name;
    const auto done = a.convert_table_to_range();
    ASSERT_TRUE(done);
    EXPECT_EQ(*done, "Таблица «" + name + "» преобразована в диапазон");
    EXPECT_TRUE(a.sheet_tables().empty());
    // Only the table goes; the cells keep what they held.
    EXPECT_EQ(a.book.input(0, 2, 2), "1200");
}

// Saves the workbook to a scratch file and returns what the Python script prints about its tables.
// Errors from the script are joined to its output, so a failing script shows up in the comparison
// instead of passing unseen.
std::string read_tables(App& a) {
    const fs::path file = scratch(".xlsx");
    auto saved = a.book.save_xlsx(file.string());
    EXPECT_TRUE(saved) << saved.error();
    const std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                            "/ui/tavrinel-vizaza/tests/app/read_tables.py " + file.string() + " 2>&1";
    std::string out;
    // If the script cannot be started the text stays empty, and the caller's comparison fails.
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    // The file can go only now: pclose waits for the script to end, so nothing is still reading
    // it.
    fs::remove(file);
    return out;
}

TEST(Tables, SavedAsOpenpyxlReadsThem) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl (python3-openpyxl)");
    App a = sales();
    select(a, 1, 1, 1, 1);
    ASSERT_TRUE(a.format_as_table("TableStyleLight9"));
    ASSERT_TRUE(a.toggle_table_totals());
    const std::string name = a.table_at_cursor()->name;
    // The range is one row longer than the data, B2:D6 instead of B2:D5, because the totals row
    // belongs to the table. The name comes from the app, so the test does not rely on how names
    // are chosen.
    EXPECT_EQ(read_tables(a), "Лист1\t" + name + "\tB2:D6\t1\t1\tTableStyleLight9\n");
}

TEST(Tables, RangesTheWorkbookRefuses) {
    App a = sales();
    select(a, 1, 1, 1, 1);
    ASSERT_TRUE(a.format_as_table(app::DEFAULT_TABLE_STYLE));
    // Over the first table, from a cell outside it: the workbook's own
    // message, nothing changed.
    put(a, 1, 5, "x");
    put(a, 2, 5, "1");
    // The selection runs backwards from F2 to D3. It has to start outside the table, since a start
    // inside would restyle that table instead of trying to make a new one; column D is where the
    // two overlap.
    select(a, 1, 5, 2, 3);
    std::size_t steps = a.undo.size();
    auto refused = a.format_as_table(app::DEFAULT_TABLE_STYLE);
    EXPECT_FALSE(refused);
    EXPECT_EQ(a.undo.size(), steps);
    EXPECT_EQ(a.sheet_tables().size(), 1u);
    // Over a merge.
    App m = blank_app();
    put(m, 0, 0, "a");
    put(m, 0, 1, "b");
    put(m, 1, 0, "1");
    // The merge covers B1:B2, half of the range selected below. It is made on the book directly,
    // so the layout is loaded again after it.
    ASSERT_TRUE(book::merge(m.book, 0, 1, 0, 1, 1));
    m.load_layout(0);
    select(m, 0, 0, 1, 1);
    steps = m.undo.size();
    refused = m.format_as_table(app::DEFAULT_TABLE_STYLE);
    EXPECT_FALSE(refused);
    EXPECT_EQ(m.undo.size(), steps);
}

// A table may span the sheet's 16,384 columns; one column more is past the
// sheet, and the workbook refuses it with its own text, adding nothing.
TEST(Tables, TheSheetsWholeWidthAndPastIt) {
    App a = blank_app();
    put(a, 0, 0, "Первый");
    // Index 16,383 is the last column, XFD. Only the ends of the two rows are filled; the empty
    // cells between them still let the first row count as a header.
    put(a, 0, 16383, "Последний");
    put(a, 1, 0, "1");
    put(a, 1, 16383, "2");
    select(a, 0, 0, 1, 16383);
    const std::size_t steps = a.undo.size();
    auto made = a.format_as_table(app::DEFAULT_TABLE_STYLE);
    ASSERT_TRUE(made) << made.error();
    EXPECT_EQ(*made, "Создана таблица «" + a.table_at_cursor()->name + "» (A1:XFD2)");
    const auto t = a.table_at_cursor();
    EXPECT_EQ(t->last_col, 16383u);
    EXPECT_TRUE(t->header_row);
    EXPECT_EQ(a.undo.size(), steps + 1);

    struct Case {
        grid::Range range;
        std::string error;
    } cases[] = {
        {{3, 0, 4, 16384}, "ячейка (4, 16384) вне листа / cell out of the sheet"},
        {{3, 16384, 4, 16384}, "ячейка (4, 16384) вне листа / cell out of the sheet"},
        {{3, 0, 4, 4'000'000'000u}, "ячейка (4, 4000000000) вне листа / cell out of the sheet"},
    };
    for (const Case& c : cases) {
        // This asks the book itself, without the app's selection in between. The ranges start at
        // row index 3, below the table in A1:XFD2, so overlap cannot be the reason for the
        // refusal. The message names the range's last corner, even when its first column is out of
        // the sheet too.
        auto refused = a.book.add_table(0, c.range, false, std::nullopt);
        ASSERT_FALSE(refused) << c.error;
        EXPECT_EQ(refused.error(), c.error);
        // One table, the full-width one, must remain after each refusal.
        EXPECT_EQ(a.book.tables().size(), 1u) << c.error;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
