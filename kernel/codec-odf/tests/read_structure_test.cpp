// Table items through grouping elements, merged text runs, and the data
// styles a field's format gathers.
#include "codec-odf/read/content.h"
#include "codec-odf/read/namespaces.h"
#include "codec-odf/read/styles.h"
#include "codec-odf/read/tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TAVRINEL_FILE_LOCAL {

using namespace codec_odf::read;
using tavrinel_xml::Element;

// The leading space matters, since parse() inserts this text right behind the root's element name.
const std::string NS = R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
                       R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
                       R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
                       R"( xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0")";

// Fixtures stay short because they carry no namespace declarations of their own.
Element parse(const std::string& xml) {
    // The namespaces go on the root element of each fixture.
    std::string with_ns = xml;
    // The first space or ">" marks the end of the root's name. A root without attributes therefore
    // has to be written with a separate end tag: in "<x/>" the first match would lie behind the
    // slash.
    with_ns.insert(with_ns.find_first_of(" >"), NS);
    auto root = tavrinel_xml::parse_complete(with_ns, prefix_mapper());
    EXPECT_TRUE(root.has_value()) << root.error() << "\n" << with_ns;
    // EXPECT records a parse failure without stopping, so an empty element is returned and the
    // caller's own checks still run.
    return root ? *root : Element();
}

// Each collected item as its "text:id" attribute and a "h" for header rows.
std::vector<std::string> items(const Element& table, std::string_view wanted) {
    // The collected items refer to elements of the table, so the table must stay alive while the
    // ids are read. The reference parameter ensures that, even for a caller passing a temporary.
    std::vector<tables::Item> out;
    auto r = tables::children(table, wanted, 0, false, out);
    EXPECT_TRUE(r.has_value()) << r.error();
    std::vector<std::string> ids;
    for (const auto& [e, header] : out)
        ids.push_back(std::string(e->attr("text:id").value_or("?")) + (header ? "h" : ""));
    return ids;
}

TEST(TableChildrenTest, GroupingAndHeaderFlags) {
    struct Case {
        std::string xml;
        std::string wanted;
        std::vector<std::string> ids;
    };
    // The header flag passes through from table-header-rows to the rows inside it but is not set
    // for header columns. Grouping elements may nest, and document order is kept. A wanted row is
    // not searched for further rows, so the "x" inside row 1 is not collected.
    const Case cases[] = {
        {"<table:table><table:table-row text:id='1'/><table:table-row text:id='2'/></table:table>",
         "table:table-row",
         {"1", "2"}},
        {"<table:table><table:table-row-group><table:table-header-rows><table:table-row text:id='1'/>"
         "</table:table-header-rows><table:table-row text:id='2'/></table:table-row-group>"
         "<table:table-rows><table:table-row text:id='3'/></table:table-rows></table:table>",
         "table:table-row",
         {"1h", "2", "3"}},
        {"<table:table><table:table-row text:id='1'><table:table-row text:id='x'/></table:table-row></table:table>",
         "table:table-row",
         {"1"}},
        {"<table:table><table:table-header-columns><table:table-column text:id='1'/></table:table-header-columns>"
         "<table:table-column-group><table:table-columns><table:table-column text:id='2'/></table:table-columns>"
         "</table:table-column-group><table:table-column text:id='3'/></table:table>",
         "table:table-column",
         {"1", "2", "3"}},
        // Other elements are skipped with their contents; text between is ignored.
        {"<table:table>x<text:p><table:table-row text:id='x'/></text:p><table:table-row text:id='1'/>y</table:table>",
         "table:table-row",
         {"1"}},
        // Columns are not rows, even inside the header rows.
        {"<table:table><table:table-header-rows><table:table-column text:id='x'/>"
         "<table:table-row text:id='1'/></table:table-header-rows></table:table>",
         "table:table-row",
         {"1h"}},
    };
    for (const Case& c : cases) EXPECT_EQ(items(parse(c.xml), c.wanted), c.ids) << c.xml;
}

