// Row height and column width by number: the text the dialog opens with, the
// checked size, and the lines it reaches as one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "app/styling/styling_support.h"
#include "tavrinel-vizaza/app/dialogs/zoom_dialog.h"
#include "tavrinel-vizaza/bridge/layout.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace styling_test;
namespace format = tavrinel_vizaza::app::format;

TEST(SizeDialog, OpensWithTheActiveCellsSize) {
    App a = styling_app();
    select(a, 2, 1, 2, 1);
    // The argument chooses the lines: false opens the dialog for columns, true for rows.
    a.open_size_dialog(false);
    ASSERT_TRUE(a.size_dialog);
    EXPECT_FALSE(a.size_dialog->rows);
    EXPECT_EQ(a.size_dialog->editor.text, "8,43");
    // The caret stands after the last character, at the text's length.
    EXPECT_EQ(a.size_dialog->editor.caret, a.size_dialog->editor.text.size());
    // Row index 2 is the row of the selected cell B3. The dialog is then opened again without
    // being closed, and has to take on the rows and their text instead of keeping the column's.
    ASSERT_TRUE(book::set_row_height(a.book, 0, 2, 12.75));
    a.open_size_dialog(true);
    EXPECT_TRUE(a.size_dialog->rows);
    EXPECT_EQ(a.size_dialog->editor.text, "12,75");
    // At most two decimals with a comma and no trailing zeros, so 8.434 gives "8,43" and 15 gives
    // "15"; thousands are parted by a no-break space.
    const std::pair<double, const char*> texts[] = {
        {15, "15"}, {409, "409"}, {8.434, "8,43"}, {1234.5, "1\u00A0234,5"}};
    for (const auto& [size, text] : texts) EXPECT_EQ(format::size_text(size), text) << size;
}

// However large, a size shows as a number that reads back as itself: its
// hundredfold may not be finite, so it is not rounded through it.
TEST(SizeDialog, AnyFiniteSizeShowsAsTheNumberItIs) {
    // A hundred times 8.9e306 is 8.9e308, past the largest double of about 1.8e308. The smaller
    // values try the edge of exact whole numbers, a fraction on a large number, and 409.004, which
    // has more than two decimals.
    const double sizes[] = {8.9e306, 1.7976931348623157e308, -1.7976931348623157e308, 0x1p53, 1e15 + 0.25, 409.004};
    for (const double size : sizes) {
        const std::string shown = format::size_text(size);
        const auto back = tavrinel_vizaza::app::parse_typed_number(shown);
        ASSERT_TRUE(back) << size << ": " << shown;
        EXPECT_TRUE(std::isfinite(*back)) << size << ": " << shown;
        // The tolerance is half a hundredth for ordinary sizes, so 409.004 may show as 409, being
        // 0.004 off. For huge sizes it grows with the number, to about 1 at 1e15.
        EXPECT_NEAR(*back, size, std::max(0.005, std::fabs(size) * 1e-15)) << size << ": " << shown;
    }
}

// What the dialog refuses, with which text, for rows and for columns.
TEST(SizeDialog, ASizePastTheRangeIsRefusedWithTheRangesText) {
    struct Case {
        double size;
        bool rows;
        std::optional<std::string_view> refusal;
    };
    // Both ends of the range are allowed: 0 and 409 for rows, 255 for columns. Infinity and NaN
    // get the "enter a number" text, not the range text, so finiteness is settled before the
    // range.
    const Case cases[] = {
        {0, true, std::nullopt},
        {409, true, std::nullopt},
        {409.01, true, format::ROW_RANGE_TEXT},
        {8.9e306, true, format::ROW_RANGE_TEXT},
        {-0.01, true, format::ROW_RANGE_TEXT},
        {255, false, std::nullopt},
        {255.5, false, format::COL_RANGE_TEXT},
        {8.9e306, false, format::COL_RANGE_TEXT},
        {std::numeric_limits<double>::infinity(), false, format::ENTER_NUMBER_TEXT},
        {std::numeric_limits<double>::quiet_NaN(), true, format::ENTER_NUMBER_TEXT},
    };
    for (const Case& c : cases) EXPECT_EQ(format::size_refusal(c.size, c.rows), c.refusal) << c.size << " " << c.rows;
}

