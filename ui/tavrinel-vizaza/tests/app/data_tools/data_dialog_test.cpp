// The sort and remove-duplicates dialog as a person clicks it, and the
// duplicate removal under it.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "app/dialog_clicks.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/model/refs.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
using app::DataDialog;

void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    // What input_cell returns tests true on a refusal, so success is the false case here.
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

// Row 1 holds the headings and the rows under it r * 10 + c, so the cell at zero-based row 1,
// column 2 is 12. The whole table is left selected because the dialogs work on the selection.
App table(std::uint32_t cols, std::uint32_t rows) {
    App a = blank_app();
    for (std::uint32_t c = 0; c < cols; ++c) {
        put(a, 0, c, "Заг" + std::to_string(c + 1));
        for (std::uint32_t r = 1; r < rows; ++r) put(a, r, c, std::to_string(r * 10 + c));
    }
    select(a, 0, 0, rows - 1, cols - 1);
    return a;
}

TEST(DataDialog, OpensWithTheHeaderGuess) {
    struct Case {
        const char* what;
        grid::Range sel;
        bool header;
    } cases[] = {
        {"one row", {0, 0, 0, 2}, false},
        {"texts over numbers", {0, 0, 3, 2}, true},
        {"numbers only", {1, 0, 3, 2}, false},
    };
    for (const Case& c : cases) {
        App a = table(3, 4);
        select(a, c.sel.first_row, c.sel.first_col, c.sel.last_row, c.sel.last_col);
        ASSERT_FALSE(a.open_sort_dialog()) << c.what;
        EXPECT_EQ(a.data_dialog->header, c.header) << c.what;
        // This is opened while the sort form is still up: both forms share data_dialog, so the
        // second call must replace the form and guess the header afresh.
        ASSERT_FALSE(a.open_dedup_dialog()) << c.what;
        EXPECT_EQ(a.data_dialog->form, DataDialog::Form::Dedup) << c.what;
        EXPECT_EQ(a.data_dialog->header, c.header) << c.what;
        // Duplicate removal starts with all three columns ticked, so whole rows are compared until
        // the user clears some.
        EXPECT_EQ(a.data_dialog->chosen, std::vector<bool>(3, true)) << c.what;
    }
}

