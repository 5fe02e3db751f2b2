#include <gtest/gtest.h>

#include "codec-ooxml/xml/xml.h"
#include "packages.h"
#include "tavrinel-archive/cfb_write.h"
#include "tavrinel-calc-xlsx/package/read_xlsx.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace package_test;
using tavrinel_calc_xlsx::read_xlsx;
using tavrinel_calc_xlsx::ReadError;
using tavrinel_calc_xlsx::XlsxBook;

XlsxBook read_ok(const Package& p) {
    auto book = read_xlsx(p.bytes());
    if (!book) ADD_FAILURE() << book.error().message;
    return book ? std::move(*book) : XlsxBook{};
}

std::string styles(std::string_view inner) {
    return root_of("styleSheet", inner);
}

const std::string STYLES_REL = rel("rId9", "styles", "styles.xml");

TEST(ReadXlsx, WorkbookPartFromTheRootRelationshipsElseTheFixedName) {
    Package moved = book();
    moved.parts["xl/book.xml"] = moved.parts["xl/workbook.xml"];
    moved.parts["xl/_rels/book.xml.rels"] = moved.parts["xl/_rels/workbook.xml.rels"];
    moved.drop("xl/workbook.xml").drop("xl/_rels/workbook.xml.rels");
    moved.set("_rels/.rels", rels(rel("rId1", "officeDocument", "xl/book.xml")));
    EXPECT_EQ(read_ok(moved).sheets.size(), 1u);

    Package unnamed = book();
    unnamed.set("_rels/.rels", rels(""));
    EXPECT_EQ(read_ok(unnamed).sheets.size(), 1u);

    unnamed.drop("xl/workbook.xml");
    auto missing = read_xlsx(unnamed.bytes());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ReadError::Kind::NoWorkbook);
    EXPECT_EQ(missing.error().message, "нет workbook.xml / no workbook.xml");

    Package named_missing = book();
    named_missing.drop("xl/workbook.xml");
    EXPECT_EQ(read_xlsx(named_missing.bytes()).error().message, "нет workbook.xml / no workbook.xml");
}

TEST(ReadXlsx, Date1904OnlyForTrueAndOne) {
    const std::pair<std::string, bool> cases[] = {
        {"1", true}, {"true", true}, {"TRUE", false}, {"True", false}, {"0", false}, {"", false},
    };
    for (const auto& [value, expected] : cases) {
        Package p = book();
        p.set("xl/workbook.xml", workbook("<workbookPr date1904=\"" + value +
                                          "\"/><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"));
        EXPECT_EQ(read_ok(p).date1904, expected) << value;
    }
    EXPECT_FALSE(read_ok(book()).date1904);
}

TEST(ReadXlsx, NumberFormatCodesFromCustomFormatsElseTheBuiltInTable) {
    Package p = book("<sheetData/>", "", STYLES_REL);
    p.set("xl/styles.xml", styles("<numFmts><numFmt numFmtId=\"14\" formatCode=\"dd.mm.yyyy\"/>"
                                  "<numFmt numFmtId=\"170\" formatCode=\"first\"/>"
                                  "<numFmt numFmtId=\"170\" formatCode=\"0.000\"/>"
                                  "<numFmt numFmtId=\"-1\" formatCode=\"never\"/></numFmts>"
                                  "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"5\"/>"
                                  "<xf numFmtId=\"164\"/><xf numFmtId=\"170\"/><xf/><xf numFmtId=\"x\"/>"
                                  "<xf numFmtId=\"+10\"/><xf numFmtId=\"49\"/></cellXfs>"));
    EXPECT_EQ(read_ok(p).xf_formats, (std::vector<std::string>{"General", "dd.mm.yyyy", "General", "General", "0.000",
                                                               "General", "General", "0.00%", "@"}));

    Package plain = book("<sheetData/>", "", STYLES_REL);
    plain.set("xl/styles.xml", styles("<cellXfs><xf numFmtId=\"14\"/></cellXfs>"));
    EXPECT_EQ(read_ok(plain).xf_formats, (std::vector<std::string>{"m/d/yyyy"}));
}

