// Conditional-format rules across the interface and the looks they give cells.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_cond.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace sc = tavrinel_ffi::sheet_cond;

// Zeroes the whole structure first, so tests set only the fields they care about. An empty list
// gives a range count of 0, which the refusal test relies on.
TavrinelCondRule rule(uint32_t kind, std::vector<std::array<uint32_t, 4>> ranges, uint32_t param = 0) {
    TavrinelCondRule r;
    std::memset(&r, 0, sizeof r);
    r.kind = kind;
    r.param = param;
    r.range_count = static_cast<uint32_t>(ranges.size());
    // The count above keeps the true size, but no more than eight ranges are copied, so the loop
    // stays within that bound.
    for (std::size_t i = 0; i < ranges.size() && i < 8; ++i)
        for (int k = 0; k < 4; ++k) r.ranges[i][k] = ranges[i][k];
    return r;
}

// The array reference admits only fields of exactly 256 bytes. A text of 256 bytes or more fills
// the field and leaves no terminating NUL.
void set_text(char (&field)[256], const std::string& text) {
    std::memset(field, 0, 256);
    std::memcpy(field, text.data(), std::min<std::size_t>(text.size(), 256));
}

// Works on a copy, so the caller's rule is untouched. The colour counts only together with bit 6,
// which lets 0 serve as a real fill.
TavrinelCondRule filled(TavrinelCondRule r, uint32_t fill) {
    r.flags |= 1u << 6;
    r.fill_color = fill;
    return r;
}

// A failed ASSERT here returns from the helper only. The test goes on, with the failure recorded.
void type(const Book& b, uint32_t row, uint32_t col, const char* input) {
    ASSERT_EQ(tavrinel_book_set_input(b, 0, row, col, input), 0) << last();
}

// Fills the column from row 0 down. A null pointer skips its row and leaves no cell there.
void column(const Book& b, uint32_t col, std::vector<const char*> inputs) {
    for (uint32_t r = 0; r < inputs.size(); ++r)
        if (inputs[r]) type(b, r, col, inputs[r]);
}

sc::Looks looks(const Book& b, uint32_t r1 = 0, uint32_t c1 = 0, uint32_t r2 = 200, uint32_t c2 = 20) {
    return sc::cond_looks(*b.b, 0, {r1, c1, r2, c2});
}

// Returns a copy, so the result stays valid when the map is a temporary, as in at(looks(b), 1, 0).
// An empty result means no entry for that cell.
std::optional<sc::CondLook> at(const sc::Looks& l, uint32_t row, uint32_t col) {
    auto it = l.find({row, col});
    if (it == l.end()) return std::nullopt;
    return it->second;
}

void add(const Book& b, const TavrinelCondRule& r) {
    ASSERT_EQ(tavrinel_book_cond_add(b, 0, &r), 0) << last();
}

TEST(CondLooks, FirstFillAndFontWinBoldAndItalicJoin) {
    Book b;
    type(b, 0, 0, "5");
    auto first = filled(rule(2, {{0, 0, 1, 0}}), 0xFF0000);
    first.kind = 0;
    first.param = 4;  // greater than
    set_text(first.text1, "1");
    first.flags |= 1;  // bold
    add(b, first);
    // The copy keeps the condition "greater than 1", so both rules hit the 5.
    auto second = filled(first, 0x0000FF);
    // Assigned, not added to: bold is gone from the second rule. Bold in the look can come only
    // from the first rule, and italic and the font colour only from the second.
    second.flags = (1u << 6) | (1u << 5) | 2;  // fill, font colour, italic
    second.font_color = 0x00FF00;
    add(b, second);
    const auto look = at(looks(b), 0, 0);
    ASSERT_TRUE(look);
    EXPECT_EQ(look->fill, 0xFF0000u);
    EXPECT_EQ(look->font_color, 0x00FF00u);
    EXPECT_TRUE(look->bold);
    EXPECT_TRUE(look->italic);
}

TEST(CondLooks, StopIfTrueKeepsLaterRulesOffButScalesNeverStop) {
    Book b;
    column(b, 0, {"1", "10"});
    // Operator 2 is "equal", so of the two cells only the 1 in row 0 is stopped.
    auto stop = filled(rule(0, {{0, 0, 1, 0}}, 2), 0x111111);
    set_text(stop.text1, "1");
    stop.flags |= 1u << 7;
    add(b, stop);
    auto scale = rule(4, {{0, 0, 1, 0}});
    scale.point_count = 2;
    scale.point_types[0] = 0;
    scale.point_types[1] = 1;
    scale.point_colors[0] = 0xFF0000;
    scale.point_colors[1] = 0x00FF00;
    scale.flags |= 1u << 7;  // a stop flag on a scale changes nothing
    add(b, scale);
    auto bar = rule(5, {{0, 0, 1, 0}});
    bar.point_types[0] = 0;
    bar.point_types[1] = 1;
    bar.point_colors[0] = 0x638EC6;
    add(b, bar);
    // Row 0 keeps the fill of the stopping rule and gets no bar. Row 1 holds the highest value: it
    // takes the end colour of the scale and, since the scale does not stop it, a full bar of 0.1 +
    // 0.8 = 0.9.
    const auto l = looks(b);
    ASSERT_TRUE(at(l, 0, 0));
    EXPECT_EQ(at(l, 0, 0)->fill, 0x111111u);
    EXPECT_FALSE(at(l, 0, 0)->bar);
    ASSERT_TRUE(at(l, 1, 0));
    EXPECT_EQ(at(l, 1, 0)->fill, 0x00FF00u);
    ASSERT_TRUE(at(l, 1, 0)->bar);
    EXPECT_DOUBLE_EQ(at(l, 1, 0)->bar->length, 0.9);
}

