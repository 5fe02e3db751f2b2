// Whole packages written by openpyxl, XlsxWriter and by hand
// (tests/data/make_packages.py), read by read_xlsx, by openpyxl with zipfile
// (tests/data/peer_package.py) and by SheetJS (peer_package_sheetjs.js):
// the accounts, one fact a line, must agree but for the listed differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "tavrinel-archive/cfb_write.h"
#include "tavrinel-base/ascii.h"
#include "tavrinel-calc-xlsx/package/drawing_scene.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tavrinel-calc/formula/address.h"
#include "tools.h"

namespace TAVRINEL_FILE_LOCAL {

using sheet_test::esc;

namespace xlsx = tavrinel_calc_xlsx;
using Lines = std::vector<std::string>;
namespace fs = sheet_test::fs;

// Builds a compound file once and returns its path, both for the package script and for the
// olefile comparison. The streams hold filler, so only their names carry meaning: of the nine,
// Module1, ЭтаКнига and Лист1 are modules, and the others must be left out of the module list.
const fs::path& vba_bin() {
    static const fs::path path = [] {
        tavrinel_archive::cfb_write::CfbWriter w;
        for (std::string_view name : {"dir", "PROJECT", "PROJECTwm", "_VBA_PROJECT", "__SRP_0", "Module1", "ЭтаКнига",
                                      "Лист1", "\x05SummaryInformation"})
            w.add(name, std::vector<std::uint8_t>(name.size() * 300, 'v'));
        const auto bytes = std::move(w).finish();
        const fs::path p = sheet_test::scratch() / "vbaProject.bin";
        sheet_test::write_file(p, std::string(bytes.begin(), bytes.end()));
        return p;
    }();
    return path;
}

// Looks for the installed package on disk first, so the shell is asked for node only when the
// module is there.
bool have_node_module(const std::string& name) {
    return fs::exists(fs::path(TAVRINEL_DEPS_DIR) / "node_modules" / name / "package.json") &&
           sheet_test::run("command -v node >/dev/null");
}

// Makes the packages on the first call and returns their directory, or null when a Python module
// is missing or a script fails. The pointer doubles as the condition in
// TAVRINEL_REQUIRE_REFERENCE, so a test checks it there before dereferencing it. The outcome is
// kept; a failed attempt is not repeated.
const fs::path* packages() {
    static const fs::path dir = sheet_test::scratch() / "packages";
    static const bool made = [] {
        fs::create_directories(dir);
        return sheet_test::have_python_module("openpyxl") && sheet_test::have_python_module("xlsxwriter") &&
               sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("make_packages.py")) + " " +
                               sheet_test::quote(dir.string()) + " " + sheet_test::quote(vba_bin().string())) &&
               (!have_node_module("exceljs") || !have_node_module("xlsx-populate") ||
                sheet_test::run("NODE_PATH=" + sheet_test::quote(std::string(TAVRINEL_DEPS_DIR) + "/node_modules") +
                                " node " + sheet_test::quote(sheet_test::script("make_packages.js")) + " " +
                                sheet_test::quote(dir.string())));
    }();
    return made ? &dir : nullptr;
}

