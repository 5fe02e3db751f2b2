// Bookmarks, hyperlinks, page fields and footnotes through the interface:
// the textual form of link targets, the name rule, jumping without an edit,
// the link under a page point, and every argument check before a change.
#include <gtest/gtest.h>

#include "doc/documents.h"
#include "tavrinel-ffi/doc/refs.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;
namespace edit = tavrinel_ffi::edit;

// Builds small documents in memory, drives them through the C interface, and checks return codes,
// the text of the last error and, where the interface does not show enough, the editor inside the
// handle. Target parsing, link lookup by offset and the name rule are tested without a handle; the
// tests that lay out a document first ask for the fonts and then for a handle that was really
// made. Steps within a test build on each other: offsets further down count the markers that
// earlier inserts left in the paragraph, and several calls act on wherever the caret was last put.
#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// Gives the names as one text with a line feed between them, in the form "A\nB".
std::string bookmarks(TavrinelDoc* d) {
    return read_text([&](char* b, std::size_t c, std::size_t* l) { return tavrinel_doc_bookmarks(d, b, c, l); });
}

// Depends on the selection: the caller must first put the caret inside the link it means to read.
std::string link_target(TavrinelDoc* d) {
    return read_text([&](char* b, std::size_t c, std::size_t* l) { return tavrinel_doc_link_at_caret(d, 0, b, c, l); });
}

Doc with_text(const char* text) {
    Doc d = make(document_of({para(text)}));
    return d;
}

// `back` is the parsed target turned into text again, so it differs from `text` just where blanks
// were trimmed. One leading "#" makes a bookmark and is taken off; "##two" therefore names "#two"
// and is written back as "##two". A "#" further in, as in "x#y", leaves the target a URL.
TEST(DocRefs, TargetsInTextForm) {
    const struct {
        const char* text;
        tm::LinkTarget::Kind kind;
        const char* target;
        const char* back;
    } cases[] = {
        {"#name", tm::LinkTarget::Kind::Bookmark, "name", "#name"},
        {"  #name \t", tm::LinkTarget::Kind::Bookmark, "name", "#name"},
        {"##two", tm::LinkTarget::Kind::Bookmark, "#two", "##two"},
        {"  https://example.org/a b  ", tm::LinkTarget::Kind::Url, "https://example.org/a b",
         "https://example.org/a b"},
        {"x#y", tm::LinkTarget::Kind::Url, "x#y", "x#y"},
        // Only the kernel's caller may decide what opening a target means.
        {"file:///etc/passwd", tm::LinkTarget::Kind::Url, "file:///etc/passwd", "file:///etc/passwd"},
        {"javascript:alert(1)", tm::LinkTarget::Kind::Url, "javascript:alert(1)", "javascript:alert(1)"},
        {"   ", tm::LinkTarget::Kind::Url, "", ""},
        {" # ", tm::LinkTarget::Kind::Bookmark, "", "#"},
    };
    for (const auto& c : cases) {
        const tm::LinkTarget t = edit::parse_target(c.text);
        EXPECT_EQ(t.kind, c.kind) << c.text;
        EXPECT_EQ(t.text, c.target) << c.text;
        EXPECT_EQ(edit::target_text(t), c.back) << c.text;
    }
}

// Each marker takes one unit of the paragraph, as a letter does, so the offsets asked for are not
// offsets into the visible text "abcde".
TEST(DocRefs, LinkAroundAnOffset) {
    // a b [start] c d [end] e, units 0 1 2 3 4 5 6
    tm::Paragraph p = para("ab");
    p.inlines.push_back(tm::Inline::LinkStart{{tm::LinkTarget::Kind::Url, "u"}, ""});
    p.inlines.push_back(tm::Inline::Text{"cd", face()});
    p.inlines.push_back(tm::Inline::LinkEnd{});
    p.inlines.push_back(tm::Inline::Text{"e", face()});
    // The offset on the start marker (2) and the one on the end marker (5) both count as outside;
    // 3 and 4, the letters c and d, are inside. Offset 7 is the end of the paragraph and must give
    // no link either.
    const struct {
        std::uint64_t offset;
        const char* want;
    } cases[] = {{0, nullptr}, {1, nullptr}, {2, nullptr}, {3, "u"},
                 {4, "u"},     {5, nullptr}, {6, nullptr}, {7, nullptr}};
    for (const auto& c : cases) {
        const auto got = edit::link_around(p.inlines, c.offset);
        // A null `want` stands for no link. In the other branch value_or turns a missing link into
        // a failed comparison instead of a read of an empty optional.
        if (c.want == nullptr)
            EXPECT_FALSE(got) << c.offset;
        else
            EXPECT_EQ(got.value_or("<none>"), c.want) << c.offset;
    }
}

