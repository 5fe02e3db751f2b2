// The auditing tools' readings of saved workbooks beside independent ones:
// openpyxl's formula Tokenizer for the references, networkx's strongly
// connected components for the cycles and its neighbourhoods for the
// dependency graph's two levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../app_support.h"
#include "tavrinel-unicode/casing.h"
#include "tavrinel-vizaza/model/auditing.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using tavrinel_vizaza::app::SheetCell;
namespace dep_graph = tavrinel_vizaza::app::dep_graph;

// A single import tests both modules. The exit status is non-zero as well when the interpreter
// itself cannot be started, so that case also counts as not having them.
bool have_modules() {
    return std::system("/usr/bin/python3 -c 'import openpyxl, networkx' >/dev/null 2>&1") == 0;
}

// Error output is merged into the result, so a Python traceback arrives as ordinary lines. The
// exit status is not passed on, which is why the callers check the number or the shape of the
// lines and print the first one when it does not fit.
std::vector<std::string> run_script(const std::string& args) {
    const std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                            "/ui/tavrinel-vizaza/tests/app/audit/audit_reference.py " + args + " 2>&1";
    const std::string out = command_output(cmd);
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Row and column are zero-based, and each dollar sign goes before the part it fixes: row 4, column
// 2 with only the row fixed gives C$5.
std::string a1(std::uint32_t row, std::uint32_t col, bool abs_row, bool abs_col) {
    return std::string(abs_col ? "$" : "") + grid::col_name(col) + (abs_row ? "$" : "") + std::to_string(row + 1);
}

// One random reference of the forms people write.
std::string random_ref(std::mt19937& gen, const std::vector<std::string>& sheets, std::uint32_t rows,
                       std::uint32_t cols) {
    // Both sizes are used as divisors and must not be zero. The starting cell lies inside the
    // grid, although the ranges built from it may reach past the edge.
    const std::uint32_t r0 = gen() % rows, c0 = gen() % cols;
    std::string ref;
    // Three of the six outcomes are single cells: two with random dollar signs and one with a
    // fixed column. The other three are a block, a whole column and a pair of whole rows.
    switch (gen() % 6) {
        case 0:
        case 1:
            ref = a1(r0, c0, gen() % 2, gen() % 2);
            break;
        case 2:
            // The second corner adds 0 to 2 rows and 0 or 1 columns, so it never comes before the
            // first one.
            ref = a1(r0, c0, false, false) + ":" + a1(r0 + gen() % 3, c0 + gen() % 2, gen() % 2, false);
            break;
        case 3:
            ref = grid::col_name(c0) + ":" + grid::col_name(c0);
            break;
        case 4:
            // Rows are written counted from one: r0 = 3 gives "4:5".
            ref = std::to_string(r0 + 1) + ":" + std::to_string(r0 + 2);
            break;
        default:
            ref = a1(r0, c0, false, true);
    }
    // About a third of the references name a sheet. The rest belong to the sheet on which the
    // formula stands.
    if (gen() % 3 == 0) {
        std::string sheet = sheets[gen() % sheets.size()];
        if (gen() % 2) {
            // Another letter case finds the same sheet.
            sheet = tavrinel_unicode::casing::to_upper_utf8(sheet);
        }
        // A name with a space or an apostrophe must be quoted, and apostrophes inside it doubled:
        // Это 'мой' лист becomes 'Это ''мой'' лист'!A1. The prefix is written once, before the
        // whole range.
        const bool needs_quotes = sheet.find(' ') != std::string::npos || sheet.find('\'') != std::string::npos;
        std::string quoted;
        for (const char ch : sheet) quoted += ch == '\'' ? std::string("''") : std::string(1, ch);
        ref = (needs_quotes ? "'" + quoted + "'" : sheet) + "!" + ref;
    }
    return ref;
}

// One to three terms are joined by random operators. Of five equal outcomes two are bare
// references, one is a reference inside SUM, and two hold none that may be extracted: a string
// that looks like cells and a defined name. A formula may thus have no references at all.
std::string random_formula(std::mt19937& gen, const std::vector<std::string>& sheets, std::uint32_t rows,
                           std::uint32_t cols) {
    std::string f = "=";
    const int terms = 1 + static_cast<int>(gen() % 3);
    for (int t = 0; t < terms; ++t) {
        if (t > 0) f += "+-*"[gen() % 3];
        switch (gen() % 5) {
            case 0:
                f += "SUM(" + random_ref(gen, sheets, rows, cols) + ")";
                break;
            case 1:
                f += "LEN(\"A1 и B2\")";  // a literal is never a reference
                break;
            case 2:
                f += "Итого";  // a defined name
                break;
            default:
                f += random_ref(gen, sheets, rows, cols);
        }
    }
    return f;
}

// The same 500 formulas are read twice: the app's extractor reads them from the book in memory,
// and the tokenizer from the saved file. The lists are compared in order and with repeats, so a
// reference that is lost, doubled or moved shows up.
TEST(AuditReference, ExtractedRangesEqualTheTokenizersOperands) {
    TAVRINEL_REQUIRE_REFERENCE(have_modules(), "python3-openpyxl and python3-networkx");
    const std::vector<std::string> sheets = {"Лист1", "Данные 2026", "Это 'мой' лист"};
    App a = blank_app();
    ASSERT_TRUE(a.book.rename_sheet(0, sheets[0]));
    for (std::size_t i = 1; i < sheets.size(); ++i) ASSERT_TRUE(a.book.add_sheet(sheets[i]));
    std::mt19937 gen(46107);
    // Keeps the text as it was generated, so that a failure can show it beside what the book gives
    // back.
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> written;
    auto batch = a.book.batch();
    // Ten formulas to a row fill 50 rows: i = 123 goes to row 12, column 3. References may name 20
    // columns, so some of them point at empty cells.
    for (std::uint32_t i = 0; i < 500; ++i) {
        const std::string f = random_formula(gen, sheets, 50, 20);
        ASSERT_TRUE(a.book.set_input(0, i / 10, i % 10, f)) << f;
        written[{i / 10, i % 10}] = f;
    }
    ASSERT_TRUE(batch.end());
    const fs::path file = scratch(".xlsx");
    ASSERT_TRUE(a.book.save_xlsx(file.string()));
    const auto lines = run_script("refs '" + file.string() + "'");
    fs::remove(file);
    std::size_t compared = 0, with_names = 0;
    for (const std::string& line : lines) {
        // A line has four fields divided by tabs: sheet, zero-based row, zero-based column, and
        // the ranges divided by semicolons. A formula without references has an empty last field.
        std::istringstream fields(line);
        std::string sheet, row, col, ranges;
        std::getline(fields, sheet, '\t');
        std::getline(fields, row, '\t');
        std::getline(fields, col, '\t');
        std::getline(fields, ranges, '\t');
        // Error text from the script has no such fields, so the test stops here and prints it
        // before the numbers are parsed.
        ASSERT_FALSE(col.empty()) << line;
        const auto r = static_cast<std::uint32_t>(std::stoul(row)), c = static_cast<std::uint32_t>(std::stoul(col));
        std::vector<std::string> theirs;
        bool names = false;
        std::istringstream parts(ranges);
        for (std::string part; std::getline(parts, part, ';');) {
            // The script marks a defined name with this word. It is counted for the printout but
            // left out of the comparison.
            if (part == "NAME") {
                names = true;
                continue;
            }
            theirs.push_back(part);
        }
        std::vector<std::string> ours;
        for (const auto& ref : trace::formula_refs(a.book.input(0, r, c))) {
            const grid::Range& g = ref.range;
            // Four zero-based numbers in the script's own form, first corner and then last, so the
            // two sides can be compared as strings.
            ours.push_back(std::to_string(g.first_row) + "," + std::to_string(g.first_col) + "," +
                           std::to_string(g.last_row) + "," + std::to_string(g.last_col));
        }
        EXPECT_EQ(ours, theirs) << written[{r, c}] << " read back as " << a.book.input(0, r, c);
        ++compared;
        if (names) ++with_names;
    }
    // The comparison runs over the lines that came back, so a script that printed too few would
    // pass without this count.
    EXPECT_EQ(compared, 500u);
    // The rows where defined names stood, which the tokenizer also calls
    // ranges and the extractor never does.
    std::printf("formulas with defined names: %zu of %zu\n", with_names, compared);
}

// Each of 200 small random workbooks is saved and opened again by the app, and the cells it finds
// in cycles are compared with the strongly connected components that networkx finds in the same
// file. All paths go into one command, so Python starts only once.
TEST(AuditReference, CyclesEqualNetworkxComponents) {
    TAVRINEL_REQUIRE_REFERENCE(have_modules(), "python3-openpyxl and python3-networkx");
    const std::vector<std::string> sheets = {"Лист1", "Лист2", "Мой лист"};
    std::mt19937 gen(46108);
    std::vector<fs::path> files;
    std::map<std::string, std::string> ours;
    std::string args = "cycles";
    for (int w = 0; w < 200; ++w) {
        App a = blank_app();
        ASSERT_TRUE(a.book.rename_sheet(0, sheets[0]));
        for (std::size_t i = 1; i < sheets.size(); ++i) ASSERT_TRUE(a.book.add_sheet(sheets[i]));
        // The grid stays small, 4 to 11 rows and 2 to 5 columns, so that random references meet
        // often enough to close cycles.
        const std::uint32_t rows = 4 + gen() % 8, cols = 2 + gen() % 4;
        // One recalculation at the end: cycles over whole rows recalculate slowly.
        auto batch = a.book.batch();
        for (std::uint32_t s = 0; s < sheets.size(); ++s)
            for (std::uint32_t r = 0; r < rows; ++r)
                for (std::uint32_t c = 0; c < cols; ++c) {
                    // Of ten outcomes three leave the cell empty, three write a number and four
                    // write a formula with one reference.
                    const auto roll = gen() % 10;
                    if (roll < 3) continue;
                    std::string text = roll < 6 ? std::to_string(gen() % 100) : random_ref(gen, sheets, rows, cols);
                    // Ranges inside SUM: arithmetic on a whole column is an array of a million cells.
                    if (roll >= 6)
                        text = text.find(':') != std::string::npos ? "=SUM(" + text + ")"
                                                                   : "=" + text + (gen() % 2 ? "+1" : "");
                    ASSERT_TRUE(a.book.set_input(s, r, c, text)) << text;
                }
        ASSERT_TRUE(batch.end());
        files.push_back(scratch(".xlsx"));
        ASSERT_TRUE(a.book.save_xlsx(files.back().string()));
        // Opened as a person opens it: the full scan runs.
        ASSERT_FALSE(a.open_path(files.back().string()));
        // The cells are written as sheet:row:col with spaces between them, in the order in which
        // the app keeps them. The strings are compared whole, so that order has to be the script's
        // order too.
        std::string listed;
        for (const SheetCell& cell : a.cycle_cells)
            listed += (listed.empty() ? "" : " ") + std::to_string(cell.sheet) + ":" + std::to_string(cell.row) + ":" +
                      std::to_string(cell.col);
        ours[files.back().string()] = listed;
        // Opening a file raises the warning flag exactly when there is a cycle to list.
        EXPECT_EQ(a.new_cycle, !listed.empty());
        args += " '" + files.back().string() + "'";
    }
    const auto lines = run_script(args);
    std::size_t with_cycles = 0;
    // One line is expected for each workbook, even one without cycles. After a failure in the
    // script the count differs and its first line is shown.
    ASSERT_EQ(lines.size(), files.size()) << (lines.empty() ? "" : lines.front());
    for (const std::string& line : lines) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string path = line.substr(0, tab), theirs = line.substr(tab + 1);
        EXPECT_EQ(ours[path], theirs) << path;
        if (!theirs.empty()) ++with_cycles;
    }
    EXPECT_GT(with_cycles, 20u);  // the generator makes cycles, not only chains
    for (const fs::path& f : files) fs::remove(f);
}