TEST(CondLooks, CellValueOperators) {
    struct Case {
        // 0 between, 1 not between, 2 equal, 3 not equal, 4 greater, 5 less, 6 greater or equal, 7
        // less or equal.
        uint32_t op;
        const char* f1;
        const char* f2;
        std::vector<const char*> cells;
        // One entry per cell. The entry of an empty cell is not compared below; the next test
        // deals with stored cells that have no value.
        std::vector<bool> hits;
    };
    // The first and third cases hold the same bounds in either order and must hit the same cells.
    // An error such as 1/0 hits neither "equal" nor "not equal", and a text is not equal to 0.
    const Case cases[] = {
        {0, "10", "1", {"1", "5", "10", "0", "11"}, {true, true, true, false, false}},
        {1, "10", "1", {"1", "5", "10", "0", "11"}, {false, false, false, true, true}},
        {0, "1", "10", {"1", "5", "10", "0", "11"}, {true, true, true, false, false}},
        {2, "0", "", {"", "0", "1", "=1/0", "x"}, {true, true, false, false, false}},
        {3, "0", "", {"", "0", "1", "=1/0"}, {false, false, true, false}},
        {4, "5", "", {"4", "5", "6"}, {false, false, true}},
        {5, "5", "", {"4", "5", "6"}, {true, false, false}},
        {6, "5", "", {"4", "5", "6"}, {false, true, true}},
        {7, "5", "", {"4", "5", "6"}, {true, true, false}},
    };
    for (const auto& c : cases) {
        Book b;
        for (uint32_t r = 0; r < c.cells.size(); ++r) {
            // An empty entry is a stored cell with no value: a format alone.
            if (*c.cells[r])
                type(b, r, 0, c.cells[r]);
            else
                ASSERT_EQ(tavrinel_book_set_format(b, 0, r, 0, "0.00"), 0);
        }
        // Empty stored cells come from a style entry in the cell map only when typed; type and clear.
        auto r = filled(rule(0, {{0, 0, 10, 0}}, c.op), 0xABCDEF);
        set_text(r.text1, c.f1);
        set_text(r.text2, c.f2);
        add(b, r);
        const auto l = looks(b);
        for (uint32_t row = 0; row < c.cells.size(); ++row) {
            if (!*c.cells[row]) continue;
            EXPECT_EQ(at(l, row, 0).has_value(), c.hits[row]) << "op " << c.op << " cell " << c.cells[row];
        }
    }
}

TEST(CondLooks, EmptyStoredCellEqualsZero) {
    Book b;
    // A formula whose result is an empty text, as opposed to a cell without any value.
    type(b, 0, 0, "=\"\"");
    // Places the cell straight into the workbook's cell map, since this state is one that typing
    // does not give.
    b.b->workbook.sheets[0].cells.set(1, 0, tavrinel_calc::book::Cell(tavrinel_calc::value::Value()));
    auto r = filled(rule(0, {{0, 0, 5, 0}}, 2), 0xABCDEF);
    set_text(r.text1, "0");
    add(b, r);
    const auto l = looks(b);
    EXPECT_FALSE(at(l, 0, 0));  // an empty text is a text, not 0
    EXPECT_TRUE(at(l, 1, 0));   // a stored cell without a value is 0
    EXPECT_FALSE(at(l, 2, 0));  // no stored cell, not visited
}

TEST(CondLooks, FormulaRuleIsMovedFromTheFirstRangesCorner) {
    Book b;
    // The two null entries leave rows 0 and 1 without cells, so the values start at D3, the corner
    // of the range.
    column(b, 3, {nullptr, nullptr, "1", "0", "5"});
    // Rows 2.. of column D: the formula names D3 as seen from D3.
    auto r = filled(rule(8, {{2, 3, 10, 3}}), 0x00FF00);
    // Moved along with the cell: for row 4 the formula reads =D5>2, and D5 holds 5. Left unmoved,
    // it would test D3, which is 1, and hit nothing.
    set_text(r.text1, "=D3>2");
    add(b, r);
    const auto l = looks(b);
    EXPECT_FALSE(at(l, 2, 3));
    EXPECT_FALSE(at(l, 3, 3));
    EXPECT_TRUE(at(l, 4, 3));
    // The single query takes the rule's index and then the cell, and must agree with the looks
    // above.
    EXPECT_EQ(tavrinel_book_cond_formula_hit(b, 0, 0, 4, 3), 1);
    EXPECT_EQ(tavrinel_book_cond_formula_hit(b, 0, 0, 2, 3), 0);
}

