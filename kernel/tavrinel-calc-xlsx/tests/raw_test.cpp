/*
 * Checks the raw-text scanner, which finds elements, attributes and namespaces in worksheet XML by
 * byte offset, so that pieces can be kept and written back as they stood. Fixed tables pin the
 * results on good and damaged text. Further tests take those pieces through a whole sheet read,
 * the break lists, the binary snapshot and repeated saves. Towards the end, expat acts as an
 * independent judge: a seeded generator makes well-formed texts, expat reports where the root's
 * children lie, and both scanner variants must give the same spans. Attribute values are compared
 * with expat in the same way, after decoding.
 */
#include <gtest/gtest.h>

#include <expat.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tavrinel-calc-xlsx/sheet/raw.h"

namespace raw = tavrinel_calc_xlsx::raw;
using raw::Span;
using tavrinel_wire::Bytes;

namespace TAVRINEL_FILE_LOCAL {

// Cuts each span out of the text so that the tables can list children as readable strings. A span
// is half-open: its end is the offset just past the last byte of the element, so the length is end
// minus start.
std::vector<std::string> names(std::string_view text) {
    std::vector<std::string> out;
    for (const Span& s : raw::children(text)) out.emplace_back(text.substr(s.start, s.end - s.start));
    return out;
}

// Only direct children of the root count. A ">" inside a quoted value does not end a tag, and tags
// inside comments, CDATA sections and processing instructions are not elements. Damage is no
// error: the finished children are returned and an unclosed one is left out.
TEST(Children, Table) {
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        V spans;
    } cases[] = {
        {"", {}},
        {"just text", {}},
        {"<root/>", {}},
        {"<r><a/><b x=\"1\">t</b></r>", {"<a/>", "<b x=\"1\">t</b>"}},
        {"<r><a x=\"1>2\"/><b y='>'></b></r>", {"<a x=\"1>2\"/>", "<b y='>'></b>"}},
        {"<r><!-- <x/> --><a/><![CDATA[<y/>]]><?pi <z/>?><b/></r>", {"<a/>", "<b/>"}},
        {"<?xml version=\"1.0\"?><!DOCTYPE r><r><a><a/></a></r>", {"<a><a/></a>"}},
        {"<x:r xmlns:x=\"u\"><x:a/><x:b></x:b></x:r>", {"<x:a/>", "<x:b></x:b>"}},
        // Depth only: the end tag's name is not compared.
        {"<r><a></b><c/></r>", {"<a></b>", "<c/>"}},
        // Damage: the spans found before it.
        {"<r><a/><!-- open", {"<a/>"}},
        {"<r><a/><![CDATA[ open", {"<a/>"}},
        {"<r><a/><?pi", {"<a/>"}},
        {"<r><a/><b x=\"", {"<a/>"}},
        {"<r><a/><", {"<a/>"}},
        {"<r><a/><b>unclosed", {"<a/>"}},
        {"</r><a/>", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.text), c.spans) << c.text;
    // The name is the tag's own text with its prefix, and a tab ends it just as a space or slash
    // does.
    auto spans = raw::children("<r><x:a/><b\tq=\"1\"/></r>");
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].name, "x:a");
    EXPECT_EQ(spans[1].name, "b");
}

