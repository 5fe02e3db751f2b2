// The paragraph and run writer: inline items, ranges that cross, change and
// comment numbers, and the alignment carrier bookmark. Changed throughout:
// a text is marked xml:space="preserve" only where it begins or ends with
// white space (it was marked always).
#include "codec-ooxml/docx/ruby.h"
#include "codec-ooxml/docx_write/xml_text.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <set>

namespace TAVRINEL_FILE_LOCAL {

using namespace docx_write_test;

// The default author is why the expected elements below carry w:author="A". Nothing else is set on
// the revision, and the expected tags accordingly hold just an id and an author.
Inline change(RevisionKind kind, std::string id, std::string author = "A") {
    Revision r;
    r.kind = kind;
    r.id = std::move(id);
    r.author = std::move(author);
    return Inline::RevisionStart{r};
}

// An end is matched by kind and id together: in the crossing test a Delete end with id "1" does
// not close the open Insert "1".
Inline change_end(RevisionKind kind, std::string id) {
    return Inline::RevisionEnd{kind, std::move(id)};
}

// The second member of LinkStart is the tooltip. It is empty here, so the expected w:hyperlink has
// no w:tooltip attribute.
Inline link(std::string url) {
    return Inline::LinkStart{LinkTarget{LinkTarget::Kind::Url, std::move(url)}, ""};
}

// Each item is written alone in a paragraph, and `out` holds what must stand between <w:p> and
// </w:p>. An empty `out` therefore means that the item leaves no trace at all, not even an empty
// run.
TEST(WriteParagraph, InlineItemsAsRuns) {
    Document doc;
    // The marks of "c7" are written because this key exists in the document. "gone" is never
    // added, which is what makes its three marks disappear.
    doc.comments["c7"] = Comment{};
    CharProps bold;
    bold.bold = true;
    // A NoteRef whose id is left unset is expected as the note's own mark, w:footnoteRef or
    // w:endnoteRef. With an id it becomes a w:footnoteReference that points at that note.
    Inline::NoteRef custom;
    custom.id = "2";
    custom.custom_mark = true;
    Inline::NoteRef end_mark;
    end_mark.endnote = true;
    struct Case {
        Inline item;
        std::string out;
    } cases[] = {
        // Changed: only a text that begins or ends with white space is
        // marked to keep it (it was marked always, and readers drop the white
        // space of a text left unmarked).
        {text("a\tb"), "<w:r><w:t>a&#9;b</w:t></w:r>"},
        {text(" a"), "<w:r><w:t xml:space=\"preserve\"> a</w:t></w:r>"},
        {text("a "), "<w:r><w:t xml:space=\"preserve\">a </w:t></w:r>"},
        {text("\ta"), "<w:r><w:t xml:space=\"preserve\">&#9;a</w:t></w:r>"},
        {text("a\n"), "<w:r><w:t xml:space=\"preserve\">a&#10;</w:t></w:r>"},
        {text(" "), "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>"},
        // Each piece around a w:sym is marked for its own ends.
        {text("a \x0B b"),
         "<w:r><w:t xml:space=\"preserve\">a </w:t></w:r><w:r><w:sym w:font=\"\" w:char=\"000B\"/></w:r>"
         "<w:r><w:t xml:space=\"preserve\"> b</w:t></w:r>"},
        {text("a\x0B b "),
         "<w:r><w:t>a</w:t></w:r><w:r><w:sym w:font=\"\" w:char=\"000B\"/></w:r>"
         "<w:r><w:t xml:space=\"preserve\"> b </w:t></w:r>"},
        {text(" a\x0B"
              "b"),
         "<w:r><w:t xml:space=\"preserve\"> a</w:t></w:r><w:r><w:sym w:font=\"\" w:char=\"000B\"/></w:r>"
         "<w:r><w:t>b</w:t></w:r>"},
        {text("", bold), "<w:r><w:rPr><w:b/></w:rPr><w:t></w:t></w:r>"},
        {text("x\x0By", bold),
         "<w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r>"
         "<w:r><w:rPr><w:b/></w:rPr><w:sym w:font=\"\" w:char=\"000B\"/></w:r>"
         "<w:r><w:rPr><w:b/></w:rPr><w:t>y</w:t></w:r>"},
        {text("\xEF\xBF\xBF"), "<w:r><w:sym w:font=\"\" w:char=\"FFFF\"/></w:r>"},
        // Symbols first, last and side by side: each run carries the properties.
        {text("\x01"
              "a\x02\x03",
              bold),
         "<w:r><w:rPr><w:b/></w:rPr><w:sym w:font=\"\" w:char=\"0001\"/></w:r>"
         "<w:r><w:rPr><w:b/></w:rPr><w:t>a</w:t></w:r>"
         "<w:r><w:rPr><w:b/></w:rPr><w:sym w:font=\"\" w:char=\"0002\"/></w:r>"
         "<w:r><w:rPr><w:b/></w:rPr><w:sym w:font=\"\" w:char=\"0003\"/></w:r>"},
        {Inline::Tab{bold}, "<w:r><w:rPr><w:b/></w:rPr><w:tab/></w:r>"},
        {Inline::Break{BreakType::Line, {}}, "<w:r><w:br/></w:r>"},
        {Inline::Break{BreakType::Page, {}}, "<w:r><w:br w:type=\"page\"/></w:r>"},
        {Inline::Break{BreakType::Column, {}}, "<w:r><w:br w:type=\"column\"/></w:r>"},
        {Inline::Field{FieldKind::Page, {}}, "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>1</w:t></w:r></w:fldSimple>"},
        {Inline::Field{FieldKind::NumPages, {}},
         "<w:fldSimple w:instr=\" NUMPAGES \"><w:r><w:t>1</w:t></w:r></w:fldSimple>"},
        {Inline::NoteRef{}, "<w:r><w:footnoteRef/></w:r>"},
        {end_mark, "<w:r><w:endnoteRef/></w:r>"},
        {custom, "<w:r><w:footnoteReference w:customMarkFollows=\"1\" w:id=\"2\"/></w:r>"},
        {Inline::BookmarkStart{4, "a\"b"}, "<w:bookmarkStart w:id=\"4\" w:name=\"a&quot;b\"/>"},
        {Inline::BookmarkEnd{4}, "<w:bookmarkEnd w:id=\"4\"/>"},
        {Inline::CommentStart{"c7"}, "<w:commentRangeStart w:id=\"7\"/>"},
        {Inline::CommentEnd{"c7"}, "<w:commentRangeEnd w:id=\"7\"/>"},
        {Inline::CommentRef{"c7", {}}, "<w:r><w:commentReference w:id=\"7\"/></w:r>"},
        // Changed: marks of a comment the document does not hold are left out
        // (they were written with the number 0).
        {Inline::CommentStart{"gone"}, ""},
        {Inline::CommentEnd{"gone"}, ""},
        {Inline::CommentRef{"gone", {}}, ""},
        {Inline::LinkEnd{}, ""},
    };
    // "c7" is no number: it follows the largest numeric key, 6.
    doc.comments["6"] = Comment{};
    for (const auto& c : cases) {
        // A new Writer for each case keeps ids and relationships from carrying over. It is built
        // after both comments are in the document, so "c7" is numbered with 6 already known.
        Writer w(doc);
        EXPECT_EQ(w.paragraph(para({c.item})), "<w:p>" + c.out + "</w:p>") << c.out;
    }
}

// A text run as the rule reads: the text split at each character XML cannot
// carry, each piece a w:t (escaped as esc does, marked to keep its white
// space when it begins or ends with some) and each such character a w:sym,
// every run with the same properties.
std::string text_run_reference(const std::string& text, const std::string& rpr, bool deleted) {
    // Inside a deletion the text element changes its name, but a character XML cannot carry stays
    // a w:sym either way.
    const std::string t = deleted ? "w:delText" : "w:t";
    std::string out;
    // Start of the text not yet written out. Everything before `chunk` is already in `out`.
    size_t chunk = 0;
    const auto piece = [&](size_t end) {
        // Symbols side by side, at the start or at the end leave nothing between them, and such an
        // empty piece must not become an empty w:t. For "\x02\x03" the second call gets end ==
        // chunk and returns. The guard also makes front() and back() below valid.
        if (end <= chunk) return;
        const std::string part = text.substr(chunk, end - chunk);
        // These four are the characters XML itself counts as white space. Others, such as a
        // no-break space, do not lead to the mark.
        const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        const bool keep = space(part.front()) || space(part.back());
        out += "<w:r>" + rpr + "<" + t + (keep ? " xml:space=\"preserve\">" : ">") + esc(part) + "</" + t + "></w:r>";
    };
    // The step is the length of the character found, not one byte: "\xEF\xBF\xBF" has to give a
    // single w:sym, so i moves on by 3. n is set back to 1 on each pass, so the loop advances even
    // where illegal_at leaves it alone.
    for (size_t i = 0; i < text.size();) {
        size_t n = 1;
        if (const auto cp = illegal_at(text, i, n)) {
            // The text before the symbol has to go out first, or the runs would change places.
            piece(i);
            // Four hex digits and the terminator are enough: the code points XML 1.0 excludes all
            // lie at or below FFFF.
            char code[5];
            std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(*cp));
            out += "<w:r>" + rpr + "<w:sym w:font=\"\" w:char=\"" + code + "\"/></w:r>";
            // The next piece starts behind the symbol. For "a\x0B b" the symbol is at 1, so
            // piece(1) writes "a", chunk becomes 2, and the last call writes " b" with the mark
            // for its leading space.
            chunk = i + n;
        }
        i += n;
    }
    // Writes what follows the last symbol, or the whole text if there was none. When the text ends
    // with a symbol, chunk equals the size and nothing is added.
    piece(text.size());
    return out;
}

