// One paragraph as ODF: white space, splits at breaks, links, notes,
// pictures, tracked changes and preserved fields.
#include <gtest/gtest.h>

#include <clocale>
#include <random>

#include "change_list.h"
#include "codec-odf/package/odt_writer.h"
#include "codec-odf/ruby_marks.h"
#include "picture_bytes.h"
#include "read_support.h"
#include "reference_support.h"
#include "tavrinel-unicode/utf.h"
#include "write_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace write_support;

// Writes a single paragraph through the fixture's body writer. Automatic styles and change regions
// collect in the fixture, so a test can look at them after the call, and a new fixture per case
// makes generated names start again at P1, r1 or n1.
std::string one(Fixture& f, const Paragraph& p) {
    return f.body({p});
}

TEST(WhiteSpaceTest, SpacesTabsAndBreaks) {
    // A space stays literal only between a word and something that follows in the same run. In "a
    // b" the first is literal and the other two become one element with a count of 2. At the end
    // of a run the space turns into an element even when the next run starts with a word, and so
    // does one after a tab or line break. U+2028 counts as a line break, and the control character
    // \x01 disappears.
    const struct {
        std::vector<Inline> inlines;
        std::string expected;
    } cases[] = {
        {{text("a  b")}, "<text:p>a <text:s/>b</text:p>"},
        {{text("a   b")}, R"(<text:p>a <text:s text:c="2"/>b</text:p>)"},
        {{text("a "), text("b")}, "<text:p>a<text:s/>b</text:p>"},
        {{text(" a")}, "<text:p><text:s/>a</text:p>"},
        {{text("a\t b")}, "<text:p>a<text:tab/><text:s/>b</text:p>"},
        {{text("a\n b")}, "<text:p>a<text:line-break/><text:s/>b</text:p>"},
        {{text("a\u2028b")}, "<text:p>a<text:line-break/>b</text:p>"},
        {{text("a"), Inline::Tab{}, text(" b")}, "<text:p>a<text:tab/><text:s/>b</text:p>"},
        {{text("a"), Inline::Break{BreakType::Line, {}}, text(" b")}, "<text:p>a<text:line-break/><text:s/>b</text:p>"},
        {{text("<&\">\x01")}, "<text:p>&lt;&amp;&quot;&gt;</text:p>"},
        {{text("a b c")}, "<text:p>a b c</text:p>"},
        {{text("  ")}, R"(<text:p><text:s text:c="2"/></text:p>)"},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(one(f, para(c.inlines)), c.expected);
    }
}

// Words with single spaces between them are written in one piece: the
// spaces at either end of such a piece and next to other white space still
// follow the rule.
TEST(WhiteSpaceTest, SingleSpacesBetweenWords) {
    // A dropped character still parts the spaces around it: with U+FFFF in the middle, both
    // neighbours stay literal and two spaces stand side by side. U+2029 is kept as ordinary text,
    // unlike U+2028. The literal with \x01 is split in two because a hex escape would otherwise
    // swallow the "b" after it.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"a b  c", "<text:p>a b <text:s/>c</text:p>"},
        {"a b c ", "<text:p>a b c<text:s/></text:p>"},
        {"a &b <c", "<text:p>a &amp;b &lt;c</text:p>"},
        {"a \tb", "<text:p>a <text:tab/>b</text:p>"},
        {"a \nb", "<text:p>a <text:line-break/>b</text:p>"},
        {"a \u2028b", "<text:p>a <text:line-break/>b</text:p>"},
        {"a \u20ac b", "<text:p>a \u20ac b</text:p>"},
        {"a \u2029 b", "<text:p>a \u2029 b</text:p>"},
        {"a \x01"
         "b c",
         "<text:p>a b c</text:p>"},
        {"a \xEF\xBF\xBF b", "<text:p>a  b</text:p>"},
        {" a b", "<text:p><text:s/>a b</text:p>"},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(one(f, para({text(c.text)})), c.expected) << c.text;
    }
}

