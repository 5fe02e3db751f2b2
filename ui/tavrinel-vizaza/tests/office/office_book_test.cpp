// Workbooks the adapter saves, as LibreOffice Calc reads and recalculates
// them: the same values and the same filtered-out rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/book_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;

// "cell" lines by A1 name, and each row's visibility.
struct OfficeView {
    // Values carry their kind: "num:" or "text:" before the content, or the bare word "error".
    std::map<std::string, std::string> cells;
    // Keyed by row numbers counted from 1, unlike the rows the book's functions take.
    std::map<std::uint32_t, bool> visible;
};

// With a range, Calc applies that range's saved filter itself first.
OfficeView office_view(const fs::path& file, const std::string& refilter = "") {
    // The path is quoted for the shell; the range is not, so that an empty one adds no argument.
    const std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                            "/ui/tavrinel-vizaza/tests/office/office_book_reference.py '" + file.string() + "' " +
                            refilter;
    OfficeView view;
    FILE* p = ::popen(cmd.c_str(), "r");
    // A script that can't be started gives an empty view, which the callers' checks on its
    // contents turn into a failure.
    if (p == nullptr) return view;
    std::string all;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) all.append(buf, n);
    ::pclose(p);
    std::istringstream in(all);
    for (std::string kind; in >> kind;) {
        if (kind == "cell") {
            std::string name, value;
            in >> name;
            // Takes the rest of the line, since text may hold spaces; only the blanks before it
            // are dropped.
            std::getline(in >> std::ws, value);
            view.cells[name] = value;
        } else if (kind == "row") {
            std::uint32_t row = 0;
            int shown = 0;
            in >> row >> shown;
            view.visible[row] = shown != 0;
        }
    }
    return view;
}

TEST(OfficeBook, RecalculatedValuesEqualTheAdapters) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    // Each input goes to the next row of column A, so the formulas depend on this order: A4 is the
    // date, A9 the plain text and A13 the division by zero. New inputs belong at the end, or those
    // references shift.
    const char* inputs[] = {
        "1,5",
        "-0,25",
        "1 234,5",
        "01.02.2024",
        "ИСТИНА",
        "ЛОЖЬ",
        "#ДЕЛ/0!",
        "'007",
        "текст",
        "=СУММ(A1:A3)",
        "=ЕСЛИ(A1>1;\"да\";\"нет\")",
        "=СРЗНАЧ(A1:A2)",
        "=1/0",
        "=ДЛСТР(\"ёжик\")",
        "=ОКРУГЛ(A3/7;3)",
        "=СЦЕПИТЬ(A9;\"-\";A1)",
        "=МАКС(A1:A3)-МИН(A1:A3)",
        "=ЕСЛИОШИБКА(A13;0)",
        "=СЧЁТ(A1:A3;A7:A9)",
        "=ГОД(A4)*100+МЕСЯЦ(A4)",
    };
    Book b = fresh();
    std::uint32_t row = 0;
    for (const char* input : inputs) ASSERT_TRUE(b.set_input(0, row++, 0, input)) << input;
    TempDir dir;
    const auto path = dir / "values.xlsx";
    ASSERT_TRUE(b.save_xlsx(path.string()));
    const auto view = office_view(path);
    ASSERT_FALSE(view.cells.empty()) << "LibreOffice read nothing";
    row = 0;
    for (const char* input : inputs) {
        const std::string name = "A" + std::to_string(row + 1);
        ASSERT_TRUE(view.cells.contains(name)) << input;
        const std::string& theirs = view.cells.at(name);
        const CellValue v = b.value(0, row, 0);
        // The kind of the adapter's value decides what Calc must show, so a number that turned
        // into text fails at its prefix.
        if (std::holds_alternative<double>(v)) {
            ASSERT_TRUE(theirs.starts_with("num:")) << input << ": " << theirs;
            // Skips the four characters of "num:" and allows only the last few bits to differ.
            EXPECT_DOUBLE_EQ(std::get<double>(v), std::stod(theirs.substr(4))) << input;
        } else if (std::holds_alternative<bool>(v)) {
            // Calc keeps logical values as the numbers 1 and 0.
            EXPECT_EQ(theirs, std::get<bool>(v) ? "num:1.0" : "num:0.0") << input;
        } else if (std::holds_alternative<ErrorValue>(v)) {
            EXPECT_EQ(theirs, "error") << input;
        } else {
            EXPECT_EQ(theirs, "text:" + b.text(0, row, 0)) << input;
        }
        ++row;
    }
}

