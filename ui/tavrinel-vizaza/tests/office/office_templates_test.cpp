// Every built-in template saved and recalculated by LibreOffice Calc: the
// file opens there and every cell holds the value the window computed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/app_support.h"
#include "oracle.h"
#include "tavrinel-calc/functions/time/clock.h"
#include "tavrinel-vizaza/app/templates/templates.h"
#include "tavrinel-vizaza/model/refs.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace tpl = tavrinel_vizaza::app::templates;

// Writes each byte as two lower-case hex digits, high half first, so "A1" becomes "4131". The loop
// variable is unsigned char because a negative char would give a negative index into digits.
std::string hex_bytes(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char ch : s) {
        out += digits[ch >> 4];
        out += digits[ch & 15];
    }
    return out;
}

// The reference's lines for one workbook: every non-empty cell that is no error.
std::vector<std::string> shown(const App& a, std::size_t index) {
    // Lines are built as workbook index, sheet 0, row, column, kind and value, parted by tabs. The
    // comparison in the test splits them by tab position, so a change of layout here must be
    // matched there.
    std::vector<std::string> out;
    const auto [rows, cols] = a.book.used_range(0);
    for (std::uint32_t r = 0; r < rows; ++r)
        for (std::uint32_t c = 0; c < cols; ++c) {
            const auto v = a.book.value(0, r, c);
            std::string kind, value;
            if (const double* x = std::get_if<double>(&v)) {
                // Twelve significant digits: 1/3 is written as 0.333333333333.
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.12g", *x);
                kind = "n";
                value = buf;
            } else if (const bool* b = std::get_if<bool>(&v)) {
                // A boolean is written as the number 1 or 0, so it is compared by the numeric
                // tolerance and not as text.
                kind = "n";
                value = *b ? "1" : "0";
            } else if (std::holds_alternative<book::TextValue>(v)) {
                const std::string text = a.book.text(0, r, c);
                kind = "t";
                // Hex keeps a tab or line break inside a text from splitting the record.
                value = hex_bytes(text);
            } else {
                // Empty cells and errors yield no line. Should Calc report a value in such a cell,
                // it turns up as "office only".
                continue;
            }
            out.push_back(std::to_string(index) + "\t0\t" + std::to_string(r) + "\t" + std::to_string(c) + "\t" + kind +
                          "\t" + value);
        }
    return out;
}

TEST(OfficeTemplates, EveryTemplateRecalculatesToTheWindowsValues) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    std::string list;
    std::vector<std::string> want;
    std::vector<fs::path> files;
    for (const auto& e : tpl::CATALOGUE) {
        App a = blank_app();
        ASSERT_TRUE(tpl::apply(a, e.id)) << e.id;
        const fs::path file = scratch("-" + std::string(e.id) + ".xlsx");
        auto saved = a.book.save_xlsx(file.string());
        ASSERT_TRUE(saved) << e.id << ": " << saved.error();
        // files.size() is this workbook's index only until the push_back below, so the order of
        // the two matters.
        const auto rows = shown(a, files.size());
        want.insert(want.end(), rows.begin(), rows.end());
        files.push_back(file);
        list += file.string() + "\n";
    }
    auto got = vizaza_test::run_reference("office/office_recalc_reference.py", list);
    // Only the first sheet holds a template; other sheets stay empty.
    std::erase_if(got, [](const std::string& line) {
        // The second field is the sheet number; a line is kept only when that field is exactly 0.
        const auto a = line.find('\t');
        return line.compare(a + 1, 2, "0\t") != 0;
    });
    // Keyed by workbook and cell; numbers agree within a rounding residue
    // (a balance paid down to zero may keep 1e-10 on one side).
    const auto keyed = [](const std::vector<std::string>& lines) {
        std::map<std::string, std::pair<std::string, std::string>> out;
        for (const auto& line : lines) {
            // Finds the last tab but one, where the key ends. "3\t0\t5\t2\tn\t1200" gives the key
            // "3\t0\t5\t2", the kind "n" and the value "1200". The kind must stay one character
            // long, as it is cut with length 1.
            const auto kind_at = line.rfind('\t', line.rfind('\t') - 1);
            out[line.substr(0, kind_at)] = {line.substr(kind_at + 1, 1), line.substr(line.rfind('\t') + 1)};
        }
        return out;
    };
    const auto ours = keyed(want), theirs = keyed(got);
    // std::stoul stops at the first tab, so the key "3\t0\t5\t2" gives 3. That is also the
    // position in CATALOGUE, because each entry adds exactly one file or ends the test.
    const auto id_of = [](const std::string& key) { return tpl::CATALOGUE[std::stoul(key)].id; };
    for (const auto& [key, value] : ours) {
        const auto found = theirs.find(key);
        if (found == theirs.end()) {
            ADD_FAILURE() << "window only: " << key << " " << value.second << " (" << id_of(key) << ")";
            continue;
        }
        // Two numbers may differ by up to 1e-6 in absolute terms. Otherwise kind and value must
        // both be equal, so a number against a text fails even if the characters match.
        const bool same = value.first == "n" && found->second.first == "n"
                              ? std::abs(std::stod(value.second) - std::stod(found->second.second)) <= 1e-6
                              : value == found->second;
        EXPECT_TRUE(same) << key << " window " << value.second << ", office " << found->second.second << " ("
                          << id_of(key) << ")";
    }
    for (const auto& [key, value] : theirs)
        if (!ours.count(key))
            ADD_FAILURE() << "office only: " << key << " " << value.second << " (" << id_of(key) << ")";
    // Two empty sides would pass both loops above, so at least one line from Calc is required.
    ASSERT_FALSE(got.empty());
    // Failed EXPECT checks still get here; a fatal assertion returns earlier and leaves the saved
    // files on disk.
    for (const auto& f : files) fs::remove(f);
}

