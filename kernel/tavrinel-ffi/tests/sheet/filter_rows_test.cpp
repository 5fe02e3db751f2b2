// A range's filter verdicts in one call and the hidden rows stored from them,
// against the row-by-row path (a visibility test and a shown text a row, then
// set_hidden_rows) on seeded random sheets.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

constexpr uint32_t ROWS = 120;
constexpr uint32_t COLS = 3;

TavrinelFilterCond cond(int32_t kind) {
    TavrinelFilterCond c;
    std::memset(&c, 0, sizeof c);
    c.kind = kind;
    return c;
}

// Blanks, texts of two cases, numbers, errors, booleans and dates under a
// date format, and some cells filled red.
void fill(TavrinelBook* b, std::mt19937& rng) {
    const char* texts[] = {"город", "Город", "ГОРОД", "село", "a*b", "", "12", "x"};
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "Имя"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "Сумма"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 2, "Дата"), 0);
    TavrinelCellStyle red;
    std::memset(&red, 0, sizeof red);
    red.flags = 1u << 6;
    red.fill = 0xFF0000;
    for (uint32_t row = 1; row <= ROWS; ++row) {
        for (uint32_t col = 0; col < COLS; ++col) {
            std::string in;
            switch (rng() % 8) {
                case 0:
                    break;  // blank
                case 1:
                case 2:
                    in = texts[rng() % std::size(texts)];
                    break;
                case 3:
                    in = std::to_string(int(rng() % 200) - 50);
                    break;
                case 4:
                    in = std::to_string(rng() % 1000) + ".25";
                    break;
                case 5:
                    in = rng() % 2 ? "=1/0" : "=NA()";
                    break;
                case 6:
                    in = rng() % 2 ? "TRUE" : "=A2&\"!\"";
                    break;
                default:
                    in = std::to_string(40'000 + rng() % 1'500);
                    ASSERT_EQ(tavrinel_book_set_format(b, 0, row, col, rng() % 2 ? "dd.mm.yyyy" : "yyyy-mm"), 0);
                    break;
            }
            if (!in.empty()) ASSERT_EQ(tavrinel_book_set_input(b, 0, row, col, in.c_str()), 0) << last();
            if (rng() % 5 == 0) ASSERT_EQ(tavrinel_book_set_cell_style(b, 0, row, col, row, col, &red), 0) << last();
        }
    }
    // What the filtered rows change: a total that skips them.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, ROWS + 3, 1, "=SUBTOTAL(103,A2:C121)"), 0) << last();
}

struct Criteria {
    const char* name;
    std::function<void(TavrinelBook*, std::mt19937&)> set;
};

const Criteria CRITERIA[] = {
    {"none", [](TavrinelBook*, std::mt19937&) {}},
    {"value list",
     [](TavrinelBook* b, std::mt19937& rng) {
         const char* shown[] = {"город", "село", "12", "", "#DIV/0!"};
         ASSERT_EQ(tavrinel_book_set_filter_values(b, 0, 0, shown, 1 + rng() % 5), 0) << last();
     }},
    {"date groups",
     [](TavrinelBook* b, std::mt19937&) {
         const uint32_t groups[] = {20100000, 20111200, 20120315};
         ASSERT_EQ(tavrinel_book_set_filter_dates(b, 0, 2, groups, 3), 0) << last();
     }},
    {"values and dates in one column",
     [](TavrinelBook* b, std::mt19937&) {
         const char* shown[] = {"x", "a*b"};
         ASSERT_EQ(tavrinel_book_set_filter_values(b, 0, 2, shown, 2), 0) << last();
         const uint32_t groups[] = {20110000};
         ASSERT_EQ(tavrinel_book_set_filter_dates(b, 0, 2, groups, 1), 0) << last();
     }},
    {"nothing selected",
     [](TavrinelBook* b, std::mt19937&) { ASSERT_EQ(tavrinel_book_set_filter_none_selected(b, 0, 1), 0) << last(); }},
    {"custom pair",
     [](TavrinelBook* b, std::mt19937& rng) {
         auto c = cond(2);
         c.count = 2;
         c.mode = uint8_t(rng() % 2);
         c.code1 = int32_t(rng() % 12);
         c.code2 = int32_t(rng() % 12);
         std::strcpy(c.text1, rng() % 2 ? "г*" : "10");
         std::strcpy(c.text2, rng() % 2 ? "?ело" : "500");
         ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 1, &c), 0) << last();
     }},
    {"top items",
     [](TavrinelBook* b, std::mt19937& rng) {
         auto c = cond(3);
         c.top = uint8_t(rng() % 2);
         c.percent = uint8_t(rng() % 2);
         c.amount = double(1 + rng() % 30);
         ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 1, &c), 0) << last();
     }},
    {"above average",
     [](TavrinelBook* b, std::mt19937& rng) {
         auto c = cond(4);
         c.code1 = rng() % 2 ? 16 : 17;
         ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 0, &c), 0) << last();
     }},
    {"date period",
     [](TavrinelBook* b, std::mt19937&) {
         auto c = cond(4);
         c.code1 = 14;  // this year
         ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 2, &c), 0) << last();
     }},
    {"fill colour",
     [](TavrinelBook* b, std::mt19937&) {
         auto c = cond(5);
         c.mode = 1;
         c.count = 1;
         c.code1 = 0xFF0000;
         ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 0, &c), 0) << last();
     }},
    {"two columns",
     [](TavrinelBook* b, std::mt19937&) {
         const char* shown[] = {"город", "Город", "x"};
         ASSERT_EQ(tavrinel_book_set_filter_values(b, 0, 0, shown, 3), 0) << last();
         auto c = cond(2);
         c.count = 1;
         c.code1 = 2;
         std::strcpy(c.text1, "0");
         ASSERT_EQ(tavrinel_book_set_filter_cond(b, 0, 1, &c), 0) << last();
     }},
};