// Compares the writer with the plain character-by-character reference above on random texts. The
// expected string comes from that function, so a change to the splitting or marking rule has to be
// made there as well as in the writer.
TEST(WriteParagraph, SeededTextsSplitAroundSymbolsAsTheRuleReads) {
    // Long enough pieces that symbols, marks and bad bytes fall in and across
    // the blocks the scan reads.
    std::mt19937 rng(57);
    // The NUL is built with a count because a plain "\0" literal would convert to an empty string.
    // "\xD1" and "\x80" are a lead byte and a continuation byte on their own; drawn one after the
    // other they join into one valid character, so the same pieces give both broken and whole
    // sequences.
    const std::string pieces[] = {"lorem ipsum ",
                                  "ж",
                                  "съешь ",
                                  "&",
                                  "\"",
                                  "<",
                                  "\t",
                                  "\x01",
                                  "\x1F",
                                  std::string(1, '\0'),
                                  "\xEF\xBF\xBE",
                                  "\xEF\xBF\xBF",
                                  "\xEF\xBB\xBF",
                                  "\xE4\xB8\xAD",
                                  "\xD1",
                                  "\x80",
                                  "\xF0\x9F\x98\x80",
                                  "0123456789abcdef"};
    CharProps bold;
    bold.bold = true;
    for (int round = 0; round < 2000; ++round) {
        std::string in;
        // The standard fixes the numbers mt19937 yields for a seed, and taking them with % avoids
        // the library distributions, whose results may differ between implementations. A round
        // number printed on failure thus names the same text everywhere.
        const int count = static_cast<int>(rng() % 20);
        for (int k = 0; k < count; ++k) in += pieces[rng() % std::size(pieces)];
        // A count of 0 gives an empty text, on which the two sides differ by design: the writer
        // puts out a run with an empty w:t, as the first test expects, while the reference returns
        // nothing.
        if (in.empty()) continue;
        // Deletion follows round % 3 and bold follows round % 2, so any six rounds in a row cover
        // all four combinations.
        const bool deleted = round % 3 == 0;
        Document doc;
        Writer w(doc);
        std::vector<Inline> inlines;
        // The deletion is left open on purpose of the comparison below: the paragraph's end has to
        // close it, which is why `want` gets a </w:del> although no RevisionEnd is in the list.
        if (deleted) inlines.push_back(change(RevisionKind::Delete, "1"));
        inlines.push_back(text(in, round % 2 ? bold : CharProps{}));
        std::string want = text_run_reference(in, round % 2 ? "<w:rPr><w:b/></w:rPr>" : "", deleted);
        if (deleted) want = "<w:del w:id=\"1\" w:author=\"A\">" + want + "</w:del>";
        ASSERT_EQ(w.paragraph(para(inlines)), "<w:p>" + want + "</w:p>") << round;
    }
}