TEST(DataDialog, LevelButtons) {
    struct Case {
        const char* what;
        std::uint32_t columns;
        std::vector<std::string> clicks;
        // A dialog opens with one level on the first column. Adding takes the first column not yet
        // used and falls back to column 0 when none is left, so two columns give 0, 1, 0. Eight
        // levels is the limit for adding and copying alike, and the last remaining level cannot be
        // removed.
        std::vector<std::uint32_t> keys;
    } cases[] = {
        {"add to eight and no further", 10, std::vector<std::string>(8, "Добавить уровень"), {0, 1, 2, 3, 4, 5, 6, 7}},
        {"remove the only level", 3, {"Удалить уровень"}, {0}},
        {"copy", 3, {"Копировать уровень"}, {0, 0}},
        {"add past every column", 2, {"Добавить уровень", "Добавить уровень"}, {0, 1, 0}},
        {"copy at eight",
         10,
         {"Добавить уровень", "Добавить уровень", "Добавить уровень", "Добавить уровень", "Добавить уровень",
          "Добавить уровень", "Добавить уровень", "Копировать уровень"},
         {0, 1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        App a = table(c.columns, 3);
        a.anchor = {0, 0};
        a.cursor = {2, c.columns - 1};
        ASSERT_FALSE(a.open_sort_dialog()) << c.what;
        // The app is moved into the window, so from here on its state must be read through w.app;
        // a is no longer meaningful.
        Window w(std::move(a), 1200, 900);
        w.frame();
        for (const std::string& name : c.clicks) ASSERT_TRUE(click_and_settle(w, name)) << c.what << ": " << name;
        ASSERT_TRUE(w.app.data_dialog) << c.what;
        std::vector<std::uint32_t> keys;
        for (const auto& l : w.app.data_dialog->levels) keys.push_back(l.key);
        EXPECT_EQ(keys, c.keys) << c.what;
    }
}

TEST(DataDialog, KeyDropDownListsFortyColumns) {
    App a = table(41, 3);
    ASSERT_FALSE(a.open_sort_dialog());
    // Every level but one taken, so adding picks a column past the list.
    for (std::uint32_t k = 1; k < 8; ++k) a.data_dialog->levels.push_back(app::SortLevel{.key = k});
    a.data_dialog->levels.resize(1);
    Window w(std::move(a), 1200, 900);
    w.frame();
    ASSERT_TRUE(click_and_settle(w, "Столбец уровня 1: Заг1"));
    // The drop-down stops at forty entries although the table has 41 columns.
    EXPECT_TRUE(node_named(w, "Заг40"));
    EXPECT_FALSE(node_named(w, "Заг41"));
    ASSERT_TRUE(click_and_settle(w, "Заг40"));
    // Keys are zero-based, so the fortieth heading is key 39.
    EXPECT_EQ(w.app.data_dialog->levels[0].key, 39u);
    EXPECT_FALSE(w.app.data_dialog->open_list);
    // A key past the end of the list is still a valid one. It is set directly since the list
    // cannot offer it, and a frame is run so that the button's name is built from the new key.
    w.app.data_dialog->levels[0].key = 40;
    w.frame();
    EXPECT_TRUE(node_named(w, "Столбец уровня 1: Заг41"));
}

TEST(DataDialog, ColourKindsWithoutColours) {
    App a = table(2, 4);
    ASSERT_FALSE(a.open_sort_dialog());
    Window w(std::move(a), 1200, 900);
    w.frame();
    // The button's name carries the current kind, so each click has to name the state left by the
    // one before. The kinds go round from values to cell colour to font colour and back to values.
    ASSERT_TRUE(click_and_settle(w, "Уровень 1: сортировка по — Значения"));
    EXPECT_EQ(w.app.data_dialog->levels[0].by, app::SORT_BY_FILL);
    // With no colour in the column a default is used, 0xFFFF00 for fills and 0xFF0000 for fonts.
    // Going back to values resets the colour to 0, so no stale colour stays in the level.
    EXPECT_EQ(w.app.data_dialog->levels[0].colour, 0xFFFF00u);
    EXPECT_TRUE(node_named(w, "Уровень 1: Сверху"));
    ASSERT_TRUE(click_and_settle(w, "Уровень 1: сортировка по — Цвет ячейки"));
    EXPECT_EQ(w.app.data_dialog->levels[0].colour, 0xFF0000u);
    ASSERT_TRUE(click_and_settle(w, "Уровень 1: сортировка по — Цвет шрифта"));
    EXPECT_EQ(w.app.data_dialog->levels[0].by, app::SORT_BY_VALUE);
    EXPECT_EQ(w.app.data_dialog->levels[0].colour, 0u);
    EXPECT_TRUE(node_named(w, "Уровень 1: А → Я"));
}

TEST(DataDialog, ColourSwatchesOfTheColumn) {
    App a = table(2, 4);
    app::CellStyle red;
    red.fill = 0xC00000;
    // Only A3 is filled, so the first column has one colour to offer and the second has none.
    ASSERT_TRUE(a.book.set_style(0, 2, 0, 2, 0, red));
    ASSERT_FALSE(a.open_sort_dialog());
    EXPECT_EQ(a.column_colors(0, 3, true, 0, false), std::vector<std::uint32_t>{0xC00000});
    EXPECT_TRUE(a.column_colors(0, 3, true, 1, false).empty());
    Window w(std::move(a), 1200, 900);
    w.frame();
    ASSERT_TRUE(click_and_settle(w, "Уровень 1: сортировка по — Значения"));
    // The column's own colour wins over the default 0xFFFF00 that a column without fills gets.
    EXPECT_EQ(w.app.data_dialog->levels[0].colour, 0xC00000u);
    EXPECT_TRUE(node_named(w, "Уровень 1: цвет #C00000"));
}

TEST(DataDialog, SortOkSortsAndCloses) {
    App a = blank_app();
    const char* rows[] = {"Имя", "в", "А", "б"};
    for (std::uint32_t r = 0; r < 4; ++r) put(a, r, 0, rows[r]);
    // The 1 sits beside "в" and has to travel with it, which shows that whole rows move and not
    // just the key column.
    put(a, 1, 1, "1");
    select(a, 0, 0, 3, 1);
    ASSERT_FALSE(a.open_sort_dialog());
    Window w(std::move(a), 1200, 900);
    w.frame();
    // Enter acts as the OK button.
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.data_dialog);
    // This also shows that the header was held in place: had "Имя" been sorted with the rest, it
    // would come last and "б" would stand here.
    EXPECT_EQ(w.app.book.text(0, 1, 0), "А");
    EXPECT_EQ(w.app.book.text(0, 3, 0), "в");
    EXPECT_EQ(w.app.book.text(0, 3, 1), "1");
    EXPECT_EQ(w.app.notice->text, "Отсортировано");
}

// "Списки…" opens the lists over the sort dialog, which waits unseen and
// comes back when they close, with the new list among its orders.
TEST(DataDialog, ListsButtonOpensTheListsOverIt) {
    App a = table(2, 4);
    ASSERT_FALSE(a.open_sort_dialog());
    Window w(std::move(a), 1200, 900);
    w.frame();
    ASSERT_TRUE(click_and_settle(w, "Списки…"));
    ASSERT_TRUE(w.app.lists_dialog);
    ASSERT_TRUE(w.app.data_dialog);
    EXPECT_FALSE(w.app.notice && w.app.notice->error);
    w.frame();
    EXPECT_TRUE(node_named(w, "Список: НОВЫЙ СПИСОК"));
    EXPECT_FALSE(node_named(w, "Добавить уровень"));
    w.type("север");
    w.frame();
    // In the lists dialog Enter starts the next item. The sort dialog would take the same key as
    // OK and close, so the later check on data_dialog would catch a key that went to the wrong
    // dialog.
    w.key(key::Enter);
    w.frame();
    w.type("юг");
    w.frame();
    ASSERT_TRUE(click_and_settle(w, "Добавить"));
    // The keys went to the lists, not to the sort dialog under them.
    EXPECT_TRUE(w.app.data_dialog);
    ASSERT_TRUE(click_and_settle(w, "ОК"));
    EXPECT_FALSE(w.app.lists_dialog);
    // The app keeps just the user's own lists here; the built-in ones are not among them.
    EXPECT_EQ(w.app.custom_lists, (app::custom_lists::Lists{{"север", "юг"}}));
    ASSERT_TRUE(w.app.data_dialog);
    w.frame();
    EXPECT_TRUE(node_named(w, "Добавить уровень"));
    // No list, the four built-in ones, then the new one.
    const std::string order = "Уровень 1: настраиваемый список — ";
    for (int i = 0; i < 5; ++i) {
        // The name ends with the list currently chosen and so changes with each click. The button
        // is therefore looked up again by the fixed start of its name on every pass.
        std::optional<tavrinel_ui::ui::AccessNode> button;
        for (const auto& n : w.ia.access_nodes())
            if (n.name.starts_with(order)) button = n;
        ASSERT_TRUE(button) << i;
        w.click(button->rect.x + button->rect.w / 2, button->rect.y + button->rect.h / 2);
        w.frame();
        w.wait(1000);  // clicks apart, not a double click
    }
    // Five clicks lead from no list through indexes 0 to 3, the built-in lists, to 4. A user's
    // list is thus numbered after the built-in ones.
    EXPECT_EQ(w.app.data_dialog->levels[0].list, 4u);
    w.frame();
    EXPECT_TRUE(node_named(w, order + "север, юг…"));
}

TEST(DataDialog, DedupListsTenColumnsAndClearsAll) {
    App a = table(11, 3);
    ASSERT_FALSE(a.open_dedup_dialog());
    Window w(std::move(a), 1200, 900);
    w.frame();
    EXPECT_TRUE(node_named(w, "Заг10"));
    // The dialog shows ten columns at most, while chosen holds an entry for each of the eleven.
    EXPECT_FALSE(node_named(w, "Заг11"));
    ASSERT_TRUE(click_and_settle(w, "Заг2"));
    EXPECT_FALSE(w.app.data_dialog->chosen[1]);
    ASSERT_TRUE(click_and_settle(w, "Выделить все"));
    // The two buttons reach the eleventh column too, although it has no tick box on screen.
    EXPECT_EQ(w.app.data_dialog->chosen, std::vector<bool>(11, true));
    ASSERT_TRUE(click_and_settle(w, "Снять все"));
    EXPECT_EQ(w.app.data_dialog->chosen, std::vector<bool>(11, false));
    // With no column chosen there is no key to compare by, so the run is refused and the dialog
    // stays open for the user to correct it.
    w.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.data_dialog);  // refused: no column
    EXPECT_TRUE(w.app.notice->text.starts_with("Отметьте хотя бы один столбец"));
}