// A styles part with more cell formats than the cap reads the first ones
// and says so once; what follows the table is still read.
TEST(ReadXlsx, CellFormatsPastTheCapAreDroppedWithANotice) {
    using tavrinel_calc_xlsx::MAX_CELL_FORMATS;
    struct Case {
        std::size_t formats;
        const char* prefix;  // of the table's element names
        bool capped;
    };
    const Case cases[] = {
        {3, "", false},
        {MAX_CELL_FORMATS, "", false},
        {MAX_CELL_FORMATS + 1, "", true},
        {MAX_CELL_FORMATS + 50, "x:", true},
    };
    for (const Case& c : cases) {
        const std::string x = c.prefix;
        std::string table = "<" + x + "numFmts><" + x + "numFmt numFmtId=\"170\" formatCode=\"0.000\"/></" + x +
                            "numFmts><" + x + "cellXfs count=\"" + std::to_string(c.formats) + "\">";
        for (std::size_t i = 0; i < c.formats; ++i)
            table += i % 2 == 1 ? "<" + x + "xf numFmtId=\"170\"/>" : "<" + x + "xf numFmtId=\"0\"/>";
        table += "</" + x + "cellXfs><" + x + "dxfs count=\"1\"><" + x + "dxf><" + x + "font><" + x + "b/></" + x +
                 "font></" + x + "dxf></" + x + "dxfs>";
        const std::string root = x.empty() ? "<styleSheet xmlns=\"" + std::string(MAIN) + "\">"
                                           : "<x:styleSheet xmlns:x=\"" + std::string(MAIN) + "\">";
        Package p = book("<sheetData/>", "", STYLES_REL);
        p.set("xl/styles.xml", root + table + "</" + x + "styleSheet>");
        XlsxBook b = read_ok(p);
        const std::size_t read = std::min(c.formats, MAX_CELL_FORMATS);
        ASSERT_EQ(b.xf_formats.size(), read) << c.formats;
        EXPECT_EQ(b.xf_formats[1], "0.000") << c.formats;
        EXPECT_EQ(b.xf_formats.back(), (read - 1) % 2 == 1 ? "0.000" : "General") << c.formats;
        EXPECT_EQ(b.cell_styles.size(), read) << c.formats;
        // What follows the table is still read.
        EXPECT_EQ(b.dxfs.size(), 1u) << c.formats;
        std::size_t notices = 0;
        for (const auto& n : b.notices)
            if (n.code == "formats") {
                ++notices;
                EXPECT_NE(n.text.find("Форматов ячеек больше 65536"), std::string::npos) << n.text;
                EXPECT_NE(n.text.find("More than 65536 cell formats"), std::string::npos) << n.text;
            }
        EXPECT_EQ(notices, c.capped ? 1u : 0u) << c.formats;
    }
}

// A worksheet past the parser's start-tag limit is refused while its cells
// are read, with the parser's own error for the same part; one at the limit
// reads whole.
TEST(ReadXlsx, WorksheetPastTheStartTagLimitIsRefusedAsTheParserRefusesIt) {
    constexpr std::uint64_t LIMIT = tavrinel_xml::MAX_START_TAGS;
    const std::string row = "<row><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c><c><v>4</v></c></row>";  // 9 tags
    struct Case {
        const char* before;  // elements ahead of sheetData, counted too
        std::uint64_t over;  // start tags past the limit
    };
    const Case cases[] = {{"", 0}, {"", 1}, {"<sheetPr><outlinePr/></sheetPr>", 0}, {"<dimension ref=\"A1\"/>", 1}};
    for (const Case& c : cases) {
        const std::string before = c.before;
        // The worksheet and sheetData, what stands before, and the rows.
        std::uint64_t tags = 2;
        for (std::size_t k = 0; k + 1 < before.size(); ++k) tags += before[k] == '<' && before[k + 1] != '/';
        std::string data;
        data.reserve((LIMIT / 9 + 1) * row.size());
        std::size_t cells = 0;
        while (tags + 9 <= LIMIT) {
            data += row;
            tags += 9;
            cells += 4;
        }
        while (tags < LIMIT + c.over) {
            data += "<row/>";
            ++tags;
        }
        const std::string text = sheet(before + "<sheetData>" + data + "</sheetData>");
        Package p = book();
        p.set("xl/worksheets/sheet1.xml", text);
        auto read = read_xlsx(p.bytes());
        auto parsed = codec_ooxml::xml::parse(text);
        if (c.over == 0) {
            ASSERT_TRUE(parsed) << c.before;
            ASSERT_TRUE(read) << c.before << ": " << read.error().message;
            EXPECT_EQ(read->sheets.at(0).cells.size(), cells) << c.before;
            continue;
        }
        ASSERT_FALSE(parsed) << c.before;
        ASSERT_FALSE(read) << c.before;
        EXPECT_EQ(read.error().kind, ReadError::Kind::Xml) << c.before;
        EXPECT_EQ(read.error().message, parsed.error().display()) << c.before;
    }
}

