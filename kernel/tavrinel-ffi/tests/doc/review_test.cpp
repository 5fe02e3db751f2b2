// Comments and tracked changes through the interface: dates, the comment
// order by stories and text, the fields and states read by index, tracking
// on and off, describing, stepping through and resolving changes.
#include <gtest/gtest.h>

#include "doc/documents.h"
#include "tavrinel-ffi/doc/review.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace doc_test;
namespace edit = tavrinel_ffi::edit;

// Puts comments and tracked changes into small documents, by building them in or by editing
// through the C interface, and reads them back by index. An index is a place in the current order
// and not a lasting id: a comment added earlier in the text moves the later ones up by one, so a
// test must work out its indexes anew after each insert. Dates come from a clock that a test can
// fix. Tests that need a handle ask for the fonts first.
#define REQUIRE_FONTS() TAVRINEL_REQUIRE_REFERENCE(have_bundle(), "the font bundle (tools/fonts)")

// 12 March 2025 09:05:07.9 UTC.
constexpr std::int64_t MARCH_12 = 1741770307LL * 1'000'000'000 + 900'000'000;

// Holds the clock at one moment for the length of a scope. The clock is set by a free function and
// not per document, so the destructor has to clear it; this also happens when a failed ASSERT
// leaves the test early, and later tests do not see the fixed time.
struct FixedClock {
    FixedClock() {
        edit::testing::set_clock([] { return MARCH_12; });
    }
    ~FixedClock() { edit::testing::set_clock(nullptr); }
};

// Fields are 0 for the text, 1 for the author, 2 for the short name passed after the author, and 3
// for the date.
std::string comment_text(TavrinelDoc* d, std::uint32_t index, std::int32_t field) {
    return read_text(
        [&](char* b, std::size_t c, std::size_t* l) { return tavrinel_doc_comment_text(d, index, field, b, c, l); });
}

// Adds just the marker, at the end of the text. The comment itself has to be put into
// document.comments under the same id, or the interface counts none.
tm::Paragraph with_ref(const char* text, const char* id) {
    tm::Paragraph p = para(text);
    p.inlines.push_back(tm::Inline::CommentRef{id, face()});
    return p;
}

// Leaves the date unset, and the parent too; a test that wants a reply sets the parent to the id
// of the comment it answers.
tm::Comment comment(const char* author, std::vector<tm::Block> blocks = {}) {
    tm::Comment c;
    c.author = author;
    c.blocks = std::move(blocks);
    return c;
}

