#include "codec-ooxml/alignment_intent/inheritance.h"

#include "codec-ooxml/xml/xml.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_ooxml::alignment_intent::inheritance;
using tavrinel_text_model::styles::Alignment;
using tavrinel_text_model::styles::Style;
using tavrinel_text_model::styles::StyleKind;
using tavrinel_text_model::styles::StyleSheet;
using A = std::optional<Alignment>;

tavrinel_xml::Element parsed(const std::string& text) {
    auto e = codec_ooxml::xml::parse(text);
    EXPECT_TRUE(e) << text;
    return e ? std::move(*e) : tavrinel_xml::Element{};
}

tavrinel_xml::Element catalogue(const std::string& rows, const std::string& graph = "2") {
    return parsed("<zq:alignmentCatalog xmlns:zq=\"urn:tavrineloffice:word:alignment:v1\" graph=\"" + graph + "\">" +
                  rows + "</zq:alignmentCatalog>");
}

const std::string DEFAULTS = "<zq:inheritDefaults id=\"\" level=\"\" state=\"none\" wire=\"S\"/>";

std::string style_row(const std::string& id, const std::string& parent, const std::string& kind = "Paragraph",
                      const std::string& wire = "S", const std::string& is_default = "0") {
    return "<zq:inheritStyle id=\"" + id + "\" level=\"\" state=\"none\" wire=\"" + wire + "\" parent=\"" + parent +
           "\" kind=\"" + kind + "\" default=\"" + is_default + "\"/>";
}

std::string num_row(const std::string& id, const std::string& level) {
    return "<zq:inheritNum id=\"" + id + "\" level=\"" + level +
           "\" state=\"left\" wire=\"S\" text=\"%1.\" format=\"Decimal\" suffix=\"Tab\" legal=\"0\"/>";
}

TEST(AlignmentInheritance, CataloguesThatRead) {
    struct Case {
        std::string name;
        tavrinel_xml::Element element;
        bool reads;
    };
    const Case cases[] = {
        {"defaults only", catalogue(DEFAULTS), true},
        {"graph 1", catalogue(DEFAULTS, "1"), false},
        {"no defaults", catalogue(""), false},
        {"two defaults", catalogue(DEFAULTS + DEFAULTS), false},
        {"wire none", catalogue(DEFAULTS + style_row("A", "", "Paragraph", "none")), true},
        {"wire a state word", catalogue(DEFAULTS + style_row("A", "", "Paragraph", "right")), false},
        {"state not a word", catalogue("<zq:inheritDefaults state=\"S\" wire=\"S\"/>"), false},
        {"style row twice", catalogue(DEFAULTS + style_row("A", "") + style_row("A", "")), false},
        {"style row without id", catalogue(DEFAULTS + "<zq:inheritStyle state=\"none\" wire=\"S\"/>"), false},
        {"num id +7", catalogue(DEFAULTS + num_row("+7", "0")), true},
        {"num id -7", catalogue(DEFAULTS + num_row("-7", "0")), false},
        {"num id 7a", catalogue(DEFAULTS + num_row("7a", "0")), false},
        {"num id empty", catalogue(DEFAULTS + num_row("", "0")), false},
        {"num id lone +", catalogue(DEFAULTS + num_row("+", "0")), false},
        {"num id 2^32", catalogue(DEFAULTS + num_row("4294967296", "0")), false},
        {"num id 2^32-1", catalogue(DEFAULTS + num_row("4294967295", "0")), true},
        {"level 256", catalogue(DEFAULTS + num_row("7", "256")), false},
        {"num row twice", catalogue(DEFAULTS + num_row("7", "0") + num_row("+7", "0")), false},
        {"list row", catalogue(DEFAULTS + "<zq:inheritList id=\"1\" abstract=\"2\"/>"), true},
        {"list row twice",
         catalogue(DEFAULTS + "<zq:inheritList id=\"1\" abstract=\"2\"/><zq:inheritList id=\"1\" abstract=\"3\"/>"),
         false},
        {"bookmark without name", catalogue(DEFAULTS + "<zq:bookmark style=\"\"/>"), false},
        {"bookmark twice", catalogue(DEFAULTS + "<zq:bookmark name=\"t\"/><zq:bookmark name=\"t\"/>"), false},
        {"physical and unknown rows skipped",
         catalogue(DEFAULTS + "<zq:style id=\"A\" value=\"L\" token=\"S\"/><zq:other/>"), true},
    };
    for (const Case& c : cases) EXPECT_EQ(Catalog::read(c.element).has_value(), c.reads) << c.name;
    const auto element = catalogue(DEFAULTS + num_row("+7", "0"));
    const auto plus = Catalog::read(element);
    ASSERT_TRUE(plus);
    EXPECT_TRUE(plus->nums.contains({7u, uint8_t{0}}));
}

StyleSheet sheet_of(std::vector<std::tuple<std::string, std::optional<std::string>, StyleKind>> styles) {
    StyleSheet sheet;
    for (auto& [id, based_on, kind] : styles) {
        Style s;
        s.id = id;
        s.based_on = based_on;
        s.kind = kind;
        sheet.styles[id] = s;
    }
    return sheet;
}

