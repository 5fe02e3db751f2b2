// Opening a workbook of 1,000,000 cells with 200,000 formulas, as the parse
// worker does it: the package read, the conversion into the engine, one
// recalculation and the per-cell maps. Beside it, in their own processes
// over the same file, LibreOffice Calc converting it to CSV (its start-up,
// measured on an empty workbook, subtracted) and Gnumeric's ssconvert where
// it is installed. Medians of the repetitions.
//
//   bench-calc-xlsx-open [repetitions]   (default 3; NO_PEERS=1 leaves the peers out)
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../common/median.h"
#include "codec-ooxml/package/opc.h"
#include "codec-ooxml/xml/xml.h"
#include "tavrinel-calc-xlsx/cells/cell_data.h"
#include "tavrinel-calc-xlsx/convert/workbook.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool run(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The sheet's cells and row fields as the reader gives them against what the
// tree readers give over its whole element tree: the reader reads sheetData
// without the tree, and must not differ on the bench's own workbook.
bool same_as_tree(std::span<const std::uint8_t> bytes, const tavrinel_calc_xlsx::XlsxBook& book) {
    namespace xlsx = tavrinel_calc_xlsx;
    auto package = codec_ooxml::opc::Package::open(bytes);
    if (!package) return false;
    auto part = package->part("xl/worksheets/sheet1.xml");
    if (!part || !*part) return false;
    auto root = codec_ooxml::xml::parse(std::span<const std::uint8_t>(**part));
    if (!root) return false;
    auto layout = xlsx::sheet_layout::SheetLayout::read(root->children);
    auto formulas = xlsx::shared::expand(root->children);
    if (!formulas) return false;
    xlsx::SheetCells cells;
    if (!xlsx::read_cells(*root, "Data", {}, *formulas, cells)) return false;
    const xlsx::SheetData& sheet = book.sheets.at(0);
    const auto& l = sheet.layout;
    return cells.cells == sheet.cells && cells.styled_blanks == sheet.styled_blanks &&
           layout.row_heights == l.row_heights && layout.custom_row_heights == l.custom_row_heights &&
           layout.hidden_rows == l.hidden_rows && layout.row_levels == l.row_levels &&
           layout.collapsed_rows == l.collapsed_rows;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    fs::path dir = fs::temp_directory_path() / ("bench-calc-xlsx-open-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path empty = dir / "empty.xlsx", big = dir / "big.xlsx";
    std::string maker = std::string(TAVRINEL_BENCH_DIR) + "/make_big_book.py";
    if (!run("/usr/bin/python3 '" + maker + "' '" + empty.string() + "' '" + big.string() + "'")) {
        std::printf("python3-xlsxwriter is needed to make the workbook\n");
        return 1;
    }
    auto bytes = read_file(big);
    if (auto parsed = tavrinel_calc_xlsx::read_xlsx(bytes); !parsed || !same_as_tree(bytes, *parsed)) {
        std::printf("the sheet reads otherwise than through its element tree\n");
        return 1;
    }
    std::size_t issues = 0, formats = 0;
    // What an open leaves the program holding, freed after its time is taken
    // (the peers' times end when their output is written, too).
    struct Opened {
        std::unique_ptr<tavrinel_calc_xlsx::XlsxBook> parsed;
        std::unique_ptr<tavrinel_calc_xlsx::Conversion> converted;
        tavrinel_calc_xlsx::FormatMap formats;
        tavrinel_calc_xlsx::StyleMap styles;
    };
    std::optional<Opened> opened;
    double ours = bench::median_seconds(
        rounds,
        [&] {
            auto read = tavrinel_calc_xlsx::read_xlsx(bytes);
            if (!read) std::abort();
            Opened o;
            o.parsed = std::make_unique<tavrinel_calc_xlsx::XlsxBook>(std::move(*read));
            o.converted =
                std::make_unique<tavrinel_calc_xlsx::Conversion>(tavrinel_calc_xlsx::to_workbook_diagnosed(*o.parsed));
            o.converted->workbook.recalc();
            issues = o.converted->report.issues.size();
            o.formats = tavrinel_calc_xlsx::cell_formats(*o.parsed);
            o.styles = tavrinel_calc_xlsx::cell_style_map(*o.parsed);
            formats = o.formats.size() + o.styles.size();
            opened.emplace(std::move(o));
        },
        [&] { opened.reset(); });
    std::printf("opening 1,000,000 cells with 200,000 formulas (%zu bytes), median of %d\n", bytes.size(), rounds);
    std::printf("  ours                 %8.0f ms  (%zu issues, %zu map entries)\n", ours * 1e3, issues, formats);
    {
        // Where the time goes, step by step.
        auto parsed = tavrinel_calc_xlsx::read_xlsx(bytes);
        double read = bench::median_seconds(rounds, [&] { parsed = tavrinel_calc_xlsx::read_xlsx(bytes); });
        std::vector<tavrinel_calc_xlsx::Conversion> made;
        made.reserve(std::size_t(rounds) * 2);
        double convert =
            bench::median_seconds(rounds, [&] { made.push_back(tavrinel_calc_xlsx::to_workbook_diagnosed(*parsed)); });
        std::size_t next = 0;
        double recalc = bench::median_seconds(rounds, [&] { made[next++].workbook.recalc(); });
        std::optional<std::pair<tavrinel_calc_xlsx::FormatMap, tavrinel_calc_xlsx::StyleMap>> maps_made;
        double maps = bench::median_seconds(
            rounds,
            [&] {
                maps_made.emplace(tavrinel_calc_xlsx::cell_formats(*parsed),
                                  tavrinel_calc_xlsx::cell_style_map(*parsed));
                formats = maps_made->first.size() + maps_made->second.size();
            },
            [&] { maps_made.reset(); });
        std::printf("    read %.0f ms, convert %.0f ms, recalculate %.0f ms, maps %.0f ms\n", read * 1e3, convert * 1e3,
                    recalc * 1e3, maps * 1e3);
    }

    if (std::getenv("NO_PEERS")) {
        std::printf("  peers left out (NO_PEERS)\n");
    } else if (run("command -v soffice")) {
        const fs::path profile = dir / "profile";
        run("soffice -env:UserInstallation=file://" + profile.string() + " --headless --terminate_after_init");
        auto convert = [&](const fs::path& file) {
            return bench::median_seconds(rounds, [&] {
                run("soffice -env:UserInstallation=file://" + profile.string() +
                    " --headless --norestore --convert-to csv --outdir '" + (dir / "csv").string() + "' '" +
                    file.string() + "'");
            });
        };
        double start = convert(empty), whole = convert(big);
        std::printf("  LibreOffice to CSV   %8.0f ms  (%.0f ms less %.0f ms start-up; ours %.1f x faster)\n",
                    (whole - start) * 1e3, whole * 1e3, start * 1e3, (whole - start) / ours);
    } else {
        std::printf("  LibreOffice not installed\n");
    }
    if (std::getenv("NO_PEERS")) {
    } else if (run("command -v ssconvert")) {
        double start = bench::median_seconds(
            rounds, [&] { run("ssconvert '" + empty.string() + "' '" + (dir / "e.csv").string() + "'"); });
        double whole = bench::median_seconds(
            rounds, [&] { run("ssconvert '" + big.string() + "' '" + (dir / "b.csv").string() + "'"); });
        std::printf("  Gnumeric ssconvert   %8.0f ms  (start-up %.0f ms subtracted; ours %.1f x faster)\n",
                    (whole - start) * 1e3, start * 1e3, (whole - start) / ours);
    } else {
        std::printf("  Gnumeric (ssconvert) not installed: no row\n");
    }
    fs::remove_all(dir);
    return 0;
}
