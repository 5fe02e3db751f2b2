// The side model of each fixture worksheet written back by the head, row and
// tail writers into a copy of its package (tests/data/replace_parts.py), the
// sheet data kept. The parts pass xmllint; openpyxl, SheetJS and ExcelJS read
// the same layout from the copy as from the original; LibreOffice converts
// the copies and originals alike to CSV in one call; our reader reads the
// copy back to an equal side model.
//
// Differences the writer makes on purpose:
// - the side model holds a width in characters rounded to hundredths, so a
//   file width off the 1/256 grid of its pixel count comes back as the grid
//   value of the same pixels (8.43 as 8.42578125, LibreOffice's 9.14 as
//   9.140625): the same width on screen;
// - a column of the default width that is hidden, outlined or collapsed is
//   written with that width and no customWidth (a col element needs a
//   width), so a reader that reports every width would gain one (these
//   fixtures have none such);
// - the legacy password hash is written in capitals, and flags as "1" where
//   LibreOffice writes "true", which SheetJS and ExcelJS read only as "1"
//   (so they see LibreOffice's hidden rows and protection only in the copy);
// - the kept text of the sheetProtection element is the one read: the copy
//   holds our spelling of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "codec-ooxml/package/opc.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"
#include "tavrinel-calc-xlsx/sheet/sheet_layout.h"
#include "tools.h"

namespace xlsx = tavrinel_calc_xlsx;
namespace raw = tavrinel_calc_xlsx::raw;
namespace fs = sheet_test::fs;
using xlsx::sheet_layout::SheetLayout;
using Lines = std::vector<std::string>;

