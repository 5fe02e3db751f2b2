// Small documents written to bytes checked by hand against the stored form.
#include "codec-kzx/parts/xml_parts.h"
#include "parts_fixture.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_kzx;
using namespace tavrinel_text_model;
using namespace tavrinel_text_model::styles;

// Builds one document that touches all five parts at once: a heading, a bulleted paragraph, a
// table, a footer and a comment. The expected texts below depend on nearly every value here, so a
// change to one usually alters more than one part.
Document letter() {
    Document d;
    d.styles.char_defaults.size = Length{139700};
    // The outline level counts from 0 in the model and from 1 in the part, so 0 here is written as
    // outline-level="1".
    d.styles.styles["Heading1"] = Style{.id = "Heading1",
                                        .name = "heading 1",
                                        .next = "Normal",
                                        .para_props = ParaProps{.keep_next = true, .outline_level = 0}};
    d.styles.styles["Normal"] = Style{.id = "Normal", .name = "Normal", .is_default = true};
    // Two steps lead from a paragraph to its bullet. Abstract 1 is written as list style A1 in
    // styles.xml, number 1 as list L1 with style A1 in content.xml, and the paragraph's NumRef{1,
    // 0} as list="L1" level="0".
    numbering::AbstractNum bullets;
    bullets.levels[0] = numbering::Level{.format = numbering::NumFormat::Bullet,
                                         .text = "\u2022",
                                         .para_props = ParaProps{.indent_left = Length{457200}}};
    d.numbering.abstracts[1] = bullets;
    d.numbering.nums[1] = numbering::Num{.abstract_id = 1};

    Section s;
    Paragraph title;
    title.style = "Heading1";
    title.inlines = {Inline::BookmarkStart{0, "top"}, Inline::Text{"Письмо", {}}, Inline::BookmarkEnd{0}};
    Paragraph body;
    body.props.numbering = NumRef{1, 0};
    // The link target holds an ampersand, so the expected href shows it escaped. The comment range
    // encloses nothing but a tab, which gets a run of its own, as does the comment reference.
    body.inlines = {Inline::Text{"See ", {}},
                    Inline::LinkStart{LinkTarget{LinkTarget::Kind::Url, "https://example.org/?a=1&b=2"}, ""},
                    Inline::Text{"this", CharProps{.bold = true}},
                    Inline::LinkEnd{},
                    Inline::CommentStart{"1"},
                    Inline::Tab{},
                    Inline::CommentEnd{"1"},
                    Inline::CommentRef{"1", {}}};
    Table t;
    t.grid = {Length{2743200}, Length{2743200}};
    TableRow row;
    // A cell's empty paragraph is written as `<t:p/>` and still counts in the statistics.
    row.cells.push_back(TableCell{.blocks = {Block{Paragraph{}}}});
    row.cells.push_back(TableCell{.blocks = {Block{Paragraph{}}}, .fill = 0xEEEEEE});
    t.rows.push_back(row);
    s.blocks = {Block{title}, Block{body}, Block{t}};
    s.footers.default_page = std::vector<Block>{Block{Paragraph{.inlines = {Inline::Field{FieldKind::Page, {}}}}}};
    d.sections.push_back(s);

    Paragraph note;
    note.inlines = {Inline::Text{"Проверить", {}}};
    // The author's name goes to the author list in meta.xml, and the comment refers to it by the
    // id a1 given there. Both parts must come from the same write.
    d.comments["1"] =
        Comment{.author = "Анна", .initials = "А", .date = "2024-05-01T10:00:00Z", .blocks = {Block{note}}};
    return d;
}