// para_intent computes just alignment, bidi and numbering, and must agree with the full cascade on
// them. The test states no expected values: cascade_from is the measure, over 5 styles, 4 levels
// and 5 direct layers, 100 combinations in all.
TEST(WriteParaIntent, TakesEachMemberAsTheCascadeDoes) {
    // Layers that set some of the members the writer reads, none, or others.
    const auto layer = [](std::optional<Alignment> a, std::optional<bool> bidi, std::optional<NumRef> num) {
        ParaProps p;
        p.align = a;
        p.bidi = bidi;
        p.numbering = num;
        // Set on each layer made here, though it is none of the three members compared, so that
        // the layers also carry something para_intent does not report.
        p.indent_left = Length{635};
        return p;
    };
    // An unset member differs from one set to false or to NumRef{0, 0}. The layers hold both
    // forms, so treating a set false or zero as "not given" would show up as a difference from the
    // cascade.
    const ParaProps layers[] = {
        {},
        layer(Alignment::Center, true, std::nullopt),
        layer(Alignment::Right, std::nullopt, NumRef{3, 1}),
        layer(std::nullopt, false, NumRef{0, 0}),
        layer(Alignment::Start, false, NumRef{7, 2}),
    };
    // The null level stands for a paragraph without a numbering level. The cast is needed because
    // a braced list in a range-for must have elements of one type, and a bare nullptr has a type
    // of its own.
    for (const ParaProps& styles : layers)
        for (const ParaProps* level : {static_cast<const ParaProps*>(nullptr), &layers[0], &layers[1], &layers[3]})
            for (const ParaProps& direct : layers) {
                // Both computations start from this same base, so a difference can come just from
                // how the level and the direct properties are laid over it.
                StyleSheet::ParaBase base;
                base.apply(styles);
                const ParaCascade cascade = StyleSheet::cascade_from(base, level, direct);
                const ParaIntent intent = para_intent(base.props, level, direct);
                EXPECT_EQ(intent.align, cascade.props.align);
                EXPECT_EQ(intent.bidi, cascade.props.bidi);
                EXPECT_EQ(intent.numbering, cascade.props.numbering);
            }
}

// No properties means no w:pPr element either, and the paragraph is written as two tags rather
// than as a self-closing one.
TEST(WriteParagraph, EmptyParagraphIsOpenAndClose) {
    Document doc;
    EXPECT_EQ(Writer(doc).paragraph(Paragraph{}), "<w:p></w:p>");
}

// The deletion reaches the field code too, which turns into w:delInstrText. After the matching
// end, "kept" is back in a plain w:t. The lock and dirty flags belong to the begin mark alone and
// are not repeated on the separator or the end.
TEST(WriteParagraph, DeletedTextAndInstructionsUseTheDeletionElements) {
    Document doc;
    Inline::FieldStart field;
    field.code = " PAGE ";
    field.locked = true;
    field.dirty = true;
    const std::string out =
        Writer(doc).paragraph(para({change(RevisionKind::Delete, "3"), text("gone"), field, Inline::FieldSeparator{},
                                    Inline::FieldEnd{}, change_end(RevisionKind::Delete, "3"), text("kept")}));
    EXPECT_EQ(out,
              "<w:p><w:del w:id=\"3\" w:author=\"A\"><w:r><w:delText>gone</w:delText></w:r>"
              "<w:r><w:fldChar w:fldCharType=\"begin\" w:fldLock=\"1\" w:dirty=\"1\"/></w:r>"
              "<w:r><w:delInstrText xml:space=\"preserve\"> PAGE </w:delInstrText></w:r>"
              "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
              "</w:del><w:r><w:t>kept</w:t></w:r></w:p>");
}

