/*
 * Builds six in-memory documents and hands them out keyed by the .docx name each is to be written
 * under. Each builder starts from a fresh Document and shares no state with the others, so they
 * can be called in any order. Inside a builder, parts refer to each other by plain strings and
 * ids: a run or paragraph names a style id, a picture a media key, a link a bookmark, and an end
 * mark the id of its start. These must be changed together. Blocks, rows and cells are mostly
 * copied into their parents, so an object has to be complete before it is added.
 */
#pragma once
// The documents the reference checks write: every inline kind, every run and
// paragraph property, tables with spans, merges, nesting and a default table
// style, pictures and shapes, sections with all header and footer slots,
// kept parts and media of several types.

#include "codec-ooxml/docx_write/xml_text.h"
#include "pictures.h"
#include "writer_fixture.h"

#include <map>
#include <string>

namespace docx_write_test {

// Lets one run set a single property inside an argument list. The callable must take CharProps by
// reference; with a by-value parameter its change would be lost and the run would come out plain.
inline CharProps run_props(auto set) {
    CharProps c;
    set(c);
    return c;
}

inline Document runs_document() {
    Document doc;
    Section s;
    // Bold false and the empty highlight are explicit "off" values, not unset ones. 130175 EMU is
    // 10.25 points, or 20.5 half-points, which w:sz cannot hold exactly, while 177800 is an even
    // 14 points.
    s.blocks.push_back(
        para({text("plain "), text("bold", run_props([](CharProps& c) { c.bold = true; })),
              text(" off", run_props([](CharProps& c) { c.bold = false; })),
              text(" italic", run_props([](CharProps& c) { c.italic = true; })),
              text(" under", run_props([](CharProps& c) { c.underline = true; })),
              text(" 14pt", run_props([](CharProps& c) { c.size = Length{177800}; })),
              text(" 10.25pt", run_props([](CharProps& c) { c.size = Length{130175}; })),
              text(" red", run_props([](CharProps& c) { c.color = 0xC00000; })),
              text(" mark", run_props([](CharProps& c) { c.highlight = std::optional<uint32_t>(0xFEFE10); })),
              text(" nomark", run_props([](CharProps& c) { c.highlight = std::optional<uint32_t>(); }))}));
    CharProps all;
    // Matches the id of the character style added to doc.styles further down. That style sets bold
    // too, so the run has the property both directly and through its style.
    all.style = "Strong";
    all.fonts = FontSet{"Arial", "Arial", "MS Mincho", "Arial", std::nullopt};
    all.bold = all.bold_cs = all.italic = all.italic_cs = all.caps = all.strike = true;
    all.color = 0x1F3864;
    all.kern = 24;
    all.position = Length{12700};
    all.size = Length{152400};
    all.size_cs = Length{152400};
    // Underline and rtl are set to false among properties that are on, so the explicit off form is
    // covered in a full property list too.
    all.underline = false;
    all.vert_align = VertAlign::Superscript;
    all.rtl = false;
    all.lang = "ru-RU";
    all.lang_east_asia = "ja-JP";
    all.lang_bidi = "ar-SA";
    s.blocks.push_back(
        para({text("every property", all), text(" hidden", run_props([](CharProps& c) { c.hidden = true; }))}));
    // The character \x01 is not allowed in XML 1.0, even as a character reference, so the writer
    // cannot pass it through and still give a readable part. Both bookmark marks carry id 7, which
    // pairs them.
    Paragraph p = para({text("Tab"), Inline::Tab{}, text("line"), Inline::Break{BreakType::Line, {}}, text("page "),
                        Inline::Field{FieldKind::Page, {}}, text(" of "), Inline::Field{FieldKind::NumPages, {}},
                        text(" ctl\x01"
                             "x"),
                        Inline::BookmarkStart{7, "mark"}, text("in mark"), Inline::BookmarkEnd{7}});
    p.props.keep_next = true;
    p.props.keep_lines = false;
    p.props.page_break_before = false;
    p.props.widow_control = true;
    // The two borders differ in width, 1 point and half a point, and only the first has a space,
    // of 2 points. The other two sides stay unset.
    p.props.borders = ParaBorders{Border{Length{12700}, 0xFF0000, Length{25400}}, Border{Length{6350}, 0, Length{}},
                                  std::nullopt, std::nullopt};
    p.props.shading = 0xEEECE1;
    p.props.tabs = std::vector<TabStop>{{Length{1270000}, TabAlign::Right, TabLeader::Dot}};
    p.props.space_before = Length{127000};
    p.props.space_after = Length{63500};
    // Automatic line spacing counts in 240ths of a line, so 276 stands for 1.15 lines.
    p.props.line = LineRule::automatic(276);
    p.props.indent_left = Length{360000};  // 1 cm: 566.9 twips
    p.props.indent_right = Length{0};
    // A negative first-line indent is a hanging one. With 1 cm on the left, the first line starts
    // at 0.5 cm. In twips it is -283.5, so the rounding of negative values is covered as well.
    p.props.indent_first = Length{-180000};
    p.props.contextual_spacing = true;
    p.props.align = Alignment::Justify;
    p.props.outline_level = 1;
    // Formats the paragraph mark only; the text runs above stay as they are.
    p.mark.bold = true;
    s.blocks.push_back(p);
    Paragraph framed = para({text("framed")});
    Frame f;
    f.width = Length{1440000};
    f.wrap = Wrap::Square;
    f.rel_x = AnchorRel::Margin;
    f.x = Length{360000};
    framed.props.frame = f;
    framed.props.align = Alignment::Right;
    // Left-to-right is stated explicitly next to a right alignment, because in this format the
    // meaning of left and right in w:jc depends on the paragraph's direction.
    framed.props.bidi = false;
    s.blocks.push_back(framed);
    Paragraph empty_tabs = para({text("empty tab list")});
    // An empty list differs from an unset one: the property is present but holds no tab stops.
    empty_tabs.props.tabs = std::vector<TabStop>{};
    empty_tabs.props.align = Alignment::Left;
    s.blocks.push_back(empty_tabs);
    doc.sections.push_back(s);
    Style strong;
    strong.id = "Strong";
    strong.name = "Strong Run";
    strong.kind = StyleKind::Character;
    strong.char_props.bold = true;
    // The map key and the style's own id have to agree, since runs look the style up by that id.
    doc.styles.styles["Strong"] = strong;
    doc.settings.compat_mode = 15;
    doc.settings.do_not_use_html_auto_spacing = true;
    // One compatibility switch is set to false between others set to true, so a written "off" is
    // covered for settings too.
    doc.settings.suppress_spacing_before_after_page_break = false;
    doc.settings.split_page_break_and_paragraph_mark = true;
    doc.settings.auto_hyphenation = true;
    doc.settings.default_tab = Length{360000};
    return doc;
}

// Empty text leaves the cell without blocks, not with a paragraph holding an empty run. The
// merged-away cell in tables_document relies on this, and the writer supplies the paragraph a cell
// must have.
inline TableCell cell(std::string t, uint16_t span = 1, VMerge merge = VMerge::None) {
    TableCell c;
    c.span = span;
    c.vmerge = merge;
    if (!t.empty()) c.blocks.push_back(para({text(std::move(t))}));
    return c;
}

inline Document tables_document() {
    Document doc;
    Style grid;
    grid.id = "Grid";
    grid.name = "Grid Table";
    grid.kind = StyleKind::Table;
    // The outer table below names no style, so it takes this one as the default, whereas the
    // nested table names "Grid" outright. Both ways of reaching a table style are covered.
    grid.is_default = true;
    grid.table_borders = TableBorders{};
    grid.table_borders->inside_h = Border{Length{6350}, 0x808080, Length{}};
    grid.cell_margins = CellMargins{std::nullopt, Length{108000}, std::nullopt, Length{108000}};
    grid.cant_split = true;
    doc.styles.styles["Grid"] = grid;
    Table t;
    // Three columns, and each row has to add up to three: 2 + 1 in the first, 1 + 1 + 1 in the
    // second, and two cells plus grid_after 1 in the third.
    t.grid = {Length{1440000}, Length{1440000}, Length{900000}};
    t.borders->top = Border{Length{12700}, 0, Length{}};
    // States that there is no left border, which is different from leaving the side to the table
    // style.
    t.borders->left = std::optional<Border>();
    t.cell_margins.top = Length{36000};
    t.indent = Length{90000};
    t.align = TableAlign::Center;
    TableRow r1;
    r1.header = true;
    // Overrides the cant_split that the default table style turns on, so the false must be written
    // and not dropped as a default.
    r1.cant_split = false;
    r1.height = RowHeight{Length{360000}, false};
    r1.cells = {cell("wide", 2), cell("down", 1, VMerge::Restart)};
    r1.cells[0].fill = 0xDDEEFF;
    // 2880000 is twice 1440000, so the width of the spanning cell agrees with the two grid columns
    // it covers.
    r1.cells[0].width = Length{2880000};
    TableRow r2;
    // The third cell continues the merge started by "down" in the row above. Both sit in the third
    // grid column, which they must for the merge to join.
    r2.cells = {cell("a"), cell("b"), cell("", 1, VMerge::Continue)};
    r2.cells[0].borders.bottom = Border{Length{19050}, 0x00B050, Length{}};
    r2.cells[1].valign = CellVAlign::Center;
    r2.cells[1].margins.left = Length{72000};
    Table inner;
    inner.style = "Grid";
    inner.grid = {Length{600000}};
    TableRow ir;
    ir.cells = {cell("inner")};
    inner.rows = {ir};
    TableRow r3;
    r3.height = RowHeight{Length{300000}, true};
    r3.grid_after = 1;
    TableCell nest = cell("outer");
    nest.blocks.push_back(inner);
    // WordprocessingML wants a paragraph at the end of a cell, so the nested table may not be its
    // last block.
    nest.blocks.push_back(para({text("after inner")}));
    r3.cells = {nest, cell("c")};
    t.rows = {r1, r2, r3};
    Section s;
    s.blocks.push_back(para({text("before table")}));
    s.blocks.push_back(t);
    // With a second section, the first one's properties belong in the last paragraph of that
    // section. The first section ends in a table, so there is no paragraph at hand to carry them.
    Section second;
    second.blocks.push_back(para({text("second section")}));
    doc.sections = {s, second};
    return doc;
}

inline Document drawings_document() {
    Document doc;
    doc.media["word/media/a.png"] = Media{"image/png", tiny_png()};
    doc.media["word/media/b.jpeg"] = Media{"image/jpeg", tiny_jpeg()};
    doc.media["word/media/c.gif"] = Media{"image/gif", tiny_gif()};
    Inline::Picture inline_pic;
    // Must be a key of doc.media; the picture holds only the name, not the bytes. The same picture
    // is used twice, in the body text and inside the text box.
    inline_pic.media = "word/media/a.png";
    inline_pic.width = Length{914400};
    inline_pic.height = Length{685800};
    // Quotes and an ampersand end up in an attribute and have to be escaped there.
    inline_pic.alt = "inline \"png\" & more";
    inline_pic.crop = {10000, 0, 5000, 2500};
    Inline::Picture anchored;
    anchored.media = "word/media/b.jpeg";
    anchored.width = Length{914400};
    anchored.height = Length{685800};
    Anchor a;
    a.rel_x = AnchorRel::Column;
    a.x = Length{180000};
    a.rel_y = AnchorRel::Paragraph;
    a.y = Length{90000};
    a.wrap = Wrap::Square;
    a.dist_top = Length{45720};
    anchored.anchor = a;
    // Copies the anchor along with the picture, so the arrows below act on an anchor that is set
    // and leave "anchored" unchanged.
    Inline::Picture tight = anchored;
    tight.media = "word/media/c.gif";
    tight.anchor->wrap = Wrap::Tight;
    // The copied offset of 180000 remains next to this alignment, and the alignment takes
    // precedence when the position is written.
    tight.anchor->align_x = Alignment::Right;
    tight.anchor->rel_x = AnchorRel::Margin;
    tight.anchor->behind = true;
    Shape box;
    box.width = Length{1828800};
    box.height = Length{914400};
    box.fill = 0xFFF2CC;
    box.line = Border{Length{12700}, 0x2F5496, Length{}};
    box.insets = {Length{91440}, Length{45720}, Length{91440}, Length{45720}};
    // Puts an inline picture inside a shape's text, so one drawing is nested in another. The box
    // itself has no anchor and sits in the line, unlike the ellipse.
    box.blocks.push_back(para({text("text in box"), inline_pic}));
    Shape ellipse;
    ellipse.kind = ShapeKind::Ellipse;
    ellipse.width = Length{914400};
    ellipse.height = Length{914400};
    ellipse.anchor = a;
    ellipse.anchor->wrap = Wrap::TopBottom;
    Section s;
    s.blocks.push_back(para({text("pictures "), inline_pic, text(" anchored "), anchored, tight}));
    s.blocks.push_back(para({text("shapes "), Inline::Shape{box}, Inline::Shape{ellipse}}));
    doc.sections.push_back(s);
    return doc;
}

inline Document sections_document() {
    Document doc;
    Section a;
    a.blocks = {para({text("first section")})};
    a.headers.default_page = std::vector<Block>{para({text("header A")})};
    a.headers.first_page = std::vector<Block>{para({text("first header A")})};
    a.headers.even_page = std::vector<Block>{para({text("even header A")})};
    a.footers.default_page = std::vector<Block>{para({text("footer A "), Inline::Field{FieldKind::Page, {}}})};
    // An empty list is a footer that exists without blocks. An unset slot would mean no footer of
    // its own, so the two must not be merged.
    a.footers.first_page = std::vector<Block>{};
    a.footers.even_page = std::vector<Block>{para({text("even footer A")})};
    a.title_page = true;
    a.props.margin_left = Length{1080000};  // 3 cm: 1700.8 twips
    a.props.page_number_format = numbering::NumFormat::LowerRoman;
    // With the lower roman format, numbering begins at iii.
    a.props.page_number_start = 3;
    Section b;
    b.blocks = {para({text("landscape section")})};
    b.props.landscape = true;
    // The width is already the longer side. The landscape flag describes the page and does not ask
    // for the two sides to be swapped.
    b.props.page_width = Length{10692000};  // A4 across, 29.7 cm
    b.props.page_height = Length{7560000};
    b.props.start = SectionStart::OddPage;
    b.props.columns = 2;
    b.props.column_separator = true;
    // Only the default header is set. By the rules of the format, the slots a section leaves out
    // carry on from the section before it, and section c sets none at all.
    b.headers.default_page = std::vector<Block>{para({text("header B")})};
    Section c;
    c.blocks = {para({text("continuous")})};
    c.props.start = SectionStart::Continuous;
    c.props.margin_top = Length{720000};
    c.props.gutter = Length{36000};
    doc.sections = {a, b, c};
    return doc;
}

inline Document kept_document() {
    Document doc;
    Style normal;
    normal.id = "Normal";
    // Ids and names differ throughout these styles, and based_on, next and the paragraphs use the
    // ids. Mixing up the two would break the links.
    normal.name = "Body Plain";
    normal.is_default = true;
    normal.para_props.space_after = Length{101600};
    Style heading;
    heading.id = "H1";
    heading.name = "Chapter \"One\" & Co";
    heading.based_on = "Normal";
    heading.next = "Normal";
    heading.para_props.keep_next = true;
    heading.para_props.outline_level = 0;
    heading.char_props.size = Length{203200};
    heading.char_props.bold = true;
    Style quote;
    quote.id = "Quote";
    quote.name = "Quote Text";
    // Makes a chain of three, Quote on H1 on Normal, so Quote also inherits bold, keep_next and
    // the space after, while setting its own alignment and direction.
    quote.based_on = "H1";
    quote.para_props.align = Alignment::Left;
    quote.para_props.bidi = true;
    doc.styles.styles = {{"Normal", normal}, {"H1", heading}, {"Quote", quote}};
    doc.styles.char_defaults.size = Length{139700};
    doc.styles.char_defaults.fonts =
        FontSet{"Liberation Serif", "Liberation Serif", std::nullopt, std::nullopt, std::nullopt};
    // An explicit 0 in the defaults, which Normal overrides with 101600 EMU, or 8 points.
    doc.styles.para_defaults.space_after = Length{0};
    doc.styles.theme_fonts.minor_latin = "Liberation Serif";
    doc.styles.theme_fonts.major_latin = "Liberation Sans";
    doc.styles.theme_fonts.major_scripts = {{"Cyrl", "Liberation Sans"}};
    doc.media["word/media/d.png"] = Media{"image/png", tiny_png()};
    // Filler bytes, not a real picture. Neither this entry nor f.bin is used by any paragraph;
    // only d.png is, so media without a reference must be carried along as well.
    doc.media["word/media/e.emf"] = Media{"image/x-emf", std::vector<uint8_t>(600, 1)};
    doc.media["word/media/f.bin"] = Media{"application/octet-stream", {1, 2, 3}};
    const std::string item = "<root xmlns=\"urn:x\"><v>1</v></root>";
    // Both kept parts hang off word/document.xml. This one gives its relationship type as a full
    // URI, while webSettings below uses a short name, so both spellings are covered.
    doc.raw_parts["customXml/item1.xml"] =
        RawPart{"", Bytes(item.begin(), item.end()), "word/document.xml",
                "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml"};
    const std::string web = std::string(codec_ooxml::docx_write::DECLARATION) +
                            "<w:webSettings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"/>";
    doc.raw_parts["word/webSettings.xml"] =
        RawPart{"application/vnd.openxmlformats-officedocument.wordprocessingml.webSettings+xml",
                Bytes(web.begin(), web.end()), "word/document.xml", "webSettings"};
    Section s;
    Paragraph h = para({text("Heading text")});
    h.style = "H1";
    Paragraph q = para({text("Quoted")});
    q.style = "Quote";
    Inline::Picture pic;
    pic.media = "word/media/d.png";
    pic.width = pic.height = Length{360000};
    s.blocks = {h, q, para({text("picture "), pic})};
    doc.sections.push_back(s);
    return doc;
}

inline Document marks_document() {
    Document doc;
    Revision ins;
    ins.kind = RevisionKind::Insert;
    ins.id = "1";
    ins.author = "Ann & \"Bo\"";
    ins.date = "2024-05-01T10:00:00Z";
    // Copies author and date from the insertion, so only kind and id differ between the two
    // changes.
    Revision del = ins;
    del.kind = RevisionKind::Delete;
    del.id = "two";  // not a number: written as one above the largest
    Inline::FieldStart field;
    // The code begins and ends with a space and contains a backslash and quotes, all of which have
    // to survive in the written field.
    field.code = " DATE \\@ \"d MMMM\" ";
    Section s;
    // The second link points to "target", which is bookmarked only two paragraphs later, so links
    // may refer forward. In the last paragraph the link ends before the change that began inside
    // it; XML elements cannot overlap, so the change has to be split at the end of the link.
    s.blocks = {
        para({text("see "),
              Inline::LinkStart{LinkTarget{LinkTarget::Kind::Url, "https://example.test/a?b=1&c=2"}, "tip"},
              text("the site"), Inline::LinkEnd{}, text(" and "),
              Inline::LinkStart{LinkTarget{LinkTarget::Kind::Bookmark, "target"}, ""}, text("the mark"),
              Inline::LinkEnd{}}),
        para({text("kept "), Inline::RevisionStart{ins}, text("inserted"),
              Inline::RevisionEnd{RevisionKind::Insert, "1"}, text(" "), Inline::RevisionStart{del}, text("deleted"),
              Inline::RevisionEnd{RevisionKind::Delete, "two"}, text(" end")}),
        para({Inline::BookmarkStart{1, "target"}, text("field: "), field, Inline::FieldSeparator{}, text("1 May"),
              Inline::FieldEnd{}, Inline::BookmarkEnd{1}}),
        // A link and a change that cross.
        para({Inline::LinkStart{LinkTarget{LinkTarget::Kind::Url, "https://example.test/x"}, ""},
              Inline::RevisionStart{ins}, text("linked insert"), Inline::LinkEnd{}, text(" insert only"),
              Inline::RevisionEnd{RevisionKind::Insert, "1"}}),
    };
    doc.sections.push_back(s);
    return doc;
}

// Builds all documents anew on each call and returns them by value, so a caller may alter its copy
// freely. Iteration follows the file names, starting with drawings.docx, not the order of
// insertion here.
inline std::map<std::string, Document> fixture_set() {
    std::map<std::string, Document> out;
    out.emplace("runs.docx", runs_document());
    out.emplace("tables.docx", tables_document());
    out.emplace("drawings.docx", drawings_document());
    out.emplace("sections.docx", sections_document());
    out.emplace("kept.docx", kept_document());
    out.emplace("marks.docx", marks_document());
    return out;
}

}  // namespace docx_write_test
