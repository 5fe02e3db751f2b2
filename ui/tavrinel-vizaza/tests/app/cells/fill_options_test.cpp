// The fill handle's options: a Ctrl drop's mode, the double-click's reach,
// the drag's tip, the date test and a fill made again in another mode.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-vizaza/model/refs.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using grid::Range;
namespace kind = app::fill_kind;
namespace cmd = app::cmd;

// Checks the choices around a fill: which mode Ctrl picks, how far a double-click reaches, what
// the drag's tip shows, which cells count as dates, and how a finished fill is made again. Most
// tests run a table of cases, each on a fresh blank App, and ask one method for its answer without
// changing cells. The refill tests first drop a real fill, because refill works from the mark that
// the fill leaves and is refused once the workbook has moved on.
void set(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

TEST(FillOptions, CtrlDropMode) {
    // The mode depends on each line along the fill's direction. With 1 and 2 in A1:A2, a fill down
    // has one line of two numbers and copies; a fill across has two lines of one number each and
    // counts on. A text in one of the lines makes the whole fill copy.
    struct Case {
        const char* name;
        std::vector<std::string> column;  // A1 down
        // The target includes the source, so A1 filled down to A5 is written as rows 0 to 4.
        Range source, target;
        std::uint8_t mode;
    } cases[] = {
        {"one number down counts on", {"5"}, {0, 0, 0, 0}, {0, 0, 4, 0}, kind::SERIES},
        {"two numbers down copy", {"1", "2"}, {0, 0, 1, 0}, {0, 0, 5, 0}, kind::COPY},
        {"a text copies", {"текст"}, {0, 0, 0, 0}, {0, 0, 4, 0}, kind::COPY},
        {"a column of numbers across counts on", {"1", "2"}, {0, 0, 1, 0}, {0, 0, 1, 3}, kind::SERIES},
        {"a number and a text across copy", {"1", "а"}, {0, 0, 1, 0}, {0, 0, 1, 3}, kind::COPY},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        for (std::uint32_t r = 0; r < c.column.size(); ++r) set(a, r, 0, c.column[r]);
        EXPECT_EQ(a.ctrl_fill_mode(c.source, c.target), c.mode) << c.name;
    }
    // The series mode continues the one number.
    App a = blank_app();
    set(a, 0, 0, "5");
    // The mode found for the drop is handed straight to it. From 5 the series writes 6 in A2 and 7
    // in A3.
    ASSERT_FALSE(a.fill_drop({0, 0, 0, 0}, {0, 0, 2, 0}, a.ctrl_fill_mode({0, 0, 0, 0}, {0, 0, 2, 0}), 0));
    EXPECT_EQ(a.book.input(0, 2, 0), "7");
}

TEST(FillOptions, DoubleClickTarget) {
    // The column next to the selection guides the fill, on the left or on the right, down to its
    // first gap. A filled cell in the column being filled stops it earlier: with B6 taken, a guide
    // down to A10 gives only B1:B5. A column two places away, such as D beside B, does not count.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> cells;  // A1-style place, input
        Range selection;
        // Empty when there is no row to fill; otherwise the range starts with the selection
        // itself.
        std::optional<Range> target;
    } cases[] = {
        {"down to the guide's end", {{"A1:A10", "1"}, {"B1", "x"}}, {0, 1, 0, 1}, Range{0, 1, 9, 1}},
        {"stops above a filled cell", {{"A1:A10", "1"}, {"B1", "x"}, {"B6", "y"}}, {0, 1, 0, 1}, Range{0, 1, 4, 1}},
        {"the right column guides", {{"C1:C4", "1"}, {"B1", "x"}}, {0, 1, 0, 1}, Range{0, 1, 3, 1}},
        {"both neighbours empty", {{"B1", "x"}, {"D1:D9", "1"}}, {0, 1, 0, 1}, std::nullopt},
        {"column A has no left guide", {{"A1", "x"}, {"B1:B5", "1"}}, {0, 0, 0, 0}, Range{0, 0, 4, 0}},
        {"nothing below the used range", {{"A1", "1"}, {"B1", "x"}}, {0, 1, 0, 1}, std::nullopt},
        {"the guide's gap ends it", {{"A1:A3", "1"}, {"A5:A9", "1"}, {"B1", "x"}}, {0, 1, 0, 1}, Range{0, 1, 2, 1}},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        for (const auto& [place, input] : c.cells) {
            const auto r = tavrinel_vizaza::refs::parse_range(place);
            ASSERT_TRUE(r) << place;
            // One input is repeated over the whole place, so A1:A10 builds a guide of ten filled
            // cells in one entry.
            for (std::uint32_t row = r->first_row; row <= r->last_row; ++row)
                for (std::uint32_t col = r->first_col; col <= r->last_col; ++col) set(a, row, col, input);
        }
        EXPECT_EQ(a.fill_down_target(c.selection), c.target) << c.name;
    }
}

