// Reading whole workbook packages with read_xlsx, side by side with the
// peers over the same files, each in its own process.
//
// Speed: a book of 1,000,000 cells (three sheets of numbers, shared strings
// and shared formulas, 2,000 cell formats, comments, a drawing with
// pictures): ours beside SheetJS XLSX.read, openpyxl load_workbook and its
// read-only iteration, ExcelJS xlsx.load, and LibreOffice's conversion to
// CSV with its start-up (an empty book converted) taken off.
// Memory: a book of 10,000,000 number cells (ten sheets, no "r", no style),
// the peak resident size of a child process that only reads, ours and each
// peer's. Medians of the repetitions.
//
//   bench-calc-xlsx-package [repetitions]   (default 3; NO_PEERS=1, NO_BIG=1)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../common/median.h"
#include "../common/shell.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc/formula/address.h"

namespace {

namespace fs = std::filesystem;
namespace xlsx = tavrinel_calc_xlsx;

// The sizes hang together with literals further down. worksheet() declares columns 1 to 10 and
// sums A to H, so a new COLS needs both changed, and ten_million_book() writes its ten columns
// with a literal of its own.
constexpr int SHEETS = 3;
constexpr int ROWS = 33'334;  // three sheets of ten columns: 1,000,020 cells
constexpr int COLS = 10;
constexpr int FORMATS = 2'000;
constexpr int STRINGS = 5'000;
constexpr int COMMENTS = 200;
constexpr int BIG_SHEETS = 10;
constexpr int BIG_ROWS = 100'000;

const std::string MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string PKG = "http://schemas.openxmlformats.org/package/2006/relationships";
// Prefix of the spreadsheet content types. types() appends the tail, so "worksheet+xml" gives a
// sheet's full type; the drawing and VML types lie outside this prefix and are spelled out there.
const std::string CT = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// Takes zero-based positions. The row is written one-based, so row 99 in the tenth column (col 9)
// gives "J100".
std::string cell_ref(int row, int col) {
    return tavrinel_calc::ast::col_name(std::uint32_t(col)) + std::to_string(row + 1);
}

// One relationship entry. The target is resolved against the folder of the part that owns the
// .rels file, which is why a sheet reaches its comments by "../comments1.xml" while the workbook
// names "worksheets/sheet1.xml". The id must be the one the owning part quotes in its r:id or
// r:embed.
std::string rel(int id, const std::string& type, const std::string& target) {
    return "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + REL + "/" + type + "\" Target=\"" + target +
           "\"/>";
}

std::string rels(const std::string& inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + PKG + "\">" + inner +
           "</Relationships>";
}

// Builds one sheet as text. A row holds six numbers, three shared strings (columns B, E and H) and
// a formula in J. The relationship ids at the end are fixed: million_book() must supply rId3 for
// the legacy drawing on every sheet, and rId2 where drawing is true.
std::string worksheet(int sheet, bool drawing) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + MAIN + "\" xmlns:r=\"" + REL +
                    "\"><cols><col min=\"1\" max=\"10\" width=\"12\" customWidth=\"1\"/></cols><sheetData>";
    s.reserve(std::size_t(ROWS) * 420);
    for (int r = 0; r < ROWS; ++r) {
        s += "<row r=\"" + std::to_string(r + 1) + "\">";
        for (int c = 0; c < COLS; ++c) {
            const std::string ref = cell_ref(r, c);
            // The style runs through all the formats in step with the cells and wraps, so it stays
            // below the cellXfs count. On sheet 1 the first cell gets style 1, and the last cell
            // of row 200 gets (1990 + 9 + 1) % 2000 = 0.
            const std::string style = std::to_string((r * COLS + c + sheet) % FORMATS);
            // The last column is tested first because 9 % 3 is 0: without this branch it would
            // fall to the plain numbers below.
            if (c == COLS - 1) {
                s += "<c r=\"" + ref + "\" s=\"" + style + "\">";
                // Shared formulas come in groups of 100 rows. The first row of a group carries the
                // text and the range, the others just the group's si. Row index 250 has si 2 and
                // leans on the master at index 200, whose range is J201:J300. The min cuts the
                // last group, from index 33,300, at J33334 so that the range doesn't run past the
                // sheet.
                if (r % 100 == 0)
                    s += "<f t=\"shared\" ref=\"" + ref + ":" + cell_ref(std::min(r + 99, ROWS - 1), c) + "\" si=\"" +
                         std::to_string(r / 100) + "\">SUM(A" + std::to_string(r + 1) + ":H" + std::to_string(r + 1) +
                         ")</f>";
                else
                    s += "<f t=\"shared\" si=\"" + std::to_string(r / 100) + "\"/>";
                // The cached result is the row index, not the sum the formula would give.
                s += "<v>" + std::to_string(r) + "</v></c>";
            } else if (c % 3 == 1) {
                // The value is an index into the shared strings, and the modulo keeps it below
                // STRINGS. Row index 1 in column B gives 7 + 1 = 8, which is the ninth entry.
                s += "<c r=\"" + ref + "\" s=\"" + style + "\" t=\"s\"><v>" + std::to_string((r * 7 + c) % STRINGS) +
                     "</v></c>";
            } else {
                // std::to_string writes a double with six decimals, so row index 3 in column C is
                // stored as 2.750000. The longer digits are part of what the readers have to
                // parse.
                s += "<c r=\"" + ref + "\" s=\"" + style + "\"><v>" + std::to_string(r * 0.25 + c) + "</v></c>";
            }
        }
        s += "</row>";
    }
    s += "</sheetData>";
    // The schema wants drawing before legacyDrawing, so this order has to stay.
    if (drawing) s += "<drawing r:id=\"rId2\"/>";
    return s + "<legacyDrawing r:id=\"rId3\"/></worksheet>";
}

