#include "codec-ooxml/alignment_intent/alignment_intent.h"

#include "alignment_intent/carrier_package.h"
#include "codec-ooxml/alignment_intent/inheritance.h"

#include <gtest/gtest.h>

namespace {

using namespace codec_ooxml::alignment_intent;
using namespace carrier_package;
using tavrinel_text_model::Block;
using tavrinel_text_model::Document;
using tavrinel_text_model::Inline;
using tavrinel_text_model::Paragraph;

std::vector<uint8_t> bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string text(const std::vector<uint8_t>& b) {
    return {b.begin(), b.end()};
}

TEST(AlignmentCarrier, TokensByKindCodeLengthAndDigits) {
    struct Case {
        std::string name;
        std::optional<std::pair<char, char>> expected;
    };
    const Case cases[] = {
        {"_zqalign1_IC_00aAbBcCdDeEfF0000000001", std::pair{'I', 'C'}},
        {"_zqalign1_LS_000000000000000000000001", std::pair{'L', 'S'}},
        {"_zqalign1_RE_000000000000000000000001", std::pair{'R', 'E'}},
        {"_zqalign1_ID_000000000000000000000001", std::pair{'I', 'D'}},
        {"_zqalign1_IB_000000000000000000000001", std::pair{'I', 'B'}},
        {"_zqalign1_LC_000000000000000000000001", std::nullopt},  // C, B and D only go with I
        {"_zqalign1_RB_000000000000000000000001", std::nullopt},
        {"_zqalign1_XS_000000000000000000000001", std::nullopt},
        {"_zqalign1_IS_00000000000000000000001", std::nullopt},    // 36 bytes
        {"_zqalign1_IS_0000000000000000000000001", std::nullopt},  // 38 bytes
        {"_zqalign1_IS_00000000000000000000000G", std::nullopt},
        {"_zqalign1_IS-000000000000000000000001", std::nullopt},
        {"_zqalign2_IS_000000000000000000000001", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(carrier(c.name), c.expected) << c.name;
}

TEST(AlignmentCarrier, JcWordCodes) {
    const std::pair<std::optional<std::string_view>, std::optional<char>> cases[] = {
        {"left", 'S'},   {"start", 'S'},        {"right", 'E'},         {"end", 'E'},
        {"center", 'C'}, {"both", 'B'},         {"distribute", 'D'},    {"Left", {}},
        {"", {}},        {"mediumKashida", {}}, {"thaiDistribute", {}}, {std::nullopt, {}},
    };
    for (const auto& [word, code] : cases) EXPECT_EQ(carrier_token(word), code) << word.value_or("(absent)");
}

TEST(AlignmentCarrier, EscapesOnlyTheFourCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"a&b", "a&amp;b"},
        {"&amp;", "&amp;amp;"},
        {"<x y=\"1\">", "&lt;x y=&quot;1&quot;&gt;"},
        {"it's\t\r\n", "it's\t\r\n"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(esc(in), out);
}

std::string padded_part(std::size_t total) {
    const std::string head = "<Properties xmlns=\"" + CUSTOM_NS + "\">";
    const std::string tail = "</Properties>";
    return head + std::string(total - head.size() - tail.size(), ' ') + tail;
}

TEST(AlignmentCarrier, PartsAboveTwoMebibytesAreNotParsed) {
    EXPECT_TRUE(Properties::parse(bytes(padded_part(MAX_PROPERTIES_BYTES))));
    EXPECT_FALSE(Properties::parse(bytes(padded_part(MAX_PROPERTIES_BYTES + 1))));
}

TEST(AlignmentCarrier, MalformedOrForeignPartsAreNotParsed) {
    const std::string cases[] = {
        "<Properties xmlns=\"" + CUSTOM_NS + "\">",
        "<Other xmlns=\"" + CUSTOM_NS + "\"/>",
        "<Properties/>",
        "",
    };
    for (const auto& c : cases) EXPECT_FALSE(Properties::parse(bytes(c))) << c;
}

TEST(AlignmentCarrier, SelfClosingRootsExpandAndCollapseBack) {
    for (const std::string space : {"", " "}) {
        const std::string stored = "<?xml version=\"1.0\"?>\n<Properties xmlns=\"" + CUSTOM_NS + "\"" + space + "/>";
        const auto p = Properties::parse(bytes(stored));
        ASSERT_TRUE(p) << space.size();
        const std::string expanded =
            "<?xml version=\"1.0\"?>\n<Properties xmlns=\"" + CUSTOM_NS + "\"" + space + "></Properties>";
        EXPECT_EQ(p->text, expanded);
        EXPECT_EQ(p->insertion, expanded.rfind("</Properties>"));
        EXPECT_TRUE(p->expanded);
        EXPECT_TRUE(p->child_ranges.empty());

        std::string with = p->text;
        with.insert(p->insertion, carrier_property(2, MARKER_PROPERTY, std::string(NAMESPACE)) +
                                      carrier_property(3, CATALOGUE_PROPERTY, catalogue("")));
        const auto written = p->encoded(with);
        ASSERT_TRUE(written);
        const auto again = Properties::parse(*written);
        ASSERT_TRUE(again);
        EXPECT_EQ(text(*again->stripped(true)), stored);
        EXPECT_EQ(text(*again->stripped(false)), expanded);
    }
}

TEST(AlignmentCarrier, StrippedKeepsOtherPropertiesAndTheTransport) {
    const std::string user = user_property(2, "Client", "A &amp; B") + user_property(3, "Ref", "7");
    for (const auto t : {Transport::Utf8, Transport::Utf8Bom, Transport::Utf16Le, Transport::Utf16Be}) {
        const Custom part = custom_part(catalogue(""), user, false, t);
        const auto p = Properties::parse(bytes(part.stored));
        ASSERT_TRUE(p) << static_cast<int>(t);
        EXPECT_EQ(text(*p->stripped(false)), part.without) << static_cast<int>(t);
        EXPECT_EQ(text(*p->stripped(true)), part.without) << static_cast<int>(t);
    }
}

TEST(AlignmentCarrier, ValueTrustsOnlyOneWellFormedProperty) {
    const std::string ns = " xmlns=\"" + CUSTOM_NS + "\" xmlns:vt=\"" + VT_NS + "\"";
    const auto value_in = [&](const std::string& inner) -> std::optional<std::string> {
        const auto p = Properties::parse(bytes("<Properties" + ns + ">" + inner + "</Properties>"));
        EXPECT_TRUE(p) << inner;
        if (!p) return std::nullopt;
        return p->value("Q");
    };
    EXPECT_EQ(value_in(user_property(2, "Q", "a&amp;b")), "a&b");
    EXPECT_EQ(value_in(user_property(2, "Other", "x") + user_property(3, "Q", "y")), "y");
    EXPECT_EQ(value_in(user_property(2, "Q", "x") + user_property(3, "Q", "x")), std::nullopt);
    EXPECT_EQ(value_in("<property name=\"Q\"><vt:lpwstr>x</vt:lpwstr><vt:i4>1</vt:i4></property>"), std::nullopt);
    EXPECT_EQ(value_in("<property name=\"Q\"><vt:i4>1</vt:i4></property>"), std::nullopt);
    EXPECT_EQ(value_in("<property name=\"Q\"/>"), std::nullopt);
    EXPECT_EQ(value_in(""), std::nullopt);
    // Character data as a parser joins it: comments left out, sections and
    // line ends as read, text inside a nested element not the value's.
    EXPECT_EQ(value_in("<property name=\"Q\"><vt:lpwstr>a<!--c--><![CDATA[<b>]]>\r\nc&#13;</vt:lpwstr></property>"),
              "a<b>\nc\r");
    EXPECT_EQ(value_in("<property name=\"Q\"><vt:lpwstr>x<vt:i4>1</vt:i4>y</vt:lpwstr></property>"), "xy");
    EXPECT_EQ(value_in("<property name=\"Q\"><s:lpwstr xmlns:s=\"http://purl.oclc.org/ooxml/officeDocument/"
                       "docPropsVTypes\">strict</s:lpwstr></property>"),
              "strict");
    // Only the unprefixed name of a property element in the part's own
    // namespace counts.
    EXPECT_EQ(value_in("<x:property xmlns:x=\"urn:other\" name=\"Q\"><vt:lpwstr>z</vt:lpwstr></x:property>"),
              std::nullopt);
    EXPECT_EQ(value_in("<x:property xmlns:x=\"urn:other\" name=\"Q\"><vt:lpwstr>z</vt:lpwstr></x:property>" +
                       user_property(3, "Q", "y")),
              "y");
    EXPECT_EQ(value_in("<property xmlns:p=\"" + CUSTOM_NS + "\" p:name=\"Q\"><vt:lpwstr>z</vt:lpwstr></property>"),
              std::nullopt);
    EXPECT_EQ(value_in("<vt:lpwstr name=\"Q\">z</vt:lpwstr>"), std::nullopt);
}

TEST(AlignmentCarrier, OnlyACustomPropertiesRootIsAPart) {
    const std::string vt = " xmlns:vt=\"" + VT_NS + "\"";
    const std::string property = "<property name=\"Q\"><vt:lpwstr>x</vt:lpwstr></property>";
    const std::vector<std::pair<std::string, bool>> cases = {
        {"<Properties xmlns=\"" + CUSTOM_NS + "\"" + vt + ">" + property + "</Properties>", true},
        {"<op:Properties xmlns:op=\"" + CUSTOM_NS + "\"" + vt + "/>", true},
        {"<Properties" + vt + ">" + property + "</Properties>", false},
        {"<Properties xmlns=\"urn:other\"" + vt + ">" + property + "</Properties>", false},
        {"<Props xmlns=\"" + CUSTOM_NS + "\"/>", false},
    };
    for (const auto& [part, reads] : cases) EXPECT_EQ(Properties::parse(bytes(part)).has_value(), reads) << part;
}

Paragraph named(const std::string& text) {
    Paragraph p;
    p.inlines.push_back(Inline::Text{text, {}});
    return p;
}

std::vector<Block> story(const std::string& text) {
    return {Block(named(text))};
}

TEST(AlignmentCarrier, VisitWalksEveryStoryInOrder) {
    Document d;
    tavrinel_text_model::Section s;
    Paragraph body = named("body");
    tavrinel_text_model::Shape box;
    box.blocks = story("box");
    body.inlines.push_back(Inline::Shape{std::move(box)});
    s.blocks.push_back(Block(std::move(body)));
    tavrinel_text_model::Table table;
    table.rows.resize(1);
    table.rows[0].cells.resize(2);
    table.rows[0].cells[0].blocks = story("cell1");
    table.rows[0].cells[1].blocks = story("cell2");
    s.blocks.push_back(Block(std::move(table)));
    s.headers.even_page = story("header-even");
    s.headers.default_page = story("header-default");
    s.footers.first_page = story("footer-first");
    d.sections.push_back(std::move(s));
    d.sections.push_back({});
    d.sections.back().blocks = story("body2");
    d.footnotes["2"] = story("note2");
    d.footnotes["10"] = story("note10");
    d.endnotes["1"] = story("endnote");
    d.footnote_separator = story("separator");
    d.comments["c"].blocks = story("comment");

    std::vector<std::string> seen;
    visit(d, [&](const Paragraph& p) { seen.push_back(p.inlines[0].as<Inline::Text>()->text); });
    const std::vector<std::string> expected = {"body",        "box",          "cell1",  "cell2",  "header-default",
                                               "header-even", "footer-first", "body2",  "note10", "note2",
                                               "endnote",     "separator",    "comment"};
    EXPECT_EQ(seen, expected);
}

TEST(AlignmentCarrier, CensusCollectsBookmarkIdsAndNames) {
    Paragraph p;
    p.inlines = {Inline::BookmarkStart{5, "a"}, Inline::BookmarkEnd{5}, Inline::BookmarkEnd{9},
                 Inline::CommentStart{"7"}};
    BookmarkCensus census;
    census(p);
    EXPECT_EQ(census.ids, (std::set<uint32_t>{5, 9}));
    EXPECT_EQ(census.names, (std::set<std::string, std::less<>>{"a"}));
}

TEST(AlignmentCarrier, PhysicalRowsOnlyForLeftAndRight) {
    using tavrinel_text_model::styles::Alignment;
    const std::pair<std::optional<Alignment>, std::string> cases[] = {
        {Alignment::Left, "<zq:style id=\"a&amp;&quot;b\" level=\"\" value=\"L\" token=\"S\"/>"},
        {Alignment::Right, "<zq:style id=\"a&amp;&quot;b\" level=\"\" value=\"R\" token=\"E\"/>"},
        {Alignment::Start, ""},
        {Alignment::Center, ""},
        {std::nullopt, ""},
    };
    for (const auto& [alignment, row] : cases) {
        std::string out = "x";
        physical_row(out, "style", "a&\"b", "", alignment);
        EXPECT_EQ(out, "x" + row);
    }
}

TEST(AlignmentCarrier, InheritanceRowsCarryStateWireAndExtra) {
    using tavrinel_text_model::styles::Alignment;
    namespace inh = codec_ooxml::alignment_intent::inheritance;
    EXPECT_EQ(inh::row("inheritStyle", "H&1", "", Alignment::Start, Alignment::Right,
                       " parent=\"\" kind=\"Paragraph\" default=\"1\""),
              "<zq:inheritStyle id=\"H&amp;1\" level=\"\" state=\"start\" wire=\"E\" parent=\"\" kind=\"Paragraph\" "
              "default=\"1\"/>");
    const std::tuple<std::optional<Alignment>, std::string_view, std::string_view> words[] = {
        {std::nullopt, "none", "S"},          {Alignment::Left, "left", "S"},
        {Alignment::Start, "start", "S"},     {Alignment::Right, "right", "E"},
        {Alignment::End, "end", "E"},         {Alignment::Center, "center", "center"},
        {Alignment::Justify, "both", "both"}, {Alignment::Distribute, "distribute", "distribute"},
    };
    for (const auto& [alignment, state, wire] : words) {
        EXPECT_EQ(inh::state_word(alignment), state);
        EXPECT_EQ(inh::wire_word(alignment), wire);
        EXPECT_EQ(inh::value(state), std::optional<std::optional<Alignment>>(alignment));
    }
    EXPECT_EQ(inh::value("S"), std::nullopt);
    EXPECT_EQ(inh::value("Left"), std::nullopt);
}

}  // namespace
