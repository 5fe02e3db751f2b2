// Reading one large worksheet: 100,000 rows of 10 cells (numbers, shared
// strings, one formula in ten, most of them in shared groups) with 5,000
// cell formats. Ours: the package layer's inflate and parse of the part,
// then the side model, shared-formula expansion, cells and styles. Beside
// it, in their own processes over the same file, SheetJS's XLSX.read with
// cellFormula and openpyxl's read-only iteration, both whole reads. Then one
// shared group of 1,000,000 members expanded (the master parsed once).
// Medians of the repetitions.
//
//   bench-calc-xlsx-worksheet [repetitions]   (default 5)
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/median.h"
#include "../common/shell.h"
#include "codec-ooxml/package/opc.h"
#include "codec-ooxml/xml/xml.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/cells/cell_data.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"
#include "tavrinel-calc/formula/address.h"

namespace {

namespace fs = std::filesystem;
namespace xlsx = tavrinel_calc_xlsx;

// Must stay a multiple of 100: the first row of a shared group names a range ending 99 rows
// further down, which would otherwise run past the last row.
constexpr int ROWS = 100'000;
constexpr int COLS = 10;
// Length of the cellXfs list and modulus for the cells' style numbers, which keeps every style
// number within the list.
constexpr int FORMATS = 5'000;
constexpr int STRINGS = 1'000;
constexpr int GROUP = 1'000'000;

const std::string MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Row and column are zero-based, while the row in the text counts from 1: row 0, column 9 gives
// J1.
std::string cell_ref(int row, int col) {
    return tavrinel_calc::ast::col_name(std::uint32_t(col)) + std::to_string(row + 1);
}

// Column J holds the formulas: shared groups of 100 rows, and every tenth
// group a plain formula per row.
std::string worksheet() {
    // The prefix-free default namespace applies to all elements below, so none of them needs a
    // prefix.
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + MAIN +
                    "\"><sheetFormatPr defaultRowHeight=\"15\"/><cols><col min=\"1\" max=\"10\" width=\"12\" "
                    "customWidth=\"1\"/></cols><sheetData>";
    // Reserves about 42 MB up front, so the string isn't copied again and again as it grows.
    s.reserve(std::size_t(ROWS) * 420);
    for (int r = 0; r < ROWS; ++r) {
        s += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (int c = 0; c < COLS; ++c) {
            std::string ref = cell_ref(r, c);
            // Numbers the cells row by row and wraps at 5,000, so the pattern repeats every 500
            // rows and each format is used by 200 cells.
            std::string style = std::to_string((r * COLS + c) % FORMATS);
            if (c == COLS - 1) {
                // Rows 0 to 99 form group 0, and so on up to 999. Groups ending in 9 get plain
                // formulas, so 900 groups are shared and 10,000 rows have a formula text of their
                // own.
                int group = r / 100;
                s += "<c r=\"" + ref + "\" s=\"" + style + "\">";
                if (group % 10 == 9) {
                    s += "<f>SUM(A" + std::to_string(r + 1) + ":H" + std::to_string(r + 1) + ")</f>";
                } else if (r % 100 == 0) {
                    // Only the first row of a group holds the text and range. Row index 100 writes
                    // J101 with range J101:J200, si 1 and SUM(A101:H101)*$A$1; for J102 the sum
                    // moves on to row 102 while $A$1 stays.
                    s += "<f t=\"shared\" ref=\"" + ref + ":" + cell_ref(r + 99, c) + "\" si=\"" +
                         std::to_string(group) + "\">SUM(A" + std::to_string(r + 1) + ":H" + std::to_string(r + 1) +
                         ")*$A$1</f>";
                } else {
                    // A member names its group by si alone and has no text, so its formula can
                    // only come from the group's first cell, which precedes it in the sheet.
                    s += "<f t=\"shared\" si=\"" + std::to_string(group) + "\"/>";
                }
                // The stored value is the row index, not the formula's result. The benchmark reads
                // formulas and values without calculating them.
                s += "<v>" + std::to_string(r) + "</v></c>";
            } else if (c % 3 == 1) {
                // Columns B, E and H hold an index into the shared strings; the modulus keeps it
                // below their number.
                s += "<c r=\"" + ref + "\" s=\"" + style + "\" t=\"s\"><v>" + std::to_string((r + c) % STRINGS) +
                     "</v></c>";
            } else {
                // to_string writes six decimals, so row 1, column 2 gives 2.250000 and all number
                // cells have a fraction to parse.
                s += "<c r=\"" + ref + "\" s=\"" + style + "\"><v>" + std::to_string(r * 0.25 + c) + "</v></c>";
            }
        }
        s += "</row>";
    }
    return s + "</sheetData></worksheet>";
}

// Builds the style lists that the xf entries point into by position, so the number of fonts, fills
// and borders written must cover the moduli used in the last loop.
std::string styles() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + MAIN + "\"><fonts count=\"50\">";
    for (int i = 0; i < 50; ++i)
        s += "<font><sz val=\"" + std::to_string(8 + i % 10) + "\"/>" + (i % 2 ? "<b/>" : "") + "<color theme=\"" +
             std::to_string(i % 12) + "\" tint=\"0.25\"/><name val=\"Font" + std::to_string(i % 5) + "\"/></font>";
    // These two fills come before the 50 solid ones, which makes 52 and matches both the count
    // attribute and the fillId modulus.
    s += "</fonts><fills count=\"52\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
         "patternType=\"gray125\"/></fill>";
    for (int i = 0; i < 50; ++i) {
        char rgb[16];
        // The largest product, for i = 49, is 93F657 in hex, so six digits suffice and the text
        // takes 9 of the 16 bytes with its terminator.
        std::snprintf(rgb, sizeof rgb, "FF%06X", i * 0x030507);
        s +=
            std::string("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"") + rgb + "\"/></patternFill></fill>";
    }
    s += "</fills><borders count=\"2\"><border/><border><left style=\"thin\"><color indexed=\"8\"/></left><right "
         "style=\"medium\"/><top/><bottom style=\"double\"><color rgb=\"FF0000FF\"/></bottom></border></borders>"
         "<cellXfs count=\"" +
         std::to_string(FORMATS) + "\">";
    // The fields repeat with periods 50, 52, 2 and 4, so the combination repeats after 1,300
    // entries: xf 1300 equals xf 0. The 5,000 formats thus hold 1,300 different ones.
    for (int i = 0; i < FORMATS; ++i)
        s += "<xf numFmtId=\"0\" fontId=\"" + std::to_string(i % 50) + "\" fillId=\"" + std::to_string(i % 52) +
             "\" borderId=\"" + std::to_string(i % 2) + "\"><alignment horizontal=\"center\" indent=\"" +
             std::to_string(i % 4) + "\"/></xf>";
    return s + "</cellXfs></styleSheet>";
}

// The position of an item is its index, the number that the cells of type s store.
std::string shared_strings() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + MAIN + "\" count=\"" +
                    std::to_string(STRINGS) + "\">";
    for (int i = 0; i < STRINGS; ++i) s += "<si><t>string number " + std::to_string(i) + "</t></si>";
    return s + "</sst>";
}

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Puts together the smallest set of parts this benchmark needs. They refer to one another by name
// and id, so renaming one means changing its content type and its relationship too.
std::vector<std::uint8_t> package(const std::string& sheet) {
    tavrinel_archive::zip::ZipWriter z;
    auto add = [&](const std::string& name, const std::string& text) { (void)z.add(name, bytes(text), true); };
    add("[Content_Types].xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
        "PartName=\"/xl/worksheets/sheet1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/><Override "
        "PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/><Override "
        "PartName=\"/xl/sharedStrings.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/></Types>");
    // The entry point: the package-level relationship leads to the workbook, whose own
    // relationships lead on to sheet, styles and strings.
    add("_rels/.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" Type=\"" +
            REL + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    add("xl/workbook.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + MAIN + "\" xmlns:r=\"" +
                               REL +
                               "\"><sheets><sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    // rId1 must equal the r:id on the sheet element in the workbook. Targets are relative to the
    // xl folder.
    add("xl/_rels/workbook.xml.rels",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
            REL + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + REL +
            "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + REL +
            "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    add("xl/worksheets/sheet1.xml", sheet);
    add("xl/styles.xml", styles());
    add("xl/sharedStrings.xml", shared_strings());
    // Finishing consumes the writer, so z can't take further parts after this.
    return std::move(z).finish();
}

// Fetches a part and parses it into a tree, ending the program on failure so that callers need no
// check. Timed as a whole, it gives the inflate and parse figure.
tavrinel_xml::Element part(const codec_ooxml::opc::Package& p, const std::string& name) {
    auto b = p.part(name);
    // Two checks, first that the lookup itself succeeded and then that it holds a part.
    if (!b || !*b) {
        std::fprintf(stderr, "missing %s\n", name.c_str());
        std::exit(1);
    }
    // The span only views the bytes held by b, which therefore has to live until the parse is
    // done.
    auto root = codec_ooxml::xml::parse(std::span<const std::uint8_t>(**b));
    if (!root) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), root.error().display().c_str());
        std::exit(1);
    }
    // Moving the tree out avoids a copy of it that would count towards the measured time.
    return std::move(*root);
}

