// Data validation through the C interface: stored forms, the checks of an
// entry, cutting new rules out of old ones, and the readers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "book_support.h"
#include "tavrinel-ffi/sheet/handle.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

TavrinelValidation rule(uint32_t r1, uint32_t c1, uint32_t r2, uint32_t c2, uint8_t kind, uint8_t op) {
    TavrinelValidation v{};
    v.row1 = r1, v.col1 = c1, v.row2 = r2, v.col2 = c2;
    v.kind = kind, v.op = op;
    v.show_error = 1;
    v.in_cell_list = 1;
    return v;
}

int add(TavrinelBook* b, const TavrinelValidation& v, const char* f1, const char* f2 = nullptr,
        const char* error = nullptr) {
    return tavrinel_book_add_validation(b, 0, &v, f1, f2, nullptr, nullptr, nullptr, error, nullptr);
}

struct Outcome {
    bool ok;
    std::string message;
};

Outcome check(TavrinelBook* b, uint32_t row, uint32_t col, const char* entry) {
    uint8_t ok = 7;
    const std::string message = read_text([&](char* d, uint64_t c, uint64_t* l) {
        return tavrinel_book_validate_input(b, 0, row, col, entry, &ok, d, c, l);
    });
    EXPECT_TRUE(ok == 0 || ok == 1);
    return {ok == 1, message};
}

std::string vtext(const TavrinelBook* b, uint32_t index, uint32_t which) {
    return read_text(
        [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_validation_text(b, 0, index, which, d, c, l); });
}

std::string items(TavrinelBook* b, uint32_t row, uint32_t col) {
    return read_text(
        [&](char* d, uint64_t c, uint64_t* l) { return tavrinel_book_validation_list_items(b, 0, row, col, d, c, l); });
}

const std::string& stored1(const TavrinelBook* b, uint32_t index) {
    return b->layouts.at(0).validations.at(index).formula1;
}

TEST(BookValidation, EntriesAgainstAWholeNumberRule) {
    struct Case {
        uint8_t op;
        const char *f1, *f2;
        bool allow_blank, show_error;
        const char* entry;
        bool ok;
    };
    const Case cases[] = {
        {0, "1", "10", false, true, "5", true},
        {0, "1", "10", false, true, "5.5", false},
        {0, "1", "10", false, true, "11", false},
        {0, "1", "10", false, true, "abc", false},
        {0, "1", "10", false, true, "=A1*100", true},
        {0, "1", "10", false, false, "abc", true},
        {0, "1", "10", false, true, "", false},
        {0, "1", "10", true, true, "", true},
        {0, "1", "10", false, true, " 7 ", true},
        {0, "10", "1", false, true, "5", true},
        {0, "10", "1", false, true, "10", true},
        {1, "1", "10", false, true, "1", false},
        {1, "1", "10", false, true, "10", false},
        {1, "1", "10", false, true, "0", true},
        {1, "1", "10", false, true, "11", true},
        {2, "4", nullptr, false, true, "4", true},
        {2, "4", nullptr, false, true, "5", false},
        {3, "4", nullptr, false, true, "5", true},
        {4, "4", nullptr, false, true, "4", false},
        {4, "4", nullptr, false, true, "5", true},
        {5, "4", nullptr, false, true, "3", true},
        {6, "4", nullptr, false, true, "4", true},
        {7, "4", nullptr, false, true, "5", false},
        {7, "4", nullptr, false, true, "-4", true},
        // A bound that gives no number fails every entry.
        {0, "abc", "10", false, true, "5", false},
        {0, "=1/0", "10", false, true, "5", false},
        // A missing second bound is the first.
        {0, "3", nullptr, false, true, "3", true},
        {0, "3", nullptr, false, true, "4", false},
    };
    for (const auto& c : cases) {
        Book b;
        TavrinelValidation v = rule(0, 0, 9, 0, 1, c.op);
        v.allow_blank = c.allow_blank;
        v.show_error = c.show_error;
        ASSERT_EQ(add(b, v, c.f1, c.f2), 0) << last();
        const Outcome o = check(b, 3, 0, c.entry);
        EXPECT_EQ(o.ok, c.ok) << int(c.op) << " " << c.f1 << " " << c.entry;
        EXPECT_EQ(o.message, c.ok ? "" : "The value does not meet the validation rule of this cell.");
    }
}