// A FieldStart that holds an OdfField hides itself, its separator and its end, and leaves the
// result text as an ordinary run. Hiding depends on such a start being open: in the second
// paragraph the same two markers have no start and are written.
TEST(WriteParagraph, PreservedOdfFieldSuppressesItsMarkersButStrayMarkersStayWritten) {
    Document doc;
    Inline::FieldStart odf;
    // Having a value here is what counts; a default OdfField is enough to suppress the markers.
    odf.odf = fields::OdfField{};
    EXPECT_EQ(Writer(doc).paragraph(para({odf, Inline::FieldSeparator{}, text("r"), Inline::FieldEnd{}})),
              "<w:p><w:r><w:t>r</w:t></w:r></w:p>");
    EXPECT_EQ(Writer(doc).paragraph(para({Inline::FieldSeparator{}, Inline::FieldEnd{}})),
              "<w:p><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>"
              "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>");
}

TEST(WriteParagraph, HyperlinksShareTheirRelationshipAndCloseBeforeTheNext) {
    Document doc;
    // One Writer for the whole paragraph, because the relationships gathered in w.part are checked
    // after writing.
    Writer w(doc);
    // A link to a bookmark goes out as w:anchor and takes no relationship, which is why three
    // links end up with one entry below. Both the anchor and the tooltip are escaped for an
    // attribute.
    Inline internal = Inline::LinkStart{LinkTarget{LinkTarget::Kind::Bookmark, "_Toc&1"}, "tip \"q\""};
    EXPECT_EQ(w.paragraph(para({link("https://a.test/?x=1&y=2"), text("a"), link("https://a.test/?x=1&y=2"), text("b"),
                                internal, text("c")})),
              "<w:p><w:hyperlink r:id=\"rId1\" w:history=\"1\"><w:r><w:t>a</w:t></w:r>"
              "</w:hyperlink><w:hyperlink r:id=\"rId1\" w:history=\"1\"><w:r><w:t>b</w:t>"
              "</w:r></w:hyperlink><w:hyperlink w:anchor=\"_Toc&amp;1\" w:tooltip=\"tip &quot;q&quot;\" "
              "w:history=\"1\"><w:r><w:t>c</w:t></w:r></w:hyperlink></w:p>");
    // ASSERT, not EXPECT, since the next line indexes entry 0 and must not run on an empty list.
    ASSERT_EQ(w.part.rels().entries().size(), 1u);
    EXPECT_TRUE(w.part.rels().entries()[0].external);
}

// Changed: crossing ranges used to close elements out of order.
TEST(WriteParagraph, CrossingRangesCloseAndReopenSoThePartStaysWellFormed) {
    // XML elements must nest, but links and changes may overlap. To end an outer range, the inner
    // ones are closed, the outer one is closed, and the inner ones are opened again with the same
    // id. In the first case LinkEnd arrives while insertion 1 is open, so the output runs
    // </w:ins></w:hyperlink><w:ins w:id="1" ...> and "b" is still inserted text.
    Document doc;
    struct Case {
        std::vector<Inline> items;
        std::string out;
    } cases[] = {
        {{link("u"), change(RevisionKind::Insert, "1"), text("a"), Inline::LinkEnd{}, text("b"),
          change_end(RevisionKind::Insert, "1")},
         "<w:hyperlink r:id=\"rId1\" w:history=\"1\"><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>"
         "a</w:t></w:r></w:ins></w:hyperlink><w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>"
         "b</w:t></w:r></w:ins>"},
        // A change end naming an outer change closes it there, not at the end.
        {{change(RevisionKind::Insert, "1"), change(RevisionKind::Delete, "2"), text("a"),
          change_end(RevisionKind::Insert, "1"), text("b"), change_end(RevisionKind::Delete, "2"), text("c")},
         "<w:ins w:id=\"1\" w:author=\"A\"><w:del w:id=\"2\" w:author=\"A\"><w:r><w:delText>"
         "a</w:delText></w:r></w:del></w:ins><w:del w:id=\"2\" w:author=\"A\"><w:r>"
         "<w:delText>b</w:delText></w:r></w:del><w:r><w:t>"
         "c</w:t></w:r>"},
        // An end naming no open change is ignored; what is open closes at the end.
        {{change(RevisionKind::Insert, "1"), text("a"), change_end(RevisionKind::Delete, "1"), text("b")},
         "<w:ins w:id=\"1\" w:author=\"A\"><w:r><w:t>a</w:t></w:r><w:r><w:t>"
         "b</w:t></w:r></w:ins>"},
        // A new link while a change opened inside the old one is still open.
        {{link("u"), change(RevisionKind::MoveTo, "5"), text("a"), link("v"), text("b")},
         "<w:hyperlink r:id=\"rId1\" w:history=\"1\"><w:moveTo w:id=\"5\" w:author=\"A\"><w:r><w:t>"
         "a</w:t></w:r></w:moveTo></w:hyperlink><w:moveTo w:id=\"5\" w:author=\"A\">"
         "<w:hyperlink r:id=\"rId2\" w:history=\"1\"><w:r><w:t>b</w:t></w:r>"
         "</w:hyperlink></w:moveTo>"},
    };
    for (const auto& c : cases) {
        // Relationship ids start over with each Writer, so the first link of a case is rId1. In
        // the last case "u" takes rId1 and "v" gets rId2.
        Writer w(doc);
        const std::string out = w.paragraph(para(c.items));
        EXPECT_EQ(out, "<w:p>" + c.out + "</w:p>");
        EXPECT_TRUE(well_formed(out)) << out;
    }
}

