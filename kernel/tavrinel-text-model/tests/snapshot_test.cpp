// Snapshot forms: golden bytes written from the field tables, round trips of
// a rich document, and forged snapshots that must fail cleanly.
#include <gtest/gtest.h>

// Designated initializers name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <sstream>

#include "tavrinel-text-model/snapshot.h"

#include "tavrinel-base/try.h"

namespace tavrinel_text_model {
namespace TAVRINEL_FILE_LOCAL {

using styles::emu;
using tavrinel_wire::Bytes;
using tavrinel_wire::WireError;

// "01 0A" -> {0x01, 0x0A}; "z21" stands for 21 zero bytes.
Bytes hex(const std::string& text) {
    // Tokens are split on whitespace, so the spacing in the golden strings is free and serves to
    // group fields. The count after 'z' is decimal while the other tokens are base 16: "z10" is
    // ten zeros and "10" is the byte 16. A token above FF would lose its high bits in the cast
    // without an error.
    Bytes out;
    std::stringstream in(text);
    std::string tok;
    while (in >> tok) {
        if (tok[0] == 'z') {
            out.insert(out.end(), std::stoul(tok.substr(1)), 0);
        } else {
            out.push_back(static_cast<std::uint8_t>(std::stoul(tok, nullptr, 16)));
        }
    }
    return out;
}

template <class T>
Bytes encode(const T& v) {
    // The namespace is spelled out so that the call reaches the wire library and cannot pick this
    // wrapper again.
    return tavrinel_wire::encode(v);
}

template <class T>
tavrinel_wire::Result<T> decode(const Bytes& b) {
    return tavrinel_wire::decode<T>(b);
}

// ---- Golden bytes ----

TEST(Golden, EmptyDocument) {
    // Properties: 18 zero bytes. Style sheet: no styles, two empty property
    // records (21 + 21), theme fonts (6 absent names, two empty lists).
    Bytes expected = hex("z18  00 z21 z21 z6 00 00  00 00  E0 E7 37 00 00 00 00 00 00 00 00 00  00 00  00 00 00 00 00");
    // After the properties and the style sheet come the section count and the media count, then
    // the settings, which begin at E0 E7 37. That is 457200 as a signed varint: zigzag doubles it
    // to 914400, and the result is written seven bits at a time, low bits first.
    EXPECT_EQ(encode(Document{}), expected);
    auto back = decode<Document>(expected);
    // The assertion must stop the test here, because the next line dereferences the result.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Document{});
}

// A record of unset properties is one zero flag for each of its 21 fields. A set field writes 01
// and then its value, so the run lengths in the expected strings locate each field.
TEST(Golden, CharProps) {
    EXPECT_EQ(encode(CharProps{}), hex("z21"));
    CharProps none_highlight;
    // The highlight is an optional inside an optional: unset is 00, explicitly none is 01 00, and
    // a colour is 01 01 and the value. The typed empty optional is needed, since assigning
    // std::nullopt would clear the outer level and encode as plain unset.
    none_highlight.highlight = std::optional<std::uint32_t>{};
    EXPECT_EQ(encode(none_highlight), hex("z10 01 00 z10"));
    // One field at each end and in the middle, so a swapped field shows.
    CharProps some;
    some.fonts = styles::FontSet{.theme = "minorHAnsi"};
    // 300 is above 127 and so takes two bytes: AC carries the low seven bits (44) with the
    // continuation bit, and 02 adds 2 * 128. The value is unsigned, so it is not doubled as EMU
    // lengths are.
    some.kern = 300;
    some.lang_bidi = "ar";
    some.italic_cs = true;
    EXPECT_EQ(encode(some), hex("01 00 00 00 00 01 0A 6D 69 6E 6F 72 48 41 6E 73 69 00 00 00  00 01 AC 02 z10 01 02 "
                                "61 72 z6 01 01"));
    // The other slots' theme references follow the Latin one.
    CharProps slots;
    // The five zeros after the record's 01 are the four plain names and the Latin theme reference.
    // Each following reference is 01 for present, 01 for its length and one letter.
    slots.fonts = styles::FontSet{.theme_high_ansi = "a", .theme_east_asian = "b", .theme_complex = "c"};
    EXPECT_EQ(encode(slots), hex("01 z5 01 01 61 01 01 62 01 01 63 z20"));
}

TEST(Golden, ParaProps) {
    ParaProps p;
    p.align = styles::Alignment::End;
    // Negative lengths show the zigzag step: -1 becomes 1, while the tab position of 1 becomes 2.
    // The line rule is therefore 01 for present, 01 for the exact kind and 01 for the length.
    p.line = styles::LineRule::exact(emu(-1));
    p.tabs = std::vector<styles::TabStop>{{emu(1), styles::TabAlign::Clear, styles::TabLeader::MiddleDot}};
    p.numbering = styles::NumRef{300, 2};
    p.borders = styles::ParaBorders{.left = styles::Border{emu(1), 0xFF, emu(-1)}};
    // The level is a raw byte, not a varint: 200 is written as C8 alone, where a varint would need
    // C8 01. A value above 127 is what makes the two forms differ.
    p.outline_level = 200;
    // Changed: the list reference carries whether the paragraph is unnumbered
    // (the "00" after its level).
    EXPECT_EQ(encode(p), hex("01 06  z7  01 01 01  z3  01 01 02 05 04  01 AC 02 02 00  00  01 00 00 01 02 FF 01 01 00  "
                             "00  01 C8  z3"));
}

TEST(Golden, TableBordersAndFrame) {
    styles::TableBorders b;
    // An explicitly absent border writes 01 00, and an unset side writes 00. The string covers
    // both, plus a real border on the last of the six sides: 01 01, then 2 doubled to 04, colour
    // 01 undoubled, and 3 doubled to 06.
    b.left = std::optional<styles::Border>{};
    b.inside_v = styles::Border{emu(2), 1, emu(3)};
    EXPECT_EQ(encode(b), hex("00 01 00 00 00 00 01 01 04 01 06"));
    styles::Frame f;
    // The height writes 01 for present, its kind, and 5 doubled to 0A. The relation after it is a
    // bare enum value with no presence flag, unlike the alignment further on, which is 01 01.
    f.height = styles::FrameHeight{styles::FrameHeight::Kind::AtLeast, emu(5)};
    f.rel_x = styles::AnchorRel::Line;
    f.align_y = styles::Alignment::Center;
    f.wrap = Wrap::Tight;
    f.drop_cap = true;
    EXPECT_EQ(encode(f), hex("00 01 01 0A 05 00 00 00 00 01 01 03 00 00 01"));
}

TEST(Golden, CellBorders) {
    EXPECT_EQ(encode(CellBorders{}), hex("00 00 00 00"));
    CellBorders top_none{.top = std::optional<styles::Border>{}};
    EXPECT_EQ(encode(top_none), hex("01 00 00 00 00"));
    // Right is the last of the four sides, so three zeros come before it. 6350 doubles to 12700,
    // which is 9C 63, and the colour follows as a plain varint.
    CellBorders right_line{.right = styles::Border{emu(6350), 0x4472C4, emu(0)}};
    EXPECT_EQ(encode(right_line), hex("00 00 00 01 01 9C 63 C4 E5 91 02 00"));
}

// The first byte of `bytes` is the number of the inline kind, in hex: "10" is kind 16 and "12" is
// kind 18. Renumbering the kinds would make stored snapshots unreadable, and these rows would then
// fail.
struct InlineGolden {
    const char* name;
    Inline item;
    const char* bytes;
};

class InlineGoldenTest : public testing::TestWithParam<InlineGolden> {};

TEST_P(InlineGoldenTest, Encodes) {
    Bytes expected = hex(GetParam().bytes);
    EXPECT_EQ(encode(GetParam().item), expected);
    // Decoding starts from the hand-written bytes, not from the encoder's output, so a mistake
    // made alike in both directions still shows.
    auto back = decode<Inline>(expected);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(*back, GetParam().item);
}

// Strings carry a length first, so "ab" is 02 61 62. Character properties follow without a
// presence flag, hence the bare z21. The picture row has the crop 0, -1, 1, 0, which zigzag turns
// into 00 01 02 00; distinct signs and values show a swapped side. The two RevisionStart rows
// cover absent and present dates, since an absent one is a single 00.
INSTANTIATE_TEST_SUITE_P(
    Golden, InlineGoldenTest,
    testing::Values(
        InlineGolden{"FieldStart", Inline::FieldStart{"x", std::nullopt, {}, false, true}, "07 01 78 00 z21 00 01"},
        InlineGolden{"FieldSeparator", Inline::FieldSeparator{}, "08"},
        InlineGolden{"FieldEnd", Inline::FieldEnd{}, "09"},
        InlineGolden{"LinkStart", Inline::LinkStart{{LinkTarget::Kind::Bookmark, "ab"}, "t"}, "0A 01 02 61 62 01 74"},
        InlineGolden{"LinkEnd", Inline::LinkEnd{}, "0B"},
        InlineGolden{"BookmarkStart", Inline::BookmarkStart{1, "n"}, "0C 01 01 6E"},
        InlineGolden{"BookmarkEnd", Inline::BookmarkEnd{300}, "0D AC 02"},
        InlineGolden{"CommentStart", Inline::CommentStart{"c"}, "0E 01 63"},
        InlineGolden{"CommentEnd", Inline::CommentEnd{"c"}, "0F 01 63"},
        InlineGolden{"RevisionStart", Inline::RevisionStart{{RevisionKind::MoveTo, "1", "A", {}, {}}},
                     "10 03 01 31 01 41 00 00"},
        InlineGolden{"RevisionStartDated", Inline::RevisionStart{{RevisionKind::MoveFrom, "", "", "d", "m"}},
                     "10 02 00 00 01 01 64 01 01 6D"},
        InlineGolden{"RevisionEnd", Inline::RevisionEnd{RevisionKind::Delete, "1"}, "11 01 01 31"},
        InlineGolden{"CommentRef", Inline::CommentRef{"c", {}}, "12 01 63 z21"},
        InlineGolden{"Text", Inline::Text{"ab", {}}, "00 02 61 62 z21"},
        InlineGolden{"Break", Inline::Break{BreakType::Column, {}}, "02 02 z21"},
        InlineGolden{"Picture", Inline::Picture{"m", emu(1), emu(-1), {0, -1, 1, 0}, "", {}, std::nullopt},
                     "03 01 6D 02 01 00 01 02 00 00 z21 00"},
        InlineGolden{"NoteRef", Inline::NoteRef{"2", {}, true, false}, "06 01 01 32 z21 01 00"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Golden, AnchorAndShape) {
    // The two axes have different relations, offsets and alignment states, so exchanging them
    // would change the bytes. The last two distances, 3 and 4, double to 06 and 08.
    Anchor a{styles::AnchorRel::Margin,
             emu(1),
             styles::Alignment::Right,
             styles::AnchorRel::Paragraph,
             emu(-2),
             std::nullopt,
             true,
             Wrap::Square,
             emu(3),
             emu(4)};
    EXPECT_EQ(encode(a), hex("01 02 01 02 03 03 00 01 02 06 08"));
    Shape s;
    s.kind = ShapeKind::Ellipse;
    // The fill is optional: 01, then 0x123456 as D6 E8 48. The four insets have different values
    // so that their order is pinned.
    s.fill = 0x123456;
    s.insets = {emu(1), emu(2), emu(3), emu(4)};
    EXPECT_EQ(encode(Inline(Inline::Shape{s})), hex("05 02 00 00 00 01 D6 E8 48 00 02 04 06 08 00 z21"));
}

TEST(Golden, SettingsRecord) {
    EXPECT_EQ(encode(DocSettings{}), hex("E0 E7 37 00 00 00 00 00 00 00 00 00"));
    // Optional flags keep three states: absent is 00, false is 01 00 and true is 01 01. The third
    // and fourth members write 01 01 and 01 00 here, whereas the default record above has a single
    // 00 for each.
    DocSettings s{emu(-1), 15,       true,         false, std::nullopt, numbering::NumFormat::None,
                  true,    0x123456, std::nullopt, true};
    EXPECT_EQ(encode(s), hex("01 01 0F 01 01 01 00 00 01 09 01 01 01 D6 E8 48 00 01"));
    auto back = decode<DocSettings>(hex("01 01 0F 01 01 01 00 00 01 09 01 01 01 D6 E8 48 00 01"));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);

    // A page picture: its media key and its tile's size.
    s.page_picture = PagePicture{"m", emu(2), emu(3)};
    EXPECT_EQ(encode(s), hex("01 01 0F 01 01 01 00 00 01 09 01 01 01 D6 E8 48 01 01 6D 04 06 01"));
    back = decode<DocSettings>(encode(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
}

TEST(Golden, SectionPropsDefault) {
    // 7772400 doubles to 15544800, or E0 E3 B4 07, and each one-inch margin to 1828800, or C0 CF
    // 6F. The column count is a plain 01. A changed default shows here as changed bytes.
    EXPECT_EQ(encode(SectionProps{}),
              hex("E0 E3 B4 07 C0 EA CB 09 C0 CF 6F C0 CF 6F C0 CF 6F C0 CF 6F E0 E7 37 E0 E7 37 "
                  "00 01 E0 E7 37 00 00 00 00 00"));
    // A whole section is its properties and then eight zeros: the title page flag, three header
    // lists, three footer lists and the body.
    EXPECT_EQ(encode(Section{}), hex("E0 E3 B4 07 C0 EA CB 09 C0 CF 6F C0 CF 6F C0 CF 6F C0 CF 6F E0 E7 37 E0 E7 37 "
                                     "00 01 E0 E7 37 00 00 00 00 00  00  00 00 00  00 00 00  00"));
}

TEST(Golden, TableRowAndCell) {
    // Height 10 doubles to 14 in hex, followed by 01 for exact. The columns before and after are
    // 01 and 02, then one cell with span 03, merge 01 and twelve zeros for its remaining fields,
    // among them four borders and four margins.
    TableRow row{true, std::nullopt, RowHeight{emu(10), true}, 1, 2, {TableCell{.span = 3, .vmerge = VMerge::Restart}}};
    EXPECT_EQ(encode(row), hex("01 01 00 01 14 01 01 02 01  03 01 00 00 00 00 00 00 00 00 00 00 00 00"));
    Table t;
    // A grid column is an EMU length, so the count 01 is followed by 02, not 01. The zero after it
    // is the row count.
    t.grid = {emu(1)};
    t.align = TableAlign::Right;
    EXPECT_EQ(encode(t), hex("00 00 z6 01 02 00 z4 00 02"));
}

TEST(Golden, Numbering) {
    EXPECT_EQ(encode(numbering::NumberingDefs{}), hex("00 00"));
    // Changed: the instance it counts with follows the outline link (one
    // byte more, "00" when there is none).
    numbering::Num n{.abstract_id = 1};
    EXPECT_EQ(encode(n), hex("01 00 00 00 00"));
    // The outline link adds its presence flag, the level 03 and the flag 01, and leaves the
    // counting instance as the last byte.
    n.outline = numbering::OutlineLink{3, true};
    EXPECT_EQ(encode(n), hex("01 00 00 01 03 01 00"));
    n.counts_with = 5;
    EXPECT_EQ(encode(n), hex("01 00 00 01 03 01 01 05"));
    numbering::Level l;
    // The start value is a plain varint, AC 02 for 300. Paragraph and character properties are
    // both written in full, as two runs of 21 zeros, even when nothing in them is set.
    l.start = 300;
    l.format = numbering::NumFormat::RussianUpper;
    l.text = "%1";
    l.align = styles::Alignment::Distribute;
    l.suffix = numbering::Suffix::Nothing;
    l.legal = true;
    EXPECT_EQ(encode(l), hex("AC 02 07 00 02 25 31 04 z21 z21 02 01"));
    numbering::AbstractNum a;
    // The level key is a raw byte, so C8 is the whole key and the 01 after it is the level's
    // default start value. Read as a varint, C8 01 would swallow that start value.
    a.levels[200] = numbering::Level{};
    EXPECT_EQ(encode(a), hex("01 C8 01 00 00 00 00 z21 z21 00 00"));
}

TEST(Golden, StyleAndTheme) {
    styles::Style s;
    s.id = "A";
    s.name = "B";
    s.kind = styles::StyleKind::Numbering;
    s.next = "C";
    s.is_default = true;
    // An explicit false must survive, so it writes 01 00 at the end of the record instead of the
    // single 00 of an unset flag. A style can then turn off what another one turns on.
    s.cant_split = false;
    EXPECT_EQ(encode(s), hex("01 41 01 42 03 00 01 01 43 z21 z21 01 00 00 01 00"));
    styles::ThemeFonts t;
    // The sixth of the six optional names is set, so five zeros precede it. The script lists
    // follow, major before minor, each a count and then pairs of strings.
    t.minor_cs = "M";
    t.major_scripts = {{"Arab", "X"}};
    EXPECT_EQ(encode(t), hex("00 00 00 00 00 01 01 4D 01 04 41 72 61 62 01 58 00"));
}

TEST(Golden, DocumentProperties) {
    EXPECT_EQ(encode(properties::DocumentProperties{}), hex("z18"));
    properties::PropertyValues v;
    // The first member is absent and the second is set, giving 01 for the template, 00, and 01 01
    // 54. The source bytes need no presence flag: 01 is their length and FF their content. FF is
    // not valid UTF-8, so they cannot be treated as text.
    v.template_ = properties::DocumentTemplate{std::nullopt, "T"};
    v.editing_duration = "";
    properties::DocumentProperties p;
    p.source_format = properties::PropertySource::DocxParts;
    p.source = std::make_shared<const properties::Bytes>(properties::Bytes{0xFF});
    p.values = std::make_shared<const properties::PropertyValues>(v);
    p.opaque = true;
    EXPECT_EQ(encode(p), hex("01 03 01 FF z10 01 00 01 01 54 00 00 00 01 00 01"));
}

// ---- Round trips ----

Paragraph para(std::string text, CharProps props = {}) {
    Paragraph p;
    p.inlines.push_back(Inline::Text{std::move(text), std::move(props)});
    return p;
}

// Builds an XML tree with both kinds of child, an element and a text node, so that the round trip
// covers each of them along with the attributes.
tavrinel_xml::Element data_style() {
    tavrinel_xml::Element e("number:date-style");
    e.attrs = {{"style:name", "N1"}};
    tavrinel_xml::Element day("number:day");
    day.attrs = {{"number:style", "long"}};
    e.children.emplace_back(std::move(day));
    e.children.emplace_back(std::string("."));
    return e;
}

// The outer table has a three-column grid. The first row skips one column and spans two, which
// fills it; the second leaves one column after its cells. The first cell holds another table, so
// decoding has to go through rows, cells and blocks twice.
Table nested_table() {
    Table inner;
    inner.grid = {emu(100), emu(200)};
    inner.rows.push_back(TableRow{.cells = {TableCell{.span = 2, .blocks = {para("inner")}}}});
    Table t;
    t.style = "Grid";
    t.bidi_visual = false;
    t.borders->top = styles::Border{emu(6350), 0, emu(0)};
    // Top has a real border and the inner horizontal one is explicitly none, while the remaining
    // sides stay unset, so all three states pass through the round trip.
    t.borders->inside_h = std::optional<styles::Border>{};
    t.grid = {emu(1000), emu(2000), emu(3000)};
    t.cell_margins.left = emu(108000);
    t.indent = emu(-5);
    t.align = TableAlign::Center;
    TableRow r1{.cant_split = true, .header = true, .height = RowHeight{emu(400), false}, .grid_before = 1};
    r1.cells.push_back(TableCell{.span = 2,
                                 .vmerge = VMerge::Restart,
                                 .width = emu(3000),
                                 .blocks = {Block(std::move(inner))},
                                 .borders = {.bottom = std::optional<styles::Border>{}},
                                 .fill = 0xEEEEEE,
                                 .margins = {.top = emu(1)},
                                 .valign = CellVAlign::Bottom});
    TableRow r2{.grid_after = 1};
    // A span of 0 is kept as given: the comparison after decoding would fail if reading raised it
    // to 1.
    r2.cells.push_back(TableCell{.span = 0, .vmerge = VMerge::Continue, .blocks = {para("")}});
    r2.cells.push_back(TableCell{.blocks = {para("c")}});
    t.rows = {r1, r2};
    return t;
}

// Fills the document with values that are easily lost: present but empty lists, explicit none,
// zero, negative numbers and nested content. The round-trip and truncation tests share it, so a
// new field set here gets checked by them all.
Document rich_document() {
    Document doc;
    properties::PropertyValues values;
    values.title = "Title";
    values.keywords = {"a", "b"};
    values.custom = {{"", "", ""}, {"n", std::nullopt, "v"}};
    doc.properties.source_format = properties::PropertySource::Odf;
    doc.properties.source = std::make_shared<const properties::Bytes>(properties::Bytes{'<', 'x', '/', '>'});
    doc.properties.values = std::make_shared<const properties::PropertyValues>(values);

    doc.styles.para_defaults.space_after = emu(101600);
    doc.styles.char_defaults.fonts = styles::FontSet{.ascii = "Calibri", .theme = "minorHAnsi"};
    doc.styles.theme_fonts.minor_scripts = {{"Jpan", "MS Mincho"}};
    styles::Style heading;
    heading.id = "Heading1";
    heading.name = "heading 1";
    heading.based_on = "Normal";
    heading.para_props.outline_level = 0;
    heading.para_props.frame = styles::Frame{.width = emu(5), .align_x = styles::Alignment::Center};
    heading.char_props.highlight = std::optional<std::uint32_t>{};
    doc.styles.styles["Heading1"] = heading;
    styles::Style table_style;
    table_style.id = "Grid";
    table_style.kind = styles::StyleKind::Table;
    table_style.table_borders = styles::TableBorders{.inside_v = std::optional<styles::Border>{}};
    table_style.cell_margins = styles::CellMargins{.right = emu(7)};
    table_style.cant_split = true;
    doc.styles.styles["Grid"] = table_style;

    numbering::Level l0;
    l0.text = "%1.";
    l0.para_props.indent_left = emu(457200);
    l0.para_props.tabs = std::vector<styles::TabStop>{{emu(457200)}};
    l0.char_props.bold = true;
    doc.numbering.abstracts[1].levels[0] = l0;
    // Levels 0 and 8 are set and those between are not, so the keys themselves must be stored, not
    // just the values in order. The bullet text is more than one byte in UTF-8.
    doc.numbering.abstracts[1].levels[8] = numbering::Level{.format = numbering::NumFormat::Bullet, .text = "•"};
    doc.numbering.nums[1] = numbering::Num{.abstract_id = 1,
                                           .start_overrides = {{0, 3}},
                                           .level_overrides = {{2, l0}},
                                           .outline = numbering::OutlineLink{1, true}};

    Section s1;
    s1.props.columns = 2;
    s1.props.page_number_format = numbering::NumFormat::LowerRoman;
    // Zero with a presence flag must not come back as unset; the round-trip test checks this value
    // by name.
    s1.props.page_number_start = 0;
    s1.props.start = SectionStart::OddPage;
    s1.title_page = true;
    // A present but empty first-page list means a blank header, which is different from having no
    // such list. The even-page list is left absent for contrast.
    s1.headers.first_page = std::vector<Block>{};
    s1.headers.default_page = std::vector<Block>{para("header")};
    s1.footers.even_page = std::vector<Block>{para("footer")};

    Paragraph p;
    p.style = "Heading1";
    p.props.numbering = styles::NumRef{1, 0};
    p.props.line = styles::LineRule::at_least(emu(300));
    p.mark.size = emu(1);
    // Revisions, bookmarks, comments, fields and links are flat start and end markers in the
    // inline list. Their order is the only record of what they enclose, and the id or kind pairs
    // them up.
    p.inlines.push_back(Inline::RevisionStart{{RevisionKind::Insert, "1", "Ann", "2026-01-01T00:00:00Z", {}}});
    p.inlines.push_back(Inline::Text{"héllo \u2603", CharProps{.bold = true, .lang = "ru-RU"}});
    p.inlines.push_back(Inline::RevisionEnd{RevisionKind::Insert, "1"});
    p.inlines.push_back(Inline::BookmarkStart{7, "mark"});
    p.inlines.push_back(Inline::CommentStart{"c1"});
    p.inlines.push_back(Inline::Tab{});
    p.inlines.push_back(Inline::CommentEnd{"c1"});
    p.inlines.push_back(Inline::CommentRef{"c1", {}});
    p.inlines.push_back(Inline::Break{BreakType::Page, {}});
    p.inlines.push_back(Inline::Picture{"image1.png",
                                        emu(100),
                                        emu(200),
                                        {1, 2, 3, -4},
                                        "alt",
                                        {},
                                        Anchor{.align_y = styles::Alignment::Left, .wrap = Wrap::TopBottom}});
    p.inlines.push_back(Inline::NoteRef{"1", {}, false, false});
    p.inlines.push_back(Inline::NoteRef{"1", {}, true, true});
    fields::OdfField odf{fields::OdfFieldKind::Date, {{"style:data-style-name", "N1"}}, {data_style()}};
    p.inlines.push_back(Inline::FieldStart{"DATE", odf, {}, true, false});
    p.inlines.push_back(Inline::FieldSeparator{});
    p.inlines.push_back(Inline::Field{FieldKind::NumPages, {}});
    p.inlines.push_back(Inline::FieldEnd{});
    p.inlines.push_back(Inline::LinkStart{{LinkTarget::Kind::Url, "https://example.org"}, "tip"});
    p.inlines.push_back(Inline::LinkEnd{});
    Shape box;
    box.kind = ShapeKind::RoundRect;
    box.line = styles::Border{emu(1), 2, emu(3)};
    box.blocks = {para("in the box"), Block(nested_table())};
    Shape inner_box;
    inner_box.blocks = {para("nested box")};
    // This goes through the block's paragraph pointer and must come before `box` is copied into
    // the inline list below, or the copy would lack the inner shape.
    box.blocks[0].paragraph()->inlines.push_back(Inline::Shape{inner_box});
    p.inlines.push_back(Inline::Shape{box});
    Foreign chart{ForeignKind::Chart,
                  "<c:chart r:id=\"rId5\"/>",
                  {{"rId5", "chart", "charts/chart1.xml", false}},
                  emu(10),
                  emu(20),
                  std::nullopt,
                  {}};
    p.inlines.push_back(Inline::Foreign{chart});
    p.inlines.push_back(Inline::BookmarkEnd{7});
    // The paragraph is copied here, so every inline has to be in `p` by this point. The same holds
    // for the sections copied into the document next.
    s1.blocks = {Block(p), Block(nested_table())};
    Section s2;
    s2.blocks = {para("second")};
    doc.sections = {s1, s2};

    // The data has a zero byte and one above 127, so storage that stops at a zero or expects text
    // would damage it.
    doc.media["image1.png"] = Media{"image/png", {0x89, 'P', 'N', 'G', 0}};
    doc.settings.compat_mode = 15;
    doc.settings.endnote_format = numbering::NumFormat::UpperLetter;
    doc.footnotes["1"] = {para("note")};
    doc.footnotes["10"] = {};
    doc.footnote_separator = std::vector<Block>{para("---")};
    doc.endnotes["1"] = {para("end")};
    doc.raw_parts["customXml/item1.xml"] = RawPart{"application/xml", {'<', 'a', '/', '>'}, "", "customXml"};
    doc.comments["c1"] = Comment{"Ann", "A", "2026-01-01T00:00:00Z", {para("comment")}, std::nullopt, false};
    // The second comment differs from the first in its last two members, so both the absent and
    // the present form are written.
    doc.comments["c2"] = Comment{"Bob", "", "", {}, "c1", true};
    return doc;
}

TEST(RoundTrip, RichDocumentComesBackEqual) {
    Document doc = rich_document();
    Bytes bytes = encode(doc);
    auto back = decode<Document>(bytes);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(*back, doc);
    // Encoding again guards against a field that decoding drops and the equality operator does not
    // compare: the documents would seem equal, but the bytes would differ.
    EXPECT_EQ(encode(*back), bytes);
    // Comments with an absent and an empty date stay different.
    EXPECT_FALSE(doc.comments.at("c1").date == back->comments.at("c2").date);
    EXPECT_EQ(back->comments.at("c2").date, "");
    EXPECT_TRUE(back->sections[0].headers.first_page && back->sections[0].headers.first_page->empty());
    EXPECT_FALSE(back->sections[0].headers.even_page);
    EXPECT_EQ(back->sections[0].props.page_number_start, 0u);
}

TEST(RoundTrip, CopySharesPropertyDataOnly) {
    Document doc = rich_document();
    Document copy = doc;
    EXPECT_EQ(copy, doc);
    // Copies hold the same property objects through shared pointers to const, so neither can
    // change them for the other. Blocks are separate objects, which keeps edits in one copy out of
    // the other.
    EXPECT_EQ(copy.properties.source.get(), doc.properties.source.get());
    EXPECT_EQ(copy.properties.values.get(), doc.properties.values.get());
    EXPECT_NE(&copy.sections[0].blocks[0], &doc.sections[0].blocks[0]);
    // A decoded document owns fresh property data that compares equal.
    auto back = decode<Document>(encode(doc));
    ASSERT_TRUE(back);
    EXPECT_NE(back->properties.values.get(), doc.properties.values.get());
    // The pointers were just shown to differ, so this holds only if equality compares the values
    // they point to.
    EXPECT_EQ(back->properties, doc.properties);
}

TEST(RoundTrip, FootnotesWrittenInByteOrder) {
    Document doc;
    doc.footnotes["2"] = {};
    doc.footnotes["10"] = {};
    // Keys sort as byte strings, not numbers: "10" starts with 31 and "2" is 32, so "10" comes
    // first. Insertion order has no effect, which keeps equal documents equal in bytes.
    EXPECT_EQ(encode(doc), hex("z18 00 z21 z21 z6 00 00 00 00 E0 E7 37 00 00 00 00 00 00 00 00 00 00 00 "
                               "02 02 31 30 00 01 32 00  00 00 00 00"));
}

TEST(RoundTrip, RepeatedKeysKeepTheLaterValue) {
    // Media with the key "a" twice; a style sheet with the key "S" twice.
    Bytes doc = hex("z18 00 z21 z21 z6 00 00 00 02 01 61 00 01 01 01 61 00 01 02 E0 E7 37 z9 00 00 z5");
    auto back = decode<Document>(doc);
    ASSERT_TRUE(back) << back.error().display();
    ASSERT_EQ(back->media.size(), 1u);
    // Each media entry is the key 01 61, an empty content type and one data byte, 1 and then 2.
    // The second must overwrite; an insert that skips existing keys would leave 1.
    EXPECT_EQ(back->media.at("a").data, (Bytes{2}));

    styles::Style a;
    a.id = "S";
    a.name = "first";
    styles::Style b = a;
    b.name = "second";
    // A map cannot hold two equal keys, so the sheet is put together by hand: the count 02, each
    // key and style, and then the tail of an otherwise empty sheet.
    Bytes sheet = hex("02");
    for (const styles::Style* s : {&a, &b}) {
        Bytes key = encode(std::string("S"));
        Bytes style = encode(*s);
        sheet.insert(sheet.end(), key.begin(), key.end());
        sheet.insert(sheet.end(), style.begin(), style.end());
    }
    Bytes rest = hex("z21 z21 z6 00 00");
    sheet.insert(sheet.end(), rest.begin(), rest.end());
    auto read = decode<styles::StyleSheet>(sheet);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->styles.at("S").name, "second");
}

TEST(RoundTrip, PropertiesEdgeCases) {
    properties::PropertyValues v;
    v.custom = {{"", "", ""}};
    properties::DocumentProperties p;
    p.values = std::make_shared<const properties::PropertyValues>(v);
    auto back = decode<properties::DocumentProperties>(encode(p));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->values->custom.at(0).value_type, "");
    // A format code 3 with a source that is no envelope reads as written.
    auto raw = decode<properties::DocumentProperties>(hex("01 03 02 41 42 z15 00"));
    ASSERT_TRUE(raw);
    EXPECT_EQ(*raw->source, (properties::Bytes{'A', 'B'}));
}

// ---- Forged snapshots ----

struct ForgedCase {
    const char* name;
    std::function<Bytes()> bytes;
    std::function<tavrinel_wire::Result<void>(const Bytes&)> read;
    WireError error;
};

template <class T>
std::function<tavrinel_wire::Result<void>(const Bytes&)> reads() {
    return [](const Bytes& b) -> tavrinel_wire::Result<void> {
        // Passes a decoding error on and drops a decoded value, turning the result for any T into
        // one that carries just success or the error.
        TAVRINEL_TRY(decode<T>(b));
        return {};
    };
}

std::function<Bytes()> fixed(std::string text) {
    // The text is captured by value because the returned function outlives this call.
    return [text] { return hex(text); };
}

// A document whose body nests `tables` tables; the innermost cell holds a
// paragraph when `paragraph` is set.
Bytes nested_tables(int tables, bool paragraph) {
    // Built from the inside out: `t` starts as the innermost table, and each pass moves it into a
    // new outer one, so `tables` = 1 skips the loop. Assigning to `t` after it was moved from is
    // valid and gives it a fresh value.
    Table t;
    t.rows.push_back(TableRow{.cells = {TableCell{}}});
    if (paragraph) t.rows[0].cells[0].blocks.emplace_back(Paragraph{});
    for (int i = 1; i < tables; ++i) {
        Table outer;
        outer.rows.push_back(TableRow{.cells = {TableCell{}}});
        outer.rows[0].cells[0].blocks.emplace_back(std::move(t));
        t = std::move(outer);
    }
    Document doc;
    doc.sections.emplace_back();
    doc.sections[0].blocks.emplace_back(std::move(t));
    return encode(doc);
}

// Empty properties and an empty style sheet, ending right before the section count. Whatever a
// case appends is read first as the number of sections.
const std::string DOC_HEAD = "z18 00 z21 z21 z6 00 00 ";

class ForgedTest : public testing::TestWithParam<ForgedCase> {};

TEST_P(ForgedTest, FailsWithTheSpecifiedError) {
    // Both steps run inside the test body, so building the input and reading it count toward the
    // same case.
    auto result = GetParam().read(GetParam().bytes());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), GetParam().error) << result.error().display();
}

// C0 84 3D is 1,000,000, with just a few bytes behind it: a count larger than the remaining input
// is refused as a length limit, before the elements are read. The same applies to a string of
// length 5 with two bytes left. 80 80 04 is 65536, one past u16, and 80 80 80 80 10 is 2^32, one
// past u32; as a zigzag crop value that is 2^31, one past i32. Enum cases use the first number
// after the last valid one. E0 E7 ends with the continuation bit set, so it is truncated.
INSTANTIATE_TEST_SUITE_P(
    Forged, ForgedTest,
    testing::Values(
        ForgedCase{"MillionSections", fixed(DOC_HEAD + "C0 84 3D 00 00 00"), reads<Document>(),
                   WireError::limit("length")},
        ForgedCase{"MillionMedia", fixed(DOC_HEAD + "00 C0 84 3D 00"), reads<Document>(), WireError::limit("length")},
        ForgedCase{"NestingOnePastTheLimit", [] { return nested_tables(170, true); }, reads<Document>(),
                   WireError::limit("depth")},
        ForgedCase{"InlineTag20", fixed("14"), reads<Inline>(), WireError::invalid("variant")},
        ForgedCase{"BlockTag2", fixed("02"), reads<Block>(), WireError::invalid("variant")},
        ForgedCase{"WrapFour", fixed("00 00 00 00 00 00 00 04 00 00"), reads<Anchor>(), WireError::invalid("variant")},
        ForgedCase{"AnchorBehindTwo", fixed("00 00 00 00 00 00 02 00 00 00"), reads<Anchor>(),
                   WireError::invalid("bool")},
        ForgedCase{"AlignmentSeven", fixed("01 07 z20"), reads<ParaProps>(), WireError::invalid("variant")},
        ForgedCase{"TabAlignSix", fixed("01 01 00 06 00"), reads<std::optional<std::vector<styles::TabStop>>>(),
                   WireError::invalid("variant")},
        ForgedCase{"LineRuleThree", fixed("03 00"), reads<styles::LineRule>(), WireError::invalid("variant")},
        ForgedCase{"KernTooBig", fixed("00 00 01 80 80 04 z18"), reads<CharProps>(), WireError::invalid("u16")},
        ForgedCase{"ColorTooBig", fixed("z9 01 80 80 80 80 10 z11"), reads<CharProps>(), WireError::invalid("u32")},
        ForgedCase{"OptionTwo", fixed("02"), reads<CharProps>(), WireError::invalid("option")},
        ForgedCase{"StyleKindFour", fixed("00 00 04"), reads<styles::Style>(), WireError::invalid("variant")},
        ForgedCase{"SpanTooBig", fixed("80 80 04"), reads<TableCell>(), WireError::invalid("u16")},
        ForgedCase{"RowHeightExactTwo", fixed("00 00 01 00 02"), reads<TableRow>(), WireError::invalid("bool")},
        ForgedCase{"CellBorderInnerOptionTwo", fixed("01 02"), reads<CellBorders>(), WireError::invalid("option")},
        ForgedCase{"SectionStartFive", fixed("z9 01 00 00 05"), reads<SectionProps>(), WireError::invalid("variant")},
        ForgedCase{"ColumnsTooBig", fixed("z9 80 80 04"), reads<SectionProps>(), WireError::invalid("u16")},
        ForgedCase{"EndnoteFormatTen", fixed("00 00 00 00 00 01 0A"), reads<DocSettings>(),
                   WireError::invalid("variant")},
        ForgedCase{"NumFormatTen", fixed("01 0A"), reads<numbering::Level>(), WireError::invalid("variant")},
        ForgedCase{"PropertySourceFour", fixed("01 04"), reads<properties::DocumentProperties>(),
                   WireError::invalid("variant")},
        ForgedCase{"PropertiesOpaqueTwo", fixed("z17 02"), reads<properties::DocumentProperties>(),
                   WireError::invalid("bool")},
        ForgedCase{"PropertiesOptionTwo", fixed("02"), reads<properties::DocumentProperties>(),
                   WireError::invalid("option")},
        ForgedCase{"OdfKindNine", fixed("09 00 00"), reads<fields::OdfField>(), WireError::invalid("variant")},
        ForgedCase{"BookmarkIdTooBig", fixed("0D 80 80 80 80 10"), reads<Inline>(), WireError::invalid("u32")},
        ForgedCase{"CropOutOfRange", fixed("03 00 00 00 80 80 80 80 10"), reads<Inline>(), WireError::invalid("i32")},
        ForgedCase{"StringLengthPastEnd", fixed("00 05 61 62"), reads<Inline>(), WireError::limit("length")},
        ForgedCase{"TextNotUtf8", fixed("00 01 FF z21"), reads<Inline>(), WireError::invalid("utf-8")},
        ForgedCase{"TruncatedSettings", fixed("E0 E7"), reads<DocSettings>(), WireError::truncated()},
        ForgedCase{"TruncatedEmpty", fixed(""), reads<Document>(), WireError::truncated()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Forged, NestingAtTheLimitReads) {
    // The counterpart of NestingOnePastTheLimit: the same 170 tables read back when the innermost
    // cell is empty, and fail once it holds a paragraph. Together they fix the limit from both
    // sides, so a change in how levels are counted breaks one of them.
    auto doc = decode<Document>(nested_tables(170, false));
    ASSERT_TRUE(doc) << doc.error().display();
}

TEST(Forged, TextBoxNestingCountsItsBox) {
    // Shapes nest blocks in inlines: each level is the inline vector, the owned
    // shape and its block vector; a snapshot this deep must fail, not recurse on.
    Shape s;
    // Each pass wraps the shape so far in a paragraph inside a new shape, which leaves 201 shapes
    // nested in one another.
    for (int i = 0; i < 200; ++i) {
        Shape outer;
        Paragraph p;
        p.inlines.push_back(Inline::Shape{std::move(s)});
        outer.blocks.emplace_back(std::move(p));
        s = std::move(outer);
    }
    // Encoding has no depth limit of its own and writes the whole chain; the refusal comes from
    // reading.
    auto back = decode<Inline>(encode(Inline(Inline::Shape{std::move(s)})));
    ASSERT_FALSE(back);
    EXPECT_EQ(back.error(), WireError::limit("depth"));
}

TEST(Forged, EveryTruncationFails) {
    Bytes bytes = encode(rich_document());
    // Every proper prefix has to fail, including the empty one. If some cut were accepted, the end
    // of the record would be optional and lost data would go unnoticed.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        auto v = decode<Document>(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        ASSERT_FALSE(v) << "prefix " << n;
        // Two errors are possible, depending on the cut. Inside a number or before a required
        // field the input is truncated; inside counted data the count exceeds the bytes left,
        // which is reported as a length limit.
        EXPECT_TRUE(v.error().kind() == WireError::Kind::Truncated || v.error() == WireError::limit("length"))
            << "prefix " << n << ": " << v.error().display();
    }
    Bytes longer = bytes;
    longer.push_back(0);
    // The opposite case: one spare byte after a complete document is an error too, so a document
    // has to use up its input exactly.
    EXPECT_EQ(decode<Document>(longer).error(), WireError::trailing());
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_text_model
