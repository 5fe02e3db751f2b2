// The data tools' pure rules: data-table plans, consolidation sources and
// categories, table looks, outline groups and the tools' small helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "tavrinel-vizaza/model/data_tools.h"
#include "tavrinel-vizaza/model/tool_helpers.h"

namespace TAVRINEL_FILE_LOCAL {

namespace vz = tavrinel_vizaza;
using vz::data_table::Cell;
using vz::data_table::Item;
using vz::grid::Range;

TEST(DataTablePlan, CellsToComputeAndRefusals) {
    // A range is first row, first column, last row, last column, counted from 0, so this is B4:C5
    // with C5 as its one result cell. The row input takes its value from the top row (3, 2), the
    // column input from the left column (4, 1). The formula cell is the left one for a row input,
    // the top one for a column input and the corner (3, 1) for both.
    const Range two{3, 1, 4, 2};
    EXPECT_EQ(vz::data_table::plan(two, true, false).value(),
              (std::vector<Item>{{Cell{3, 2}, std::nullopt, {4, 2}, {4, 1}}}));
    EXPECT_EQ(vz::data_table::plan(two, false, true).value(),
              (std::vector<Item>{{std::nullopt, Cell{4, 1}, {4, 2}, {3, 2}}}));
    EXPECT_EQ(vz::data_table::plan(two, true, true).value(),
              (std::vector<Item>{{Cell{3, 2}, Cell{4, 1}, {4, 2}, {3, 1}}}));
    // The top row and left column of the 3 by 3 range hold inputs and formulas, which leaves 2 by
    // 2 results.
    const auto wide = vz::data_table::plan(Range{0, 0, 2, 2}, false, true).value();
    ASSERT_EQ(wide.size(), 4u);
    EXPECT_EQ(wide[1].result, (Cell{1, 2}));  // row by row
    EXPECT_EQ(wide[2].result, (Cell{2, 1}));
    // The pair without inputs also gets the size error, so the size is checked before the inputs.
    for (auto [row, col] : {std::pair{true, false}, {false, true}, {true, true}, {false, false}})
        EXPECT_EQ(vz::data_table::plan(Range{0, 0, 0, 4}, row, col).error(), vz::data_table::SIZE_ERROR);
    EXPECT_EQ(vz::data_table::plan(two, false, false).error(), vz::data_table::INPUT_ERROR);
}

TEST(ConsolidateSource, WrittenAndRead) {
    // A name made only of letters and digits, Cyrillic included, stays bare, while a space,
    // underscore or dot brings quotes. An empty name gets none.
    const std::pair<const char*, const char*> written[] = {
        {"Лист1", "Лист1!A1:C10"}, {"Итоги 2024", "'Итоги 2024'!A1:C10"}, {"a_b", "'a_b'!A1:C10"},
        {"v1.2", "'v1.2'!A1:C10"}, {"O'Brien", "'O'Brien'!A1:C10"},       {"", "!A1:C10"},
    };
    for (auto [name, text] : written) EXPECT_EQ(vz::consolidate::source_text(name, Range{0, 0, 9, 2}), text) << name;
    EXPECT_EQ(vz::consolidate::source_text("Лист1", Range{1, 1, 1, 1}), "Лист1!B2");

    const std::vector<std::string> sheets = {"Итоги", "Лист1", "Итоги 2024"};
    using Source = vz::consolidate::Source;
    // Sheet names match without regard to case, also in Cyrillic, and spaces around the name and
    // the reference are dropped. A reference without a sheet takes the index passed as the last
    // argument, here 2. An unknown sheet or an unreadable reference gives nothing.
    const std::pair<const char*, std::optional<Source>> read[] = {
        {"'лист1'!a1:b2", Source{1, {0, 0, 1, 1}}},
        {"B5", Source{2, {4, 1, 4, 1}}},
        {"  'Итоги 2024' ! C3 ", Source{2, {2, 2, 2, 2}}},
        {"ИТОГИ!A1", Source{0, {0, 0, 0, 0}}},
        {"Нет!A1", std::nullopt},
        {"Лист1!", std::nullopt},
        {"Лист1!zz", std::nullopt},
        {"", std::nullopt},
    };
    for (auto [text, want] : read) EXPECT_EQ(vz::consolidate::parse_source(text, sheets, 2), want) << text;
    EXPECT_EQ(vz::consolidate::parse_source("Лист1!A1", {}, 0), std::nullopt);
}

TEST(ConsolidateKeys, OneCategoryPerLowerCaseText) {
    // The calls share this list and their order matters: key_index returns the index of a matching
    // label or appends a new one. Numbers are matched by their text with a decimal comma, so 2.5
    // and "2,5" share index 3.
    std::vector<vz::consolidate::Label> labels;
    using vz::consolidate::Empty;
    EXPECT_EQ(vz::consolidate::key_index(labels, std::string("Москва")), 0u);
    EXPECT_EQ(vz::consolidate::key_index(labels, std::string("МОСКВА")), 0u);
    EXPECT_EQ(vz::consolidate::key_index(labels, 5.0), 1u);
    EXPECT_EQ(vz::consolidate::key_index(labels, std::string("5")), 1u);
    EXPECT_EQ(vz::consolidate::key_index(labels, Empty{}), 2u);
    EXPECT_EQ(vz::consolidate::key_index(labels, 2.5), 3u);
    EXPECT_EQ(vz::consolidate::key_index(labels, std::string("2,5")), 3u);
    ASSERT_EQ(labels.size(), 4u);
    EXPECT_EQ(labels[2].key, "");
    // The label keeps the first spelling met; later ones only match its key.
    EXPECT_EQ(std::get<std::string>(labels[0].value), "Москва");
}

TEST(TableLook, FromTheStyleName) {
    using vz::tables::Look;
    // The colours repeat every seven numbers: Medium 1, 8 and 15 all give (n - 1) % 7 = 0, and 0
    // is treated like 1. A sign of "+" is accepted, but a "-", a missing number or a name outside
    // the three families falls back to the look of Medium2.
    const std::pair<const char*, Look> cases[] = {
        {"TableStyleMedium2", {0x4472C4, 0xFFFFFF, 0xDAE3F3}},
        {"TableStyleMedium1", {0x000000, 0xFFFFFF, 0xE6E6E6}},
        {"TableStyleMedium8", {0x000000, 0xFFFFFF, 0xE6E6E6}},
        {"TableStyleMedium15", {0x000000, 0xFFFFFF, 0xE6E6E6}},
        {"TableStyleLight9", {0x4472C4, 0xFFFFFF, 0xE3EAF6}},
        {"TableStyleLight2", {0xFFFFFF, 0x000000, 0xE3EAF6}},
        {"TableStyleDark3", {0x000000, 0xFFFFFF, 0xF5B88E}},
        {"TableStyleDark1", {0x000000, 0xFFFFFF, 0x969696}},
        {"TableStyleMedium+3", {0xED7D31, 0xFFFFFF, 0xFBE5D6}},
        {"TableStyleMedium0", {0x000000, 0xFFFFFF, 0xE6E6E6}},
        {"TableStyleLight", {0x4472C4, 0xFFFFFF, 0xDAE3F3}},
        {"TableStyleMediumX", {0x4472C4, 0xFFFFFF, 0xDAE3F3}},
        {"TableStyleMedium-3", {0x4472C4, 0xFFFFFF, 0xDAE3F3}},
        {"Моя таблица", {0x4472C4, 0xFFFFFF, 0xDAE3F3}},
        {"", {0x4472C4, 0xFFFFFF, 0xDAE3F3}},
    };
    for (auto [name, look] : cases) EXPECT_EQ(vz::tables::table_look(name), look) << name;
}

// A custom style over A1:C6 (header row 0, totals row 5): the whole table's
// rules round it, the header's rule below it, stripes of two rows then one,
// the first column over them all, the totals row on top.
TEST(TableLooks, CustomStylesPaintElementByElement) {
    using vz::tables::Part;
    using vz::tables::Rule;
    vz::tables::CustomStyle style;
    // An element holds a fill, four rules in the order left, right, top, bottom, and the number of
    // rows in its stripe.
    auto set = [&](Part p, vz::tables::Element e) { style.parts[static_cast<std::size_t>(p)] = e; };
    const Rule grey{1, 0xBFBFBF}, blue{2, 0x4472C4};
    set(Part::Whole, {std::nullopt, {grey, grey, grey, grey}, 1});
    set(Part::Header, {0xFFFFFF, {Rule{}, Rule{}, Rule{}, blue}, 1});
    set(Part::FirstRowStripe, {0xDDEBF7, {}, 2});
    set(Part::SecondRowStripe, {0xEEEEEE, {}, 1});
    set(Part::FirstColumn, {0x00FF00, {}, 1});
    set(Part::Totals, {0x333333, {}, 1});
    vz::tables::Shape t{0, 0, 5, 2, true, true, false, false, true, false};
    // Stripes are counted from the first row below the header: rows 1 and 2 take the first stripe,
    // row 3 the second, and row 4 starts the cycle again. The grey rules appear only on the
    // table's outer edges, so a cell in the middle of the body has none.
    struct Case {
        std::uint32_t row, col;
        std::optional<std::uint32_t> fill;
        std::array<Rule, 4> rules;
    } const cases[] = {
        {0, 0, 0xFFFFFF, {grey, Rule{}, grey, blue}},
        {0, 1, 0xFFFFFF, {Rule{}, Rule{}, grey, blue}},
        {0, 2, 0xFFFFFF, {Rule{}, grey, grey, blue}},
        {1, 1, 0xDDEBF7, {}},
        {2, 1, 0xDDEBF7, {}},
        {3, 1, 0xEEEEEE, {}},
        {4, 1, 0xDDEBF7, {}},
        {4, 0, 0xDDEBF7, {grey, Rule{}, Rule{}, Rule{}}},
        {5, 1, 0x333333, {Rule{}, Rule{}, Rule{}, grey}},
        {6, 1, std::nullopt, {}},  // below the table
    };
    for (const auto& c : cases) {
        const auto look = vz::tables::cell_look(style, t, c.row, c.col);
        EXPECT_EQ(look.fill, c.fill) << c.row << "," << c.col;
        EXPECT_EQ(look.rules, c.rules) << c.row << "," << c.col;
    }
    // The first column's switch on: it paints over the stripes, not the header.
    t.first_column = true;
    EXPECT_EQ(vz::tables::cell_look(style, t, 2, 0).fill, 0x00FF00u);
    EXPECT_EQ(vz::tables::cell_look(style, t, 0, 0).fill, 0xFFFFFFu);
    // Stripes switched off leave the whole table's look.
    t.row_stripes = false;
    // The fill is empty because the whole-table element sets only rules. Column 1 is used since
    // the first column still has its own fill.
    EXPECT_EQ(vz::tables::cell_look(style, t, 2, 1).fill, std::nullopt);
}

TEST(OutlineGroups, RunsPerLevelAndTheirButtons) {
    using vz::outline::Group;
    using G = std::vector<Group>;
    // A group is its button, first index, last index and level. Indexes 4 and 5 have level 2 and
    // so lie in a group of level 1 as well as one of level 2. With true the button follows the run
    // and may fall past the end, as 6 does here.
    const std::vector<std::uint8_t> levels = {0, 1, 1, 0, 2, 2};
    EXPECT_EQ(vz::outline::groups(levels, true), (G{{3, 1, 2, 1}, {6, 4, 5, 1}, {6, 4, 5, 2}}));
    EXPECT_EQ(vz::outline::groups(levels, false), (G{{0, 1, 2, 1}, {3, 4, 5, 1}, {3, 4, 5, 2}}));
    // The button would stand before index 0, so there is none.
    EXPECT_EQ(vz::outline::groups({1, 1, 0}, false), (G{{std::nullopt, 0, 1, 1}}));
    EXPECT_EQ(vz::outline::groups({1, 1, 0}, true), (G{{2, 0, 1, 1}}));
    EXPECT_EQ(vz::outline::groups({}, true), G{});
    EXPECT_EQ(vz::outline::groups({0, 0}, true), G{});
}

TEST(RelaxationRow, FreeVariablesAppendedNegated) {
    // A free variable is split into a difference of two non-negative ones, so its coefficient is
    // repeated with the opposite sign. The row 2, 5 is first padded to three entries, then the
    // negated entries 0 and 2 are appended: 2, 5, 0, -2, -0.
    const auto row = vz::solver::relaxation_row(3, {0, 2}, {2, 5});
    ASSERT_EQ(row.size(), 5u);
    EXPECT_EQ(row[0], 2);
    EXPECT_EQ(row[1], 5);
    EXPECT_EQ(row[2], 0);
    EXPECT_EQ(row[3], -2);
    EXPECT_EQ(row[4], 0);
    // EXPECT_EQ treats 0 and -0 as equal, so the sign needs its own check.
    EXPECT_TRUE(std::signbit(row[4]));
    // Coefficients beyond the variable count are kept, not cut off.
    EXPECT_EQ(vz::solver::relaxation_row(2, {}, {1, 2, 3}).size(), 3u);
}

TEST(CleanDataDates, PartsAndWholeDates) {
    EXPECT_EQ(vz::clean_data::date_part("2024"), 2024u);
    EXPECT_EQ(vz::clean_data::date_part("12345"), std::nullopt);
    EXPECT_EQ(vz::clean_data::date_part("12a"), std::nullopt);
    EXPECT_EQ(vz::clean_data::date_part(""), std::nullopt);
    // The order is day, month, year, and the result is padded to two, two and four digits.
    // Two-digit years go to either century: 24 becomes 2024 and 99 becomes 1999. Days are checked
    // against the month and leap years, so 29 February passes in 2024 but not in 2023.
    const std::pair<const char*, std::optional<std::string>> dates[] = {
        {"1.2.24", "01.02.2024"},    {"1/2/99", "01.02.1999"},    {"29.02.2023", std::nullopt},
        {"29/2/2024", "29.02.2024"}, {"31.4.2024", std::nullopt}, {"1.2.1899", std::nullopt},
        {"1.2", std::nullopt},       {"1.13.2024", std::nullopt}, {"0.1.2024", std::nullopt},
    };
    for (auto [text, want] : dates) EXPECT_EQ(vz::clean_data::text_date(text), want) << text;
}

TEST(SplitCell, DelimitedFixedAndFormulas) {
    using vz::text_columns::Split;
    using P = std::vector<std::string>;
    // The first argument is the cell's content and the second its shown text. The shown text is
    // what gets split, except that a formula is returned whole.
    Split comma{.delimiters = U","};
    EXPECT_EQ(vz::text_columns::split_cell("x", "a,\"b,c\",d", comma), (P{"a", "b,c", "d"}));
    EXPECT_EQ(vz::text_columns::split_cell("x", "a,,b", comma), (P{"a", "", "b"}));
    EXPECT_EQ(vz::text_columns::split_cell("x", "\"say \"\"hi\"\"\",z", comma), (P{"say \"hi\"", "z"}));
    // An unclosed quote runs to the end of the text, delimiters included.
    EXPECT_EQ(vz::text_columns::split_cell("x", "\"open,rest", comma), (P{"open,rest"}));
    EXPECT_EQ(vz::text_columns::split_cell("=A1&B1", "a,b", comma), (P{"=A1&B1"}));
    Split merged{.delimiters = U",;", .merge_delimiters = true};
    EXPECT_EQ(vz::text_columns::split_cell("x", "a,,b", merged), (P{"a", "b"}));
    // A leading run of delimiters still gives one empty field, while a trailing one adds none.
    EXPECT_EQ(vz::text_columns::split_cell("x", ",a;,b,", merged), (P{"", "a", "b"}));
    Split quotes_off{.delimiters = U",", .keep_quoted = false};
    EXPECT_EQ(vz::text_columns::split_cell("x", "\"a,b\"", quotes_off), (P{"\"a", "b\""}));
    // With no delimiters there is nothing to split at, and the content comes back instead of the
    // shown text.
    EXPECT_EQ(vz::text_columns::split_cell("a,b", "shown", Split{}), (P{"a,b"}));
    // Breaks count characters, not bytes, which the two-byte Cyrillic letters prove. A break past
    // the end still opens a last, empty field.
    Split fixed{.fixed_width = true, .breaks = {2, 5, 40}};
    EXPECT_EQ(vz::text_columns::split_cell("x", "абвгдеж", fixed), (P{"аб", "вгд", "еж", ""}));
    // A break that lies before the previous one gives an empty field, and the next piece starts at
    // it: 0 to 4 is "abcd", 4 to 2 is empty, and 2 to the end is "cdef".
    Split backwards{.fixed_width = true, .breaks = {4, 2}};
    EXPECT_EQ(vz::text_columns::split_cell("x", "abcdef", backwards), (P{"abcd", "", "cdef"}));
}

}  // namespace TAVRINEL_FILE_LOCAL
