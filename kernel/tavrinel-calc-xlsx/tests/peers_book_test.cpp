// Workbooks written by openpyxl and by hand (tests/data/make_books.py), read
// by our worksheet readers and by openpyxl (tests/data/peer_book.py); the
// two accounts, one fact a line, must agree but for the listed differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "codec-ooxml/xml/xml.h"
#include "tavrinel-calc-xlsx/cells/cell_data.h"
#include "tavrinel-calc-xlsx/package/tables.h"
#include "tavrinel-calc-xlsx/sheet/comments.h"
#include "tavrinel-calc-xlsx/styles/cell_style.h"
#include "tavrinel-calc/formula/parser.h"
#include "tavrinel-calc/formula/print.h"
#include "tools.h"

namespace xlsx = tavrinel_calc_xlsx;
namespace opc = codec_ooxml::opc;
using Lines = std::vector<std::string>;

namespace TAVRINEL_FILE_LOCAL {

using sheet_test::esc;

// Makes the books once per process and remembers the outcome; null means that openpyxl is absent
// or the script failed. `dir` has to be initialised before `made`, whose lambda uses it. The
// folder also receives the peers' output files, so tests that read only committed books need this
// pointer too.
const sheet_test::fs::path* books() {
    static const sheet_test::fs::path dir = sheet_test::scratch() / "books";
    static const bool made = [] {
        sheet_test::fs::create_directories(dir);
        return sheet_test::have_python_module("openpyxl") &&
               sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("make_books.py")) + " " +
                               sheet_test::quote(dir.string()));
    }();
    return made ? &dir : nullptr;
}

