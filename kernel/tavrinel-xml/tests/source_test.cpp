/*
 * Exercises an XML index that keeps a document's text with byte spans into it, and the patching
 * that swaps spans for new text. Tests parse bytes through index(), read elements by their
 * position in document order, and cut pieces out of the stored text with at(). The patching tests
 * run once per byte form, building input from bom() plus encode() and checking the output bytes
 * against the input. The rest use fixed UTF-8 or UTF-16 snippets to pin down replacement order,
 * rejected spans, names, text values and flags.
 */
#include "tavrinel-xml/source.h"
#include "tavrinel-xml/parser.h"

#include <gtest/gtest.h>

#include "tavrinel-unicode/utf.h"

namespace tx = tavrinel_xml;
namespace src = tavrinel_xml::source;
using src::Replacement;
using src::SourceDocument;
using src::Span;

namespace TAVRINEL_FILE_LOCAL {

// A failed parse is recorded without stopping the test, and the caller gets an empty document.
// Tests that go on to read elements[n] therefore depend on their snippet being well formed.
SourceDocument index(std::string_view bytes) {
    auto doc = SourceDocument::parse(bytes);
    EXPECT_TRUE(doc) << doc.error().display();
    return doc ? std::move(*doc) : SourceDocument{};
}

// Spans are half-open byte offsets into d.text, so the length is end minus start. The result is a
// view into d and must not outlive it.
std::string_view at(const SourceDocument& d, Span s) {
    return std::string_view(d.text).substr(s.start, s.end - s.start);
}

// ---------------------------------------------------------------------------
// Patched output differs from its source only inside the replaced spans.

enum class Form { Utf8, Utf8Bom, Utf16Le, Utf16Be };

// The size of this string is also where the markup starts in the encoded bytes: 0 for plain UTF-8,
// 3 with its mark, 2 for UTF-16.
std::string bom(Form f) {
    switch (f) {
        case Form::Utf8:
            return "";
        case Form::Utf8Bom:
            return "\xEF\xBB\xBF";
        case Form::Utf16Le:
            return "\xFF\xFE";
        case Form::Utf16Be:
            return "\xFE\xFF";
    }
    return "";
}

// Adds no byte order mark, so it can also measure and encode fragments. A character beyond U+FFFF
// becomes two code units: F0 9F 93 88 (U+1F4C8) turns into D83D DCC8, written 3D D8 C8 DC in
// little-endian form.
std::string encode(std::string_view utf8, Form f) {
    if (f == Form::Utf8 || f == Form::Utf8Bom) return std::string(utf8);
    std::string out;
    for (char16_t u : tavrinel_unicode::utf::to_utf16(utf8)) {
        char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
        // The braces build a two-character string from the list; parentheses would select the
        // count-and-character constructor.
        out += f == Form::Utf16Le ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
}

// Mixes details that a re-serialising writer would lose: CRLF line ends, both quote styles, spaces
// around an equals sign and before a closing bracket, a comment, and an empty-element tag. The
// two-, three- and four-byte spans of text make byte offsets differ from character counts.
const std::string SAMPLE =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<!-- keep me -->\r\n"
    "<cp:coreProperties xmlns:cp=\"urn:cp\" xmlns:dc='urn:dc'\r\n   xmlns:xsi=\"urn:xsi\">\r\n"
    "  <dc:title xml:lang=\"ru\">Отчёт &amp; план \xF0\x9F\x93\x88</dc:title>\r\n"
    "  <dc:creator  a = 'x'  >Ада</dc:creator>\r\n"
    "  <cp:keywords/>\r\n"
    "</cp:coreProperties>\r\n";

class Patching : public testing::TestWithParam<Form> {};

TEST_P(Patching, OutputDiffersOnlyInsideReplacedSpans) {
    Form form = GetParam();
    std::string source = bom(form) + encode(SAMPLE, form);
    SourceDocument d = index(source);
    // The stored text is UTF-8 without a mark whatever the input form, which is why spans can be
    // applied to SAMPLE directly below.
    EXPECT_EQ(d.text, SAMPLE);
    ASSERT_EQ(d.elements.size(), 4u);
    const src::SourceElement& title = d.elements[1];
    const src::SourceElement& creator = d.elements[2];
    const src::SourceElement& keywords = d.elements[3];
    // Listed in document order, which the walk below relies on. The third has an empty span, so it
    // inserts in front of keywords, and the fourth then replaces keywords from that same offset.
    std::vector<Replacement> reps = {
        {title.text_spans[0], "Новый &lt;план&gt; \xE2\x9C\x93"},
        {creator.attributes[0].value_span, "y&amp;z"},
        {Span{keywords.span.start, keywords.span.start}, "<dc:subject>тема</dc:subject>\n  "},
        {keywords.span, "<cp:keywords>k</cp:keywords>"},
    };
    auto out = d.with_replacements(reps);
    ASSERT_TRUE(out) << out.error().display();

    // Walk both byte strings piece by piece.
    auto encoded_size = [&](std::string_view s) { return encode(s, form).size(); };
    std::string_view in_bytes = source, out_bytes = *out;
    // Both positions count encoded bytes, while the spans count UTF-8 bytes of SAMPLE. Each
    // stretch has to be re-encoded to learn how far to move.
    std::size_t in_pos = bom(form).size(), out_pos = in_pos;
    ASSERT_EQ(out_bytes.substr(0, out_pos), in_bytes.substr(0, in_pos));
    std::size_t previous = 0;
    std::vector<Replacement> sorted = {reps[0], reps[1], reps[2], reps[3]};
    for (const Replacement& r : sorted) {
        std::size_t same = encoded_size(std::string_view(SAMPLE).substr(previous, r.span.start - previous));
        EXPECT_EQ(out_bytes.substr(out_pos, same), in_bytes.substr(in_pos, same));
        // Input skips the unchanged stretch and the replaced source; output skips the same stretch
        // and then the new text. For the insertion the replaced part is empty, so input moves only
        // by the stretch before it.
        in_pos += same + encoded_size(std::string_view(SAMPLE).substr(r.span.start, r.span.end - r.span.start));
        out_pos += same;
        EXPECT_EQ(out_bytes.substr(out_pos, encoded_size(r.text)), encode(r.text, form));
        out_pos += encoded_size(r.text);
        previous = r.span.end;
    }
    // After the last replacement the remaining tails must match to the end, which also catches
    // missing or extra trailing bytes.
    EXPECT_EQ(out_bytes.substr(out_pos), in_bytes.substr(in_pos));

    auto reread = SourceDocument::parse(*out);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->text_value(1), "Новый <план> \xE2\x9C\x93");
    EXPECT_EQ(reread->value(reread->elements[2].attributes[0]), "y&z");
    // The inserted element takes index 3 and pushes keywords to 4.
    EXPECT_EQ(reread->elements[3].name, "dc:subject");
    EXPECT_EQ(reread->utf16, d.utf16);
    EXPECT_EQ(reread->bom_flag, d.bom_flag);
}

TEST_P(Patching, EmptyListGivesTheSourceBack) {
    Form form = GetParam();
    std::string source = bom(form) + encode(SAMPLE, form);
    EXPECT_EQ(index(source).with_replacements({}), source);
}

// The array is indexed by the enum value, so its order must follow Form. Test names may hold only
// letters, digits and underscores.
std::string form_name(const testing::TestParamInfo<Form>& info) {
    const char* names[] = {"utf8", "utf8_bom", "utf16le", "utf16be"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Forms, Patching, testing::Values(Form::Utf8, Form::Utf8Bom, Form::Utf16Le, Form::Utf16Be),
                         form_name);

// ---------------------------------------------------------------------------
// Replacement rules.

TEST(Replacements, InsertionsAtOneOffsetKeepTheCallersOrder) {
    SourceDocument d = index("<r><a/></r>");
    std::size_t p = d.elements[1].span.start;
    // The replacement of a (3..7) is listed first, yet both insertions at 3 come out ahead of it,
    // x before y as given.
    std::vector<Replacement> reps = {{d.elements[1].span, "<c/>"}, {{p, p}, "<x/>"}, {{p, p}, "<y/>"}};
    EXPECT_EQ(d.with_replacements(reps), "<r><x/><y/><c/></r>");
}

TEST(Replacements, RejectedSpans) {
    SourceDocument d = index("<r a=\"é\">text</r>");  // é is two bytes at 6..8
    struct Case {
        std::string label;
        std::vector<Replacement> reps;
        // Expected offset is the start of the offending span, even when its end is at fault: 5..7
        // splits é at 7 but reports 5. For an overlap it is the start of the later span, 10.
        std::uint64_t at;
    };
    const Case cases[] = {
        {"overlap_by_one_byte", {{{9, 11}, "x"}, {{10, 12}, "y"}}, 10},
        {"reversed", {{{5, 4}, ""}}, 5},
        {"past_the_end", {{{17, 19}, ""}}, 17},
        {"inside_a_character", {{{7, 8}, "e"}}, 7},
        {"ends_inside_a_character", {{{5, 7}, "e"}}, 5},
    };
    for (const Case& c : cases) {
        auto r = d.with_replacements(c.reps);
        ASSERT_FALSE(r) << c.label;
        EXPECT_EQ(r.error(), (tx::XmlError{src::INVALID_REPLACEMENT, c.at})) << c.label;
    }
    // Spans are half-open, so one ending at 11 and one starting at 11 share no byte.
    EXPECT_TRUE(d.with_replacements(std::vector<Replacement>{{{10, 11}, "x"}, {{11, 13}, "y"}}));  // touching
}

TEST(Replacements, IllFormedResultGivesTheParserErrorAndNoBytes) {
    SourceDocument d = index("<r a=\"1\"/>");
    auto r = d.with_replacements(std::vector<Replacement>{{d.elements[0].attributes[0].value_span, "<"}});
    ASSERT_FALSE(r);
    // The patched text is parsed again, and the error is the parser's own: offset 0, not 6 where
    // the value begins.
    EXPECT_EQ(r.error(), (tx::XmlError{tx::messages::INVALID_ATTRIBUTE_VALUE, 0}));
    auto bad = d.with_replacements(std::vector<Replacement>{{d.elements[0].attributes[0].value_span, "\xFF"}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, tx::messages::INVALID_ENCODING);
}

TEST(Replacements, CrLfStaysInStoredBytesButNotInValues) {
    std::string source = "<r a=\"1\r\n2\">x\r\ny<![CDATA[\r\n]]></r>";
    SourceDocument d = index(source);
    // CRLF becomes one LF before the attribute rule turns it into a space; otherwise two spaces
    // would appear.
    EXPECT_EQ(d.value(d.elements[0].attributes[0]), "1 2");  // LF, then attribute unescaping
    EXPECT_EQ(d.text_value(0), "x\ny\n");
    EXPECT_EQ(d.with_replacements({}), source);
}

// ---------------------------------------------------------------------------
// The index.

TEST(Index, SpansOfElementsAttributesAndText) {
    SourceDocument d = index("<r>a<![CDATA[b]]><e x='1'/><f>c</f></r>");
    const auto& r = d.elements[0];
    EXPECT_EQ(at(d, r.start_tag), "<r>");
    EXPECT_EQ(at(d, r.content), "a<![CDATA[b]]><e x='1'/><f>c</f>");
    EXPECT_EQ(at(d, *r.end_tag), "</r>");
    EXPECT_EQ(at(d, r.span), d.text);
    ASSERT_EQ(r.text_spans.size(), 2u);
    EXPECT_EQ(at(d, r.text_spans[0]), "a");
    // A CDATA section is a text span of its own and includes its markers.
    EXPECT_EQ(at(d, r.text_spans[1]), "<![CDATA[b]]>");
    EXPECT_EQ(r.children, (std::vector<std::size_t>{1, 2}));
    const auto& e = d.elements[1];
    EXPECT_EQ(e.parent, 0u);
    EXPECT_FALSE(e.end_tag);
    EXPECT_EQ(at(d, e.span), "<e x='1'/>");
    // With no end tag, content is an empty span placed just after the element.
    EXPECT_EQ(e.content, (Span{e.span.end, e.span.end}));
    EXPECT_EQ(at(d, e.attributes[0].span), "x='1'");
    EXPECT_EQ(at(d, e.attributes[0].value_span), "1");
    EXPECT_EQ(e.attributes[0].quote, '\'');
    EXPECT_EQ(d.text_value(2), "c");
}

TEST(Index, NestedRunsStayWithTheirElementsInCopiesAndMoves) {
    // The text of r is split by b, whose own text is split by c, so the pieces interleave as a, x,
    // y, z and each must still land with its owner.
    const std::string_view text = "<r xmlns:p='urn:p'>a<b p:k='1'>x<c/>y</b>z<d/></r>";
    auto check = [&](const SourceDocument& d, const char* what) {
        ASSERT_EQ(d.elements.size(), 4u) << what;
        const auto& r = d.elements[0];
        const auto& b = d.elements[1];
        EXPECT_EQ(r.children, (std::vector<std::size_t>{1, 3})) << what;
        EXPECT_EQ(b.children, (std::vector<std::size_t>{2})) << what;
        EXPECT_TRUE(d.elements[2].children.empty()) << what;
        ASSERT_EQ(r.text_spans.size(), 2u) << what;
        EXPECT_EQ(at(d, r.text_spans[0]), "a") << what;
        EXPECT_EQ(at(d, r.text_spans[1]), "z") << what;
        ASSERT_EQ(b.text_spans.size(), 2u) << what;
        EXPECT_EQ(at(d, b.text_spans[0]), "x") << what;
        EXPECT_EQ(at(d, b.text_spans[1]), "y") << what;
        EXPECT_EQ(r.namespaces, (std::vector<src::NamespaceDeclaration>{{"p", "urn:p"}})) << what;
        ASSERT_EQ(b.attributes.size(), 1u) << what;
        EXPECT_EQ(b.attributes[0].expanded, "{urn:p}k") << what;
        EXPECT_EQ(d.value(b.attributes[0]), "1") << what;
    };
    std::optional<SourceDocument> original = index(text);
    check(*original, "indexed");
    SourceDocument copied(*original);
    SourceDocument assigned;
    assigned = *original;
    SourceDocument moved(std::move(*original));
    // Destroys the source before the checks, so a copy or move that still leaned on its storage
    // would show up.
    original.reset();
    check(copied, "copied");
    check(assigned, "assigned");
    check(moved, "moved");
}

TEST(Index, TextValueUnescapesOutsideCdataOnly) {
    SourceDocument d = index("<r>a&amp;b<![CDATA[&amp;]]></r>");
    EXPECT_EQ(d.text_value(0), "a&b&amp;");
    // Only index 0 exists here; an index past the end gives nullopt.
    EXPECT_EQ(d.text_value(1), std::nullopt);
}

TEST(Index, ExpandedNamesAndBindings) {
    SourceDocument d = index(
        "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\" a=\"1\" p:b=\"2\" xml:lang=\"en\">"
        "<c xmlns=\"\"/><p:e/></r>");
    const auto& r = d.elements[0];
    EXPECT_EQ(r.expanded, "{urn:d}r");
    // Declarations stay in the attribute list under their written names and also appear in
    // namespaces. The unprefixed a gets no namespace, since the default applies to elements only.
    EXPECT_EQ(r.attributes[0].expanded, "xmlns");
    EXPECT_EQ(r.attributes[1].expanded, "xmlns:p");
    EXPECT_EQ(r.attributes[2].expanded, "a");
    EXPECT_EQ(r.attributes[3].expanded, "{urn:p}b");
    EXPECT_EQ(r.attributes[4].expanded, "{http://www.w3.org/XML/1998/namespace}lang");
    EXPECT_EQ(r.namespaces, (std::vector<src::NamespaceDeclaration>{{"", "urn:d"}, {"p", "urn:p"}}));
    EXPECT_EQ(d.elements[1].expanded, "c");
    EXPECT_EQ(d.elements[2].expanded, "{urn:p}e");
    auto scope = d.namespace_bindings(1);
    ASSERT_TRUE(scope);
    // Bindings in force at c: p is inherited, its own empty default overrides urn:d, and xml is
    // present without a declaration.
    EXPECT_EQ(*scope, (std::map<std::string, std::string>{
                          {"", ""}, {"p", "urn:p"}, {"xml", "http://www.w3.org/XML/1998/namespace"}}));
    EXPECT_EQ(d.namespace_bindings(3), std::nullopt);
}

TEST(Index, ExpandedNameRule) {
    // Runs from outermost to innermost, and the last match wins: p gives urn:q, not urn:p. The
    // flag is true for attribute names, which skip the default namespace.
    const std::vector<src::NamespaceDeclaration> scope = {{"", "urn:d"}, {"p", "urn:p"}, {"p", "urn:q"}, {"", ""}};
    EXPECT_EQ(src::expanded("a", scope, false), "a");  // the innermost default is undeclared
    EXPECT_EQ(src::expanded("p:a", scope, false), "{urn:q}a");
    EXPECT_EQ(src::expanded("p:a", scope, true), "{urn:q}a");
    EXPECT_EQ(src::expanded("a", scope, true), "a");
    EXPECT_EQ(src::expanded("z:a", scope, false), "a");
    EXPECT_EQ(src::expanded("xml:lang", {}, true), "{http://www.w3.org/XML/1998/namespace}lang");
    EXPECT_EQ(src::expanded("a", std::vector<src::NamespaceDeclaration>{{"", "urn:d"}}, false), "{urn:d}a");
}

// Comments, processing instructions and CDATA count, even outside the root; the XML declaration
// does not. Matching just the first five characters would confuse xml-stylesheet with a
// declaration, and a tab after xml is as good as a space.
TEST(Index, OtherMarkup) {
    struct Case {
        std::string doc;
        bool other;
    };
    const Case cases[] = {
        {"<?xml version=\"1.0\"?><r><a/></r>", false},
        {"<?xml version=\"1.0\"?><r><!--c--></r>", true},
        {"<r/><!--c-->", true},
        {"<?xml-stylesheet href=\"s\"?><r/>", true},
        {"<r><![CDATA[x]]></r>", true},
        {"<?xml\tversion=\"1.0\"?><r/>", false},
    };
    for (const Case& c : cases) EXPECT_EQ(index(c.doc).other_markup, c.other) << c.doc;
}

TEST(Index, EncodingFlags) {
    EXPECT_FALSE(index("<r/>").bom_flag);
    EXPECT_TRUE(index("\xEF\xBB\xBF<r/>").bom_flag);
    // The explicit length of 10 keeps the zero bytes; without it the string would end after FE FF.
    // The mark of UTF-16 input shows in utf16, not in bom_flag.
    SourceDocument be = index(std::string("\xFE\xFF\0<\0r\0/\0>", 10));
    EXPECT_TRUE(be.utf16);
    EXPECT_FALSE(be.bom_flag);
}

TEST(Index, ParserErrorsPassUnchanged) {
    auto d = SourceDocument::parse("<r></s>");
    ASSERT_FALSE(d);
    // Offset 3 is where the mismatched end tag begins.
    EXPECT_EQ(d.error(), (tx::XmlError{tx::messages::MISMATCHED_END_TAG, 3}));
}

}  // namespace TAVRINEL_FILE_LOCAL
