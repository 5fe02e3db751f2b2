/*
 * Builds a small macro-enabled workbook in memory and returns it as the bytes of a ZIP package.
 * Separate functions write the XML text of each part, `macro_project` makes the binary macro
 * container, and `demo_macro_book` pairs the results with their entry names and packs them. The
 * parts refer to each other by relationship id, entry name, style index, sheet name and cell
 * range, all typed as literals, so a change in one part usually needs a matching change in
 * another. The text helpers insert their arguments as they are, so labels and formulas must hold
 * no characters that XML requires to be escaped.
 */
#include "tavrinel-calc-xlsx/sample/demo_book.h"

#include <string>
#include <string_view>
#include <utility>

#include "tavrinel-archive/cfb_write.h"
#include "tavrinel-archive/zip.h"

namespace tavrinel_calc_xlsx::sample {

namespace {

// Opens each XML part, and must be its very first bytes, since XML allows nothing before the
// declaration.
constexpr std::string_view DECLARATION = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

constexpr std::string_view MAIN_NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view R_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view PACKAGE_RELS_NS = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr std::string_view TYPES_NS = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view A_NS = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view XDR_NS = "http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing";
constexpr std::string_view C_NS = "http://schemas.openxmlformats.org/drawingml/2006/chart";
constexpr std::string_view MC_NS = "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view X14AC_NS = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac";
constexpr std::string_view X14_NS = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
constexpr std::string_view XM_NS = "http://schemas.microsoft.com/office/excel/2006/main";

// Ends in a slash because `rel` appends the last segment directly.
constexpr std::string_view REL_TYPE = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
// Has a different base from REL_TYPE, so it is passed whole instead of through `rel`.
constexpr std::string_view VBA_REL_TYPE = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
// A reader recognises the content of an "ext" element by this uri, so it belongs with the
// sparkline groups in `report_sheet`.
constexpr std::string_view SPARKLINE_EXT = "{05C60535-1F16-4fd2-B633-F4F36F0B64E0}";

// Starts with a space so that calls can be chained inside a tag. An empty prefix declares the
// default namespace: ns("", U) gives xmlns="U", and ns("r", U) gives xmlns:r="U".
std::string ns(std::string_view prefix, std::string_view uri) {
    std::string out = " xmlns";
    if (!prefix.empty()) out += ":" + std::string(prefix);
    return out + "=\"" + std::string(uri) + "\"";
}

// `type` owns its text because `rel` returns a temporary string; the views in `id` and `target`
// must refer to text that outlives the call, as the literals used here do.
struct Rel {
    std::string_view id;
    std::string type;  // a full type text
    std::string_view target;
    bool external = false;
};

std::string rel(std::string_view last_segment) {
    return std::string(REL_TYPE) + std::string(last_segment);
}

std::string rels(std::initializer_list<Rel> list) {
    std::string out(DECLARATION);
    out += "<Relationships" + ns("", PACKAGE_RELS_NS) + ">";
    for (const Rel& r : list) {
        out += "<Relationship Id=\"" + std::string(r.id) + "\" Type=\"" + r.type + "\" Target=\"" +
               std::string(r.target) + "\"";
        // Without this mode the target would be taken for a part inside the package; only the link
        // to the other workbook sets it.
        if (r.external) out += " TargetMode=\"External\"";
        out += "/>";
    }
    return out + "</Relationships>";
}

std::string content_types() {
    std::string out(DECLARATION);
    out += "<Types" + ns("", TYPES_NS) + ">";
    // Types by file extension, used for a part that has no override of its own.
    std::pair<std::string_view, std::string_view> defaults[] = {
        {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
        {"xml", "application/xml"},
        {"bin", "application/vnd.ms-office.vbaProject"},
    };
    for (auto [ext, type] : defaults)
        out += "<Default Extension=\"" + std::string(ext) + "\" ContentType=\"" + std::string(type) + "\"/>";
    constexpr std::string_view SHEET = "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
    // An override wins over the extension default. The printer settings need one because their
    // "bin" extension would otherwise give them the macro project's type. Part names begin with
    // "/" here, though the ZIP entry names do not.
    std::pair<std::string_view, std::string_view> overrides[] = {
        {"/xl/workbook.xml", "application/vnd.ms-excel.sheet.macroEnabled.main+xml"},
        {"/xl/worksheets/sheet1.xml", SHEET},
        {"/xl/worksheets/sheet2.xml", SHEET},
        {"/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"},
        {"/xl/drawings/drawing1.xml", "application/vnd.openxmlformats-officedocument.drawing+xml"},
        {"/xl/charts/chart1.xml", "application/vnd.openxmlformats-officedocument.drawingml.chart+xml"},
        {"/xl/externalLinks/externalLink1.xml",
         "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml"},
        {"/xl/printerSettings/printerSettings1.bin",
         "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"},
    };
    for (auto [part, type] : overrides)
        out += "<Override PartName=\"" + std::string(part) + "\" ContentType=\"" + std::string(type) + "\"/>";
    return out + "</Types>";
}

// The child elements stand in the order the schema prescribes: properties, sheets, external
// references, calculation settings. The r:id values are looked up in xl/_rels/workbook.xml.rels,
// written in `demo_macro_book`.
std::string workbook() {
    std::string out(DECLARATION);
    out += "<workbook" + ns("", MAIN_NS) + ns("r", R_NS) + ">";
    out += "<workbookPr codeName=\"ЭтаКнига\"/>";
    out +=
        "<sheets><sheet name=\"Отчёт\" sheetId=\"1\" r:id=\"rId1\"/>"
        "<sheet name=\"Графики\" sheetId=\"2\" r:id=\"rId2\"/></sheets>";
    // The position in this list is the number used in formulas: the first reference is the [1] of
    // [1]План!A1 in the report sheet.
    out += "<externalReferences><externalReference r:id=\"rId4\"/></externalReferences>";
    out += "<calcPr calcId=\"191029\"/>";
    return out + "</workbook>";
}

std::string styles() {
    std::string out(DECLARATION);
    out += "<styleSheet" + ns("", MAIN_NS) + ">";
    // The id 164 is what the second cell format below names to show a number as a date.
    out += "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"[$-419]DD MMMM YYYY\"/></numFmts>";
    out += "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>";
    // Spreadsheet programs reserve the first two fills for "none" and "gray125", so both are
    // present though no cell asks for the second.
    out +=
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>";
    out += "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>";
    out += "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>";
    // Cells refer to these formats by zero-based position: s="1" is the second one, with the date
    // format. A new format goes at the end, or existing cells change their look.
    out +=
        "<cellXfs count=\"2\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>"
        "<xf numFmtId=\"164\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>"
        "</cellXfs>";
    // Entry 0 is the look that the "lessThan" rule of the report sheet applies through dxfId="0".
    out +=
        "<dxfs count=\"1\"><dxf><font><color rgb=\"FF9C0006\"/></font>"
        "<border><bottom style=\"thin\"/></border></dxf></dxfs>";
    return out + "</styleSheet>";
}

// An inline string keeps the text in the cell itself, so the package needs no shared string table.
std::string text_cell(std::string_view ref, std::string_view text) {
    return "<c r=\"" + std::string(ref) + "\" t=\"inlineStr\"><is><t>" + std::string(text) + "</t></is></c>";
}

// `style` is a position in cellXfs; when it is empty the attribute is left out and format 0
// applies. number_cell("B2", 46310, "1") gives <c r="B2" s="1"><v>46310</v></c>.
std::string number_cell(std::string_view ref, long value, std::string_view style = "") {
    std::string out = "<c r=\"" + std::string(ref) + "\"";
    if (!style.empty()) out += " s=\"" + std::string(style) + "\"";
    return out + "><v>" + std::to_string(value) + "</v></c>";
}

// Writes no "v" element, so the cell has no cached result until something calculates it. The
// formula goes in without a leading "=".
std::string formula_cell(std::string_view ref, std::string_view formula) {
    return "<c r=\"" + std::string(ref) + "\"><f>" + std::string(formula) + "</f></c>";
}

constexpr std::string_view MARGINS =
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";

// Rows 6 to 10 hold the figures, and the formulas, both formatting ranges and the sparkline name
// those rows directly. The elements follow the order the worksheet schema prescribes, so a new
// block must go in its proper place and not simply at the end.
std::string report_sheet() {
    std::string out(DECLARATION);
    // Every prefix listed in mc:Ignorable must be declared on the element, which the x14ac
    // declaration takes care of. x14 and xm serve the sparkline block at the end.
    out += "<worksheet" + ns("", MAIN_NS) + ns("r", R_NS) + ns("mc", MC_NS) + " mc:Ignorable=\"x14ac\"" +
           ns("x14ac", X14AC_NS) + ns("x14", X14_NS) + ns("xm", XM_NS) + ">";
    out += "<sheetPr codeName=\"Лист1\"><tabColor rgb=\"FF2E7D32\"/></sheetPr>";
    // outlineLevelRow is the deepest row grouping in the sheet and agrees with the
    // outlineLevel="1" of the rows written in the loop.
    out += "<sheetFormatPr defaultRowHeight=\"15\" outlineLevelRow=\"1\"/>";
    out +=
        "<cols><col min=\"1\" max=\"1\" width=\"26\" customWidth=\"1\"/>"
        "<col min=\"2\" max=\"5\" width=\"14\" customWidth=\"1\"/></cols>";
    out += "<sheetData>";
    out += "<row r=\"1\">" + text_cell("A1", "Отчёт за III квартал 2026") + "</row>";
    // The date is stored as a day number and reads as a date only through format 1.
    out += "<row r=\"2\">" + text_cell("A2", "Дата отчёта") + number_cell("B2", 46310, "1") + "</row>";
    out += "<row r=\"5\">" + text_cell("A5", "Статья") + text_cell("B5", "Июль") + text_cell("C5", "Август") +
           text_cell("D5", "Сентябрь") + text_cell("E5", "III кв.") + "</row>";
    // One row of the report; the three months fill columns B, C and D in that order. Costs are
    // negative, so a plain sum gives the profit: July comes to 41200 - 21800 - 7400 - 2100 - 1300
    // = 8600.
    struct Line {
        std::string_view label;
        long months[3];
    } lines[] = {
        {"Выручка", {41200, 43900, 45100}},  {"Себестоимость", {-21800, -22600, -23100}},
        {"Персонал", {-7400, -7400, -7600}}, {"Аренда", {-2100, -2100, -2100}},
        {"Прочее", {-1300, -900, -1500}},
    };
    // Five lines starting here end at row 10, just above the total in row 11. A sixth would repeat
    // row 11 and fall outside the summed range.
    int row = 6;
    for (const Line& l : lines) {
        std::string n = std::to_string(row);
        out += "<row r=\"" + n + "\" outlineLevel=\"1\">" + text_cell("A" + n, l.label);
        out +=
            number_cell("B" + n, l.months[0]) + number_cell("C" + n, l.months[1]) + number_cell("D" + n, l.months[2]);
        // The first line gives SUM(B6:D6), that is 41200 + 43900 + 45100 = 130200.
        out += formula_cell("E" + n, "SUM(B" + n + ":D" + n + ")") + "</row>";
        ++row;
    }
    out += "<row r=\"11\">" + text_cell("A11", "Прибыль");
    // Each column sums its own rows 6 to 10, so for "E" the formula is SUM(E6:E10), the total of
    // the quarterly sums.
    for (char col : std::string_view("BCDE"))
        out +=
            formula_cell(std::string(1, col) + "11", "SUM(" + std::string(1, col) + "6:" + std::string(1, col) + "10)");
    out += "</row>";
    // Unlike the other formulas this one carries a cached value, the same 100 that `external_link`
    // stores for that cell, so it can be shown without the other workbook.
    out += "<row r=\"13\">" + text_cell("A13", "План (из другой книги)") +
           "<c r=\"B13\"><f>[1]План!A1</f><v>100</v></c></row>";
    out += "</sheetData>";
    // The three thresholds split E6:E10 into one band per arrow. Priorities 1 and 2 set the order
    // in which the sheet's two rules are weighed.
    out +=
        "<conditionalFormatting sqref=\"E6:E10\"><cfRule type=\"iconSet\" priority=\"1\">"
        "<iconSet iconSet=\"3Arrows\"><cfvo type=\"percent\" val=\"0\"/><cfvo type=\"percent\" val=\"33\"/>"
        "<cfvo type=\"percent\" val=\"67\"/></iconSet></cfRule></conditionalFormatting>";
    // With the figures above, this marks every cell of rows 7 to 10 and leaves the revenue in row
    // 6 plain.
    out +=
        "<conditionalFormatting sqref=\"B6:D10\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"2\" "
        "operator=\"lessThan\"><formula>0</formula></cfRule></conditionalFormatting>";
    out += MARGINS;
    // Relationship ids belong to the part that uses them: this rId1 is looked up in
    // sheet1.xml.rels and leads to the printer settings, not to the workbook's rId1.
    out += "<pageSetup paperSize=\"9\" orientation=\"portrait\" r:id=\"rId1\"/>";
    // The extension list must be the last child of the worksheet. The sparkline in F6 draws B6:D6
    // and names the sheet by its title, so renaming the sheet in `workbook` means changing it here
    // too.
    out += "<extLst><ext uri=\"" + std::string(SPARKLINE_EXT) +
           "\"><x14:sparklineGroups>"
           "<x14:sparklineGroup displayEmptyCellsAs=\"gap\"><x14:colorSeries rgb=\"FF376092\"/>"
           "<x14:sparklines><x14:sparkline><xm:f>Отчёт!B6:D6</xm:f><xm:sqref>F6</xm:sqref></x14:sparkline>"
           "</x14:sparklines></x14:sparklineGroup></x14:sparklineGroups></ext></extLst>";
    return out + "</worksheet>";
}

std::string chart_data_sheet() {
    std::string out(DECLARATION);
    out += "<worksheet" + ns("", MAIN_NS) + ns("r", R_NS) + ">";
    out += "<sheetPr codeName=\"Лист2\"/>";
    out += "<cols><col min=\"1\" max=\"2\" width=\"16\" customWidth=\"1\"/></cols>";
    out += "<sheetData>";
    out += "<row r=\"1\">" + text_cell("A1", "Месяц") + text_cell("B1", "Выручка") + "</row>";
    // The same figures as the revenue line of `report_sheet`, typed again and not linked by a
    // formula, so the two have to be kept equal by hand.
    std::pair<std::string_view, long> months[] = {{"Июль", 41200}, {"Август", 43900}, {"Сентябрь", 45100}};
    int row = 2;
    for (auto [name, revenue] : months) {
        // Takes the current row number and then steps on, giving rows 2 to 4. The sum in B5 and
        // both ranges in `chart` cover exactly these rows.
        std::string n = std::to_string(row++);
        out += "<row r=\"" + n + "\">" + text_cell("A" + n, name) + number_cell("B" + n, revenue) + "</row>";
    }
    out += "<row r=\"5\">" + text_cell("A5", "Итого") + formula_cell("B5", "SUM(B2:B4)") + "</row>";
    out += "</sheetData>";
    out += MARGINS;
    // The drawing element comes after the page margins in the schema's order, and its rId1 is
    // resolved through sheet2.xml.rels.
    out += "<drawing r:id=\"rId1\"/>";
    return out + "</worksheet>";
}

// Columns and rows count from zero and the offsets are zero, so a marker is the top left corner of
// a cell: column 0, row 6 is the corner of A7.
std::string marker(std::string_view name, int col, int row) {
    return "<xdr:" + std::string(name) + "><xdr:col>" + std::to_string(col) + "</xdr:col><xdr:colOff>0</xdr:colOff>" +
           "<xdr:row>" + std::to_string(row) + "</xdr:row><xdr:rowOff>0</xdr:rowOff></xdr:" + std::string(name) + ">";
}

// Holds two anchors, the chart's frame and a text box. The ids 2 and 3 must differ within one
// drawing.
std::string drawing() {
    std::string out(DECLARATION);
    out += "<xdr:wsDr" + ns("xdr", XDR_NS) + ns("a", A_NS) + ">";
    // Runs from the corner of A7 to the corner of F21, so the chart covers A7:E20, below the data
    // in rows 1 to 5.
    out += "<xdr:twoCellAnchor>" + marker("from", 0, 6) + marker("to", 5, 20);
    // The zero offset and size are harmless because the anchor sets the place. The uri of
    // graphicData tells a reader which kind of content follows, so it has to be the chart
    // namespace.
    out +=
        "<xdr:graphicFrame macro=\"\"><xdr:nvGraphicFramePr>"
        "<xdr:cNvPr id=\"2\" name=\"Диаграмма 1\" descr=\"Выручка по месяцам\"/><xdr:cNvGraphicFramePr/>"
        "</xdr:nvGraphicFramePr><xdr:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></xdr:xfrm>"
        "<a:graphic><a:graphicData uri=\"" +
        std::string(C_NS) + "\"><c:chart" + ns("c", C_NS) + ns("r", R_NS) +
        " r:id=\"rId1\"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:twoCellAnchor>";
    // Starts at row index 21, one row below the chart's lower edge, so the two objects do not
    // overlap.
    out += "<xdr:twoCellAnchor>" + marker("from", 0, 21) + marker("to", 4, 24);
    out +=
        "<xdr:sp macro=\"\" textlink=\"\"><xdr:nvSpPr><xdr:cNvPr id=\"3\" name=\"Надпись 2\"/>"
        "<xdr:cNvSpPr txBox=\"1\"/></xdr:nvSpPr><xdr:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
        "<a:ext cx=\"0\" cy=\"0\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></xdr:spPr>"
        "<xdr:txBody><a:bodyPr/><a:lstStyle/><a:p><a:r><a:t>Источник: управленческий учёт</a:t></a:r></a:p>"
        "</xdr:txBody></xdr:sp><xdr:clientData/></xdr:twoCellAnchor>";
    return out + "</xdr:wsDr>";
}

std::string chart() {
    std::string out(DECLARATION);
    out += "<c:chartSpace" + ns("c", C_NS) + ns("a", A_NS) + ns("r", R_NS) + "><c:chart>";
    out +=
        "<c:title><c:tx><c:rich><a:bodyPr/><a:p><a:r><a:t>Выручка по месяцам</a:t></a:r></a:p></c:rich></c:tx>"
        "</c:title>";
    // The axis ids tie the pieces together: the bar chart lists 1 and 2, each axis declares one of
    // them, and crossAx names the other. The references carry no cached points, so the labels and
    // values have to come from the cells of the second sheet.
    out +=
        "<c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>"
        "<c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>"
        "<c:cat><c:strRef><c:f>Графики!$A$2:$A$4</c:f></c:strRef></c:cat>"
        "<c:val><c:numRef><c:f>Графики!$B$2:$B$4</c:f></c:numRef></c:val></c:ser>"
        "<c:axId val=\"1\"/><c:axId val=\"2\"/></c:barChart>"
        "<c:catAx><c:axId val=\"1\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
        "<c:axPos val=\"b\"/><c:crossAx val=\"2\"/></c:catAx>"
        "<c:valAx><c:axId val=\"2\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
        "<c:axPos val=\"l\"/><c:crossAx val=\"1\"/></c:valAx></c:plotArea>";
    return out + "</c:chart></c:chartSpace>";
}

std::string external_link() {
    std::string out(DECLARATION);
    out += "<externalLink" + ns("", MAIN_NS) + ns("r", R_NS) + ">";
    // sheetId="0" is the zero-based position in sheetNames, so the cached 100 belongs to cell A1
    // of План. The rId1 leads to the other file through this part's own relationships.
    out +=
        "<externalBook r:id=\"rId1\"><sheetNames><sheetName val=\"План\"/></sheetNames>"
        "<sheetDataSet><sheetData sheetId=\"0\"><row r=\"1\"><cell r=\"A1\"><v>100</v></cell></row>"
        "</sheetData></sheetDataSet></externalBook>";
    return out + "</externalLink>";
}

// Copies byte for byte, so Cyrillic text stays the UTF-8 that the XML declaration promises.
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// The module streams hold their source as plain text: enough for the
// reader to list and keep the project, not a project that runs.
std::vector<std::uint8_t> macro_project() {
    tavrinel_archive::cfb_write::CfbWriter cfb;
    cfb.add("PROJECT", bytes("ID=\"{00000000}\"\r\nDocument=ThisWorkbook/&H00000000\r\n"));
    cfb.add("dir", {0x01, 0x00, 0x00});
    cfb.add("_VBA_PROJECT", {0xCC, 0x61, 0xFF, 0xFF, 0x00});
    cfb.add("Module1", bytes("Attribute VB_Name = \"Module1\"\r\nSub Hello()\r\nEnd Sub\r\n"));
    // A Cyrillic stream name beside the ASCII Module1, so the container holds both kinds of name.
    cfb.add("ЭкспортОтчёта", bytes("Attribute VB_Name = \"ЭкспортОтчёта\"\r\nSub Export()\r\nEnd Sub\r\n"));
    cfb.add("ЭтаКнига", bytes("Attribute VB_Name = \"ThisWorkbook\"\r\n"));
    // `finish` is called on an rvalue, so the writer is given up here and all streams must be
    // added before.
    return std::move(cfb).finish();
}

}  // namespace

// Each XML part that uses relationship ids has a companion in a "_rels" folder beside it, named
// after the part with ".rels" added. Relative targets start from the folder of the part itself:
// "../drawings/drawing1.xml" of a sheet in xl/worksheets is xl/drawings/drawing1.xml. A new part
// therefore needs an entry here, a relationship that leads to it and a type in `content_types`.
std::vector<std::uint8_t> demo_macro_book() {
    std::pair<std::string_view, std::vector<std::uint8_t>> entries[] = {
        {"[Content_Types].xml", bytes(content_types())},
        {"_rels/.rels", bytes(rels({{"rId1", rel("officeDocument"), "xl/workbook.xml"}}))},
        {"xl/workbook.xml", bytes(workbook())},
        {"xl/_rels/workbook.xml.rels", bytes(rels({{"rId1", rel("worksheet"), "worksheets/sheet1.xml"},
                                                   {"rId2", rel("worksheet"), "worksheets/sheet2.xml"},
                                                   {"rId3", rel("styles"), "styles.xml"},
                                                   {"rId4", rel("externalLink"), "externalLinks/externalLink1.xml"},
                                                   {"rId5", std::string(VBA_REL_TYPE), "vbaProject.bin"}}))},
        {"xl/styles.xml", bytes(styles())},
        {"xl/worksheets/sheet1.xml", bytes(report_sheet())},
        {"xl/worksheets/_rels/sheet1.xml.rels",
         bytes(rels({{"rId1", rel("printerSettings"), "../printerSettings/printerSettings1.bin"}}))},
        {"xl/printerSettings/printerSettings1.bin", std::vector<std::uint8_t>(64, 0)},
        {"xl/worksheets/sheet2.xml", bytes(chart_data_sheet())},
        {"xl/worksheets/_rels/sheet2.xml.rels", bytes(rels({{"rId1", rel("drawing"), "../drawings/drawing1.xml"}}))},
        {"xl/drawings/drawing1.xml", bytes(drawing())},
        {"xl/drawings/_rels/drawing1.xml.rels", bytes(rels({{"rId1", rel("chart"), "../charts/chart1.xml"}}))},
        {"xl/charts/chart1.xml", bytes(chart())},
        {"xl/externalLinks/externalLink1.xml", bytes(external_link())},
        {"xl/externalLinks/_rels/externalLink1.xml.rels",
         bytes(rels({{"rId1", rel("externalLinkPath"), "План.xlsx", true}}))},
        {"xl/vbaProject.bin", macro_project()},
    };
    tavrinel_archive::zip::ZipWriter zip;
    // The names are fixed, short and distinct, so no add can be refused.
    for (const auto& [name, data] : entries) (void)zip.add(name, data, true);
    // Called after the last `add`, since it gives up the writer and returns the completed archive.
    return std::move(zip).finish();
}

}  // namespace tavrinel_calc_xlsx::sample