TEST(ReadXlsx, BuiltInNumberFormatTable) {
    const std::pair<std::uint64_t, std::string_view> cases[] = {
        {0, "General"},
        {1, "0"},
        {4, "#,##0.00"},
        {5, "General"},
        {8, "General"},
        {9, "0%"},
        {12, "# ?/?"},
        {13, "# ??/??"},
        {14, "m/d/yyyy"},
        {18, "h:mm AM/PM"},
        {22, "m/d/yyyy h:mm"},
        {23, "General"},
        {36, "General"},
        {37, "#,##0 ;(#,##0)"},
        {40, "#,##0.00;[Red](#,##0.00)"},
        {41, "General"},
        {44, "General"},
        {45, "mm:ss"},
        {46, "[h]:mm:ss"},
        {47, "mmss.0"},
        {48, "##0.0E+0"},
        {49, "@"},
        {50, "General"},
        {4294967296, "General"},
    };
    for (const auto& [id, code] : cases) EXPECT_EQ(tavrinel_calc_xlsx::builtin_number_format(id), code) << id;
}

TEST(ReadXlsx, WithoutStylesTheListsStayEmptyAndCellsKeepTheirStyle) {
    XlsxBook b = read_ok(book("<sheetData><row r=\"1\"><c r=\"A1\" s=\"3\"><v>1</v></c></row></sheetData>"));
    EXPECT_TRUE(b.cell_styles.empty());
    EXPECT_TRUE(b.xf_formats.empty());
    EXPECT_FALSE(b.default_font);
    ASSERT_EQ(b.sheets[0].cells.size(), 1u);
    EXPECT_EQ(b.sheets[0].cells[0].style, 3u);
}

TEST(ReadXlsx, ThemeBytesKeptAndDefaultColoursWhenItDoesNotParse) {
    const std::string with_theme = STYLES_REL + rel("rId8", "theme", "theme/theme1.xml");
    const std::string font_in_accent1 = styles(
        "<fonts><font><color theme=\"4\"/><name val=\"Arial\"/></font></fonts><cellXfs><xf fontId=\"0\"/></cellXfs>");
    Package broken = book("<sheetData/>", "", with_theme);
    broken.set("xl/styles.xml", font_in_accent1).set("xl/theme/theme1.xml", "<a:theme></b>");
    XlsxBook b = read_ok(broken);
    ASSERT_TRUE(b.theme_xml);
    EXPECT_EQ(std::string(b.theme_xml->begin(), b.theme_xml->end()), "<a:theme></b>");
    ASSERT_EQ(b.cell_styles.size(), 1u);
    EXPECT_EQ(b.cell_styles[0].font_color, 0x4472C4u);

    Package themed = book("<sheetData/>", "", with_theme);
    themed.set("xl/styles.xml", font_in_accent1)
        .set("xl/theme/theme1.xml",
             "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:themeElements>"
             "<a:clrScheme name=\"t\"><a:dk1><a:srgbClr val=\"000000\"/></a:dk1><a:lt1><a:srgbClr val=\"FFFFFF\"/>"
             "</a:lt1><a:dk2><a:srgbClr val=\"111111\"/></a:dk2><a:lt2><a:srgbClr val=\"222222\"/></a:lt2>"
             "<a:accent1><a:srgbClr val=\"123456\"/></a:accent1></a:clrScheme></a:themeElements></a:theme>");
    EXPECT_EQ(read_ok(themed).cell_styles[0].font_color, 0x123456u);

    Package absent = book("<sheetData/>", "", with_theme);
    absent.set("xl/styles.xml", font_in_accent1);
    XlsxBook none = read_ok(absent);
    EXPECT_FALSE(none.theme_xml);
    EXPECT_EQ(none.cell_styles[0].font_color, 0x4472C4u);
}

TEST(ReadXlsx, DxfTextsComeFromTheSourceWithTheRootDeclarations) {
    Package p = book("<sheetData/>", "", STYLES_REL);
    p.set("xl/styles.xml",
          "<styleSheet xmlns=\"" + std::string(MAIN) +
              "\" xmlns:x14ac=\"urn:x14ac\"><dxfs count=\"2\"><dxf><font><b/></font></dxf>"
              "<dxf><fill><patternFill><bgColor rgb=\"FFFF0000\"/></patternFill></fill></dxf></dxfs></styleSheet>");
    XlsxBook b = read_ok(p);
    ASSERT_EQ(b.dxf_xml.size(), 2u);
    EXPECT_EQ(b.dxf_xml[0], "<dxf><font><b/></font></dxf>");
    ASSERT_EQ(b.dxfs.size(), 2u);
    EXPECT_TRUE(b.dxfs[0].bold);
    EXPECT_EQ(b.dxfs[1].fill_color, 0xFF0000u);

    Package prefixed = book("<sheetData/>", "", STYLES_REL);
    prefixed.set("xl/styles.xml", "<x:styleSheet xmlns:x=\"" + std::string(MAIN) +
                                      "\"><x:dxfs><x:dxf><x:font><x:b/></x:font></x:dxf></x:dxfs></x:styleSheet>");
    XlsxBook pb = read_ok(prefixed);
    EXPECT_TRUE(pb.dxf_xml.empty());
    EXPECT_EQ(pb.dxfs.size(), 1u);
}