TEST(FillOptions, Tip) {
    // The tip is the value that the drop would write in the target's farthest cell. Copying 1, 2
    // down to A5 writes 1, 2, 1 and shows 1. Copying A3:A4 up writes 2 in A2 and 1 in A1, so it
    // shows 1 too. There is no tip when the target equals the source, or when the source is a
    // formula or empty.
    struct Case {
        const char* name;
        std::vector<std::string> column;
        Range source, target;
        std::optional<std::string> tip;
        std::uint8_t kind = app::fill_kind::AUTO;
    } cases[] = {
        {"1, 2 down to A5", {"1", "2"}, {0, 0, 1, 0}, {0, 0, 4, 0}, "5"},
        // Ctrl changes what the drop writes; the tip follows it.
        {"1,5 counts its last digit", {"1,5"}, {0, 0, 0, 0}, {0, 0, 2, 0}, "1,7"},
        {"1,5 with Ctrl counts on by one", {"1,5"}, {0, 0, 0, 0}, {0, 0, 2, 0}, "3,5", app::fill_kind::SERIES},
        {"Кв 1 with Ctrl copies", {"Кв 1"}, {0, 0, 0, 0}, {0, 0, 2, 0}, "Кв 1", app::fill_kind::COPY},
        {"1, 2 copied down to A5", {"1", "2"}, {0, 0, 1, 0}, {0, 0, 4, 0}, "1", app::fill_kind::COPY},
        {"1, 2 copied up from A3:A4 to A1", {"", "", "1", "2"}, {2, 0, 3, 0}, {0, 0, 3, 0}, "1", app::fill_kind::COPY},
        {"no move", {"1", "2"}, {0, 0, 1, 0}, {0, 0, 1, 0}, std::nullopt},
        {"a formula", {"=1+1"}, {0, 0, 0, 0}, {0, 0, 3, 0}, std::nullopt},
        {"empty source", {}, {0, 0, 0, 0}, {0, 0, 3, 0}, std::nullopt},
        {"a month name across", {"январь"}, {0, 0, 0, 0}, {0, 0, 0, 2}, "март"},
        {"text with a number", {"Кв 1"}, {0, 0, 0, 0}, {0, 0, 2, 0}, "Кв 3"},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        for (std::uint32_t r = 0; r < c.column.size(); ++r)
            if (!c.column[r].empty()) set(a, r, 0, c.column[r]);
        EXPECT_EQ(a.fill_tip(c.source, c.target, c.kind), c.tip) << c.name;
    }
    // Upwards the examples run backwards: 3, 4 above gives 2, then 1.
    App a = blank_app();
    set(a, 2, 0, "3");
    set(a, 3, 0, "4");
    EXPECT_EQ(a.fill_tip({2, 0, 3, 0}, {0, 0, 3, 0}), "1");
}

