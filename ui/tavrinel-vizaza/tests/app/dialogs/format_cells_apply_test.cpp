// Format Cells over the window's workbook: what opening reads of the active
// cell, and the one step "ОК" writes over the selection.
#include <gtest/gtest.h>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/dialogs/format_cells.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using tavrinel_vizaza::app::FormatDialog;
namespace format_cells = tavrinel_vizaza::app::format_cells;
namespace changed = tavrinel_vizaza::app::format_changed;

// The sample is the active cell's value as plain text: a formula gives its result, and "1 234,5"
// loses its group space. An empty cell and an error give none.
TEST(FormatCellsOpen, TakesTheActiveCell) {
    struct Case {
        std::string input;
        std::optional<std::string> sample;
    } cases[] = {
        {"", std::nullopt}, {"=1234,5", "1234,5"},  {"=2469/2", "1234,5"}, {"1 234,5", "1234,5"},
        {"=\"a\"&1", "a1"}, {"=1/0", std::nullopt}, {"ИСТИНА", "ИСТИНА"},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        // Input gives back a message on failure, so an empty result is the good one.
        if (!c.input.empty()) ASSERT_FALSE(a.input_cell(1, 1, c.input)) << c.input;
        select(a, 1, 1, 1, 1);
        const auto d = format_cells::open(a);
        ASSERT_TRUE(d) << c.input;
        EXPECT_EQ(d->sample_input, c.sample) << c.input;
        // A dialog made from nothing and given just the sample text shows that this text alone
        // decides whether there is a sample to draw.
        FormatDialog copy = FormatDialog::make({}, "");
        copy.sample_input = d->sample_input;
        EXPECT_EQ(copy.sample().has_value(), c.sample.has_value()) << c.input;
    }
}

// Opening matches the cell's number format to a category and a variant within it, counted from
// zero; this code, with its red negative part, is the third of the currency ones. The style is
// read from the same cell.
TEST(FormatCellsOpen, ReadsTheCodeAndStyle) {
    App a = blank_app();
    ASSERT_FALSE(a.input_cell(0, 0, "5"));
    ASSERT_TRUE(a.book.set_format(0, 0, 0, "#,##0.00 ₽;[Red]-#,##0.00 ₽"));
    book::CellStyle style;
    style.bold = true;
    ASSERT_TRUE(a.book.set_style(0, 0, 0, 0, 0, style));
    select(a, 0, 0, 0, 0);
    const auto d = format_cells::open(a);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->category, static_cast<std::uint32_t>(tavrinel_vizaza::app::FormatCategory::Currency));
    EXPECT_EQ(d->variant, 2u);
    EXPECT_TRUE(d->style.bold);
    EXPECT_FALSE(d->sheet_protected);
}

// The four borders come in the order left, right, top, bottom, which the expected values below
// rely on.
std::array<book::Border, 4> borders_at(App& a, std::uint32_t row, std::uint32_t col) {
    return book::cell_style(a.book, 0, row, col).borders;
}

// B2:D4: the outer edges only on the block's sides, the inner ones only
// between its cells; the cells around keep their borders.
TEST(FormatCellsApply, OuterAndInnerOnABlock) {
    const book::Border on{0, 1}, off{};
    for (const bool outer : {true, false}) {
        App a = blank_app();
        select(a, 1, 1, 3, 3);
        auto d = format_cells::open(a);
        ASSERT_TRUE(d);
        if (outer)
            d->borders_outer();
        else
            d->borders_inner();
        // Apply gives back a message when it refuses; none means that it was done.
        EXPECT_FALSE(format_cells::apply(a, *d));
        // Borders for all nine cells make one undo step.
        EXPECT_EQ(a.undo.size(), 1u);
        EXPECT_EQ(a.undo_names.back(), "Формат ячеек");
        // The loop goes one cell beyond the block on each side, so a border written to a neighbour
        // is caught as well.
        for (std::uint32_t r = 0; r <= 4; ++r) {
            for (std::uint32_t c = 0; c <= 4; ++c) {
                const bool in = r >= 1 && r <= 3 && c >= 1 && c <= 3;
                const auto b = borders_at(a, r, c);
                // For the corner B2 the outer choice gives left and top, the inner one right and
                // bottom. The middle cell C3 gets no outer edge and all four inner ones.
                const std::array<bool, 4> want =
                    outer ? std::array<bool, 4>{in && c == 1, in && c == 3, in && r == 1, in && r == 3}
                          : std::array<bool, 4>{in && c != 1, in && c != 3, in && r != 1, in && r != 3};
                for (int side = 0; side < 4; ++side)
                    EXPECT_EQ(b[side], want[side] ? on : off) << outer << " " << r << "," << c << " side " << side;
            }
        }
    }
}

