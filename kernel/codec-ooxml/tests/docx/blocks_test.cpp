/*
 * Feeds small WordprocessingML fragments through a snippets::Reader and checks the blocks,
 * sections, markers and alignment codes that come out. Finished sections arrive through the vector
 * passed to blocks(), and whatever follows the last break is its return value. Most results are
 * flattened with texts(), so one string shows both order and content. Pending markers, section
 * references, chunks and observations live in the reader's ctx and shared, so table-driven cases
 * that read blocks build a new Reader each time.
 */
#include "codec-ooxml/docx/blocks.h"

#include "snippets.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;

// Lists top-level blocks only: a table prints as "[table]" and its cells are not entered. The
// separator depends on text already written, so a leading empty paragraph leaves no trace, and ""
// followed by "a" gives "a".
std::string texts(const std::vector<Block>& blocks) {
    std::string out;
    for (const Block& b : blocks) {
        if (!out.empty()) out += "|";
        out += b.paragraph() ? b.paragraph()->text() : "[table]";
    }
    return out;
}

// The marker `e` gives, if any.
std::optional<Inline> range_marker(const tavrinel_xml::Element& e) {
    std::vector<Inline> one;
    // The return value tells whether a marker was appended; front() below relies on true meaning
    // that the vector is not empty.
    if (!codec_ooxml::docx::append_range_marker(e, one)) return std::nullopt;
    return std::move(one.front());
}

const std::string P1 = "<w:p><w:r><w:t>one</w:t></w:r></w:p>";
const std::string P3 = "<w:p><w:r><w:t>three</w:t></w:r></w:p>";
// The section properties sit inside the paragraph's own properties, so "two" is the last paragraph
// of the section it closes, not the first of the next.
const std::string BREAK =
    "<w:p><w:pPr><w:sectPr><w:pgSz w:w=\"100\"/><w:headerReference w:type=\"first\" "
    "r:id=\"rId3\"/><w:titlePg/></w:sectPr></w:pPr><w:r><w:t>two</w:t></w:r></w:p>";

TEST(Blocks, ParagraphWithSectionClosesASection) {
    snippets::Reader r;
    std::vector<Section> sections;
    const auto rest = r.blocks(P1 + BREAK + P3, &sections);
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(texts(sections[0].blocks), "one|two");
    // Page sizes are written in twentieths of a point, each 635 EMU, so w:w="100" becomes 100 *
    // 635 = 63500.
    EXPECT_EQ(sections[0].props.page_width, styles::Length{63500});
    EXPECT_EQ(texts(rest), "three");
    ASSERT_EQ(r.ctx.sect_refs.size(), 1u);
    // The header reference is kept as its type and relationship id, unresolved; the final true
    // comes from w:titlePg.
    EXPECT_EQ(r.ctx.sect_refs[0], (codec_ooxml::docx::SectRefs{{{"first", "rId3"}}, {}, true}));
}

TEST(Blocks, SectionBreaksCountOnlyInTheBody) {
    // The same break inside a table cell closes nothing, even though a section vector is supplied.
    for (const std::string& wrapped : {"<w:tbl><w:tr><w:tc>" + BREAK + "</w:tc></w:tr></w:tbl>"}) {
        snippets::Reader r;
        std::vector<Section> sections;
        r.blocks(wrapped, &sections);
        EXPECT_TRUE(sections.empty()) << wrapped;
    }
    snippets::Reader r;
    std::vector<Section> sections;
    // A content control is transparent: its content counts as body content, so the break inside it
    // still closes a section.
    r.blocks("<w:sdt><w:sdtContent>" + BREAK + "</w:sdtContent></w:sdt>", &sections);
    EXPECT_EQ(sections.size(), 1u);
    // Without a section vector the break has nowhere to go, and both paragraphs come back in one
    // run.
    snippets::Reader notes;
    EXPECT_EQ(texts(notes.blocks(P1 + BREAK)), "one|two");
}

