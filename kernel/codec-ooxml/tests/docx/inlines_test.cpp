/*
 * Feeds small WordprocessingML fragments to the inline reader and compares what comes back with
 * expected values. Small builders wrap markup into runs, ruby guides, drawings and alternate
 * content; read then parses a fragment with a fresh reader and flattens the list through show into
 * one string of text and bracketed markers. Table-driven tests compare those strings. Where the
 * string hides a detail, such as properties, sizes or revision records, a test takes the inline
 * list itself and looks at its members.
 */
#include "codec-ooxml/docx/inlines.h"

#include "codec-ooxml/docx/ruby.h"
#include "snippets.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;

// Names a kept fragment by the start of its XML first and asks the ruby code for a mark
// afterwards. A fragment that is neither of the two wrappers nor a ruby mark prints as [kept].
std::string kept(const Foreign& f) {
    using codec_ooxml::docx::ruby::Mark;
    // The test looks at the outermost element, so a drawing inside mc:AlternateContent prints as
    // [kept ac] and not as [kept drawing]. The alternate-content test relies on that difference to
    // show that the wrapper was kept too.
    if (f.xml.starts_with("<mc:AlternateContent")) return "[kept ac]";
    if (f.xml.starts_with("<w:drawing")) return "[kept drawing]";
    const Mark mark = codec_ooxml::docx::ruby::mark_of(f);
    return mark == Mark::Guide ? "[guide]" : mark == Mark::End ? "[/guide]" : "[kept]";
}

// A compact picture of an inline list: text as is, markers in brackets.
std::string show(const std::vector<Inline>& in) {
    // Kinds print as the integer behind their enumerator, so the expected strings depend on
    // enumerator order: a page break prints [br1] and a column break [br2]. An inline that matches
    // none of the branches prints [?], so an unexpected kind shows up in a comparison instead of
    // vanishing. Neighbouring texts print with nothing between them, so the string cannot tell one
    // text from two.
    std::string out;
    for (const Inline& i : in) {
        if (const auto* t = i.as<Inline::Text>())
            out += t->text;
        else if (i.as<Inline::Tab>())
            out += "[tab]";
        else if (const auto* b = i.as<Inline::Break>())
            out += "[br" + std::to_string(int(b->kind)) + "]";
        else if (const auto* f = i.as<Inline::Field>())
            out += "[page" + std::to_string(int(f->kind)) + "]";
        else if (const auto* s = i.as<Inline::FieldStart>())
            out += "[field " + s->code + "]";
        else if (i.as<Inline::FieldSeparator>())
            out += "[sep]";
        else if (i.as<Inline::FieldEnd>())
            out += "[end]";
        else if (const auto* l = i.as<Inline::LinkStart>())
            out += "[link" + std::to_string(int(l->target.kind)) + " " + l->target.text + "]";
        else if (i.as<Inline::LinkEnd>())
            out += "[/link]";
        else if (const auto* r = i.as<Inline::RevisionStart>())
            out += "[rev" + std::to_string(int(r->revision.kind)) + "]";
        else if (i.as<Inline::RevisionEnd>())
            out += "[/rev]";
        else if (const auto* n = i.as<Inline::NoteRef>())
            out += std::string(n->endnote ? "[endnote " : "[footnote ") + n->id.value_or("-") + "]";
        else if (const auto* c = i.as<Inline::CommentRef>())
            out += "[comment " + c->id + "]";
        else if (i.as<Inline::BookmarkStart>())
            out += "[bm]";
        else if (const auto* f = i.as<Inline::Foreign>())
            out += kept(*f->foreign);
        else if (i.as<Inline::Shape>())
            out += "[shape]";
        else if (i.as<Inline::Picture>())
            out += "[picture]";
        else
            out += "[?]";
    }
    return out;
}

// A new reader serves each call, so a field or link left open by one case cannot reach the next.
// The relationships are moved into the reader; without them an r:id has nothing to resolve to.
std::string read(std::string_view inner, std::vector<codec_ooxml::opc::Relationship> rels = {}) {
    snippets::Reader r(std::move(rels));
    return show(r.inlines(inner));
}

