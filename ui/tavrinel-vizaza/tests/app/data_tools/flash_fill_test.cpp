// The flash fill command on small sheets: its refusals in the order the
// checks run, what it writes and how, and its one undo step.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-vizaza/model/refs.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// One typed cell: an A1-style address and the text handed to set_input as a person would type it,
// so a leading apostrophe or equals sign keeps its meaning.
struct Put {
    const char* cell;
    const char* text;
};

// Builds sheet 0 from the list in its order and puts anchor and cursor on the same cell, so
// flash_fill sees a one-cell selection at that address. Addresses must be valid literals, since
// the parsed result is dereferenced directly.
App sheet(std::initializer_list<Put> puts, const char* at) {
    App a = blank_app();
    for (const Put& p : puts) {
        const auto r = refs::parse_ref(p.cell);
        // EXPECT rather than ASSERT: a fatal assertion returns void, which a function returning
        // App cannot do.
        EXPECT_TRUE(a.book.set_input(0, r->row, r->col, p.text)) << p.cell;
    }
    const auto r = refs::parse_ref(at);
    a.anchor = a.cursor = {r->row, r->col};
    return a;
}

std::string input(const App& a, const char* cell) {
    const auto r = refs::parse_ref(cell);
    return a.book.input(0, r->row, r->col);
}

// Keeps the part of a message before " / ". Without that separator find gives npos and substr
// returns the whole message.
std::string russian(std::string_view message) {
    return std::string(message.substr(0, message.find(" / ")));
}

TEST(FlashFillCommand, MessagesInTheOrderTheChecksRun) {
    struct Case {
        const char* what;
        App app;
        std::string_view message;
    };
    // Each sheet gets past the checks of the cases above it. In the last one "шар" is the second
    // word of A1, while A2 has a single word, so the program is found but has nothing to write.
    Case cases[] = {
        {"outside the used range, its left neighbour too", sheet({{"A1", "x"}}, "D5"),
         app::FLASH_FILL_NO_DATA_NEAR_CELL},
        {"an empty cell in the used range without neighbours", sheet({{"A1", "x"}, {"C3", "y"}}, "C1"),
         app::FLASH_FILL_NO_DATA_NEAR_COLUMN},
        {"no example typed", sheet({{"A1", "синий шар"}, {"A2", "красный куб"}}, "B1"), app::FLASH_FILL_TYPE_EXAMPLE},
        {"the column is full", sheet({{"A1", "синий шар"}, {"B1", "шар"}}, "B1"), app::FLASH_FILL_COLUMN_FULL},
        {"one example the search cannot explain", sheet({{"A1", "abc"}, {"B1", "zzz"}, {"A2", "def"}}, "B2"),
         app::FLASH_FILL_NOT_RECOGNISED},
        {"the program fits no other row", sheet({{"A1", "синий шар"}, {"B1", "шар"}, {"A2", "малый"}}, "B2"),
         app::FLASH_FILL_DOES_NOT_FIT},
    };
    // Not const, because flash_fill works on the case's own App.
    for (Case& c : cases) {
        const auto done = c.app.flash_fill();
        ASSERT_FALSE(done) << c.what;
        EXPECT_EQ(done.error(), c.message) << c.what;
        // A refusal must leave no undo step behind.
        EXPECT_TRUE(c.app.undo.empty()) << c.what;
    }
}

TEST(FlashFillCommand, FillsTheRestAsOneStep) {
    App a = sheet({{"A1", "стол красный 120"},
                   {"B1", "Стол 120"},
                   {"A2", "шкаф белый 80"},
                   {"A3", "стул"},  // too few words: left empty
                   {"A4", "полка синяя 15"},
                   {"B4", "Полка 15"},  // typed already: a second example, kept
                   {"A5", "лампа жёлтая 7"}},
                  "B2");
    // B1 and B4 both read as the first word capitalised plus the third word, which turns A2 into
    // "Шкаф 80" and A5 into "Лампа 7".
    const auto done = a.flash_fill();
    ASSERT_TRUE(done) << done.error();
    // Counts the cells written, B2 and B5; the row left empty and the two examples are not in it.
    EXPECT_EQ(*done, 2u);
    EXPECT_EQ(input(a, "B2"), "Шкаф 80");
    EXPECT_EQ(input(a, "B3"), "");
    EXPECT_EQ(input(a, "B5"), "Лампа 7");
    ASSERT_EQ(a.undo.size(), 1u);
    ASSERT_TRUE(a.undo_step());
    // One undo takes back both filled cells, while the examples, put into the book beforehand,
    // stay.
    for (const char* c : {"B2", "B5"}) EXPECT_EQ(input(a, c), "") << c;
    EXPECT_EQ(input(a, "B1"), "Стол 120");
    EXPECT_EQ(input(a, "B4"), "Полка 15");
}