TEST(ChildrenParsed, Table) {
    // Well-formed texts: each child passed over at once where nothing can
    // hide its end tag, read tag by tag otherwise; the spans are the same.
    using V = std::vector<std::string>;
    struct Case {
        // A std::string and not a char pointer, because one row holds a NUL byte and needs its
        // length given: 3 + 3 + 1 + 4 + 4 = 15 bytes for the text, 8 for the child.
        std::string text;
        V spans;
    } cases[] = {
        {"<r><a>x</a><b/></r>", {"<a>x</a>", "<b/>"}},
        {"<r><a x='/a>'>t&gt;</a ></r>", {"<a x='/a>'>t&gt;</a >"}},
        {"<r><a><ab>1</ab><a/></a><c/></r>", {"<a><ab>1</ab><a/></a>", "<c/>"}},
        {"<r><a><b><a>1</a></b></a><c/></r>", {"<a><b><a>1</a></b></a>", "<c/>"}},
        {"<r><a><!-- </a> --></a><c/></r>", {"<a><!-- </a> --></a>", "<c/>"}},
        {"<r><a><![CDATA[</a>]]></a><c/></r>", {"<a><![CDATA[</a>]]></a>", "<c/>"}},
        {"<r><a><?p </a>?></a><c/></r>", {"<a><?p </a>?></a>", "<c/>"}},
        {"<x:r xmlns:x='u'><x:d><x:c/></x:d>\n<x:e>\t</x:e\n></x:r>", {"<x:d><x:c/></x:d>", "<x:e>\t</x:e\n>"}},
        {"<r><a>", {}},
        // NUL bytes: not an ASCII encoding, read tag by tag.
        {std::string("<r><a>\0</a></r>", 15), {std::string("<a>\0</a>", 8)}},
    };
    for (const auto& c : cases) {
        V got;
        for (const Span& s : raw::children_parsed(c.text)) got.emplace_back(c.text.substr(s.start, s.end - s.start));
        EXPECT_EQ(got, c.spans) << c.text;
        // The fixed spans pin the right answer; this second check ties the two scanners to each
        // other, so a change in one has to be matched in the other.
        EXPECT_EQ(raw::children_parsed(c.text), raw::children(c.text)) << c.text;
    }
}

