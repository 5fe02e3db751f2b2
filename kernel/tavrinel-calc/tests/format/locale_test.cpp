/*
 * Checks the translation of formulas between canonical English and Russian, and the reading of
 * typed numbers and dates in both locales. Formula tests go through convert as well as to_local
 * and to_canonical, which must agree with it. Another test inspects the Russian name table itself,
 * because translating back relies on its names being unique. The number tests share one helper
 * that compares parsed values with a table.
 */
#include "tavrinel-calc/format/locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tavrinel-calc/functions/registry.h"

namespace tavrinel_calc::locale {
namespace TAVRINEL_FILE_LOCAL {

using date::DateSystem;

struct Translation {
    const char* english;
    const char* russian;
};

// Each pair translates both ways.
TEST(FormulaTranslation, BothWays) {
    // The separators shift together: the argument "," becomes ";", the decimal "." becomes ",",
    // and the array row ";" becomes a backslash, so {1,2;3,4} turns into {1;2\3;4}. Quoted strings
    // and sheet names stay untouched, as do names without a Russian form, such as SIN or FOO. A
    // name followed by a space is not taken as a function: "SUM (1)" stays as it is.
    const Translation rows[] = {
        {"SUM(A1:B2,1.5)", "СУММ(A1:B2;1,5)"},
        {"IF(A1>0,TRUE,A2)", "ЕСЛИ(A1>0;ИСТИНА;A2)"},
        {"\"a,b\"&1", "\"a,b\"&1"},
        {"\"x\"\"1.5,\"&2.5", "\"x\"\"1.5,\"&2,5"},
        {"{1,2;3,4}", "{1;2\\3;4}"},
        {"{1.5,2.5;3.5,-4.5}", "{1,5;2,5\\3,5;-4,5}"},
        {"1.5E+3+2E-3", "1,5E+3+2E-3"},
        {"#N/A", "#Н/Д"},
        {"#NULL!+#DIV/0!+#VALUE!+#REF!+#NAME?+#NUM!+#SPILL!+#CALC!",
         "#ПУСТО!+#ДЕЛ/0!+#ЗНАЧ!+#ССЫЛКА!+#ИМЯ?+#ЧИСЛО!+#ПЕРЕНОС!+#ВЫЧИС!"},
        {"#GETTING_DATA", "#GETTING_DATA"},
        {"SIN(1)", "SIN(1)"},
        {"FOO(1,2)", "FOO(1;2)"},
        {"'My sheet'!A1+Sheet1!B2", "'My sheet'!A1+Sheet1!B2"},
        {"$A$1+$1:$3+A1#", "$A$1+$1:$3+A1#"},
        {"SUM (1)", "SUM (1)"},
        {"SUM(A1 B1)", "СУММ(A1 B1)"},
        {"ROUND(1.25,1)/1.5", "ОКРУГЛ(1,25;1)/1,5"},
        {"SUBTOTAL(9,A:A)", "ПРОМЕЖУТОЧНЫЕ.ИТОГИ(9;A:A)"},
        {"F.DIST(1,2,3,TRUE)", "F.РАСП(1;2;3;ИСТИНА)"},
        {"IF(x,TRUE(),FALSE())", "ЕСЛИ(x;ИСТИНА();ЛОЖЬ())"},
        {"LET(a,1,a)", "LET(a;1;a)"},
        {"{\"a;b\",1}", "{\"a;b\";1}"},
        {"A1.5", "A1.5"},
    };
    for (const Translation& r : rows) {
        EXPECT_EQ(convert(r.english, EN, RU), r.russian) << r.english;
        EXPECT_EQ(convert(r.russian, RU, EN), r.english) << r.russian;
        // The wrappers fix one side to English, so they must give the same text as convert.
        EXPECT_EQ(to_local(r.english, RU), r.russian) << r.english;
        EXPECT_EQ(to_canonical(r.russian, RU), r.english) << r.russian;
    }
}

// Cases that read one way only: case folding and text that is not canonical.
TEST(FormulaTranslation, OneWay) {
    // Folded input cannot come back as typed: "sum(1)" becomes "СУММ(1)", which returns as
    // "SUM(1)". Folding is not uniform: lower-case "true" is translated, but "истина" is left
    // alone, although "сумм(1)" and "#н/д" are recognised. Unclosed braces and quotes are still
    // read to the end.
    struct Row {
        const char* from;
        const char* to;
        bool to_russian;
    } rows[] = {
        {"sum(1)", "СУММ(1)", true},
        {"true", "ИСТИНА", true},
        {"#n/a", "#Н/Д", true},
        {"#name?", "#ИМЯ?", true},
        {"#", "#", true},
        {"{1,2", "{1;2", true},
        {"}1,2", "}1,2", true},
        {"\"open", "\"open", true},
        {"#н/д", "#N/A", false},
        {"ссылка!", "ссылка!", false},
        {"Лист1!A1", "Лист1!A1", false},
        {"'Мой лист'!A1", "'Мой лист'!A1", false},
        {"истина", "истина", false},
        {"сумм(1)", "SUM(1)", false},
        {"ИСТИНА()", "TRUE()", false},
        {"{1\\2,5}", "{1;2.5}", false},
        {"1,5;2", "1.5,2", false},
    };
    for (const auto& r : rows) {
        std::string got = r.to_russian ? convert(r.from, EN, RU) : convert(r.from, RU, EN);
        EXPECT_EQ(got, r.to) << r.from;
    }
}

TEST(FormulaTranslation, EnglishIsCanonical) {
    // With English on both sides the text must come back byte for byte, even with foreign
    // separators or a byte that is not valid UTF-8.
    for (const char* text : {"sum(1;2)", "{1\\2}", "#н/д", "\xff"}) {
        EXPECT_EQ(to_canonical(text, EN), text);
        EXPECT_EQ(to_local(text, EN), text);
    }
}

// The Russian table: unique names on both sides, and every canonical name a
// registry function.
TEST(FormulaTranslation, RussianTable) {
    std::set<std::string_view> canonical, local;
    for (const Pair& p : RU.functions) {
        // insert reports false for a name already present. Two functions sharing a local name
        // could not be told apart when translating back.
        EXPECT_TRUE(canonical.insert(p.first).second) << p.first;
        EXPECT_TRUE(local.insert(p.second).second) << p.second;
        EXPECT_TRUE(functions::id_of(p.first).has_value()) << p.first;
    }
    // Adding or removing a table entry means changing these counts too. The nine errors are those
    // translated above; #GETTING_DATA has no entry.
    EXPECT_EQ(RU.functions.size(), 455u);
    EXPECT_EQ(RU.errors.size(), 9u);
}

struct NumberRow {
    const char* text;
    std::optional<double> want;
    DateSystem dates = DateSystem::Date1900;
};

// Returns void because ASSERT_EQ needs it; a failed ASSERT_EQ leaves this helper and skips its
// remaining rows.
void check(const Locale& loc, std::initializer_list<NumberRow> rows) {
    for (const NumberRow& r : rows) {
        auto got = parse_number_in(r.text, loc, r.dates);
        ASSERT_EQ(got.has_value(), r.want.has_value()) << r.text;
        if (got) {
            EXPECT_NEAR(*got, *r.want, 1e-9) << r.text;
        }
    }
}

TEST(NumberReading, Russian) {
    // Dotted dates run day, month, year: "1.2.3" is 1 February 2003, 37653. The point is not a
    // decimal mark, so "1.5" is no number, and "1,234" is a little over one, not a thousand.
    // "29.02.1900" is refused even though serial 60 stands for that day.
    check(RU, {
                  {"1 234,5", 1234.5},
                  {"1\u00A0234,5", 1234.5},
                  {"1\u202F234,5", 1234.5},
                  {" 12 ", 12},
                  {"1.5", std::nullopt},
                  {"1,5", 1.5},
                  {"(1,5)", -1.5},
                  {"-1,5%", -0.015},
                  {"05.01.2024", 45296},
                  {"5.1.24", 45296},
                  {"05.01.2024 12:00", 45296.5},
                  {"05.01.2024 x", std::nullopt},
                  {"31.02.2024", std::nullopt},
                  {"29.02.2024", 45351},
                  {"29.02.1900", std::nullopt},
                  {"1.2.3", 37653},
                  {"1.13.2024", std::nullopt},
                  {"1.1.123", std::nullopt},
                  {"1.1.29", 47119},
                  {"1.1.30", 10959},
                  {"99999999999.1.2024", std::nullopt},
                  {"05.01.2024", 43834, DateSystem::Date1904},
                  {"01.01.1900", std::nullopt, DateSystem::Date1904},
                  {"2024-01-05", 45296},
                  {"12:30", 0.5208333333},
                  {"1,234", 1.234},
                  {"", std::nullopt},
                  {"()", std::nullopt},
                  {"abc", std::nullopt},
              });
}

TEST(NumberReading, English) {
    // The comma groups digits in threes, so "1,234.5" reads but "1,5" does not. Parentheses
    // negate, yet need a number inside.
    check(EN, {
                  {"1,234.5", 1234.5},
                  {"(12)", -12},
                  {"()", std::nullopt},
                  {"( 12 )", -12},
                  {"", std::nullopt},
                  {"  ", std::nullopt},
                  {"$1,000", 1000},
                  {"50%", 0.5},
                  {"1 234", std::nullopt},
                  {"1,5", std::nullopt},
                  {"2024-01-05 12:00", 45296.5},
                  {"05.01.2024", std::nullopt},
              });
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::locale
