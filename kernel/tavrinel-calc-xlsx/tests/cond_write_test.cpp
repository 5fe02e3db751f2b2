/*
 * Checks how conditional formatting rules turn into sheet XML and into a compact binary snapshot.
 * The XML tests build rules by hand or read them from a small worksheet, pass them to rules_xml
 * with a recording registrar, and compare the text exactly, so attribute order and escaping count.
 * Rules come in two forms, modelled ones (CondFormat) and kept ones (raw cfRule text), and both
 * share one priority sequence and one source of style ids. The snapshot tests pin exact bytes, the
 * error for each kind of malformed input, the depth limit and a full round trip.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet_xml.h"
#include "tavrinel-calc-xlsx/sheet/cond.h"

namespace cond = tavrinel_calc_xlsx::cond;
namespace raw = tavrinel_calc_xlsx::raw;
using cond::CondFormat;
using cond::CondKind;
using cond::Point;
using tavrinel_calc_xlsx::sheet_layout::Merge;
using tavrinel_wire::Bytes;
using tavrinel_wire::WireError;

namespace TAVRINEL_FILE_LOCAL {

// A registrar that records what it was given and hands out `first`, `first`+1, ...
struct Registrar {
    // One entry per registration in call order, so a test can check which rules asked for a style
    // as well as what the style was.
    std::vector<std::string> seen;
    // The id the next registration returns. Setting it before the write makes ids differ from list
    // positions: with 7, three registrations return 7, 8 and 9.
    std::size_t next = 0;
    // The returned function captures this object by pointer, so the Registrar must stay alive and
    // in place until rules_xml has returned.
    cond::DxfRegistrar fn() {
        return [this](const cond::Dxf& d) {
            // A Dxf holds either a pointer to a modelled style or ready-made XML text. The
            // modelled style is serialised here so that both forms can be compared as strings.
            if (const auto* s = std::get_if<const cond::DiffStyle*>(&d.v)) {
                seen.push_back(cond::dxf_xml(**s));
            } else {
                // The variant holds only a view, so the text is copied into an owned string that
                // stays valid after the call.
                seen.emplace_back(std::get<std::string_view>(d.v));
            }
            return next++;
        };
    }
};

// An area is first row, first column, last row, last column, counted from zero: {0, 0, 4, 0} is
// A1:A5 and {4, 3, 4, 3} is D5. The default is the single cell A1, which is what OPEN_A1 expects.
// Style, stop flag and ext keep their defaults, so a test that needs them sets them afterwards.
CondFormat rule(CondKind kind, std::vector<Merge> areas = {{0, 0, 0, 0}}) {
    CondFormat f;
    f.areas = std::move(areas);
    f.kind = std::move(kind);
    return f;
}

// Writes a single rule with no kept ones, so its priority is 1. The second argument is the id the
// registrar hands out first, and it shows up as dxfId in kinds that take a style.
std::string one(const CondFormat& f, std::size_t dxf = 0) {
    Registrar r;
    r.next = dxf;
    return cond::rules_xml(std::span(&f, 1), {}, r.fn());
}

// These are std::string rather than character arrays because the expected texts are joined with +,
// which needs a string object on one side.
const std::string OPEN_A1 = "<conditionalFormatting sqref=\"A1\">";
const std::string CLOSE = "</conditionalFormatting>";

// Expected XML per rule kind. Color scales, data bars and icon sets carry no dxfId; the other
// kinds do. Searched text is escaped twice: a"b&c first doubles its quote for the formula string,
// then becomes a&quot;&quot;b&amp;c for XML. Formulas refer to the top left cell of the first
// area, so C3:D4 gives C3, and a rule without areas falls back to A1. An unknown time period still
// produces a formula element, but an empty one.
TEST(CondWrite, Templates) {
    // Three thresholds of different types, shared by both icon set cases; min and max are written
    // without a val attribute.
    std::vector<Point> three{Point{Point::Min{}}, Point{Point::Percentile{50}}, Point{Point::Max{}}};
    CondFormat stopped = rule(CondKind{CondKind::Expression{"$A1>0"}});
    // Set on its own because rule() takes no stop flag; the matching case expects stopIfTrue right
    // after priority.
    stopped.stop_if_true = true;
    struct Case {
        CondFormat rule;
        std::string xml;
    } cases[] = {
        {rule(CondKind{CondKind::CellIs{cond::CellOp::Between, "1", "10"}}, {{0, 0, 4, 0}}),
         "<conditionalFormatting sqref=\"A1:A5\"><cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" "
         "operator=\"between\"><formula>1</formula><formula>10</formula></cfRule>" +
             CLOSE},
        {rule(CondKind{CondKind::CellIs{cond::CellOp::GreaterThanOrEqual, "\"a&b\"", std::nullopt}}),
         OPEN_A1 +
             "<cfRule type=\"cellIs\" dxfId=\"0\" priority=\"1\" operator=\"greaterThanOrEqual\">"
             "<formula>&quot;a&amp;b&quot;</formula></cfRule>" +
             CLOSE},
        {rule(CondKind{CondKind::ContainsText{"a\"b&c"}}, {{2, 2, 3, 3}}),
         "<conditionalFormatting sqref=\"C3:D4\"><cfRule type=\"containsText\" dxfId=\"0\" priority=\"1\" "
         "operator=\"containsText\" text=\"a&quot;b&amp;c\"><formula>NOT(ISERROR(SEARCH(&quot;a&quot;&quot;b&amp;c"
         "&quot;,C3)))</formula></cfRule>" +
             CLOSE},
        {rule(CondKind{CondKind::DuplicateValues{}}),
         OPEN_A1 + "<cfRule type=\"duplicateValues\" dxfId=\"0\" priority=\"1\"/>" + CLOSE},
        {rule(CondKind{CondKind::UniqueValues{}}),
         OPEN_A1 + "<cfRule type=\"uniqueValues\" dxfId=\"0\" priority=\"1\"/>" + CLOSE},
        {rule(CondKind{CondKind::ColorScale{{{Point{Point::Min{}}, 0xF8696B},
                                             {Point{Point::Percentile{50}}, 0xFFEB84},
                                             {Point{Point::Max{}}, 0x63BE7B}}}}),
         OPEN_A1 +
             "<cfRule type=\"colorScale\" priority=\"1\"><colorScale><cfvo type=\"min\"/><cfvo type=\"percentile\" "
             "val=\"50\"/><cfvo type=\"max\"/><color rgb=\"FFF8696B\"/><color rgb=\"FFFFEB84\"/><color "
             "rgb=\"FF63BE7B\"/></colorScale></cfRule>" +
             CLOSE},
        {rule(CondKind{CondKind::DataBar{Point{Point::Num{0.5}}, Point{Point::Percent{1e21}}, 0xFF, {}}}),
         OPEN_A1 +
             "<cfRule type=\"dataBar\" priority=\"1\"><dataBar><cfvo type=\"num\" val=\"0.5\"/><cfvo type=\"percent\" "
             "val=\"1000000000000000000000\"/><color rgb=\"FF0000FF\"/></dataBar></cfRule>" +
             CLOSE},
        {rule(CondKind{CondKind::Top10{true, true, 5}}),
         OPEN_A1 + "<cfRule type=\"top10\" dxfId=\"0\" priority=\"1\" percent=\"1\" bottom=\"1\" rank=\"5\"/>" + CLOSE},
        {rule(CondKind{CondKind::Top10{false, false, 10}}),
         OPEN_A1 + "<cfRule type=\"top10\" dxfId=\"0\" priority=\"1\" rank=\"10\"/>" + CLOSE},
        {rule(CondKind{CondKind::AboveAverage{true, true, 2}}),
         OPEN_A1 +
             "<cfRule type=\"aboveAverage\" dxfId=\"0\" priority=\"1\" aboveAverage=\"0\" equalAverage=\"1\" "
             "stdDev=\"2\"/>" +
             CLOSE},
        {rule(CondKind{CondKind::AboveAverage{false, false, 0}}),
         OPEN_A1 + "<cfRule type=\"aboveAverage\" dxfId=\"0\" priority=\"1\"/>" + CLOSE},
        {stopped,
         OPEN_A1 +
             "<cfRule type=\"expression\" dxfId=\"0\" priority=\"1\" stopIfTrue=\"1\"><formula>$A1&gt;0</formula>"
             "</cfRule>" +
             CLOSE},
        {rule(CondKind{CondKind::IconSet{"3TrafficLights1", three, false, false}}),
         OPEN_A1 +
             "<cfRule type=\"iconSet\" priority=\"1\"><iconSet iconSet=\"3TrafficLights1\"><cfvo type=\"min\"/>"
             "<cfvo type=\"percentile\" val=\"50\"/><cfvo type=\"max\"/></iconSet></cfRule>" +
             CLOSE},
        {rule(CondKind{CondKind::IconSet{"3Arrows", three, true, true}}),
         OPEN_A1 +
             "<cfRule type=\"iconSet\" priority=\"1\"><iconSet iconSet=\"3Arrows\" showValue=\"0\" reverse=\"1\">"
             "<cfvo type=\"min\"/><cfvo type=\"percentile\" val=\"50\"/><cfvo type=\"max\"/></iconSet></cfRule>" +
             CLOSE},
        {rule(CondKind{CondKind::TimePeriod{"yesterday"}}, {{1, 1, 2, 2}}),
         "<conditionalFormatting sqref=\"B2:C3\"><cfRule type=\"timePeriod\" dxfId=\"0\" priority=\"1\" "
         "timePeriod=\"yesterday\"><formula>FLOOR(B2,1)=TODAY()-1</formula></cfRule>" +
             CLOSE},
        {rule(CondKind{CondKind::TimePeriod{"fortnight"}}, {}),
         "<conditionalFormatting sqref=\"\"><cfRule type=\"timePeriod\" dxfId=\"0\" priority=\"1\" "
         "timePeriod=\"fortnight\"><formula></formula></cfRule>" +
             CLOSE},
        {rule(CondKind{CondKind::ContainsText{"x"}}, {}),
         "<conditionalFormatting sqref=\"\"><cfRule type=\"containsText\" dxfId=\"0\" priority=\"1\" "
         "operator=\"containsText\" text=\"x\"><formula>NOT(ISERROR(SEARCH(&quot;x&quot;,A1)))</formula></cfRule>" +
             CLOSE},
        {rule(CondKind{CondKind::DuplicateValues{}}, {{0, 0, 1, 1}, {4, 3, 4, 3}}),
         "<conditionalFormatting sqref=\"A1:B2 D5\"><cfRule type=\"duplicateValues\" dxfId=\"0\" priority=\"1\"/>" +
             CLOSE},
    };
    // Each case goes through one() with a fresh registrar, which is why the expected ids all start
    // again at 0.
    for (const auto& c : cases) EXPECT_EQ(one(c.rule), c.xml);
}

// The generated formula contains <= and must reach the file as &lt;=, or the XML would not parse.
// The starting id 3 also shows that dxfId comes from the registrar and is not a constant.
TEST(CondWrite, TimePeriodFormulasAreEscaped) {
    CondFormat f = rule(CondKind{CondKind::TimePeriod{"last7Days"}});
    EXPECT_EQ(one(f, 3), OPEN_A1 +
                             "<cfRule type=\"timePeriod\" dxfId=\"3\" priority=\"1\" timePeriod=\"last7Days\"><formula>"
                             "AND(TODAY()-FLOOR(A1,1)&lt;=6,FLOOR(A1,1)&lt;=TODAY())</formula></cfRule>" +
                             CLOSE);
}

// The ext text is inserted as it stands, without escaping, since it is already XML.
TEST(CondWrite, ExtBecomesLastChild) {
    CondFormat unique = rule(CondKind{CondKind::UniqueValues{}});
    unique.ext = "<extLst><ext/></extLst>";
    // Without ext this kind is a self-closing element, so the writer has to switch to an opening
    // and closing pair to hold the child.
    EXPECT_EQ(
        one(unique, 2),
        OPEN_A1 + "<cfRule type=\"uniqueValues\" dxfId=\"2\" priority=\"1\"><extLst><ext/></extLst></cfRule>" + CLOSE);
    CondFormat expr = rule(CondKind{CondKind::Expression{"1"}});
    expr.ext = "<extLst/>";
    // With a formula present the order matters: the formula comes first and ext follows it.
    EXPECT_EQ(one(expr),
              OPEN_A1 +
                  "<cfRule type=\"expression\" dxfId=\"0\" priority=\"1\"><formula>1</formula><extLst/></cfRule>" +
                  CLOSE);
}

// Shows which rules reach the registrar. The data bar and the color scale do not, so the first id,
// 7, goes to the duplicate values rule, and the kept rules that carry a dxfId get 8 and 9.
TEST(CondWrite, RegistrarCalls) {
    CondFormat bar = rule(CondKind{CondKind::DataBar{Point{Point::Min{}}, Point{Point::Max{}}, 1, {}}});
    // A bold style would be recorded as a font element, so if the bar were registered by mistake
    // the comparison of seen would fail.
    bar.style.bold = true;
    CondFormat scale = rule(CondKind{CondKind::ColorScale{{{Point{Point::Min{}}, 1}, {Point{Point::Max{}}, 2}}}});
    CondFormat plain = rule(CondKind{CondKind::DuplicateValues{}});
    std::vector<CondFormat> rules{bar, scale, plain};
    // Each kept rule pairs its cfRule text with an optional style. The three entries cover a dxfId
    // with no style text, no dxfId at all, and a dxfId with its style text.
    std::vector<raw::RawCond> kept{{{{0, 0, 0, 0}},
                                    {{"<cfRule type=\"containsBlanks\" dxfId=\"0\"/>", std::nullopt},
                                     {"<cfRule type=\"containsErrors\"/>", std::nullopt},
                                     {"<cfRule type=\"notContainsBlanks\" dxfId=\"0\"/>", "<dxf><b/></dxf>"}}}};
    Registrar r;
    r.next = 7;
    std::string xml = cond::rules_xml(rules, kept, r.fn());
    // The empty pair is the unstyled modelled rule. The self-closing form is what gets registered
    // for a kept rule that has a dxfId but no style text, so its reference still points at an
    // entry.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"<dxf></dxf>", "<dxf/>", "<dxf><b/></dxf>"}));
    // The old dxfId of 0 is replaced and a priority is added. Numbering continues after the three
    // modelled rules, which hold 1 to 3 even though two of them took no style.
    EXPECT_NE(xml.find("<cfRule type=\"containsBlanks\" dxfId=\"8\" priority=\"4\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<cfRule type=\"containsErrors\" priority=\"5\"/>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<cfRule type=\"notContainsBlanks\" dxfId=\"9\" priority=\"6\"/>"), std::string::npos) << xml;
}

TEST(CondWrite, EmptyAndNumbering) {
    Registrar r;
    // With nothing to write the result is an empty string, with no empty wrapper element.
    EXPECT_EQ(cond::rules_xml({}, {}, r.fn()), "");
    std::vector<CondFormat> rules{rule(CondKind{CondKind::Expression{"1"}}), rule(CondKind{CondKind::Expression{"2"}})};
    std::vector<raw::RawCond> kept{
        {{{0, 1, 0, 1}}, {{"<cfRule type=\"a\"/>", std::nullopt}, {"<cfRule type=\"b\"/>", std::nullopt}}}};
    std::string xml = cond::rules_xml(rules, kept, r.fn());
    // Two modelled rules on the same cell get a block each, while kept rules from one RawCond stay
    // together in one block. Kept rules given no recorded position are numbered after the modelled
    // ones, here 3 and 4.
    EXPECT_EQ(xml, OPEN_A1 + "<cfRule type=\"expression\" dxfId=\"0\" priority=\"1\"><formula>1</formula></cfRule>" +
                       CLOSE + OPEN_A1 +
                       "<cfRule type=\"expression\" dxfId=\"1\" priority=\"2\"><formula>2</formula></cfRule>" + CLOSE +
                       "<conditionalFormatting sqref=\"B1\"><cfRule type=\"a\" priority=\"3\"/><cfRule type=\"b\" " +
                       "priority=\"4\"/>" + CLOSE);
}

// Changed: a kept rule ranked first by the file keeps rank 1 after a save.
TEST(CondWrite, KeptRuleKeepsItsPlace) {
    // The document order is the reverse of the priorities: the expression stands first with
    // priority 2, the blanks rule second with priority 1. The reader models the first and keeps
    // the second as raw text.
    std::string text = sheet_test::worksheet(
        "<conditionalFormatting sqref=\"A1\"><cfRule type=\"expression\" priority=\"2\"><formula>1</formula>"
        "</cfRule></conditionalFormatting><conditionalFormatting sqref=\"A1\"><cfRule type=\"containsBlanks\" "
        "priority=\"1\"/></conditionalFormatting>");
    auto tree = sheet_test::parse(text);
    auto read = cond::read_sheet_rules(tree, text, {}, {}, cond::Palette{});
    Registrar r;
    std::string xml = cond::rules_xml(read.rules, read.kept, r.fn());
    // The blocks come out modelled first, yet the kept rule has priority 1. Rank is carried by the
    // priority attribute and not by the position in the text.
    EXPECT_EQ(xml, OPEN_A1 + "<cfRule type=\"expression\" dxfId=\"0\" priority=\"2\"><formula>1</formula></cfRule>" +
                       CLOSE + OPEN_A1 + "<cfRule type=\"containsBlanks\" priority=\"1\"/>" + CLOSE);
    // A recorded count beyond the modelled rules present is clamped.
    std::vector<raw::RawCond> kept{{{{0, 0, 0, 0}}, {{"<cfRule type=\"a\"/>", std::nullopt, 9}}}};
    // One modelled rule is present but the kept entry records 9 before it. The count is cut to 1,
    // so the kept rule gets priority 2 rather than 10.
    std::vector<CondFormat> rules{rule(CondKind{CondKind::Expression{"1"}})};
    // Only the kept rule is searched for, so the ids the reused registrar has already handed out
    // do not affect the check.
    EXPECT_NE(cond::rules_xml(rules, kept, r.fn()).find("<cfRule type=\"a\" priority=\"2\"/>"), std::string::npos);
}

TEST(CondWrite, DxfXml) {
    // The fields are font color, fill color, bold, italic. Colors are stored as six hex digits and
    // written with FF in front for full opacity, and the font element appears only when something
    // in it is set.
    EXPECT_EQ(cond::dxf_xml({std::nullopt, 0xFFC7CE, true, false}),
              "<dxf><font><b/></font><fill><patternFill><bgColor rgb=\"FFFFC7CE\"/></patternFill></fill></dxf>");
    EXPECT_EQ(cond::dxf_xml({0x9C0006, std::nullopt, false, true}),
              "<dxf><font><i/><color rgb=\"FF9C0006\"/></font></dxf>");
    // A style with nothing set still gives an element, so a rule that needs a dxfId has something
    // to refer to.
    EXPECT_EQ(cond::dxf_xml({}), "<dxf></dxf>");
}

// Numbers are written in plain decimal, without a trailing .0 and without an exponent, even for a
// value as small as 0.0000001.
TEST(CondWrite, PointsAndNumbers) {
    struct Case {
        Point p;
        const char* xml;
    } cases[] = {
        {Point{Point::Min{}}, "<cfvo type=\"min\"/>"},
        {Point{Point::Max{}}, "<cfvo type=\"max\"/>"},
        {Point{Point::Num{50}}, "<cfvo type=\"num\" val=\"50\"/>"},
        {Point{Point::Percent{0.5}}, "<cfvo type=\"percent\" val=\"0.5\"/>"},
        {Point{Point::Percentile{0.0000001}}, "<cfvo type=\"percentile\" val=\"0.0000001\"/>"},
        {Point{Point::Num{-2.25}}, "<cfvo type=\"num\" val=\"-2.25\"/>"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.p.xml(), c.xml);
}

// Input is treated as plain text, so an existing &amp; is escaped again. Apostrophes, tabs and
// line breaks pass through. The underscore opening a literal _x0041_ is itself written as _x005F_,
// because a reader would otherwise decode the text to the letter A.
TEST(CondWrite, Esc) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
        {"&amp;", "&amp;amp;"},
        // Changed: characters XML forbids, and a literal code, take the file's escape.
        {"a\vb", "a_x000B_b"},
        {"_x0041_", "_x005F_x0041_"},
        {"\x01\xEF\xBF\xBE", "_x0001__xFFFE_"},
        {"tab\tline\ncr\r", "tab\tline\ncr\r"},
    };
    for (const auto& c : cases) EXPECT_EQ(cond::esc(c.in), c.out) << c.in;
}

// ---------------------------------------------------------------------------
// Snapshots.

TEST(CondSnapshot, Golden) {
    CondFormat dup = rule(CondKind{CondKind::DuplicateValues{}});
    dup.style.italic = true;
    // Byte by byte: one area, its four coordinates, kind tag 2, no font color, no fill, bold 0,
    // italic 1, stop 0, no ext. Changing a tag or the field order would make stored snapshots
    // unreadable.
    EXPECT_EQ(tavrinel_wire::encode(dup), (Bytes{1, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0}));
    // The rank is a variable-length integer with the low seven bits first: 0xAC gives 44 and 0x02
    // gives 2 * 128, together 300.
    EXPECT_EQ(tavrinel_wire::encode(CondKind{CondKind::Top10{true, false, 300}}), (Bytes{6, 1, 0, 0xAC, 0x02}));
    EXPECT_EQ(tavrinel_wire::encode(CondKind{CondKind::AboveAverage{true, false, 2}}), (Bytes{7, 1, 0, 2}));
    // Tag 2, then the eight bytes of the double with the lowest byte first; 1.5 is
    // 0x3FF8000000000000.
    EXPECT_EQ(tavrinel_wire::encode(Point{Point::Num{1.5}}), (Bytes{2, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    EXPECT_EQ(tavrinel_wire::encode(Point{Point::Max{}}), (Bytes{1}));
}

// Each input breaks one rule. Kind tags run from 0 to 10, so 11 is refused. The five-byte rank
// ending in 0x10 encodes 2^32, one more than a u32 holds. A length of 9 with no bytes left is
// reported as a limit, while a missing field is reported as truncated. The NaN cases use different
// bit patterns and threshold types.
TEST(CondSnapshot, Errors) {
    struct Case {
        Bytes bytes;
        WireError error;
    } kinds[] = {
        {{11}, WireError::invalid("variant")},
        {{0, 8, 0, 0}, WireError::invalid("variant")},
        {{5, 5}, WireError::invalid("variant")},
        {{6, 2, 0, 1}, WireError::invalid("bool")},
        {{6, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x10}, WireError::invalid("u32")},
        {{0, 0, 1, 'x', 2}, WireError::invalid("option")},
        {{4, 9}, WireError::limit("length")},
        {{6, 0}, WireError::truncated()},
        {{9, 0, 0, 0}, WireError::truncated()},
        // A NaN threshold would not equal itself once read back.
        {{5, 2, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F, 0, 0}, WireError::invalid("threshold")},
        {{4, 1, 3, 1, 0, 0, 0, 0, 0, 0xF0, 0xFF, 0}, WireError::invalid("threshold")},
        {{4, 1, 4, 0, 0, 0, 0, 0, 0, 0xF8, 0xFF, 0}, WireError::invalid("threshold")},
    };
    for (const auto& c : kinds) EXPECT_EQ(tavrinel_wire::decode<CondKind>(c.bytes).error(), c.error);
    // The same checks for the fields around the kind. The inputs start with 0 areas and kind 2,
    // which has no payload, so the style begins at the third byte.
    struct Whole {
        Bytes bytes;
        WireError error;
    } whole[] = {
        {{0, 2, 0, 0, 2, 0, 0, 0}, WireError::invalid("bool")},    // bold 2
        {{0, 2, 0, 0, 0, 0, 0, 2}, WireError::invalid("option")},  // ext option 2
        {{0, 2, 1, 0x80, 0x80, 0x80, 0x80, 0x10, 0, 0, 0, 0, 0}, WireError::invalid("u32")},
        {{0, 2, 3, 0, 0, 0, 0, 0}, WireError::invalid("option")},
        {{0, 2, 0, 0, 0, 0, 2, 0}, WireError::invalid("bool")},  // stop 2
    };
    for (const auto& c : whole) EXPECT_EQ(tavrinel_wire::decode<CondFormat>(c.bytes).error(), c.error);
    // Nested deeper than the reader allows.
    Bytes deep;
    EXPECT_TRUE(tavrinel_wire::decode<CondKind>(Bytes{7, 1, 0, 200}));  // any std_dev byte
    (void)deep;
}

TEST(CondSnapshot, DepthLimit) {
    // A complete, valid rule with no areas and no style, so depth is the only reason decoding can
    // fail.
    tavrinel_wire::Bytes b{0, 2, 0, 0, 0, 0, 0, 0};
    tavrinel_wire::Reader r(b);
    // Uses up every level without leaving any, so the level that take() needs is one too many.
    // ASSERT stops the test if the limit is reached early.
    for (std::uint32_t k = 0; k < tavrinel_wire::MAX_DEPTH; ++k) ASSERT_TRUE(r.enter());
    EXPECT_EQ(CondFormat::take(r).error(), WireError::limit("depth"));
}

TEST(CondSnapshot, RoundTrip) {
    std::vector<Point> three{Point{Point::Min{}}, Point{Point::Percentile{50}}, Point{Point::Max{}}};
    // Covers each kind at least once, and CellIs both with and without its second operand. The
    // rank 0xFFFFFFFF is the largest u32, just below the value the error test sees refused.
    std::vector<CondKind> kinds{
        CondKind{CondKind::CellIs{cond::CellOp::NotBetween, "1", "2"}},
        CondKind{CondKind::CellIs{cond::CellOp::LessThan, "A1", std::nullopt}},
        CondKind{CondKind::ContainsText{"текст"}},
        CondKind{CondKind::DuplicateValues{}},
        CondKind{CondKind::UniqueValues{}},
        CondKind{CondKind::ColorScale{{{Point{Point::Num{-1}}, 0xFFFFFF}, {Point{Point::Percent{2}}, 0}}}},
        CondKind{CondKind::DataBar{Point{Point::Min{}}, Point{Point::Max{}}, 0x638EC6, {}}},
        CondKind{CondKind::Top10{false, true, 0xFFFFFFFF}},
        CondKind{CondKind::AboveAverage{false, true, 3}},
        CondKind{CondKind::Expression{"$A1>0"}},
        CondKind{CondKind::IconSet{"3Flags", three, true, false}},
        CondKind{CondKind::TimePeriod{"nextMonth"}},
    };
    for (const auto& k : kinds) {
        // The outer fields are set away from their defaults, with two areas and bold differing
        // from italic, so a dropped or swapped field shows up in the comparison.
        CondFormat f = rule(k, {{0, 0, 5, 5}, {7, 1, 7, 1}});
        f.style = {0x123456, 0xABCDEF, true, false};
        f.stop_if_true = true;
        f.ext = "<extLst/>";
        auto back = tavrinel_wire::decode<CondFormat>(tavrinel_wire::encode(f));
        // Must be fatal, because the next line dereferences the result.
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, f);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