namespace tm_ = tavrinel_calc::functions::time;

// Kept at namespace scope so that the clock lambda in FixedToday can read it without a capture.
tm_::Instant today_is;

// TODAY() of the window's formulas reads this day, at noon UTC.
class FixedToday {
  public:
    // std::tm counts years from 1900 and months from zero: 2026, 11, 15 is stored as 126, 10, 15.
    // timegm reads the fields as UTC, so the machine's time zone has no effect. The day is stored
    // before the clock is installed, so the new clock cannot return an older one.
    FixedToday(int year, int month, int day) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 12;
        today_is = {static_cast<std::int64_t>(::timegm(&t)), 0};
        previous_ = tm_::set_clock([] { return today_is; });
    }
    // Puts back the clock found at construction. Nested objects therefore have to end in reverse
    // order, as scopes make them do.
    ~FixedToday() { tm_::set_clock(previous_); }

  private:
    tm_::Clock previous_;
};

// The cells the window fills by a template's rules.
std::vector<std::string> highlighted(const App& a, std::size_t index) {
    // Lists the painted cells as workbook index and cell name. The order is whatever cond_paints
    // yields, which is why the caller sorts before comparing.
    std::vector<std::string> out;
    const auto [rows, cols] = a.book.used_range(0);
    // The range asked for reaches beyond the used cells, so empty cells just outside them are
    // covered as well.
    for (const auto& [key, paint] : a.cond_paints({0, 0, rows + 1, cols + 1})) {
        // A rule that changes something other than the fill is not counted as a highlight.
        if (!paint.fill) continue;
        // The key packs the row in the upper 32 bits and the column in the lower 32: (4 << 32) | 1
        // is row 4, column 1.
        const auto row = static_cast<std::uint32_t>(key >> 32), col = static_cast<std::uint32_t>(key & 0xFFFFFFFF);
        out.push_back(std::to_string(index) + "\t" + grid::cell_name(row, col));
    }
    return out;
}

// Every template on a day of its own example, and the examples edited so
// that their rules fire: Calc, recalculating our saved file on the same day,
// highlights the same cells by its own reading of the saved rules.
TEST(OfficeTemplates, CalcHighlightsTheCellsTheWindowHighlights) {
    TAVRINEL_REQUIRE_REFERENCE(vizaza_test::have_python_module("uno"), "python3-uno and LibreOffice Calc");
    // One workbook to save: the template, the day in 2026 it is computed on, and pairs of cell and
    // input typed over the example. A template may appear in several cases, so results are indexed
    // by case and not by template.
    struct Case {
        std::string id;
        int month, day;
        std::vector<std::pair<const char*, const char*>> typed;
    };
    std::vector<Case> cases;
    for (const auto& e : tpl::CATALOGUE) cases.push_back({std::string(e.id), 11, 15, {}});
    const Case edited[] = {
        {"budget", 11, 15, {{"B5", "60000"}}},
        {"todo", 11, 25, {}},
        {"cashbook", 11, 15, {{"D4", "200000"}}},
        {"contracts", 10, 15, {}},
        {"contracts", 12, 31, {}},
    };
    cases.insert(cases.end(), std::begin(edited), std::end(edited));
    std::string list;
    std::vector<std::string> want;
    std::vector<fs::path> files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Must exist before the template is applied and live until the cells are read, because
        // formulas and rules that depend on the day take it from this clock. It ends with the loop
        // pass, before the next case sets its own day.
        FixedToday today(2026, c.month, c.day);
        App a = blank_app();
        ASSERT_TRUE(tpl::apply(a, c.id)) << c.id;
        for (const auto& [cell, input] : c.typed) {
            const auto p = tavrinel_vizaza::refs::parse_ref(cell);
            ASSERT_TRUE(p) << cell;
            ASSERT_TRUE(a.book.set_input(0, p->row, p->col, input)) << cell;
        }
        const fs::path file = scratch("-" + c.id + "-rules.xlsx");
        auto saved = a.book.save_xlsx(file.string());
        ASSERT_TRUE(saved) << c.id << ": " << saved.error();
        const auto cells = highlighted(a, files.size());
        want.insert(want.end(), cells.begin(), cells.end());
        files.push_back(file);
        char day[16];
        // The same day goes to the reference beside the path. The year 2026 is written both here
        // and in the FixedToday call, so the two must change together.
        std::snprintf(day, sizeof day, "2026-%02d-%02d", c.month, c.day);
        list += file.string() + "\t" + day + "\n";
    }
    auto got = vizaza_test::run_reference("office/office_template_rules_reference.py", list);
    // Both sides are sorted since neither promises an order; the comparison then also notices a
    // cell listed twice.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
    // The edited examples fire their rules: the comparison is not of empty lists.
    EXPECT_GE(want.size(), 5u);
    for (const auto& f : files) fs::remove(f);
}

}  // namespace TAVRINEL_FILE_LOCAL
