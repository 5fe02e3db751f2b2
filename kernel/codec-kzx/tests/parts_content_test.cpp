/*
 * Checks how document content and tables are written to elements and read back. Snippets become
 * elements through el, and line flattens an element to text, so the expected strings also fix
 * attribute order and which defaults are written. Round-trip tests compare the model before and
 * after, while the tests named ReadsAs feed in values the writer would not produce and state what
 * they turn into. Bad values there fall back to a default or are dropped without an error; only
 * the format trees report errors, and those are compared word for word.
 */
#include "codec-kzx/parts/content.h"
#include "codec-kzx/parts/tables.h"
#include "parts_fixture.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_kzx;
using namespace tavrinel_text_model;
using namespace tavrinel_text_model::styles;
using codec_kzx::xml::Element;
using parts_fixture::el;
using parts_fixture::line;

// Reads into a fresh document, so whatever the result holds comes from the snippet or from the
// reader's defaults.
Document read_doc(std::string_view snippet) {
    Document d;
    content::read_document(el(snippet), d);
    return d;
}

Section section(std::string_view snippet) {
    return content::read_section(el(snippet));
}

Paragraph para(std::string text) {
    Paragraph p;
    p.inlines.emplace_back(Inline::Text{std::move(text), {}});
    return p;
}

// The round trip is not exact here: a document with no sections writes an empty body, and an empty
// body reads back as one default section.
TEST(KzxContent, DocumentWithoutSections) {
    Document d;
    EXPECT_EQ(line(content::document_el(d, {})), "<w:document><w:body/></w:document>");
    Document back = read_doc("<w:document><w:body/></w:document>");
    ASSERT_EQ(back.sections.size(), 1u);
    EXPECT_EQ(back.sections[0], Section{});
    EXPECT_EQ(read_doc("<x:other xmlns:x='urn:x'><w:body><w:section/></w:body></x:other>").sections.size(), 1u);
}

// The column break and the title page flag travel in m:x-attrs and not as plain attributes. Page
// size, margins and columns are not set here, so the expected numbers are the model's defaults,
// which are written out in full.
TEST(KzxContent, SectionWritingAndReading) {
    Section s;
    s.props.start = SectionStart::NextColumn;
    s.props.page_number_start = 5;
    s.title_page = true;
    // A header that is present but empty differs from an absent one: it writes an empty w:header
    // element and must read back as an empty list.
    s.headers.first_page = std::vector<Block>{};
    s.footers.default_page = std::vector<Block>{Block{para("f")}};
    s.blocks.emplace_back(para("body"));
    Document d;
    d.sections.push_back(s);
    std::string written = line(content::document_el(d, {}));
    EXPECT_EQ(written,
              R"(<w:document><w:body><w:section m:x-attrs="break=next-column;title-page=1">)"
              R"(<w:page width="7772400" height="10058400" orientation="portrait" margin-top="914400" )"
              R"(margin-bottom="914400" margin-left="914400" margin-right="914400" header="457200" footer="457200" )"
              R"(gutter="0"/><w:columns count="1" gap="457200" separator="0"/><w:header kind="first"/>)"
              R"(<w:footer kind="default"><t:p><t:r>f</t:r></t:p></w:footer><w:page-numbering start="5"/>)"
              R"(<t:p><t:r>body</t:r></t:p></w:section></w:body></w:document>)");
    EXPECT_EQ(read_doc(written).sections, d.sections);
}

