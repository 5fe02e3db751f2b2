// Saving one large workbook: 100,000 rows of 10 cells (numbers, repeated and
// distinct texts, two formulas) in 20 cell formats, and a sheet with 10,000
// notes and 1,000 conditional formats. Ours: write_xlsx_with to bytes, its
// share of deflating (the generated parts deflated again on their own) and
// its peak heap. Beside it, in their own processes, each writing the same
// book to a file: libxlsxwriter, XlsxWriter, openpyxl's write-only mode,
// SheetJS's XLSX.write and ExcelJS's streaming writer (peak resident size),
// and LibreOffice's --convert-to xlsx of our package with its start-up (the
// same conversion of a one-cell package) subtracted. Medians of the
// repetitions.
//
//   bench-calc-xlsx-write [repetitions [ours]]   (default 5; "ours" runs no peer)
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../common/median.h"
#include "../common/peak_heap.h"
#include "../common/shell.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/write/write.h"

namespace {

namespace fs = std::filesystem;
namespace xw = tavrinel_calc_xlsx::write;
using tavrinel_calc::value::Value;

// The peer program book_lxw.c repeats these five numbers; a change here has to be made there too,
// or the books compared are no longer the same size.
constexpr std::uint32_t ROWS = 100'000;
constexpr std::uint32_t COLS = 10;
constexpr std::uint32_t STYLES = 20;
constexpr std::uint32_t NOTES = 10'000;
constexpr std::uint32_t RULES = 1'000;

// The two arguments of write_xlsx_with kept together: values and formulas in one, formats, notes
// and rules in the other.
struct Book {
    tavrinel_calc::book::Workbook wb;
    xw::XlsxExtras extras;
};

void make(Book& b) {
    auto& wb = b.wb;
    // The order fixes the sheet indexes used below: Data is 0 and Notes is 1.
    wb.add_sheet("Data");
    wb.add_sheet("Notes");
    std::vector<std::string> texts;
    // Room for two formula texts a row. The list is complete before the next loop refers to it, so
    // no text moves once a formula entry has been made from it.
    texts.reserve(std::size_t(ROWS) * 2);
    std::vector<tavrinel_calc::book::FormulaText> formulas;
    for (std::uint32_t r = 0; r < ROWS; ++r) {
        for (std::uint32_t c = 0; c < 4; ++c) wb.set_value(0, r, c, Value(r * 0.5 + c));
        // Two kinds of text: only 100 different ones here, then 200,000 that each occur once,
        // since r * COLS + c is unique to the cell.
        for (std::uint32_t c = 4; c < 6; ++c) wb.set_value(0, r, c, Value::text("repeated " + std::to_string(r % 100)));
        for (std::uint32_t c = 6; c < 8; ++c)
            wb.set_value(0, r, c, Value::text("distinct " + std::to_string(r * COLS + c)));
        std::string n = std::to_string(r + 1);
        texts.push_back("=A" + n + "+B" + n);
        texts.push_back("=SUM(A" + n + ":D" + n + ")");
    }
    for (std::uint32_t r = 0; r < ROWS; ++r) {
        formulas.push_back({r, 8, texts[2 * r]});
        formulas.push_back({r, 9, texts[2 * r + 1]});
    }
    if (!wb.set_formulas(0, formulas)) std::abort();
    // Calculating here keeps that work out of the measured save.
    wb.recalc();
    std::vector<tavrinel_calc_xlsx::style::CellStyle> styles(STYLES);
    for (std::uint32_t i = 0; i < STYLES; ++i) {
        // Odd styles are bold, and each has its own colour: style 1 gets 4099, style 19 gets
        // 77881, all below the mask.
        styles[i].bold = i % 2 == 1;
        styles[i].font_color = (i * 4099) & 0xFFFFFF;
    }
    for (std::uint32_t r = 0; r < ROWS; ++r)
        for (std::uint32_t c = 0; c < COLS; ++c) {
            // Formats run diagonally, so neighbours in a row always differ. The decimals follow
            // from the same index: 7 gives 0.00, and 5 gives 0. with no digit after the point.
            std::uint32_t i = (r + c) % STYLES;
            // The loops produce places in ascending row and column order, so the end is the right
            // hint and spares a search for each of the million entries. Another loop order would
            // only cost time.
            b.extras.cell_styles.emplace_hint(b.extras.cell_styles.end(), xw::Place{0, r, c}, styles[i]);
            b.extras.number_formats.emplace_hint(b.extras.number_formats.end(), xw::Place{0, r, c},
                                                 "0." + std::string(i % 5, '0'));
        }
    b.extras.layouts.resize(2);
    // The reference is taken after the resize, which could otherwise move the layouts and leave it
    // dangling.
    auto& notes = b.extras.layouts[1];
    for (std::uint32_t k = 0; k < NOTES; ++k)
        notes.comments[{k, 0}] = {"a" + std::to_string(k % 7), "note " + std::to_string(k)};
    for (std::uint32_t k = 0; k < RULES; ++k) {
        tavrinel_calc_xlsx::cond::CondFormat f;
        // One cell per rule, in column B: k = 4 covers B5 and compares it with 4.
        f.areas = {{k, 1, k, 1}};
        f.kind.v = tavrinel_calc_xlsx::cond::CondKind::CellIs{tavrinel_calc_xlsx::cond::CellOp::GreaterThan,
                                                              std::to_string(k), std::nullopt};
        f.style.font_color = tavrinel_calc_xlsx::cond::Color{0xFF0000};
        notes.cond_formats.push_back(std::move(f));
    }
}

// Our generated parts deflated again, one entry each, as the writer does.
double deflate_seconds(const std::vector<std::uint8_t>& package) {
    auto zip = tavrinel_archive::zip::ZipArchive::open(package);
    if (!zip) std::abort();
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> parts;
    // Everything is inflated before the clock starts, with 2 GiB as the limit for a part. The
    // timed block then only packs.
    for (const auto& e : zip->entries()) parts.emplace_back(e.name, *zip->read(e, 1u << 31));
    return bench::median_seconds(3, [&] {
        tavrinel_archive::zip::ZipWriter w;
        for (const auto& [name, data] : parts) (void)w.add(name, data, true);
        auto done = std::move(w).finish();
        if (done.empty()) std::abort();
    });
}

std::string load() {
    return bench::shell("cut -d' ' -f1-3 /proc/loadavg");
}

// Median "seconds peak_kib" of a peer's own report.
std::pair<double, long> peer(const std::string& command, int rounds) {
    std::vector<double> times;
    long peak = 0;
    for (int i = 0; i < rounds; ++i) {
        std::istringstream in(bench::shell(command));
        double s = 0;
        long kib = 0;
        // One report that can't be read as two numbers gives up on the peer at once; the -1 tells
        // the caller to print it as not run.
        if (!(in >> s >> kib)) return {-1, 0};
        times.push_back(s);
        peak = std::max(peak, kib);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], peak};
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    fs::path dir = fs::temp_directory_path() / ("bench-calc-xlsx-write-" + std::to_string(getpid()));
    fs::create_directories(dir);
    Book book;
    make(book);
    std::vector<std::uint8_t> bytes;
    std::size_t heap = 0;
    // The scope is created inside the call, so each round measures its own peak and heap keeps the
    // last one. The package in bytes is likewise from the last round and serves all the steps
    // below.
    double ours = bench::median_seconds(rounds, [&] {
        peak_heap::Scope scope;
        bytes = xw::write_xlsx_with(book.wb, book.extras);
        heap = scope.above_start();
    });
    double deflating = deflate_seconds(bytes);
    fs::path ours_file = dir / "ours.xlsx";
    std::ofstream(ours_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::printf("load %s", load().c_str());
    std::printf("%-34s %8.3f s  %7.1f MiB heap  %6.1f MB file  deflating %.0f%%\n", "ours write_xlsx_with", ours,
                heap / 1048576.0, bytes.size() / 1e6, 100 * deflating / ours);

    if (argc > 2 && std::string_view(argv[2]) == "ours") {
        fs::remove_all(dir);
        return 0;
    }
    const std::string src = TAVRINEL_BENCH_SOURCE;
    const std::string node = "NODE_PATH='" + std::string(TAVRINEL_DEPS_DIR) + "/node_modules' node ";
    struct Peer {
        const char* name;
        std::string command;
    };
    std::vector<Peer> peers = {
        {"libxlsxwriter", std::string(TAVRINEL_LXW_PROGRAM) + " '" + (dir / "lxw.xlsx").string() + "'"},
        {"XlsxWriter (python3)",
         "/usr/bin/python3 '" + src + "/peers/book_xlsxwriter.py' '" + (dir / "xw.xlsx").string() + "'"},
        {"openpyxl write-only",
         "/usr/bin/python3 '" + src + "/peers/book_openpyxl.py' '" + (dir / "op.xlsx").string() + "'"},
        {"SheetJS XLSX.write", node + "'" + src + "/peers/book_node.js' sheetjs '" + (dir / "sj.xlsx").string() + "'"},
        {"ExcelJS streaming writer",
         node + "'" + src + "/peers/book_node.js' exceljs '" + (dir / "ej.xlsx").string() + "'"},
    };
    for (const Peer& p : peers) {
        // With no path configured for the libxlsxwriter program the command begins with the space
        // before its argument; such a peer is left out.
        if (std::string_view(p.command).starts_with(" ")) continue;
        // Error output is discarded so that only the report of seconds and KiB is parsed.
        auto [s, kib] = peer(p.command + " 2>/dev/null", rounds);
        if (s < 0) {
            std::printf("%-34s    (not run)\n", p.name);
            continue;
        }
        // Resident size covers the peer's whole process with its runtime, while our figure is heap
        // above the start of the save, so the two memory columns measure different things.
        std::printf("%-34s %8.3f s  %7.1f MiB peak resident   x%.1f of ours\n", p.name, s, kib / 1024.0, s / ours);
    }
    // LibreOffice: the conversion of our package less that of a one-cell one.
    std::string profile = "-env:UserInstallation=file://" + (dir / "profile").string();
    auto convert = [&](const fs::path& file) {
        // Half the rounds, but at least one: 5 rounds give 2 conversions.
        return bench::median_seconds(std::max(1, rounds / 2), [&] {
            bench::shell("soffice " + profile + " --headless --norestore --convert-to xlsx --outdir '" +
                         (dir / "lo").string() + "' '" + file.string() + "' >/dev/null 2>&1");
        });
    };
    Book small;
    small.wb.add_sheet("S");
    small.wb.set_value(0, 0, 0, Value(1.0));
    auto tiny = xw::write_xlsx_with(small.wb, small.extras);
    fs::path tiny_file = dir / "tiny.xlsx";
    std::ofstream(tiny_file, std::ios::binary)
        .write(reinterpret_cast<const char*>(tiny.data()), std::streamsize(tiny.size()));
    if (bench::shell("command -v soffice").empty()) {
        std::printf("%-34s    (not run)\n", "LibreOffice --convert-to xlsx");
    } else {
        convert(tiny_file);  // the profile is made on the first start
        // Measured after the first start, so creating the profile isn't part of the time
        // subtracted.
        double start_up = convert(tiny_file);
        double whole = convert(ours_file);
        // With 9 s for our package and 2 s for the small one, 7 s is reported and compared with
        // our time.
        std::printf("%-34s %8.3f s  (start-up %.3f s subtracted)   x%.1f of ours\n", "LibreOffice --convert-to xlsx",
                    whole - start_up, start_up, (whole - start_up) / ours);
    }
    std::printf("load %s", load().c_str());
    fs::remove_all(dir);
}
