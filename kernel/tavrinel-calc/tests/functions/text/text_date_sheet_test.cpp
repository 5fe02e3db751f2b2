// Whole formulas mixing the text, date and information functions on a
// generated sheet, checked against HyperFormula (npm) run under node.
#include <gtest/gtest.h>

#include <unistd.h>
#include <fstream>
#include <random>
#include <regex>
#include <string>

#include "reference_script.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

// Each sheet row gets four data cells of seeded pseudo-random content and one formula per
// template, and the test has two independent evaluators calculate the whole sheet. The generator
// writes all data first and all formulas after it, and the test relies on that order to pair a
// formula's text, its address and the other evaluator's output line by one index. A formula whose
// rules are known to differ is passed over at comparison time, so it still takes up an output
// line.
static constexpr int ROWS = 120;

// Per row: A a phrase, B a small count, C a date serial, D another phrase.
const char* const WORDS[] = {"alpha", "Beta", "ёлка", "Дом", "sea", "mOON", "река", "x", "Ab", "тест"};

// "#" stands for the row, "@" for the next row (the first row after the last).
const char* const FORMULAS[] = {
    "=LEFT(A#,B#)&\"|\"&RIGHT(D#,2)",
    "=MID(A#,B#,3)",
    "=LEN(A#)+LEN(TRIM(D#))",
    "=UPPER(A#)&LOWER(D#)",
    "=PROPER(D#)",
    "=FIND(\"а\",A#&\"а\")",
    "=SEARCH(\"B\",A#&\"b\",2)",
    "=SUBSTITUTE(A#,\" \",\"_\")",
    "=SUBSTITUTE(D#,\"e\",\"E\",2)",
    "=REPLACE(D#,2,B#,\"**\")",
    "=TEXTJOIN(\"-\",TRUE,A#,D#,B#)",
    "=CONCATENATE(A#,B#,C#)",
    "=REPT(LEFT(D#,1),B#)",
    "=EXACT(LOWER(A#),A#)",
    "=CODE(A#)",
    "=CHAR(64+B#)&UNICHAR(1039+B#)",
    "=UNICODE(D#)",
    "=T(A#)&T(B#)",
    "=CLEAN(A#)",
    "=YEAR(C#)*10000+MONTH(C#)*100+DAY(C#)",
    "=WEEKDAY(C#,2)+WEEKDAY(C#)*10",
    "=WEEKNUM(C#)+WEEKNUM(C#,2)/100",
    "=WEEKNUM(C#,10+B#)*10+WEEKNUM(C#,17)/100",
    "=ISOWEEKNUM(C#)",
    "=EDATE(C#,B#*7-20)",
    "=EOMONTH(C#,-B#)",
    "=DAYS(C#,C@)",
    "=DAYS360(C#,C@)",
    "=DAYS360(C#,C@,TRUE)",
    "=YEARFRAC(C#,C@)",
    "=YEARFRAC(C#,C@,2)",
    "=YEARFRAC(C#,C@,3)",
    "=NETWORKDAYS(C#,C#+B#*11)",
    "=NETWORKDAYS.INTL(C#,C#+B#*9,B#)",
    "=WORKDAY(C#,B#*5)",
    "=WORKDAY.INTL(C#,-B#*4,11)",
    "=DATE(YEAR(C#),MONTH(C#)+B#,B#*6)",
    "=DATEDIF(C#,C#+B#*40,\"M\")",
    "=DATEDIF(C#,C#+B#*100,\"YD\")",
    "=TIME(B#,B#*7,B#*13)",
    "=HOUR(C#/7)*10000+MINUTE(C#/7)*100+SECOND(C#/7)",
    "=LEFT(A#,WEEKDAY(C#))&YEAR(C#)",
    "=IF(ISTEXT(A#),LEN(A#),0)",
    "=ISNUMBER(SEARCH(\"е\",A#))",
    "=ISEVEN(B#)+ISODD(C#)*2",
    "=ISBLANK(E#)",
    "=ISERROR(FIND(\"z\",A#))",
    "=ROW()*100+COLUMN()",
    "=ROWS(A#:C@)+COLUMNS(A#:D#)*10",
    "=MID(A#,B#,B#)&TEXTJOIN(\",\",FALSE,MONTH(C#),DAY(C#))",
};