TEST(BookValidation, NoRulePassesAnything) {
    Book b;
    ASSERT_EQ(add(b, rule(5, 5, 6, 6, 1, 0), "1", "2"), 0);
    for (const char* entry : {"", "abc", "=1/0", static_cast<const char*>(nullptr)}) {
        const Outcome o = check(b, 0, 0, entry);
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.message, "");
    }
    // Any value: only the empty text is checked, and it passes.
    Book any;
    ASSERT_EQ(add(any, rule(0, 0, 0, 0, 0, 0), nullptr), 0);
    EXPECT_TRUE(check(any, 0, 0, "").ok);
    EXPECT_TRUE(check(any, 0, 0, "x").ok);
}

TEST(BookValidation, BoundsFollowTheCell) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "3"), 0);   // A1
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 0, "10"), 0);  // A3
    ASSERT_EQ(add(b, rule(0, 2, 4, 2, 2, 4), "=A1"), 0);      // C1:C5, decimal greater than
    EXPECT_EQ(stored1(b, 0), "A1");
    EXPECT_TRUE(check(b, 0, 2, "3.5").ok);
    EXPECT_FALSE(check(b, 0, 2, "2").ok);
    EXPECT_FALSE(check(b, 2, 2, "3.5").ok);  // two rows down: A3
    EXPECT_TRUE(check(b, 2, 2, "10.5").ok);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
    EXPECT_TRUE(check(b, 0, 2, "2").ok);
    // A bound given as text reads as a number; a logical as 1 or 0.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "'7"), 0);
    EXPECT_FALSE(check(b, 0, 2, "6").ok);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "TRUE"), 0);
    EXPECT_TRUE(check(b, 0, 2, "2").ok);
    EXPECT_FALSE(check(b, 0, 2, "1").ok);
    // A reference moved above the sheet's first row gives no bound.
    Book edge;
    ASSERT_EQ(tavrinel_book_set_input(edge, 0, 0, 0, "0"), 0);
    ASSERT_EQ(add(edge, rule(9, 0, 9, 0, 2, 4), "=A1"), 0);  // A10, nine rows below A1
    edge.b->layouts[0].validations[0].areas.push_back({0, 0, 0, 0});
    EXPECT_TRUE(check(edge, 9, 0, "1").ok);
    EXPECT_FALSE(check(edge, 0, 0, "1").ok);
}

TEST(BookValidation, TextLengthCountsCharacters) {
    Book b;
    ASSERT_EQ(add(b, rule(0, 0, 0, 0, 6, 7), "3"), 0);
    struct Case {
        const char* entry;
        bool ok;
    };
    const Case cases[] = {{"абв", true}, {" ab", true}, {"abcd", false}, {"ab ", true}, {"абвг", false}, {"😀😀😀", true}};
    for (const auto& c : cases) EXPECT_EQ(check(b, 0, 0, c.entry).ok, c.ok) << c.entry;
}

TEST(BookValidation, StoredFormsInBothLocales) {
    struct Case {
        const char* locale;
        uint8_t kind;
        const char* typed;
        const char* stored;
        const char* shown;
    };
    const Case cases[] = {
        {"ru", 3, "да; нет", "\"да,нет\"", "да;нет"},
        {"ru", 3, "1,5; 2,5", "\"1,5,2,5\"", "1;5;2;5"},
        {"en", 3, "a, b ,c", "\"a,b,c\"", "a,b,c"},
        {"en", 3, "say \"hi\",x", "\"say \"\"hi\"\",x\"", "say \"hi\",x"},
        {"en", 3, "a,,b", "\"a,,b\"", "a,,b"},
        {"ru", 3, "=$A$1:$A$3", "$A$1:$A$3", "=$A$1:$A$3"},
        {"ru", 1, "=СУММ(A1:A3)", "SUM(A1:A3)", "=СУММ(A1:A3)"},
        {"ru", 2, "1,5", "1.5", "=1,5"},
        {"en", 2, "1.5", "1.5", "=1.5"},
        {"en", 2, "==A1", "A1", "=A1"},
        {"ru", 4, "01.02.2024", "45323", "=45323"},
        {"en", 6, "  three ", "three", "=three"},
        {"en", 1, "   ", "", ""},
    };
    for (const auto& c : cases) {
        Book b(c.locale);
        ASSERT_EQ(add(b, rule(0, 0, 0, 0, c.kind, 0), c.typed), 0) << last();
        EXPECT_EQ(stored1(b, 0), c.stored) << c.typed;
        EXPECT_EQ(vtext(b, 0, 0), c.shown) << c.typed;
    }
    Book b;
    ASSERT_EQ(add(b, rule(0, 0, 0, 0, 3, 0), "a,b", "10"), 0);
    EXPECT_EQ(b.b->layouts[0].validations[0].formula2, "10");  // formula2 is never a list
    EXPECT_EQ(vtext(b, 0, 1), "=10");
}