// The lookup is by whole name, so rowBreaksX is passed over, but it does not count nesting: the
// element runs to the first end tag of that name. For a inside a, the result therefore stops at
// the inner end tag and gives "<a><a></a>".
TEST(Element, Table) {
    struct Case {
        const char* text;
        const char* name;
        // Empty optional when the element is absent, or when its start tag or its end tag never
        // completes.
        std::optional<std::string_view> found;
    } cases[] = {
        {"<w><rowBreaksX/><rowBreaks count=\"1\"><brk/></rowBreaks></w>", "rowBreaks",
         "<rowBreaks count=\"1\"><brk/></rowBreaks>"},
        {"<w><rowBreaks/></w>", "rowBreaks", "<rowBreaks/>"},
        {"<w><rowBreaks count=\"0\" /></w>", "rowBreaks", "<rowBreaks count=\"0\" />"},
        {"<w><a><a></a></a></w>", "a", "<a><a></a>"},
        {"<w><rowBreaks>", "rowBreaks", std::nullopt},
        {"<w/>", "rowBreaks", std::nullopt},
        {"<w><rowBreaks", "rowBreaks", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(raw::element(c.text, c.name), c.found) << c.text;
}

// The name must follow a plain space and be followed at once by "=", so a newline before it or
// spaces around "=" mean not found. The character after "=" is taken as the delimiter and the
// value runs to its next occurrence, which is how the row with bars gives 1. The value comes back
// undecoded.
TEST(Attr, Table) {
    struct Case {
        const char* text;
        const char* name;
        std::optional<std::string_view> value;
    } cases[] = {
        {"<a x=\"1\" y='2'/>", "x", "1"},
        {"<a x=\"1\" y='2'/>", "y", "2"},
        {"<a x = \"1\"/>", "x", std::nullopt},
        {"<a\nx=\"1\"/>", "x", std::nullopt},
        {"<a x=\"&amp;\"/>", "x", "&amp;"},
        {"<a y=\" x=|1|\" x=\"2\"/>", "x", "1"},  // plain search: inside another value counts
        {"<a x=>", "x", std::nullopt},
        {"<a x=\"1>", "x", std::nullopt},
        {"<a z=\"1\"/>", "x", std::nullopt},
        {"<a x=\"1>2\"/>", "x", "1>2"},
    };
    for (const auto& c : cases) EXPECT_EQ(raw::attr(c.text, c.name), c.value) << c.text;
}

// Only the first tag is changed, so the x on the nested b keeps its value. A replaced value is
// written in double quotes whatever quotes it had. A missing attribute is added at the end of the
// tag, and spaces before the closing bracket collapse: "<a   />" becomes "<a x=\"2\"/>".
TEST(SetAttr, Table) {
    struct Case {
        const char* text;
        const char* name;
        const char* value;
        const char* result;
    } cases[] = {
        {"<a x=\"1\"><b x=\"1\"/></a>", "x", "2", "<a x=\"2\"><b x=\"1\"/></a>"},
        {"<a x='1'>t</a>", "x", "2", "<a x=\"2\">t</a>"},
        {"<a   />", "x", "2", "<a x=\"2\"/>"},
        {"<a>t</a>", "x", "2", "<a x=\"2\">t</a>"},
        {"<a y=\"1\"/>", "x", "2", "<a y=\"1\" x=\"2\"/>"},
        {"no tag", "x", "2", "no tag"},
        {"<a x=>", "x", "2", "<a x= x=\"2\">"},
    };
    for (const auto& c : cases) EXPECT_EQ(raw::set_attr(c.text, c.name, c.value), c.result) << c.text;
}

// The space in front of the attribute goes with it, so no double space stays behind. A value
// without its closing quote leaves the text unchanged.
TEST(RemoveAttr, Table) {
    struct Case {
        const char* text;
        const char* name;
        const char* result;
    } cases[] = {
        {"<a x=\"1\" y=\"2\"/>", "x", "<a y=\"2\"/>"},
        {"<a x=\"1\" y='2'>t</a>", "y", "<a x=\"1\">t</a>"},
        {"<a y=\"2\"/>", "x", "<a y=\"2\"/>"},
        {"<a x=\"1", "x", "<a x=\"1"},
    };
    for (const auto& c : cases) EXPECT_EQ(raw::remove_attr(c.text, c.name), c.result) << c.text;
}

TEST(Namespaces, RootDeclarations) {
    // Unlike the attribute lookup, this accepts spaces around "=". The default namespace and
    // ordinary attributes such as mc:Ignorable are left out of the list, and the prolog and
    // comment before the root are skipped.
    auto ns = raw::root_namespaces(
        "<?xml version=\"1.0\"?><!-- c --><worksheet xmlns=\"main\" xmlns:r=\"rel\" xmlns:x14ac = 'ac' "
        "mc:Ignorable=\"x14ac\">");
    raw::Namespaces want{{"r", "rel"}, {"x14ac", "ac"}};
    EXPECT_EQ(ns, want);
    EXPECT_TRUE(raw::root_namespaces("no root").empty());
    // A malformed declaration ends the list; earlier pairs stay.
    raw::Namespaces first{{"a", "1"}};
    // b has no quotes, so the list ends there and c is not reached although it is well formed.
    EXPECT_EQ(raw::root_namespaces("<w xmlns:a=\"1\" xmlns:b=2 xmlns:c=\"3\">"), first);
}

TEST(Namespaces, WithNamespaces) {
    // The quote inside the x14 address is there to show that it is escaped when written into a
    // double-quoted declaration.
    raw::Namespaces ns{{"r", "rel"}, {"x14", "u\"q"}, {"mc", "m"}, {"xm", "xm-uri"}};
    struct Case {
        const char* fragment;
        const char* result;
    } cases[] = {
        {"<extLst><ext><x14:id/></ext></extLst>", "<extLst xmlns:x14=\"u&quot;q\"><ext><x14:id/></ext></extLst>"},
        {"<a r:id=\"1\"/>", "<a r:id=\"1\"/>"},
        {"<a xmlns:x14=\"other\"><x14:b/></a>", "<a xmlns:x14=\"other\"><x14:b/></a>"},
        {"<a mc:Ignorable=\"x\"><xm:f/></a>", "<a xmlns:mc=\"m\" xmlns:xm=\"xm-uri\" mc:Ignorable=\"x\"><xm:f/></a>"},
        {"text x14:a", "text x14:a"},
        {"<a", "<a"},
    };
    // Declarations go into the fragment's first tag, and only for prefixes the fragment uses, in
    // element or attribute names. A prefix the fragment declares itself keeps its own address, r
    // gets no declaration even though it is listed, and text without a complete tag comes back
    // unchanged.
    for (const auto& c : cases) EXPECT_EQ(raw::with_namespaces(c.fragment, ns), c.result) << c.fragment;
}

TEST(RawSheetRead, Pieces) {
    std::string text =
        "<?xml version=\"1.0\"?>\n<worksheet xmlns=\"m\" xmlns:x14=\"u14\" xmlns:r=\"rel\">"
        "<sheetPr codeName=\"A&amp;B\"><tabColor rgb=\"FFFF0000\"/><outlinePr/></sheetPr>"
        "<sheetViews><sheetView zoomScale=\"80\" tabSelected=\"1\" rightToLeft=\"1\" workbookViewId=\"0\"/>"
        "</sheetViews><sheetData/><sheetProtection sheet=\"1\"/><sheetProtection sheet=\"0\"/>"
        "<extLst><ext uri=\"a\"/></extLst><extLst><ext uri=\"b\"><x14:x/></ext></extLst></worksheet>";
    raw::RawSheet s = raw::read(text);
    // Of two sheetProtection elements the first is kept.
    EXPECT_EQ(s.protection, "<sheetProtection sheet=\"1\"/>");
    // x14 is declared on the worksheet root, so the piece cut out of it must carry the declaration
    // itself or the prefix would be unbound where it is written back.
    EXPECT_EQ(s.ext_list, "<extLst xmlns:x14=\"u14\"><ext uri=\"b\"><x14:x/></ext></extLst>");
    EXPECT_EQ(s.code_name, "A&B");  // decoded, so a save writes back what was read
    EXPECT_EQ(s.tab_color, "<tabColor rgb=\"FFFF0000\"/>");
    // The string starts with a space so that it can follow a tag name directly. tabSelected and
    // workbookViewId are not carried, and rightToLeft comes first although the source has
    // zoomScale first.
    EXPECT_EQ(s.view_attrs, " rightToLeft=\"1\" zoomScale=\"80\"");  // table order
    EXPECT_TRUE(s.conds.empty());
    EXPECT_FALSE(s.printer_settings);

    // A worksheet whose elements carry a prefix yields nothing at all, equal to a default
    // RawSheet.
    EXPECT_EQ(raw::read("<x:worksheet xmlns:x=\"m\"><x:sheetProtection/></x:worksheet>"), raw::RawSheet{});
}

// Changed from the stored-as-is rule: a double quote inside an apostrophe-
// delimited value is written as an entity, so the sheetView tag stays whole.
TEST(RawSheetRead, ViewValueWithQuoteIsEscaped) {
    raw::RawSheet s = raw::read("<w><sheetViews><sheetView zoomScale='1\" x=\"2'/></sheetViews></w>");
    // The value read is 1" x="2. Copied unescaped between double quotes it would end after the 1
    // and leave a second attribute x in the tag.
    EXPECT_EQ(s.view_attrs, " zoomScale=\"1&quot; x=&quot;2\"");
}

// A reference that cannot be decoded stays as written and is not dropped: an unknown name, a
// surrogate (D800), code point 0, or a bare ampersand. 10FFFF is the highest Unicode code point
// and takes four bytes in UTF-8.
TEST(DecodeReferences, Table) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a&amp;b", "a&b"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#65;&#x42;", "AB"},
        {"&unknown;", "&unknown;"},
        {"&#xD800;", "&#xD800;"},
        {"&#0;", "&#0;"},
        {"&", "&"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : cases) EXPECT_EQ(raw::decode_references(c.in), c.out) << c.in;
}

