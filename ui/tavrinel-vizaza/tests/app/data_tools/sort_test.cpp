// Sorting: the order of two keys, the keys of cells, the warning before a
// sort that cuts through data, and row and column sorts as one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <set>

#include "app/cells_support.h"
#include "tavrinel-vizaza/app/data_tools/sort.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/model/refs.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cmd = app::cmd;
using app::SortKey;
using app::SortLevel;
using grid::Range;

// These three helpers build the key a cell of one kind would give. Numbers and logicals both use
// the numeric slot, with TRUE as 1 and FALSE as 0, so the kind field alone keeps TRUE apart from
// the number 1.
SortKey num(double v) {
    return {app::KEY_NUMBER, v, {}};
}
SortKey txt(std::string t) {
    return {app::KEY_TEXT, 0, std::move(t)};
}
SortKey logical(bool b) {
    return {app::KEY_LOGICAL, b ? 1.0 : 0.0, {}};
}
// An error key carries no detail, so two errors tie and keep their order. A default-built key is
// the empty one, which is what an empty cell yields in the key test below.
const SortKey ERR{app::KEY_ERROR, 0, {}};
const SortKey EMPTY{};

// Each row compares two one-key rows under a single level. A false result means either that a
// comes after b or that they tie, so the equal cases pin strictness: a comparison that answered
// true for ties would break the sort's ordering contract.
TEST(SortOrder, OneLevel) {
    struct Case {
        const char* shows;
        SortKey a, b;
        bool ascending;
        bool list;
        bool before;  // a strictly before b
    } cases[] = {
        {"numbers ascending", num(1), num(2), true, false, true},
        {"numbers descending", num(1), num(2), false, false, false},
        {"equal numbers neither way", num(2), num(2), true, false, false},
        {"negative zero below zero in the total order", num(-0.0), num(0.0), true, false, true},
        {"number before text", num(9), txt("a"), true, false, true},
        {"text before number descending", txt("a"), num(9), false, false, true},
        {"logical before error", logical(true), ERR, true, false, true},
        {"error first descending", ERR, logical(false), false, false, true},
        {"empty last ascending", EMPTY, num(1), true, false, false},
        {"empty last descending", num(1), EMPTY, false, false, true},
        {"two empties equal", EMPTY, EMPTY, false, false, false},
        {"texts by bytes", txt("b"), txt("c"), true, false, true},
        {"a prefix first", txt("ab"), txt("abc"), true, false, true},
        {"bytes above 0x7F after ASCII", txt("z"), txt("я"), true, false, true},
        {"FALSE before TRUE", logical(false), logical(true), true, false, true},
        {"listed before unlisted descending", num(3), txt("x"), false, true, true},
        {"listed places reverse descending", num(1), num(2), false, true, false},
        {"without a list the kinds reverse", num(3), txt("x"), false, false, false},
    };
    // With a list on the level, a number key stands for a place in the list and a text key for an
    // unlisted value. Descending then reverses the places among themselves but leaves unlisted
    // values after them, whereas without a list the same two keys swap because the kinds reverse.
    for (const auto& c : cases) {
        SortLevel level{.ascending = c.ascending};
        if (c.list) level.list = 4;
        const SortLevel levels[] = {level};
        EXPECT_EQ(app::sorts_before(std::span(&c.a, 1), std::span(&c.b, 1), levels, true), c.before) << c.shows;
    }
}

// The second level only matters where the first ties, and rows that tie on both keep the order
// they came in.
TEST(SortOrder, TheFirstLevelThatDiffersDecidesAndTiesKeepTheirOrder) {
    const SortLevel levels[] = {{.key = 0, .ascending = true}, {.key = 1, .ascending = false}};
    std::vector<app::SortRow> rows = {
        {0, {num(2), num(1)}}, {1, {num(1), num(1)}}, {2, {num(2), num(5)}},
        {3, {num(1), num(1)}}, {4, {EMPTY, num(9)}},  {5, {num(1), EMPTY}},
    };
    // Trace: the first key ascending gives the ones (1, 3, 5), then the twos (0, 2), then the
    // empty (4). Within the ones, rows 1 and 3 tie and stay put while the empty second key of row
    // 5 goes last even though that level descends. Within the twos, 5 precedes 1, so row 2 comes
    // before row 0.
    EXPECT_EQ(app::sorted_sources(rows, levels, false), (std::vector<std::uint32_t>{1, 3, 5, 2, 0, 4}));
}

TEST(SortOrder, CaseKeysPutLowerCaseFirst) {
    // The first argument is the text with case folded and the second is the text as typed. The
    // folded part leads the key, so spelling decides first and case only breaks ties: both forms
    // of b stay ahead of c.
    const std::string b = app::case_key("b", "b"), B = app::case_key("b", "B"), c = app::case_key("c", "c");
    EXPECT_LT(b, B);
    EXPECT_LT(B, c);
    // The second half holds the typed text with its case swapped. In bytes 'B' is below 'b', so
    // swapping makes the lower-case original the smaller key. The explicit length 3 is needed
    // because the literal contains a NUL, at which a plain C string would end.
    EXPECT_EQ(b, std::string("b\0B", 3));
}

TEST(SortOrder, ListPlaces) {
    const std::vector<std::string> list = {"Пн", "Вт", "Ср"};
    struct Case {
        const char* text;
        std::optional<std::uint32_t> place;
    } cases[] = {{"Пн", 0}, {"  ср. ", 2}, {"ВТ..", 1}, {"Чт", std::nullopt}, {"", std::nullopt}};
    // Matching ignores case, surrounding spaces and trailing dots, so "  ср. " finds place 2 and
    // "ВТ.." place 1. A value outside the list, the empty text included, has no place rather than
    // a place past the end.
    for (const auto& c : cases) EXPECT_EQ(app::list_place(std::span(list), c.text), c.place) << c.text;
    App a = blank_app();
    EXPECT_EQ(a.sort_list_place(2, "Мар"), 2u);
    EXPECT_EQ(a.sort_list_place(1, "Пятница"), 4u);
    // Indices 0 to 3 come before the user's own lists, so 4 names nothing until a custom list is
    // added and then names the first one. A level that stores a list index depends on this
    // numbering.
    EXPECT_EQ(a.sort_list_place(4, "Пн"), std::nullopt);
    a.custom_lists.push_back(list);
    EXPECT_EQ(a.sort_list_place(4, "ср"), 2u);
}