// Notes on column C of every tenth row, from C1 to C1991, with Cyrillic text so that multi-byte
// UTF-8 is read as well. The same part is written for each of the three sheets.
std::string comments() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><comments xmlns=\"" + MAIN +
                    "\"><authors><author>Автор</author></authors><commentList>";
    for (int i = 0; i < COMMENTS; ++i)
        s += "<comment ref=\"" + cell_ref(i * 10, 2) + "\" authorId=\"0\"><text><r><t>примечание " + std::to_string(i) +
             "</t></r></text></comment>";
    return s + "</commentList></comments>";
}

// The legacy shapes that go with the notes, one per comment and so counted by the same constant.
// They carry no anchor and no cell.
std::string vml() {
    std::string s =
        "<xml xmlns:v=\"urn:schemas-microsoft-com:vml\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\">";
    for (int i = 0; i < COMMENTS; ++i) s += "<v:shape><x:ClientData ObjectType=\"Note\"/></v:shape>";
    return s + "</xml>";
}

// Three pictures one below another, at rows 0, 20 and 40 of column index 12, clear of the ten data
// columns. Extents are in EMUs, 914,400 to the inch, so a side is a little over an inch. The
// embeds rId1 to rId3 must match the image relationships written in million_book().
std::string drawing_part() {
    std::string s =
        "<xdr:wsDr xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" xmlns:r=\"" +
        REL + "\">";
    for (int i = 0; i < 3; ++i)
        s += "<xdr:oneCellAnchor><xdr:from><xdr:col>12</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>" +
             std::to_string(i * 20) +
             "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:from><xdr:ext cx=\"952500\" cy=\"952500\"/><xdr:pic>"
             "<xdr:nvPicPr><xdr:cNvPr id=\"" +
             std::to_string(i + 2) + "\" name=\"p\"/><xdr:cNvPicPr/></xdr:nvPicPr><xdr:blipFill><a:blip r:embed=\"rId" +
             std::to_string(i + 1) +
             "\"/><a:stretch><a:fillRect/></a:stretch></xdr:blipFill><xdr:spPr><a:prstGeom prst=\"rect\"/></xdr:spPr>"
             "</xdr:pic><xdr:clientData/></xdr:oneCellAnchor>";
    return s + "</xdr:wsDr>";
}

