// The advanced filter's selection by a criteria range, its runs in place
// and as a copy, clearing it, and the wildcard comparison.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "app/cells_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using Rows = std::vector<std::uint32_t>;

// A list in A1:C12; criteria go from F1 to the right.
App list_app() {
    // The rows are picked to tell the rules apart, counting from zero: 1 and 9 are equal in all
    // three columns, 8 has a blank city and a price 1e-10 above 0.1, 10 has a text for a price and
    // 11 has no price. Expected row numbers below depend on this order.
    App a = blank_app();
    put(a, 0, 0,
        {{"Город", "цена", "Код"},
         {"Москва", "150", "a"},
         {"Москва", "50", "b"},
         {"Мосты", "200", "c"},
         {"Тверь", "10", "d"},
         {"Тверь", "300", "e"},
         {"*звезда", "5", "f"},
         {"*", "7", "g"},
         {"", "0,1000000001", "h"},
         {"Москва", "150", "a"},
         {"abc", "abc", "i"},
         {"Орёл", "", "j"}});
    return a;
}

constexpr grid::Range LIST{0, 0, 11, 2};
const Rows ALL{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

std::expected<Rows, std::string> matches(const app_test::Rows& criteria, bool unique = false) {
    App a = list_app();
    put(a, 0, 5, criteria);
    // The range is as wide as the longest row given: two rows of two cells make rows 0 to 1 and
    // columns 5 to 6, F1:G2. The criteria need at least one non-empty row, or the subtractions
    // below would wrap round.
    std::uint32_t width = 0;
    for (const auto& r : criteria) width = std::max(width, static_cast<std::uint32_t>(r.size()));
    return a.adv_matches(LIST, grid::Range{0, 5, static_cast<std::uint32_t>(criteria.size() - 1), 5 + width - 1},
                         unique);
}

// Conditions in one row must hold together, and the rows are alternatives. For (Москва, >100) and
// (Тверь, blank), the first row takes 1 and 9, the second takes 4 and 5 since a blank cell asks
// nothing, and the answer is 1, 4, 5, 9 in sheet order.
TEST(AdvMatches, Criteria) {
    // A cell input beginning with "=" is a formula, so such criteria are typed as formulas giving the text.
    struct Case {
        const char* what;
        app_test::Rows criteria;
        // Comparisons treat texts and blanks differently: >10 leaves out the price abc and the
        // blank one, while <>150 lets both through. A change to one operator must not carry over
        // to the other.
        Rows want;
        // With unique set, a record goes when an earlier one equals it across the list's columns.
        // Row 9 repeats row 1 and is dropped; row 2 shares its city but not its price, so it stays
        // although the criteria name Город alone.
        bool unique = false;
    } cases[] = {
        {"a header only selects all", {{"Город"}}, ALL},
        {"an empty condition row selects all", {{"Город", "цена"}, {"", ""}}, ALL},
        {"unique records keep the first of equal rows", {{"Город"}}, {1, 2, 3, 4, 5, 6, 7, 8, 10, 11}, true},
        {"a header with a space and capitals", {{"ЦЕНА "}, {">100"}}, {1, 3, 5, 9}},
        {"two rows are either", {{"Город", "цена"}, {"Москва", ">100"}, {"Тверь", ""}}, {1, 4, 5, 9}},
        {"a plain text begins the cell", {{"Город"}, {"Мос"}}, {1, 2, 3, 9}},
        {"= takes the whole text", {{"Город"}, {"=\"=Мос\""}}, {}},
        {"= with a star", {{"Город"}, {"=\"=Мос*\""}}, {1, 2, 3, 9}},
        {"=~* is one star", {{"Город"}, {"=\"=~*\""}}, {7}},
        {"~* begins with a star", {{"Город"}, {"~*"}}, {6, 7}},
        {"= alone: blank cells", {{"Город"}, {"=\"=\""}}, {8}},
        {"<> alone: cells not blank", {{"Город"}, {"<>"}}, {1, 2, 3, 4, 5, 6, 7, 9, 10, 11}},
        {"> alone: nothing", {{"Город"}, {">"}}, {}},
        {">10 passes only numbers", {{"цена"}, {">10"}}, {1, 2, 3, 5, 9}},
        {">abc against numbers compares texts", {{"цена"}, {">abc"}}, {}},
        {">=abc takes the text itself", {{"цена"}, {">=abc"}}, {10}},
        {"0.1 within 1e-9", {{"цена"}, {"0.1"}}, {8}},
        {"=150", {{"цена"}, {"=\"=150\""}}, {1, 9}},
        {"<>150: texts and blanks differ too", {{"цена"}, {"<>150"}}, {2, 3, 4, 5, 6, 7, 8, 10, 11}},
        {"a condition row holds all its conditions", {{"Город", "Код"}, {"Москва", "b"}}, {2}},
        {"two columns on one header", {{"цена", "цена"}, {">10", "<200"}}, {1, 2, 9}},
        {"an empty header is no column", {{"", "Код"}, {"Москва", "c"}}, {3}},
    };
    for (const Case& c : cases) {
        const auto got = matches(c.criteria, c.unique);
        ASSERT_TRUE(got) << c.what << ": " << got.error();
        EXPECT_EQ(*got, c.want) << c.what;
    }
}

TEST(AdvMatches, AnUnknownHeaderStops) {
    const auto got = matches({{"Город", "Итог"}, {"Москва", "1"}});
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "Заголовок условия «Итог» не найден в списке");
}