TEST(Breaks, Read) {
    std::string text =
        "<w><rowBreaks count=\"6\"><brk id=\"5\" max=\"16383\" man=\"1\"/><brk id=\"5\" man=\"true\"/>"
        "<brk id=\"0\" man=\"1\"/><brk id=\"7\"/><brk id='8' man='1'/><brk id=\"x\" man=\"1\"/>"
        "<brk id=\"+9\" man=\"1\"/><brk id=\"4294967296\" man=\"1\"/><brk id=\"3\" man=\"1\"/></rowBreaks>"
        "<colBreaks><brk id=\"2\" man=\"1\"/></colBreaks></w>";
    // Nine brk elements leave three ids. The repeated 5 merges in the set; 0, the entry without
    // man, the one in single quotes, the non-number and 4294967296, one past the 32-bit range, are
    // left out, while "+9" is read as 9. The result is sorted though 3 stands last, and the count
    // attribute of 6 has no influence.
    EXPECT_EQ(raw::breaks(text, "rowBreaks"), (std::set<std::uint32_t>{3, 5, 9}));
    EXPECT_EQ(raw::breaks(text, "colBreaks"), (std::set<std::uint32_t>{2}));
    EXPECT_TRUE(raw::breaks("<w/>", "rowBreaks").empty());
}

