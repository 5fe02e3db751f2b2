// Lists, list styles, the outline style and headings: which numbering each
// paragraph gets, and the labels the model's numberer makes of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec-odf/package/odt_reader.h"
#include "codec-odf/package/odt_writer.h"
#include "read_support.h"

namespace TAVRINEL_FILE_LOCAL {

using read_support::labels;
using read_support::read;
using read_support::styles_part;
using tavrinel_text_model::numbering::Numberer;
using tavrinel_text_model::numbering::NumFormat;
using tavrinel_text_model::numbering::Suffix;
using tavrinel_text_model::styles::Length;

std::string number_level(int level, std::string extra = "") {
    return "<text:list-level-style-number text:level=\"" + std::to_string(level) + "\" style:num-suffix=\".\" " +
           extra + "/>";
}

// L1 and L2 numbered, three levels shown; "Item" names L3; "Other" names L1.
std::string list_styles() {
    std::string l1 = R"(<text:list-style style:name="L1">)" + number_level(1) +
                     number_level(2, R"(text:display-levels="2")") + "</text:list-style>";
    std::string l2 = R"(<text:list-style style:name="L2">)" + number_level(1, R"(style:num-format="a")") +
                     number_level(2, R"(style:num-format="A")") + "</text:list-style>";
    std::string l3 =
        R"(<text:list-style style:name="L3">)" + number_level(1, R"(style:num-format="I")") + "</text:list-style>";
    return styles_part(
        "<office:styles>" + l1 + l2 + l3 +
        R"(<style:style style:name="Item" style:family="paragraph" style:list-style-name="L3"/>)"
        R"(<style:style style:name="Other" style:family="paragraph" style:list-style-name="L1"/>)"
        R"(<style:style style:name="ChildItem" style:family="paragraph" style:parent-style-name="Item"/>)"
        R"(<style:style style:name="H" style:family="paragraph" style:list-style-name="L2"/>)"
        R"(<style:style style:name="HEmpty" style:family="paragraph" style:parent-style-name="H" style:list-style-name=""/>)"
        "</office:styles>");
}

std::string outline_styles(std::string levels) {
    return styles_part("<office:styles><text:outline-style style:name=\"O\">" + levels +
                       "</text:outline-style>"
                       R"(<style:style style:name="H" style:family="paragraph" style:list-style-name="L2"/>)"
                       R"(<text:list-style style:name="L2">)" +
                       number_level(1, R"(style:num-format="a")") + "</text:list-style></office:styles>");
}

std::string items(const std::vector<std::string>& texts, std::string attrs = "") {
    std::string out;
    for (const std::string& t : texts)
        out += "<text:list-item" + attrs + "><text:p>" + t + "</text:p></text:list-item>";
    return out;
}

TEST(ListReadingTest, InstancesAndLabels) {
    struct Case {
        std::string body;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        // Continuation by style and flag.
        {R"(<text:list text:style-name="L1">)" + items({"a", "b"}) + "</text:list>" +
             R"(<text:list text:style-name="L1" text:continue-numbering="true">)" + items({"c"}) + "</text:list>",
         {"1.", "2.", "3."}},
        {R"(<text:list text:style-name="L1">)" + items({"a", "b"}) + "</text:list>" +
             R"(<text:list text:style-name="L1">)" + items({"c"}) + "</text:list>",
         {"1.", "2.", "1."}},
        // Continuation by xml:id.
        {R"(<text:list xml:id="x" text:style-name="L1">)" + items({"a"}) + "</text:list>" +
             R"(<text:list text:style-name="L2">)" + items({"b"}) + "</text:list>" +
             R"(<text:list text:continue-list="x">)" + items({"c"}) + "</text:list>",
         {"1.", "a.", "2."}},
        // A nested list without a style follows its list one level down; with
        // a style of its own it numbers apart.
        {R"(<text:list text:style-name="L1"><text:list-item><text:p>a</text:p><text:list>)" + items({"b", "c"}) +
             "</text:list></text:list-item></text:list>",
         {"1.", "1.1.", "1.2."}},
        {R"(<text:list text:style-name="L1"><text:list-item><text:p>a</text:p><text:list text:style-name="L2">)" +
             items({"b"}) + "</text:list></text:list-item></text:list>",
         {"1.", "A."}},
        // The paragraphs' styles name the list style, directly or by a parent.
        {R"(<text:list><text:list-item><text:p text:style-name="Item">a</text:p></text:list-item>)"
         R"(<text:list-item><text:p text:style-name="ChildItem">b</text:p></text:list-item></text:list>)",
         {"I.", "II."}},
        // No style anywhere: the default list.
        {"<text:list>" + items({"a", "b"}) + "</text:list>", {"1.", "2."}},
        // An item overriding the list's style shows the other style's format
        // and goes on counting in its list, as LibreOffice shows it; a later
        // paragraph of the item keeps the override, a list inside it the
        // list's own style, and a start value on it restarts the count.
        {R"(<text:list text:style-name="L1">)" + items({"a"}) + items({"b"}, R"( text:style-override="L2")") +
             items({"c"}) + "</text:list>",
         {"1.", "b.", "3."}},
        {R"(<text:list text:style-name="L1">)" + items({"a", "b"}, R"( text:style-override="L3")") + items({"c"}) +
             "</text:list>",
         {"I.", "II.", "3."}},
        {R"(<text:list text:style-name="L1">)" + items({"a"}) +
             R"(<text:list-item text:style-override="L2"><text:p>b</text:p><text:p>b2</text:p><text:list>)" +
             items({"c"}) + "</text:list></text:list-item>" + items({"d"}) + "</text:list>",
         {"1.", "b.", "~", "2.1.", "3."}},
        {R"(<text:list text:style-name="L1">)" + items({"a"}) +
             items({"b"}, R"( text:style-override="L2" text:start-value="5")") + items({"c"}) + "</text:list>",
         {"1.", "e.", "6."}},
        // A start value restarts this and the following items; 0 changes nothing.
        {R"(<text:list text:style-name="L1">)" + items({"a"}) + items({"b"}, R"( text:start-value="5")") +
             items({"c"}) + items({"d"}, R"( text:start-value="0")") + "</text:list>",
         {"1.", "5.", "6.", "7."}},
        // Only the first paragraph of an item is numbered; changed: the others
        // stay in the list unnumbered (they were read with no list).
        {R"(<text:list text:style-name="L1"><text:list-item><text:p>a</text:p><text:p>b</text:p></text:list-item></text:list>)",
         {"1.", "~"}},
        // A list of headers only makes no numbering at all.
        {"<text:list><text:list-header><text:p>a</text:p></text:list-header></text:list>", {"-"}},
        // Changed: a header stays in its list unnumbered (it was read with no list).
        {R"(<text:list text:style-name="L1"><text:list-header><text:p>h</text:p></text:list-header>)" + items({"a"}) +
             "</text:list>",
         {"~", "1."}},
    };
    for (const Case& c : cases) {
        auto got = read(c.body, "", list_styles());
        ASSERT_TRUE(got.has_value()) << c.body << ": " << got.error();
        EXPECT_EQ(labels(*got), c.labels) << c.body;
    }
}

// Ten thousand headers before one item: each stays in the list unnumbered,
// and a save gives them back inside the one list.
TEST(ListReadingTest, TenThousandHeadersStayInTheirList) {
    std::string body = R"(<text:list text:style-name="L1">)";
    for (int i = 0; i < 10'000; ++i) body += "<text:list-header><text:p>h</text:p></text:list-header>";
    body += items({"a"}) + "</text:list>";
    auto got = read(body, "", list_styles());
    ASSERT_TRUE(got.has_value()) << got.error();
    const auto count = [](const tavrinel_text_model::Document& d) {
        size_t unnumbered = 0, numbered = 0;
        for (const auto& b : d.sections.at(0).blocks)
            if (const auto* p = b.paragraph(); p && p->props.numbering)
                ++(p->props.numbering->unnumbered ? unnumbered : numbered);
        return std::pair{unnumbered, numbered};
    };
    EXPECT_EQ(count(got->doc), (std::pair<size_t, size_t>{10'000, 1}));
    const auto saved = codec_odf::write::write_odt(got->doc);
    auto zip = tavrinel_archive::zip::ZipArchive::open(saved);
    ASSERT_TRUE(zip);
    const auto part = zip->read(*zip->find("content.xml"), 64 << 20);
    ASSERT_TRUE(part);
    const std::string content(part->begin(), part->end());
    size_t lists = 0;
    for (size_t at = content.find("<text:list "); at != std::string::npos; at = content.find("<text:list ", at + 1))
        ++lists;
    EXPECT_EQ(lists, 1u);
    auto back = codec_odf::read::read_odt(saved);
    ASSERT_TRUE(back.has_value()) << back.error().display();
    EXPECT_EQ(count(back->document), (std::pair<size_t, size_t>{10'000, 1}));
}

TEST(ListReadingTest, HeaderOnlyListMakesNoDefinition) {
    auto got = read("<text:list><text:list-header><text:p>a</text:p></text:list-header></text:list>");
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_TRUE(got->doc.numbering.nums.empty());
}

TEST(ListReadingTest, Failures) {
    struct Case {
        std::string body;
        std::string error;
    };
    // Ten levels, a list continuing one that does not exist and a list whose
    // paragraphs name different list styles are read (ListsOtherProgramsWrite):
    // LibreOffice writes or opens them.
    const std::vector<Case> cases = {
        {R"(<text:list>)" + items({"a"}, R"( text:start-value="-1")") + "</text:list>", "неверное начало списка"},
        {R"(<text:list>)" + items({"a"}, R"( text:start-value="x")") + "</text:list>", "неверное начало списка"},
        {R"(<text:list>)" + items({"a"}, R"( text:start-value="4294967296")") + "</text:list>",
         "неверное начало списка"},
    };
    for (const Case& c : cases) {
        auto got = read(c.body, "", list_styles());
        ASSERT_FALSE(got.has_value()) << c.body;
        EXPECT_EQ(got.error().message, c.error) << c.body;
    }
    std::string nine;
    for (int i = 0; i < 9; ++i) nine += "<text:list><text:list-item><text:p>x</text:p>";
    for (int i = 0; i < 9; ++i) nine += "</text:list-item></text:list>";
    EXPECT_TRUE(read(nine).has_value());
}

TEST(ListReadingTest, ListsOtherProgramsWrite) {
    std::string ten;
    for (int i = 0; i < 10; ++i) ten += "<text:list><text:list-item><text:p>x</text:p>";
    for (int i = 0; i < 10; ++i) ten += "</text:list-item></text:list>";
    const std::string eleven = "<text:list><text:list-item><text:p>x</text:p>" + ten + "</text:list-item></text:list>";
    struct Case {
        std::string body;
        std::vector<int> levels;
        std::string warning;
    };
    const std::vector<Case> cases = {
        // ODF's ten levels are the model's; an eleventh reads at the tenth.
        {ten, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, ""},
        {eleven, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, "Уровни списка глубже десятого прочитаны на десятом уровне."},
        {R"(<text:list text:continue-list="nowhere">)" + items({"a", "b"}) + "</text:list>",
         {0, 0},
         "Продолжаемый список nowhere не найден; список начат заново."},
        // Changed: this was refused; LibreOffice opens it with its default list.
        {R"(<text:list><text:list-item><text:p text:style-name="Item">a</text:p></text:list-item>)"
         R"(<text:list-item><text:p text:style-name="Other">b</text:p></text:list-item></text:list>)",
         {0, 0},
         "Абзацы списка называют разные стили списка; использовано оформление по умолчанию."},
        {R"(<text:list text:style-name="L1">)" + items({"a"}, R"( text:style-override="Nowhere")") + "</text:list>",
         {0},
         "Стиль list/Nowhere не найден; использовано оформление по умолчанию."},
    };
    for (const Case& c : cases) {
        auto got = read(c.body, "", list_styles());
        ASSERT_TRUE(got.has_value()) << c.body << ": " << got.error();
        std::vector<int> levels;
        for (const auto* p : got->doc.paragraphs())
            levels.push_back(p->props.numbering ? p->props.numbering->level : -1);
        EXPECT_EQ(levels, c.levels) << c.body;
        if (c.warning.empty())
            EXPECT_TRUE(got->warnings.empty()) << c.body;
        else
            EXPECT_TRUE(got->warned(c.warning)) << c.body;
    }
}

TEST(ListReadingTest, ListStyleLevels) {
    const std::string style =
        R"(<text:list-style style:name="L">)"
        R"(<text:list-level-style-bullet text:level="1" text:bullet-char="&#xF0B7;">)"
        R"(<style:list-level-properties text:space-before="0.5in" text:min-label-width="0.25in"/>)"
        R"(<style:text-properties style:font-name="Symbol"/></text:list-level-style-bullet>)"
        R"x(<text:list-level-style-number text:level="2" style:num-format="i" style:num-suffix=")" text:display-levels="1">)x"
        R"(<style:list-level-properties><style:list-level-label-alignment text:label-followed-by="space" fo:margin-left="1cm" fo:text-indent="-5mm"/>)"
        R"(</style:list-level-properties></text:list-level-style-number>)"
        R"(<text:list-level-style-number text:level="3" style:num-prefix="(" text:display-levels="3" text:start-value="4"/>)"
        R"(<text:list-level-style-image text:level="4"/>)"
        R"(<text:list-level-style-number text:level="10"/></text:list-style>)";
    auto got = read(R"(<text:list text:style-name="L">)" + items({"a"}) + "</text:list>",
                    "<office:automatic-styles>" + style + "</office:automatic-styles>");
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ(got->warnings, (std::vector<std::string>{"Графический маркер списка заменён обычным."}));
    const auto& defs = got->doc.numbering;
    std::uint32_t id = got->doc.paragraphs().at(0)->props.numbering->num_id;
    auto l0 = defs.level(id, 0);
    auto l1 = defs.level(id, 1);
    auto l2 = defs.level(id, 2);
    ASSERT_TRUE(l0 && l1 && l2 && defs.level(id, 3));
    // The tenth level, whose placeholder is "%0".
    ASSERT_TRUE(defs.level(id, 9));
    EXPECT_EQ(defs.level(id, 9)->text, "%0");
    EXPECT_EQ(l0->format, NumFormat::Bullet);
    EXPECT_EQ(l0->text, "•");  // the Symbol font's bullet as Unicode
    EXPECT_EQ(l0->para_props.indent_left, Length{457200});
    EXPECT_EQ(l0->para_props.indent_first, Length{-228600});
    EXPECT_EQ(l1->format, NumFormat::LowerRoman);
    EXPECT_EQ(l1->text, "%2)");
    EXPECT_EQ(l1->suffix, Suffix::Space);
    EXPECT_EQ(l1->para_props.indent_left, Length{360000});
    EXPECT_EQ(l1->para_props.indent_first, Length{-180000});
    EXPECT_EQ(l2->text, "(%1.%2.%3");
    EXPECT_EQ(l2->start, 4u);
    EXPECT_EQ(defs.level(id, 3)->format, NumFormat::Decimal);
}

TEST(ListReadingTest, OutlineStyle) {
    auto got = read(
        "<text:h>a</text:h>", "",
        outline_styles(R"(<text:outline-level-style text:level="1" style:num-format="1"/>)"
                       R"(<text:outline-level-style text:level="2" style:num-format="1" text:display-levels="2"/>)"));
    ASSERT_TRUE(got.has_value()) << got.error();
    std::uint32_t id = got->doc.paragraphs().at(0)->props.numbering->num_id;
    for (std::uint8_t l = 2; l < 9; ++l) {
        auto level = got->doc.numbering.level(id, l);
        ASSERT_TRUE(level.has_value());
        EXPECT_EQ(level->format, NumFormat::None);
        EXPECT_EQ(level->suffix, Suffix::Nothing);
    }
    auto twice =
        read("", "",
             outline_styles(R"(<text:outline-level-style text:level="1"/><text:outline-level-style text:level="1"/>)"));
    ASSERT_FALSE(twice.has_value());
    EXPECT_EQ(twice.error().message, "повторный уровень структуры заголовков");
}

TEST(HeadingReadingTest, NumberingAndRestarts) {
    const std::string outline = outline_styles(
        R"(<text:outline-level-style text:level="1" style:num-format="1" style:num-suffix="."/>)"
        R"(<text:outline-level-style text:level="2" style:num-format="1" text:display-levels="2" style:num-suffix="."/>)");
    struct Case {
        std::string body;
        std::vector<std::string> labels;
    };
    const std::vector<Case> cases = {
        {R"(<text:h text:outline-level="1">a</text:h><text:h text:outline-level="2">b</text:h>)"
         R"(<text:h text:outline-level="2">c</text:h><text:h text:outline-level="1">d</text:h>)",
         {"1.", "1.1.", "1.2.", "2."}},
        // A start value sets the count; the headings after it go on from there.
        {R"(<text:h>a</text:h><text:h text:start-value="7">b</text:h><text:h>c</text:h>)", {"1.", "7.", "8."}},
        {R"(<text:h text:is-list-header="true">a</text:h><text:h>b</text:h>)", {"-", "1."}},
        // Headings of one list style share it; a restart numbers apart and the next returns.
        {R"(<text:h text:style-name="H">a</text:h><text:h text:style-name="H">b</text:h>)"
         R"(<text:h text:style-name="H" text:restart-numbering="true">c</text:h><text:h text:style-name="H">d</text:h>)",
         {"a.", "b.", "a.", "c."}},
        // An empty list style name stops the search: the outline numbers it.
        {R"(<text:h text:style-name="HEmpty">a</text:h>)", {"1."}},
        {R"(<text:h text:start-value="0">a</text:h>)", {"0."}},
    };
    for (const Case& c : cases) {
        std::string styles = outline;
        styles.insert(
            styles.find("</office:styles>"),
            R"(<style:style style:name="HEmpty" style:family="paragraph" style:parent-style-name="H" style:list-style-name=""/>)");
        auto got = read(c.body, "", styles);
        ASSERT_TRUE(got.has_value()) << c.body << ": " << got.error();
        EXPECT_EQ(labels(*got), c.labels) << c.body;
    }
    auto restarted = read(R"(<text:h>a</text:h><text:h text:restart-numbering="true">b</text:h>)", "", outline);
    ASSERT_TRUE(restarted.has_value());
    auto id = restarted->doc.paragraphs().at(1)->props.numbering->num_id;
    EXPECT_EQ(restarted->doc.numbering.nums.at(id).start_overrides.at(0), 1u);
    EXPECT_TRUE(restarted->doc.numbering.nums.at(id).outline->restart_each);
}

TEST(HeadingReadingTest, Failures) {
    struct Case {
        std::string body;
        bool outline;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"(<text:h text:start-value="abc">a</text:h>)", true, "неверное text:start-value заголовка"},
        {R"(<text:h text:start-value="-1">a</text:h>)", true, "неверное text:start-value заголовка"},
        {R"(<text:h text:restart-numbering="yes">a</text:h>)", true, "неверное логическое text:restart-numbering"},
    };
    for (const Case& c : cases) {
        auto got = read(c.body, "", outline_styles(R"(<text:outline-level-style text:level="1"/>)"));
        ASSERT_FALSE(got.has_value()) << c.body;
        EXPECT_EQ(got.error().message, c.error) << c.body;
    }
    // Without outline numbering or a list style a tenth level is read, unnumbered.
    auto plain = read(R"(<text:h text:outline-level="10">a</text:h>)");
    ASSERT_TRUE(plain.has_value()) << plain.error();
    EXPECT_EQ(plain->doc.paragraphs().at(0)->props.outline_level, 9);
    EXPECT_EQ(plain->doc.paragraphs().at(0)->props.numbering, std::nullopt);
    // With outline numbering it is numbered at the ninth, which the model
    // keeps last, where it was once refused.
    auto numbered = read(R"(<text:h text:outline-level="10">a</text:h>)", "",
                         outline_styles(R"(<text:outline-level-style text:level="1"/>)"));
    ASSERT_TRUE(numbered.has_value()) << numbered.error();
    EXPECT_EQ(numbered->doc.paragraphs().at(0)->props.numbering->level, 8);
    EXPECT_TRUE(numbered->warned("Заголовок десятого уровня пронумерован как заголовок девятого."));
}

}  // namespace TAVRINEL_FILE_LOCAL
