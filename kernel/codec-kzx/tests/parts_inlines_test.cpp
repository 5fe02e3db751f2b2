/*
 * Checks how the inline items of a paragraph are turned into XML and back: runs, notes, links,
 * revisions, fields, pictures, shapes and foreign objects. Exact strings fix the written form,
 * round trips show that nothing is lost, and tables of hand-written snippets fix what the reader
 * makes of input the writer would not produce. Model details with no plain attribute travel in
 * m:x-attrs, which the reader uses to rebuild the same item sequence. Some refusals are tested
 * through the part parser as well, because it rejects a bad part before any item is read.
 */
#include "codec-kzx/parts/fields.h"
#include "codec-kzx/parts/graphics.h"
#include "codec-kzx/parts/inlines.h"
#include "codec-kzx/parts/xml_parts.h"
#include "parts_fixture.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_kzx;
using namespace tavrinel_text_model;
using namespace tavrinel_text_model::styles;
using codec_kzx::xml::Element;
using parts_fixture::el;
using parts_fixture::line;

// Puts the items into a fresh paragraph and returns it as one line. With no name map, media paths
// are written as the model holds them.
std::string written(const std::vector<Inline>& inlines, const content::NameMap& names = {}) {
    Element p{"t:p"};
    content::put_inlines(p, inlines, names);
    return line(p);
}

// The snippet may use the canonical prefixes without declaring them, since `el` wraps it in an
// element that does.
std::vector<Inline> read(std::string_view paragraph) {
    std::vector<Inline> out;
    content::read_inlines(el(paragraph), out);
    return out;
}

// Written, serialised as a part would be, parsed and read again.
std::vector<Inline> round_trip(const std::vector<Inline>& inlines) {
    return read(written(inlines));
}

Inline text(std::string t, CharProps p = {}) {
    return Inline::Text{std::move(t), std::move(p)};
}
// Makes just the start, so a test can leave a link open or close it twice by choosing where to add
// LinkEnd.
Inline link(std::string url) {
    return Inline::LinkStart{LinkTarget{LinkTarget::Kind::Url, std::move(url)}, ""};
}
Inline ins(std::string id) {
    return Inline::RevisionStart{Revision{RevisionKind::Insert, std::move(id), "A"}};
}
Inline del(std::string id) {
    return Inline::RevisionStart{Revision{RevisionKind::Delete, std::move(id), "B"}};
}
// Kind and id are given separately from the start's, which lets a test build an end that does not
// match.
Inline end(RevisionKind k, std::string id) {
    return Inline::RevisionEnd{k, std::move(id)};
}

TEST(KzxInlines, RunsAndText) {
    EXPECT_EQ(written({}), "<t:p/>");
    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would
    // be the single character 0x1B. XML cannot carry U+0001, so it is written as a t:sym with its
    // code in hex.
    EXPECT_EQ(written({text("a\x01"
                            "b",
                            CharProps{.bold = true})}),
              R"(<t:p><t:r bold="1">a<t:sym char="0001"/>b</t:r></t:p>)");
    EXPECT_EQ(round_trip({text("a\x01"
                               "b",
                               CharProps{.bold = true})}),
              std::vector<Inline>{text("a\x01"
                                       "b",
                                       CharProps{.bold = true})});
    // An empty text still gets its run; without it the item would vanish on reading and the
    // paragraph would look empty.
    EXPECT_EQ(written({text("")}), "<t:p><t:r/></t:p>");
    EXPECT_EQ(round_trip({text("")}), std::vector<Inline>{text("")});
    // Neighbouring texts with equal formatting stay two items, because the reader does not join
    // text across runs.
    EXPECT_EQ(round_trip({text("a"), text("b")}), (std::vector<Inline>{text("a"), text("b")}));
    EXPECT_EQ(written({Inline::Break{BreakType::Line, {}}}), R"(<t:p><t:r><t:br kind="line"/></t:r></t:p>)");
    // The tab inside a text must come back as part of the text and not as an Inline::Tab. A bare
    // carriage return would be turned into a line feed by an XML parser, and U+FFFF is not allowed
    // in XML at all.
    EXPECT_EQ(round_trip({text("x\t\r\n\x1F\xEF\xBF\xBF")}), std::vector<Inline>{text("x\t\r\n\x1F\xEF\xBF\xBF")});
}