namespace TAVRINEL_FILE_LOCAL {

// What the writers below leave to the XLSX writer: kept as the source has them.
const std::vector<std::string> KEPT_AFTER = {"drawing",    "legacyDrawing", "legacyDrawingHF", "drawingHF",  "picture",
                                             "oleObjects", "controls",      "webPublishItems", "tableParts", "extLst"};

// Gathers the zero-based numbers of the rows that carry a height, a custom height, a hidden flag,
// a collapsed flag or an outline level. The set drops repeats, so a row both hidden and collapsed
// is listed once, and yields ascending order, which the single forward walk in sheet_data depends
// on.
std::vector<std::uint32_t> attr_rows(const SheetLayout& s) {
    std::set<std::uint32_t> rows(s.hidden_rows.begin(), s.hidden_rows.end());
    rows.insert(s.collapsed_rows.begin(), s.collapsed_rows.end());
    for (const auto* m : {&s.row_heights, &s.custom_row_heights})
        for (auto [r, _] : *m) rows.insert(r);
    for (auto [r, _] : s.row_levels) rows.insert(r);
    return {rows.begin(), rows.end()};
}

// The sheet data with each row's attributes from the side model, and rows
// that hold only attributes added in their place.
std::string sheet_data(std::string_view data, const SheetLayout& s) {
    // Rows that must appear in the result even where the source has no element for them.
    std::vector<std::uint32_t> pending = attr_rows(s);
    // Cursor into pending, shared by flush_to and the loop below. It never moves back, so a row is
    // written at most once from this list.
    std::size_t next = 0;
    std::string out = "<sheetData>";
    // Writes an empty element for each pending row strictly before the given one. With pending {1,
    // 4} and row 4 it writes r="2" and stops, leaving 4 for the source's own element. The
    // attribute text is joined straight after the closing quote of r, so row_attrs has to supply
    // its own leading space.
    auto flush_to = [&](std::uint64_t row) {
        for (; next < pending.size() && pending[next] < row; ++next)
            out += "<row r=\"" + std::to_string(pending[next] + 1) + "\"" + s.row_attrs(pending[next]) + "/>";
    };
    // Zero-based number of the row in hand. It is 64 bits wide so that it compares with the limit
    // of 2^32 passed at the end.
    std::uint64_t row = 0;
    for (const raw::Span& span : raw::children(data)) {
        std::string element(data.substr(span.start, span.end - span.start));
        if (span.name != "row") continue;
        // The file counts rows from one, so r="5" gives 4. A row without r keeps the number left
        // by the increment at the end of the loop, that is, the one after the previous row.
        if (auto r = raw::attr(element, "r")) row = std::stoull(std::string(*r)) - 1;
        // Rows that hold only attributes go in before this element, which keeps the row numbers
        // ascending in the part.
        flush_to(row);
        // The source has this row itself, so its pending entry is used up here; otherwise the next
        // flush would write a second element with the same number.
        if (next < pending.size() && pending[next] == row) ++next;
        // The old attributes go first, since the model's own are inserted next and an attribute
        // given twice would make the XML ill-formed. It also means a flag the model has lost is
        // missing from the copy and shows up in the comparisons.
        for (const char* name : {"ht", "customHeight", "hidden", "outlineLevel", "collapsed"})
            element = raw::remove_attr(element, name);
        // Position 4 is just past "<row", so the new attributes come ahead of those kept, such as
        // r, spans or the style.
        element.insert(4, s.row_attrs(std::uint32_t(row)));
        out += element;
        ++row;
    }
    // 2^32 is above any 32-bit row number, so this writes all the rows left after the last one in
    // the source.
    flush_to(std::uint64_t{1} << 32);
    return out + "</sheetData>";
}

// Builds the new part in the order root start tag, head, sheet data, tail, kept elements, root end
// tag. A child of the source that is neither sheetData nor listed in KEPT_AFTER is not copied: it
// reaches the result only if the side model holds it and the head or tail writer puts it out. That
// is what makes the later comparisons a test of those writers.
std::string rewrite(std::string_view src, const SheetLayout& s, const xlsx::cond::DxfRegistrar& dxf) {
    std::vector<raw::Span> kids = raw::children(src);
    // Without children there is no place to split the text, and kids.front() below would be
    // undefined.
    if (kids.empty()) return std::string(src);
    // All that precedes the first child is taken as it stands, with the root's namespace
    // declarations, which the prefixes in the kept elements still need.
    std::string out(src.substr(0, kids.front().start));
    out += s.head_xml();
    for (const raw::Span& k : kids)
        if (k.name == "sheetData") out += sheet_data(src.substr(k.start, k.end - k.start), s);
    out += s.tail_xml_with(dxf);
    // The kept elements follow in the order of the source, not of the list, which serves for
    // membership alone.
    for (const raw::Span& k : kids)
        if (std::find(KEPT_AFTER.begin(), KEPT_AFTER.end(), k.name) != KEPT_AFTER.end())
            out += src.substr(k.start, k.end - k.start);
    // The last "</" in the text opens the end tag of the root, so this copies that tag and
    // whatever trails it.
    out += src.substr(src.rfind("</"));
    return out;
}

std::vector<std::uint8_t> bytes_of(const fs::path& p) {
    std::string s = sheet_test::read_file(p);
    return {s.begin(), s.end()};
}

// The name is the key throughout: it forms the file names of the private original, the parts and
// the copy, indexes the maps of Rewritten and selects the entries of a Difference list.
struct Fixture {
    std::string name;
    fs::path path;
    bool exceljs;  // ExcelJS cannot open openpyxl's comment parts nor rows without "r"
};

const fs::path& work() {
    // Made on the first call and kept, so the "parts" and "copies" directories exist before
    // anything is written to them.
    static const fs::path dir = [] {
        fs::path d = sheet_test::scratch() / "rewrite";
        fs::create_directories(d / "parts");
        fs::create_directories(d / "copies");
        return d;
    }();
    return dir;
}

// The fixtures of the worksheet readers' tests: made by their scripts, and
// the committed LibreOffice re-saves.
const std::vector<Fixture>* fixtures() {
    // Runs the scripts once per process. A null result is remembered too, so after one failure the
    // later tests get null at once, without a new attempt. The list is not freed and its fixtures
    // keep their addresses to the end.
    static const std::vector<Fixture>* made = []() -> const std::vector<Fixture>* {
        if (!sheet_test::have_python_module("openpyxl") || !sheet_test::have_python_module("xlsxwriter"))
            return nullptr;
        fs::path books = work() / "books", sheets = work() / "sheets";
        fs::create_directories(books);
        if (!sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("make_books.py")) + " " +
                             sheet_test::quote(books.string())) ||
            !sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("make_sheets.py")) + " " +
                             sheet_test::quote(sheets.string())))
            return nullptr;
        fs::path data(TAVRINEL_TEST_DATA);
        auto* list = new std::vector<Fixture>{
            {"openpyxl", books / "openpyxl.xlsx", false},           {"hand", books / "hand.xlsx", false},
            {"xlsxwriter", sheets / "xlsxwriter.xlsx", true},       {"rules-openpyxl", sheets / "openpyxl.xlsx", true},
            {"lo-openpyxl", data / "books/lo-openpyxl.xlsx", true}, {"lo-hand", data / "books/lo-hand.xlsx", true},
        };
        // Under names of their own: the peers' accounts are keyed by file name.
        fs::create_directories(work() / "originals");
        // Two sources are both called openpyxl.xlsx, one under books and one under sheets. Here
        // they become openpyxl.xlsx and rules-openpyxl.xlsx, and the rewritten copies take the
        // same file names in their own directory.
        for (Fixture& f : *list) {
            fs::path own = work() / "originals" / (f.name + ".xlsx");
            fs::copy_file(f.path, own, fs::copy_options::overwrite_existing);
            // From here on the path means the private copy, so the tests do not read the generated
            // or committed file directly.
            f.path = own;
        }
        return list;
    }();
    return made;
}

