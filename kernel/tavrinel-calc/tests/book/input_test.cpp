/*
 * Enters text into cell A1 as a user would type it and compares what the workbook then holds,
 * first in the canonical syntax and then in Russian. The tables run through one helper that gives
 * each row a new workbook and picks the entry call by whether a locale was passed. Conversion of
 * formula text between the two languages is tested on its own, without a workbook. The remaining
 * tests cover formulas that don't parse: the cell must keep its content, and the message must
 * count characters in the text as typed.
 */
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "tavrinel-calc/format/locale.h"

using namespace engine_test;
namespace locale = tavrinel_calc::locale;

namespace TAVRINEL_FILE_LOCAL {

// The expected value is in the form Book::get returns: texts carry quotes and a blank cell is
// <empty>, so "12" means a number and "\"12\"" a text.
struct Row {
    const char* text;
    const char* want;
};

void check(const locale::Locale* loc, std::initializer_list<Row> rows, bool date1904 = false) {
    for (const Row& row : rows) {
        Book b;
        // Comes before the input because a typed date becomes a serial number, whose value depends
        // on the date system.
        if (date1904) b.wb.set_date_system(tavrinel_calc::date::DateSystem::Date1904);
        b.set("Z9", "5");
        auto ok = loc ? b.wb.set_input_in(0, 0, 0, row.text, *loc) : b.wb.set_input(0, 0, 0, row.text);
        // A failed assertion leaves this helper, not the test that called it: the remaining rows
        // are skipped, and the caller goes on to its next statement.
        ASSERT_TRUE(ok) << row.text;
        b.recalc();
        EXPECT_EQ(b.get("A1"), row.want) << row.text;
    }
}

// Spaces around a number are dropped, but "TRUE " and "#N/A " stay texts. Parentheses negate a
// plain number and leave a date or word as text. The apostrophe stays part of the text here, while
// the Russian entry removes it.
TEST(TypedInput, Canonical) {
    check(nullptr, {
                       {"=", "\"=\""},
                       {" 12 ", "12"},
                       {"TRUE ", "\"TRUE \""},
                       {"true", "TRUE"},
                       {"False", "FALSE"},
                       {"50%", "0.5"},
                       {"(12)", "-12"},
                       {"(abc)", "\"(abc)\""},
                       {"#n/a", "#N/A"},
                       {"#N/A ", "\"#N/A \""},
                       {"2024-01-05", "45296"},
                       {"", "<empty>"},
                       {"1,234.5", "1234.5"},
                       {"$ 1,000", "1000"},
                       {"'1", "\"'1\""},
                       {"=Z9*2", "10"},
                       {"1 000", "\"1 000\""},
                       {"3:30 pm", "0.645833333333333"},
                       {"(2024-01-05)", "\"(2024-01-05)\""},
                   });
    // The 1904 system counts from a day 1462 later, so 45296 becomes 43834.
    check(nullptr, {{"2024-01-05", "43834"}}, true);
}

// Russian names of logical values and errors are taken in capitals, and the English TRUE still
// works. Both 1.5 and 1,5 are numbers, but two dots make a date: 1.2.3 is 1 February 2003, serial
// 37653. An impossible date such as 31.02.2024 stays text.
TEST(TypedInput, Russian) {
    check(&locale::RU, {
                           {"ИСТИНА", "TRUE"},
                           {"истина", "\"истина\""},
                           {"TRUE", "TRUE"},
                           {"#ЗНАЧ!", "#VALUE!"},
                           {"#н/д", "\"#н/д\""},
                           {"1.5", "1.5"},
                           {"1,5", "1.5"},
                           {"1 234,5", "1234.5"},
                           {"1\u00A0234,5", "1234.5"},
                           {"(1,5)", "-1.5"},
                           {"05.01.2024", "45296"},
                           {"5.1.24", "45296"},
                           {"05.01.2024 12:00", "45296.5"},
                           {"31.02.2024", "\"31.02.2024\""},
                           {"1.2.3", "37653"},
                           {"2024-01-05", "45296"},
                           {"12:30", "0.520833333333333"},
                           {"'1", "\"1\""},
                           {"=ЕСЛИ(Z9>1;ИСТИНА;ЛОЖЬ)", "TRUE"},
                           {"=Z9*1,5", "7.5"},
                           {"=#Н/Д", "#N/A"},
                           {"ЛОЖЬ", "FALSE"},
                       });
}

// Separators depend on context: a comma between arguments becomes a semicolon, while in an array
// the column comma becomes ";" and the row semicolon "\". Strings and quoted sheet names pass
// through untouched, and an unknown function keeps its name but gets new separators. Lower-case
// "#н/д" is converted here, though typed alone into a cell it is a text.
TEST(Locale, Convert) {
    struct C {
        const char* from;
        const char* to;
        bool to_ru;
    };
    const C rows[] = {
        {"SUM(A1:B2,1.5)", "СУММ(A1:B2;1,5)", true},
        {"IF(A1>0,TRUE,A2)", "ЕСЛИ(A1>0;ИСТИНА;A2)", true},
        {"\"a,b\"&1", "\"a,b\"&1", true},
        {"{1,2;3,4}", "{1;2\\3;4}", true},
        {"1.5E+3", "1,5E+3", true},
        {"#N/A", "#Н/Д", true},
        {"#GETTING_DATA", "#GETTING_DATA", true},
        {"SIN(1)", "SIN(1)", true},
        {"FOO(1,2)", "FOO(1;2)", true},
        {"sum(1)", "СУММ(1)", true},
        {"true", "ИСТИНА", true},
        {"СУММ(1,5;2)", "SUM(1.5,2)", false},
        {"{1;2\\3;4}", "{1,2;3,4}", false},
        {"#н/д", "#N/A", false},
        {"ссылка!", "ссылка!", false},
        {"'Мой лист'!A1", "'Мой лист'!A1", false},
        {"истина", "истина", false},
        {"сумм(1)", "SUM(1)", false},
        {"A1#", "A1#", false},
        {"$A$1+2", "$A$1+2", false},
    };
    for (const C& r : rows) {
        std::string got =
            r.to_ru ? locale::convert(r.from, locale::EN, locale::RU) : locale::convert(r.from, locale::RU, locale::EN);
        EXPECT_EQ(got, r.to) << r.from;
    }
}

TEST(TypedInput, ParseFailureKeepsTheCell) {
    Book b;
    b.set("A1", "5");
    // The refused text must leave A1 as it was: still the number 5, with no formula attached.
    auto r = b.wb.set_input(0, 0, 0, "=1+");
    ASSERT_FALSE(r);
    EXPECT_EQ(b.get("A1"), "5");
    EXPECT_EQ(b.wb.formula(0, 0, 0), std::nullopt);
    b.set("A2", "=sum(a1:b2)");
    // The stored formula reads back in capitals. Its range takes in A2 itself, which doesn't
    // matter as the text is checked and not the value.
    EXPECT_EQ(b.wb.formula(0, 1, 0), "=SUM(A1:B2)");
}

}  // namespace TAVRINEL_FILE_LOCAL

