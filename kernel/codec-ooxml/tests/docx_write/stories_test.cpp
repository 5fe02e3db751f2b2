// Footnotes, endnotes and comments: their numbers and ids, the order they
// are written in, the extended-comment records, and what our reader makes
// of them.
#include "codec-ooxml/docx_write/stories.h"
#include "codec-ooxml/docx/docx.h"
#include "codec-ooxml/docx_write/package.h"
#include "codec-ooxml/docx_write/xml_text.h"
#include "codec-ooxml/package/opc.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace docx_write_test;

// Each note's text repeats its key. The map has the same type as the model's footnotes and
// endnotes, so the result can be assigned to either.
std::map<std::string, std::vector<Block>, std::less<>> notes_keyed(std::initializer_list<std::string> keys) {
    std::map<std::string, std::vector<Block>, std::less<>> out;
    for (const auto& k : keys) out[k] = {para({text("note " + k)})};
    return out;
}

// Each comment's text names its key, which lets a test recognise a comment after its key has been
// renumbered. The comments carry no date, no parent and no done flag.
Document with_comments(std::initializer_list<std::string> keys) {
    Document d;
    for (const auto& k : keys) d.comments[k] = Comment{"A", "a", std::nullopt, {para({text("on " + k)})}, {}, false};
    return d;
}

// Writes the document and opens the result again as a package, giving each part's content under
// its name. Tests can then ask both for exact XML and for whether a part exists.
std::map<std::string, std::string> parts_of(const Document& doc) {
    auto bytes = write_docx_checked(doc);
    EXPECT_TRUE(bytes);
    auto p = codec_ooxml::opc::Package::open(std::move(*bytes));
    EXPECT_TRUE(p);
    std::map<std::string, std::string> out;
    for (const auto& e : p->archive().entries()) {
        auto part = p->part(e.name);
        // There are two things to check: that reading the part worked, and that it yielded a part.
        // An entry failing either check is left out of the map.
        if (part && *part) out[e.name] = std::string((*part)->begin(), (*part)->end());
    }
    return out;
}

// The values of `attr` in the order they appear.
std::vector<std::string> values(const std::string& xml, std::string_view attr) {
    std::vector<std::string> out;
    // The leading space and the closing =" pin the whole attribute name, so a search for
    // w15:paraId does not also find w15:paraIdParent. Values come back as they stand in the XML,
    // with entities not decoded.
    const std::string needle = " " + std::string(attr) + "=\"";
    for (size_t at = xml.find(needle); at != std::string::npos; at = xml.find(needle, at + 1)) {
        const size_t from = at + needle.size();
        out.push_back(xml.substr(from, xml.find('"', from) - from));
    }
    return out;
}

TEST(WriteComments, ParagraphIds) {
    // The id is the comment's number added to hexadecimal 10000000, in eight upper-case digits: 26
    // is 1A, hence 1000001A.
    const std::pair<uint64_t, std::string_view> cases[] = {{0, "10000000"}, {26, "1000001A"}, {3, "10000003"}};
    for (const auto& [n, id] : cases) EXPECT_EQ(comment_para_id(n), id) << n;
}

TEST(WriteComments, WrittenInNumberOrderWithTheirParagraphIds) {
    // "3" is a number and keeps it, while the two keys that are not numbers take the next free
    // ones, 4 and 5. The paragraph ids follow these assigned numbers, and the extended records
    // must list the same ids, since that is how they refer to comments.
    const auto parts = parts_of(with_comments({"3", "x", "a"}));
    const std::string& xml = parts.at("word/comments.xml");
    EXPECT_EQ(values(xml, "w:id"), (std::vector<std::string>{"3", "4", "5"}));
    EXPECT_EQ(values(xml, "w14:paraId"), (std::vector<std::string>{"10000003", "10000004", "10000005"}));
    EXPECT_EQ(values(parts.at("word/commentsExtended.xml"), "w15:paraId"),
              (std::vector<std::string>{"10000003", "10000004", "10000005"}));
    EXPECT_TRUE(codec_ooxml::xml::parse(xml));
    EXPECT_TRUE(codec_ooxml::xml::parse(parts.at("word/commentsExtended.xml")));
}

TEST(WriteComments, TheParagraphIdGoesOnTheLastParagraph) {
    struct Case {
        std::string_view what;
        std::vector<Block> blocks;
        std::string_view expected;
    } cases[] = {
        {"no blocks", {}, "<w:p w14:paraId=\"10000000\"/>"},
        // Changed: the text is no longer marked xml:space="preserve" (only
        // texts that begin or end with white space are).
        {"two paragraphs",
         {para({text("one")}), para({text("two")})},
         "<w:p><w:r><w:t>one</w:t></w:r></w:p><w:p w14:paraId=\"10000000\"><w:r>"},
    };
    for (const auto& c : cases) {
        Document d;
        // Key "0" gives the lowest paragraph id, 10000000, which the expected texts contain.
        d.comments["0"] = Comment{"A", "", std::nullopt, c.blocks, {}, false};
        const std::string xml = parts_of(d).at("word/comments.xml");
        EXPECT_NE(xml.find(c.expected), std::string::npos) << c.what << ": " << xml;
        // Exactly one id per comment: with two paragraphs, the first must have none.
        EXPECT_EQ(values(xml, "w14:paraId").size(), 1u) << c.what;
    }
}