// The panel's levels as the script writes them: "s:r0:c0:r1:c1" in order.
std::string listed(const std::vector<dep_graph::Node>& nodes) {
    // The set sorts the nodes by sheet, then first corner, then last, and drops repeats, so the
    // order in which the app found them does not matter.
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> sorted;
    for (const dep_graph::Node& n : nodes) sorted.emplace(n.sheet, n.first_row, n.first_col, n.last_row, n.last_col);
    std::string out;
    for (const auto& [s, r0, c0, r1, c1] : sorted)
        out += (out.empty() ? "" : " ") + std::to_string(s) + ":" + std::to_string(r0) + ":" + std::to_string(c0) +
               ":" + std::to_string(r1) + ":" + std::to_string(c1);
    return out;
}

// A second-level entry also carries its parent. The script lists only the nodes, so the parent is
// dropped here, and a node reached through two parents becomes one when the list is written out.
std::vector<dep_graph::Node> nodes_of(const std::vector<std::pair<dep_graph::Node, std::size_t>>& level) {
    std::vector<dep_graph::Node> out;
    for (const auto& [node, parent] : level) out.push_back(node);
    return out;
}

// For 60 random workbooks with 8 roots each, the four neighbour lists of the app's graph are
// compared with those networkx finds for the same cell. The 480 roots are sent in one command and
// answered in the order they were sent.
TEST(AuditReference, DependencyGraphLevelsEqualNetworkxNeighbourhoods) {
    TAVRINEL_REQUIRE_REFERENCE(have_modules(), "python3-openpyxl and python3-networkx");
    const std::vector<std::string> sheets = {"Лист1", "Лист2", "Это 'мой' лист"};
    // References also name a sheet that is not there: they lead nowhere.
    std::vector<std::string> named = sheets;
    // Only the references draw from this longer list; the sheets of the book are made from the
    // other one.
    named.push_back("Нет");
    std::mt19937 gen(46109);
    struct Root {
        std::string file;
        std::uint32_t sheet, row, col;
        std::string ours;
    };
    std::vector<Root> roots;
    std::vector<fs::path> files;
    std::string args = "neighbours";
    for (int w = 0; w < 60; ++w) {
        App a = blank_app();
        ASSERT_TRUE(a.book.rename_sheet(0, sheets[0]));
        for (std::size_t i = 1; i < sheets.size(); ++i) ASSERT_TRUE(a.book.add_sheet(sheets[i]));
        const std::uint32_t rows = 4 + gen() % 8, cols = 2 + gen() % 4;
        auto batch = a.book.batch();
        for (std::uint32_t s = 0; s < sheets.size(); ++s) {
            for (std::uint32_t r = 0; r < rows; ++r)
                for (std::uint32_t c = 0; c < cols; ++c) {
                    // Three outcomes of ten leave the cell empty, two keep a plain number and five
                    // turn it into a formula of one to three terms.
                    const auto roll = gen() % 10;
                    if (roll < 3) continue;
                    std::string text = std::to_string(gen() % 100);
                    if (roll >= 5) {
                        text = "=";
                        const int terms = 1 + static_cast<int>(gen() % 3);
                        for (int t = 0; t < terms; ++t) {
                            if (t > 0) text += "+-*"[gen() % 3];
                            // A reference is drawn for every term, but two of the six outcomes
                            // below put a name or a number there instead, so some formulas have
                            // fewer references than terms.
                            const std::string ref = random_ref(gen, named, rows, cols);
                            // Ranges inside SUM: arithmetic on a whole column is an array of a million cells.
                            switch (gen() % 6) {
                                case 0:
                                    text += "Итого";  // a defined name, never a node
                                    break;
                                case 1:
                                    text += std::to_string(gen() % 10);
                                    break;
                                default:
                                    text += ref.find(':') != std::string::npos ? "SUM(" + ref + ")" : ref;
                            }
                        }
                    }
                    ASSERT_TRUE(a.book.set_input(s, r, c, text)) << text;
                }
            // The far corner holds a value, so every chosen root lies in the used range.
            ASSERT_TRUE(a.book.set_input(s, rows - 1, cols - 1, "1"));
        }
        ASSERT_TRUE(batch.end());
        files.push_back(scratch(".xlsx"));
        ASSERT_TRUE(a.book.save_xlsx(files.back().string()));
        ASSERT_FALSE(a.open_path(files.back().string()));
        // The call is a toggle, so it is made only while the graph is off.
        if (!a.dep_graph_state) a.toggle_dep_graph();
        args += " '" + files.back().string() + "'";
        for (int k = 0; k < 8; ++k) {
            Root root{files.back().string(), static_cast<std::uint32_t>(gen() % sheets.size()),
                      static_cast<std::uint32_t>(gen() % rows), static_cast<std::uint32_t>(gen() % cols), ""};
            a.switch_sheet(root.sheet);
            // The graph is asked for without arguments and follows the active sheet and the
            // cursor. The cursor is set after the sheet switch, so that it holds whatever the
            // switch does to it.
            a.cursor = a.anchor = {root.row, root.col};
            const dep_graph::Graph g = a.active_dep_graph();
            // Four fields divided by tabs: cells and ranges the root reads, those one step
            // further, those that read the root, and those one step further. The script prints the
            // same layout, and a level without nodes is an empty field.
            root.ours = listed(g.precedents) + "\t" + listed(nodes_of(g.second_precedents)) + "\t" +
                        listed(g.dependents) + "\t" + listed(nodes_of(g.second_dependents));
            // Roots follow the path of their workbook in the arguments, so the script can tell
            // which file each one belongs to.
            args += " " + std::to_string(root.sheet) + ":" + std::to_string(root.row) + ":" + std::to_string(root.col);
            roots.push_back(std::move(root));
        }
    }
    const auto lines = run_script(args);
    // Answers are matched to roots by position alone, so the counts must agree before any line is
    // compared.
    ASSERT_EQ(lines.size(), roots.size()) << (lines.empty() ? "" : lines.front());
    std::size_t second_precedents = 0, second_dependents = 0;
    for (std::size_t i = 0; i < roots.size(); ++i) {
        const Root& r = roots[i];
        EXPECT_EQ(r.ours, lines[i]) << r.file << " root " << r.sheet << ":" << r.row << ":" << r.col;
        // The comparison is already done above; the line is split only to count the roots whose
        // second levels are not empty.
        std::istringstream fields(lines[i]);
        std::string p1, p2, d1, d2;
        std::getline(fields, p1, '\t');
        std::getline(fields, p2, '\t');
        std::getline(fields, d1, '\t');
        std::getline(fields, d2, '\t');
        // The truth value adds 1 for a filled field and 0 for an empty one.
        second_precedents += !p2.empty();
        second_dependents += !d2.empty();
    }
    // The generator reaches the second level both ways, not only the first.
    EXPECT_GT(second_precedents, 40u);
    // Without these minimums the test could pass on graphs in which both sides have an empty
    // second level.
    EXPECT_GT(second_dependents, 40u);
    for (const fs::path& f : files) fs::remove(f);
}

}  // namespace TAVRINEL_FILE_LOCAL