// Result of the one rewriting run. When error is set the maps and parts hold just the fixtures
// finished before it, so the tests check error before they use the rest.
struct Rewritten {
    std::string error;                       // empty when all went well
    std::vector<fs::path> parts;             // the written worksheet parts
    std::map<std::string, fs::path> copies;  // by fixture name
    // The books as read from the originals, against which the copies are compared after being read
    // back.
    std::map<std::string, xlsx::XlsxBook> originals;
};

// Writes every fixture's copy once.
const Rewritten& rewritten() {
    // Dereferences fixtures() without a check, so a caller must first have made sure that it is
    // not null. The work happens on the first call, inside whichever test comes first, and the
    // others share its files.
    static const Rewritten done = [] {
        Rewritten out;
        for (const Fixture& f : *fixtures()) {
            auto bytes = bytes_of(f.path);
            auto book = xlsx::read_xlsx(bytes);
            auto package = codec_ooxml::opc::Package::open(bytes);
            if (!book || !package) {
                out.error = f.name + ": does not read";
                return out;
            }
            // Gives the number by which a conditional format refers to a differential format. The
            // worksheets are the parts handed over for replacement, so the number must be the
            // position in the original styles. A format comes either as a parsed style, compared
            // by value with dxfs, or as XML text, compared with dxf_xml; of equal entries the
            // first is taken.
            auto dxf = [&](const xlsx::cond::Dxf& d) -> std::size_t {
                if (auto* style = std::get_if<const xlsx::cond::DiffStyle*>(&d.v)) {
                    auto it = std::find(book->dxfs.begin(), book->dxfs.end(), **style);
                    if (it != book->dxfs.end()) return std::size_t(it - book->dxfs.begin());
                } else {
                    auto text = std::get<std::string_view>(d.v);
                    auto it = std::find(book->dxf_xml.begin(), book->dxf_xml.end(), text);
                    if (it != book->dxf_xml.end()) return std::size_t(it - book->dxf_xml.begin());
                }
                // Records a failure without stopping, in the test that happened to trigger the
                // rewriting. The 0 merely lets the writer go on.
                ADD_FAILURE() << f.name << ": a differential format the styles part lacks";
                return 0;
            };
            std::string args;
            for (std::size_t i = 0; i < book->sheets.size(); ++i) {
                // Sheet i of the book is paired with the part numbered i + 1, so the first sheet
                // is xl/worksheets/sheet1.xml. This holds for fixtures whose parts are numbered in
                // the order of the workbook; another one would need its relationships followed.
                std::string part = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
                auto src = package->part(part);
                // Both the result of the call and the value inside it are tested, since the next
                // step reaches through the two.
                if (!src || !*src) {
                    out.error = f.name + ": no " + part;
                    return out;
                }
                std::string text((*src)->begin(), (*src)->end());
                fs::path file = work() / "parts" / (f.name + "-sheet" + std::to_string(i + 1) + ".xml");
                sheet_test::write_file(file, rewrite(text, book->sheets[i].layout, dxf));
                out.parts.push_back(file);
                // One "part=file" argument per sheet, so that the script replaces all the
                // worksheets of a package in a single run.
                args += " " + sheet_test::quote(part + "=" + file.string());
            }
            fs::path copy = work() / "copies" / (f.name + ".xlsx");
            if (!sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("replace_parts.py")) + " " +
                                 sheet_test::quote(f.path.string()) + " " + sheet_test::quote(copy.string()) + args)) {
                out.error = f.name + ": " + sheet_test::last_stderr();
                return out;
            }
            out.copies.emplace(f.name, copy);
            // The book is moved away last: the dxf function refers to it and looks into its styles
            // while the sheets are being rewritten.
            out.originals.emplace(f.name, std::move(*book));
        }
        return out;
    }();
    return done;
}

