#include "codec-ooxml/docx/table.h"

#include "snippets.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using styles::Length;

Table table(std::string_view inner, bool logical = false) {
    snippets::Reader r({}, logical);
    auto blocks = r.blocks("<w:tbl>" + std::string(inner) + "</w:tbl>");
    EXPECT_EQ(blocks.size(), 1u);
    return blocks.empty() || !blocks[0].table() ? Table{} : *blocks[0].table();
}

TEST(Table, EmptyTable) {
    EXPECT_EQ(table(""), Table{});
}

TEST(Table, Properties) {
    EXPECT_EQ(table("<w:tblPr><w:tblInd w:w=\"720\" w:type=\"pct\"/></w:tblPr>").indent, std::nullopt);
    EXPECT_EQ(table("<w:tblPr><w:tblInd w:w=\"720\" w:type=\"nil\"/></w:tblPr>").indent, Length{0});
    EXPECT_EQ(table("<w:tblPr><w:tblInd w:w=\"720\"/></w:tblPr>").indent, Length{457200});
    EXPECT_EQ(table("<w:tblPr><w:jc w:val=\"start\"/></w:tblPr>", true).align, TableAlign::Left);
    EXPECT_EQ(table("<w:tblPr><w:jc w:val=\"end\"/></w:tblPr>", true).align, TableAlign::Right);
    EXPECT_EQ(table("<w:tblPr><w:jc w:val=\"center\"/></w:tblPr>").align, TableAlign::Center);
    const Table t = table(
        "<w:tblPr><w:tblStyle w:val=\"\"/><w:bidiVisual/><w:tblBorders><w:start w:val=\"single\"/>"
        "<w:insideV w:val=\"none\"/></w:tblBorders></w:tblPr>"
        "<w:tblGrid><w:gridCol w:w=\"100\"/><w:gridCol/></w:tblGrid>");
    EXPECT_EQ(t.style, "");
    EXPECT_EQ(t.bidi_visual, true);
    EXPECT_EQ(t.borders->left, std::optional<std::optional<styles::Border>>(styles::Border{Length{6350}, 0, Length{}}));
    EXPECT_EQ(t.borders->inside_v, std::optional<std::optional<styles::Border>>(std::in_place));
    EXPECT_EQ(t.borders->top, std::nullopt);
    EXPECT_EQ(t.grid, (std::vector<Length>{Length{63500}, Length{0}}));
}

TEST(Table, CellsAndRows) {
    const Table t = table(
        "<w:tr><w:trPr><w:trHeight w:val=\"0\" w:hRule=\"exact\"/><w:gridBefore w:val=\"100\"/><w:tblHeader/></w:trPr>"
        "<w:tc><w:tcPr><w:gridSpan w:val=\"0\"/><w:vMerge w:val=\"restart\"/><w:tcW w:w=\"500\" w:type=\"pct\"/>"
        "<w:tcBorders><w:top w:val=\"nil\"/></w:tcBorders><w:shd w:val=\"clear\" w:fill=\"FFFFFF\"/>"
        "<w:vAlign w:val=\"both\"/></w:tcPr><w:p/></w:tc>"
        "<w:tc><w:tcPr><w:gridSpan w:val=\"100\"/><w:vMerge w:val=\"Restart\"/><w:tcW "
        "w:w=\"500\"/></w:tcPr><w:p/></w:tc>"
        "<w:tc><w:tcPr><w:gridSpan w:val=\"abc\"/><w:vMerge/></w:tcPr><w:p><w:pPr><w:pStyle "
        "w:val=\"S\"/></w:pPr></w:p></w:tc>"
        "</w:tr><w:tr><w:trPr><w:trHeight/></w:trPr></w:tr>");
    ASSERT_EQ(t.rows.size(), 2u);
    const TableRow& row = t.rows[0];
    EXPECT_EQ(row.height, (RowHeight{Length{0}, true}));
    EXPECT_EQ(row.grid_before, 63);
    EXPECT_EQ(row.header, true);
    ASSERT_EQ(row.cells.size(), 3u);
    EXPECT_EQ(row.cells[0].span, 1);
    EXPECT_EQ(row.cells[0].vmerge, VMerge::Restart);
    EXPECT_EQ(row.cells[0].width, std::nullopt);
    EXPECT_EQ(row.cells[0].borders.top, std::optional<std::optional<styles::Border>>(std::in_place));
    EXPECT_EQ(row.cells[0].borders.left, std::nullopt);
    EXPECT_EQ(row.cells[0].fill, 0xFFFFFFu);
    EXPECT_EQ(row.cells[0].valign, CellVAlign::Center);
    EXPECT_EQ(row.cells[0].blocks.size(), 1u);
    EXPECT_EQ(row.cells[1].span, 63);
    EXPECT_EQ(row.cells[1].vmerge, VMerge::Continue);
    EXPECT_EQ(row.cells[1].width, Length{317500});
    EXPECT_TRUE(row.cells[1].blocks.empty()) << "a continuation's placeholder paragraph is dropped";
    EXPECT_EQ(row.cells[2].span, 1);
    EXPECT_EQ(row.cells[2].blocks.size(), 1u) << "a styled paragraph is content";
    EXPECT_EQ(t.rows[1].height, std::nullopt);
}

TEST(Table, RowsAndCellsThroughWrappers) {
    const Table t = table(
        "<w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc></w:tr>"
        "<w:sdt><w:sdtContent><w:tr><w:customXml><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc>"
        "</w:customXml></w:tr></w:sdtContent><w:sdtContent><w:tr/></w:sdtContent></w:sdt>"
        "<w:customXml><w:tr/></w:customXml><w:tr/>");
    ASSERT_EQ(t.rows.size(), 4u);
    ASSERT_EQ(t.rows[1].cells.size(), 1u);
    EXPECT_EQ(t.rows[1].cells[0].blocks[0].paragraph()->text(), "b");
}

TEST(Table, CellMargins) {
    const auto m = codec_ooxml::docx::cell_margins(
        snippets::element("<w:tblCellMar><w:top w:w=\"0\" w:type=\"nil\"/><w:start w:w=\"108\"/>"
                          "<w:bottom w:w=\"5\" w:type=\"pct\"/></w:tblCellMar>")
            .children);
    EXPECT_EQ(m.top, Length{0});
    EXPECT_EQ(m.left, Length{68580});
    EXPECT_EQ(m.bottom, std::nullopt);
    EXPECT_EQ(m.right, std::nullopt);
}

}  // namespace TAVRINEL_FILE_LOCAL
