// Consolidation by position and by labels with each summary function, the
// dialog's list of sources and its refusals.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-vizaza/model/refs.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// The parsed reference is dereferenced unchecked, so cell must be a valid address. A failed ASSERT
// in a void helper returns from the helper alone; the calling test runs on with the failure
// recorded.
void put(App& a, std::uint32_t sheet, const std::string& cell, const std::string& text) {
    const auto r = refs::parse_ref(cell);
    const auto done = a.book.set_input(sheet, r->row, r->col, text);
    ASSERT_TRUE(done) << text << ": " << done.error();
}

std::string at(const App& a, std::uint32_t sheet, const std::string& cell) {
    const auto r = refs::parse_ref(cell);
    return a.book.input(sheet, r->row, r->col);
}

// Two sheets with A1:B3 numbers each; the window on the first.
App two_sheets() {
    App a = blank_app();
    EXPECT_TRUE(a.add_sheet());
    a.switch_sheet(0);
    // Both columns of a row hold the same number: 11, 12, 13 on the first sheet and 21, 22, 23 on
    // the second.
    for (std::uint32_t s = 0; s < 2; ++s)
        for (int r = 1; r <= 3; ++r)
            for (char c : {'A', 'B'})
                put(a, s, std::string(1, c) + std::to_string(r), std::to_string((s + 1) * 10 + r));
    return a;
}

// The result's top left corner comes from the cursor, so it is set before the dialog opens. The
// caller gets a copy to adjust and pass to run_consolidate; the app's own dialog keeps its
// sources.
app::ConsolidateDialog dialog(App& a, std::uint32_t row, std::uint32_t col, std::vector<std::string> sources) {
    a.anchor = a.cursor = {row, col};
    a.open_consolidate();
    app::ConsolidateDialog d = *a.consolidate_dialog;
    d.sources = std::move(sources);
    return d;
}

TEST(Consolidate, ByPositionEachFunction) {
    struct Case {
        std::uint32_t function;
        // D1 combines 11 and 21, E3 combines 13 and 23: sum 32 and 36, average 16 and 18, product
        // 231 and 299. Functions 1 and 6 both count 2 here; they part only on texts, as a later
        // test shows.
        std::string d1, e3;  // the result's corners
    } cases[] = {
        {0, "32", "36"}, {1, "2", "2"},     {2, "16", "18"}, {3, "21", "23"},
        {4, "11", "13"}, {5, "231", "299"}, {6, "2", "2"},
    };
    for (const Case& c : cases) {
        App a = two_sheets();
        const std::string second = a.book.sheet_name(1);
        auto d = dialog(a, 0, 3, {a.book.sheet_name(0) + "!A1:B3", second + "!A1:B3"});
        d.function = c.function;
        const auto done = a.run_consolidate(d);
        ASSERT_TRUE(done) << c.function << ": " << done.error();
        EXPECT_EQ(*done, std::pair(3u, 2u));
        EXPECT_EQ(at(a, 0, "D1"), c.d1) << c.function;
        EXPECT_EQ(at(a, 0, "E3"), c.e3) << c.function;
        // F is the first column past the two-column result and must stay empty.
        EXPECT_EQ(at(a, 0, "F1"), "") << c.function;
    }
}

TEST(Consolidate, ByLabels) {
    App a = two_sheets();
    // Left-column labels in two letter cases and a number label; one row
    // without a label is left out.
    for (std::uint32_t s = 0; s < 2; ++s)
        for (int r = 1; r <= 3; ++r) put(a, s, "A" + std::to_string(r), "");
    put(a, 0, "A1", "Москва");
    put(a, 0, "A2", "7");
    put(a, 1, "A1", "МОСКВА");
    put(a, 1, "A3", "7");
    auto d = dialog(a, 0, 5, {a.book.sheet_name(0) + "!A1:B3", a.book.sheet_name(1) + "!A1:B3"});
    d.left_labels = true;
    const auto done = a.run_consolidate(d);
    ASSERT_TRUE(done) << done.error();
    // Two labels survive, and the width of two is the label column plus one column of values.
    EXPECT_EQ(*done, std::pair(2u, 2u));
    // Labels that differ in letter case are merged under the spelling met first, and the rows come
    // out in the order of first meeting.
    EXPECT_EQ(at(a, 0, "F1"), "Москва");
    EXPECT_EQ(at(a, 0, "G1"), "32");  // 11 + 21
    EXPECT_EQ(at(a, 0, "F2"), "7");
    EXPECT_EQ(at(a, 0, "G2"), "35");  // 12 + 23
    EXPECT_EQ(at(a, 0, "F3"), "");
}