struct Listed {
    uint32_t col;
    std::string text;
};

// The row-by-row path the one call replaces.
std::vector<uint8_t> judged_one_by_one(const TavrinelBook* b, uint32_t first, uint32_t last_row,
                                       const std::vector<Listed>& listed) {
    std::vector<uint8_t> out;
    for (uint32_t row = first; row <= last_row; ++row) {
        uint8_t v = tavrinel_book_filter_row_visible(b, 0, row) ? 0 : 1;
        for (const Listed& l : listed)
            if (v == 0 && text(b, 0, row, l.col) == l.text) v = 2;
        out.push_back(v);
    }
    return out;
}

std::vector<uint8_t> judged_at_once(const TavrinelBook* b, uint32_t first, uint32_t last_row,
                                    const std::vector<Listed>& listed) {
    std::vector<TavrinelFilterText> texts;
    for (const Listed& l : listed) texts.push_back({l.col, l.text.data(), l.text.size()});
    std::vector<uint8_t> out(last_row - first + 1, 9);
    EXPECT_EQ(tavrinel_book_filter_rows(b, 0, first, last_row, texts.data(), texts.size(), out.data(), out.size()), 0)
        << last();
    return out;
}

// Row 1 to 7 and 40 hidden by hand; the header and a row below the range too.
void hide_by_hand(TavrinelBook* b) {
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 5, 7, 1), 0);
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, 40, 40, 1), 0);
    ASSERT_EQ(tavrinel_book_set_hidden(b, 0, 1, ROWS + 1, ROWS + 1, 1), 0);
}

TEST(BookFilterRows, VerdictsAndTheirStoreEqualTheRowByRowPath) {
    for (const Criteria& criteria : CRITERIA)
        for (uint32_t seed = 0; seed < 6; ++seed) {
            SCOPED_TRACE(std::string(criteria.name) + ", seed " + std::to_string(seed));
            Book a, b;
            for (TavrinelBook* book : {a.b, b.b}) {
                std::mt19937 rng(seed);
                fill(book, rng);
                ASSERT_EQ(tavrinel_book_set_autofilter(book, 0, 1, 0, 0, ROWS, COLS - 1), 0) << last();
                criteria.set(book, rng);
                if (seed % 2) hide_by_hand(book);
            }
            std::vector<Listed> listed;
            if (seed % 3 == 1) listed = {{0, "Город"}, {0, ""}, {2, "#N/A"}};
            if (seed % 3 == 2) listed = {{1, "12"}, {1, "12"}, {0, "ГОРОД"}};
            // Every row of the range, and a part of it starting past the header.
            for (const auto& [first, last_row] : {std::pair<uint32_t, uint32_t>{1, ROWS}, {30, 70}}) {
                const std::vector<uint8_t> one = judged_one_by_one(a, first, last_row, listed);
                ASSERT_EQ(judged_at_once(b, first, last_row, listed), one);
                std::vector<uint32_t> hide;
                for (uint32_t i = 0; i < one.size(); ++i)
                    if (one[i] != 0) hide.push_back(first + i);
                ASSERT_EQ(tavrinel_book_set_hidden_rows(a, 0, first, last_row, hide.data(), hide.size()), 0) << last();
                ASSERT_EQ(tavrinel_book_set_filter_rows(b, 0, first, last_row, one.data(), one.size()), 0) << last();
                const auto& sa = a.b->workbook.sheets[0];
                const auto& sb = b.b->workbook.sheets[0];
                EXPECT_EQ(a.b->layouts[0].hidden_rows, b.b->layouts[0].hidden_rows);
                EXPECT_EQ(sa.hidden_rows, sb.hidden_rows);
                EXPECT_EQ(sa.filtered_rows, sb.filtered_rows);
                EXPECT_EQ(text(a, 0, ROWS + 3, 1), text(b, 0, ROWS + 3, 1));
            }
        }
}