// Drops empty lines, so a command that prints nothing gives an empty list and not one empty entry.
Lines split(const std::string& text) {
    Lines out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

// Runs a command and returns its output as lines, by way of a scratch file named after the tag.
// Callers use different tags to keep the outputs apart. A failed command is recorded as a test
// failure, yet what it printed is still returned for the comparison. The output redirection is
// added at the end, so the command must be one to which it can be appended.
Lines run_lines(const std::string& command, const std::string& tag) {
    const fs::path file = sheet_test::scratch() / (tag + ".txt");
    EXPECT_TRUE(sheet_test::run(command + " >" + sheet_test::quote(file.string()))) << sheet_test::last_stderr();
    return split(sheet_test::read_file(file));
}

bool have_sheetjs() {
    return have_node_module("xlsx");
}

// The spelling of a cached cell value in the accounts. Kinds without a case of their own become
// "?", which shows up as a difference unless the peer prints the same.
std::string value_text(const tavrinel_calc::value::Value& v) {
    using Kind = tavrinel_calc::value::Value::Kind;
    switch (v.kind()) {
        case Kind::Number:
            return xlsx::xml_text::decimal(v.number());
        case Kind::Bool:
            return v.boolean() ? "1" : "0";
        case Kind::Error:
            return std::string(tavrinel_calc::value::error_text(v.error()));
        case Kind::Text:
            return std::string(v.text().view());
        default:
            return "?";
    }
}

// Rows are counted from 0 in the book and from 1 in the text, so row 3 gives a name ending in
// "$4". Both parts are absolute, as in a stored print area.
std::string cell_name(std::uint32_t row, std::uint32_t col) {
    return "$" + tavrinel_calc::ast::col_name(col) + "$" + std::to_string(row + 1);
}

// The built-in codes openpyxl writes differently for the same ids.
std::string openpyxl_code(const std::string& code) {
    if (code == "m/d/yyyy") return "mm-dd-yy";
    if (code == "m/d/yyyy h:mm") return "m/d/yy h:mm";
    return code;
}

// Gives one line, or none at all when the book has no such group, so that callers can append the
// result without a check. The part names follow in the order the reader kept them, and that order
// is compared too.
Lines group_line(const std::string& key, const xlsx::drawing::SharedDrawing& d) {
    if (!d) return {};
    std::string line = "group " + key + ":";
    for (const auto& p : d->parts) line += " " + p.name;
    return {line};
}

// Turns a book into the account that is compared with the peers: one fact a line, the kind as the
// first word, then the fields separated by spaces. only() selects by that first word. The wording
// has to match the peer scripts exactly, so a change here needs the same change there. The order
// of the lines is free, because only() sorts them.
Lines our_lines(const xlsx::XlsxBook& b) {
    Lines out;
    for (const auto& s : b.sheets) out.push_back("sheet " + esc(s.name) + (s.layout.hidden ? " hidden" : " visible"));
    out.push_back(std::string("date1904 ") + (b.date1904 ? "1" : "0"));
    const auto flavor = b.passthrough.flavor;
    // Plain and macro-enabled templates both count as templates; the macros are told by the "vba"
    // line.
    out.push_back(
        std::string("template ") +
        (flavor == xlsx::compat::Flavor::Template || flavor == xlsx::compat::Flavor::MacroTemplate ? "1" : "0"));
    out.push_back(std::string("vba ") + (b.passthrough.vba_project ? "1" : "0"));
    for (const auto& n : b.defined_names) {
        // The print area is a defined name in the file but is reported from the page setup below
        // as a "printarea" line. Listing it here as well would give the same fact twice. The
        // comparison ignores case.
        if (tavrinel_base::ascii::equal_fold(n.name, "_xlnm.Print_Area")) continue;
        // A name may exist once for the workbook and again for single sheets, so hidden names are
        // looked up by name and scope together. "-" stands for a name that belongs to no sheet.
        out.push_back("name " + esc(n.name) + " " + (n.scope ? std::to_string(*n.scope) : "-") + " " +
                      (b.hidden_names.contains({n.name, n.scope}) ? "1" : "0") + " " + esc(n.formula));
    }
    for (std::size_t i = 0; i < b.sheets.size(); ++i) {
        const auto& s = b.sheets[i];
        if (auto a = s.layout.page_setup.print_area)
            out.push_back("printarea " + std::to_string(i) + " " + cell_name(a->first_row, a->first_col) + ":" +
                          cell_name(a->last_row, a->last_col));
        for (const auto& c : s.cells) {
            // A style index past the end of the format list counts as "General".
            const std::string code = c.style < b.xf_formats.size() ? b.xf_formats[c.style] : "General";
            out.push_back("cellformat " + std::to_string(i) + " " + std::to_string(c.row) + " " +
                          std::to_string(c.col) + " " + esc(openpyxl_code(code)));
        }
    }
    for (const auto& t : b.tables)
        out.push_back("table " + std::to_string(t.sheet) + " " + esc(t.name) + " " + t.range);
    // An external book takes one line, each of its sheets another and each cached cell a third
    // kind, all carrying the indexes of their owners so that they stay distinct after sorting.
    for (std::size_t i = 0; i < b.external_books.size(); ++i) {
        const auto& e = b.external_books[i];
        out.push_back("external " + std::to_string(i) + " " + esc(e.name));
        for (std::size_t j = 0; j < e.sheets.size(); ++j) {
            out.push_back("extsheet " + std::to_string(i) + " " + std::to_string(j) + " " + esc(e.sheets[j].name));
            for (const auto& [at, v] : e.sheets[j].cells)
                out.push_back("extcell " + std::to_string(i) + " " + std::to_string(j) + " " +
                              std::to_string(at.first) + " " + std::to_string(at.second) + " " + esc(value_text(v)));
        }
    }
    auto add = [&](Lines more) { out.insert(out.end(), more.begin(), more.end()); };
    add(group_line("book/xmlMaps", b.xml_maps));
    add(group_line("book/vbaProject", b.passthrough.vba_project));
    add(group_line("book/externalLinks", b.passthrough.external_links));
    // Groups that belong to a sheet carry its index in the key, as in "0/drawing"; those of the
    // whole book begin with "book/".
    for (std::size_t i = 0; i < b.sheets.size(); ++i) {
        const auto& l = b.sheets[i].layout;
        const std::string k = std::to_string(i);
        add(group_line(k + "/printerSettings", l.raw.printer_settings));
        add(group_line(k + "/pivotTable", l.pivot_part));
        add(group_line(k + "/tableSingleCells", l.single_cells_part));
        add(group_line(k + "/drawing", l.drawing));
    }
    return out;
}

// The lines of `lines` whose first word is in `kinds`, sorted; groups keep
// their part order inside the line.
Lines only(const Lines& lines, const std::set<std::string>& kinds) {
    Lines out;
    for (const auto& l : lines)
        if (kinds.contains(l.substr(0, l.find(' ')))) out.push_back(l);
    // Readers may list facts in different orders, so both sides are sorted. Duplicates are kept: a
    // fact given twice by one side only is a difference.
    std::ranges::sort(out);
    return out;
}

// Reads a package with our reader. A failure is recorded with the reader's message and an empty
// book is returned, because a function with a result cannot stop the test itself.
xlsx::XlsxBook read_book(const fs::path& path) {
    const std::string bytes = sheet_test::read_file(path);
    auto b = xlsx::read_xlsx(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!b) ADD_FAILURE() << path << ": " << b.error().message;
    return b ? std::move(*b) : xlsx::XlsxBook{};
}

// The kinds compared with openpyxl and zipfile. "vba" is missing here and is compared with SheetJS
// alone. A new kind of line in our_lines is compared only once it is added to one of these sets.
const std::set<std::string> OPENPYXL_KINDS = {"sheet", "date1904", "template", "name",    "printarea", "cellformat",
                                              "table", "external", "extsheet", "extcell", "group"};
// The kinds compared with SheetJS. Our lines of other kinds are filtered out before the
// comparison.
const std::set<std::string> SHEETJS_KINDS = {"sheet", "date1904", "vba", "name", "printarea"};

// The parameter is the file name of a package. The instantiated suite is named with the prefix
// "Fixtures/", so the plain tests of the same suite name below do not clash with this fixture.
class PeersPackage : public testing::TestWithParam<std::string> {};

TEST_P(PeersPackage, AgreesWithOpenpyxlZipfileAndSheetjs) {
    TAVRINEL_REQUIRE_REFERENCE(packages(), "python3-openpyxl and python3-xlsxwriter");
    // The "lo-" books are LibreOffice re-saves, made once by
    // tests/data/resave_packages.sh and committed.
    const fs::path file =
        GetParam().starts_with("lo-") ? fs::path(TAVRINEL_TEST_DATA) / "books" / GetParam() : *packages() / GetParam();
    // When packages() has succeeded without the Node modules, the books of the Node script do not
    // exist; their cases end here while the others go on.
    TAVRINEL_REQUIRE_REFERENCE(fs::exists(file), "npm exceljs and xlsx-populate");
    const Lines ours = our_lines(read_book(file));
    const Lines peer = run_lines("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("peer_package.py")) + " " +
                                     sheet_test::quote(file.string()) + " 2>/dev/null",
                                 GetParam() + ".openpyxl");
    // The script reports a failure of openpyxl as a line of its own, as its error stream is
    // discarded. In that case only the groups are compared, since they do not depend on openpyxl.
    const bool openpyxl_read =
        std::ranges::none_of(peer, [](const std::string& l) { return l.starts_with("openpyxl-failed"); });
    // openpyxl drops the sheets of a strict package; the groups come from
    // zipfile alone and always count.
    EXPECT_EQ(only(ours, openpyxl_read ? OPENPYXL_KINDS : std::set<std::string>{"group"}),
              only(peer, openpyxl_read ? OPENPYXL_KINDS : std::set<std::string>{"group"}));
    // Stands after the first comparison, so that openpyxl and zipfile have been checked even where
    // SheetJS is not installed.
    TAVRINEL_REQUIRE_REFERENCE(have_sheetjs(), "npm xlsx");
    const Lines sheetjs = run_lines("NODE_PATH=" + sheet_test::quote(std::string(TAVRINEL_DEPS_DIR) + "/node_modules") +
                                        " node " + sheet_test::quote(sheet_test::script("peer_package_sheetjs.js")) +
                                        " " + sheet_test::quote(file.string()),
                                    GetParam() + ".sheetjs");
    // SheetJS gives print areas as stored; ExcelJS stores "$A1:$D4".
    auto no_dollars = [](Lines lines) {
        // Our "$A$1:$D$4" and a stored "$A1:$D4" both become "A1:D4". Only print area lines are
        // changed, since a dollar sign in a name's formula or a sheet name is part of the fact.
        for (auto& l : lines)
            if (l.starts_with("printarea ")) std::erase(l, '$');
        // The lines were sorted with the dollar signs in them; without them the order may differ
        // between the two sides.
        std::ranges::sort(lines);
        return lines;
    };
    EXPECT_EQ(no_dollars(only(ours, SHEETJS_KINDS)), no_dollars(only(sheetjs, SHEETJS_KINDS)));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PeersPackage,
                         testing::Values("openpyxl.xlsx", "openpyxl.xltx", "keep_vba.xlsm", "xlsxwriter.xlsm",
                                         "external.xlsx", "strict.xlsx", "exceljs.xlsx", "populate.xlsm", "pivot.xlsx",
                                         "picture.xlsx", "lo-pkg-openpyxl.xlsx", "lo-pkg-external.xlsx",
                                         "lo-pkg-pivot.xlsx"),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores:
                             // "lo-pkg-pivot.xlsx" becomes "lo_pkg_pivot_xlsx". The extension is
                             // kept because openpyxl.xlsx and openpyxl.xltx would otherwise get
                             // the same name.
                             std::string n = info.param;
                             std::ranges::replace(n, '.', '_');
                             std::ranges::replace(n, '-', '_');
                             return n;
                         });