TEST(Consolidate, TextsCountsAndLabelsThatLookLikeNumbers) {
    App a = blank_app();
    put(a, 0, "A1", "");
    put(a, 0, "B1", "Кол");
    put(a, 0, "A2", "'007");
    put(a, 0, "B2", "текст");
    put(a, 0, "A3", "'=A1");
    put(a, 0, "B3", "4");
    struct Case {
        std::uint32_t function;
        std::string b2, b3;
    } cases[] = {{0, "", "4"}, {1, "1", "1"}, {6, "", "1"}};
    for (const Case& c : cases) {
        // The result starts at A6, below the source, and each pass writes over the same A6:B8.
        auto d = dialog(a, 5, 0, {a.book.sheet_name(0) + "!A1:B3"});
        d.left_labels = d.top_labels = true;
        d.function = c.function;
        const auto done = a.run_consolidate(d);
        ASSERT_TRUE(done) << done.error();
        EXPECT_EQ(at(a, 0, "B6"), "Кол");
        // The labels must come back with their apostrophe. Written without it, '007 would be
        // entered as a number and '=A1 as a formula.
        EXPECT_EQ(at(a, 0, "A7"), "'007");
        EXPECT_EQ(at(a, 0, "A8"), "'=A1");
        // B2 holds a text: the sum leaves its cell empty rather than 0, function 1 counts it and
        // function 6 does not.
        EXPECT_EQ(at(a, 0, "B7"), c.b2) << c.function;
        EXPECT_EQ(at(a, 0, "B8"), c.b3) << c.function;
    }
}

TEST(Consolidate, Refusals) {
    struct Case {
        const char* what;
        std::vector<std::string> sources;
        std::uint32_t row, col;
        bool left, top;
        std::string error;
    } cases[] = {
        {"no sources", {}, 9, 9, false, false, "Добавьте хотя бы один диапазон"},
        {"destination inside", {"@0!A1:B3"}, 1, 1, false, false, "Ячейка назначения не должна попадать"},
        {"a text that is no reference", {"не ссылка"}, 9, 9, false, false, "Ссылка «не ссылка» не распознана"},
        {"labels on an empty first column", {"@0!C1:D3"}, 9, 9, true, false, "В исходных диапазонах нет данных"},
    };
    for (const Case& c : cases) {
        App a = two_sheets();
        // D1 gives the last case a number to consolidate, so its refusal comes from column C
        // having no labels and not from an empty range.
        put(a, 0, "D1", "5");
        std::vector<std::string> sources;
        for (std::string s : c.sources) {
            // "@0" stands for the first sheet's name, which is known only once the app exists.
            if (s.starts_with("@0")) s = a.book.sheet_name(0) + s.substr(2);
            sources.push_back(s);
        }
        auto d = dialog(a, c.row, c.col, sources);
        d.left_labels = c.left;
        d.top_labels = c.top;
        const std::size_t steps = a.undo.size();
        const auto done = a.run_consolidate(d);
        ASSERT_FALSE(done) << c.what;
        EXPECT_TRUE(done.error().starts_with(c.error)) << c.what << ": " << done.error();
        // A refused run must leave no step to undo.
        EXPECT_EQ(a.undo.size(), steps) << c.what;
    }
}

TEST(Consolidate, SameRangeOnAnotherSheetIsAccepted) {
    App a = two_sheets();
    // The destination B2 has coordinates inside A1:B3, but on the other sheet, so the overlap
    // refusal must compare sheets as well as cells.
    auto d = dialog(a, 1, 1, {a.book.sheet_name(1) + "!A1:B3"});
    const auto done = a.run_consolidate(d);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(at(a, 0, "B2"), "21");
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(at(a, 0, "B2"), "12");
}

TEST(Consolidate, HeadingRowAloneIsWritten) {
    App a = blank_app();
    put(a, 0, "B1", "Чай");
    put(a, 0, "B2", "3");
    // A2 is empty, so the row with 3 has no label and drops out. The heading from B1 is still a
    // result, with the corner at F6 and the heading at G6.
    auto d = dialog(a, 5, 5, {a.book.sheet_name(0) + "!A1:B2"});
    d.left_labels = d.top_labels = true;
    const auto done = a.run_consolidate(d);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(at(a, 0, "G6"), "Чай");
}

}  // namespace TAVRINEL_FILE_LOCAL