// Parts are checked by position as well as by name, so their order is part of what is fixed here.
// The raw strings are compared byte for byte, including indentation and the final newline.
TEST(KzxGolden, Letter) {
    auto parts = parts::write_xml_parts(letter(), {});
    // A fatal check, because the indexes up to 4 below need all five parts.
    ASSERT_EQ(parts.size(), 5u);
    EXPECT_EQ(parts[0].name, "meta.xml");
    // The counts cover the section's body and leave out the footer and the comment. Paragraphs are
    // the title, the list item and two cells, 4 in all; characters are 6 + 4 + 4 for the three
    // texts plus 1 for the tab, 15.
    EXPECT_EQ(parts[0].bytes, R"(<?xml version="1.0" encoding="UTF-8"?>
<m:meta xmlns:m="urn:quobrix:core:1" xmlns:dc="http://purl.org/dc/elements/1.1/">
  <m:authors>
    <m:author id="a1" name="Анна"/>
  </m:authors>
  <m:statistics words="3" characters="15" paragraphs="4" tables="1"/>
</m:meta>
)");
    EXPECT_EQ(parts[1].name, "settings.xml");
    // The letter sets no default tab, yet a value is written for it.
    EXPECT_EQ(parts[1].bytes, R"(<?xml version="1.0" encoding="UTF-8"?>
<m:settings xmlns:m="urn:quobrix:core:1">
  <m:group name="write">
    <m:setting name="default-tab" type="length">457200</m:setting>
  </m:group>
</m:settings>
)");
    EXPECT_EQ(parts[2].name, "styles.xml");
    EXPECT_EQ(parts[2].bytes, R"(<?xml version="1.0" encoding="UTF-8"?>
<m:styles xmlns:m="urn:quobrix:core:1" xmlns:t="urn:quobrix:text:1" xmlns:tb="urn:quobrix:table:1">
  <m:defaults>
    <t:ppr/>
    <t:rpr size="139700"/>
  </m:defaults>
  <m:style id="Heading1" kind="paragraph" name="heading 1" next="Normal">
    <t:ppr keep-next="1" outline-level="1"/>
  </m:style>
  <m:style id="Normal" kind="paragraph" name="Normal" default="1"/>
  <t:list-style id="A1">
    <t:level n="0" format="bullet" text="•" start="1" align="left" suffix="tab">
      <t:ppr indent-left="457200"/>
    </t:level>
  </t:list-style>
</m:styles>
)");
    EXPECT_EQ(parts[3].name, "content.xml");
    // Block elements are indented, but the content of a paragraph stays on one line, since white
    // space placed inside it could be read back as text.
    EXPECT_EQ(parts[3].bytes, R"(<?xml version="1.0" encoding="UTF-8"?>
<w:document xmlns:m="urn:quobrix:core:1" xmlns:w="urn:quobrix:write:1" xmlns:t="urn:quobrix:text:1" xmlns:tb="urn:quobrix:table:1" xmlns:g="urn:quobrix:graphic:1">
  <w:body>
    <w:section break="next-page">
      <w:page width="7772400" height="10058400" orientation="portrait" margin-top="914400" margin-bottom="914400" margin-left="914400" margin-right="914400" header="457200" footer="457200" gutter="0"/>
      <w:columns count="1" gap="457200" separator="0"/>
      <w:footer kind="default">
        <t:p><t:field type="PAGE" instr="PAGE"><t:result><t:r>1</t:r></t:result></t:field></t:p>
      </w:footer>
      <t:p style="Heading1"><t:bookmark-start id="b0" name="top"/><t:r>Письмо</t:r><t:bookmark-end ref="b0"/></t:p>
      <t:p list="L1" level="0"><t:r>See </t:r><t:link href="https://example.org/?a=1&amp;b=2"><t:r bold="1">this</t:r></t:link><t:comment-start ref="1"/><t:r><t:tab/></t:r><t:comment-end ref="1"/><t:r><t:comment-ref ref="1"/></t:r></t:p>
      <tb:table>
        <tb:cols>
          <tb:col width="2743200"/>
          <tb:col width="2743200"/>
        </tb:cols>
        <tb:row>
          <tb:cell>
            <t:p/>
          </tb:cell>
          <tb:cell fill="#EEEEEE">
            <t:p/>
          </tb:cell>
        </tb:row>
      </tb:table>
    </w:section>
  </w:body>
  <w:lists>
    <t:list id="L1" style="A1"/>
  </w:lists>
</w:document>
)");
    EXPECT_EQ(parts[4].name, "comments.xml");
    EXPECT_EQ(parts[4].bytes, R"(<?xml version="1.0" encoding="UTF-8"?>
<m:comments xmlns:m="urn:quobrix:core:1" xmlns:w="urn:quobrix:write:1" xmlns:t="urn:quobrix:text:1" xmlns:tb="urn:quobrix:table:1" xmlns:g="urn:quobrix:graphic:1">
  <m:comment id="1" author="a1" date="2024-05-01T10:00:00Z" initials="А">
    <t:p><t:r>Проверить</t:r></t:p>
  </m:comment>
</m:comments>
)");
}

}  // namespace TAVRINEL_FILE_LOCAL
