// The built-in templates saved and read back by openpyxl: inputs,
// formulas, number formats, merges, widths (the file's character widths,
// padding included), drop-down lists (items as the file separates them),
// conditional formats and the autofilter as the templates give them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/templates/templates.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace tpl = tavrinel_vizaza::app::templates;

// Every line openpyxl printed, by template id.
std::map<std::string, std::set<std::string>> read_back() {
    // Each template goes into a fresh app and a file of its own. One run of the script then reads
    // all the files, and its lines are sorted back to the templates by their position in the
    // catalogue.
    std::map<std::string, std::set<std::string>> out;
    std::string list;
    std::vector<fs::path> files;
    for (const auto& e : tpl::CATALOGUE) {
        App a = blank_app();
        EXPECT_TRUE(tpl::apply(a, e.id)) << e.id;
        // The id in the name keeps the files apart, since they all exist at once until the script
        // has run.
        const fs::path file = scratch("-" + std::string(e.id) + ".xlsx");
        EXPECT_TRUE(a.book.save_xlsx(file.string())) << e.id;
        // One path to a line, in catalogue order; the script's line numbers below count on that
        // order.
        list += file.string() + "\n";
        files.push_back(file);
    }
    const fs::path listing = scratch("-list.txt");
    // The temporary stream closes at the end of this statement, so the listing is complete on disk
    // when the script opens it.
    std::ofstream(listing) << list;
    std::istringstream lines(script_output("app/templates/read_templates.py", listing));
    for (std::string line; std::getline(lines, line);) {
        const auto tab = line.find('\t');
        // A line without a tab can't be given to a template. It is reported as a failure and
        // passed over, so the other lines are still compared.
        if (tab == std::string::npos) {
            ADD_FAILURE() << line;
            continue;
        }
        // The text before the first tab is the position in the catalogue and the rest is the fact
        // itself, such as "bold", a tab and "A1". at() throws for a position outside the catalogue
        // instead of reading past it. The set drops repeated lines and their order.
        out[std::string(tpl::CATALOGUE.at(std::stoul(line.substr(0, tab))).id)].insert(line.substr(tab + 1));
    }
    for (const auto& f : files) fs::remove(f);
    fs::remove(listing);
    return out;
}

TEST(SavedTemplates, OpenpyxlReadsWhatTheTemplatesWrote) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const auto got = read_back();
    struct Row {
        const char* id;
        // A selection, not the full content: a file may hold further lines without failing. The
        // fields are separated by tabs and must match to the letter.
        std::vector<std::string> lines;
    } rows[] = {
        {"budget",
         {"input\tE2\t=SUM(B2:D2)", "input\tB11\t=B4-B10", "format\tB2\t#,##0 ₽", "format\tE11\t#,##0 ₽",
          "bold\tA1", "bold\tE11", "width\tA\t27.1406", "width\tE\t16"}},
        {"expenses",
         {"input\tG2\t=SUMIF($B$2:$B$40,F2,$C$2:$C$40)", "format\tA40\tdd.mm.yyyy", "format\tG7\t#,##0 ₽",
          "list\tB2:B40\tlist\t\"Продукты,Транспорт,Дом,Здоровье,Отдых\"", "width\tE\t3.42578"}},
        {"todo",
         {"input\tE2\t=IF(D2=\"Готово\",\"\",B2-TODAY())", "format\tE41\t0", "format\tB41\tdd.mm.yyyy",
          "list\tD2:D41\tlist\t\"Не начато,В работе,Готово\""}},
        {"loan",
         {"input\tB4\t=PMT(B2/12,B3,-B1)", "input\tC19\t=IPMT($B$2/12,A19,$B$3,-$B$1)", "input\tE19\t=E18-D19",
          "format\tB2\t0.0%", "format\tE19\t#,##0.00 ₽", "input\tA19\t12"}},
        {"invoice",
         {"merge\tA1:F1", "merge\tC2:F2", "merge\tC3:F3", "merge\tC4:F4", "input\tF11\t=ROUND(F10*20/120,2)",
          "format\tC2\tdd.mm.yyyy", "bold\tB3", "bold\tA1"}},
        {"reconciliation",
         {"merge\tA1:D1", "merge\tA2:D2", "input\tC12\t=MAX(C5+C11-D11,0)", "format\tD12\t#,##0.00 ₽"}},
        {"sales", {"input\tD14\t=SUM(D2:D13)", "input\tD3\t240000", "format\tD14\t#,##0 ₽"}},
        {"breakeven", {"input\tB6\t=ROUNDUP(B2/B5,0)", "format\tB9\t0%", "format\tB6\t#,##0"}},
        {"suppliers", {"input\tC6\t=SUMPRODUCT($B2:$B5,C2:C5)", "format\tD6\t0.00"}},
        {"contracts", {"input\tF6\t=COUNTIF(F2:F5,\"Действует\")&\" действуют\""}},
        {"requests", {"input\tE6\t=COUNTIF(E2:E5,\"<>Закрыта\")&\" открыты\""}},
        {"events", {"input\tC6\t=COUNTA(A2:A5)&\" мероприятия\"", "input\tE6\t=AVERAGE(E2:E5)"}},
        {"savings", {"input\tG1\t300000", "format\tG1\t#,##0 ₽", "bold\tG1", "input\tE2\t=C2/$G$1"}},
    };
    for (const auto& row : rows) {
        const auto found = got.find(row.id);
        ASSERT_NE(found, got.end()) << row.id;
        for (const auto& line : row.lines) {
            // For the failure message: the lines of the same kind that were found, the kind being
            // the text before the first tab. A wrong "format" line is then shown beside the real
            // formats, cut to 600 bytes.
            std::string near;
            for (const auto& l : found->second)
                if (l.substr(0, l.find('\t')) == line.substr(0, line.find('\t'))) near += "\n  " + l;
            EXPECT_TRUE(found->second.count(line)) << row.id << ": " << line << near.substr(0, 600);
        }
    }
    // Only "invoice" and "reconciliation" merge, only "expenses" and "todo" list.
    for (const auto& [id, lines] : got) {
        // The table above proves that the merges and lists it names are there; this loop proves
        // that no other template has any.
        const bool merges = id == "invoice" || id == "reconciliation";
        const bool lists = id == "expenses" || id == "todo";
        for (const auto& line : lines) {
            if (line.starts_with("merge\t")) EXPECT_TRUE(merges) << id << ": " << line;
            if (line.starts_with("list\t")) EXPECT_TRUE(lists) << id << ": " << line;
        }
    }
}

