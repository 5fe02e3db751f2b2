// Replacing in cells: the new input of one cell, replacing every match as
// one step, and replacing the match at the active cell.
#include <gtest/gtest.h>

#include "app/cells_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cmd = app::cmd;
using app::FindFlags;

// The result is the cell's new input, or nothing when the cell is to be left as it is. Matches are
// taken from left to right without overlap: in "ааа", "аа" takes the first two letters and the
// third remains, giving "ба". Formulas are left alone unless the search is in formulas.
TEST(Replace, NewInputOfOneCell) {
    struct Case {
        const char* shows;
        const char* input;
        const char* find;
        const char* replacement;
        FindFlags flags;
        std::optional<std::string> want;
    } cases[] = {
        {"every character", "ааа", "а", "б", {}, "ббб"},
        {"left to right without overlap", "ааа", "аа", "б", {}, "ба"},
        {"without case, the rest keeps its case", "КОТ и кот", "Кот", "пёс", {}, "пёс и пёс"},
        {"with case only the same letters", "КОТ и кот", "кот", "пёс", {.match_case = true}, "КОТ и пёс"},
        {"with case no match", "КОТ", "Кот", "пёс", {.match_case = true}, std::nullopt},
        {"whole cell replaces the cell", "Кот", "кот", "Пёс", {.whole_cell = true}, "Пёс"},
        {"whole cell leaves a longer text", "Кот дома", "кот", "Пёс", {.whole_cell = true}, std::nullopt},
        {"a formula is left alone", "=СУММ(A1:A3)", "A1", "B1", {}, std::nullopt},
        {"a formula is edited in formulas", "=СУММ(A1:A3)", "A1", "B1", {.in_formulas = true}, "=СУММ(B1:A3)"},
        {"an empty find text", "ааа", "", "б", {}, std::nullopt},
        {"no match", "дом", "кот", "б", {}, std::nullopt},
        {"an empty replacement removes", "а-б-в", "-", "", {}, "абв"},
        // İ lower-cases to two characters, so the places would drift.
        {"lower-casing that changes the count", "İкот", "кот", "пёс", {}, std::nullopt},
        {"the same text with case kept", "İкот", "кот", "пёс", {.match_case = true}, "İпёс"},
        {"a find text longer than the cell", "ко", "кот", "б", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        put(a, 0, 0, {{c.input}});
        // The cell is given as sheet, row and column. The call only computes the text; nothing is
        // written to the cell here.
        EXPECT_EQ(a.replaced_input({0, 0, 0}, c.find, c.replacement, c.flags), c.want) << c.shows;
    }
}

// The query is trimmed and case is ignored. The formula in A3 shows "кот", yet it keeps its input
// because the search is not in formulas.
TEST(Replace, AllAsOneStepUndoneTogether) {
    App a = blank_app();
    put(a, 0, 0, {{"кот", "Кот дома"}, {"собака", "КОТ и кот"}, {"=\"кот\"", ""}});
    ASSERT_TRUE(a.add_sheet());
    put(a, 0, 0, {{"кот"}});
    a.switch_sheet(0);
    // Clearing the history after the setup means that the one step counted below can only come
    // from the replacement.
    a.undo.clear();
    auto n = a.replace_all(" кот ", "пёс", {});
    ASSERT_TRUE(n) << n.error();
    // Cells are counted, not occurrences: "КОТ и кот" has two replacements but adds one to the
    // count.
    EXPECT_EQ(*n, 3u);
    EXPECT_EQ(inputs(a, 0, 0, 2, 1), (Rows{{"пёс", "пёс дома"}, {"собака", "пёс и пёс"}, {"=\"кот\"", ""}}));
    EXPECT_EQ(a.book.input(1, 0, 0), "кот");  // the other sheet is outside the scope
    ASSERT_EQ(a.undo.size(), 1u);
    app::Requests req;
    a.run(cmd::Undo{}, req);
    EXPECT_EQ(inputs(a, 0, 0, 2, 1), (Rows{{"кот", "Кот дома"}, {"собака", "КОТ и кот"}, {"=\"кот\"", ""}}));
}

// With the book as scope, the changes on both sheets still form a single undo step.
TEST(Replace, AllOverTheBook) {
    App a = blank_app();
    put(a, 0, 0, {{"кот"}});
    ASSERT_TRUE(a.add_sheet());
    put(a, 1, 1, {{"кот"}});
    a.switch_sheet(0);
    a.undo.clear();
    a.find_in_book = true;
    EXPECT_EQ(a.replace_all("кот", "пёс", {}), 2u);
    EXPECT_EQ(a.book.input(1, 1, 1), "пёс");
    EXPECT_EQ(a.undo.size(), 1u);
}

// When nothing is replaced, no undo step may be recorded, or the user's next undo would seem to do
// nothing. "=1+1" shows 2 and so gives no match either.
TEST(Replace, AllWithNothingToReplace) {
    for (const char* find : {"", "   ", "пёс"}) {
        App a = blank_app();
        put(a, 0, 0, {{"кот"}, {"=1+1"}});
        EXPECT_EQ(a.replace_all(find, "б", {}), 0u) << find;
        EXPECT_TRUE(a.undo.empty()) << find;
        EXPECT_EQ(a.book.input(0, 0, 0), "кот");
    }
}

// The active cell is a match, so it is replaced first, and the step to the next match follows. The
// count is taken after the replacement, which leaves only A3.
TEST(Replace, CurrentReplacesTheActiveMatchThenMovesOn) {
    App a = blank_app();
    put(a, 0, 0, {{"кот"}, {"дом"}, {"кот"}});
    a.anchor = a.cursor = {0, 0};
    auto n = a.replace_current("кот", "пёс", {});
    ASSERT_TRUE(n) << n.error();
    EXPECT_EQ(*n, 1u);  // the match left after the replacement
    EXPECT_EQ(column(a, 0, 0, 2), (std::vector<std::string>{"пёс", "дом", "кот"}));
    EXPECT_EQ(a.anchor, (app::Cell{2, 0}));
    EXPECT_EQ(a.undo.size(), 1u);
}

// The active cell holds no match, so the call behaves like a plain find step: it goes to A3,
// reports both matches and leaves cells and history alone.
TEST(Replace, CurrentOnACellWithoutAMatchOnlyMoves) {
    App a = blank_app();
    put(a, 0, 0, {{"кот"}, {"дом"}, {"кот"}});
    a.anchor = a.cursor = {1, 0};
    auto n = a.replace_current("кот", "пёс", {});
    ASSERT_TRUE(n);
    EXPECT_EQ(*n, 2u);
    EXPECT_EQ(column(a, 0, 0, 2), (std::vector<std::string>{"кот", "дом", "кот"}));
    EXPECT_EQ(a.anchor, (app::Cell{2, 0}));
    EXPECT_TRUE(a.undo.empty());
}

// "a+b" is plain text, so "a+(b" is accepted, but "=1+1" would become "=1+(1", which is not a
// valid formula. Searching in formulas is needed for the formula to be tried at all. The change
// made before the stop must stay undoable, hence the one recorded step.
TEST(Replace, AnInputTheWorkbookRefusesStopsWithItsText) {
    App a = blank_app();
    put(a, 0, 0, {{"a+b"}, {"=1+1"}, {"c+d"}});
    auto n = a.replace_all("+", "+(", {.in_formulas = true});
    ASSERT_FALSE(n);
    EXPECT_NE(n.error().find("формуле"), std::string::npos) << n.error();
    EXPECT_EQ(a.book.input(0, 0, 0), "a+(b");  // written before the refusal, and recorded
    EXPECT_EQ(a.book.input(0, 1, 0), "=1+1");
    ASSERT_EQ(a.undo.size(), 1u);
    app::Requests req;
    a.run(cmd::Undo{}, req);
    EXPECT_EQ(a.book.input(0, 0, 0), "a+b");
}

// Replaced text is not searched again, so each "a" doubles once and 32,767 letters become 65,534.
// A query of a million letters, longer than either cell, replaces nothing.
TEST(Replace, LongCellsAndLongTexts) {
    App a = blank_app();
    put(a, 0, 0, {{std::string(32'767, 'a')}, {"a"}});
    auto n = a.replace_all("a", "aa", {.match_case = true});
    ASSERT_TRUE(n) << n.error();
    EXPECT_EQ(*n, 2u);
    EXPECT_EQ(a.book.input(0, 0, 0).size(), 65'534u);
    EXPECT_EQ(a.replace_all(std::string(1 << 20, 'a'), "b", {}), 0u);
}

// The list of matches stops at 2,000 a sheet, so replacing must not work from that list. The last
// of the 2,500 rows shows that it reached the end.
TEST(Replace, AllReachesPastTheFindBarsCountOfASheet) {
    App a = blank_app();
    put(a, 0, 0, Rows(2'500, std::vector<std::string>{"кот"}));
    EXPECT_EQ(a.find_all_on(0, "кот", {}).size(), 2000u);
    EXPECT_EQ(a.replace_all("кот", "пёс", {}), 2'500u);
    EXPECT_EQ(a.book.input(0, 2'499, 0), "пёс");
}

TEST(Replace, AllAsTheFindBarReportsIt) {
    struct Case {
        const char* find;
        const char* notice;
        bool error;
    } cases[] = {
        {"кот", "Заменено ячеек: 2", false},
        {"пёс", "«пёс» для замены не найдено", true},
        {"  ", "«  » для замены не найдено", true},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        put(a, 0, 0, {{"кот"}, {"Кот"}});
        // On success the notice gives the number of cells. Otherwise it is an error that quotes
        // the query untrimmed, so two spaces appear as two spaces between the quotes.
        a.replace_all_noticed(c.find, "мышь", {});
        ASSERT_TRUE(a.notice) << c.find;
        EXPECT_EQ(a.notice->text, c.notice);
        EXPECT_EQ(a.notice->error, c.error) << c.find;
        // The notice's lifetime is counted from the app's own clock, so the check does not depend
        // on real time.
        EXPECT_EQ(a.notice->expires, a.now + app::NOTICE_MS);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