// Reads the number of seconds a peer prints. No output at all gives -1, so a peer that couldn't
// run shows up as a negative time.
double peer_seconds(const std::string& command) {
    std::string out = bench::shell(command);
    return out.empty() ? -1 : std::atof(out.c_str());
}

std::string uptime() {
    // Only the part from the load average on is kept; if the words are absent the whole output is
    // returned.
    std::string u = bench::shell("uptime");
    auto at = u.find("load average");
    return at == std::string::npos ? u : u.substr(at);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    // The process id in the name keeps two runs at the same time out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("bench-worksheet-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Our side opens these bytes from memory; the copy on disk is for the peers.
    const std::vector<std::uint8_t> file = package(worksheet());
    const fs::path path = dir / "large.xlsx";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // any peer opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    auto pkg = codec_ooxml::opc::Package::open(file);
    if (!pkg) return 1;

    // The styles and strings parts are small: parsed once, outside the figure.
    auto styles_root = part(*pkg, "xl/styles.xml");
    std::vector<tavrinel_calc::value::Text> strings;
    auto sst = part(*pkg, "xl/sharedStrings.xml");
    // Order matters: a cell's shared-string index is used as a position in this list.
    for (const auto& si : sst.children_named("x:si")) strings.emplace_back(xlsx::string_item(si));

    std::size_t cells = 0;
    // Declared outside the timed call because the tree from the last round is the input of all the
    // later measurements.
    tavrinel_xml::Element root;
    double parse = bench::median_seconds(rounds, [&] { root = part(*pkg, "xl/worksheets/sheet1.xml"); });
    // The complete read after parsing. The formulas have to be expanded before the cells, since
    // read_cells takes them as an argument, and a failure in either ends the run without figures.
    double read = bench::median_seconds(rounds, [&] {
        auto layout = xlsx::sheet_layout::SheetLayout::read(root.children);
        auto formulas = xlsx::shared::expand(root.children);
        if (!formulas) std::exit(1);
        xlsx::SheetCells out;
        if (!xlsx::read_cells(root, "Data", strings, *formulas, out)) std::exit(1);
        auto list = xlsx::style::read_cell_styles(styles_root, xlsx::style::Theme::DEFAULT);
        // Multiplying by 0 makes the styles and the layout count as used without changing the
        // number of cells reported.
        cells = out.cells.size() + list.size() * 0 + layout.col_widths.size() * 0;
    });
    // From here each step is timed again by itself. The medians come from separate runs, so their
    // sum need not equal the joint figure.
    double t_layout =
        bench::median_seconds(rounds, [&] { (void)xlsx::sheet_layout::SheetLayout::read(root.children); });
    double t_expand = bench::median_seconds(rounds, [&] { (void)xlsx::shared::expand(root.children); });
    // Expanded once outside the clock, so that the cells figure holds no formula expansion.
    auto formulas = xlsx::shared::expand(root.children);
    double t_cells = bench::median_seconds(rounds, [&] {
        xlsx::SheetCells out;
        (void)xlsx::read_cells(root, "Data", strings, *formulas, out);
    });
    double t_styles = bench::median_seconds(
        rounds, [&] { (void)xlsx::style::read_cell_styles(styles_root, xlsx::style::Theme::DEFAULT); });
    std::printf("worksheet of %d x %d cells (%zu read), %d formats, %zu bytes packed; %s", ROWS, COLS, cells, FORMATS,
                file.size(), uptime().c_str());
    std::printf("  ours: inflate+parse %.3f s, side model+shared+cells+styles %.3f s, together %.3f s\n", parse, read,
                parse + read);
    std::printf("    apart: side model %.3f s, shared formulas %.3f s, cells %.3f s, styles %.3f s\n", t_layout,
                t_expand, t_cells, t_styles);

    const std::string deps = std::string(TAVRINEL_DEPS_DIR) + "/node_modules";
    // The clock starts inside the script after the library is loaded and the file read, so neither
    // node's start nor disk access counts.
    const std::string sheetjs =
        "NODE_PATH='" + deps +
        "' node -e 'const X=require(\"xlsx\");const b=require(\"fs\").readFileSync(process.argv[1]);"
        "const t=process.hrtime.bigint();X.read(b,{cellFormula:true});"
        "console.log(Number(process.hrtime.bigint()-t)/1e9)' '" +
        path.string() + "'";
    // The import comes before the clock. Read-only mode delivers rows lazily, so all of them are
    // walked to make it a whole read.
    const std::string openpyxl =
        "/usr/bin/python3 -c 'import sys,time,openpyxl\nt=time.perf_counter()\n"
        "wb=openpyxl.load_workbook(sys.argv[1],read_only=True)\nfor row in wb.active.iter_rows(values_only=True): "
        "pass\n"
        "print(time.perf_counter()-t)' '" +
        path.string() + "'";
    std::vector<double> sj, op;
    // NO_PEERS=1 leaves the two peers out, for quick runs of our side.
    for (int i = 0; i < (std::getenv("NO_PEERS") ? 0 : rounds); ++i) {
        sj.push_back(peer_seconds(sheetjs));
        op.push_back(peer_seconds(openpyxl));
    }
    std::sort(sj.begin(), sj.end());
    std::sort(op.begin(), op.end());
    // Without peer runs the lists are empty; the 0 avoids indexing them, and the next condition
    // leaves the line out.
    double sj_m = sj.empty() ? 0 : sj[sj.size() / 2], op_m = op.empty() ? 0 : op[op.size() / 2];
    if (!sj.empty())
        std::printf("  SheetJS XLSX.read %.3f s (%.1fx ours), openpyxl read-only %.3f s (%.1fx ours); %s", sj_m,
                    sj_m / (parse + read), op_m, op_m / (parse + read), uptime().c_str());

    // One shared group of a million members.
    std::string big = "<worksheet xmlns=\"" + MAIN + "\"><sheetData>";
    // About 60 MB reserved for one short row per member.
    big.reserve(std::size_t(GROUP) * 60);
    for (int r = 0; r < GROUP; ++r) {
        big += "<row r=\"" + std::to_string(r + 1) + "\"><c r=\"B" + std::to_string(r + 1) + "\">";
        // The range starts fixed at $C$1 and ends relative, so each member differs: B1 has
        // A1*2+SUM($C$1:C1), and B3 becomes A3*2+SUM($C$1:C3).
        big += r == 0 ? "<f t=\"shared\" ref=\"B1:B" + std::to_string(GROUP) + "\" si=\"0\">A1*2+SUM($C$1:C1)</f>"
                      : "<f t=\"shared\" si=\"0\"/>";
        big += "</c></row>";
    }
    big += "</sheetData></worksheet>";
    auto group_root = codec_ooxml::xml::parse(big);
    if (!group_root) return 1;
    std::size_t members = 0;
    // The text is already parsed, so only the expansion is timed. A failed expansion shows as 0
    // members.
    double expand = bench::median_seconds(rounds, [&] {
        auto f = xlsx::shared::expand(group_root->children);
        members = f ? f->size() : 0;
    });
    std::printf("  one shared group of %zu members expanded in %.3f s; %s", members, expand, uptime().c_str());
    fs::remove_all(dir);
    return 0;
}