TEST(BookValidation, Lists) {
    Book ru("ru");
    ASSERT_EQ(add(ru, rule(0, 0, 3, 0, 3, 0), "да; нет"), 0);
    EXPECT_EQ(items(ru, 1, 0), "да\nнет");
    EXPECT_TRUE(check(ru, 0, 0, "ДА").ok);
    EXPECT_TRUE(check(ru, 0, 0, "нет").ok);
    EXPECT_FALSE(check(ru, 0, 0, "может").ok);
    EXPECT_EQ(check(ru, 0, 0, "может").message, "Значение не подходит под условия проверки этой ячейки.");
    ASSERT_EQ(add(ru, rule(0, 1, 0, 1, 3, 0), "1,5; 2,5"), 0);
    EXPECT_EQ(items(ru, 0, 1), "1\n5\n2\n5");
    EXPECT_TRUE(check(ru, 0, 1, "5,0").ok);  // numbers compare as numbers
    EXPECT_FALSE(check(ru, 0, 1, "1,5").ok);

    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "1"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 2, 0, "2"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 3, 0, "Zebra"), 0);
    ASSERT_EQ(add(b, rule(0, 2, 9, 2, 3, 0), "=$A$1:$A$3"), 0);
    EXPECT_EQ(items(b, 0, 2), "1\n2");
    EXPECT_TRUE(check(b, 0, 2, "1.0").ok);
    EXPECT_FALSE(check(b, 0, 2, "3").ok);
    EXPECT_FALSE(check(b, 0, 2, "").ok);
    // A relative source moves with the cell.
    ASSERT_EQ(add(b, rule(0, 3, 1, 3, 3, 0), "=A3:A4"), 0);
    EXPECT_EQ(items(b, 0, 3), "2\nZebra");
    EXPECT_EQ(items(b, 1, 3), "Zebra");
    EXPECT_TRUE(check(b, 1, 3, "zebra").ok);
    // A source that does not parse gives no items, and no entry passes.
    ASSERT_EQ(add(b, rule(0, 4, 0, 4, 3, 0), "=SUM("), 0);
    EXPECT_EQ(items(b, 0, 4), "");
    EXPECT_FALSE(check(b, 0, 4, "x").ok);
    // Cells with another kind of rule, or none, offer no list.
    ASSERT_EQ(add(b, rule(0, 5, 0, 5, 1, 0), "1", "2"), 0);
    EXPECT_EQ(items(b, 0, 5), "");
    EXPECT_EQ(items(b, 7, 7), "");
    // The first list rule covering the cell, passing over others.
    b.b->layouts[0].validations.insert(b.b->layouts[0].validations.begin(), b.b->layouts[0].validations.back());
    b.b->layouts[0].validations.front().areas = {{0, 0, 20, 20}};
    EXPECT_EQ(items(b, 0, 2), "1\n2");
}

