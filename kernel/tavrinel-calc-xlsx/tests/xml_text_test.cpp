/*
 * Checks the text and number forms that go into the parts, first alone and then through a writer
 * and reader. The tables run x_escaped and x_decoded as inverses of each other and pin the output
 * of decimal. The last test sends one awkward text through a page header and two conditional
 * rules, and has xmllint judge the markup between writing and reading.
 */
#include <gtest/gtest.h>

#include <string>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/cond.h"
#include "tavrinel-calc-xlsx/sheet/print.h"
#include "tavrinel-calc-xlsx/xml_text.h"
#include "tools.h"

namespace xml_text = tavrinel_calc_xlsx::xml_text;
namespace cond = tavrinel_calc_xlsx::cond;
namespace print = tavrinel_calc_xlsx::print;

// Markup characters pass through untouched, as these codes cover only what XML cannot hold or
// would misread. A literal "_x0041_" has its first underscore coded, giving "_x005F_x0041_", while
// "_x004g_" is no code and stays.
TEST(XEscape, Table) {
    struct Case {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain & <text>", "plain & <text>"}, {"\v", "_x000B_"},
        {"\x1F\t\n\r", "_x001F_\t\n\r"},      {"\xEF\xBF\xBF\xEF\xBF\xBE\xEF\xBF\xBD", "_xFFFF__xFFFE_\xEF\xBF\xBD"},
        {"_x0041_", "_x005F_x0041_"},         {"_x004g_ _x41_ _X0041_", "_x004g_ _x41_ _X0041_"},
        {"_x00ff_", "_x005F_x00ff_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xml_text::x_escaped(c.text), c.escaped) << c.text;
        EXPECT_EQ(xml_text::x_decoded(c.escaped), c.text) << c.escaped;
    }
    // Kept out of the table because a C string would end at the zero character; the length 3 keeps
    // it.
    EXPECT_EQ(xml_text::x_escaped(std::string("a\0b", 3)), "a_x0000_b");
    EXPECT_EQ(xml_text::x_decoded("a_x0000_b"), std::string("a\0b", 3));
    // Files of other programs: the codes read as the characters they name.
    EXPECT_EQ(xml_text::x_decoded("_x0041__x0439_"), "A\xD0\xB9");
    // D800 is half of a surrogate pair and names no character alone, so the text stays as it is.
    EXPECT_EQ(xml_text::x_decoded("_xD800_"), "_xD800_");
}

// No exponent may appear, however large or small the number.
TEST(Decimal, Table) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {{50, "50"},   {0.5, "0.5"}, {0.0000001, "0.0000001"}, {1e21, "1000000000000000000000"},
                 {0.7, "0.7"}, {1.0, "1"},   {-0.25, "-0.25"}};
    for (const auto& c : cases) EXPECT_EQ(xml_text::decimal(c.v), c.text);
}

// Beyond the plain escapers: a vertical tab would make the part
// ill-formed, and a literal code would read back as another character.
TEST(XEscape, TextsSurviveWriterAndReader) {
    // Needs the xmllint tool, which gives a verdict independent of our own parser.
    TAVRINEL_REQUIRE_REFERENCE(sheet_test::have_xmllint(), "xmllint (libxml2-utils)");
    const std::string tricky = "a\vb _x0041_ c";
    print::PageSetup page;
    page.header_footer.odd_header = "&L" + tricky;
    cond::CondFormat formula;
    formula.areas = {{0, 0, 0, 0}};
    formula.kind = cond::CondKind{cond::CondKind::Expression{"\"" + tricky + "\"=A1"}};
    cond::CondFormat text = formula;
    text.kind = cond::CondKind{cond::CondKind::ContainsText{tricky}};
    std::vector<cond::CondFormat> rules{formula, text};
    // The callback gives every style index 0, which does no harm since only the rule kinds are
    // compared below.
    std::string xml = sheet_test::worksheet(
        "<sheetData/>" + cond::rules_xml(rules, {}, [](const cond::Dxf&) { return std::size_t{0}; }) + page.tail_xml());
    std::string errors;
    ASSERT_TRUE(sheet_test::well_formed(xml, errors)) << errors << xml;

    auto tree = sheet_test::parse(xml);
    EXPECT_EQ(print::PageSetup::read(tree.children).header_footer.odd_header, page.header_footer.odd_header);
    auto back = cond::read_sheet_rules(tree, xml, {}, {}, cond::Palette{});
    ASSERT_EQ(back.rules.size(), 2u);
    EXPECT_EQ(back.rules[0].kind, formula.kind);
    EXPECT_EQ(back.rules[1].kind, text.kind);
}