TEST(AlignmentInheritance, StyleChainsMustMatchTheRecordedOnes) {
    const StyleSheet sheet = sheet_of({{"Normal", std::nullopt, StyleKind::Paragraph},
                                       {"Quote", "Normal", StyleKind::Paragraph},
                                       {"Self", "Self", StyleKind::Paragraph},
                                       {"Char", std::nullopt, StyleKind::Character}});
    struct Case {
        std::string name;
        std::string rows;
        std::string id;
        bool ok;
        StyleIds added;
    };
    const Case cases[] = {
        {"a chain",
         style_row("Normal", "", "Paragraph", "S", "1") + style_row("Quote", "Normal"),
         "Quote",
         true,
         {"Normal", "Quote"}},
        {"empty id: the recorded default", style_row("Normal", "", "Paragraph", "S", "1"), "", true, {"Normal"}},
        {"empty id without a recorded default", style_row("Normal", ""), "", true, {}},
        {"empty id, a default of another kind", style_row("Char", "", "Character", "S", "1"), "", true, {}},
        {"a parent the sheet does not have",
         style_row("Normal", "X") + style_row("Quote", "Normal"),
         "Quote",
         false,
         {}},
        {"no row for the style", style_row("Normal", ""), "Quote", false, {}},
        {"a cycle", style_row("Self", "Self"), "Self", false, {}},
        {"a changed kind", style_row("Char", "", "Paragraph"), "Char", false, {}},
    };
    for (const Case& c : cases) {
        const auto element = catalogue(DEFAULTS + c.rows);  // the rows point into it
        const auto catalog = Catalog::read(element);
        ASSERT_TRUE(catalog) << c.name;
        StyleIds out;
        EXPECT_EQ(catalog->chain(sheet, c.id, out), c.ok) << c.name;
        if (c.ok) EXPECT_EQ(out, c.added) << c.name;
    }
    const auto element = catalogue(DEFAULTS + style_row("Normal", ""));
    const auto catalog = Catalog::read(element);
    StyleIds out;
    EXPECT_FALSE(catalog->chain(StyleSheet{}, "Normal", out));  // a sheet without styles
}

TEST(AlignmentInheritance, RestoreNeedsTheWireThatWasWritten) {
    const auto row = [](const std::string& state, const std::string& wire) {
        return parsed("<zq:inheritStyle xmlns:zq=\"urn:tavrineloffice:word:alignment:v1\" state=\"" + state +
                      "\" wire=\"" + wire + "\"/>");
    };
    struct Case {
        std::string state, wire;
        A read;
        bool allow_absent;
        A expected;
    };
    const Case cases[] = {
        {"start", "S", Alignment::Left, false, Alignment::Start},
        {"start", "S", Alignment::Right, false, Alignment::Right},
        {"start", "S", std::nullopt, false, std::nullopt},
        {"start", "S", std::nullopt, true, Alignment::Start},
        {"none", "none", Alignment::Left, false, Alignment::Left},  // expected wire is S
        {"none", "S", Alignment::Left, false, std::nullopt},
        {"end", "E", Alignment::Right, false, Alignment::End},
        {"distribute", "both", Alignment::Justify, false, Alignment::Distribute},
        {"center", "S", Alignment::Center, false, Alignment::Center},
        {"nonsense", "S", Alignment::Left, true, Alignment::Left},
    };
    for (const Case& c : cases) {
        A alignment = c.read;
        restore(row(c.state, c.wire), alignment, c.allow_absent);
        EXPECT_EQ(alignment, c.expected) << c.state << " " << c.wire;
    }
}

TEST(AlignmentInheritance, UniqueMeansOneToOne) {
    const IdMap map = {{1, {10}}, {2, {20, 21}}, {3, {30}}, {4, {30}}};
    EXPECT_TRUE(unique(map, 1, 10));
    EXPECT_FALSE(unique(map, 2, 20));  // two document ids behind one recorded id
    EXPECT_FALSE(unique(map, 3, 30));  // one document id behind two recorded ids
    EXPECT_FALSE(unique(map, 5, 10));
}

TEST(AlignmentInheritance, ListRowsMatchTheirLevels) {
    tavrinel_text_model::numbering::Level level;
    level.text = "%1.";
    const auto row = parsed(
        "<zq:inheritNum xmlns:zq=\"urn:tavrineloffice:word:alignment:v1\" text=\"%1.\" "
        "format=\"Decimal\" suffix=\"Tab\" legal=\"0\"/>");
    EXPECT_TRUE(compatible(row, level));
    auto changed = level;
    changed.format = tavrinel_text_model::numbering::NumFormat::UpperRoman;
    EXPECT_FALSE(compatible(row, changed));
    changed = level;
    changed.legal = true;
    EXPECT_FALSE(compatible(row, changed));
    changed = level;
    changed.suffix = tavrinel_text_model::numbering::Suffix::Space;
    EXPECT_FALSE(compatible(row, changed));
    const auto two = parsed(
        "<zq:inheritNum xmlns:zq=\"urn:tavrineloffice:word:alignment:v1\" text=\"%1.\" "
        "format=\"Decimal\" suffix=\"Tab\" legal=\"00\"/>");
    EXPECT_FALSE(compatible(two, level));
}

}  // namespace TAVRINEL_FILE_LOCAL
