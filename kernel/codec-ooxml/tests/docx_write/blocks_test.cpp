// Tables with their properties, the table style in force, and drawing frames.
#include "codec-ooxml/docx_write/drawing.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace docx_write_test;

// The cell is moved through the row into the table, so the caller gets back a 1x1 table with no
// style, no grid columns and no row properties. Tests that need one property set it on the
// returned value.
Table one_cell(TableCell cell = {}) {
    Table t;
    TableRow r;
    r.cells.push_back(std::move(cell));
    t.rows.push_back(std::move(r));
    return t;
}

// WordprocessingML requires a block in each cell, so a cell without blocks still gets a bare w:p.
// The containers w:tblPr, w:tblGrid and w:tcPr appear even when nothing is set, while w:trPr is
// left out. An empty block list gives an empty string.
TEST(WriteTable, EmptyTableWritesGridAndAnEmptyParagraphPerCell) {
    Document doc;
    EXPECT_EQ(Writer(doc).blocks({one_cell()}),
              "<w:tbl><w:tblPr></w:tblPr><w:tblGrid></w:tblGrid><w:tr><w:tc><w:tcPr></w:tcPr><w:p/></w:tc></w:tr>"
              "</w:tbl>");
    EXPECT_EQ(Writer(doc).blocks({}), "");
}

// The whole string is compared, so element order counts as much as the values. Lengths are EMU and
// come out in twips of 635 EMU with the fraction dropped; border widths come out in eighths of a
// point.
TEST(WriteTable, TableRowAndCellPropertiesInSchemaOrder) {
    Document doc;
    Table t;
    t.style = "Grid&1";
    // An explicit false is written as w:val="0", as for the header flag below; a property left
    // unset produces no element. The two differ because an explicit off can override a style.
    t.bidi_visual = false;
    t.align = TableAlign::Center;
    // 952 / 635 is 1.499, so the indent is written as 1 twip.
    t.indent = Length{952};
    // 12700 EMU is one point, hence w:sz="8" in eighths. Colour 0 is written as 000000, not as a
    // missing colour.
    t.borders->top = Border{Length{12700}, 0, Length{}};
    // Assigning an empty inner optional sets the side to "no border", written as w:val="nil".
    // Sides that are never assigned, such as left here, are not written at all.
    t.borders->inside_v = std::optional<Border>();
    t.cell_margins.left = Length{635};
    // 914400 / 635 gives 1440. The second column is under one twip and becomes 0, yet its
    // w:gridCol is still written, so the number of columns stays the same.
    t.grid = {Length{914400}, Length{1}};
    TableRow row;
    row.height = RowHeight{Length{6350}, true};
    row.grid_before = 1;
    row.cant_split = true;
    row.header = false;
    TableCell cell;
    cell.width = Length{1270};
    // A span of 0 is not a usable w:gridSpan and is expected to be written as 1.
    cell.span = 0;
    cell.vmerge = VMerge::Restart;
    cell.borders.left = std::optional<Border>();
    cell.fill = 0xFF0000;
    cell.margins.bottom = Length{635};
    cell.valign = CellVAlign::Bottom;
    TableCell cont;
    cont.span = 2;
    // A continued merge is w:vMerge without a value, whereas the cell that starts the merge
    // carries "restart".
    cont.vmerge = VMerge::Continue;
    cont.valign = CellVAlign::Center;
    row.cells = {cell, cont};
    t.rows = {row};
    EXPECT_EQ(Writer(doc).blocks({t}),
              "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid&amp;1\"/><w:bidiVisual w:val=\"0\"/><w:jc w:val=\"center\"/>"
              "<w:tblInd w:w=\"1\" w:type=\"dxa\"/><w:tblBorders><w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" "
              "w:color=\"000000\"/><w:insideV w:val=\"nil\"/></w:tblBorders><w:tblCellMar><w:left w:w=\"1\" "
              "w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"0\"/>"
              "</w:tblGrid><w:tr><w:trPr><w:trHeight w:val=\"10\" w:hRule=\"exact\"/><w:gridBefore w:val=\"1\"/>"
              "<w:cantSplit w:val=\"1\"/><w:tblHeader w:val=\"0\"/></w:trPr><w:tc><w:tcPr><w:tcW w:w=\"2\" "
              "w:type=\"dxa\"/><w:gridSpan w:val=\"1\"/><w:vMerge w:val=\"restart\"/><w:tcBorders><w:left "
              "w:val=\"nil\"/></w:tcBorders><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"FF0000\"/><w:tcMar>"
              "<w:bottom w:w=\"1\" w:type=\"dxa\"/></w:tcMar><w:vAlign w:val=\"bottom\"/></w:tcPr><w:p/></w:tc>"
              "<w:tc><w:tcPr><w:gridSpan w:val=\"2\"/><w:vMerge/><w:vAlign w:val=\"center\"/></w:tcPr><w:p/></w:tc>"
              "</w:tr></w:tbl>");
}