// The inner string is markup and goes in unescaped, so one run may hold run properties followed by
// several content elements.
std::string run(std::string_view inner) {
    return "<w:r>" + std::string(inner) + "</w:r>";
}

// Merging is checked on the list itself, because show would print "Hello" for one text as well as
// for two.
TEST(Inlines, AdjacentRunsOfEqualFormattingMerge) {
    snippets::Reader r;
    const auto merged = r.inlines(run("<w:t>Hel</w:t>") + run("<w:t>lo</w:t>"));
    // The size has to be asserted and not merely expected, since the next line indexes the list
    // and dereferences the result.
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].as<Inline::Text>()->text, "Hello");
    // The bold second run differs in formatting, so the two texts stay apart although they touch.
    const auto apart = r.inlines(run("<w:t>Hel</w:t>") + run("<w:rPr><w:b/></w:rPr><w:t>lo</w:t>"));
    EXPECT_EQ(apart.size(), 2u);
}

// A complex field is spread over runs: begin, instruction, separator, stored result, end. Page
// number and page count fields fold into one inline and lose their stored result; other fields
// keep their start, separator, result and end as inlines of their own.
TEST(Inlines, ComplexFields) {
    const std::string begin = run("<w:fldChar w:fldCharType=\"begin\"/>");
    const std::string sep = run("<w:fldChar w:fldCharType=\"separate\"/>");
    const std::string end = run("<w:fldChar w:fldCharType=\"end\"/>");
    // Instruction text keeps its outer spaces even without xml:space: "IF " comes back as [field
    // IF ] with the space still in it. Plain w:t text would lose it.
    auto instr = [](std::string_view s) { return run("<w:instrText>" + std::string(s) + "</w:instrText>"); };
    const std::string result = run("<w:t>3</w:t>");
    struct Case {
        std::string xml, expected;
    };
    // The keyword is matched without regard to case, and sectionpages shares kind 1 with NUMPAGES.
    // A REF without a separator still reads with one, while a PAGE without a separator gives
    // nothing. Text before the separator is dropped, and so is instruction text after it. A
    // separator and an end with no begin are skipped, so the text after them reads as ordinary
    // text.
    const Case cases[] = {
        {begin + instr(" PAGE \\* MERGEFORMAT ") + sep + result + end, "[page0]"},
        {begin + instr("NUMPAGES") + sep + result + end, "[page1]"},
        {begin + instr("sectionpages") + sep + result + end, "[page1]"},
        {begin + instr("REF x") + sep + result + end, "[field REF x][sep]3[end]"},
        {begin + instr("REF x") + end, "[field REF x][sep][end]"},
        {begin + instr("PAGE") + end, ""},
        // A field begun in another's instruction is hidden; one in its result is not.
        {begin + instr("IF ") + begin + instr("REF y") + sep + run("<w:t>in</w:t>") + end + sep + result + end,
         "[field IF ][sep]3[end]"},
        {begin + instr("TOC") + sep + begin + instr("PAGEREF a") + sep + run("<w:t>7</w:t>") + end + end,
         "[field TOC][sep][field PAGEREF a][sep]7[end][end]"},
        {begin + run("<w:t>dropped</w:t>") + instr("REF z") + sep + instr("ignored") + result + end,
         "[field REF z][sep]3[end]"},
        {sep + end + result, "3"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.expected) << c.xml;
}

// A simple field holds its instruction in an attribute and its result as children, yet gives the
// same inlines as the complex form: PAGE folds and drops its stored 4, while DATE gets a start,
// separator and end around its text.
TEST(Inlines, SimpleFields) {
    EXPECT_EQ(read("<w:fldSimple w:instr=\" PAGE \">" + run("<w:t>4</w:t>") + "</w:fldSimple>"), "[page0]");
    EXPECT_EQ(read("<w:fldSimple w:instr=\"DATE\">" + run("<w:t>today</w:t>") + "</w:fldSimple>"),
              "[field DATE][sep]today[end]");
    // The outer PAGE has no separator and by itself would read as nothing, as the complex cases
    // show. With the simple field inside it, exactly one page number is expected.
    EXPECT_EQ(read(run("<w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText>") +
                   "<w:fldSimple w:instr=\"PAGE\"/>" + run("<w:fldChar w:fldCharType=\"end\"/>")),
              "[page0]");
}

// Link kind 0 is an outside address and kind 1 a place in the document. The last member of a
// relationship says whether its target is external, and that decides between the two.
TEST(Inlines, Hyperlinks) {
    const std::vector<codec_ooxml::opc::Relationship> rels = {{"rId1", "t/hyperlink", "http://x.org/", true},
                                                              {"rId2", "t/hyperlink", "word/other.xml", false}};
    const std::string text = run("<w:t>t</w:t>");
    // An external target and an anchor together give one address, joined by "#".
    EXPECT_EQ(read("<w:hyperlink r:id=\"rId1\" w:anchor=\"top\">" + text + "</w:hyperlink>", rels),
              "[link0 http://x.org/#top]t[/link]");
    // The relationship is internal, so its target is not used and the anchor alone makes the link.
    EXPECT_EQ(read("<w:hyperlink r:id=\"rId2\" w:anchor=\"top\">" + text + "</w:hyperlink>", rels),
              "[link1 top]t[/link]");
    // With an internal relationship and no anchor there is nowhere to point, so the link goes and
    // its text stays.
    EXPECT_EQ(read("<w:hyperlink r:id=\"rId2\">" + text + "</w:hyperlink>", rels), "t");
    // Links do not nest: the inner one is dropped, its text belongs to the outer one, and a single
    // link end is written.
    EXPECT_EQ(read("<w:hyperlink w:anchor=\"a\"><w:hyperlink w:anchor=\"b\">" + text + "</w:hyperlink></w:hyperlink>"),
              "[link1 a]t[/link]");
    // Link targets of any scheme stay as written; the opener checks them.
    const std::vector<codec_ooxml::opc::Relationship> odd = {{"rId1", "", "file:///etc/x", true}};
    // The relationship type is empty here and the link still resolves through its id.
    EXPECT_EQ(read("<w:hyperlink r:id=\"rId1\">" + text + "</w:hyperlink>", odd), "[link0 file:///etc/x]t[/link]");
}

// Covers what a run may hold besides plain text, then the containers around runs. Revisions leave
// markers around their content, whereas smart tags, custom XML, direction elements and content
// controls disappear and leave just their runs. Paragraph properties add nothing to the list.
TEST(Inlines, RunContent) {
    struct Case {
        std::string xml, expected;
    };
    // A w:sym code is hexadecimal, so 41 gives "A", while 4G and an empty code give nothing. The
    // same bytes in w:t become an arrow under Wingdings and stay as written under Arial, so the
    // run's font decides. w:cr is a line break even with a type of page. A note reference without
    // an id is kept and shown as "-", but a comment reference without one is dropped.
    const Case cases[] = {
        {run("<w:sym w:font=\"Wingdings\" w:char=\"F0FC\"/>"), "\u2713"},
        {run("<w:sym w:char=\"41\"/>"), "A"},
        {run("<w:sym w:char=\"4G\"/>"), ""},
        {run("<w:sym w:char=\"\"/>"), ""},
        {run("<w:rPr><w:rFonts w:ascii=\"Wingdings\"/></w:rPr><w:t>\xEF\x83\xA0</w:t>"), "\u2192"},
        {run("<w:rPr><w:rFonts w:ascii=\"Arial\"/></w:rPr><w:t>\xEF\x83\xA0</w:t>"), "\xEF\x83\xA0"},
        {run("<w:rPr><w:rFonts w:hAnsi=\"Symbol\"/></w:rPr><w:t>\xEF\x82\xB7</w:t>"), "\u2022"},
        {run("<w:br w:type=\"column\"/><w:cr/><w:br w:type=\"page\"/><w:br w:type=\"textWrapping\"/><w:cr "
             "w:type=\"page\"/>"),
         "[br2][br0][br1][br0][br0]"},
        {run("<w:tab/><w:softHyphen/><w:noBreakHyphen/><w:ptab/><w:lastRenderedPageBreak/>"), "[tab]\u00AD\u2011"},
        {run("<w:footnoteReference w:id=\"2\"/><w:endnoteRef/><w:commentReference/><w:commentReference w:id=\"5\"/>"),
         "[footnote 2][endnote -][comment 5]"},
        {"<w:del w:id=\"4\" w:author=\"A\">" + run("<w:delText>gone</w:delText>") + "</w:del>", "[rev1]gone[/rev]"},
        {"<w:moveTo w:id=\"5\">" + run("<w:t>here</w:t>") + "</w:moveTo>", "[rev3]here[/rev]"},
        {"<w:smartTag><w:customXml><w:bdo><w:dir>" + run("<w:t>deep</w:t>") +
             "</w:dir></w:bdo></w:customXml></w:smartTag>",
         "deep"},
        {"<w:sdt><w:sdtPr/><w:sdtContent>" + run("<w:t>control</w:t>") + "</w:sdtContent></w:sdt>", "control"},
        {"<w:pPr><w:rPr><w:b/></w:rPr></w:pPr>" + run("<w:t>x</w:t>"), "x"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.expected) << c.xml;
}

// Outer white space goes unless xml:space is "preserve"; "default" counts the same as no
// attribute. Deleted text in w:delText follows the same rule.
TEST(Inlines, TextWithoutPreservedSpaceLosesItsEnds) {
    struct Case {
        std::string xml, expected;
    };
    // Trimming works on one text element at a time and ignores its neighbours, so "word " followed
    // by a bold " bold" reads as "wordbold". Spaces inside the text are untouched, and an element
    // of nothing but spaces adds no text.
    const Case cases[] = {
        {run("<w:t>  a b  </w:t>"), "a b"},
        {run("<w:t xml:space=\"preserve\">  a b  </w:t>"), "  a b  "},
        {run("<w:t>\n\t x\r\n</w:t>"), "x"},
        {run("<w:t>a   b</w:t>"), "a   b"},
        {run("<w:t>   </w:t>") + run("<w:t>after</w:t>"), "after"},
        {run("<w:t>word </w:t>") + run("<w:rPr><w:b/></w:rPr><w:t> bold</w:t>"), "wordbold"},
        {run("<w:t xml:space=\"default\"> x </w:t>"), "x"},
        // Non-breaking and ideographic spaces are not XML white space.
        {run("<w:t>\u00A0x\u3000</w:t>"), "\u00A0x\u3000"},
        {"<w:del w:id=\"1\">" + run("<w:delText> gone </w:delText>") + "</w:del>", "[rev1]gone[/rev]"},
        {"<w:del w:id=\"1\">" + run("<w:delText xml:space=\"preserve\"> gone </w:delText>") + "</w:del>",
         "[rev1] gone [/rev]"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.expected) << c.xml;
}

// Both arguments are whole runs, not bare text. The reading goes into w:rt and the base into
// w:rubyBase, each inside one outer run, so the base's runs are nested in a run.
std::string ruby(const std::string& base, const std::string& reading = "<w:r><w:t>とうきょう</w:t></w:r>") {
    return run("<w:ruby><w:rubyPr><w:hps w:val=\"10\"/><w:lid w:val=\"ja-JP\"/></w:rubyPr><w:rt>" + reading +
               "</w:rt><w:rubyBase>" + base + "</w:rubyBase></w:ruby>");
}

// The guide becomes a kept inline that holds the reading, and a second kept inline marks where the
// base ends. The base between them is ordinary text that can be formatted run by run. An empty
// base still leaves both marks.
TEST(Inlines, RubyBaseReadsAsRunsBetweenTheGuideAndItsEnd) {
    struct Case {
        std::string xml, expected;
    };
    const Case cases[] = {
        {ruby(run("<w:t>東京</w:t>")), "[guide]東京[/guide]"},
        {run("<w:t>a</w:t>") + ruby(run("<w:t>漢</w:t>") + run("<w:rPr><w:b/></w:rPr><w:t>字</w:t>")) +
             run("<w:t>b</w:t>"),
         "a[guide]漢字[/guide]b"},
        {ruby(""), "[guide][/guide]"},
        // A guide holding a name no parser reads is not kept: the base stays plain text.
        {run("<w:ruby><w:rubyPr><w:hp:sw w:val=\"0\"/></w:rubyPr><w:rubyBase>" + run("<w:t>漢字</w:t>") +
             "</w:rubyBase></w:ruby>"),
         "漢字"},
        // A ruby in a field's instruction is hidden with the rest of it.
        {run("<w:fldChar w:fldCharType=\"begin\"/>") + ruby(run("<w:t>x</w:t>")) +
             run("<w:instrText>REF a</w:instrText><w:fldChar w:fldCharType=\"separate\"/><w:fldChar "
                 "w:fldCharType=\"end\"/>"),
         "[field REF a][sep][end]"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.expected) << c.xml;

    snippets::Reader r;
    const auto in = r.inlines(ruby(run("<w:rPr><w:sz w:val=\"40\"/></w:rPr><w:t>東京</w:t>")));
    // Guide, base text and end mark: the checks below index all three places.
    ASSERT_EQ(in.size(), 3u);
    // This refers into the list, so the list has to outlive the checks on the guide.
    const Foreign& guide = *in[0].as<Inline::Foreign>()->foreign;
    // The kept XML has to parse by itself, apart from the paragraph it came from.
    const auto kept = codec_ooxml::xml::parse(guide.xml);
    ASSERT_TRUE(kept) << guide.xml;
    ASSERT_TRUE(kept->child("w:rubyPr") && kept->child("w:rt")) << guide.xml;
    EXPECT_FALSE(kept->child("w:rubyBase")) << "the base is text of the model, not of the guide";
    // The reading's w:t sits inside a run of w:rt, so it is searched for below w:rt and not taken
    // as a direct child.
    EXPECT_EQ(kept->child("w:rt")->find("w:t")->text(), "とうきょう");
    // w:sz counts half points: 40 is 20 points, and at 12700 EMU to the point that makes 254000.
    EXPECT_EQ(in[1].as<Inline::Text>()->props.size, Length{254000}) << "the base keeps its run's properties";
    EXPECT_EQ(codec_ooxml::docx::ruby::mark_of(*in[2].as<Inline::Foreign>()->foreign),
              codec_ooxml::docx::ruby::Mark::End);
}

// The markup-compatibility namespaces a run's choices use.
const std::string AC_NAMESPACES =
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""
    " xmlns:wpc=\"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas\""
    " xmlns:wps=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\""
    " xmlns:v=\"urn:schemas-microsoft-com:vml\"";

// Requires names a namespace prefix that a reader must understand to take the choice. The
// declarations on the wrapper cover wpc, wps and w14 but not w99, which the cases below use for a
// choice that cannot be taken. The parameter ends in an underscore because requires is a C++
// keyword.
std::string alternate(const std::string& requires_, const std::string& choice, const std::string& fallback) {
    return run("<mc:AlternateContent" + AC_NAMESPACES + "><mc:Choice Requires=\"" + requires_ + "\">" + choice +
               "</mc:Choice><mc:Fallback>" + fallback + "</mc:Fallback></mc:AlternateContent>");
}

// The extent of 300 by 200 EMU is deliberately unlike the size of the VML fallback, which lets a
// later check tell whose size was used.
std::string drawing(const std::string& data) {
    return "<w:drawing><wp:inline><wp:extent cx=\"300\" cy=\"200\"/><a:graphic><a:graphicData>" + data +
           "</a:graphicData></a:graphic></wp:inline></w:drawing>";
}

TEST(Inlines, AlternateContentKeptWholeWhenItsChoiceIsKeptOrUnread) {
    const std::string rect = "<wps:wsp><wps:spPr><a:prstGeom prst=\"rect\"/></wps:spPr></wps:wsp>";
    const std::string star = "<wps:wsp><wps:spPr><a:prstGeom prst=\"star5\"/></wps:spPr></wps:wsp>";
    // This fallback would read as a shape by itself, so a result of [kept ac] also shows that the
    // choice was taken and the fallback was not.
    const std::string vml = "<w:pict><v:rect style=\"width:1pt;height:1pt\"/></w:pict>";
    struct Case {
        std::string xml, expected;
    };
    // Three outcomes are possible. A choice the reader takes but cannot model keeps the whole
    // wrapper; a choice it can model leaves the modelled inline alone; a choice it cannot take
    // hands over to the fallback. In the last case the fallback is itself a drawing to be kept,
    // and again the whole wrapper is kept, not just the fallback.
    const Case cases[] = {
        // A canvas or a shape no model holds: the wrapper and its fallback go with it.
        {alternate("wpc", drawing("<wpc:wpc>" + rect + "</wpc:wpc>"), vml), "[kept ac]"},
        {alternate("wps", drawing(star), vml), "[kept ac]"},
        // Ink and other content of a choice the run reader does not read.
        {alternate("w14", "<w14:contentPart r:id=\"rInk\"/>", drawing(rect)), "[kept ac]"},
        // A choice read into the model is written afresh: the wrapper goes.
        {alternate("wps", drawing(rect), vml), "[shape]"},
        // A choice this reader cannot take leaves the fallback.
        {alternate("w99", drawing(star), vml), "[shape]"},
        {alternate("w99", drawing(star), drawing(star)), "[kept ac]"},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.xml), c.expected) << c.xml;

    snippets::Reader r;
    const auto in = r.inlines(alternate("wpc", drawing("<wpc:wpc>" + rect + "</wpc:wpc>"), vml));
    ASSERT_EQ(in.size(), 1u);
    const Foreign& kept = *in[0].as<Inline::Foreign>()->foreign;
    // The size comes from the wp:extent of the choice. The fallback's rectangle is one point
    // square, which would be 12700 EMU each way.
    EXPECT_EQ(kept.width.emu, 300) << "placed as its choice";
    EXPECT_EQ(kept.height.emu, 200);
    const auto tree = codec_ooxml::xml::parse(kept.xml);
    ASSERT_TRUE(tree) << kept.xml;
    // The fallback has to survive inside the kept XML, so that a program that cannot take the
    // choice still finds something to draw.
    EXPECT_TRUE(tree->child("mc:Fallback") && tree->child("mc:Fallback")->find("v:rect")) << kept.xml;
}

TEST(Inlines, RevisionsCarryTheirRecord) {
    snippets::Reader r;
    const auto in = r.inlines("<w:moveFrom w:id=\"9\" w:author=\"B\" w:date=\"2024-01-01T00:00:00Z\">" +
                              run("<w:t>x</w:t>") + "</w:moveFrom><w:ins>" + run("<w:t>y</w:t>") + "</w:ins>");
    // Two revisions with a start, a text and an end each make six inlines, so the insertion starts
    // at index 3 and ends at index 5.
    ASSERT_EQ(in.size(), 6u);
    const Revision& move = in[0].as<Inline::RevisionStart>()->revision;
    // For a move the w:id appears twice, as the revision's id and again in its last member. The
    // insertion below has no attributes: its id and author are empty strings, while its date and
    // last member are unset.
    EXPECT_EQ(move, (Revision{RevisionKind::MoveFrom, "9", "B", "2024-01-01T00:00:00Z", "9"}));
    EXPECT_EQ(in[3].as<Inline::RevisionStart>()->revision,
              (Revision{RevisionKind::Insert, "", "", std::nullopt, std::nullopt}));
    EXPECT_EQ(in[5], Inline(Inline::RevisionEnd{RevisionKind::Insert, ""}));
}

// The kind follows from the whole first word, in any letter case: 0 for the page number, 1 for a
// page count, 2 for the rest. PAGEREF begins with PAGE but is still 2, and so is an empty or blank
// instruction.
TEST(Inlines, FieldKinds) {
    const std::pair<std::string, uint8_t> cases[] = {
        {"PAGE", 0}, {" page \\* arabic", 0}, {"NUMPAGES", 1}, {"SectionPages", 1}, {"PAGEREF x", 2}, {"", 2},
        {"  ", 2},
    };
    for (const auto& [instr, kind] : cases) EXPECT_EQ(codec_ooxml::docx::field_kind(instr), kind) << instr;
}

}  // namespace TAVRINEL_FILE_LOCAL