// With 2 levels the single row lies inside two nested groups, so levels is exactly the number of
// grouping elements around it.
std::string nested_groups(int levels) {
    std::string xml = "<table:table>";
    for (int i = 0; i < levels; ++i) xml += "<table:table-row-group>";
    xml += "<table:table-row text:id='deep'/>";
    for (int i = 0; i < levels; ++i) xml += "</table:table-row-group>";
    return xml + "</table:table>";
}

TEST(TableChildrenTest, SixtyFourGroupingLevelsPassAndSixtyFiveFail) {
    EXPECT_EQ(items(parse(nested_groups(64)), "table:table-row"), std::vector<std::string>{"deep"});
    std::vector<tables::Item> out;
    // The parsed table is a temporary that is gone after this statement, so only the result is
    // examined, not the items.
    auto r = tables::children(parse(nested_groups(65)), "table:table-row", 0, false, out);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "слишком глубокая таблица");
}

TEST(AppendTextTest, MergesOnlyNeighbouringTextOfEqualProperties) {
    using tavrinel_text_model::CharProps;
    using tavrinel_text_model::Inline;
    CharProps plain, bold;
    bold.bold = true;

    std::vector<Inline> runs;
    content::append_text(runs, "a", plain);
    content::append_text(runs, "b", plain);
    // Equal properties extend the last run instead of adding one, which leaves a single "ab".
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].as<Inline::Text>()->text, "ab");

    content::append_text(runs, "c", bold);
    content::append_text(runs, "d", bold);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1], Inline(Inline::Text{"cd", bold}));

    // A tab ends the text run even though it is bold too. The list is then "ab", "cd", tab, "e",
    // which makes four.
    runs.emplace_back(Inline::Tab{bold});
    content::append_text(runs, "e", bold);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[3], Inline(Inline::Text{"e", bold}));

    // A bookmark start has no character properties but still separates runs: the "f" becomes the
    // sixth entry and does not join the "e" before the mark.
    runs.emplace_back(Inline::BookmarkStart{1, "m"});
    content::append_text(runs, "f", bold);
    EXPECT_EQ(runs.size(), 6u);
    // Empty text is not dropped. Its properties differ from those of "f", so it becomes a seventh
    // run with nothing in it.
    content::append_text(runs, "", plain);
    EXPECT_EQ(runs.size(), 7u);
    EXPECT_EQ(runs.back(), Inline(Inline::Text{"", plain}));
}

// The registry is keyed by scope and style name, with a list under each key because styles of
// different kinds may share a name. GoogleTest builds a new fixture for every test, so filed
// styles do not carry over from one to the next.
class FieldFormatsTest : public ::testing::Test {
  protected:
    void file(styles::Scope scope, const std::string& xml) {
        Element e = parse(xml);
        // The name is copied into a string before the element is moved away, because the attribute
        // is only a view into that element.
        std::string name(e.attr("style:name").value_or(""));
        // Filing a second style under the same key appends to the list and so creates the
        // several-kinds case.
        registry.data_styles[{scope, name}].push_back(std::move(e));
    }
    // The collected elements as "element name/style name".
    std::vector<std::string> collect(styles::Scope scope, std::string_view name,
                                     std::optional<std::string_view> filter = std::nullopt) {
        auto got = registry.field_formats(scope, name, filter);
        EXPECT_TRUE(got.has_value()) << got.error();
        std::vector<std::string> out;
        if (got) {
            for (const Element& e : *got) out.push_back(e.name + "/" + std::string(e.attr("style:name").value_or("")));
        }
        return out;
    }
    std::string failure(styles::Scope scope, std::string_view name,
                        std::optional<std::string_view> filter = std::nullopt) {
        // The counterpart of collect(): success is the failure here, and the marker text keeps the
        // later message comparison from matching by accident.
        auto got = registry.field_formats(scope, name, filter);
        EXPECT_FALSE(got.has_value());
        return got ? std::string("(no failure)") : got.error().message;
    }
    styles::Styles registry;
};

