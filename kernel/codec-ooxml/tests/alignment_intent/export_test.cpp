// The carrier a package write prepares and splices: which custom-properties
// part carries it, its pids, its catalogue rows, what replaces an older
// carrier, and every obstacle that leaves it out.
#include "codec-ooxml/alignment_intent/export.h"

#include "alignment_intent/carrier_package.h"
#include "codec-ooxml/docx_write/package.h"
#include "codec-ooxml/package/opc.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace carrier_package;
using namespace tavrinel_text_model;
using codec_ooxml::alignment_intent::CATALOGUE_PROPERTY;
using codec_ooxml::alignment_intent::Export;
using codec_ooxml::alignment_intent::MARKER_PROPERTY;
using codec_ooxml::alignment_intent::Properties;
using codec_ooxml::alignment_intent::PropertyParts;
using styles::Alignment;
using styles::Style;
using styles::StyleKind;

const std::string NS(codec_ooxml::alignment_intent::NAMESPACE);
// The tag is left open after the namespace, so each test can append its own carried, graph and
// self-closing attributes before the closing bracket.
const std::string OPEN_CATALOGUE = "<zq:alignmentCatalog xmlns:zq=\"" + NS + "\"";

// The empty third field is rel_from: the part hangs from the package itself and not from another
// part. PartsThatCannotCarryIt changes that field, or the relationship kind, to show that such a
// part no longer counts as the custom-properties part.
RawPart custom_raw(const std::string& text) {
    return RawPart{std::string(codec_ooxml::alignment_intent::PROPERTIES_CONTENT_TYPE), Bytes(text.begin(), text.end()),
                   "", std::string(codec_ooxml::alignment_intent::PROPERTIES_RELATIONSHIP)};
}

// The properties go in verbatim, without escaping, so callers pass finished property elements, or
// plain spaces when only the size of the part matters. Even an empty argument gives a separate
// start and end tag, never a self-closing root.
std::string source_part(const std::string& properties) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<Properties xmlns=\"" + CUSTOM_NS +
           "\" xmlns:vt=\"" + VT_NS + "\">" + properties + "</Properties>";
}

std::string text_of(const RawPart& part) {
    return {part.data.begin(), part.data.end()};
}

// The name repeats the id. An align of nullopt leaves the style without an alignment of its own,
// which the catalogue reports as state none, unlike an explicit Alignment::Start.
Style style(std::string id, std::optional<Alignment> align, StyleKind kind = StyleKind::Paragraph,
            std::optional<std::string> based_on = std::nullopt) {
    Style s;
    s.id = id;
    s.name = id;
    s.kind = kind;
    s.based_on = std::move(based_on);
    s.para_props.align = align;
    return s;
}

// A single Left style is enough to make a carrier necessary, so the tests about parts and pids
// start from this document and vary only the parts passed in.
Document with_left_style() {
    Document doc;
    doc.styles.styles.emplace("A", style("A", Alignment::Left));
    return doc;
}

// Prepares and splices as a package write does, with no paragraph rows.
PropertyParts spliced(const Document& doc, PropertyParts parts) {
    // Export::prepare must see the parts before splice changes them. Because parts is taken by
    // value, a caller can compare the result with its own copy. splice also returns true when it
    // leaves the carrier out, so callers judge the outcome by the returned parts and not by that
    // result.
    const Export ex = Export::prepare(doc, parts);
    EXPECT_TRUE(ex.splice(parts, doc.media));
    return parts;
}

struct Carried {
    std::vector<std::pair<std::string, std::string>> pids;  // (name, pid) of every property
    std::optional<std::string> marker;
    std::optional<std::string> catalogue;
};

// A missing part gives an empty Carried without a failure, while a part that does not parse fails
// the test and then gives an empty Carried. An absent name or pid attribute shows up as an empty
// string, so pids keeps one entry per property, in the order of the part.
Carried carried(const PropertyParts& parts, const std::string& name = "docProps/custom.xml") {
    Carried c;
    const auto found = parts.find(name);
    if (found == parts.end()) return c;
    const auto p = Properties::parse(found->second.data);
    EXPECT_TRUE(p) << text_of(found->second);
    if (!p) return c;
    for (const auto& e : p->children) c.pids.emplace_back(e.name.value_or(""), e.pid.value_or(""));
    c.marker = p->value(MARKER_PROPERTY);
    c.catalogue = p->value(CATALOGUE_PROPERTY);
    return c;
}