TEST(SortKeys, OfEachKindOfCell) {
    App a = blank_app();
    // The inputs cover the conversions a key needs: a decimal comma, text folded to lower case, a
    // logical word, an error from a formula, and the two kinds of blank. A formula that returns ""
    // gives an empty text key, which sorts among texts, while a cell with no input gives the empty
    // key, which goes last.
    put(a, 0, 0, {{"12,5", "Ёлка", "ЛОЖЬ", "=1/0", "", "=\"\""}});
    struct Case {
        std::uint32_t col;
        SortKey key;
    } cases[] = {{0, num(12.5)}, {1, txt("ёлка")}, {2, logical(false)}, {3, ERR}, {4, EMPTY}, {5, txt("")}};
    for (const auto& c : cases) EXPECT_EQ(a.sort_key(0, c.col), c.key) << c.col;
}

// The quick sort over one column of the block.
std::vector<std::string> sorted(const Rows& data, bool ascending, std::uint32_t rows) {
    App a = blank_app();
    put(a, 0, 0, data);
    select(a, 0, 0, rows - 1, 0);
    app::Requests req;
    a.run(cmd::Sort{ascending}, req);
    // The streamed text is evaluated only when the expectation fails, and it fails only when a
    // notice exists, so reading through the optional here does not touch an empty one.
    EXPECT_FALSE(a.notice && a.notice->error) << a.notice->text;
    return column(a, 0, 0, rows - 1);
}

// Ascending runs numbers, texts, FALSE, TRUE, errors. Descending reverses that whole chain, kinds
// included, but the empty cell stays at the bottom both ways, so a descending result is not simply
// the ascending one read backwards.
TEST(Sort, KindsInEitherDirection) {
    const Rows data = {{"3"}, {"#Н/Д"}, {""}, {"ИСТИНА"}, {"b"}, {"1"}, {"a"}, {"ЛОЖЬ"}};
    EXPECT_EQ(sorted(data, true, 8), (std::vector<std::string>{"1", "3", "a", "b", "ЛОЖЬ", "ИСТИНА", "#Н/Д", ""}));
    EXPECT_EQ(sorted(data, false, 8), (std::vector<std::string>{"#Н/Д", "ИСТИНА", "ЛОЖЬ", "b", "a", "3", "1", ""}));
}

TEST(Sort, OneDataRowChangesNothingAndKeepsTheSelection) {
    App a = blank_app();
    put(a, 0, 0, {{"Имя", "Сумма"}, {"б", "2"}, {"", ""}, {"а", "1"}});
    // The selection holds the header and a single data row, which leaves nothing to reorder. The
    // blank row below separates the last record from this block, and that record must not be drawn
    // in.
    select(a, 0, 0, 1, 1);
    // The anchor is put at the bottom right and the cursor at the top left, so code that rewrote
    // the selection in its usual top-left to bottom-right form would be caught although the range
    // is the same.
    a.anchor = {1, 1};
    a.cursor = {0, 0};
    app::Requests req;
    a.run(cmd::Sort{false}, req);
    EXPECT_EQ(column(a, 1, 0, 1), (std::vector<std::string>{"Сумма", "2"}));
    // A sort with nothing to do records no step; otherwise Undo would appear to do nothing once.
    EXPECT_TRUE(a.undo.empty());
    EXPECT_EQ(a.anchor, (app::Cell{1, 1}));
    EXPECT_EQ(a.cursor, (app::Cell{0, 0}));
}

TEST(Sort, TheHeaderStaysAndTheWholeBlockIsSelectedAfter) {
    App a = blank_app();
    put(a, 0, 0, {{"Имя", "Сумма"}, {"б", "2"}, {"в", "3"}, {"а", "1"}});
    // A single selected cell stands for the block around it, and its column, here the second,
    // supplies the key. Sorting 2, 3, 1 ascending brings the row of "а" to the top under the
    // untouched header.
    select(a, 2, 1, 2, 1);
    app::Requests req;
    a.run(cmd::Sort{true}, req);
    EXPECT_EQ(inputs(a, 0, 0, 3, 1), (Rows{{"Имя", "Сумма"}, {"а", "1"}, {"б", "2"}, {"в", "3"}}));
    // The selection afterwards covers the header as well, so it shows the whole block and not just
    // the rows that moved.
    EXPECT_EQ(a.anchor, (app::Cell{0, 0}));
    EXPECT_EQ(a.cursor, (app::Cell{3, 1}));
    ASSERT_EQ(a.undo.size(), 1u);
    a.run(cmd::Undo{}, req);
    EXPECT_EQ(inputs(a, 0, 0, 3, 1), (Rows{{"Имя", "Сумма"}, {"б", "2"}, {"в", "3"}, {"а", "1"}}));
}

// Calls the sort as the dialog does, with explicit levels and no header. An empty level means
// ascending by the value in column 0, as the cases without a list rely on.
TEST(Sort, LevelsOfTheDialog) {
    struct Case {
        const char* shows;
        Rows data;
        SortLevel level;
        bool case_sensitive;
        std::vector<std::string> want;
    } cases[] = {
        {"a custom list, then the rest, then empties",
         {{"Ср"}, {"Вт"}, {"Яблоко"}, {""}, {"Пн"}},
         {.list = 4},
         false,
         {"Пн", "Вт", "Ср", "Яблоко", ""}},
        {"a custom list descending keeps unlisted after listed",
         {{"Яблоко"}, {"Пн"}, {""}, {"Ср"}, {"Вт"}},
         {.list = 4, .ascending = false},
         false,
         {"Ср", "Вт", "Пн", "Яблоко", ""}},
        {"case-sensitive: lower before upper", {{"b"}, {"A"}, {"a"}}, {}, true, {"a", "A", "b"}},
        {"case-sensitive: b, B, c", {{"c"}, {"B"}, {"b"}}, {}, true, {"b", "B", "c"}},
        {"without case the first comes first", {{"B"}, {"b"}, {"a"}}, {}, false, {"a", "B", "b"}},
        {"a built-in list of months", {{"мар"}, {"Янв"}, {"фев"}}, {.list = 2}, false, {"Янв", "фев", "мар"}},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        // The only custom list gets index 4, the one the first two cases name. Its order Пн, Вт,
        // Ср differs from alphabetical order, so a sort that ignored the list would fail.
        a.custom_lists = {{"Пн", "Вт", "Ср"}};
        put(a, 0, 0, c.data);
        const auto rows = static_cast<std::uint32_t>(c.data.size());
        const SortLevel levels[] = {c.level};
        // The sort returns an optional error text, so an empty result is success. The range is top
        // row, left column, bottom row, right column, all counted from zero and inclusive, hence
        // rows - 1.
        EXPECT_FALSE(a.sort_rows_ex({0, 0, rows - 1, 0}, false, levels, c.case_sensitive)) << c.shows;
        EXPECT_EQ(column(a, 0, 0, rows - 1), c.want) << c.shows;
    }
}

