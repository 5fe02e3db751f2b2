/*
 * Checks which tokens a formula text gives, or which error it gives instead and at which byte
 * offset. A table compares texts with token dumps, generated strings place broken UTF-8 at many
 * offsets, and random texts go through both lex_into and lex_into_plain, which have to agree. The
 * tests share no state, and the random one uses a fixed seed, so a failing text comes back on the
 * next run.
 */
#include "tavrinel-calc/formula/lexer.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "formula_dump.h"

namespace tavrinel_calc::lexer {
namespace TAVRINEL_FILE_LOCAL {

// A row that expects tokens leaves pos and message at their defaults. A row that expects an error
// has null tokens and relies on both, because the loop compares offset and message together.
struct LexCase {
    const char* text;
    const char* tokens;  // the dump, or null when an error is expected
    // A byte offset into text, not a count of characters or tokens: in "'M\xad'!A1" the quote and
    // the M come first, so the bad byte is at 2.
    uint32_t pos = 0;
    std::string_view message = {};
};

// Several rows stand on either side of a limit. xfd1048576 is the last cell of a sheet, so XFE1
// and A1048577 are names, and a leading zero makes A01 a name too. What follows a word also
// decides its kind: true is a logical but TRUE( a function, and A:A gives columns while A:B( gives
// a name, an operator and a function.
TEST(Lexer, TokenListsAndErrors) {
    // Where an error points depends on its kind. An unclosed bracket is reported where it opens,
    // so T[abc gives 1, but a number out of range is reported just past its last byte, so 1+2e308
    // gives 7. In Table1[[#Headers],['[x']] three brackets open and two close, as the escaped ones
    // do not count; the error points at the outermost bracket, offset 6.
    const LexCase cases[] = {
        {"SUM(A1:B2, 3)", "Func(SUM) Cell(A1) Op(:) Cell(B2) Comma Space Number(3) RParen"},
        {"Sheet1!A1:B2", "Sheet<Sheet1> Cell(A1) Op(:) Cell(B2)"},
        {"'My sheet'!$A$1", "Sheet<My sheet> Cell($A$1)"},
        {"A:A", "Cols(A:A)"},
        {"1:1", "Rows(1:1)"},
        {"$B:$B", "Cols($B:$B)"},
        {"$5:$5", "Rows($5:$5)"},
        {"[1]Sheet1!A1", "Sheet<[1]Sheet1> Cell(A1)"},
        {"Table1[Column]", "Table(Table1[Column])"},
        {"MyRange", "Name(MyRange)"},
        {"_xlfn.XLOOKUP(", "Func(XLOOKUP)"},
        {"_xlfn._xlws.SORT(", "Func(SORT)"},
        {"_XLUDF.myfn(", "Func(MYFN)"},
        {"_xlfn.(", "Func(_XLFN.)"},
        {"straße(", "Func(STRASSE)"},
        {"nǰa(", "Func(NǰA)"},  // the upper case of ǰ ends in a combining mark: kept as written
        // cells and names
        {"A1", "Cell(A1)"},
        {"a1", "Cell(A1)"},
        {"$a$1", "Cell($A$1)"},
        {"xfd1048576", "Cell(XFD1048576)"},
        {"A0", "Name(A0)"},
        {"A01", "Name(A01)"},
        {"XFE1", "Name(XFE1)"},
        {"A1048577", "Name(A1048577)"},
        {"01:03", "Rows(1:3)"},
        {"ABCD:ABCE", "Name(ABCD) Op(:) Name(ABCE)"},
        {"A:B1", "Name(A) Op(:) Cell(B1)"},
        {"A:B(", "Name(A) Op(:) Func(B)"},
        {"1:2A", "Number(1) Op(:) Number(2) Name(A)"},
        {"1:2(", "Number(1) Op(:) Number(2) LParen"},
        {"1:2 ", "Rows(1:2) Space"},
        {"$A1B", nullptr, 0, msg::BAD_REFERENCE},
        {"$5", nullptr, 0, msg::BAD_REFERENCE},
        {"1+$5", nullptr, 2, msg::BAD_REFERENCE},
        {"A$B", nullptr, 0, msg::BAD_REFERENCE},
        // errors and spill
        {"#DIV/0!", "Error(#DIV/0!)"},
        {"#div/0!", "Error(#DIV/0!)"},
        {"#n/a", "Error(#N/A)"},
        {"#GETTING_DATA", "Error(#GETTING_DATA)"},
        {"#REF!A1", "Error(#REF!) Cell(A1)"},
        {"A1#", "Cell(A1) Op(#)"},
        {"#x", "Op(#) Name(x)"},
        {"# ", "Op(#) Space"},
        // logicals
        {"true", "Bool(TRUE)"},
        {"True", "Bool(TRUE)"},
        {"FALSE", "Bool(FALSE)"},
        {"TRUE(", "Func(TRUE)"},
        {"TRUEX", "Name(TRUEX)"},
        // numbers
        {"1e5", "Number(100000)"},
        {"1e", "Number(1) Name(e)"},
        {"1e+", "Number(1) Name(e) Op(+)"},
        {".5", "Number(0.5)"},
        {"1.", "Number(1)"},
        {"3E+8", "Number(300000000)"},
        {"1e-3", "Number(0.001)"},
        {"1e400", nullptr, 5, msg::NUMBER_RANGE},
        {"1+2e308", nullptr, 7, msg::NUMBER_RANGE},
        {"1e-400", "Number(0)"},
        {"5e-324", "Number(5E-324)"},
        {".x", nullptr, 0, msg::UNEXPECTED_CHAR},
        // sheet qualifiers
        {"'It''s'!A1", "Sheet<It's> Cell(A1)"},
        {"'Jan:Mar'!A1", "Sheet<Jan:Mar> Cell(A1)"},
        {"'[Book.xlsx]Data'!A1", "Sheet<[Book.xlsx]Data> Cell(A1)"},
        {"'[Book.xlsx]'!A1", "Sheet<[Book.xlsx]> Cell(A1)"},
        {"[1]!Name", "Sheet<[1]> Name(Name)"},
        {"Sheet1:Sheet3!A1", "Sheet<Sheet1:Sheet3> Cell(A1)"},
        {"A1:Sheet1!B2", "Cell(A1) Op(:) Sheet<Sheet1> Cell(B2)"},
        {"x:Sheet1!B2", "Sheet<x:Sheet1> Cell(B2)"},
        {"A1!B2", "Sheet<A1> Cell(B2)"},
        // unquoted sheet names of other scripts, as files write them
        {"Sheet・1!$A$1:$A$9", "Sheet<Sheet・1> Cell($A$1) Op(:) Cell($A$9)"},
        {"シート･2!A1", "Sheet<シート･2> Cell(A1)"},
        {"Лист1!B2", "Sheet<Лист1> Cell(B2)"},
        {"表1!A1", "Sheet<表1> Cell(A1)"},
        {"हिन्दी!A1", "Sheet<हिन्दी> Cell(A1)"},              // a virama and a vowel sign
        {"été!A1", "Sheet<été> Cell(A1)"},                  // a combining acute
        {"Sheet、1!A1", nullptr, 5, msg::UNEXPECTED_CHAR},  // an ideographic comma ends the name
        {"'abc", nullptr, 0, msg::UNTERMINATED_SHEET},
        {"1+'abc'A1", nullptr, 2, msg::SHEET_NEEDS_BANG},
        {"'abc'", nullptr, 0, msg::SHEET_NEEDS_BANG},
        // strings
        {"\"a\"\"b\"", "Text(a\"b)"},
        {"\"\"", "Text()"},
        {"1&\"abc", nullptr, 2, msg::UNTERMINATED_STRING},
        {"\"abc\"\"", nullptr, 0, msg::UNTERMINATED_STRING},
        // brackets and table references
        // "'" makes the next character ordinary, so the column '[x'] needs its own "]".
        {"Table1[[#Headers],['[x']]]", "Table(Table1[[#Headers],['[x']]])"},
        {"Table1[[#Headers],['[x']]", nullptr, 6, msg::UNCLOSED_BRACKET},
        {"[@Amount]", "Table([@Amount])"},
        {"[12]", "Table([12])"},
        {"[1]x", "Table([1]) Name(x)"},
        {"T[abc", nullptr, 1, msg::UNCLOSED_BRACKET},
        {"[abc", nullptr, 0, msg::UNCLOSED_BRACKET},
        // white space and other characters
        {"   ", "Space"},
        {"", ""},
        {"A1\u00a0B1", "Cell(A1) Space Cell(B1)"},
        {"A1\t\n B1", "Cell(A1) Space Cell(B1)"},
        {"Цена*Δx", "Name(Цена) Op(*) Name(Δx)"},
        {"a.b?c\\d_e", "Name(a.b?c\\d_e)"},
        {"\\x", "Name(\\x)"},
        {"<>", "Op(<>)"},
        {"<=>=<>", "Op(<=) Op(>=) Op(<>)"},
        {"@-+*/^&%:=", "Op(@) Op(-) Op(+) Op(*) Op(/) Op(^) Op(&) Op(%) Op(:) Op(=)"},
        {"{1;2}", "LBrace Number(1) Semicolon Number(2) RBrace"},
        {"!", nullptr, 0, msg::UNEXPECTED_CHAR},
        {"]", nullptr, 0, msg::UNEXPECTED_CHAR},
        {"?", nullptr, 0, msg::UNEXPECTED_CHAR},
        {"1 ~", nullptr, 2, msg::UNEXPECTED_CHAR},
        {"`", nullptr, 0, msg::UNEXPECTED_CHAR},
        {"|", nullptr, 0, msg::UNEXPECTED_CHAR},
        {"1+\u00a7", nullptr, 2, msg::UNEXPECTED_CHAR},
        // text that is not UTF-8 could not be stored in a snapshot
        {"\"\xff\"", nullptr, 1, msg::INVALID_UTF8},
        {"Table1[[#Header\x98s],[A]]", nullptr, 15, msg::INVALID_UTF8},
        {"'M\xad'!A1", nullptr, 2, msg::INVALID_UTF8},
        {"A1+\xff", nullptr, 3, msg::INVALID_UTF8},
        {"\"\xed\xa0\x80\"", nullptr, 1, msg::INVALID_UTF8},      // a surrogate
        {"\"\xc0\xaf\"", nullptr, 1, msg::INVALID_UTF8},          // over-long
        {"\"\xf4\x90\x80\x80\"", nullptr, 1, msg::INVALID_UTF8},  // above U+10FFFF
        {"\"abcdefgh\xe2\x82\"", nullptr, 9, msg::INVALID_UTF8},  // cut short
        {"!\xff", nullptr, 0, msg::UNEXPECTED_CHAR},              // the earlier error wins
        {"\"a\xe2\x82", nullptr, 0, msg::UNTERMINATED_STRING},
        {"\"\xf0\x9f\x98\x80\"", "Text(\xf0\x9f\x98\x80)"},
    };
    for (const auto& c : cases) {
        auto got = tokenize(c.text);
        // Needs a dump and no message; a row that had both would be checked as an error.
        if (c.tokens && c.message.empty()) {
            // ASSERT leaves the test here, because a refused text has no tokens to dump. The
            // EXPECT checks let later rows run.
            ASSERT_TRUE(got) << c.text << ": " << got.error().message;
            EXPECT_EQ(testing::dump(*got), c.tokens) << c.text;
        } else {
            ASSERT_FALSE(got) << c.text << " gave " << testing::dump(*got);
            EXPECT_EQ(got.error().pos, c.pos) << c.text;
            EXPECT_EQ(got.error().message, c.message) << c.text;
        }
    }
}

// The check for well-formed UTF-8 passes ASCII eight bytes at a time: a bad
// byte is found at every offset, after valid characters of every length.
TEST(Lexer, BadUtf8FoundAtEveryOffset) {
    // In order: a byte that UTF-8 does not use, a continuation byte without a lead, sequences of
    // two, three and four bytes cut one byte short, and an encoded surrogate. A "b" follows in the
    // text, so the cut ones meet ASCII where a continuation byte is due.
    const std::string bad[] = {"\xff", "\x80", "\xc3", "\xe2\x82", "\xf0\x9f\x98", "\xed\xb0\x80"};
    // One character each of one, two, three and four bytes.
    const std::string good[] = {"a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80"};
    for (const std::string& g : good) {
        for (size_t at = 0; at < 24; ++at) {
            // The opening quote makes the rest a string literal, so an unexpected character cannot
            // be the reason for an error. It also takes offset 0, hence the "at + 1" in the loop
            // below. Whole characters are added, so the prefix may overshoot: with four-byte ones,
            // at = 1 to 4 all give 5 bytes.
            std::string prefix = "\"";
            while (prefix.size() < at + 1) prefix += g;
            // Twenty ASCII bytes leave room for whole eight-byte steps after the prefix.
            std::string body = prefix + std::string(20, 'b') + "\"";
            // The same text without the bad bytes must pass, or the failures below would prove
            // nothing.
            EXPECT_TRUE(tokenize(body)) << body;
            for (const std::string& b : bad) {
                std::string text = prefix + b + std::string(20, 'b') + "\"";
                auto got = tokenize(text);
                ASSERT_FALSE(got) << text;
                // The bad sequence starts right after the prefix, and the error points at its
                // first byte even when a later byte breaks it.
                EXPECT_EQ(got.error().pos, prefix.size()) << text;
                EXPECT_EQ(got.error().message, msg::INVALID_UTF8) << text;
            }
        }
    }
}

TEST(Lexer, PositionsAreByteOffsets) {
    auto got = tokenize("Цена + 'Лист'!A1");
    ASSERT_TRUE(got);
    std::vector<uint32_t> pos;
    for (auto& t : *got) pos.push_back(t.pos);
    // Each Cyrillic letter takes two bytes: the name fills 0 to 7, and the quoted sheet prefix is
    // 1 + 8 + 1 + 1 = 11 bytes long, which puts A1 at 11 + 11 = 22.
    EXPECT_EQ(pos, (std::vector<uint32_t>{0, 8, 9, 10, 11, 22}));
}

// The shortcuts of lex_into against the plain reading: words made of pieces
// that straddle every boundary of a cell address (column and row limits, "$",
// what may follow) must give the same tokens, payloads and errors.
TEST(Lexer, ShortcutsAgreeWithThePlainReading) {
    static const char* pieces[] = {
        "A", "b", "XFD", "XFE", "ZZ", "1", "0",  "9",      "01",     "1048576", "1048577", "12345678",
        "$", ":", "!",   "(",   ")",  "'", "\"", "[",      "]",      ".",       "_",       "\\",
        "?", " ", ",",   "+",   "#",  "e", "Д",  "\u00a0", "\u00b2", "SUM",     "TRUE",    "Sheet1",
    };
    // The standard fixes the output of mt19937, and taking remainders avoids the library's
    // distributions, so the same texts are built on every platform.
    std::mt19937 rng(7);
    // Fixed texts that run whatever the random ones turn out to be.
    std::vector<std::string> texts = {"A1", "$A$1", "xfd1048576", "A1(", "A1!B2", "A1:B2", "A1Д", "$A1B", "A1\u00b2"};
    for (int i = 0; i < 50000; ++i) {
        std::string t;
        for (int k = 1 + int(rng() % 6); k > 0; --k) t += pieces[rng() % std::size(pieces)];
        texts.push_back(t);
    }
    // Both vectors are reused from text to text, so tokens that just one function left behind
    // would show up as a difference in size.
    std::vector<Lexeme> fast, plain;
    for (const auto& t : texts) {
        auto a = lex_into(t, fast);
        auto b = lex_into_plain(t, plain);
        ASSERT_EQ(bool(a), bool(b)) << t;
        // After an error only the errors are compared; what the vectors hold then is left open.
        if (!a) {
            EXPECT_EQ(a.error(), b.error()) << t;
            continue;
        }
        ASSERT_EQ(fast.size(), plain.size()) << t;
        for (size_t i = 0; i < fast.size(); ++i) {
            const Lexeme &x = fast[i], &y = plain[i];
            // The number is compared by its bits, since == would take 0 and -0 as equal and a NaN
            // as different from itself.
            EXPECT_TRUE(x.kind == y.kind && x.flag == y.flag && x.pos == y.pos && x.len == y.len &&
                        x.items == y.items && std::bit_cast<uint64_t>(x.number) == std::bit_cast<uint64_t>(y.number) &&
                        x.a == y.a && x.b == y.b)
                << t << " token " << i;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_calc::lexer