// Apply writes the style fields marked as changed, not those that merely differ, and a number
// format equal to the present one is no change. Either way it succeeds without adding a step.
TEST(FormatCellsApply, NothingChangedPushesNoStep) {
    App a = blank_app();
    ASSERT_FALSE(a.input_cell(0, 0, "5"));
    const std::size_t before = a.undo.size();
    select(a, 0, 0, 2, 2);
    auto d = format_cells::open(a);
    ASSERT_TRUE(d);
    d->style.bold = true;  // set without its bit: not a change
    EXPECT_FALSE(format_cells::apply(a, *d));
    EXPECT_EQ(a.undo.size(), before);
    // The cells are General already, so picking that category leads to the same code.
    d->choose_category(tavrinel_vizaza::app::FormatCategory::General);
    EXPECT_FALSE(format_cells::apply(a, *d));
    EXPECT_EQ(a.undo.size(), before);
}

// The choosing methods, unlike a plain assignment to the style, mark what they set. Format and
// font then go out together as one step. The sheet is blank, yet all four selected cells take
// them, while the third row and column stay as they were.
TEST(FormatCellsApply, CodeAndFontOverTheSelection) {
    App a = blank_app();
    select(a, 0, 0, 1, 1);
    auto d = format_cells::open(a);
    ASSERT_TRUE(d);
    d->choose_category(tavrinel_vizaza::app::FormatCategory::Currency);
    d->choose_font("Arial");
    EXPECT_FALSE(format_cells::apply(a, *d));
    EXPECT_EQ(a.undo.size(), 1u);
    for (std::uint32_t r = 0; r <= 2; ++r) {
        for (std::uint32_t c = 0; c <= 2; ++c) {
            const bool in = r <= 1 && c <= 1;
            EXPECT_EQ(a.book.format(0, r, c), in ? "#,##0.00 ₽" : "") << r << "," << c;
            EXPECT_EQ(book::cell_style(a.book, 0, r, c).font, in ? "Arial" : "") << r << "," << c;
        }
    }
}

// A selection down to the last row is cut to the used range, which here ends at row index 2. A3 is
// empty but lies within it and takes the format; the row below does not.
TEST(FormatCellsApply, WholeColumnsCutToTheUsedRange) {
    App a = blank_app();
    ASSERT_FALSE(a.input_cell(2, 1, "x"));
    select(a, 0, 0, tavrinel_vizaza::app::LAST_ROW, 1);
    auto d = format_cells::open(a);
    ASSERT_TRUE(d);
    d->choose_category(tavrinel_vizaza::app::FormatCategory::Text);
    EXPECT_FALSE(format_cells::apply(a, *d));
    EXPECT_EQ(a.book.format(0, 2, 0), "@");
    EXPECT_EQ(a.book.format(0, 2, 1), "@");
    EXPECT_EQ(a.book.format(0, 3, 0), "");
    // Starting right of the used range: nothing to format.
    select(a, 0, 5, tavrinel_vizaza::app::LAST_ROW, 6);
    auto beyond = format_cells::open(a);
    ASSERT_TRUE(beyond);
    beyond->choose_category(tavrinel_vizaza::app::FormatCategory::Text);
    // The step from the first apply is already there, so the refusal is measured against this
    // count.
    const std::size_t steps = a.undo.size();
    const auto message = format_cells::apply(a, *beyond);
    ASSERT_TRUE(message);
    EXPECT_TRUE(message->starts_with("Выделите ячейки с данными")) << *message;
    EXPECT_EQ(a.undo.size(), steps);
    // A refused apply leaves neither a step nor a name waiting for one.
    EXPECT_FALSE(a.pending_step_name);
}

}  // namespace TAVRINEL_FILE_LOCAL