TEST(Blocks, WrappersAndDroppedContent) {
    snippets::Reader r;
    // Inserted, moved-to and customXml content is kept, which gives the three "one"; deleted and
    // moved-from content is dropped, so "three" must not show. The proofing mark and the control
    // without content add no block.
    EXPECT_EQ(texts(r.blocks("<w:ins>" + P1 + "</w:ins><w:del>" + P3 + "</w:del><w:moveFrom>" + P3 +
                             "</w:moveFrom><w:moveTo>" + P1 + "</w:moveTo><w:customXml>" + P1 +
                             "</w:customXml><w:proofErr/><w:sdt><w:sdtPr/></w:sdt>")),
              "one|one|one");
}

TEST(Blocks, MarkersWaitForTheNextParagraph) {
    snippets::Reader r;
    // P1 comes first to show that markers go forward to the next paragraph and not back to the one
    // already read.
    const auto b = r.blocks(P1 + "<w:bookmarkStart w:id=\"1\" w:name=\"a\"/><w:commentRangeStart w:id=\"c\"/>" + P3);
    ASSERT_EQ(b.size(), 2u);
    const auto& in = b[1].paragraph()->inlines;
    // Two markers in document order, then the text of P3.
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(in[0], Inline(Inline::BookmarkStart{1, "a"}));
    EXPECT_EQ(in[1], Inline(Inline::CommentStart{"c"}));
    EXPECT_TRUE(r.ctx.pending.empty());
}

TEST(Blocks, MarkersLeftAtTheEndCloseTheContainersLastParagraph) {
    // A marker after a cell's last paragraph stays in that cell; one before
    // a table still opens in its first cell.
    snippets::Reader r;
    const auto b = r.blocks("<w:bookmarkStart w:id=\"1\" w:name=\"before\"/><w:tbl><w:tr><w:tc>" + P1 +
                            "<w:bookmarkEnd w:id=\"1\"/></w:tc><w:tc>" + P3 + "</w:tc></w:tr></w:tbl>" + P3 +
                            "<w:bookmarkStart w:id=\"2\" w:name=\"end\"/>");
    ASSERT_EQ(b.size(), 2u);
    const Table& t = *b[0].table();
    const auto& first = t.rows[0].cells[0].blocks[0].paragraph()->inlines;
    EXPECT_EQ(first.front(), Inline(Inline::BookmarkStart{1, "before"}));
    EXPECT_EQ(first.back(), Inline(Inline::BookmarkEnd{1}));
    const auto& second = t.rows[0].cells[1].blocks[0].paragraph()->inlines;
    // Only the cell's own text: had the bookmark's end waited for the next paragraph, it would be
    // a second inline here.
    EXPECT_EQ(second.size(), 1u);
    // No paragraph follows this marker, so it falls back to the end of the last one read, the P3
    // after the table.
    EXPECT_EQ(b[1].paragraph()->inlines.back(), Inline(Inline::BookmarkStart{2, "end"}));
    EXPECT_TRUE(r.ctx.pending.empty());
}

TEST(Blocks, BookmarkIds) {
    // A bookmark id is a whole decimal number with an optional plus sign. 4294967296 is 2^32, one
    // more than 32 unsigned bits hold, and "+" has a sign but no digits.
    const std::pair<std::string, bool> cases[] = {
        {"+7", true}, {"7", true}, {"-1", false}, {"", false}, {"7a", false}, {"4294967296", false}, {"+", false},
    };
    for (const auto& [id, made] : cases) {
        const auto e = snippets::element("<w:bookmarkStart w:id=\"" + id + "\" w:name=\"n\"/>");
        EXPECT_EQ(range_marker(e).has_value(), made) << id;
    }
    // An empty name still makes a marker, while a missing name attribute, checked next, makes
    // none.
    EXPECT_EQ(range_marker(snippets::element("<w:bookmarkStart w:id=\"+7\" w:name=\"\"/>")),
              Inline(Inline::BookmarkStart{7, ""}));
    EXPECT_FALSE(range_marker(snippets::element("<w:bookmarkStart w:id=\"1\"/>")));
    // Comment ids are taken as plain strings, so the space survives and no number is required.
    EXPECT_EQ(range_marker(snippets::element("<w:commentRangeEnd w:id=\"x y\"/>")), Inline(Inline::CommentEnd{"x y"}));
}