// A name starts with a letter, Latin or Cyrillic, and goes on with letters, digits or underscores.
// An underscore or a digit in front is refused, and so are blanks and hyphens.
TEST(DocRefs, TheNameRule) {
    const struct {
        const char* name;
        std::uint8_t valid;
    } cases[] = {
        {nullptr, 0}, {"", 0}, {"1abc", 0}, {"_a", 0}, {"a b", 0}, {"a-b", 0}, {"Ж_1", 1}, {"a", 1}, {"Zz9_", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tavrinel_doc_valid_bookmark_name(c.name), c.valid) << (c.name ? c.name : "NULL");
    EXPECT_EQ(tavrinel_doc_valid_bookmark_name(std::string(40, 'a').c_str()), 1);
    EXPECT_EQ(tavrinel_doc_valid_bookmark_name(std::string(41, 'a').c_str()), 0);
    // The limit of 40 counts characters, not bytes: forty of these letters take 80 bytes in UTF-8
    // and still pass, while the forty-first is one too many.
    std::string cyrillic;
    for (int i = 0; i < 40; ++i) cyrillic += "ж";
    EXPECT_EQ(tavrinel_doc_valid_bookmark_name(cyrillic.c_str()), 1);
    EXPECT_EQ(tavrinel_doc_valid_bookmark_name((cyrillic + "ж").c_str()), 0);
    // 0xC3 opens a two-byte sequence that the string ends without. The answer is the same 0 as for
    // a bad name, but here an error text is set as well.
    EXPECT_EQ(tavrinel_doc_valid_bookmark_name("a\xC3"), 0);
    EXPECT_EQ(last_error(), "путь не UTF-8 / path is not UTF-8");
}

TEST(DocRefs, BookmarksListedRemovedAndJumpedTo) {
    REQUIRE_FONTS();
    Doc d = with_text("first second");
    ASSERT_TRUE(d.get());
    std::size_t length = 9;
    // With no bookmarks there is nothing to copy, so a null buffer of capacity 0 succeeds and the
    // 9 is overwritten with 0.
    ASSERT_EQ(tavrinel_doc_bookmarks(d.get(), nullptr, 0, &length), 0);
    EXPECT_EQ(length, 0u);
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 0, 0), 0);
    // The blanks around the name are dropped on insert, as the list shows further down. The
    // selection is collapsed, so the start and end markers go in side by side and push the text on
    // by two units; offset 8 in the next step is thus the "s" of "second", which was at 6.
    ASSERT_EQ(tavrinel_doc_insert_bookmark(d.get(), "  A  "), 0) << last_error();
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 8, 8), 0);
    ASSERT_EQ(tavrinel_doc_insert_bookmark(d.get(), "B"), 0);
    EXPECT_EQ(undo_label(d.get()), "закладку");
    // Now the list does not fit into a null buffer and the call fails, yet the length is still
    // written: 3 bytes for "A\nB". A caller can ask for the size this way first.
    EXPECT_NE(tavrinel_doc_bookmarks(d.get(), nullptr, 0, &length), 0);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(bookmarks(d.get()), "A\nB");
    EXPECT_EQ(tavrinel_doc_insert_bookmark(d.get(), "B"), -3);
    EXPECT_EQ(last_error(),
              std::string("операция неприменима: ") + "закладка с таким именем уже есть / the name is taken");
    EXPECT_EQ(tavrinel_doc_insert_bookmark(d.get(), "9x"), -3);
    EXPECT_EQ(last_error(),
              std::string("операция неприменима: ") +
                  "имя закладки: буква в начале, буквы, цифры, «_», до 40 знаков / invalid bookmark name");

    // Jumping moves the caret only.
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 2, 2), 0);
    // Taken before the jump, so that both an edit and a new undo step would show up as a
    // difference.
    const std::uint64_t revision = tavrinel_doc_revision(d.get());
    const std::size_t steps = d->editor.history.undo.size();
    ASSERT_EQ(tavrinel_doc_goto_bookmark(d.get(), "#B"), 0);
    EXPECT_TRUE(d->editor.selection.is_collapsed());
    EXPECT_EQ(d->editor.selection.focus.offset, 8u);  // where B was put: A's two markers count
    EXPECT_EQ(tavrinel_doc_revision(d.get()), revision);
    EXPECT_EQ(d->editor.history.undo.size(), steps);
    // Jumping accepts a leading "#" but does not trim blanks, unlike inserting and removing. The
    // message quotes the name with its blank, which shows that it was looked up as given.
    EXPECT_EQ(tavrinel_doc_goto_bookmark(d.get(), " B"), -3);
    EXPECT_EQ(last_error(), "нет закладки « B» / no bookmark");

    // Removing takes off the surrounding blanks and both "#" signs, where parsing a link target
    // takes off just one.
    ASSERT_EQ(tavrinel_doc_remove_bookmark(d.get(), "  ##B  "), 0) << last_error();
    EXPECT_EQ(bookmarks(d.get()), "A");
    EXPECT_EQ(tavrinel_doc_remove_bookmark(d.get(), "B"), -3);
    EXPECT_EQ(last_error(), std::string("операция неприменима: ") + "нет такой закладки / no such bookmark");
}