TEST(RemoveDuplicates, KeysAreDisplayedTextsWithoutCase) {
    struct Case {
        const char* what;
        std::vector<std::string> column;  // A2 down, A1 the header
        std::vector<std::string> formats;
        // The fields are the rows removed, then the rows remaining; the header counts in neither.
        app::DedupCount count;
        std::vector<std::string> after;
    } cases[] = {
        {"letter case", {"Ёж", "ёЖ", "ЁЖ", "кот"}, {}, {2, 2}, {"Ёж", "кот", "", ""}},
        {"equal texts of different values", {"1", "1,0", "=1"}, {"0", "0", "0"}, {2, 1}, {"1", "", ""}},
        {"equal values of different formats", {"0,5", "0,5"}, {"0.00", "0%"}, {0, 2}, {"0,50", "50%"}},
        {"no duplicate", {"a", "b"}, {}, {0, 2}, {"a", "b"}},
        {"header only", {}, {}, {0, 0}, {}},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        put(a, 0, 0, "Заголовок");
        for (std::size_t i = 0; i < c.column.size(); ++i) {
            put(a, std::uint32_t(i + 1), 0, c.column[i]);
            if (i < c.formats.size()) ASSERT_TRUE(a.book.set_format(0, std::uint32_t(i + 1), 0, c.formats[i]));
        }
        // This cell lies under the range and must not be pulled up when the rows inside it close
        // up.
        put(a, 20, 0, "ниже");
        // Counted after the cells are put, so that the difference shows the removal's own step
        // alone.
        const std::size_t steps = a.undo.size();
        const grid::Range range{0, 0, std::uint32_t(c.column.size()), 0};
        const std::uint32_t cols[] = {0};
        const auto done = a.remove_duplicates(range, true, cols);
        ASSERT_TRUE(done) << c.what << ": " << done.error();
        EXPECT_EQ(*done, c.count) << c.what;
        // A removal that finds nothing succeeds but adds no undo step, so the user never undoes a
        // step that changed nothing.
        EXPECT_EQ(a.undo.size(), steps + (c.count.removed ? 1 : 0)) << c.what;
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(a.book.text(0, std::uint32_t(i + 1), 0), c.after[i]) << c.what << " row " << i + 2;
        EXPECT_EQ(a.book.text(0, 20, 0), "ниже") << c.what;
    }
}

