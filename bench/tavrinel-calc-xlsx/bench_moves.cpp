// One row inserted at the top of a sheet whose side model holds 1,000,000
// row heights, 20,000 comments, 5,000 merges, 2,000 validations and 2,000
// conditional formats, beside LibreOffice Calc making the same insertion
// through UNO (tests/data/edit_in_calc.py --time, timed around the call
// alone) on a book with the same items (tests/data/make_move_book.py).
// Medians of the repetitions; the model is copied before each, untimed.
//
//   bench-calc-xlsx-moves [repetitions] [--calc]   (default 7)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../common/median.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"

namespace sl = tavrinel_calc_xlsx::sheet_layout;
namespace cond = tavrinel_calc_xlsx::cond;
namespace validation = tavrinel_calc_xlsx::validation;

namespace {

sl::SheetLayout model() {
    sl::SheetLayout s;
    for (std::uint32_t r = 0; r < 1'000'000; ++r) s.custom_row_heights[r] = 12 + r % 7;
    for (std::uint32_t i = 0; i < 20'000; ++i)
        s.comments[{i * 40 + 3, i % 30}] = {"Bench", "note " + std::to_string(i)};
    for (std::uint32_t i = 0; i < 5'000; ++i) s.merges.push_back({i * 150 + 10, 40, i * 150 + 11, 41});
    for (std::uint32_t i = 0; i < 2'000; ++i) {
        validation::Validation v;
        v.areas = {{i * 400 + 5, 50, i * 400 + 20, 50}};
        v.kind = validation::ValidationKind::Whole;
        v.op = validation::ValidationOperator::Between;
        v.formula1 = "$A$1";
        v.formula2 = "$B" + std::to_string(i * 400 + 6);
        s.validations.push_back(std::move(v));
        cond::CondFormat f;
        f.areas = {{i * 400 + 5, 60, i * 400 + 20, 60}};
        f.kind = cond::CondKind{cond::CondKind::Expression{"$B$2>100"}};
        s.cond_formats.push_back(std::move(f));
    }
    return s;
}

using bench::median;

}  // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    bool calc = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--calc")
            calc = true;
        else
            rounds = std::atoi(argv[i]);
    }
    const sl::SheetLayout base = model();
    std::vector<double> ours;
    for (int i = 0; i < rounds; ++i) {
        sl::SheetLayout s = base;
        auto start = std::chrono::steady_clock::now();
        s.restructure(true, 0, 1, "Sheet1");
        ours.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (s.custom_row_heights.begin()->first != 1) return 1;
    }
    std::printf("insert one row at the top, side model: %.2f ms (median of %d)\n", median(ours) * 1e3, rounds);
    if (!calc) return 0;
    // Calc: one soffice per repetition, the book made once.
    const std::string data = TAVRINEL_TEST_DATA;
    const std::string book = "/tmp/bench-calc-xlsx-moves.xlsx";
    if (std::system(("/usr/bin/python3 " + data + "/make_move_book.py " + book).c_str()) != 0) return 1;
    std::vector<double> theirs;
    for (int i = 0; i < rounds; ++i) {
        std::string cmd = "/usr/bin/python3 " + data + "/edit_in_calc.py --time " + book +
                          " /tmp/bench-calc-xlsx-moves.out /tmp/bench-calc-xlsx-moves.profile";
        FILE* p = popen(cmd.c_str(), "r");
        double secs = 0;
        if (!p || std::fscanf(p, "%lf", &secs) != 1) return 1;
        pclose(p);
        theirs.push_back(secs);
    }
    std::printf("insert one row at the top, LibreOffice Calc: %.2f ms (median of %d)\n", median(theirs) * 1e3, rounds);
}