TEST(CondLooks, FormulaRuleStylesEmptyCellsOnlyUpToTheCellLimit) {
    Book b;
    type(b, 5, 0, "x");
    auto r = filled(rule(8, {{0, 0, 99, 0}}), 0x00FF00);
    set_text(r.text1, "TRUE");
    add(b, r);
    // Only one of the 100 cells is stored. A formula rule that is true everywhere still styles the
    // 99 others, because this area is small enough.
    EXPECT_EQ(looks(b, 0, 0, 99, 0).size(), 100u);
    Book big;
    type(big, 5, 0, "x");
    // 200,000 rows by 2 columns.
    auto wide = filled(rule(8, {{0, 0, 199'999, 1}}), 0x00FF00);
    set_text(wide.text1, "TRUE");
    add(big, wide);
    // 400,000 cells in the area: only the stored one is visited.
    const auto l = sc::cond_looks(*big.b, 0, {0, 0, 199'999, 1});
    EXPECT_EQ(l.size(), 1u);
    EXPECT_TRUE(at(l, 5, 0));
}

TEST(CondLooks, ColourScaleRoundsHalvesAwayFromZero) {
    Book b;
    column(b, 0, {"0", "5", "10", "text"});
    // The range takes in the text in row 3. It adds nothing to the lowest and highest values and
    // gets no colour itself.
    auto r = rule(4, {{0, 0, 3, 0}});
    r.point_count = 2;
    // Type 0 is the lowest value and 1 the highest, so neither point needs a value of its own.
    r.point_types[0] = 0;
    r.point_types[1] = 1;
    r.point_colors[0] = 0xFF0000;
    r.point_colors[1] = 0x00FF00;
    add(b, r);
    const auto l = looks(b);
    EXPECT_EQ(at(l, 0, 0)->fill, 0xFF0000u);
    EXPECT_EQ(at(l, 1, 0)->fill, 0x808000u);  // 127.5 -> 128 in red and green
    EXPECT_EQ(at(l, 2, 0)->fill, 0x00FF00u);
    EXPECT_FALSE(at(l, 3, 0));
}

TEST(CondLooks, ThreePointScaleWithPercentile) {
    Book b;
    column(b, 0, {"0", "1", "2", "3", "4"});
    auto r = rule(4, {{0, 0, 4, 0}});
    r.point_count = 3;
    r.point_types[0] = 2;  // number 0
    r.point_types[1] = 4;  // 50th percentile: 2
    r.point_values[1] = 50;
    r.point_types[2] = 1;
    r.point_colors[0] = 0x000000;
    r.point_colors[1] = 0x0000FF;
    r.point_colors[2] = 0xFFFFFF;
    add(b, r);
    // The middle point sits at 2. The value 1 is halfway along the first segment, and 3 is halfway
    // along the second, where red and green rise from 0 to 128 while blue stays at 255.
    const auto l = looks(b);
    EXPECT_EQ(at(l, 1, 0)->fill, 0x000080u);  // 127.5
    EXPECT_EQ(at(l, 2, 0)->fill, 0x0000FFu);
    EXPECT_EQ(at(l, 3, 0)->fill, 0x8080FFu);
}

TEST(CondLooks, DataBarLengths) {
    struct Case {
        std::vector<const char*> cells;
        std::vector<double> lengths;
    };
    // Lengths run from 0.1 to 0.9. Over 0 to 10 the value 5 gives 0.1 + 0.8 * 0.5 = 0.5. When
    // lowest and highest coincide there is no span to divide by, and the length is 0.9.
    const Case cases[] = {
        {{"2", "2", "2"}, {0.9, 0.9, 0.9}},
        {{"0", "10", "5"}, {0.1, 0.9, 0.5}},
    };
    for (const auto& c : cases) {
        Book b;
        column(b, 0, c.cells);
        auto r = rule(5, {{0, 0, 9, 0}});
        r.point_types[0] = 0;
        r.point_types[1] = 1;
        r.point_colors[0] = 0x123456;
        add(b, r);
        const auto l = looks(b);
        for (uint32_t i = 0; i < c.cells.size(); ++i) {
            // Checked before the lines below dereference both the look and its bar.
            ASSERT_TRUE(at(l, i, 0) && at(l, i, 0)->bar);
            EXPECT_NEAR(at(l, i, 0)->bar->length, c.lengths[i], 1e-12);
            EXPECT_EQ(at(l, i, 0)->bar->color, 0x123456u);
        }
    }
}

TEST(CondLooks, TopAndBottomWithTies) {
    struct Case {
        uint32_t rank;
        uint32_t flags;
        std::vector<const char*> cells;
        std::vector<bool> hits;
    };
    // The limit is the value at the given rank, and ties with it hit too. The third largest of the
    // first row is 5. 10% of four numbers rounds down to 0 and is raised to 1, so only the 4 hits.
    // The two lowest of the third row are both 1, and 50% of four gives 2 places, which takes 1
    // and 2.
    const Case cases[] = {
        {3, 0, {"5", "5", "5", "4", "1"}, {true, true, true, false, false}},
        {10, 1u << 9, {"1", "2", "3", "4"}, {false, false, false, true}},
        {2, 1u << 8, {"5", "1", "1", "3"}, {false, true, true, false}},
        {50, (1u << 8) | (1u << 9), {"5", "1", "2", "3"}, {false, true, true, false}},
    };
    for (const auto& c : cases) {
        Book b;
        column(b, 0, c.cells);
        auto r = filled(rule(6, {{0, 0, 9, 0}}, c.rank), 1);
        r.flags |= c.flags;
        add(b, r);
        const auto l = looks(b);
        for (uint32_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(at(l, i, 0).has_value(), c.hits[i]) << c.rank << " " << i;
    }
}

TEST(CondLooks, AboveAndBelowAverage) {
    struct Case {
        uint32_t param;
        double sd;
        std::vector<const char*> cells;
        std::vector<bool> hits;
    };
    // Bit 0 of the parameter means below, bit 1 admits equality. Three equal numbers lie on their
    // own mean, so they hit only when equality is admitted.
    const Case cases[] = {
        {0, 0, {"1", "1", "1"}, {false, false, false}},
        {2, 0, {"1", "1", "1"}, {true, true, true}},
        {1, 0, {"1", "2", "3"}, {true, false, false}},
        {3, 0, {"1", "2", "3"}, {true, true, false}},
        // mean 2.5, population deviation 1.118: one deviation above is 3.618
        {0, 1, {"1", "2", "3", "4"}, {false, false, false, true}},
    };
    for (const auto& c : cases) {
        Book b;
        column(b, 0, c.cells);
        auto r = filled(rule(7, {{0, 0, 9, 0}}, c.param), 1);
        // The number of deviations travels in the value of the first point.
        r.point_values[0] = c.sd;
        add(b, r);
        const auto l = looks(b);
        for (uint32_t i = 0; i < c.cells.size(); ++i)
            EXPECT_EQ(at(l, i, 0).has_value(), c.hits[i]) << c.param << " " << i;
    }
}

TEST(CondLooks, DuplicatesIgnoreCaseButNotNumberAgainstText) {
    Book b;
    // "'1" is the text 1. It shares its look on screen with the number but must not pair with it,
    // so neither is a duplicate.
    column(b, 0, {"Abc", "aBC", "1", "'1", "2", "TRUE"});
    add(b, filled(rule(2, {{0, 0, 9, 0}}), 1));
    const auto l = looks(b);
    EXPECT_TRUE(at(l, 0, 0));
    EXPECT_TRUE(at(l, 1, 0));
    EXPECT_FALSE(at(l, 2, 0));
    EXPECT_FALSE(at(l, 3, 0));
    EXPECT_FALSE(at(l, 4, 0));
    Book u;
    column(u, 0, {"Abc", "aBC", "1", "'1"});
    // Kind 3 is the reverse and hits values that occur once: the two spellings of the word drop
    // out, while the number and the text 1 both hit.
    add(u, filled(rule(3, {{0, 0, 9, 0}}), 1));
    const auto lu = looks(u);
    EXPECT_FALSE(at(lu, 0, 0));
    EXPECT_TRUE(at(lu, 2, 0));
    EXPECT_TRUE(at(lu, 3, 0));
}

TEST(CondLooks, TextContainsTheDisplayedTextWithoutCase) {
    Book b;
    column(b, 0, {"Привет мир", "hello", "0.5"});
    // 0.5 is shown as 50%, and the second rule below searches for exactly that shown text, which
    // the stored number does not contain.
    ASSERT_EQ(tavrinel_book_set_format(b, 0, 2, 0, "0%"), 0);
    auto r = filled(rule(1, {{0, 0, 9, 0}}), 1);
    // Upper case against a lower-case cell: ignoring case must work for Cyrillic as well as ASCII.
    set_text(r.text1, "МИР");
    add(b, r);
    auto p = filled(rule(1, {{0, 0, 9, 0}}), 2);
    set_text(p.text1, "50%");
    add(b, p);
    const auto l = looks(b);
    // Fills 1 and 2 tell which of the two rules hit.
    EXPECT_EQ(at(l, 0, 0)->fill, 1u);
    EXPECT_FALSE(at(l, 1, 0));
    EXPECT_EQ(at(l, 2, 0)->fill, 2u);
}

TEST(CondLooks, StatisticsCoverTheWholeRangeAndIconSetsGiveNothing) {
    Book b;
    column(b, 0, {"0", "10", "5"});
    // The first point is left at zero throughout, which means the lowest value in black.
    auto r = rule(4, {{0, 0, 2, 0}});
    r.point_count = 2;
    r.point_types[1] = 1;
    r.point_colors[1] = 0xFFFFFF;
    add(b, r);
    auto icons = rule(9, {{0, 0, 2, 0}});
    set_text(icons.text1, "3Arrows");
    set_text(icons.text2, "0 0;3 33;3 67");
    add(b, icons);
    // Only row 2 is asked for; it is coloured by 0..10, not by itself alone.
    const auto l = looks(b, 2, 0, 2, 0);
    // The icon rule covers the same cell but adds no entry and no part of a look.
    EXPECT_EQ(l.size(), 1u);
    // 5 is halfway from 0 to 10, and 127.5 rounds to 128 in all three channels. Measured against
    // itself alone it could not come out as this grey.
    EXPECT_EQ(at(l, 2, 0)->fill, 0x808080u);
    EXPECT_TRUE(looks(b, 50, 5, 60, 6).empty());
}

// --- Rules across the interface -------------------------------------------

TEST(CondRules, RangesAreNormalisedAndWholeColumnsAccepted) {
    Book b;
    // The first range is given from its bottom right corner to its top left. The second runs to
    // 1,048,575, the last row of a sheet counted from 0.
    add(b, rule(2, {{10, 5, 2, 1}, {0, 0, 1'048'575, 2}}));
    TavrinelCondRule out;
    ASSERT_EQ(tavrinel_book_cond_rule(b, 0, 0, &out), 0) << last();
    EXPECT_EQ(out.range_count, 2u);
    EXPECT_EQ((std::array<uint32_t, 4>{out.ranges[0][0], out.ranges[0][1], out.ranges[0][2], out.ranges[0][3]}),
              (std::array<uint32_t, 4>{2, 1, 10, 5}));
    EXPECT_EQ(out.ranges[1][2], 1'048'575u);
    // One row past the end. The whole rule is refused, and the count below stays at 1.
    auto beyond = rule(2, {{0, 0, 1'048'576, 0}});
    EXPECT_EQ(tavrinel_book_cond_add(b, 0, &beyond), -3);
    EXPECT_EQ(last(), "область вне листа / range out of the sheet");
    EXPECT_EQ(tavrinel_book_cond_count(b, 0), 1u);
}

TEST(CondRules, Refusals) {
    struct Case {
        const char* what;
        TavrinelCondRule r;
        // Compared in full. The character numbers in formula messages count a leading "=": "1+"
        // breaks off at character 4, and an empty formula at character 2.
        const char* message;
    };
    // Edits a copy and hands it back, so a table entry can be written as one expression even when
    // it needs several fields.
    auto with = [](TavrinelCondRule r, auto&& f) {
        f(r);
        return r;
    };
    const std::vector<Case> cases = {
        {"no range", rule(2, {}), "n_ranges 1–8"},
        {"nine ranges", with(rule(2, {{0, 0, 0, 0}}), [](auto& r) { r.range_count = 9; }), "n_ranges 1–8"},
        {"kind 11", rule(11, {{0, 0, 0, 0}}), "kind 0–10"},
        {"op 8", rule(0, {{0, 0, 0, 0}}, 8), "op 0–7"},
        {"second text not UTF-8",
         with(rule(0, {{0, 0, 0, 0}}, 4),
              [](auto& r) {
                  set_text(r.text1, "1");
                  set_text(r.text2, "\xff");
              }),
         "текст не UTF-8 / text is not UTF-8"},
        {"between without a second formula", with(rule(0, {{0, 0, 0, 0}}, 0), [](auto& r) { set_text(r.text1, "1"); }),
         "формула «»: пустая формула (знак 2) / empty formula (character 2)"},
        {"scale of four", with(rule(4, {{0, 0, 0, 0}}), [](auto& r) { r.point_count = 4; }),
         "шкала — 2 или 3 точки / a scale has 2 or 3 points"},
        {"scale point type 5",
         with(rule(4, {{0, 0, 0, 0}}),
              [](auto& r) {
                  r.point_count = 2;
                  r.point_types[1] = 5;
              }),
         "point_type 0–4"},
        {"bar point type 5", with(rule(5, {{0, 0, 0, 0}}), [](auto& r) { r.point_types[1] = 5; }), "point_type 0–4"},
        {"rank 0", rule(6, {{0, 0, 0, 0}}, 0), "N «первых» — от 1 до 1000 / rank 1–1000"},
        {"rank 1001", rule(6, {{0, 0, 0, 0}}, 1001), "N «первых» — от 1 до 1000 / rank 1–1000"},
        {"unknown icons", with(rule(9, {{0, 0, 0, 0}}), [](auto& r) { set_text(r.text1, "3arrows"); }),
         "неизвестный набор значков / unknown icon set: 3arrows"},
        {"three thresholds for four icons",
         with(rule(9, {{0, 0, 0, 0}}),
              [](auto& r) {
                  set_text(r.text1, "4Rating");
                  set_text(r.text2, "0 0;3 25;3 50");
              }),
         "порогов нужно 4 / thresholds"},
        {"threshold type 7",
         with(rule(9, {{0, 0, 0, 0}}),
              [](auto& r) {
                  set_text(r.text1, "3Arrows");
                  set_text(r.text2, "0 0;7 25;3 50");
              }),
         "порог «тип значение» / threshold"},
        {"threshold with a minus",
         with(rule(9, {{0, 0, 0, 0}}),
              [](auto& r) {
                  set_text(r.text1, "3Arrows");
                  set_text(r.text2, "0 0;-2 25;3 50");
              }),
         "порог «тип значение» / threshold"},
        {"period 10", rule(10, {{0, 0, 0, 0}}, 10), "период 0–9 / period 0–9"},
        {"formula that does not parse", with(rule(8, {{0, 0, 0, 0}}), [](auto& r) { set_text(r.text1, "=1+"); }),
         "формула «1+»: ожидалось значение (знак 4) / expected a value (character 4)"},
    };
    for (const auto& c : cases) {
        // A new book for each case, so a count of 0 shows that the refused rule was not added.
        Book b;
        EXPECT_EQ(tavrinel_book_cond_add(b, 0, &c.r), -3) << c.what;
        EXPECT_EQ(last(), c.message) << c.what;
        EXPECT_EQ(tavrinel_book_cond_count(b, 0), 0u) << c.what;
    }
}

TEST(CondRules, ReadBackAsSet) {
    Book b;
    auto cell = rule(0, {{0, 0, 4, 0}}, 1);
    set_text(cell.text1, "SUM(B1:B2)");
    set_text(cell.text2, "=5");
    cell.flags = 1 | 2 | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 12);  // bit 12 is ignored
    // The top byte is dropped on the way in, so this reads back as 0x123456.
    cell.font_color = 0xFF123456;
    cell.fill_color = 0x00ABCDEF;
    add(b, cell);
    TavrinelCondRule out;
    ASSERT_EQ(tavrinel_book_cond_rule(b, 0, 0, &out), 0);
    EXPECT_EQ(out.param, 1u);
    EXPECT_STREQ(out.text1, "SUM(B1:B2)");
    EXPECT_STREQ(out.text2, "=5");  // a kind-0 text is converted as given, its "=" kept
    EXPECT_EQ(out.flags, 1u | 2 | (1u << 5) | (1u << 6) | (1u << 7));
    EXPECT_EQ(out.font_color, 0x123456u);
    EXPECT_EQ(out.fill_color, 0xABCDEFu);

    // Bit 2 is not kept: 3 | 4 goes in and 3 comes out.
    auto avg = rule(7, {{0, 0, 0, 0}}, 3 | 4);
    avg.point_values[0] = 5.7;
    add(b, avg);
    avg.point_values[0] = 1.9;
    add(b, avg);
    avg.point_values[0] = NAN;
    add(b, avg);
    // The count of deviations is cut to a whole number and capped at 3, so 5.7 gives 3 and 1.9
    // gives 1. NaN becomes 0.
    const double sds[] = {3, 1, 0};
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(tavrinel_book_cond_rule(b, 0, 1 + i, &out), 0);
        EXPECT_EQ(out.point_values[0], sds[i]);
        EXPECT_EQ(out.param, 3u);
    }

    auto icons = rule(9, {{0, 0, 0, 0}});
    set_text(icons.text1, "4Rating");
    // Spaces around entries are dropped, the empty entry between ";;" is skipped, "+2" is read as
    // 2, and a value that is not a number becomes 0. Four entries remain, as the four icons
    // require.
    set_text(icons.text2, " 0 0;;3 25 ;+2 x; 4 75.5 ");
    icons.flags = (1u << 10) | (1u << 11);
    add(b, icons);
    // Index 4, after the first rule and the three averages. The indexes below depend on this order
    // of adding.
    ASSERT_EQ(tavrinel_book_cond_rule(b, 0, 4, &out), 0);
    EXPECT_STREQ(out.text1, "4Rating");
    EXPECT_STREQ(out.text2, "0 0;3 25;2 0;4 75.5");
    EXPECT_EQ(out.point_count, 4u);
    EXPECT_EQ(out.flags, (1u << 10) | (1u << 11));

    auto period = rule(10, {{0, 0, 0, 0}}, 7);
    add(b, period);
    ASSERT_EQ(tavrinel_book_cond_rule(b, 0, 5, &out), 0);
    EXPECT_EQ(out.param, 7u);

    auto scale = rule(4, {{0, 0, 0, 0}});
    scale.point_count = 3;
    scale.point_types[0] = 0;
    scale.point_values[0] = 9;  // ignored for the lowest
    scale.point_types[1] = 3;
    scale.point_values[1] = 33;
    scale.point_types[2] = 1;
    scale.point_colors[0] = 0xFFF8696B;
    add(b, scale);
    ASSERT_EQ(tavrinel_book_cond_rule(b, 0, 6, &out), 0);
    EXPECT_EQ(out.point_values[0], 0);
    EXPECT_EQ(out.point_values[1], 33);
    EXPECT_EQ(out.point_colors[0], 0xF8696Bu);

    // What is read back adds an equal rule.
    ASSERT_EQ(tavrinel_book_cond_add(b, 0, &out), 0);
    // Compares the stored rules themselves, so a difference that does not show in the fields read
    // back would fail here too.
    EXPECT_EQ(b.b->layouts[0].cond_formats[7], b.b->layouts[0].cond_formats[6]);
}

TEST(CondRules, FormulaTextsCrossInTheBooksLocale) {
    Book ru("ru");
    auto r = rule(8, {{0, 0, 0, 0}});
    // Function names, the decimal comma and the ";" separators follow the Russian locale.
    set_text(r.text1, "=ЕСЛИ(A1>1,5;ИСТИНА;ЛОЖЬ)");
    add(ru, r);
    // The stored form does not depend on the locale: English names, decimal points, commas between
    // arguments and no leading "=".
    EXPECT_EQ(std::get<tavrinel_calc_xlsx::cond::CondKind::Expression>(ru.b->layouts[0].cond_formats[0].kind.v).formula,
              "IF(A1>1.5,TRUE,FALSE)");
    TavrinelCondRule out;
    ASSERT_EQ(tavrinel_book_cond_rule(ru, 0, 0, &out), 0);
    // Translated back to the book's locale on reading. The "=" that was typed is not restored.
    EXPECT_STREQ(out.text1, "ЕСЛИ(A1>1,5;ИСТИНА;ЛОЖЬ)");

    Book en;
    set_text(r.text1, "IF(A1>1.5,TRUE,FALSE)");
    add(en, r);
    ASSERT_EQ(tavrinel_book_cond_rule(en, 0, 0, &out), 0);
    EXPECT_STREQ(out.text1, "IF(A1>1.5,TRUE,FALSE)");
}

TEST(CondRules, LongTextIsCutAtACharacter) {
    Book b;
    auto r = rule(1, {{0, 0, 0, 0}});
    std::string text(253, 'a');
    text += "яя";  // 257 bytes, no NUL: all 256 field bytes are read, ending inside the second "я"
    // Copies exactly 256 bytes, so the field has no terminator and its end falls between the two
    // bytes of a letter. Such a text is refused and not shortened.
    std::memcpy(r.text1, text.data(), 256);
    EXPECT_EQ(tavrinel_book_cond_add(b, 0, &r), -3);
    EXPECT_EQ(last(), "текст не UTF-8 / text is not UTF-8");
    text.resize(255);  // 253 'a' and one "я": 255 bytes
    text += "b";
    std::memcpy(r.text1, text.data(), 256);
    add(b, r);
    TavrinelCondRule out;
    ASSERT_EQ(tavrinel_book_cond_rule(b, 0, 0, &out), 0);
    // All 256 bytes were accepted, but reading back needs one byte for the terminator, so the
    // final "b" is lost.
    EXPECT_EQ(std::string(out.text1), text.substr(0, 255));
    // Set directly in the layout: 254 letters and one of two bytes make 256. A cut at 255 would
    // split the last letter, so reading gives only the 254 before it.
    b.b->layouts[0].cond_formats[0].kind.v =
        tavrinel_calc_xlsx::cond::CondKind::ContainsText{std::string(254, 'a') + "я"};
    ASSERT_EQ(tavrinel_book_cond_rule(b, 0, 0, &out), 0);
    EXPECT_EQ(std::string(out.text1), std::string(254, 'a'));
}

TEST(CondRules, GuardComesFirstAndMisuseIsRefused) {
    Book b;
    // With both pointers null the message names the rule, so the rule is looked at before the
    // book.
    EXPECT_EQ(tavrinel_book_cond_add(nullptr, 0, nullptr), -3);
    EXPECT_EQ(last(), "rule NULL / null rule");
    auto r = rule(2, {{0, 0, 0, 0}});
    EXPECT_EQ(tavrinel_book_cond_add(nullptr, 0, &r), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_cond_add(b, 3, &r), -3);
    EXPECT_EQ(last(), "нет листа 3 из 1 / sheet out of range");
    // The count has no error value: a sheet that does not exist simply has 0 rules.
    EXPECT_EQ(tavrinel_book_cond_count(b, 3), 0u);
    TavrinelCondRule out;
    EXPECT_EQ(tavrinel_book_cond_rule(b, 3, 0, &out), -3);
    EXPECT_EQ(last(), "нет листа 3 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_cond_rule(b, 0, 0, nullptr), -3);
    EXPECT_EQ(last(), "out NULL / null out");
    EXPECT_EQ(tavrinel_book_cond_rule(b, 0, 0, &out), -3);
    EXPECT_EQ(last(), "нет правила 0 / no rule 0");
    EXPECT_EQ(tavrinel_book_cond_remove(b, 0, 0), -3);
    EXPECT_EQ(last(), "нет правила 0 / no rule 0");

    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0), 0) << last();
    // On a protected sheet the protection answers before the null rule is noticed, so the message
    // must be a different one.
    EXPECT_NE(tavrinel_book_cond_add(b, 0, nullptr), 0);
    EXPECT_NE(last(), "rule NULL / null rule");
    const std::string guard = last();
    // Clearing meets the same protection and reports it in the same words.
    EXPECT_NE(tavrinel_book_cond_clear(b, 0), 0);
    EXPECT_EQ(last(), guard);
    // The protection is lifted first and then set again with the permission for formatting. Adding
    // and removing rules must then work.
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 0, nullptr, 0), 0) << last();
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0x4), 0) << last();  // formatCells allowed
    add(b, r);
    EXPECT_EQ(tavrinel_book_cond_formula_hit(b, 0, 0, 0, 0), 0);  // not a formula rule
    EXPECT_EQ(tavrinel_book_cond_remove(b, 0, 0), 0);
}

