// TEXT against the texts the saving program cached for the same value and
// code, in both date systems: where another reader differs, the cached text
// is what the file's user saw.
#include "engine_fixture.h"
#include "function_rows.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using engine_test::Book;
using function_test::Row;
using tavrinel_calc::date::DateSystem;

const Row SHARED[] = {
    // A literal between mantissa and exponent neither groups nor scales.
    {"=TEXT(123456.789,\"#,e-#\")", "\"1e5\""},
    {"=TEXT(123456.789,\"0.0,E+00\")", "\"1.2E+05\""},
    // Literals between the whole part and the fraction.
    {"=TEXT(23.75,\"#\\:#/#\")", "\"23:3/4\""},
    {"=TEXT(23.75,\"# #/#\")", "\"23 3/4\""},
    // A padding item is no literal: the fraction stays improper.
    {"=TEXT(3.75,\"#_#/#\")", "\"15 /4\""},
    // Grouping runs through the padding.
    {"=TEXT(1234567,\"0,000000000\")", "\"0,001,234,567\""},
    {"=TEXT(1234567,\"?,?????????\")", "\"    1,234,567\""},
    {"=TEXT(1234567,\"#,#########\")", "\"1,234,567\""},
    {"=TEXT(5,\"0,000\")", "\"0,005\""},
    // A plain field beside an elapsed one shows the elapsed count too.
    {"=TEXT(3.14159,\"[h]\"\" [yes, \"\"h\"\"]\"\"\")", "\"75 [yes, 75]\""},
    {"=TEXT(3.14159,\"[h]:mm\")", "\"75:23\""},
    // Minutes after an elapsed hour.
    {"=TEXT(1.5+5/1440,\"[hh]:mm\")", "\"36:05\""},
    {"=TEXT(1.5+5/1440,\"[hh] mm\")", "\"36 05\""},
    {"=TEXT(1.5+5/1440+7/86400,\"[hh]:mm:ss\")", "\"36:05:07\""},
    // Booleans go to the text section.
    {"=TEXT(TRUE,\";;;\"\"hi\"\"\")", "\"hi\""},
    {"=TEXT(FALSE,\";;;\"\"hi\"\"\")", "\"hi\""},
    {"=TEXT(TRUE,\"0;0;0;\"\"[\"\"@\"\"]\"\"\")", "\"[TRUE]\""},
    // A bound below zero does not make the section a negative one.
    {"=TEXT(-9,\"[>-10]#\"\" Big\"\"\")", "\"-9 Big\""},
    {"=TEXT(-9,\"[>=-10]0;0\")", "\"-9\""},
    {"=TEXT(-5,\"[<-1]0;0\")", "\"5\""},
};

void date_system(Book& b, DateSystem s) {
    b.wb.set_date_system(s);
}

TEST(TextCachedValues, Date1900) {
    function_test::check(SHARED, [](Book& b) { date_system(b, DateSystem::Date1900); });
    // The 1900 system holds no time before its epoch: a negative time or
    // date has no text (the cell shows hashes).
    const Row own[] = {
        {"=TEXT(-(2/24+3/1440+4/86400),\"h:m:s.000\")", "#VALUE!"},
        {"=TEXT(-1.25,\"[h]:mm\")", "#VALUE!"},
        {"=TEXT(-1,\"yyyy-mm-dd\")", "#VALUE!"},
        {"=TEXT(-1,\"0.00;(0.00)\")", "\"(1.00)\""},
    };
    function_test::check(own, [](Book& b) { date_system(b, DateSystem::Date1900); });
}

TEST(TextCachedValues, Date1904) {
    function_test::check(SHARED, [](Book& b) { date_system(b, DateSystem::Date1904); });
    const Row own[] = {
        {"=TEXT(-(2/24+3/1440+4/86400),\"h:m:s.000\")", "\"-2:3:4.000\""},
        {"=TEXT(-1.25,\"[h]:mm\")", "\"-30:00\""},
    };
    function_test::check(own, [](Book& b) { date_system(b, DateSystem::Date1904); });
}

}  // namespace TAVRINEL_FILE_LOCAL
