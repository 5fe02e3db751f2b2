// Bookmarks: the name rule, where insertion puts the markers and the caret,
// ids that never collide, listing in story order, and removal that keeps
// text and caret sound in damaged paragraphs.
#include <gtest/gtest.h>

#include "editor_invariants.h"
#include "marker_docs.h"
#include "tavrinel-edit/editor.h"

namespace tavrinel_edit::editor {
namespace TAVRINEL_FILE_LOCAL {

using history::Selection;
using path::PrintTo;
using testing::blocks;
using testing::render;
using I = tm::Inline;

constexpr auto BAD_NAME = EditError::Kind::BadBookmarkName;
constexpr auto NAME_TAKEN = EditError::Kind::BookmarkNameTaken;
constexpr auto NO_BOOKMARK = EditError::Kind::NoBookmark;

path::ContainerPath body() {
    return path::ContainerPath{path::Body{0}, {}};
}

// The document gets body blocks only. A test that writes headers or notes into ed.doc afterwards
// calls ed.memo.learn, so that the memo is taken from the changed document.
Editor editor(std::vector<tm::Block> list) {
    tm::Document doc;
    doc.sections.resize(1);
    doc.sections[0].blocks = std::move(list);
    return Editor(std::move(doc));
}

// Gives a block of section 0 in token form, where B1 is the start marker with id 1 and /B1 its
// end. The block must be a paragraph, since paragraph() is dereferenced.
std::string text_of(const Editor& ed, std::uint64_t block) {
    return render(*ed.doc.sections[0].blocks[block].paragraph());
}

std::string repeat(const char* s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(Bookmarks, NameRule) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The length limit is 40 characters, not bytes: forty "я" take 80 bytes in UTF-8 and still
    // pass, while forty-one fail. An underscore is accepted inside a name but not at its start.
    const Case cases[] = {
        {"Глава_2", true},
        {"ab\u00B2", true},  // a superscript two is numeric
        {"Ⅻx", true},        // a letter number is alphabetic
        {repeat("я", 40), true},
        {repeat("я", 41), false},
        {repeat("a", 40), true},
        {"", false},
        {"1abc", false},
        {"_x", false},
        {"a-b", false},
        {"a b", false},
    };
    for (const auto& c : cases) EXPECT_EQ(refs::valid_bookmark_name(c.name), c.valid) << c.name;
}

TEST(Bookmarks, InsertWrapsTheSelection) {
    struct Case {
        const char* name;
        path::Pos anchor, focus;
        std::vector<std::string> want;
        path::Pos caret;
    };
    // Each marker takes one unit of offset, and the caret ends after the end marker. For the range
    // 2 to 5 the start marker sits at 2, "cde" begins at 3 and the end marker sits at 6, so the
    // caret lands at 7. Across two paragraphs the second one gains only the end marker, and the
    // focus moves from 2 to 3.
    const Case cases[] = {
        {"caret", body().para(0).at(2), body().para(0).at(2), {"ab B0 /B0 cdefg", "hij"}, body().para(0).at(4)},
        {"range", body().para(0).at(2), body().para(0).at(5), {"ab B0 cde /B0 fg", "hij"}, body().para(0).at(7)},
        {"into the next paragraph",
         body().para(0).at(1),
         body().para(1).at(2),
         {"a B0 bcdefg", "hi /B0 j"},
         body().para(1).at(3)},
    };
    for (const auto& c : cases) {
        Editor ed = editor(blocks({"abcdefg", "hij"}));
        ed.selection = Selection{c.anchor, c.focus};
        ASSERT_EQ(ed.insert_bookmark("mark"), true) << c.name;
        EXPECT_EQ((std::vector{text_of(ed, 0), text_of(ed, 1)}), c.want) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(c.caret)) << c.name;
        EXPECT_EQ(ed.history.undo.back().kind, history::StepKind::BookmarkEdit);
    }
}

TEST(Bookmarks, NewIdIsTheSmallestNotInUse) {
    struct Case {
        const char* para;
        std::uint32_t want;
    };
    // With ids 0 and 2 in use the answer is 1, so gaps are filled. 4294967295 is the largest
    // std::uint32_t, where one past the maximum would overflow; the smallest free id there is 0.
    const Case cases[] = {
        {"x", 0},
        {"B0 x /B0", 1},
        {"B0 x /B0 B2 y /B2", 1},
        {"/B0 x", 1},  // an end marker's id counts too
        {"B4294967295 x /B4294967295", 0},
    };
    for (const auto& c : cases) {
        Editor ed = editor(blocks({c.para}));
        // At offset 0 the new start marker goes before everything else in the paragraph, so
        // inlines[0] below is the fresh one and not a marker from the case.
        ed.selection = Selection::caret(body().para(0).at(0));
        ASSERT_EQ(ed.insert_bookmark("fresh"), true) << c.para;
        const auto* start = ed.doc.sections[0].blocks[0].paragraph()->inlines[0].as<I::BookmarkStart>();
        ASSERT_TRUE(start) << c.para;
        EXPECT_EQ(start->id, c.want) << c.para;
    }
}

TEST(Bookmarks, RefusalsChangeNothing) {
    Editor ed = editor(blocks({"B1 a /B1"}));
    // The name check reaches past the body: b2 stands only in the header and is still refused.
    ed.doc.sections[0].headers.default_page = blocks({"B2 h /B2"});
    ed.memo.learn(ed.doc);
    const auto original = ed.doc;
    struct Case {
        const char* name;
        EditError::Kind reason;
    };
    for (const auto& c : {Case{"b1", NAME_TAKEN}, Case{"b2", NAME_TAKEN}, Case{"1x", BAD_NAME}, Case{"", BAD_NAME}}) {
        auto r = ed.insert_bookmark(c.name);
        ASSERT_FALSE(r) << c.name;
        EXPECT_EQ(r.error().kind, c.reason) << c.name;
    }
    EXPECT_EQ(ed.doc, original);
    EXPECT_EQ(ed.insert_bookmark("B1"), true) << "names differ by case";
}

TEST(Bookmarks, ListedInStoryOrder) {
    Editor ed = editor(blocks({"B1 a /B1 B3 b /B3", "B1 c /B1"}));
    ed.doc.sections[0].headers.default_page = blocks({"B2 h /B2"});
    ed.doc.footnotes["1"] = blocks({"B5 n /B5"});
    ed.memo.learn(ed.doc);
    // The body comes first in paragraph order, then the header, then the footnote. The second b1
    // is listed again, not merged with the first.
    EXPECT_EQ(ed.bookmarks(), (std::vector<std::string>{"b1", "b3", "b1", "b2", "b5"}));
}

TEST(Bookmarks, RemoveTakesTheFirstByNameAndKeepsTextAndCaret) {
    struct Case {
        const char* name;
        std::vector<std::string_view> paras;
        const char* remove;
        path::Pos caret;
        std::vector<std::string> want;
        path::Pos after;
    };
    // The caret drops by one unit for each removed marker before it in its own paragraph. In "a B1
    // bc /B1 d" offset 6 is the end, two markers lie before it, and it becomes 4. In the second
    // case the markers leave the paragraph above, so the caret stays at 3.
    const Case cases[] = {
        {"plain", {"a B1 bc /B1 d"}, "b1", body().para(0).at(6), {"abcd"}, body().para(0).at(4)},
        {"first of two", {"B1 a /B1", "B1 b /B1"}, "b1", body().para(1).at(3), {"a", "B1 b /B1"}, body().para(1).at(3)},
        {"end before start", {"/B1 ab B1"}, "b1", body().para(0).at(4), {"ab"}, body().para(0).at(2)},
        {"across paragraphs", {"x B1 y", "z /B1"}, "b1", body().para(1).at(2), {"xy", "z"}, body().para(1).at(1)},
    };
    for (const auto& c : cases) {
        std::vector<tm::Block> list;
        for (auto p : c.paras) list.emplace_back(testing::para(p));
        Editor ed = editor(std::move(list));
        ed.selection = Selection::caret(c.caret);
        const auto original = ed.doc;
        ASSERT_EQ(ed.remove_bookmark(c.remove), true) << c.name;
        std::vector<std::string> got;
        for (std::uint64_t i = 0; i < c.want.size(); ++i) got.push_back(text_of(ed, i));
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(ed.selection, Selection::caret(c.after)) << c.name;
        // One undo must bring back both markers, also when they stood in different paragraphs.
        EXPECT_TRUE(ed.undo());
        EXPECT_EQ(ed.doc, original) << c.name;
    }
    // A start marker with no end does not count as a bookmark, so b1 is refused just like the
    // absent b9, and the lone marker stays in place.
    Editor damaged = editor(blocks({"B1 a"}));
    for (const char* name : {"b1", "b9"}) {
        auto r = damaged.remove_bookmark(name);
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().kind, NO_BOOKMARK);
    }
    EXPECT_EQ(text_of(damaged, 0), "B1 a");
}

}  // namespace TAVRINEL_FILE_LOCAL
}  // namespace tavrinel_edit::editor