// The rule one character at a time: a space is literal after a word when
// something other than spaces follows in the run; tabs and line breaks are
// elements; markup is referenced and what XML cannot hold is dropped.
std::string white_space_reference(std::string_view text) {
    std::string out = "<text:p>";
    const std::size_t last = text.find_last_not_of(' ');
    // One past the last character that is not a space, or 0 for a run of spaces alone. In "a b" it
    // is 3, in "a " it is 1; spaces beyond it trail the run and cannot be literal.
    const std::size_t boundary = last == std::string_view::npos ? 0 : last + 1;
    // Starts true so that a space at the very beginning is counted rather than written literally.
    bool after_space = true;
    std::size_t pending = 0;
    // Writes the spaces held back so far as one element, with a count only when there is more than
    // one, and resets the counter. It has to run before the next character is added, or the spaces
    // would land after it.
    auto flush = [&] {
        if (pending == 1) out += "<text:s/>";
        if (pending > 1) out += "<text:s text:c=\"" + std::to_string(pending) + "\"/>";
        pending = 0;
    };
    for (std::size_t i = 0; i < text.size();) {
        std::size_t next = i;
        // Decoding moves next past one whole character. The original bytes are kept beside the
        // code point, so text is copied through without being encoded again.
        const char32_t c = tavrinel_unicode::utf::next_utf8(text, next);
        const std::string_view bytes = text.substr(i, next - i);
        i = next;
        if (c == ' ') {
            // Here i already points past the space. In "a " the space sits at 1, i is 2 and the
            // boundary 1, so it is held back; in "a b" i is 2 and the boundary 3, so it is written
            // as it is.
            if (after_space || i > boundary) {
                ++pending;
            } else {
                out += ' ';
            }
            after_space = true;
            continue;
        }
        flush();
        // Tabs and line breaks count as white space for the next space; other characters end the
        // stretch. That includes the ones dropped below, which is why a space after U+FFFF can be
        // literal.
        after_space = c == '\t' || c == '\n' || c == 0x2028;
        if (c == '\t') {
            out += "<text:tab/>";
        } else if (c == '\n' || c == 0x2028) {
            out += "<text:line-break/>";
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            // Tab and line feed were dealt with above, so of the characters below 0x20 the
            // carriage return alone is left to pass.
            out += "&quot;";
        } else if ((c >= 0x20 || c == '\r') && c != 0xFFFE && c != 0xFFFF) {
            out += bytes;
        }
    }
    // Trailing spaces have no later character to trigger the flush, so they are written here.
    flush();
    return out + "</text:p>";
}

// Generated runs long enough to span several of the blocks the text is
// scanned in, with every kind of character at every place in a block.
TEST(WhiteSpaceTest, GeneratedRunsFollowTheRule) {
    // The first and third entries are picked by index below, so reordering the list changes what
    // the runs are mostly made of.
    const std::string_view pieces[] = {"a", "bc", " ",      "  ",     "\t",     "\n",           "&",
                                       "<", ">",  "\"",     "\x01",   "\r",     "\u2028",       "\u2029",
                                       "ё", "€",  "\uFFFF", "\uFFFE", "\uFFFD", "\xEF\xBF\xBD", "word "};
    // A fixed seed with this generator gives the same runs each time, so a failing run can be
    // repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string run;
        // Between 0 and 39 pieces. A length of 0 checks the empty run as well, which should give
        // an opening and a closing tag with nothing between.
        const int length = static_cast<int>(rng() % 40);
        for (int k = 0; k < length; ++k) {
            // Mostly words and single spaces, as real text is.
            const std::size_t pick = rng() % 3 ? (rng() % 2 ? 0 : 2) : rng() % std::size(pieces);
            // About two picks in three are either "a" or a single space, indexes 0 and 2; the rest
            // are drawn from the whole list.
            run += pieces[pick];
        }
        Fixture f;
        EXPECT_EQ(one(f, para({text(run)})), white_space_reference(run)) << run;
    }
}

TEST(BreakTest, PageAndColumnSplits) {
    Inline page = Inline::Break{BreakType::Page, {}};
    Inline column = Inline::Break{BreakType::Column, {}};
    // The two breaks differ at the start of a paragraph. A page break with only a bookmark before
    // it causes no split and becomes the paragraph's own break-before; a leading column break
    // leaves an empty paragraph ahead of it. A link that spans a split is closed in the first
    // paragraph and opened again in the second with the same target and title, since an element
    // cannot cross a paragraph end.
    const struct {
        std::string name;
        std::vector<Inline> inlines;
        std::string expected;
        std::string autos;
    } cases[] = {
        {"leading page break after a bookmark",
         {Inline::BookmarkStart{1, "b"}, page, text("x")},
         R"(<text:p text:style-name="P1"><text:bookmark-start text:name="b"/>x</text:p>)",
         R"(<style:paragraph-properties fo:break-before="page">)"},
        {"page break in the middle",
         {text("a"), page, text("b")},
         R"(<text:p>a</text:p><text:p text:style-name="P1">b</text:p>)",
         R"(<style:paragraph-properties fo:break-before="page">)"},
        {"leading column break",
         {column, text("b")},
         R"(<text:p></text:p><text:p text:style-name="P1">b</text:p>)",
         R"(<style:paragraph-properties fo:break-before="column">)"},
        {"link across the split is reopened",
         {Inline::LinkStart{{LinkTarget::Kind::Url, "http://x/?a&b"}, "tip"}, text("a"), page, text("b"),
          Inline::LinkEnd{}},
         R"(<text:p><text:a xlink:type="simple" xlink:href="http://x/?a&amp;b" office:title="tip">a</text:a></text:p>)"
         R"(<text:p text:style-name="P1"><text:a xlink:type="simple" xlink:href="http://x/?a&amp;b" office:title="tip">)"
         R"(b</text:a></text:p>)",
         ""},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(one(f, para(c.inlines)), c.expected) << c.name;
        // The break itself is held by the automatic style P1, so the paragraph markup alone would
        // not tell a page break from a column break.
        EXPECT_TRUE(has(f.autos, c.autos)) << c.name << "\n" << f.autos;
    }
}

