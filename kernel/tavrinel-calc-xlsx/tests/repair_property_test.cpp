// Random texts for the plans of generated packages: each apply gives either
// one of the repair's messages or a copy in which every repaired formula
// reads back exactly as given and which imports without issues.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "packages.h"
#include "tavrinel-calc-xlsx/convert/workbook.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/repair/repair.h"
#include "tavrinel-calc/formula/address.h"

namespace repair = tavrinel_calc_xlsx::repair;
namespace msg = repair::msg;
namespace import = tavrinel_calc_xlsx::import;

namespace TAVRINEL_FILE_LOCAL {

using Rng = std::mt19937;

// Both ends of the distribution are included, so the result runs from 0 to n - 1. n must be at
// least 1, because n - 1 would wrap around at zero.
std::size_t pick(Rng& rng, std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
}

// Takes a row and a column counted from zero: cell_ref(0, 3) is "D1".
std::string cell_ref(std::uint32_t row, std::uint32_t col) {
    return tavrinel_calc::ast::col_name(col) + std::to_string(row + 1);
}

// Rows 1 to 12 of columns A to D: numbers, good and refused formulas, and
// now and then a shared group down one column; a few names.
package_test::Package generated(Rng& rng) {
    // The list mixes formulas that contain a decimal pair with broken ones such as "SUM(", so that
    // changes with and without a suggestion can both turn up.
    static const char* const refused[] = {"SUM((1,5))", "A1*(2,5)", "(1,5)+(2,5)", "SUM(", "1+*2", "(A1,\"a\")"};
    static const char* const good[] = {"A1+1", "SUM(A1:A3)", "IF(B1&lt;2,\"&lt;\",\"&amp;\")"};
    std::string rows;
    // `group` is the si value the next group will get, and `members_left` counts the cells of
    // column D still owed to the group begun last.
    std::uint32_t group = 0, members_left = 0;
    for (std::uint32_t r = 0; r < 12; ++r) {
        std::string cells;
        for (std::uint32_t c = 0; c < 4; ++c) {
            std::string ref = cell_ref(r, c);
            std::size_t kind = pick(rng, 6);
            // Has to come before the tests of `kind`, or a random cell could take the place of a
            // member still owed. The si is group - 1 because `group` was already raised when the
            // first cell was written; members are owed only after that, so it cannot wrap.
            if (c == 3 && members_left > 0) {
                cells += "<c r=\"" + ref + "\"><f t=\"shared\" si=\"" + std::to_string(group - 1) + "\"/></c>";
                --members_left;
            } else if (kind == 0 && r + 3 <= 12 && c == 3) {
                // The group's two members follow in the next rows' column D.
                cells += "<c r=\"" + ref + "\"><f t=\"shared\" ref=\"" + ref + ":" + cell_ref(r + 2, c) + "\" si=\"" +
                         std::to_string(group) + "\">SUM((1,5))+A" + std::to_string(r + 1) + "</f><v>1</v></c>";
                // The condition r + 3 <= 12 lets a group begin no later than r = 9, as D10:D12, so
                // both members are written before the rows end.
                ++group;
                members_left = 2;
            } else if (kind == 1) {
                cells += "<c r=\"" + ref + "\"><f>" + refused[pick(rng, std::size(refused))] + "</f><v>0</v></c>";
            } else if (kind == 2) {
                cells += "<c r=\"" + ref + "\"><f>" + good[pick(rng, std::size(good))] + "</f></c>";
            } else {
                // Also reached when kind is 0 but no group can begin at this cell. The values
                // differ from cell to cell: r = 2 and c = 1 give 9.
                cells += "<c r=\"" + ref + "\"><v>" + std::to_string(r * 4 + c) + "</v></c>";
            }
        }
        rows += "<row r=\"" + std::to_string(r + 1) + "\">" + cells + "</row>";
    }
    std::string names = "<definedNames><definedName name=\"Rate\">" +
                        std::string(pick(rng, 2) ? "(1,5)" : "Sheet1!$A$1") +
                        "</definedName><definedName name=\"Local\" localSheetId=\"0\">(2,5)*2</definedName>"
                        "</definedNames>";
    return package_test::book("<sheetData>" + rows + "</sheetData>", names);
}

// Attempt 0 takes the suggestion where there is one, attempt 1 only valid
// formulas, later ones any text.
std::string text_for(Rng& rng, const repair::Change& c, int attempt) {
    // Some of these test exactness, not parsing: " A1 " must keep its blanks, and "==A1" must lose
    // one equals sign only.
    static const char* const valid[] = {"A1+1", "=B2*3",         "SUM(A1:C3)", "IF(A1<2,\"<>\",\"&\")",
                                        "==A1", "\"a,b\"&(1.5)", " A1 ",       "MAX(1.5,2.25)"};
    static const char* const invalid[] = {"", "   ", "SUM(", "(1,5)", "A1\n", "1,2", "=", "A1\t+1", "((1,2))"};
    // Attempt 0 falls back to a valid text for changes without a suggestion. From attempt 2 on
    // each change draws its own kind, so one call can mix good and bad texts.
    std::size_t kind = attempt == 0 ? (c.suggestion ? 0 : 1) : attempt == 1 ? 1 : pick(rng, 3);
    switch (kind) {
        case 0:
            // Later attempts can draw this kind for a change without a suggestion. The refused
            // formula is then handed back unchanged, which tests the answer to a text that repairs
            // nothing.
            return c.suggestion.value_or(c.issue.formula);
        case 1:
            return valid[pick(rng, std::size(valid))];
        default:
            return invalid[pick(rng, std::size(invalid))];
    }
}

// A message of the repair about the change at `place`, or one about the plan.
bool known_message(const std::string& m, const std::vector<std::string>& places) {
    if (m == msg::READ_BACK || m == msg::TEXT_COUNT) return true;
    for (const std::string& p : places)
        if (m.starts_with(p + ": ")) return true;
    return false;
}

// Gives no value for a missing cell and for a cell without a formula alike, so the comparison in
// the test fails in both cases.
std::optional<std::string> formula_at(const tavrinel_calc_xlsx::XlsxBook& book, const import::Location& place) {
    if (const auto* c = std::get_if<import::CellPlace>(&place)) {
        for (const auto& s : book.sheets)
            if (s.name == c->sheet)
                for (const auto& cell : s.cells)
                    if (cell.row == c->row && cell.col == c->col)
                        return cell.formula ? std::optional(cell.formula->first) : std::nullopt;
        return std::nullopt;
    }
    const auto& n = std::get<import::NamePlace>(place);
    for (const auto& d : book.defined_names) {
        std::optional<std::string> scope;
        // A name's scope is stored as a sheet index, while the place holds the sheet's name, so
        // the index is turned into a name first. A name for the whole workbook matches only a
        // place without a sheet.
        if (d.scope) scope = book.sheets.at(*d.scope).name;
        if (d.name == n.name && scope == n.sheet) return d.formula;
    }
    return std::nullopt;
}

TEST(RepairProperty, RandomTextsGiveAMessageOrAFaithfulCopy) {
    // The fixed seed makes a failing round repeatable. All rounds share one generator, so an extra
    // draw anywhere changes every later package and text.
    Rng rng(20261220);
    int copies = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        auto bytes = generated(rng).bytes();
        auto plan = repair::Plan::make(bytes);
        if (!plan) {
            // The generator may by chance produce nothing to repair, but no other refusal is
            // acceptable for its packages.
            EXPECT_EQ(plan.error(), msg::NO_ISSUES);
            continue;
        }
        std::vector<std::string> places;
        for (const auto& c : plan->changes) places.push_back(c.issue.place());
        for (int attempt = 0; attempt < 4; ++attempt) {
            std::vector<std::string> texts;
            // One text per change, in the order of the changes. The check further down pairs
            // texts[i] with changes[i] in the same way.
            for (const auto& c : plan->changes) texts.push_back(text_for(rng, c, attempt));
            auto copy = plan->apply(texts);
            if (!copy) {
                EXPECT_TRUE(known_message(copy.error(), places)) << copy.error();
                continue;
            }
            ++copies;
            auto read = tavrinel_calc_xlsx::read_xlsx(*copy);
            ASSERT_TRUE(read);
            EXPECT_TRUE(import::to_workbook_checked(*read));
            for (std::size_t i = 0; i < texts.size(); ++i) {
                // One leading equals sign is not part of the stored formula: "=B2*3" is read back
                // as "B2*3" and "==A1" as "=A1". Everything else must come back unchanged, blanks
                // included.
                std::string want = texts[i].starts_with('=') ? texts[i].substr(1) : texts[i];
                EXPECT_EQ(formula_at(*read, plan->changes[i].issue.location), want) << places[i];
            }
        }
    }
    // Attempts 0 and 1 draw only texts that should be taken.
    EXPECT_GT(copies, 0);
}

}  // namespace TAVRINEL_FILE_LOCAL