TEST(BookValidation, CustomRuleChangesNothing) {
    Book b;
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 0, "7"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 1, "=RAND()"), 0);
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 2, "=A1*2"), 0);
    ASSERT_EQ(add(b, rule(0, 0, 0, 0, 7, 0), "=A1>0", nullptr, "positive only"), 0);
    const std::string random = text(b, 0, 0, 1);
    struct Case {
        const char* entry;
        bool ok;
    };
    const Case cases[] = {{"5", true}, {"-1", false}, {"0", false}, {"=-3", true}};
    for (const auto& c : cases) {
        const Outcome o = check(b, 0, 0, c.entry);
        EXPECT_EQ(o.ok, c.ok) << c.entry;
        EXPECT_EQ(o.message, c.ok ? "" : "positive only");
        EXPECT_EQ(input(b, 0, 0, 0), "7");
        EXPECT_EQ(text(b, 0, 0, 1), random) << "a volatile cell is left alone";
        EXPECT_EQ(text(b, 0, 0, 2), "14");
    }
    // A rule reading another cell sees the entry through it; a formula in the cell stays.
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 4, "=A1"), 0);    // E1
    ASSERT_EQ(tavrinel_book_set_input(b, 0, 0, 5, "=E1*2"), 0);  // F1
    ASSERT_EQ(add(b, rule(0, 4, 0, 4, 7, 0), "=F1>10"), 0);      // on E1
    EXPECT_TRUE(check(b, 0, 4, "6").ok);
    EXPECT_FALSE(check(b, 0, 4, "4").ok);
    EXPECT_EQ(input(b, 0, 0, 4), "=A1");
    EXPECT_EQ(text(b, 0, 0, 5), "14");
    ASSERT_EQ(add(b, rule(0, 3, 0, 3, 7, 0), "=D1=\"ok\""), 0);
    EXPECT_TRUE(check(b, 0, 3, "ok").ok);
    EXPECT_FALSE(check(b, 0, 3, "no").ok);
    EXPECT_EQ(input(b, 0, 0, 3), "");
}

TEST(BookValidation, DatesAndTimesInTheLocale) {
    struct Case {
        const char* locale;
        uint8_t kind;
        const char *f1, *f2, *entry;
        bool ok;
    };
    const Case cases[] = {
        {"ru", 4, "01.01.2024", "31.01.2024", "15.01.2024", true},
        {"ru", 4, "01.01.2024", "31.01.2024", "01.02.2024", false},
        {"en", 4, "1/1/2024", "1/31/2024", "1/15/2024", true},
        {"en", 4, "1/1/2024", "1/31/2024", "45306", true},
        {"en", 5, "9:00", "17:00", "12:30", true},
        {"en", 5, "9:00", "17:00", "8:59", false},
    };
    for (const auto& c : cases) {
        Book b(c.locale);
        ASSERT_EQ(add(b, rule(0, 0, 0, 0, c.kind, 0), c.f1, c.f2), 0);
        EXPECT_EQ(check(b, 0, 0, c.entry).ok, c.ok) << c.f1 << " " << c.entry;
    }
}

