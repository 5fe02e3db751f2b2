/*
 * Checks the texts a cell shows: the formatted value in the grid, the text offered for editing,
 * and General numbers in full or cut to a narrow cell. The first two run in English and Russian,
 * since separators, error names, booleans and some date orders depend on the locale. Edit text has
 * a further duty that display text lacks: typed back in, it should give the same kind of value,
 * hence the added apostrophes and the full seconds.
 */
#include "tavrinel-calc/format/display.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace tavrinel_calc::display {
namespace TAVRINEL_FILE_LOCAL {

using date::DateSystem;
using locale::EN;
using locale::RU;
using value::ErrorKind;
using value::Value;

Value num(double x) {
    return Value(x);
}
Value text(const char* s) {
    return Value::text(s);
}

struct Row {
    Value v;
    const char* code;
    const char* english;
    const char* russian;
};

// Some date codes follow the locale rather than their own letters: "m/d/yyyy" and "mm-dd-yy" both
// show 01.01.2024 in Russian, while "d mmmm" keeps its layout and changes just the month name.
// Booleans and errors ignore the code, text passes through a number code unchanged, and an empty
// code acts as General. An array shows its first element, so {0.5, "x"} under "0%" gives 50%; an
// empty array shows nothing.
TEST(CellDisplay, Table) {
    const Row rows[] = {
        {num(45292.5), "m/d/yyyy h:mm", "1/1/2024 12:00", "01.01.2024 12:00"},
        {num(45292), "m/d/yyyy", "1/1/2024", "01.01.2024"},
        {num(45292), "mm-dd-yy", "01-01-24", "01.01.2024"},
        {num(45292), "d-mmm-yy", "1-Jan-24", "01.янв.24"},
        {num(0.75), "h:mm AM/PM", "6:00 PM", "6:00 PM"},
        {num(0.75), "h:mm:ss AM/PM", "6:00:00 PM", "6:00:00 PM"},
        {num(0.25), "h:mm", "6:00", "6:00"},
        {num(0.75), "H:MM AM/PM", "6:00 PM", "6:00 PM"},
        {num(1234.5), "#,##0.00", "1,234.50", "1\u00A0234,50"},
        {num(1234.5), "", "1234.5", "1234,5"},
        {num(1234.5), "General", "1234.5", "1234,5"},
        {num(45292), "d mmmm", "1 January", "1 января"},
        {text("abc"), "general", "abc", "abc"},
        {text("abc"), "", "abc", "abc"},
        {text("abc"), "@ шт", "abc шт", "abc шт"},
        {text("abc"), "0.00", "abc", "abc"},
        {Value::boolean(true), "0.00", "TRUE", "ИСТИНА"},
        {Value::boolean(false), "", "FALSE", "ЛОЖЬ"},
        {Value(ErrorKind::NA), "", "#N/A", "#Н/Д"},
        {Value(ErrorKind::Div0), "", "#DIV/0!", "#ДЕЛ/0!"},
        {Value(ErrorKind::GettingData), "", "#GETTING_DATA", "#GETTING_DATA"},
        {Value(), "0.00", "", ""},
        {Value::array(value::Array({num(0.5), text("x")}, 1, 2)), "0%", "50%", "50%"},
        {Value::array(value::Array()), "0%", "", ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(display_in(r.v, r.code, EN, DateSystem::Date1900), r.english) << r.code;
        // display takes no date system; the date rows expect it to count from 1900, as the call
        // above does explicitly.
        EXPECT_EQ(display(r.v, r.code, RU), r.russian) << r.code << " (Russian)";
    }
}

struct EditRow {
    // Without a formula the edit text is built from the value; with one, the value plays no part
    // in the expected text, and a single "=" leads whether or not the formula was stored with it.
    std::optional<const char*> formula;
    Value v;
    const char* code;
    const char* english;
    const char* russian;
    DateSystem dates = DateSystem::Date1900;
};

// A date code yields date and time to the second, whatever fields it has. Rounding up does not
// carry into the next day here: 45292.9999999 gives "1/1/2024 24:00:00". Serials outside the
// calendar, such as -1 or 3000000, fall back to plain numbers. Text gets an apostrophe when typing
// it would be read as something else, which depends on the locale: "01.01.2024" is a date in
// Russian and plain text in English. Text that already starts with an apostrophe gets a second
// one.
TEST(CellEditText, Table) {
    const EditRow rows[] = {
        {"SUM(A1:A2)", num(3), "", "=SUM(A1:A2)", "=СУММ(A1:A2)"},
        {"=IF(A1,1.5,\"a,b\")", num(3), "", "=IF(A1,1.5,\"a,b\")", "=ЕСЛИ(A1;1,5;\"a,b\")"},
        {std::nullopt, num(45292.75), "dd.mm.yyyy", "1/1/2024 18:00:00", "01.01.2024 18:00:00"},
        {std::nullopt, num(45292), "dd.mm.yyyy", "1/1/2024", "01.01.2024"},
        {std::nullopt, num(0.25), "h:mm", "6:00:00", "6:00:00"},
        {std::nullopt, num(0.9999999), "h:mm:ss", "24:00:00", "24:00:00"},
        {std::nullopt, num(45292.9999999), "dd.mm.yyyy", "1/1/2024 24:00:00", "01.01.2024 24:00:00"},
        {std::nullopt, num(-1), "dd.mm.yyyy", "-1", "-1"},
        {std::nullopt, num(3000000), "dd.mm.yyyy", "3000000", "3000000"},
        {std::nullopt, num(2958465.5), "dd.mm.yyyy", "12/31/9999 12:00:00", "31.12.9999 12:00:00"},
        {std::nullopt, num(0), "dd.mm.yyyy", "1/1/1904", "01.01.1904", DateSystem::Date1904},
        {std::nullopt, num(0), "h:mm", "0:00:00", "0:00:00", DateSystem::Date1904},
        {std::nullopt, num(0), "dd.mm.yyyy", "0:00:00", "0:00:00"},
        {std::nullopt, num(0.125), "0.0%", "12.5%", "12,5%"},
        {std::nullopt, num(0.125), "0.0%\"x\"", "0.125", "0,125"},
        {std::nullopt, num(1.0 / 3), "General", "0.333333333333333", "0,333333333333333"},
        {std::nullopt, num(1e20), "General", "1E+20", "1E+20"},
        {std::nullopt, num(1234.5), "#,##0.00", "1234.5", "1234,5"},
        {std::nullopt, text("123"), "", "'123", "'123"},
        {std::nullopt, text("'abc"), "", "''abc", "''abc"},
        {std::nullopt, text("=x"), "", "'=x", "'=x"},
        {std::nullopt, text("true"), "", "'true", "true"},
        {std::nullopt, text("ИСТИНА"), "", "ИСТИНА", "'ИСТИНА"},
        {std::nullopt, text("истина"), "", "истина", "истина"},
        {std::nullopt, text("01.01.2024"), "", "01.01.2024", "'01.01.2024"},
        {std::nullopt, text("1/5/2024"), "", "'1/5/2024", "'1/5/2024"},
        {std::nullopt, text("abc"), "", "abc", "abc"},
        {std::nullopt, text(""), "", "", ""},
        {std::nullopt, Value::boolean(true), "", "TRUE", "ИСТИНА"},
        {std::nullopt, Value(ErrorKind::Ref), "", "#REF!", "#ССЫЛКА!"},
        {std::nullopt, Value(), "0.00", "", ""},
    };
    for (const EditRow& r : rows) {
        // The view points into a string literal of the table, so it stays valid for both calls.
        auto f = r.formula ? std::optional<std::string_view>(*r.formula) : std::nullopt;
        EXPECT_EQ(edit_text_in(f, r.v, r.code, EN, r.dates), r.english) << r.code;
        EXPECT_EQ(edit_text_in(f, r.v, r.code, RU, r.dates), r.russian) << r.code << " (Russian)";
    }
}

// A text's edit text reads the text as a number only when it has a digit:
// none of these words, signs and names reads as one in either locale.
TEST(CellEditText, TextsWithoutADigitReadAsNoNumber) {
    const char* texts[] = {"Jan", "January", "янв", "мая", "AM", "pm",  "noon", "-",   "+",   ".",
                           ",",   "%",       "$",   "₽", "()", "(-)", "e",    "E",   "inf", "Infinity",
                           "NaN", "-.",      "$.",  ":",   "/",  "-/-", " ",    "a.m."};
    for (const char* t : texts) {
        for (const auto* loc : {&EN, &RU})
            EXPECT_FALSE(locale::parse_number_in(t, *loc, DateSystem::Date1900)) << t << " " << loc->code;
        // As nothing here reads as a number, no apostrophe is added, not even before a lone "-" or
        // "+".
        EXPECT_EQ(edit_text_in(std::nullopt, text(t), "", EN, DateSystem::Date1900), t);
    }
}

// Numbers are cut to 15 significant digits, so 0.1 + 0.2 gives "0.3" and 123456789.123456789 keeps
// six decimals after its nine whole digits. Whole numbers stay plain up to 999999999999999; 1e15
// switches to an exponent. On the small side 1e-9 is still plain and -1.5e-10 is not. Negative
// zero loses its sign, and infinity shows as an error name.
TEST(CellEditText, FullNumber) {
    struct R {
        double x;
        const char* want;
    } rows[] = {
        {0.1, "0.1"},
        {1234.5, "1234.5"},
        {-0.000123, "-0.000123"},
        {1e14, "100000000000000"},
        {7, "7"},
        {-42, "-42"},
        {999999999999999, "999999999999999"},
        {-999999999999999, "-999999999999999"},
        {-1e15, "-1E+15"},
        {123456789012.0, "123456789012"},
        {1e15, "1E+15"},
        {1.23456789012345678e17, "1.23456789012346E+17"},
        {-1.5e-10, "-1.5E-10"},
        {0.1 + 0.2, "0.3"},
        {1e-9, "0.000000001"},
        {0, "0"},
        {-0.0, "0"},
        {123456789.123456789, "123456789.123457"},
        {1e300, "1E+300"},
        {INFINITY, "#NUM!"},
    };
    for (const R& r : rows) EXPECT_EQ(full_number(r.x, U'.'), r.want) << r.x;
    EXPECT_EQ(full_number(-1.5e-10, U','), "-1,5E-10");
}

// A narrow cell's General number, with the room counted in characters.
TEST(FitGeneral, Table) {
    // Plain notation is preferred and loses decimals until it fits; the exponent form is tried
    // when that fails, and nullopt means neither fits. The whole part is never shortened:
    // 1234567.891 rounds to "1234568" in 7 characters, but in 6 it becomes "1E+06". 123456789012
    // needs 12 characters plain, shows "1,23E+11" in 8, "1E+11" in 5, and nothing in 4.
    struct R {
        double x;
        std::size_t room;
        std::optional<const char*> want;
    } rows[] = {
        {65.2857142857143, 16, "65,2857142857143"},
        {65.2857142857143, 8, "65,28571"},
        {65.2857142857143, 5, "65,29"},
        {65.2857142857143, 2, "65"},
        {65.2857142857143, 1, std::nullopt},
        {370.142857142857, 8, "370,1429"},
        {370.142857142857, 4, "370"},
        {-65.2857142857143, 8, "-65,2857"},
        {123456789012, 12, "123456789012"},
        {123456789012, 8, "1,23E+11"},
        {123456789012, 5, "1E+11"},
        {123456789012, 4, std::nullopt},
        {-123456789012, 8, "-1,2E+11"},
        {1e-7, 9, "0,0000001"},
        {1e-7, 8, "1E-07"},
        {1e-7, 4, std::nullopt},
        {0.000123456789, 8, "0,000123"},
        {-0.000123456789, 8, "-0,00012"},
        // Rounding carries into the whole part, and zeros it leaves go.
        {9.99999, 3, "10"},
        {2.50001, 3, "2,5"},
        {0.5, 1, "1"},
        {1234567.891, 7, "1234568"},
        {1234567.891, 6, "1E+06"},
        {1e15, 5, "1E+15"},
        {1e15, 4, std::nullopt},
        {0, 1, "0"},
    };
    for (const R& r : rows) {
        // The caller's function decides what fits, so the room need not be a character count. Here
        // size() counts bytes, which equals characters because the texts are ASCII.
        const auto got = fit_general(r.x, U',', [&](std::string_view s) { return s.size() <= r.room; });
        // Converted to std::string so that the optionals compare by text and a missing one still
        // matches nullopt.
        EXPECT_EQ(got, r.want ? std::optional<std::string>(*r.want) : std::nullopt) << r.x << " in " << r.room;
    }
    EXPECT_EQ(fit_general(65.2857142857143, U'.', [](std::string_view s) { return s.size() <= 8; }), "65.28571");
    EXPECT_EQ(fit_general(INFINITY, U',', [](std::string_view) { return false; }), std::nullopt);
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::display