namespace TAVRINEL_FILE_LOCAL {

// A formula that does not parse says where, as the user typed it: names
// and separators of the user's language change length in the stored form.
TEST(TypedInput, RefusedFormulaNamesItsCharacterAsTyped) {
    // Positions count from 1 and include the "=". In "=СУММ(1;*2)" the star is character 9, though
    // in "=SUM(1,*2)" it would be 8. The "ё" row tells characters from bytes: the letter takes two
    // bytes in UTF-8, but the star is still character 6. When input ends too early the position is
    // one past the end, 4 for "=1+".
    const struct {
        const locale::Locale* loc;
        const char* text;
        const char* want;
    } cases[] = {
        {nullptr, "=1+*2", "неожиданный символ «*» (знак 4) / unexpected token '*' (character 4)"},
        {&locale::RU, "=1+*2", "неожиданный символ «*» (знак 4) / unexpected token '*' (character 4)"},
        {&locale::RU, "=СУММ(1;*2)", "неожиданный символ «*» (знак 9) / unexpected token '*' (character 9)"},
        {&locale::RU, "=\"ё\"+*2", "неожиданный символ «*» (знак 6) / unexpected token '*' (character 6)"},
        {nullptr, "=1+", "ожидалось значение (знак 4) / expected a value (character 4)"},
        {nullptr, "=(1", "ожидалась «)» (знак 4) / expected ')' (character 4)"},
        {nullptr, "=1)", "лишние символы «)» (знак 3) / unexpected trailing input ')' (character 3)"},
    };
    for (const auto& c : cases) {
        Book b;
        auto put = c.loc ? b.wb.set_input_in(0, 0, 0, c.text, *c.loc) : b.wb.set_input(0, 0, 0, c.text);
        ASSERT_FALSE(put) << c.text;
        EXPECT_EQ(put.error().described(c.text), c.want) << c.text;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