TEST(AdvMatches, NoCriteriaSelectEveryRow) {
    App a = list_app();
    EXPECT_EQ(a.adv_matches(LIST, std::nullopt, false), ALL);
    // Whole columns stop at the used range.
    EXPECT_EQ(a.adv_matches(grid::Range{0, 0, 0xFFFFF, 2}, std::nullopt, false), ALL);
}

// Giving copy_to at all asks for a copy, even as an empty string: copy is then set with no
// destination text, which the last case of Refusals needs. Without the argument the run is in
// place.
app::AdvFilterDialog dialog(std::string list, std::string criteria, std::optional<std::string> copy_to = {}) {
    app::AdvFilterDialog d;
    d.list.text = std::move(list);
    d.criteria.text = std::move(criteria);
    d.copy = copy_to.has_value();
    if (copy_to) d.destination.text = *copy_to;
    return d;
}

// The last case has blank criteria too and is stopped by its destination, so blank criteria are no
// error by themselves. A refusal must leave neither an undo step nor a hidden row.
TEST(AdvRun, Refusals) {
    struct Case {
        app::AdvFilterDialog d;
        std::string_view text;
    } cases[] = {
        {dialog(" ", ""), app::ADV_LIST_TEXT},
        {dialog("что-то", ""), app::ADV_LIST_TEXT},
        {dialog("A1:C1", ""), app::ADV_LIST_ROWS_TEXT},
        {dialog("A1:C12", "F1:"), app::ADV_CRITERIA_TEXT},
        {dialog("A1:C12", "", ""), app::ADV_DESTINATION_TEXT},
    };
    for (const Case& c : cases) {
        App a = list_app();
        const auto got = a.run_adv_filter(c.d);
        ASSERT_FALSE(got) << c.d.list.text;
        EXPECT_EQ(got.error(), c.text) << c.d.list.text;
        EXPECT_TRUE(a.undo.empty());
        EXPECT_TRUE(book::hidden_lines(a.book, 0, true, 0, 20).empty());
    }
}