struct Sheet {
    std::vector<std::pair<std::string, std::string>> cells;  // address, content; formulas after the data
    // Addresses of the formula cells alone, in the order in which they close the cells list. Both
    // lists must grow together.
    std::vector<std::string> formulas;
};

std::string column(std::size_t i) {
    // Zero-based index to column letters: 0 is A, 25 is Z, 26 is AA and 54 is BC. Two letters are
    // the limit, so the index must stay below 702.
    std::string name(1, char('A' + i % 26));
    if (i >= 26) name.insert(name.begin(), char('A' + i / 26 - 1));
    return name;
}

Sheet generate() {
    // The constant seed repeats the same sheet on every run, so a failing address can be looked up
    // again.
    std::mt19937_64 rng(26);
    auto word = [&] { return std::string(WORDS[rng() % std::size(WORDS)]); };
    Sheet s;
    for (int r = 1; r <= ROWS; ++r) {
        std::string row = std::to_string(r);
        s.cells.push_back({"A" + row, word() + (rng() % 2 ? " " + word() : "")});
        // Counts run from 1 to 6, which keeps 10+B# within the WEEKNUM types 11 to 16 and
        // CHAR(64+B#) within A to F.
        s.cells.push_back({"B" + row, std::to_string(1 + rng() % 6)});
        // Serials start at 61, 1 March 1900 in the 1900 system, just past serial 60, the 29
        // February that never existed.
        s.cells.push_back({"C" + row, std::to_string(61 + rng() % 60000)});
        s.cells.push_back({"D" + row, word() + "  " + word()});
    }
    for (int r = 1; r <= ROWS; ++r) {
        // The modulo wraps the last row to the first: row 119 gives 120, and row 120 gives 0 + 1 =
        // 1.
        const std::string row = std::to_string(r), next = std::to_string(r % ROWS + 1);
        for (std::size_t f = 0; f < std::size(FORMULAS); ++f) {
            std::string text = FORMULAS[f];
            // Every "#" is replaced, so a template cannot contain an error literal such as #N/A.
            text = std::regex_replace(text, std::regex("#"), row);
            text = std::regex_replace(text, std::regex("@"), next);
            // Index 5 is column F. Column E stays empty, which is what the ISBLANK(E#) template
            // needs.
            std::string where = column(5 + f) + row;
            s.cells.push_back({where, text});
            s.formulas.push_back(where);
        }
    }
    return s;
}

// Where the engine's rules deliberately differ from HyperFormula's:
// - CODE of a letter outside Windows-1252 is 63 ("?") here; HyperFormula
//   gives its code point.
bool diverges(const std::string& formula) {
    return formula.starts_with("=CODE(");
}

TEST(TextDateSheet, AgreesWithHyperFormula) {
    TAVRINEL_REQUIRE_REFERENCE(reference_script::node_has("hyperformula"), "node and hyperformula (npm)");
    Sheet sheet = generate();
    engine_test::Book b;
    for (const auto& [where, text] : sheet.cells) b.set(where, text);
    b.recalc();

    std::string input;
    for (const auto& [where, text] : sheet.cells) input += where + '\t' + text + '\n';
    std::string path = reference_script::input_file("text_date_sheet", input);
    auto theirs = reference_script::output_lines(
        "TZ=UTC DEPS_DIR='" TAVRINEL_DEPS_DIR "' node '" TAVRINEL_TEST_DATA "/hf_sheet.js' '" + path + "'");
    // The input file goes before the assertion below, which leaves the test on failure and would
    // otherwise leave the file behind.
    std::remove(path.c_str());
    ASSERT_EQ(theirs.size(), sheet.formulas.size());
    // With 120 rows of four data cells the formulas start at index 480.
    std::size_t formula_at = sheet.cells.size() - sheet.formulas.size();
    for (std::size_t i = 0; i < sheet.formulas.size(); ++i) {
        const std::string& text = sheet.cells[formula_at + i].second;
        if (diverges(text)) continue;
        auto [r, c] = engine_test::at(sheet.formulas[i]);
        std::string mine = reference_script::token(b.wb.value(0, r, c));
        EXPECT_TRUE(reference_script::agree(mine, theirs[i], 1e-12))
            << sheet.formulas[i] << " " << text << ": ours " << mine << ", HyperFormula " << theirs[i];
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