// A peer script's account of several files, split by its "file NAME" lines.
std::map<std::string, Lines> peer(const std::string& command, const std::vector<fs::path>& files) {
    std::string args;
    for (const auto& f : files) args += " " + sheet_test::quote(f.string());
    // The same file is overwritten by each call; its text is read into the map before the next one
    // starts.
    fs::path out = work() / "peer.txt";
    EXPECT_TRUE(sheet_test::run(command + args + " >" + sheet_test::quote(out.string()))) << sheet_test::last_stderr();
    std::map<std::string, Lines> by_file;
    std::istringstream in(sheet_test::read_file(out));
    // Points into by_file. Inserting into a std::map leaves its other elements in place, so the
    // pointer stays good. Lines ahead of the first "file " heading have no owner and are dropped.
    Lines* current = nullptr;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("file "))
            current = &by_file[line.substr(5)];
        else if (current)
            current->push_back(line);
    }
    return by_file;
}

// NODE_PATH lets the script, which lies outside the dependency directory, find the modules
// installed there.
std::string node(const std::string& script) {
    return "NODE_PATH=" + sheet_test::quote(std::string(TAVRINEL_DEPS_DIR) + "/node_modules") + " node " +
           sheet_test::quote(sheet_test::script(script));
}

// Looks for the package on disk first and starts a shell to find node only if it is there.
bool have_node_module(const std::string& name) {
    return fs::exists(fs::path(TAVRINEL_DEPS_DIR) / "node_modules" / name / "package.json") &&
           sheet_test::run("command -v node >/dev/null");
}

// Both texts are whole lines of the peer's output and must match exactly, with the fixture given
// by its name in the list above.
struct Difference {
    std::string fixture, original, copy;  // an empty side: the line is only on the other
};