// The second column labels the rows so ties become visible: the ones must come out as р, с and the
// twos as п, о, т, each group in its original order.
TEST(Sort, EqualKeysKeepTheirOrder) {
    App a = blank_app();
    put(a, 0, 0, {{"2", "п"}, {"1", "р"}, {"2", "о"}, {"1", "с"}, {"2", "т"}});
    const SortLevel levels[] = {{.key = 0}};
    ASSERT_FALSE(a.sort_rows_ex({0, 0, 4, 1}, false, levels, false));
    EXPECT_EQ(column(a, 1, 0, 4), (std::vector<std::string>{"р", "с", "п", "о", "т"}));
}

TEST(Sort, ByFillColourRedFirstStable) {
    App a = blank_app();
    put(a, 0, 0, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}});
    book::CellStyle red;
    red.fill = 0xFF0000;
    book::CellStyle blue;
    blue.fill = 0x0000FF;
    ASSERT_TRUE(a.book.set_style(0, 1, 0, 1, 0, red));
    ASSERT_TRUE(a.book.set_style(0, 2, 0, 2, 0, blue));
    ASSERT_TRUE(a.book.set_style(0, 3, 0, 3, 0, red));
    // The level asks one question, whether a cell has this fill. Rows 2 and 4 match and go first;
    // the blue row and the unfilled ones all count as not matching, tie, and stay as 1, 3, 5.
    const SortLevel levels[] = {{.by = app::SORT_BY_FILL, .colour = 0xFF0000, .key = 0}};
    ASSERT_FALSE(a.sort_rows_ex({0, 0, 4, 0}, false, levels, false));
    EXPECT_EQ(column(a, 0, 0, 4), (std::vector<std::string>{"2", "4", "1", "3", "5"}));
    // Styles travel with their rows: red is now on top, and the blue of source row 2 sits in row
    // 3, after the two red rows and the first plain one.
    EXPECT_EQ(a.book.range_styles(0, 0, 0, 0, 0)[0].fill, 0xFF0000u);
    EXPECT_EQ(a.book.range_styles(0, 3, 0, 3, 0)[0].fill, 0x0000FFu);
}

TEST(Sort, OnlyTheRangesColumnsMove) {
    App a = blank_app();
    put(a, 0, 0, {{"x1", "2", "y1"}, {"x2", "1", "y2"}});
    // The key is a column of the sheet, not an offset in the range: the range starts at column 1,
    // and the key is 1 rather than 0. The neighbours x and y stay where they were because they lie
    // outside the range.
    const SortLevel levels[] = {{.key = 1}};
    ASSERT_FALSE(a.sort_rows_ex({0, 1, 1, 1}, false, levels, false));
    EXPECT_EQ(inputs(a, 0, 0, 1, 2), (Rows{{"x1", "1", "y1"}, {"x2", "2", "y2"}}));
}

// A relative reference is shifted by the distance its row travels. The row holding 3 goes from the
// first row to the third, so =A1*2 becomes =A3*2 and still computes 6 from its own row.
TEST(Sort, FormulasMoveWithTheirRows) {
    App a = blank_app();
    put(a, 0, 0, {{"3", "=A1*2"}, {"1", "=A2*2"}, {"2", "=A3*2"}});
    const SortLevel levels[] = {{.key = 0}};
    ASSERT_FALSE(a.sort_rows_ex({0, 0, 2, 1}, false, levels, false));
    EXPECT_EQ(inputs(a, 0, 0, 2, 1), (Rows{{"1", "=A1*2"}, {"2", "=A2*2"}, {"3", "=A3*2"}}));
    EXPECT_EQ(a.book.text(0, 2, 1), "6");
}

TEST(Sort, ColumnsLeftToRightShiftFormulasSideways) {
    App a = blank_app();
    put(a, 0, 0, {{"3", "1", "2"}, {"=A1+10", "=B1+10", "=C1+10"}, {"в", "а", "б"}});
    // For a sort of columns the key is a row of the sheet. The columns holding 1, 2, 3 in that row
    // move as wholes, and a formula shifts sideways: =B1+10 moved from B to A reads =A1+10 and
    // gives 11.
    const SortLevel levels[] = {{.key = 0}};
    ASSERT_FALSE(a.sort_cols({0, 0, 2, 2}, levels, false));
    EXPECT_EQ(inputs(a, 0, 0, 2, 2), (Rows{{"1", "2", "3"}, {"=A1+10", "=B1+10", "=C1+10"}, {"а", "б", "в"}}));
    EXPECT_EQ(a.book.text(0, 1, 0), "11");
    EXPECT_EQ(a.anchor, (app::Cell{0, 0}));
    EXPECT_EQ(a.cursor, (app::Cell{2, 2}));
    ASSERT_EQ(a.undo.size(), 1u);
    // The second sort starts from the result of the first. Descending by the texts of row 2 gives
    // в, б, а, which carries 3, 2, 1 along in the top row and so reverses the columns.
    const SortLevel on_texts[] = {{.key = 2, .ascending = false}};
    ASSERT_FALSE(a.sort_cols({0, 0, 2, 2}, on_texts, false));
    EXPECT_EQ(inputs(a, 0, 0, 0, 2), (Rows{{"3", "2", "1"}}));
    EXPECT_EQ(a.book.input(0, 1, 0), "=A1+10");
    // One column, or no level: nothing changes.
    EXPECT_FALSE(a.sort_cols({0, 0, 2, 0}, levels, false));
    EXPECT_FALSE(a.sort_cols({0, 0, 2, 2}, {}, false));
    // Two sorts did work and two calls had nothing to do, so there are two steps and not four.
    EXPECT_EQ(a.undo.size(), 2u);
}