TEST(DocRefs, BookmarksOutsideTheBodyAreNotJumpedTo) {
    REQUIRE_FONTS();
    tm::Document document = document_of({para("body")});
    tm::Paragraph head = para("head");
    // The two markers are paired by the id 1 and enclose the whole header text. The bookmark is
    // complete, so its place in the header is the one reason for it not to be found.
    head.inlines.insert(head.inlines.begin(), tm::Inline::BookmarkStart{1, "top"});
    head.inlines.push_back(tm::Inline::BookmarkEnd{1});
    document.sections[0].headers.default_page = {head};
    Doc d = make(std::move(document));
    ASSERT_TRUE(d.get());
    EXPECT_EQ(tavrinel_doc_goto_bookmark(d.get(), "top"), -3);
    EXPECT_EQ(last_error(), "нет закладки «top» / no bookmark");
}

TEST(DocRefs, Links) {
    REQUIRE_FONTS();
    Doc d = with_text("see here");
    ASSERT_TRUE(d.get());
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 4, 8), 0);
    // Both targets come down to nothing after trimming: the first is a bookmark without a name,
    // the second a URL without text. They share one error.
    EXPECT_EQ(tavrinel_doc_insert_link(d.get(), "  #  ", nullptr), -3);
    EXPECT_EQ(last_error(), "пустой адрес / empty target");
    EXPECT_EQ(tavrinel_doc_insert_link(d.get(), " \t ", nullptr), -3);
    EXPECT_EQ(last_error(), "пустой адрес / empty target");
    // The range 4 to 8 is "here", and it stays the text of the link: once the link is removed the
    // paragraph reads "see here", with no "tip" in it.
    ASSERT_EQ(tavrinel_doc_insert_link(d.get(), "  https://example.org/  ", "tip"), 0) << last_error();
    EXPECT_EQ(undo_label(d.get()), "гиперссылку");
    // The start marker now sits at 4 and the "h" at 5, so offset 6 is between "h" and "e", inside
    // the link. The refused insert and the edits below rely on the caret being there.
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 6, 6), 0);
    EXPECT_EQ(link_target(d.get()), "https://example.org/");
    EXPECT_EQ(tavrinel_doc_insert_link(d.get(), "#x", nullptr), -3);
    EXPECT_EQ(last_error(), std::string("операция неприменима: ") +
                                "курсор внутри ссылки — измените её / the caret is inside a link");
    // The caret stays in the link from one round to the next, so each edit replaces the target set
    // by the one before. Reading it back gives the same text, with the "#" of a bookmark put in
    // front again.
    for (const char* raw : {"javascript:alert(1)", "file:///etc/passwd", "#mark"}) {
        ASSERT_EQ(tavrinel_doc_edit_link(d.get(), raw, nullptr), 0) << last_error();
        EXPECT_EQ(link_target(d.get()), raw);
    }
    ASSERT_EQ(tavrinel_doc_edit_link(d.get(), "", nullptr), 0);
    EXPECT_EQ(link_target(d.get()), "");
    // The editor is asked as well: the link is still there after this edit, and its target does
    // not count as internal.
    const auto info = d->editor.link_at_caret();
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->internal);
    // Removing takes away the link and leaves its text. The second call then finds no link at the
    // caret and fails.
    ASSERT_EQ(tavrinel_doc_remove_link(d.get()), 0);
    EXPECT_EQ(para_text(d.get(), 0), "see here");
    EXPECT_EQ(tavrinel_doc_remove_link(d.get()), -3);
    EXPECT_EQ(last_error(), std::string("операция неприменима: ") + "у курсора нет ссылки / no link at the caret");
    // Nothing selected and nothing typed at the caret: the target becomes the text.
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 0, 0), 0);
    ASSERT_EQ(tavrinel_doc_insert_link(d.get(), "#a", nullptr), 0);
    // The caret is not moved between the insert and this read, so the insert must leave it where
    // the new link is found.
    EXPECT_EQ(link_target(d.get()), "#a");
}

