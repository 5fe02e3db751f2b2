// Table parts read into table records and the sheet's table looks.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "sheet_xml.h"
#include "tavrinel-archive/zip.h"
#include "tavrinel-calc-xlsx/package/tables.h"
#include "tools.h"

namespace tables = tavrinel_calc_xlsx::tables;
namespace opc = codec_ooxml::opc;
using tavrinel_calc_xlsx::sheet_layout::SheetLayout;
using tavrinel_calc_xlsx::sheet_layout::TableLook;
using Totals = std::vector<std::pair<std::string, std::string>>;

namespace TAVRINEL_FILE_LOCAL {

// Wraps the attributes and children in a table root of the main namespace, so that a case can
// state just what it is about.
std::string table(const std::string& attrs, const std::string& inner) {
    return "<table xmlns=\"" + std::string(sheet_test::MAIN_NS) + "\" " + attrs + ">" + inner + "</table>";
}

// The 2 is the sheet number handed to the reader. It comes back as the first of the three numbers
// in the expected TableData, before the header and totals row counts.
tables::Table read(const std::string& attrs, const std::string& inner) {
    return tables::read(sheet_test::parse(table(attrs, inner)), 2);
}

// The third column has no name, and the second alone has a totals function, so both kinds of gap
// are covered.
const std::string COLUMNS = R"(<tableColumns count="3"><tableColumn id="1" name="Item"/>
    <tableColumn id="2" name="Qty" totalsRowFunction="sum"/><tableColumn id="3"/></tableColumns>)";
const std::string LABELLED = R"(<tableColumns count="2"><tableColumn id="1" name="A" totalsRowLabel="Итого"/>
    <tableColumn id="2" name="B"/></tableColumns>)";
// The flags are spelled in different ways on purpose. The Looks test expects 1 and true to count
// as set, but True with a capital as not set.
const std::string STYLE = R"(<tableStyleInfo name="TableStyleLight9" showFirstColumn="1" showLastColumn="0"
    showRowStripes="True" showColumnStripes="true"/>)";

TEST(Tables, Record) {
    // With both names given, displayName wins over name.
    auto t = read(R"(id="1" name="Table1" displayName="Sales" ref="A1:C10" totalsRowCount="1")", COLUMNS);
    // The column without a name keeps its place as an empty string, so positions in the list still
    // match the columns.
    EXPECT_EQ(t.data, (tables::TableData{"Sales", "A1:C10", {"Item", "Qty", ""}, 2, 1, 1}));
    // Without a displayName the name is used.
    EXPECT_EQ(read(R"(name="Plain")", "").data.name, "Plain");
    // With no attributes at all the table has one header row and no totals row.
    EXPECT_EQ(read("", "").data, (tables::TableData{"", "", {}, 2, 1, 0}));
    // A count that does not read as an unsigned number falls back to its default: abc gives 1
    // header row and -1 gives 0 totals rows. A leading plus is accepted, so +2 is 2.
    struct Case {
        std::string attrs;
        std::uint32_t header, totals;
    } cases[] = {
        {R"(headerRowCount="0")", 0, 0},
        {R"(headerRowCount="abc" totalsRowCount="-1")", 1, 0},
        {R"(headerRowCount="+2" totalsRowCount="3")", 2, 3},
    };
    for (const auto& c : cases) {
        auto d = read(c.attrs, "").data;
        EXPECT_EQ(d.header_rows, c.header) << c.attrs;
        EXPECT_EQ(d.totals_rows, c.totals) << c.attrs;
    }
}

// A look comes from a tableStyleInfo or from totals that say something. Each totals pair is the
// function and then the label, one pair for each column, so Qty gives {"sum", ""}. A totals row
// whose columns have neither gives no look by itself, but with a style the empty pairs stay in the
// list.
TEST(Tables, Looks) {
    struct Case {
        std::string attrs, inner;
        std::optional<TableLook> look;
    } cases[] = {
        // Neither a style nor totals: no look.
        {R"(name="T")", COLUMNS, std::nullopt},
        {R"(name="T" totalsRowCount="1")", "<tableColumns><tableColumn name=\"A\"/></tableColumns>", std::nullopt},
        // Totals without a style: the default look with them, empty pairs kept.
        {R"(name="T" totalsRowCount="1")", LABELLED, TableLook{.totals = Totals{{"", "Итого"}, {"", ""}}}},
        // Totals count off: the totals list is emptied.
        {R"(name="T" totalsRowCount="0")", LABELLED, std::nullopt},
        {R"(name="T")", COLUMNS + STYLE,
         TableLook{.style = "TableStyleLight9", .first_column = true, .row_stripes = false, .column_stripes = true}},
        {R"(name="T" totalsRowCount="1")", COLUMNS + STYLE,
         TableLook{.style = "TableStyleLight9",
                   .first_column = true,
                   .row_stripes = false,
                   .column_stripes = true,
                   .totals = Totals{{"", ""}, {"sum", ""}, {"", ""}}}},
        {R"(name="T")", "<tableStyleInfo/>", TableLook{.style = "", .row_stripes = false}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.attrs, c.inner).look, c.look) << c.attrs << c.inner;
}