TEST(LinkTest, TargetsAndBookmarks) {
    Fixture f;
    // A bookmark target becomes a "#" address. The second link starts while the first is open, so
    // the first is closed before it, and the paragraph's end closes the second. Bookmark end 9 has
    // no start and is dropped; end 2 takes its name from the start with the same id, escaped in
    // both places.
    std::string out = one(f, para({Inline::LinkStart{{LinkTarget::Kind::Bookmark, "here"}, ""}, text("a"),
                                   Inline::LinkStart{{LinkTarget::Kind::Url, "u"}, ""}, text("b"),
                                   Inline::BookmarkEnd{9}, Inline::BookmarkStart{2, "m&"}, Inline::BookmarkEnd{2}}));
    EXPECT_EQ(out, R"(<text:p><text:a xlink:type="simple" xlink:href="#here">a</text:a>)"
                   R"(<text:a xlink:type="simple" xlink:href="u">b<text:bookmark-start text:name="m&amp;"/>)"
                   R"(<text:bookmark-end text:name="m&amp;"/></text:a></text:p>)");
}

TEST(NoteTest, SharedCounterAndMissingNotes) {
    Fixture f;
    // Footnotes and endnotes are looked up in separate maps, so both can use the id "7".
    f.doc.footnotes["7"] = {para({text("foot")})};
    // An endnote with no blocks still gets one empty paragraph as its body.
    f.doc.endnotes["7"] = {};
    // The first two citations draw on one counter, giving n1 and n2 with the numbers 1 and 2
    // across both classes. A citation whose note cannot be found, or one with no id, writes
    // nothing.
    std::string out = one(f, para({Inline::NoteRef{.id = "7"}, Inline::NoteRef{.id = "7", .endnote = true},
                                   Inline::NoteRef{.id = "missing"}, Inline::NoteRef{}}));
    EXPECT_EQ(out,
              R"(<text:p><text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation>)"
              R"(<text:note-body><text:p>foot</text:p></text:note-body></text:note>)"
              R"(<text:note text:id="n2" text:note-class="endnote"><text:note-citation>2</text:note-citation>)"
              R"(<text:note-body><text:p/></text:note-body></text:note></text:p>)");
}

TEST(NoteTest, NotesReachingThemselvesAreNotWrittenInside) {
    // A footnote whose text cites itself, and two endnotes citing each other:
    // each is written once where it is cited, the inner citation dropped.
    Fixture f;
    f.doc.footnotes["1"] = {para({text("a"), Inline::NoteRef{.id = "1"}})};
    f.doc.endnotes["2"] = {para({text("b"), Inline::NoteRef{.id = "3", .endnote = true}})};
    f.doc.endnotes["3"] = {para({text("c"), Inline::NoteRef{.id = "2", .endnote = true}})};
    // Note 1 meets its own citation and drops it. Note 2 takes n2 before its text is written, so
    // note 3 nested inside becomes n3; note 3 cites note 2, which is still being written, and that
    // citation is dropped. Without this rule the nesting would have no end.
    std::string out = one(f, para({Inline::NoteRef{.id = "1"}, Inline::NoteRef{.id = "2", .endnote = true}}));
    EXPECT_EQ(out,
              R"(<text:p><text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation>)"
              R"(<text:note-body><text:p>a</text:p></text:note-body></text:note>)"
              R"(<text:note text:id="n2" text:note-class="endnote"><text:note-citation>2</text:note-citation>)"
              R"(<text:note-body><text:p>b<text:note text:id="n3" text:note-class="endnote">)"
              R"(<text:note-citation>3</text:note-citation><text:note-body><text:p>c</text:p></text:note-body>)"
              R"(</text:note></text:p></text:note-body></text:note></text:p>)");
}

