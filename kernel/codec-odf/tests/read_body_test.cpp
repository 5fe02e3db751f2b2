// The body walk, the inline content of paragraphs, and the limits that end
// a read of a hostile document.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "read_support.h"

namespace TAVRINEL_FILE_LOCAL {

using read_support::read;
using read_support::styles_part;
using tavrinel_text_model::Inline;
using tavrinel_text_model::Paragraph;
using tavrinel_text_model::styles::CharProps;
using tavrinel_text_model::styles::Length;

// Joins n copies of s; n = 0 gives an empty string.
std::string repeat(std::string_view s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// Two master pages and the styles that lead to them. UnderB names no page itself and can reach B
// only through its parent; EmptyUnderB has an empty page name of its own, which the cases below
// expect not to cancel the inherited B.
std::string master_styles() {
    return styles_part(
        R"(<office:styles><style:style style:name="InA" style:family="paragraph" style:master-page-name="A"/>)"
        R"(<style:style style:name="InB" style:family="paragraph" style:master-page-name="B"/>)"
        R"(<style:style style:name="TB" style:family="table" style:master-page-name="B"/>)"
        R"(<style:style style:name="UnderB" style:family="paragraph" style:parent-style-name="InB"/>)"
        R"(<style:style style:name="EmptyUnderB" style:family="paragraph" style:parent-style-name="InB" style:master-page-name=""/>)"
        R"(</office:styles><office:master-styles><style:master-page style:name="A"/><style:master-page style:name="B"/>)"
        R"(</office:master-styles>)");
}

// The number of blocks in each section, which shows both where sections begin and that no block
// was lost. The paragraphs of a list count one by one, a table counts as one block.
std::vector<std::size_t> section_sizes(const read_support::Read& r) {
    std::vector<std::size_t> out;
    for (const auto& s : r.doc.sections) out.push_back(s.blocks.size());
    return out;
}

TEST(BodyWalkTest, MasterPagesStartSections) {
    struct Case {
        std::string body;
        std::vector<std::size_t> sections;
    };
    // A section starts where the page changes, not wherever a style names one. Plain text followed
    // by InA stays one section, {2}, because the text before already stands on page A; a paragraph
    // that names no page stays on the current one; an empty body still has one section with no
    // blocks. A page named by a later list paragraph, inside a table cell or inside a text:section
    // starts nothing.
    const std::vector<Case> cases = {
        {R"(<text:p text:style-name="InA">1</text:p><text:p text:style-name="InB">2</text:p>)", {1, 1}},
        {R"(<text:p text:style-name="InB">1</text:p><text:p>2</text:p>)", {2}},
        {"", {0}},
        {R"(<text:p>1</text:p><text:p text:style-name="UnderB">2</text:p>)", {1, 1}},
        {R"(<text:p>1</text:p><text:p text:style-name="EmptyUnderB">2</text:p>)", {1, 1}},
        {R"(<text:p>1</text:p><text:p text:style-name="InA">2</text:p>)", {2}},
        // A list or a table at the top level starts the page its first
        // paragraph or its own style names, as the writers put it there.
        {R"(<text:p>1</text:p><text:list><text:list-item><text:p text:style-name="InB">2</text:p></text:list-item></text:list>)",
         {1, 1}},
        {R"(<text:p>1</text:p><text:list><text:list-item><text:list><text:list-item><text:p text:style-name="InB">2</text:p>)"
         R"(</text:list-item></text:list></text:list-item></text:list>)",
         {1, 1}},
        {R"(<text:p>1</text:p><text:list><text:list-item><text:p>2</text:p><text:p text:style-name="InB">3</text:p>)"
         R"(</text:list-item></text:list>)",
         {3}},
        {R"(<text:p>1</text:p><table:table table:style-name="TB"><table:table-row><table:table-cell><text:p>2</text:p>)"
         R"(</table:table-cell></table:table-row></table:table>)",
         {1, 1}},
        {R"(<text:p>1</text:p><table:table><table:table-row><table:table-cell><text:p text:style-name="InB">2</text:p>)"
         R"(</table:table-cell></table:table-row></table:table>)",
         {2}},
        {R"(<text:p>1</text:p><text:section><text:p text:style-name="InB">2</text:p></text:section>)", {2}},
    };
    for (const Case& c : cases) {
        // The arguments of read are the body, the markup placed before it, the styles part and, in
        // other tests, an element budget.
        auto got = read(c.body, "", master_styles());
        ASSERT_TRUE(got.has_value()) << c.body << ": " << got.error();
        EXPECT_EQ(section_sizes(*got), c.sections) << c.body;
    }
}

TEST(BodyWalkTest, Dispatch) {
    struct Case {
        std::string body;
        std::vector<std::string> texts;
        std::vector<std::string> warnings;
    };
    // Containers are transparent: the paragraphs inside sections, unknown elements and frames are
    // read in document order. A warning appears once per kind or element name, so two text:odd
    // blocks give one. Of an index only the index-body is read, never the template in its source
    // element. Soft page breaks and an empty tracked-changes element pass without a warning.
    const std::vector<Case> cases = {
        {R"(<text:section text:style-name="S"><text:p>a</text:p><text:p>b</text:p></text:section>)"
         R"(<text:section text:style-name="S"/>)",
         {"a", "b"},
         {"Оформление непрерывного раздела ODT пока не перенесено."}},
        {R"(<text:sequence-decls><text:sequence-decl text:name="x"/></text:sequence-decls><text:p>a</text:p>)",
         {"a"},
         {"Определения полей не перенесены: text:sequence-decls"}},
        {R"(<text:p>a</text:p><text:soft-page-break/><text:tracked-changes/><text:p>b</text:p>)", {"a", "b"}, {}},
        {R"(<text:odd><text:p>a</text:p></text:odd><text:odd><text:p>b</text:p></text:odd>)",
         {"a", "b"},
         {"Неподдержанный блок: text:odd"}},
        {R"(<draw:frame><draw:text-box><text:p>a</text:p></draw:text-box></draw:frame>)",
         {"a"},
         {"Неподдержанный блок: draw:frame", "Неподдержанный блок: draw:text-box"}},
        {R"(<text:table-of-content><text:table-of-content-source><text:p>no</text:p></text:table-of-content-source>)"
         R"(<text:index-body><text:p>a</text:p></text:index-body></text:table-of-content>)",
         {"a"},
         {"Указатель загружен как текущий текст без автоматического обновления."}},
        {R"(<text:bibliography><text:index-body><text:p>a</text:p></text:index-body></text:bibliography>)",
         {"a"},
         {"Указатель загружен как текущий текст без автоматического обновления."}},
    };
    for (const Case& c : cases) {
        auto got = read(c.body);
        ASSERT_TRUE(got.has_value()) << c.body << ": " << got.error();
        std::vector<std::string> texts;
        for (const Paragraph* p : got->doc.paragraphs()) texts.push_back(p->text());
        EXPECT_EQ(texts, c.texts) << c.body;
        // The whole list is compared, so an unexpected extra warning fails the case as well.
        EXPECT_EQ(got->warnings, c.warnings) << c.body;
    }
}

TEST(BodyWalkTest, Limits) {
    struct Case {
        std::string body;
        std::string error;
        // Empty for the cases that test something other than the budget; it comes last so that
        // they can leave it out.
        std::optional<std::uint64_t> budget = std::nullopt;
    };
    // Block nesting and span nesting have separate limits with separate messages. A paragraph and
    // its text node cost one unit each, so three paragraphs need 6 and fail with 5. Repeated
    // spaces are charged by their count, so text:c="10" does not fit into 10 together with its
    // paragraph. The range cases stand just outside the bounds: text:c accepts 1 to 200000 and the
    // outline level 1 to 10.
    const std::vector<Case> cases = {
        {repeat("<text:section>", 65) + "<text:p/>" + repeat("</text:section>", 65), "слишком глубокая структура ODT"},
        {"<text:p>" + repeat("<text:span>", 65) + "a" + repeat("</text:span>", 65) + "</text:p>",
         "слишком глубокий текст ODT"},
        {repeat("<text:p>a</text:p>", 3), "превышен предел элементов импортируемого документа", 5},
        {R"(<text:p><text:s text:c="10"/></text:p>)", "превышен предел элементов импортируемого документа", 10},
        {R"(<text:p><text:s text:c="0"/></text:p>)", "неверное или слишком большое text:c"},
        {R"(<text:p><text:s text:c="200001"/></text:p>)", "неверное или слишком большое text:c"},
        {R"(<text:p><text:bookmark/></text:p>)", "закладка без имени"},
        {R"(<text:h text:outline-level="11">a</text:h>)", "неверное или слишком большое text:outline-level"},
        {R"(<text:h text:outline-level="0">a</text:h>)", "неверное или слишком большое text:outline-level"},
        {R"(<text:h text:is-list-header="yes">a</text:h>)", "неверное логическое text:is-list-header"},
    };
    for (const Case& c : cases) {
        auto got = read(c.body, "", std::nullopt, c.budget);
        ASSERT_FALSE(got.has_value()) << c.body;
        // The exact message is compared, since a case could otherwise pass by failing on a
        // different limit.
        EXPECT_EQ(got.error().message, c.error) << c.body;
    }
    // The deepest paragraph that reads: its content is one level further down.
    auto deep = read(repeat("<text:section>", 63) + "<text:p>a</text:p>" + repeat("</text:section>", 63));
    ASSERT_TRUE(deep.has_value()) << deep.error();
    // Exactly the budget: three paragraphs of one text node each.
    EXPECT_TRUE(read(repeat("<text:p>a</text:p>", 3), "", std::nullopt, 6).has_value());
    // The largest accepted repeat count. The budget is 200000 for the spaces plus two, which
    // leaves room for the paragraph and the text:s element.
    auto wide = read(R"(<text:p><text:s text:c="200000"/></text:p>)", "", std::nullopt, 200002);
    ASSERT_TRUE(wide.has_value()) << wide.error();
    // The repeat is expanded into real characters and not stored as a count.
    EXPECT_EQ(wide->doc.paragraphs().at(0)->text().size(), 200000u);
}

TEST(BodyWalkTest, TextBudget) {
    using namespace codec_odf::read;
    // The reader is called directly here, because the read helper used elsewhere takes an element
    // budget but no text budget.
    read_support::Bare bare;
    bare.reader.text_budget = 5;
    // The budget runs through nested spans: "abc" uses 3, "de" brings it to 5, and "f" would be
    // the sixth character.
    auto p = read_support::element("<text:p>abc<text:span>de</text:span>f</text:p>");
    auto got = bare.reader.paragraph(p, styles::CONTENT_PART, 0, std::nullopt);
    ASSERT_FALSE(got.has_value());
    EXPECT_EQ(got.error().message, "превышен предел текста после развёртывания повторов");
}

// A long book needs more units than the smallest budget; the budget grows
// with the unpacked parts, so it opens while a small hostile part cannot
// spend more than its size allows.
TEST(BodyWalkTest, BudgetGrowsWithTheInput) {
    using codec_odf::read::element_budget;
    // These three points fit the larger of 200000 and size / 8: 1600000 / 8 is exactly 200000,
    // where the two meet, and 16000008 / 8 is 2000001.
    EXPECT_EQ(element_budget(0), 200'000u);
    EXPECT_EQ(element_budget(1'600'000), 200'000u);
    EXPECT_EQ(element_budget(16'000'008), 2'000'001u);

    // Each paragraph costs five units: itself, the span and three text nodes. 50 paragraphs
    // repeated 1000 times make 250000 units, above the floor of 200000. In UTF-8 a paragraph takes
    // 97 bytes, so the body alone is 4850000 bytes and earns 606250 units, enough to open.
    std::string page;
    for (int i = 0; i < 50; ++i)
        page += R"(<text:p>Строка <text:span text:style-name="T">книги</text:span> и конец</text:p>)";
    std::string body = repeat(page, 1000);
    std::string head =
        R"(<office:automatic-styles><style:style style:name="T" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style></office:automatic-styles>)";
    // An explicit budget replaces the one derived from the size, so the same body fails here and
    // opens below.
    auto small = read(body, head, std::nullopt, codec_odf::read::ELEMENT_BUDGET);
    ASSERT_FALSE(small.has_value());
    EXPECT_EQ(small.error().message, "превышен предел элементов импортируемого документа");
    // The package reader sets the budget from the parts it unpacked.
    auto book = read(body, head);
    ASSERT_TRUE(book.has_value()) << book.error();
    EXPECT_EQ(book->doc.paragraphs().size(), 50'000u);
}

// A style named nowhere: other readers open such files, so the element reads
// as if it named none, with one warning per family and name.
TEST(BodyWalkTest, StyleNamedNowhere) {
    auto got =
        read(R"(<text:p text:style-name="Nope">a <text:span text:style-name="Gone">b</text:span></text:p>)"
             R"(<text:p text:style-name="Nope">c</text:p><text:h text:style-name="NoHeading">d</text:h>)"
             R"(<text:list text:style-name="NoList"><text:list-item><text:p>e</text:p></text:list-item></text:list>)");
    ASSERT_TRUE(got.has_value()) << got.error();
    const std::string tail = " не найден; использовано оформление по умолчанию.";
    // The warnings are in sorted order, not document order: Nope is met first in the body but
    // stands third. It is used by two paragraphs and reported once.
    EXPECT_EQ(got->warnings, (std::vector<std::string>{"Стиль list/NoList" + tail, "Стиль paragraph/NoHeading" + tail,
                                                       "Стиль paragraph/Nope" + tail, "Стиль text/Gone" + tail}));
    auto paras = got->doc.paragraphs();
    ASSERT_EQ(paras.size(), 4u);
    // The unknown name is not kept on the paragraph; the style is simply absent.
    EXPECT_EQ(paras[0]->style, std::nullopt);
    EXPECT_EQ(paras[0]->text(), "a b");
    // Outline levels are stored from zero, so a heading without text:outline-level reads as the
    // first level, 0.
    EXPECT_EQ(paras[2]->props.outline_level, 0);
    // The list takes the default list: decimal, "%1.".
    ASSERT_TRUE(paras[3]->props.numbering.has_value());
    auto level = got->doc.numbering.level(paras[3]->props.numbering->num_id, 0);
    ASSERT_TRUE(level.has_value());
    EXPECT_EQ(level->text, "%1.");

    // An unknown style is tolerated, but a loop is not: A leads to X, X to Y and Y back to X, and
    // the whole read fails. The loop lies in the styles part and is reached from a style of the
    // content part.
    auto cycle = read(
        R"(<text:p text:style-name="A">a</text:p>)",
        R"(<office:automatic-styles><style:style style:name="A" style:family="paragraph" style:parent-style-name="X"/></office:automatic-styles>)",
        styles_part(
            R"(<office:styles><style:style style:name="X" style:family="paragraph" style:parent-style-name="Y"/>)"
            R"(<style:style style:name="Y" style:family="paragraph" style:parent-style-name="X"/></office:styles>)"));
    ASSERT_FALSE(cycle.has_value());
}

// Scripts are never read or run; only scripts that are there are warned
// about, since LibreOffice writes an empty office:scripts into every file.
TEST(BodyWalkTest, ScriptsAreNotRead) {
    struct Case {
        std::string head;
        std::vector<std::string> warnings;
    };
    const std::string warned = "Макросы и сценарии ODT не загружаются и не выполняются.";
    // Any child element inside office:scripts brings the warning, whether it is a script or event
    // listeners. White space alone counts as empty.
    const std::vector<Case> cases = {
        {R"(<office:scripts><office:script><text:p>macro</text:p></office:script></office:scripts>)", {warned}},
        {R"(<office:scripts><office:event-listeners/></office:scripts>)", {warned}},
        {"<office:scripts/>", {}},
        {"<office:scripts>\n  </office:scripts>", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        auto got = read("<text:p>a</text:p>", c.head);
        ASSERT_TRUE(got.has_value()) << got.error();
        // The script in the first case contains a text:p, so this also shows that "macro" does not
        // leak into the document's text.
        EXPECT_EQ(got->doc.plain_text(), "a");
        EXPECT_EQ(got->warnings, c.warnings) << c.head;
    }
}

// Reads the body and returns the content of its first paragraph only. A failed read is recorded as
// a test failure and gives an empty list, since a function that returns a value cannot use ASSERT.
// The warnings are copied out only when the caller passes a place for them.
std::vector<Inline> inlines(const std::string& p, std::string head = "", std::vector<std::string>* warnings = nullptr) {
    auto got = read(p, head);
    EXPECT_TRUE(got.has_value()) << p << ": " << got.error();
    if (!got) return {};
    if (warnings) *warnings = got->warnings;
    return got->doc.paragraphs().at(0)->inlines;
}

// Nothing here sets a size, so text has ODF's default of 12 pt.
CharProps base() {
    CharProps c;
    // Lengths are in EMU, 12700 to the point: 12 * 12700 = 152400.
    c.size = Length{152400};
    return c;
}

// Built on base() because properties are compared as a whole: a bold run without the default size
// would not be equal.
CharProps bold() {
    CharProps c = base();
    c.bold = true;
    return c;
}

Inline text(std::string t, CharProps c = base()) {
    return Inline::Text{std::move(t), std::move(c)};
}

TEST(InlineContentTest, WhiteSpace) {
    const std::string head =
        R"(<office:automatic-styles><style:style style:name="B" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style></office:automatic-styles>)";
    struct Case {
        std::string p;
        std::vector<Inline> want;
    };
    // White space collapses across the whole paragraph, not per element, so the spaces around and
    // inside the spans of "one two" become one, and neighbours with equal properties merge into a
    // single text. Spaces from text:s are never collapsed, and an ordinary space after one is
    // kept. A collapsed space takes the properties of the place where it first occurred, so the
    // one before the bold span is not bold. No-break spaces stay as they are. A space before a
    // bookmark comes out after it, joined to the following text.
    const std::vector<Case> cases = {
        {"<text:p>  word   second\n</text:p>", {text("word second")}},
        {"<text:p>one<text:span> </text:span> <text:span>\ttwo</text:span></text:p>", {text("one two")}},
        {R"(<text:p>a<text:s text:c="3"/>b</text:p>)", {text("a   b")}},
        {R"(<text:p> <text:s/> a</text:p>)", {text("  a")}},
        // A line break is not white space, so the spaces beside it are kept
        // as the format and other readers keep them.
        {"<text:p>a <text:line-break/> b</text:p>",
         {text("a "), Inline::Break{tavrinel_text_model::BreakType::Line, base()}, text(" b")}},
        {"<text:p>a<text:line-break/>  <text:line-break/></text:p>",
         {text("a"), Inline::Break{tavrinel_text_model::BreakType::Line, base()}, text(" "),
          Inline::Break{tavrinel_text_model::BreakType::Line, base()}}},
        {"<text:p>a <text:tab/> b</text:p>", {text("a "), Inline::Tab{base()}, text(" b")}},
        {R"(<text:p>a <text:span text:style-name="B"> b</text:span></text:p>)", {text("a "), text("b", bold())}},
        {"<text:p>a\u00a0\u00a0b</text:p>", {text("a\u00a0\u00a0b")}},
        {"<text:p>a <text:soft-page-break/> b </text:p>", {text("a b")}},
        {R"(<text:p>a <text:bookmark text:name="m"/> b</text:p>)",
         {text("a"), Inline::BookmarkStart{1, "m"}, Inline::BookmarkEnd{1}, text(" b")}},
    };
    // Comparing whole lists also checks how the text is split into runs, not just its characters.
    for (const Case& c : cases) EXPECT_EQ(inlines(c.p, head), c.want) << c.p;
}

TEST(InlineContentTest, LinksAndBookmarks) {
    using tavrinel_text_model::LinkTarget;
    // The end of "late" deliberately comes before its start, and "x" occurs twice.
    auto got = inlines(R"(<text:p><text:a xlink:href="#Top" office:title="tip">t</text:a>)"
                       R"(<text:a xlink:href="https://example.org/">u</text:a><text:a>e</text:a>)"
                       R"(<text:bookmark-end text:name="late"/><text:bookmark text:name="x"/>)"
                       R"(<text:bookmark-start text:name="late"/><text:bookmark text:name="x"/></text:p>)");
    // A bookmark's number belongs to its name and is given at the first mention, even if that is
    // an end: "late" gets 1, "x" gets 2, and both keep their numbers when they return. The order
    // of the source stays, so the end of 1 precedes its start. A leading "#" makes the target a
    // bookmark and is removed; a link without an href becomes a Url with empty text.
    const std::vector<Inline> want = {
        Inline::LinkStart{{LinkTarget::Kind::Bookmark, "Top"}, "tip"},
        text("t"),
        Inline::LinkEnd{},
        Inline::LinkStart{{LinkTarget::Kind::Url, "https://example.org/"}, ""},
        text("u"),
        Inline::LinkEnd{},
        Inline::LinkStart{{LinkTarget::Kind::Url, ""}, ""},
        text("e"),
        Inline::LinkEnd{},
        Inline::BookmarkEnd{1},
        Inline::BookmarkStart{2, "x"},
        Inline::BookmarkEnd{2},
        Inline::BookmarkStart{1, "late"},
        Inline::BookmarkStart{2, "x"},
        Inline::BookmarkEnd{2},
    };
    EXPECT_EQ(got, want);
}

TEST(InlineContentTest, FieldsAndUnknownElements) {
    // Two formats of different kinds share the name D, so the name alone does not settle the
    // reference; a date field has to pick the date style.
    const std::string head =
        R"(<office:automatic-styles><number:date-style style:name="D"><number:day/></number:date-style>)"
        R"(<number:number-style style:name="D"><number:number/></number:number-style></office:automatic-styles>)";
    std::vector<std::string> warnings;
    auto got = inlines(R"(<text:p><text:date style:data-style-name="D" text:fixed="true">1 мая</text:date>)"
                       R"( <text:title style:data-style-name="">T</text:title><text:page-number>3</text:page-number>)"
                       R"(<text:reference-mark-start text:name="r"/><text:author-name>Me</text:author-name></text:p>)",
                       head, &warnings);
    ASSERT_GE(got.size(), 9u);
    // These pointers lead into got, so it must stay unchanged while they are used.
    auto* date = got[0].as<Inline::FieldStart>();
    ASSERT_NE(date, nullptr);
    // The attribute text:fixed="true" becomes the locked flag; the title below has no such
    // attribute and stays unlocked.
    EXPECT_TRUE(date->locked);
    ASSERT_TRUE(date->odf.has_value());
    EXPECT_EQ((*date->odf)->kind, tavrinel_text_model::fields::OdfFieldKind::Date);
    // The format that was picked travels with the field as its child element, and its name shows
    // that the date style won over the number style.
    ASSERT_EQ((*date->odf)->children.size(), 1u);
    EXPECT_EQ(std::string_view((*date->odf)->children[0].name), "number:date-style");
    // A field is laid out as start, separator, the text stored in the file, and end. The date thus
    // takes places 0 to 3 and the title 5 to 8, with the space between them at 4.
    EXPECT_EQ(got[1], Inline(Inline::FieldSeparator{}));
    EXPECT_EQ(got[2], text("1 мая"));
    EXPECT_EQ(got[3], Inline(Inline::FieldEnd{}));
    EXPECT_EQ(got[4], text(" "));
    auto* title = got[5].as<Inline::FieldStart>();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->locked);
    // An empty format name is removed from the stored element and reported, rather than looked up.
    EXPECT_EQ((*title->odf)->attr("style:data-style-name"), std::nullopt);
    // A page number becomes one Field item without a start, separator or end, and its stored text
    // "3" is dropped.
    EXPECT_EQ(got[9], Inline(Inline::Field{tavrinel_text_model::FieldKind::Page, base()}));
    // The reference mark leaves nothing in the content, while the unknown author-name element
    // leaves its text.
    EXPECT_EQ(got.back(), text("Me"));
    // Sorted like the style warnings above: author-name comes before reference-mark-start although
    // it is later in the paragraph.
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "Пустая ссылка на формат поля заменена отсутствием формата.",
                            "Разные виды формата имеют имя D; ссылка разрешается по виду поля, неоднозначная ссылка "
                            "отклоняется.",
                            "Элемент текста импортирован без исходной семантики: text:author-name",
                            "Элемент текста импортирован без исходной семантики: text:reference-mark-start",
                        }));
    // A field format that is named but not defined ends the read with an error, unlike a missing
    // paragraph or text style, which only warns.
    auto missing = read(R"(<text:p><text:date style:data-style-name="Nowhere">x</text:date></text:p>)");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "не найден формат поля Nowhere");
}

// A span's size, relative to the size in effect, is laid over its
// paragraph's; the paragraph's content starts from its style's size.
TEST(InlineContentTest, SpanSizes) {
    auto got = read(
        R"(<text:p text:style-name="Big">a<text:span text:style-name="Half">b<text:span text:style-name="Half">c</text:span></text:span></text:p>)"
        R"(<text:p>d</text:p>)",
        R"(<office:automatic-styles><style:style style:name="Half" style:family="text"><style:text-properties fo:font-size="50%"/></style:style></office:automatic-styles>)",
        styles_part(
            R"(<office:styles><style:style style:name="Big" style:family="paragraph"><style:text-properties fo:font-size="20pt"/></style:style></office:styles>)"));
    ASSERT_TRUE(got.has_value()) << got.error();
    auto paras = got->doc.paragraphs();
    // Works for Text items only, as the result of as is dereferenced without a check.
    auto size = [](const Inline& i) { return i.as<Inline::Text>()->props.size; };
    // The three letters stay separate items because their sizes differ; the count is asserted
    // before they are indexed.
    ASSERT_EQ(paras[0]->inlines.size(), 3u);
    // The paragraph style gives 20 * 12700 = 254000. Each Half span takes 50% of the size around
    // it, not of the paragraph's: 127000 is 10 pt, and the nested span's 63500 is 5 pt.
    EXPECT_EQ(size(paras[0]->inlines[0]), Length{254000});
    EXPECT_EQ(size(paras[0]->inlines[1]), Length{127000});
    EXPECT_EQ(size(paras[0]->inlines[2]), Length{63500});
    // ODF's default where no style sets a size.
    EXPECT_EQ(size(paras[1]->inlines[0]), Length{152400});
}

}  // namespace TAVRINEL_FILE_LOCAL