TEST(KzxInlines, ReadsAs) {
    // Symbols and hyphens join the text around them within a run, while a tab splits it:
    // char="+41" is hex for "A". A surrogate, a code above 10FFFF and a non-hex code produce
    // nothing. A lone space is text, but a newline with indentation is layout. A missing or
    // unknown break kind reads as a line break. A t:control is looked through, whereas an unknown
    // element is dropped together with its runs.
    struct Case {
        std::string_view name;
        std::string_view paragraph;
        std::vector<Inline> expected;
    } cases[] = {
        {"merge around symbols",
         R"(<t:p><t:r>a<t:sym char="+41"/><t:nbhyphen/><t:soft-hyphen/>b<t:tab/>c</t:r></t:p>)",
         {text("aA\u2011\u00ADb"), Inline::Tab{}, text("c")}},
        {"bad symbols", R"(<t:p><t:r><t:sym char="D800"/><t:sym char="110000"/><t:sym char="zz"/></t:r></t:p>)", {}},
        {"bare text", "<t:p>x</t:p>", {text("x")}},
        {"layout white space", "<t:p>\n  </t:p>", {}},
        {"one space", "<t:p> </t:p>", {text(" ")}},
        {"break kinds",
         R"(<t:p><t:r><t:br/><t:br kind="x"/><t:br kind="page"/></t:r></t:p>)",
         {Inline::Break{BreakType::Line, {}}, Inline::Break{BreakType::Line, {}}, Inline::Break{BreakType::Page, {}}}},
        {"control", R"(<t:p><t:control a="1"><t:r>a</t:r><t:r>b</t:r></t:control></t:p>)", {text("a"), text("b")}},
        {"bare note ref",
         R"(<t:p><t:note-ref kind="endnote" ref="5"/><t:note-ref/></t:p>)",
         {Inline::NoteRef{"5", {}, false, true}, Inline::NoteRef{std::nullopt, {}, false, false}}},
        {"bookmark ids",
         R"(<t:p><t:bookmark-start id="b+12" name="x"/><t:bookmark-end ref="b4294967296"/><t:bookmark-end/></t:p>)",
         {Inline::BookmarkStart{12, "x"}, Inline::BookmarkEnd{content::bookmark_id("b4294967296")},
          Inline::BookmarkEnd{0x811C9DC5}}},
        {"bookmark link",
         R"(<t:p><t:link href="#top"/></t:p>)",
         {Inline::LinkStart{LinkTarget{LinkTarget::Kind::Bookmark, "top"}, ""}, Inline::LinkEnd{}}},
        {"unknown skipped", R"(<t:p><t:zz><t:r>a</t:r></t:zz></t:p>)", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.paragraph), c.expected) << c.name;
}

TEST(KzxInlines, BookmarkIdsFallBackToFnv) {
    // Reference values of 32-bit FNV-1a.
    struct Case {
        // A lower-case "b" followed by a decimal number that fits 32 bits gives that number.
        // Anything else is hashed as a whole: "b-1", "B7", and "b4294967296", which is one past
        // the largest 32-bit value. A missing id is hashed as empty text.
        std::string_view text;
        std::uint32_t id;
    } cases[] = {{"", 0x811C9DC5},   {"b", 0xE70C2DE5},           {"b-1", 0xAE6031CB},
                 {"B7", 0x09DD3936}, {"b4294967296", 0x721F562F}, {"b0", 0},
                 {"b7", 7}};
    for (const auto& c : cases) EXPECT_EQ(content::bookmark_id(c.text), c.id) << c.text;
}