// Originals and copies read by one peer; equal but for `differences`.
void compare_peer(const std::string& command, bool only_exceljs_files, const std::vector<Difference>& differences) {
    const Rewritten& r = rewritten();
    // Leaves this function alone, not the test that called it; the callers have nothing after the
    // call.
    ASSERT_EQ(r.error, "");
    std::vector<fs::path> originals, copies;
    std::vector<std::string> names;
    for (const Fixture& f : *fixtures()) {
        if (only_exceljs_files && !f.exceljs) continue;
        names.push_back(f.name);
        originals.push_back(f.path);
        copies.push_back(r.copies.at(f.name));
    }
    auto theirs = peer(command, originals);
    auto ours = peer(command, copies);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Copies are taken because the lines are removed and sorted below. A file the peer did not
        // report yields an empty list, which the check on the original catches; two empty lists
        // would otherwise compare equal.
        Lines before = theirs[originals[i].filename().string()];
        Lines after = ours[copies[i].filename().string()];
        EXPECT_FALSE(before.empty()) << names[i];
        // Takes the expected lines out of both sides before the comparison. For "width 1 8.43"
        // against "width 1 8.42578125" one line leaves each side; where the original text is
        // empty, only the copy is searched.
        for (const auto& d : differences) {
            if (d.fixture != names[i]) continue;
            for (auto [side, line] : {std::pair{&before, d.original}, std::pair{&after, d.copy}}) {
                if (line.empty()) continue;
                auto it = std::find(side->begin(), side->end(), line);
                // An entry that no longer occurs fails the test, so the list cannot grow stale.
                // Stopping here also keeps erase from being given the end iterator.
                ASSERT_NE(it, side->end()) << names[i] << ": listed difference no longer seen: " << line;
                // Removes a single occurrence: a line expected twice has to be listed twice.
                side->erase(it);
            }
        }
        // set_difference needs sorted input. The order of the peer's lines therefore does not
        // count, but their number does: a line found twice before and once after is reported as
        // lost once.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        Lines lost, gained;
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(gained));
        EXPECT_EQ(lost, Lines{}) << names[i] << ": only the original has these";
        EXPECT_EQ(gained, Lines{}) << names[i] << ": only the copy has these";
    }
}

TEST(LayoutRewrite, PartsAreWellFormed) {
    TAVRINEL_REQUIRE_REFERENCE(fixtures() && sheet_test::have_xmllint(),
                               "python3-openpyxl, python3-xlsxwriter, xmllint");
    const Rewritten& r = rewritten();
    ASSERT_EQ(r.error, "");
    std::string args;
    for (const auto& p : r.parts) args += " " + sheet_test::quote(p.string());
    // One run over all the parts; --noout leaves just the error messages. It checks that the XML
    // is well formed, not that it follows the schema.
    EXPECT_TRUE(sheet_test::run("xmllint --noout" + args)) << sheet_test::last_stderr();
}