TEST(WriteComments, AttributesParentsAndDoneFlags) {
    Document d;
    // Covers an author that needs escaping, initials that are empty yet still written as an
    // attribute, and the only date in the set. The other two comments have no date and must have
    // no date attribute.
    d.comments["1"] = Comment{"Анна & Co", "", std::string("2024-01-02T03:04:05Z"), {}, {}, true};
    d.comments["2"] = Comment{"B", "b", std::nullopt, {}, std::string("1"), false};
    // The parent key names no comment, so its extended record must carry no parent attribute at
    // all.
    d.comments["3"] = Comment{"C", "c", std::nullopt, {}, std::string("missing"), false};
    const auto parts = parts_of(d);
    const std::string& xml = parts.at("word/comments.xml");
    EXPECT_NE(xml.find("<w:comment w:id=\"1\" w:author=\"Анна &amp; Co\" w:initials=\"\" "
                       "w:date=\"2024-01-02T03:04:05Z\">"),
              std::string::npos);
    EXPECT_NE(xml.find("<w:comment w:id=\"2\" w:author=\"B\" w:initials=\"b\">"), std::string::npos);
    // Compares the whole part, so the order of records and attributes counts too. A reply points
    // to its parent's paragraph id, 10000001, and not to the comment's w:id.
    EXPECT_EQ(parts.at("word/commentsExtended.xml"),
              std::string(DECLARATION) +
                  "<w15:commentsEx xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\" "
                  "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" mc:Ignorable=\"w15\">"
                  "<w15:commentEx w15:paraId=\"10000001\" w15:done=\"1\"/>"
                  "<w15:commentEx w15:paraId=\"10000002\" w15:paraIdParent=\"10000001\" w15:done=\"0\"/>"
                  "<w15:commentEx w15:paraId=\"10000003\" w15:done=\"0\"/>"
                  "</w15:commentsEx>");
}

TEST(WriteComments, NoCommentsNoParts) {
    const auto parts = parts_of(Document{});
    EXPECT_FALSE(parts.contains("word/comments.xml"));
    EXPECT_FALSE(parts.contains("word/commentsExtended.xml"));
    // The relationships are checked as well, since one that names a part that was not written
    // would leave the package pointing at nothing.
    EXPECT_EQ(parts.at("word/_rels/document.xml.rels").find("comments"), std::string::npos);
}

// Keys naming one number used to share a w:id, and reading kept only one.
TEST(WriteComments, KeysNamingOneNumberAllComeBack) {
    // All three keys read as the number 1 but are different strings, so the model holds three
    // comments.
    Document d = with_comments({"1", "+1", "01"});
    Section s;
    Paragraph p;
    // Gives each comment a range and a reference in the body, so the reader meets every comment
    // both in its own part and in the text.
    for (const std::string k : {"1", "+1", "01"}) {
        p.inlines.push_back(Inline::CommentStart{k});
        p.inlines.push_back(text("x" + k));
        p.inlines.push_back(Inline::CommentEnd{k});
        p.inlines.push_back(Inline::CommentRef{k, {}});
    }
    s.blocks.push_back(std::move(p));
    d.sections.push_back(std::move(s));
    auto bytes = write_docx_checked(d);
    ASSERT_TRUE(bytes);
    auto back = codec_ooxml::docx::read_docx(*bytes);
    ASSERT_TRUE(back) << back.error().display();
    ASSERT_EQ(back->comments.size(), 3u);
    // The texts are compared, not the keys, because the comments may come back under new ones. A
    // set makes the order irrelevant.
    std::set<std::string> texts;
    for (const auto& [_, c] : back->comments) {
        ASSERT_FALSE(c.blocks.empty());
        for (const Inline& i : c.blocks.front().paragraph()->inlines)
            if (const auto* t = i.as<Inline::Text>()) texts.insert(t->text);
    }
    EXPECT_EQ(texts, (std::set<std::string>{"on 1", "on +1", "on 01"}));
}