// Plain attributes do not stand in for the m:x-attrs entries: break="next-column" falls back to
// NextPage and title-page="1" is ignored. Inside m:x-attrs the flag has to be 1, so true does not
// count.
TEST(KzxContent, SectionReadsAs) {
    EXPECT_EQ(section(R"(<w:section break="next-column"/>)").props.start, SectionStart::NextPage);
    EXPECT_EQ(section(R"(<w:section break="odd-page"/>)").props.start, SectionStart::OddPage);
    EXPECT_FALSE(section(R"(<w:section title-page="1"/>)").title_page);
    EXPECT_FALSE(section(R"(<w:section m:x-attrs="title-page=true"/>)").title_page);

    // The first w:page wins, so the width is 5 and not 6. Landscape with a capital is not
    // recognised and leaves the default orientation.
    Section page = section(R"(<w:section><w:page width="5" orientation="Landscape"/><w:page width="6"/></w:section>)");
    SectionProps expected;
    expected.page_width = Length{5};
    EXPECT_EQ(page.props, expected);

    // 70000 does not fit the 16-bit column count and is treated like text, giving 1 and not a
    // wrapped number.
    struct ColumnCase {
        std::string_view count;
        std::uint16_t columns;
    } columns[] = {{"0", 1}, {"letters", 1}, {"70000", 1}, {"3", 3}};  // a stored 0 would give layout no column
    for (const auto& c : columns)
        EXPECT_EQ(
            section(R"(<w:section><w:columns count=")" + std::string(c.count) + R"("/></w:section>)").props.columns,
            c.columns)
            << c.count;

    // An unknown format reads as Decimal, while a missing one leaves the optional empty, so the
    // two cases stay distinct.
    Section numbering = section(R"(<w:section><w:page-numbering format="roman"/></w:section>)");
    EXPECT_EQ(numbering.props.page_number_format, numbering::NumFormat::Decimal);
    Section start = section(R"(<w:section><w:page-numbering start="5"/></w:section>)");
    EXPECT_EQ(start.props.page_number_format, std::nullopt);
    EXPECT_EQ(start.props.page_number_start, 5u);

    // Of two headers of one kind the later wins, so the empty one replaces the one holding a
    // paragraph. The kind odd counts as the default page.
    Section headers = section(R"(<w:section><w:header kind="first"><t:p/></w:header>)"
                              R"(<w:header kind="first"/><w:header kind="odd"/></w:section>)");
    EXPECT_EQ(headers.headers.first_page, std::vector<Block>{});
    EXPECT_EQ(headers.headers.default_page, std::vector<Block>{});
    EXPECT_EQ(headers.headers.even_page, std::nullopt);
}

// Ids are ordered as text, which puts 10 before 9. Footnotes come first, then endnotes, then the
// separator.
TEST(KzxContent, NotesInIdOrderAndReadAs) {
    Document d;
    d.footnotes["9"] = {};
    d.footnotes["10"] = {};
    d.endnotes["1"] = {};
    d.footnote_separator = std::vector<Block>{};
    EXPECT_EQ(line(content::document_el(d, {})),
              R"(<w:document><w:body/><w:notes><w:note id="10" kind="footnote"/><w:note id="9" kind="footnote"/>)"
              R"(<w:note id="1" kind="endnote"/><w:note id="separator" kind="separator"/></w:notes></w:document>)");

    // A note with neither id nor kind becomes a footnote under the empty id. The kind alone makes
    // a separator, whatever its id.
    Document back = read_doc(R"(<w:document><w:notes><w:note/><w:note id="7" kind="separator"><t:p/></w:note>)"
                             R"(<w:note id="2" kind="endnote"/></w:notes></w:document>)");
    EXPECT_TRUE(back.footnotes.contains(""));
    EXPECT_EQ(back.footnote_separator, std::vector<Block>{Block{Paragraph{}}});
    EXPECT_TRUE(back.endnotes.contains("2"));
}

// Instance 7 is written as L7 and its abstract 4 as A4. Level 2 has both a start and a level
// override, and these share one t:override element; level 1 has only a start.
TEST(KzxContent, NumberingInstances) {
    Document d;
    numbering::Num num;
    num.abstract_id = 4;
    num.outline = numbering::OutlineLink{2, true};
    num.counts_with = 5;
    num.start_overrides[1] = 3;
    num.start_overrides[2] = 9;
    num.level_overrides[2] = numbering::Level{.text = "x"};
    d.numbering.nums[7] = num;
    std::string written = line(content::document_el(d, {}));
    EXPECT_EQ(written,
              R"(<w:document><w:body/><w:lists><t:list id="L7" style="A4" )"
              R"(m:x-attrs="outline-base=2;outline-restart-each=1;counts-with=5"><t:override level="1" start="3"/>)"
              R"(<t:override level="2" start="9"><t:level n="2" format="decimal" text="x" start="1" )"
              R"(align="left" suffix="tab"/></t:override></t:list></w:lists></w:document>)");
    EXPECT_EQ(read_doc(written).numbering.nums, d.numbering.nums);

    // Instance ids need the L and a number that is not negative, so 7, L and L-1 are dropped while
    // L+3 gives 3. The style B2 lacks the A and leaves abstract 0. The level comes from the
    // override, with spaces trimmed, and not from the inner n="5". Level 300 and the override
    // without a level leave no start behind.
    Document odd =
        read_doc(R"(<w:document><w:lists><t:list id="7"/><t:list id="L"/><t:list id="L-1"/>)"
                 R"(<t:list id="L+3" style="B2"><t:override level=" 2 "><t:level n="5" start="4"/></t:override>)"
                 R"(<t:override level="300" start="1"/><t:override start="1"/></t:list></w:lists></w:document>)");
    ASSERT_EQ(odd.numbering.nums.size(), 1u);
    const auto& three = odd.numbering.nums.at(3);
    EXPECT_EQ(three.abstract_id, 0u);
    EXPECT_EQ(three.start_overrides.size(), 0u);
    EXPECT_EQ(three.level_overrides.at(2).start, 4u);
}