TEST(LayoutRewrite, ReadsBackToTheSameSideModel) {
    TAVRINEL_REQUIRE_REFERENCE(fixtures(), "python3-openpyxl, python3-xlsxwriter");
    const Rewritten& r = rewritten();
    ASSERT_EQ(r.error, "");
    // The fields are compared one by one so that a failure names the one that differs; the
    // comparison of the whole model further down covers any field not listed.
    for (const auto& [name, copy] : r.copies) {
        auto again = xlsx::read_xlsx(bytes_of(copy));
        ASSERT_TRUE(again) << name;
        const auto& before = r.originals.at(name).sheets;
        // The sizes must agree before the loop indexes both books with the same number.
        ASSERT_EQ(again->sheets.size(), before.size()) << name;
        for (std::size_t i = 0; i < before.size(); ++i) {
            const SheetLayout &a = before[i].layout, &b = again->sheets[i].layout;
            EXPECT_EQ(b.col_widths, a.col_widths) << name << " " << i;
            EXPECT_EQ(b.row_heights, a.row_heights) << name << " " << i;
            EXPECT_EQ(b.custom_row_heights, a.custom_row_heights) << name << " " << i;
            EXPECT_EQ(b.merges, a.merges) << name << " " << i;
            EXPECT_EQ(b.frozen, a.frozen) << name << " " << i;
            EXPECT_EQ(b.hidden_cols, a.hidden_cols) << name << " " << i;
            EXPECT_EQ(b.col_levels, a.col_levels) << name << " " << i;
            EXPECT_EQ(b.collapsed_cols, a.collapsed_cols) << name << " " << i;
            EXPECT_EQ(b.hidden_rows, a.hidden_rows) << name << " " << i;
            EXPECT_EQ(b.row_levels, a.row_levels) << name << " " << i;
            EXPECT_EQ(b.autofilter, a.autofilter) << name << " " << i;
            EXPECT_EQ(b.sheet_protection, a.sheet_protection) << name << " " << i;
            EXPECT_EQ(b.raw.view_attrs, a.raw.view_attrs) << name << " " << i;
            EXPECT_EQ(b.default_col_width, a.default_col_width) << name << " " << i;
            EXPECT_TRUE(b.page_setup == a.page_setup) << name << " " << i;
            // Where the protection was understood as a structure, its kept text may be spelled
            // differently and is cleared on both sides, the structure having been compared above.
            // Otherwise the text is all there is, and it must match.
            raw::RawSheet kept_a = a.raw, kept_b = b.raw;
            if (a.sheet_protection) kept_a.protection = kept_b.protection = std::nullopt;
            EXPECT_TRUE(kept_b == kept_a) << name << " " << i;
            EXPECT_TRUE(b.comments == a.comments) << name << " " << i;
            EXPECT_TRUE(b.cond_formats == a.cond_formats) << name << " " << i;
            EXPECT_TRUE(b.validations == a.validations) << name << " " << i;
            EXPECT_TRUE(b.hyperlinks == a.hyperlinks) << name << " " << i;
            EXPECT_TRUE(b.summary_above == a.summary_above && b.summary_left == a.summary_left) << name << " " << i;
            EXPECT_TRUE(b.row_breaks == a.row_breaks && b.col_breaks == a.col_breaks) << name << " " << i;
            EXPECT_TRUE(b.protected_ranges == a.protected_ranges) << name << " " << i;
            EXPECT_TRUE(b.default_row_height == a.default_row_height && b.base_col_width == a.base_col_width)
                << name << " " << i;
            // The kept protection text is borrowed from the original, so that the whole models can
            // be compared without its spelling.
            SheetLayout same = b;
            same.raw.protection = a.raw.protection;
            EXPECT_TRUE(same == a) << name << " sheet " << i;
            // Just the number of cells is compared, as a sign that no row was lost on the way;
            // their contents are not looked at here.
            EXPECT_EQ(again->sheets[i].cells.size(), before[i].cells.size()) << name << " " << i;
        }
    }
}

TEST(LayoutRewrite, OpenpyxlReadsTheSameLayout) {
    TAVRINEL_REQUIRE_REFERENCE(fixtures(), "python3-openpyxl, python3-xlsxwriter");
    // The peer's whole line up to the password, since a difference is matched by the full line.
    // The two sides differ in the hash appended below.
    const std::string lo_protection =
        "protected algorithmName=None autoFilter=True deleteColumns=True deleteRows=True formatCells=True "
        "formatColumns=True formatRows=True hashValue=None insertColumns=True insertHyperlinks=True insertRows=True "
        "objects=False pivotTables=True saltValue=None scenarios=False selectLockedCells=False "
        "selectUnlockedCells=False sheet=True sort=True spinCount=None password=";
    // The new widths are whole 256ths: 59/7, 64/7 and 87/7 cut down to that grid give 8.42578125,
    // 9.140625 and 12.42578125. The flag false takes in every fixture, also those ExcelJS cannot
    // open.
    compare_peer("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("peer_layout.py")), false,
                 {
                     {"openpyxl", "width 1 8.43", "width 1 8.42578125"},
                     {"openpyxl", "width 8 12.5", "width 8 12.42578125"},
                     {"lo-openpyxl", "width 1 8.43", "width 1 8.42578125"},
                     {"lo-openpyxl", "width 2 9.14", "width 2 9.140625"},
                     {"lo-openpyxl", "width 8 12.5", "width 8 12.42578125"},
                     {"lo-openpyxl", lo_protection + "'daa7'", lo_protection + "'DAA7'"},
                 });
}