// The second RowHeight member decides the rule: true writes w:hRule="exact", as in the test above,
// and false leaves the attribute out, which the format reads as "at least". A height of 635 EMU is
// 1 twip.
TEST(WriteTable, RowHeightAtLeastHasNoRuleAndAPlainRowNoProperties) {
    Document doc;
    Table t = one_cell();
    t.rows[0].height = RowHeight{Length{635}, false};
    // A row with neither properties nor cells gives an empty w:tr, without w:trPr and without a
    // cell made up for it.
    t.rows.push_back(TableRow{});
    const std::string out = Writer(doc).blocks({t});
    EXPECT_NE(out.find("<w:tr><w:trPr><w:trHeight w:val=\"1\"/></w:trPr>"), std::string::npos);
    EXPECT_NE(out.find("</w:tr><w:tr></w:tr>"), std::string::npos);
}

// The cells' paragraphs resolve against the table style in force: the own
// style, else the default table style (not written), restored after a
// nested table.
TEST(WriteTable, TableStyleInForceDrivesTheInheritedAlignmentOfCellParagraphs) {
    // Neither paragraph sets an alignment, so the w:jc in each must come from a table style: Right
    // from the default "Def" or Center from "Inner". The zq:alignment element next to it marks the
    // value as inherited.
    Document doc;
    Style def;
    def.id = "Def";
    def.kind = StyleKind::Table;
    def.is_default = true;
    def.para_props.align = Alignment::Right;
    Style inner;
    inner.id = "Inner";
    inner.kind = StyleKind::Table;
    inner.para_props.align = Alignment::Center;
    doc.styles.styles = {{"Def", def}, {"Inner", inner}};
    Table nested = one_cell();
    nested.style = "Inner";
    nested.rows[0].cells[0].blocks = {Paragraph{}};
    TableCell outer_cell;
    // The paragraph stands after the nested table on purpose. If "Inner" stayed in force once that
    // table ended, this paragraph would come out centred and the search for the right-aligned one
    // would fail.
    outer_cell.blocks = {nested, Paragraph{}};
    const std::string out = Writer(doc).blocks({one_cell(outer_cell)});
    // The outer table names no style. The default one shapes its paragraphs, but no w:tblStyle may
    // be written for it.
    EXPECT_EQ(out.find("w:tblStyle w:val=\"Def\""), std::string::npos);
    const std::string inner_para =
        "<w:p><w:pPr><w:jc w:val=\"center\"/><zq:alignment value=\"inherited\" "
        "token=\"C\"/></w:pPr></w:p>";
    const std::string outer_para =
        "<w:p><w:pPr><w:jc w:val=\"right\"/><zq:alignment value=\"inherited\" "
        "token=\"E\"/></w:pPr></w:p>";
    const size_t a = out.find(inner_para);
    const size_t b = out.find(outer_para);
    ASSERT_NE(a, std::string::npos) << out;
    ASSERT_NE(b, std::string::npos) << out;
    // The nested paragraph must come first, which ties each alignment to its place and not just to
    // its presence.
    EXPECT_LT(a, b);
    EXPECT_TRUE(well_formed(out));
}

// Distances and extents cannot be negative in the output, so dist_top -5 and height -1 become 0,
// while the offset -200 keeps its sign. The left and right distances are not set here and show the
// default of 114300 EMU, which is 9 points. The description is escaped; the graphic is inserted as
// finished XML.
TEST(WriteFrame, AnchorPositionsWrapAndIdentity) {
    Anchor a;
    a.rel_x = AnchorRel::Line;
    a.rel_y = AnchorRel::Character;
    a.x = Length{100};
    a.y = Length{-200};
    a.dist_top = Length{-5};
    a.dist_bottom = Length{7};
    a.behind = true;
    // Tight wrapping needs a polygon. The expected one is the full rectangle in a 21600 by 21600
    // space, closed by returning to its first point.
    a.wrap = Wrap::Tight;
    EXPECT_EQ(frame_xml(3, "Shape 3", "a&b", Length{10}, Length{-1}, a, "<a:graphic/>"),
              "<wp:anchor distT=\"0\" distB=\"7\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" "
              "relativeHeight=\"251658243\" behindDoc=\"1\" locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\">"
              "<wp:simplePos x=\"0\" y=\"0\"/><wp:positionH relativeFrom=\"column\"><wp:posOffset>100</wp:posOffset>"
              "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:posOffset>-200</wp:posOffset>"
              "</wp:positionV><wp:extent cx=\"10\" cy=\"0\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/>"
              "<wp:wrapTight wrapText=\"bothSides\"><wp:wrapPolygon edited=\"0\"><wp:start x=\"0\" y=\"0\"/>"
              "<wp:lineTo x=\"0\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"21600\"/><wp:lineTo x=\"21600\" y=\"0\"/>"
              "<wp:lineTo x=\"0\" y=\"0\"/></wp:wrapPolygon></wp:wrapTight><wp:docPr id=\"3\" name=\"Shape 3\" "
              "descr=\"a&amp;b\"/><wp:cNvGraphicFramePr/><a:graphic/></wp:anchor>");
}