TEST(ReadXlsx, SheetListNamesRelationshipsAndStates) {
    Package p = book();
    p.set("xl/workbook.xml",
          workbook("<sheets><sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"NoId\"/><sheet r:id=\"rId1\"/>"
                   "<sheet name=\"Lost\" r:id=\"rId7\"/><sheet name=\"Gone\" r:id=\"rId2\" state=\"hidden\"/>"
                   "<sheet name=\"V\" r:id=\"rId1\" state=\"veryHidden\"/>"
                   "<sheet name=\"O\" r:id=\"rId1\" state=\"Hidden\"/></sheets>"));
    p.set("xl/_rels/workbook.xml.rels",
          rels(rel("rId1", "worksheet", "worksheets/sheet1.xml") + rel("rId2", "worksheet", "worksheets/none.xml")));
    p.set("xl/worksheets/sheet1.xml", sheet("<sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>"));
    XlsxBook b = read_ok(p);
    ASSERT_EQ(b.sheets.size(), 5u);
    const std::tuple<std::string, bool, std::size_t> expected[] = {
        {"A", false, 1}, {"Lost", false, 0}, {"Gone", true, 0}, {"V", true, 1}, {"O", false, 1}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(b.sheets[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(b.sheets[i].layout.hidden, std::get<1>(expected[i])) << i;
        EXPECT_EQ(b.sheets[i].cells.size(), std::get<2>(expected[i])) << i;
    }
}

TEST(ReadXlsx, DefinedNamesScopesHiddenFlagsAndPrintAreas) {
    Package p = book("<sheetData/>",
                     "<definedNames>"
                     "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"0\">Sheet1!$A$1:$B$2</definedName>"
                     "<definedName name=\"_XLNM.PRINT_AREA\" localSheetId=\"0\">Sheet1!$C$3:$D$9</definedName>"
                     "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"1\">Sheet1!$A$1:$A$1</definedName>"
                     "<definedName name=\"_xlnm.Print_Area\">Sheet1!$A$1:$A$2</definedName>"
                     "<definedName name=\"h\" hidden=\"1\">1</definedName>"
                     "<definedName name=\"h\" localSheetId=\"0\" hidden=\"true\">2</definedName>"
                     "<definedName name=\"v\" localSheetId=\"zero\" hidden=\"yes\">3</definedName>"
                     "<definedName>4</definedName></definedNames>");
    XlsxBook b = read_ok(p);
    ASSERT_EQ(b.defined_names.size(), 7u);
    EXPECT_EQ(b.defined_names[1].formula, "Sheet1!$C$3:$D$9");
    EXPECT_EQ(b.defined_names[3].scope, std::nullopt);
    EXPECT_EQ(b.defined_names[6].name, "v");
    EXPECT_EQ(b.defined_names[6].scope, std::nullopt);
    EXPECT_EQ(b.hidden_names, (std::set<tavrinel_calc_xlsx::NameKey>{{"h", std::nullopt}, {"h", 0}}));
    using tavrinel_calc_xlsx::sheet_layout::Merge;
    EXPECT_EQ(b.sheets[0].layout.page_setup.print_area, (Merge{2, 2, 8, 3}));
}

TEST(ReadXlsx, FatalDamageAndTheDocumentedSkips) {
    const std::string comments_rel = rel("rId3", "comments", "../comments1.xml");
    const std::string table_rel = rel("rId4", "table", "../tables/table1.xml");
    Package p = book(
        "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData><tableParts count=\"1\">"
        "<tablePart r:id=\"rId4\"/></tableParts>");
    p.set("xl/worksheets/_rels/sheet1.xml.rels", rels(comments_rel + table_rel));
    p.set("xl/comments1.xml", "<comments><a></b></comments>").set("xl/tables/table1.xml", "<table></x>");
    XlsxBook skipped = read_ok(p);
    EXPECT_EQ(skipped.sheets[0].cells.size(), 1u);
    EXPECT_TRUE(skipped.sheets[0].layout.comments.empty());
    EXPECT_TRUE(skipped.tables.empty());

    struct Case {
        std::string what;
        Package package;
        ReadError::Kind kind;
        std::string message;
    };
    std::vector<Case> cases;
    cases.push_back({"worksheet", book(), ReadError::Kind::Xml, ""});
    cases.back().package.set("xl/worksheets/sheet1.xml", "<worksheet><sheetData></row></worksheet>");
    cases.push_back({"workbook", book(), ReadError::Kind::Xml, ""});
    cases.back().package.set("xl/workbook.xml", "<workbook></sheets>");
    cases.push_back({"number", book("<sheetData><row r=\"1\"><c r=\"B2\"><v>12x</v></c></row></sheetData>"),
                     ReadError::Kind::CellNumber, ""});
    cases.push_back({"shared",
                     book("<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"shared\" si=\"0\"/></c></row></sheetData>"),
                     ReadError::Kind::SharedFormula, ""});
    cases.push_back({"strings", book("<sheetData/>", "", rel("rId5", "sharedStrings", "sharedStrings.xml")),
                     ReadError::Kind::Xml, ""});
    cases.back().package.set("xl/sharedStrings.xml", "<sst><si></t></sst>");
    cases.push_back({"styles", book("<sheetData/>", "", STYLES_REL), ReadError::Kind::Xml, ""});
    cases.back().package.set("xl/styles.xml", "<styleSheet></fonts>");
    cases.push_back({"root relationships", book(), ReadError::Kind::Package, ""});
    cases.back().package.set("_rels/.rels", "<Relationships></x>");
    cases.push_back({"sheet relationships", book(), ReadError::Kind::Package, ""});
    cases.back().package.set("xl/worksheets/_rels/sheet1.xml.rels", "<Relationships></x>");
    for (const Case& c : cases) {
        auto read = read_xlsx(c.package.bytes());
        ASSERT_FALSE(read) << c.what;
        EXPECT_EQ(read.error().kind, c.kind) << c.what << ": " << read.error().message;
        EXPECT_FALSE(read.error().message.empty());
    }
    auto number = read_xlsx(cases[2].package.bytes());
    EXPECT_NE(number.error().message.find("B2"), std::string::npos) << number.error().message;
    auto xml = read_xlsx(cases[0].package.bytes());
    EXPECT_TRUE(xml.error().message.starts_with("XML: ")) << xml.error().message;
}

TEST(ReadXlsx, NotAZipFailsWithThePackageText) {
    const std::vector<std::uint8_t> junk = {'P', 'K', 1, 2, 3};
    auto read = read_xlsx(junk);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().kind, ReadError::Kind::Package);
    EXPECT_TRUE(read.error().message.starts_with("ZIP: ")) << read.error().message;
}

TEST(ReadXlsx, SharedStringsServeCells) {
    Package p = book("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row></sheetData>", "",
                     rel("rId5", "sharedStrings", "sharedStrings.xml"));
    p.set("xl/sharedStrings.xml",
          root_of("sst", "<si><t>zero</t></si><si><r><t>o</t></r><r><t>ne_x0021_</t></r></si>"));
    XlsxBook b = read_ok(p);
    ASSERT_EQ(b.sheets[0].cells.size(), 1u);
    EXPECT_EQ(b.sheets[0].cells[0].value, tavrinel_calc::value::Value::text("one!"));
}

TEST(ReadXlsx, CommentsMergeAcrossPartsLaterWinning) {
    Package p = book();
    p.set("xl/worksheets/_rels/sheet1.xml.rels",
          rels(rel("rId1", "comments", "../c1.xml") + rel("rId2", "comments", "../c2.xml") +
               rel("rId3", "comments", "../absent.xml") + rel("rId4", "comments", "http://x/c.xml", true)));
    auto comments = [](std::string_view cells) {
        return root_of("comments",
                       "<authors><author>me</author></authors><commentList>" + std::string(cells) + "</commentList>");
    };
    p.set("xl/c1.xml", comments("<comment ref=\"A1\" authorId=\"0\"><text><t>one</t></text></comment>"
                                "<comment ref=\"B1\" authorId=\"0\"><text><t>b</t></text></comment>"));
    p.set("xl/c2.xml", comments("<comment ref=\"A1\" authorId=\"0\"><text><t>two</t></text></comment>"));
    XlsxBook b = read_ok(p);
    ASSERT_EQ(b.sheets[0].layout.comments.size(), 2u);
    EXPECT_EQ(b.sheets[0].layout.comments.at({0, 0}).text, "two");
}

TEST(ReadXlsx, PivotCachesDocumentPropertiesAndHyperlinks) {
    Package p = book("<sheetData/><hyperlinks><hyperlink ref=\"A1\" r:id=\"rId1\"/></hyperlinks>",
                     "<pivotCaches><pivotCache cacheId=\"3\" r:id=\"rId6\"/><pivotCache cacheId=\"4\" r:id=\"rId99\"/>"
                     "<pivotCache r:id=\"rId6\"/></pivotCaches>",
                     rel("rId6", "pivotCacheDefinition", "pivotCache/def1.xml"));
    p.set("_rels/.rels",
          rels(rel("rId1", "officeDocument", "xl/workbook.xml") +
               "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
               "metadata/core-properties\" Target=\"docProps/core.xml\"/>" +
               rel("rId3", "extended-properties", "docProps/app.xml") +
               rel("rId4", "custom-properties", "docProps/missing.xml")));
    p.set("docProps/core.xml", "<core/>").set("docProps/app.xml", "<app/>");
    p.set("xl/worksheets/_rels/sheet1.xml.rels", rels(rel("rId1", "hyperlink", "https://example.org/", true)));
    XlsxBook b = read_ok(p);
    EXPECT_EQ(b.pivot_caches, (std::vector<tavrinel_calc_xlsx::PivotCacheRef>{{"3", "xl/pivotCache/def1.xml"}}));
    ASSERT_EQ(b.doc_props.size(), 2u);
    EXPECT_EQ(b.doc_props[0].kind, "core");
    EXPECT_EQ(b.doc_props[1].kind, "app");
    ASSERT_EQ(b.sheets[0].layout.hyperlinks.size(), 1u);
}

TEST(ReadXlsx, FlavourFromTheWorkbookContentType) {
    const std::pair<std::string, tavrinel_calc_xlsx::compat::Flavor> cases[] = {
        {"application/vnd.ms-excel.sheet.macroEnabled.main+xml", tavrinel_calc_xlsx::compat::Flavor::MacroWorkbook},
        {"application/vnd.ms-excel.sheet.macroenabled.main+xml", tavrinel_calc_xlsx::compat::Flavor::Workbook},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
         tavrinel_calc_xlsx::compat::Flavor::Template},
        {"application/vnd.ms-excel.template.macroEnabled.main+xml", tavrinel_calc_xlsx::compat::Flavor::MacroTemplate},
    };
    for (const auto& [type, flavor] : cases) {
        Package p = book();
        std::string& types = p.parts["[Content_Types].xml"];
        const std::string main = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
        types.replace(types.find(main), main.size(), type);
        EXPECT_EQ(read_ok(p).passthrough.flavor, flavor) << type;
    }
}

