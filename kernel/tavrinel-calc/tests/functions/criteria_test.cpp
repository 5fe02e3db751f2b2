/*
 * Checks how a criterion value, such as the text ">=10", decides whether a cell matches. The main
 * table sends each criterion through Criterion::make and then asks matches about one cell,
 * covering blanks, numbers, logicals, errors, patterns and text order. Two smaller tests cover a
 * criterion given as an array and the wildcard matcher called directly on lower-cased input.
 */
#include "tavrinel-calc/functions/criteria.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using tavrinel_calc::functions::criteria::Criterion;
using tavrinel_calc::functions::criteria::lower_chars;
using tavrinel_calc::functions::criteria::wildcard;
using tavrinel_calc::value::ErrorKind;
using tavrinel_calc::value::Value;

// Keeps the type explicit in the tables: txt("10") is a text cell, Value(10.0) a number, and the
// two often match differently.
Value txt(const char* s) {
    return Value::text(s);
}

struct Row {
    // Printed when the row fails. It is the only clue to which case broke, since the values
    // themselves are not added to the message.
    const char* what;
    // The value as a criterion cell would hold it, before make splits off an operator and
    // interprets the rest.
    Value criterion;
    Value cell;
    bool matches;
};

TEST(Criteria, MatchTable) {
    // Equality and ordering treat text differently: "=10" accepts the text "10", even padded with
    // spaces, while ">=10" rejects the text "11". "<>10" is not the reverse of "=10", because both
    // match the text "10". Equality also allows a tiny difference: 1e-15 is below 2^-48, about
    // 3.6e-15, so 1 + 1e-15 still equals 1. The last row needs full case mapping, since "İ"
    // becomes "i" plus a combining dot, two characters from one.
    const std::vector<Row> rows = {
        // A blank criterion cell is the number 0.
        {"blank cell vs 0", Value(), Value(0.0), true},
        {"blank cell vs blank", Value(), Value(), false},
        // "" and "=" match blanks; "<>" everything else, errors included.
        {"empty text vs blank", txt(""), Value(), true},
        {"empty text vs empty text", txt(""), txt(""), true},
        {"= vs blank", txt("="), Value(), true},
        {"= vs number", txt("="), Value(1.0), false},
        {"<> vs blank", txt("<>"), Value(), false},
        {"<> vs error", txt("<>"), Value(ErrorKind::NA), true},
        {"<> vs empty text", txt("<>"), txt(""), false},
        {"> blank matches nothing", txt(">"), Value(1.0), false},
        // Numbers.
        {">=10 vs 10", txt(">=10"), Value(10.0), true},
        {">=10 vs 10.5", txt(">=10"), Value(10.5), true},
        {">=10 vs text 11", txt(">=10"), txt("11"), false},
        {"=10 vs text 10", txt("=10"), txt("10"), true},
        {"=10 vs padded text", txt("=10"), txt(" 10 "), true},
        {"=10 vs blank text", txt("=10"), txt("  "), false},
        {"<>10 vs text 10", txt("<>10"), txt("10"), true},
        {">50% vs 0.6", txt(">50%"), Value(0.6), true},
        {">50% vs 0.5", txt(">50%"), Value(0.5), false},
        {"=$1,000 vs 1000", txt("=$1,000"), Value(1000.0), true},
        {"(5) is -5", txt("(5)"), Value(-5.0), true},
        {"date text is its serial", txt("2024-01-15"), Value(45306.0), true},
        {"number within 2^-48", txt("=1"), Value(1.0 + 1e-15), true},
        // Logicals.
        {"TRUE vs true", txt("TRUE"), Value::boolean(true), true},
        {"True vs true", txt("True"), Value::boolean(true), true},
        {"true vs 1", txt("true"), Value(1.0), false},
        {"leading space is a pattern", txt(" true"), Value::boolean(true), false},
        {"leading space pattern vs text", txt(" true"), txt(" TRUE"), true},
        {">false vs true", txt(">false"), Value::boolean(true), true},
        // Errors.
        {"#N/A vs #N/A", txt("#N/A"), Value(ErrorKind::NA), true},
        {"#N/A vs #DIV/0!", txt("#N/A"), Value(ErrorKind::Div0), false},
        {"<#N/A vs other error", txt("<#N/A"), Value(ErrorKind::Div0), true},
        {"<#N/A vs same error", txt("<#N/A"), Value(ErrorKind::NA), false},
        {"<=#N/A vs any error", txt("<=#N/A"), Value(ErrorKind::Ref), true},
        {">#N/A vs same", txt(">#N/A"), Value(ErrorKind::NA), false},
        {">#N/A vs other", txt(">#N/A"), Value(ErrorKind::Ref), false},
        {"#n/a case folded", txt("#n/a"), Value(ErrorKind::NA), true},
        {"error criterion vs number", txt("#N/A"), Value(1.0), false},
        // Wildcards, case ignored.
        {"a* vs Apple", txt("a*"), txt("Apple"), true},
        {"a* vs a", txt("a*"), txt("a"), true},
        {"?b vs ab", txt("?b"), txt("ab"), true},
        {"?b vs b", txt("?b"), txt("b"), false},
        {"~* vs *", txt("~*"), txt("*"), true},
        {"~* vs x", txt("~*"), txt("x"), false},
        {"a~ vs a~", txt("a~"), txt("a~"), true},
        {"a~ vs a", txt("a~"), txt("a"), false},
        {"* vs empty text", txt("*"), txt(""), true},
        {"<>a* vs apple", txt("<>a*"), txt("apple"), false},
        {"<>a* vs number", txt("<>a*"), Value(5.0), true},
        {"=5* vs number 5", txt("=5*"), Value(5.0), false},
        {"pattern vs blank", txt("abc"), Value(), false},
        // Ordering of texts, case ignored, "*" literal.
        {">b vs c", txt(">b"), txt("c"), true},
        {">b vs ba", txt(">b"), txt("ba"), true},
        {">b vs B", txt(">b"), txt("B"), false},
        {">b vs b", txt(">b"), txt("b"), false},
        {"<b vs a", txt("<b"), txt("a"), true},
        {"<b vs A", txt("<b"), txt("A"), true},
        {"<b vs empty text", txt("<b"), txt(""), true},
        {"<b vs number", txt("<b"), Value(1.0), false},
        // Full lower-case mapping on both sides.
        {"Cyrillic case", txt("ПРИВЕТ"), txt("привет"), true},
        {"İ lower-cases to two characters", txt("i̇x"), txt("İX"), true},
    };
    for (const Row& r : rows) {
        // A new criterion is made for each row, so no case can depend on the one before it.
        Criterion c = Criterion::make(r.criterion);
        EXPECT_EQ(c.matches(r.cell), r.matches) << r.what;
    }
}

