// Row and column edits beside LibreOffice Calc's: tests/data/edits holds a
// book (make_edit_book.py) saved by Calc unedited ("lo-none") and after each
// edit of tests/data/edit_in_calc.py (made once by make_edits.sh). Our side
// model of "lo-none", restructured by the same edit, must read as Calc's.
//
// Differences, listed per edit below:
// - Calc writes an explicit height of its own defaults (13.8 and 12.8
//   points) on rows it inserts, rows that come in at the foot of the sheet
//   and, after a column edit, on every row it laid out again; ours leave
//   those rows as they were: such lines of Calc's are not compared;
// - Calc widens a conditional format whose right edge an insertion of
//   columns touches; the rules leave its area as it was;
// - Calc drops a merge whose first row or column is deleted; the rules
//   shrink it and drop only a merge reduced to one cell (as Calc does).
// Calc writes no frozen pane for a book it loaded hidden through UNO, so
// panes are not compared; the print area is a defined name of the
// workbook, outside the side model.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tools.h"

namespace xlsx = tavrinel_calc_xlsx;
using xlsx::sheet_layout::Merge;
using xlsx::sheet_layout::SheetLayout;
using Lines = std::vector<std::string>;

namespace TAVRINEL_FILE_LOCAL {

std::string cell(std::uint32_t r, std::uint32_t c) {
    std::string s;
    for (std::uint64_t n = std::uint64_t{c} + 1; n; n = (n - 1) / 26) s.insert(s.begin(), char('A' + (n - 1) % 26));
    return s + std::to_string(r + 1);
}

std::string area(const Merge& m) {
    return cell(m.first_row, m.first_col) + ":" + cell(m.last_row, m.last_col);
}

std::string areas(const std::vector<Merge>& list) {
    std::string out;
    for (const auto& m : list) out += (out.empty() ? "" : " ") + area(m);
    return out;
}

// The facts both sides are compared on, one a line, sorted.
Lines facts(const SheetLayout& s) {
    Lines out;
    for (const auto& m : s.merges) out.push_back("merge " + area(m));
    for (const auto& [at, c] : s.comments) out.push_back("comment " + cell(at.first, at.second) + " " + c.text);
    for (const auto* heights : {&s.row_heights, &s.custom_row_heights})
        for (auto [r, h] : *heights)
            if (h != 15) out.push_back("height " + std::to_string(r + 1) + " " + std::to_string(h));
    for (const auto& f : s.cond_formats) {
        std::string line = "cf " + areas(f.areas);
        if (auto text = f.areas.empty() ? std::nullopt : f.formula_at(f.areas[0].first_row, f.areas[0].first_col))
            line += " " + *text;
        out.push_back(line);
    }
    for (const auto& v : s.validations)
        out.push_back("validation " + areas(v.areas) + " " + v.formula1 + " " + v.formula2);
    for (const auto& h : s.hyperlinks) out.push_back("link " + area(h.area) + " " + h.location.value_or(""));
    if (s.autofilter) out.push_back("autofilter " + area(s.autofilter->area));
    std::sort(out.begin(), out.end());
    return out;
}

SheetLayout read(const std::string& name) {
    std::string bytes = sheet_test::read_file(sheet_test::fs::path(TAVRINEL_TEST_DATA) / "edits" / (name + ".xlsx"));
    auto book = xlsx::read_xlsx(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_TRUE(book) << name;
    if (!book || book->sheets.empty()) return {};
    return book->sheets[0].layout;
}

TEST(CalcEdits, SideModelFollowsAsCalcDoes) {
    struct Case {
        const char* edit;
        bool rows;
        std::uint32_t at;
        std::int64_t count;
        Lines only_calc, only_ours;
    } cases[] = {
        {"rows-insert", true, 3, 2, {}, {}},
        {"rows-delete", true, 3, -2, {}, {}},
        {"rows-delete-merge-top", true, 1, -1, {}, {"merge B2:C2"}},
        {"rows-insert-top", true, 0, 1, {}, {}},
        {"rows-delete-merge-tail", true, 12, -2, {}, {}},
        {"cols-insert", false, 1, 2, {"cf A1:C10 $D$2>100"}, {"cf A1:A10 $D$2>100"}},
        {"cols-delete", false, 1, -1, {}, {"merge B2:B3"}},
        {"cols-delete-span", false, 4, -2, {}, {}},
    };
    const SheetLayout start = read("lo-none");
    ASSERT_FALSE(start.merges.empty());
    ASSERT_FALSE(start.comments.empty());
    ASSERT_FALSE(start.cond_formats.empty());
    ASSERT_FALSE(start.validations.empty());
    ASSERT_FALSE(start.hyperlinks.empty());
    ASSERT_TRUE(start.autofilter);
    for (const auto& c : cases) {
        SheetLayout ours = start;
        ours.restructure(c.rows, c.at, c.count, "Data");
        Lines theirs = facts(read(std::string("lo-") + c.edit));
        Lines mine = facts(ours), lost, gained;
        std::erase_if(theirs, [&](const std::string& l) {
            return l.starts_with("height ") && (l.ends_with(" 13.800000") || l.ends_with(" 12.800000")) &&
                   std::find(mine.begin(), mine.end(), l) == mine.end();
        });
        for (auto [side, lines] : {std::pair{&theirs, &c.only_calc}, std::pair{&mine, &c.only_ours}}) {
            for (const auto& line : *lines) {
                auto it = std::find(side->begin(), side->end(), line);
                ASSERT_NE(it, side->end()) << c.edit << ": listed difference no longer seen: " << line;
                side->erase(it);
            }
        }
        std::set_difference(theirs.begin(), theirs.end(), mine.begin(), mine.end(), std::back_inserter(lost));
        std::set_difference(mine.begin(), mine.end(), theirs.begin(), theirs.end(), std::back_inserter(gained));
        EXPECT_EQ(lost, Lines{}) << c.edit << ": only Calc has these";
        EXPECT_EQ(gained, Lines{}) << c.edit << ": only ours has these";
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