std::vector<std::uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

// Reads several table parts through the sheet's relationships. Other relationship types, a missing
// part, an external target and a part that does not parse are passed over without failing the
// call.
TEST(Tables, FromThePackage) {
    tavrinel_archive::zip::ZipWriter zip;
    ASSERT_TRUE(zip.add("xl/tables/table1.xml", bytes(table(R"(name="Sales" ref="A1:B3")", STYLE)), true));
    ASSERT_TRUE(zip.add("xl/tables/table2.xml",
                        bytes(table(R"(name="SALES" ref="D1:E3")", "<tableStyleInfo name=\"Later\"/>")), true));
    ASSERT_TRUE(zip.add("xl/tables/table3.xml", bytes("no markup"), false));
    ASSERT_TRUE(zip.add("xl/tables/table4.xml", bytes(table(R"(displayName="ΣΔΩ_Таблица")", STYLE)), false));
    auto package = opc::Package::open(std::move(zip).finish());
    ASSERT_TRUE(package);
    const std::string T = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/table";
    std::vector<opc::Relationship> rels = {
        {"rId1", T, "xl/tables/table1.xml", false},
        {"rId2", "http://x/drawing", "xl/drawings/drawing1.xml", false},
        {"rId3", T, "xl/tables/table2.xml", false},
        {"rId4", T, "xl/tables/table3.xml", false},  // does not parse: skipped
        {"rId5", T, "xl/tables/missing.xml", false},
        {"rId6", T, "https://example.org/table.xml", true},
        {"rId7", T, "xl/tables/table4.xml", false},
    };
    SheetLayout layout;
    std::vector<tables::TableData> found;
    ASSERT_TRUE(tables::read_sheet_tables(*package, rels, 1, layout, found));
    // Tables 1, 2 and 4, in the order of the relationships.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "Sales");
    EXPECT_EQ(found[1].name, "SALES");
    EXPECT_EQ(found[2].sheet, 1u);
    // Two looks for three tables: Sales and SALES share the key sales, while the list of records
    // keeps both.
    ASSERT_EQ(layout.table_looks.size(), 2u);
    // For a shared key the later table's look replaces the earlier one.
    EXPECT_EQ(layout.table_looks.at("sales").style, "Later");
    EXPECT_EQ(layout.table_looks.count("σδω_таблица"), 1u);
    // The lookup lowers its argument too, so any mix of case finds the key, beyond ASCII as well.
    ASSERT_NE(layout.table_look("Σδω_ТАБЛИЦА"), nullptr);
}

TEST(Tables, LooksKeyedByFullLowerCasing) {
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_python_module("openpyxl"), "python3");
    // Characters unchanged since Unicode 14, which python3's tables hold.
    const std::vector<std::string> names = {"Продажи_ЁЖ", "ΑΒΓΔ_Ωμέγα", "İstanbul", "Straße_ẞ", "ǅungla", "ΟΔΟΣ"};
    tavrinel_archive::zip::ZipWriter zip;
    std::vector<opc::Relationship> rels;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::string part = "xl/tables/t" + std::to_string(i) + ".xml";
        ASSERT_TRUE(zip.add(part, bytes(table("displayName=\"" + names[i] + "\"", STYLE)), false));
        // A type that ends in /table is enough; the full address used in the test above is not
        // needed.
        rels.push_back({"rId" + std::to_string(i), "x/table", part, false});
    }
    auto package = opc::Package::open(std::move(zip).finish());
    ASSERT_TRUE(package);
    SheetLayout layout;
    std::vector<tables::TableData> found;
    ASSERT_TRUE(tables::read_sheet_tables(*package, rels, 0, layout, found));

    // Prints one lowered name to a line, in the order of the arguments, so the last line belongs
    // to the last name.
    std::string script = "import sys\nfor n in sys.argv[1:]: print(n.lower())";
    std::string command = "/usr/bin/python3 -c " + sheet_test::quote(script);
    for (const auto& n : names) command += " " + sheet_test::quote(n);
    auto file = sheet_test::scratch() / "lower.txt";
    ASSERT_TRUE(sheet_test::run(command + " >" + sheet_test::quote(file.string())));
    std::vector<std::string> python;
    std::istringstream in(sheet_test::read_file(file));
    for (std::string line; std::getline(in, line);) python.push_back(line);
    // Python lowers a word-final capital sigma to the final form; the keys
    // map each character alone, so the last name differs there only.
    ASSERT_EQ(python.size(), names.size());
    // Makes sure Python did use the final sigma before the line is replaced by the form the keys
    // have.
    EXPECT_EQ(python.back(), "οδος");
    python.back() = "οδοσ";
    std::vector<std::string> keys;
    for (const auto& [key, look] : layout.table_looks) keys.push_back(key);
    // Sorted by bytes to match the order in which the looks give their keys; the order of the
    // names would not fit.
    std::sort(python.begin(), python.end());
    EXPECT_EQ(keys, python);
}

}  // namespace TAVRINEL_FILE_LOCAL