TEST_F(FieldFormatsTest, ConditionsComeFirstEachOnce) {
    file(0,
         "<number:date-style style:name='D'><style:map style:condition='a' style:apply-style-name='T'/>"
         "<number:day/><style:map style:condition='b' style:apply-style-name='T'/></number:date-style>");
    file(0, "<number:date-style style:name='T'><number:year/></number:date-style>");
    // Both conditions lead to "T", yet it appears once, and ahead of "D", so a condition's target
    // is already present when the style that refers to it follows.
    EXPECT_EQ(collect(0, "D"), (std::vector<std::string>{"number:date-style/T", "number:date-style/D"}));
    auto got = registry.field_formats(0, "D", std::nullopt);
    // A whole copy: children and attributes as filed.
    EXPECT_EQ((*got)[1], registry.data_styles.at({0, "D"})[0]);
}

TEST_F(FieldFormatsTest, DepthFirstOrderOfFirstReference) {
    file(2,
         "<number:number-style style:name='A'><style:map style:apply-style-name='B'/>"
         "<style:map style:apply-style-name='C'/></number:number-style>");
    file(2, "<number:number-style style:name='B'><style:map style:apply-style-name='C'/></number:number-style>");
    file(2, "<number:number-style style:name='C'/>");
    // From "A" the walk enters "B" first, and from there "C". A style is added once its conditions
    // are done, giving C, B, A; the second reference to "C" adds nothing. The lookup starts in
    // scope 1 and finds styles filed under 2.
    EXPECT_EQ(collect(1, "A"),
              (std::vector<std::string>{"number:number-style/C", "number:number-style/B", "number:number-style/A"}));
}

TEST_F(FieldFormatsTest, ScopeFallbackAndPreference) {
    file(2, "<number:date-style style:name='Common'/>");
    file(2, "<number:date-style style:name='Both' number:language='common'/>");
    file(0, "<number:date-style style:name='Both' number:language='content'/>");
    // Scope 0 has no "Common", so the lookup falls back to scope 2. For "Both" the scope's own
    // entry hides the one in 2.
    EXPECT_EQ(collect(0, "Common"), std::vector<std::string>{"number:date-style/Common"});
    auto both = registry.field_formats(0, "Both", std::nullopt);
    ASSERT_TRUE(both.has_value());
    ASSERT_EQ(both->size(), 1u);
    EXPECT_EQ((*both)[0].attr("number:language"), "content");
    // Seen from the styles part, the content part's automatic styles do not count.
    EXPECT_EQ(registry.field_formats(1, "Both", std::nullopt)->at(0).attr("number:language"), "common");
    EXPECT_EQ(failure(1, "Nowhere"), "не найден формат поля Nowhere");
}

TEST_F(FieldFormatsTest, FilterChoosesAmongKindsOfOneName) {
    file(0, "<number:time-style style:name='X'/>");
    file(0, "<number:date-style style:name='X'/>");
    EXPECT_EQ(collect(0, "X", "number:date-style"), std::vector<std::string>{"number:date-style/X"});
    // Two kinds under one name cannot be told apart without a filter, and a filter that matches
    // neither gives the same error rather than a missing-style one.
    EXPECT_EQ(failure(0, "X"), "неоднозначный формат поля X");
    EXPECT_EQ(failure(0, "X", "number:number-style"), "неоднозначный формат поля X");
    // A single candidate is taken whatever the filter says.
    file(0, "<number:time-style style:name='Only'/>");
    EXPECT_EQ(collect(0, "Only", "number:date-style"), std::vector<std::string>{"number:time-style/Only"});
    // A key filed with no elements under it.
    registry.data_styles[{0, "Empty"}];
    // An existing key with an empty list is reported as ambiguous. The "not found" message belongs
    // to names that have no key in the scopes searched.
    EXPECT_EQ(failure(0, "Empty", "number:date-style"), "неоднозначный формат поля Empty");
    EXPECT_EQ(failure(0, "Empty"), "неоднозначный формат поля Empty");
}

TEST_F(FieldFormatsTest, ConditionsSearchTheirOwnKindFirst) {
    file(0, "<number:date-style style:name='D'><style:map style:apply-style-name='M'/></number:date-style>");
    file(0, "<number:time-style style:name='M'/>");
    file(0, "<number:date-style style:name='M' number:language='date'/>");
    // No filter is given, but the condition inherits the kind of the style holding it. "M"
    // therefore resolves to the date style although the time style was filed first; without that
    // preference it would be ambiguous.
    auto got = registry.field_formats(0, "D", std::nullopt);
    ASSERT_TRUE(got.has_value()) << got.error();
    EXPECT_EQ((*got)[0].name, "number:date-style");
    EXPECT_EQ((*got)[0].attr("number:language"), "date");
}