// Changed: change ids that are not decimal numbers were written as they are.
TEST(WriteParagraph, ChangeIdsThatAreNotNumbersGetNumbersAboveTheLargest) {
    // Numbers for changes are shared by the whole document, notes included. The largest decimal id
    // is 12, so the others follow in key order: "a" from the footnote gets 13 and "r&b" from the
    // section gets 14.
    Document doc;
    Section s;
    s.blocks.push_back(para({change(RevisionKind::Insert, "r&b"), change_end(RevisionKind::Insert, "r&b"),
                             change(RevisionKind::Insert, "12"), change_end(RevisionKind::Insert, "12")}));
    // "-3" counts as a decimal number here and is written unchanged, unlike a negative comment
    // key. Neither deletion has an end, so the second nests in the first and both close with the
    // paragraph.
    Paragraph in_note = para({change(RevisionKind::Delete, "-3"), change(RevisionKind::Delete, "a")});
    doc.footnotes["1"] = {in_note};
    doc.sections.push_back(s);
    // The map lists just the ids that need replacing. "12" and "-3" are absent from it and keep
    // their own text.
    const auto numbers = change_numbers(doc);
    EXPECT_EQ(numbers, (std::map<std::string, std::string, std::less<>>{{"a", "13"}, {"r&b", "14"}}));
    Writer w(doc);
    const std::string out = w.blocks(doc.sections[0].blocks);
    EXPECT_EQ(out, "<w:p><w:ins w:id=\"14\" w:author=\"A\"></w:ins><w:ins w:id=\"12\" w:author=\"A\"></w:ins></w:p>");
    EXPECT_EQ(w.blocks(doc.footnotes["1"]),
              "<w:p><w:del w:id=\"-3\" w:author=\"A\"><w:del w:id=\"13\" w:author=\"A\"></w:del></w:del></w:p>");
}

// The free numbers start one above the largest numeric key, or at 0 when there is none. With "3",
// "x" and "a" the largest is 3, so "a" gets 4 and "x" gets 5, whatever order they were added in. A
// negative key is not taken as a number, and neither is 99999999999999999999, which does not fit
// into 64 bits; it gets 8, following 7.
TEST(WriteCommentNumbers, NumericKeysKeepTheirNumberOthersFollowInKeyOrder) {
    struct Case {
        std::vector<std::string> keys;
        std::map<std::string, uint64_t, std::less<>> numbers;
    } cases[] = {
        {{"3", "x", "a"}, {{"3", 3}, {"a", 4}, {"x", 5}}},
        {{"x", "y"}, {{"x", 0}, {"y", 1}}},
        {{"-2", "1"}, {{"-2", 2}, {"1", 1}}},
        // Keys naming one number no longer share it: the plain form keeps
        // it, or else the first in key order, and the others follow.
        {{"+4", "04"}, {{"+4", 4}, {"04", 5}}},
        {{"1", "+1", "01"}, {{"+1", 2}, {"01", 3}, {"1", 1}}},
        {{"0", "00"}, {{"0", 0}, {"00", 1}}},
        {{"-2"}, {{"-2", 0}}},
        {{"99999999999999999999", "7"}, {{"7", 7}, {"99999999999999999999", 8}}},
    };
    for (const auto& c : cases) {
        Document doc;
        for (const auto& k : c.keys) doc.comments[k] = Comment{};
        EXPECT_EQ(comment_numbers(doc), c.numbers);
    }
}

// The picture `a` is used twice: its relationship is shared, so two entries serve three pictures,
// while the drawing id must differ for each use and runs 1, 2, 3.
TEST(WriteParagraph, PictureRelationshipDrawingIdsAndCrop) {
    Document doc;
    Writer w(doc);
    Inline::Picture a;
    // Targets are relative to the word folder, where the part lies. The leading "word/" is dropped
    // for this picture, and "media/x.png", which is outside that folder, gets "../" in front.
    a.media = "word/media/image1.png";
    a.width = Length{914400};
    // An extent cannot be negative, so this height comes out as cy="0".
    a.height = Length{-5};
    a.alt = "d<1>";
    Inline::Picture b;
    b.media = "media/x.png";
    // The order is left, top, right, bottom. The negative right value is passed through as it is,
    // unlike the negative height.
    b.crop = {1000, 0, -2000, 0};
    const std::string out = w.paragraph(para({a, b, a}));
    EXPECT_EQ(w.part.rels().entries()[0].target, "media/image1.png");
    EXPECT_EQ(w.part.rels().entries()[1].target, "../media/x.png");
    EXPECT_EQ(w.part.rels().entries().size(), 2u);
    EXPECT_NE(out.find("<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"914400\" "
                       "cy=\"0\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:docPr id=\"1\" "
                       "name=\"Picture 1\" descr=\"d&lt;1&gt;\"/><wp:cNvGraphicFramePr/><a:graphic>"),
              std::string::npos);
    EXPECT_NE(out.find("<a:blip r:embed=\"rId2\"/><a:srcRect l=\"1000\" t=\"0\" r=\"-2000\" b=\"0\"/>"),
              std::string::npos);
    EXPECT_NE(out.find("<wp:docPr id=\"3\" name=\"Picture 3\""), std::string::npos);
    // Without a crop no a:srcRect is written, so none may follow the blip of `a`.
    EXPECT_EQ(out.find("<a:blip r:embed=\"rId1\"/><a:srcRect"), std::string::npos);
    EXPECT_TRUE(well_formed(out));
}