// A large worksheet takes the skipping search: the same elements are found
// behind a long sheetData as in front of it, near misses passed over.
TEST(Breaks, FoundBehindALongSheetData) {
    // The cell text is "rowBreak", one letter short of the element name, so each row is a near
    // miss. Keep the total large, at least 131072 bytes here, or the search meant for large sheets
    // may not be the one tested.
    std::string rows;
    while (rows.size() < (1 << 17)) rows += "<row r=\"1\"><c r=\"A1\" t=\"str\"><v>rowBreak</v></c></row>";
    const std::string breaks = "<rowBreaks count=\"1\"><brk id=\"3\" man=\"1\"/></rowBreaks>";
    for (const std::string& text : {"<w><sheetData>" + rows + "</sheetData>" + breaks + "</w>",
                                    "<w>" + breaks + "<sheetData>" + rows + "</sheetData></w>"}) {
        EXPECT_EQ(raw::breaks(text, "rowBreaks"), (std::set<std::uint32_t>{3}));
        EXPECT_TRUE(raw::breaks(text, "colBreaks").empty());
        EXPECT_EQ(raw::children_parsed(text), raw::children(text));
        // Two children, sheetData and rowBreaks. Without this, the comparison above would also
        // pass if both scanners found nothing.
        ASSERT_EQ(raw::children_parsed(text).size(), 2u);
    }
}

// The max values are the zero-based last column (16384 columns) for a row break and the last row
// (1048576 rows) for a column break, since each break runs across the other axis. Both counts
// equal the size of the set, and two empty sets write no element.
TEST(Breaks, Write) {
    EXPECT_EQ(raw::breaks_xml({5, 10}, {}),
              "<rowBreaks count=\"2\" manualBreakCount=\"2\"><brk id=\"5\" max=\"16383\" man=\"1\"/>"
              "<brk id=\"10\" max=\"16383\" man=\"1\"/></rowBreaks>");
    EXPECT_EQ(raw::breaks_xml({}, {3}),
              "<colBreaks count=\"1\" manualBreakCount=\"1\"><brk id=\"3\" max=\"1048575\" man=\"1\"/></colBreaks>");
    EXPECT_EQ(raw::breaks_xml({}, {}), "");
}