std::vector<std::string> part_names(const tavrinel_calc_xlsx::drawing::SharedDrawing& d) {
    std::vector<std::string> out;
    if (d)
        for (const auto& p : d->parts) out.push_back(p.name);
    return out;
}

TEST(ReadXlsxGroups, WorkbookAndSheetGroupsAndTheClaimedParts) {
    tavrinel_archive::cfb_write::CfbWriter w;
    w.add("Module1", {1});
    w.add("PROJECT", {2});
    const Bytes project = std::move(w).finish();
    Package p = book("<sheetData/><drawing r:id=\"rId1\"/>", "",
                     rel("rId3", "vbaProject", "vbaProject.bin") + rel("rId4", "xmlMaps", "xmlMaps.xml") +
                         rel("rId5", "theme", "theme/theme1.xml"));
    p.set("xl/vbaProject.bin", std::string(project.begin(), project.end()));
    p.set("xl/_rels/vbaProject.bin.rels", rels(rel("rId1", "vbaProjectSignature", "vbaProjectSignature.bin")));
    p.set("xl/vbaProjectSignature.bin", "sig");
    p.set("xl/xmlMaps.xml", "<MapInfo/>");
    p.set("xl/theme/theme1.xml", "<a:theme/>");
    p.set("xl/worksheets/_rels/sheet1.xml.rels",
          rels(rel("rId1", "drawing", "../drawings/drawing1.xml") +
               rel("rId2", "printerSettings", "../printerSettings/printerSettings1.bin") +
               rel("rId3", "pivotTable", "../pivotTables/pivotTable1.xml") +
               rel("rId4", "tableSingleCells", "../tables/tableSingleCells1.xml")));
    p.set("xl/drawings/drawing1.xml", "<xdr:wsDr><xdr:pic/><xdr:sp>x</xdr:sp></xdr:wsDr>");
    p.set("xl/drawings/_rels/drawing1.xml.rels",
          rels(rel("rId1", "chart", "../charts/chart1.xml") + rel("rId2", "chart", "../charts/chart2.xml")));
    p.set("xl/charts/chart1.xml", "<c/>").set("xl/charts/chart2.xml", "<c/>");
    p.parts["[Content_Types].xml"].insert(
        p.parts["[Content_Types].xml"].find("</Types>"),
        "<Override PartName=\"/xl/charts/chart1.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>"
        "<Override PartName=\"/xl/charts/chart2.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\"/>");
    p.set("xl/printerSettings/printerSettings1.bin", "ps");
    p.set("xl/pivotTables/pivotTable1.xml", "<pivotTableDefinition/>");
    p.set("xl/pivotTables/_rels/pivotTable1.xml.rels",
          rels(rel("rId1", "pivotCacheDefinition", "../pivotCache/pivotCacheDefinition1.xml")));
    p.set("xl/pivotCache/pivotCacheDefinition1.xml", "<pivotCacheDefinition/>");
    p.set("xl/tables/tableSingleCells1.xml", "<singleXmlCells/>");
    p.set("xl/printerSettings/printerSettings2.bin", "stray");
    XlsxBook b = read_ok(p);
    EXPECT_EQ(b.passthrough.modules, (std::vector<std::string>{"Module1"}));
    EXPECT_EQ(
        part_names(b.passthrough.vba_project),
        (std::vector<std::string>{"xl/vbaProject.bin", "xl/_rels/vbaProject.bin.rels", "xl/vbaProjectSignature.bin"}));
    EXPECT_EQ(part_names(b.xml_maps), (std::vector<std::string>{"xl/xmlMaps.xml"}));
    const auto& layout = b.sheets[0].layout;
    EXPECT_EQ(part_names(layout.raw.printer_settings),
              (std::vector<std::string>{"xl/printerSettings/printerSettings1.bin"}));
    EXPECT_EQ(part_names(layout.pivot_part),
              (std::vector<std::string>{"xl/pivotTables/pivotTable1.xml", "xl/pivotTables/_rels/pivotTable1.xml.rels",
                                        "xl/pivotCache/pivotCacheDefinition1.xml"}));
    EXPECT_EQ(part_names(layout.single_cells_part), (std::vector<std::string>{"xl/tables/tableSingleCells1.xml"}));
    EXPECT_EQ(part_names(layout.drawing).size(), 4u);

    // Only the stray printer settings are left unclaimed, after the macro
    // project and the sheet's drawing facts.
    std::vector<std::string_view> codes;
    for (const auto& n : b.notices) codes.push_back(n.code);
    EXPECT_EQ(codes, (std::vector<std::string_view>{"macros", "charts", "shapes", "pictures", "printer"}));
    EXPECT_EQ(b.notices[1].text,
              "Лист «Sheet1»: диаграммы (2) — сохраняются как есть, без правок; в окне не видны, при печати — "
              "заместитель");
    // The groups are shared, not copied, by copies of the book.
    const XlsxBook copy = b;
    EXPECT_EQ(copy.sheets[0].layout.drawing.get(), layout.drawing.get());
    EXPECT_EQ(copy.passthrough.vba_project.get(), b.passthrough.vba_project.get());
}