TEST(CondRules, ClearAlsoDropsRulesKeptFromTheFile) {
    Book b;
    add(b, rule(2, {{0, 0, 0, 0}}));
    auto& layout = b.b->layouts[0];
    // A second list beside the rules proper. An entry left in it after a clear would be a rule
    // that the call was meant to drop.
    layout.raw.conds.push_back({{{0, 0, 1, 1}}, {}});
    ASSERT_EQ(tavrinel_book_cond_clear(b, 0), 0);
    EXPECT_TRUE(layout.cond_formats.empty());
    EXPECT_TRUE(layout.raw.conds.empty());
}

TEST(CondRules, ThresholdTextIsTheShortestPlainDecimal) {
    namespace xc = tavrinel_calc_xlsx::cond;
    // The highest value carries no number and is written as "1 0". 1e21 is written out in digits,
    // without an exponent.
    const std::vector<xc::Point> points = {xc::Point{xc::Point::Max{}}, xc::Point{xc::Point::Num{1e21}},
                                           xc::Point{xc::Point::Percent{0.1}}, xc::Point{xc::Point::Percentile{-2.5}}};
    EXPECT_EQ(sc::threshold_text(points), "1 0;2 1000000000000000000000;3 0.1;4 -2.5");
    // Reading takes more forms than writing gives: exponents, INF and nan are all accepted as
    // numbers.
    const auto back = sc::read_thresholds("1 7;2 1e21;3 0.1;4 -2.5;2 INF;2 nan");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size(), 6u);
    EXPECT_EQ((*back)[1], points[1]);
    EXPECT_TRUE(std::isinf(std::get<xc::Point::Num>((*back)[4].v).value));
    // NaN differs from itself, so it cannot be checked by comparing points as above.
    EXPECT_TRUE(std::isnan(std::get<xc::Point::Num>((*back)[5].v).value));
}