TEST(FlashFillCommand, AHeadingNoProgramExplainsIsIgnored) {
    App a = sheet({{"A1", "Имя"},
                   {"B1", "Фамилия"},
                   {"A2", "Иван Петров"},
                   {"B2", "Петров"},
                   {"A3", "Анна Смирнова"},
                   {"B3", "Смирнова"},
                   {"A4", "Олег Ким"}},
                  "B4");
    // "Фамилия" cannot be cut out of "Имя", but rows 2 and 3 agree on the second word. The first
    // pair has to be dropped for A4 to give "Ким".
    const auto done = a.flash_fill();
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(input(a, "B4"), "Ким");
}

TEST(FlashFillCommand, WhatStaysText) {
    struct Case {
        const char* example_source;
        const char* typed;  // the example as typed
        const char* source;
        const char* written;
    } cases[] = {
        {"b 00077", "'00077", "a 00123", "'00123"},
        {"b 5%", "'5%", "a 12%", "'12%"},
        {"b 03.04.2025", "'03.04.2025", "a 01.02.2024", "'01.02.2024"},
        {"b =2", "'=2", "a =1", "'=1"},  // never a formula
        {"7", "7", "42", "42"},          // a number example: typed input
        {"7", "7", "-42", "'-42"},
    };
    // The example pair goes to A1 and B1, the new source to A2, and the cursor to B2, the one cell
    // to fill.
    for (const Case& c : cases) {
        App a = blank_app();
        ASSERT_TRUE(a.book.set_input(0, 0, 0, c.example_source));
        ASSERT_TRUE(a.book.set_input(0, 0, 1, c.typed));
        ASSERT_TRUE(a.book.set_input(0, 1, 0, c.source));
        a.anchor = a.cursor = {1, 1};
        const auto done = a.flash_fill();
        ASSERT_TRUE(done) << c.source << ": " << done.error();
        // Compares the stored input and not the shown text, because the apostrophe that keeps
        // "00123" from becoming the number 123 is visible only there.
        EXPECT_EQ(a.book.input(0, 1, 1), c.written) << c.source;
    }
}

TEST(FlashFillCommand, RowsWithEmptySourcesAreNeitherExamplesNorFilled) {
    App a = sheet({{"A1", "синий шар"}, {"B1", "шар"}, {"A2", "   "}, {"B2", ""}, {"A3", "красный куб"}}, "B3");
    // Row 2 holds just spaces in A and nothing in B. Row 1 remains the only example and B3 the
    // only cell to fill, hence the count of 1.
    const auto done = a.flash_fill();
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(*done, 1u);
    EXPECT_EQ(input(a, "B2"), "");
    EXPECT_EQ(input(a, "B3"), "куб");
}

TEST(FlashFillCommand, RunFromTheCommandSaysTheCount) {
    App a = sheet({{"A1", "синий шар"}, {"B1", "шар"}, {"A2", "красный куб"}}, "B2");
    app::Requests requests;
    a.run(app::cmd::FlashFill{}, requests);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, std::string(app::FLASH_FILL_DONE) + "1");
    EXPECT_FALSE(a.notice->error);
    // The first run filled B2, so the same command now finds no empty cell in the column and its
    // refusal arrives as an error notice.
    a.run(app::cmd::FlashFill{}, requests);
    // Both sides are cut at the separator, so only the first language of the message is compared.
    EXPECT_EQ(russian(a.notice->text), russian(app::FLASH_FILL_COLUMN_FULL));
    EXPECT_TRUE(a.notice->error);
}

}  // namespace TAVRINEL_FILE_LOCAL