TEST(ReadXlsxGroups, ColourFiltersTakeTheirDifferentialFormat) {
    Package p = book(
        "<sheetData/><autoFilter ref=\"A1:C9\"><filterColumn colId=\"0\"><colorFilter dxfId=\"0\"/>"
        "</filterColumn><filterColumn colId=\"1\"><colorFilter dxfId=\"0\" cellColor=\"0\"/>"
        "</filterColumn><filterColumn colId=\"2\"><colorFilter dxfId=\"5\"/></filterColumn></autoFilter>",
        "", rel("rId9", "styles", "styles.xml"));
    p.set("xl/styles.xml", root_of("styleSheet",
                                   "<dxfs><dxf><font><color rgb=\"FF0000FF\"/></font><fill><patternFill>"
                                   "<bgColor rgb=\"FF00FF00\"/></patternFill></fill></dxf></dxfs>"));
    XlsxBook b = read_ok(p);
    ASSERT_TRUE(b.sheets[0].layout.autofilter);
    const auto& conds = b.sheets[0].layout.autofilter->conditions;
    using tavrinel_calc_xlsx::filter::ColorCond;
    EXPECT_EQ(std::get<ColorCond>(conds.at(0).v).rgb, 0x00FF00u);
    EXPECT_EQ(std::get<ColorCond>(conds.at(1).v).rgb, 0x0000FFu);
    EXPECT_EQ(std::get<ColorCond>(conds.at(2).v).rgb, std::nullopt);
    EXPECT_EQ(std::get<ColorCond>(conds.at(0).v).dxf, b.dxf_xml[0]);
}