TEST(Sort, UnderAnAutofilterFiltersAgainAndUndoesInOneStep) {
    App a = blank_app();
    put(a, 0, 0, {{"Город", "Число"}, {"Омск", "3"}, {"Тула", "1"}, {"Омск", "2"}, {"Тула", "4"}});
    // The filter's range includes its header row, and the texts to hide are listed by column.
    // Hiding Тула leaves rows 1 and 3 visible before the sort.
    a.filters[0] = app::AutoFilter{.range = {0, 0, 4, 1}, .hidden_texts = {{0, {"Тула"}}}};
    ASSERT_FALSE(a.apply_filter(0));
    ASSERT_TRUE(a.row_axes[0].hidden.contains(2));
    ASSERT_TRUE(a.row_axes[0].hidden.contains(4));
    const SortLevel levels[] = {{.key = 1}};
    // The true argument marks the first row as a header, so it stays out of the sort. Rows the
    // filter hides are sorted along with the visible ones: 1 and 4 belong to Тула and end at the
    // two ends of the block.
    ASSERT_FALSE(a.sort_rows_ex({0, 0, 4, 1}, true, levels, false));
    EXPECT_EQ(column(a, 0, 1, 4), (std::vector<std::string>{"Тула", "Омск", "Омск", "Тула"}));
    // Hidden rows are kept by position, so they have to be worked out again once the contents have
    // moved. Keeping the old {2, 4} would hide one Омск row and show one Тула row.
    EXPECT_EQ(a.row_axes[0].hidden, (std::set<std::uint32_t>{1, 4}));
    // The moved cells and the changed hidden rows share one step. If they were separate, a single
    // Undo would leave the old rows under the new hiding, or the reverse.
    ASSERT_EQ(a.undo.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<app::step::FilterStates>(a.undo[0]));
    EXPECT_EQ(a.undo_names.back(), "Сортировка");
    app::Requests req;
    a.run(cmd::Undo{}, req);
    EXPECT_EQ(column(a, 1, 1, 4), (std::vector<std::string>{"3", "1", "2", "4"}));
    EXPECT_EQ(a.row_axes[0].hidden, (std::set<std::uint32_t>{2, 4}));
    a.run(cmd::Redo{}, req);
    EXPECT_EQ(a.row_axes[0].hidden, (std::set<std::uint32_t>{1, 4}));
}

// The same under the conditions the kernel judges, not value lists: each is
// asked again of the sorted rows, and undo gives back the rows it hid first.
TEST(Sort, UnderFilterConditionsFiltersTheSortedRowsAgain) {
    namespace bf = book::filter;
    // The same red paints the rows and is given to the colour condition, so the two must stay
    // equal for that case to match anything.
    constexpr std::uint32_t RED = 0xFF0000;
    struct Case {
        const char* what;
        std::uint32_t col;
        std::function<void(App&)> set;
        std::set<std::uint32_t> before, after;
    } cases[] = {
        {"custom: greater than 25",
         1,
         [](App& a) { ASSERT_TRUE(a.book.set_filter_cond(0, 1, bf::Custom{.op1 = 2, .text1 = "25"})); },
         {2, 4},
         {1, 2}},
        {"top two",
         1,
         [](App& a) { ASSERT_TRUE(a.book.set_filter_cond(0, 1, bf::Top10{.value = 2})); },
         {1, 2, 4},
         {1, 2, 3}},
        {"bottom two",
         1,
         [](App& a) { ASSERT_TRUE(a.book.set_filter_cond(0, 1, bf::Top10{.top = false, .value = 2})); },
         {1, 3, 5},
         {3, 4, 5}},
        {"a date group: March 2024",
         2,
         [](App& a) {
             // The zero day makes this stand for the whole month: the rows dated 5, 15 and 20
             // March 2024 all stay visible, while April 2024 and January 2023 are hidden.
             const std::uint32_t march[] = {20240300};
             ASSERT_TRUE(a.book.set_filter_dates(0, 2, march));
         },
         {2, 4},
         {1, 2}},
        {"a date period: the month of March",
         2,
         [](App& a) { ASSERT_TRUE(a.book.set_filter_cond(0, 2, bf::Dynamic{24})); },
         {2, 4},
         {1, 2}},
        {"a fill colour",
         1,
         [](App& a) { ASSERT_TRUE(a.book.set_filter_cond(0, 1, bf::Color{.dxf = RED, .cell_color = true})); },
         {2, 4},
         {1, 2}},
    };
    // Each case starts from a fresh book, with the numbers 30, 10, 50, 20, 40 in rows 1 to 5. For
    // "greater than 25" rows 2 and 4 are hidden; after sorting to 10, 20, 30, 40, 50 the same
    // values stand in rows 1 and 2. For "top two" the visible pair moves from rows 3 and 5 to rows
    // 4 and 5.
    for (const Case& c : cases) {
        App a = blank_app();
        put(a, 0, 0,
            {{"Город", "Число", "Дата"},
             {"Омск", "30", "15.03.2024"},
             {"Тула", "10", "02.04.2024"},
             {"Орёл", "50", "20.03.2024"},
             {"Омск", "20", "10.01.2023"},
             {"Тула", "40", "05.03.2024"}});
        // The painted rows hold 30, 50 and 40, which are also the March rows. That is why the
        // number, date and colour conditions hide the same rows here.
        for (const std::uint32_t r : {1u, 3u, 5u}) {
            book::CellStyle red;
            red.fill = RED;
            ASSERT_TRUE(a.book.set_style(0, r, 1, r, 1, red));
        }
        // Order matters: the autofilter's range is set in the book first, the condition is
        // attached to it next, and the app then reloads its own copy, on which apply_filter works.
        ASSERT_TRUE(a.book.set_autofilter(0, Range{0, 0, 5, 2}));
        c.set(a);
        a.reload_filter(0);
        // A failed ASSERT inside a case's lambda leaves only that lambda, so this check stops the
        // test if the condition never reached the app's filter.
        ASSERT_TRUE(a.filters[0] && a.filters[0]->filtered(c.col)) << c.what;
        ASSERT_FALSE(a.apply_filter(0)) << c.what;
        ASSERT_EQ(a.row_axes[0].hidden, c.before) << c.what;
        const SortLevel levels[] = {{.key = 1}};
        ASSERT_FALSE(a.sort_rows_ex({0, 0, 5, 2}, true, levels, false)) << c.what;
        EXPECT_EQ(column(a, 1, 1, 5), (std::vector<std::string>{"10", "20", "30", "40", "50"})) << c.what;
        EXPECT_EQ(a.row_axes[0].hidden, c.after) << c.what;
        // The app keeps its own set of hidden rows and the book keeps its own; both must agree
        // after the sort. The set is ordered, so it can be compared with the book's ascending list
        // directly.
        EXPECT_EQ(book::hidden_lines(a.book, 0, true, 1, 5), std::vector<std::uint32_t>(c.after.begin(), c.after.end()))
            << c.what;
        ASSERT_EQ(a.undo.size(), 1u) << c.what;
        app::Requests req;
        a.run(cmd::Undo{}, req);
        EXPECT_EQ(column(a, 1, 1, 5), (std::vector<std::string>{"30", "10", "50", "20", "40"})) << c.what;
        EXPECT_EQ(a.row_axes[0].hidden, c.before) << c.what;
    }
}