// The x of the caret at a unit of paragraph 0, and its line's middle.
std::optional<std::pair<std::int64_t, std::int64_t>> caret_at(TavrinelDoc* d, std::uint32_t unit) {
    // This moves the selection of the handle, so a test that needs its own caret must set it again
    // afterwards.
    if (tavrinel_doc_select_para(d, 0, unit, unit) != 0) return std::nullopt;
    std::int32_t page = 0;
    std::int64_t x = 0, y = 0, h = 0;
    if (tavrinel_doc_caret_rect(d, &page, &x, &y, &h) != 0) return std::nullopt;
    // Half the caret's height is added so that the point lies well within the line and not on its
    // upper edge.
    return std::pair{x, y + h / 2};
}

TEST(DocRefs, TheLinkUnderAPoint) {
    REQUIRE_FONTS();
    tm::Paragraph p = para("plain ");
    p.inlines.push_back(tm::Inline::LinkStart{{tm::LinkTarget::Kind::Url, "javascript:x"}, ""});
    p.inlines.push_back(tm::Inline::Text{"WIDE", face()});
    p.inlines.push_back(tm::Inline::LinkEnd{});
    p.inlines.push_back(tm::Inline::Text{" after", face()});
    Doc d = make(document_of({p}));
    ASSERT_TRUE(d.get());
    const auto read = [&](std::int64_t x, std::int64_t y) {
        return read_text(
            [&](char* b, std::size_t c, std::size_t* l) { return tavrinel_doc_link_at(d.get(), 0, x, y, b, c, l); });
    };
    // Units: "plain " 0-5, start 6, W 7 I 8 D 9 E 10, end 11, " after" 12-17.
    const auto e_left = caret_at(d.get(), 10), e_right = caret_at(d.get(), 11), a_left = caret_at(d.get(), 2),
               a_right = caret_at(d.get(), 3), w_left = caret_at(d.get(), 7), w_right = caret_at(d.get(), 8);
    ASSERT_TRUE(e_left && e_right && a_left && a_right && w_left && w_right);
    // The point is three quarters of the way across the "E": with edges at 100 and 140 it would be
    // (100 + 420) / 4 = 130. A hit rounded to the nearest caret position would land on unit 11,
    // the end marker, which counts as outside the link. The letter that was hit has to decide.
    EXPECT_EQ(read((e_left->first + 3 * e_right->first) / 4, e_left->second), "javascript:x");  // the last letter
    EXPECT_EQ(read((w_left->first + w_right->first) / 2, w_left->second), "javascript:x");
    std::size_t length = 9;
    // The middle of the "a" in "plain", which is outside the link.
    const auto [x, y] = std::pair{(a_left->first + a_right->first) / 2, a_left->second};
    // No link under the point is a success with length 0, not an error, so no buffer is needed.
    EXPECT_EQ(tavrinel_doc_link_at(d.get(), 0, x, y, nullptr, 0, &length), 0);
    EXPECT_EQ(length, 0u);
    // A page that does not exist has its own code, -4; a null length pointer is a bad argument and
    // gives -3.
    EXPECT_EQ(tavrinel_doc_link_at(d.get(), 7, x, y, nullptr, 0, &length), -4);
    EXPECT_EQ(last_error(), "нет страницы 7 / no page 7");
    EXPECT_EQ(tavrinel_doc_link_at(d.get(), 0, x, y, nullptr, 0, nullptr), -3);
}

