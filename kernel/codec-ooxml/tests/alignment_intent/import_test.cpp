// The alignment intent read back through the DOCX reader from packages that
// carry it as our writer stores it, and the cases where the file was edited
// elsewhere and the plain reading must stand.

#include "codec-ooxml/alignment_intent/alignment_intent.h"
#include "codec-ooxml/xml/xml.h"
#include "tavrinel-xml/parser.h"

#include "alignment_intent/carrier_package.h"
#include "references.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace carrier_package;
using tavrinel_text_model::Document;
using tavrinel_text_model::styles::Alignment;
using A = std::optional<Alignment>;

std::vector<A> alignments(const Document& d) {
    std::vector<A> out;
    for (const auto* p : d.paragraphs()) out.push_back(p->props.align);
    return out;
}

std::string replaced(std::string s, const std::string& from, const std::string& to) {
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

const std::string JC_LEFT = "<w:jc w:val=\"left\"/>";
const std::string JC_RIGHT = "<w:jc w:val=\"right\"/>";

TEST(AlignmentImport, ParagraphTokensRestoreWhereTheFileStillShowsThem) {
    // Compatibility mode 12 reads "left" and "right" as start and end, so a
    // restored physical side is visible.
    const std::string twice = token('L', 'S', 5), again = token('L', 'S', 6);
    std::string rows;
    for (int n : {1, 3, 7, 8}) rows += bookmark_row(token('L', 'S', n));
    rows += bookmark_row(token('R', 'E', 2)) + bookmark_row(twice) + bookmark_row(twice) + bookmark_row(again) +
            bookmark_row(token('I', 'S', 9)) + bookmark_row(token('I', 'C', 10));
    Package pkg;
    pkg.compat_mode = 12;
    pkg.body = para("own left", JC_LEFT, token_mark(token('L', 'S', 1), 101)) +
               para("own right", JC_RIGHT, token_mark(token('R', 'E', 2), 102)) +
               para("centred since", "<w:jc w:val=\"center\"/>", token_mark(token('L', 'S', 3), 103)) +
               para("no token", JC_LEFT) + para("listed twice", JC_LEFT, token_mark(twice, 105)) +
               para("started twice a", JC_LEFT, token_mark(again, 106)) +
               para("started twice b", JC_LEFT, token_mark(again, 107)) +
               para("two tokens", JC_LEFT, token_mark(token('L', 'S', 7), 108) + token_mark(token('L', 'S', 8), 109)) +
               para("inherits", "", token_mark(token('I', 'S', 9), 110)) +
               para("code C without the graph", "<w:jc w:val=\"center\"/>", token_mark(token('I', 'C', 10), 111));
    const std::string rows_text = catalogue(rows, "1", "1");
    pkg.custom = custom_part(rows_text, user_property(2, "Client", "x"), false, Transport::Utf8).stored;
    const auto read = pkg.read();
    const std::vector<A> expected = {Alignment::Left,  Alignment::Right, Alignment::Center, Alignment::Start,
                                     Alignment::Start, Alignment::Start, Alignment::Start,  Alignment::Start,
                                     std::nullopt,     Alignment::Center};
    EXPECT_EQ(alignments(read.document), expected);
    // Both starts of the token given twice stay; the marker repair then keeps
    // one bookmark of that name.
    EXPECT_EQ(bookmarks(read.document), (std::vector<std::string>{twice, again, token('I', 'C', 10)}));
}

TEST(AlignmentImport, PhysicalRowsOfDefaultsStylesAndListLevels) {
    const std::string styles = "<w:docDefaults><w:pPrDefault><w:pPr>" + JC_RIGHT +
                               "</w:pPr></w:pPrDefault></w:docDefaults>"
                               "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:pPr>" +
                               JC_LEFT +
                               "</w:pPr></w:style>"
                               "<w:style w:type=\"paragraph\" w:styleId=\"B\"><w:pPr>" +
                               JC_LEFT +
                               "</w:pPr></w:style>"
                               "<w:style w:type=\"paragraph\" w:styleId=\"C\"><w:pPr>" +
                               JC_LEFT +
                               "</w:pPr></w:style>"
                               "<w:style w:type=\"paragraph\"><w:name w:val=\"D\"/><w:pPr>" +
                               JC_LEFT + "</w:pPr></w:style>";
    const std::string numbering =
        "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:pPr>" + JC_LEFT +
        "</w:pPr></w:lvl></w:abstractNum>"
        "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\"><w:lvl w:ilvl=\"0\"><w:pPr>" +
        JC_RIGHT + "</w:pPr></w:lvl></w:lvlOverride></w:num>";
    const std::string physical =
        "<zq:defaults id=\"\" level=\"\" value=\"R\" token=\"E\"/><zq:style id=\"A\" level=\"\" value=\"L\" "
        "token=\"S\"/>"
        "<zq:style id=\"B\" level=\"\" value=\"L\" token=\"E\"/><zq:style id=\"C\" level=\"\" value=\"L\" token=\"S\"/>"
        "<zq:style id=\"C\" level=\"\" value=\"L\" token=\"S\"/><zq:style id=\"D\" level=\"\" value=\"L\" token=\"S\"/>"
        "<zq:abstract id=\"1\" level=\"0\" value=\"L\" token=\"S\"/><zq:num id=\"2\" level=\"0\" value=\"R\" "
        "token=\"E\"/>";
    const std::string defaults_row = "<zq:inheritDefaults id=\"\" level=\"\" state=\"right\" wire=\"E\"/>";
    // Bookmark rows between every two physical rows, as a writer may order them.
    std::string interleaved = physical;
    int n = 0;
    for (auto at = interleaved.find("/><zq:"); at != std::string::npos; at = interleaved.find("/><zq:", at + 1)) {
        const std::string row = bookmark_row(token('L', 'S', ++n));
        interleaved.insert(at + 2, row);
        at += row.size();
    }
    struct Case {
        std::string name;
        std::string catalogue;
        bool restored;
    };
    const Case cases[] = {
        {"without the graph", catalogue(physical, "1", "1"), true},
        {"graph 2 that reads", catalogue(physical + defaults_row, "1", "2"), true},
        {"graph 2 without inheritDefaults", catalogue(physical, "1", "2"), false},
        {"graph 2 with two inheritDefaults", catalogue(physical + defaults_row + defaults_row, "1", "2"), false},
        {"bookmark rows between the physical rows", catalogue(interleaved, "1", "1"), true},
    };
    for (const Case& c : cases) {
        Package pkg;
        pkg.compat_mode = 12;
        pkg.styles = styles;
        pkg.numbering = numbering;
        pkg.body = para("x");
        pkg.custom = custom_part(c.catalogue, "", false, Transport::Utf8).stored;
        const auto read = pkg.read();
        const auto& sheet = read.document.styles;
        const A left = c.restored ? A(Alignment::Left) : A(Alignment::Start);
        const A right = c.restored ? A(Alignment::Right) : A(Alignment::End);
        EXPECT_EQ(sheet.para_defaults.align, right) << c.name;
        EXPECT_EQ(sheet.styles.at("A").para_props.align, left) << c.name;
        EXPECT_EQ(sheet.styles.at("B").para_props.align, A(Alignment::Start)) << c.name;  // token does not match
        EXPECT_EQ(sheet.styles.at("C").para_props.align, A(Alignment::Start)) << c.name;  // row given twice
        EXPECT_EQ(sheet.styles.at("D").para_props.align, left) << c.name;                 // id from w:name
        const auto& defs = read.document.numbering;
        EXPECT_EQ(defs.abstracts.at(1).levels.at(0).para_props.align, left) << c.name;
        EXPECT_EQ(defs.nums.at(2).level_overrides.at(0).para_props.align, right) << c.name;
    }
}

TEST(AlignmentImport, KeptCustomPropertiesComeBackAsTheyWereOrGo) {
    const std::string rows = bookmark_row(token('L', 'S', 1));
    const std::string user = user_property(2, "Client", "A &amp; B");
    struct Case {
        std::string name;
        Custom part;
        bool kept;
    };
    const Case cases[] = {
        {"utf-8", custom_part(catalogue(rows), user, false, Transport::Utf8), true},
        {"utf-8 with a mark", custom_part(catalogue(rows), user, false, Transport::Utf8Bom), true},
        {"utf-16le", custom_part(catalogue(rows), user, false, Transport::Utf16Le), true},
        {"utf-16be", custom_part(catalogue(rows), user, false, Transport::Utf16Be), true},
        {"self-closing", custom_part(catalogue(rows, "1", "2", true), "", true, Transport::Utf8), true},
        {"self-closing utf-16le", custom_part(catalogue(rows, "1", "2", true), "", true, Transport::Utf16Le), true},
        {"carried 0 and a user property", custom_part(catalogue(rows, "0"), user, false, Transport::Utf8), true},
        {"created by the writer", created_part(catalogue(rows, "0")), false},
    };
    for (const Case& c : cases) {
        Package pkg;
        pkg.compat_mode = 12;
        pkg.body = para("own left", JC_LEFT, token_mark(token('L', 'S', 1), 1));
        pkg.custom = c.part.stored;
        const auto read = pkg.read();
        EXPECT_EQ(alignments(read.document), std::vector<A>{Alignment::Left}) << c.name;
        EXPECT_TRUE(bookmarks(read.document).empty()) << c.name;
        const auto kept = read.document.raw_parts.find("docProps/custom.xml");
        ASSERT_EQ(kept != read.document.raw_parts.end(), c.kept) << c.name;
        if (c.kept)
            EXPECT_EQ(std::string(kept->second.data.begin(), kept->second.data.end()), c.part.without) << c.name;
    }
}

// The property check's index of the custom-properties part stands in for
// reading it again; it must give exactly the part read from the package, and
// an index of another part must never be taken for it.
TEST(AlignmentImport, AnIndexedPartReadsAsTheStoredOne) {
    using codec_ooxml::alignment_intent::Import;
    using codec_ooxml::alignment_intent::KnownPart;
    const std::string rows = bookmark_row(token('L', 'S', 1));
    const std::string user = user_property(2, "Client", "A &amp; B\r\nC");
    const std::pair<std::string, Custom> cases[] = {
        {"utf-8", custom_part(catalogue(rows), user, false, Transport::Utf8)},
        {"utf-8 with a mark", custom_part(catalogue(rows), user, false, Transport::Utf8Bom)},
        {"utf-16le", custom_part(catalogue(rows), user, false, Transport::Utf16Le)},
        {"utf-16be", custom_part(catalogue(rows), user, false, Transport::Utf16Be)},
        {"self-closing", custom_part(catalogue(rows, "1", "2", true), "", true, Transport::Utf8)},
        {"created by the writer", created_part(catalogue(rows, "0"))},
    };
    const auto same = [](const Import& a, const Import& b, const std::string& name) {
        EXPECT_EQ(a.part, b.part) << name;
        EXPECT_EQ(a.properties.text, b.properties.text) << name;
        EXPECT_EQ(a.properties.value("Client"), b.properties.value("Client")) << name;
        EXPECT_EQ(a.properties.value(codec_ooxml::alignment_intent::CATALOGUE_PROPERTY),
                  b.properties.value(codec_ooxml::alignment_intent::CATALOGUE_PROPERTY))
            << name;
        for (const bool collapse : {false, true})
            EXPECT_EQ(a.properties.stripped(collapse), b.properties.stripped(collapse)) << name;
        EXPECT_EQ(a.catalog_reads, b.catalog_reads) << name;
        ASSERT_EQ(a.catalogue != nullptr, b.catalogue != nullptr) << name;
        if (a.catalogue) EXPECT_EQ(*a.catalogue, *b.catalogue) << name;
    };
    for (const auto& [name, part] : cases) {
        Package pkg;
        pkg.body = para("own left", JC_LEFT, token_mark(token('L', 'S', 1), 1));
        pkg.custom = part.stored;
        const auto bytes = zip_builder::stored(pkg.parts());
        const auto package = codec_ooxml::opc::Package::open(bytes);
        ASSERT_TRUE(package) << name;
        const auto plain = Import::read(*package);
        ASSERT_TRUE(plain) << name;
        std::optional<Import> indexed;
        {
            // The index is copied: the check's own may go before the import does.
            auto checked = codec_ooxml::properties::Import::read(*package);
            ASSERT_TRUE(checked) << name;
            ASSERT_EQ(checked->parts.size(), 1u) << name;
            ASSERT_EQ(checked->indexes.size(), 1u) << name;
            indexed = Import::read(*package,
                                   KnownPart{checked->parts[0].path, checked->parts[0].bytes, &checked->indexes[0]});
        }
        ASSERT_TRUE(indexed) << name;
        same(*plain, *indexed, name);

        const std::string other = "<Properties xmlns=\"" + CUSTOM_NS + "\"/>";
        const auto other_index = tavrinel_xml::source::SourceDocument::parse(other);
        ASSERT_TRUE(other_index);
        const std::vector<uint8_t> other_bytes(other.begin(), other.end());
        const auto elsewhere = Import::read(*package, KnownPart{"docProps/other.xml", other_bytes, &*other_index});
        ASSERT_TRUE(elsewhere) << name;
        same(*plain, *elsewhere, name);
    }
}

// The catalogue in our writer's own layout is read without the general
// parser, straight from the part's character data when that holds only the
// writer's references; whatever the stored form, the tree must be the one the
// parser gives for the decoded text, and a text it refuses gives none.
TEST(AlignmentImport, TheCatalogueTreeIsTheParsersWhateverItsSpelling) {
    using codec_ooxml::alignment_intent::CATALOGUE_PROPERTY;
    using codec_ooxml::alignment_intent::Import;
    const std::string ns = "xmlns:zq=\"urn:tavrineloffice:word:alignment:v1\"";
    const std::string head = "<zq:alignmentCatalog " + ns + " carried=\"1\" graph=\"2\">";
    const std::string end = "</zq:alignmentCatalog>";
    const std::string rows = bookmark_row(token('L', 'S', 1)) + bookmark_row(token('R', 'E', 2), "Heading1") +
                             "<zq:style id=\"Normal\" level=\"\" value=\"L\" token=\"S\"/>";
    const std::string writers = head + rows + end;
    const auto everywhere = [](std::string s, const std::string& from, const std::string& to) {
        for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
            s.replace(at, from.size(), to);
        return s;
    };
    struct Case {
        std::string what, stored;  // the character data as it stands in the part
    };
    const Case cases[] = {
        {"the writer's layout", esc(writers)},
        {"raw quotes", everywhere(esc(writers), "&quot;", "\"")},
        {"raw greater-than signs", everywhere(esc(writers), "&gt;", ">")},
        {"a numeric reference for a less-than sign", replaced(esc(writers), "&lt;", "&#60;")},
        {"a CDATA section", "<![CDATA[" + writers + "]]>"},
        {"a comment splitting the text", replaced(esc(writers), "&lt;zq:style", "<!-- x -->&lt;zq:style")},
        {"an empty root", esc("<zq:alignmentCatalog " + ns + " carried=\"0\" graph=\"2\"/>")},
        {"a greater-than sign in a value", esc(head + "<zq:style id=\"a>b\" level=\"\"/>" + end)},
        {"an ampersand in a value", esc(head + "<zq:style id=\"a&amp;b\" level=\"\"/>" + end)},
        {"a tab in a value", esc(head + "<zq:style id=\"a\tb\"/>" + end)},
        {"a letter past ASCII in a value", esc(head + "<zq:style id=\"\xC3\xA9\"/>" + end)},
        {"a letter past ASCII in a name", esc(head + "<zq:st\xC3\xA9le id=\"a\"/>" + end)},
        {"space between rows", esc(head + rows + " \n" + rows + end)},
        {"two spaces before an attribute", esc(head + "<zq:style  id=\"a\"/>" + end)},
        {"a space before the tag's end", esc(head + "<zq:style id=\"a\" />" + end)},
        {"single quotes", esc(head + "<zq:style id='a'/>" + end)},
        {"a row with content", esc(head + "<zq:style id=\"a\"></zq:style>" + end)},
        {"a repeated attribute", esc(head + "<zq:style id=\"a\" level=\"\" id=\"b\"/>" + end)},
        // The repeat check is spared while the names follow the row before.
        {"a repeat after rows with the same names", esc(head +
                                                        "<zq:s a=\"1\" b=\"2\" c=\"3\" d=\"4\"/><zq:s d=\"1\" b=\"2\" "
                                                        "c=\"3\"/><zq:s d=\"1\" b=\"2\" c=\"3\" d=\"4\"/>" +
                                                        end)},
        {"a repeat in the order of the row before", esc(head + "<zq:s a=\"1\" b=\"2\"/><zq:s a=\"1\" a=\"2\"/>" + end)},
        {"seventeen attributes",
         esc(head +
             "<zq:s a=\"\" b=\"\" c=\"\" d=\"\" e=\"\" f=\"\" g=\"\" h=\"\" i=\"\" j=\"\" k=\"\" l=\"\" m=\"\" n=\"\" "
             "o=\"\" p=\"\" q=\"\"/>" +
             end)},
        {"a prefixed attribute", esc(head + "<zq:style zq:id=\"a\"/>" + end)},
        {"an unbound prefix", esc(head + "<zz:style id=\"a\"/>" + end)},
        {"the namespace declared again on a row", esc(head + "<zq:style " + ns + " id=\"a\"/>" + end)},
        {"the namespace declared twice on the root", esc("<zq:alignmentCatalog " + ns + " " + ns + ">" + end)},
        {"a default namespace", esc("<zq:alignmentCatalog " + ns + " xmlns=\"urn:x\">" + rows + end)},
        {"another namespace for the prefix",
         esc("<zq:alignmentCatalog xmlns:zq=\"urn:tavrineloffice:word:alignment:v2\">" + rows + end)},
        {"no declaration", esc("<zq:alignmentCatalog carried=\"1\">" + rows + end)},
        {"another root", esc("<zq:catalog " + ns + ">" + rows + "</zq:catalog>")},
        {"text after the root", esc(writers + "x")},
        {"a missing end tag", esc(head + rows)},
        {"a mismatched end tag", esc(head + rows + "</zq:alignmentCatalogue>")},
        {"an attribute without a value", esc(head + "<zq:style id/>" + end)},
    };
    for (const auto& c : cases) {
        Package pkg;
        pkg.body = para("x");
        pkg.custom = "<Properties xmlns=\"" + CUSTOM_NS + "\" xmlns:vt=\"" + VT_NS + "\">" +
                     user_property(2, std::string(codec_ooxml::alignment_intent::MARKER_PROPERTY),
                                   std::string(codec_ooxml::alignment_intent::NAMESPACE)) +
                     user_property(3, std::string(CATALOGUE_PROPERTY), c.stored) + "</Properties>";
        const auto bytes = zip_builder::stored(pkg.parts());
        const auto package = codec_ooxml::opc::Package::open(bytes);
        ASSERT_TRUE(package) << c.what;
        const auto import = Import::read(*package);
        ASSERT_TRUE(import) << c.what;
        const auto text = import->properties.value(CATALOGUE_PROPERTY);
        ASSERT_TRUE(text) << c.what;
        auto parsed = tavrinel_xml::parse_complete(*text, codec_ooxml::xml::canonical_mapper());
        if (parsed && parsed->name != "zq:alignmentCatalog") parsed = std::unexpected(tavrinel_xml::XmlError{});
        ASSERT_EQ(import->catalogue != nullptr, parsed.has_value()) << c.what << ": " << *text;
        if (parsed) EXPECT_EQ(*import->catalogue, *parsed) << c.what;
    }
}

TEST(AlignmentImport, NoCarrierLeavesTokensAsBookmarks) {
    const std::string name = token('L', 'S', 1);
    const std::string rows = catalogue(bookmark_row(name), "1", "1");
    const std::string user = user_property(2, "Client", "x");
    struct Case {
        std::string label;
        std::string custom;
        int relationships = 1;
    };
    const Case cases[] = {
        {"marker one character off",
         custom_part(rows, user, false, Transport::Utf8, "urn:tavrineloffice:word:alignment:v2").stored},
        {"marker with white space",
         custom_part(rows, user, false, Transport::Utf8, " urn:tavrineloffice:word:alignment:v1").stored},
        {"two custom-properties relationships", custom_part(rows, user, false, Transport::Utf8).stored, 2},
        {"catalogue not well-formed", custom_part("<zq:alignmentCatalog", user, false, Transport::Utf8).stored},
        {"catalogue of another name",
         custom_part("<catalog graph=\"1\"><bookmark name=\"" + name + "\"/></catalog>", user, false, Transport::Utf8)
             .stored},
    };
    for (const Case& c : cases) {
        Package pkg;
        pkg.compat_mode = 12;
        pkg.body = para("own left", JC_LEFT, token_mark(name, 1));
        pkg.custom = c.custom;
        pkg.custom_relationships = c.relationships;
        auto read = codec_ooxml::docx::read_docx_with_notices(zip_builder::stored(pkg.parts()));
        ASSERT_TRUE(read) << c.label;
        EXPECT_EQ(alignments(read->document), std::vector<A>{Alignment::Start}) << c.label;
        EXPECT_EQ(bookmarks(read->document), std::vector<std::string>{name}) << c.label;
        const auto kept = read->document.raw_parts.find("docProps/custom.xml");
        if (kept != read->document.raw_parts.end())
            EXPECT_EQ(std::string(kept->second.data.begin(), kept->second.data.end()), c.custom) << c.label;
    }
}

// The inheritance graph: "Normal" owns "start" (written as "left"); "Quote"
// and "Heading" inherit from it; list level 0 owns "start" too; the
// paragraphs inherit and carry tokens of kind I.
struct Graph {
    std::string styles =
        "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:pPr>" + JC_LEFT +
        "</w:pPr></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:basedOn w:val=\"Normal\"/></w:style>"
        "<w:style w:type=\"paragraph\" w:styleId=\"Heading\"><w:basedOn w:val=\"Normal\"/><w:pPr><w:numPr><w:ilvl "
        "w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:style>";
    std::string numbering =
        "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"decimal\"/><w:lvlText "
        "w:val=\"%1.\"/><w:pPr>" +
        JC_LEFT + "</w:pPr></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>";
    std::string rows =
        "<zq:inheritDefaults id=\"\" level=\"\" state=\"none\" wire=\"S\"/>"
        "<zq:inheritStyle id=\"Normal\" level=\"\" state=\"start\" wire=\"S\" parent=\"\" kind=\"Paragraph\" "
        "default=\"1\"/>"
        "<zq:inheritStyle id=\"Quote\" level=\"\" state=\"none\" wire=\"S\" parent=\"Normal\" kind=\"Paragraph\" "
        "default=\"0\"/>"
        "<zq:inheritStyle id=\"Heading\" level=\"\" state=\"none\" wire=\"S\" parent=\"Normal\" kind=\"Paragraph\" "
        "default=\"0\"/>"
        "<zq:inheritAbstract id=\"1\" level=\"0\" state=\"start\" wire=\"S\" text=\"%1.\" format=\"Decimal\" "
        "suffix=\"Tab\" legal=\"0\"/>"
        "<zq:inheritList id=\"1\" abstract=\"1\"/>" +
        bookmark_row(token('I', 'S', 1), "Quote", "", "", "", "start") +
        bookmark_row(token('I', 'S', 2), "Heading", "", "1", "0", "start") +
        bookmark_row(token('I', 'C', 3), "", "", "", "", "start") +
        bookmark_row(token('I', 'B', 4), "", "", "", "", "start") +
        bookmark_row(token('I', 'D', 5), "", "", "", "", "start");
    std::string graph = "2";
    std::string body = para("quote", "<w:pStyle w:val=\"Quote\"/>" + JC_LEFT, token_mark(token('I', 'S', 1), 1)) +
                       para("heading", "<w:pStyle w:val=\"Heading\"/>" + JC_LEFT, token_mark(token('I', 'S', 2), 2)) +
                       para("c", "<w:jc w:val=\"center\"/>", token_mark(token('I', 'C', 3), 3)) +
                       para("b", "<w:jc w:val=\"both\"/>", token_mark(token('I', 'B', 4), 4)) +
                       para("d", "<w:jc w:val=\"distribute\"/>", token_mark(token('I', 'D', 5), 5));

    codec_ooxml::docx::DocxRead read() const {
        Package pkg;
        pkg.styles = styles;
        pkg.numbering = numbering;
        pkg.body = body;
        pkg.custom = custom_part(catalogue(rows, "1", graph), "", false, Transport::Utf8).stored;
        return pkg.read();
    }
};

TEST(AlignmentImport, InheritanceGraphRestoresOwnAlignmentsWhereItStillHolds) {
    struct Case {
        std::string name;
        std::function<void(Graph&)> edit;
        A normal;
        A level;
        std::vector<A> paragraphs;
        std::vector<std::string> left;  // bookmarks that stay
    };
    const A L = Alignment::Left, C = Alignment::Center, J = Alignment::Justify, D = Alignment::Distribute;
    const A S = Alignment::Start, R = Alignment::Right, none = std::nullopt;
    const Case cases[] = {
        {"as written", [](Graph&) {}, S, S, {none, none, none, none, none}, {}},
        {"graph 1: codes C, B and D are ignored",
         [](Graph& g) { g.graph = "1"; },
         L,
         L,
         {none, none, C, J, D},
         {token('I', 'C', 3), token('I', 'B', 4), token('I', 'D', 5)}},
        {"a catalogue that does not read",
         [](Graph& g) { g.rows = replaced(g.rows, "state=\"none\" wire=\"S\"/>", "state=\"none\" wire=\"right\"/>"); },
         L,
         L,
         {L, L, C, J, D},
         {}},
        {"a token listed twice",
         [](Graph& g) { g.rows += bookmark_row(token('I', 'S', 1), "Quote", "", "", "", "start"); },
         L,
         L,
         {L, L, C, J, D},
         {token('I', 'S', 1)}},
        {"a changed style chain",
         [](Graph& g) {
             g.styles =
                 replaced(g.styles, "<w:style w:type=\"paragraph\" w:styleId=\"Quote\"><w:basedOn w:val=\"Normal\"/>",
                          "<w:style w:type=\"paragraph\" w:styleId=\"Quote\">");
         },
         S,
         S,
         {L, none, none, none, none},
         {}},
        {"a changed style kind",
         [](Graph& g) {
             g.styles = replaced(g.styles, "w:type=\"paragraph\" w:styleId=\"Quote\"",
                                 "w:type=\"character\" w:styleId=\"Quote\"");
         },
         S,
         S,
         {L, none, none, none, none},
         {}},
        {"a changed list",
         [](Graph& g) { g.numbering = replaced(g.numbering, "w:val=\"%1.\"", "w:val=\"%1)\""); },
         S,
         L,
         {none, L, none, none, none},
         {}},
        {"two lists behind one recorded list",
         [](Graph& g) {
             g.styles +=
                 "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:basedOn w:val=\"Normal\"/><w:pPr>"
                 "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr></w:pPr></w:style>";
             g.numbering += "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>";
             g.rows +=
                 "<zq:inheritStyle id=\"Heading2\" level=\"\" state=\"none\" wire=\"S\" parent=\"Normal\" "
                 "kind=\"Paragraph\" default=\"0\"/>" +
                 bookmark_row(token('I', 'S', 6), "Heading2", "", "1", "0", "start");
             g.body += para("heading 2", "<w:pStyle w:val=\"Heading2\"/>" + JC_LEFT, token_mark(token('I', 'S', 6), 6));
         },
         S,
         L,
         {none, L, none, none, none, L},
         {}},
        {"a changed w:jc",
         [](Graph& g) {
             g.body =
                 replaced(g.body, "<w:pStyle w:val=\"Quote\"/>" + JC_LEFT, "<w:pStyle w:val=\"Quote\"/>" + JC_RIGHT);
         },
         S,
         S,
         {R, none, none, none, none},
         {}},
    };
    for (const Case& c : cases) {
        Graph g;
        c.edit(g);
        const auto read = g.read();
        const Document& d = read.document;
        EXPECT_EQ(d.styles.styles.at("Normal").para_props.align, c.normal) << c.name;
        EXPECT_EQ(d.styles.styles.at("Quote").para_props.align, none) << c.name;
        EXPECT_EQ(d.styles.para_defaults.align, none) << c.name;
        EXPECT_EQ(d.numbering.abstracts.at(1).levels.at(0).para_props.align, c.level) << c.name;
        EXPECT_EQ(alignments(d), c.paragraphs) << c.name;
        EXPECT_EQ(bookmarks(d), c.left) << c.name;
    }
}

TEST(AlignmentImport, ANumRowEqualToTheLevelStillMakesTheOverride) {
    Graph g;
    g.rows +=
        "<zq:inheritNum id=\"1\" level=\"0\" state=\"start\" wire=\"S\" text=\"%1.\" format=\"Decimal\" "
        "suffix=\"Tab\" legal=\"0\"/>";
    const auto read = g.read();
    const auto& nums = read.document.numbering.nums;
    ASSERT_TRUE(nums.at(1).level_overrides.contains(0));
    EXPECT_EQ(nums.at(1).level_overrides.at(0).para_props.align, A(Alignment::Start));
    EXPECT_EQ(nums.at(1).level_overrides.at(0).text, "%1.");
}

// The fuzz seed our script writes (tests/data/alignment/make_seed.py): the
// carrier and the outline both read back.
TEST(AlignmentImport, TheSeedPackageReadsAsItWasWritten) {
    const auto bytes = offcrypto_test::read_file(std::filesystem::path(TAVRINEL_SOURCE_DIR) /
                                                 "kernel/codec-ooxml/fuzz/corpus/docx/alignment-outline.docx");
    auto read = codec_ooxml::docx::read_docx(bytes);
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_TRUE(bookmarks(*read).empty());
    EXPECT_EQ(alignments(*read), (std::vector<A>{Alignment::Left, std::nullopt, std::nullopt}));
    EXPECT_EQ(read->styles.styles.at("Normal").para_props.align, A(Alignment::Left));
    EXPECT_EQ(read->numbering.abstracts.at(1).levels.at(0).para_props.align, A(Alignment::Start));
    EXPECT_EQ(read->numbering.nums.at(1).outline, (tavrinel_text_model::numbering::OutlineLink{1, false}));
    const auto restarted = read->paragraphs()[2]->props.numbering;
    ASSERT_TRUE(restarted);
    EXPECT_EQ(read->numbering.nums.at(restarted->num_id).outline,
              (tavrinel_text_model::numbering::OutlineLink{1, true}));
}

}  // namespace TAVRINEL_FILE_LOCAL