// The three blocks are the two paragraphs in the field result and the table in the w:sdt-block.
// The empty field, the bare text and the unknown wrapper with its paragraph add nothing.
TEST(KzxContent, BlockWrappersAndParagraphMark) {
    auto blocks = content::read_blocks(
        el(R"(<w:section><t:field><t:result><t:p/><t:p/></t:result></t:field><t:field/>)"
           R"(<w:sdt-block><tb:table/></w:sdt-block>text<w:unknown><t:p/></w:unknown></w:section>)"));
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_TRUE(blocks[2].table());

    // A style name outside the plain id characters is written as u- and the hex of its UTF-8
    // bytes: the first letter is D0 9E, hence d09e.
    Paragraph p;
    p.style = "Обычный";
    EXPECT_EQ(line(el("<w:x/>")), "<w:x/>");
    Element holder{"w:section"};
    content::put_blocks(holder, {Block{p}}, {});
    EXPECT_EQ(line(holder), R"(<w:section><t:p style="u-d09ed0b1d18bd187d0bdd18bd0b9"/></w:section>)");

    // Only the first paragraph mark is read; the italic of the second is not merged in.
    Paragraph two_marks = content::read_para(el(R"(<t:p><t:mark bold="1"/><t:mark italic="1"/></t:p>)"));
    EXPECT_EQ(two_marks.mark, (CharProps{.bold = true}));
}

// A format tree must survive storage except for empty text, and its reader enforces limits on
// depth, attributes and total nodes.
TEST(KzxContent, FormatTrees) {
    Element tree{"number:date-style"};
    tree.attrs = {{"style:name", "N1"}, {"number:automatic-order", "true"}};
    tree.children.emplace_back(std::string("lead "));
    Element day{"number:day"};
    day.attrs = {{"number:style", "long"}};
    tree.children.emplace_back(day);
    tree.children.emplace_back(std::string(""));
    // Passed by reference and lowered while reading. The two elements, date-style and day, cost
    // one each and the text costs nothing, hence the difference of 2 below.
    std::size_t budget = content::FORMAT_NODE_BUDGET;
    // Written pretty and parsed back, as in a package.
    auto stored = tavrinel_xml::parse_complete(
        xml::document(xml::with_ns(content::format_node_el(tree), std::vector<std::string_view>{"t"})),
        xml::prefix_mapper());
    ASSERT_TRUE(stored);
    auto back = content::format_node(*stored, 0, budget);
    ASSERT_TRUE(back);
    tree.children.pop_back();  // an empty text child disappears
    EXPECT_EQ(*back, tree);
    EXPECT_EQ(budget, content::FORMAT_NODE_BUDGET - 2);

    // Each snippet gets a full budget, so one case cannot use up the nodes of the next.
    auto error = [](std::string_view snippet) {
        std::size_t b = content::FORMAT_NODE_BUDGET;
        auto r = content::format_node(el(snippet), 0, b);
        return r ? std::string("ok") : r.error();
    };
    // The number of attributes is checked before the name: two attributes make the node invalid,
    // while a single one with the wrong name is reported as a missing name.
    EXPECT_EQ(error(R"(<t:format-node name="a" x="1"/>)"), "field format limit or invalid node");
    EXPECT_EQ(error(R"(<t:format-node id="a"/>)"), "field format name");
    EXPECT_EQ(error(R"(<t:format-node name="a">x</t:format-node>)"), "invalid field format child");
    EXPECT_EQ(error(R"(<t:format-node name="a"><t:format-text a="1"/></t:format-node>)"), "invalid field format child");
    EXPECT_EQ(error(R"(<t:format-node name="a"><t:other/></t:format-node>)"), "invalid field format child");
    // The order of name and value does not matter, but anything beyond these two attributes, text
    // included, is refused.
    EXPECT_EQ(error(R"(<t:format-node name="a"><t:format-attr value="v" name="n"/></t:format-node>)"), "ok");
    EXPECT_EQ(error(R"(<t:format-node name="a"><t:format-attr name="n" value="v" x="1"/></t:format-node>)"),
              "invalid field attribute");
    EXPECT_EQ(error(R"(<t:format-node name="a"><t:format-attr name="n" value="v">x</t:format-attr></t:format-node>)"),
              "invalid field attribute");
    EXPECT_EQ(error(R"(<t:format-node name="a"><t:format-attr n="n" value="v"/></t:format-node>)"),
              "field attribute name");
    EXPECT_EQ(error(R"(<t:format-node name="a"><t:format-attr name="n" v="v"/></t:format-node>)"),
              "field attribute value");

    // Opens depth + 1 nodes, because the loop includes the bound. With the root at depth 0,
    // nested(32) has its innermost node at depth 32, the last one allowed.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i <= depth; ++i) s += R"(<t:format-node name="n">)";
        for (int i = 0; i <= depth; ++i) s += "</t:format-node>";
        return s;
    };
    EXPECT_EQ(error(nested(32)), "ok");
    EXPECT_EQ(error(nested(33)), "field format limit or invalid node");

    // The 257th attribute is reported as an invalid child of the node, not as an invalid
    // attribute.
    auto attrs = [](int n) {
        std::string s = R"(<t:format-node name="n">)";
        for (int i = 0; i < n; ++i) s += R"(<t:format-attr name="a" value="v"/>)";
        return s + "</t:format-node>";
    };
    EXPECT_EQ(error(attrs(256)), "ok");
    EXPECT_EQ(error(attrs(257)), "invalid field format child");

    // nested(1) holds two nodes, so a budget of 1 is spent on the root and its child fails.
    std::size_t one = 1;
    EXPECT_FALSE(content::format_node(el(nested(1)), 0, one));
}