// A guide over its base as the readers keep it: two marks of no size in the
// WordprocessingML form, whichever format the ruby came from.
TEST(RubyTest, GuideWrittenAroundItsBase) {
    using tavrinel_text_model::Foreign;
    // The guide's text lives in the opening mark, and the base is whatever stands between the two
    // marks in the paragraph.
    const Inline guide = Inline::Foreign{codec_odf::ruby::guide_mark("とうきょう", std::nullopt, {})};
    const Inline end = Inline::Foreign{codec_odf::ruby::end_mark()};
    Foreign from_docx;
    // The guide here is spread over two runs, one with its own size. The writer has to join their
    // texts and escape the result, giving やまだ&lt;.
    from_docx.xml =
        "<w:ruby xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:rubyPr><w:hps "
        "w:val=\"12\"/></w:rubyPr><w:rt><w:r><w:rPr><w:sz w:val=\"12\"/></w:rPr><w:t>やま</w:t></w:r><w:r><w:t>だ&lt;"
        "</w:t></w:r></w:rt></w:ruby>";
    // The ruby element appears only when both marks are present and the base is plain text. A tab
    // in the base, a missing end or an end on its own makes the marks vanish while the text
    // between them stays. The space before the guide ends its run, so it becomes an element.
    const struct {
        std::string name;
        std::vector<Inline> inlines;
        std::string expected;
    } cases[] = {
        {"guide",
         {text("a "), guide, text("東京"), end},
         "<text:p>a<text:s/><text:ruby><text:ruby-base>東京</text:ruby-base><text:ruby-text>とうきょう</text:ruby-text>"
         "</text:ruby></text:p>"},
        {"read from DOCX",
         {Inline::Foreign{from_docx}, text("山田"), end},
         "<text:p><text:ruby><text:ruby-base>山田</text:ruby-base><text:ruby-text>やまだ&lt;</text:ruby-text>"
         "</text:ruby></text:p>"},
        {"base of more than text", {guide, text("a"), Inline::Tab{}, end}, "<text:p>a<text:tab/></text:p>"},
        {"no end", {guide, text("a")}, "<text:p>a</text:p>"},
        {"end alone", {text("a"), end}, "<text:p>a</text:p>"},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(one(f, para(c.inlines)), c.expected) << c.name;
    }
}

TEST(FieldTest, PageFields) {
    Fixture f;
    // Both fields carry a 1 as their shown text; the elements themselves tell an application to
    // work out the current page and the page count.
    EXPECT_EQ(one(f, para({Inline::Field{FieldKind::Page, {}}, Inline::Field{FieldKind::NumPages, {}}})),
              R"(<text:p><text:page-number text:select-page="current">1</text:page-number>)"
              R"(<text:page-count>1</text:page-count></text:p>)");
}

// The author is the same for all changes here, so tests tell them apart by id and kind. With no
// date given, the region has no dc:date element.
Revision rev(std::string id, RevisionKind kind, std::optional<std::string> date = std::nullopt) {
    return Revision{.kind = kind, .id = std::move(id), .author = "Ann", .date = std::move(date)};
}
Inline rs(const Revision& r) {
    return Inline::RevisionStart{r};
}
// An end mark carries just the kind and id, which is what pairs it with its start.
Inline re(const Revision& r) {
    return Inline::RevisionEnd{r.kind, r.id};
}