TEST(Sort, Refusals) {
    struct Case {
        const char* shows;
        std::function<void(App&)> before;
        const char* text;
    } cases[] = {
        {"a bulk job runs", [](App& a) { a.bulk_job.emplace(); }, "Сначала завершите или отмените операцию"},
        {"the open edit is refused",
         [](App& a) {
             // The half-typed formula sits in a cell outside the range to be sorted. An edit left
             // open blocks the sort wherever it is, because it has to be committed first and this
             // one cannot be.
             a.cell_editor = edit::Editor::typed({0, 5, 5}, "=СУММ((");
         },
         "Завершите текущую правку ячейки"},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        put(a, 0, 0, {{"2"}, {"1"}});
        c.before(a);
        const SortLevel levels[] = {{.key = 0}};
        // Each refusal comes back as the returned text and happens before any write, so the column
        // still reads 2, 1.
        EXPECT_EQ(a.sort_rows_ex({0, 0, 1, 0}, false, levels, false), std::optional<std::string>(c.text)) << c.shows;
        EXPECT_EQ(column(a, 0, 0, 1), (std::vector<std::string>{"2", "1"})) << c.shows;
        a.bulk_job.reset();
    }
    App a = blank_app();
    app::Requests req;
    // The command has no return value for its caller, so on an empty sheet the failure is reported
    // as an error notice instead.
    a.run(cmd::Sort{true}, req);
    EXPECT_EQ(notice_of(a), "Нечего сортировать: выделите данные");
    EXPECT_TRUE(a.notice->error);
}

TEST(Sort, AProtectedCellStopsTheWritesAndKeepsWhatWasWritten) {
    App a = blank_app();
    put(a, 0, 0, {{"3"}, {"2"}, {"1"}});
    // The first cell is unlocked before the sheet is protected, so it is the only one of the three
    // that accepts a write.
    ASSERT_TRUE(a.book.set_cell_protection(0, 0, 0, 0, 0, false, false));
    ASSERT_TRUE(a.book.protect_sheet(0, "", 0));
    const SortLevel levels[] = {{.key = 0}};
    const auto e = a.sort_rows_ex({0, 0, 2, 0}, false, levels, false);
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->empty());
    // Trace: the first cell takes the 1, the middle row keeps its own 2, and the write of 3 into
    // the last, locked cell is refused. What was written before the refusal stays and is covered
    // by one undo step, so the old order can be brought back.
    EXPECT_EQ(column(a, 0, 0, 2), (std::vector<std::string>{"1", "2", "1"}));
    ASSERT_EQ(a.undo.size(), 1u);
    EXPECT_EQ(a.anchor, (app::Cell{0, 0}));
    EXPECT_EQ(a.cursor, (app::Cell{0, 0}));
}

