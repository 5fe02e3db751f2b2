// Random structural edit scripts (rows, columns, block moves, sheet renames
// and deletions) applied here and in HyperFormula (npm, under node), an
// independent engine; formulas and values must agree afterwards.
#include <gtest/gtest.h>
#include "testing/reference.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "engine_fixture.h"
#include "hyperformula_driver.h"

using namespace engine_test;

namespace TAVRINEL_FILE_LOCAL {

// All scripts come from one generator, so changing what a script draws changes every script after
// it as well.
constexpr int SCRIPTS = 60;
// Formulas start no lower than row index 7, and four insertions of three rows bring that to 19,
// the last row read back.
constexpr std::uint32_t WINDOW_ROWS = 20, WINDOW_COLS = 10;

// The meaning of n depends on kind: insertions and deletions hold {first index, count}, a move
// holds {row1, col1, row2, col2, target row, target column}, and ren and rm leave it empty.
// Indexes are zero-based.
struct Op {
    std::string kind;  // insR delR insC delC move ren rm
    std::string sheet;
    std::vector<std::uint32_t> n;
    std::string other;  // destination sheet of a move, new name of a rename
};

// sheets holds the starting names, while each op uses the name that its sheet has at that step.
// The ops therefore make sense only when replayed in order.
struct Script {
    std::vector<std::string> sheets;
    std::vector<std::tuple<std::string, std::string, std::string>> cells;  // sheet, A1, content
    std::vector<Op> ops;
};

// Takes zero-based indexes: a1(5, 1) is B6.
std::string a1(std::uint32_t r, std::uint32_t c) {
    return tavrinel_calc::ast::col_name(c) + std::to_string(r + 1);
}

Script random_script(std::mt19937& rng) {
    auto pick = [&](std::uint32_t n) { return std::uint32_t(rng() % n); };
    Script s;
    s.sheets = {"Sheet1", "Sheet2", "Sheet3"};
    for (const std::string& sh : s.sheets) {
        // Columns A and B of the first six rows hold constants, and the formulas go into C to F
        // and refer only to A and B. So no formula reads another at first, and the starting cells
        // contain no cycle.
        for (std::uint32_t r = 0; r < 6; ++r)
            for (std::uint32_t c = 0; c < 2; ++c) s.cells.emplace_back(sh, a1(r, c), std::to_string(1 + pick(50)));
        // Two of the eight formulas may fall on one cell. The later one then replaces the earlier,
        // so the order of cells must be kept when the script is replayed.
        for (int i = 0; i < 8; ++i) {
            auto ref = [&] { return a1(pick(6), pick(2)); };
            auto qualified = [&] { return s.sheets[pick(3)] + "!" + ref(); };
            std::string f;
            switch (pick(6)) {
                case 0:
                    f = "=" + ref() + "+1";
                    break;
                case 1:
                    f = "=" + qualified() + "*2";
                    break;
                case 2:
                    // The first row is at most 3 and the last at least 4, so the range is never
                    // upside down. IF(FALSE(), ...) keeps the sum out of the result: the range's
                    // text is compared after the edits, but its sum doesn't affect the value.
                    f = "=IF(FALSE(),SUM(" + a1(pick(3), pick(2)) + ":" + a1(3 + pick(3), 1) + "),0)+" + ref();
                    break;
                case 3:
                    // The dollar sign fixes the column only, as in $A3, so the script also has
                    // references that mix absolute and relative parts.
                    f = "=$" + ref() + "-" + ref();
                    break;
                case 4:
                    f = "=IF(FALSE(),SUM(" + s.sheets[pick(3)] + "!A1:B" + std::to_string(2 + pick(5)) + "),1)";
                    break;
                default:
                    f = "=" + qualified() + "+" + ref();
                    break;
            }
            s.cells.emplace_back(sh, a1(pick(8), 2 + pick(4)), f);
        }
    }
    // Follows the names through renames and deletions, so that an op never names a sheet that is
    // already gone.
    std::vector<std::string> live = s.sheets;
    int renamed = 0;
    for (int k = 1 + int(pick(4)); k > 0; --k) {
        Op op;
        op.sheet = live[pick(std::uint32_t(live.size()))];
        switch (pick(7)) {
            case 0:
                op.kind = "insR", op.n = {pick(9), 1 + pick(3)};
                break;
            case 1:
                op.kind = "delR", op.n = {pick(9), 1 + pick(3)};
                break;
            case 2:
                op.kind = "insC", op.n = {pick(6), 1 + pick(2)};
                break;
            case 3:
                op.kind = "delC", op.n = {pick(6), 1 + pick(2)};
                break;
            case 4: {
                std::uint32_t r1 = pick(7), c1 = pick(5);
                op.kind = "move";
                // The block is one to three rows by one or two columns. Its target may be on the
                // same sheet and may overlap the source.
                op.n = {r1, c1, r1 + pick(3), c1 + pick(2), pick(10), pick(7)};
                op.other = live[pick(std::uint32_t(live.size()))];
                break;
            }
            case 5: {
                op.kind = "ren";
                // The counter makes each new name unique within the script, so a rename can't
                // clash with an existing sheet.
                op.other = "Renamed" + std::to_string(++renamed);
                for (std::string& l : live)
                    if (l == op.sheet) l = op.other;
                break;
            }
            default:
                // The last sheet is never deleted. The continue applies to the outer loop and
                // drops the op, so a script can end up shorter than drawn, but not empty, since
                // two deletions must have come before.
                if (live.size() < 2) continue;
                op.kind = "rm";
                std::erase(live, op.sheet);
                break;
        }
        s.ops.push_back(op);
    }
    return s;
}

// The prefix keeps types apart, so the number 1 (n 1) differs from the text 1 (s "1"). Fifteen
// significant digits hide differences in the last bits: 0.1 + 0.2 prints as n 0.3.
std::string show_value(const Value& v) {
    char buf[64];
    switch (v.kind()) {
        case Value::Kind::Empty:
            return "x";
        case Value::Kind::Number:
            std::snprintf(buf, sizeof buf, "n %.15g", v.number());
            return buf;
        case Value::Kind::Bool:
            return v.boolean() ? "b TRUE" : "b FALSE";
        case Value::Kind::Error:
            return "e " + std::string(tavrinel_calc::value::error_text(v.error()));
        case Value::Kind::Text:
            return "s \"" + std::string(v.text_view()) + "\"";
        default:
            return "array";
    }
}

// Cell key "sheet\tA1" -> "formula\tvalue".
using Cells = std::map<std::string, std::string>;

Cells ours(const Script& s) {
    Workbook wb;
    for (const std::string& name : s.sheets) wb.add_sheet(name);
    for (const auto& [sheet, where, content] : s.cells) {
        auto [r, c] = at(where);
        auto ok = wb.set_input(*wb.sheet_by_name(sheet), r, c, content);
        // ADD_FAILURE is used because the ASSERT macros return without a value and can't be used
        // in a function that returns Cells. The replay carries on after it.
        if (!ok) ADD_FAILURE() << content << ": " << ok.error().message;
    }
    for (const Op& op : s.ops) {
        // Looked up again for each op, because renames change the names and deletions shift the
        // indexes.
        std::size_t sh = *wb.sheet_by_name(op.sheet);
        tavrinel_calc::book::EditResult done;
        if (op.kind == "insR")
            done = wb.insert_rows(sh, op.n[0], op.n[1]);
        else if (op.kind == "delR")
            done = wb.delete_rows(sh, op.n[0], op.n[1]);
        else if (op.kind == "insC")
            done = wb.insert_cols(sh, op.n[0], op.n[1]);
        else if (op.kind == "delC")
            done = wb.delete_cols(sh, op.n[0], op.n[1]);
        else if (op.kind == "move")
            done = wb.move_range(sh, {sh, op.n[0], op.n[1], op.n[2], op.n[3]}, *wb.sheet_by_name(op.other), op.n[4],
                                 op.n[5]);
        else if (op.kind == "ren")
            done = wb.rename_sheet(sh, op.other);
        else if (op.kind == "rm")
            done = wb.delete_sheet(sh);
        if (!done) ADD_FAILURE() << op.kind << ": " << done.error();
    }
    wb.recalc();
    Cells out;
    for (std::size_t sh = 0; sh < wb.sheets.size(); ++sh)
        for (std::uint32_t r = 0; r < WINDOW_ROWS; ++r)
            for (std::uint32_t c = 0; c < WINDOW_COLS; ++c) {
                auto f = wb.formula(sh, r, c);
                Value v = wb.value(sh, r, c);
                // A formula with an empty value is kept, since its text still has to be compared.
                if (!f && v.is_empty()) continue;
                out[wb.sheets[sh].name + "\t" + a1(r, c)] = (f ? *f : "") + "\t" + show_value(v);
            }
    return out;
}

// Writes the script as lines: S for a sheet, C for a cell and O for an op. The content comes last
// on a C line, after the sheet and address. The same text is printed when a comparison fails.
void write(std::ostream& f, const Script& s) {
    for (const std::string& name : s.sheets) f << "S " << name << "\n";
    for (const auto& [sheet, where, content] : s.cells) f << "C " << sheet << " " << where << " " << content << "\n";
    for (const Op& op : s.ops) {
        f << "O " << op.kind << " " << op.sheet;
        for (std::size_t i = 0; i < op.n.size(); ++i) {
            // The target sheet goes between the block and the target cell, for example: O move
            // Sheet1 1 0 2 1 Sheet2 5 3.
            if (op.kind == "move" && i == 4) f << " " << op.other;
            f << " " << op.n[i];
        }
        if (op.kind == "ren") f << " " << op.other;
        f << "\n";
    }
}

// Formula texts compared without the quotes and letter case of sheet names.
std::string plain(std::string s) {
    std::erase(s, '\'');
    // The cast is needed because toupper is undefined for negative values other than EOF, which a
    // plain char can hold.
    for (char& ch : s) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// Where the two engines are meant to differ, HyperFormula's text is brought
// to ours:
// - A reference into a deleted sheet becomes the literal #REF! here;
//   HyperFormula keeps the old text and evaluates it to #REF!.
std::string as_ours(std::string theirs, const Script& s) {
    // A sheet renamed before its deletion is listed under the new name, because the op carries the
    // name current at that step.
    std::vector<std::string> removed;
    for (const Op& op : s.ops) {
        if (op.kind == "rm") removed.push_back(op.sheet);
    }
    for (const std::string& name : removed) {
        // The name goes through plain() because theirs already has. The optional second half takes
        // in a whole range, so SHEET2!A1:B4 becomes one #REF! and SHEET2!$A3+1 becomes #REF!+1.
        std::regex ref(plain(name) + R"(!\$?[A-Z]+\$?[0-9]+(:\$?[A-Z]+\$?[0-9]+)?)");
        theirs = std::regex_replace(theirs, ref, "#REF!");
    }
    return theirs;
}

TEST(HyperFormula, StructuralEditScripts) {
    TAVRINEL_REQUIRE_REFERENCE(hyperformula_driver::available(), "node and hyperformula");
    std::mt19937 rng(24);
    std::vector<Script> scripts;
    for (int i = 0; i < SCRIPTS; ++i) scripts.push_back(random_script(rng));
    // All scripts go to the driver in one run, with a separator between them but none after the
    // last.
    std::ostringstream input;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (i) input << "----\n";
        write(input, scripts[i]);
    }
    auto lines = hyperformula_driver::run("hf_structure.js", input.str());
    ASSERT_FALSE(lines.empty()) << "the reference script failed";
    std::vector<Cells> theirs(1);
    for (const std::string& s : lines) {
        if (s == "----") {
            theirs.emplace_back();
            continue;
        }
        if (s == "!") {
            // Real keys contain a tab, so this marker can't collide with a cell.
            theirs.back()["!"] = "";
            continue;
        }
        // A line is sheet, address, formula and value, separated by tabs. The split is at the
        // second tab, which leaves the key in front and the formula with its value behind, as in
        // ours().
        auto tab = s.find('\t', s.find('\t') + 1);
        theirs.back()[s.substr(0, tab)] = s.substr(tab + 1);
    }
    // Each script's output ends with a separator, and each separator opens a new entry, so 60
    // scripts leave a 61st, empty entry to remove.
    theirs.pop_back();
    ASSERT_EQ(theirs.size(), scripts.size());
    std::size_t compared = 0;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (theirs[i].contains("!")) continue;  // HyperFormula failed inside its own move
        ++compared;
        Cells mine = ours(scripts[i]);
        std::ostringstream script;
        write(script, scripts[i]);
        // Keys from both sides are joined, so a cell that only one engine has is compared with an
        // empty formula and value, and fails unless it is blank.
        std::set<std::string> keys;
        for (const auto& [k, v] : mine) keys.insert(k);
        for (const auto& [k, v] : theirs[i]) keys.insert(k);
        for (const std::string& k : keys) {
            std::string a = mine.contains(k) ? mine[k] : "\tx", b = theirs[i].contains(k) ? theirs[i][k] : "\tx";
            EXPECT_EQ(plain(a), as_ours(plain(b), scripts[i])) << k << "\n" << script.str();
        }
    }
    // Skipped scripts could otherwise let the test pass without comparing anything; of 60 scripts
    // at least 31 must be compared.
    EXPECT_GT(compared, scripts.size() / 2);
}

}  // namespace TAVRINEL_FILE_LOCAL