TEST(SizeDialog, TheTypedSizeIsCheckedAndWritten) {
    struct Case {
        const char* what;
        bool rows;
        const char* text;
        std::string error;
        double size;  // of the selected lines after; -1 hidden
    } cases[] = {
        {"409 points", true, "409", "", 409},
        {"409,5 points", true, "409,5", "Высота строки — от 0 до 409 пунктов", 0},
        {"255 characters", false, "255", "", 255},
        {"256 characters", false, "256", "Ширина столбца — от 0 до 255 знаков", 0},
        {"minus one", false, "-1", "Ширина столбца — от 0 до 255 знаков", 0},
        {"a thousand with a space", true, "1 000", "Высота строки — от 0 до 409 пунктов", 0},
        {"a point for decimals", false, " 12.5 ", "", 12.5},
        {"letters", true, "abc", "Введите число", 0},
        {"a formula", true, "=5", "Введите число", 0},
        {"empty", false, "", "Введите число", 0},
        {"1e308", true, "1e308", "Высота строки — от 0 до 409 пунктов", 0},
        {"8.9e306", false, "8.9e306", "Ширина столбца — от 0 до 255 знаков", 0},
        {"NaN", true, "NaN", "Введите число", 0},
        {"inf", false, "inf", "Введите число", 0},
        {"zero hides", false, "0", "", -1},
    };
    for (const Case& c : cases) {
        App a = styling_app();
        select(a, 1, 1, 2, 2);  // B2:C3
        // Taken after the selection, so that the difference below counts only what apply_size
        // pushes.
        const std::size_t steps = a.undo.size();
        const std::string error = error_of(a.apply_size(c.rows, c.text));
        // The expected error is a prefix, and every string starts with the empty one, so the
        // second half is what makes an accepted row demand no error at all.
        EXPECT_TRUE(error.starts_with(c.error) && c.error.empty() == error.empty()) << c.what << ": " << error;
        // Two lines are resized by one step, and a refusal leaves none.
        EXPECT_EQ(a.undo.size(), steps + (c.error.empty() ? 1 : 0)) << c.what;
        // In a refused row the size field is only a filler and is not compared.
        if (!c.error.empty()) continue;
        // Line indexes 1 and 2 are rows 2 and 3 or columns B and C, depending on the case, since
        // the selection is square.
        for (std::uint32_t i = 1; i <= 2; ++i) {
            EXPECT_EQ(book::line_hidden(a.book, 0, c.rows, i), c.size < 0) << c.what;
            // A size of 0 hides the lines, so there is no visible size to compare with.
            if (c.size < 0) continue;
            const auto got = c.rows ? book::row_height(a.book, 0, i) : book::col_width(a.book, 0, i);
            ASSERT_TRUE(got) << c.what;
            EXPECT_NEAR(*got, c.size, 0.01) << c.what;
        }
        // The line just past the selection must stay as it was.
        EXPECT_FALSE(book::line_hidden(a.book, 0, c.rows, 3)) << c.what;
    }
}

TEST(SizeDialog, TwentyShowsHiddenRowsAtTwentyPoints) {
    App a = styling_app();
    select(a, 3, 0, 4, 0);
    ASSERT_FALSE(a.apply_size(true, "0"));
    ASSERT_TRUE(book::line_hidden(a.book, 0, true, 3));
    // A size above zero both shows the hidden rows and sets their height. The single undo below
    // has to bring the hiding back, so the two belong to one step.
    ASSERT_FALSE(a.apply_size(true, "20"));
    for (std::uint32_t r = 3; r <= 4; ++r) {
        EXPECT_FALSE(book::line_hidden(a.book, 0, true, r));
        EXPECT_NEAR(book::row_height(a.book, 0, r).value_or(0), 20, 0.01);
    }
    ASSERT_TRUE(a.undo_step());
    EXPECT_TRUE(book::line_hidden(a.book, 0, true, 3)) << "undo gives the hidden rows back";
}