TEST_F(FieldFormatsTest, CyclesMissingTargetsAndLimits) {
    // Cycles and exceeded limits share one message, so the text does not show which of them
    // stopped the walk.
    const std::string cycle = "цикл или слишком много форматов поля";
    file(0, "<number:date-style style:name='Self'><style:map style:apply-style-name='Self'/></number:date-style>");
    EXPECT_EQ(failure(0, "Self"), cycle);
    file(0, "<number:date-style style:name='P'><style:map style:apply-style-name='Q'/></number:date-style>");
    file(0, "<number:date-style style:name='Q'><style:map style:apply-style-name='P'/></number:date-style>");
    EXPECT_EQ(failure(0, "P"), cycle);
    file(0, "<number:date-style style:name='NoTarget'><style:map style:condition='x'/></number:date-style>");
    EXPECT_EQ(failure(0, "NoTarget"), "условный формат поля без целевого стиля");
    file(0, "<number:date-style style:name='Dangling'><style:map style:apply-style-name='Gone'/></number:date-style>");
    // The error names the missing target, not the style that refers to it.
    EXPECT_EQ(failure(0, "Dangling"), "не найден формат поля Gone");
}

// A chain S0 -> S1 -> ... -> S{n-1}, each applying the next.
void chain(styles::Styles& registry, int n) {
    // Clearing lets one test build several sizes in turn without leftovers from the previous one.
    registry.data_styles.clear();
    for (int i = 0; i < n; ++i) {
        std::string xml = "<number:number-style style:name='S" + std::to_string(i) + "'>";
        // The last style gets no condition, which ends the chain: n = 1 gives a lone S0.
        if (i + 1 < n) xml += "<style:map style:apply-style-name='S" + std::to_string(i + 1) + "'/>";
        Element e = parse(xml + "</number:number-style>");
        registry.data_styles[{0, "S" + std::to_string(i)}].push_back(std::move(e));
    }
}

// A style whose conditions apply n distinct leaf styles.
void fan(styles::Styles& registry, int n) {
    registry.data_styles.clear();
    std::string xml = "<number:number-style style:name='Root'>";
    for (int i = 0; i < n; ++i) {
        xml += "<style:map style:apply-style-name='L" + std::to_string(i) + "'/>";
        // Leaves are filed under scope 0 while the root's conditions are still being written. The
        // root is filed after the loop, when its XML is complete.
        registry.data_styles[{0, "L" + std::to_string(i)}].push_back(
            parse("<number:number-style style:name='L" + std::to_string(i) + "'/>"));
    }
    registry.data_styles[{0, "Root"}].push_back(parse(xml + "</number:number-style>"));
}

TEST_F(FieldFormatsTest, ThirtyTwoDeepPassesThirtyThreeFails) {
    // S0 to S31 are nested 32 deep. With 33, entering S32 goes one level too far.
    chain(registry, 32);
    EXPECT_EQ(collect(0, "S0").size(), 32u);
    chain(registry, 33);
    EXPECT_EQ(failure(0, "S0"), "цикл или слишком много форматов поля");
}

// The count is checked as each new style is entered, against the styles
// already done; the first style is done last, so one call collects up to 257.
TEST_F(FieldFormatsTest, TwoHundredFiftySevenStylesPassTwoHundredFiftyEightFail) {
    fan(registry, 255);
    EXPECT_EQ(collect(0, "Root").size(), 256u);
    // When the last leaf L255 is entered, 255 styles are done, which passes, and the root makes
    // 257. With 257 leaves, L256 is entered with 256 already done and is refused.
    fan(registry, 256);
    EXPECT_EQ(collect(0, "Root").size(), 257u);
    fan(registry, 257);
    EXPECT_EQ(failure(0, "Root"), "цикл или слишком много форматов поля");
}

}  // namespace TAVRINEL_FILE_LOCAL
