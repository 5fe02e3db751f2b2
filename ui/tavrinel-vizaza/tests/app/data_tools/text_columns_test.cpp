// Text to columns: what opening guesses, each row's pieces, the kinds of
// the written columns, the refusals and the one undo step.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-unicode/utf.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using P = std::vector<std::string>;

// A blank book with the texts down one column from the first row, and the selection over them; the
// dialog is not opened. An empty text leaves its cell unset but still counts towards the
// selection, which is how the tests get gaps and blank tails. The list must not be empty, since
// the last row is its size less one.
App column(const std::vector<std::string>& texts, std::uint32_t col = 0) {
    App a = blank_app();
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (!texts[i].empty()) EXPECT_TRUE(a.book.set_input(0, static_cast<std::uint32_t>(i), col, texts[i]));
    a.anchor = {0, col};
    a.cursor = {static_cast<std::uint32_t>(texts.size() - 1), col};
    return a;
}

// The part of a two-language message before " / ". Without that separator the search finds nothing
// and the whole message comes back.
std::string russian(std::string_view message) {
    return std::string(message.substr(0, message.find(" / ")));
}

// Opening refuses a selection two columns wide, and one with no data in it. The last two cases
// select a column down to the last row, once on an empty sheet and once in column D, right of the
// only filled cell.
TEST(TextColumnsOpen, Refusals) {
    App two = column({"a;b", "c;d"});
    two.cursor.col = 1;
    EXPECT_EQ(two.open_text_columns(), std::string(app::TEXT_COLUMNS_ONE_COLUMN));
    App empty = blank_app();
    empty.anchor = {0, 0};
    empty.cursor = {app::LAST_ROW, 0};
    EXPECT_EQ(empty.open_text_columns(), std::string(app::TEXT_COLUMNS_NO_DATA));
    App right = column({"a;b"});
    right.anchor = {0, 3};
    right.cursor = {app::LAST_ROW, 3};
    EXPECT_EQ(right.open_text_columns(), std::string(app::TEXT_COLUMNS_NO_DATA));
}

// A delimiter is ticked when every filled text has it; empty texts are passed over, and with no
// such delimiter the tab is ticked. The breaks are guessed whatever the mode, but fixed width is
// chosen just for groups set apart by two spaces with no other delimiter found first.
TEST(TextColumnsOpen, Guesses) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        // The ticks stand in the order tab, semicolon, comma, space.
        std::array<bool, 4> ticked;
        // A break is the number of characters before it: "12  " gives 4, "12 " gives 3, and "a", a
        // tab, "b" and two spaces give 5.
        std::vector<std::uint32_t> breaks;
        bool fixed;
    } cases[] = {
        {"ten empty cells", std::vector<std::string>(10), {true, false, false, false}, {}, false},
        {"semicolon in every filled text", {"a;b", "c;d", ""}, {false, true, false, false}, {}, false},
        {"no candidate in every text", {"a;b", "c,d"}, {true, false, false, false}, {}, false},
        {"two spaces between groups", {"12  ab", "34  cd"}, {false, false, false, true}, {4}, true},
        {"one space only: no double space", {"12 ab", "34 cd"}, {false, false, false, true}, {3}, false},
        {"a tab before the spaces wins", {"a\tb  c", "d\te  f"}, {true, false, false, false}, {5}, false},
    };
    for (const Case& c : cases) {
        App a = column(c.texts);
        ASSERT_EQ(a.open_text_columns(), std::nullopt) << c.what;
        const app::TextColumnsDialog& d = *a.text_columns_dialog;
        EXPECT_EQ(d.delimiters_on, c.ticked) << c.what;
        EXPECT_EQ(d.breaks, c.breaks) << c.what;
        EXPECT_EQ(d.fixed_width, c.fixed) << c.what;
        EXPECT_TRUE(d.keep_quoted);
        EXPECT_FALSE(d.merge_delimiters);
        // The dialog keeps the last selected row, counted from zero, even when that cell is empty:
        // three texts ending in an empty one give 2.
        EXPECT_EQ(d.last_row, c.texts.size() - 1) << c.what;
    }
}

// Merging joins delimiters in a row and drops the empty piece after a trailing one, but a leading
// delimiter still gives an empty first piece. Inside quotes a delimiter is plain text and a
// doubled quote stands for one.
TEST(TextColumnsParts, DelimitedAndFixed) {
    struct Case {
        std::string text;
        char32_t delimiter;
        bool merge;
        P parts;
    } cases[] = {
        {"a;b;", U';', false, {"a", "b", ""}},    {"a;;b", U';', true, {"a", "b"}},
        {";a", U';', false, {"", "a"}},           {";a", U';', true, {"", "a"}},
        {"a;", U';', false, {"a", ""}},           {"a;", U';', true, {"a"}},
        {"\"x,y\",z", U',', false, {"x,y", "z"}}, {"\"say \"\"hi\"\"\",z", U',', false, {"say \"hi\"", "z"}},
    };
    for (const Case& c : cases) {
        App a = column({c.text});
        ASSERT_EQ(a.open_text_columns(), std::nullopt);
        // The changes go to a copy, which is then passed in, so the app's own dialog keeps its
        // guesses.
        app::TextColumnsDialog d = *a.text_columns_dialog;
        // With the four ticks off, the delimiter under test comes from the other-delimiter field
        // alone and no guess can add a second one.
        d.delimiters_on = {};
        d.other_delimiter.clear();
        tavrinel_unicode::utf::append_utf8(d.other_delimiter, c.delimiter);
        d.merge_delimiters = c.merge;
        d.fixed_width = false;
        EXPECT_EQ(a.text_column_parts(d), std::vector<P>{c.parts}) << c.text << " merge " << c.merge;
    }
    // The break falls after four characters, so the spaces stay with the first piece. The text "5"
    // ends before the break and gets an empty second piece, which keeps the rows equally long.
    App f = column({"12  ab", "34  cd", "5"});
    ASSERT_EQ(f.open_text_columns(), std::nullopt);
    EXPECT_EQ(f.text_column_parts(*f.text_columns_dialog), (std::vector<P>{{"12  ", "ab"}, {"34  ", "cd"}, {"5", ""}}));
    App formula = column({"=1+1"});
    ASSERT_EQ(formula.open_text_columns(), std::nullopt);
    app::TextColumnsDialog d = *formula.text_columns_dialog;
    d.delimiters_on = {false, false, true, false};
    // The cell is rewritten after opening, and the pieces show the new input: they are read from
    // the book at the time of the call. A formula comes back as one piece, its input and not its
    // value.
    ASSERT_TRUE(formula.book.set_input(0, 0, 0, "=A2+1"));
    EXPECT_EQ(formula.text_column_parts(d), std::vector<P>{{"=A2+1"}});
}

