// The find bar's replace-all against LibreOffice Calc's replaceAll over the
// same saved sheet with the same options: the count and every cell after.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "app/app_support.h"
#include "oracle.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// Reads everything the command writes to stdout. A popen that fails gives an empty string, and the
// exit status is not passed on, so a caller has to notice a failed run by its output.
std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// Texts that differ by case, hold the word inside, are the word alone, and
// a cell the word never reaches.
const char* const TEXTS[] = {"маркетинг",        "Маркетинг",  "МАРКЕТИНГ",     "план маркетинг маркетинг",
                             "Отдел Маркетинга", "маркетинг ", "000 маркетинг", "продажи"};

std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> cells_of(const App& a) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::string> out;
    // Empty cells are left out, so a cell that loses its text shows up as a missing key and not as
    // an empty value.
    for (std::uint32_t r = 0; r < std::size(TEXTS); ++r)
        for (std::uint32_t c = 0; c < 2; ++c)
            if (auto t = a.book.text(0, r, c); !t.empty()) out[{r, c}] = t;
    return out;
}

TEST(OfficeReplace, ReplaceAllCountsAndCellsAsCalcsWithTheSameOptions) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    App a = blank_app();
    for (std::uint32_t r = 0; r < std::size(TEXTS); ++r) {
        ASSERT_TRUE(a.book.set_input(0, r, 0, TEXTS[r]));
        // Odd rows hold the word alone in column B, so rows 1, 3, 5 and 7 add four cells that
        // match under each pair of options.
        ASSERT_TRUE(a.book.set_input(0, r, 1, r % 2 ? "маркетинг" : "итог"));
    }
    const fs::path dir = scratch("-office-replace");
    fs::create_directories(dir);
    const std::string file = (dir / "книга.xlsx").string();
    ASSERT_TRUE(a.book.save_xlsx(file));
    // The first digit is match case and the second whole cell: "10" is the exact case anywhere in
    // the text. The same string is the script's argument and the key of both result maps.
    const std::string cases[] = {"00", "10", "01", "11"};
    std::string args;
    for (const auto& c : cases) args += " " + c;
    std::istringstream lines(run("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                                 "/ui/tavrinel-vizaza/tests/office/office_replace_reference.py '" + file +
                                 "' маркетинг сбыт" + args));
    std::map<std::string, std::uint32_t> calc_count;
    std::map<std::string, std::map<std::pair<std::uint32_t, std::uint32_t>, std::string>> calc_cells;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string kind, c;
        in >> kind >> c;
        if (kind == "count") {
            in >> calc_count[c];
        } else if (kind == "cell") {
            std::uint32_t r = 0, col = 0;
            in >> r >> col;
            std::string text;
            // getline takes the rest of the line with the separator after the column still in
            // front, and substr(1) drops just that one character. Spaces at the end of the text
            // stay, which "маркетинг " depends on.
            std::getline(in, text);
            calc_cells[c][{r, col}] = text.substr(1);
        }
    }
    // Checked before the lookups below, because calc_count[c] would quietly make a zero for a case
    // that has no answer.
    ASSERT_EQ(calc_count.size(), std::size(cases)) << "Calc answered no count";
    for (const auto& c : cases) {
        App ours = blank_app();
        // Each case starts again from the saved file, as a replace-all changes the book it runs
        // on.
        auto opened = book::Book::open(file);
        ASSERT_TRUE(opened) << opened.error();
        ours.book = std::move(*opened);
        ours.reset_view();
        const app::FindFlags flags{.match_case = c[0] == '1', .whole_cell = c[1] == '1'};
        const auto n = ours.replace_all("маркетинг", "сбыт", flags);
        ASSERT_TRUE(n) << n.error();
        EXPECT_EQ(*n, calc_count[c]) << "case " << c;
        EXPECT_EQ(cells_of(ours), calc_cells[c]) << "case " << c;
    }
    fs::remove_all(dir);
}

}  // namespace TAVRINEL_FILE_LOCAL