TEST(WriteNotes, IdsFromKeys) {
    struct Case {
        std::vector<std::string> keys;
        std::map<std::string, std::string> ids;
    } cases[] = {
        {{"2", "10", "a"}, {{"10", "10"}, {"2", "2"}, {"a", "11"}}},
        {{"x", "y"}, {{"x", "1"}, {"y", "2"}}},
        {{"-5", "1"}, {{"-5", "-5"}, {"1", "1"}}},
        {{"-5", "b"}, {{"-5", "-5"}, {"b", "1"}}},
        {{"1", "01"}, {{"01", "2"}, {"1", "1"}}},
        {{"+3", "03"}, {{"+3", "+3"}, {"03", "4"}}},
        {{"a&b"}, {{"a&b", "1"}}},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::vector<Block>, std::less<>> notes;
        for (const auto& k : c.keys) notes[k] = {};
        std::map<std::string, std::string> got;
        for (const auto& [k, id] : note_ids(notes)) got[k] = id.text;
        // Compared as a map from key to id, so this test says nothing about the order in which
        // notes are written.
        EXPECT_EQ(got, c.ids) << c.keys.front();
    }
}

TEST(WriteNotes, OrderAndSeparatorIds) {
    struct Case {
        std::vector<std::string> keys;
        bool separator;
        std::vector<std::string> ids;  // as written, separators first
    } cases[] = {
        {{"2", "10", "a"}, false, {"2", "10", "11"}},
        {{"1", "2"}, true, {"-1", "0", "1", "2"}},
        {{"-5", "1"}, true, {"-7", "-6", "-5", "1"}},
        {{}, true, {"-1", "0"}},
        {{"x"}, true, {"-1", "0", "1"}},
    };
    for (const auto& c : cases) {
        Document d;
        for (const auto& k : c.keys) d.footnotes[k] = {para({text(k)})};
        // One empty separator paragraph is enough to call for both separator ids, even when there
        // are no footnotes.
        if (c.separator) d.footnote_separator = std::vector<Block>{para({})};
        const auto parts = parts_of(d);
        ASSERT_TRUE(parts.contains("word/footnotes.xml"));
        const std::string& xml = parts.at("word/footnotes.xml");
        EXPECT_EQ(values(xml, "w:id"), c.ids) << xml;
        EXPECT_TRUE(codec_ooxml::xml::parse(xml));
        EXPECT_FALSE(parts.contains("word/endnotes.xml"));
    }
}

TEST(WriteNotes, EndnotesOnlyHaveNoSeparators) {
    Document d;
    d.endnotes = notes_keyed({"1"});
    const auto parts = parts_of(d);
    EXPECT_FALSE(parts.contains("word/footnotes.xml"));
    ASSERT_TRUE(parts.contains("word/endnotes.xml"));
    // The type attribute is what marks a separator note, so its absence shows that none was
    // written.
    EXPECT_EQ(parts.at("word/endnotes.xml").find("w:type"), std::string::npos);
    EXPECT_NE(parts.at("word/_rels/document.xml.rels").find("Target=\"endnotes.xml\""), std::string::npos);
}

// References in the body take the id their note was written under.
TEST(WriteNotes, ReferencesFollowTheIdsAndReadBack) {
    Document d;
    // "1" keeps its id, "01" would clash and takes 2, and "a" follows with 3. Endnotes are
    // numbered on their own, so "z" gets 1 again.
    d.footnotes = notes_keyed({"1", "01", "a"});
    d.endnotes = notes_keyed({"z"});
    Section s;
    Paragraph p;
    for (const std::string k : {"1", "01", "a"}) p.inlines.push_back(Inline::NoteRef{k, {}, false, false});
    p.inlines.push_back(Inline::NoteRef{std::string("z"), {}, false, true});
    s.blocks.push_back(std::move(p));
    d.sections.push_back(std::move(s));
    const auto parts = parts_of(d);
    const std::string& body = parts.at("word/document.xml");
    // One unbroken string checks the ids, the order of the references and that each reference sits
    // in a run of its own.
    EXPECT_NE(body.find("<w:footnoteReference w:id=\"1\"/></w:r><w:r><w:footnoteReference w:id=\"2\"/></w:r><w:r>"
                        "<w:footnoteReference w:id=\"3\"/></w:r><w:r><w:endnoteReference w:id=\"1\"/>"),
              std::string::npos)
        << body;
    EXPECT_EQ(values(parts.at("word/footnotes.xml"), "w:id"), (std::vector<std::string>{"1", "2", "3"}));

    auto bytes = write_docx_checked(d);
    ASSERT_TRUE(bytes);
    auto back = codec_ooxml::docx::read_docx(*bytes);
    ASSERT_TRUE(back) << back.error().display();
    // Three footnotes can come back only if their ids were distinct, since notes that share an id
    // would fall together on reading.
    ASSERT_EQ(back->footnotes.size(), 3u);
    ASSERT_EQ(back->endnotes.size(), 1u);
}

}  // namespace TAVRINEL_FILE_LOCAL