TEST(SizeDialog, AMergeWidensTheColumns) {
    App a = styling_app();
    select(a, 11, 0, 13, 2);  // A12:C14
    ASSERT_FALSE(a.merge_variant(2));
    // Only B13 is selected now, a single cell inside the merged area, yet columns A to C must all
    // widen. Column D, outside the area, keeps its 8.43.
    select(a, 12, 1, 12, 1);
    ASSERT_FALSE(a.apply_size(false, "20"));
    for (std::uint32_t c = 0; c <= 2; ++c) EXPECT_NEAR(book::col_width(a.book, 0, c).value_or(0), 20, 0.01) << c;
    EXPECT_NEAR(book::col_width(a.book, 0, 3).value_or(0), 8.43, 0.01);
}

// The sheet becomes protected after the hidden lines are shown and before
// their size is set: the kernel refuses the size, and the lines are hidden
// again at their old size, no step, the kernel's refusal as the notice.
TEST(SizeDialog, ASizeRefusedPartWayChangesNothing) {
    app_test::KernelGuard guard;
    // Static because the replaced kernel functions are plain function pointers: their lambdas
    // cannot capture, so the counter has to be reachable without it.
    static int calls;
    for (const bool rows : {true, false}) {
        App a = styling_app();
        select(a, 3, 3, 4, 4);  // D4:E5
        // Hiding the lines first gives the later size two things to do, show and resize, and so a
        // middle at which it can fail.
        ASSERT_FALSE(a.apply_size(rows, "0"));
        const auto old_size = [&](std::uint32_t i) {
            return rows ? book::row_height(a.book, 0, i) : book::col_width(a.book, 0, i);
        };
        // The size a hidden line reports, to be compared again after the refusal.
        const auto before = old_size(3);
        calls = 0;
        // A copy of the current kernel table with a single entry replaced, so every other call
        // still goes to the real functions.
        auto protecting = book::kernel();
        if (rows)
            protecting.set_row_height = [](TavrinelBook* b, uint32_t s, uint32_t r1, uint32_t r2, double h) noexcept {
                // Protects the sheet and only then calls the real setter, whose refusal is handed
                // back unchanged.
                ++calls;
                (void)tavrinel_book_protect_sheet(b, s, 1, "", 0);
                return tavrinel_book_set_row_height(b, s, r1, r2, h);
            };
        else
            protecting.set_col_width = [](TavrinelBook* b, uint32_t s, uint32_t c1, uint32_t c2, double w) noexcept {
                // The column twin of the row function above: it counts, protects, then lets the
                // real setter refuse.
                ++calls;
                (void)tavrinel_book_protect_sheet(b, s, 1, "", 0);
                return tavrinel_book_set_col_width(b, s, c1, c2, w);
            };
        // Installed only now, so that the hiding above went through the ordinary kernel.
        book::kernel() = protecting;
        const std::size_t steps = a.undo.size();
        const std::string notice = error_of(a.apply_size(rows, "20"));
        // Exactly one call: the setter was reached, and it was neither retried nor used to put the
        // old size back.
        EXPECT_EQ(calls, 1) << rows;
        EXPECT_EQ(a.undo.size(), steps) << rows;
        for (std::uint32_t i = 3; i <= 4; ++i) EXPECT_TRUE(book::line_hidden(a.book, 0, rows, i)) << rows << i;
        EXPECT_EQ(old_size(3), before) << rows;
        // The protection switched on inside the setter has to be gone as well, along with the
        // half-done change.
        EXPECT_FALSE(a.book.sheet_protected(0)) << rows;
        // The ordinary kernel is needed again to get a reference refusal. The sheet is protected
        // outright and the same size asked for directly, so the notice is compared with the
        // kernel's own text and not with a copy kept here.
        book::kernel() = book::Kernel{};
        ASSERT_TRUE(a.book.protect_sheet(0, "", 0));
        const auto refused =
            rows ? book::set_row_heights(a.book, 0, 3, 4, 20) : book::set_col_widths(a.book, 0, 3, 4, 20);
        ASSERT_FALSE(refused) << rows;
        EXPECT_EQ(notice, refused.error()) << rows;
    }
}

TEST(SizeDialog, AMegabyteIsNoNumber) {
    App a = styling_app();
    // 1,048,576 digits, each of them valid, for a value far past any double. The answer is "enter
    // a number", not the range text that 1e308 gets.
    const std::string huge(1 << 20, '1');
    EXPECT_TRUE(error_of(a.apply_size(true, huge)).starts_with("Введите число"));
}

}  // namespace TAVRINEL_FILE_LOCAL
