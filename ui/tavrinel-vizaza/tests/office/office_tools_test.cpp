// Shifts, sorts, subtotals and consolidation of small workbooks set beside
// LibreOffice Calc's own operations on the same workbook, in one soffice.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "tavrinel-vizaza/model/refs.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// Types text into a cell given by name, such as "A9", on a zero-based sheet. A failed assertion
// here returns from put only; the calling test goes on.
void put(App& a, std::uint32_t sheet, const std::string& cell, const std::string& text) {
    const auto r = refs::parse_ref(cell);
    ASSERT_TRUE(a.book.set_input(sheet, r->row, r->col, text)) << text;
}

// A1:D8: a header, keys with runs, numbers, dates, Latin and Cyrillic texts,
// an empty cell and a formula.
App fixture() {
    App a = blank_app();
    const char* rows[][4] = {
        {"Город", "Сумма", "Дата", "Имя"},         {"Москва", "120", "05.03.2026", "anna"},
        {"Москва", "80", "01.01.2025", "Борис"},   {"Тверь", "15", "", "Ålesund"},
        {"Казань", "70", "31.12.2024", "борис"},   {"Казань", "5,5", "15.06.2026", "Zoe"},
        {"Казань", "=B6*2", "02.02.2022", "ёлка"}, {"Тверь", "3", "10.10.2020", "Ёж"},
    };
    // input_cell returns something only on failure, hence EXPECT_FALSE. ASSERT cannot be used
    // because the function returns an App. Empty strings are skipped, so C4 stays truly empty.
    // "5,5" in B6 is a decimal comma, and the formula in B7 gives 11.
    for (std::uint32_t r = 0; r < 8; ++r)
        for (std::uint32_t c = 0; c < 4; ++c)
            if (*rows[r][c]) EXPECT_FALSE(a.input_cell(r, c, rows[r][c])) << rows[r][c];
    return a;
}

// One operation described twice: as fields for the reference and as a call on the App. run returns
// an error text, or nullopt when it worked. A non-empty differs means the reference is expected to
// report a mismatch.
struct Job {
    std::string line;  // the reference's fields after the two files
    std::function<std::optional<std::string>(App&)> run;
    // Why Calc orders these rows otherwise, when it does.
    std::string differs = {};
};