TEST(RawSheetSnapshot, Golden) {
    // One zero byte for each of the seven fields: absent options and zero lengths. A new or
    // reordered field changes these bytes, so snapshots written earlier would no longer decode the
    // same way.
    EXPECT_EQ(tavrinel_wire::encode(raw::RawSheet{}), Bytes(7, 0));
    // Changed layout: a kept rule carries the count of modelled rules before it.
    raw::RawRule rule{"<cfRule/>", std::nullopt, 2};
    // 9 is the byte length of "<cfRule/>", 0 marks the absent differential format, and 2 is the
    // count of rules before it.
    Bytes want{9, '<', 'c', 'f', 'R', 'u', 'l', 'e', '/', '>', 0, 2};
    EXPECT_EQ(tavrinel_wire::encode(rule), want);
}

TEST(RawSheetSnapshot, RoundTrip) {
    raw::RawSheet s;
    s.protection = "<sheetProtection/>";
    s.ext_list = "<extLst/>";
    s.conds.push_back({{{0, 0, 1, 1}}, {{"<cfRule type=\"x\"/>", "<dxf/>", 3}}});
    // Not ASCII on purpose: each letter takes two bytes in UTF-8, so a length counted in
    // characters would fail here.
    s.code_name = "Лист";
    s.tab_color = "<tabColor/>";
    s.view_attrs = " zoomScale=\"90\"";
    auto d = std::make_shared<tavrinel_calc_xlsx::drawing::Drawing>();
    d->name = "xl/printerSettings/printerSettings1.bin";
    d->parts.push_back(
        {d->name, {1, 2, 3}, "application/vnd.openxmlformats-officedocument.spreadsheetml.printerSettings"});
    s.printer_settings = d;
    auto back = tavrinel_wire::decode<raw::RawSheet>(tavrinel_wire::encode(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
    // Together with the equality above, this shows that sheets compare by the contents of the
    // printer settings and not by pointer.
    EXPECT_NE(back->printer_settings, s.printer_settings);  // a new handle
}

TEST(RawSheetSnapshot, Errors) {
    using tavrinel_wire::WireError;
    // Each input breaks at a different place: an option marker that is neither 0 nor 1, a list
    // length of 5 with only four bytes after it, and five bytes where seven fields are needed.
    EXPECT_EQ(tavrinel_wire::decode<raw::RawSheet>(Bytes{2, 0, 0, 0, 0, 0, 0}).error(), WireError::invalid("option"));
    EXPECT_EQ(tavrinel_wire::decode<raw::RawSheet>(Bytes{0, 0, 5, 0, 0, 0, 0}).error(), WireError::limit("length"));
    EXPECT_EQ(tavrinel_wire::decode<raw::RawSheet>(Bytes{0, 0, 0, 0, 0}).error(), WireError::truncated());
}

// ---------------------------------------------------------------------------
// Agreement with expat on generated worksheet-like texts.

std::vector<std::pair<std::size_t, std::size_t>> expat_children(const std::string& text, bool& ok) {
    // Self-closing tags report a zero count at the end handler, so the span is
    // closed with the start tag's own extent, taken in the start handler.
    struct State {
        XML_Parser parser;
        // The root is at depth 1, so the elements wanted are those at depth 2.
        int depth = 0;
        std::vector<std::pair<std::size_t, std::size_t>> spans;
        std::size_t start = 0, start_end = 0;
    } st;
    // The namespace-aware parser rejects an undeclared prefix, so a generated text that uses x:
    // has to declare it on the root.
    st.parser = XML_ParserCreateNS(nullptr, ' ');
    XML_SetUserData(st.parser, &st);
    // Expat takes plain function pointers, so these lambdas can capture nothing and reach the
    // state through the user data pointer.
    XML_SetElementHandler(
        st.parser,
        [](void* d, const XML_Char*, const XML_Char**) {
            auto* s = static_cast<State*>(d);
            if (++s->depth == 2) {
                s->start = static_cast<std::size_t>(XML_GetCurrentByteIndex(s->parser));
                s->start_end = s->start + static_cast<std::size_t>(XML_GetCurrentByteCount(s->parser));
            }
        },
        [](void* d, const XML_Char*) {
            auto* s = static_cast<State*>(d);
            // Tested before the decrement, while the start handler tests after its increment, so
            // both act on the same element.
            if (s->depth-- == 2) {
                auto count = static_cast<std::size_t>(XML_GetCurrentByteCount(s->parser));
                // In "<r><a/></r>" the child starts at 3 with a 4-byte tag and the end handler
                // reports 0 bytes, so the span is 3 to 7. In "<r><a>x</a></r>" the end tag is at 7
                // and is 4 bytes long, so the span is 3 to 11.
                std::size_t end =
                    count == 0 ? s->start_end : static_cast<std::size_t>(XML_GetCurrentByteIndex(s->parser)) + count;
                s->spans.emplace_back(s->start, end);
            }
        });
    ok = XML_Parse(st.parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(st.parser);
    return st.spans;
}

// Worksheet-like texts with the constructs the scanner must pass over.
std::string generate(std::mt19937& rng) {
    // Gives 0 to n - 1; n must be positive. The plain remainder keeps the corpus the same on every
    // platform, since the standard fixes the output of mt19937 but not that of its distributions.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::string prefix = pick(3) == 0 ? "x:" : "";
    std::string ns = prefix.empty() ? " xmlns=\"m\"" : " xmlns:x=\"m\"";
    std::string out;
    if (pick(2) == 0) out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (pick(3) == 0) out += "<!-- lead <a> -->";
    // A self-closing root has no children, so both sides must return an empty list.
    if (pick(4) == 0) return out + "<" + prefix + "worksheet" + ns + "/>";
    out += "<" + prefix + "worksheet" + ns + " a='1&apos;&gt;'>";
    // A std::function because the lambda calls itself; it appends to out through the captured
    // reference.
    std::function<void(int)> element = [&](int depth) {
        std::string name = prefix + (pick(2) == 0 ? "c" : (pick(2) == 0 ? "row" : "ext"));
        out += "<" + name;
        int attrs = pick(3);
        for (int k = 0; k < attrs; ++k) {
            // Numbered names keep attributes distinct. A repeated name is not well formed and
            // expat would refuse the text.
            out += " a" + std::to_string(k) + "=";
            switch (pick(4)) {
                case 0:
                    out += "\"x>y\"";
                    break;
                case 1:
                    // Holds both a double quote and a ">" between apostrophes, so a scanner that
                    // ends the value at either one would cut the tag short.
                    out += "'q\"z>'";
                    break;
                case 2:
                    out += "\"&lt;b&gt;\"";
                    break;
                default:
                    out += "\"v\"";
                    break;
            }
        }
        if (pick(3) == 0) {
            out += pick(2) == 0 ? "/>" : " />";
            return;
        }
        out += ">";
        // Bounds the recursion: the root's children are depth 1, and an element at depth 4 gets no
        // child elements from the loop below.
        int kids = depth < 4 ? pick(4) : 0;
        for (int k = 0; k < kids; ++k) {
            switch (pick(6)) {
                case 0:
                    // Single hyphens only, since "--" is not allowed inside an XML comment.
                    out += "<!-- <c> - x -->";
                    break;
                case 1:
                    out += "<![CDATA[<c></c>]]>";
                    break;
                case 2:
                    out += "<?pi <c/> ?>";
                    break;
                case 3:
                    out += "text &amp; more";
                    break;
                default:
                    element(depth + 1);
            }
            if (pick(2) == 0) element(depth + 1);
        }
        if (pick(4) == 0) {  // nested element of the same name
            // Has no end tag of its own, so counting it as an opened element would make the
            // scanner look for one end tag too many.
            out += "<" + name + "/>";
        }
        out += "</" + name + ">";
    };
    int kids = pick(6);
    for (int k = 0; k < kids; ++k) {
        if (pick(3) == 0) out += pick(2) == 0 ? "<!-- x <y/> -->" : "<?p <q>?>";
        if (pick(4) == 0) out += "<![CDATA[ <z> ]]>";
        element(1);
    }
    out += "</" + prefix + "worksheet>";
    if (pick(3) == 0) out += "<!-- tail -->";
    return out;
}

TEST(ChildrenAgainstExpat, GeneratedCorpus) {
    // The fixed seed gives the same 3000 texts in each run, so a failure can be repeated.
    std::mt19937 rng(20261219);
    for (int n = 0; n < 3000; ++n) {
        std::string text = generate(rng);
        bool ok = false;
        auto want = expat_children(text, ok);
        // If a generated text were not well formed, expat would stop early and its spans would be
        // no measure for the scanner.
        ASSERT_TRUE(ok) << text;
        std::vector<std::pair<std::size_t, std::size_t>> got;
        for (const Span& s : raw::children(text)) got.emplace_back(s.start, s.end);
        ASSERT_EQ(got, want) << text;
        ASSERT_EQ(raw::children_parsed(text), raw::children(text)) << text;
    }
}

TEST(AttrAgainstExpat, RawValueBetweenDelimiters) {
    // expat's unescaped values, and our raw text decoded, agree.
    struct Case {
        const char* tag;
        const char* name;
    } cases[] = {
        {"<a x=\"1&amp;2\" y='q\"'/>", "x"},
        {"<a x=\"1&amp;2\" y='q\"'/>", "y"},
        {"<a b=\"&lt;&#65;\"/>", "b"},
    };
    for (const auto& c : cases) {
        std::string got;
        XML_Parser p = XML_ParserCreate(nullptr);
        struct St {
            const char* name;
            std::string value;
        } st{c.name, {}};
        XML_SetUserData(p, &st);
        XML_SetStartElementHandler(p, [](void* d, const XML_Char*, const XML_Char** atts) {
            auto* s = static_cast<St*>(d);
            // Expat passes names and values in turn, ended by a null pointer, hence the step of
            // two.
            for (int k = 0; atts[k]; k += 2) {
                if (std::string_view(atts[k]) == s->name) s->value = atts[k + 1];
            }
        });
        ASSERT_EQ(XML_Parse(p, c.tag, static_cast<int>(std::strlen(c.tag)), 1), XML_STATUS_OK);
        XML_ParserFree(p);
        auto raw_value = raw::attr(c.tag, c.name);
        ASSERT_TRUE(raw_value) << c.tag;
        // Expat hands over values already decoded, so ours is decoded first: 1&amp;2 gives 1&2 on
        // both sides, and &lt;&#65; gives <A.
        EXPECT_EQ(raw::decode_references(*raw_value), st.value) << c.tag;
    }
}

// Changed from keeping the stored text: the code name is decoded, so the head
// writer's escaping (ampersand, double quote, "<") gives the same text at
// every save.
TEST(RawSheetRead, CodeNameSurvivesRepeatedSaves) {
    // Stands in for the writer's sheet head. It escapes character by character, so an ampersand it
    // has just written is not escaped again.
    auto head = [](const std::string& name) {
        std::string escaped;
        for (char c : name) {
            if (c == '&') {
                escaped += "&amp;";
            } else if (c == '"') {
                escaped += "&quot;";
            } else if (c == '<') {
                escaped += "&lt;";
            } else {
                escaped += c;
            }
        }
        return "<worksheet><sheetPr codeName=\"" + escaped + "\"/><sheetData/></worksheet>";
    };
    std::string file = "<worksheet><sheetPr codeName=\"R&amp;D\"/></worksheet>";
    // Each pass reads what the pass before wrote. Were the name kept as R&amp;D, the writer would
    // turn it into R&amp;amp;D and it would grow with each save.
    for (int save = 0; save < 3; ++save) {
        raw::RawSheet s = raw::read(file);
        ASSERT_EQ(s.code_name, "R&D") << file;
        file = head(*s.code_name);
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
