/*
 * Drives Editor values through caret moves, edits, formula pointing and absolute-reference
 * toggling, then checks the text and state left behind. The caret and anchor count characters, not
 * bytes, which is why many cases use two-byte Cyrillic letters. The tests build on one helper that
 * puts the caret at a chosen place, and several run steps in sequence on the same editor, so the
 * order of calls matters. An anchor with no value means no selection, and a separate pointing
 * state decides whether the next pointed reference replaces the last one.
 */
#include "tavrinel-vizaza/model/edit.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tavrinel-unicode/utf.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace tavrinel_vizaza::edit;

// make leaves the caret at the end of the text, so the caret is overwritten afterwards. The
// position is in characters and is not checked here; a test must pass one that lies within the
// text.
Editor at(std::string text, std::size_t caret) {
    Editor e = Editor::make({}, std::move(text), false);
    e.caret = caret;
    return e;
}

TEST(Editor, Creation) {
    auto e = Editor::make({1, 2, 3}, "Ёлка", true);
    // "Ёлка" takes 8 bytes in UTF-8 but counts as 4 caret places.
    EXPECT_EQ(e.caret, 4u);
    EXPECT_TRUE(e.in_bar);
    EXPECT_FALSE(e.typing);
    auto t = Editor::typed({0, 0, 0}, "7");
    EXPECT_EQ(t.caret, 1u);
    EXPECT_TRUE(t.typing);
    EXPECT_FALSE(t.in_bar);
}

TEST(Editor, CyrillicCaretSteps) {
    auto e = at("мир", 0);
    e.right();
    EXPECT_EQ(e.caret, 1u);
    EXPECT_EQ(e.before_caret(), "м");
    e.end();
    EXPECT_EQ(e.caret, 3u);
    // Moving past either end leaves the caret where it is: right at 3 stays 3, and left at 0 stays
    // 0 without wrapping the unsigned position.
    e.right();
    EXPECT_EQ(e.caret, 3u);
    e.home();
    e.left();
    EXPECT_EQ(e.caret, 0u);
}

TEST(Editor, PastedLinesBecomeSpaces) {
    auto e = at("", 0);
    e.insert("one\r\ntwo\tthree");
    // The carriage return and the line feed each become their own space, hence two after "one",
    // and the tab becomes one more: 3 + 2 + 3 + 1 + 5 gives caret 14. Only newline puts a real
    // line break in.
    EXPECT_EQ(e.text, "one  two three");
    EXPECT_EQ(e.caret, 14u);
    e.newline();
    EXPECT_EQ(e.text, "one  two three\n");
}

TEST(Editor, WordMoves) {
    // A move right passes the word and the space behind it, so from 0 in "hello world" it lands on
    // 6, not 5. An operator is a stop of its own: "a+b" goes 0, 1, 2.
    struct Case {
        const char* shows;
        const char* text;
        std::size_t from, to;
    } right[] = {
        {"over a word and its space", "hello world", 0, 6},
        {"from before the space", "hello world", 5, 6},
        {"one operator at a time", "a+b", 0, 1},
        {"then the operator", "a+b", 1, 2},
        {"at the end nothing moves", "a+b", 3, 3},
        {"Cyrillic words", "да нет", 0, 3},
    };
    for (const auto& c : right) {
        auto e = at(c.text, c.from);
        e.word_right();
        EXPECT_EQ(e.caret, c.to) << c.shows;
    }
    // Going left, spaces before the caret are passed first and then the word: from 6 the space at
    // 5 is skipped and "hello" crossed, giving 0. With only spaces the move ends at 0.
    struct Left {
        const char* shows;
        const char* text;
        std::size_t caret, pos;
    } left[] = {
        {"from the end", "hello world", 11, 6},
        {"over the space to the first word", "hello world", 6, 0},
        {"an operator alone", "a+b", 2, 1},
        {"only space", "   ", 3, 0},
    };
    for (const auto& c : left) EXPECT_EQ(at(c.text, c.caret).word_left_pos(), c.pos) << c.shows;
}

TEST(Editor, SelectionAndDeletion) {
    auto e = at("hello world", 8);
    // Caret 8 lies inside "world", which covers 6 to 11. The anchor takes the start and the caret
    // the end, so the backspace below removes the whole word rather than one letter.
    e.select_word();
    EXPECT_EQ(e.anchor, 6u);
    EXPECT_EQ(e.caret, 11u);
    EXPECT_EQ(e.selected_text(), "world");
    e.backspace();
    EXPECT_EQ(e.text, "hello ");
    e.delete_word_left();
    EXPECT_EQ(e.text, "");

    auto none = at("abc", 1);
    // An anchor equal to the caret is an empty selection: nothing is deleted and the result is
    // false, yet the anchor is still cleared.
    none.anchor = 1;
    EXPECT_FALSE(none.delete_selection());
    EXPECT_EQ(none.text, "abc");
    EXPECT_EQ(none.anchor, std::nullopt);

    // Caret 2 stands between a space and "+", touching no word, so no selection starts.
    auto away = at("a + b", 2);
    away.select_word();
    EXPECT_EQ(away.anchor, std::nullopt);

    auto all = at("ёж", 1);
    all.select_all();
    all.insert("x");
    EXPECT_EQ(all.text, "x");

    auto fwd = at("ab", 2);
    fwd.delete_forward();
    EXPECT_EQ(fwd.text, "ab");
    // At the end there is nothing to delete forward. At 0 the next character goes and the caret
    // stays put.
    fwd.caret = 0;
    fwd.delete_forward();
    EXPECT_EQ(fwd.text, "b");
    EXPECT_EQ(fwd.caret, 0u);
}

