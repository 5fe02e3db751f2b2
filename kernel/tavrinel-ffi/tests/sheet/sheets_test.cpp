// Adding, deleting, moving, renaming and hiding sheets through the C interface.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "book_checker.h"
#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"
#include "tavrinel-ffi/sheet/sheet_protect.h"
#include "tavrinel-ffi/sheet/sheets.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// Names come in index order, so comparing two lists checks both the names and the order of sheets.
std::vector<std::string> names(const TavrinelBook* b) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < tavrinel_book_sheet_count(b); ++i) out.push_back(sheet_name(b, uint32_t(i)));
    return out;
}

// Marks A1 of a sheet in both cell maps: the size goes into the style and the same number, as
// text, into the format. A distinct size per sheet lets a test tell later which sheet the entries
// followed. The assertions return from this helper only, so the calling test runs on after a
// failure.
void style_sheet(TavrinelBook* b, uint32_t sheet, uint32_t size) {
    TavrinelCellStyle s{};
    s.size = size;
    ASSERT_EQ(tavrinel_book_set_cell_style(b, sheet, 0, 0, 0, 0, &s), 0) << last();
    ASSERT_EQ(tavrinel_book_set_format(b, sheet, 0, 0, std::to_string(size).c_str()), 0) << last();
}

// The style starts zeroed, and the tests mark sheets with nonzero sizes, so a 0 here means the
// mark was not found.
uint32_t size_on(const TavrinelBook* b, uint32_t sheet) {
    TavrinelCellStyle s{};
    EXPECT_EQ(tavrinel_book_cell_style(b, sheet, 0, 0, &s), 0) << last();
    return s.size;
}