TEST(ChangeTest, MarksAndRegions) {
    Revision del = rev("1", RevisionKind::Delete, "2024-01-01T00:00:00Z");
    Revision ins = rev("2", RevisionKind::Insert);
    // Deleted text leaves the paragraph and moves into its region, with a single point mark left
    // behind; inserted text stays in place between a start and an end mark. The stray end uses up
    // no number, so the deletion after it is still r1. A deletion split by a page break becomes r1
    // and r2, both with the author and date of the original, and the second mark stands in the new
    // paragraph.
    const struct {
        std::string name;
        std::vector<Inline> inlines;
        std::string expected;
        std::vector<std::string> regions;
    } cases[] = {
        {"deletion",
         {text("keep "), rs(del), text("gone"), re(del), text(" end")},
         R"(<text:p>keep<text:s/><text:change text:change-id="r1"/><text:s/>end</text:p>)",
         {R"(<text:changed-region xml:id="r1" text:id="r1"><text:deletion><office:change-info>)"
          R"(<dc:creator>Ann</dc:creator><dc:date>2024-01-01T00:00:00Z</dc:date></office:change-info>)"
          R"(<text:p>gone</text:p></text:deletion></text:changed-region>)"}},
        {"insertion",
         {rs(ins), text("new"), re(ins)},
         R"(<text:p><text:change-start text:change-id="r1"/>new<text:change-end text:change-id="r1"/></text:p>)",
         {R"(<text:changed-region xml:id="r1" text:id="r1"><text:insertion><office:change-info>)"
          R"(<dc:creator>Ann</dc:creator></office:change-info></text:insertion></text:changed-region>)"}},
        {"an end without a start is dropped, the rest keeps its marks",
         {re(ins), rs(del), text("gone"), re(del)},
         R"(<text:p><text:change text:change-id="r1"/></text:p>)",
         {R"(<text:changed-region xml:id="r1" text:id="r1"><text:deletion><office:change-info>)"
          R"(<dc:creator>Ann</dc:creator><dc:date>2024-01-01T00:00:00Z</dc:date></office:change-info>)"
          R"(<text:p>gone</text:p></text:deletion></text:changed-region>)"}},
        {"a page break splits a deletion in two",
         {rs(del), text("one"), Inline::Break{BreakType::Page, {}}, text("two"), re(del), text("live")},
         R"(<text:p><text:change text:change-id="r1"/></text:p><text:p text:style-name="P1">)"
         R"(<text:change text:change-id="r2"/>live</text:p>)",
         {R"(<text:changed-region xml:id="r1" text:id="r1"><text:deletion><office:change-info>)"
          R"(<dc:creator>Ann</dc:creator><dc:date>2024-01-01T00:00:00Z</dc:date></office:change-info>)"
          R"(<text:p>one</text:p></text:deletion></text:changed-region>)",
          R"(<text:changed-region xml:id="r2" text:id="r2"><text:deletion><office:change-info>)"
          R"(<dc:creator>Ann</dc:creator><dc:date>2024-01-01T00:00:00Z</dc:date></office:change-info>)"
          R"(<text:p>two</text:p></text:deletion></text:changed-region>)"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(one(f, para(c.inlines)), c.expected) << c.name;
        // The whole list is compared, so the number and order of the regions count as well as
        // their text.
        EXPECT_EQ(f.revisions, c.regions) << c.name;
    }
}

// Changed: a deletion left open at a paragraph's end goes on in the next
// paragraphs, which it joins as a closed one does: one region holding a
// paragraph per part (it used to be one region per paragraph, read back as
// three changes).
TEST(ChangeTest, OpenDeletionRunsOnIntoTheNextParagraphs) {
    Revision del = rev("1", RevisionKind::Delete);
    // In the first case the text before the deletion and the text after it, "a " and "e", end up
    // in one paragraph around a single mark. In the second the deletion runs to the end of the
    // blocks, so nothing follows the mark.
    const struct {
        std::string name;
        std::vector<Block> blocks;
        std::string expected;
        std::string deleted;
    } cases[] = {
        {"ended two paragraphs on",
         {para({text("a "), rs(del), text("b")}), para({text("c")}), para({text("d"), re(del), text("e")})},
         R"(<text:p>a<text:s/><text:change text:change-id="r1"/>e</text:p>)",
         "<text:p>b</text:p><text:p>c</text:p><text:p>d</text:p>"},
        {"never ended",
         {para({text("a "), rs(del), text("b")}), para({text("c")})},
         R"(<text:p>a<text:s/><text:change text:change-id="r1"/></text:p>)",
         "<text:p>b</text:p><text:p>c</text:p>"},
    };
    for (const auto& c : cases) {
        Fixture f;
        std::string out = f.body(c.blocks);
        EXPECT_EQ(out, c.expected) << c.name;
        // Stops the test here when there is no region, because the next check reads the first one.
        ASSERT_EQ(f.revisions.size(), 1u) << c.name;
        EXPECT_TRUE(has(f.revisions[0], c.deleted)) << c.name << ": " << f.revisions[0];
        for (const auto& r : f.revisions) EXPECT_TRUE(has(r, "<dc:creator>Ann</dc:creator>")) << c.name;
    }
    // Read back: the same paragraphs, one deletion.
    Document doc;
    doc.sections.emplace_back();
    // The first case again, this time through the whole package. The reader is expected to take
    // the joined paragraph apart, so "b", "c" and "d" return to three paragraphs, with "a " ahead
    // of the first and "e" behind the last.
    doc.sections[0].blocks = cases[0].blocks;
    auto back = read_support::drive(codec_odf::write::write_odt(doc));
    ASSERT_TRUE(back.has_value()) << back.error().display();
    std::vector<std::string> texts;
    for (const Paragraph* p : back->doc.paragraphs()) texts.push_back(p->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"a b", "c", "de"}));
    // One entry holding "bcd" shows the three parts came back as one change.
    EXPECT_EQ(change_list::changes(back->doc), (std::vector<std::string>{"1Ann:bcd"}));
}