// Tables --------------------------------------------------------------------

TableCell cell(VMerge merge = VMerge::None, std::uint16_t span = 1) {
    TableCell c;
    c.vmerge = merge;
    c.span = span;
    return c;
}

TableRow row(std::vector<TableCell> cells, std::uint16_t before = 0) {
    TableRow r;
    r.cells = std::move(cells);
    r.grid_before = before;
    return r;
}

// Writes the table and sums up its cells in row order: the rowspan if there is one, p for a
// phantom cell, and - for a plain cell.
std::string rowspans(const Table& t) {
    std::string out;
    Element e = content::table_el(t, {});
    for (const Element& r : e.children_named("tb:row"))
        for (const Element& c : r.children_named("tb:cell")) {
            out += c.attr("rowspan").value_or(c.attr("phantom") ? "p" : "-");
            out += ' ';
        }
    return out;
}

TEST(KzxTables, EmptyTableAndProperties) {
    EXPECT_EQ(line(content::table_el(Table{}, {})), "<tb:table/>");
    EXPECT_EQ(content::read_table(el("<tb:table/>")), Table{});

    Table t;
    // Two levels of optional: the outer one says the side is set, the inner empty one says it has
    // no line. This is written as style="none", whereas an unset side is not written.
    t.borders->left.emplace(std::nullopt);
    t.cell_margins.bottom = Length{3};
    t.align = TableAlign::Center;
    t.style = "Grid";
    // False is written as 0, since an unset value, as in the empty table above, writes no
    // attribute.
    t.bidi_visual = false;
    t.indent = Length{-4};
    t.grid = {Length{100}, Length{200}};
    std::string written = line(content::table_el(t, {}));
    EXPECT_EQ(written,
              R"(<tb:table bidi-visual="0" style="Grid" align="center" indent="-4"><tb:tpr )"
              R"(cell-margin-bottom="3"><tb:borders><tb:border side="left" style="none"/></tb:borders></tb:tpr>)"
              R"(<tb:cols><tb:col width="100"/><tb:col width="200"/></tb:cols></tb:table>)");
    EXPECT_EQ(content::read_table(el(written)), t);
}