// Our list comes from the project inside the written package, olefile's from the file made by
// vba_bin(). Neither is sorted, so the order of the modules is compared as well.
TEST(PeersPackage, MacroModulesAgreeWithOlefile) {
    TAVRINEL_REQUIRE_REFERENCE(packages() && sheet_test::have_python_module("olefile"), "python3-olefile");
    const xlsx::XlsxBook b = read_book(*packages() / "xlsxwriter.xlsm");
    Lines ours;
    for (const auto& m : b.passthrough.modules) ours.push_back(esc(m));
    EXPECT_EQ(ours, run_lines("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("peer_vba.py")) + " " +
                                  sheet_test::quote(vba_bin().string()),
                              "vba"));
    ASSERT_FALSE(b.notices.empty());
    EXPECT_EQ(b.notices[0].code, "macros");
    // Only the part before the colon is fixed here: the count and the Russian word form that goes
    // with 3.
    EXPECT_EQ(b.notices[0].text.substr(0, b.notices[0].text.find(':')), "Макросы VBA — 3 модуля");
    EXPECT_EQ(b.passthrough.flavor, xlsx::compat::Flavor::MacroWorkbook);
    EXPECT_EQ(b.passthrough.code_name, "ЭтаКнига");
}

TEST(PeersPackage, XlsxWriterFeaturesGiveTheirNotices) {
    TAVRINEL_REQUIRE_REFERENCE(packages(), "python3-openpyxl and python3-xlsxwriter");
    const xlsx::XlsxBook b = read_book(*packages() / "xlsxwriter.xlsm");
    // The views point into b.notices, so the book has to outlive them. The whole list is compared,
    // which fixes the order of the notices and rules out additional ones.
    std::vector<std::string_view> codes;
    for (const auto& n : b.notices) codes.push_back(n.code);
    EXPECT_EQ(codes, (std::vector<std::string_view>{"macros", "charts", "pictures", "ext", "outline", "dynamic"}));
    const auto& cells = b.sheets[0].cells;
    // Cell D1: row and column are counted from 0.
    auto d1 = std::ranges::find_if(cells, [](const auto& c) { return c.row == 0 && c.col == 3; });
    ASSERT_NE(d1, cells.end());
    EXPECT_TRUE(d1->dynamic);
}