// Parts of a second are cut off, not rounded: 999,999,999 ns past 23:59:59 is still that second.
// Times before 1970 are held at the epoch, where plain rounding down would turn -1 into the last
// second of 1969. The year 2000 case is a leap day in a century year.
TEST(DocReview, Dates) {
    const struct {
        std::int64_t ns;
        const char* want;
    } cases[] = {
        {MARCH_12, "2025-03-12T09:05:07Z"},
        {0, "1970-01-01T00:00:00Z"},
        {-1, "1970-01-01T00:00:00Z"},
        {-86'400'000'000'000LL, "1970-01-01T00:00:00Z"},
        {951'782'400LL * 1'000'000'000, "2000-02-29T00:00:00Z"},
        {1'709'251'199LL * 1'000'000'000 + 999'999'999, "2024-02-29T23:59:59Z"},
    };
    for (const auto& c : cases) EXPECT_EQ(edit::iso_of(c.ns), c.want) << c.ns;
    // Set only now, since iso_of gets its time as an argument and now_iso is the one that reads
    // the clock.
    const FixedClock fixed;
    EXPECT_EQ(edit::now_iso(), "2025-03-12T09:05:07Z");
}

TEST(DocReview, AddingAndReplying) {
    REQUIRE_FONTS();
    const FixedClock fixed;
    Doc d = make(document_of({para("one two three")}));
    ASSERT_TRUE(d.get());
    // The later word, "three", is commented on first, so that the next comment, on "one", has to
    // come in ahead of it.
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 8, 13), 0);
    std::int32_t index = -9;
    ASSERT_EQ(tavrinel_doc_add_comment(d.get(), "second\nline", "Ann", "A", &index), 0) << last_error();
    EXPECT_EQ(index, 0);
    EXPECT_EQ(undo_label(d.get()), "примечание");
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 0, 3), 0);
    // Author and short name may be null; the author then reads back empty. This comment takes
    // index 0 and moves Ann's to 1, which is why the replies below go to 1.
    ASSERT_EQ(tavrinel_doc_add_comment(d.get(), "first", nullptr, nullptr, &index), 0);
    EXPECT_EQ(index, 0);  // its marker comes first in the text
    ASSERT_EQ(tavrinel_doc_reply_comment(d.get(), 1, "re", "Bo", "B", &index), 0) << last_error();
    // The index pointer may be null. `index` therefore still holds the place of the first reply
    // when its state is read.
    ASSERT_EQ(tavrinel_doc_reply_comment(d.get(), 1, "re 2", "Cy", "C", nullptr), 0);
    EXPECT_EQ(tavrinel_doc_comment_count(d.get()), 4u);
    EXPECT_EQ(comment_text(d.get(), 1, 0), "second\nline");
    EXPECT_EQ(comment_text(d.get(), 1, 1), "Ann");
    EXPECT_EQ(comment_text(d.get(), 1, 2), "A");
    EXPECT_EQ(comment_text(d.get(), 1, 3), "2025-03-12T09:05:07Z");
    EXPECT_EQ(comment_text(d.get(), 0, 1), "");
    std::int32_t parent = 0, page = 0;
    std::uint8_t done = 9;
    std::int64_t x = -1, y = -1;
    ASSERT_EQ(tavrinel_doc_comment_state(d.get(), static_cast<std::uint32_t>(index), &parent, &done, &page, &x, &y), 0);
    // The parent is given as an index in the same order, so 1 is Ann's comment. A comment that
    // answers none has -1.
    EXPECT_EQ(parent, 1);
    EXPECT_EQ(done, 0);
    ASSERT_EQ(tavrinel_doc_comment_state(d.get(), 1, &parent, &done, &page, &x, &y), 0);
    EXPECT_EQ(parent, -1);
    EXPECT_EQ(page, 0);
    EXPECT_GT(x, 0);

    ASSERT_EQ(tavrinel_doc_set_comment_done(d.get(), 1, 1), 0);
    ASSERT_EQ(tavrinel_doc_comment_state(d.get(), 1, &parent, &done, &page, &x, &y), 0);
    EXPECT_EQ(done, 1);
    // The length in bytes goes along with the text: 3 for "A\nB".
    ASSERT_EQ(tavrinel_doc_set_comment_text(d.get(), 1, "A\nB", 3), 0);
    EXPECT_EQ(comment_text(d.get(), 1, 0), "A\nB");
    ASSERT_EQ(tavrinel_doc_delete_comment(d.get(), 0), 0) << last_error();
    EXPECT_LT(tavrinel_doc_comment_count(d.get()), 4u);
}

TEST(DocReview, TheCommentOrder) {
    REQUIRE_FONTS();
    tm::Document document = document_of({with_ref("body one", "b1"), para("plain")});
    // The second section is there to tell two orders apart. The header of section one comes before
    // the body of section two, giving "one", "head", "two"; with all the bodies first it would be
    // "one", "two", "head".
    tm::Section second;
    second.blocks = {with_ref("body two", "b2")};
    document.sections.push_back(std::move(second));
    document.sections[0].headers.default_page = {with_ref("head", "h1")};
    document.comments["b1"] = comment("one");
    document.comments["b2"] = comment("two", {para("A"), para("B")});
    document.comments["h1"] = comment("head");
    document.comments["a0"] = comment("loose");  // no marker: last, though first by name
    document.comments["r1"] = comment("reply");
    // The document stores the parent by id, and the interface gives it as an index: "b2" is the
    // third comment in the order, so 2 is expected further down.
    document.comments["r1"].parent = "b2";
    Doc d = make(std::move(document));
    ASSERT_TRUE(d.get());
    std::vector<std::string> authors;
    for (std::uint32_t i = 0; i < tavrinel_doc_comment_count(d.get()); ++i)
        authors.push_back(comment_text(d.get(), i, 1));
    EXPECT_EQ(authors, (std::vector<std::string>{"one", "head", "two", "loose", "reply"}));
    // The two paragraphs of the comment are joined by a line feed.
    EXPECT_EQ(comment_text(d.get(), 2, 0), "A\nB");
    std::int32_t parent = 0, page = 0;
    std::uint8_t done = 0;
    std::int64_t x = -1, y = -1;
    // Index 3 is the comment without a marker. It has no place on a page, so the page is -1, and
    // the coordinates are overwritten with 0 instead of keeping their -1.
    ASSERT_EQ(tavrinel_doc_comment_state(d.get(), 3, &parent, &done, &page, &x, &y), 0);
    EXPECT_EQ(page, -1);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_EQ(tavrinel_doc_comment_state(d.get(), 4, &parent, &done, &page, &x, &y), 0);
    EXPECT_EQ(parent, 2);
    EXPECT_EQ(comment_text(d.get(), 0, 3), "");
}