TEST(RemoveDuplicates, OtherColumnsStayAndTheNoticeCounts) {
    App a = blank_app();
    const char* rows[][3] = {{"К", "З", "вне"}, {"x", "1", "s1"}, {"x", "1", "s2"}, {"y", "2", "s3"}, {"x", "3", "s4"}};
    for (std::uint32_t r = 0; r < 5; ++r)
        for (std::uint32_t c = 0; c < 3; ++c) put(a, r, c, rows[r][c]);
    // Columns A and B are selected; C stays outside and serves to show that the removal moves
    // cells of the range, not whole sheet rows.
    select(a, 0, 0, 4, 1);
    ASSERT_FALSE(a.open_dedup_dialog());
    Window w(std::move(a), 1200, 900);
    w.frame();
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.data_dialog);
    // Only the second x, 1 goes. The row x, 3 stays because both columns make up the key, and the
    // header is not counted, or four rows would remain.
    EXPECT_EQ(w.app.notice->text, "Удалено повторов: 1, осталось уникальных: 3");
    EXPECT_EQ(w.app.book.text(0, 3, 1), "3");
    EXPECT_EQ(w.app.book.text(0, 4, 0), "");
    // The removed row's neighbour in C keeps its place, though A3 and B3 now hold the row that was
    // below.
    EXPECT_EQ(w.app.book.text(0, 2, 2), "s2");
}

