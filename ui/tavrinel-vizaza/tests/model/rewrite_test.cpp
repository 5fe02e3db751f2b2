/*
 * Checks the rewriting of references inside formula text: cutting a formula into pieces, shifting
 * or replacing its references, and finding the parenthesis that pairs with the one at the caret.
 * The pieces of split_refs join back to the exact input, and the ordinals they carry are the ones
 * replace_ref takes. Three tests run huge inputs against a time bound to catch any quadratic step.
 * The last one compares shift_formula with openpyxl's translator over a file of formulas and a set
 * of offsets.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "oracle.h"
#include "tavrinel-unicode/utf.h"
#include "tavrinel-vizaza/model/refs.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::refs;

// Writes each reference as its text, "#", its ordinal and a space, and leaves out all other
// pieces. The expected strings below therefore end in a space, and a formula without references
// gives an empty string.
std::string refs_of(std::string_view f) {
    std::string out;
    for (const auto& p : split_refs(f))
        if (p.is_ref) out += std::string(p.text) + "#" + std::to_string(p.ordinal) + " ";
    return out;
}

// References are found by shape, not by meaning: ABC12 counts even if it is meant as a name, while
// four letters, a following "(" or a letter, dot or underscore stuck to it rule a match out. A
// range is a single piece with one ordinal, and a sheet name before "!" takes no ordinal, so C3
// after Sheet2 is number 1.
TEST(SplitRefs, FindsReferencesByShape) {
    struct Case {
        const char* shows;
        const char* formula;
        const char* refs;
    } cases[] = {
        {"two cells", "=A1+B2", "A1#0 B2#1 "},
        {"function and sheet names are skipped", "=SUM(A1:B2;Sheet2!C3)", "A1:B2#0 C3#1 "},
        {"a call is no reference", "=LOG10(4)", ""},
        {"a name shaped like a cell is one", "=ABC12*2", "ABC12#0 "},
        {"strings are not searched", "=\"A1\"&A1", "A1#0 "},
        {"quoted sheet names are not searched", "='B2 x'!C3", "C3#0 "},
        {"whole rows and columns", "=SUM(2:3)+A:B+$C:$D", "2:3#0 A:B#1 $C:$D#2 "},
        {"bare numbers are no references", "=1+2.5", ""},
        {"glued to a Cyrillic word", "=ыA1+A1ы", ""},
        {"after a dot or underscore", "=x.A1+_B2", ""},
        {"too long a name", "=ABCD1+A1B2", ""},
        {"dollars", "=$A$1+A$2", "$A$1#0 A$2#1 "},
        {"a decimal fraction", "=0.5+E3", "E3#0 "},
        {"an unclosed string swallows the rest", "=\"A1+B2", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(refs_of(c.formula), c.refs) << c.shows;
}

// Each piece must start where the one before it ended, with no gap or overlap. Rewriting that
// swaps some pieces and joins the rest relies on this to leave other text untouched.
TEST(SplitRefs, PiecesCoverTheFormula) {
    for (std::string_view f : {"=A1+B2", "A1", "=SUM(A1:B2;Sheet2!C3)*2", "", "=\"x\""}) {
        std::string joined;
        for (const auto& p : split_refs(f)) {
            EXPECT_EQ(p.start, joined.size()) << f;
            joined += p.text;
        }
        EXPECT_EQ(joined, f);
    }
}

// The row offset comes before the column offset. An end with a dollar stays put and is not tested
// against the edge; if any moving end leaves the sheet, the whole reference becomes the error
// text. In "A2:B3" moved up by 2 the second end would still fit, yet the range is lost. Text
// without a leading "=" is returned unchanged whatever the offsets.
TEST(ShiftFormula, Table) {
    struct Case {
        const char* shows;
        const char* formula;
        std::int64_t dr, dc;
        const char* want;
    } cases[] = {
        {"relative moves, absolute stays", "=A1+$B$2", 1, 1, "=B2+$B$2"},
        {"absolute row", "=A$1", 5, 0, "=A$1"},
        {"absolute column", "=$A1", 0, 2, "=$A1"},
        {"off the top", "=A1", -1, 0, "=#ССЫЛКА!"},
        {"a range off the left", "=SUM(A1:B2)", 0, -1, "=SUM(#ССЫЛКА!)"},
        {"past column XFD", "=XFD1", 0, 1, "=#ССЫЛКА!"},
        {"past the last row", "=A1048576", 1, 0, "=#ССЫЛКА!"},
        {"whole rows", "=SUM(2:3)", 2, 0, "=SUM(4:5)"},
        {"whole rows, one end absolute", "=SUM($2:3)", 2, 0, "=SUM($2:5)"},
        {"whole columns ignore a row shift", "=SUM(A:B)", 1, 0, "=SUM(A:B)"},
        {"whole columns", "=SUM(A:B)", 0, 2, "=SUM(C:D)"},
        {"whole columns, absolute", "=SUM($A:$B)", 0, 2, "=SUM($A:$B)"},
        {"whole rows off the sheet", "=SUM(1:2)", -1, 0, "=SUM(#ССЫЛКА!)"},
        {"whole columns past XFD", "=SUM(A:XFD)", 0, 1, "=SUM(#ССЫЛКА!)"},
        {"strings left alone", "=\"A1\"&A1", 1, 0, "=\"A1\"&A2"},
        {"a name shaped like a cell shifts", "=ABC12", 1, 0, "=ABC13"},
        {"a call stays", "=LOG10(A1)", 1, 0, "=LOG10(A2)"},
        {"only the cell after the sheet", "=Sheet2!A1", 1, 1, "=Sheet2!B2"},
        {"a constant", "12", 3, 3, "12"},
        {"text without =", "A1+B2", 3, 3, "A1+B2"},
        {"no shift", "=A1+B2", 0, 0, "=A1+B2"},
        {"empty", "", 1, 1, ""},
        {"range ends keep their order", "=SUM(B2:A1)", 1, 0, "=SUM(B3:A2)"},
        {"one end off takes the range", "=SUM(A2:B3)", -2, 0, "=SUM(#ССЫЛКА!)"},
        {"lower case comes out upper", "=a1", 1, 0, "=A2"},
        {"huge offsets", "=A1", INT64_MAX, INT64_MIN, "=#ССЫЛКА!"},
        {"absolute parts never test the edge", "=$A$1", -5, -5, "=$A$1"},
    };
    for (const auto& c : cases) EXPECT_EQ(shift_formula(c.formula, c.dr, c.dc), c.want) << c.shows;
}

// There are three outcomes: not a pair of lines, off the sheet, or the new text. The last argument
// makes ends with a dollar move as well. So "$1:2" moved up by one is "$1:1" without it, as only
// the 2 moves, and off the sheet with it. The dollar itself stays in the text either way.
TEST(ShiftLines, Outcomes) {
    EXPECT_TRUE(std::holds_alternative<NotLines>(shift_lines("A1", 1, 1, false)));
    EXPECT_TRUE(std::holds_alternative<OffSheet>(shift_lines("1:2", -1, 0, false)));
    EXPECT_EQ(std::get<std::string>(shift_lines("$1:2", -1, 0, false)), "$1:1");
    EXPECT_TRUE(std::holds_alternative<OffSheet>(shift_lines("$1:2", -1, 0, true)));
    EXPECT_EQ(std::get<std::string>(shift_lines("$B:C", 0, 1, true)), "$C:D");
}

// Both ends move here even where they carry a dollar, unlike in shift_formula, and the dollars are
// written back in their places. An empty result can mean either off the sheet or not a reference
// at all.
TEST(MoveRef, IgnoresDollars) {
    struct Case {
        const char* shows;
        const char* ref;
        std::int64_t dr, dc;
        std::optional<std::string> want;
    } cases[] = {
        {"absolute cell moves", "$A$1", 2, 1, "$B$3"},
        {"off the top", "A1", -1, 0, std::nullopt},
        {"a range", "A1:$B$2", 1, 1, "B2:$C$3"},
        {"whole rows", "$2:3", 1, 0, "$3:4"},
        {"whole columns off the left", "A:B", 0, -1, std::nullopt},
        {"not a reference", "SUM", 1, 1, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(move_ref(c.ref, c.dr, c.dc), c.want) << c.shows;
}

TEST(ReplaceRef, ByOrdinal) {
    EXPECT_EQ(replace_ref("=A1+B2", 1, "C3"), "=A1+C3");
    EXPECT_EQ(replace_ref("=A1+B2", 0, "$D$4"), "=$D$4+B2");
    // An ordinal past the last reference returns the formula unchanged.
    EXPECT_EQ(replace_ref("=A1+B2", 5, "C3"), "=A1+B2");
}

// The pair holds the positions of the opening and closing parentheses, counted in characters from
// zero. A caret at n touches the characters n - 1 and n, so 4 and 5 both find the opening one at
// 4. In the Cyrillic row that parenthesis is character 6 but byte 11 in UTF-8, which is why byte
// offsets would fail. A caret past the end is not pulled back to the last character.
TEST(MatchingParen, Table) {
    using Pair = std::pair<std::size_t, std::size_t>;
    struct Case {
        const char* shows;
        const char* text;
        std::size_t caret;
        std::optional<Pair> want;
    } cases[] = {
        {"caret after the opening", "=SUM(A1;(B2))", 5, Pair{4, 12}},
        {"caret after the last closing", "=SUM(A1;(B2))", 13, Pair{4, 12}},
        {"caret before the opening", "=SUM(A1;(B2))", 4, Pair{4, 12}},
        {"inner pair", "=SUM(A1;(B2))", 9, Pair{8, 11}},
        {"inside quotes ignored", "=LEN(\")\")", 5, Pair{4, 8}},
        {"apostrophes quote too", "=('(')", 1, Pair{1, 5}},
        {"unbalanced opening", "=SUM(A1", 5, std::nullopt},
        {"unbalanced closing", "=A1)", 4, std::nullopt},
        {"no parenthesis near the caret", "=SUM(A1)", 2, std::nullopt},
        {"characters, not bytes", "=ДЛСТР(\"ё\")", 7, Pair{6, 10}},
        {"caret far beyond the text", "=(1)", 99, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(matching_paren(c.text, c.caret), c.want) << c.shows;
}

// A quadratic pass over these inputs takes hours; the bound only has to tell
// it from a linear one on a machine loaded by a whole test run.
constexpr double LINEAR_BOUND_SECONDS = 60.0;

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each of these would take minutes if any step were quadratic.
TEST(Rewriting, DeepNestingTakesLinearTime) {
    // A1 becomes A2, so the length must not change. Code that recursed once per parenthesis would
    // need a hundred thousand nested calls here.
    std::string nested = "=" + std::string(100'000, '(') + "A1" + std::string(100'000, ')');
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(matching_paren(nested, 1), (std::pair<std::size_t, std::size_t>{1, nested.size() - 1}));
    EXPECT_EQ(shift_formula(nested, 1, 0).size(), nested.size());
    EXPECT_LT(seconds_since(start), LINEAR_BOUND_SECONDS);
}

TEST(Rewriting, MillionReferencesTakeLinearTime) {
    std::string many = "=A1";
    many.reserve(3'000'000);
    // The loop adds 999'999 references to the first one, so the last ordinal is 999'999 and the
    // text fills the three million characters reserved.
    for (int i = 1; i < 1'000'000; ++i) many += "+B2";
    auto start = std::chrono::steady_clock::now();
    auto moved = shift_formula(many, 1, 1);
    EXPECT_EQ(moved.substr(0, 7), "=B2+C3+");
    EXPECT_EQ(split_refs(many).back().ordinal, 999'999u);
    (void)matching_paren(many, many.size());
    EXPECT_LT(seconds_since(start), LINEAR_BOUND_SECONDS);
}

TEST(Rewriting, HugeTextTakesLinearTime) {
    // One name of 64 MiB after the "=": it is no reference, so the size stays. Scanning it again
    // from each letter would make the time quadratic.
    std::string big(64u << 20, 'x');
    big[0] = '=';
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(shift_formula(big, 1, 1).size(), big.size());
    EXPECT_EQ(matching_paren(big, 5), std::nullopt);
    EXPECT_LT(seconds_since(start), LINEAR_BOUND_SECONDS);
}

// Swaps both characters in one pass, since two replacements in turn would merge them into one.
// Applying it twice restores the text, so separators inside quoted strings also survive the trip
// to the reference and back.
std::string swap_separators(std::string s) {
    for (char& c : s) {
        if (c == ';') {
            c = ',';
        } else if (c == ',') {
            c = ';';
        }
    }
    return s;
}

TEST(ShiftFormula, AgreesWithOpenpyxlTranslator) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("openpyxl"), "openpyxl (python3-openpyxl)");
    std::ifstream in(std::string(TAVRINEL_TEST_DATA) + "/formulas.txt");
    std::vector<std::string> formulas;
    for (std::string line; std::getline(in, line);) formulas.push_back(line);
    // A file that fails to open gives no lines, and without this check the comparison would pass
    // on nothing.
    ASSERT_FALSE(formulas.empty());
    const std::pair<std::int64_t, std::int64_t> offsets[] = {
        {0, 1}, {1, 0},    {-1, 0},   {0, -1}, {1, 1},  {5, -3}, {-4, 7}, {100, 0}, {0, 100}, {-100, -100},
        {3, 3}, {1000, 0}, {0, 1000}, {-2, 2}, {2, -2}, {17, 0}, {0, 26}, {-26, 0}, {7, -7},  {50, 50},
    };
    struct Row {
        std::string formula;
        std::int64_t dr, dc;
        std::string ours;
    };
    std::vector<Row> rows;
    std::string input;
    for (const auto& f : formulas) {
        for (auto [dr, dc] : offsets) {
            auto ours = shift_formula(f, dr, dc);
            // openpyxl has no reference error; off the sheet only ours counts.
            if (ours.find(REF_ERROR) != std::string::npos) continue;
            // The row and its input line are added together, after the skip above, so that answer
            // i belongs to row i.
            rows.push_back({f, dr, dc, ours});
            input += std::to_string(dr) + "\t" + std::to_string(dc) + "\t" + swap_separators(f) + "\n";
        }
    }
    auto lines = vizaza_test::run_reference("translator_reference.py", input);
    ASSERT_EQ(lines.size(), rows.size());
    int differ = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The counter goes up on mismatches alone, because the right side runs only if the texts
        // differ. The first 20 are printed in full, and the rest still count towards the total
        // checked at the end.
        if (swap_separators(lines[i]) != rows[i].ours && differ++ < 20)
            ADD_FAILURE() << rows[i].formula << " by (" << rows[i].dr << ", " << rows[i].dc << "): ours "
                          << rows[i].ours << ", openpyxl " << swap_separators(lines[i]);
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