// A rowspan counts the starting cell and the continuing cells directly below it in the same grid
// column. With grid_before 1 the lower cell sits in column 1 and not 0, so the count stays 1. A
// span of 0 takes up one column, which keeps the merged cells of both rows in column 1 and gives
// 2. An empty row, or a wider cell that covers the column without continuing the merge, ends the
// count.
TEST(KzxTables, RowspanCounting) {
    struct Case {
        std::string name;
        Table table;
        std::string expected;
    } cases[] = {
        {"column of three",
         Table{.rows = {row({cell(VMerge::Restart)}), row({cell(VMerge::Continue)}), row({cell(VMerge::Continue)})}},
         "3 p p "},
        {"lower row starts later", Table{.rows = {row({cell(VMerge::Restart)}), row({cell(VMerge::Continue)}, 1)}},
         "1 p "},
        {"last row", Table{.rows = {row({cell(), cell(VMerge::Restart)})}}, "- 1 "},
        {"span 0 counts one column",
         Table{.rows = {row({cell(VMerge::None, 0), cell(VMerge::Restart)}), row({cell(), cell(VMerge::Continue)})}},
         "- 2 - p "},
        {"spanning cell covers the column",
         Table{.rows = {row({cell(), cell(VMerge::Restart)}), row({cell(VMerge::None, 2)})}}, "- 1 - "},
        {"empty row stops", Table{.rows = {row({cell(VMerge::Restart)}), row({}), row({cell(VMerge::Continue)})}},
         "1 p "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rowspans(c.table), c.expected) << c.name;
        // Merges are read back from the rowspan and phantom marks, not from the count, so even a
        // continuing cell with nothing above it and a span of 0 come back unchanged.
        EXPECT_EQ(content::read_table(content::table_el(c.table, {})), c.table) << c.name;
    }
}

// Feeds in wrong letter case, numbers out of range and conflicting marks. Right and Center with
// capitals fall back to Left and Top.
TEST(KzxTables, ReadsAs) {
    Table t = content::read_table(
        el(R"(<tb:table align="Right"><tb:tpr><tb:borders><tb:border side="all" style="single"/>)"
           R"(<tb:border side="top" style="none"/></tb:borders></tb:tpr><tb:cols><tb:col/><tb:x/></tb:cols>)"
           R"(<tb:row grid-before="100" grid-after="-1" height-rule="exact"/>)"
           R"(<tb:row height="360000"><tb:cell colspan="x" rowspan="7" phantom="1" valign="Center" fill="#00ff7f">)"
           R"(<tb:borders><tb:border side="all" style="single"/><tb:border side="left" style="none"/></tb:borders>)"
           R"(<tb:margins top="1" bottom="x"/><tb:table><tb:row><tb:cell/></tb:row></tb:table></tb:cell>)"
           R"(<tb:cell rowspan="letters"/><tb:cell phantom="0"/></tb:row></tb:table>)"));
    EXPECT_EQ(t.align, TableAlign::Left);
    Border single{Length{6350}};
    // For a table, side="all" sets six borders and the later top entry overrides its own side with
    // no line. Cell borders ignore all, so further down only the left side is set.
    EXPECT_EQ(t.borders, (TableBorders{std::optional<Border>(), single, single, single, single, single}));
    EXPECT_EQ(t.grid, std::vector<Length>{Length{0}});
    ASSERT_EQ(t.rows.size(), 2u);
    // 100 is capped at 63 and -1 becomes 0, rather than the values being dropped.
    EXPECT_EQ(t.rows[0].grid_before, 63);
    EXPECT_EQ(t.rows[0].grid_after, 0);
    // A height rule without a height gives no row height; a height without a rule is not exact.
    EXPECT_EQ(t.rows[0].height, std::nullopt);
    EXPECT_EQ(t.rows[1].height, (RowHeight{Length{360000}, false}));
    ASSERT_EQ(t.rows[1].cells.size(), 3u);
    const TableCell& c = t.rows[1].cells[0];
    EXPECT_EQ(c.span, 1);
    // The phantom mark wins over rowspan="7". Without it, the mere presence of a rowspan starts a
    // merge, even when its value is not a number, as in the second cell. phantom="0" counts as no
    // mark.
    EXPECT_EQ(c.vmerge, VMerge::Continue);
    EXPECT_EQ(c.valign, CellVAlign::Top);
    EXPECT_EQ(c.fill, 0x00FF7Fu);
    EXPECT_EQ(c.borders, (CellBorders{.left = std::optional<Border>()}));
    EXPECT_EQ(c.margins, (CellMargins{.top = Length{1}}));
    ASSERT_EQ(c.blocks.size(), 1u);
    EXPECT_EQ(c.blocks[0].table()->rows[0].cells.size(), 1u);
    EXPECT_EQ(t.rows[1].cells[1].vmerge, VMerge::Restart);
    EXPECT_EQ(t.rows[1].cells[2].vmerge, VMerge::None);
    // The fill is read in either letter case but written in capitals.
    EXPECT_NE(line(content::table_el(Table{.rows = {row({c})}}, {})).find(R"(fill="#00FF7F")"), std::string::npos);
}

}  // namespace TAVRINEL_FILE_LOCAL