// The two axes accept different bases in DrawingML: "character" exists only horizontally and
// "line" only vertically. A base that an axis lacks falls back to "column" or "paragraph", so
// AnchorRel::Line gives column across and line down.
TEST(WriteFrame, RelativeFromPerBaseAndAlignmentOverOffset) {
    struct Case {
        AnchorRel rel;
        std::string_view h, v;
    } cases[] = {
        {AnchorRel::Page, "page", "page"},
        {AnchorRel::Margin, "margin", "margin"},
        {AnchorRel::Column, "column", "paragraph"},
        {AnchorRel::Paragraph, "column", "paragraph"},
        {AnchorRel::Character, "character", "paragraph"},
        {AnchorRel::Line, "column", "line"},
    };
    for (const auto& c : cases) {
        Anchor a;
        a.rel_x = a.rel_y = c.rel;
        const std::string out = frame_xml(1, "", "", Length{}, Length{}, a, "");
        EXPECT_NE(out.find("<wp:positionH relativeFrom=\"" + std::string(c.h) + "\">"), std::string::npos);
        EXPECT_NE(out.find("<wp:positionV relativeFrom=\"" + std::string(c.v) + "\">"), std::string::npos);
    }
    struct Wraps {
        Wrap wrap;
        std::string_view element;
    } wraps[] = {{Wrap::None, "<wp:wrapNone/>"},
                 {Wrap::TopBottom, "<wp:wrapTopAndBottom/>"},
                 {Wrap::Square, "<wp:wrapSquare wrapText=\"bothSides\"/>"}};
    // Both an alignment and an offset are set horizontally, and the alignment has to win: 999 must
    // not show up anywhere in the output. On the vertical axis Alignment::Left is written as
    // "top".
    for (const auto& w : wraps) {
        Anchor a;
        a.wrap = w.wrap;
        a.align_x = Alignment::Right;
        a.align_y = Alignment::Left;
        a.x = Length{999};
        const std::string out = frame_xml(1, "", "", Length{}, Length{}, a, "");
        EXPECT_NE(out.find(w.element), std::string::npos);
        EXPECT_NE(out.find("<wp:positionH relativeFrom=\"page\"><wp:align>right</wp:align></wp:positionH>"),
                  std::string::npos);
        EXPECT_NE(out.find("<wp:positionV relativeFrom=\"page\"><wp:align>top</wp:align></wp:positionV>"),
                  std::string::npos);
        EXPECT_EQ(out.find("999"), std::string::npos);
    }
}

// A shape without fill or line gets explicit a:noFill elements, and empty text leaves out wps:txbx
// altogether. The second argument is finished block XML and goes into w:txbxContent unescaped.
TEST(WriteShapeGraphic, FillOutlineGeometryAndInsets) {
    Shape plain;
    EXPECT_EQ(shape_graphic(plain, ""),
              "<a:graphic><a:graphicData uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\">"
              "<wps:wsp><wps:cNvSpPr/><wps:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/></a:xfrm>"
              "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/><a:ln><a:noFill/></a:ln></wps:spPr>"
              "<wps:bodyPr lIns=\"0\" tIns=\"0\" rIns=\"0\" bIns=\"0\"/></wps:wsp></a:graphicData></a:graphic>");
    Shape round;
    round.kind = ShapeKind::Ellipse;
    round.fill = 0x00AA00;
    // The line width -4 and the top inset -2 are both clamped to 0. The outline itself stays,
    // since a line of width 0 is still a line with a colour.
    round.line = Border{Length{-4}, 0x112233, Length{}};
    round.insets = {Length{1}, Length{-2}, Length{3}, Length{4}};
    const std::string out = shape_graphic(round, "<w:p/>");
    EXPECT_NE(out.find("<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom><a:solidFill><a:srgbClr val=\"00AA00\"/>"
                       "</a:solidFill><a:ln w=\"0\"><a:solidFill><a:srgbClr val=\"112233\"/></a:solidFill></a:ln>"
                       "</wps:spPr><wps:txbx><w:txbxContent><w:p/></w:txbxContent></wps:txbx>"
                       "<wps:bodyPr lIns=\"1\" tIns=\"0\" rIns=\"3\" bIns=\"4\"/>"),
              std::string::npos);
}

}  // namespace TAVRINEL_FILE_LOCAL