// A newline at the end of the text adds no empty line, so "a\nb\n" gives two entries, while a
// blank line in the middle is kept.
Lines split(const std::string& text) {
    Lines out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A book made at test time, or one of the committed LibreOffice re-saves
// (tests/data/resave_books.sh) when the name starts with "lo-".
sheet_test::fs::path book_path(const std::string& book) {
    // This branch does not touch books(). The other one dereferences its result, so a test must
    // first have established that it is not null.
    if (book.starts_with("lo-")) return sheet_test::fs::path(TAVRINEL_TEST_DATA) / "books" / (book + ".xlsx");
    return *books() / (book + ".xlsx");
}

// Captures the script's standard output in a file in the scratch folder and reads it back; "hand"
// ends up in hand.txt. EXPECT is used because gtest's ASSERT macros need a function returning
// void, so after a failure the run goes on with whatever the file holds.
Lines openpyxl_lines(const std::string& book) {
    auto file = *books() / (book + ".txt");
    EXPECT_TRUE(sheet_test::run("/usr/bin/python3 " + sheet_test::quote(sheet_test::script("peer_book.py")) + " " +
                                sheet_test::quote(book_path(book).string()) + " >" + sheet_test::quote(file.string())))
        << sheet_test::last_stderr();
    return split(sheet_test::read_file(file));
}

// Needs both the installed package and a node binary on the PATH; either one missing makes the
// reference unavailable.
bool have_sheetjs() {
    return sheet_test::fs::exists(sheet_test::fs::path(TAVRINEL_DEPS_DIR) / "node_modules/xlsx/package.json") &&
           sheet_test::run("command -v node >/dev/null");
}

// One of the node scripts of tests/data over a book, its lines.
Lines node_lines(const std::string& script, const std::string& book) {
    // The script's name is part of the file name, so outputs for one book stay apart:
    // hand.peer_sheetjs.js.txt lies beside openpyxl's hand.txt.
    auto file = *books() / (book + "." + script + ".txt");
    // NODE_PATH makes require() search the dependency folder, as the script itself lies elsewhere,
    // among the test data.
    EXPECT_TRUE(sheet_test::run("NODE_PATH=" + sheet_test::quote(std::string(TAVRINEL_DEPS_DIR) + "/node_modules") +
                                " node " + sheet_test::quote(sheet_test::script(script)) + " " +
                                sheet_test::quote(book_path(book).string()) + " >" + sheet_test::quote(file.string())))
        << sheet_test::last_stderr();
    return split(sheet_test::read_file(file));
}

Lines sheetjs_lines(const std::string& book) {
    return node_lines("peer_sheetjs.js", book);
}

// `f` must take exactly one double. The result is cut at 63 characters.
std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// An unset colour gives "-" and so stays distinct from black, "000000". Short values are padded
// with zeros: 0xFF gives "0000FF".
std::string hex(std::optional<std::uint32_t> c) {
    if (!c) return "-";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", *c);
    return buf;
}

// Formulas compared as trees: both texts through our parser and printer.
std::string normal_formula(std::string_view text) {
    // Two spellings that parse to the same tree compare equal. A text that does not parse keeps
    // its own wording behind "unparsed", so it can match only the same text on the other side.
    auto e = tavrinel_calc::parser::parse(text);
    return e ? tavrinel_calc::print::print(*e) : "unparsed " + std::string(text);
}

// Row first, then column, as our readers hold them and with no offset added: the listed "formula 0
// 2" belongs to C1. The peer scripts have to count in the same way.
std::string at(std::uint32_t r, std::uint32_t c) {
    return std::to_string(r) + " " + std::to_string(c);
}

void layout_lines(const xlsx::sheet_layout::SheetLayout& s, Lines& out) {
    // Two decimals keep differences in the far digits of a width from counting. The order in which
    // this function adds lines is free, since compare() sorts both sides.
    for (auto [c, w] : s.col_widths) out.push_back("width " + std::to_string(c) + " " + fmt("%.2f", w));
    for (auto c : s.hidden_cols) out.push_back("colhidden " + std::to_string(c));
    for (auto [c, l] : s.col_levels) out.push_back("collevel " + std::to_string(c) + " " + std::to_string(l));
    for (auto c : s.collapsed_cols) out.push_back("colcollapsed " + std::to_string(c));
    // openpyxl does not report the custom-height mark: the two maps together.
    for (const auto* heights : {&s.row_heights, &s.custom_row_heights})
        for (auto [r, h] : *heights) out.push_back("height " + std::to_string(r) + " " + fmt("%g", h));
    for (auto r : s.hidden_rows) out.push_back("rowhidden " + std::to_string(r));
    for (auto [r, l] : s.row_levels) out.push_back("rowlevel " + std::to_string(r) + " " + std::to_string(l));
    for (auto r : s.collapsed_rows) out.push_back("rowcollapsed " + std::to_string(r));
    if (s.summary_above) out.push_back("summary above");
    if (s.summary_left) out.push_back("summary left");
    // (0, 0) stands for no frozen panes, and then no line is written at all.
    if (s.frozen != std::pair<std::uint32_t, std::uint32_t>{0, 0})
        out.push_back("frozen " + at(s.frozen.first, s.frozen.second));
    for (const auto& m : s.merges)
        out.push_back("merge " + at(m.first_row, m.first_col) + " " + at(m.last_row, m.last_col));
    if (s.sheet_protection) out.push_back("protected");
    // A filter without criteria still gives its area line; each accepted value or date group adds
    // one line of its own, led by the key of its column.
    if (const auto& f = s.autofilter) {
        out.push_back("autofilter " + at(f->area.first_row, f->area.first_col) + " " +
                      at(f->area.last_row, f->area.last_col));
        for (const auto& [off, values] : f->values)
            for (const auto& v : values) out.push_back("afvalue " + std::to_string(off) + " " + esc(v));
        for (const auto& [off, groups] : f->dates)
            for (const auto& g : groups)
                out.push_back("afdate " + std::to_string(off) + " " + std::to_string(g.year) + " " +
                              std::to_string(g.month) + " " + std::to_string(g.day));
    }
}

// The leading letter keeps kinds apart that print alike: the number 1, the text "1" and TRUE give
// "n 1", "s 1" and "b 1".
std::string value_text(const tavrinel_calc::value::Value& v) {
    using K = tavrinel_calc::value::Value::Kind;
    switch (v.kind()) {
        case K::Number:
            // Seventeen significant digits tell any two different doubles apart, at the price of
            // long forms: 0.1 prints as 0.10000000000000001.
            return "n " + fmt("%.17g", v.number());
        case K::Text:
            return "s " + esc(v.text_view());
        case K::Bool:
            return std::string("b ") + (v.boolean() ? "1" : "0");
        case K::Error:
            return "e " + std::string(tavrinel_calc::value::error_text(v.error()));
        default:
            // Also the outcome for a formula cell with no stored value, which still gets a cell
            // line beside its formula line.
            return "empty";
    }
}

// Joins the parts in a fixed order, leaving out empty ones. The three name tables are indexed by
// the enum's number, so they must keep the order of the enumerators, and a new enumerator needs
// its name at the same place.
std::string style_text(const xlsx::style::CellStyle& s) {
    constexpr const char* H[] = {"general", "left",    "center",           "right",
                                 "fill",    "justify", "centerContinuous", "distributed"};
    constexpr const char* V[] = {"bottom", "top", "center", "justify", "distributed"};
    constexpr const char* L[] = {
        "none", "thin",         "medium",  "thick",         "dashed",     "dotted",           "double",
        "hair", "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"};
    // Switches that are off vanish, while an unset name, size or colour leaves "-". A bold italic
    // cell thus has "b i" after its size, and a plain one has nothing there.
    Lines parts = {s.font_name ? esc(*s.font_name) : "-",
                   s.font_size ? std::to_string(*s.font_size) : "-",
                   s.bold ? "b" : "",
                   s.italic ? "i" : "",
                   s.underline != xlsx::style::Underline::None ? "u" : "",
                   s.strike ? "s" : "",
                   hex(s.font_color),
                   "fill=" + hex(s.fill),
                   std::string("h=") + H[int(s.halign)],
                   std::string("v=") + V[int(s.valign)],
                   s.wrap ? "w" : "",
                   "in=" + std::to_string(s.indent)};
    // Borders are written even when not drawn, as "none:-" if they have no colour, because only
    // the position in the line tells which border is meant.
    for (const auto& line : s.borders) parts.push_back(std::string(L[int(line.style)]) + ":" + hex(line.color));
    parts.push_back(s.unlocked ? "unlocked" : "");
    parts.push_back(s.hidden ? "hidden" : "");
    std::string out;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += ' ';
        out += p;
    }
    return out;
}