TEST(OfficeBook, FilteredOutRowsAreTheSame) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    struct Case {
        const char* name;
        std::uint32_t col;
        // Empty in the case that filters by a list of values; every other case sets this and
        // leaves the list empty.
        std::optional<FilterCond> cond;
        std::vector<std::string> values;
        std::vector<std::uint32_t> hidden;  // rows counted from 1
    };
    // Row r holds the number r - 1 below the header in row 1. "between" keeps 2, 3 and 4 and so
    // hides rows 2 and 6; "either end" joins its two conditions with or, keeps 1 and 5, and hides
    // rows 3 to 5.
    const Case cases[] = {
        // One value: Calc re-applying a saved list of two values hid the second one
        // too, so this check stays with what it applies the same.
        {"one value", 0, std::nullopt, {"в"}, {2, 3, 5, 6}},
        {"greater than", 1, filter::Custom{2, "3", 0, std::nullopt, false}, {}, {2, 3, 4}},
        {"between", 1, filter::Custom{3, "2", 5, "4", true}, {}, {2, 6}},
        {"either end", 1, filter::Custom{4, "2", 2, "4", false}, {}, {3, 4, 5}},
        {"begins with", 0, filter::Custom{6, "г", 0, std::nullopt, false}, {}, {2, 3, 4, 6}},
        {"top two", 1, filter::Top10{true, false, 2}, {}, {2, 3, 4}},
    };
    for (const auto& c : cases) {
        Book b = fresh();
        const char* rows[][2] = {{"Имя", "Число"}, {"а", "1"}, {"б", "2"}, {"в", "3"}, {"г", "4"}, {"д", "5"}};
        for (std::uint32_t r = 0; r < 6; ++r)
            for (std::uint32_t col = 0; col < 2; ++col) ASSERT_TRUE(b.set_input(0, r, col, rows[r][col]));
        // The filter range has to exist before a column gets its condition or values. This C call
        // reports success as 0.
        ASSERT_EQ(tavrinel_book_set_autofilter(b.handle(), 0, 1, 0, 0, 5, 1), 0) << last_error();
        if (c.cond) ASSERT_TRUE(b.set_filter_cond(0, c.col, c.cond)) << c.name;
        if (!c.values.empty()) ASSERT_TRUE(b.set_filter_values(0, c.col, c.values)) << c.name;
        for (std::uint32_t r = 1; r <= 6; ++r) {
            const bool hidden = std::ranges::find(c.hidden, r) != c.hidden.end();
            // The C interface counts rows from 0, the expected list from 1.
            EXPECT_EQ(tavrinel_book_filter_row_visible(b.handle(), 0, r - 1), hidden ? 0 : 1) << c.name << " " << r;
        }
        TempDir dir;
        const auto path = dir / "filtered.xlsx";
        ASSERT_TRUE(b.save_xlsx(path.string()));
        // Passing the range makes Calc work the filter out from the saved criteria, so the check
        // does not rest on row visibility stored in the file.
        const auto view = office_view(path, "A1:B6");
        // Makes sure all six rows were reported, since at() below would throw for a missing one.
        ASSERT_EQ(view.visible.size(), 6u) << c.name;
        for (std::uint32_t r = 1; r <= 6; ++r) {
            const bool hidden = std::ranges::find(c.hidden, r) != c.hidden.end();
            EXPECT_EQ(view.visible.at(r), !hidden) << c.name << " row " << r;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