// Verdicts not the ones last given (another range, a change between, or
// made up) are judged again, so the filter's own rows stay its own.
TEST(BookFilterRows, AStoreOfOtherVerdictsJudgesTheRowsAgain) {
    struct Case {
        const char* name;
        std::function<void(TavrinelBook*, std::vector<uint8_t>&)> between;
    };
    const Case cases[] = {
        {"nothing given before", [](TavrinelBook* b, std::vector<uint8_t>&) { b->filter_verdicts.reset(); }},
        {"a cell changed",
         [](TavrinelBook* b, std::vector<uint8_t>&) { ASSERT_EQ(tavrinel_book_set_input(b, 0, 9, 0, "село"), 0); }},
        {"every row said filtered", [](TavrinelBook*, std::vector<uint8_t>& v) { std::ranges::fill(v, uint8_t{1}); }},
        {"another range asked last",
         [](TavrinelBook* b, std::vector<uint8_t>&) {
             uint8_t one = 0;
             ASSERT_EQ(tavrinel_book_filter_rows(b, 0, 3, 3, nullptr, 0, &one, 1), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book a, b;
        for (TavrinelBook* book : {a.b, b.b}) {
            std::mt19937 rng(7);
            fill(book, rng);
            ASSERT_EQ(tavrinel_book_set_autofilter(book, 0, 1, 0, 0, ROWS, COLS - 1), 0) << last();
            CRITERIA[1].set(book, rng);
        }
        std::vector<uint8_t> verdicts = judged_at_once(b, 1, ROWS, {});
        c.between(b, verdicts);
        if (std::string_view(c.name) == "a cell changed") ASSERT_EQ(tavrinel_book_set_input(a, 0, 9, 0, "село"), 0);
        std::vector<uint32_t> hide;
        for (uint32_t i = 0; i < verdicts.size(); ++i)
            if (verdicts[i] != 0) hide.push_back(1 + i);
        ASSERT_EQ(tavrinel_book_set_hidden_rows(a, 0, 1, ROWS, hide.data(), hide.size()), 0);
        ASSERT_EQ(tavrinel_book_set_filter_rows(b, 0, 1, ROWS, verdicts.data(), verdicts.size()), 0) << last();
        EXPECT_EQ(a.b->workbook.sheets[0].hidden_rows, b.b->workbook.sheets[0].hidden_rows);
        EXPECT_EQ(a.b->workbook.sheets[0].filtered_rows, b.b->workbook.sheets[0].filtered_rows);
    }
}

TEST(BookFilterRows, BadArgumentsAreRefusedWithTheirText) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_autofilter(b, 0, 1, 0, 0, 9, 1), 0);
    uint8_t out[10];
    const TavrinelFilterText far{16'384, "a", 1};
    const TavrinelFilterText null_text{0, nullptr, 3};
    const uint8_t verdicts[3] = {0, 1, 0};
    struct Case {
        std::function<int()> call;
        const char* message;
    };
    const Case cases[] = {
        {[&] { return tavrinel_book_filter_rows(b, 0, 1, 10, nullptr, 0, out, 9); },
         "буфер 9 строк, нужно 10 / buffer too small"},
        {[&] { return tavrinel_book_filter_rows(b, 0, 1, 1'048'576, nullptr, 0, out, 10); },
         "ячейка (1048576, 0) вне листа / cell out of the sheet"},
        {[&] { return tavrinel_book_filter_rows(b, 0, 1, 2, &far, 1, out, 10); },
         "ячейка (0, 16384) вне листа / cell out of the sheet"},
        {[&] { return tavrinel_book_filter_rows(b, 0, 1, 2, &null_text, 1, out, 10); },
         "указатель NULL / null pointer"},
        {[&] { return tavrinel_book_filter_rows(b, 0, 1, 2, nullptr, 1, out, 10); }, "указатель NULL / null pointer"},
        {[&] { return tavrinel_book_filter_rows(b, 5, 1, 2, nullptr, 0, out, 10); },
         "нет листа 5 из 1 / sheet out of range"},
        {[&] { return tavrinel_book_set_filter_rows(b, 0, 1, 4, verdicts, 3); },
         "3 вердиктов на 4 строк / one verdict a row"},
        {[&] { return tavrinel_book_set_filter_rows(b, 0, 1, 3, nullptr, 3); }, "указатель NULL / null pointer"},
        {[&] { return tavrinel_book_set_filter_rows(b, 0, 1'048'574, 1'048'576, verdicts, 3); },
         "вне листа / cell out of the sheet"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), -3) << c.message;
        EXPECT_NE(last().find(c.message), std::string::npos) << last();
    }
    EXPECT_TRUE(b.b->layouts[0].hidden_rows.empty());
    // Corners in either order, as set_hidden_rows takes them.
    ASSERT_EQ(tavrinel_book_set_filter_rows(b, 0, 3, 1, verdicts, 3), 0) << last();
    EXPECT_EQ(b.b->layouts[0].hidden_rows, (std::set<uint32_t>{2}));
}

}  // namespace TAVRINEL_FILE_LOCAL