TEST(Blocks, MarkupCompatibilityChoice) {
    struct Case {
        std::string alternate, expected;
    };
    // The first Choice whose required prefixes are all understood wins. "wps  x" fails on x and
    // falls back; a missing or blank Requires asks for nothing and is met; "WPS" differs in case,
    // and with no Fallback the result is empty.
    const Case cases[] = {
        {"<mc:Choice Requires=\"wps\">" + P1 + "</mc:Choice><mc:Fallback>" + P3 + "</mc:Fallback>", "one"},
        {"<mc:Choice Requires=\"wps  x\">" + P1 + "</mc:Choice><mc:Fallback>" + P3 + "</mc:Fallback>", "three"},
        {"<mc:Choice Requires=\"x\">" + P3 + "</mc:Choice><mc:Choice>" + P1 + "</mc:Choice>", "one"},
        {"<mc:Choice Requires=\" \">" + P1 + "</mc:Choice>", "one"},
        {"<mc:Choice Requires=\"WPS\">" + P1 + "</mc:Choice>", ""},
    };
    for (const Case& c : cases) {
        snippets::Reader r;
        EXPECT_EQ(texts(r.blocks("<mc:AlternateContent>" + c.alternate + "</mc:AlternateContent>")), c.expected)
            << c.alternate;
    }
}

TEST(Blocks, AlternativeChunksAreSplicedIn) {
    snippets::Reader r;
    Paragraph a;
    a.inlines.emplace_back(Inline::Text{"chunk", {}});
    // rId9 is spliced in twice and must give its three blocks both times, so reading may not use
    // the stored chunk up. The unknown rId8 adds nothing: 1 + 3 + 0 + 3 = 7 blocks.
    r.ctx.chunks["rId9"] = {Block(a), Block(a), Block(a)};
    EXPECT_EQ(texts(r.blocks(P1 + "<w:altChunk r:id=\"rId9\"/><w:altChunk r:id=\"rId8\"/><w:altChunk r:id=\"rId9\"/>")),
              "one|chunk|chunk|chunk|chunk|chunk|chunk");
}

TEST(Blocks, AlignmentCodesForExpectedTokens) {
    const std::string token = "_zqalign1_LS_000000000000000000000001";
    const auto catalogue = std::make_shared<const tavrinel_xml::Element>(
        snippets::element("<zq:alignmentCatalog><zq:bookmark name=\"" + token + "\"/></zq:alignmentCatalog>"));
    struct Case {
        std::string ppr;
        std::vector<int32_t> codes;
    };
    // One w:jc with a recognised value gives its letter and no w:jc at all gives -1. Whatever
    // can't be read as one clear value gives '?': a repeated w:jc even when both agree, a missing
    // or wrongly cased value, or two w:pPr.
    const Case cases[] = {
        {"<w:pPr><w:jc w:val=\"center\"/></w:pPr>", {'C'}},
        {"<w:pPr><w:jc w:val=\"left\"/><w:jc w:val=\"left\"/></w:pPr>", {'?'}},
        {"<w:pPr/>", {-1}},
        {"", {-1}},
        {"<w:pPr><w:jc/></w:pPr>", {'?'}},
        {"<w:pPr><w:jc w:val=\"Left\"/></w:pPr>", {'?'}},
        {"<w:pPr/><w:pPr/>", {'?'}},
    };
    for (const Case& c : cases) {
        snippets::Reader r;
        // Must be in place before blocks() runs, since the codes are recorded while the paragraph
        // is read.
        r.shared->observations = codec_ooxml::alignment_intent::Observations::make(
            codec_ooxml::alignment_intent::Import{.catalogue = catalogue});
        // The token's bookmark is planted twice, directly in the paragraph and inside a run; the
        // starts count of 1 below shows that only one of them is counted.
        r.blocks("<w:p>" + c.ppr + "<w:bookmarkStart w:id=\"1\" w:name=\"" + token +
                 "\"/><w:r><w:bookmarkStart w:id=\"2\" w:name=\"" + token + "\"/></w:r></w:p>");
        const auto* seen = r.shared->observations.seen(token);
        ASSERT_NE(seen, nullptr) << c.ppr;
        EXPECT_EQ(seen->codes, c.codes) << c.ppr;
        EXPECT_EQ(seen->starts, 1u) << c.ppr;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