TEST(DocReview, Misuse) {
    REQUIRE_FONTS();
    // The paragraph refers to "c" but the document holds no such comment, so index 0 is out of
    // range on this handle too.
    Doc d = make(document_of({with_ref("x", "c")}));
    ASSERT_TRUE(d.get());
    std::size_t length = 0;
    // A null handle has no comments, so here the missing comment is reported; reading a comment's
    // text, below, reports the null document instead.
    EXPECT_EQ(tavrinel_doc_delete_comment(nullptr, 5), -3);
    EXPECT_EQ(last_error(), "нет примечания 5 / no comment 5");
    EXPECT_EQ(tavrinel_doc_set_comment_done(d.get(), 0, 1), -3);
    EXPECT_EQ(last_error(), "нет примечания 0 / no comment 0");
    EXPECT_EQ(tavrinel_doc_comment_text(nullptr, 0, 0, nullptr, 0, &length), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    // The strings are checked before the handle: with both wrong, the bad UTF-8 is reported.
    EXPECT_EQ(tavrinel_doc_add_comment(nullptr, "a\xFF", "b", "\xC3", nullptr), -3);
    EXPECT_EQ(last_error(), "путь не UTF-8 / path is not UTF-8");
    EXPECT_EQ(tavrinel_doc_add_comment(nullptr, "a", "b", "c", nullptr), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    EXPECT_EQ(tavrinel_doc_reply_comment(nullptr, 2, "a", "b", "c", nullptr), -3);
    EXPECT_EQ(last_error(), "нет примечания 2 / no comment 2");
    // Comment 0 does not exist either, so this message shows that the text is checked before the
    // index. The null `y` further down is likewise reported ahead of the missing comment.
    EXPECT_EQ(tavrinel_doc_set_comment_text(d.get(), 0, nullptr, 1), -3);
    EXPECT_EQ(last_error(), "текст NULL / null text");
    std::int32_t parent = 0, page = 0;
    std::uint8_t done = 0;
    std::int64_t x = 0;
    EXPECT_EQ(tavrinel_doc_comment_state(d.get(), 0, &parent, &done, &page, &x, nullptr), -3);
    EXPECT_EQ(last_error(), "указатель NULL / null pointer");
    EXPECT_EQ(tavrinel_doc_revision_info(d.get(), 0, nullptr, nullptr, 0, &length), -3);
    EXPECT_EQ(last_error(), "нет исправления 0 / no revision 0");
    // Starts at 9 to show that the flag is cleared even though the call fails.
    std::uint8_t found = 9;
    EXPECT_EQ(tavrinel_doc_select_revision(nullptr, 1, &found), -3);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(tavrinel_doc_resolve_revisions(nullptr, 1, 1), -3);
    // These three return a plain value and no error code, so a null handle reads as no comments,
    // no tracking and no changes.
    EXPECT_EQ(tavrinel_doc_comment_count(nullptr), 0u);
    EXPECT_FALSE(tavrinel_doc_tracking(nullptr));
    EXPECT_EQ(tavrinel_doc_revision_count(nullptr), 0u);
}

// The comment exists here, so just the field number can be at fault; -1 and 4 are the values right
// next to the valid range.
TEST(DocReview, TheFieldRule) {
    REQUIRE_FONTS();
    tm::Document document = document_of({with_ref("x", "c")});
    document.comments["c"] = comment("me");
    Doc d = make(std::move(document));
    ASSERT_TRUE(d.get());
    std::size_t length = 0;
    for (std::int32_t field : {-1, 4}) {
        EXPECT_EQ(tavrinel_doc_comment_text(d.get(), 0, field, nullptr, 0, &length), -3);
        EXPECT_EQ(last_error(), "which 0–3");
    }
}

TEST(DocReview, TrackingOnAndOff) {
    REQUIRE_FONTS();
    Doc d = blank();
    ASSERT_TRUE(d.get());
    // The name comes with its length in bytes. A name of blanks alone switches tracking off, as
    // null does, but a real name keeps the blanks around it.
    ASSERT_EQ(tavrinel_doc_set_tracking(d.get(), " Ann ", 5), 0);
    EXPECT_TRUE(tavrinel_doc_tracking(d.get()));
    EXPECT_EQ(d->editor.author.value_or(""), " Ann ");  // kept untrimmed
    ASSERT_EQ(tavrinel_doc_set_tracking(d.get(), "   ", 3), 0);
    EXPECT_FALSE(tavrinel_doc_tracking(d.get()));
    // Switched on again so that the null name has something to switch off.
    ASSERT_EQ(tavrinel_doc_set_tracking(d.get(), "Ann", 3), 0);
    ASSERT_EQ(tavrinel_doc_set_tracking(d.get(), nullptr, 0), 0);
    EXPECT_FALSE(tavrinel_doc_tracking(d.get()));
    EXPECT_EQ(tavrinel_doc_set_tracking(d.get(), "\xFF", 1), -3);
    EXPECT_EQ(last_error(), "текст не UTF-8 / text is not UTF-8");
    EXPECT_EQ(tavrinel_doc_set_tracking(nullptr, "a", 1), -3);
    EXPECT_EQ(last_error(), "документ NULL / null document");
    // Switching tracking is not an edit and leaves nothing to undo.
    EXPECT_FALSE(d->editor.history.undo.size() > 0);
}

TEST(DocReview, DescribingAChange) {
    REQUIRE_FONTS();
    tm::Paragraph p = para("keep ");
    tm::Revision gone{tm::RevisionKind::Delete, "7", "Ann", std::nullopt, std::nullopt};
    // The start and end markers belong together by kind and id, so both must say Delete and "7".
    p.inlines.push_back(tm::Inline::RevisionStart{gone});
    p.inlines.push_back(tm::Inline::Text{"line one\nline\ttwo", face()});
    p.inlines.push_back(tm::Inline::RevisionEnd{tm::RevisionKind::Delete, "7"});
    Doc d = make(document_of({p}));
    ASSERT_TRUE(d.get());
    ASSERT_EQ(tavrinel_doc_revision_count(d.get()), 1u);
    std::int32_t kind = -1;
    const std::string info = read_text(
        [&](char* b, std::size_t c, std::size_t* l) { return tavrinel_doc_revision_info(d.get(), 0, &kind, b, c, l); });
    EXPECT_EQ(kind, 1);
    // Author, an empty middle field and the text are separated by tabs. The line feed and the tab
    // inside the deleted text become blanks, or they would look like separators.
    EXPECT_EQ(info, "Ann\t\tline one line two");
}

TEST(DocReview, SteppingAndResolvingTypedChanges) {
    REQUIRE_FONTS();
    Doc d = make(document_of({para("abc def")}));
    ASSERT_TRUE(d.get());
    std::uint8_t found = 9;
    // With no changes in the document the search succeeds and says so through `found`; it is not
    // an error.
    ASSERT_EQ(tavrinel_doc_select_revision(d.get(), 1, &found), 0);
    EXPECT_EQ(found, 0);
    ASSERT_EQ(tavrinel_doc_set_tracking(d.get(), "Ann", 3), 0);
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 0, 4), 0);
    ASSERT_EQ(tavrinel_doc_key(d.get(), 2, 0), 0);  // delete "abc ", tracked
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, tavrinel_doc_revision_count(d.get()) ? 0 : 0, 0), 0);
    // Typed in front of the deleted words, which tracking keeps in the document, so there are now
    // two changes: an insertion and a deletion.
    ASSERT_EQ(type(d.get(), "new "), 0);
    EXPECT_EQ(tavrinel_doc_revision_count(d.get()), 2u);
    ASSERT_EQ(tavrinel_doc_select_para(d.get(), 0, 0, 0), 0);
    ASSERT_EQ(tavrinel_doc_select_revision(d.get(), 1, &found), 0);
    EXPECT_EQ(found, 1);
    // The first 1 accepts and the second takes in all the changes, not just the selected one: the
    // count drops to 0, "new " stays and "abc " goes.
    ASSERT_EQ(tavrinel_doc_resolve_revisions(d.get(), 1, 1), 0) << last_error();
    EXPECT_EQ(tavrinel_doc_revision_count(d.get()), 0u);
    EXPECT_EQ(para_text(d.get(), 0), "new def");
    // One undo brings both changes back. Rejecting them then removes "new " and restores "abc ",
    // which gives the text the test began with.
    ASSERT_EQ(tavrinel_doc_undo(d.get(), nullptr), 0);
    ASSERT_EQ(tavrinel_doc_resolve_revisions(d.get(), 0, 1), 0);
    EXPECT_EQ(para_text(d.get(), 0), "abc def");
}

}  // namespace TAVRINEL_FILE_LOCAL