// An insertion the next paragraph goes on with is one region, its end mark
// where the text ends; anything between stops it at the paragraph's end.
TEST(ChangeTest, InsertionAcrossParagraphsIsOneRegion) {
    Revision ins = rev("2", RevisionKind::Insert);
    Revision other = rev("3", RevisionKind::Insert);
    // These give the start and end marks for region n, numbered in the order the regions are
    // opened.
    const auto cs = [](int n) { return "<text:change-start text:change-id=\"r" + std::to_string(n) + "\"/>"; };
    const auto ce = [](int n) { return "<text:change-end text:change-id=\"r" + std::to_string(n) + "\"/>"; };
    // Two insertions merge when the first reaches its paragraph's end and the next paragraph
    // begins with the same one. The inner end and start marks then disappear, and a paragraph in
    // the middle carries no mark at all. Text after the end, as with "x", or a different id keeps
    // them apart as r1 and r2. An insertion still open after the last paragraph gets its end mark
    // there.
    const struct {
        std::string name;
        std::vector<Block> blocks;
        std::string expected;
        std::size_t regions;
    } cases[] = {
        {"closed at the end, opened again at the start",
         {para({text("a"), rs(ins), text("b"), re(ins)}), para({rs(ins), text("c"), re(ins), text("d")})},
         "<text:p>a" + cs(1) + "b</text:p><text:p>c" + ce(1) + "d</text:p>",
         1},
        {"over three paragraphs",
         {para({rs(ins), text("a"), re(ins)}), para({rs(ins), text("b"), re(ins)}),
          para({rs(ins), text("c"), re(ins)})},
         "<text:p>" + cs(1) + "a</text:p><text:p>b</text:p><text:p>c" + ce(1) + "</text:p>",
         1},
        {"left open, carried on",
         {para({rs(ins), text("a")}), para({text("b")}), para({text("c"), re(ins), text("d")})},
         "<text:p>" + cs(1) + "a</text:p><text:p>b</text:p><text:p>c" + ce(1) + "d</text:p>",
         1},
        {"text after the end",
         {para({rs(ins), text("a"), re(ins), text("x")}), para({rs(ins), text("b"), re(ins)})},
         "<text:p>" + cs(1) + "a" + ce(1) + "x</text:p><text:p>" + cs(2) + "b" + ce(2) + "</text:p>",
         2},
        {"another insertion next",
         {para({rs(ins), text("a"), re(ins)}), para({rs(other), text("b"), re(other)})},
         "<text:p>" + cs(1) + "a" + ce(1) + "</text:p><text:p>" + cs(2) + "b" + ce(2) + "</text:p>",
         2},
        {"the last paragraph",
         {para({text("z")}), para({rs(ins), text("a")})},
         "<text:p>z</text:p><text:p>" + cs(1) + "a" + ce(1) + "</text:p>",
         1},
    };
    for (const auto& c : cases) {
        Fixture f;
        EXPECT_EQ(f.body(c.blocks), c.expected) << c.name;
        // The marks could look right while a spare region was left behind, so the regions are
        // counted too.
        EXPECT_EQ(f.revisions.size(), c.regions) << c.name;
    }
}

