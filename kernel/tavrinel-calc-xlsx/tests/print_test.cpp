/*
 * Checks how page setup is read from worksheet XML, written back as the elements that follow the
 * sheet data, and carried through the binary wire format. Most tests are tables that compare whole
 * PageSetup values, so a field that changes unexpectedly fails a case even if the case is about
 * another field. The print area is tested apart from the XML because it travels as a defined-name
 * text, and header codes are tested as the three strings they expand to.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/print.h"

namespace print = tavrinel_calc_xlsx::print;
using print::PageSetup;
using tavrinel_calc_xlsx::sheet_layout::Merge;
using tavrinel_wire::Bytes;
using tavrinel_wire::WireError;

namespace TAVRINEL_FILE_LOCAL {

// Wraps the fragment in a worksheet, since the settings are spread over several sibling elements:
// sheetPr, printOptions, pageMargins, pageSetup and headerFooter.
PageSetup read(const std::string& inner) {
    auto tree = sheet_test::parse(sheet_test::worksheet(inner));
    return PageSetup::read(tree.children);
}

// tail_xml writes the margins even when none are set, so this text is part of the expected output
// wherever the margins are left at their defaults.
const std::string DEFAULT_MARGINS_XML =
    "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>";

TEST(PageSetupRead, Defaults) {
    // A sheet with no print elements equals a default-constructed setup, which the error cases in
    // the next table rely on.
    PageSetup p = read("<sheetData/>");
    EXPECT_EQ(p, PageSetup{});
    EXPECT_EQ(p.tail_xml(), DEFAULT_MARGINS_XML);
}

// Unreadable values fall back one by one and do not reject the element: in the second margins case
// only right="1" survives. Margins that all end up at their defaults compare equal to no margins
// at all.
TEST(PageSetupRead, Table) {
    struct Case {
        std::string inner;
        PageSetup want;
    };
    PageSetup margins;
    margins.margins = print::Margins{0.7, 1, 0.75, 0.75, 0.3, 0.3};
    PageSetup fit11;
    // The fitToPage flag in sheetPr turns fitting on, and a missing or unreadable count is then 1.
    // Without the flag, fitToWidth="3" is ignored.
    fit11.fit = std::pair{1u, 1u};
    PageSetup fit0;
    // A count of 0 is a value of its own and must not be replaced by the default of 1.
    fit0.fit = std::pair{0u, 1u};
    PageSetup landscape;
    landscape.landscape = true;
    landscape.paper_size = 9;
    // The scale text is 85.9, so the fraction is cut off and not rounded to 86.
    landscape.scale = 85;
    PageSetup huge;
    // The text 1e10 does not fit 32 bits and is held at the largest value, while -5 gives the
    // default.
    huge.paper_size = 4294967295u;
    PageSetup options;
    // Only "1" and "true" in lower case switch an option on; "TRUE" and "on" leave it off.
    options.grid_lines = options.headings = options.horizontal_centered = options.vertical_centered = true;
    Case cases[] = {
        {"<pageMargins left=\"0.7\" right=\"1\"/>", margins},
        // A margin no page could take is its default.
        {"<pageMargins left=\"NaN\" right=\"1\" top=\"-1\" bottom=\"inf\" header=\"1e308\" footer=\"20\"/>", margins},
        {"<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"x\"/>",
         PageSetup{}},
        {"<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr>", fit11},
        {"<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><pageSetup fitToWidth=\"0\" fitToHeight=\"q\"/>", fit0},
        {"<pageSetup fitToWidth=\"3\"/>", PageSetup{}},
        {"<pageSetup orientation=\"Landscape\"/>", PageSetup{}},
        {"<pageSetup orientation=\"landscape\" paperSize=\" 9 \" scale=\"85.9\"/>", landscape},
        {"<pageSetup scale=\"abc\" paperSize=\"-5\"/>", PageSetup{}},
        {"<pageSetup paperSize=\"1e10\"/>", huge},
        {"<printOptions gridLines=\"1\" headings=\"true\" horizontalCentered=\"1\" verticalCentered=\"true\"/>",
         options},
        {"<printOptions gridLines=\"TRUE\" headings=\"on\"/>", PageSetup{}},
    };
    for (const auto& c : cases) EXPECT_EQ(read(c.inner), c.want) << c.inner;
}

// The expected texts also fix the element order: printOptions, pageMargins, pageSetup,
// headerFooter. The worksheet schema is a sequence, so changing that order would give an invalid
// sheet.
TEST(PageSetupWrite, Table) {
    PageSetup margins;
    margins.margins = print::Margins{0.7, 1, 0.75, 0.75, 0.3, 0.3};
    PageSetup fit;
    // The tail carries only the two counts. The fitToPage flag belongs to sheetPr, so reading this
    // tail back alone would give no fit.
    fit.fit = std::pair{0u, 1u};
    PageSetup setup;
    setup.landscape = true;
    setup.paper_size = 9;
    setup.scale = 85;
    PageSetup options;
    options.grid_lines = options.headings = true;
    PageSetup first;
    // A flag without any text is enough for the headerFooter element to be written.
    first.header_footer.different_first = true;
    PageSetup texts;
    texts.header_footer.odd_header = "&L<a> & b";
    texts.header_footer.first_footer = "F";
    texts.header_footer.different_odd_even = true;
    struct Case {
        PageSetup p;
        std::string xml;
    } cases[] = {
        {margins, "<pageMargins left=\"0.7\" right=\"1\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" footer=\"0.3\"/>"},
        {fit, DEFAULT_MARGINS_XML + "<pageSetup fitToWidth=\"0\" fitToHeight=\"1\"/>"},
        {setup, DEFAULT_MARGINS_XML + "<pageSetup paperSize=\"9\" scale=\"85\" orientation=\"landscape\"/>"},
        {options, "<printOptions headings=\"1\" gridLines=\"1\"/>" + DEFAULT_MARGINS_XML},
        {first, DEFAULT_MARGINS_XML + "<headerFooter differentFirst=\"1\"></headerFooter>"},
        {texts, DEFAULT_MARGINS_XML +
                    "<headerFooter differentOddEven=\"1\"><oddHeader xml:space=\"preserve\">&amp;L&lt;a&gt; &amp; "
                    "b</oddHeader><firstFooter xml:space=\"preserve\">F</firstFooter></headerFooter>"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.p.tail_xml(), c.xml);
}

// The spaces around "spaced" and the markup characters in the header must survive both the
// escaping and the parsing.
TEST(PageSetupRead, HeaderFooterTextsRoundTrip) {
    PageSetup p;
    p.header_footer.odd_header = "&C<b> & \"c\" 'd'";
    p.header_footer.even_footer = "  spaced  ";
    p.header_footer.different_odd_even = true;
    PageSetup back = read(p.tail_xml());
    back.margins.reset();
    EXPECT_EQ(back.header_footer, p.header_footer);
}

// Unlike PrintRanges::parse, parse_print_area keeps just the first area of a list and ignores
// which sheet it names. Text that is not a plain reference, such as a name, a call or #REF!, gives
// nullopt.
TEST(PrintArea, TextAndParse) {
    PageSetup p;
    EXPECT_EQ(p.print_area_text("S"), std::nullopt);
    p.print_area = Merge{0, 0, 9, 2};
    EXPECT_EQ(p.print_area_text("O'Brien"), "'O''Brien'!$A$1:$C$10");
    EXPECT_EQ(PageSetup::parse_print_area(*p.print_area_text("O'Brien")), p.print_area);
    p.print_area = Merge{4, 4, 4, 4};
    EXPECT_EQ(p.print_area_text("S"), "'S'!$E$5:$E$5");
    struct Case {
        const char* text;
        std::optional<Merge> area;
    } cases[] = {
        {"=Sheet1!$A$1:$B$2,Sheet1!$D$1", Merge{0, 0, 1, 1}},
        {"Other!B2:C3", Merge{1, 1, 2, 2}},
        {"(A1:B2)", Merge{0, 0, 1, 1}},
        {"Name", std::nullopt},
        {"SUM(A1)", std::nullopt},
        {"#REF!", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(PageSetup::parse_print_area(c.text), c.area) << c.text;
}

// The parts are left, centre and right, and text before any section code goes to the centre.
// Formatting codes vanish together with their arguments: &12, a quoted font, &K with six hex
// digits. An unclosed quote swallows the rest, and an unknown code drops its whole character, even
// the two-byte Я.
TEST(HeaderParts, Table) {
    using P = std::array<std::string, 3>;
    struct Case {
        const char* text;
        P parts;
    } cases[] = {
        {"&LLeft&CMid&RRight", {"Left", "Mid", "Right"}},
        {"Page &P of &N", {"", "Page 2 of 5", ""}},
        {"&12Big", {"", "Big", ""}},
        {"&\"Arial,Bold\"X", {"", "X", ""}},
        {"&\"unterminated", {"", "", ""}},
        {"&KFF0000Red", {"", "Red", ""}},
        {"50&&", {"", "50&", ""}},
        {"Total&", {"", "Total", ""}},
        {"&lleft", {"", "left", ""}},
        {"&A|&F|&D|&T", {"", "Лист|f.xlsx|19.12.2026|10:00", ""}},
        {"&B&I&UX&Я", {"", "X", ""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(print::header_parts(c.text, 2, 5, "Лист", "f.xlsx", "19.12.2026", "10:00"), c.parts) << c.text;
    }
}

TEST(PageSetupSnapshot, RoundTripAndErrors) {
    PageSetup p;
    p.landscape = true;
    p.paper_size = 9;
    p.scale = 300;
    p.fit = std::pair{1u, 0u};
    p.grid_lines = p.vertical_centered = true;
    p.margins = print::Margins{1, 2, 3, 4, 5, 6};
    p.print_area = Merge{0, 0, 9, 2};
    p.header_footer = {"a", "b", "c", "d", "e", "f", true, false};
    auto back = tavrinel_wire::decode<PageSetup>(tavrinel_wire::encode(p));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, p);

    Bytes plain = tavrinel_wire::encode(PageSetup{});
    // The default record is one zero byte per field, so the offsets patched below can be counted
    // directly: byte 0 is a flag, byte 1 starts a u32 and byte 3 is the tag of an optional.
    EXPECT_EQ(plain, Bytes(18, 0));
    Bytes bad_flag = plain;
    bad_flag[0] = 2;
    EXPECT_EQ(tavrinel_wire::decode<PageSetup>(bad_flag).error(), WireError::invalid("bool"));
    Bytes bad_option = plain;
    bad_option[3] = 2;
    EXPECT_EQ(tavrinel_wire::decode<PageSetup>(bad_option).error(), WireError::invalid("option"));
    // Each byte carries seven bits, lowest first, so this number is 0x10 << 28, or 2^32, one more
    // than a u32 holds.
    Bytes big{0, 0x80, 0x80, 0x80, 0x80, 0x10};
    EXPECT_EQ(tavrinel_wire::decode<PageSetup>(big).error(), WireError::invalid("u32"));
    Bytes cut = tavrinel_wire::encode(p);
    Bytes in_margins(cut.begin(), cut.begin() + 15);
    EXPECT_EQ(tavrinel_wire::decode<PageSetup>(in_margins).error(), WireError::truncated());
    Bytes bad_hf_flag = plain;
    // The last two bytes are the header and footer flags, after the six empty texts.
    bad_hf_flag[16] = 2;
    EXPECT_EQ(tavrinel_wire::decode<PageSetup>(bad_hf_flag).error(), WireError::invalid("bool"));
    // A NaN margin would not equal itself once read back; infinities do.
    for (std::size_t k = 0; k < 6; ++k) {
        PageSetup odd;
        odd.margins = print::Margins{1, 2, 3, 4, 5, 6};
        (*odd.margins)[k] = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ(tavrinel_wire::decode<PageSetup>(tavrinel_wire::encode(odd)).error(), WireError::invalid("margin"))
            << k;
        (*odd.margins)[k] = -std::numeric_limits<double>::infinity();
        auto back = tavrinel_wire::decode<PageSetup>(tavrinel_wire::encode(odd));
        ASSERT_TRUE(back) << k;
        EXPECT_EQ(*back, odd) << k;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