// Drawing ids follow document order even when drawings nest. The shape must take id 1 before its
// text is written, as writing the text hands out 2 to the inner picture; the picture after the
// shape gets 3.
TEST(WriteParagraph, ShapeTakesItsIdBeforeTheDrawingsOfItsText) {
    Document doc;
    Writer w(doc);
    Shape s;
    Inline::Picture inner;
    inner.media = "word/media/a.png";
    s.blocks.push_back(para({inner}));
    Inline::Picture after;
    after.media = "word/media/a.png";
    const std::string out = w.paragraph(para({Inline::Shape{s}, after}));
    const size_t shape = out.find("<wp:docPr id=\"1\" name=\"Shape 1\" descr=\"\"/>");
    const size_t in_box = out.find("<wp:docPr id=\"2\" name=\"Picture 2\"");
    const size_t next = out.find("<wp:docPr id=\"3\" name=\"Picture 3\"");
    // These have to stop the test: npos is the largest size_t, so the comparison of positions
    // below would also hold if the inner picture were not found.
    ASSERT_NE(shape, std::string::npos);
    ASSERT_NE(in_box, std::string::npos);
    ASSERT_NE(next, std::string::npos);
    EXPECT_LT(shape, in_box);
    EXPECT_NE(out.find("<wps:txbx><w:txbxContent><w:p>"), std::string::npos);
    EXPECT_TRUE(well_formed(out));
}

// The kept XML refers to relationships by id, and those ids may clash with ones in the new part.
// Each gets a new id, and the references in the XML are changed to match. The first output also
// shows that a chart is wrapped in a run, while the second shows math standing directly in the
// paragraph.
TEST(WriteParagraph, ForeignContentGetsNewIdsWithoutChainedRenaming) {
    Document doc;
    Writer w(doc);
    w.part.rels().add("image", "media/first.png");  // rId1 is taken already
    Foreign f;
    f.kind = ForeignKind::Chart;
    // "rIdF1x" begins with the old id "rIdF1" but names no entry, so it must survive untouched.
    // Replacing by plain substring would turn it into "rId2x".
    f.xml = "<c:chart xmlns:c=\"urn:c\" a=\"rIdF1\" b=\"rIdF2\" c=\"rIdF1x\"/>";
    f.rels = {{"rIdF1", "chart", "word/charts/chart1.xml", false}, {"rIdF2", "hyperlink", "https://e.test", true}};
    EXPECT_EQ(w.paragraph(para({Inline::Foreign{f}})),
              "<w:p><w:r><c:chart xmlns:c=\"urn:c\" a=\"rId2\" b=\"rId3\" c=\"rIdF1x\"/></w:r></w:p>");
    // Old ids that equal the new ones of other entries are not renamed twice.
    Writer w2(doc);
    // The new ids are handed out in list order, so old rId2 becomes rId1 and old rId1 becomes
    // rId2. Replacing one after the other would first make both attributes rId1 and then both
    // rId2; the renaming has to look at the old text once.
    Foreign g;
    g.kind = ForeignKind::Math;
    g.xml = "<m:oMath xmlns:m=\"urn:m\" a=\"rId2\" b=\"rId1\"/>";
    g.rels = {{"rId2", "image", "word/media/a.png", false}, {"rId1", "image", "word/media/b.png", false}};
    EXPECT_EQ(w2.paragraph(para({Inline::Foreign{g}})),
              "<w:p><m:oMath xmlns:m=\"urn:m\" a=\"rId1\" b=\"rId2\"/></w:p>");
}

// A guide is held as a w:ruby element without its base, followed by the base as ordinary items and
// then an end mark. The writer has to hold back the closing tag of the kept XML, put the items
// into a w:rubyBase and close the element after them.
TEST(WriteParagraph, RubyGuideGoesBackAroundItsBase) {
    const std::string w = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
    CharProps bold;
    bold.bold = true;
    // The bold belongs to the run around the guide. The runs of the base keep their own
    // properties, so in the first case "東" is plain and "京" is bold.
    const auto guide = [&](std::string xml) {
        Foreign f;
        f.xml = std::move(xml);
        f.props = bold;
        return Inline(Inline::Foreign{f});
    };
    const Inline reading = guide(
        "<w:ruby " + w + "><w:rubyPr><w:hps w:val=\"10\"/></w:rubyPr><w:rt><w:r><w:t>とう</w:t></w:r></w:rt></w:ruby>");
    const Inline end = Inline::Foreign{codec_ooxml::docx::ruby::end_mark()};
    // Everything up to where the base begins: the kept XML without its end tag, which appears in
    // `close` instead.
    const std::string open = "<w:r><w:rPr><w:b/></w:rPr><w:ruby " + w +
                             "><w:rubyPr><w:hps w:val=\"10\"/></w:rubyPr><w:rt><w:r><w:t>とう</w:t></w:r></w:rt>"
                             "<w:rubyBase>";
    const std::string close = "</w:rubyBase></w:ruby></w:r>";
    struct Case {
        std::vector<Inline> items;
        std::string out;
    };
    // Two cases hold an end mark with no guide open, one after a link has ended the base and one
    // at the start of a paragraph; both write nothing for it. A self-closing guide has to be
    // opened up to take a base, and the closing tag keeps the prefix the guide came with, though
    // the base inside uses w:. The element is told by its whole name, as w:rubyBase also begins
    // with "w:ruby".
    const Case cases[] = {
        {{reading, text("東"), Inline::Tab{}, text("京", bold), end, text("!")},
         open + "<w:r><w:t>東</w:t></w:r><w:r><w:tab/></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>京</w:t></w:r>" + close +
             "<w:r><w:t>!</w:t></w:r>"},
        // A base holds runs only: a link ends it where it starts.
        {{reading, text("a"), link("https://e.test"), text("b"), end},
         open + "<w:r><w:t>a</w:t></w:r>" + close +
             "<w:hyperlink r:id=\"rId1\" w:history=\"1\"><w:r><w:t>b</w:t></w:r></w:hyperlink>"},
        // One without its end closes with the paragraph, inside its change.
        {{change(RevisionKind::Insert, "1"), reading, text("a")},
         "<w:ins w:id=\"1\" w:author=\"A\">" + open + "<w:r><w:t>a</w:t></w:r>" + close + "</w:ins>"},
        {{end, text("a")}, "<w:r><w:t>a</w:t></w:r>"},
        // A guide under any prefix, and one with nothing but its element.
        {{guide("<ns0:ruby xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><ns0:rt/>"
                "</ns0:ruby>"),
          text("a"), end},
         "<w:r><w:rPr><w:b/></w:rPr><ns0:ruby xmlns:ns0=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
         "main\"><ns0:rt/><w:rubyBase><w:r><w:t>a</w:t></w:r></w:rubyBase></ns0:ruby></w:r>"},
        {{guide("<w:ruby " + w + "/>"), text("a"), end},
         "<w:r><w:rPr><w:b/></w:rPr><w:ruby " + w + "><w:rubyBase><w:r><w:t>a</w:t></w:r></w:rubyBase></w:ruby></w:r>"},
        // Kept XML of another element is no guide.
        {{guide("<w:rubyBase " + w + "><w:r/></w:rubyBase>"), text("a")},
         "<w:r><w:rPr><w:b/></w:rPr><w:rubyBase " + w + "><w:r/></w:rubyBase></w:r><w:r><w:t>a</w:t></w:r>"},
    };
    for (const Case& c : cases) {
        Document doc;
        Writer writer(doc);
        const std::string out = writer.paragraph(para(c.items));
        EXPECT_EQ(out, "<w:p>" + c.out + "</w:p>");
        EXPECT_TRUE(well_formed(out)) << out;
    }
}