// A deletion over a paragraph end (closed at the end, opened again at the
// next paragraph's start) joins the paragraphs into one with one region,
// its deletion holding a paragraph per part, each part with its own style
// and list.
TEST(ChangeTest, DeletionAcrossParagraphsIsOneRegion) {
    Revision del = rev("1", RevisionKind::Delete);
    Revision other = rev("4", RevisionKind::Delete);
    const std::string mark = R"(<text:change text:change-id="r1"/>)";
    // Makes a paragraph with its own alignment, so that each one needs an automatic style of its
    // own.
    auto aligned = [](std::vector<Inline> inlines, styles::Alignment align) {
        Block b = para(std::move(inlines));
        b.paragraph()->props.align = align;
        return b;
    };
    // A list item that starts inside the deletion and ends with live text, for joining onto a
    // plain paragraph.
    Paragraph numbered;
    numbered.props.numbering = styles::NumRef{1, 0};
    numbered.inlines = {rs(del), text("two"), re(del), text("b")};
    // The reverse: a list item that ends inside the deletion, so the joined paragraph itself
    // belongs to the list.
    Paragraph numbered_first;
    numbered_first.props.numbering = styles::NumRef{1, 0};
    numbered_first.inlines = {text("a"), rs(del), text("one"), re(del)};
    // The joined paragraph takes the properties of the first one. With centred and end-aligned
    // parts it is written as P1, while inside the region the parts keep P1 and P2. Where the first
    // paragraph is a list item, the joined text stays in the list, but the parts in the region are
    // plain paragraphs.
    const struct {
        std::string name;
        std::vector<Block> blocks;
        std::string expected;
        std::vector<std::string> deleted;  // the paragraphs of each region
    } cases[] = {
        {"two paragraphs",
         {para({text("a"), rs(del), text("one"), re(del)}), para({rs(del), text("two"), re(del), text("b")})},
         "<text:p>a" + mark + "b</text:p>",
         {"<text:p>one</text:p><text:p>two</text:p>"}},
        {"three, the middle one deleted whole",
         {para({text("a"), rs(del), text("one"), re(del)}), para({rs(del), text("mid"), re(del)}),
          para({rs(del), text("two"), re(del), text("b")})},
         "<text:p>a" + mark + "b</text:p>",
         {"<text:p>one</text:p><text:p>mid</text:p><text:p>two</text:p>"}},
        {"each part keeps its paragraph's properties",
         {aligned({rs(del), text("one"), re(del)}, styles::Alignment::Center),
          aligned({rs(del), text("two"), re(del)}, styles::Alignment::End)},
         "<text:p text:style-name=\"P1\">" + mark + "</text:p>",
         {"<text:p text:style-name=\"P1\">one</text:p><text:p text:style-name=\"P2\">two</text:p>"}},
        {"text after the end stays apart",
         {para({rs(del), text("one"), re(del), text("x")}), para({rs(del), text("two"), re(del)})},
         "<text:p>" + mark + "x</text:p><text:p><text:change text:change-id=\"r2\"/></text:p>",
         {"<text:p>one</text:p>", "<text:p>two</text:p>"}},
        {"another deletion next",
         {para({rs(del), text("one"), re(del)}), para({rs(other), text("two"), re(other)})},
         "<text:p>" + mark + "</text:p><text:p><text:change text:change-id=\"r2\"/></text:p>",
         {"<text:p>one</text:p>", "<text:p>two</text:p>"}},
        // A list item's copy is written in its list inside the deletion; the
        // first part is the paragraph the region is in, never a list item.
        {"a list item joined",
         {para({text("a"), rs(del), text("one"), re(del)}), Block{numbered}},
         "<text:p>a" + mark + "b</text:p>",
         {"<text:p>one</text:p><text:list xml:id=\"list1\" text:style-name=\"L1\"><text:list-item>"
          "<text:p text:style-name=\"P1\">two</text:p></text:list-item></text:list>"}},
        {"from a list item on",
         {Block{numbered_first}, para({rs(del), text("two"), re(del), text("b")})},
         "<text:list xml:id=\"list1\" text:style-name=\"L1\"><text:list-item><text:p text:style-name=\"P1\">a" + mark +
             "b</text:p></text:list-item></text:list>",
         {"<text:p>one</text:p><text:p>two</text:p>"}},
    };
    for (const auto& c : cases) {
        Fixture f;
        // The numbered paragraphs refer to list 1, so it must be in the document before the body
        // is written.
        add_list(f.doc, 1);
        EXPECT_EQ(f.body(c.blocks), c.expected) << c.name;
        // The loop below indexes the regions by the expected list, so a differing count ends the
        // test first.
        ASSERT_EQ(f.revisions.size(), c.deleted.size()) << c.name;
        // The closing tag is part of the search, which pins the listed paragraphs to the end of
        // the deletion; one extra paragraph after them would fail.
        for (std::size_t k = 0; k < c.deleted.size(); ++k)
            EXPECT_TRUE(has(f.revisions[k], c.deleted[k] + "</text:deletion>")) << c.name << ": " << f.revisions[k];
    }
}

TEST(ChangeTest, StoriesKeepTheirOwnOpenChanges) {
    // A change open in a note does not reach into the body.
    Revision del = rev("1", RevisionKind::Delete);
    Fixture f;
    f.doc.footnotes["1"] = {para({rs(del), text("in note")})};
    // The note is cited in the first paragraph, so its unclosed deletion has been met before
    // "body" is written. If open changes were shared between stories, "body" would be taken into
    // the deletion.
    std::string out = f.body({para({Inline::NoteRef{.id = "1"}}), para({text("body")})});
    EXPECT_TRUE(has(out, "<text:p>body</text:p>")) << out;
}