// openpyxl gives no sheets of a strict package to compare with, so the facts are spelled out here.
TEST(PeersPackage, StrictNamespacesReadAsTransitional) {
    TAVRINEL_REQUIRE_REFERENCE(packages(), "python3-openpyxl and python3-xlsxwriter");
    const xlsx::XlsxBook b = read_book(*packages() / "strict.xlsx");
    ASSERT_EQ(b.sheets.size(), 2u);
    EXPECT_TRUE(b.sheets[1].layout.hidden);
    EXPECT_TRUE(b.date1904);
    EXPECT_EQ(b.xf_formats, (std::vector<std::string>{"General", "0.0000", "0.00%"}));
    EXPECT_EQ(b.sheets[0].cells.size(), 2u);
    // Scope 1 is the second sheet, as sheets are counted from 0.
    EXPECT_TRUE(b.hidden_names.contains({"N", 1}));
}

TEST(PeersPackage, XlsxWriterDrawingPlacesWhatItsScriptPlaced) {
    TAVRINEL_REQUIRE_REFERENCE(packages(), "python3-openpyxl and python3-xlsxwriter");
    const xlsx::XlsxBook b = read_book(*packages() / "xlsxwriter.xlsm");
    ASSERT_TRUE(b.sheets[0].layout.drawing);
    auto scene = xlsx::drawing_scene::read(*b.sheets[0].layout.drawing);
    ASSERT_TRUE(scene) << scene.error();
    ASSERT_EQ(scene->objects.size(), 2u);
    // insert_image("H2", x_offset 5, y_offset 7): pixels at 9,525 EMU each.
    const auto& picture = scene->objects[0];
    const auto& anchor = std::get<xlsx::drawing_scene::TwoCell>(picture.anchor.v);
    // Column, row, then the offsets in EMU: H2 is column 7 and row 1 counted from 0, and 5 and 7
    // pixels are 47,625 and 66,675.
    EXPECT_EQ(anchor.from, (xlsx::drawing_scene::Marker{7, 1, 5 * 9525, 7 * 9525}));
    EXPECT_EQ(anchor.edit_as, xlsx::drawing_scene::EditAs::OneCell);
    EXPECT_EQ(std::get<xlsx::drawing_scene::Picture>(picture.kind).image, "xl/media/image1.png");
    EXPECT_TRUE(picture.prints);
    // insert_chart("H10"): a placeholder with its diagnostic.
    const auto& chart = scene->objects[1];
    EXPECT_EQ(std::get<xlsx::drawing_scene::TwoCell>(chart.anchor.v).from.row, 9u);
    // An element that is not drawn keeps its place among the objects, with the element name
    // instead of a picture.
    EXPECT_EQ(std::get<std::string>(chart.kind), "xdr:graphicFrame");
    EXPECT_EQ(
        scene->diagnostics,
        (std::vector<xlsx::drawing_scene::Diagnostic>{{"drawing renderer not implemented: xdr:graphicFrame", 1}}));
}