TEST(OfficeTools, ShiftsSortsSubtotalsAndConsolidationMatchCalc) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    // The two flags choose the direction: insert moves cells down or right, delete moves them up
    // or left. The closure captures by value because it runs long after these parameters are gone.
    const auto shift = [](grid::Range r, bool insert, bool down) {
        return [=](App& a) { return a.shift_cells(r, insert, down); };
    };
    // apply_cells works on the selection, so the range is selected first; 2 stands for whole rows
    // and 3 for whole columns.
    const auto lines = [](grid::Range r, bool insert, bool rows) {
        return [=](App& a) {
            select(a, r.first_row, r.first_col, r.last_row, r.last_col);
            return a.apply_cells(insert, rows ? 2 : 3);
        };
    };
    const auto sorted = [](std::vector<app::SortLevel> levels) {
        return [=](App& a) { return a.sort_rows_ex({0, 0, 7, 3}, true, levels, false); };
    };
    // Turns the dialog's result into the form Job::run needs: the error text, or nullopt. The
    // region {0, 0, 7, 3} is A1:D8, the same range the job lines name.
    const auto subtotals = [](std::uint32_t key, std::vector<bool> checks, std::uint32_t function) {
        return [=](App& a) -> std::optional<std::string> {
            app::SubtotalsDialog d;
            d.region = {0, 0, 7, 3};
            d.key = key;
            d.checks = checks;
            d.function = function;
            auto done = a.apply_subtotals(d, false);
            if (!done) return done.error();
            return std::nullopt;
        };
    };
    // Row 20 and column 6, counted from zero, are the G21 of the job lines; change them together.
    const auto consolidated = [](std::vector<std::string> sources, std::uint32_t function, bool top, bool left) {
        return [=](App& a) -> std::optional<std::string> {
            app::ConsolidateDialog d;
            d.sources = sources;
            d.function = function;
            d.row = 20;
            d.col = 6;
            d.top_labels = top;
            d.left_labels = left;
            auto done = a.run_consolidate(d);
            if (!done) return done.error();
            return std::nullopt;
        };
    };
    // The position in this list is the function number passed to the dialogs, so the order has to
    // match theirs: 0 is sum and 6 is countnums.
    const char* fns[] = {"sum", "count", "average", "max", "min", "product", "countnums"};
    // The text and the call in each entry must describe the same operation. Ranges are one-based
    // names on the left and zero-based inclusive corners on the right: B2:C3 is {1, 1, 2, 2}.
    std::vector<Job> jobs = {
        {"shift\tB2:C3\tdown", shift({1, 1, 2, 2}, true, true)},
        {"shift\tB2:C3\tright", shift({1, 1, 2, 2}, true, false)},
        {"shift\tB2:C3\tup", shift({1, 1, 2, 2}, false, true)},
        {"shift\tB2:C3\tleft", shift({1, 1, 2, 2}, false, false)},
        {"shift\tA3:B4\trows", lines({2, 0, 3, 1}, true, true)},
        {"shift\tB3:C4\tcolumns", lines({2, 1, 3, 2}, true, false)},
        {"sort\tA1:D8\t1\t0:a,1:d,2:a", sorted({{.key = 0}, {.key = 1, .ascending = false}, {.key = 2}})},
        {"sort\tA1:D8\t1\t2:d", sorted({{.key = 2, .ascending = false}})},
        // Calc collates by the locale (Å after A, Ё beside Е, Latin and
        // Cyrillic interleaved by its tables); the window compares the
        // lower-cased code points, Latin before Cyrillic.
        {"sort\tA1:D8\t1\t3:a", sorted({{.key = 3}}), "collation"},
    };
    for (std::uint32_t f = 0; f < 7; ++f)
        jobs.push_back(
            {std::string("subtotals\tA1:D8\t0\t1\t") + fns[f], subtotals(0, {false, true, false, false}, f)});
    for (std::uint32_t f = 0; f < 7; ++f)
        jobs.push_back({std::string("consolidate\tЛист1!A1:B8;Лист1!A2:B5\tG21\t") + fns[f] + "\t1\t1",
                        consolidated({"Лист1!A1:B8", "Лист1!A2:B5"}, f, true, true)});
    // Without labels the sources are combined by position: 120 + 70, 80 + 5.5 and 15 + 11 give
    // 190, 85.5 and 26 from G21 down.
    jobs.push_back({"consolidate\tЛист1!B2:B4;Лист1!B5:B7\tG21\tsum\t0\t0",
                    consolidated({"Лист1!B2:B4", "Лист1!B5:B7"}, 0, false, false)});
    // Compares columns 0 to last_col inclusive; dedup(11, 1) covers A1:B12 and looks at both
    // columns.
    const auto dedup = [](std::uint32_t last_row, std::uint32_t last_col) {
        return [=](App& a) -> std::optional<std::string> {
            std::vector<std::uint32_t> cols;
            for (std::uint32_t c = 0; c <= last_col; ++c) cols.push_back(c);
            auto done = a.remove_duplicates({0, 0, last_row, last_col}, true, cols);
            if (!done) return done.error();
            return std::nullopt;
        };
    };
    // Rows 9 to 12 repeat earlier ones, one with its number typed otherwise;
    // row 13 repeats row 3 in capitals, which Calc's filter keeps.
    jobs.push_back({"dedup\tA1:B12", dedup(11, 1)});
    jobs.push_back({"dedup\tA1:B13", dedup(12, 1), "letter case"});
    std::string list;
    std::vector<fs::path> files;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // Each job starts from a fresh workbook, so no operation sees the result of another.
        App a = fixture();
        // Rows 9, 10 and 11 match rows 2, 4 and 5, with "70,0" being the same number as "70". Row
        // 12 pairs Тверь with 16, which no earlier row has, so it stays.
        for (auto [cell, text] : {std::pair{"A9", "Москва"},
                                  {"B9", "120"},
                                  {"A10", "Тверь"},
                                  {"B10", "15"},
                                  {"A11", "Казань"},
                                  {"B11", "70,0"},
                                  {"A12", "Тверь"},
                                  {"B12", "16"},
                                  {"A13", "МОСКВА"},
                                  {"B13", "80"}})
            put(a, 0, cell, text);
        // The consolidation sources name this sheet, so they would not resolve under another
        // default name.
        ASSERT_EQ(a.book.sheet_name(0), "Лист1");
        // Both calls pass the same suffix, so scratch has to give a new path each time.
        const fs::path before = scratch(".xlsx"), ours = scratch(".xlsx");
        // Saved before the operation runs: Calc starts from this file, and the second file holds
        // the window's result.
        ASSERT_TRUE(a.book.save_xlsx(before.string()));
        const auto failed = jobs[i].run(a);
        ASSERT_FALSE(failed) << jobs[i].line << ": " << *failed;
        ASSERT_TRUE(a.book.save_xlsx(ours.string()));
        files.push_back(before);
        files.push_back(ours);
        // Puts the index and both paths after the first field. Job 7, "sort\tA1:D8\t1\t2:d", is
        // sent as "sort\t7\tbefore\tours\tA1:D8\t1\t2:d"; the remainder keeps its leading tab.
        const std::string kind = jobs[i].line.substr(0, jobs[i].line.find('\t'));
        list += kind + "\t" + std::to_string(i) + "\t" + before.string() + "\t" + ours.string() +
                jobs[i].line.substr(kind.size()) + "\n";
    }
    std::size_t told = 0;
    for (const auto& line : vizaza_test::run_reference("office/office_tools_reference.py", list)) {
        const auto tab = line.find('\t', 4);
        const std::size_t index = std::stoul(line.substr(line.find('\t') + 1, tab));
        // The index comes from the reference's output, so it is checked before it is used on jobs.
        ASSERT_LT(index, jobs.size()) << line;
        ++told;
        const bool ok = line.rfind("ok\t", 0) == 0;
        // Works both ways: a job marked as differing fails the test when Calc agrees after all, so
        // an outdated reason does not linger.
        EXPECT_EQ(ok, jobs[index].differs.empty()) << jobs[index].line << ": " << line;
    }
    // A job left unanswered would otherwise pass unnoticed.
    EXPECT_EQ(told, jobs.size());
    for (const auto& f : files) fs::remove(f);
}

}  // namespace TAVRINEL_FILE_LOCAL