// Builds the style table whose cellXfs the cells' s attributes index. The counts written in the
// headers are literals for number formats and fonts, so they must change together with the loop
// bounds.
std::string styles() {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"" + MAIN + "\"><numFmts count=\"20\">";
    // Custom number formats start at id 164, the ids below being left to the built-in ones. The
    // decimals go from one to six: i = 0 gives "0.0" and i = 5 gives "0.000000".
    for (int i = 0; i < 20; ++i)
        s += "<numFmt numFmtId=\"" + std::to_string(164 + i) + "\" formatCode=\"0." +
             std::string(std::size_t(i % 6 + 1), '0') + "\"/>";
    s += "</numFmts><fonts count=\"20\">";
    for (int i = 0; i < 20; ++i)
        s += "<font><sz val=\"" + std::to_string(8 + i % 10) + "\"/>" + (i % 2 ? "<b/>" : "") + "<color theme=\"" +
             std::to_string(i % 12) + "\"/><name val=\"Font" + std::to_string(i % 5) + "\"/></font>";
    s += "</fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill "
         "patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border/></borders><cellXfs count=\"" +
         std::to_string(FORMATS) + "\">";
    // Two in three entries use a custom number format, the third an id below 50. Entry 4 gets 168,
    // entry 3 gets 3. Because the fields cycle with periods of 20 and 50, the 2,000 entries hold
    // 120 different combinations; a reader that merges equal formats ends up with far fewer than
    // FORMATS.
    for (int i = 0; i < FORMATS; ++i)
        s += "<xf numFmtId=\"" + std::to_string(i % 3 ? 164 + i % 20 : i % 50) + "\" fontId=\"" +
             std::to_string(i % 20) + "\" fillId=\"0\" borderId=\"0\"/>";
    return s + "</cellXfs></styleSheet>";
}

// The entries are addressed by position, so their number must not fall below the STRINGS that
// worksheet() takes its indices modulo.
std::string shared_strings() {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"" + MAIN + "\">";
    for (int i = 0; i < STRINGS; ++i) s += "<si><t>строка номер " + std::to_string(i) + "</t></si>";
    return s + "</sst>";
}

// Lets the parts be handed over as text. add() passes a view of the characters, without a copy of
// its own. The finished bytes are taken by calling finish() on the moved writer, so a Zip is done
// with after that.
struct Zip {
    tavrinel_archive::zip::ZipWriter z;
    void add(const std::string& name, const std::string& text) {
        (void)z.add(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, true);
    }
};

// The content types of the package: defaults by file extension, overrides by part name. The
// overrides have to agree with the parts that are then added. With extras they name styles, shared
// strings, a comments part per sheet and one drawing, as million_book() writes them.
std::string types(int sheets, bool extras) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
        "Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" "
        "ContentType=\"image/png\"/><Default Extension=\"vml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/><Override "
        "PartName=\"/xl/workbook.xml\" ContentType=\"" +
        CT + "sheet.main+xml\"/>";
    for (int i = 1; i <= sheets; ++i)
        s += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i) + ".xml\" ContentType=\"" + CT +
             "worksheet+xml\"/>";
    if (extras) {
        s += "<Override PartName=\"/xl/styles.xml\" ContentType=\"" + CT + "styles+xml\"/>";
        s += "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"" + CT + "sharedStrings+xml\"/>";
        for (int i = 1; i <= sheets; ++i)
            s += "<Override PartName=\"/xl/comments" + std::to_string(i) + ".xml\" ContentType=\"" + CT +
                 "comments+xml\"/>";
        s += "<Override PartName=\"/xl/drawings/drawing1.xml\" "
             "ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>";
    }
    return s + "</Types>";
}

// Writes what both kinds of book have in common: content types, root relationships, the workbook
// and its relationships. The caller still has to add xl/worksheets/sheet1.xml and so on up to
// sheets, and with extras the styles, shared strings, comments and drawing as well.
void book_frame(Zip& z, int sheets, bool extras) {
    z.add("[Content_Types].xml", types(sheets, extras));
    z.add("_rels/.rels", rels(rel(1, "officeDocument", "xl/workbook.xml")));
    std::string wb =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + MAIN + "\" xmlns:r=\"" + REL + "\"><sheets>";
    std::string wb_rels;
    // The loop number serves as sheet name suffix, sheetId, relationship id and file name at once,
    // which keeps the workbook and its .rels in step.
    for (int i = 1; i <= sheets; ++i) {
        wb += "<sheet name=\"Лист" + std::to_string(i) + "\" sheetId=\"" + std::to_string(i) + "\" r:id=\"rId" +
              std::to_string(i) + "\"/>";
        wb_rels += rel(i, "worksheet", "worksheets/sheet" + std::to_string(i) + ".xml");
    }
    z.add("xl/workbook.xml", wb + "</sheets></workbook>");
    // Ids 100 and 101 keep clear of the sheets' own, which run from rId1 to the sheet count; that
    // holds for fewer than 100 sheets.
    if (extras) wb_rels += rel(100, "styles", "styles.xml") + rel(101, "sharedStrings", "sharedStrings.xml");
    z.add("xl/_rels/workbook.xml.rels", rels(wb_rels));
}

