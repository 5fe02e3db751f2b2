// The text functions: lengths and pieces in UTF-16 units, case, cleaning,
// code pages, searching, replacing, splitting, joining and number texts.
#include <gtest/gtest.h>

#include "function_rows.h"

using function_test::Book;
using function_test::Row;

namespace TAVRINEL_FILE_LOCAL {

// A1 "a", A2 blank, A3 5, B1:B2 two long texts, C1:C3 "a", blank, 5.
void fill(Book& b) {
    b.set("A1", "a");
    b.set("A3", "5");
    b.set("B1", "=REPT(\"x\",20000)");
    b.set("B2", "=REPT(\"y\",20000)");
    b.set("C1", "a");
    b.set("C3", "5");
}

TEST(TextFunctions, CharactersCaseAndPieces) {
    const Row rows[] = {
        {"=LEN(\"ёж\")", "2"},
        {"=LEN(\"😀\")", "2"},
        {"=LENB(\"😀ж\")", "3"},
        {"=LEN(12.5)", "4"},
        {"=LEN(#N/A)", "#N/A"},
        {"=LEFT(\"a😀b\",2)", "\"a\uFFFD\""},
        {"=RIGHT(\"a😀\",1)", "\"\uFFFD\""},
        {"=MID(\"a😀b\",2,2)", "\"😀\""},
        {"=MID(\"a😀b\",3,2)", "\"\uFFFDb\""},
        {"=LEFTB(\"😀b\",2)", "\"😀\""},
        {"=LEFT(\"abc\")", "\"a\""},
        {"=LEFT(\"abc\",0.9)", "\"\""},
        {"=LEFT(\"abc\",-0.1)", "#VALUE!"},
        {"=LEFT(\"abc\",1E+20)", "\"abc\""},
        {"=LEFT(\"abc\",A2)", "\"a\""},
        {"=RIGHT(\"abc\",2)", "\"bc\""},
        {"=RIGHT(\"abc\",\"x\")", "#VALUE!"},
        {"=LEFT(#DIV/0!,\"x\")", "#DIV/0!"},
        {"=MID(\"abc\",0.9,1)", "#VALUE!"},
        {"=MID(\"abc\",2,-1)", "#VALUE!"},
        {"=MID(\"abc\",5,2)", "\"\""},
        {"=MID(\"abc\",2,1E+20)", "\"bc\""},
        {"=MID(#N/A,\"x\",1)", "#N/A"},
        {"=MIDB(\"abcd\",2.9,2.9)", "\"bc\""},
        {"=LEN(REPT(\"ab\",16383))", "32766"},
        {"=REPT(\"ab\",16384)", "#VALUE!"},
        {"=REPT(\"ж\",16384)", "#VALUE!"},
        {"=REPT(\"\",40000)", "#VALUE!"},
        {"=REPT(\"x\",2.9)", "\"xx\""},
        {"=REPT(\"x\",-0.5)", "\"\""},
        {"=REPT(\"x\",-1)", "#VALUE!"},
        {"=UPPER(\"straße\")", "\"STRASSE\""},
        {"=UPPER(\"ёлка\")", "\"ЁЛКА\""},
        {"=LOWER(\"ΟΔΟΣ\")", "\"οδος\""},
        {"=LOWER(\"ΟΔΟΣ ΣΑ Σ\")", "\"οδος σα σ\""},
        {"=LOWER(\"ΑΣ.\")", "\"ας.\""},
        {"=LOWER(\"ΑΣΑ\")", "\"ασα\""},
        {"=LOWER(\"ΑΣ'Α\")", "\"ασ'α\""},
        {"=LOWER(\"İ\")", "\"i\u0307\""},
        {"=UPPER(TRUE)", "\"TRUE\""},
        {"=PROPER(\"o'clock 2nd\")", "\"O'Clock 2Nd\""},
        {"=PROPER(\"нОВЫЙ гОД\")", "\"Новый Год\""},
        {"=PROPER(\"ǆemal\")", "\"Ǆemal\""},
        {"=TRIM(\"  a   b  \")", "\"a b\""},
        {"=TRIM(\" a\"&CHAR(9)&\"b \")", "\"a\tb\""},
        {"=TRIM(\"   \")", "\"\""},
        {"=LEN(CLEAN(CHAR(127)&CHAR(9)&\"a\"&CHAR(31)))", "2"},
        {"=UNICODE(CLEAN(UNICHAR(133)))", "133"},
        {"=ASC(\"ＡＢ\u3000１～\")", "\"AB 1~\""},
        {"=EXACT(\"a\",\"A\")", "FALSE"},
        {"=EXACT(1,\"1\")", "TRUE"},
        {"=EXACT(#N/A,#REF!)", "#N/A"},
        {"=T(5)", "\"\""},
        {"=T(#N/A)", "#N/A"},
        {"=T(\"x\")", "\"x\""},
        {"=T(A2)", "\"\""},
        {"=CHAR(128)", "\"€\""},
        {"=UNICODE(CHAR(129))", "129"},
        {"=CHAR(65.9)", "\"A\""},
        {"=CHAR(0)", "#VALUE!"},
        {"=CHAR(256)", "#VALUE!"},
        {"=CHAR(159)", "\"Ÿ\""},
        {"=CHAR(233)", "\"é\""},
        {"=CODE(\"Ā\")", "63"},
        {"=CODE(\"\")", "#VALUE!"},
        {"=CODE(\"€uro\")", "128"},
        {"=CODE(UNICHAR(141))", "141"},
        {"=CODE(UNICHAR(128))", "63"},
        {"=CODE(\"A\")", "65"},
        {"=UNICHAR(0.5)", "#VALUE!"},
        {"=UNICHAR(55296)", "#VALUE!"},
        {"=UNICHAR(128512)", "\"😀\""},
        {"=UNICHAR(1114112)", "#VALUE!"},
        {"=UNICHAR(1E+20)", "#VALUE!"},
        {"=UNICODE(\"😀x\")", "128512"},
        {"=UNICODE(\"\")", "#VALUE!"},
        {"=ENCODEURL(\"a b/ё\")", "\"a%20b%2F%D1%91\""},
        {"=ENCODEURL(\"A-z_0.~\")", "\"A-z_0.~\""},
        {"=HYPERLINK(\"x\")", "\"x\""},
        {"=HYPERLINK(\"x\",5)", "5"},
        {"=HYPERLINK(\"x\",)", "\"x\""},
        {"=HYPERLINK(#N/A,\"name\")", "\"name\""},
        {"=ROWS(HYPERLINK(\"x\",A1:A3))", "3"},
    };
    function_test::check(rows, fill);
}

// CODE(CHAR(n)) is n for every code, and CHAR follows Windows-1252 in 0x80..0x9F.
TEST(TextFunctions, CodePageRoundTrip) {
    Book b;
    for (int n = 1; n <= 255; ++n) b.set("A" + std::to_string(n), "=CODE(CHAR(" + std::to_string(n) + "))");
    b.recalc();
    for (int n = 1; n <= 255; ++n) EXPECT_EQ(b.get("A" + std::to_string(n)), std::to_string(n)) << n;
}

TEST(TextFunctions, SearchReplaceSplit) {
    const Row rows[] = {
        {"=FIND(\"b\",\"abcb\")", "2"},
        {"=FIND(\"b\",\"abcb\",3)", "4"},
        {"=FIND(\"B\",\"abc\")", "#VALUE!"},
        {"=FIND(\"\",\"abc\")", "1"},
        {"=FIND(\"\",\"abc\",4)", "4"},
        {"=FIND(\"\",\"abc\",5)", "#VALUE!"},
        {"=FIND(\"a\",\"abc\",0)", "#VALUE!"},
        {"=FIND(\"c\",\"😀c\")", "3"},
        {"=FINDB(\"*\",\"a*\")", "2"},
        {"=FIND(#N/A,#REF!)", "#N/A"},
        {"=SEARCH(\"B\",\"abc\")", "2"},
        {"=SEARCH(\"a?c\",\"xabc\")", "2"},
        {"=SEARCH(\"~*\",\"a*b\")", "2"},
        {"=SEARCH(\"*\",\"abc\",2)", "2"},
        {"=SEARCH(\"\",\"abc\",4)", "4"},
        {"=SEARCH(\"Ё\",\"ёж\")", "1"},
        {"=SEARCH(\"b*d\",\"abcd\")", "2"},
        {"=SEARCH(\"?\",\"😀\",2)", "2"},
        {"=SEARCH(\"x\",\"abc\")", "#VALUE!"},
        {"=SEARCH(\"a~\",\"xa~b\")", "2"},
        // Positions are those of the text as written, also where lower-casing lengthens it.
        {"=SEARCH(\"x\",\"İx\")", "2"},
        {"=SEARCH(\"x\",\"İİx\",2)", "3"},
        {"=SEARCHB(\"X\",\"İxX\",3)", "3"},
        {"=SEARCH(\"Σ\",\"ΟΔΟΣ\")", "4"},
        {"=SEARCH(\"ΟΔΟΣ\",\"ΟΔΟΣ\")", "1"},
        {"=SUBSTITUTE(\"aaa\",\"a\",\"b\")", "\"bbb\""},
        {"=SUBSTITUTE(\"aaa\",\"aa\",\"b\")", "\"ba\""},
        {"=SUBSTITUTE(\"aaa\",\"aa\",\"x\",2)", "\"aaa\""},
        {"=SUBSTITUTE(\"a-b-c\",\"-\",\"+\",2)", "\"a-b+c\""},
        {"=SUBSTITUTE(\"Abc\",\"a\",\"x\")", "\"Abc\""},
        {"=SUBSTITUTE(\"abc\",\"\",\"x\",0)", "\"abc\""},
        {"=SUBSTITUTE(\"abc\",\"b\",\"x\",0)", "#VALUE!"},
        {"=SUBSTITUTE(\"abc\",\"b\",\"x\",0.5)", "#VALUE!"},
        {"=SUBSTITUTE(\"abab\",\"b\",\"\",1.9)", "\"aab\""},
        {"=SUBSTITUTE(\"abc\",\"b\",#N/A)", "#N/A"},
        {"=REPLACE(\"abcdef\",2,3,\"X\")", "\"aXef\""},
        {"=REPLACE(\"abc\",2,0,\"X\")", "\"aXbc\""},
        {"=REPLACE(\"abc\",5,1,\"X\")", "\"abcX\""},
        {"=REPLACE(\"abc\",0,1,\"X\")", "#VALUE!"},
        {"=REPLACE(\"abc\",1,-1,\"X\")", "#VALUE!"},
        {"=REPLACEB(\"a😀\",3,1,\"b\")", "\"a\uFFFDb\""},
        {"=TEXTBEFORE(\"a,b,c\",\",\")", "\"a\""},
        {"=TEXTBEFORE(\"a,b,c\",\",\",-1)", "\"a,b\""},
        {"=TEXTAFTER(\"a,b,c\",\",\",2)", "\"c\""},
        {"=TEXTAFTER(\"a,b,c\",\",\",3)", "#N/A"},
        {"=TEXTAFTER(\"a,b,c\",\",\",6)", "#VALUE!"},
        {"=TEXTBEFORE(\"abc\",\",\",0)", "#VALUE!"},
        {"=TEXTBEFORE(\"aXb\",\"x\")", "#N/A"},
        {"=TEXTBEFORE(\"aXb\",\"x\",1,TRUE)", "\"a\""},
        {"=TEXTBEFORE(\"abc\",\"\")", "\"\""},
        {"=TEXTAFTER(\"abc\",\"\")", "\"abc\""},
        {"=TEXTBEFORE(\"abc\",\"x\",1,FALSE,TRUE)", "\"\""},
        {"=TEXTAFTER(\"abc\",\"x\",1,FALSE,TRUE)", "\"abc\""},
        {"=TEXTBEFORE(\"abc\",\"x\",-1,FALSE,TRUE)", "\"abc\""},
        {"=TEXTAFTER(\"abc\",\"x\",1,FALSE,FALSE,\"none\")", "\"none\""},
        {"=TEXTAFTER(\"abc\",\"x\",1,,,A2)", "#N/A"},
        {"=TEXTBEFORE(\"a😀b😀c\",\"😀\",2)", "\"a😀b\""},
        {"=TEXTAFTER(\"a1b2c\",{\"2\";\"1\"})", "{\"c\";\"b2c\"}"},
        {"=TEXTBEFORE(\"x\",\",\",-2)", "#VALUE!"},
        {"=TEXTBEFORE(\"ab\",\"b\",1,\"maybe\")", "#VALUE!"},
        // Case-insensitive cuts map back to the text as written.
        {"=TEXTBEFORE(\"İx-y\",\"-\",1,TRUE)", "\"İx\""},
        {"=TEXTAFTER(\"aİb\",\"i\",1,TRUE)", "\"b\""},
        {"=TEXTBEFORE(\"aİb\",\"i\",1,TRUE)", "\"a\""},
        {"=TEXTSPLIT(\"a,b,,c\",\",\")", "{\"a\",\"b\",\"\",\"c\"}"},
        {"=TEXTSPLIT(\"a,b,,c\",\",\",,TRUE)", "{\"a\",\"b\",\"c\"}"},
        {"=TEXTSPLIT(\"a,b;c\",\",\",\";\")", "{\"a\",\"b\";\"c\",#N/A}"},
        {"=TEXTSPLIT(\"a,b;c\",\",\",\";\",,,\"-\")", "{\"a\",\"b\";\"c\",\"-\"}"},
        {"=TEXTSPLIT(\"a1b2c\",{\"1\",\"2\"})", "{\"a\",\"b\",\"c\"}"},
        {"=TEXTSPLIT(\"a,,b\",{\",\",\",,\"})", "{\"a\",\"\",\"b\"}"},
        {"=TEXTSPLIT(\"abc\",\"\")", "\"abc\""},
        {"=TEXTSPLIT(\"aXb\",\"x\",,,1)", "\"aXb\""},
        {"=TEXTSPLIT(\"\",\",\")", "\"\""},
        {"=TEXTSPLIT(\"\",\",\",,TRUE)", "#N/A"},
        {"=TEXTSPLIT(\";;\",\",\",\";\",TRUE)", "#N/A"},
        {"=TEXTSPLIT(\"a,b\",{\",\",#N/A})", "#N/A"},
        {"=TEXTSPLIT(\"a,,b\",\",\",,#DIV/0!)", "{\"a\",\"\",\"b\"}"},
        {"=TEXTSPLIT(A3,\",\")", "\"5\""},
        {"=TEXTSPLIT(#REF!,\",\")", "#REF!"},
    };
    function_test::check(rows, fill);
}

TEST(TextFunctions, JoiningAndNumberTexts) {
    const Row rows[] = {
        {"=CONCATENATE(\"a\",1,TRUE)", "\"a1TRUE\""},
        {"=CONCATENATE(\"a\",#N/A,#DIV/0!)", "#N/A"},
        {"=CONCATENATE({\"a\";\"b\"},\"-\",{\"x\",\"y\",\"z\"})", "{\"a-x\",\"a-y\",\"a-z\";\"b-x\",\"b-y\",\"b-z\"}"},
        {"=CONCATENATE({\"a\",\"b\"},{\"x\",\"y\",\"z\"})", "{\"ax\",\"by\",#N/A}"},
        {"=CONCATENATE({\"a\",#N/A},\"x\")", "{\"ax\",#N/A}"},
        {"=CONCATENATE(A1,A2,A3)", "\"a5\""},
        {"=CONCAT(C1:C3)", "\"a5\""},
        {"=CONCAT(C1:C3,{\"x\",\"y\"})", "\"a5xy\""},
        {"=CONCAT(\"a\",#N/A)", "#N/A"},
        {"=LEN(CONCAT(REPT(\"a\",32767)))", "32767"},
        {"=CONCAT(REPT(\"a\",32767),\"b\")", "#VALUE!"},
        {"=TEXTJOIN(\", \",TRUE,\"a\",\"\",\"b\")", "\"a, b\""},
        {"=TEXTJOIN(\", \",FALSE,\"a\",\"\",\"b\")", "\"a, , b\""},
        {"=TEXTJOIN({\"-\",\"+\"},TRUE,\"a\",\"b\",\"c\",\"d\")", "\"a-b+c-d\""},
        {"=TEXTJOIN(\"x\",\"maybe\",\"a\")", "#VALUE!"},
        {"=TEXTJOIN(\"-\",TRUE,C1:C3)", "\"a-5\""},
        {"=TEXTJOIN(\"-\",FALSE,C1:C3)", "\"a--5\""},
        {"=TEXTJOIN(#N/A,TRUE,\"a\")", "#N/A"},
        {"=TEXTJOIN(\"\",TRUE,REPT(\"a\",32767),\"b\")", "#VALUE!"},
        {"=ARRAYTOTEXT({1,\"a\";TRUE,#N/A})", "\"1, a, TRUE, #N/A\""},
        {"=ARRAYTOTEXT({1,\"a\";TRUE,#N/A},1)", "\"{1,\"a\";TRUE,#N/A}\""},
        {"=ARRAYTOTEXT(5,2)", "#VALUE!"},
        {"=ARRAYTOTEXT(5,0.5)", "#VALUE!"},
        {"=ARRAYTOTEXT(C1:C3,1)", "\"{\"a\";;5}\""},
        {"=ARRAYTOTEXT(#REF!)", "#REF!"},
        {"=VALUETOTEXT(\"abc\")", "\"abc\""},
        {"=LEN(VALUETOTEXT(\"abc\",1))", "5"},
        {"=VALUETOTEXT(\"a\"&CHAR(34)&\"b\",1)", "\"\"a\"\"b\"\""},
        {"=VALUETOTEXT(#N/A)", "\"#N/A\""},
        {"=VALUETOTEXT(1,2)", "#VALUE!"},
        {"=VALUETOTEXT(0.1+0.2)", "\"0.3\""},
        {"=FIXED(1234.567)", "\"1,234.57\""},
        {"=FIXED(1234.567,1,TRUE)", "\"1234.6\""},
        {"=FIXED(-1234.567,-2)", "\"-1,200\""},
        {"=FIXED(2.675,2)", "\"2.68\""},
        {"=FIXED(0.5,0)", "\"1\""},
        {"=FIXED(-0.4,0)", "\"0\""},
        {"=LEN(FIXED(1,200))", "129"},
        {"=FIXED(1E+300,-400)", "\"0\""},
        {"=FIXED(123456789,-3)", "\"123,457,000\""},
        {"=FIXED(\"x\")", "#VALUE!"},
        {"=FIXED(1,2,\"x\")", "#VALUE!"},
        {"=TEXT(TRUE,\"0.00\")", "\"TRUE\""},
        {"=TEXT(#N/A,\"0\")", "#N/A"},
        {"=TEXT(5,#DIV/0!)", "#DIV/0!"},
        {"=TEXT(\"(5)\",\"0\")", "\"-5\""},
        {"=TEXT(\" 12 \",\"0.0\")", "\"12.0\""},
        {"=TEXT(1234.567,\"#,##0.00\")", "\"1,234.57\""},
        {"=TEXT(0.25,\"0%\")", "\"25%\""},
        {"=TEXT(\"abc\",\"\"\"<\"\"@\"\">\"\"\")", "\"<abc>\""},
        {"=TEXT(\"(abc)\",\"0\")", "\"(abc)\""},
        {"=TEXT(\"2024-03-05\",\"dd.mm.yyyy\")", "\"05.03.2024\""},
        {"=TEXT(45356,\"mmmm\")", "\"March\""},
        {"=TEXT(A3,\"0.0\")", "\"5.0\""},
        {"=TEXT(A2,\"0.0\")", "\"0.0\""},
        {"=DOLLAR(1234.567)", "\"$1,234.57\""},
        {"=DOLLAR(-1234.567)", "\"($1,234.57)\""},
        {"=DOLLAR(-0.001)", "\"$0.00\""},
        {"=DOLLAR(1234.567,-2)", "\"$1,200\""},
        {"=DOLLAR(1234567)", "\"$1,234,567.00\""},
        {"=VALUE(\" 1,234.5 \")", "1234.5"},
        {"=VALUE(\"50%\")", "0.5"},
        {"=VALUE(\"(12)\")", "-12"},
        {"=VALUE(\"(abc)\")", "#VALUE!"},
        {"=VALUE(\"\")", "#VALUE!"},
        {"=VALUE(\"   \")", "#VALUE!"},
        {"=VALUE(TRUE)", "#VALUE!"},
        {"=VALUE(A2)", "0"},
        {"=VALUE(#N/A)", "#N/A"},
        {"=VALUE(\"2024-03-10\")", "45361"},
        {"=VALUE(\"12:00\")", "0.5"},
        {"=NUMBERVALUE(\"1.234,5\",\",\",\".\")", "1234.5"},
        {"=NUMBERVALUE(\" 12 % \")", "0.12"},
        {"=NUMBERVALUE(\"1%%\")", "0.0001"},
        {"=NUMBERVALUE(\"\")", "0"},
        {"=NUMBERVALUE(\"%\")", "#VALUE!"},
        {"=NUMBERVALUE(\"1,5\",\",\")", "15"},
        {"=NUMBERVALUE(\"2 500\")", "2500"},
        {"=NUMBERVALUE(\"1e3\")", "1000"},
        {"=NUMBERVALUE(\"(5)\")", "#VALUE!"},
        {"=NUMBERVALUE(\"$5\")", "#VALUE!"},
        {"=NUMBERVALUE(\".5\")", "0.5"},
        {"=NUMBERVALUE(\"5.\")", "5"},
        {"=NUMBERVALUE(\".\")", "#VALUE!"},
        {"=NUMBERVALUE(\"1e999\")", "#NUM!"},
        {"=NUMBERVALUE(\"1|5\",\"|\")", "1.5"},
        {"=NUMBERVALUE(\"-2.5e-1\")", "-0.25"},
    };
    function_test::check(rows, fill);
}

// Every function that builds a text stops at 32,767 UTF-16 units with
// #VALUE!, also those whose result the arguments alone cannot bound.
TEST(TextFunctions, ResultLengthCap) {
    const Row rows[] = {
        {"=LEN(CONCATENATE(REPT(\"a\",32000),REPT(\"b\",767)))", "32767"},
        {"=CONCATENATE(REPT(\"a\",32000),REPT(\"b\",768))", "#VALUE!"},
        {"=CONCATENATE({\"a\",\"b\"},REPT(\"c\",32767))", "{#VALUE!,#VALUE!}"},
        {"=SUBSTITUTE(REPT(\"a\",200),\"a\",REPT(\"b\",200))", "#VALUE!"},
        {"=REPLACE(REPT(\"a\",30000),1,0,REPT(\"b\",3000))", "#VALUE!"},
        {"=ARRAYTOTEXT(B1:B2)", "#VALUE!"},
        {"=UPPER(REPT(\"ß\",20000))", "#VALUE!"},
        {"=ENCODEURL(REPT(\" \",11000))", "#VALUE!"},
        {"=LEN(ENCODEURL(REPT(\" \",10922)))", "32766"},
        {"=VALUETOTEXT(REPT(CHAR(34),16384),1)", "#VALUE!"},
        {"=LEN(REPT(\"😀\",8191))", "16382"},
        {"=LOWER(REPT(\"İ\",20000))", "#VALUE!"},
    };
    function_test::check(rows, fill);
}

// A number under a code whose sections are all text shows as General,
// without the sections' literals, as a cell with that code shows it.
TEST(TextFunctions, NumberUnderATextCode) {
    const Row rows[] = {
        {"=TEXT(582181.4,\"@\")", "\"582181.4\""}, {"=TEXT(575166.4,\"@\"\" text\"\"\")", "\"575166.4\""},
        {"=TEXT(-7.8171,\"@\")", "\"-7.8171\""},   {"=TEXT(42,\"\"\"<\"\"@\"\">\"\"\")", "\"42\""},
        {"=TEXT(1E-7,\"@;@\")", "\"0.0000001\""},  {"=TEXT(-5,\"0;@\")", "\"-5\""},
    };
    function_test::check(rows, fill);
}

// Rows where other spreadsheets answer otherwise and the number-format and
// number-reading rules here hold: a whole number's fraction room is trimmed;
// NUMBERVALUE's group separator stays "," and is removed first; mixed
// fractions and a day and month without a year are no numbers.
TEST(TextFunctions, FormatsAndNumberReadingAsSpecified) {
    const Row rows[] = {
        {"=TEXT(8537,\"# ?/?\")", "\"8537    \""}, {"=TEXT(0.0001234,\"# ??/??\")", "\"0      \""},
        {"=NUMBERVALUE(\"2,5\",\",\")", "25"},     {"=NUMBERVALUE(\"-0,125\",\",\")", "-125"},
        {"=NUMBERVALUE(\"12,5%\",\",\")", "1.25"}, {"=NUMBERVALUE(\"2,5\",\",\",\".\")", "2.5"},
        {"=VALUE(\"1 1/2\")", "#VALUE!"},          {"=VALUE(\"0 3/4\")", "#VALUE!"},
        {"=DATEVALUE(\"3/4\")", "#VALUE!"},        {"=DATEVALUE(\"3/4/2024\")", "45355"},
    };
    function_test::check(rows, fill);
}

// A "0" placeholder before a fraction shows the zero whole part, as it does
// in a plain number; "#" leaves it out.
TEST(TextFunctions, ZeroPlaceholderBeforeAFraction) {
    const Row rows[] = {
        {"=TEXT(0.7,\"0 ?/16\")", "\"0 11/16\""},   {"=TEXT(0.7,\"# ?/16\")", "\" 11/16\""},
        {"=TEXT(-0.7,\"0 ?/16\")", "\"-0 11/16\""}, {"=TEXT(1.7,\"0 ?/16\")", "\"1 11/16\""},
        {"=TEXT(0.5,\"0 ?/?\")", "\"0 1/2\""},      {"=TEXT(0,\"0 ?/?\")", "\"0    \""},
        {"=TEXT(3,\"0 ?/?\")", "\"3    \""},
    };
    function_test::check(rows, fill);
}

// Typed input reads the same forms as VALUE: a mixed fraction and a day and
// month without a year stay text.
TEST(TextFunctions, TypedInputKeepsFractionsAsText) {
    const Row rows[] = {
        {"=ISTEXT(G1)", "TRUE"},
        {"=ISTEXT(G2)", "TRUE"},
        {"=G3", "45355"},
    };
    function_test::check(rows, [](Book& b) {
        b.set("G1", "1 1/2");
        b.set("G2", "3/4");
        b.set("G3", "3/4/2024");
    });
}

}  // namespace TAVRINEL_FILE_LOCAL