// Seeded sheets against the removal as it was: each row's key read cell by
// cell and the first row of each key kept; with and without a header, one or
// two key columns of three, rows above the first repeat, a column beside the
// range left alone, and the step undone and redone.
TEST(RemoveDuplicates, SameAsReadingEachRow) {
    constexpr std::uint32_t ROWS = 3'000;
    // The words mix letter cases, an empty text, and constants and formulas that can show the same
    // text. The formula refers to $D$1 absolutely, so it reads the same cell wherever its row
    // moves, and column D itself does not move.
    const std::vector<std::string> words = {"Ёж", "ёж", "кот", "Кот", "1", "=1", "=$D$1*0", "", "слон", "1,0"};
    for (unsigned seed = 1; seed <= 4; ++seed) {
        // A fixed seed makes a failure repeatable; the messages name it.
        std::mt19937 rng(seed);
        App a = blank_app();
        {
            // The batch lives just in this block, so it is closed before any text is read back.
            auto batch = a.book.batch();
            for (std::uint32_t r = 0; r < ROWS; ++r) {
                // The first repeats come late in some sheets, so rows above them stay.
                const bool early = r < (seed % 2 ? 1'200u : 50u);
                for (std::uint32_t c = 0; c < 3; ++c) {
                    // Column C carries its row number, so rows with equal keys still differ there
                    // and the comparison can tell that the first of them was kept.
                    const std::string w = early && c < 2 ? "ключ " + std::to_string(r) + "-" + std::to_string(c)
                                                         : words[rng() % words.size()];
                    (void)a.book.set_input(0, r, c, c == 2 ? "п" + std::to_string(r) + w : w);
                }
                (void)a.book.set_input(0, r, 3, std::to_string(r));
            }
        }
        // The four seeds cover each pairing: seeds 1 and 2 have no header, 3 and 4 have one; odd
        // seeds use A and B as the key, even ones B alone.
        const bool header = seed > 2;
        const std::vector<std::uint32_t> cols =
            seed % 2 ? std::vector<std::uint32_t>{0, 1} : std::vector<std::uint32_t>{1};
        std::vector<std::vector<std::string>> before(ROWS);
        for (std::uint32_t r = 0; r < ROWS; ++r)
            for (std::uint32_t c = 0; c < 4; ++c) before[r].push_back(a.book.text(0, r, c));
        const std::uint32_t from = header ? 1 : 0;
        // The header goes into the expected rows without its key being recorded, so a data row
        // equal to it is not treated as a duplicate.
        std::vector<std::vector<std::string>> want(before.begin(), before.begin() + from);
        std::set<std::string> keys;
        for (std::uint32_t r = from; r < ROWS; ++r) {
            std::string key;
            // A zero byte closes each column's text. Without it "ab" with "c" and "a" with "bc"
            // would run together into the same key. Empty cells take part like any other text.
            for (std::uint32_t c : cols) key += tavrinel_unicode::casing::to_lower_utf8(before[r][c]) + '\0';
            if (keys.insert(key).second) want.push_back(before[r]);
        }
        // This must be taken before the padding below, after which want always has ROWS rows. The
        // header is subtracted, since the reported count leaves it out.
        const auto remaining = static_cast<std::uint32_t>(want.size() - from);
        while (want.size() < ROWS) want.push_back({"", "", "", ""});
        // The range ends at column C, so column D is outside the removal.
        const auto done = a.remove_duplicates({0, 0, ROWS - 1, 2}, header, cols);
        ASSERT_TRUE(done) << done.error();
        EXPECT_EQ(done->remaining, remaining) << "seed " << seed;
        EXPECT_EQ(done->removed, ROWS - from - remaining) << "seed " << seed;
        const auto sheet_now = [&] {
            std::vector<std::vector<std::string>> out(ROWS);
            for (std::uint32_t r = 0; r < ROWS; ++r)
                for (std::uint32_t c = 0; c < 4; ++c) out[r].push_back(a.book.text(0, r, c));
            return out;
        };
        auto after = sheet_now();
        for (std::uint32_t r = 0; r < ROWS; ++r) {
            // Only the first three columns are compared with want. Its rows were copied with their
            // original D value, but on the sheet D stays put, so D is checked against before
            // instead.
            ASSERT_EQ(std::vector(after[r].begin(), after[r].begin() + 3),
                      std::vector(want[r].begin(), want[r].begin() + 3))
                << "seed " << seed << " row " << r + 1;
            ASSERT_EQ(after[r][3], before[r][3]) << "seed " << seed << ": beside the range, row " << r + 1;
        }
        ASSERT_TRUE(a.undo_step());
        EXPECT_EQ(sheet_now(), before) << "seed " << seed;
        ASSERT_TRUE(a.redo_step());
        // Redo is compared with the sheet read after the removal and not with want, again because
        // of column D.
        EXPECT_EQ(sheet_now(), after) << "seed " << seed;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