TEST(BookSheets, AddingNamesSheets) {
    struct Case {
        const char* locale;
        std::vector<const char*> present;  // renames of the sheets made first
        const char* name;
        int rc;
        const char* want;  // the new sheet's name, or the message
    };
    std::string c31, c32;
    // Each letter takes two bytes in UTF-8, so c31 is 62 bytes long. It is accepted and c32 is
    // not, which shows that the limit of 31 counts characters and not bytes. Both strings are
    // finished before the table takes their c_str pointers and must not change after that.
    for (int i = 0; i < 31; ++i) c31 += "Ю";
    c32 = c31 + "Ю";
    // A null or blank name, a no-break space included, asks for an automatic one: the locale's
    // stem with the lowest free number. Sheet1 and Sheet3 leave 2 free. Case is ignored, so SHEET2
    // takes number 2, but a stem from the other locale takes nothing: a Russian book holding
    // Sheet1 still gets Лист1. The very long number must neither overflow nor disturb the search.
    const Case cases[] = {
        {"en", {"Sheet1", "Sheet2"}, nullptr, 0, "Sheet3"},
        {"en", {"Sheet1", "Sheet2"}, "", 0, "Sheet3"},
        {"en", {"Sheet1", "Sheet2"}, " \t\u00A0 ", 0, "Sheet3"},
        {"en", {"sheet1", "SHEET2"}, nullptr, 0, "Sheet3"},
        {"en", {"Sheet1", "Sheet3"}, nullptr, 0, "Sheet2"},
        {"ru", {"Лист1"}, nullptr, 0, "Лист2"},
        {"ru", {"лист1", "ЛИСТ2"}, nullptr, 0, "Лист3"},
        {"ru", {"Sheet1"}, nullptr, 0, "Лист1"},
        {"en", {"Sheet2", "Sheet3"}, nullptr, 0, "Sheet1"},
        // Only the stem and plain digits take a number.
        {"en", {"Sheet01", "Sheet1a", "Sheet 1", "1Sheet1"}, nullptr, 0, "Sheet1"},
        {"en", {"Sheet1", "Sheet99999999999999999999999", "Sheet3"}, nullptr, 0, "Sheet2"},
        {"en", {"Sheet1", "Sheet2", "Sheet3", "Sheet4"}, nullptr, 0, "Sheet5"},
        {"en", {"Sheet1"}, "  Q1  ", 0, "Q1"},
        {"en", {"Q1"}, "q1", -3, "лист уже есть / sheet exists: q1"},
        {"en", {"Sheet1"}, "abcdefghijabcdefghijabcdefghij1", 0, "abcdefghijabcdefghijabcdefghij1"},
        {"en",
         {"Sheet1"},
         "abcdefghijabcdefghijabcdefghij12",
         -3,
         "недопустимое имя листа / bad sheet name: abcdefghijabcdefghijabcdefghij12"},
        {"en", {"Sheet1"}, c31.c_str(), 0, c31.c_str()},
        {"en", {"Sheet1"}, c32.c_str(), -3, nullptr},
        {"en", {"Sheet1"}, "a[b", -3, "недопустимое имя листа / bad sheet name: a[b"},
        {"en", {"Sheet1"}, "a]b", -3, "недопустимое имя листа / bad sheet name: a]b"},
        {"en", {"Sheet1"}, "a*b", -3, "недопустимое имя листа / bad sheet name: a*b"},
        {"en", {"Sheet1"}, "a:b", -3, "недопустимое имя листа / bad sheet name: a:b"},
        {"en", {"Sheet1"}, "a/b", -3, "недопустимое имя листа / bad sheet name: a/b"},
        {"en", {"Sheet1"}, "a?b", -3, "недопустимое имя листа / bad sheet name: a?b"},
        {"en", {"Sheet1"}, "a\\b", -3, "недопустимое имя листа / bad sheet name: a\\b"},
        // Apostrophes at either end are refused on adding as on renaming.
        {"en", {"Sheet1"}, "'q'", -3, "недопустимое имя листа / bad sheet name: 'q'"},
        {"en", {"Sheet1"}, "it's", 0, "it's"},
        {"en", {"Sheet1"}, "\xC3", -3, "имя / name не UTF-8 / имя / name is not UTF-8"},
    };
    for (const auto& c : cases) {
        Book b(c.locale);
        for (std::size_t i = 0; i < c.present.size(); ++i) {
            // A new book already has one sheet, so only the later names need an addition. Each
            // added sheet gets an automatic name and is renamed at once: for Sheet2 and Sheet3 the
            // first is renamed, the second arrives as Sheet1 and then becomes Sheet3.
            if (i > 0) ASSERT_EQ(tavrinel_book_add_sheet(b, nullptr, nullptr), 0);
            ASSERT_EQ(tavrinel_book_rename_sheet(b, uint32_t(i), c.present[i]), 0) << last();
        }
        const auto before = names(b);
        int32_t index = -1;
        EXPECT_EQ(tavrinel_book_add_sheet(b, c.name, &index), c.rc) << (c.name ? c.name : "NULL");
        if (c.rc == 0) {
            // A new sheet goes to the end, so its index equals the number of sheets before it.
            EXPECT_EQ(index, int32_t(c.present.size()));
            EXPECT_EQ(sheet_name(b, uint32_t(index)), c.want);
            // The side models must grow together with the sheets, one for each.
            EXPECT_EQ(b.b->layouts.size(), c.present.size() + 1);
        } else {
            // A null want in a failing case means that only the return code and the unchanged
            // names are checked.
            if (c.want) EXPECT_EQ(last(), c.want);
            EXPECT_EQ(names(b), before);
        }
        // Runs after refusals too, since a refused addition must also leave the book consistent.
        EXPECT_EQ(faults_of(*b.b), "");
    }
}

