// Whole packages: part names and numbering, the content types, the workbook
// part and its relationships, worksheet cells, tables and kept parts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tavrinel-calc-xlsx/package/read_xlsx.h"
#include "tavrinel-calc-xlsx/write/table_part.h"
#include "tavrinel-calc-xlsx/write/workbook_part.h"
#include "tavrinel-calc-xlsx/write/worksheet_part.h"
#include "tavrinel-calc/formula/parser.h"
#include "write_package.h"

namespace book = tavrinel_calc::book;
namespace xw = tavrinel_calc_xlsx::write;
namespace drawing = tavrinel_calc_xlsx::drawing;
namespace sheet_layout = tavrinel_calc_xlsx::sheet_layout;
using book::Workbook;
using tavrinel_calc::value::ErrorKind;
using tavrinel_calc::value::Value;
using write_test::between;
using xw::XlsxExtras;

namespace TAVRINEL_FILE_LOCAL {

// Starts the generated parts that are compared whole. Parts carried over as bytes, such as the
// theme and the document properties, come back without it added.
constexpr std::string_view DECL = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view RELS_HEAD =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
// A std::string, unlike the two constants above, so that expected texts can be joined to it with
// plus signs.
const std::string T = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Sheets are added in the given order, so the index used in the tests is the position in the list,
// and the part number is that index plus one.
Workbook sheets(std::initializer_list<const char*> names) {
    Workbook wb;
    for (const char* n : names) wb.add_sheet(n);
    return wb;
}

// Returns void because ASSERT_TRUE needs that. A failed assertion leaves this helper alone, and
// the calling test runs on.
void formula(Workbook& wb, std::size_t s, std::uint32_t r, std::uint32_t c, std::string_view text) {
    ASSERT_TRUE(wb.set_formula(s, r, c, text).has_value()) << text;
}

// Builds the shared, read-only form in which layouts and extras hold kept parts. The name tells
// which part a relationship should point at, and it may join several part names with "||".
drawing::SharedDrawing bundle(std::string name, std::vector<drawing::Part> parts) {
    return std::make_shared<const drawing::Drawing>(drawing::Drawing{std::move(name), std::move(parts)});
}

drawing::Part part(std::string name, std::string content_type, std::string data = "<x/>") {
    return {std::move(name), std::vector<std::uint8_t>(data.begin(), data.end()), std::move(content_type)};
}

// The sheetData element of sheet `s`.
std::string cells_of(const Workbook& wb, const XlsxExtras& extras, std::size_t s = 0) {
    // Styles and shared strings start empty on each call, so the style and string numbers in the
    // result count from this one sheet.
    tavrinel_calc_xlsx::style::StyleTable styles = tavrinel_calc_xlsx::style::StyleTable::with_default_font({});
    xw::SharedStrings strings;
    sheet_layout::SheetLayout empty;
    // A sheet past the end of the layouts counts as one with an empty layout, which lets tests
    // pass extras without filling them.
    const auto& layout = s < extras.layouts.size() ? extras.layouts[s] : empty;
    return between(xw::worksheet_xml(wb, s, layout, extras, styles, strings), "<sheetData", "</sheetData>");
}

// Shared strings and styles are written even when there is nothing to put in them, whereas theme
// and document properties appear just when they are supplied.
TEST(Package, WithoutSheets) {
    Workbook wb;
    auto p = write_test::write_and_unpack(wb, {});
    EXPECT_EQ(p.order,
              (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                        "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml", "xl/styles.xml"}));
    // The sheets element stays although it is empty, and fullCalcOnLoad asks the application that
    // opens the file to recalculate.
    EXPECT_EQ(p["xl/workbook.xml"],
              std::string(DECL) +
                  "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                  "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                  "<sheets></sheets><calcPr fullCalcOnLoad=\"1\"/></workbook>");
    EXPECT_EQ(p["xl/sharedStrings.xml"],
              std::string(DECL) +
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"0\" "
                  "uniqueCount=\"0\"></sst>");
    EXPECT_EQ(p["_rels/.rels"], std::string(DECL) + std::string(RELS_HEAD) + "<Relationship Id=\"rId1\" Type=\"" + T +
                                    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
}

TEST(Package, EntriesAndContentTypesInOrder) {
    Workbook wb = sheets({"A", "B", "C"});
    wb.set_value(0, 0, 0, Value(1.0));
    XlsxExtras x;
    x.layouts.resize(3);
    // Comment parts are numbered by their sheet, not by how many came before: this sole comment,
    // on the third sheet, gives comments3.xml and vmlDrawingKv3.vml.
    x.layouts[2].comments[{0, 0}] = {"me", "only on the third sheet"};
    x.layouts[0].drawing =
        bundle("xl/drawings/drawing1.xml",
               {part("xl/drawings/drawing1.xml", "application/vnd.openxmlformats-officedocument.drawing+xml"),
                part("xl/drawings/_rels/drawing1.xml.rels", "application/vnd.openxmlformats-package.relationships+xml"),
                part("xl/media/image1.png", "image/png", std::string(200, 'a'))});
    x.theme = std::vector<std::uint8_t>{'<', 't', '/', '>'};
    // Property keys are matched by case, so "Core" is passed over and the text of "core" becomes
    // docProps/core.xml.
    x.doc_props = {{"app", "<app/>"}, {"Core", "<no/>"}, {"core", "<core/>"}};
    // The fields are name, sheet index, area, header rows, totals rows and column names. A table's
    // area carries the sheet index in front, so this one is A1:B2 on the second sheet.
    wb.add_table({"T1", 1, {1, 0, 0, 1, 1}, 1, 0, {}});
    auto p = write_test::write_and_unpack(wb, x);
    // The order of the archive entries is fixed too. A sheet is followed by its tables, its
    // comments and drawing, and then its relationships. Kept parts come after the theme, sorted by
    // name: the _rels entry was supplied second but precedes drawing1.xml.
    EXPECT_EQ(p.order, (std::vector<std::string>{"[Content_Types].xml",
                                                 "docProps/app.xml",
                                                 "docProps/core.xml",
                                                 "_rels/.rels",
                                                 "xl/workbook.xml",
                                                 "xl/_rels/workbook.xml.rels",
                                                 "xl/worksheets/sheet1.xml",
                                                 "xl/worksheets/_rels/sheet1.xml.rels",
                                                 "xl/worksheets/sheet2.xml",
                                                 "xl/tables/table1.xml",
                                                 "xl/worksheets/_rels/sheet2.xml.rels",
                                                 "xl/worksheets/sheet3.xml",
                                                 "xl/comments3.xml",
                                                 "xl/drawings/vmlDrawingKv3.vml",
                                                 "xl/worksheets/_rels/sheet3.xml.rels",
                                                 "xl/theme/theme1.xml",
                                                 "xl/drawings/_rels/drawing1.xml.rels",
                                                 "xl/drawings/drawing1.xml",
                                                 "xl/media/image1.png",
                                                 "xl/sharedStrings.xml",
                                                 "xl/styles.xml"}));
    const std::string O = "<Override PartName=\"";
    // The kept drawing1.xml.rels gets no Override, because the Default for the rels extension
    // covers it. The vml Default is there for the comment drawing; the workbook without macros
    // test cases below do not depend on it.
    EXPECT_EQ(
        p["[Content_Types].xml"],
        std::string(DECL) +
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>" +
            O +
            "/xl/workbook.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>" +
            O +
            "/xl/sharedStrings.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>" +
            O +
            "/xl/styles.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>" +
            O +
            "/xl/worksheets/sheet1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>" +
            O +
            "/xl/worksheets/sheet2.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>" +
            O +
            "/xl/worksheets/sheet3.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>" +
            O +
            "/xl/drawings/drawing1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\"/>" +
            O +
            "/xl/media/image1.png\" ContentType=\"image/png\"/>"
            "<Default Extension=\"vml\" ContentType=\"application/vnd.openxmlformats-officedocument.vmlDrawing\"/>" +
            O +
            "/xl/comments3.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml\"/>" +
            O +
            "/xl/tables/table1.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml\"/>" +
            O + "/xl/theme/theme1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>" + O +
            "/docProps/app.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>" +
            O +
            "/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
            "</Types>");
    // The core properties use a relationship type from the package namespace rather than the
    // office one, so T cannot serve as its prefix.
    EXPECT_EQ(p["_rels/.rels"],
              std::string(DECL) + std::string(RELS_HEAD) + "<Relationship Id=\"rId1\" Type=\"" + T +
                  "officeDocument\" Target=\"xl/workbook.xml\"/><Relationship Id=\"rIdKvProps1\" Type=\"" + T +
                  "extended-properties\" Target=\"docProps/app.xml\"/><Relationship Id=\"rIdKvProps2\" "
                  "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties\" "
                  "Target=\"docProps/core.xml\"/></Relationships>");
    EXPECT_EQ(p["docProps/core.xml"], "<core/>");
    EXPECT_EQ(p["xl/theme/theme1.xml"], "<t/>");
    // Method 0 means stored and 8 deflated. The 200 equal bytes would shrink well, so being stored
    // follows from the image's type and not from its size.
    EXPECT_EQ(p.methods["xl/media/image1.png"], 0);
    EXPECT_EQ(p.methods["xl/drawings/drawing1.xml"], 0);  // too small to gain from deflating
    // A commented sheet needs two relationships, one for the texts and one for the drawing of the
    // comment boxes. Targets are relative to xl/worksheets, hence the leading "../".
    EXPECT_EQ(p["xl/worksheets/_rels/sheet3.xml.rels"],
              std::string(DECL) + std::string(RELS_HEAD) + "<Relationship Id=\"rIdKvComments\" Type=\"" + T +
                  "comments\" Target=\"../comments3.xml\"/><Relationship Id=\"rIdKvVml\" Type=\"" + T +
                  "vmlDrawing\" Target=\"../drawings/vmlDrawingKv3.vml\"/></Relationships>");
    EXPECT_EQ(p["xl/worksheets/_rels/sheet1.xml.rels"],
              std::string(DECL) + std::string(RELS_HEAD) + "<Relationship Id=\"rIdKvDrawing\" Type=\"" + T +
                  "drawing\" Target=\"../drawings/drawing1.xml\"/></Relationships>");
    // The id in the sheet must be the one its relationships part declares, or the drawing is not
    // found; here both say rIdKvDrawing. The element is the last one in this sheet.
    EXPECT_NE(p["xl/worksheets/sheet1.xml"].find("<drawing r:id=\"rIdKvDrawing\"/></worksheet>"), std::string::npos);
    EXPECT_NE(p["xl/worksheets/sheet3.xml"].find("<legacyDrawing r:id=\"rIdKvVml\"/></worksheet>"), std::string::npos);
    // Writing the same workbook twice must give the same result, so nothing that varies from call
    // to call may enter the package.
    EXPECT_EQ(xw::write_xlsx_with(wb, x), xw::write_xlsx_with(wb, x));
}

TEST(Package, KeptImagesStoredMetafilesDeflated) {
    Workbook wb = sheets({"S"});
    XlsxExtras x;
    x.layouts.resize(1);
    // Long and uniform enough that deflating pays off for each part, which leaves the content type
    // as the reason why some are stored.
    std::string big(4000, 'z');
    x.layouts[0].drawing =
        bundle("xl/drawings/drawing1.xml",
               {part("xl/media/a.png", "image/png", big), part("xl/media/b.jpeg", "image/jpeg", big),
                part("xl/media/c.emf", "image/x-emf", big), part("xl/media/d.wmf", "image/x-wmf", big),
                part("xl/drawings/drawing1.xml", "application/xml", big)});
    // The same image reached again under another letter case: the first stays.
    x.layouts[0].pivot_part = bundle("xl/pivotTables/pivotTable1.xml", {part("XL/MEDIA/A.PNG", "image/png", "other")});
    auto p = write_test::write_and_unpack(wb, x);
    EXPECT_EQ(p.methods["xl/media/a.png"], 0);
    EXPECT_EQ(p.methods["xl/media/b.jpeg"], 0);
    // EMF and WMF are images as well, but uncompressed ones, so they are deflated like XML while
    // PNG and JPEG are stored.
    EXPECT_EQ(p.methods["xl/media/c.emf"], 8);
    EXPECT_EQ(p.methods["xl/media/d.wmf"], 8);
    EXPECT_EQ(p.methods["xl/drawings/drawing1.xml"], 8);
    // Part names are compared without regard to case, as the package format demands. The later
    // XL/MEDIA/A.PNG counts as a duplicate, and the bytes from the drawing remain.
    EXPECT_FALSE(p.has("XL/MEDIA/A.PNG"));
    EXPECT_EQ(p["xl/media/a.png"], big);
}

TEST(Package, KeptPartsUnderGeneratedNamesLeftOut) {
    // Changed: the generated part wins, so no part name is held twice.
    Workbook wb = sheets({"S"});
    // This text lands in the generated shared strings, so finding it there later shows which of
    // the two competing parts was written.
    wb.set_value(0, 0, 0, Value::text("kept?"));
    XlsxExtras x;
    x.layouts.resize(1);
    // One part is rightly the bundle's own; the other three carry names the writer generates
    // itself, one of them in another letter case.
    x.layouts[0].drawing =
        bundle("xl/drawings/drawing1.xml", {part("xl/drawings/drawing1.xml", "application/xml"),
                                            part("xl/styles.xml", "application/xml", "<bogus/>"),
                                            part("XL/SharedStrings.xml", "application/xml", "<bogus/>"),
                                            part("xl/worksheets/sheet1.xml", "application/xml", "<bogus/>")});
    auto bytes = xw::write_xlsx_with(wb, x);
    auto p = write_test::unpack(bytes);
    // Counted in the entry list, since a lookup by name could not show that the archive holds an
    // entry twice.
    EXPECT_EQ(std::count(p.order.begin(), p.order.end(), "xl/styles.xml"), 1);
    EXPECT_FALSE(p.has("XL/SharedStrings.xml"));
    EXPECT_NE(p["xl/styles.xml"], "<bogus/>");
    EXPECT_NE(p["xl/worksheets/sheet1.xml"], "<bogus/>");
    EXPECT_NE(p["xl/sharedStrings.xml"].find("kept?"), std::string::npos);
    // Parts are filtered one by one: the drawing survives although the others in its bundle are
    // dropped.
    EXPECT_EQ(std::count(p.order.begin(), p.order.end(), "xl/drawings/drawing1.xml"), 1);
    // A dropped part must also leave no content type behind, or the generated styles would be
    // declared twice.
    EXPECT_EQ(p["[Content_Types].xml"].find("PartName=\"/xl/styles.xml\" ContentType=\"application/xml\""),
              std::string::npos);
}

// Attaches the macro project whatever the flavour, so that it is left to the writer to drop it.
// The pass-through record is optional and must be created before its members are set.
XlsxExtras with_macros(tavrinel_calc_xlsx::compat::Flavor flavor) {
    XlsxExtras x;
    x.flavor = flavor;
    x.passthrough.emplace();
    x.passthrough->vba_project =
        bundle("xl/vbaProject.bin", {part("xl/vbaProject.bin", "application/vnd.ms-office.vbaProject", "VBA")});
    return x;
}

TEST(Package, FlavoursDecideContentTypeAndMacroProject) {
    using tavrinel_calc_xlsx::compat::Flavor;
    struct Case {
        Flavor flavor;
        std::string_view content_type;
        bool vba;
    };
    const Case cases[] = {
        {Flavor::Workbook, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml", false},
        {Flavor::MacroWorkbook, "application/vnd.ms-excel.sheet.macroEnabled.main+xml", true},
        {Flavor::Template, "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml", false},
        {Flavor::MacroTemplate, "application/vnd.ms-excel.template.macroEnabled.main+xml", true},
    };
    Workbook wb = sheets({"S"});
    // The project shows in three places that must agree: the part itself, its content type and the
    // workbook's relationship. For the flavours without macros it is absent from all three
    // although the extras carry it.
    for (const Case& c : cases) {
        auto p = write_test::write_and_unpack(wb, with_macros(c.flavor));
        EXPECT_NE(p["[Content_Types].xml"].find("<Override PartName=\"/xl/workbook.xml\" ContentType=\"" +
                                                std::string(c.content_type) + "\"/>"),
                  std::string::npos);
        EXPECT_EQ(p.has("xl/vbaProject.bin"), c.vba);
        EXPECT_EQ(p["[Content_Types].xml"].find("vbaProject") != std::string::npos, c.vba);
        EXPECT_EQ(p["xl/_rels/workbook.xml.rels"].find(
                      "<Relationship Id=\"rIdKvVba\" Type=\"http://schemas.microsoft.com/office/2006/relationships/"
                      "vbaProject\" Target=\"vbaProject.bin\"/>") != std::string::npos,
                  c.vba);
    }
    // A macro flavour whose pass-through record lost its project (flag 0x100).
    XlsxExtras bare = with_macros(Flavor::MacroWorkbook);
    // The flavour alone sets the workbook's content type, so it stays macro-enabled; with no
    // project at hand there is no relationship that would point at nothing.
    bare.passthrough->vba_project = nullptr;
    auto p = write_test::write_and_unpack(wb, bare);
    EXPECT_NE(p["[Content_Types].xml"].find("macroEnabled.main+xml"), std::string::npos);
    EXPECT_EQ(p["xl/_rels/workbook.xml.rels"].find("rIdKvVba"), std::string::npos);
}

// Cuts the root element away, leaving what stands between its start tag and "</workbook>". The
// namespace text is the end of that start tag, so the cut begins right after it.
std::string workbook_children(const Workbook& wb, const XlsxExtras& x) {
    std::string text = xw::workbook_xml(wb, x, xw::kept_parts(x, wb.sheets.size()));
    std::string head = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    auto a = text.find(head);
    return text.substr(a + head.size(), text.size() - a - head.size() - std::string_view("</workbook>").size());
}

TEST(WorkbookPart, PropertiesViewsAndSheets) {
    struct Case {
        std::string_view name;
        std::vector<bool> hidden;  // per side model
        std::optional<std::string> code_name;
        bool date1904;
        std::string_view want;
    };
    // A view is written when the first sheet is hidden, and it points at the first visible one:
    // with the first of two hidden, both firstSheet and activeTab are 1. If all are hidden they
    // fall back to 0. With just the second hidden the default view fits and none is written.
    const Case cases[] = {
        {"plain",
         {},
         {},
         false,
         "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B&amp;&lt;\" sheetId=\"2\" "
         "r:id=\"rId2\"/></sheets><calcPr fullCalcOnLoad=\"1\"/>"},
        {"first hidden",
         {true, false},
         {},
         false,
         "<bookViews><workbookView firstSheet=\"1\" activeTab=\"1\"/></bookViews><sheets><sheet name=\"A\" "
         "sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/><sheet name=\"B&amp;&lt;\" sheetId=\"2\" r:id=\"rId2\"/>"
         "</sheets><calcPr fullCalcOnLoad=\"1\"/>"},
        {"all hidden",
         {true, true},
         {},
         false,
         "<bookViews><workbookView firstSheet=\"0\" activeTab=\"0\"/></bookViews><sheets><sheet name=\"A\" "
         "sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/><sheet name=\"B&amp;&lt;\" sheetId=\"2\" state=\"hidden\" "
         "r:id=\"rId2\"/></sheets><calcPr fullCalcOnLoad=\"1\"/>"},
        {"first hidden, second without a side model",
         {true},
         {},
         false,
         "<bookViews><workbookView firstSheet=\"1\" activeTab=\"1\"/></bookViews><sheets><sheet name=\"A\" "
         "sheetId=\"1\" state=\"hidden\" r:id=\"rId1\"/><sheet name=\"B&amp;&lt;\" sheetId=\"2\" r:id=\"rId2\"/>"
         "</sheets><calcPr fullCalcOnLoad=\"1\"/>"},
        {"second hidden",
         {false, true},
         {},
         false,
         "<sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"B&amp;&lt;\" sheetId=\"2\" "
         "state=\"hidden\" r:id=\"rId2\"/></sheets><calcPr fullCalcOnLoad=\"1\"/>"},
        {"code name",
         {},
         "Book\"1",
         false,
         "<workbookPr codeName=\"Book&quot;1\"/><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet "
         "name=\"B&amp;&lt;\" sheetId=\"2\" r:id=\"rId2\"/></sheets><calcPr fullCalcOnLoad=\"1\"/>"},
        {"1904",
         {},
         {},
         true,
         "<workbookPr date1904=\"1\"/><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/><sheet "
         "name=\"B&amp;&lt;\" sheetId=\"2\" r:id=\"rId2\"/></sheets><calcPr fullCalcOnLoad=\"1\"/>"},
        {"both",
         {},
         "WB",
         true,
         "<workbookPr codeName=\"WB\" date1904=\"1\"/><sheets><sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/>"
         "<sheet name=\"B&amp;&lt;\" sheetId=\"2\" r:id=\"rId2\"/></sheets><calcPr fullCalcOnLoad=\"1\"/>"},
    };
    for (const Case& c : cases) {
        Workbook wb = sheets({"A", "B&<"});
        if (c.date1904) wb.set_date_system(tavrinel_calc::date::DateSystem::Date1904);
        XlsxExtras x;
        // The list may be shorter than the number of sheets; a sheet left without a layout counts
        // as visible.
        for (bool h : c.hidden) x.layouts.emplace_back().hidden = h;
        // The record is created just for rows with a code name, so the others also cover a
        // workbook without one. The workbookPr element appears when at least one of its two
        // attributes is set.
        if (c.code_name) x.passthrough.emplace().code_name = c.code_name;
        EXPECT_EQ(workbook_children(wb, x), c.want) << c.name;
    }
}

TEST(WorkbookPart, ProtectionExternalLinksAndPivotCaches) {
    Workbook wb = sheets({"A", "B"});
    XlsxExtras x;
    x.passthrough.emplace();
    x.passthrough->protection = tavrinel_calc_xlsx::protect::WorkbookProtection{};
    // One bundle stands for both links: its name joins the two part names with "||", and each gets
    // its own reference and relationship, numbered in that order.
    x.passthrough->external_links =
        bundle("xl/externalLinks/externalLink1.xml||xl/externalLinks/externalLink2.xml",
               {part("xl/externalLinks/externalLink1.xml",
                     "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml"),
                part("xl/externalLinks/externalLink2.xml",
                     "application/vnd.openxmlformats-officedocument.spreadsheetml.externalLink+xml")});
    x.xml_maps = bundle("xl/xmlMaps.xml", {part("xl/xmlMaps.xml", "application/xml")});
    x.theme = std::vector<std::uint8_t>{'x'};
    x.layouts.resize(1);
    x.layouts[0].pivot_part =
        bundle("xl/pivotTables/pivotTable1.xml", {part("xl/pivotTables/pivotTable1.xml", "application/xml"),
                                                  part("xl/pivotCache/pivotCacheDefinition2.xml", "application/xml")});
    // Cache 7 points at a part that no bundle holds, so it is left out. Cache 9 matches the kept
    // definition although its path begins with "XL", and being the first one written it gets
    // rIdKvCache1.
    x.pivot_caches = {{"7", "xl/pivotCache/pivotCacheDefinition1.xml"},
                      {"9", "XL/pivotCache/pivotCacheDefinition2.xml"}};
    std::string children = workbook_children(wb, x);
    // Taken from the protection itself, so the check is about its place, directly before the
    // sheets, and not about its wording.
    std::string protection = x.passthrough->protection->xml();
    EXPECT_TRUE(children.starts_with(protection + "<sheets>")) << children;
    EXPECT_NE(children.find("</sheets><externalReferences><externalReference r:id=\"rIdKvExt1\"/><externalReference "
                            "r:id=\"rIdKvExt2\"/></externalReferences><calcPr fullCalcOnLoad=\"1\"/><pivotCaches>"
                            "<pivotCache cacheId=\"9\" r:id=\"rIdKvCache1\"/></pivotCaches>"),
              std::string::npos)
        << children;
    // Plain ids run on from the sheets: two sheets take rId1 and rId2, then come shared strings,
    // styles and theme. The other parts use named ids with their own counters, which cannot clash
    // with that series. The cache path steps up with "../" because "XL" and "xl" are taken as
    // different folders when the relative target is built.
    EXPECT_EQ(xw::workbook_rels(wb, x, xw::kept_parts(x, 2)),
              std::string(DECL) + std::string(RELS_HEAD) + "<Relationship Id=\"rId1\" Type=\"" + T +
                  "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                  "<Relationship Id=\"rId2\" Type=\"" +
                  T +
                  "worksheet\" Target=\"worksheets/sheet2.xml\"/>"
                  "<Relationship Id=\"rId3\" Type=\"" +
                  T +
                  "sharedStrings\" Target=\"sharedStrings.xml\"/>"
                  "<Relationship Id=\"rId4\" Type=\"" +
                  T +
                  "styles\" Target=\"styles.xml\"/>"
                  "<Relationship Id=\"rId5\" Type=\"" +
                  T +
                  "theme\" Target=\"theme/theme1.xml\"/>"
                  "<Relationship Id=\"rIdKvMaps1\" Type=\"" +
                  T +
                  "xmlMaps\" Target=\"xmlMaps.xml\"/>"
                  "<Relationship Id=\"rIdKvExt1\" Type=\"" +
                  T +
                  "externalLink\" Target=\"externalLinks/externalLink1.xml\"/>"
                  "<Relationship Id=\"rIdKvExt2\" Type=\"" +
                  T +
                  "externalLink\" Target=\"externalLinks/externalLink2.xml\"/>"
                  "<Relationship Id=\"rIdKvCache1\" Type=\"" +
                  T +
                  "pivotCacheDefinition\" "
                  "Target=\"../XL/pivotCache/pivotCacheDefinition2.xml\"/></Relationships>");
}

// A sheet's print area can be held twice, as a stored defined name and as a rectangle in its
// layout. These cases settle which is written, so that the name never appears twice for one sheet.
TEST(WorkbookPart, DefinedNamesAndPrintAreas) {
    using sheet_layout::Merge;
    struct Case {
        std::string_view name;
        // The index of the sheet the name belongs to; empty means the whole workbook.
        std::optional<std::size_t> scope;
        std::string_view formula;
        std::optional<Merge> area;  // the first sheet's side model
        std::string_view want;
    };
    const std::string generated_d10 =
        "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'S 1'!$A$1:$D$10</definedName>";
    // A stored name that agrees with the layout stays where it is: {0, 0, 9, 3} is A1:D10. If the
    // layout differs, the stored one is dropped and a generated one follows the other names, as
    // {0, 0, 19, 5} gives F20. Several areas do not fit a single rectangle, so such a name is kept
    // when the layout has none or just its first area.
    const Case cases[] = {
        {"agreeing print area", 0, "'S 1'!$A$1:$D$10", Merge{0, 0, 9, 3},
         "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'S 1'!$A$1:$D$10</definedName>"},
        {"agreeing print area, other case", 0, "'S 1'!$A$1:$D$10", Merge{0, 0, 9, 3},
         "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'S 1'!$A$1:$D$10</definedName>"},
        {"print area changed", 0, "'S 1'!$A$1:$D$10", Merge{0, 0, 19, 5},
         "<definedName name=\"other\">1</definedName><definedName name=\"_xlnm.Print_Area\" "
         "localSheetId=\"0\">'S 1'!$A$1:$F$20</definedName>"},
        {"print area cleared", 0, "'S 1'!$A$1:$D$10", std::nullopt, "<definedName name=\"other\">1</definedName>"},
        {"two areas, none in the model", 0, "('S 1'!$A$1:$B$2,'S 1'!$D$4:$E$5)", std::nullopt,
         "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">('S 1'!$A$1:$B$2,'S 1'!$D$4:$E$5)</definedName>"},
        {"two areas, the first in the model", 0, "'S 1'!$A$1:$B$2,'S 1'!$D$4:$E$5", Merge{0, 0, 1, 1},
         "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'S 1'!$A$1:$B$2,'S 1'!$D$4:$E$5</definedName>"},
        {"a single cell", 0, "'S 1'!$C$3", Merge{2, 2, 2, 2},
         "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">'S 1'!$C$3</definedName>"},
        {"whole columns are no rectangle", 0, "'S 1'!$A:$B", Merge{0, 0, 1048575, 1},
         "<definedName name=\"other\">1</definedName><definedName name=\"_xlnm.Print_Area\" "
         "localSheetId=\"0\">'S 1'!$A$1:$B$1048576</definedName>"},
        {"workbook scope always kept", std::nullopt, "'S 1'!$A$1:$D$10", std::nullopt,
         "<definedName name=\"_xlnm.Print_Area\">'S 1'!$A$1:$D$10</definedName>"},
        {"sheet without a side model", 1, "'S 1'!$A$1:$D$10", std::nullopt,
         "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">'S 1'!$A$1:$D$10</definedName>"},
    };
    for (const Case& c : cases) {
        Workbook wb = sheets({"S 1", "Two"});
        // The layout must find its stored counterpart in any letter case, otherwise a second print
        // area would be generated beside this one.
        std::string stored = c.name == "agreeing print area, other case" ? "_XLNM.print_area" : "_xlnm.Print_Area";
        ASSERT_TRUE(wb.define_name(stored, c.scope, c.formula).has_value()) << c.formula;
        // The second name is defined just for rows that expect it. There it shows that a generated
        // print area comes last, or that clearing the area removes nothing else.
        bool other = c.want.find("other") != std::string_view::npos;
        if (other) ASSERT_TRUE(wb.define_name("other", std::nullopt, "1").has_value());
        XlsxExtras x;
        // Just the first sheet has a layout. For the second there is no rectangle to compare with,
        // so its stored name is kept.
        x.layouts.resize(1);
        x.layouts[0].page_setup.print_area = c.area;
        std::string want(c.want);
        // A kept name retains its stored spelling, so the expectation is adapted; 16 is the length
        // of "_xlnm.Print_Area".
        if (stored != "_xlnm.Print_Area" && want.find("_xlnm.Print_Area") != std::string::npos)
            want.replace(want.find("_xlnm.Print_Area"), 16, stored);
        EXPECT_EQ(between(workbook_children(wb, x), "<definedNames>", "</definedNames>"),
                  "<definedNames>" + want + "</definedNames>")
            << c.name;
    }
}

TEST(WorkbookPart, NameFormulasInFileForm) {
    Workbook wb = sheets({"S"});
    ASSERT_TRUE(wb.define_name("hid", 0, "S!$A$1").has_value());
    wb.set_name_hidden("hid", 0, true);
    // Needs both steps of the output: the function prefix for the file, then XML escaping of the
    // ampersand, the quotes and the "<".
    ASSERT_TRUE(wb.define_name("f", std::nullopt, "XLOOKUP(1,S!$A$1:$A$3,S!$B$1:$B$3)&\"<\"").has_value());
    // Added straight to the list so that the tree holds an implicit intersection around the range.
    // In the file this node leaves no mark, and the range is printed alone.
    wb.names.push_back({"at", false, std::nullopt,
                        std::make_shared<const tavrinel_calc::ast::Expr>(
                            tavrinel_calc::ast::Expr::Implicit{*tavrinel_calc::parser::parse("S!$A$1:$A$10")})});
    std::string names = between(workbook_children(wb, {}), "<definedNames>", "</definedNames>");
    EXPECT_NE(names.find("<definedName name=\"hid\" localSheetId=\"0\" hidden=\"1\">S!$A$1</definedName>"),
              std::string::npos)
        << names;
    EXPECT_NE(
        names.find(
            "<definedName name=\"f\">_xlfn.XLOOKUP(1,S!$A$1:$A$3,S!$B$1:$B$3)&amp;&quot;&lt;&quot;</definedName>"),
        std::string::npos)
        << names;
    EXPECT_NE(names.find("<definedName name=\"at\">S!$A$1:$A$10</definedName>"), std::string::npos) << names;
}

TEST(Cells, ValuesOfEveryKind) {
    Workbook wb = sheets({"S"});
    struct Case {
        std::uint32_t col;
        Value value;
        std::string_view want;
    };
    // Numbers are written in plain decimals without an exponent, with as many digits as it takes
    // to read back the same double: 1e21 is spelled out, and 0.1 + 0.2 needs 17 digits. Negative
    // zero keeps its sign. Texts become indexes, so the repeated " a" in J1 and L1 shares 0, and
    // an empty value yields no cell.
    const Case cases[] = {
        {0, Value(567.5), "<c r=\"A1\"><v>567.5</v></c>"},
        {1, Value(0.1 + 0.2), "<c r=\"B1\"><v>0.30000000000000004</v></c>"},
        {2, Value(1e21), "<c r=\"C1\"><v>1000000000000000000000</v></c>"},
        {3, Value(1.5e-7), "<c r=\"D1\"><v>0.00000015</v></c>"},
        {4, Value(-0.0), "<c r=\"E1\"><v>-0</v></c>"},
        {5, Value(3.0), "<c r=\"F1\"><v>3</v></c>"},
        {6, Value::boolean(true), "<c r=\"G1\" t=\"b\"><v>1</v></c>"},
        {7, Value(ErrorKind::Div0), "<c r=\"H1\" t=\"e\"><v>#DIV/0!</v></c>"},
        {8, Value(ErrorKind::GettingData), "<c r=\"I1\" t=\"e\"><v>#GETTING_DATA</v></c>"},
        {9, Value::text(" a"), "<c r=\"J1\" t=\"s\"><v>0</v></c>"},
        {10, Value::text("\x01_x0041_"), "<c r=\"K1\" t=\"s\"><v>1</v></c>"},
        {11, Value::text(" a"), "<c r=\"L1\" t=\"s\"><v>0</v></c>"},
        {12, Value(), ""},
    };
    std::string want = "<sheetData><row r=\"1\">";
    for (const Case& c : cases) {
        wb.set_value(0, 0, c.col, c.value);
        want += c.want;
    }
    // The cells all lie in row 1, so the expected pieces join in column order inside one row
    // element.
    EXPECT_EQ(cells_of(wb, {}), want + "</row></sheetData>");
}

// Changed: a text starting with a tab keeps it under xml:space="preserve"
// too, as readers drop any white space around an unmarked text.
TEST(Cells, SharedStringsAcrossSheets) {
    // Both sheets draw on one string table, numbered by first use: "a " is 0 and the tab text is
    // 1, which the second sheet uses again. The empty text is an item of its own, 2, and does not
    // turn into an empty cell.
    Workbook wb = sheets({"A", "B"});
    wb.set_value(0, 0, 0, Value::text("a "));
    wb.set_value(0, 1, 0, Value::text("\tb"));
    wb.set_value(1, 0, 0, Value::text("\tb"));
    wb.set_value(1, 0, 1, Value::text(""));
    // The vertical tab is not allowed in XML 1.0 even as a character reference, so it goes out as
    // _x000B_, while the markup characters take the usual entities.
    wb.set_value(1, 0, 2, Value::text("x<&>\x0b"));
    auto p = write_test::write_and_unpack(wb, {});
    EXPECT_NE(p["xl/worksheets/sheet2.xml"].find("<c r=\"A1\" t=\"s\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>2</v></c>"),
              std::string::npos);
    EXPECT_EQ(
        p["xl/sharedStrings.xml"],
        std::string(DECL) +
            "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"4\" uniqueCount=\"4\">"
            "<si><t xml:space=\"preserve\">a </t></si><si><t xml:space=\"preserve\">\tb</t></si><si><t></t></si>"
            "<si><t>x&lt;&amp;&gt;_x000B_</t></si></sst>");
}

// Carriage returns as "_x000D_" in shared strings and as "&#13;" in formula
// results, where LibreOffice does not decode the escape (the results were
// written with the escape before); white space around a text kept in both.
TEST(Cells, ReturnsAndSpacesInTexts) {
    struct Case {
        const char* text;
        const char* item;    // its shared string
        const char* result;  // as a formula's cached text
    } cases[] = {
        {"a\r\nb", "<t>a_x000D_\nb</t>", "<v>a&#13;\nb</v>"},
        {"\r", "<t xml:space=\"preserve\">_x000D_</t>", "<v xml:space=\"preserve\">&#13;</v>"},
        {"a\rb\r", "<t xml:space=\"preserve\">a_x000D_b_x000D_</t>", "<v xml:space=\"preserve\">a&#13;b&#13;</v>"},
        {"a_x000D_b", "<t>a_x005F_x000D_b</t>", "<v>a_x005F_x000D_b</v>"},  // literal, not a return
        {" x", "<t xml:space=\"preserve\"> x</t>", "<v xml:space=\"preserve\"> x</v>"},
        {"x ", "<t xml:space=\"preserve\">x </t>", "<v xml:space=\"preserve\">x </v>"},
        {"x\n", "<t xml:space=\"preserve\">x\n</t>", "<v xml:space=\"preserve\">x\n</v>"},
        {"\tx", "<t xml:space=\"preserve\">\tx</t>", "<v xml:space=\"preserve\">\tx</v>"},
        {"a b", "<t>a b</t>", "<v>a b</v>"},
    };
    for (const Case& c : cases) {
        Workbook wb = sheets({"S"});
        wb.set_value(0, 0, 0, Value::text(c.text));
        // Joining with an empty string gives the same text as a formula result, so one case covers
        // both ways a text is stored.
        formula(wb, 0, 0, 1, "=A1&\"\"");
        // Fills the cached results; the writer takes a formula's text from there.
        wb.recalc();
        auto p = write_test::write_and_unpack(wb, {});
        EXPECT_NE(p["xl/sharedStrings.xml"].find(std::string("<si>") + c.item + "</si>"), std::string::npos)
            << p["xl/sharedStrings.xml"];
        // The closing cell tag is included so that the value must match to its end and be the last
        // thing in the cell.
        EXPECT_NE(p["xl/worksheets/sheet1.xml"].find(std::string(c.result) + "</c>"), std::string::npos)
            << p["xl/worksheets/sheet1.xml"];
        // Both spellings have to read back to the original text, including the literal "_x000D_",
        // whose first underscore is escaped so that it is not taken for a return.
        auto back = tavrinel_calc_xlsx::read_xlsx(xw::write_xlsx_with(wb, {}));
        ASSERT_TRUE(back) << back.error();
        // Checked with ASSERT, since the lines below index both cells.
        ASSERT_EQ(back->sheets[0].cells.size(), 2u);
        EXPECT_EQ(back->sheets[0].cells[0].value, Value::text(c.text)) << c.item;
        EXPECT_EQ(back->sheets[0].cells[1].value, Value::text(c.text)) << c.result;
    }
}

TEST(Cells, FormulasSpillsAndStyles) {
    Workbook wb = sheets({"S"});
    // A result of several cells is written as an array formula over its spill range, here A1:A3,
    // and the cells it fills below carry plain values. The one-cell {7} next to it is written as
    // an ordinary formula.
    formula(wb, 0, 0, 0, "={1;2;3}");
    formula(wb, 0, 0, 1, "={7}");
    // A text result is stored in the cell with type "str"; it does not go through the shared
    // strings as a typed text does.
    formula(wb, 0, 0, 2, "=\"a\"&\"<b>\"");
    formula(wb, 0, 0, 3, "=IFS(TRUE,1)");
    formula(wb, 0, 0, 4, "=1/0");
    formula(wb, 0, 0, 5, "=1>0");
    formula(wb, 0, 0, 6, "=LAMBDA(x,y,x+y)(1,2)");
    // Reads the spilled cells and spills itself, so row 2 and row 3 each hold a value in column A
    // and in column H without a formula.
    formula(wb, 0, 0, 7, "=SORT(A1:A3)");
    wb.recalc();
    XlsxExtras x;
    tavrinel_calc_xlsx::style::CellStyle b;
    b.bold = true;
    x.cell_styles[{0, 3, 2}] = b;             // C4, a style alone
    x.number_formats[{0, 4, 0}] = "0.00";     // A5
    x.number_formats[{0, 5, 1}] = "General";  // B6: resolves to 0, not written, its row is
    // Style numbers are given out as the rows are walked: C4 gets 1 and A5 gets 2. A cell with a
    // style and no content is still written, or its look would be lost.
    std::string cells = cells_of(wb, x);
    EXPECT_EQ(cells,
              "<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"array\" ref=\"A1:A3\">{1;2;3}</f><v>1</v></c>"
              "<c r=\"B1\"><f>{7}</f><v>7</v></c>"
              "<c r=\"C1\" t=\"str\"><f>&quot;a&quot;&amp;&quot;&lt;b&gt;&quot;</f><v>a&lt;b&gt;</v></c>"
              "<c r=\"D1\"><f>_xlfn.IFS(TRUE,1)</f><v>1</v></c>"
              "<c r=\"E1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
              "<c r=\"F1\" t=\"b\"><f>1&gt;0</f><v>1</v></c>"
              "<c r=\"G1\"><f>_xlfn.LAMBDA(_xlpm.x,_xlpm.y,_xlpm.x+_xlpm.y)(1,2)</f><v>3</v></c>"
              "<c r=\"H1\"><f t=\"array\" ref=\"H1:H3\">_xlfn._xlws.SORT(A1:A3)</f><v>1</v></c></row>"
              "<row r=\"2\"><c r=\"A2\"><v>2</v></c><c r=\"H2\"><v>2</v></c></row>"
              "<row r=\"3\"><c r=\"A3\"><v>3</v></c><c r=\"H3\"><v>3</v></c></row>"
              "<row r=\"4\"><c r=\"C4\" s=\"1\"></c></row>"
              "<row r=\"5\"><c r=\"A5\" s=\"2\"></c></row>"
              "<row r=\"6\"></row></sheetData>");
}

TEST(Cells, RowsWithoutCellsInterleaved) {
    Workbook wb = sheets({"S"});
    wb.set_value(0, 2, 0, Value(1.0));
    wb.set_value(0, 6, 0, Value(2.0));
    XlsxExtras x;
    auto& l = x.layouts.emplace_back();
    // Entered out of order on purpose of the check: rows must leave in ascending order however the
    // layout was filled.
    l.custom_row_heights[4] = 30;
    l.custom_row_heights[2] = 20;
    l.hidden_rows.insert(0);
    l.row_levels[9] = 1;
    std::string cells = cells_of(wb, x);
    // Rows from the cells (3 and 7) are merged with rows that have just attributes (1, 5 and 10);
    // row 3 is in both and must appear once. Row 7 has no attributes, and the zero-based level at
    // 9 becomes r="10".
    EXPECT_EQ(cells, "<sheetData><row r=\"1\"" + l.row_attrs(0) + "/><row r=\"3\"" + l.row_attrs(2) +
                         "><c r=\"A3\"><v>1</v></c></row><row r=\"5\"" + l.row_attrs(4) +
                         "/><row r=\"7\"><c r=\"A7\"><v>2</v></c></row><row r=\"10\"" + l.row_attrs(9) +
                         "/></sheetData>");
    // The expected text is built with row_attrs too, so this makes sure it returns something for a
    // row with its own height.
    EXPECT_NE(l.row_attrs(4).find("customHeight"), std::string::npos);
    // Without a single cell the attribute rows are still written, so heights, levels and hidden
    // rows outlive an empty sheet.
    EXPECT_EQ(cells_of(Workbook(sheets({"E"})), x), "<sheetData><row r=\"1\"" + l.row_attrs(0) + "/><row r=\"3\"" +
                                                        l.row_attrs(2) + "/><row r=\"5\"" + l.row_attrs(4) +
                                                        "/><row r=\"10\"" + l.row_attrs(9) + "/></sheetData>");
}

TEST(Worksheet, PartsAroundTheCells) {
    Workbook wb = sheets({"S"});
    // Gives the sheet one table, whose part number comes from the caller while its relationship id
    // is counted within the sheet.
    wb.add_table({"T", 0, {0, 0, 0, 1, 0}, 1, 0, {}});
    XlsxExtras x;
    auto& l = x.layouts.emplace_back();
    l.comments[{0, 0}] = {"a", "b"};
    l.raw.ext_list = "<extLst><ext uri=\"{x}\"/></extLst>";
    l.merges.push_back({3, 3, 4, 4});
    tavrinel_calc_xlsx::validation::Hyperlink link;
    link.area = {0, 0, 0, 0};
    link.target = "https://example.org/?a=1&b=2";
    l.hyperlinks.push_back(link);
    // The same object is changed and added again: first an external address, then a location
    // alone, then an empty address that still carries the location.
    link.target.reset();
    link.location = "S!A1";
    l.hyperlinks.push_back(link);
    link.target = "";
    l.hyperlinks.push_back(link);
    l.raw.printer_settings = bundle("xl/printerSettings/printerSettings1.bin", {});
    l.single_cells_part = bundle("xl/tables/tableSingleCells1.xml||x.xml", {});
    l.pivot_part = bundle("xl/pivotTables/pivotTable1.xml", {});
    tavrinel_calc_xlsx::style::StyleTable styles = tavrinel_calc_xlsx::style::StyleTable::with_default_font({});
    xw::SharedStrings strings;
    std::string text = xw::worksheet_xml(wb, 0, l, x, styles, strings);
    EXPECT_TRUE(text.starts_with(std::string(DECL) +
                                 "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                 "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
                                 l.head_xml() + "<sheetData>"));
    // Building the tail registers styles, so the expectation needs a fresh table: the one above
    // has been used already and might hand out other numbers.
    tavrinel_calc_xlsx::style::StyleTable again = tavrinel_calc_xlsx::style::StyleTable::with_default_font({});
    // The schema fixes the order of a worksheet's children: the comment drawing comes before the
    // table parts, and the extension list closes the sheet.
    EXPECT_TRUE(text.ends_with("</sheetData>" + l.tail_xml_with(again.registrar()) +
                               "<legacyDrawing r:id=\"rIdKvVml\"/><tableParts count=\"1\"><tablePart "
                               "r:id=\"rIdKvTable1\"/></tableParts><extLst><ext uri=\"{x}\"/></extLst></worksheet>"))
        << text;
    // The last argument is the number of the sheet's first table in the workbook, so the target is
    // table4.xml under the id rIdKvTable1. The link with a location alone gets no relationship,
    // which makes the empty address rIdKvLink2.
    EXPECT_EQ(*xw::sheet_rels(wb, 0, l, 4),
              std::string(DECL) + std::string(RELS_HEAD) + "<Relationship Id=\"rIdKvComments\" Type=\"" + T +
                  "comments\" Target=\"../comments1.xml\"/>"
                  "<Relationship Id=\"rIdKvVml\" Type=\"" +
                  T +
                  "vmlDrawing\" Target=\"../drawings/vmlDrawingKv1.vml\"/>"
                  "<Relationship Id=\"rIdKvLink1\" Type=\"" +
                  T +
                  "hyperlink\" Target=\"https://example.org/?a=1&amp;b=2\" TargetMode=\"External\"/>"
                  "<Relationship Id=\"rIdKvLink2\" Type=\"" +
                  T +
                  "hyperlink\" Target=\"\" TargetMode=\"External\"/>"
                  "<Relationship Id=\"rIdKvPrinter\" Type=\"" +
                  T +
                  "printerSettings\" Target=\"../printerSettings/printerSettings1.bin\"/>"
                  "<Relationship Id=\"rIdKvCells1\" Type=\"" +
                  T +
                  "tableSingleCells\" Target=\"../tables/tableSingleCells1.xml\"/>"
                  "<Relationship Id=\"rIdKvCells2\" Type=\"" +
                  T +
                  "tableSingleCells\" Target=\"../..\"/>"
                  "<Relationship Id=\"rIdKvCells3\" Type=\"" +
                  T +
                  "tableSingleCells\" Target=\"../../x.xml\"/>"
                  "<Relationship Id=\"rIdKvPivot1\" Type=\"" +
                  T +
                  "pivotTable\" Target=\"../pivotTables/pivotTable1.xml\"/>"
                  "<Relationship Id=\"rIdKvTable1\" Type=\"" +
                  T +
                  "table\" Target=\"../tables/table4.xml\"/>"
                  "</Relationships>");
    // An empty layout still yields relationships here, because the table belongs to the workbook
    // and not to the layout.
    EXPECT_EQ(xw::sheet_rels(wb, 0, {}, 1)->find("rIdKvComments"), std::string::npos);
    // With nothing to refer to the result is empty, so no relationships part has to be written for
    // such a sheet.
    EXPECT_FALSE(xw::sheet_rels(sheets({"E"}), 0, {}, 1));
}

TEST(Tables, ColumnNames) {
    struct Case {
        std::string_view name;
        std::vector<Value> header;
        std::uint32_t header_rows;
        std::vector<std::string> stored;
        std::vector<std::string> want;
    };
    // Column names must be unique without regard to case, so a number is appended and raised until
    // the name is free. "sum" meets "Sum" and becomes "sum2"; "SUM" would meet that one as "SUM2"
    // and ends as "SUM3". Likewise "итог2" collides with the new "ИТОГ2" and becomes "итог22". An
    // error or empty header cell falls back to the stored name, then to "Столбец" with the
    // column's position.
    const Case cases[] = {
        {"header texts, numbers and logicals",
         {Value::text("Name"), Value(2024.0), Value::boolean(true)},
         1,
         {},
         {"Name", "2024", "TRUE"}},
        {"unique ignoring case",
         {Value::text("Sum"), Value::text("sum"), Value::text("SUM")},
         1,
         {},
         {"Sum", "sum2", "SUM3"}},
        {"no header, no names", {Value::text("x"), Value(), Value()}, 0, {}, {"Столбец1", "Столбец2", "Столбец3"}},
        {"error and empty header cells",
         {Value(ErrorKind::NA), Value(), Value::text("")},
         1,
         {"Kept", "", "K3"},
         {"Kept", "Столбец2", "K3"}},
        {"Cyrillic case",
         {Value::text("Итог"), Value::text("ИТОГ"), Value::text("итог2")},
         1,
         {},
         {"Итог", "ИТОГ2", "итог22"}},
    };
    for (const Case& c : cases) {
        Workbook wb = sheets({"S"});
        for (std::uint32_t j = 0; j < c.header.size(); ++j) wb.set_value(0, 0, j, c.header[j]);
        // The area spans three columns, one for each header value. With no header rows the cells
        // are not consulted, so the "x" of that case does not become a name.
        tavrinel_calc::tables::Table t{"T", 0, {0, 0, 0, 4, 2}, c.header_rows, 0, c.stored};
        EXPECT_EQ(xw::table_columns(wb, t), c.want) << c.name;
    }
}

TEST(Tables, TablePart) {
    // Stands in for the style registration that table_xml asks for; no differential format is set
    // here, so the 0 does not show up in the output.
    const tavrinel_calc_xlsx::cond::DxfRegistrar no_dxf = [](const tavrinel_calc_xlsx::cond::Dxf&) {
        return std::size_t(0);
    };
    Workbook wb = sheets({"S"});
    for (std::uint32_t j = 0; j < 4; ++j) wb.set_value(0, 0, j, Value::text(std::string(1, char('a' + j))));
    sheet_layout::SheetLayout l;
    sheet_layout::TableLook look;
    look.style = "TableStyleLight1";
    look.first_column = true;
    look.row_stripes = false;
    // One pair of function and label for each column from the left. "sum" is written as the
    // function; for "custom" and "none" just the label appears. The fourth column has no pair and
    // gets neither.
    look.totals = {{"sum", ""}, {"custom", "Total"}, {"none", "x&y"}};
    // Looks are keyed by the table's name in lower case, while the table itself is called
    // "Продажи"; the style in the expected text shows that it was found.
    l.table_looks["продажи"] = look;
    tavrinel_calc::tables::Table t{"Продажи", 0, {0, 0, 0, 9, 3}, 1, 1, {}};
    const std::string head =
        std::string(DECL) + "<table xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" ";
    // The filter covers the header and the data but not the totals row, so it ends at D9 while the
    // table reaches D10.
    EXPECT_EQ(xw::table_xml(wb, t, 3, &l, no_dxf),
              head +
                  "id=\"3\" name=\"Продажи\" displayName=\"Продажи\" ref=\"A1:D10\" totalsRowCount=\"1\">"
                  "<autoFilter ref=\"A1:D9\"/><tableColumns count=\"4\"><tableColumn id=\"1\" name=\"a\" "
                  "totalsRowFunction=\"sum\"/><tableColumn id=\"2\" name=\"b\" totalsRowLabel=\"Total\"/>"
                  "<tableColumn id=\"3\" name=\"c\" totalsRowLabel=\"x&amp;y\"/><tableColumn id=\"4\" name=\"d\"/>"
                  "</tableColumns><tableStyleInfo name=\"TableStyleLight1\" showFirstColumn=\"1\" "
                  "showLastColumn=\"0\" showRowStripes=\"0\" showColumnStripes=\"0\"/></table>");
    // Without a totals row the filter reaches the table's end. The null layout brings the default
    // look, TableStyleMedium2 with row stripes.
    t.totals_rows = 0;
    EXPECT_EQ(xw::table_xml(wb, t, 1, nullptr, no_dxf),
              head +
                  "id=\"1\" name=\"Продажи\" displayName=\"Продажи\" ref=\"A1:D10\" totalsRowShown=\"0\">"
                  "<autoFilter ref=\"A1:D10\"/><tableColumns count=\"4\"><tableColumn id=\"1\" name=\"a\"/>"
                  "<tableColumn id=\"2\" name=\"b\"/><tableColumn id=\"3\" name=\"c\"/><tableColumn id=\"4\" "
                  "name=\"d\"/></tableColumns><tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" "
                  "showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/></table>");
    // A table without a header row has nothing to hang filter buttons on, so the autoFilter
    // element disappears and headerRowCount="0" is stated.
    t.header_rows = 0;
    t.area = {0, 2, 1, 2, 1};
    // More totals rows than the one-row table has: the number is written as it is.
    t.totals_rows = 5;
    EXPECT_EQ(xw::table_xml(wb, t, 1, nullptr, no_dxf),
              head +
                  "id=\"1\" name=\"Продажи\" displayName=\"Продажи\" ref=\"B3:B3\" headerRowCount=\"0\" "
                  "totalsRowCount=\"5\"><tableColumns count=\"1\"><tableColumn id=\"1\" name=\"Столбец1\"/>"
                  "</tableColumns><tableStyleInfo name=\"TableStyleMedium2\" showFirstColumn=\"0\" "
                  "showLastColumn=\"0\" showRowStripes=\"1\" showColumnStripes=\"0\"/></table>");
    t.header_rows = 1;
    // With the header back, taking five totals rows off the end would put the filter's last row
    // above its first; it is held at the start row instead, giving B3:B3.
    EXPECT_NE(xw::table_xml(wb, t, 1, nullptr, no_dxf).find("<autoFilter ref=\"B3:B3\"/>"), std::string::npos);
}

TEST(Tables, NumberedOverTheWorkbook) {
    Workbook wb = sheets({"A", "B"});
    // The tables are added in mixed order, yet numbered sheet by sheet and, within a sheet, in
    // order of adding: A1, A2, B1, B2.
    wb.add_table({"B1", 1, {1, 0, 0, 1, 0}, 1, 0, {}});
    wb.add_table({"A1", 0, {0, 0, 0, 1, 0}, 1, 0, {}});
    wb.add_table({"B2", 1, {1, 0, 2, 1, 2}, 1, 0, {}});
    wb.add_table({"A2", 0, {0, 0, 2, 1, 2}, 1, 0, {}});
    auto p = write_test::write_and_unpack(wb, {});
    EXPECT_NE(p["xl/tables/table1.xml"].find("id=\"1\" name=\"A1\""), std::string::npos);
    EXPECT_NE(p["xl/tables/table2.xml"].find("id=\"2\" name=\"A2\""), std::string::npos);
    EXPECT_NE(p["xl/tables/table3.xml"].find("id=\"3\" name=\"B1\""), std::string::npos);
    EXPECT_NE(p["xl/tables/table4.xml"].find("id=\"4\" name=\"B2\""), std::string::npos);
    // Ids restart on each sheet while part numbers run through the workbook, so the second sheet's
    // rIdKvTable1 leads to table3.xml.
    EXPECT_NE(p["xl/worksheets/_rels/sheet2.xml.rels"].find("<Relationship Id=\"rIdKvTable1\" Type=\"" + T +
                                                            "table\" Target=\"../tables/table3.xml\"/>"
                                                            "<Relationship Id=\"rIdKvTable2\" Type=\"" +
                                                            T + "table\" Target=\"../tables/table4.xml\"/>"),
              std::string::npos);
    // The ids listed in the sheet have to match its relationships one for one, as they are the
    // sole tie between the sheet and its table parts.
    EXPECT_NE(p["xl/worksheets/sheet2.xml"].find("<tableParts count=\"2\"><tablePart r:id=\"rIdKvTable1\"/><tablePart "
                                                 "r:id=\"rIdKvTable2\"/></tableParts>"),
              std::string::npos);
}

}  // namespace TAVRINEL_FILE_LOCAL