TEST(KzxInlines, NotesAndComments) {
    // The first reference has an id and a custom mark; the second has no id, so it is written as
    // t:note-mark with its kind moved to m:x-attrs. The id "c 1" contains a space and is written
    // as "u-" plus its bytes in hex, 63 20 31, which the reader undoes.
    std::vector<Inline> items{Inline::NoteRef{"5", CharProps{.italic = true}, true, false},
                              Inline::NoteRef{std::nullopt, {}, false, true}, Inline::CommentStart{"c 1"},
                              Inline::CommentEnd{"c 1"}, Inline::CommentRef{"c 1", CharProps{.bold = false}}};
    // An explicit bold="0" is kept, so formatting switched off stays distinct from formatting not
    // set.
    EXPECT_EQ(written(items),
              R"(<t:p><t:r italic="1" m:x-attrs="note-custom=1"><t:note-ref kind="footnote" ref="5"/></t:r>)"
              R"(<t:r m:x-attrs="note-kind=endnote"><t:note-mark/></t:r><t:comment-start ref="u-632031"/>)"
              R"(<t:comment-end ref="u-632031"/><t:r bold="0"><t:comment-ref ref="u-632031"/></t:r></t:p>)");
    EXPECT_EQ(round_trip(items), items);
}

TEST(KzxInlines, LinkSequencesSurvive) {
    // Link B starts while A is still open, and there is one end for both. A's element is closed
    // before B's, and open=1 tells the reader not to produce an end for it.
    std::vector<Inline> nested{link("A"), text("1"), link("B"), text("2"), Inline::LinkEnd{}};
    EXPECT_EQ(written(nested), R"(<t:p><t:link href="A" m:x-attrs="open=1"><t:r>1</t:r></t:link>)"
                               R"(<t:link href="B"><t:r>2</t:r></t:link></t:p>)");
    // An end without a start becomes an empty link marked orphan-end=1, so it reads back as a lone
    // LinkEnd.
    EXPECT_EQ(written({Inline::LinkEnd{}}), R"(<t:p><t:link href="" m:x-attrs="orphan-end=1"/></t:p>)");
    // An href beginning with "#" normally reads as a bookmark. Here the model says it is a URL,
    // and target=url keeps that difference.
    EXPECT_EQ(written({link("#top")}), R"(<t:p><t:link href="#top" m:x-attrs="target=url;open=1"/></t:p>)");

    // These sequences do not nest or do not balance: ends before any start, a revision that opens
    // inside a link and closes after it, and links left open one after another. They must return
    // item for item, not repaired.
    std::vector<std::vector<Inline>> sequences = {
        nested,
        {Inline::LinkEnd{}, text("a"), Inline::LinkEnd{}},
        {link("#top"), text("t"), Inline::LinkEnd{}},
        {Inline::LinkStart{LinkTarget{LinkTarget::Kind::Bookmark, "b"}, "tip\x02"}, ins("r"), Inline::LinkEnd{},
         end(RevisionKind::Insert, "r")},
        {link("x"), link(""), link("y")},
    };
    for (const auto& s : sequences) EXPECT_EQ(round_trip(s), s);
}

TEST(KzxInlines, InterleavedRevisionsKeepExactlyTheirChangedText) {
    // A deletion over the end of an insertion: the ends do not nest.
    std::vector<Inline> interleaved{text("a"), ins("1"),
                                    text("b"), del("2"),
                                    text("c"), end(RevisionKind::Insert, "1"),
                                    text("d"), end(RevisionKind::Delete, "2"),
                                    text("e")};
    EXPECT_EQ(round_trip(interleaved), interleaved);
    // A matching start and end need no marks; the element's own extent says it all.
    EXPECT_EQ(written({ins("r1"), text("x"), end(RevisionKind::Insert, "r1")}),
              R"(<t:p><t:ins id="r1" author="A"><t:r>x</t:r></t:ins></t:p>)");
    // An end matches by kind as well as id. The insertion therefore stays open to the end of the
    // paragraph, and the deletion's end is written as an empty orphan inside it.
    EXPECT_EQ(written({ins("r1"), text("x"), end(RevisionKind::Delete, "r1")}),
              R"(<t:p><t:ins id="r1" author="A" m:x-attrs="open=1"><t:r>x</t:r>)"
              R"(<t:del id="r1" m:x-attrs="orphan-end=1"/></t:ins></t:p>)");

    // Also covers a second end for a revision already closed, and ids, authors and other fields
    // with a space or control characters.
    std::vector<std::vector<Inline>> sequences = {
        {end(RevisionKind::MoveTo, "z"), text("a")},
        {ins("1"), link("u"), end(RevisionKind::Insert, "1"), Inline::LinkEnd{}},
        {ins("1"), ins("2"), end(RevisionKind::Insert, "1"), end(RevisionKind::Insert, "1"),
         end(RevisionKind::Insert, "2")},
        {Inline::RevisionStart{Revision{RevisionKind::MoveFrom, "m 1", "Автор\x07", "2024", "pair\x01"}}, text("q")},
    };
    for (const auto& s : sequences) EXPECT_EQ(round_trip(s), s);
}

TEST(KzxFields, WritingAndReading) {
    // A simple page field has no stored result in the model, so "1" is written as its result. The
    // field's formatting sits on that result run, and the reader takes it from there.
    Inline::Field page{FieldKind::Page, CharProps{.bold = true}};
    EXPECT_EQ(written({page}), R"(<t:p><t:field type="PAGE" instr="PAGE"><t:result><t:r bold="1">1</t:r>)"
                               R"(</t:result></t:field></t:p>)");
    EXPECT_EQ(written({Inline::Field{FieldKind::NumPages, {}}}),
              R"(<t:p><t:field type="NUMPAGES" instr="NUMPAGES"><t:result><t:r>1</t:r></t:result></t:field></t:p>)");

    // The last two flags are written as locked and dirty.
    Inline::FieldStart start{"DATE \\@ \"dd.MM\"", std::nullopt, CharProps{.italic = true}, true, true};
    std::vector<Inline> complex{start, Inline::FieldSeparator{}, text("12.03"), Inline::FieldEnd{}, page};
    EXPECT_EQ(round_trip(complex), complex);

    // The type is matched by exact case: "PAGE" gives a simple field, while "page" is kept as the
    // instruction of a general one. A general field gets its separator and end even with no result
    // element. The value "yes" does not count as true.
    struct Case {
        std::string_view name;
        std::string_view paragraph;
        std::vector<Inline> expected;
    } cases[] = {
        {"page without result", R"(<t:p><t:field type="PAGE"/></t:p>)", {Inline::Field{FieldKind::Page, {}}}},
        {"lower-case type",
         R"(<t:p><t:field type="page"/></t:p>)",
         {Inline::FieldStart{"page"}, Inline::FieldSeparator{}, Inline::FieldEnd{}}},
        {"instruction with result",
         R"(<t:p><t:field instr="DATE" locked="true" dirty="yes"><t:result><t:r>12.03</t:r></t:result></t:field></t:p>)",
         {Inline::FieldStart{"DATE", std::nullopt, {}, true, false}, Inline::FieldSeparator{}, text("12.03"),
          Inline::FieldEnd{}}},
        {"bare field",
         R"(<t:p><t:field/></t:p>)",
         {Inline::FieldStart{}, Inline::FieldSeparator{}, Inline::FieldEnd{}}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.paragraph), c.expected) << c.name;
}

TEST(KzxFields, OdfMetadata) {
    fields::OdfField title;
    title.kind = fields::OdfFieldKind::Title;
    ASSERT_TRUE(title.valid());
    // A start without an end is written as t:field-start on its own and not as an enclosing
    // t:field.
    Inline::FieldStart start{"", title};
    EXPECT_EQ(written({start}), R"(<t:p><t:field-start code=""><t:odf-field kind="title"/></t:field-start></t:p>)");
    EXPECT_EQ(round_trip({start}), std::vector<Inline>{start});

    // Flattens the result to "ok" or the message, so one comparison covers both outcomes.
    auto error = [](std::string_view odf) {
        auto r = content::read_odf_field(el(odf));
        return r ? std::string("ok") : r.error();
    };
    // The kind may carry the "text:" prefix. Unexpected attributes, a missing kind, an unknown
    // kind and stray content are refused, but layout white space inside the element is accepted.
    EXPECT_EQ(error(R"(<t:odf-field kind="text:subject"/>)"), "ok");
    EXPECT_EQ(error(R"(<t:odf-field kind="title" x="1"/>)"), "invalid field metadata");
    EXPECT_EQ(error(R"(<t:odf-field/>)"), "invalid field metadata");
    EXPECT_EQ(error(R"(<t:odf-field kind="footer"/>)"), "unknown ODF field kind");
    EXPECT_EQ(error(R"(<t:odf-field kind="title">x</t:odf-field>)"), "invalid ODF field metadata child");
    EXPECT_EQ(error("<t:odf-field kind=\"title\">\n  </t:odf-field>"), "ok");
    EXPECT_EQ(error(R"(<t:odf-field kind="title"><t:other/></t:odf-field>)"), "invalid ODF field metadata child");
    // With 257 entries the element is refused, for attributes here and for format nodes below,
    // with the same message as a wrong child.
    std::string many = R"(<t:odf-field kind="title">)";
    for (int i = 0; i < 257; ++i) many += R"(<t:field-attr name="a" value="v"/>)";
    EXPECT_EQ(error(many + "</t:odf-field>"), "invalid ODF field metadata child");
    std::string trees = R"(<t:odf-field kind="title">)";
    for (int i = 0; i < 257; ++i) trees += R"(<t:format-node name="n"/>)";
    EXPECT_EQ(error(trees + "</t:odf-field>"), "invalid ODF field metadata child");

    // The part parser must give the same refusals at any depth, before the inline reader runs. A
    // duplicate can be seen only here, since `read_odf_field` is handed a single element.
    auto parse = [](std::string_view content) {
        auto r = parts::parse_part(R"(<w:document xmlns:w="urn:quobrix:write:1" xmlns:t="urn:quobrix:text:1">)" +
                                   std::string(content) + "</w:document>");
        return r ? std::string("ok") : r.error();
    };
    EXPECT_EQ(parse(R"(<t:field-start><t:odf-field kind="title"/><t:odf-field kind="title"/></t:field-start>)"),
              "duplicate ODF field metadata");
    EXPECT_EQ(parse(R"(<t:p><t:field-start><t:odf-field kind="nope"/></t:field-start></t:p>)"),
              "unknown ODF field kind");
    EXPECT_EQ(parse(R"(<t:p><t:field-start><t:odf-field kind="title"><t:invalid-field-metadata/></t:odf-field>)"
                    R"(</t:field-start></t:p>)"),
              "invalid ODF field metadata child");
    // The offset includes the wrapper added by `parse`: its start tag is 71 bytes and "<t:p" is 4
    // more, so the error falls at 75. Changing that wrapper changes this number.
    EXPECT_EQ(parse("<t:p"), R"(XmlError { message: "неверный атрибут / invalid attribute", at: 75 })");
}

TEST(KzxGraphics, PicturesWriteAndReadBack) {
    Inline::Picture plain{.media = "word/media/image1.png", .width = Length{914400}, .height = Length{457200}};
    // The name map replaces the model's media path by the name used in the package; the size is
    // written on both the frame and the image.
    EXPECT_EQ(written({plain}, {{"word/media/image1.png", "media/x.png"}}),
              R"(<t:p><g:inline width="914400" height="457200"><g:image src="media/x.png" width="914400" )"
              R"(height="457200"/></g:inline></t:p>)");
    EXPECT_EQ(round_trip({plain}), std::vector<Inline>{plain});

    Inline::Picture cropped = plain;
    // The sides are left, top, right, bottom, and one non-zero side is enough for the crop to be
    // written.
    cropped.crop = {0, 0, 0, 1};
    cropped.alt = "alt\x03";
    EXPECT_NE(written({cropped}).find(R"(crop="0 0 0 1")"), std::string::npos);
    EXPECT_EQ(round_trip({cropped}), std::vector<Inline>{cropped});

    Inline::Picture floating = plain;
    // Both axes share one Alignment type, so Right on the vertical axis is written as align:bottom
    // and read back as Right.
    floating.anchor = Anchor{.rel_x = AnchorRel::Column,
                             .x = Length{12700},
                             .rel_y = AnchorRel::Paragraph,
                             .align_y = Alignment::Right,
                             .wrap = Wrap::Square};
    EXPECT_EQ(written({floating}),
              R"(<t:p><g:anchor x="12700" y="align:bottom" rel-x="column" rel-y="paragraph" wrap="square" )"
              R"(behind="0" dist-top="0" dist-bottom="0"><g:image src="word/media/image1.png" width="914400" )"
              R"(height="457200"/></g:anchor></t:p>)");
    EXPECT_EQ(round_trip({floating}), std::vector<Inline>{floating});
}

TEST(KzxGraphics, AnchorsReadAs) {
    // Reads a picture with the given anchor attributes and returns its anchor, or a default one
    // when no item was read.
    auto anchor = [](std::string_view attrs) {
        auto items = read(R"(<t:p><g:anchor )" + std::string(attrs) + R"(><g:image src="s"/></g:anchor></t:p>)");
        EXPECT_EQ(items.size(), 1u) << attrs;
        return items.empty() ? Anchor{} : *items[0].as<Inline::Picture>()->anchor;
    };
    // "behind" is stored as two facts, no wrapping plus a flag. "through" is read as Tight, and an
    // unknown wrap as None.
    Anchor behind = anchor(R"(wrap="behind")");
    EXPECT_EQ(behind.wrap, Wrap::None);
    EXPECT_TRUE(behind.behind);
    EXPECT_EQ(anchor(R"(wrap="through")").wrap, Wrap::Tight);
    EXPECT_EQ(anchor(R"(wrap="odd")").wrap, Wrap::None);
    // An x-offset is ignored when x holds no alignment text. Below, "align:middle" is not a
    // horizontal alignment, so the alignment stays unset and the offset 5 becomes x.
    EXPECT_EQ(anchor(R"(m:x-attrs="x-offset=5")").x, Length{0});
    Anchor middle = anchor(R"(x="align:middle" m:x-attrs="x-offset=5")");
    EXPECT_EQ(middle.align_x, std::nullopt);
    EXPECT_EQ(middle.x, Length{5});
    // The value in m:x-attrs wins over the plain attribute.
    EXPECT_EQ(anchor(R"(rel-x="page" m:x-attrs="rel-x=paragraph")").rel_x, AnchorRel::Paragraph);
    EXPECT_EQ(anchor(R"(rel-y="nowhere")").rel_y, AnchorRel::Margin);

    // With both an offset and an alignment, the plain attribute takes the offset and m:x-attrs the
    // alignment. Start is written as left, so it comes back as Left: this is one change the round
    // trip makes on purpose.
    Inline::Picture start{.media = "m", .anchor = Anchor{.x = Length{3}, .align_x = Alignment::Start}};
    EXPECT_NE(written({start}).find(R"(x="3")"), std::string::npos);
    EXPECT_NE(written({start}).find("x-align=left"), std::string::npos);
    Inline::Picture left = start;
    left.anchor->align_x = Alignment::Left;
    EXPECT_EQ(round_trip({start}), std::vector<Inline>{left});
}

TEST(KzxGraphics, ShapesAndForeignObjects) {
    Shape shape;
    shape.kind = ShapeKind::Ellipse;
    shape.width = Length{10};
    shape.height = Length{20};
    shape.insets = {Length{91440}, Length{45720}, Length{91440}, Length{45720}};
    EXPECT_EQ(written({Inline::Shape{shape}}),
              R"(<t:p><g:inline width="10" height="20"><g:shape preset="ellipse" width="10" height="20" )"
              R"(m:x-attrs="insets=91440,45720,91440,45720"/></g:inline></t:p>)");
    // Gives the shape fill, line, insets, text and an anchor so that losing any of them breaks the
    // comparison.
    shape.fill = 0x00FF00;
    shape.line = Border{Length{1}, 0x123456, Length{2}};
    shape.insets = {Length{1}, Length{2}, Length{3}, Length{4}};
    Paragraph inside;
    inside.inlines.push_back(text("in box"));
    shape.blocks.emplace_back(inside);
    shape.props.bold = true;
    shape.anchor = Anchor{.rel_x = AnchorRel::Line, .rel_y = AnchorRel::Character, .behind = true};
    EXPECT_EQ(round_trip({Inline::Shape{shape}}), std::vector<Inline>{Inline::Shape{shape}});

    // The frame is given the size 1 by 2, which lets the width="9" case show that a size on the
    // shape itself wins. An unknown graphic yields no item, returned as nullopt.
    auto shape_of = [](std::string_view graphic) {
        auto items = read(R"(<t:p><g:inline width="1" height="2">)" + std::string(graphic) + "</g:inline></t:p>");
        return items.empty() ? std::optional<Shape>() : std::optional<Shape>(*items[0].as<Inline::Shape>()->shape);
    };
    EXPECT_EQ(shape_of(R"(<g:shape preset="roundRect"/>)")->kind, ShapeKind::RoundRect);
    // Three insets are too few, so the default comes back. In the next case the unreadable "x" is
    // skipped and the other four values fill the sides.
    EXPECT_EQ(shape_of(R"(<g:shape m:x-attrs="insets=1,2,3"/>)")->insets[0], Length{91440});
    EXPECT_EQ(shape_of(R"(<g:shape m:x-attrs="insets=1,2,x,3,4"/>)")->insets[3], Length{4});
    EXPECT_EQ(shape_of(R"(<g:text-box><t:p/></g:text-box>)")->blocks.size(), 1u);
    EXPECT_EQ(shape_of(R"(<g:shape><t:p/><t:p/></g:shape>)")->blocks.size(), 2u);
    EXPECT_EQ(shape_of(R"(<g:shape width="9"/>)")->width, Length{9});
    EXPECT_EQ(shape_of(R"(<g:other/>)"), std::nullopt);
    // An unrecognised m:x source does not stop the reader, and the image is chosen although a
    // shape follows it.
    EXPECT_TRUE(read(R"(<t:p><g:anchor><m:x source="pptx/chart"/><g:image/><g:shape/></g:anchor></t:p>)")[0]
                    .as<Inline::Picture>());

    Foreign chart;
    chart.kind = ForeignKind::Chart;
    chart.xml = "<c:chart r:id=\"rId1\"/>";
    // Relationships are written as id=type=target joined by ";", with "ext:" before an external
    // target. The characters ";", "=" and "%" inside a field are percent-escaped, otherwise the
    // list could not be split again.
    chart.rels = {{"rId1", "http://x/chart", "charts/chart1.xml", false}, {"rId2", "t;=%", "http://a?b=c;d", true}};
    chart.width = Length{5};
    chart.height = Length{6};
    EXPECT_EQ(written({Inline::Foreign{chart}}),
              R"(<t:p><g:inline width="5" height="6"><m:x source="ooxml/chart" )"
              R"(part="rId1=http://x/chart=charts/chart1.xml;rId2=t%3B%3D%25=ext:http://a?b%3Dc%3Bd">)"
              R"(&lt;c:chart r:id="rId1"/&gt;</m:x></g:inline></t:p>)");
    EXPECT_EQ(round_trip({Inline::Foreign{chart}}), std::vector<Inline>{Inline::Foreign{chart}});
    // An anchor has no size attributes and a foreign object no image to hold them, so the size
    // moves to m:x-attrs.
    chart.anchor = Anchor{};
    chart.kind = ForeignKind::Other;
    EXPECT_NE(written({Inline::Foreign{chart}}).find("width=5;height=6"), std::string::npos);
    EXPECT_EQ(round_trip({Inline::Foreign{chart}}), std::vector<Inline>{Inline::Foreign{chart}});
    // Of the four pieces, one of them empty, two are kept; a bad piece does not discard the rest.
    EXPECT_EQ(content::read_foreign("a=b;c=d=e;;f=g=h=i").size(), 2u);
}

TEST(KzxGraphics, CropValidation) {
    // Any white space may separate or surround the four numbers, and a single sign is allowed.
    // 2147483648 is one more than a signed 32-bit integer can hold.
    struct Case {
        std::string_view crop;
        bool valid;
    } cases[] = {{"0 0 0 1", true},  {" -1\t+2  3 4 ", true},     {"1 2 3", false},    {"1 2 3 4 5", false},
                 {"1 2 3 x", false}, {"1 2 3 2147483648", false}, {"1 2 3 +-4", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(content::image_crop(c.crop).has_value(), c.valid) << c.crop;
        // The same text is tried inside a whole part, so the parser and `image_crop` cannot drift
        // apart on what they accept.
        auto part = parts::parse_part(R"(<t:p xmlns:t="urn:quobrix:text:1" xmlns:g="urn:quobrix:graphic:1">)"
                                      R"(<g:inline><g:image crop=")" +
                                      std::string(c.crop) + R"("/></g:inline></t:p>)");
        EXPECT_EQ(part ? "" : part.error(),
                  c.valid ? "" : "g:image crop requires four signed L/T/R/B integers in 1/1000 percent")
            << c.crop;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
