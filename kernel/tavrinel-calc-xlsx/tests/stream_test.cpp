// The streaming sheetData reader against the tree readers: each worksheet is
// read once as it stands and once behind a byte-order mark, which sends it
// down the tree path; the two books must be the same, faults included. The
// table also says which texts the streaming reader takes itself.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "packages.h"
#include "tavrinel-calc-xlsx/cells/stream.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/sheet/raw.h"

namespace xlsx = tavrinel_calc_xlsx;
using package_test::MAIN;
using package_test::REL;

namespace TAVRINEL_FILE_LOCAL {

// The UTF-8 form of U+FEFF. It carries no cell data, so putting it in front changes which path
// reads the worksheet but not what the book should hold.
constexpr std::string_view BOM = "\xEF\xBB\xBF";

// What two books are compared by: the cells, styled blanks and layout of the first sheet, and the
// notices of the whole book. A difference elsewhere in the book would not show in these tests.
struct Read {
    std::vector<xlsx::CellData> cells;
    std::vector<xlsx::StyledBlank> blanks;
    xlsx::sheet_layout::SheetLayout layout;
    std::vector<xlsx::compat::Notice> notices;
    friend bool operator==(const Read&, const Read&) = default;
};

using Outcome = std::variant<xlsx::ReadError, Read>;

// Entries 0 to 2 are zero, one and two. The last is split into the runs tw and o, so a cell with
// index 2 gets its text right only when the runs are joined. The cases also use index 9 and the
// text x, for which the table has no entry.
const std::string STRINGS_PART = "<?xml version=\"1.0\"?><sst xmlns=\"" + std::string(MAIN) +
                                 "\"><si><t>zero</t></si><si><t>one</t></si><si><r><t>tw</t></r><r><t>o</t></r></si>"
                                 "</sst>";

// Takes one worksheet text through the full package reader, so that read_xlsx itself chooses
// between the streaming and the tree path. The outcome is the error, at variant index 0, or the
// compared parts of the book, at index 1.
Outcome read(const std::string& worksheet) {
    // The relationship leads from the workbook to the shared strings part set below. A cell with
    // t="s" holds just an index, so without that part it would have no text to look up.
    package_test::Package p =
        package_test::book("", "", package_test::rel("rId9", "sharedStrings", "sharedStrings.xml"));
    p.set("xl/sharedStrings.xml", STRINGS_PART);
    // The text is handed over as it is, so a fixture can be damaged XML or begin with a byte-order
    // mark.
    p.set("xl/worksheets/sheet1.xml", worksheet);
    auto book = xlsx::read_xlsx(p.bytes());
    // A failed read is an outcome like any other here, since the two paths must agree on the error
    // too.
    if (!book) return book.error();
    // This is a reference into the local book, so the members are moved out of it instead of
    // copied. The book is not used after the return.
    xlsx::SheetData& s = book->sheets.at(0);
    return Read{std::move(s.cells), std::move(s.styled_blanks), std::move(s.layout), std::move(book->notices)};
}

// Asks the streaming scanner directly whether it takes the sheetData, which the finished book does
// not tell. The result is about taking the text, not about whether the cells in it are good.
bool streams(const std::string& worksheet) {
    // The first child of the root whose name ends in sheetData decides: a prefixed s:sheetData is
    // found too, and a second sheetData has no say. The scanner gets the whole worksheet with the
    // offset of the element, not a cut-out piece, so what stands before it, such as namespace
    // declarations on the root, is still there to be looked at.
    for (const xlsx::raw::Span& kid : xlsx::raw::children_parsed(worksheet))
        if (kid.name.ends_with("sheetData"))
            return xlsx::cells::stream_sheet_data(worksheet, kid.start, "S", {}).has_value();
    // Without a sheetData there is nothing to stream, so the case "no sheetData" expects false.
    return false;
}

// Puts one sibling before the data and one behind it, so the scanner starts in the middle of the
// text and has to stop at the right end tag. With empty data the worksheet has no sheetData.
std::string sheet(std::string_view data) {
    return package_test::sheet("<dimension ref=\"A1\"/>" + std::string(data) + "<pageMargins left=\"0.7\"/>");
}

struct Case {
    // A view is enough for the name, as the names are string literals and live for the whole run.
    // The worksheet is joined from pieces and must own its text.
    std::string_view name;
    std::string worksheet;
    // True does not promise a sheet without faults: the row with the value abc is marked true,
    // whatever the readers then make of that number.
    bool streamed;  // the streaming scanner takes the sheetData (the reader may still not, for its encoding)
};

// Builds the table that the comparison test walks through. The expected cells are not written
// down, as the two paths are held against each other. To work one out by hand, take "shared
// formulas": the master in A1 is C1+$D$1 over A1:B2. A member moves the relative reference by its
// distance from the master and leaves the absolute one, so B1 stands for D1+$D$1, A2 for C2+$D$1
// and B2 for D2+$D$1. A new row needs a unique name, since the name is what a failure shows.
std::vector<Case> cases() {
    // Copies as std::string, because the fixtures below join them to literals with +.
    const std::string main(MAIN), rel(REL);
    // The rows marked false show where the scanner stands back: markup damaged before the
    // sheetData ends, carriage returns inside it, a self-closed sheetData, a namespace declared on
    // a row, elements in another prefix than the sheetData, a prefixed r or t attribute, and a
    // shared group whose cells are out of order. Close neighbours are marked true to pin the
    // border: a root left open, carriage returns outside the element, a sheetData holding one
    // space, x14ac:dyDescent under a root made by root_of, and cells out of order without shared
    // formulas.
    return {
        {"numbers and styles",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" s=\"2\"><v> 2.5e1 </v></c>"
               "<c r=\"C1\" t=\"n\"><v>-0</v></c></row></sheetData>"),
         true},
        {"shared strings, in range and not",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>2</v></c>"
               "<c r=\"C1\" t=\"s\"><v>9</v></c><c r=\"D1\" t=\"s\" s=\"4\"><v>x</v></c></row></sheetData>"),
         true},
        {"inline strings with runs, phonetic runs and escapes",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>ab</t><r><rPr/><t>c</t><t>x</t></r>"
               "<rPh><t>no</t></rPh><t>_x0041_</t></is></c><c r=\"B1\" t=\"inlineStr\"><is/></c>"
               "<c r=\"C1\" t=\"inlineStr\"><v>9</v></c><c r=\"D1\"><is><t>not inline</t></is></c>"
               "<c r=\"E1\" t=\"inlineStr\"><is><t>first</t></is><is><t>second</t></is></c></row></sheetData>"),
         true},
        {"booleans, errors and formula strings",
         sheet(
             "<sheetData><row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>TRUE</v></c>"
             "<c r=\"C1\" t=\"b\"><v>0</v></c><c r=\"D1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"E1\" t=\"e\"><v>#bad</v></c>"
             "<c r=\"F1\" t=\"str\"><v> padded </v></c><c r=\"G1\" t=\"d\"><v>2</v></c></row></sheetData>"),
         true},
        {"formulas of every kind",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c><c r=\"B1\"><f t=\"array\" "
               "ref=\"B1:B2\">A1:A2*2</f><v>4</v></c><c r=\"C1\"><f t=\"dataTable\" ref=\"C1:C2\"/><v>3</v></c>"
               "<c r=\"D1\"><f> </f></c><c r=\"E1\" s=\"5\"><f/></c><c r=\"F1\"><f>SUM(A1)</f><f>2</f></c>"
               "<c r=\"G1\"><f t=\"array\">G2</f></c></row></sheetData>"),
         true},
        {"shared formulas",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:B2\" si=\"0\">C1+$D$1</f><v>1</v></c>"
               "<c r=\"B1\"><f t=\"shared\" si=\"0\"/></c><c r=\"C1\"><f t=\"shared\" ref=\"C1\" si=\"1\">1</f></c>"
               "</row><row r=\"2\"><c r=\"A2\"><f t=\"shared\" si=\"0\"/><v>2</v></c><c r=\"B2\" s=\"1\">"
               "<f t=\"shared\" si=\"0\"></f></c></row></sheetData>"),
         true},
        {"a shared formula with elements inside",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1\" si=\"0\">1<x/></f></c></row>"
               "</sheetData>"),
         true},
        {"a shared formula beside another",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><f>1</f><f t=\"shared\" ref=\"A1\" si=\"0\">1</f></c></row>"
               "</sheetData>"),
         true},
        {"a shared formula without a group index",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1\">1</f></c></row></sheetData>"), true},
        {"a group without a master",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" si=\"3\"/></c></row></sheetData>"), true},
        {"a member outside its master's area",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1\" si=\"0\">1</f></c>"
               "<c r=\"B1\"><f t=\"shared\" si=\"0\"/></c></row></sheetData>"),
         true},
        {"a master that does not parse",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">1+(</f></c></row>"
               "</sheetData>"),
         true},
        {"cells out of order with a shared group, an address repeated",
         sheet("<sheetData><row r=\"2\"><c r=\"A2\"><f t=\"shared\" ref=\"A1:A2\" si=\"0\">1</f></c></row>"
               "<row r=\"1\"><c r=\"A1\"><f t=\"shared\" si=\"0\"/></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c>"
               "</row></sheetData>"),
         false},
        {"cells out of order without shared formulas",
         sheet("<sheetData><row r=\"3\"><c r=\"B3\"><v>1</v></c><c r=\"A3\"><v>2</v></c></row>"
               "<row r=\"1\"><c r=\"A1\"><v>3</v></c></row></sheetData>"),
         true},
        {"empty cells, styled blanks and dynamic cells",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"/><c r=\"B1\" s=\"3\"/><c r=\"C1\"><v></v></c>"
               "<c r=\"D1\" s=\"7\"><v/></c><c r=\"E1\" cm=\"1\"><f>SEQUENCE(2)</f><v>1</v></c>"
               "<c r=\"F1\" s=\"x\"><v>1</v></c><c r=\"G1\" s=\"0\"/></row></sheetData>"),
         true},
        {"rows and cells without r, and r that does not read",
         sheet("<sheetData><row><c><v>1</v></c><c><v>2</v></c></row><row r=\"5\"><c r=\"C5\"><v>3</v></c>"
               "<c><v>4</v></c><c r=\"bad\"><v>5</v></c></row><row r=\"x\"><c><v>6</v></c></row><row r=\"0\">"
               "<c><v>7</v></c></row><row r=\"4294967295\"/><row><c r=\"XFD1048576\"><v>8</v></c></row>"
               "</sheetData>"),
         true},
        {"row attributes, rows past the grid and a prefixed attribute",
         sheet("<sheetData><row r=\"1\" ht=\"20\" customHeight=\"1\"/><row r=\"2\" ht=\"12.5\" hidden=\"true\" "
               "spans=\"1:3\"/><row r=\"3\" outlineLevel=\"2\" collapsed=\"1\"/><row r=\"4\" outlineLevel=\"9\" "
               "ht=\"-1\"/><row r=\"1048577\" hidden=\"1\" ht=\"30\"/><row r=\"6\" outlineLevel=\"0\" "
               "x14ac:dyDescent=\"0.25\" xmlns:x14ac_no=\"urn:none\"/></sheetData>"),
         false},
        {"row attributes with an extension attribute",
         package_test::root_of(
             "worksheet",
             "<sheetData><row r=\"6\" outlineLevel=\"0\" x14ac:dyDescent=\"0.25\"><c r=\"A6\">"
             "<v>1</v></c></row><row r=\"7\" outlineLevel=\"1\" ht=\"15\" hidden=\"0\"/></sheetData>"),
         true},
        {"an outline level of zero only",
         sheet("<sheetData><row r=\"1\" outlineLevel=\"0\"/><row r=\"2\" outlineLevel=\"00\"/></sheetData>"), true},
        {"a prefix for the main namespace",
         "<?xml version=\"1.0\"?><s:worksheet xmlns:s=\"" + main + "\" xmlns:r=\"" + rel +
             "\"><s:sheetData><s:row s:r=\"9\" r=\"2\"><s:c r=\"B2\" t=\"s\"><s:v>0</s:v></s:c></s:row>"
             "</s:sheetData></s:worksheet>",
         false},
        {"a prefix for the main namespace, attributes plain",
         "<?xml version=\"1.0\"?><s:worksheet xmlns:s=\"" + main + "\" xmlns:r=\"" + rel +
             "\"><s:sheetData><s:row r=\"2\"><s:c r=\"B2\" t=\"s\"><s:v>0</s:v></s:c><s:c r=\"C2\"><s:f>1</s:f>"
             "</s:c></s:row></s:sheetData></s:worksheet>",
         true},
        {"the strict namespace",
         "<?xml version=\"1.0\"?><worksheet xmlns=\"http://purl.oclc.org/ooxml/spreadsheetml/main\"><sheetData>"
         "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>",
         true},
        {"elements of another prefix inside",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><x:c r=\"B1\" xmlns:x=\"" + main +
               "\"><x:v>2</x:v></x:c></row></sheetData>"),
         false},
        {"elements of no namespace inside a prefixed sheetData",
         "<?xml version=\"1.0\"?><s:worksheet xmlns:s=\"" + main +
             "\"><s:sheetData><row r=\"1\"><c r=\"A1\">"
             "<v>1</v></c></row></s:sheetData></s:worksheet>",
         false},
        {"a namespace declared on a row",
         sheet("<sheetData><row r=\"1\" xmlns=\"urn:other\"><c r=\"A1\"><v>1</v></c></row></sheetData>"), false},
        {"a sheetData outside the main namespace",
         package_test::root_of("worksheet",
                               "<sheetData xmlns=\"urn:other\"><row r=\"1\"><c r=\"A1\"><v>1</v></c>"
                               "</row></sheetData>"),
         false},
        {"two sheetData elements",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><sheetData><row r=\"2\">"
               "<c r=\"A2\"><v>2</v></c></row></sheetData>"),
         true},
        {"white space in tags and between elements",
         sheet("<sheetData>\n  <row\tr = '1'  ht=\"14\"\n>\n    <c r=\"A1\"\tt = \"s\" ><v >1</v ></c  >\n"
               "    <c r=\"B1\"><v>\t3\n</v></c>\n  </row >\n</sheetData >"),
         true},
        {"entities in values and attributes",
         sheet("<sheetData><row r=\"&#49;\"><c r=\"&#65;1\" t=\"str\"><v>a&amp;b&lt;&#x41;&#10;&bogus;</v></c>"
               "<c r=\"B1\" t=\"s&#9;\"><v>1</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>x&gt;y</t></is></c>"
               "<c r=\"D1\" t=\"str\"><f>\"&amp;\"&amp;A1</f><v>&amp;</v></c><c r=\"E1\" t=\"b\"><v>&#49;</v></c>"
               "<c r=\"F1\" s=\"&#50;\"/><c r=\"G1\" t=\"e\"><v>&#35;N/A</v></c></row></sheetData>"),
         true},
        {"attribute values with tabs and line feeds",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"b\t\"><v>1</v></c><c r=\"B1\" t=\"str\n\"><v>x</v></c>"
               "</row></sheetData>"),
         true},
        {"CDATA, comments and instructions",
         sheet("<sheetData><!-- rows --><?pi x?><row r=\"1\"><c r=\"A1\"><v><![CDATA[7]]></v></c>"
               "<c r=\"B1\"><f><![CDATA[1<2]]></f><v>1<!-- no -->2</v></c><c r=\"C1\" t=\"inlineStr\"><is><t>"
               "a<![CDATA[<b>]]>c</t></is></c><c r=\"D1\" t=\"str\"><v>x<?pi?>y</v></c><c r=\"E1\" "
               "t=\"str\"><v><![CDATA[a&amp;b]]></v></c>"
               "</row></sheetData>"),
         true},
        {"a value with an element inside",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1<b>2</b>3</v></c><c r=\"B1\"><v>4</v><v>5</v></c>"
               "<c r=\"C1\"><x><v>6</v></x></c><other><c r=\"D1\"><v>7</v></c></other></row>"
               "<c r=\"E1\"><v>8</v></c></sheetData>"),
         true},
        {"duplicate attributes",
         sheet("<sheetData><row r=\"1\" r=\"5\"><c r=\"A1\" r=\"B1\" t=\"s\" t=\"b\" s=\"1\" s=\"2\"><v>1</v></c>"
               "</row></sheetData>"),
         true},
        {"a number that does not read",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>abc</v></c><c r=\"C1\"><v>1e999</v>"
               "</c></row></sheetData>"),
         true},
        {"a number fault after a shared-formula fault",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>abc</v></c><c r=\"B1\"><f t=\"shared\" si=\"0\"/></c></row>"
               "</sheetData>"),
         true},
        {"a number fault before damage",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>abc</v></c></row><row></sheetData>"), false},
        {"an end tag that does not match", sheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</c></v></row></sheetData>"),
         false},
        {"an unquoted attribute", sheet("<sheetData><row r=1><c r=\"A1\"><v>1</v></c></row></sheetData>"), false},
        {"a truncated comment", sheet("<sheetData><row r=\"1\"><!-- </row></sheetData>"), false},
        {"carriage returns inside",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>a\r\nb\rc</v></c></row></sheetData>"), false},
        {"carriage returns outside",
         "<?xml version=\"1.0\"?>\r\n<worksheet xmlns=\"" + main +
             "\">\r\n<sheetData><row r=\"1\"><c r=\"A1\">"
             "<v>1</v></c></row></sheetData>\r\n</worksheet>",
         true},
        {"an empty sheetData", sheet("<sheetData/>"), false},
        {"a sheetData with only space", sheet("<sheetData> </sheetData>"), true},
        {"no sheetData", sheet(""), false},
        {"text that is not UTF-8",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>\xFF</v></c></row></sheetData>"), true},
        {"a root left open",
         "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main +
             "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>"
             "</c></row></sheetData>",
         true},
        {"a sheetData left open",
         "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main +
             "\"><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v>"
             "</c></row>",
         false},
        {"page breaks behind the sheetData",
         package_test::root_of("worksheet",
                               "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                               "<rowBreaks count=\"1\"><brk id=\"4\" man=\"1\"/></rowBreaks>"
                               "<colBreaks><brk id=\"2\" man=\"1\"/></colBreaks>"),
         true},
        {"page breaks before the sheetData",
         package_test::root_of("worksheet",
                               "<rowBreaks><brk id=\"5\" man=\"1\"/></rowBreaks><sheetData>"
                               "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                               "<rowBreaks><brk id=\"4\" man=\"1\"/></rowBreaks>"),
         true},
        {"page breaks inside a comment, an instruction or a value",
         package_test::root_of("worksheet",
                               "<sheetData><!-- <rowBreaks><brk id=\"7\" man=\"1\"/></rowBreaks> -->"
                               "<?pi <colBreaks><brk id=\"3\" man=\"1\"/></colBreaks>?>"
                               "<row r=\"1\" x=\"<rowBreaks><brk id='9' man='1'/></rowBreaks>\">"
                               "<c r=\"A1\"><v>1</v></c></row></sheetData>"
                               "<rowBreaks><brk id=\"4\" man=\"1\"/></rowBreaks>"),
         true},
        {"a value holding a page-break element",
         package_test::root_of("worksheet",
                               "<sheetData><row r=\"1\" x=\"<colBreaks><brk id='9' man='1'/>"
                               "</colBreaks>\"><c r=\"A1\"><v>1</v></c></row></sheetData>"),
         true},
        {"page-break elements inside the sheetData",
         package_test::root_of("worksheet",
                               "<sheetData><rowBreaks><brk id=\"6\" man=\"1\"/></rowBreaks>"
                               "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                               "<rowBreaks><brk id=\"4\" man=\"1\"/></rowBreaks>"),
         true},
        {"a prefixed attribute of a name the readers look for",
         sheet("<sheetData><row r=\"1\"><c r=\"A1\" x14ac:t=\"s\"><v>1</v></c></row></sheetData>"), false},
    };
}

// Each worksheet is read twice, and the scanner is asked a third time on its own. The checks on a
// case are EXPECT, not ASSERT, so one bad case does not hide the ones after it.
TEST(StreamedSheetData, ReadsAsTheTreeReadersDo) {
    for (const Case& c : cases()) {
        // Adds the case name to a failure reported in this round of the loop; the checks on the
        // books do not name the case themselves.
        SCOPED_TRACE(c.name);
        Outcome streamed = read(c.worksheet);
        // The same text apart from the three bytes in front, so a difference between the outcomes
        // comes from the path taken.
        Outcome tree = read(std::string(BOM) + c.worksheet);
        // Both must fail or both must succeed. If they do not, this check reports it and neither
        // branch below is entered, because std::get on the alternative that is not held would
        // throw.
        EXPECT_EQ(streamed.index(), tree.index());
        if (streamed.index() == 0 && tree.index() == 0) {
            EXPECT_EQ(std::get<0>(streamed), std::get<0>(tree)) << std::get<0>(streamed).message;
        } else if (streamed.index() == 1 && tree.index() == 1) {
            // Compared member by member, so that a failure tells which part of the book differs.
            const Read &a = std::get<1>(streamed), &b = std::get<1>(tree);
            EXPECT_EQ(a.cells, b.cells);
            EXPECT_EQ(a.blanks, b.blanks);
            // A mismatch here is reported as a plain false, without the contents of the two
            // layouts.
            EXPECT_TRUE(a.layout == b.layout);
            EXPECT_EQ(a.notices, b.notices);
        }
        // Without this check a text that the scanner quietly gave up on would still pass, as both
        // readings would then come from the tree path and be equal for that reason alone.
        EXPECT_EQ(streams(c.worksheet), c.streamed);
    }
}

// The fixtures above would prove little if the tree path gave nothing: a
// few of its results, checked outright.
TEST(StreamedSheetData, GivesTheCellsOfASmallSheet) {
    // Two cells and a row leave out r on purpose or follow one that does: the cell after B2 has to
    // become C2, and the row after row 2 has to become row 3. C2 is the master of a shared formula
    // over C2:C3 and C3 its member. D3 has a style and no content.
    Outcome out =
        read(sheet("<sheetData><row r=\"2\" ht=\"20\" customHeight=\"1\"><c r=\"B2\" t=\"s\" s=\"1\">"
                   "<v>2</v></c><c><f t=\"shared\" ref=\"C2:C3\" si=\"0\">B2&amp;\"x\"</f></c></row>"
                   "<row><c r=\"C3\"><f t=\"shared\" si=\"0\"/></c><c r=\"D3\" s=\"4\"/></row></sheetData>"));
    // Stops here on an error, since std::get below would throw.
    ASSERT_EQ(out.index(), 1u);
    const Read& r = std::get<1>(out);
    // B2, C2 and C3. D3 is not among the cells, as it goes to the styled blanks.
    ASSERT_EQ(r.cells.size(), 3u);
    // String index 2 is the entry made of two runs.
    EXPECT_EQ(r.cells[0].value, tavrinel_calc::value::Value(tavrinel_calc::value::Text("two")));
    // Rows and columns count from zero, so B2 is row 1, column 1.
    EXPECT_EQ(std::pair(r.cells[0].row, r.cells[0].col), std::pair(1u, 1u));
    EXPECT_EQ(r.cells[0].style, 1u);
    // ASSERT, because the next line reads through the optional.
    ASSERT_TRUE(r.cells[1].formula);
    // The &amp; of the XML is a plain & in the formula text.
    EXPECT_EQ(r.cells[1].formula->first, "B2&\"x\"");
    // The cell without r takes the column after B2, which gives C2.
    EXPECT_EQ(std::pair(r.cells[1].row, r.cells[1].col), std::pair(1u, 2u));
    ASSERT_TRUE(r.cells[2].formula);
    // The member has no text of its own. It lies one row below the master, so the master's B2
    // becomes B3.
    EXPECT_EQ(r.cells[2].formula->first, "B3&\"x\"");
    EXPECT_EQ(r.cells[2].formula->second.tag, xlsx::FormulaKind::Tag::Shared);
    // Row, column and style: D3 counted from zero is 2 and 3, and its s is 4.
    EXPECT_EQ(r.blanks, (std::vector<xlsx::StyledBlank>{{2, 3, 4}}));
    // Row 2 is the one row with a height; the row after it has no ht.
    EXPECT_EQ(r.layout.custom_row_heights.size(), 1u);
}

}  // namespace TAVRINEL_FILE_LOCAL