TEST(Editor, WantsReference) {
    // What stands before the caret decides. In "=A1+  " the spaces are looked through back to the
    // "+", while at caret 0 even the "=" is still ahead, so no reference is wanted.
    struct Case {
        const char* shows;
        const char* text;
        std::size_t caret;
        bool want;
    } cases[] = {
        {"after an open call", "=SUM(", 5, true},    {"after = alone", "=", 1, true},
        {"operator then spaces", "=A1+  ", 6, true}, {"inside a reference", "=SUM(A1", 7, false},
        {"not a formula", "SUM(", 4, false},         {"caret at 0", "=SUM(", 0, false},
        {"after a semicolon", "=SUM(A1;", 8, true},  {"empty", "", 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(at(c.text, c.caret).wants_reference(), c.want) << c.shows;
}

TEST(Editor, PointingReplacesTheLastReference) {
    auto e = at("=SUM(", 5);
    e.point("B2");
    EXPECT_EQ(e.text, "=SUM(B2");
    // The caret now follows a finished reference, which typed by hand would give false, as
    // "=SUM(A1" does above. It stays true while pointing is live, so the next point swaps B2 for
    // C3. Typing ";" ends that state, and D4 is then added after C3.
    EXPECT_TRUE(e.wants_reference());
    e.point("C3");
    EXPECT_EQ(e.text, "=SUM(C3");
    e.insert(";");
    EXPECT_EQ(e.pointing, std::nullopt);
    e.point("D4");
    EXPECT_EQ(e.text, "=SUM(C3;D4");
    EXPECT_EQ(e.caret, 10u);
}

TEST(Editor, F4CyclesEveryCaretPlace) {
    const char* cycle[] = {"=A1+1", "=$A$1+1", "=A$1+1", "=$A1+1", "=A1+1"};
    // Places 1 to 3 are before, inside and after "A1"; all must find the same reference.
    for (std::size_t caret = 1; caret <= 3; ++caret) {
        auto e = at("=A1+1", caret);
        for (int i = 1; i < 5; ++i) {
            ASSERT_TRUE(e.toggle_absolute()) << "caret " << caret;
            EXPECT_EQ(e.text, cycle[i]) << "caret " << caret;
            // The toggle may move the caret, so it is put back to repeat the next step from the
            // same place.
            e.caret = caret;
        }
    }
    // Each corner of a range moves one step along its own cycle: A1 becomes $A$1 while $B$2
    // becomes B$2. The caret ends after the whole range, at 9.
    auto range = at("=A1:$B$2", 2);
    EXPECT_TRUE(range.toggle_absolute());
    EXPECT_EQ(range.text, "=$A$1:B$2");
    EXPECT_EQ(range.caret, 9u);

    // Whole-column ranges, text without a leading "=" and a caret on a plain number are refused,
    // and the refused text stays as it was.
    auto lines = at("=A:B", 2);
    EXPECT_FALSE(lines.toggle_absolute());
    EXPECT_EQ(lines.text, "=A:B");
    EXPECT_FALSE(at("A1", 1).toggle_absolute());
    EXPECT_FALSE(at("=A1+1", 5).toggle_absolute());
}

// F4 rewrites the reference under the caret; a selection kept across it
// would cover other characters, or end past a text that shrank.
TEST(Editor, F4DropsTheSelection) {
    struct Case {
        const char* text;
        std::size_t caret, anchor;
        const char* after;
    };
    const Case cases[] = {
        {"=$A$1", 5, 5, "=A$1"},        // an empty selection at the end, past it after
        {"=A1+$B$2", 8, 4, "=A1+B$2"},  // the reference selected
        {"=A1+1", 3, 0, "=$A$1+1"},     // a selection over more than the reference
    };
    for (const Case& c : cases) {
        auto e = at(c.text, c.caret);
        e.anchor = c.anchor;
        ASSERT_TRUE(e.toggle_absolute()) << c.text;
        EXPECT_EQ(e.text, c.after);
        EXPECT_EQ(e.anchor, std::nullopt) << c.text;
        EXPECT_EQ(e.selected_text(), std::nullopt) << c.text;
    }
}

TEST(Editor, HugeTextsStayQuick) {
    std::string big;
    while (big.size() < (64u << 20)) big += "слово A1+B2 ";
    auto e = Editor::make({}, std::move(big), false);
    // The clock starts after the text of at least 64 MiB is built, so the five seconds cover the
    // edits and the UTF-8 check but not the setup.
    auto start = std::chrono::steady_clock::now();
    e.word_left();
    e.word_right();
    e.select_word();
    e.insert("x");
    e.backspace();
    e.home();
    e.word_right();
    e.delete_word_left();
    EXPECT_TRUE(tavrinel_unicode::utf::valid_utf8(e.text));
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 5.0);
}

}  // namespace TAVRINEL_FILE_LOCAL