TEST(ReadXlsx, DamagedCentralDirectoryReadsThroughTheLocalHeaders) {
    Bytes bytes = book("<sheetData><row r=\"1\"><c r=\"A1\"><v>4</v></c></row></sheetData>").bytes();
    // Cut the end-of-directory record: the directory can no longer be found.
    bytes.resize(bytes.size() - 22);
    auto b = tavrinel_calc_xlsx::read_xlsx(bytes);
    ASSERT_TRUE(b) << b.error().message;
    ASSERT_EQ(b->sheets.size(), 1u);
    EXPECT_EQ(b->sheets[0].cells.size(), 1u);
}

TEST(ReadXlsx, SharedFormulaFailuresEndTheReadWithTheirText) {
    const std::string master = R"(<c r="A1"><f t="shared" ref="A1:A3" si="0">B1</f></c>)";
    const std::pair<std::string, std::string> cases[] = {
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1" si="0">1</f><f>2</f></c></row>)",
         "Общая формула: несколько формул в одной ячейке"},
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1" si="0">1<x/></f></c></row>)",
         "Общая формула: вложенные элементы не поддержаны"},
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1">1</f></c></row>)",
         "Общая формула: отсутствует или неверен индекс группы"},
        {R"(<row r="1"><c r="A1"><f t="shared" si="7">1</f></c><c r="B1"><f t="shared" si="7"/></c></row>)",
         "Общая формула 7: требуется одна главная ячейка с областью ref"},
        {R"(<row r="1"><c r="A1"><f t="shared" ref="A1:B" si="0">1</f></c></row>)", "Общая формула: неверная область"},
        {R"(<row r="2"><c r="B2"><f t="shared" ref="B4:B2" si="0">1</f></c></row>)", "Общая формула: обратная область"},
        {R"(<row r="1">)" + master +
             R"(</row><row r="2"><c r="A2"><f t="shared" si="0"/></c><c r="A2"><v>1</v></c></row>)",
         "Общая формула: повторяющийся адрес ячейки"},
        {R"(<row r="1">)" + master + R"(</row><row r="9"><c r="A9"><f t="shared" si="0"/></c></row>)",
         "Общая формула 0: ячейка вне области главной формулы"},
    };
    for (const auto& [rows, message] : cases) {
        auto read = tavrinel_calc_xlsx::read_xlsx(package_test::book("<sheetData>" + rows + "</sheetData>").bytes());
        ASSERT_FALSE(read) << rows;
        EXPECT_EQ(read.error().kind, tavrinel_calc_xlsx::ReadError::Kind::SharedFormula);
        EXPECT_EQ(read.error().message, message);
    }
}