// Center, Justify, Start and an unset alignment need no carrier. The two flags differ here:
// active() is true because nothing stands in the way, yet holding_rows is false because there is
// nothing to record, and then splice adds no part.
TEST(AlignmentExport, NoLeftOrRightAnywhereWritesNoCarrier) {
    Document doc;
    doc.styles.para_defaults.align = Alignment::Center;
    doc.styles.styles.emplace("B", style("B", Alignment::Justify));
    doc.styles.styles.emplace("N", style("N", std::nullopt));
    numbering::Level level;
    level.para_props.align = Alignment::Start;
    doc.numbering.abstracts[1].levels[0] = level;
    // The list instance points at abstract 1, so the Start level is reachable through a list and
    // still calls for no carrier.
    doc.numbering.nums[1].abstract_id = 1;
    const Export ex = Export::prepare(doc, {});
    EXPECT_TRUE(ex.active());
    EXPECT_FALSE(ex.holding_rows);
    EXPECT_TRUE(spliced(doc, {}).empty());
}

TEST(AlignmentExport, StyleOfItsOwnLeftInANewPart) {
    const Document doc = with_left_style();
    const PropertyParts parts = spliced(doc, {});
    ASSERT_EQ(parts.size(), 1u);
    const RawPart& part = parts.at("docProps/custom.xml");
    EXPECT_EQ(part.content_type, "application/vnd.openxmlformats-officedocument.custom-properties+xml");
    EXPECT_EQ(part.rel_from, "");
    EXPECT_EQ(part.rel_kind, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties");
    // The catalogue has two groups. The first records the explicit Left or Right (value L, token
    // S); the inherit rows after it describe the surroundings, including the unset defaults (state
    // none, wire S). carried is 0 because no custom-properties part existed before.
    const std::string catalogue = OPEN_CATALOGUE +
                                  " carried=\"0\" graph=\"2\"><zq:style id=\"A\" level=\"\" value=\"L\" token=\"S\"/>"
                                  "<zq:inheritDefaults id=\"\" level=\"\" state=\"none\" wire=\"S\"/>"
                                  "<zq:inheritStyle id=\"A\" level=\"\" state=\"left\" wire=\"S\" parent=\"\" "
                                  "kind=\"Paragraph\" default=\"0\"/></zq:alignmentCatalog>";
    // The comparison covers the whole text of the part, so the XML declaration, the order of the
    // properties and the escaping of the catalogue inside its property are fixed as well.
    EXPECT_EQ(text_of(part), created_part(catalogue).stored);
}

// The marker gets the largest readable pid plus one and the catalogue the next, starting no lower
// than 2. With 7, 12a, -40, 1e3 and an empty pid, the largest that counts is 7, which gives 8 and
// 9: 12a is not cut down to 12, nor is 1e3 taken as 1000. A leading plus does read, so +9 gives 10
// and 11.
TEST(AlignmentExport, PidsFollowTheLargestThatReads) {
    const std::pair<std::vector<std::string>, std::pair<std::string, std::string>> cases[] = {
        {{}, {"2", "3"}},
        {{"2", "3", "4", "5"}, {"6", "7"}},
        {{"0"}, {"2", "3"}},
        {{"+9"}, {"10", "11"}},
        {{"7", "12a", "-40", "1e3", ""}, {"8", "9"}},
        {{"4294967295000"}, {"2", "3"}},  // beyond 32 bits: not a pid
        {{"4294967292"}, {"4294967293", "4294967294"}},
    };
    const Document doc = with_left_style();
    for (const auto& [pids, want] : cases) {
        std::string properties;
        for (size_t i = 0; i < pids.size(); ++i)
            properties += "<property fmtid=\"" + FMTID + "\" pid=\"" + pids[i] + "\" name=\"p" + std::to_string(i) +
                          "\"><vt:lpwstr>x</vt:lpwstr></property>";
        const Carried c = carried(spliced(doc, {{"docProps/custom.xml", custom_raw(source_part(properties))}}));
        // The source properties all stay, even those whose pid does not read, and the two new ones
        // come last, marker before catalogue. That is why the expected pair is looked up at
        // pids.size() and the position after it.
        ASSERT_EQ(c.pids.size(), pids.size() + 2) << testing::PrintToString(pids);
        EXPECT_EQ(c.pids[pids.size()], (std::pair<std::string, std::string>(MARKER_PROPERTY, want.first)));
        EXPECT_EQ(c.pids[pids.size() + 1], (std::pair<std::string, std::string>(CATALOGUE_PROPERTY, want.second)));
        ASSERT_TRUE(c.catalogue);
        // carried is 1 because the part was there already. The row with no source properties still
        // has a separate end tag, so self-closing is not added there either.
        EXPECT_TRUE(c.catalogue->starts_with(OPEN_CATALOGUE + " carried=\"1\" graph=\"2\">")) << *c.catalogue;
    }
}

// The carrier needs two pids, and 4294967295 is not handed out. After 4294967293 the pair would be
// 4294967294 and 4294967295, so it is refused; 4294967292, in the test above, is the last value
// that leaves room. The part is then kept whole, with no marker written alone.
TEST(AlignmentExport, ExhaustedPidsLeaveThePartAsItWas) {
    for (const std::string pid : {"4294967293", "4294967295"}) {
        const std::string text = source_part("<property fmtid=\"" + FMTID + "\" pid=\"" + pid +
                                             "\" name=\"p\"><vt:lpwstr>x</vt:lpwstr>"
                                             "</property>");
        const PropertyParts parts = {{"docProps/custom.xml", custom_raw(text)}};
        EXPECT_EQ(spliced(with_left_style(), parts), parts) << pid;
    }
}

TEST(AlignmentExport, AnOlderCarrierIsReplacedNotDuplicated) {
    const std::string old =
        carrier_property(6, MARKER_PROPERTY, NS) + carrier_property(7, CATALOGUE_PROPERTY,
                                                                    OPEN_CATALOGUE +
                                                                        " carried=\"1\" graph=\"2\">"
                                                                        "</zq:alignmentCatalog>");
    // The old pair sits between two user properties and holds pids 6 and 7. It is removed before
    // the new pids are chosen, so the largest left is 3 and the new pair gets 4 and 5; counting
    // the old pair would have given 8 and 9. The user properties keep their pids and order.
    const std::string text = source_part(user_property(2, "Client", "Ivanov") + old + user_property(3, "Dept", "7"));
    const Carried c = carried(spliced(with_left_style(), {{"docProps/custom.xml", custom_raw(text)}}));
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Client", "2"}, {"Dept", "3"}, {std::string(MARKER_PROPERTY), "4"}, {std::string(CATALOGUE_PROPERTY), "5"}};
    EXPECT_EQ(c.pids, want);
    ASSERT_TRUE(c.catalogue);
    // The old catalogue had no rows, so finding the style row proves that the content was replaced
    // and not just renumbered.
    EXPECT_NE(c.catalogue->find("<zq:style id=\"A\""), std::string::npos);
}

// The marker name with the namespace as its value, present once, is what identifies an older
// carrier that may be replaced. A catalogue without that marker, or a marker with another value,
// belongs to someone else, and overwriting it would destroy their data. Export is then inactive
// and the part stays equal to the input.
TEST(AlignmentExport, NamesInForeignUseKeepThePartUnchanged) {
    const std::string cases[] = {
        user_property(2, std::string(CATALOGUE_PROPERTY), "theirs"),
        user_property(2, std::string(MARKER_PROPERTY), "urn:someone:else") +
            user_property(3, std::string(CATALOGUE_PROPERTY), "theirs"),
        user_property(2, std::string(MARKER_PROPERTY), "theirs"),
        // Twice the marker: no single value to trust.
        user_property(2, std::string(MARKER_PROPERTY), NS) + user_property(3, std::string(MARKER_PROPERTY), NS),
    };
    for (const std::string& properties : cases) {
        const PropertyParts parts = {{"docProps/custom.xml", custom_raw(source_part(properties))}};
        EXPECT_FALSE(Export::prepare(with_left_style(), parts).active()) << properties;
        EXPECT_EQ(spliced(with_left_style(), parts), parts) << properties;
    }
}

TEST(AlignmentExport, PartsThatCannotCarryIt) {
    const RawPart custom = custom_raw(source_part(""));
    RawPart owned = custom;
    owned.rel_from = "word/document.xml";
    RawPart other_kind = custom;
    other_kind.rel_kind = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
    // The size limit is 2 MiB, or 2,097,152 bytes, and 2,200,000 spaces exceed it outright. The
    // last case fits by itself but not with a carrier: after the 2,048 bytes of reserve seen in
    // CensusAndBudget, 2,095,000 spaces leave 104 bytes, too few for the root element, its
    // namespaces and the catalogue.
    const std::pair<std::string, PropertyParts> cases[] = {
        {"two parts", {{"docProps/custom.xml", custom}, {"docProps/custom2.xml", custom}}},
        {"not XML", {{"docProps/custom.xml", custom_raw("<Properties")}}},
        {"another root", {{"docProps/custom.xml", custom_raw("<Other xmlns=\"" + CUSTOM_NS + "\"/>")}}},
        {"over 2 MiB", {{"docProps/custom.xml", custom_raw(source_part(std::string(2'200'000, ' ')))}}},
        {"past the pre-check", {{"docProps/custom.xml", custom_raw(source_part(std::string(2'095'000, ' ')))}}},
    };
    for (const auto& [what, parts] : cases) {
        EXPECT_FALSE(Export::prepare(with_left_style(), parts).active()) << what;
        EXPECT_EQ(spliced(with_left_style(), parts), parts) << what;
    }
    // An owned part or another relationship is not the custom-properties
    // part: a new one is created beside it.
    for (const RawPart& part : {owned, other_kind}) {
        // The input part has another name, which leaves docProps/custom.xml free for the new part.
        // A size of 2 shows that the existing part is kept beside it.
        const PropertyParts parts = spliced(with_left_style(), {{"docProps/x.xml", part}});
        EXPECT_EQ(parts.size(), 2u);
        EXPECT_TRUE(parts.contains("docProps/custom.xml"));
    }
}

// A self-closing root has to be opened to take the two properties, which loses its original form.
// The self-closing attribute records that form in the catalogue; it is absent when the source root
// had an end tag.
TEST(AlignmentExport, EmptyRootSaysSelfClosing) {
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Properties xmlns=\"" + CUSTOM_NS +
                             "\" xmlns:vt=\"" + VT_NS + "\"/>";
    const Carried c = carried(spliced(with_left_style(), {{"docProps/custom.xml", custom_raw(text)}}));
    ASSERT_TRUE(c.catalogue);
    EXPECT_TRUE(c.catalogue->starts_with(OPEN_CATALOGUE + " carried=\"1\" graph=\"2\" self-closing=\"1\">"))
        << *c.catalogue;
    EXPECT_EQ(c.marker, NS);
}

// Entries are added out of order on purpose: the rows must follow the ids and not the insertion.
// Styles come out as T&, a, b, since capitals sort before small letters, and lists as 1, 2.
// Explicit rows exist only for Left and Right, so the centred b and the distributed table style
// appear only among the inherit rows.
TEST(AlignmentExport, RowsInTheirOrder) {
    Document doc;
    doc.styles.para_defaults.align = Alignment::Right;
    doc.styles.styles.emplace("b", style("b", Alignment::Center, StyleKind::Paragraph, "a"));
    doc.styles.styles.emplace("a", style("a", Alignment::Right));
    doc.styles.styles.emplace("T&", style("T&", Alignment::Distribute, StyleKind::Table));
    doc.styles.styles.at("a").is_default = true;
    numbering::Level level;
    // The level text contains a character that XML reserves, as does the style id T&. Both must
    // appear escaped in the catalogue, which is XML in its own right before it is escaped again as
    // a property value.
    level.text = "%1<";
    level.format = numbering::NumFormat::UpperRoman;
    level.suffix = numbering::Suffix::Space;
    level.legal = true;
    level.para_props.align = Alignment::Left;
    doc.numbering.abstracts[3].levels[1] = level;
    // A level with default settings gets an inheritAbstract row with state none but no explicit
    // row. Its wire is S although the paragraph defaults are Right and have wire E: the row does
    // not take its wire from those defaults.
    doc.numbering.abstracts[3].levels[0] = numbering::Level{};
    doc.numbering.nums[2].abstract_id = 3;
    // The same level object is reused, so the override keeps the text, suffix and legal flag set
    // above and differs only in alignment and format. The expected num rows depend on this
    // carry-over.
    level.para_props.align = Alignment::Right;
    level.format = numbering::NumFormat::Bullet;
    doc.numbering.nums[2].level_overrides[4] = level;
    // List 1 has no overrides and shares abstract 3 with list 2. It therefore gets an inheritList
    // row but no num row.
    doc.numbering.nums[1].abstract_id = 3;

    const Export ex = Export::prepare(doc, {});
    EXPECT_TRUE(ex.holding_rows);
    EXPECT_EQ(ex.catalogue,
              OPEN_CATALOGUE +
                  " carried=\"0\" graph=\"2\">"
                  "<zq:defaults id=\"\" level=\"\" value=\"R\" token=\"E\"/>"
                  "<zq:style id=\"a\" level=\"\" value=\"R\" token=\"E\"/>"
                  "<zq:abstract id=\"3\" level=\"1\" value=\"L\" token=\"S\"/>"
                  "<zq:num id=\"2\" level=\"4\" value=\"R\" token=\"E\"/>"
                  "<zq:inheritDefaults id=\"\" level=\"\" state=\"right\" wire=\"E\"/>"
                  "<zq:inheritStyle id=\"T&amp;\" level=\"\" state=\"distribute\" wire=\"both\" parent=\"\" "
                  "kind=\"Table\" default=\"0\"/>"
                  "<zq:inheritStyle id=\"a\" level=\"\" state=\"right\" wire=\"E\" parent=\"\" kind=\"Paragraph\" "
                  "default=\"1\"/>"
                  "<zq:inheritStyle id=\"b\" level=\"\" state=\"center\" wire=\"center\" parent=\"a\" "
                  "kind=\"Paragraph\" default=\"0\"/>"
                  "<zq:inheritAbstract id=\"3\" level=\"0\" state=\"none\" wire=\"S\" text=\"\" format=\"Decimal\" "
                  "suffix=\"Tab\" legal=\"0\"/>"
                  "<zq:inheritAbstract id=\"3\" level=\"1\" state=\"left\" wire=\"S\" text=\"%1&lt;\" "
                  "format=\"UpperRoman\" suffix=\"Space\" legal=\"1\"/>"
                  "<zq:inheritList id=\"1\" abstract=\"3\"/>"
                  "<zq:inheritList id=\"2\" abstract=\"3\"/>"
                  "<zq:inheritNum id=\"2\" level=\"4\" state=\"right\" wire=\"E\" text=\"%1&lt;\" format=\"Bullet\" "
                  "suffix=\"Space\" legal=\"1\"/>"
                  "</zq:alignmentCatalog>");
}

// In these rows state is the alignment set on the style itself and wire is what remains after the
// based_on chain and the defaults are applied. top sets nothing and so has state none, yet its
// wire is E; plain has no parent and gets E from the End default.
TEST(AlignmentExport, InheritedAlignmentCascadesThroughTheChain) {
    Document doc;
    doc.styles.para_defaults.align = Alignment::End;
    doc.styles.styles.emplace("base", style("base", Alignment::Right));
    doc.styles.styles.emplace("mid", style("mid", std::nullopt, StyleKind::Paragraph, "base"));
    doc.styles.styles.emplace("top", style("top", std::nullopt, StyleKind::Paragraph, "mid"));
    doc.styles.styles.emplace("plain", style("plain", std::nullopt));
    doc.styles.styles.emplace("grid", style("grid", std::nullopt, StyleKind::Table, "dist"));
    // The parent dist is added after grid, which names it. Parents are looked up by id when the
    // export is prepared, so the order of insertion does not matter.
    doc.styles.styles.emplace("dist", style("dist", Alignment::Distribute, StyleKind::Paragraph));
    const std::string catalogue = Export::prepare(doc, {}).catalogue;
    for (const std::string row : {
             "<zq:inheritStyle id=\"top\" level=\"\" state=\"none\" wire=\"E\" parent=\"mid\"",
             "<zq:inheritStyle id=\"plain\" level=\"\" state=\"none\" wire=\"E\" parent=\"\"",
             // Only a table style's own cascade turns distribute into both.
             "<zq:inheritStyle id=\"grid\" level=\"\" state=\"none\" wire=\"both\" parent=\"dist\" kind=\"Table\"",
             "<zq:inheritStyle id=\"dist\" level=\"\" state=\"distribute\" wire=\"distribute\"",
         })
        EXPECT_NE(catalogue.find(row), std::string::npos) << row << "\n" << catalogue;
}

TEST(AlignmentExport, CensusAndBudget) {
    Document doc = with_left_style();
    Paragraph p;
    // The end with id 11 has no matching start, but its id still counts as taken. The bookmarks
    // are spread over a comment and a footnote because the census has to reach beyond the body.
    p.inlines = {Inline::BookmarkStart{4, "kept"}, Inline::BookmarkEnd{4}, Inline::BookmarkEnd{11}};
    Comment comment;
    comment.blocks.push_back(Block(p));
    Paragraph q;
    q.inlines = {Inline::BookmarkStart{0, "_zqalign1_LS_000000000000000000000000"}};
    doc.comments.emplace("c", std::move(comment));
    doc.footnotes["1"].push_back(Block(q));
    const std::string text = source_part(user_property(2, "p", "x"));
    const Export ex = Export::prepare(doc, {{"docProps/custom.xml", custom_raw(text)}});
    EXPECT_EQ(ex.bookmark_ids, (std::set<uint32_t>{0, 4, 11}));
    EXPECT_EQ(ex.bookmark_names, (std::set<std::string, std::less<>>{"kept", "_zqalign1_LS_000000000000000000000000"}));
    // The budget is what paragraph rows may still use of the 2 MiB: the limit less the existing
    // part, the catalogue and a reserve of 2,048 bytes. The catalogue is measured after escaping,
    // since it is stored as text inside a property and every bracket and quote grows there.
    EXPECT_EQ(ex.row_budget, 2'097'152 - text.size() - codec_ooxml::alignment_intent::esc(ex.catalogue).size() - 2'048);
}

// A package write takes its census in the walk that numbers changes: a
// bookmark in any story keeps its id and name from the carrier.
TEST(AlignmentExport, ThePackagesCarrierSkipsTheBookmarksOfEveryStory) {
    // These bookmarks occupy ids 0 and 1 and the name ending in zero, the first choices of the
    // writer. The carrier must then use id 2 and the name ending in 1, which is what the test
    // looks for. Id 1 occurs only on an end without a start.
    const auto marked = [] {
        Paragraph p;
        p.inlines = {Inline::BookmarkStart{0, "_zqalign1_LS_000000000000000000000000"}, Inline::BookmarkEnd{0},
                     Inline::BookmarkEnd{1}};
        return std::vector<Block>{Block(p)};
    };
    using Place = void (*)(Document&, std::vector<Block>);
    // Each entry puts the same block into a different story. The lambdas capture nothing, so they
    // convert to the plain function pointer Place, and those that use sections[0] rely on the loop
    // having added a section first.
    const std::pair<std::string, Place> cases[] = {
        {"body", [](Document& d, std::vector<Block> b) { d.sections[0].blocks.push_back(std::move(b[0])); }},
        {"text box",
         [](Document& d, std::vector<Block> b) {
             Shape box;
             box.blocks = std::move(b);
             Paragraph p;
             p.inlines.push_back(Inline::Shape{std::move(box)});
             d.sections[0].blocks.push_back(Block(std::move(p)));
         }},
        {"table cell",
         [](Document& d, std::vector<Block> b) {
             Table t;
             t.rows.resize(1);
             t.rows[0].cells.resize(1);
             t.rows[0].cells[0].blocks = std::move(b);
             d.sections[0].blocks.push_back(Block(std::move(t)));
         }},
        {"even header", [](Document& d, std::vector<Block> b) { d.sections[0].headers.even_page = std::move(b); }},
        {"first footer", [](Document& d, std::vector<Block> b) { d.sections[0].footers.first_page = std::move(b); }},
        {"footnote", [](Document& d, std::vector<Block> b) { d.footnotes["1"] = std::move(b); }},
        {"endnote", [](Document& d, std::vector<Block> b) { d.endnotes["1"] = std::move(b); }},
        {"separator", [](Document& d, std::vector<Block> b) { d.footnote_separator = std::move(b); }},
        {"comment", [](Document& d, std::vector<Block> b) { d.comments["c"].blocks = std::move(b); }},
    };
    for (const auto& [where, place] : cases) {
        Document doc;
        doc.sections.emplace_back();
        Paragraph left;
        // The direct Left alignment makes the write emit a carrier bookmark. This paragraph
        // precedes the marked block in the body, so the taken ids and names must be known before
        // the first paragraph is written; collecting them during output would come too late.
        left.props.align = Alignment::Left;
        doc.sections[0].blocks.push_back(Block(left));
        place(doc, marked());
        const auto written = codec_ooxml::docx_write::write_docx_checked(doc);
        ASSERT_TRUE(written) << where;
        const auto package = codec_ooxml::opc::Package::open(*written);
        ASSERT_TRUE(package) << where;
        const auto part = package->part("word/document.xml");
        // Both the result and the value inside it are checked, because the next line reads the
        // bytes through the two of them.
        ASSERT_TRUE(part && *part) << where;
        const std::string text((*part)->begin(), (*part)->end());
        EXPECT_NE(text.find("<w:bookmarkStart w:id=\"2\" w:name=\"_zqalign1_LS_000000000000000000000001\"/>"),
                  std::string::npos)
            << where << "\n"
            << text;
    }
}

// The document has nothing to record, so holding_rows must be set by hand; otherwise splice would
// write no part. The rows are escaped first, as they join a catalogue already stored in escaped
// form, and parsing the part turns them back into the plain text expected below.
TEST(AlignmentExport, ParagraphRowsGoBeforeTheCatalogueEnd) {
    Document doc;
    PropertyParts parts;
    Export ex = Export::prepare(doc, parts);
    EXPECT_FALSE(ex.holding_rows);
    ex.rows = codec_ooxml::alignment_intent::esc("<zq:bookmark name=\"1\"/><zq:bookmark name=\"2\"/>");
    ex.holding_rows = true;
    ASSERT_TRUE(ex.splice(parts, doc.media));
    const Carried c = carried(parts);
    ASSERT_TRUE(c.catalogue);
    EXPECT_TRUE(c.catalogue->ends_with("<zq:bookmark name=\"1\"/><zq:bookmark name=\"2\"/></zq:alignmentCatalog>"))
        << *c.catalogue;
}

// The source part may be UTF-8, with or without a byte order mark, or UTF-16 in either byte order.
// The splice must write the carrier in that same encoding and leave the other bytes alone, so the
// result is compared byte for byte with a part built independently.
TEST(AlignmentExport, TheSpliceKeepsThePartsTransport) {
    const Document doc = with_left_style();
    // The ampersand is already escaped within the row, so it is escaped a second time in the
    // property. Skipping either level would change the style value read back.
    const std::string rows = "<zq:bookmark name=\"1\" style=\"&amp;\"/>";
    const auto catalogue_of = [&](bool self_closing) {
        return catalogue(
            "<zq:style id=\"A\" level=\"\" value=\"L\" token=\"S\"/>"
            "<zq:inheritDefaults id=\"\" level=\"\" state=\"none\" wire=\"S\"/>"
            "<zq:inheritStyle id=\"A\" level=\"\" state=\"left\" wire=\"S\" parent=\"\" kind=\"Paragraph\" "
            "default=\"0\"/>" +
                rows,
            "1", "2", self_closing);
    };
    const std::string existing = user_property(9, "p", "x");
    for (const auto t : {Transport::Utf8, Transport::Utf8Bom, Transport::Utf16Le, Transport::Utf16Be}) {
        const Custom with_property = custom_part(catalogue_of(false), existing, false, t);
        // An empty root is written out in full; the carrier then takes pids 2 and 3.
        const std::string open = declaration(t) + "<Properties xmlns=\"" + CUSTOM_NS + "\" xmlns:vt=\"" + VT_NS + "\"";
        const Custom empty_root = {
            encode(open + ">" + carrier_property(2, MARKER_PROPERTY, NS) +
                       carrier_property(3, CATALOGUE_PROPERTY, catalogue_of(true)) + "</Properties>",
                   t),
            encode(open + "/>", t)};
        for (const Custom& part : {with_property, empty_root}) {
            PropertyParts parts = {{"docProps/custom.xml", custom_raw(part.without)}};
            Export ex = Export::prepare(doc, parts);
            // Only the rows are set here. The Left style already gives splice a reason to write,
            // so holding_rows needs no help, unlike in the test above.
            ex.rows = codec_ooxml::alignment_intent::esc(rows);
            ASSERT_TRUE(ex.splice(parts, doc.media));
            EXPECT_EQ(text_of(parts.at("docProps/custom.xml")), part.stored) << static_cast<int>(t);
        }
    }
}

// XML 1.0 excludes the control character U+0001 and the noncharacter U+FFFE, the third value in
// UTF-8, while the byte FF never occurs in valid UTF-8. One such row drops the entire carrier, but
// splice still returns true, so the save itself goes on.
TEST(AlignmentExport, ARowXmlCannotCarryLeavesThePartOut) {
    const Document doc = with_left_style();
    for (const std::string value : {"\x01", "\xFF", "\xEF\xBF\xBE"}) {
        PropertyParts parts;
        Export ex = Export::prepare(doc, parts);
        // The markup around the value is escaped by hand, which leaves the value as the only thing
        // that can be rejected.
        ex.rows = "&lt;zq:bookmark name=&quot;" + value + "&quot;/&gt;";
        ASSERT_TRUE(ex.splice(parts, doc.media));
        EXPECT_TRUE(parts.empty()) << testing::PrintToString(value);
    }
}

TEST(AlignmentExport, APartGrownPastTwoMebibytesIsDropped) {
    Document doc = with_left_style();
    PropertyParts parts;
    Export ex = Export::prepare(doc, parts);
    // The rows are added after prepare, when the catalogue was still small. The limit therefore
    // has to be checked again on the finished part: 2,100,000 characters exceed 2,097,152 even
    // before the rest of the part is counted.
    ex.rows = codec_ooxml::alignment_intent::esc("<zq:bookmark name=\"" + std::string(2'100'000, 'x') + "\"/>");
    ASSERT_TRUE(ex.splice(parts, doc.media));
    EXPECT_TRUE(parts.empty());
}

TEST(AlignmentExport, MediaNamedLikeThePartRefusesTheSave) {
    Document doc = with_left_style();
    // The name differs from docProps/custom.xml only in letter case, and part names in a package
    // are compared without regard to case. Writing both would give the package two parts of one
    // name. Unlike the obstacles above, this one fails the write instead of leaving the carrier
    // out.
    doc.media.emplace("DocProps/Custom.XML", Media{"application/xml", {'x'}});
    const auto written = codec_ooxml::docx_write::write_docx_checked(doc);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "RTL property carrier conflicts with document media");
    // Without a carrier to write, the same media saves.
    doc.styles.styles.at("A").para_props.align = Alignment::Center;
    EXPECT_TRUE(codec_ooxml::docx_write::write_docx_checked(doc));
}

// The part is of use only if the package points to it, so this test reads the written file back.
// It expects exactly one relationship from the package root, and an override in the content types
// that names the part with its leading slash.
TEST(AlignmentExport, ThePackageListsThePart) {
    const auto written = codec_ooxml::docx_write::write_docx_checked(with_left_style());
    ASSERT_TRUE(written);
    const auto package = codec_ooxml::opc::Package::open(*written);
    ASSERT_TRUE(package);
    const auto rels = package->rels("");
    ASSERT_TRUE(rels);
    int found = 0;
    for (const auto& r : *rels)
        if (r.type == "http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties" &&
            r.target == "docProps/custom.xml")
            ++found;
    EXPECT_EQ(found, 1);
    const auto types = package->part("[Content_Types].xml");
    ASSERT_TRUE(types && *types);
    const std::string text((*types)->begin(), (*types)->end());
    EXPECT_NE(text.find("<Override PartName=\"/docProps/custom.xml\" "
                        "ContentType=\"application/vnd.openxmlformats-officedocument.custom-properties+xml\"/>"),
              std::string::npos)
        << text;
}

}  // namespace TAVRINEL_FILE_LOCAL