// A part that is absent, unreadable or not well-formed comes back as a childless element "none".
// Callers therefore need no checks of their own, and a book without theme, styles or shared
// strings reads as one where these are empty.
tavrinel_xml::Element parsed(const opc::Package& p, const std::string& name) {
    auto bytes = p.part(name);
    // Both layers of the result have to be tested before the double dereference below.
    if (!bytes || !*bytes) return tavrinel_xml::Element("none");
    auto root = codec_ooxml::xml::parse(std::span<const std::uint8_t>(**bytes));
    return root ? std::move(*root) : tavrinel_xml::Element("none");
}

// Gathers our side of the comparison. Theme colours come first because the styles resolve against
// them, and the shared strings must be complete before any cell is read. A package, formula or
// cell failure discards the facts gathered so far and returns one line with the message, which
// then turns up as a mismatch in compare().
Lines our_lines(const std::string& book) {
    auto bytes = sheet_test::read_file(book_path(book));
    auto package = opc::Package::open(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (!package) return {"package: " + package.error().display()};
    auto theme = xlsx::style::Theme::read(parsed(*package, "xl/theme/theme1.xml"));
    auto styles = xlsx::style::read_cell_styles(parsed(*package, "xl/styles.xml"), theme.colors);
    std::vector<tavrinel_calc::value::Text> strings;
    auto sst = parsed(*package, "xl/sharedStrings.xml");
    for (const auto& si : sst.children_named("x:si")) strings.emplace_back(xlsx::string_item(si));
    Lines out;
    // Goes by part names and not by the workbook's sheet list, ending at the first number that is
    // missing. Books for this test therefore need sheet1.xml, sheet2.xml and so on without a gap;
    // sheet1.xml is reported as sheet 0.
    for (std::uint32_t i = 0;; ++i) {
        std::string part = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        if (!package->has(part)) break;
        out.push_back("sheet " + std::to_string(i));
        auto root = parsed(*package, part);
        layout_lines(xlsx::sheet_layout::SheetLayout::read(root.children), out);
        // Shared formulas are expanded over the whole sheet before the cells are read, as
        // read_cells takes the finished result.
        auto formulas = xlsx::shared::expand(root.children);
        if (!formulas) return {"expand: " + formulas.error().message};
        xlsx::SheetCells cells;
        if (auto r = xlsx::read_cells(root, "S", strings, *formulas, cells); !r) return {"cells: " + r.error().message};
        xlsx::comments::CommentMap notes;
        auto rels = package->rels(part);
        // Only the end of the type is tested, so the namespace address in front of it does not
        // matter. Relationships that cannot be read count as none.
        for (const auto& rel : rels.value_or(std::vector<opc::Relationship>{}))
            if (rel.type.ends_with("/comments")) notes.merge(xlsx::comments::read(parsed(*package, rel.target)));
        // Only cells with an entry in `cells` are reported here. Styled blanks are kept separately
        // and get no line, and a note on a cell without an entry gets none either.
        for (const auto& c : cells.cells) {
            out.push_back("cell " + at(c.row, c.col) + " " + value_text(c.value));
            if (c.formula) out.push_back("formula " + at(c.row, c.col) + " " + normal_formula(c.formula->first));
            // A style index beyond the table falls back to the default style instead of reading
            // past the end.
            out.push_back("style " + at(c.row, c.col) + " " +
                          style_text(c.style < styles.size() ? styles[c.style] : xlsx::style::CellStyle{}));
            if (auto it = notes.find({c.row, c.col}); it != notes.end())
                out.push_back("comment " + at(c.row, c.col) + " " + esc(it->second.author) + "|" +
                              esc(it->second.text));
        }
        // A fresh layout, separate from the one printed above, collects what the table reader
        // adds; only its table looks are used.
        xlsx::sheet_layout::SheetLayout layout;
        std::vector<xlsx::tables::TableData> tables;
        EXPECT_TRUE(xlsx::tables::read_sheet_tables(*package, rels.value_or(std::vector<opc::Relationship>{}), i,
                                                    layout, tables));
        for (const auto& t : tables) {
            std::string cols;
            for (const auto& c : t.columns) cols += (cols.empty() ? "" : ",") + esc(c);
            out.push_back("table " + esc(t.name) + " " + t.range + " " + std::to_string(t.header_rows) + " " +
                          std::to_string(t.totals_rows) + " " + cols);
        }
        for (const auto& [key, look] : layout.table_looks) {
            // The four digits are first column, last column, row stripes and column stripes, in
            // that order: "1010" means a marked first column and striped rows.
            std::string line = "look " + esc(key) + " " + esc(look.style) + " " + (look.first_column ? "1" : "0") +
                               (look.last_column ? "1" : "0") + (look.row_stripes ? "1" : "0") +
                               (look.column_stripes ? "1" : "0");
            for (const auto& [f, l] : look.totals) line += " " + esc(f) + "/" + esc(l);
            out.push_back(line);
        }
    }
    return out;
}

// Their formula lines through our printer too; then both sorted.
Lines normalised(Lines lines) {
    // Our own formula lines have been through the printer once already and go through it again
    // here, so printing has to be stable: parsing a printed formula and printing it once more must
    // give the same text.
    for (auto& l : lines) {
        if (!l.starts_with("formula ")) continue;
        // Finds the space before the formula text. In "formula 0 2 B1*2+$A$1" the search from 8
        // finds the space at 9, the next one is at 11, and the text starts at 12. An empty formula
        // must keep its trailing space, as in "formula 4 4 ", or there is no third space to find.
        std::size_t third = l.find(' ', l.find(' ', 8) + 1);
        // Lines with a backslash are left as they came, so both sides must already spell them
        // alike.
        if (l.find('\\') == std::string::npos) l = l.substr(0, third + 1) + normal_formula(l.substr(third + 1));
    }
    // Sorting removes differences in reading order but keeps duplicates, so the number of equal
    // lines has to agree too.
    std::sort(lines.begin(), lines.end());
    return lines;
}

struct Difference {
    std::string theirs, ours;  // an empty side: the line is only on the other
};

// `facts`: the line kinds the peer reports; empty for all of them.
void compare(Lines theirs, Lines ours, const std::vector<Difference>& differences,
             const std::vector<std::string>& facts) {
    // Applied to both sides, so a kind the peer does not report cannot show up as a surplus of
    // ours. The space added after the kind stops "row" from matching "rowhidden".
    auto keep = [&](Lines& l) {
        if (facts.empty()) return;
        std::erase_if(l, [&](const std::string& s) {
            return std::none_of(facts.begin(), facts.end(),
                                [&](const std::string& f) { return s.starts_with(f + " "); });
        });
    };
    keep(theirs);
    keep(ours);
    theirs = normalised(theirs);
    ours = normalised(ours);
    // Each entry must really occur, and takes away one occurrence on each side it names. An entry
    // that has stopped being true fails the test, so the lists cannot go stale.
    for (const auto& d : differences) {
        for (auto [side, line] : {std::pair{&theirs, d.theirs}, std::pair{&ours, d.ours}}) {
            if (line.empty()) continue;
            // Listed lines pass through the same normalisation, so a formula may be written there
            // in any spelling that parses to the same tree.
            auto normal = normalised({line}).front();
            auto it = std::find(side->begin(), side->end(), normal);
            // Leaves compare() only: the final comparison is skipped, but the calling test goes on
            // to its next statement.
            ASSERT_NE(it, side->end()) << "listed difference no longer seen: " << normal;
            side->erase(it);
        }
    }
    EXPECT_EQ(ours, theirs);
}

TEST(PeersBook, OpenpyxlWorkbookReadsAlike) {
    TAVRINEL_REQUIRE_REFERENCE(books(), "python3-openpyxl");
    // No exceptions and no filter: every line has to agree, cell styles included.
    compare(openpyxl_lines("openpyxl"), our_lines("openpyxl"), {}, {});
}

TEST(PeersBook, HandBuiltPackageReadsAlikeButForListedDifferences) {
    TAVRINEL_REQUIRE_REFERENCE(books(), "python3-openpyxl");
    // The kinds named at the end leave out "style", so formats are not compared for this book. In
    // the list, E5 and F5 (4 4 and 4 5) show a relative column moving from B$3 to C$3, while E6 (5
    // 4) keeps B$3 because its row is fixed. As _x005F_ stands for an underscore, _x005F_x0041_
    // reads as the text _x0041_ and must not be decoded a second time into "A".
    compare(openpyxl_lines("hand"), our_lines("hand"),
            {
                // openpyxl moves a shared formula by the address a cell
                // states and leaves a cell without one at the master's text.
                {"formula 0 2 A1*2+$A$1", "formula 0 2 B1*2+$A$1"},
                // It translates only members that follow their master.
                {"formula 4 4 ", "formula 4 4 SUM(#REF!)+B$3"},
                {"formula 4 5 ", "formula 4 5 SUM(#REF!)+C$3"},
                {"formula 5 4 ", "formula 5 4 SUM(#REF!)+B$3"},
                // It keeps the escapes of inline strings as written.
                {"cell 7 0 s _x0001_", "cell 7 0 s \\x01"},
                {"cell 7 1 s _x005F_x0041_", "cell 7 1 s _x0041_"},
            },
            {"sheet",    "width",        "colhidden", "collevel", "colcollapsed", "height",    "rowhidden",
             "rowlevel", "rowcollapsed", "summary",   "frozen",   "merge",        "protected", "autofilter",
             "afvalue",  "afdate",       "cell",      "formula",  "comment",      "table",     "look"});
}

// SheetJS reports merges, columns, rows, the autofilter's area, values and
// formulas; not collapsed marks, summary flags, panes or filter columns.
const std::vector<std::string> SHEETJS_FACTS = {"sheet",      "merge",  "width",     "colhidden",
                                                "collevel",   "height", "rowhidden", "rowlevel",
                                                "autofilter", "cell",   "formula"};

TEST(PeersBook, SheetjsReadsTheOpenpyxlWorkbookAlike) {
    TAVRINEL_REQUIRE_REFERENCE(books(), "python3-openpyxl");
    TAVRINEL_REQUIRE_REFERENCE(have_sheetjs(), "npm xlsx (SheetJS)");
    // books() is required even though SheetJS does the reading, because the workbook itself is
    // made with openpyxl.
    compare(sheetjs_lines("openpyxl"), our_lines("openpyxl"), {}, SHEETJS_FACTS);
}

TEST(PeersBook, SheetjsReadsTheHandBuiltPackageAlikeButForListedDifferences) {
    TAVRINEL_REQUIRE_REFERENCE(books(), "python3-openpyxl");
    TAVRINEL_REQUIRE_REFERENCE(have_sheetjs(), "npm xlsx (SheetJS)");
    // An empty first text means that the line exists on our side only. Each dropped cell takes two
    // entries, its formula and its "empty" value line; the three cells are the ones openpyxl
    // leaves without a formula text in the test above.
    compare(sheetjs_lines("hand"), our_lines("hand"),
            {
                // SheetJS drops the members of a group that stand before
                // its master in the document.
                {"", "cell 4 4 empty"},
                {"", "formula 4 4 SUM(#REF!)+B$3"},
                {"", "cell 4 5 empty"},
                {"", "formula 4 5 SUM(#REF!)+C$3"},
                {"", "cell 5 4 empty"},
                {"", "formula 5 4 SUM(#REF!)+B$3"},
            },
            SHEETJS_FACTS);
}

TEST(PeersBook, LibreOfficeResavesReadAlike) {
    TAVRINEL_REQUIRE_REFERENCE(books(), "python3-openpyxl");
    compare(openpyxl_lines("lo-openpyxl"), our_lines("lo-openpyxl"), {}, {});
    // openpyxl keeps the escapes of shared strings as written too.
    compare(openpyxl_lines("lo-hand"), our_lines("lo-hand"), {{"cell 7 0 s _x0001_", "cell 7 0 s \\x01"}}, {});
}

// LibreOffice stores each member of a shared group as a formula of its own
// when it saves: its reading of the groups, put beside ours.
TEST(PeersBook, LibreOfficeExpandsSharedFormulasAsWeDo) {
    TAVRINEL_REQUIRE_REFERENCE(books(), "python3-openpyxl");
    // Picks the formula lines and normalises them, which also sorts them, so the two books can be
    // compared directly.
    auto formulas = [](const Lines& lines) {
        Lines out;
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                     [](const std::string& l) { return l.starts_with("formula "); });
        return normalised(out);
    };
    // Our reader handles both books, but in the re-save each member already carries its own
    // formula, so the right-hand list does not rest on our expansion. The constants are removed
    // from that side alone, and unlike in compare() it is no failure if one is not found.
    Lines ours = formulas(our_lines("hand")), theirs = formulas(our_lines("lo-hand"));
    // It also saves a typed error or logical as a formula of that constant.
    for (std::string constant : {"formula 8 1 #DIV/0!", "formula 8 2 TRUE()", "formula 8 3 FALSE()"})
        std::erase(theirs, normalised({constant}).front());
    EXPECT_EQ(ours, theirs);
    // Two empty lists would be equal as well; the lower bound makes sure that formulas were
    // actually read.
    EXPECT_GE(ours.size(), 14u);
}