TEST(AdvRun, InPlaceThenClearTwice) {
    App a = list_app();
    put(a, 0, 5, {{"Город"}, {"Тверь"}});
    // The result counts the selected records, rows 4 and 5. The other nine are hidden, row 1 among
    // them, though the criterion in F2 stands in it.
    ASSERT_EQ(a.run_adv_filter(dialog("A1:C12", "F1:F2")), 2u);
    EXPECT_EQ(book::hidden_lines(a.book, 0, true, 0, 20), (Rows{1, 2, 3, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(a.undo.size(), 1u);
    app::Requests req;
    a.run(app::cmd::ClearFilter{}, req);
    EXPECT_TRUE(book::hidden_lines(a.book, 0, true, 0, 20).empty());
    EXPECT_FALSE(a.adv_last);
    EXPECT_EQ(a.undo.size(), 2u);
    // The second clears the autofilter's conditions, and there is none.
    a.run(app::cmd::ClearFilter{}, req);
    EXPECT_EQ(notice_of(a), app::NO_FILTER_TEXT);
    // Undo of the clear brings the in-place rows back.
    ASSERT_TRUE(a.undo_step());
    // The refused second clear left no step, so one undo reaches the first clear.
    EXPECT_EQ(book::hidden_lines(a.book, 0, true, 0, 20).size(), 9u);
}

// Undo gives each row of the list back the state it had, rows hidden by
// hand included, and redo hides exactly the rows the run hid.
TEST(AdvRun, InPlaceUndoAndRedoKeepEachRow) {
    struct Case {
        // Rows hidden by hand before the runs. Inside the list the run's answer replaces that
        // state; below the list it is left alone. With 2, 3 and 13 hidden, Москва selects 1, 2 and
        // 9, so 2 is shown, 3 stays hidden and 13 is untouched.
        Rows hidden_before;
        std::vector<std::string> cities;  // one run each
        Rows after;
    } cases[] = {
        {{}, {"Тверь"}, {1, 2, 3, 6, 7, 8, 9, 10, 11}},
        {{4, 14}, {"Тверь"}, {1, 2, 3, 6, 7, 8, 9, 10, 11, 14}},
        {{2, 3, 13}, {"Москва"}, {3, 4, 5, 6, 7, 8, 10, 11, 13}},
        {{5}, {"Тверь", "Мосты"}, {1, 2, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        App a = list_app();
        for (std::uint32_t row : c.hidden_before) ASSERT_TRUE(a.book.set_hidden(0, true, row, row, true));
        // Each run's criteria in a column of their own, from F on; putting
        // them clears the history, so all go in first.
        std::vector<std::string> columns{"F", "G"};
        for (std::size_t i = 0; i < c.cities.size(); ++i)
            put(a, 0, 5 + static_cast<std::uint32_t>(i), {{"Город"}, {c.cities[i]}});
        // states[0] is the sheet before the first run and states[i] the sheet after i runs, one
        // entry more than there are runs.
        std::vector<Rows> states{book::hidden_lines(a.book, 0, true, 0, 20)};
        for (std::size_t i = 0; i < c.cities.size(); ++i) {
            const std::string& col = columns[i];
            ASSERT_TRUE(a.run_adv_filter(dialog("A1:C12", col + "1:" + col + "2"))) << c.cities[i];
            states.push_back(book::hidden_lines(a.book, 0, true, 0, 20));
        }
        EXPECT_EQ(states.back(), c.after) << c.cities.back();
        // i is compared before it is lowered, so with two runs it starts at 2 and the body sees 1
        // and then 0. Each undo is thus checked against the state before the run it takes back.
        for (std::size_t i = states.size() - 1; i-- > 0;) {
            ASSERT_TRUE(a.undo_step());
            EXPECT_EQ(book::hidden_lines(a.book, 0, true, 0, 20), states[i]) << c.cities.back() << " undo " << i;
        }
        EXPECT_FALSE(a.undo_step());
        while (a.redo_step()) {}
        EXPECT_EQ(book::hidden_lines(a.book, 0, true, 0, 20), c.after) << c.cities.back() << " redo";
    }
}

TEST(AdvRun, ClearingLeavesTheAutofilterAlone) {
    App a = list_app();
    select(a, 1, 0, 1, 0);
    ASSERT_FALSE(a.toggle_filter());
    ASSERT_FALSE(a.set_filter_value(2, "j", false));
    put(a, 0, 5, {{"Город"}, {"Москва"}});
    ASSERT_TRUE(a.run_adv_filter(dialog("A1:C12", "F1:F2")));
    app::Requests req;
    a.run(app::cmd::ClearFilter{}, req);
    // Row 11, which the autofilter hid for its code j, is shown too, yet j stays in the
    // autofilter's own choice: the clear changes the rows and not that choice.
    EXPECT_TRUE(book::hidden_lines(a.book, 0, true, 0, 20).empty());
    EXPECT_EQ(a.filters[0]->hidden_texts.at(2), (std::set<std::string>{"j"}));
}

TEST(AdvRun, CopiesTheHeaderAndTheRows) {
    App a = list_app();
    put(a, 0, 5, {{"Город"}, {"Тверь"}});
    ASSERT_EQ(a.run_adv_filter(dialog("A1:C12", "F1:F2", "J1")), 2u);
    EXPECT_EQ(inputs(a, 0, 9, 3, 11),
              (app_test::Rows{{"Город", "цена", "Код"}, {"Тверь", "10", "d"}, {"Тверь", "300", "e"}, {"", "", ""}}));
    EXPECT_TRUE(book::hidden_lines(a.book, 0, true, 0, 20).empty());
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.input(0, 0, 9), "");
}

TEST(AdvRun, ACopyStopsAtTheLastRow) {
    App a = list_app();
    // J1048575 leaves room for two rows, which take the header and the first record. The other ten
    // are not written, yet the result still counts the eleven selected.
    ASSERT_EQ(a.run_adv_filter(dialog("A1:C12", "", "J1048575")), 11u);
    EXPECT_EQ(a.book.input(0, 1048574, 9), "Город");
    EXPECT_EQ(a.book.input(0, 1048575, 9), "Москва");
    EXPECT_EQ(a.book.input(0, 1048575, 11), "a");
}

TEST(AdvRun, AFormulaMovesWithItsRow) {
    App a = list_app();
    // C2 now holds a formula worth 150 * 2 = 300, so the criterion finds row 1 by its value, while
    // the copy has to carry the formula.
    put(a, 1, 2, {{"=B2*2"}});
    put(a, 0, 5, {{"Код"}, {"300"}});
    ASSERT_EQ(a.run_adv_filter(dialog("A1:C12", "F1:F2", "J5")), 1u);
    // The header lands in row 5 of the sheet and the record in row 6, so C2 goes to L6, nine
    // columns right and four rows down. Its reference to B2 moves by the same amount, to K6.
    EXPECT_EQ(a.book.input(0, 5, 11), "=K6*2");
}

std::string json_text(std::string_view s) {
    std::string out = "\"";
    // Going byte by byte is enough for Cyrillic, since in UTF-8 no byte of a longer character
    // equals a quote or a backslash. Control characters are not escaped, and the generated texts
    // have none.
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// One sheet's block as the model reads it: [shown, number or null, empty].
std::string json_block(const App& a, const grid::Range& r) {
    std::string out = "[";
    for (std::uint32_t row = r.first_row; row <= r.last_row; ++row) {
        out += row == r.first_row ? "[" : ",[";
        for (std::uint32_t col = r.first_col; col <= r.last_col; ++col) {
            const book::CellValue v = a.book.value(0, row, col);
            char number[32] = "null";
            // 17 significant digits bring a double back exactly, so the model compares the very
            // value the program holds.
            if (const double* d = std::get_if<double>(&v)) std::snprintf(number, sizeof number, "%.17g", *d);
            out += (col == r.first_col ? "[" : ",[") + json_text(a.book.text(0, row, col)) + "," + number + "," +
                   (std::holds_alternative<book::EmptyValue>(v) ? "true" : "false") + "]";
        }
        out += "]";
    }
    return out + "]";
}

// Generated lists and criteria, wildcards and several condition rows among
// them, against a plain python writing of the same rules.
TEST(AdvMatches, AgreesWithAModelOfTheRules) {
    const char* cities[] = {"Москва", "Мосты", "Тверь", "*звезда", "*", "", "abc", "МОСКВА", "мос", "т?ерь"};
    const char* prices[] = {"5", "10", "150", "0,1", "abc", "", "-3", "0,1000000001"};
    const char* headers[] = {"Город", "цена", "ЦЕНА ", ""};
    const char* conds[] = {"Мос", "=Мос",  "=Мос*", "=~*",   "~*",  "=",     "<>",     ">", "<", "5",
                           ">10", "<=150", ">=abc", "<>150", "*ва", "т?ерь", "т~?ерь", "",  "",  "0.1"};
    // The fixed seed and plain remainders repeat the same sixty cases on each run. One more draw
    // from gen changes the cases after it.
    std::mt19937 gen(31122026);
    const fs::path input = scratch(".jsonl");
    std::vector<std::string> ours;
    {
        // The stream lives in this inner block so that it is closed, and the file complete, before
        // the model reads it.
        std::ofstream out(input);
        for (int n = 0; n < 60; ++n) {
            App a = blank_app();
            const std::uint32_t rows = 1 + gen() % 12, crit_rows = 1 + gen() % 3, crit_cols = 1 + gen() % 3;
            std::vector<app::Edit> edits{app::Edit{.input = "Город"}, app::Edit{.input = "цена", .col = 1}};
            for (std::uint32_t r = 1; r <= rows; ++r) {
                // The last row holds a city: rows past the used range are not the list's.
                std::string city = cities[gen() % std::size(cities)];
                const std::string price = prices[gen() % std::size(prices)];
                if (r == rows && city.empty()) city = "Тверь";
                if (!city.empty()) edits.push_back(app::Edit{.input = city, .row = r});
                if (!price.empty()) edits.push_back(app::Edit{.input = price, .row = r, .col = 1});
            }
            for (std::uint32_t c = 0; c < crit_cols; ++c)
                for (std::uint32_t r = 0; r < crit_rows; ++r) {
                    const std::string text =
                        r == 0 ? headers[gen() % std::size(headers)] : conds[gen() % std::size(conds)];
                    if (!text.empty()) edits.push_back(app::Edit{.input = "=\"" + text + "\"", .row = r, .col = 4 + c});
                }
            ASSERT_FALSE(a.apply(std::move(edits)));
            const bool unique = gen() % 3 == 0;
            const grid::Range list{0, 0, rows, 1}, criteria{0, 4, crit_rows - 1, 4 + crit_cols - 1};
            out << "{\"list\":" << json_block(a, list) << ",\"criteria\":" << json_block(a, criteria)
                << ",\"unique\":" << (unique ? "true" : "false") << "}\n";
            const auto got = a.adv_matches(list, criteria, unique);
            std::string line;
            // An error is compared as a line too, so the model has to give the same words. With no
            // matches the line is empty but keeps its place, which holds answers and cases in
            // pairs.
            if (!got) {
                line = got.error();
            } else {
                for (std::uint32_t row : *got) line += (line.empty() ? "" : " ") + std::to_string(row);
            }
            ours.push_back(line);
        }
    }
    const std::string model =
        command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                       "/ui/tavrinel-vizaza/tests/app/filters/adv_model.py < '" + input.string() + "' 2>&1");
    std::istringstream lines(model);
    std::string line;
    std::ifstream cases(input);
    std::string case_line;
    for (const std::string& want : ours) {
        ASSERT_TRUE(std::getline(lines, line)) << model;
        std::getline(cases, case_line);
        EXPECT_EQ(want, line) << case_line;
    }
    fs::remove(input);
}

// The pattern must take the whole text: мос fails on Москва here, although as a criterion the same
// word takes it. Letter case is ignored, ? stands for a character and not a byte (я has two in
// UTF-8), and ~ at the very end is a plain character.
TEST(WildMatch, Patterns) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"", "", true},           {"", "a", false},        {"*", "", true},           {"*", "что угодно", true},
        {"?", "", false},         {"?", "я", true},        {"??", "я", false},        {"мос*", "Москва", true},
        {"мос", "Москва", false}, {"*ва", "МОСКВА", true}, {"м?с*а", "Москва", true}, {"~*", "*", true},
        {"~*", "a", false},       {"~?", "?", true},       {"~?", "a", false},        {"a~", "a~", true},
        {"~~", "~", true},        {"a**b", "ab", true},    {"a*b*c", "aXbYc", true},  {"a*b*c", "aXcYb", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::adv_filter::wild_match(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(WildMatch, LongestCellsInBoundedTime) {
    std::string pattern;
    while (pattern.size() + 2 <= 32'767) pattern += "*a";
    pattern += "*";
    EXPECT_TRUE(app::adv_filter::wild_match(pattern, std::string(32'767, 'a')));
    EXPECT_FALSE(app::adv_filter::wild_match(pattern, std::string(32'767, 'b')));
    // The b is never found, and a matcher that tried each way of sharing the text among the stars
    // would not end in practice. No clock is read: the test passes by finishing.
    EXPECT_FALSE(app::adv_filter::wild_match(pattern + "b", std::string(32'767, 'a')));
}

// The whole (pattern + 1) x (text + 1) table, over ASCII.
bool full_table(const std::string& p, const std::string& t) {
    struct Tok {
        char kind;  // '*', '?' or 'l'
        char c;
    };
    std::vector<Tok> toks;
    for (std::size_t i = 0; i < p.size(); ++i) {
        // The character after ~ is taken as plain and i moves past it. A ~ at the end has no next
        // one and falls to the last branch, so a~ gives two plain tokens.
        if (p[i] == '~' && i + 1 < p.size())
            toks.push_back({'l', p[++i]});
        else if (p[i] == '*' || p[i] == '?')
            toks.push_back({p[i], 0});
        else
            toks.push_back({'l', p[i]});
    }
    std::vector<std::vector<bool>> m(toks.size() + 1, std::vector<bool>(t.size() + 1));
    m[0][0] = true;
    // A star holds where it takes nothing (the cell above) or one more character (the cell to the
    // left), so the cells are filled row by row, left to right. For a* against ab, m[1][1] holds
    // by the letter, m[2][1] comes from above and m[2][2] from the left.
    for (std::size_t i = 1; i <= toks.size(); ++i)
        for (std::size_t j = 0; j <= t.size(); ++j) {
            const Tok& k = toks[i - 1];
            if (k.kind == '*')
                m[i][j] = m[i - 1][j] || (j > 0 && m[i][j - 1]);
            else
                m[i][j] = j > 0 && m[i - 1][j - 1] && (k.kind == '?' || k.c == t[j - 1]);
        }
    return m[toks.size()][t.size()];
}

TEST(WildMatch, OneRowAnswersAsTheWholeTable) {
    std::mt19937 gen(20261231);
    // The texts have the special characters too, so that escaped ones can find a match. The
    // letters are in lower case alone because full_table compares exact bytes, while wild_match
    // ignores case.
    const std::string pattern_chars = "ab*?~", text_chars = "ab*?~";
    for (int n = 0; n < 20000; ++n) {
        std::string p, t;
        for (int i = static_cast<int>(gen() % 9); i > 0; --i) p += pattern_chars[gen() % pattern_chars.size()];
        for (int i = static_cast<int>(gen() % 11); i > 0; --i) t += text_chars[gen() % text_chars.size()];
        ASSERT_EQ(app::adv_filter::wild_match(p, t), full_table(p, t)) << p << " / " << t;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