// Projects of as many modules as the count words change at, each checked
// against olefile's stream list filtered by the same rule, in one call.
TEST(PeersPackage, ModuleListsOfManyProjectsAgreeWithOlefile) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("olefile"), "python3-olefile");
    std::string files;
    Lines ours;
    // Russian uses one form of the noun after 1 and 21, a second after 2 and 22 and a third after
    // 5, 11 and 112.
    for (int n : {1, 2, 5, 11, 21, 22, 112}) {
        tavrinel_archive::cfb_write::CfbWriter w;
        w.add("dir", {1});
        w.add("PROJECT", {2});
        for (int i = 0; i < n; ++i) w.add("Модуль" + std::to_string(i), std::vector<std::uint8_t>(100, 'm'));
        const auto bytes = std::move(w).finish();
        const fs::path p = sheet_test::scratch() / ("project" + std::to_string(n) + ".bin");
        sheet_test::write_file(p, std::string(bytes.begin(), bytes.end()));
        files += " " + sheet_test::quote(p.string());
        // A heading line for each file keeps the lists apart in the joint output, so a module
        // listed under the wrong project is noticed.
        ours.push_back("== " + p.string());
        for (const auto& m : xlsx::compat::vba_modules(bytes)) ours.push_back(esc(m));
        // Checks the count against the number of streams written, independently of olefile. "dir"
        // and "PROJECT" must not be counted.
        ASSERT_EQ(xlsx::compat::vba_modules(bytes).size(), std::size_t(n));
    }
    // Each path in the list already begins with a space, so none is added after the script name.
    EXPECT_EQ(ours, run_lines("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("peer_vba.py")) + files,
                              "vba-many"));
}

TEST(PeersPackage, OpenpyxlDrawingPlacesWhatItsScriptPlaced) {
    TAVRINEL_REQUIRE_REFERENCE(packages(), "python3-openpyxl and python3-xlsxwriter");
    const xlsx::XlsxBook b = read_book(*packages() / "picture.xlsx");
    ASSERT_TRUE(b.sheets[0].layout.drawing);
    auto scene = xlsx::drawing_scene::read(*b.sheets[0].layout.drawing);
    ASSERT_TRUE(scene) << scene.error();
    // Asserted before objects[0] is used.
    ASSERT_EQ(scene->objects.size(), 1u);
    EXPECT_TRUE(scene->diagnostics.empty());
    // add_image(picture, "E7") of a 3 x 2 pixel image.
    EXPECT_EQ(scene->objects[0].anchor,
              (xlsx::drawing_scene::Anchor{xlsx::drawing_scene::OneCell{{4, 6, 0, 0}, {3 * 9525, 2 * 9525}}}));
    // std::get throws if the object is not a picture, and the test then fails.
    EXPECT_EQ(std::get<xlsx::drawing_scene::Picture>(scene->objects[0].kind).image, "xl/media/image1.png");
}

}  // namespace TAVRINEL_FILE_LOCAL