// The section properties arrive as finished XML and are put into the w:pPr of the paragraph.
// WordprocessingML fixes the order of the children there, so they have to come after w:jc and not
// simply at the front.
TEST(WriteParagraph, SectionPropertiesGoLastInsideThePropertiesOfTheParagraph) {
    Document doc;
    Writer w(doc);
    Paragraph p = para({text("x")});
    p.props.align = Alignment::Center;
    std::string out;
    w.part.paragraph(out, p, "<w:sectPr></w:sectPr>");
    EXPECT_EQ(out,
              "<w:p><w:pPr><w:jc w:val=\"center\"/><w:sectPr></w:sectPr></w:pPr><w:r><w:t>"
              "x</w:t></w:r></w:p>");
}

// Neither paragraph sets an alignment of its own. Centering from the style is written out as w:jc,
// with a zq:alignment that marks it as inherited so that it can be told from a direct setting.
// Left from the style adds nothing beyond the style name.
TEST(WriteParagraph, InheritedAlignmentIsWrittenWhereTheCascadeIsNotPlainLeftOrRight) {
    Document doc;
    Style centered;
    centered.id = "C";
    centered.para_props.align = Alignment::Center;
    Style left;
    left.id = "L";
    left.para_props.align = Alignment::Left;
    doc.styles.styles = {{"C", centered}, {"L", left}};
    struct Case {
        std::optional<std::string> style;
        std::optional<uint8_t> compat;
        std::string ppr;
    } cases[] = {
        {"C", std::nullopt,
         "<w:pPr><w:pStyle w:val=\"C\"/><w:jc w:val=\"center\"/><zq:alignment value=\"inherited\" "
         "token=\"C\"/></w:pPr>"},
        {"L", std::nullopt, "<w:pPr><w:pStyle w:val=\"L\"/></w:pPr>"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        Paragraph p;
        p.style = c.style;
        EXPECT_EQ(Writer(doc).paragraph(p), "<w:p>" + c.ppr + "</w:p>");
    }
}

// With compat_mode 12 a start alignment goes out as "left". In a bidi paragraph left is written as
// "right", and zq:alignment records that the physical side is left.
TEST(WriteParagraph, StartInLegacyModeIsLeftAndLeftInMirroredLegacyIsRight) {
    Document doc;
    doc.settings.compat_mode = 12;
    Paragraph start;
    start.props.align = Alignment::Start;
    EXPECT_EQ(Writer(doc).paragraph(start), "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:p>");
    Paragraph left;
    left.props.align = Alignment::Left;
    left.props.bidi = true;
    EXPECT_EQ(Writer(doc).paragraph(left),
              "<w:p><w:pPr><w:bidi/><w:jc w:val=\"right\"/><zq:alignment "
              "value=\"physical-left\" token=\"E\"/></w:pPr></w:p>");
    // Without a compatibility mode the same paragraph keeps "start", so the result depends on the
    // document's settings and not on the paragraph alone.
    doc.settings.compat_mode.reset();
    EXPECT_EQ(Writer(doc).paragraph(start), "<w:p><w:pPr><w:jc w:val=\"start\"/></w:pPr></w:p>");
}

TEST(WriteCarrier, BookmarkAndRowForOwnLeftAndRightOnlyWhileActive) {
    Document doc;
    doc.numbering.nums[4] = numbering::Num{};
    doc.numbering.abstracts[0].levels[0] = numbering::Level{};
    Paragraph left;
    left.props.align = Alignment::Left;
    left.style = "S&1";
    Paragraph center;
    center.props.align = Alignment::Center;
    Paragraph listed;
    listed.props.numbering = NumRef{4, 0};

    // Until activate() is called no bookmark is written, even for a paragraph that would otherwise
    // get one.
    Writer inactive(doc);
    EXPECT_EQ(inactive.paragraph(left).find("bookmarkStart"), std::string::npos);

    Writer w(doc);
    w.activate();
    // Large enough that the budget plays no part in this test.
    w.alignment.row_budget = 1 << 20;
    // Ids 0 and 1 are taken, so the new bookmark gets 2. In the same way the name ending in 0 is
    // taken on the next line, and the first free one ends in 1.
    w.alignment.bookmark_ids = {0, 1};
    w.alignment.bookmark_names = {"_zqalign1_LS_000000000000000000000000"};
    const std::string out = w.paragraph(left);
    EXPECT_EQ(out,
              "<w:p><w:pPr><w:pStyle w:val=\"S&amp;1\"/><w:jc w:val=\"left\"/><zq:alignment "
              "value=\"physical-left\" token=\"S\"/></w:pPr><w:bookmarkStart w:id=\"2\" "
              "w:name=\"_zqalign1_LS_000000000000000000000001\"/><w:bookmarkEnd w:id=\"2\"/></w:p>");
    // The rows as the part stores them: escaped once more for the property value.
    const std::string first_row =
        "<zq:bookmark name=\"_zqalign1_LS_000000000000000000000001\" style=\"S&amp;1\" "
        "table=\"\" num=\"\" level=\"\" value=\"L\"/>";
    EXPECT_EQ(w.alignment.rows, codec_ooxml::alignment_intent::esc(first_row));
    EXPECT_TRUE(w.alignment.holding_rows);
    // A centered paragraph gets no bookmark and no row either: the last check finds just the rows
    // of the other two.
    EXPECT_EQ(w.paragraph(center).find("bookmarkStart"), std::string::npos);
    // No own alignment but a list: kind "I", and the word for no alignment is "start".
    const std::string inherited = w.paragraph(listed);
    // The counter in the name runs on across the different prefixes: this is the first "IS" name,
    // yet it ends in 2 because the "LS" name used 1.
    EXPECT_NE(inherited.find("w:name=\"_zqalign1_IS_000000000000000000000002\""), std::string::npos) << inherited;
    EXPECT_EQ(w.alignment.rows,
              codec_ooxml::alignment_intent::esc(
                  first_row + "<zq:bookmark name=\"_zqalign1_IS_000000000000000000000002\" style=\"\" "
                              "table=\"\" num=\"4\" level=\"0\" value=\"none\"/>"));
}

// A bookmark and its row go together: when the row no longer fits, the bookmark is left out as
// well. Two rows of 169 bytes would need 338, more than the 200 allowed, so the second paragraph
// is written without one.
TEST(WriteCarrier, SpentBudgetLeavesLaterParagraphsWithoutBookmark) {
    Document doc;
    Paragraph right;
    right.props.align = Alignment::Right;
    Writer w(doc);
    w.activate();
    // The row has 103 characters. Escaping adds 5 for each of its 12 quotes and 3 each for "<" and
    // ">", which makes 169, so the budget counts the escaped form.
    w.alignment.row_budget = 200;  // one row escaped is 169 bytes
    const std::string first = w.paragraph(right);
    EXPECT_NE(first.find("_zqalign1_RE_"), std::string::npos) << first;
    EXPECT_EQ(w.paragraph(right).find("bookmarkStart"), std::string::npos);
    EXPECT_EQ(w.alignment.rows, codec_ooxml::alignment_intent::esc(
                                    "<zq:bookmark name=\"_zqalign1_RE_000000000000000000000000\" style=\"\" "
                                    "table=\"\" num=\"\" level=\"\" value=\"R\"/>"));
}

// Bookmark ids end at 4294967295, the largest 32-bit value. Past it paragraphs go without a
// bookmark; starting again at 0 could repeat an id already given out.
TEST(WriteCarrier, IdsStopAtTheTopOfTheirRange) {
    Document doc;
    Paragraph right;
    right.props.align = Alignment::Right;
    const struct {
        // Wider than the ids in the census, so that a value one past the top can be held without
        // wrapping to 0.
        uint64_t next;
        std::set<uint32_t> census;
        std::vector<std::string> ids;  // of the bookmarks of three paragraphs in turn
    } cases[] = {
        {4294967294, {}, {"4294967294", "4294967295", ""}},
        {4294967294, {4294967295}, {"4294967294", "", ""}},
        {4294967295, {}, {"4294967295", "", ""}},
        {4294967290, {4294967290, 4294967291, 4294967293, 4294967294}, {"4294967292", "4294967295", ""}},
    };
    for (const auto& c : cases) {
        Writer w(doc);
        w.activate();
        w.alignment.row_budget = 1 << 20;
        w.alignment.next_id = c.next;
        // Ids in the census are stepped over. In the last case 4294967290 and 4294967291 are
        // taken, giving 4294967292; the next two are taken as well, giving 4294967295, and then
        // none is left.
        w.alignment.bookmark_ids = c.census;
        // The three paragraphs go through the same Writer, so each continues from the id before
        // it. An empty string means that no bookmark is expected.
        for (const std::string& id : c.ids) {
            const std::string out = w.paragraph(right);
            if (id.empty())
                EXPECT_EQ(out.find("bookmarkStart"), std::string::npos) << c.next << " " << out;
            else
                EXPECT_NE(out.find("<w:bookmarkStart w:id=\"" + id + "\""), std::string::npos) << c.next << " " << out;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
