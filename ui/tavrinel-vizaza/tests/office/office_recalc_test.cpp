// The window's undo and redo, and Paste Special, against LibreOffice's
// recalculation: every state they leave, saved, holds the values the window
// shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace cmd = app::cmd;

// Saves the workbook after each undo, redo or Paste Special and checks that LibreOffice
// recalculates it to the values the window holds. In both tests a keep step saves one file, has
// shown list its cells as text rows, and adds the path to a list; one script run then reads the
// whole list. A row starts with the file's position in that list, which ties the two sides
// together. Both sets of rows are sorted and subtracted each way, so order does not matter. Texts
// travel as hex, so a tab or line break inside a cell cannot split a row.
std::string hex_of(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char ch : s) {
        out += digits[ch >> 4];
        out += digits[ch & 15];
    }
    return out;
}

// What the window shows, in the reference's form.
std::vector<std::string> shown(const App& a, std::size_t index) {
    // A row has six fields with tabs between them: file, sheet, row, column, kind and value,
    // counted from 0. The number 2.5 in A2 of the first sheet of the first file gives 0, 0, 1, 0,
    // n, 2.5.
    std::vector<std::string> out;
    for (std::uint32_t s = 0; s < a.book.sheet_count(); ++s) {
        auto [rows, cols] = a.book.used_range(s);
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < cols; ++c) {
                const auto v = a.book.value(s, r, c);
                std::string kind, value;
                if (const double* x = std::get_if<double>(&v)) {
                    char buf[64];
                    // Twelve significant digits hide differences in the last bits of a double: 0.1
                    // + 0.2 is written as 0.3 on both sides if the script rounds alike.
                    std::snprintf(buf, sizeof buf, "%.12g", *x);
                    kind = "n";
                    value = buf;
                } else if (const bool* b = std::get_if<bool>(&v)) {
                    // A logical value is listed as the number 1 or 0, so a true cell and a cell
                    // holding 1 give the same row.
                    kind = "n";
                    value = *b ? "1" : "0";
                } else if (std::holds_alternative<book::TextValue>(v)) {
                    kind = "t";
                    value = hex_of(a.book.text(s, r, c));
                } else {
                    // A cell that is neither number, logical value nor text gives no row; if the
                    // script prints one for it, it turns up as "office only".
                    continue;
                }
                out.push_back(std::to_string(index) + "\t" + std::to_string(s) + "\t" + std::to_string(r) + "\t" +
                              std::to_string(c) + "\t" + kind + "\t" + value);
            }
    }
    return out;
}

TEST(UndoRedo, SavedStatesRecalculateInTheOfficeSuiteToWhatTheWindowShows) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    struct Case {
        const char* shows;
        app::Cmd command;
        std::uint32_t sheet;
        grid::Range sel;
    } cases[] = {
        {"cells", cmd::ClearContents{}, 0, grid::Range::make(0, 0, 3, 2)},
        {"fill", cmd::FillDown{}, 0, grid::Range::make(0, 0, 4, 0)},
        {"insert rows", cmd::InsertRows{}, 0, grid::Range::make(1, 0, 2, 0)},
        {"delete rows", cmd::DeleteRows{}, 0, grid::Range::make(1, 0, 2, 0)},
        {"delete columns", cmd::DeleteColumns{}, 0, grid::Range::make(0, 0, 0, 0)},
        {"hide rows", cmd::Hide{true}, 0, grid::Range::make(4, 0, 8, 0)},
        {"merge", cmd::MergeCenter{}, 0, grid::Range::make(0, 0, 1, 2)},
        {"delete note", cmd::DeleteNote{}, 0, grid::Range::make(4, 4, 4, 4)},
        {"insert sheet", cmd::InsertSheet{}, 0, grid::Range::make(0, 0, 0, 0)},
        {"delete sheet", cmd::DeleteSheet{}, 0, grid::Range::make(0, 0, 0, 0)},
        {"move sheet", cmd::MoveSheet{1}, 0, grid::Range::make(0, 0, 0, 0)},
    };
    std::string list;
    std::vector<std::string> want;
    std::vector<fs::path> files;
    // The ASSERT leaves only this lambda, not the test. A failed save adds neither rows nor a
    // path, so the positions of later files still agree with the list.
    const auto keep = [&](App& a, const std::string& what) {
        const fs::path file = scratch(".xlsx");
        auto saved = a.book.save_xlsx(file.string());
        ASSERT_TRUE(saved) << what << ": " << saved.error();
        // The size is taken before the push below, so it is the position this file is about to
        // get.
        auto rows = shown(a, files.size());
        want.insert(want.end(), rows.begin(), rows.end());
        files.push_back(file);
        list += file.string() + "\n";
    };
    for (const auto& c : cases) {
        // A new workbook for each command, so that its history holds that command alone.
        App a = fixture_app();
        a.active_sheet = c.sheet;
        select(a, c.sel.first_row, c.sel.first_col, c.sel.last_row, c.sel.last_col);
        app::Requests req;
        a.run(c.command, req);
        // Exactly one step must be recorded, since a single undo_step has to take the whole
        // command back before the first save.
        ASSERT_EQ(a.undo.size(), 1u) << c.shows;
        ASSERT_TRUE(a.undo_step()) << c.shows;
        keep(a, std::string(c.shows) + " undone");
        ASSERT_TRUE(a.redo_step()) << c.shows;
        keep(a, std::string(c.shows) + " redone");
    }
    auto got = vizaza_test::run_reference("office/office_recalc_reference.py", list);
    // set_difference needs both ranges sorted by the same order. Plain text order will do, though
    // it puts file 10 before file 2.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    std::vector<std::string> missing, extra;
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
    // A wrong value shows on both sides, once as the window has it and once as the office has it.
    // Ten of each keep the log readable.
    for (std::size_t k = 0; k < std::min<std::size_t>(missing.size(), 10); ++k)
        ADD_FAILURE() << "window only: " << missing[k];
    for (std::size_t k = 0; k < std::min<std::size_t>(extra.size(), 10); ++k)
        ADD_FAILURE() << "office only: " << extra[k];
    ASSERT_FALSE(got.empty());
    for (const auto& f : files) fs::remove(f);
}