// The two elements contradict each other on purpose. Under ">1" the cell 2 matches and 0 does not,
// while "<1" would give the opposite for both, so the two checks show which element was used.
TEST(Criteria, ArrayCriterionUsesFirstElement) {
    tavrinel_calc::value::Array a(1, 2);
    a.at(0, 0) = txt(">1");
    a.at(0, 1) = txt("<1");
    // The array is moved into the value and must not be used after this line.
    Criterion c = Criterion::make(Value::array(std::move(a)));
    EXPECT_TRUE(c.matches(Value(2.0)));
    EXPECT_FALSE(c.matches(Value(0.0)));
}

// The pattern must cover the whole text, so "a*" does not match "ba". "*" may stand for nothing,
// while "?" takes exactly one character, so "a?c" fails on "ac".
TEST(Criteria, WildcardTable) {
    struct W {
        const char* pattern;
        const char* text;
        bool match;
    };
    // Some rows need the matcher to go back and let "*" take more. For "*ab" on "aab" the first
    // "a" is followed by another "a", so the star has to absorb one character before "ab" fits.
    // "~" makes the next character literal, and at the end of a pattern it stands for itself.
    const std::vector<W> rows = {
        {"", "", true},           {"", "a", false},       {"*", "", true},
        {"**", "", true},         {"a*c", "abbbc", true}, {"a*c", "abbbd", false},
        {"*b*", "aaabaaa", true}, {"a?c", "ac", false},   {"a*b*c", "axbxbxc", true},
        {"~?", "?", true},        {"~?", "a", false},     {"~~", "~", true},
        {"~", "~", true},         {"*a", "bbba", true},   {"*ab", "aab", true},
        {"a*", "ba", false},
    };
    for (const W& w : rows)
        EXPECT_EQ(wildcard(lower_chars(w.pattern), lower_chars(w.text)), w.match) << w.pattern << " / " << w.text;
}

}  // namespace TAVRINEL_FILE_LOCAL