TEST(PreservedFieldTest, DataStylesRenamedAndShared) {
    // The name N37 occurs both on this style and in the field's attribute below; the two have to
    // be renamed together or the field would lose its format.
    auto date_style = read_support::element(
        R"(<number:date-style style:name="N37"><number:day/><number:text>.</number:text></number:date-style>)");
    fields::OdfField field;
    field.kind = fields::OdfFieldKind::Date;
    field.attrs = {{"style:data-style-name", "N37"}, {"text:date-value", "2024-01-02"}};
    field.children = {date_style};
    // Checked first, so that a badly built field stops the test here and not as a puzzling
    // difference in the output.
    ASSERT_TRUE(field.valid());
    // Wraps the same preserved field around a given shown text, so two calls differ in nothing but
    // what the reader of the page sees.
    auto region = [&](std::string shown) {
        return std::vector<Inline>{Inline::FieldStart{.code = "DATE", .odf = field}, Inline::FieldSeparator{},
                                   text(std::move(shown)), Inline::FieldEnd{}};
    };
    Fixture f;
    std::vector<Inline> two = region("02.");
    for (const Inline& in : region("03.")) two.push_back(in);
    std::string out = one(f, para(two));
    // The preserved element is written with its own attributes and the text after the separator;
    // the instruction "DATE" does not appear in the output.
    EXPECT_EQ(out, R"(<text:p><text:date style:data-style-name="F1" text:date-value="2024-01-02">02.</text:date>)"
                   R"(<text:date style:data-style-name="F1" text:date-value="2024-01-02">03.</text:date></text:p>)");
    // An exact comparison: the two fields carry equal copies of the style, and a single F1 must
    // serve both.
    EXPECT_EQ(f.autos, R"(<number:date-style style:name="F1"><number:day></number:day><number:text>.</number:text>)"
                       R"(</number:date-style>)");
}

TEST(PictureTest, ClipUnderADecimalCommaLocale) {
    Fixture f;
    // The signature and header are enough here, because the clip needs nothing more than the pixel
    // size, 100 x 50.
    f.doc.media["p.png"] = {"image/png", picture_bytes::png_signature_and_ihdr(100, 50)};
    f.media["p.png"] = "Pictures/p.png";
    Inline::Picture pic;
    pic.media = "p.png";
    // 12700 units make one point, so the picture is drawn 1pt square, far smaller than its natural
    // size.
    pic.width = pic.height = Length{12700};
    // Crop shares are in units of 1/100000, the first from the left and the last from the bottom.
    // They apply to the natural size: 10% of 75pt gives 7.5pt and 50% of 37.5pt gives 18.75pt. The
    // clip lists its edges as top, right, bottom, left.
    pic.crop = {10000, 0, 0, 50000};
    pic.alt = "a<b";
    // A locale whose decimal separator is a comma, made here when the
    // system has none installed.
    reference::TempDir locales("locale");
    const char* before = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the string the pointer refers
    // to.
    std::string saved = before ? before : "C";
    bool comma = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
    if (!comma) {
        reference::run("localedef -i ru_RU -f UTF-8 '" + (locales.path() / "ru_RU.UTF-8").string() + "'");
        // Points the C library at the directory just filled; it has to be set before the second
        // attempt to switch the locale.
        setenv("LOCPATH", locales.path().c_str(), 1);
        comma = std::setlocale(LC_ALL, "ru_RU.UTF-8") != nullptr;
    }
    if (comma) EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    // Both conversions have to run while the comma locale is active. Their results are kept in
    // strings and checked after the old locale is back.
    std::string out = one(f, para({pic}));
    std::string points = codec_odf::write::pt(Length{6350});
    // The locale and LOCPATH belong to the whole process, so leaving them changed would affect the
    // tests that run afterwards.
    std::setlocale(LC_ALL, saved.c_str());
    unsetenv("LOCPATH");
    // Without such a locale the checks below still run, but they no longer prove that the decimal
    // point is independent of it.
    if (!comma) GTEST_LOG_(INFO) << "no decimal-comma locale could be made; checked in the C locale only";
    // 6350 is half of 12700, and the separator must be a point whatever the locale says.
    EXPECT_EQ(points, "0.5pt");
    // 100 x 50 px at 96 dpi: 75 x 37.5 pt.
    EXPECT_TRUE(has(f.autos, R"(fo:clip="rect(0.00000000000000000pt, 0.00000000000000000pt, 18.75000000000000000pt, )"
                             R"~(7.50000000000000000pt)")~"))
        << f.autos;
    EXPECT_TRUE(has(out, "<svg:desc>a&lt;b</svg:desc>"));
    // The drawn size stays 1pt; cropping changes the clip and not the width.
    EXPECT_TRUE(has(out, R"(svg:width="1pt")"));
}

}  // namespace TAVRINEL_FILE_LOCAL