bool have_exceljs() {
    return sheet_test::fs::exists(sheet_test::fs::path(TAVRINEL_DEPS_DIR) / "node_modules/exceljs/package.json") &&
           sheet_test::run("command -v node >/dev/null");
}

std::string raw_color(std::optional<std::uint32_t> c) {
    return hex(c);
}

// ExcelJS reports colour references as the file holds them, unresolved; it
// cannot read openpyxl's comment parts, so it reads LibreOffice's re-save,
// whose colours are plain RGB. Notes are compared by text (ExcelJS has no
// authors), colours for cells of a format other than 0, which ExcelJS does
// not apply.
TEST(PeersBook, ExceljsNotesAndColourReferences) {
    TAVRINEL_REQUIRE_REFERENCE(books(), "python3-openpyxl");
    TAVRINEL_REQUIRE_REFERENCE(have_exceljs(), "npm exceljs");
    const std::string book = "lo-openpyxl";
    Lines theirs = node_lines("peer_exceljs.js", book);

    // Reads the package directly rather than through our_lines(), because this test needs styled
    // blanks, and a sheet number on each line.
    auto bytes = sheet_test::read_file(book_path(book));
    auto package = opc::Package::open(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    ASSERT_TRUE(package);
    auto theme = xlsx::style::Theme::read(parsed(*package, "xl/theme/theme1.xml"));
    auto styles = xlsx::style::read_cell_styles(parsed(*package, "xl/styles.xml"), theme.colors);
    std::vector<tavrinel_calc::value::Text> strings;
    auto sst = parsed(*package, "xl/sharedStrings.xml");
    for (const auto& si : sst.children_named("x:si")) strings.emplace_back(xlsx::string_item(si));
    Lines ours;
    std::vector<std::string> plain;  // cells of format 0
    for (std::uint32_t i = 0;; ++i) {
        std::string part = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        if (!package->has(part)) break;
        auto root = parsed(*package, part);
        auto formulas = xlsx::shared::expand(root.children);
        ASSERT_TRUE(formulas);
        xlsx::SheetCells cells;
        ASSERT_TRUE(xlsx::read_cells(root, "S", strings, *formulas, cells));
        // ExcelJS visits formatted blanks too.
        std::vector<xlsx::StyledBlank> visited = cells.styled_blanks;
        // Blanks and filled cells share one list from here on; their order is irrelevant, as the
        // lines are sorted before comparison.
        for (const auto& c : cells.cells) visited.push_back({c.row, c.col, c.style});
        for (const auto& c : visited) {
            std::string where = std::to_string(i) + " " + at(c.row, c.col);
            // Indexes outside the style table are set aside together with format 0, which also
            // keeps the lookup below within range.
            if (c.style == 0 || c.style >= styles.size()) {
                // The closing space matters, since this text is used as a prefix: without it,
                // column 1 would also match columns 10 to 19.
                plain.push_back("raw " + where + " ");
                continue;
            }
            const auto& s = styles[c.style];
            ours.push_back("raw " + where + " font " + raw_color(s.font_color) + " fill " + raw_color(s.fill));
        }
        for (const auto& rel : package->rels(part).value_or(std::vector<opc::Relationship>{})) {
            if (!rel.type.ends_with("/comments")) continue;
            // Every note of the part is listed, whether or not its cell holds anything, unlike in
            // our_lines().
            for (const auto& [cell, note] : xlsx::comments::read(parsed(*package, rel.target)))
                ours.push_back("note " + std::to_string(i) + " " + at(cell.first, cell.second) + " " + esc(note.text));
        }
    }
    // Has to wait until the loop has seen all sheets, because `plain` is complete only then. It
    // removes the peer's lines for cells that have no line on our side.
    std::erase_if(theirs, [&](const std::string& l) {
        return std::any_of(plain.begin(), plain.end(), [&](const std::string& p) { return l.starts_with(p); });
    });
    // std::set_difference requires both ranges to be sorted in the same order.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    Lines only_ours, only_theirs;
    std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(), std::back_inserter(only_ours));
    std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(), std::back_inserter(only_theirs));
    // ExcelJS does not visit these formatted cells that hold nothing: the
    // top-left cells of two merged areas and a lone formatted blank.
    EXPECT_EQ(only_ours,
              (Lines{"raw 0 9 0 font 000000 fill -", "raw 0 9 3 font 000000 fill -", "raw 1 4 4 font - fill -"}));
    // The other direction allows no exceptions: whatever ExcelJS reports for the remaining cells
    // and notes must be among our lines.
    EXPECT_EQ(only_theirs, Lines{});
    // Without this check the test would also pass if neither side had found a single note.
    EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [](const std::string& l) { return l.starts_with("note "); }));
}

}  // namespace TAVRINEL_FILE_LOCAL
