// Model documents that exercise the body writers, shared by the round trip
// and the checks with other programs.
#pragma once

#include <map>
#include <string>

#include "picture_bytes.h"
#include "read_support.h"
#include "write_support.h"

namespace write_fixtures {

using namespace write_support;

inline Document lists_tables_notes() {
    Document doc;
    auto body = style("Body Text");
    // 12700 is one point in the model's length unit, so lengths here read as 12700 times points:
    // 6pt of space after.
    body.para_props.space_after = Length{12700 * 6};
    doc.styles.styles.emplace("Body Text", body);
    // This name is "Body Text" with its space spelled as the escape _x0020_. A writer that escapes
    // names that way must still keep the two styles apart; italic shows which one a paragraph got.
    auto clash = style("Body_x0020_Text");
    clash.char_props.italic = true;
    doc.styles.styles.emplace("Body_x0020_Text", clash);
    auto strong = style("Strong", styles::StyleKind::Character);
    strong.char_props.bold = true;
    doc.styles.styles.emplace("Strong", strong);
    add_list(doc, 4);
    Section s;
    CharProps strong_run;
    strong_run.style = "Strong";
    s.blocks.push_back(para({text("Plain  text "), text("strong", strong_run)}, "Body Text"));
    // Bold like Strong, plus italic, but with no style name, so a run formatted directly stands
    // beside one formatted by style.
    CharProps direct = bold();
    direct.italic = true;
    s.blocks.push_back(para({text("other "), text("direct", direct)}, "Body_x0020_Text"));
    // One list, id 4 as added above, goes down a level, is interrupted by a plain paragraph and
    // resumes at the first level.
    s.blocks.push_back(numbered("one", 4, 0));
    s.blocks.push_back(numbered("two", 4, 1));
    s.blocks.push_back(para({text("between")}));
    s.blocks.push_back(numbered("three", 4, 0));
    Table t;
    t.grid = {Length{12700 * 100}, Length{12700 * 100}};
    t.borders->top = styles::Border{Length{12700}, 0x336699, {}};
    TableCell a;
    a.blocks.push_back(para({text("a")}));
    a.vmerge = VMerge::Restart;
    TableCell b;
    b.blocks.push_back(para({text("b")}));
    b.fill = 0xEEEEEE;
    // Lies under a, which restarts the vertical merge, and keeps the second row at two cells for
    // the two grid columns. wide fills both with span 2, so each row covers the grid.
    TableCell covered;
    covered.vmerge = VMerge::Continue;
    TableCell c;
    c.blocks.push_back(para({text("c")}));
    TableCell wide;
    wide.span = 2;
    wide.blocks.push_back(para({text("wide")}));
    t.rows.push_back(TableRow{.header = true, .cells = {a, b}});
    t.rows.push_back(TableRow{.cells = {covered, c}});
    t.rows.push_back(TableRow{.cells = {wide}});
    s.blocks.push_back(t);
    s.blocks.push_back(
        para({text("tab"), Inline::Tab{}, text("after"), Inline::Break{BreakType::Line, {}}, text("line")}));
    s.blocks.push_back(para({text("see "), Inline::LinkStart{{LinkTarget::Kind::Url, "https://example.org/"}, ""},
                             text("link"), Inline::LinkEnd{}}));
    // The keys must equal the NoteRef ids below; the endnote flag tells which map an id belongs
    // to, and "2" exists only among the endnotes.
    doc.footnotes["1"] = {para({text("note text")})};
    doc.endnotes["2"] = {para({text("end text")})};
    s.blocks.push_back(
        para({text("noted"), Inline::NoteRef{.id = "1"}, text(" end"), Inline::NoteRef{.id = "2", .endnote = true}}));
    s.headers.default_page = std::vector<Block>{para({text("head")})};
    s.footers.default_page = std::vector<Block>{para({Inline::Field{FieldKind::Page, {}}})};
    // Copies s, so headers, footers and blocks have to be filled in before this point.
    doc.sections.push_back(s);
    return doc;
}

inline Revision revision(std::string id, RevisionKind kind) {
    return Revision{.kind = kind, .id = std::move(id), .author = "Ann", .date = "2024-03-04T05:06:07Z"};
}

// Deletions that balance, that stay open across paragraphs, that a page
// break splits, and ends that match nothing; deleted words are "goneN".
inline Document changes() {
    Document doc;
    Revision d1 = revision("1", RevisionKind::Delete);
    Revision d2 = revision("2", RevisionKind::Delete);
    Revision i3 = revision("3", RevisionKind::Insert);
    Section s;
    s.blocks.push_back(para({text("keep "), Inline::RevisionStart{d1}, text("gone1"), Inline::RevisionEnd{d1.kind, "1"},
                             Inline::RevisionEnd{RevisionKind::Insert, "9"}, text(" live1")}));
    // d2 opens here and closes two paragraphs on. The paragraph between has no marker of its own,
    // so only the change carried over shows that gone3 is deleted.
    s.blocks.push_back(para({text("live2 "), Inline::RevisionStart{d2}, text("gone2")}));
    s.blocks.push_back(para({text("gone3")}));
    s.blocks.push_back(para({text("gone4"), Inline::Break{BreakType::Page, {}}, text("gone5"),
                             Inline::RevisionEnd{d2.kind, "2"}, text(" live3")}));
    s.blocks.push_back(para({Inline::RevisionStart{i3}, text("added"), Inline::Break{BreakType::Column, {}},
                             text("more"), Inline::RevisionEnd{i3.kind, "3"}}));
    doc.sections.push_back(s);
    return doc;
}

inline Document drawings(codec_odf::write::MediaPaths& media) {
    Document doc;
    // The same key has to appear in doc.media, in media and in pic.media below. The caller's map
    // is filled here, so a writer given that map can find the picture's path in the package.
    doc.media["word/media/p.png"] = {"image/png", picture_bytes::png_signature_and_ihdr(40, 20)};
    media["word/media/p.png"] = "Pictures/p.png";
    doc.comments["1"] = Comment{.author = "Rev", .date = "2024-01-01T10:00:00Z", .blocks = {para({text("remark")})}};
    // This id and the next are distinct, but become one if the space is escaped as _x0020_ and
    // text that already looks like the escape is left alone.
    doc.comments["a b"] = Comment{.author = "Rev", .blocks = {para({text("other remark")})}};
    doc.comments["a_x0020_b"] = Comment{.author = "Rev", .blocks = {para({text("third remark")})}};
    add_list(doc, 7, true);
    auto heading = style("Heading 1");
    heading.para_props.outline_level = 0;
    // Refers to list 7, added above; the heading paragraph names no list itself and gets its
    // number through this style.
    heading.para_props.numbering = styles::NumRef{7, 0};
    doc.styles.styles.emplace("Heading 1", heading);
    Section s;
    s.blocks.push_back(para({text("Title")}, "Heading 1"));
    Inline::Picture pic;
    pic.media = "word/media/p.png";
    pic.width = Length{12700 * 40};
    pic.height = Length{12700 * 20};
    pic.crop = {1000, 2000, 0, 0};
    pic.alt = "a picture";
    Shape box;
    box.width = box.height = Length{12700 * 50};
    box.blocks.push_back(para({text("boxed")}));
    // box has an anchor and floats; the ellipse below has none and stays in line.
    box.anchor =
        Anchor{.rel_x = styles::AnchorRel::Character, .rel_y = styles::AnchorRel::Paragraph, .wrap = Wrap::Square};
    Shape ellipse;
    ellipse.kind = ShapeKind::Ellipse;
    ellipse.width = ellipse.height = Length{12700 * 30};
    ellipse.fill = 0xFF8800;
    s.blocks.push_back(para({text("picture "), pic, Inline::Shape{box}, Inline::Shape{ellipse}}));
    s.blocks.push_back(
        para({Inline::CommentStart{"1"}, text("commented"), Inline::CommentEnd{"1"}, Inline::CommentRef{"1", {}},
              Inline::CommentStart{"a b"}, text("x"), Inline::CommentEnd{"a b"}, Inline::CommentStart{"a_x0020_b"},
              text("y"), Inline::CommentEnd{"a_x0020_b"}}));
    // A paragraph without a frame follows this one, so text that wrongly stayed in the frame would
    // show.
    Paragraph framed = para({text("framed")});
    framed.props.frame = styles::Frame{
        .width = Length{12700 * 100}, .rel_x = styles::AnchorRel::Margin, .rel_y = styles::AnchorRel::Paragraph};
    s.blocks.push_back(framed);
    s.blocks.push_back(para({text("after frame")}));
    fields::OdfField date;
    // style:data-style-name must match the style:name of the child element below, N1 in both, or
    // the field would point at no date format.
    date.attrs = {{"style:data-style-name", "N1"}, {"text:date-value", "2024-01-02"}, {"text:fixed", "true"}};
    date.children = {read_support::element(
        R"(<number:date-style style:name="N1"><number:year number:style="long"/></number:date-style>)")};
    s.blocks.push_back(para(
        {Inline::FieldStart{.code = "DATE", .odf = date}, Inline::FieldSeparator{}, text("2024"), Inline::FieldEnd{}}));
    doc.sections.push_back(s);
    return doc;
}

}  // namespace write_fixtures