// Each template's conditional format and autofilter as the file holds them
// (type, operator, formulas, then the bar's colour or the look's fill and
// text); the other templates have neither.
TEST(SavedTemplates, OpenpyxlReadsTheRulesAndTheFilter) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const auto got = read_back();
    // The common tail of the rules for values below zero, joined to the kind and the range, as in
    // "cond", a tab and "B11:E11".
    const std::string less0 = "\tcellIs\tlessThan\t0\tFFC7CE\t9C0006";
    // A template that has no entry here is expected to have neither a rule nor a filter.
    const std::map<std::string, std::set<std::string>> want = {
        {"budget", {"cond\tB11:E11" + less0}},
        {"todo", {"cond\tE2:E41" + less0}},
        {"payments", {"cond\tE2:E9" + less0}},
        {"stock", {"cond\tE2:E7\tcellIs\tlessThan\tF2\tFFC7CE\t9C0006"}},
        {"schedule", {"cond\tF2:F6\tdataBar\t-\t-\t70AD47"}},  // a bar keeps no look in the file
        {"cashbook", {"cond\tE2:E6" + less0}},
        {"trips", {"cond\tD8" + less0}},
        {"project-budget", {"cond\tD2:D6\tcellIs\tgreaterThan\t0\tFFC7CE\t9C0006"}},
        {"sales-plan", {"cond\tE2:E5" + less0}},
        {"contracts", {"cond\tF2:F5\tcellIs\tequal\t\"Истёк\"\tFFC7CE\t9C0006"}},
        {"sales", {"filter\tA1:D13"}},
    };
    // Goes through the catalogue and not through the expected table, so a rule that appears in an
    // unlisted template is noticed as well.
    for (const auto& e : tpl::CATALOGUE) {
        const std::string id(e.id);
        std::set<std::string> found;
        if (const auto lines = got.find(id); lines != got.end())
            for (const auto& line : lines->second)
                if (line.starts_with("cond\t") || line.starts_with("filter\t")) found.insert(line);
        const auto expected = want.find(id);
        // The sets must be equal, so a surplus rule fails just like a lacking one. A template for
        // which the script printed nothing counts as an empty set.
        EXPECT_EQ(found, expected == want.end() ? std::set<std::string>{} : expected->second) << id;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