TEST(LayoutRewrite, SheetjsReadsTheSameLayout) {
    TAVRINEL_REQUIRE_REFERENCE(fixtures(), "python3-openpyxl, python3-xlsxwriter");
    TAVRINEL_REQUIRE_REFERENCE(have_node_module("xlsx"), "npm xlsx (SheetJS)");
    // This script counts columns from zero, so its "width 0" and "width 7" are the "width 1" and
    // "width 8" of the openpyxl account. The entries with an empty original are lines that appear
    // in the copy alone.
    compare_peer(node("peer_layout_sheetjs.js"), false,
                 {
                     {"openpyxl", "width 0 8.43", "width 0 8.42578125"},
                     {"openpyxl", "width 7 12.5", "width 7 12.42578125"},
                     {"lo-openpyxl", "width 0 8.43", "width 0 8.42578125"},
                     {"lo-openpyxl", "width 1 9.14", "width 1 9.140625"},
                     {"lo-openpyxl", "width 7 12.5", "width 7 12.42578125"},
                     {"lo-openpyxl", "", "rowhidden 2"},
                     {"lo-openpyxl", "", "rowhidden 4"},
                     {"lo-openpyxl", "", "rowhidden 5"},
                     {"lo-openpyxl", "", "rowhidden 6"},
                 });
}

TEST(LayoutRewrite, ExceljsReadsTheSameLayout) {
    TAVRINEL_REQUIRE_REFERENCE(fixtures(), "python3-openpyxl, python3-xlsxwriter");
    TAVRINEL_REQUIRE_REFERENCE(have_node_module("exceljs"), "npm exceljs");
    // Ends at "sheet=" because that is the flag whose value differs between the two sides.
    const std::string flags =
        "protected autoFilter=undefined deleteColumns=undefined deleteRows=undefined formatCells=undefined "
        "formatColumns=undefined formatRows=undefined insertColumns=undefined insertHyperlinks=undefined "
        "insertRows=undefined objects=undefined pivotTables=undefined scenarios=undefined "
        "selectLockedCells=undefined selectUnlockedCells=undefined sheet=";
    // The flag true leaves out the fixtures that ExcelJS cannot open.
    compare_peer(node("peer_layout_exceljs.js"), true,
                 {{"lo-openpyxl", flags + "undefined sort=undefined", flags + "true sort=undefined"}});
}

// One soffice start for originals and copies; their first sheets' CSV agree.
TEST(LayoutRewrite, LibreOfficeConvertsTheCopiesAlike) {
    TAVRINEL_REQUIRE_REFERENCE(fixtures() && sheet_test::run("command -v soffice >/dev/null"),
                               "python3-openpyxl, python3-xlsxwriter, libreoffice-calc-nogui");
    const Rewritten& r = rewritten();
    ASSERT_EQ(r.error, "");
    fs::path in = work() / "lo-in", out = work() / "csv";
    fs::create_directories(in);
    std::string files;
    for (const Fixture& f : *fixtures()) {
        // An original and its copy have the same file name, so they get different prefixes before
        // they share one input and one output directory.
        for (auto [from, name] :
             {std::pair{f.path, "was-" + f.name}, std::pair{r.copies.at(f.name), "new-" + f.name}}) {
            fs::copy_file(from, in / (name + ".xlsx"), fs::copy_options::overwrite_existing);
            files += " " + sheet_test::quote((in / (name + ".xlsx")).string());
        }
    }
    // A profile directory of its own keeps the run apart from the user's settings and from an
    // office already running.
    ASSERT_TRUE(sheet_test::run("soffice -env:UserInstallation=file://" + (work() / "profile").string() +
                                " --headless --norestore --convert-to csv --outdir " + sheet_test::quote(out.string()) +
                                files + " >/dev/null"))
        << sheet_test::last_stderr();
    for (const Fixture& f : *fixtures()) {
        fs::path was = out / ("was-" + f.name + ".csv"), now = out / ("new-" + f.name + ".csv");
        // Checked first so that a conversion that made no file is reported by the name of the
        // fixture.
        ASSERT_TRUE(fs::exists(now)) << f.name;
        EXPECT_EQ(sheet_test::read_file(now), sheet_test::read_file(was)) << f.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