TEST(ReadXlsx, AuditOfAPrefixedSheetAndTheWorkbookSettings) {
    using namespace package_test;
    Package p = book("",
                     "<fileSharing readOnlyRecommended=\"1\"/><customWorkbookViews/>"
                     "<calcPr calcMode=\"manual\" iterate=\"1\"/>");
    p.set("xl/worksheets/sheet1.xml", "<s:worksheet xmlns:s=\"" + std::string(MAIN) +
                                          "\"><s:sheetData/><s:oleObjects/><s:sortState ref=\"A1\"/>"
                                          "<s:myThing/></s:worksheet>");
    auto b = tavrinel_calc_xlsx::read_xlsx(p.bytes());
    ASSERT_TRUE(b) << b.error().message;
    std::vector<std::pair<std::string_view, std::string>> got;
    for (const auto& n : b->notices) got.emplace_back(n.code, n.text);
    const std::vector<std::pair<std::string_view, std::string>> expected = {
        {"elements", "Лист «Sheet1»: прочие настройки листа: состояние сортировки, myThing — не сохранится"},
        {"ole", "Лист «Sheet1»: внедрённые объекты (OLE) — не сохранится"},
        {"workbook", "Пароль на изменение и «только для чтения» — не сохранится"},
        {"workbook", "Пользовательские представления книги — не сохранится"},
        {"workbook", "Итеративные вычисления (настройка пересчёта) — не сохранится"},
        {"workbook", "Ручной режим пересчёта — не сохранится"},
    };
    EXPECT_EQ(got, expected);
}

}  // namespace TAVRINEL_FILE_LOCAL