// Assembles the speed book in memory. The flag given to worksheet() and the rId2 relationship
// below hang on the same test, i == 1: a sheet that named a drawing without its relationship would
// point nowhere.
std::vector<std::uint8_t> million_book() {
    Zip z;
    book_frame(z, SHEETS, true);
    for (int i = 1; i <= SHEETS; ++i) {
        const std::string n = std::to_string(i);
        z.add("xl/worksheets/sheet" + n + ".xml", worksheet(i, i == 1));
        z.add("xl/comments" + n + ".xml", comments());
        z.add("xl/drawings/vmlDrawing" + n + ".vml", vml());
        std::string r = rel(1, "comments", "../comments" + n + ".xml") +
                        rel(3, "vmlDrawing", "../drawings/vmlDrawing" + n + ".vml");
        if (i == 1) r += rel(2, "drawing", "../drawings/drawing1.xml");
        z.add("xl/worksheets/_rels/sheet" + n + ".xml.rels", rels(r));
    }
    z.add("xl/drawings/drawing1.xml", drawing_part());
    z.add("xl/drawings/_rels/drawing1.xml.rels",
          rels(rel(1, "image", "../media/image1.png") + rel(2, "image", "../media/image2.png") +
               rel(3, "image", "../media/image3.png")));
    // The picture parts are filler, 20,000 equal bytes each and not real PNG data. They pack to
    // almost nothing, so they add parts to the package but little to its size.
    for (int i = 1; i <= 3; ++i) z.add("xl/media/image" + std::to_string(i) + ".png", std::string(20'000, char(i)));
    z.add("xl/styles.xml", styles());
    z.add("xl/sharedStrings.xml", shared_strings());
    return std::move(z.z).finish();
}

// Ten sheets of a million numbers, no "r" and no style.
std::vector<std::uint8_t> ten_million_book() {
    Zip z;
    book_frame(z, BIG_SHEETS, false);
    for (int i = 1; i <= BIG_SHEETS; ++i) {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + MAIN + "\"><sheetData>";
        s.reserve(std::size_t(BIG_ROWS) * 160);
        for (int r = 0; r < BIG_ROWS; ++r) {
            s += "<row>";
            // Without "r" a cell's place follows from its order in the row, and a row's from its
            // order in the sheet. The values wrap at 99,991: row index 9999 holds 99990 in its
            // first cell and 0 in its second.
            for (int c = 0; c < 10; ++c) s += "<c><v>" + std::to_string((r * 10 + c) % 99991) + "</v></c>";
            s += "</row>";
        }
        z.add("xl/worksheets/sheet" + std::to_string(i) + ".xml", s + "</sheetData></worksheet>");
    }
    return std::move(z.z).finish();
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and a peer
// started next sees all of it.
void write(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Cuts the load average out of the uptime line, so that a figure taken on a busy machine can be
// told. If the words aren't found, the whole output is returned. A missing newline does no harm,
// as substr stops at the end of the string.
std::string uptime() {
    std::string u = bench::shell("uptime");
    auto at = u.find("load average");
    return at == std::string::npos ? u : u.substr(at, u.find('\n', at) - at);
}

// Works on a copy, which it sorts. An even count gives the upper of the two middle values, so {1,
// 2, 3, 4} gives 3. With no values it gives -1, which mib() turns into the failure text.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// A peer command prints its seconds (or its peak kilobytes) on its last line.
double peer(const std::string& command, int rounds) {
    std::vector<double> out;
    for (int i = 0; i < rounds; ++i) {
        // The redirection is appended to the text, so it applies to the last command of the line:
        // node or python itself, or bc in the case of office().
        std::string text = bench::shell(command + " 2>/dev/null");
        // The search starts one character before the end to skip the closing newline. In
        // "note\n1.25\n", 10 characters long, it starts at 8 and finds the newline at 4, leaving
        // "1.25\n", where atof stops at the newline. A run that prints nothing adds no value, so
        // the median is then over fewer runs.
        auto cut = text.find_last_of('\n', text.size() >= 2 ? text.size() - 2 : 0);
        std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
        if (!last.empty()) out.push_back(std::atof(last.c_str()));
    }
    return median(out);
}

std::string deps() {
    return std::string(TAVRINEL_DEPS_DIR) + "/node_modules";
}

// The peers of the memory row run under a 4 GiB cap (the machine is
// shared): a peer that needs more reports a failure, shown as "over 4 GiB".
constexpr long CAP_KIB = 4L << 20;

// The script stands between single quotes in the shell line, so the bodies below must not contain
// any. With -e there is no script name in argv, hence the file is process.argv[1]. The cap is in
// MiB and limits V8's old-generation heap, not the process as a whole: buffers outside that heap
// aren't counted.
std::string node(const std::string& body, const fs::path& path, bool capped = false) {
    return "NODE_PATH='" + deps() + "' node " + (capped ? "--max-old-space-size=4096 " : "") + "-e '" + body + "' '" +
           path.string() + "'";
}

// The quoting rule of node() holds here too. ulimit -v counts in KiB and limits the address space
// of the shell and of the python it starts, so an allocation beyond it fails inside python and no
// figure is printed.
std::string python(const std::string& body, const fs::path& path, bool capped = false) {
    return (capped ? "ulimit -v " + std::to_string(CAP_KIB) + "; " : std::string()) + "/usr/bin/python3 -c '" + body +
           "' '" + path.string() + "'";
}

std::string mib(double kib) {
    if (kib <= 0) return "over 4 GiB (failed under the cap)";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f MiB", kib / 1024.0);
    return buf;
}

// The clock starts after the package is loaded and the file is in memory, so node's start-up and
// the disk stay out of the figure. The BigInt difference is in nanoseconds.
const std::string SHEETJS_TIME =
    "const X=require(\"xlsx\");const b=require(\"fs\").readFileSync(process.argv[1]);"
    "const t=process.hrtime.bigint();X.read(b,{cellFormula:true,cellStyles:true});"
    "console.log(Number(process.hrtime.bigint()-t)/1e9)";
// load() returns a promise, so the time is taken in its continuation; read straight after the
// call, the clock would miss most of the work.
const std::string EXCELJS_TIME =
    "const E=require(\"exceljs\");const b=require(\"fs\").readFileSync(process.argv[1]);"
    "const t=process.hrtime.bigint();new E.Workbook().xlsx.load(b).then(()=>"
    "console.log(Number(process.hrtime.bigint()-t)/1e9))";
// load_workbook is given the path, so reading the file is inside this figure, unlike in the two
// node scripts.
const std::string OPENPYXL_TIME =
    "import sys,time,openpyxl\nt=time.perf_counter()\nopenpyxl.load_workbook(sys.argv[1])\n"
    "print(time.perf_counter()-t)";
// In read-only mode the rows are parsed as they are iterated. Without the empty loop the figure
// would leave out most of the reading.
const std::string OPENPYXL_RO_TIME =
    "import sys,time,openpyxl\nt=time.perf_counter()\nwb=openpyxl.load_workbook(sys.argv[1],read_only=True)\n"
    "for ws in wb.worksheets:\n for row in ws.iter_rows(values_only=True): pass\nprint(time.perf_counter()-t)";

// LibreOffice's whole conversion in seconds, timed from outside.
std::string office(const fs::path& path, const fs::path& out) {
    // The profile sits in the bench's own directory, apart from the user's. soffice's output is
    // thrown away, so the difference computed by bc is the one line peer() finds. It includes
    // start-up, which main() subtracts.
    return "s=$(date +%s.%N); soffice -env:UserInstallation=file://" + (out / "profile").string() +
           " --headless --convert-to csv --outdir '" + out.string() + "' '" + path.string() +
           "' >/dev/null 2>&1; e=$(date +%s.%N); echo \"$e - $s\" | bc";
}

// maxRSS is in kilobytes, as is ru_maxrss on Linux in the python scripts and in our_peak(), so
// mib() can take them all alike.
const std::string SHEETJS_RSS =
    "const X=require(\"xlsx\");X.read(require(\"fs\").readFileSync(process.argv[1]));"
    "console.log(process.resourceUsage().maxRSS)";
const std::string EXCELJS_RSS =
    "const E=require(\"exceljs\");new E.Workbook().xlsx.readFile(process.argv[1]).then(()"
    "=>console.log(process.resourceUsage().maxRSS))";
const std::string OPENPYXL_RSS =
    "import sys,resource,openpyxl\nopenpyxl.load_workbook(sys.argv[1])\n"
    "print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)";
const std::string OPENPYXL_RO_RSS =
    "import sys,resource,openpyxl\nwb=openpyxl.load_workbook(sys.argv[1],read_only=True)\n"
    "for ws in wb.worksheets:\n for row in ws.iter_rows(values_only=True): pass\n"
    "print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)";

// Our peak in a child that only reads the file, in kilobytes.
long our_peak(const fs::path& path) {
    // Reading in a child gives it a peak of its own, apart from what this process reached while
    // building the books.
    const pid_t pid = fork();
    if (pid == 0) {
        std::ifstream in(path, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        auto book = xlsx::read_xlsx(bytes);
        // _exit skips the exit handlers and the stdio flush. With exit, lines still buffered in
        // the parent at the fork could be printed twice.
        _exit(book ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    // wait4 returns the usage of this one child, where RUSAGE_CHILDREN would give the largest over
    // the children waited for so far, the peers' shells included.
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const bool peers = !std::getenv("NO_PEERS");
    const fs::path dir = fs::temp_directory_path() / ("bench-package-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    const std::vector<std::uint8_t> file = million_book();
    const fs::path path = dir / "million.xlsx";
    write(path, file);
    std::size_t cells = 0;
    // The book is read from the bytes in memory, so no disk time is counted. The cell count is set
    // back in each round; otherwise it would add up over the repetitions.
    const double ours = bench::median_seconds(rounds, [&] {
        auto book = xlsx::read_xlsx(file);
        if (!book) {
            std::fprintf(stderr, "%s\n", book.error().message.c_str());
            std::exit(1);
        }
        cells = 0;
        for (const auto& s : book->sheets) cells += s.cells.size();
    });
    std::printf("book of %zu cells in %d sheets, %d formats, %zu bytes packed; %s\n", cells, SHEETS, FORMATS,
                file.size(), uptime().c_str());
    std::printf("  ours read_xlsx %.3f s\n", ours);
    if (peers) {
        const double sj = peer(node(SHEETJS_TIME, path), rounds);
        std::printf("  SheetJS XLSX.read %.3f s (%.1fx ours); %s\n", sj, sj / ours, uptime().c_str());
        const double ej = peer(node(EXCELJS_TIME, path), rounds);
        std::printf("  ExcelJS xlsx.load %.3f s (%.1fx ours)\n", ej, ej / ours);
        const double op = peer(python(OPENPYXL_TIME, path), rounds);
        const double ro = peer(python(OPENPYXL_RO_TIME, path), rounds);
        std::printf("  openpyxl load_workbook %.3f s (%.1fx ours), read-only iteration %.3f s (%.1fx ours); %s\n", op,
                    op / ours, ro, ro / ours, uptime().c_str());
        // A book with one empty sheet and no extras. Converting it costs LibreOffice its start-up
        // and little else, which is what gets subtracted from the whole.
        Zip empty;
        book_frame(empty, 1, false);
        empty.add("xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + MAIN + "\"><sheetData/></worksheet>");
        const fs::path empty_path = dir / "empty.xlsx";
        write(empty_path, std::move(empty.z).finish());
        (void)bench::shell(office(empty_path, dir));  // the profile is made once, outside the figures
        const double start = peer(office(empty_path, dir), rounds);
        const double whole = peer(office(path, dir), rounds);
        std::printf("  LibreOffice --convert-to csv %.3f s less start-up %.3f s = %.3f s (%.1fx ours); %s\n", whole,
                    start, whole - start, (whole - start) / ours, uptime().c_str());
    }

    if (std::getenv("NO_BIG")) return 0;
    const fs::path big = dir / "ten-million.xlsx";
    // The packed book is a temporary and is freed at the end of this statement, before our_peak()
    // forks, so the child doesn't start out with a copy of it.
    write(big, ten_million_book());
    std::printf("book of 10,000,000 number cells, %zu bytes packed: peak resident size of a reading child; %s\n",
                static_cast<std::size_t>(fs::file_size(big)), uptime().c_str());
    std::printf("  ours %s\n", mib(double(our_peak(big))).c_str());
    if (peers) {
        // The peaks are taken from a single run, not from the repetitions. A peer that prints no
        // figure comes back as -1 and is shown as failed.
        std::printf("  SheetJS %s\n", mib(peer(node(SHEETJS_RSS, big, true), 1)).c_str());
        std::printf("  ExcelJS %s\n", mib(peer(node(EXCELJS_RSS, big, true), 1)).c_str());
        std::printf("  openpyxl read-only %s\n", mib(peer(python(OPENPYXL_RO_RSS, big), 1)).c_str());
        std::printf("  openpyxl %s; %s\n", mib(peer(python(OPENPYXL_RSS, big, true), 1)).c_str(), uptime().c_str());
    }
    fs::remove_all(dir);
    return 0;
}