// Paste Special every way over numbers already in the target, saved: the
// office suite's recalculation of each file holds what the window shows.
TEST(PasteSpecial, EveryWayRecalculatesInTheOfficeSuiteToWhatTheWindowShows) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    // A 4 × 3 source: numbers, a text, a blank, a logical value, formulas
    // inside and outside the block, one absolute.
    const char* source[4][3] = {
        {"1", "=A1*2", "текст"},
        {"2,5", "", "=A1+B2"},
        {"=СУММ(A1:A2)", "4", "=$A$10+1"},
        {"ИСТИНА", "=C2-1", "7"},
    };
    // Builds a new workbook for each way, so no paste sees the result of another. Empty strings in
    // the source are not entered, which leaves B2 truly blank for the skip option to act on.
    const auto pasted = [&](std::uint8_t what, std::uint8_t op, bool skip, bool transpose) {
        App a = blank_app();
        for (std::uint32_t r = 0; r < 4; ++r)
            for (std::uint32_t c = 0; c < 3; ++c)
                if (*source[r][c]) EXPECT_FALSE(a.input_cell(r, c, source[r][c])) << source[r][c];
        // A10 lies outside the copied block and feeds the absolute formula in C3, which gives 101.
        EXPECT_FALSE(a.input_cell(9, 0, "100"));
        EXPECT_TRUE(a.book.set_format(0, 1, 0, "0.00"));
        // Fills F11:J15 with row plus column, from 15 to 23, so the operations have numbers to
        // work on. Five by five covers the 4 × 3 block and its transposed 3 × 4 form.
        for (std::uint32_t r = 10; r < 15; ++r)
            for (std::uint32_t c = 5; c < 10; ++c) EXPECT_FALSE(a.input_cell(r, c, std::to_string(r + c)));
        select(a, 0, 0, 3, 2);
        (void)a.copy_selection();
        // The target is given by its top left cell, F11, alone.
        select(a, 10, 5, 10, 5);
        EXPECT_FALSE(a.paste_special_interactive(what, op, skip, transpose))
            << int(what) << " " << int(op) << " " << skip << " " << transpose;
        return a;
    };
    std::string list;
    std::vector<std::string> want;
    std::vector<fs::path> files;
    // Runs parallel to files: keep adds to both together, so a row's first field also finds the
    // way that made it.
    std::vector<std::string> ways;
    const auto keep = [&](App& a, std::string way) {
        const fs::path file = scratch(".xlsx");
        auto saved = a.book.save_xlsx(file.string());
        ASSERT_TRUE(saved) << way << ": " << saved.error();
        auto rows = shown(a, files.size());
        want.insert(want.end(), rows.begin(), rows.end());
        files.push_back(file);
        ways.push_back(std::move(way));
        list += file.string() + "\n";
    };
    // 7 × 5 × 2 × 2 makes 140 workbooks, all recalculated in one script run. The value 4 is left
    // out here and tried once below, without operation, skip or transpose.
    for (const std::uint8_t what : {0, 1, 2, 3, 5, 6, 7})
        for (const std::uint8_t op : {0, 1, 2, 3, 4})
            for (const bool skip : {false, true})
                for (const bool transpose : {false, true}) {
                    App a = pasted(what, op, skip, transpose);
                    keep(a, std::to_string(what) + " " + std::to_string(op) + " " + std::to_string(skip) + " " +
                                std::to_string(transpose));
                }
    {
        App a = pasted(4, 0, false, false);
        keep(a, "link");
    }
    auto got = vizaza_test::run_reference("office/office_recalc_reference.py", list);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    std::vector<std::string> missing, extra;
    std::set_difference(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(missing));
    std::set_difference(got.begin(), got.end(), want.begin(), want.end(), std::back_inserter(extra));
    // Reads the file position before the first tab. A row starting with 27 belongs to the way "1 1
    // 1 1": each value of what takes 20 files, and the remaining 7 is op 1 with skip and transpose
    // on.
    const auto way = [&](const std::string& row) { return ways[std::stoul(row.substr(0, row.find('\t')))]; };
    for (std::size_t k = 0; k < std::min<std::size_t>(missing.size(), 10); ++k)
        ADD_FAILURE() << "window only (" << way(missing[k]) << "): " << missing[k];
    for (std::size_t k = 0; k < std::min<std::size_t>(extra.size(), 10); ++k)
        ADD_FAILURE() << "office only (" << way(extra[k]) << "): " << extra[k];
    // With no rows on either side both differences would be empty and the test would pass without
    // comparing anything.
    ASSERT_FALSE(got.empty());
    for (const auto& f : files) fs::remove(f);
}

}  // namespace TAVRINEL_FILE_LOCAL
