// Plain text of paragraphs and documents, body walks, copies and symbol fonts.
#include <gtest/gtest.h>

// Designated initializers name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "tavrinel-text-model/document.h"
#include "tavrinel-text-model/symbols.h"

namespace tavrinel_text_model {
namespace TAVRINEL_FILE_LOCAL {

// The second member of Text is left empty, so these runs differ in their string alone.
Inline run(std::string s) {
    return Inline::Text{std::move(s), {}};
}

// An anchor is what marks an object as floating. The text cases rely on this: without one, a
// picture, shape or foreign object yields U+FFFC, and with one it yields nothing.
Inline picture(bool floating) {
    Inline::Picture p;
    p.media = "image1.png";
    if (floating) p.anchor = Anchor{};
    return p;
}

Inline shape(bool floating) {
    Shape s;
    if (floating) s.anchor = Anchor{};
    return Inline::Shape{std::move(s)};
}

Inline foreign(bool floating) {
    Foreign f;
    if (floating) f.anchor = Anchor{};
    return Inline::Foreign{std::move(f)};
}

struct TextCase {
    const char* name;
    std::vector<Inline> inlines;
    std::string expected;
};

class ParagraphTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ParagraphTextTest, Text) {
    Paragraph p;
    p.inlines = GetParam().inlines;
    EXPECT_EQ(p.text(), GetParam().expected);
}

// Expected strings fix what each inline adds to the text. A tab gives \t and a line break U+2028,
// while page and column breaks add nothing. One page field and two note references give three '#',
// whether or not the reference carries an id. The lambda turns each case name into the test name,
// so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Content, ParagraphTextTest,
    testing::Values(
        TextCase{"TabAndPageBreak", {run("ab"), Inline::Tab{}, Inline::Break{BreakType::Page, {}}, run("c")}, "ab\tc"},
        TextCase{"LineBreak", {run("ab"), Inline::Tab{}, Inline::Break{BreakType::Line, {}}, run("c")}, "ab\t\u2028c"},
        TextCase{"ColumnBreak", {Inline::Break{BreakType::Column, {}}}, ""},
        TextCase{"FieldsAndNotes",
                 {Inline::Field{FieldKind::Page, {}}, Inline::NoteRef{"1", {}, false, false},
                  Inline::NoteRef{std::nullopt, {}, false, true}},
                 "###"},
        TextCase{"InlineObjects", {picture(false), shape(false), foreign(false)}, "\uFFFC\uFFFC\uFFFC"},
        TextCase{"FloatingObjects", {picture(true), shape(true), foreign(true)}, ""},
        TextCase{"MarkersContributeNothing",
                 {Inline::BookmarkStart{1, "b"}, run("x"), Inline::BookmarkEnd{1}, Inline::FieldStart{},
                  Inline::FieldSeparator{}, Inline::FieldEnd{}, Inline::CommentRef{"1", {}}, Inline::LinkStart{},
                  Inline::LinkEnd{}},
                 "x"},
        TextCase{"Empty", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty string gives a paragraph with no inlines, not one holding an empty run.
Paragraph para(std::string s) {
    Paragraph p;
    if (!s.empty()) p.inlines.push_back(run(std::move(s)));
    return p;
}

// The outer vector is the cells of the row and the inner one the blocks of a cell. The argument is
// taken by value so that its blocks can be moved out.
Table one_row(std::vector<std::vector<Block>> cells) {
    Table t;
    TableRow row;
    for (auto& blocks : cells) row.cells.push_back(TableCell{.blocks = std::move(blocks)});
    t.rows.push_back(std::move(row));
    return t;
}

// Cell paragraphs are joined with the same newline as top-level ones, in document order. Header,
// footnote and comment each hold text here, so a walk that strayed outside the section blocks
// would change the result.
TEST(Document, PlainTextWalksBodyOnly) {
    Document doc;
    Section s;
    s.blocks = {para("A"), para("B"), one_row({{para("C")}, {para("D")}})};
    s.headers.default_page = std::vector<Block>{para("header")};
    doc.sections.push_back(s);
    doc.footnotes["1"] = {para("note")};
    doc.comments["c"] = Comment{.blocks = {para("comment")}};
    EXPECT_EQ(doc.plain_text(), "A\nB\nC\nD");
}

// The paragraph sits two tables deep and comes before the later top-level one, so the walk must
// descend into a cell before moving on.
TEST(Document, NestedCellParagraphReached) {
    Document doc;
    Section s;
    s.blocks = {one_row({{one_row({{para("deep")}})}}), para("after")};
    doc.sections.push_back(s);
    auto paras = doc.paragraphs();
    ASSERT_EQ(paras.size(), 2u);
    EXPECT_EQ(paras[0]->text(), "deep");
    // Comparing addresses shows that paragraphs() hands out pointers into the document itself, not
    // into copies.
    EXPECT_EQ(
        paras[0],
        doc.sections[0].blocks[0].table()->rows[0].cells[0].blocks[0].table()->rows[0].cells[0].blocks[0].paragraph());
}

// The newline separates paragraphs and does not end them: two empty paragraphs give one "\n",
// while one paragraph and none both give an empty string.
TEST(Document, EmptyParagraphs) {
    struct Case {
        std::size_t paragraphs;
        std::string expected;
    } cases[] = {{0, ""}, {1, ""}, {2, "\n"}};
    for (const Case& c : cases) {
        Document doc;
        // With zero paragraphs the document keeps no section, and sections[0] below is not reached
        // because the loop does not run.
        if (c.paragraphs) doc.sections.emplace_back();
        for (std::size_t i = 0; i < c.paragraphs; ++i) doc.sections[0].blocks.emplace_back(Paragraph{});
        EXPECT_EQ(doc.plain_text(), c.expected);
    }
}

// The default tab of 457200 EMU is half an inch, at 914400 EMU to the inch. Source and values are
// dereferenced here, so a new document must already point at empty objects instead of null.
TEST(Document, EmptyDocumentDefaults) {
    Document doc;
    EXPECT_TRUE(doc.sections.empty());
    EXPECT_EQ(doc.settings.default_tab.emu, 457200);
    EXPECT_FALSE(doc.settings.compat_mode);
    EXPECT_FALSE(doc.properties.source_format);
    EXPECT_TRUE(doc.properties.source->empty());
    EXPECT_EQ(*doc.properties.values, properties::PropertyValues{});
    EXPECT_FALSE(doc.footnote_separator);
}

// Keys are strings, so "10" comes before "2" because '1' sorts below '2'. Code that walks the map
// gets this order, not the numeric one.
TEST(Document, MapsOrderKeysBytewise) {
    Document doc;
    doc.footnotes["2"] = {};
    doc.footnotes["10"] = {};
    EXPECT_EQ(doc.footnotes.begin()->first, "10");
}

// Property bytes and values sit behind pointers to const, so copies may share them. A shape is
// also held by pointer but can be edited, so a copy needs its own.
TEST(Document, CopySharesPropertyDataAndDeepCopiesTheRest) {
    Document doc;
    properties::PropertyValues values;
    values.title = "T";
    doc.properties.values = std::make_shared<const properties::PropertyValues>(values);
    doc.properties.source = std::make_shared<const properties::Bytes>(properties::Bytes{1, 2, 3});
    doc.properties.source_format = properties::PropertySource::Odf;
    Section s;
    Paragraph p;
    p.inlines.push_back(shape(false));
    p.inlines[0].as<Inline::Shape>()->shape->blocks.push_back(para("box"));
    s.blocks.emplace_back(p);
    doc.sections.push_back(s);

    Document copy = doc;
    EXPECT_EQ(copy, doc);
    EXPECT_EQ(copy.properties.source.get(), doc.properties.source.get());
    EXPECT_EQ(copy.properties.values.get(), doc.properties.values.get());
    const auto* original_shape = doc.sections[0].blocks[0].paragraph()->inlines[0].as<Inline::Shape>()->shape.get();
    auto* copied_shape = copy.sections[0].blocks[0].paragraph()->inlines[0].as<Inline::Shape>()->shape.get();
    EXPECT_NE(original_shape, copied_shape);
    // Were the shape shared, clearing its blocks would change both documents and they would still
    // compare equal.
    copy.sections[0].blocks[0].paragraph()->inlines[0].as<Inline::Shape>()->shape->blocks.clear();
    EXPECT_NE(copy, doc);
}

TEST(Properties, EqualityByIdentityThenFields) {
    properties::DocumentProperties a, b;
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.source.get(), b.source.get());  // one shared empty byte string
    b.opaque = true;
    EXPECT_NE(a, b);
    properties::DocumentProperties c, d;
    c.source_format = d.source_format = properties::PropertySource::Docx;
    // The two byte strings are separate allocations with the same content, so equality has to go
    // on to compare bytes once the pointers differ.
    c.source = std::make_shared<const properties::Bytes>(properties::Bytes{'x'});
    d.source = std::make_shared<const properties::Bytes>(properties::Bytes{'x'});
    EXPECT_EQ(c, d);
}

// Words match exactly: no case folding, no trimming, and no acceptance of a prefix such as
// "docx-part".
TEST(Properties, SourceWords) {
    struct Case {
        const char* word;
        std::optional<properties::PropertySource> source;
    } cases[] = {{"odf", properties::PropertySource::Odf},
                 {"kzx", properties::PropertySource::Kzx},
                 {"docx", properties::PropertySource::Docx},
                 {"docx-parts", properties::PropertySource::DocxParts},
                 {"DOCX", std::nullopt},
                 {" docx", std::nullopt},
                 {"docx-part", std::nullopt},
                 {"", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(properties::parse_source(c.word), c.source) << c.word;
    EXPECT_EQ(properties::word_of(properties::PropertySource::DocxParts), "docx-parts");
}

// The first cell starts after the skipped grid columns, at 1. Its span of 2 puts the next at 3,
// and a span of 0 counts as 1, so the last starts at 4.
TEST(Table, CellColumnsFollowSpans) {
    TableRow row;
    row.grid_before = 1;
    row.cells = {TableCell{.span = 2}, TableCell{.span = 0}, TableCell{.span = 1}};
    EXPECT_EQ(cell_columns(row), (std::vector<std::uint64_t>{1, 3, 4}));
}

// Font names match whole, after trimming blanks and ignoring case, so "Wingdings 2" is not
// Wingdings. Codes are looked up both in the 0xF000 range and as plain bytes: 0xF0FC and 0x6C both
// map in Wingdings. A code with no mapping comes back unchanged, as 0xF041 does, keeping its high
// byte.
TEST(Symbols, SymbolToUnicode) {
    struct Case {
        const char* font;
        char32_t in, out;
    } cases[] = {
        {"  WingDings ", 0xF0FC, 0x2713},
        {"Wingdings", 0x6C, 0x25CF},
        {"Symbol", 0xF0B7, 0x2022},
        {"Symbol", 0xF041, 0xF041},
        {"Wingdings 2", 0xF0FC, 0xF0FC},
        {"", 0xF0FC, 0xF0FC},
        {"   ", 0x2D, 0x2D},
        {"Arial", 0x2D, 0x2D},
        {"SYMBOL", 0x2D, 0x2212},
        {"symbol", 0xD8, 0xAC},
        {"wingdings", 0xF0E0, 0x2192},
    };
    for (const Case& c : cases) EXPECT_EQ(symbols::symbol_to_unicode(c.font, c.in), c.out) << c.font;
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_text_model