TEST(BookSheets, Renaming) {
    Book b;
    ASSERT_EQ(tavrinel_book_add_sheet(b, "Other", nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "42"), 0);
    // The formula names the sheet, so every successful rename below has to rewrite it.
    ASSERT_EQ(tavrinel_book_set_input(b, 1, 0, 0, "=Sheet1!A1*2"), 0);
    struct Case {
        uint32_t sheet;
        const char* name;
        int rc;
        const char* message;
    };
    // The cases run in order on one book, so the last one decides the final name. Changing only
    // the case of a sheet's own name is not a clash with itself. Blanks are trimmed first: "  " is
    // reported as an empty name and " Q1 " becomes Q1. Null is an error here, while adding a sheet
    // takes it as a request for an automatic name.
    const Case cases[] = {
        {0, "SHEET1", 0, nullptr},
        {0, "other", -3, "лист уже есть / sheet exists: other"},
        {0, "  ", -3, "недопустимое имя листа / bad sheet name: "},
        {0, "'x", -3, "недопустимое имя листа / bad sheet name: 'x"},
        {0, nullptr, -3, "путь NULL / null path"},
        {0, "\xFF", -3, "путь не UTF-8 / path is not UTF-8"},
        {5, "Z", -3, "нет листа 5 из 2 / sheet out of range"},
        {0, " Q1 ", 0, nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tavrinel_book_rename_sheet(b, c.sheet, c.name), c.rc) << (c.name ? c.name : "NULL");
        if (c.message) EXPECT_EQ(last(), c.message);
    }
    EXPECT_EQ(names(b), (std::vector<std::string>{"Q1", "Other"}));
    // A name that reads as a cell address is written quoted.
    EXPECT_EQ(input(b, 1, 0, 0), "='Q1'!A1*2");
    // 42 * 2: the rewritten formula still reads the same cell.
    EXPECT_EQ(text(b, 1, 0, 0), "84");
    EXPECT_EQ(faults_of(*b.b), "");
}

