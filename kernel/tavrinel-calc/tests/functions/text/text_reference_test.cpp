// Text functions on generated arguments against python's string handling
// (UTF-16 lengths and positions, full case mappings with the final-sigma
// rule, Windows-1252, URL encoding) and against formulajs.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "reference_script.h"
#include "tavrinel-unicode/utf.h"
#include "testing/reference.h"

using reference_script::Case;
using tavrinel_calc::value::Value;

namespace TAVRINEL_FILE_LOCAL {

// Seeded generators build lists of function calls, and each test evaluates one list both with the
// engine and with an outside program, then compares the two result lists case by case. Before
// that, a probe checks that the outside program can run, taking a zero exit status from the shell
// as yes. Both generators start from the same seed and draw in sequence, so an added or removed
// draw changes the arguments of the cases after it. A minimum on the number of compared cases
// keeps a nearly empty run from passing.
bool have_python() {
    return std::system("/usr/bin/python3 -c '' > /dev/null 2>&1") == 0;
}

const std::string FORMULAJS = std::string(TAVRINEL_DEPS_DIR) + "/node_modules/@formulajs/formulajs/lib/cjs/index.cjs";

bool have_formulajs() {
    // Node is started only if the library file can be opened.
    return std::ifstream(FORMULAJS).good() && std::system("node --version > /dev/null 2>&1") == 0;
}

// Characters whose case data has not changed for many Unicode versions:
// ASCII, Cyrillic, Greek with its sigma, ß, dotted İ, a combining accent,
// an apostrophe, characters outside the BMP with and without case.
const char32_t POOL[] = {U'a', U'b', U'A', U'B', U'x', U' ', U' ',  U'\'',     U'1', U'.', U',',
                         U'-', U'/', U'*', U'?', U'~', U'ё', U'Ж',  U'ж',      U'Σ', U'σ', U'Α',
                         U'ο', U'ß', U'İ', U'i', U'😀', U'𐐀', U'中', U'\u0301', U'é', U'%'};

struct Gen {
    std::mt19937_64 rng{2026};
    // Gives 0 to n - 1; n must not be 0, since it is the divisor.
    std::size_t below(std::size_t n) { return std::size_t(rng() % n); }
    std::string text(std::size_t max_len, std::span<const char32_t> pool = POOL) {
        std::string s;
        // The length is 0 to max_len inclusive and counts code points, so one emoji adds four
        // UTF-8 bytes and two UTF-16 units.
        for (std::size_t n = below(max_len + 1); n > 0; --n)
            tavrinel_unicode::utf::append_utf8(s, pool[below(pool.size())]);
        return s;
    }
    Value t(std::size_t max_len = 10) { return Value::text(text(max_len)); }
    Value n(std::size_t below_n) { return Value(double(below(below_n))); }
};

std::size_t units(const Value& v) {
    // Positions and counts for the calls are drawn from this length, because the functions count
    // in UTF-16 units; the byte length of "ж" would be 2 instead of 1.
    return tavrinel_calc::value::utf16_units(v.text_view());
}

std::vector<Case> python_cases() {
    Gen g;
    std::vector<Case> out;
    for (int i = 0; i < 300; ++i) {
        Value s = g.t();
        std::size_t len = units(s);
        out.push_back({"LEN", {s}});
        out.push_back({"UPPER", {s}});
        out.push_back({"LOWER", {s}});
        // The count reaches len + 2, so some calls ask for more than the text holds.
        out.push_back({"LEFT", {s, g.n(len + 3)}});
        out.push_back({"RIGHT", {s, g.n(len + 3)}});
        // The start is at least 1, as 0 would be an error, and may lie past the end; the count may
        // be 0.
        out.push_back({"MID", {s, Value(double(1 + g.below(len + 2))), g.n(len + 2)}});
        out.push_back({"TRIM", {s}});
        out.push_back({"ENCODEURL", {s}});
        // Half the calls compare the text with itself, since two random texts would seldom be
        // equal.
        out.push_back({"EXACT", {s, g.below(2) ? s : g.t(3)}});
        std::string hay(s.text_view());
        // A needle cut from the text itself, or another text.
        std::size_t at = g.below(hay.size() + 1), n = g.below(4);
        while (at > 0 && (static_cast<unsigned char>(hay[at]) & 0xC0) == 0x80) --at;
        // The start has been moved back to the first byte of a character, and the end now moves
        // forward past continuation bytes, so the needle is whole characters. In "aж" (bytes 61 D0
        // B6), start 2 becomes 1 and, with n = 1, end 2 becomes 3, giving "ж".
        std::size_t end = std::min(hay.size(), at + n);
        while (end < hay.size() && (static_cast<unsigned char>(hay[end]) & 0xC0) == 0x80) ++end;
        Value needle = g.below(4) ? Value::text(hay.substr(at, end - at)) : g.t(2);
        out.push_back({"FIND", {needle, s}});
        out.push_back({"FIND", {needle, s, Value(double(1 + g.below(len + 1)))}});
        out.push_back({"SEARCH", {needle, s}});
        // The first 20 pool entries include "*", "?" and "~", so these patterns exercise wildcards
        // and escapes.
        out.push_back({"SEARCH", {Value::text(g.text(3, std::span(POOL).subspan(0, 20))), s}});
        // An empty old text leaves SUBSTITUTE's text unchanged, whereas python's str.replace
        // inserts the new text around every character.
        if (!needle.text_view().empty()) {
            out.push_back({"SUBSTITUTE", {s, needle, g.t(3)}});
            out.push_back({"SUBSTITUTE", {s, needle, g.t(3), Value(double(1 + g.below(3)))}});
        }
        out.push_back({"REPLACE", {s, Value(double(1 + g.below(len + 1))), g.n(len + 1), g.t(3)}});
        // The pool has no control characters, so two are put in for CLEAN to remove.
        out.push_back(
            {"CLEAN", {Value::text(std::string(s.text_view()) + "\x01\t" + std::string(g.t(2).text_view()))}});
        // Both functions give an error for an empty text.
        if (len > 0) {
            out.push_back({"CODE", {s}});
            out.push_back({"UNICODE", {s}});
        }
    }
    for (int c = 1; c <= 255; ++c) out.push_back({"CHAR", {Value(double(c))}});
    for (char32_t c : {0x41u, 0xE9u, 0x401u, 0x3A3u, 0x1F600u, 0x10400u, 0x4E2Du, 0x301u})
        out.push_back({"UNICHAR", {Value(double(c))}});
    return out;
}

TEST(TextReference, AgreesWithPython) {
    TAVRINEL_REQUIRE_REFERENCE(have_python(), "python3");
    auto cases = python_cases();
    auto mine = reference_script::ours(cases);
    auto other = reference_script::theirs("/usr/bin/python3 '" TAVRINEL_TEST_DATA "/text_reference.py'", cases);
    int compared =
        reference_script::compare(cases, mine, other, [](const Case&, const auto&, const auto&) { return false; });
    // Each text yields 15 to 19 cases and the two fixed lists add 263, so 5,963 is the most there
    // can be. A smaller loop count needs a lower bound here.
    EXPECT_GT(compared, 5000);
}

// ASCII and Cyrillic words for the functions whose formulajs versions count
// in the units of JavaScript strings too.
const char32_t PLAIN[] = {U'a', U'b', U'c', U'A', U'B', U' ', U' ', U'-', U'1', U'ж', U'Ё', U'x', U','};

std::vector<Case> formulajs_cases() {
    Gen g;
    std::vector<Case> out;
    auto t = [&](std::size_t n) { return Value::text(g.text(n, PLAIN)); };
    for (int i = 0; i < 200; ++i) {
        Value s = t(10);
        std::size_t len = units(s);
        out.push_back({"LEFT", {s, g.n(len + 2)}});
        out.push_back({"RIGHT", {s, g.n(len + 2)}});
        out.push_back({"MID", {s, Value(double(1 + g.below(len + 2))), g.n(len + 2)}});
        // The index stays below the literal's length, so its terminating zero is never picked.
        out.push_back({"SUBSTITUTE", {s, Value::text(std::string(1, "ab -"[g.below(4)])), t(2)}});
        out.push_back({"SUBSTITUTE", {s, Value::text("a"), t(2), Value(double(1 + g.below(3)))}});
        out.push_back({"REPLACE", {s, Value(double(1 + g.below(len + 1))), g.n(len + 1), t(3)}});
        out.push_back({"TRIM", {s}});
        out.push_back({"UPPER", {s}});
        out.push_back({"LOWER", {s}});
        out.push_back({"REPT", {t(3), g.n(5)}});
        out.push_back({"EXACT", {s, g.below(2) ? s : t(3)}});
        out.push_back({"FIND", {Value::text(std::string(1, "ab-"[g.below(3)])), s}});
        out.push_back({"SEARCH", {Value::text(std::string(1, "AB-"[g.below(3)])), s}});
        out.push_back({"TEXTJOIN",
                       {Value::text(std::string(1, ",;-"[g.below(3)])), Value::boolean(g.below(2)), t(3), t(3), t(3)}});
        // Eighths are exact in binary and need at most three decimals, as in 999 / 8 = 124.875.
        out.push_back({"CONCATENATE", {s, t(3), Value(double(g.below(1000)) / 8)}});
        double x = (double(g.rng() % 2'000'000'000) - 1e9) / double(1 + g.below(10'000));
        // Decimals run from -2 to 4; a negative count rounds to the left of the point, to hundreds
        // at -2.
        out.push_back({"FIXED", {Value(x), Value(double(g.below(7)) - 2), Value::boolean(g.below(2))}});
        out.push_back({"DOLLAR", {Value(x), Value(double(g.below(5)))}});
        out.push_back(
            {"VALUE", {Value::text(std::to_string(int(g.below(100000)) - 50000) + (g.below(2) ? ".25" : ""))}});
        // The part after the comma always has three digits, as in "12,345.5", so the comma reads
        // as a group separator.
        out.push_back(
            {"NUMBERVALUE",
             {Value::text(std::to_string(1 + g.below(999)) + "," + std::to_string(100 + g.below(900)) + ".5")}});
        out.push_back({"CODE", {Value::text(std::string(1, char(0x21 + g.below(94))))}});
        out.push_back({"CHAR", {Value(double(32 + g.below(95)))}});
        out.push_back({"T", {g.below(2) ? s : Value(double(g.below(9)))}});
    }
    return out;
}

// Where formulajs answers otherwise:
// - DOLLAR of a negative amount puts the parentheses inside the currency sign
//   there ("$(1.00)"); here they enclose it ("($1.00)").
// - MID with a count of 0 is #VALUE! there; a count of 0 is allowed and gives
//   the empty text.
// - SUBSTITUTE with an instance never counts an occurrence at the very start
//   of the text there.
bool formulajs_diverges(const Case& c, const std::string& mine, const std::string& theirs) {
    // Text results are compared as "s" and the hex of their bytes: 28 is "(" and 24 is "$".
    // Everything after these two characters must still match, so a wrong digit is reported.
    if (c.name == "DOLLAR")
        return mine.starts_with("s2824") && theirs.starts_with("s2428") && mine.substr(5) == theirs.substr(5);
    if (c.name == "MID") return c.args[2].number() == 0;
    // Four arguments mean an instance was given. "abca" with old text "a" is excused, while
    // "banana" is still compared.
    if (c.name == "SUBSTITUTE" && c.args.size() == 4) return c.args[0].text_view().starts_with(c.args[1].text_view());
    return false;
}

TEST(TextReference, AgreesWithFormulajs) {
    TAVRINEL_REQUIRE_REFERENCE(have_formulajs(), "node and @formulajs/formulajs (npm)");
    auto cases = formulajs_cases();
    auto mine = reference_script::ours(cases);
    auto other = reference_script::theirs("node '" TAVRINEL_TEST_DATA "/formulajs_eval.js' '" + FORMULAJS + "'", cases);
    int compared = reference_script::compare(cases, mine, other, formulajs_diverges);
    // The generator makes 200 times 22, or 4,400 cases.
    EXPECT_GT(compared, 3000);
}

}  // namespace TAVRINEL_FILE_LOCAL