TEST(DocRefs, PageFieldsAndFootnotes) {
    REQUIRE_FONTS();
    Doc d = with_text("text");
    ASSERT_TRUE(d.get());
    // The field number is checked before the handle: with both wrong the field is reported, and
    // the null document shows once the field is valid.
    EXPECT_EQ(tavrinel_doc_insert_page_field(nullptr, 2), -3);
    EXPECT_EQ(last_error(), "неверное поле / invalid field");
    EXPECT_EQ(tavrinel_doc_insert_page_field(nullptr, 0), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 4, 4), 0);
    // Field 0 is the page number and 1 the number of pages. The caret moves past the first field,
    // so the second one lands behind it.
    ASSERT_EQ(tavrinel_doc_insert_page_field(d.get(), 0), 0);
    ASSERT_EQ(tavrinel_doc_insert_page_field(d.get(), 1), 0);
    EXPECT_EQ(undo_label(d.get()), "вставку объекта");
    // A reference into the live document, so it is read to the end before the footnote edit below
    // changes that document.
    const auto& inlines = std::get<tm::Paragraph>(*d->editor.doc.sections[0].blocks[0].value).inlines;
    ASSERT_EQ(inlines.size(), 3u);
    ASSERT_TRUE(inlines[1].as<tm::Inline::Field>());
    EXPECT_EQ(inlines[1].as<tm::Inline::Field>()->kind, tm::FieldKind::Page);
    EXPECT_EQ(inlines[2].as<tm::Inline::Field>()->kind, tm::FieldKind::NumPages);

    ASSERT_EQ(tavrinel_doc_insert_footnote(d.get()), 0) << last_error();
    EXPECT_EQ(d->editor.doc.footnotes.size(), 1u);
    EXPECT_EQ(tavrinel_doc_story(d.get()), 0);
    // Inserting the note moves the caret into it, and index 3 of the root variant stands for a
    // note. The story number is still 0 here. With the caret in the note, the second insert is
    // refused.
    EXPECT_EQ(d->editor.selection.focus.para.container.root.index(), 3u);  // in the note
    EXPECT_EQ(tavrinel_doc_insert_footnote(d.get()), -3);
    EXPECT_EQ(last_error(),
              std::string("операция неприменима: ") + "сноску ставят в основной текст / footnotes go into the body");
}

TEST(DocRefs, ArgumentsBeforeTheHandle) {
    REQUIRE_FONTS();
    Doc d = with_text("text");
    ASSERT_TRUE(d.get());
    // Each case gets the live handle and passes on either that or null. The lambdas capture
    // nothing, which lets them convert to plain function pointers.
    const struct {
        const char* name;
        int (*call)(TavrinelDoc*);
        const char* message;
    } cases[] = {
        {"bookmark NULL", [](TavrinelDoc*) { return tavrinel_doc_insert_bookmark(nullptr, nullptr); },
         "путь NULL / null path"},
        {"bookmark not UTF-8", [](TavrinelDoc* h) { return tavrinel_doc_insert_bookmark(h, "a\xFF"); },
         "путь не UTF-8 / path is not UTF-8"},
        {"remove NULL handle", [](TavrinelDoc*) { return tavrinel_doc_remove_bookmark(nullptr, "a"); },
         "документ NULL / null document"},
        {"goto not UTF-8", [](TavrinelDoc* h) { return tavrinel_doc_goto_bookmark(h, "\xC3"); },
         "путь не UTF-8 / path is not UTF-8"},
        {"link NULL target", [](TavrinelDoc* h) { return tavrinel_doc_insert_link(h, nullptr, "x"); },
         "путь NULL / null path"},
        // The display text is checked too, and its failure is the one reported.
        {"link both bad", [](TavrinelDoc* h) { return tavrinel_doc_insert_link(h, nullptr, "\xFF"); },
         "путь не UTF-8 / path is not UTF-8"},
        {"edit bad display", [](TavrinelDoc* h) { return tavrinel_doc_edit_link(h, "#a", "\xFF"); },
         "путь не UTF-8 / path is not UTF-8"},
        {"link NULL handle", [](TavrinelDoc*) { return tavrinel_doc_insert_link(nullptr, "#a", nullptr); },
         "документ NULL / null document"},
        {"remove link NULL", [](TavrinelDoc*) { return tavrinel_doc_remove_link(nullptr); },
         "документ NULL / null document"},
        {"footnote NULL", [](TavrinelDoc*) { return tavrinel_doc_insert_footnote(nullptr); },
         "документ NULL / null document"},
        {"bookmarks NULL",
         [](TavrinelDoc*) {
             // A real length is passed so that the null document is the one thing wrong with the
             // call.
             std::size_t n = 0;
             return tavrinel_doc_bookmarks(nullptr, nullptr, 0, &n);
         },
         "документ NULL / null document"},
    };
    // One comparison after the loop covers all the cases: had a refused call edited the document,
    // the revision or the text would differ.
    const std::uint64_t revision = tavrinel_doc_revision(d.get());
    for (const auto& c : cases) {
        // The code is -3 in each case, so it is the message that tells which check came first. In
        // "bookmark NULL" the name and the handle are both null, and the name is reported.
        EXPECT_EQ(c.call(d.get()), -3) << c.name;
        EXPECT_EQ(last_error(), c.message) << c.name;
    }
    EXPECT_EQ(tavrinel_doc_revision(d.get()), revision);
    EXPECT_EQ(para_text(d.get(), 0), "text");
}

}  // namespace TAVRINEL_FILE_LOCAL
