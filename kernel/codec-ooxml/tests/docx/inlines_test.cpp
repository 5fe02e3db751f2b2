#include "codec-ooxml/docx/inlines.h"

#include "snippets.h"

#include <gtest/gtest.h>

namespace {

using namespace tavrinel_text_model;

// A compact picture of an inline list: text as is, markers in brackets.
std::string show(const std::vector<Inline>& in) {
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
        else
            out += "[?]";
    }
    return out;
}

std::string read(std::string_view inner, std::vector<codec_ooxml::opc::Relationship> rels = {}) {
    snippets::Reader r(std::move(rels));
    return show(r.inlines(inner));
}

std::string run(std::string_view inner) {
    return "<w:r>" + std::string(inner) + "</w:r>";
}

TEST(Inlines, AdjacentRunsOfEqualFormattingMerge) {
    snippets::Reader r;
    const auto merged = r.inlines(run("<w:t>Hel</w:t>") + run("<w:t>lo</w:t>"));
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged[0].as<Inline::Text>()->text, "Hello");
    const auto apart = r.inlines(run("<w:t>Hel</w:t>") + run("<w:rPr><w:b/></w:rPr><w:t>lo</w:t>"));
    EXPECT_EQ(apart.size(), 2u);
}

TEST(Inlines, ComplexFields) {
    const std::string begin = run("<w:fldChar w:fldCharType=\"begin\"/>");
    const std::string sep = run("<w:fldChar w:fldCharType=\"separate\"/>");
    const std::string end = run("<w:fldChar w:fldCharType=\"end\"/>");
    auto instr = [](std::string_view s) { return run("<w:instrText>" + std::string(s) + "</w:instrText>"); };
    const std::string result = run("<w:t>3</w:t>");
    struct Case {
        std::string xml, expected;
    };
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

TEST(Inlines, SimpleFields) {
    EXPECT_EQ(read("<w:fldSimple w:instr=\" PAGE \">" + run("<w:t>4</w:t>") + "</w:fldSimple>"), "[page0]");
    EXPECT_EQ(read("<w:fldSimple w:instr=\"DATE\">" + run("<w:t>today</w:t>") + "</w:fldSimple>"),
              "[field DATE][sep]today[end]");
    EXPECT_EQ(read(run("<w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText>") +
                   "<w:fldSimple w:instr=\"PAGE\"/>" + run("<w:fldChar w:fldCharType=\"end\"/>")),
              "[page0]");
}

TEST(Inlines, Hyperlinks) {
    const std::vector<codec_ooxml::opc::Relationship> rels = {{"rId1", "t/hyperlink", "http://x.org/", true},
                                                              {"rId2", "t/hyperlink", "word/other.xml", false}};
    const std::string text = run("<w:t>t</w:t>");
    EXPECT_EQ(read("<w:hyperlink r:id=\"rId1\" w:anchor=\"top\">" + text + "</w:hyperlink>", rels),
              "[link0 http://x.org/#top]t[/link]");
    EXPECT_EQ(read("<w:hyperlink r:id=\"rId2\" w:anchor=\"top\">" + text + "</w:hyperlink>", rels),
              "[link1 top]t[/link]");
    EXPECT_EQ(read("<w:hyperlink r:id=\"rId2\">" + text + "</w:hyperlink>", rels), "t");
    EXPECT_EQ(read("<w:hyperlink w:anchor=\"a\"><w:hyperlink w:anchor=\"b\">" + text + "</w:hyperlink></w:hyperlink>"),
              "[link1 a]t[/link]");
    // Link targets of any scheme stay as written; the opener checks them.
    const std::vector<codec_ooxml::opc::Relationship> odd = {{"rId1", "", "file:///etc/x", true}};
    EXPECT_EQ(read("<w:hyperlink r:id=\"rId1\">" + text + "</w:hyperlink>", odd), "[link0 file:///etc/x]t[/link]");
}

TEST(Inlines, RunContent) {
    struct Case {
        std::string xml, expected;
    };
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

TEST(Inlines, RevisionsCarryTheirRecord) {
    snippets::Reader r;
    const auto in = r.inlines("<w:moveFrom w:id=\"9\" w:author=\"B\" w:date=\"2024-01-01T00:00:00Z\">" +
                              run("<w:t>x</w:t>") + "</w:moveFrom><w:ins>" + run("<w:t>y</w:t>") + "</w:ins>");
    ASSERT_EQ(in.size(), 6u);
    const Revision& move = in[0].as<Inline::RevisionStart>()->revision;
    EXPECT_EQ(move, (Revision{RevisionKind::MoveFrom, "9", "B", "2024-01-01T00:00:00Z", "9"}));
    EXPECT_EQ(in[3].as<Inline::RevisionStart>()->revision,
              (Revision{RevisionKind::Insert, "", "", std::nullopt, std::nullopt}));
    EXPECT_EQ(in[5], Inline(Inline::RevisionEnd{RevisionKind::Insert, ""}));
}

TEST(Inlines, FieldKinds) {
    const std::pair<std::string, uint8_t> cases[] = {
        {"PAGE", 0}, {" page \\* arabic", 0}, {"NUMPAGES", 1}, {"SectionPages", 1}, {"PAGEREF x", 2}, {"", 2},
        {"  ", 2},
    };
    for (const auto& [instr, kind] : cases) EXPECT_EQ(codec_ooxml::docx::field_kind(instr), kind) << instr;
}

}  // namespace
