/*
 * Exercises the loaders for notes, comments, headers and footers on small packages built in
 * memory. Helpers build XML strings, `open` turns the parts into a Package, a loader fills the
 * model, and `text` or `show` flattens the result into a short string to compare. Loaders also
 * write to a media list and a SharedState, so `notes` and `comments` make fresh ones for every
 * call, while HeaderCase keeps its own pair for the life of the object. The last test goes through
 * read_docx instead, because it checks the error a whole document gives.
 */
#include "codec-ooxml/docx/stories.h"

#include "codec-ooxml/docx/docx.h"
#include "drawing_snippets.h"
#include "packages.h"

#include <gtest/gtest.h>

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_text_model;
using codec_ooxml::docx::SectRefs;
using codec_ooxml::opc::Package;
using codec_ooxml::opc::Relationship;
using packages::Parts;

const std::string T = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// Items are id, short type and target; the short type, such as "image", is completed with T.
std::string rels(const std::vector<std::array<std::string, 3>>& items) {
    return packages::rels(items, T);
}

// The text goes in unescaped, so it must not hold markup characters such as & or <.
std::string para(const std::string& text) {
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// The namespaces are declared on the part's root, so a prefix used in `inner` must be among them
// or be declared inside `inner`.
std::string root(const std::string& name, const std::string& inner) {
    return "<" + name + drawing_snippets::NAMESPACES + ">" + inner + "</" + name + ">";
}

using packages::open;

// The separator depends on the output so far, so empty paragraphs before the first text leave no
// trace. Blocks that are not paragraphs are skipped.
std::string text(const std::vector<Block>& blocks) {
    std::string out;
    for (const Block& b : blocks)
        if (const auto* p = b.paragraph()) out += (out.empty() ? "" : "|") + p->text();
    return out;
}

// Brackets keep a story that exists but is empty, "[]", apart from one that is absent, "-".
std::string text(const std::optional<std::vector<Block>>& blocks) {
    return blocks ? "[" + text(*blocks) + "]" : "-";
}

// What the loaders share and add to: `shared` holds reader state and `media` collects the part
// names of pictures met on the way.
struct Stories {
    std::shared_ptr<codec_ooxml::docx::SharedState> shared = std::make_shared<codec_ooxml::docx::SharedState>();
    std::vector<std::string> media;
};

// Notes

std::string note(const std::string& attrs, const std::string& body) {
    return "<w:footnote " + attrs + ">" + body + "</w:footnote>";
}

// The relationship target media/n.png is relative to the word folder, so a picture using "img" is
// listed as word/media/n.png. The media list is handed out only if the caller passes a place for
// it.
codec_ooxml::docx::Notes notes(const std::string& inner, std::vector<std::string>* media = nullptr) {
    const Package p = open({{"word/footnotes.xml", root("w:footnotes", inner)},
                            {"word/_rels/footnotes.xml.rels", rels({{"img", "image", "media/n.png"}})}});
    Stories s;
    auto n = codec_ooxml::docx::load_notes(p, "word/footnotes.xml", "w:footnote", s.media,
                                           codec_ooxml::docx::DEFAULT_THEME_COLORS, s.shared);
    if (media) *media = s.media;
    return n;
}

TEST(Notes, KindsAndIds) {
    struct Case {
        std::string inner;
        // Notes in the map's order, each followed by a comma, so an empty note shows as "1=,".
        std::string keys;  // key=text, ...
        std::string separator;
    };
    // The separator is stored apart from the numbered notes, and the continuation kinds appear in
    // neither. Of two separators or two notes with one id the later wins. The type is matched with
    // its case, so "Separator" with id 7 is an ordinary note, while an ordinary note without an id
    // is dropped. Elements of another name, here w:endnote, are passed over.
    const Case cases[] = {
        {note("w:type=\"separator\" w:id=\"-1\"", para("sep")) +
             note("w:type=\"continuationSeparator\" w:id=\"0\"", para("cont")) +
             note("w:type=\"continuationNotice\" w:id=\"3\"", para("notice")) + note("w:id=\"1\"", para("one")) +
             note("w:id=\"2\"", para("two")),
         "1=one,2=two,", "[sep]"},
        {note("w:type=\"separator\"", para("a")) + note("w:type=\"separator\"", para("b")), "", "[b]"},
        {note("w:type=\"normal\" w:id=\"5\"", para("five")) + note("", para("no id")), "5=five,", "-"},
        {note("w:type=\"Separator\" w:id=\"7\"", para("seven")), "7=seven,", "-"},
        {note("w:id=\"1\"", para("old")) + note("w:id=\"1\"", para("new")), "1=new,", "-"},
        {"<w:endnote w:id=\"1\">" + para("other kind") + "</w:endnote>", "", "-"},
        {note("w:id=\"1\"", ""), "1=,", "-"},
    };
    for (const auto& c : cases) {
        const auto n = notes(c.inner);
        std::string keys;
        for (const auto& [id, blocks] : n.notes) keys += id + "=" + text(blocks) + ",";
        EXPECT_EQ(keys, c.keys) << c.inner;
        EXPECT_EQ(text(n.separator), c.separator) << c.inner;
    }
}

TEST(Notes, UnusablePartIsEmpty) {
    Stories s;
    // The first part is cut off in the middle of a tag and the second is not in the package; both
    // must give empty notes instead of an error.
    const Package p = open({{"word/footnotes.xml", "<w:footnotes><w:footnote"}});
    for (const std::string part : {"word/footnotes.xml", "word/none.xml"}) {
        const auto n = codec_ooxml::docx::load_notes(p, part, "w:footnote", s.media,
                                                     codec_ooxml::docx::DEFAULT_THEME_COLORS, s.shared);
        EXPECT_TRUE(n.notes.empty());
        EXPECT_FALSE(n.separator);
    }
}

TEST(Notes, OpenFieldEndsWithItsNote) {
    // Two ways to leave a field open: a begin mark with instruction text but no end, and a begin
    // mark inside a hyperlink.
    const std::string unbalanced =
        "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE"
        "</w:instrText></w:r><w:r><w:t>hidden</w:t></w:r></w:p>";
    const std::string link =
        "<w:p><w:hyperlink w:anchor=\"x\"><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
        "</w:hyperlink></w:p>";
    std::string inner = note("w:id=\"1\"", unbalanced) + note("w:id=\"2\"", link);
    // Ids 3 to 49 are 47 plain notes, 49 with the two broken ones. If the open field leaked out of
    // its note, the text of these would be swallowed as part of the field.
    for (int i = 3; i < 50; ++i) inner += note("w:id=\"" + std::to_string(i) + "\"", para("n" + std::to_string(i)));
    const auto n = notes(inner);
    ASSERT_EQ(n.notes.size(), 49u);
    for (int i = 3; i < 50; ++i) EXPECT_EQ(text(n.notes.at(std::to_string(i))), "n" + std::to_string(i));
}

TEST(Notes, PicturesOfEveryNoteAreListed) {
    std::vector<std::string> media;
    const std::string picture =
        "<w:p><w:r><w:pict><v:shape style=\"width:1pt;height:1pt\"><v:imagedata "
        "r:id=\"img\"/></v:shape></w:pict></w:r></w:p>";
    // A continuation notice is not kept as a note, yet its picture is listed. The list also keeps
    // repeats: the same image used in two notes gives two entries.
    notes(note("w:id=\"1\"", picture) + note("w:type=\"continuationNotice\"", picture), &media);
    EXPECT_EQ(media, (std::vector<std::string>{"word/media/n.png", "word/media/n.png"}));
}

// Comments

std::string comment(const std::string& attrs, const std::string& body) {
    return "<w:comment " + attrs + ">" + body + "</w:comment>";
}

// A paragraph with the w14:paraId by which the extended comments part refers to a comment.
std::string para_id(const std::string& id, const std::string& text) {
    return "<w:p w14:paraId=\"" + id + "\"><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// Declares w15 on its own root, as the entries made by `ex` use that prefix.
std::string extended(const std::string& inner) {
    return "<w15:commentsEx xmlns:w15=\"http://schemas.microsoft.com/office/word/2012/wordml\">" + inner +
           "</w15:commentsEx>";
}

std::string ex(const std::string& attrs) {
    return "<w15:commentEx " + attrs + "/>";
}

struct CommentsRead {
    std::map<std::string, Comment, std::less<>> comments;
    std::vector<std::string> media;
};

// `main` stands for the relationships of the main document part. With `ext` given, the extended
// part is reached either from there or, with `ext_from_comments`, from the comments part's own
// relationships. An empty `ext` leaves the part out altogether.
CommentsRead comments(const std::string& inner, const std::string& ext = "", bool ext_from_comments = false) {
    Parts parts = {{"word/comments.xml", root("w:comments", inner)},
                   {"word/_rels/comments.xml.rels", rels({{"img", "image", "media/c.png"}})}};
    std::vector<Relationship> main;
    main.push_back({"k", T + "comments", "word/comments.xml"});
    if (!ext.empty()) {
        parts.push_back({"word/commentsExtended.xml", extended(ext)});
        // Index 1 is the relationships part in the list above, so that order has to stay. Its
        // target is relative to the word folder, while `main` takes the full part name.
        if (ext_from_comments)
            parts[1].second =
                rels({{"img", "image", "media/c.png"}, {"x", "commentsExtended", "commentsExtended.xml"}});
        else
            main.push_back({"x", "http://schemas.microsoft.com/office/2011/relationships/commentsExtended",
                            "word/commentsExtended.xml"});
    }
    const Package p = open(parts);
    Stories s;
    CommentsRead r;
    r.comments = codec_ooxml::docx::load_comments(p, "word/comments.xml", main, s.media,
                                                  codec_ooxml::docx::DEFAULT_THEME_COLORS, s.shared);
    r.media = s.media;
    return r;
}

TEST(Comments, Fields) {
    const auto r = comments(
        comment("w:id=\"1\" w:author=\"Анна\" w:initials=\"А\" w:date=\"2024-01-02T03:04:05Z\"", para("hello")) +
        comment("w:id=\"2\"", "") +
        comment("w:author=\"nobody\"",
                "<w:p><w:r><w:pict><v:shape style=\"width:1pt;height:1pt\"><v:imagedata r:id=\"img\"/></v:shape>"
                "</w:pict></w:r></w:p>") +
        comment("w:id=\"3\" w:author=\"old\"", para("old")) + comment("w:id=\"3\" w:author=\"new\"", para("new")));
    // Five comments go in and three come out: the one without an id is skipped, and the second
    // with id 3 replaces the first.
    ASSERT_EQ(r.comments.size(), 3u);
    const Comment& one = r.comments.at("1");
    EXPECT_EQ(one.author, "Анна");
    EXPECT_EQ(one.initials, "А");
    EXPECT_EQ(one.date, "2024-01-02T03:04:05Z");
    EXPECT_EQ(text(one.blocks), "hello");
    const Comment& two = r.comments.at("2");
    // A missing author is an empty string, but a missing date is no value at all.
    EXPECT_EQ(two.author, "");
    EXPECT_FALSE(two.date);
    EXPECT_TRUE(two.blocks.empty());
    EXPECT_EQ(r.comments.at("3").author, "new");
    // The skipped comment holds the only picture, so an empty list shows that its body was not
    // read either.
    EXPECT_TRUE(r.media.empty()) << "a comment without an id is not read";
}

TEST(Comments, ExtendedParentsAndDone) {
    // A comment is known by the id of its last paragraph: comment 2 answers to 0000bbbb, not to
    // its first paragraph, and comment 3 keeps its id despite the table after it. Comment 4 has no
    // paragraph, so no entry can reach it.
    const std::string base = comment("w:id=\"1\"", para_id("0000AAAA", "a")) +
                             comment("w:id=\"2\"", para("first") + para_id("0000bbbb", "b")) +
                             comment("w:id=\"3\"", para_id("0000CCCC", "c") + "<w:tbl/>") +
                             comment("w:id=\"4\"", "<w:tbl/>");
    struct Case {
        std::string ext;
        std::string expect;  // per comment: parent or "-", then "done" flag
    };
    // In "2:11" comment 2 has parent 1 and is done; "1:-1" is done without a parent. Ids match
    // whatever their case, and so does "TRUE", but "on" does not count as done. A parent that is
    // unknown or the comment itself is dropped without losing the done flag. A second entry for
    // one paragraph replaces the first whole, so its parent goes too. In both loops the link back
    // to comment 1 is the one removed.
    const Case cases[] = {
        {ex("w15:paraId=\"0000BBBB\" w15:paraIdParent=\"0000aaaa\" w15:done=\"1\""), "1:-0 2:11 3:-0 4:-0"},
        {ex("w15:paraId=\"0000CCCC\" w15:paraIdParent=\"0000BBBB\" w15:done=\"true\""), "1:-0 2:-0 3:21 4:-0"},
        {ex("w15:paraId=\"0000aaaa\" w15:done=\"TRUE\""), "1:-1 2:-0 3:-0 4:-0"},
        {ex("w15:paraId=\"0000AAAA\" w15:done=\"0\"") + ex("w15:paraId=\"0000BBBB\" w15:done=\"false\"") +
             ex("w15:paraId=\"0000CCCC\" w15:done=\"on\""),
         "1:-0 2:-0 3:-0 4:-0"},
        {ex("w15:paraId=\"0000AAAA\" w15:paraIdParent=\"0000AAAA\""), "1:-0 2:-0 3:-0 4:-0"},
        {ex("w15:paraId=\"0000AAAA\" w15:paraIdParent=\"FFFFFFFF\" w15:done=\"1\""), "1:-1 2:-0 3:-0 4:-0"},
        {ex("w15:paraId=\"0000BBBB\" w15:paraIdParent=\"0000AAAA\"") + ex("w15:paraId=\"0000BBBB\""),
         "1:-0 2:-0 3:-0 4:-0"},
        {ex("w15:paraId=\"99\" w15:done=\"1\""), "1:-0 2:-0 3:-0 4:-0"},
        // A namespace outside the known ones still names the attributes.
        {"<q:commentEx xmlns:q=\"urn:q\" q:paraId=\"0000AAAA\" q:done=\"1\"/>", "1:-1 2:-0 3:-0 4:-0"},
        // Loops are cut so that every parent chain ends.
        {ex("w15:paraId=\"0000AAAA\" w15:paraIdParent=\"0000BBBB\"") +
             ex("w15:paraId=\"0000BBBB\" w15:paraIdParent=\"0000AAAA\""),
         "1:20 2:-0 3:-0 4:-0"},
        {ex("w15:paraId=\"0000AAAA\" w15:paraIdParent=\"0000CCCC\"") +
             ex("w15:paraId=\"0000BBBB\" w15:paraIdParent=\"0000AAAA\"") +
             ex("w15:paraId=\"0000CCCC\" w15:paraIdParent=\"0000BBBB\""),
         "1:30 2:-0 3:20 4:-0"},
    };
    for (const auto& c : cases) {
        const auto r = comments(base, c.ext);
        std::string got;
        for (const auto& [id, cm] : r.comments)
            got += (got.empty() ? "" : " ") + id + ":" + cm.parent.value_or("-") + (cm.resolved ? "1" : "0");
        EXPECT_EQ(got, c.expect) << c.ext;
    }
}

TEST(Comments, ExtendedPartOfTheCommentsPartIsNotRead) {
    // The entry names the paragraph of comment 1 and marks it done, so an unresolved comment shows
    // that it was not followed from here.
    const auto r =
        comments(comment("w:id=\"1\"", para_id("0000AAAA", "a")), ex("w15:paraId=\"0000AAAA\" w15:done=\"1\""), true);
    EXPECT_FALSE(r.comments.at("1").resolved);
}

TEST(Comments, OpenFieldEndsWithItsComment) {
    const auto r = comments(comment("w:id=\"1\"", "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r></w:p>") +
                            comment("w:id=\"2\"", para("visible")));
    EXPECT_EQ(text(r.comments.at("2").blocks), "visible");
}

TEST(Comments, LongReplyChainEnds) {
    std::string inner, ext;
    // Every comment replies to the next and the last one, 12999, replies to 10000, making a single
    // loop of 3000. The number serves as both comment id and paragraph id.
    for (int i = 0; i < 3000; ++i) {
        const std::string id = std::to_string(10000 + i);
        inner += comment("w:id=\"" + id + "\"", para_id(id, "c"));
        ext += ex("w15:paraId=\"" + id + "\" w15:paraIdParent=\"" + std::to_string(10000 + (i + 1) % 3000) + "\"");
    }
    const auto r = comments(inner, ext);
    ASSERT_EQ(r.comments.size(), 3000u);
    size_t without = 0;
    for (const auto& [id, c] : r.comments) {
        without += !c.parent;
        std::string at = id;
        // Walks up from each comment. A chain without a loop has at most 2999 links, so reaching
        // 3000 steps means a loop is left. `at` throws on an unknown id, so a parent that names no
        // comment fails as well.
        for (size_t steps = 0; r.comments.at(at).parent; ++steps) {
            ASSERT_LT(steps, 3000u) << "a chain from " << id << " loops";
            at = *r.comments.at(at).parent;
        }
    }
    // Cutting more than one link would also end every chain but lose replies, so the count must be
    // exactly one.
    EXPECT_EQ(without, 1u) << "one link closes the loop";
}

// Headers and footers

struct HeaderCase {
    // The parts cover a header with text, one that is empty, and one that is not well formed. A
    // test replaces the first entry by its index, so header1 has to stay in front.
    Parts parts = {{"word/header1.xml", root("w:hdr", para("h1"))},
                   {"word/header2.xml", root("w:hdr", para("h2"))},
                   {"word/header3.xml", root("w:hdr", "")},
                   {"word/footer1.xml", root("w:ftr", para("f1"))},
                   {"word/broken.xml", "<w:hdr><w:p></w:hdr>"},
                   {"word/_rels/header1.xml.rels", rels({{"img", "image", "media/h.png"}})}};
    // Targets are full part names here, except "ext", whose last field marks it as external.
    std::vector<Relationship> main = {
        {"h1", T + "header", "word/header1.xml"}, {"h2", T + "header", "word/header2.xml"},
        {"h3", T + "header", "word/header3.xml"}, {"f1", T + "footer", "word/footer1.xml"},
        {"bad", T + "header", "word/broken.xml"}, {"ext", T + "header", "http://x/h.xml", true}};
    Stories stories;

    // `sections` may be larger than the number of refs, which leaves sections without an entry of
    // their own. The even and odd setting is put into the shared state before loading, because the
    // loader gets it from there.
    std::vector<Section> read(const std::vector<SectRefs>& refs, size_t sections, bool even_and_odd = false) {
        stories.shared->even_and_odd_headers = even_and_odd;
        const Package p = open(parts);
        std::vector<Section> s(sections);
        const auto r = codec_ooxml::docx::load_headers_footers(p, main, s, refs, stories.media,
                                                               codec_ooxml::docx::DEFAULT_THEME_COLORS, stories.shared);
        EXPECT_TRUE(r);
        return s;
    }
};

// Prints the default, first and even header, then the default footer, then the title flag: "[h1]--
// -" has only a default header. First and even footers are not shown.
std::string show(const Section& s) {
    return text(s.headers.default_page) + text(s.headers.first_page) + text(s.headers.even_page) + " " +
           text(s.footers.default_page) + (s.title_page ? " title" : "");
}

TEST(HeadersFooters, Inheritance) {
    using Refs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        std::vector<SectRefs> refs;
        bool even_and_odd;
        std::vector<std::string> expect;
    };
    // Each kind of header is inherited on its own, so a section that names only a default keeps
    // the earlier first-page one; the title flag is not inherited. A reference to an unknown id or
    // a broken part replaces the inherited header with nothing, and the next section inherits that
    // absence. Even headers need the setting, while first-page headers are kept without the title
    // flag. The type "odd" lands in the default slot, and an empty header is present as "[]".
    const Case cases[] = {
        {{{Refs{{"default", "h1"}, {"first", "h2"}}, Refs{{"default", "f1"}}, true}, {}},
         false,
         {"[h1][h2]- [f1] title", "[h1][h2]- [f1]"}},
        {{{Refs{{"default", "h1"}, {"first", "h2"}}, {}, false}, {Refs{{"default", "h2"}}, {}, false}},
         false,
         {"[h1][h2]- -", "[h2][h2]- -"}},
        {{{Refs{{"default", "h1"}}, {}, false}, {Refs{{"default", "nope"}}, {}, false}, {}},
         false,
         {"[h1]-- -", "--- -", "--- -"}},
        {{{Refs{{"default", "h1"}}, {}, false}, {Refs{{"default", "bad"}}, {}, false}}, false, {"[h1]-- -", "--- -"}},
        {{{Refs{{"default", "ext"}}, {}, false}}, false, {"--- -"}},
        {{{Refs{{"even", "h1"}}, {}, false}}, false, {"--- -"}},
        {{{Refs{{"even", "h1"}}, {}, false}}, true, {"--[h1] -"}},
        {{{Refs{{"first", "h1"}}, {}, false}}, false, {"-[h1]- -"}},
        {{{Refs{{"", "h1"}, {"odd", "h2"}}, {}, false}}, false, {"[h2]-- -"}},
        {{{Refs{{"default", "h3"}}, {}, false}}, false, {"[]-- -"}},
    };
    for (const auto& c : cases) {
        HeaderCase h;
        const auto sections = h.read(c.refs, c.expect.size(), c.even_and_odd);
        for (size_t i = 0; i < c.expect.size(); ++i) EXPECT_EQ(show(sections[i]), c.expect[i]) << i;
    }
}

TEST(HeadersFooters, ExtraSectionsKeepNothing) {
    HeaderCase h;
    // One entry for three sections. Unlike a section with an empty entry, a section beyond the end
    // of the refs inherits nothing.
    const auto sections = h.read({{{{"default", "h1"}}, {}, true}}, 3);
    EXPECT_EQ(show(sections[0]), "[h1]-- - title");
    EXPECT_EQ(show(sections[1]), "--- -");
    EXPECT_EQ(show(sections[2]), "--- -");
}

TEST(HeadersFooters, EachPartReadOnce) {
    HeaderCase h;
    // The header gets a picture because every reading of the part adds to the media list, which
    // makes the list a counter of readings.
    h.parts[0].second = root("w:hdr",
                             "<w:p><w:r><w:pict><v:shape style=\"width:1pt;height:1pt\"><v:imagedata "
                             "r:id=\"img\"/></v:shape></w:pict></w:r></w:p>");
    // Ten sections name the header as default. The eleventh names it only as an even header, which
    // the setting drops, so its default header is the one inherited from the tenth.
    std::vector<SectRefs> refs(10, SectRefs{{{"default", "h1"}}, {}, false});
    refs.push_back({{{"even", "h1"}}, {}, false});  // read even when dropped
    const auto sections = h.read(refs, refs.size());
    EXPECT_EQ(h.stories.media, std::vector<std::string>{"word/media/h.png"});
    for (const auto& s : sections) ASSERT_TRUE(s.headers.default_page) << "each section holds its own copy";
}

TEST(HeadersFooters, CopiesAreBounded) {
    // 100,000 sections inheriting a 1 MB header: a clean error, not all the memory.
    std::string body;
    body.reserve(100000 * 40);
    // Each paragraph carries section properties and so ends a section of its own, and the closing
    // w:sectPr adds one more.
    for (int i = 0; i < 100000; ++i) body += "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>";
    body += "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"h\"/></w:sectPr>";
    // The first section names the header; every later one inherits it.
    body.replace(body.find("<w:sectPr/>"), 11,
                 "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"h\"/></w:sectPr>");
    // A whole document is needed here: the package relationships lead to the main part, whose own
    // relationships lead to the header. The header text is 1 << 20 characters, so 256 copies of
    // the text alone already amount to 256 MiB, far fewer than the sections ask for.
    const Parts parts = {{"_rels/.rels",
                          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                          "<Relationship Id=\"m\" Type=\"" +
                              T +
                              "officeDocument\" Target=\"word/document.xml\"/>"
                              "</Relationships>"},
                         {"word/document.xml", root("w:document", "<w:body>" + body + "</w:body>")},
                         {"word/_rels/document.xml.rels", rels({{"h", "header", "header1.xml"}})},
                         {"word/header1.xml", root("w:hdr", para(std::string(1 << 20, 'x')))}};
    const auto read = codec_ooxml::docx::read_docx(zip_builder::stored(parts));
    // The read must fail before the message can be taken, and the message starts with the name of
    // the header part whose copies grew too large.
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().display(),
              "word/header1.xml: копии колонтитулов по разделам превышают 256 МиБ / header "
              "and footer copies across sections exceed 256 MiB");
}

}  // namespace TAVRINEL_FILE_LOCAL
