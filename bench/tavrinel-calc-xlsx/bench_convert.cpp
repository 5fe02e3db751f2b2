// Converting a sheet whose 1,000,000 data rows are all hidden in the file
// under a top-ten autofilter, as the conversion does it: storing the cells,
// the hidden rows, ranking the column once, telling each hidden row and
// handing the rows to the workbook. Medians of the repetitions.
//
//   bench-calc-xlsx-convert [repetitions]   (default 5)
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "../common/median.h"
#include "tavrinel-calc-xlsx/convert/cells.h"
#include "tavrinel-calc/book/book.h"

namespace {

namespace convert = tavrinel_calc_xlsx::convert;
namespace filter = tavrinel_calc_xlsx::filter;
using tavrinel_calc::value::Value;

constexpr std::uint32_t ROWS = 1'000'000;

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    std::vector<tavrinel_calc_xlsx::CellData> cells(ROWS + 1);
    cells[0].value = Value::text("Amount");
    tavrinel_calc_xlsx::sheet_layout::SheetLayout layout;
    for (std::uint32_t r = 1; r <= ROWS; ++r) {
        cells[r].row = r;
        // A scattered column, so the ranking sees no order to exploit.
        cells[r].value = Value(double((std::uint64_t(r) * 2654435761u) % 1'000'003));
        layout.hidden_rows.insert(layout.hidden_rows.end(), r);
    }
    layout.autofilter.emplace();
    layout.autofilter->area = {0, 0, ROWS, 0};
    layout.autofilter->conditions[0] = filter::ColumnCond{filter::Top10Cond{true, false, 10}};
    std::vector<std::string> formats = {"General"};
    std::vector<tavrinel_calc_xlsx::style::CellStyle> styles(1);

    std::size_t filtered = 0;
    // The workbooks made are freed after the clock stops: freeing is no
    // part of opening.
    std::vector<tavrinel_calc::book::Workbook> made;
    made.reserve(std::size_t(rounds));
    double t = bench::median_seconds(rounds, [&] {
        tavrinel_calc::book::Workbook& wb = made.emplace_back();
        wb.add_sheet("S");
        tavrinel_calc_xlsx::import::Report report;
        convert::store_cells(wb, 0, "S", cells, report);
        wb.set_row_visibility(0, layout.hidden_rows, {});
        auto rows = convert::filter_hidden_rows(wb, 0, layout, cells, formats, styles);
        filtered = rows.size();
        convert::set_filtered_rows(wb, 0, layout.hidden_rows, std::move(rows));
    });
    made.clear();
    std::printf("sheet of %u hidden rows under a top-ten filter, median of %d\n", ROWS, rounds);
    std::printf("  conversion  ours %8.1f ms  (%zu rows filter-hidden)\n", t * 1e3, filtered);
    double f = bench::median_seconds(rounds, [&] {
        tavrinel_calc::book::Workbook wb;
        wb.add_sheet("S");
        tavrinel_calc_xlsx::import::Report report;
        convert::store_cells(wb, 0, "S", cells, report);
        filtered = convert::filter_hidden_rows(wb, 0, layout, cells, formats, styles).size();
    });
    std::printf("  of which storing the cells and telling the rows %8.1f ms\n", f * 1e3);
    double st = bench::median_seconds(rounds, [&] {
        tavrinel_calc::book::Workbook wb;
        wb.add_sheet("S");
        tavrinel_calc_xlsx::import::Report report;
        convert::store_cells(wb, 0, "S", cells, report);
    });
    std::printf("  of which storing the cells %8.1f ms\n", st * 1e3);
    return 0;
}