TEST(Sort, HostileBlockUnderAFilter) {
    // 2,000 rows of every kind, long texts and formulas among them, half of
    // them hidden by the filter before and after the sort.
    constexpr std::uint32_t ROWS = 2'000;
    App a = blank_app();
    std::string long_text;
    for (int i = 0; i < 32'767; ++i) long_text += "я";
    Rows data{{"Ключ", "Город"}};
    // The remainder by 6 chooses the kind of key, and the default branch leaves it empty. The city
    // follows the parity of i, so exactly half of the rows are Тула and hidden.
    for (std::uint32_t i = 0; i < ROWS; ++i) {
        std::string key;
        switch (i % 6) {
            case 0:
                key = std::to_string((i * 7919) % 1000);
                break;
            case 1:
                key = "#Н/Д";
                break;
            case 2:
                // Of the values of i that reach this branch, 2 and 1502 take the long text, which
                // is 65,534 bytes in UTF-8. The others share a limited set of words, so ties
                // occur.
                key = i % 500 == 2 ? long_text : "слово " + std::to_string(i % 97);
                break;
            case 3:
                key = i % 2 ? "ИСТИНА" : "ЛОЖЬ";
                break;
            case 4:
                key = "=" + std::to_string(i % 13) + "*2";
                break;
            default:
                break;
        }
        data.push_back({key, i % 2 ? "Омск" : "Тула"});
    }
    put(a, 0, 0, data);
    a.filters[0] = app::AutoFilter{.range = {0, 0, ROWS, 1}, .hidden_texts = {{1, {"Тула"}}}};
    ASSERT_FALSE(a.apply_filter(0));
    ASSERT_EQ(a.row_axes[0].hidden.size(), ROWS / 2);
    const auto before = inputs(a, 1, 0, ROWS, 1);
    const SortLevel levels[] = {{.key = 0, .ascending = false}};
    ASSERT_FALSE(a.sort_rows_ex({0, 0, ROWS, 1}, true, levels, false));
    std::vector<SortKey> keys;
    for (std::uint32_t r = 1; r <= ROWS; ++r) keys.push_back(a.sort_key(r, 0));
    // Comparing neighbours is enough because the order is transitive. The test is that no key
    // comes strictly before the one above it, so ties pass.
    for (std::size_t k = 1; k < keys.size(); ++k)
        ASSERT_FALSE(app::sorts_before(std::span(&keys[k], 1), std::span(&keys[k - 1], 1), levels, true)) << k;
    EXPECT_EQ(keys.front().kind, app::KEY_ERROR);
    EXPECT_EQ(keys.back().kind, app::KEY_EMPTY);
    // The two counts together prove the set: as many hidden rows as there are Тула rows, and every
    // one of them a Тула row, so none of the hidden rows is Омск.
    std::size_t hidden_tula = 0;
    for (std::uint32_t r : a.row_axes[0].hidden) hidden_tula += a.book.input(0, r, 1) == "Тула";
    EXPECT_EQ(hidden_tula, ROWS / 2);
    EXPECT_EQ(a.row_axes[0].hidden.size(), ROWS / 2);
    ASSERT_EQ(a.undo.size(), 1u);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(inputs(a, 1, 0, ROWS, 1), before);
}

// The copies a sort or a removal of duplicates writes, read a block of rows
// at a time, against each source cell read alone: seeded inputs, formulas,
// formats and styles over more rows than one block read, the sources in a
// shuffled order and with rows left out.
TEST(Sort, CopiesReadInBlocksAsCellByCell) {
    constexpr std::uint32_t ROWS = 5'000, COLS = 20;
    const std::vector<std::string> inputs = {"ёж", "=A1+1", "=$B$2&C3", "12,5", "ИСТИНА", "=1/0", "'007", "01.02.2026"};
    const std::vector<std::string> codes = {"0,00", "ДД.ММ.ГГГГ", "@", "0%"};
    for (unsigned seed = 1; seed <= 2; ++seed) {
        std::mt19937 rng(seed);
        App a = blank_app();
        {
            // The inner block ends the batch before styles and formats are set. About a quarter of
            // the cells get an input, so the block reads also meet many empty cells.
            auto batch = a.book.batch();
            for (std::uint32_t r = 0; r < ROWS; ++r)
                for (std::uint32_t c = 0; c < COLS; ++c)
                    if (rng() % 4 == 0) (void)a.book.set_input(0, r, c, inputs[rng() % inputs.size()]);
        }
        book::CellStyle styled;
        styled.bold = true;
        styled.fill = 0x336699;
        for (std::uint32_t r = 0; r < ROWS; r += 1 + rng() % 50) {
            const std::uint32_t c = rng() % COLS;
            // A style covers up to three cells in a row, cut off at the last column, so styled
            // cells often have no input and a copy must carry the style alone.
            ASSERT_TRUE(a.book.set_style(0, r, c, r, std::min(c + 2, COLS - 1), styled));
            ASSERT_TRUE(a.book.set_format(0, r, c, codes[rng() % codes.size()]));
        }
        // The first seed keeps every row, as a sort does; the second drops about a third, as a
        // removal of duplicates does. Both are then shuffled, so neighbouring copies come from
        // distant blocks.
        std::vector<std::uint32_t> sources;
        for (std::uint32_t r = 0; r < ROWS; ++r)
            if (seed == 1 || rng() % 3 != 0) sources.push_back(r);
        std::shuffle(sources.begin(), sources.end(), rng);
        const std::uint32_t first = 2;
        // The last row is inclusive, so the span is four rows longer than the copies: first to
        // first + size - 1 are filled and the remaining four must be cleared.
        const std::uint32_t last = first + std::uint32_t(sources.size()) + 3;
        const std::vector<app::Edit> edits = a.row_edits(1, COLS - 1, first, sources, last);
        std::size_t i = 0;
        // The edits come row by row and, within a row, column by column from 1, and the running
        // index i relies on that. Column 0 is outside the copied columns and must not appear.
        for (std::size_t k = 0; k < sources.size(); ++k)
            for (std::uint32_t c = 1; c < COLS; ++c, ++i) {
                ASSERT_LT(i, edits.size());
                const app::Snap s = a.snapshot(0, sources[k], c);
                const app::Edit& e = edits[i];
                ASSERT_EQ(e.row, first + k);
                ASSERT_EQ(e.col, c);
                // The shift is the target row minus the source row and may be negative, so it is
                // computed in signed 64 bits; unsigned subtraction would wrap. A copy from row 0
                // to row 2 turns =A1+1 into =A3+1, while the $B$2 part of another formula stays as
                // it is.
                ASSERT_EQ(e.input, refs::shift_formula(s.input, std::int64_t(first + k) - sources[k], 0))
                    << "seed " << seed << " source " << sources[k] << " column " << c;
                ASSERT_EQ(e.format, s.format) << "seed " << seed << " source " << sources[k] << " column " << c;
                ASSERT_TRUE(e.style == s.style_or_default())
                    << "seed " << seed << " source " << sources[k] << " column " << c;
            }
        // The rows below the copies are cleared.
        EXPECT_EQ(edits.size() - i, std::size_t(last - first + 1 - sources.size()) * (COLS - 1));
    }
}

// Rows carried by the kernel as they are, against the same rows written as
// edits (the way before): two books of one seed, values of every kind,
// formulas reading inside and outside the block and one beside it reading
// into it, references pushed off the sheet, formats, styles and unlocked
// cells, a shuffled order (a sort) and kept rows with a cleared tail (a
// removal of duplicates), each step undone and redone.
TEST(Sort, RowsCarriedAsTheirEditsWrite) {
    constexpr std::uint32_t ROWS = 1'300, COLS = 8;
    const std::vector<std::string> values = {"12,5", "-3", "ИСТИНА",     "#Н/Д", "'007",
                                             "Ёж",   "ёж", "01.02.2026", "",     "текст"};
    const std::vector<std::string> codes = {"0,00", "ДД.ММ.ГГГГ", "@", "0%", "Основной"};
    struct Case {
        const char* what;
        std::uint32_t first, last;  // the block's rows; its columns are 1 to COLS - 2
        bool subset;
    } cases[] = {
        {"a sort of the whole sheet", 0, ROWS - 1, false},
        {"a sort inside the sheet", 7, ROWS - 9, false},
        {"kept rows from the top", 0, ROWS - 1, true},
        {"kept rows inside the sheet", 40, ROWS - 3, true},
    };
    for (unsigned seed = 1; seed <= 2; ++seed)
        for (const Case& c : cases) {
            // The generator is created inside from the seed, so each call draws the same sequence
            // and both books get the same cells and the same sources. Moving it outside would give
            // the second book different data.
            const auto fill = [&](App& a) {
                std::mt19937 rng(seed);
                auto batch = a.book.batch();
                for (std::uint32_t r = 0; r < ROWS; ++r)
                    for (std::uint32_t col = 0; col < COLS; ++col) {
                        // A formula reads only columns left of its own, so no
                        // order of rows makes a cycle (whose values hang on the order).
                        const std::string n = std::to_string(r + 1);
                        // Column 1 reads A, column 2 reads B, and so on. The clamp only keeps
                        // column 0 from producing a letter before A; that column takes plain
                        // numbers and never a formula.
                        const std::string left(1, char('A' + std::max(col, 1u) - 1));
                        const std::string formulas[] = {"=A" + n + "+1",
                                                        "=" + left + std::to_string(r + 3) + "&\"-\"",
                                                        "=$A$5*2",
                                                        "=SUM(" + left + "1:" + left + "10)",
                                                        "=$" + left + "$7",
                                                        "=ROW()",
                                                        "=" + left + std::to_string(std::max(r, 2u) - 1) + "*2",
                                                        "=1/0"};
                        // About a third of the inner cells are formulas and the rest values.
                        // Column 0 and the last column lie outside the moved block; the last one
                        // holds formulas reading into it, whose results must follow the move in
                        // both books.
                        const unsigned pick = rng() % 3;
                        const std::string input = col == 0 ? std::to_string(r % 50)
                                                  : col == COLS - 1
                                                      ? (rng() % 4 == 0 ? "=C" + n + "&B7" : std::to_string(r))
                                                  : pick == 0 ? formulas[rng() % std::size(formulas)]
                                                              : values[rng() % values.size()];
                        (void)a.book.set_input(0, r, col, input);
                    }
                book::CellStyle look;
                look.bold = true;
                look.fill = 0x336699;
                for (std::uint32_t r = 0; r < ROWS; r += 1 + rng() % 20) {
                    const std::uint32_t col = rng() % COLS;
                    (void)a.book.set_style(0, r, col, r, std::min(col + 2, COLS - 1), look);
                    (void)a.book.set_format(0, r, col, codes[rng() % codes.size()]);
                    if (rng() % 3 == 0) (void)a.book.set_cell_protection(0, r, col, r, col, false, rng() % 2 == 0);
                }
                std::vector<std::uint32_t> sources;
                // A whole block is shuffled, which makes a permutation of its rows. A subset keeps
                // its ascending order, so the rows close up toward the top and leave a tail to
                // clear.
                for (std::uint32_t r = c.first; r <= c.last; ++r)
                    if (!c.subset || rng() % 3 != 0) sources.push_back(r);
                if (!c.subset) std::shuffle(sources.begin(), sources.end(), rng);
                return sources;
            };
            App carried = blank_app(), written = blank_app();
            const std::vector<std::uint32_t> sources = fill(carried);
            ASSERT_EQ(fill(written), sources);
            // Flattens each cell to one string of input, shown text, format, look and protection.
            // Comparing the shown text as well as the input catches values that were not
            // recalculated after a move.
            const auto sheet = [](const App& a) {
                std::vector<std::string> out;
                const auto styles = a.book.range_styles(0, 0, 0, ROWS - 1, COLS - 1);
                for (std::uint32_t r = 0; r < ROWS; ++r)
                    for (std::uint32_t col = 0; col < COLS; ++col) {
                        const auto locks = a.book.cell_protection(0, r, col);
                        const book::CellStyle& look = styles[r * COLS + col];
                        out.push_back(a.book.input(0, r, col) + " | " + a.book.text(0, r, col) + " | " +
                                      a.book.format(0, r, col) + " | " + (look.bold ? "b" : "") +
                                      std::to_string(look.fill.value_or(0)) + " | " +
                                      (locks ? std::to_string(locks->first) + std::to_string(locks->second) : "?"));
                    }
                return out;
            };
            const auto same = [&](const char* when) {
                const auto a = sheet(carried), b = sheet(written);
                for (std::size_t i = 0; i < a.size(); ++i)
                    ASSERT_EQ(a[i], b[i]) << c.what << ", seed " << seed << ", " << when << ": row " << i / COLS + 1
                                          << " column " << i % COLS;
            };
            const auto before = sheet(carried);
            // The result is nested: an empty outer optional means the kernel declined and changed
            // to another way is needed, while a filled inner one is an error. Both have to be told
            // apart before the books are compared.
            const auto done = carried.carry_rows(1, COLS - 2, c.first, sources, c.last);
            ASSERT_TRUE(done) << c.what << ": refused";
            ASSERT_FALSE(*done) << c.what << ": " << **done;
            ASSERT_FALSE(written.apply(written.row_edits(1, COLS - 2, c.first, sources, c.last)));
            same("after");
            ASSERT_EQ(carried.undo.size(), 1u);
            // Undo and redo run in step on both books, so each comparison sees the two at the same
            // point of their history. The carried book is also compared with its own first state.
            ASSERT_TRUE(carried.undo_step());
            ASSERT_TRUE(written.undo_step());
            same("undone");
            EXPECT_EQ(sheet(carried), before) << c.what;
            ASSERT_TRUE(carried.redo_step());
            ASSERT_TRUE(written.redo_step());
            same("redone");
        }
}

// The kernel refuses what it cannot carry (a spill's cells are no cells of
// its own), and the sort writes edits then.
TEST(Sort, ASpillOnTheSheetTakesTheEdits) {
    App a = blank_app();
    put(a, 0, 0, {{"3"}, {"1"}, {"2"}});
    put(a, 0, 3, {{"=SEQUENCE(2)"}});
    // Source rows in target order: row 1 holds the 1, row 2 the 2 and row 0 the 3, which is the
    // order the sort below arrives at.
    const std::vector<std::uint32_t> sources = {1, 2, 0};
    // Only the outer optional is tested, so this asks for a refusal and not for an error. The sort
    // that follows must still succeed by writing edits, and the spilled 2 in the second row must
    // survive it.
    EXPECT_FALSE(a.carry_rows(0, 0, 0, sources, 2));
    const SortLevel levels[] = {{.key = 0}};
    ASSERT_FALSE(a.sort_rows_ex({0, 0, 2, 0}, false, levels, false));
    EXPECT_EQ(column(a, 0, 0, 2), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(a.book.text(0, 1, 3), "2");
}

// The warning before a sort.
// Seeded sheets sorted as the dialog's OK runs it, against the order the
// keys read cell by cell give through sorted_sources: more rows than one
// block read, levels by value, by a list and by fill, with and without
// case, formulas that move with their rows, and the step undone and redone.
TEST(Sort, SameAsKeysReadCellByCell) {
    constexpr std::uint32_t ROWS = 16'384 + 900;
    const std::vector<std::string> words = {"Ёж",   "ёж", "кот", "Кот", "1",   "2,5",  "=1", "ИСТИНА",
                                            "=1/0", "",   "вт",  "ПН",  "пт.", "слон", "-3"};
    book::CellStyle red;
    red.fill = 0xFF0000;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        std::mt19937 rng(seed);
        App a = blank_app();
        {
            auto batch = a.book.batch();
            for (std::uint32_t r = 0; r < ROWS; ++r) {
                // The words repeat often over so many rows, so ties are frequent and a lost order
                // among equal keys would show. The third column reads its own row's first cell and
                // adds the row number, which gives each row a text that names its source.
                for (std::uint32_t c = 0; c < 2; ++c) (void)a.book.set_input(0, r, c, words[rng() % words.size()]);
                (void)a.book.set_input(0, r, 2, "=A" + std::to_string(r + 1) + "&\"-" + std::to_string(r) + "\"");
            }
        }
        for (std::uint32_t r = 0; r < ROWS; r += 1 + rng() % 9) ASSERT_TRUE(a.book.set_style(0, r, 1, r, 1, red));
        // The seeds vary one thing each: the second seed uses a list on the first level and
        // ignores case, the third sorts the second level by fill, and the first seed turns the
        // last level to descending.
        const std::vector<SortLevel> levels = {
            {.list = seed == 2 ? std::optional<std::uint32_t>(0) : std::nullopt, .key = 0},
            {.by = seed == 3 ? app::SORT_BY_FILL : app::SORT_BY_VALUE,
             .colour = 0xFF0000,
             .key = 1,
             .ascending = false},
            {.key = 0, .ascending = seed != 1}};
        const bool case_sensitive = seed != 2;
        std::vector<app::SortRow> rows;
        // These keys are read one row at a time, which makes them an independent reference for the
        // sort's reading in blocks. They have to be taken before the sort moves anything.
        for (std::uint32_t r = 0; r < ROWS; ++r) rows.push_back({r, a.row_keys(r, levels, case_sensitive)});
        const std::vector<std::uint32_t> order = app::sorted_sources(std::move(rows), levels, true);
        const auto sheet_now = [&] {
            std::vector<std::string> out;
            for (std::uint32_t r = 0; r < ROWS; ++r)
                for (std::uint32_t c = 0; c < 3; ++c) out.push_back(a.book.text(0, r, c));
            return out;
        };
        const std::vector<std::string> before = sheet_now();
        std::vector<std::string> want;
        // The expected sheet is the old texts in the new row order. This holds for the formulas
        // too: they shift with their row, so each reads the same first cell value as before.
        for (std::uint32_t source : order)
            for (std::uint32_t c = 0; c < 3; ++c) want.push_back(before[source * 3 + c]);
        ASSERT_FALSE(a.sort_rows_ex({0, 0, ROWS - 1, 2}, false, levels, case_sensitive)) << "seed " << seed;
        const std::vector<std::string> after = sheet_now();
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(after[i], want[i]) << "seed " << seed << " row " << i / 3 + 1 << " column " << i % 3;
        ASSERT_TRUE(a.undo_step());
        EXPECT_EQ(sheet_now(), before) << "seed " << seed;
        ASSERT_TRUE(a.redo_step());
        EXPECT_EQ(sheet_now(), after) << "seed " << seed;
    }
}

// A proposal is made only when data lies to the left or right of the selection. More rows below do
// not count, a single cell already stands for its block, and several areas have no one range to
// widen.
TEST(SortWarning, Proposal) {
    struct Case {
        const char* shows;
        std::function<void(App&)> select_it;
        std::optional<Range> proposed;
    } cases[] = {
        {"a column beside data", [](App& a) { select(a, 0, 0, 9, 0); }, Range{0, 0, 9, 1}},
        {"the right column beside data", [](App& a) { select(a, 0, 1, 9, 1); }, Range{0, 0, 9, 1}},
        {"only taller", [](App& a) { select(a, 0, 0, 4, 1); }, std::nullopt},
        {"one cell", [](App& a) { select(a, 3, 0, 3, 0); }, std::nullopt},
        {"several areas",
         [](App& a) {
             a.select_areas({Range{0, 0, 2, 0}, Range{5, 0, 9, 0}});
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        Rows data;
        for (int i = 0; i < 10; ++i) data.push_back({std::to_string(10 - i), "б" + std::to_string(i)});
        put(a, 0, 0, data);
        c.select_it(a);
        EXPECT_EQ(a.sort_expansion(), c.proposed) << c.shows;
        app::Requests req;
        a.run(cmd::Sort{true}, req);
        // The warning appears exactly when there is a proposal, and it stores the range and the
        // action so the answer can carry on with them.
        EXPECT_EQ(a.sort_warn.shown, c.proposed.has_value()) << c.shows;
        if (c.proposed) {
            EXPECT_EQ(a.sort_warn.range, *c.proposed) << c.shows;
            EXPECT_EQ(a.sort_warn.action, app::SORT_ASCENDING) << c.shows;
            EXPECT_EQ(a.book.input(0, 0, 0), "10") << c.shows;  // nothing sorted yet
            EXPECT_TRUE(a.modal_open());
        }
    }
}

TEST(SortWarning, Answers) {
    // Both answers sort the first column to 1, 2, 3. Widened, the letters follow their numbers as
    // а, б, в; not widened, they stay as в, а, б beside numbers they did not belong to.
    for (bool widen : {true, false}) {
        App a = blank_app();
        put(a, 0, 0, {{"3", "в"}, {"1", "а"}, {"2", "б"}});
        select(a, 0, 0, 2, 0);
        a.walk = App::Walk{a.selection(), {1, 0}};
        app::Requests req;
        a.run(cmd::Sort{true}, req);
        ASSERT_TRUE(a.sort_warn.shown);
        EXPECT_FALSE(a.answer_sort_warn({a.sort_warn.range, a.sort_warn.action, widen}));
        EXPECT_FALSE(a.sort_warn.shown);
        EXPECT_EQ(column(a, 0, 0, 2), (std::vector<std::string>{"1", "2", "3"})) << widen;
        EXPECT_EQ(column(a, 1, 0, 2),
                  widen ? (std::vector<std::string>{"а", "б", "в"}) : (std::vector<std::string>{"в", "а", "б"}))
            << widen;
        EXPECT_EQ(a.selection(), widen ? (Range{0, 0, 2, 1}) : (Range{0, 0, 2, 0}));
    }
}

TEST(SortWarning, WideningKeepsTheActiveCell) {
    App a = blank_app();
    put(a, 0, 0, {{"3", "в"}, {"1", "а"}, {"2", "б"}});
    // The selected column is the right one, so widening adds a column on its left and moves the
    // selection's corner. The active cell must stay at row 2, column 1 and not jump to the new
    // corner.
    select(a, 0, 1, 2, 1);
    a.walk = App::Walk{a.selection(), {2, 1}};
    app::Requests req;
    // Removing duplicates raises the same warning as a sort; the stored action tells the answer
    // which of the two to continue.
    a.run(cmd::RemoveDuplicates{}, req);
    ASSERT_TRUE(a.sort_warn.shown);
    EXPECT_EQ(a.sort_warn.action, app::DEDUP_DIALOG);
    // The dialog it opens is still to come; the selection is widened first.
    (void)a.answer_sort_warn({a.sort_warn.range, a.sort_warn.action, true});
    EXPECT_EQ(a.selection(), (Range{0, 0, 2, 1}));
    EXPECT_EQ(a.active_cell(), (app::Cell{2, 1}));
}

}  // namespace TAVRINEL_FILE_LOCAL