TEST(TextColumnsApply, KindsAndOneStep) {
    App a = column({"a, b,c", "single", "x,y"});
    ASSERT_TRUE(a.book.set_input(0, 0, 2, "overwritten"));
    ASSERT_EQ(a.open_text_columns(), std::nullopt);
    app::TextColumnsDialog d = *a.text_columns_dialog;
    d.delimiters_on = {false, false, true, false};
    // Kind 2 skips a column, and those after it move left: of "a", " b" and "c", the last lands in
    // the second column.
    d.column_kinds = {0, 2, 0};
    const auto done = a.apply_text_columns(d);
    ASSERT_TRUE(done) << done.error();
    // The row "single" has no comma, so it is not counted among the rows split.
    EXPECT_EQ(*done, 2u);
    const auto row = [&](std::uint32_t r) {
        return P{a.book.input(0, r, 0), a.book.input(0, r, 1), a.book.input(0, r, 2)};
    };
    // The third cell held a text and ends up empty, although skipping a column left just two
    // pieces to write.
    EXPECT_EQ(row(0), (P{"a", "c", ""}));
    EXPECT_EQ(row(1), (P{"single", "", ""}));
    EXPECT_EQ(row(2), (P{"x", "", ""}));  // y's column is skipped
    ASSERT_EQ(a.undo.size(), 1u);
    ASSERT_TRUE(a.undo_step());
    // One undo step brings back the source text and the overwritten cell together.
    EXPECT_EQ(row(0), (P{"a, b,c", "", "overwritten"}));

    App t = column({" 007 ;x"});
    ASSERT_EQ(t.open_text_columns(), std::nullopt);
    d = *t.text_columns_dialog;
    // The list may be shorter than the pieces: a column without a kind is general. As text, " 007
    // " loses its outer spaces and gets an apostrophe, which keeps the leading zeros.
    d.column_kinds = {1};
    ASSERT_TRUE(t.apply_text_columns(d));
    EXPECT_EQ(t.book.input(0, 0, 0), "'007");
    EXPECT_EQ(t.book.text(0, 0, 1), "x");
}

// Columns count from zero, so three pieces from 16382 would need column 16384, one past the last.
// The check comes before any write: the source cell stays and no undo step is left.
TEST(TextColumnsApply, NoRoomToTheRightChangesNothing) {
    App a = column({"a;b;c"}, 16382);
    ASSERT_EQ(a.open_text_columns(), std::nullopt);
    const auto done = a.apply_text_columns(*a.text_columns_dialog);
    ASSERT_FALSE(done);
    EXPECT_EQ(russian(done.error()), russian(app::TEXT_COLUMNS_NO_ROOM));
    EXPECT_EQ(a.book.input(0, 0, 16382), "a;b;c");
    EXPECT_TRUE(a.undo.empty());
}

TEST(TextColumnsApply, ManyPiecesAndUnterminatedQuotes) {
    std::string wide = "x";
    for (int i = 0; i < 16'383; ++i) wide += ";x";  // 16,384 pieces
    // From the second column even a row of exactly 16,384 pieces is one too wide.
    App a = column({wide}, 1);
    ASSERT_EQ(a.open_text_columns(), std::nullopt);
    const auto done = a.apply_text_columns(*a.text_columns_dialog);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), std::string(app::TEXT_COLUMNS_NO_ROOM));
    App q = column({"\"open;rest", "b;\"c"});
    ASSERT_EQ(q.open_text_columns(), std::nullopt);
    // A quote that is never closed runs to the end of the text, so the semicolon in the first row
    // does not split it, and the quote itself is dropped. In the second row the semicolon comes
    // before the quote and splits as usual.
    EXPECT_EQ(q.text_column_parts(*q.text_columns_dialog), (std::vector<P>{{"open;rest"}, {"b", "c"}}));
}

// Kinds match pieces by position. General and text both trim the outer spaces, text adds the
// apostrophe, and a skipped piece is left out of the result altogether.
TEST(TextColumnsFormat, Kinds) {
    using tavrinel_vizaza::text_columns::formatted_parts;
    EXPECT_EQ(formatted_parts({"a", "b", "c"}, {0, 2, 0}), (P{"a", "c"}));
    EXPECT_EQ(formatted_parts({" a ", " 1 "}, {1}), (P{"'a", "1"}));
    EXPECT_EQ(formatted_parts({"a"}, {}), (P{"a"}));
}

}  // namespace TAVRINEL_FILE_LOCAL