TEST(BookValidation, NewRulesAreCutOutOfOldOnes) {
    Book b;
    ASSERT_EQ(add(b, rule(0, 0, 2, 2, 1, 0), "1", "9"), 0);  // A1:C3
    int32_t index = -1;
    TavrinelValidation v = rule(1, 1, 1, 1, 2, 0);
    ASSERT_EQ(tavrinel_book_add_validation(b, 0, &v, "0", "1", 0, 0, 0, 0, &index), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(vtext(b, 0, 6), "A1:C1 A3:C3 A2 C2");
    EXPECT_EQ(vtext(b, 1, 6), "B2");
    int32_t found = 9;
    ASSERT_EQ(tavrinel_book_validation_find(b, 0, 1, 1, &found), 0);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(tavrinel_book_validation_find(b, 0, 1, 2, &found), 0);
    EXPECT_EQ(found, 0);

    // A range cut out of two areas, one left whole; a rule left with nothing goes.
    Book c;
    ASSERT_EQ(add(c, rule(5, 5, 5, 5, 1, 0), "1"), 0);  // F6
    ASSERT_EQ(add(c, rule(1, 1, 1, 1, 1, 0), "1"), 0);  // B2
    c.b->layouts[0].validations[0].areas.push_back({0, 0, 3, 3});
    ASSERT_EQ(add(c, rule(5, 5, 5, 5, 1, 0), "2"), 0);
    ASSERT_EQ(add(c, rule(0, 0, 2, 2, 6, 0), "3"), 0);
    ASSERT_EQ(tavrinel_book_validation_count(c, 0), 3);
    EXPECT_EQ(vtext(c, 0, 6), "A4:D4 D1:D3");
    EXPECT_EQ(stored1(c, 0), "1");
    EXPECT_EQ(vtext(c, 1, 6), "F6");
    EXPECT_EQ(stored1(c, 1), "2");
    EXPECT_EQ(vtext(c, 2, 6), "A1:C3");
    TavrinelValidation out{};
    ASSERT_EQ(tavrinel_book_validation_at(c, 0, 0, &out), 0);
    EXPECT_EQ(out.areas, 2u);
    EXPECT_EQ(out.row1, 3u);
    EXPECT_EQ(out.col2, 3u);
}

TEST(BookValidation, RecordsAndTexts) {
    Book b;
    TavrinelValidation v = rule(4, 1, 0, 0, 3, 5);
    v.allow_blank = 9, v.in_cell_list = 0, v.show_input = 1, v.show_error = 0, v.error_style = 5;
    v.areas = 77;
    ASSERT_EQ(tavrinel_book_add_validation(b, 0, &v, "a,b", "", "Title", "Pick one", "Oops", "Not in the list", 0), 0);
    TavrinelValidation out;
    std::memset(&out, 0xAB, sizeof out);
    ASSERT_EQ(tavrinel_book_validation_at(b, 0, 0, &out), 0);
    EXPECT_EQ(out.row1, 0u);
    EXPECT_EQ(out.col1, 0u);
    EXPECT_EQ(out.row2, 4u);
    EXPECT_EQ(out.col2, 1u);
    EXPECT_EQ(out.areas, 1u);
    EXPECT_EQ(out.kind, 3);
    EXPECT_EQ(out.op, 5);
    EXPECT_EQ(out.allow_blank, 1);
    EXPECT_EQ(out.in_cell_list, 0);
    EXPECT_EQ(out.show_input, 1);
    EXPECT_EQ(out.show_error, 0);
    EXPECT_EQ(out.error_style, 0);
    EXPECT_TRUE(b.b->layouts[0].validations[0].show_drop_down);
    const char* texts[] = {"a,b", "", "Title", "Pick one", "Oops", "Not in the list", "A1:B5"};
    for (uint32_t which = 0; which < 7; ++which) EXPECT_EQ(vtext(b, 0, which), texts[which]) << which;
    uint64_t length = 5;
    EXPECT_EQ(tavrinel_book_validation_text(b, 0, 0, 7, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "which 0–6");
    // Warning and information styles are kept; a rule from a file without the hide flag shows the arrow.
    for (uint8_t style : {1, 2}) {
        v.error_style = style;
        ASSERT_EQ(add(b, v, nullptr), 0);
        ASSERT_EQ(tavrinel_book_validation_at(b, 0, 0, &out), 0);
        EXPECT_EQ(out.error_style, style);
    }
    b.b->layouts[0].validations[0].show_drop_down = false;
    ASSERT_EQ(tavrinel_book_validation_at(b, 0, 0, &out), 0);
    EXPECT_EQ(out.in_cell_list, 1);
    b.b->layouts[0].validations[0].areas.clear();
    ASSERT_EQ(tavrinel_book_validation_at(b, 0, 0, &out), 0);
    EXPECT_EQ(out.areas, 0u);
    EXPECT_EQ(out.row2, 0u);
    EXPECT_EQ(vtext(b, 0, 6), "");
    b.b->layouts[0].validations[0].areas = {{0, 0, 4, 1}, {1, 3, 1, 3}};
    EXPECT_EQ(vtext(b, 0, 6), "A1:B5 D2");
}

TEST(BookValidation, Refusals) {
    Book b;
    ASSERT_EQ(add(b, rule(0, 0, 0, 0, 1, 0), "1", "2"), 0);
    struct Case {
        TavrinelValidation v;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {rule(0, 0, 0, 0, 8, 0), nullptr, "kind 0–7, op 0–7"},
        {rule(0, 0, 0, 0, 1, 9), nullptr, "kind 0–7, op 0–7"},
        {rule(0, 0, 1'048'576, 0, 1, 0), nullptr, "ячейка (1048576, 0) вне листа / cell out of the sheet"},
        {rule(4'294'967'295u, 16'384, 0, 0, 9, 9), nullptr,
         "ячейка (4294967295, 16384) вне листа / cell out of the sheet"},
        {rule(1, 1, 1, 1, 1, 0), "\xe2\x82", "строка / string не UTF-8 / строка / string is not UTF-8"},
    };
    for (const auto& c : cases) {
        int32_t index = 5;
        EXPECT_EQ(tavrinel_book_add_validation(b, 0, &c.v, "1", "2", nullptr, nullptr, c.text, nullptr, &index), -3);
        EXPECT_EQ(last(), c.message);
        EXPECT_EQ(index, 5);
        EXPECT_EQ(tavrinel_book_validation_count(b, 0), 1);
        EXPECT_EQ(vtext(b, 0, 6), "A1");
    }
    const TavrinelValidation ok = rule(0, 0, 0, 0, 1, 0);
    EXPECT_EQ(tavrinel_book_add_validation(b, 0, nullptr, 0, 0, 0, 0, 0, 0, 0), -3);
    EXPECT_EQ(last(), "rule NULL / null rule");
    EXPECT_EQ(tavrinel_book_add_validation(b, 3, &ok, 0, 0, 0, 0, 0, 0, 0), -3);
    EXPECT_EQ(last(), "нет листа 3 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_remove_validation(b, 0, 1), -3);
    EXPECT_EQ(last(), "нет правила 1 / no rule 1");
    EXPECT_EQ(tavrinel_book_remove_validation(b, 2, 0), -3);
    EXPECT_EQ(last(), "нет листа 2 из 1 / sheet out of range");
    TavrinelValidation out;
    EXPECT_EQ(tavrinel_book_validation_at(b, 0, 0, nullptr), -3);
    EXPECT_EQ(last(), "out NULL / null out");
    EXPECT_EQ(tavrinel_book_validation_at(b, 0, 1, &out), -3);
    EXPECT_EQ(last(), "нет правила 1 / no rule 1");
    EXPECT_EQ(tavrinel_book_validation_at(b, 1, 0, &out), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
    uint64_t length = 0;
    EXPECT_EQ(tavrinel_book_validation_text(b, 0, 4, 9, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "нет правила 4 / no rule 4");
    int32_t found = 3;
    EXPECT_EQ(tavrinel_book_validation_find(b, 0, 0, 0, nullptr), -3);
    EXPECT_EQ(last(), "i NULL / null i");
    EXPECT_EQ(tavrinel_book_validation_find(b, 0, 4'000'000'000u, 4'000'000'000u, &found), 0);
    EXPECT_EQ(found, -1);
    EXPECT_EQ(tavrinel_book_validation_find(b, 0, 0, 0, &found), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(tavrinel_book_validation_count(b, 4), 0);
    EXPECT_EQ(last(), "нет листа 4 из 1 / sheet out of range");
    EXPECT_EQ(tavrinel_book_validation_count(nullptr, 0), 0);
    EXPECT_EQ(last(), "книга NULL / null book");

    // validate_input: the flag pointer, the cell, then the text, all before the handle.
    uint8_t flag = 3;
    EXPECT_EQ(tavrinel_book_validate_input(nullptr, 0, 1'048'576, 0, "\xff", nullptr, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "ok NULL / null ok");
    EXPECT_EQ(tavrinel_book_validate_input(nullptr, 0, 1'048'576, 0, "\xff", &flag, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "ячейка (1048576, 0) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_validate_input(nullptr, 0, 0, 16'384, "x", &flag, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "ячейка (0, 16384) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_validate_input(nullptr, 0, 0, 0, "\xff", &flag, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "ввод / input не UTF-8 / ввод / input is not UTF-8");
    EXPECT_EQ(tavrinel_book_validate_input(nullptr, 0, 0, 0, "x", &flag, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "книга NULL / null book");
    EXPECT_EQ(tavrinel_book_validate_input(b, 7, 0, 0, "x", &flag, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "нет листа 7 из 1 / sheet out of range");
    EXPECT_EQ(flag, 3);
    // The flag is written before the message meets a short buffer.
    char small[4];
    EXPECT_EQ(tavrinel_book_validate_input(b, 0, 0, 0, "abc", &flag, small, sizeof small, &length), -3);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(length, 57u);
    EXPECT_EQ(tavrinel_book_validate_input(b, 0, 0, 0, "abc", &flag, nullptr, 8, &length), -3);
    EXPECT_EQ(last(), "указатель NULL / null pointer");
    EXPECT_EQ(tavrinel_book_validation_list_items(nullptr, 0, 0, 16'384, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "ячейка (0, 16384) вне листа / cell out of the sheet");
    EXPECT_EQ(tavrinel_book_validation_list_items(b, 1, 0, 0, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "нет листа 1 из 1 / sheet out of range");
}

TEST(BookValidation, HostileNumbersAndShortBuffers) {
    Book b;
    ASSERT_EQ(add(b, rule(0, 0, 4'294'967'295u, 0, 1, 0), "1"), -3);
    ASSERT_EQ(add(b, rule(1'048'575, 16'383, 1'048'575, 16'383, 3, 0), "a,b"), 0);
    EXPECT_EQ(tavrinel_book_remove_validation(b, 0, 4'294'967'295u), -3);
    EXPECT_EQ(last(), "нет правила 4294967295 / no rule 4294967295");
    uint64_t length = 0;
    EXPECT_EQ(tavrinel_book_validation_text(b, 0, 0, 4'294'967'295u, nullptr, 0, &length), -3);
    EXPECT_EQ(last(), "which 0–6");
    EXPECT_EQ(tavrinel_book_validation_text(b, 4'294'967'295u, 0, 0, nullptr, 0, &length), -3);
    char small[3] = {'x', 'x', 'x'};
    EXPECT_EQ(tavrinel_book_validation_text(b, 0, 0, 6, small, sizeof small, &length), -3);
    EXPECT_EQ(length, 10u);  // XFD1048576
    EXPECT_EQ(tavrinel_book_validation_text(b, 0, 0, 6, small, 3, nullptr), -3);
    EXPECT_EQ(tavrinel_book_validation_list_items(b, 0, 1'048'575, 16'383, small, 2, &length), -3);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(items(b, 1'048'575, 16'383), "a\nb");
    EXPECT_EQ(vtext(b, 0, 6), "XFD1048576");
    EXPECT_EQ(tavrinel_book_validation_count(b, 4'294'967'295u), 0);
}

TEST(BookValidation, RemovingRenumbers) {
    Book b;
    ASSERT_EQ(add(b, rule(0, 0, 0, 0, 1, 0), "1"), 0);
    ASSERT_EQ(add(b, rule(1, 1, 1, 1, 1, 0), "2"), 0);
    ASSERT_EQ(add(b, rule(2, 2, 2, 2, 1, 0), "3"), 0);
    ASSERT_EQ(tavrinel_book_remove_validation(b, 0, 1), 0);
    ASSERT_EQ(tavrinel_book_validation_count(b, 0), 2);
    EXPECT_EQ(vtext(b, 1, 6), "C3");
    int32_t found = 0;
    ASSERT_EQ(tavrinel_book_validation_find(b, 0, 1, 1, &found), 0);
    EXPECT_EQ(found, -1);
    // Adding over a rule that lies wholly inside the new range removes it.
    ASSERT_EQ(add(b, rule(0, 0, 1, 1, 1, 0), "4"), 0);
    ASSERT_EQ(tavrinel_book_validation_count(b, 0), 2);
    EXPECT_EQ(vtext(b, 0, 6), "C3");
    EXPECT_EQ(vtext(b, 1, 6), "A1:B2");
}

TEST(BookValidation, ProtectedSheetRefusesChanges) {
    Book b;
    ASSERT_EQ(add(b, rule(0, 0, 0, 0, 1, 0), "1"), 0);
    ASSERT_EQ(tavrinel_book_protect_sheet(b, 0, 1, nullptr, 0x7FFF), 0);
    const TavrinelValidation v = rule(1, 1, 1, 1, 1, 0);
    EXPECT_EQ(add(b, v, "1"), -3);
    EXPECT_EQ(last().rfind("Лист защищён", 0), 0u) << last();
    // The guard comes first of all.
    EXPECT_EQ(tavrinel_book_add_validation(b, 0, nullptr, 0, 0, 0, 0, 0, 0, 0), -3);
    EXPECT_EQ(last().rfind("Лист защищён", 0), 0u) << last();
    EXPECT_EQ(tavrinel_book_remove_validation(b, 0, 9), -3);
    EXPECT_EQ(last().rfind("Лист защищён", 0), 0u) << last();
    EXPECT_EQ(tavrinel_book_validation_count(b, 0), 1);
    // Reading and checking are never guarded.
    EXPECT_FALSE(check(b, 0, 0, "2").ok);
    EXPECT_EQ(vtext(b, 0, 0), "=1");
}

}  // namespace TAVRINEL_FILE_LOCAL