TEST(BookSheets, DeletingAndMovingCarryStylesAndSideModels) {
    // Each sheet gets marks made from its first position: A has size 100 and 1 frozen row, B 200
    // and 2, C 300 and 3. After a delete or a move these show whether the styles and the side
    // model went with their sheet.
    auto three = [](Book& b) {
        ASSERT_EQ(tavrinel_book_rename_sheet(b, 0, "A"), 0);
        ASSERT_EQ(tavrinel_book_add_sheet(b, "B", nullptr), 0);
        ASSERT_EQ(tavrinel_book_add_sheet(b, "C", nullptr), 0);
        for (uint32_t s = 0; s < 3; ++s) {
            style_sheet(b, s, 100 * (s + 1));
            ASSERT_EQ(tavrinel_book_set_freeze(b, s, s + 1, 0), 0);
        }
    };
    // Returns the frozen rows only; the column count is read because the call takes both.
    auto frozen = [](const TavrinelBook* b, uint32_t s) {
        uint32_t r = 0, c = 0;
        EXPECT_EQ(tavrinel_book_freeze(b, s, &r, &c), 0);
        return r;
    };
    {
        Book b;
        three(b);
        ASSERT_EQ(tavrinel_book_delete_sheet(b, 1), 0) << last();
        EXPECT_EQ(names(b), (std::vector<std::string>{"A", "C"}));
        EXPECT_EQ(size_on(b, 0), 100u);
        // C moves from index 2 to 1, and its style entries have to be moved to the new index with
        // it.
        EXPECT_EQ(size_on(b, 1), 300u);
        EXPECT_EQ(frozen(b, 1), 3u);
        // Three sheets had one format each. A count of 3 would mean that B's entry outlived its
        // sheet.
        EXPECT_EQ(b.b->cell_formats.size(), 2u);
        EXPECT_EQ(faults_of(*b.b), "");
    }
    {
        Book b;
        three(b);
        // The target is the index the sheet has afterwards: moving 0 to 2 puts A last, and B and C
        // each step down by one.
        ASSERT_EQ(tavrinel_book_move_sheet(b, 0, 2), 0) << last();
        EXPECT_EQ(names(b), (std::vector<std::string>{"B", "C", "A"}));
        const uint32_t sizes[] = {200, 300, 100};
        for (uint32_t s = 0; s < 3; ++s) {
            EXPECT_EQ(size_on(b, s), sizes[s]);
            // Size and frozen rows were made from the same number, so size / 100 is the row count
            // expected: 200 goes with 2.
            EXPECT_EQ(frozen(b, s), sizes[s] / 100);
        }
        ASSERT_EQ(tavrinel_book_move_sheet(b, 2, 0), 0) << last();
        EXPECT_EQ(names(b), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(size_on(b, 0), 100u);
        // A bad target and a bad source give different messages: the first names both indexes, the
        // second the source and the sheet count.
        EXPECT_EQ(tavrinel_book_move_sheet(b, 0, 3), -3);
        EXPECT_EQ(last(), "нет листа / no sheet: 0 → 3");
        EXPECT_EQ(tavrinel_book_move_sheet(b, 3, 0), -3);
        EXPECT_EQ(last(), "нет листа 3 из 3 / sheet out of range");
        // Moving a sheet to its own place succeeds and changes nothing.
        ASSERT_EQ(tavrinel_book_move_sheet(b, 1, 1), 0);
        EXPECT_EQ(names(b), (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_EQ(size_on(b, 1), 200u);
        EXPECT_EQ(faults_of(*b.b), "");
    }
    {
        Book b;
        style_sheet(b, 0, 500);
        EXPECT_EQ(tavrinel_book_delete_sheet(b, 0), -3);
        EXPECT_EQ(last(), "нельзя удалить единственный лист / cannot delete the only sheet");
        // The refusal has to come before any entry of the sheet is dropped.
        EXPECT_EQ(size_on(b, 0), 500u);
        EXPECT_EQ(tavrinel_book_sheet_count(b), 1);
    }
}

TEST(BookSheets, DeletedSheetReferencesBecomeErrors) {
    Book b;
    ASSERT_EQ(tavrinel_book_add_sheet(b, "B", nullptr), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 1, 0, 0, "7"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "=B!A1+1"), 0);
    // Read before the deletion to show that the reference worked: 7 + 1.
    EXPECT_EQ(text(b, 0, 0, 0), "8");
    ASSERT_EQ(tavrinel_book_delete_sheet(b, 1), 0);
    EXPECT_EQ(text(b, 0, 0, 0), "#REF!");
}

TEST(BookSheets, HidingKeepsOneVisible) {
    Book b;
    // 9 is neither answer the call gives, so a call that wrote nothing would show.
    uint8_t hidden = 9;
    EXPECT_EQ(tavrinel_book_set_sheet_hidden(b, 0, 1), -3);
    EXPECT_EQ(last(), "нельзя скрыть последний видимый лист / cannot hide the last visible sheet");
    ASSERT_EQ(tavrinel_book_add_sheet(b, nullptr, nullptr), 0);
    EXPECT_EQ(tavrinel_book_set_sheet_hidden(b, 0, 1), 0);
    // Sheet 0 is hidden by now, which makes sheet 1 the last visible one.
    EXPECT_EQ(tavrinel_book_set_sheet_hidden(b, 1, 1), -3);
    // Repeating a hide takes no visible sheet away, so it is allowed even with only one left.
    EXPECT_EQ(tavrinel_book_set_sheet_hidden(b, 0, 1), 0) << "hiding a hidden sheet again";
    ASSERT_EQ(tavrinel_book_sheet_hidden(b, 0, &hidden), 0);
    EXPECT_EQ(hidden, 1);
    ASSERT_EQ(tavrinel_book_sheet_hidden(b, 1, &hidden), 0);
    EXPECT_EQ(hidden, 0);
    // Sheet 0 has to be shown again first, or hiding sheet 1 would be refused as above.
    EXPECT_EQ(tavrinel_book_set_sheet_hidden(b, 0, 0), 0);
    EXPECT_EQ(tavrinel_book_set_sheet_hidden(b, 1, 1), 0);
    EXPECT_EQ(tavrinel_book_sheet_hidden(b, 0, nullptr), -3);
    EXPECT_EQ(last(), "hidden NULL / null hidden");
    EXPECT_EQ(tavrinel_book_sheet_hidden(b, 2, &hidden), -3);
    EXPECT_EQ(last(), "нет листа 2 из 2 / sheet out of range");
    EXPECT_EQ(tavrinel_book_sheet_hidden(nullptr, 0, &hidden), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    // A side model not made yet is a visible sheet.
    b.b->layouts.resize(1);
    // Sheet 1 was hidden a few steps earlier. Cutting the list drops its side model and the flag
    // with it, and the read must cope with an index past the list's end.
    ASSERT_EQ(tavrinel_book_sheet_hidden(b, 1, &hidden), 0);
    EXPECT_EQ(hidden, 0);
}

TEST(BookSheets, StructureProtectionRefusesEveryChange) {
    Book b;
    ASSERT_EQ(tavrinel_book_add_sheet(b, nullptr, nullptr), 0);
    ASSERT_EQ(tavrinel_book_protect_workbook(b, 1, nullptr), 0);
    // Three of the calls carry a fault of their own: a name that is not UTF-8, an index out of
    // range and a null name. Getting the protection message for them shows that protection is
    // checked before the arguments.
    const std::function<int(TavrinelBook*)> calls[] = {
        [](TavrinelBook* x) { return tavrinel_book_add_sheet(x, "\xFF", nullptr); },
        [](TavrinelBook* x) { return tavrinel_book_delete_sheet(x, 9); },
        [](TavrinelBook* x) { return tavrinel_book_move_sheet(x, 0, 1); },
        [](TavrinelBook* x) { return tavrinel_book_rename_sheet(x, 0, nullptr); },
        [](TavrinelBook* x) { return tavrinel_book_set_sheet_hidden(x, 0, 1); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(call(b), -3);
        EXPECT_EQ(last(), tavrinel_ffi::sheet_protect::STRUCTURE_TEXT);
    }
    EXPECT_EQ(names(b), (std::vector<std::string>{"Sheet1", "Sheet2"}));
    uint8_t hidden = 9;
    // Protection stops changes only; reading the flag still works, and it shows that the refused
    // hide did nothing.
    EXPECT_EQ(tavrinel_book_sheet_hidden(b, 0, &hidden), 0);
    EXPECT_EQ(hidden, 0);
}

TEST(BookSheets, AFailureInsideAnEditLeavesTheHandleAsItWas) {
    Book b;
    ASSERT_EQ(tavrinel_book_add_sheet(b, "B", nullptr), 0);
    style_sheet(b, 1, 900);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "=B!A1"), 0);
    // Set after the book is prepared, so that only the three edits below meet it.
    tavrinel_ffi::sheet::testing::set_commit_hook([] { throw std::runtime_error("injected"); });
    const int deleted = tavrinel_book_delete_sheet(b, 0);
    const int moved = tavrinel_book_move_sheet(b, 1, 0);
    const int added = tavrinel_book_add_sheet(b, "C", nullptr);
    // The hook is not tied to this book, so it is removed before anything is checked; the results
    // wait in variables until then. Left in place, it would break the edits of later tests.
    tavrinel_ffi::sheet::testing::set_commit_hook(nullptr);
    // The exception must not cross the C interface: it becomes -5 with a general message, and the
    // injected text is not passed on.
    EXPECT_EQ(deleted, -5);
    EXPECT_EQ(moved, -5);
    EXPECT_EQ(added, -5);
    EXPECT_EQ(last(), "внутренняя ошибка ядра / kernel panic");
    // A half-done edit would show in one of these checks: in the names and their order, the style
    // at B's index, the formula that refers to B, or the number of side models.
    EXPECT_EQ(names(b), (std::vector<std::string>{"Sheet1", "B"}));
    EXPECT_EQ(size_on(b, 1), 900u);
    EXPECT_EQ(input(b, 0, 0, 0), "=B!A1");
    EXPECT_EQ(b.b->layouts.size(), 2u);
    EXPECT_EQ(faults_of(*b.b), "");
}

}  // namespace TAVRINEL_FILE_LOCAL
