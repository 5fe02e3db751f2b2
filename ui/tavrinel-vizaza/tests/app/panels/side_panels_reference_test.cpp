// The side panels beside openpyxl: a fragment pasted from the clipboard
// panel as the saved file holds it, and the dependency graph's precedent
// nodes as the formula Tokenizer names the references of a workbook
// openpyxl wrote.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../bars/bars_support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;

// Splits on '\n' alone. A trailing newline adds no empty element, so empty output gives an empty
// vector, and a last line without a newline is still kept.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(SidePanelsReference, APastedFragmentAsOpenpyxlReadsIt) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    App a = blank_app();
    a.anchor = a.cursor = {0, 0};
    // Tab splits columns and newline splits rows, so this fills A1:B2. The copy below relies on
    // the paste leaving that whole block selected.
    ASSERT_FALSE(a.paste_text("1\tслово\n=A1*3\t2,5"));
    a.copy_selection();
    // Zero-based row 9, column 3 is D10, so the fragment lands on D10:E11 and A1 in its formula
    // becomes D10.
    a.anchor = a.cursor = {9, 3};
    a.clipboard_panel = true;
    Window w(std::move(a), 1200, 800);
    w.frame();
    ASSERT_TRUE(click_named(w, "Вставить фрагмент: Лист1!A1:B2"));
    std::set<std::string> cells;
    // The prefixes pick out the pasted block and drop the source in A1:B2. The tail is cut from
    // 'General' on, so a cell with another format keeps it in the set and fails the comparison.
    for (const std::string& line : lines_of(dump(w.app)))
        if (line.starts_with(" cell D1") || line.starts_with(" cell E1"))
            cells.insert(
                line.substr(0, line.find(" 'General'") == std::string::npos ? line.size() : line.find(" 'General'")));
    // The formula moves with the block; the decimal comma is a number.
    EXPECT_EQ(cells,
              (std::set<std::string>{" cell D10 1", " cell E10 'слово'", " cell D11 '=D10*3'", " cell E11 2.5"}));
}

TEST(SidePanelsReference, GraphPrecedentsAreTheTokenizersReferences) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const fs::path file = scratch(".xlsx");
    // The script goes to the shell inside single quotes, so it may use double quotes only.
    const std::string make = R"py(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Лист1"
for r in range(1, 11):
    for c in range(1, 4):
        ws.cell(r, c, r * c)
ws["F1"] = "=SUM(A1:B3)+C7"
ws["F2"] = "=A1*$B$2-C10"
ws["F3"] = "=AVERAGE(A:A)+B1"
ws["F4"] = "=MAX(A2:C9,B5)"
wb.save(sys.argv[1])
)py";
    // With stderr joined to stdout, a Python traceback also makes the output non-empty and stops
    // the test here.
    ASSERT_EQ(command_output("/usr/bin/python3 -c '" + make + "' '" + file.string() + "' 2>&1"), "");
    const auto refs = lines_of(command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                              "/ui/tavrinel-vizaza/tests/app/audit/audit_reference.py refs '" +
                                              file.string() + "' 2>&1"));
    App a = blank_app();
    auto opened = book::Book::open(file.string());
    ASSERT_TRUE(opened) << opened.error();
    a.book = std::move(*opened);
    a.reset_view();
    fs::remove(file);
    a.dep_graph_state = app::dep_graph::DepGraph{};
    Window w(std::move(a), 1400, 800);
    ASSERT_EQ(refs.size(), 4u);
    for (const std::string& line : refs) {
        SCOPED_TRACE(line);
        std::istringstream fields(line);
        std::string sheet, row, col, ranges;
        std::getline(fields, sheet, '\t');
        std::getline(fields, row, '\t');
        std::getline(fields, col, '\t');
        std::getline(fields, ranges, '\t');
        const std::uint32_t r = static_cast<std::uint32_t>(std::stoul(row)),
                            c = static_cast<std::uint32_t>(std::stoul(col));
        // The selected cell is drawn as a node with the same prefix, so it belongs in the expected
        // set beside its precedents.
        std::set<std::string> theirs = {"Узел " + grid::cell_name(r, c)};
        std::istringstream parts(ranges);
        for (std::string part; std::getline(parts, part, ';');) {
            // A part holds row, column, row, column: "0,0,2,1" becomes A1:B3.
            std::uint32_t v[4];
            char comma;
            std::istringstream p(part);
            p >> v[0] >> comma >> v[1] >> comma >> v[2] >> comma >> v[3];
            theirs.insert("Узел " + grid::Range{v[0], v[1], v[2], v[3]}.a1());
        }
        // The open graph follows the active cell, so moving the selection and drawing one frame is
        // enough to rebuild it.
        w.app.anchor = w.app.cursor = {r, c};
        w.frame();
        std::set<std::string> ours;
        for (const auto& n : w.ia.access_nodes())
            if (n.name.starts_with("Узел ")) ours.insert(n.name);
        EXPECT_EQ(ours, theirs);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