TEST(FillOptions, DateCell) {
    // A date needs both a number in the cell and a code that shows a date. In mm:ss the letters
    // mean minutes, so the code does not count, while capitals as in D MMM do.
    struct Case {
        std::string input, code;
        bool date;
    } cases[] = {
        {"45000", "dd.mm.yyyy", true},  {"45000", "mm:ss", false}, {"45000", "yyyy", true},
        {"текст", "dd.mm.yyyy", false}, {"45000", "", false},      {"45000", "D MMM", true},
        {"", "dd.mm.yyyy", false},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        if (!c.input.empty()) set(a, 0, 0, c.input);
        // The format is set even when nothing was typed, so the empty case shows that a date code
        // alone is not enough.
        ASSERT_TRUE(a.book.set_format(0, 0, 0, c.code));
        EXPECT_EQ(a.is_date_cell(0, 0), c.date) << c.input << " " << c.code;
    }
}

TEST(FillOptions, RefillAsOneStepAgainAndAgain) {
    App a = blank_app();
    set(a, 0, 0, "1");
    set(a, 1, 0, "2");
    ASSERT_FALSE(a.fill_drop({0, 0, 1, 0}, {0, 0, 4, 0}, kind::AUTO, 0));
    ASSERT_EQ(a.book.input(0, 4, 0), "5");
    const std::size_t steps = a.undo.size();
    app::Requests req;
    // The second round refills what is already a refill, so the mark has to survive the first one.
    for (int round = 0; round < 2; ++round) {
        a.run(cmd::Refill{kind::COPY, 0}, req);
        // The notice's text is read only when this check fails, and it can fail only if there is a
        // notice.
        EXPECT_FALSE(a.notice && a.notice->error) << round << ": " << a.notice->text;
        // A refill takes the place of the earlier fill's step instead of adding one, so the count
        // stays the same.
        EXPECT_EQ(a.undo.size(), steps) << round;
        EXPECT_EQ(a.book.input(0, 2, 0), "1") << round;
        // The pattern 1, 2 repeated from A3 gives 1, 2, 1, so A5 changes from 5 to 1.
        EXPECT_EQ(a.book.input(0, 4, 0), "1") << round;
        EXPECT_EQ(a.selection(), (Range{0, 0, 4, 0})) << round;
    }
    a.run(cmd::Refill{kind::SERIES, 0}, req);
    EXPECT_EQ(a.book.input(0, 4, 0), "5");
    // One undo takes the last refill back to before any fill.
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.input(0, 4, 0), "");
}

TEST(FillOptions, RefillRefused) {
    struct Case {
        const char* name;
        // Changes the App after a good fill so that the refill no longer applies. The typed case
        // writes to J10, far from the filled cells: an edit anywhere is enough to refuse.
        std::function<void(App&)> after;
        std::string_view message;
    } cases[] = {
        {"no fill", [](App& a) { a.fill_mark.reset(); }, app::NO_FILL_TEXT},
        {"typed after it", [](App& a) { set(a, 9, 9, "x"); }, app::FILL_CHANGED_TEXT},
        {"another sheet", [](App& a) { a.fill_mark->sheet = 1; }, app::FILL_CHANGED_TEXT},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        set(a, 0, 0, "1");
        ASSERT_FALSE(a.fill_drop({0, 0, 0, 0}, {0, 0, 3, 0}, kind::AUTO, 0));
        c.after(a);
        // Counted after the change, because the typed case records a step of its own.
        const std::size_t steps = a.undo.size();
        const std::string before = a.book.input(0, 3, 0);
        EXPECT_EQ(a.refill(kind::COPY, 0), std::string(c.message)) << c.name;
        EXPECT_EQ(a.undo.size(), steps) << c.name;
        // The first fill counted on from 1 to 4 in A4, and a copy would have written 1, so an
        // unchanged value shows that no refill took place.
        EXPECT_EQ(a.book.input(0, 3, 0), before) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