TEST(CondLooks, GatheredStatisticsFollowEveryChange) {
    Book b;
    column(b, 0, {"0", "5", "10"});
    auto r = rule(4, {{0, 0, 2, 0}});
    r.point_count = 2;
    r.point_types[1] = 1;
    r.point_colors[1] = 0xFFFFFF;
    add(b, r);
    // The second rule marks the top value with fill 7. While the scale stands before it, the
    // scale's fill wins and this one stays hidden.
    auto top = filled(rule(6, {{0, 0, 2, 0}}, 1), 7);
    add(b, top);
    EXPECT_EQ(at(looks(b), 1, 0)->fill, 0x808080u);
    EXPECT_EQ(at(looks(b), 2, 0)->font_color, std::nullopt);
    // The span is now 0 to 20: a quarter of 255 is 63.75, which rounds to 64, or 0x40. Limits kept
    // from before the change would still give 0x80.
    type(b, 2, 0, "20");  // 5 is now a quarter of the way
    EXPECT_EQ(at(looks(b), 1, 0)->fill, 0x404040u);
    // The numbers are now 30, 5 and 20, so this cell goes from lowest to highest and takes the end
    // colour of the scale.
    type(b, 0, 0, "30");  // the top one moves too
    EXPECT_EQ(at(looks(b), 0, 0)->fill, 0xFFFFFFu);
    // The top rule moves from index 1 to index 0. Figures gathered for the scale under that index
    // must not be used for it.
    ASSERT_EQ(tavrinel_book_cond_remove(b, 0, 0), 0);
    const auto l = looks(b);
    EXPECT_EQ(at(l, 0, 0)->fill, 7u);  // the rule now first is the top one, not the scale's figures
    EXPECT_FALSE(at(l, 1, 0));
}

}  // namespace TAVRINEL_FILE_LOCAL
