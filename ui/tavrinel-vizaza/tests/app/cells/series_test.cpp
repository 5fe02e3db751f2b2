// The series dialog: what it opens with, and the progressions it writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/app_support.h"
#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/cells/fill.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::SeriesDialog;
namespace series = app::series;

// The text goes through the app's own input, so "05.01.2024" becomes a date and "ИСТИНА" a logical
// value. A refusal fails the test, but the ASSERT leaves only this helper and the test runs on.
void put(App& a, std::uint32_t row, std::uint32_t col, const std::string& text) {
    ASSERT_FALSE(a.input_cell(row, col, text)) << text;
}

std::int64_t serial(std::int32_t y, std::uint32_t m, std::uint32_t d) {
    return series::serial_of({y, m, d});
}

// A cell without a number reads as -1e300, far from the values these tests expect, so their
// comparisons fail on it instead of reading a missing double.
double number(App& a, std::uint32_t row, std::uint32_t col) {
    const auto v = a.book.value(0, row, col);
    const double* x = std::get_if<double>(&v);
    return x ? *x : -1e300;
}

// A dialog filled in by hand goes straight to apply_series, with no window. By default there is no
// stop and the line runs down the column.
SeriesDialog dialog(std::uint8_t kind, const char* step, const char* stop = "", std::uint8_t unit = 0,
                    bool by_columns = true) {
    SeriesDialog d;
    d.kind = kind;
    d.unit = unit;
    d.step.text = step;
    d.stop.text = stop;
    d.by_columns = by_columns;
    return d;
}

// The first cell's format chooses the kind and the selection's shape the direction. Letter case
// and a locale prefix do not matter, so "YY" and "[$-419]MMMM D" are dates, yet a lone "m" is not.
// A selection wider than tall runs along the row; a square one goes down.
TEST(SeriesDialog, OpensByTheFormatAndTheShape) {
    struct Case {
        const char* format;
        std::uint32_t rows, cols;
        std::uint8_t kind;
        bool by_columns;
    } cases[] = {
        {"dd.mm.yyyy", 3, 3, SeriesDialog::DATES, true},    {"0.00", 3, 3, SeriesDialog::ARITHMETIC, true},
        {"", 1, 5, SeriesDialog::ARITHMETIC, false},        {"YY", 5, 1, SeriesDialog::DATES, true},
        {"[$-419]MMMM D", 2, 2, SeriesDialog::DATES, true}, {"m", 1, 1, SeriesDialog::ARITHMETIC, true},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        put(a, 0, 0, "5");
        if (*c.format) ASSERT_TRUE(a.book.set_format(0, 0, 0, c.format));
        select(a, 0, 0, c.rows - 1, c.cols - 1);
        a.open_series();
        ASSERT_TRUE(a.series_dialog) << c.format;
        EXPECT_EQ(a.series_dialog->kind, c.kind) << c.format;
        EXPECT_EQ(a.series_dialog->by_columns, c.by_columns) << c.format;
        EXPECT_EQ(a.series_dialog->step.text, "1");
        EXPECT_EQ(a.series_dialog->unit, SeriesDialog::DAY);
    }
}

// Working days skip weekends but no holidays: back from Friday 5 January 2024 the fourth cell is
// Monday the 1st. A step of 7 from that Friday passes two weekends: five days reach the 12th, two
// more the 16th.
TEST(SeriesDialog, Progressions) {
    struct Case {
        const char* what;
        std::string start;
        SeriesDialog d;
        std::vector<double> want;  // the cells below the start
    } cases[] = {
        {"arithmetic", "1", dialog(SeriesDialog::ARITHMETIC, "2"), {3, 5, 7, 9}},
        {"geometric", "2", dialog(SeriesDialog::GEOMETRIC, "3"), {6, 18, 54, 162}},
        {"a decimal comma step", "1", dialog(SeriesDialog::ARITHMETIC, "1,5"), {2.5, 4, 5.5, 7}},
        {"working days from a Friday",
         "05.01.2024",
         dialog(SeriesDialog::DATES, "1", "", SeriesDialog::WORKDAY),
         {double(serial(2024, 1, 8)), double(serial(2024, 1, 9)), double(serial(2024, 1, 10)),
          double(serial(2024, 1, 11))}},
        {"working days back from a Friday",
         "05.01.2024",
         dialog(SeriesDialog::DATES, "-1", "", SeriesDialog::WORKDAY),
         {double(serial(2024, 1, 4)), double(serial(2024, 1, 3)), double(serial(2024, 1, 2)),
          double(serial(2024, 1, 1))}},
        {"seven working days at a time",
         "05.01.2024",
         dialog(SeriesDialog::DATES, "7", "", SeriesDialog::WORKDAY),
         {double(serial(2024, 1, 16)), double(serial(2024, 1, 25)), double(serial(2024, 2, 5)),
          double(serial(2024, 2, 14))}},
        {"months from the 31st",
         "31.01.2024",
         dialog(SeriesDialog::DATES, "1", "", SeriesDialog::MONTH),
         {double(serial(2024, 2, 29)), double(serial(2024, 3, 31)), double(serial(2024, 4, 30)),
          double(serial(2024, 5, 31))}},
        {"years",
         "29.02.2024",
         dialog(SeriesDialog::DATES, "1", "", SeriesDialog::YEAR),
         {double(serial(2025, 2, 28)), double(serial(2026, 2, 28)), double(serial(2027, 2, 28)),
          double(serial(2028, 2, 29))}},
    };
    // Months and years are counted from the start and not from the cell before: 31 January gives
    // 29 February and then 31 March, where a step from February would give the 29th. Likewise 29
    // February comes back in 2028 after three years on the 28th.
    for (const Case& c : cases) {
        App a = blank_app();
        put(a, 0, 0, c.start);
        select(a, 0, 0, 4, 0);
        const auto done = a.apply_series(c.d);
        ASSERT_TRUE(done) << c.what << ": " << done.error();
        EXPECT_EQ(*done, 4u) << c.what;
        for (std::uint32_t k = 0; k < 4; ++k) EXPECT_NEAR(number(a, k + 1, 0), c.want[k], 1e-9) << c.what << " " << k;
    }
}

TEST(SeriesDialog, TheTimeOfDayStays) {
    App a = blank_app();
    put(a, 0, 0, "=DATE(2024;1;31)+TIME(10;30;0)");
    const double start = number(a, 0, 0);
    // The formula only serves to compute the start; its value is written back as a plain number,
    // so the series begins at a constant.
    put(a, 0, 0, fill::number_input(start));
    select(a, 0, 0, 2, 0);
    ASSERT_TRUE(a.apply_series(dialog(SeriesDialog::DATES, "1", "", SeriesDialog::MONTH)));
    // 10:30 is 10.5 / 24 = 0.4375 of a day, the fraction that must stay while the whole part moves
    // to 29 February.
    EXPECT_NEAR(number(a, 1, 0) - std::floor(number(a, 1, 0)), 10.5 / 24, 1e-9);
    EXPECT_EQ(std::floor(number(a, 1, 0)), double(serial(2024, 2, 29)));
}

TEST(SeriesDialog, StopValuesAndRefusals) {
    {
        App a = blank_app();
        put(a, 0, 0, "1");
        select(a, 0, 0, 0, 0);
        // With a single cell selected the stop sets the length: 2, 3, 4 and 5 go into A2 to A5,
        // the stop itself included, and A6 stays empty.
        EXPECT_EQ(a.apply_series(dialog(SeriesDialog::ARITHMETIC, "1", "5")).value(), 4u);
        EXPECT_EQ(number(a, 4, 0), 5);
        EXPECT_TRUE(a.book.input(0, 5, 0).empty());
        EXPECT_EQ(a.apply_series(dialog(SeriesDialog::ARITHMETIC, "1", "5", 0, false)).value(), 4u);
        EXPECT_EQ(number(a, 0, 4), 5);
        // The first new value, 2, is already past a stop of 0, so there is nothing to write and
        // the answer is an error, not a count of zero.
        EXPECT_EQ(a.apply_series(dialog(SeriesDialog::ARITHMETIC, "1", "0")).error(), app::NO_SERIES_TEXT);
        EXPECT_EQ(a.apply_series(dialog(SeriesDialog::ARITHMETIC, "шаг")).error(), app::STEP_NOT_NUMBER_TEXT);
        EXPECT_EQ(a.apply_series(dialog(SeriesDialog::ARITHMETIC, "1", "x")).error(), app::STOP_NOT_NUMBER_TEXT);
        // One cell and no stop: nothing to fill.
        EXPECT_EQ(a.apply_series(dialog(SeriesDialog::ARITHMETIC, "1")).error(), app::NO_SERIES_TEXT);
    }
    {
        // One cell with a stop far away: 9,999 new cells at most.
        App a = blank_app();
        put(a, 0, 0, "1");
        select(a, 0, 0, 0, 0);
        EXPECT_EQ(a.apply_series(dialog(SeriesDialog::ARITHMETIC, "1", "1000000")).value(), 9999u);
        // Row index 9999 is the 10,000th cell of the line, the start included.
        EXPECT_EQ(number(a, 9999, 0), 10000);
    }
    {
        // Text, empty and logical starts are skipped; the numbers' formats go along.
        App a = blank_app();
        put(a, 0, 0, "x");
        put(a, 0, 2, "ИСТИНА");
        put(a, 0, 3, "3");
        ASSERT_TRUE(a.book.set_format(0, 0, 3, "0.00"));
        // The selection is A1:D3, one line a column. Only D starts with a number, so the count is
        // the two cells 4 and 5, and D3 takes the format of D1.
        select(a, 0, 0, 2, 3);
        EXPECT_EQ(a.apply_series(dialog(SeriesDialog::ARITHMETIC, "1")).value(), 2u);
        EXPECT_EQ(number(a, 2, 3), 5);
        EXPECT_EQ(a.book.format(0, 2, 3), "0.00");
    }
    {
        // A geometric line toward the largest double ends before it overflows.
        App a = blank_app();
        put(a, 0, 0, "1E300");
        select(a, 0, 0, 20, 0);
        // Eight steps reach 1E308; the ninth would be 1E309, past the largest double of about
        // 1.8E308, so A10 stays empty although the selection goes on to A21.
        EXPECT_EQ(a.apply_series(dialog(SeriesDialog::GEOMETRIC, "10")).value(), 8u);
        EXPECT_TRUE(a.book.input(0, 9, 0).empty());
    }
    {
        // A falling geometric line stops at its stop value.
        App a = blank_app();
        put(a, 0, 0, "64");
        select(a, 0, 0, 0, 0);
        EXPECT_EQ(a.apply_series(dialog(SeriesDialog::GEOMETRIC, "0,5", "4")).value(), 4u);
        EXPECT_EQ(number(a, 4, 0), 4);
    }
}

TEST(SeriesDialog, ConfirmClosesWithTheCountOrKeepsTheError) {
    App a = blank_app();
    put(a, 0, 0, "1");
    select(a, 0, 0, 3, 0);
    a.open_series();
    a.series_dialog->step.text = "?";
    // The refused step leaves the dialog open, so the second confirm works on the same dialog with
    // its text corrected.
    a.confirm_series();
    EXPECT_TRUE(a.series_dialog);
    a.series_dialog->step.text = "2";
    a.confirm_series();
    EXPECT_FALSE(a.series_dialog);
    EXPECT_EQ(number(a, 3, 0), 7);
    // One step: undo takes the whole series back.
    ASSERT_FALSE(a.undo.empty());
    a.undo_step();
    EXPECT_TRUE(a.book.input(0, 3, 0).empty());
}

// A number a cell cannot hold is no step and no limit; a line stops before
// the first value past what a cell holds.
TEST(SeriesDialog, HugeStepsAndLimits) {
    struct Case {
        std::uint8_t kind;
        const char* step;
        const char* stop;
        std::string error;
        std::size_t filled;
    } cases[] = {
        {SeriesDialog::ARITHMETIC, "1e400", "", "Шаг должен быть числом", 0},
        {SeriesDialog::ARITHMETIC, "inf", "", "Шаг должен быть числом", 0},
        {SeriesDialog::GEOMETRIC, "-1e400", "", "Шаг должен быть числом", 0},
        {SeriesDialog::ARITHMETIC, "1", "1e400", "Предельное значение должно быть числом", 0},
        {SeriesDialog::ARITHMETIC, "1", "-inf", "Предельное значение должно быть числом", 0},
        {SeriesDialog::ARITHMETIC, "-0", "", "", 4},
        {SeriesDialog::ARITHMETIC, "1e308", "", "", 1},
        {SeriesDialog::GEOMETRIC, "1e308", "", "Нет начального числа или ряд сразу выходит за предел", 0},
        {SeriesDialog::GEOMETRIC, "1e200", "", "", 1},
        {SeriesDialog::ARITHMETIC, "1", "1e308", "", 4},
        {SeriesDialog::DATES, "1e308", "", "Нет начального числа или ряд сразу выходит за предел", 0},
    };
    // The start is 2 with four cells below it. Adding 1e308 fits once, before 2e308 does not; as a
    // factor it overflows at the first product, so there is no series. "-0" is a valid step that
    // repeats the 2, and a stop of 1e308 lies out of reach, so the selection ends the line.
    for (const Case& c : cases) {
        App a = blank_app();
        put(a, 0, 0, "2");
        select(a, 0, 0, 4, 0);
        auto done = a.apply_series(dialog(c.kind, c.step, c.stop));
        if (!c.error.empty()) {
            ASSERT_FALSE(done) << c.step << " " << c.stop;
            EXPECT_EQ(done.error(), c.error) << c.step << " " << c.stop;
            continue;
        }
        ASSERT_TRUE(done) << c.step << " " << c.stop << ": " << done.error();
        EXPECT_EQ(*done, c.filled) << c.step << " " << c.stop;
        for (std::uint32_t r = 1; r <= c.filled; ++r) EXPECT_TRUE(std::isfinite(number(a, r, 0))) << c.step;
        EXPECT_TRUE(a.book.input(0, c.filled + 1, 0).empty()) << c.step;
    }
}

// A geometric line shrinking past the smallest normal double: every cell gets
// a number that reads back (no subnormal value, a zero shown as "0"), and the
// line ends at its length or its stop as any other would.
TEST(SeriesDialog, GeometricTowardDenormalsEndsCleanly) {
    struct Case {
        const char* start;
        const char* step;
        const char* stop;
        std::uint32_t cells;  // the selection's rows; 1 with a stop is the 10,000-cell line
        std::size_t filled;
        double last;  // the last written value
    } cases[] = {
        {"1", "1e-10", "", 40, 39, 0},    {"1", "1e-300", "", 5, 4, 0},           {"1", "0,5", "", 1100, 1099, 0},
        {"-1", "1e-10", "", 40, 39, 0},   {"1", "0,1", "0,00001", 1, 5, 0.00001}, {"1", "0,5", "0", 1, 9'999, 0},
        {"1e-300", "1e-10", "", 4, 3, 0},
    };
    // The smallest normal double is about 2.2e-308, and a smaller value is written as 0. From 1 by
    // 1e-10 the 30th cell is 1e-300 and the 31st would be 1e-310, so cells 31 to 39 hold 0. Zeros
    // do not pass a stop of 0, so that line runs its full 9,999 cells.
    for (const Case& c : cases) {
        App a = blank_app();
        put(a, 0, 0, c.start);
        select(a, 0, 0, c.cells - 1, 0);
        auto done = a.apply_series(dialog(SeriesDialog::GEOMETRIC, c.step, c.stop));
        ASSERT_TRUE(done) << c.start << " " << c.step << ": " << done.error();
        EXPECT_EQ(*done, c.filled) << c.start << " " << c.step;
        for (std::uint32_t r = 1; r <= c.filled; ++r) {
            const std::string input = a.book.input(0, r, 0);
            // The stored text is parsed as well as the value read, so a number written in a form
            // that cannot be read again fails here.
            const auto back = fill::parse_number(input);
            ASSERT_TRUE(back) << c.step << " row " << r << ": " << input;
            const double v = number(a, r, 0);
            ASSERT_TRUE(std::isfinite(v) && std::fpclassify(v) != FP_SUBNORMAL) << c.step << " row " << r;
            // -0.0 equals 0 too, so the line from -1 may not show "-0".
            if (v == 0) EXPECT_EQ(a.book.text(0, r, 0), "0") << c.step << " row " << r;
        }
        EXPECT_DOUBLE_EQ(number(a, c.filled, 0), c.last) << c.start << " " << c.step;
        EXPECT_TRUE(a.book.input(0, c.filled + 1, 0).empty()) << c.start << " " << c.step;
    }
}

namespace window {

using namespace frame_test;

bool click_named(Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    if (!n) return false;
    w.click(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2);
    w.frame();
    return true;
}

// Puts 1 in A1, selects rows × cols cells from it and opens the dialog by its command. The
// selection has to come first, because the dialog takes its direction from it.
Window series_window(std::uint32_t rows, std::uint32_t cols) {
    App a = blank_app();
    put(a, 0, 0, "1");
    select(a, 0, 0, rows - 1, cols - 1);
    app::Requests req;
    a.run(app::cmd::Series{}, req);
    EXPECT_TRUE(a.series_dialog);
    Window w(std::move(a));
    w.frame();
    return w;
}

TEST(SeriesDialogWindow, UnitsAnswerOnlyForDates) {
    struct Case {
        std::string_view kind;
        std::uint8_t unit;
    } cases[] = {
        {"арифметическая", SeriesDialog::DAY},
        {"геометрическая", SeriesDialog::DAY},
        {"даты", SeriesDialog::MONTH},
    };
    for (const Case& c : cases) {
        Window w = series_window(4, 1);
        ASSERT_TRUE(click_named(w, c.kind));
        // The unit "месяц" is found and clicked for all three kinds, but the click counts only for
        // dates; the other two stay at DAY, which the dialog opens with.
        ASSERT_TRUE(click_named(w, "месяц"));
        ASSERT_TRUE(w.app.series_dialog);
        EXPECT_EQ(w.app.series_dialog->unit, c.unit) << c.kind;
    }
}

TEST(SeriesDialogWindow, TabTwiceReturnsToTheStep) {
    Window w = series_window(4, 1);
    w.key(key::Tab);
    w.frame();
    w.type("7");
    w.frame();
    EXPECT_EQ(w.app.series_dialog->stop.text, "7");
    w.key(key::Tab);
    // Up and Down must leave the step's text alone and its caret after the 1, so that typing 5
    // makes 15.
    w.key(key::Up);
    w.key(key::Down);
    w.frame();
    w.type("5");
    w.frame();
    EXPECT_EQ(w.app.series_dialog->step.text, "15");
    EXPECT_EQ(w.app.series_dialog->stop.text, "7");
}

TEST(SeriesDialogWindow, EnterFillsOrKeepsTheError) {
    Window w = series_window(4, 1);
    w.key(key::Backspace);
    w.frame();
    w.type("x");
    w.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.series_dialog);
    EXPECT_EQ(w.app.notice->text, "Шаг должен быть числом");
    EXPECT_TRUE(w.app.notice->error);
    EXPECT_EQ(w.app.series_dialog->step.text, "x");
    // The focus and the wrong text are still in the step, so it is corrected on the spot; 1, 3, 5,
    // 7 then fills three cells.
    w.key(key::Backspace);
    w.frame();
    w.type("2");
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.series_dialog);
    EXPECT_EQ(w.app.notice->text, "Заполнено ячеек: 3");
    EXPECT_EQ(number(w.app, 3, 0), 7);
}

TEST(SeriesDialogWindow, ShapeChoosesTheDirection) {
    struct Case {
        std::uint32_t rows, cols;
        bool by_columns;
    } cases[] = {{5, 2, true}, {2, 5, false}, {3, 3, true}};
    for (const Case& c : cases) {
        Window w = series_window(c.rows, c.cols);
        EXPECT_EQ(w.app.series_dialog->by_columns, c.by_columns) << c.rows << "x" << c.cols;
        // The other direction is clicked, so the choice by shape is a default that the user can
        // turn round.
        ASSERT_TRUE(click_named(w, c.by_columns ? "по строкам" : "по столбцам"));
        EXPECT_EQ(w.app.series_dialog->by_columns, !c.by_columns);
    }
}

TEST(SeriesDialogWindow, CancelLeavesTheSheet) {
    Window w = series_window(4, 1);
    ASSERT_TRUE(click_named(w, "Отмена"));
    EXPECT_FALSE(w.app.series_dialog);
    EXPECT_TRUE(w.app.book.input(0, 1, 0).empty());
}

// What the dialog writes, saved and read back by openpyxl, equals python's
// own progression from the first cell.
TEST(SeriesDialogWindow, SavedSeriesEqualPythonsProgression) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    struct Case {
        const char* name;
        std::uint8_t kind, unit;
        const char* start;
        const char* format;
        const char* step;
        const char* stop;
        std::uint32_t rows;
    } cases[] = {
        {"arithmetic", SeriesDialog::ARITHMETIC, 0, "1", "", "2,5", "", 8},
        {"arithmetic", SeriesDialog::ARITHMETIC, 0, "10", "", "-3", "0", 8},
        {"geometric", SeriesDialog::GEOMETRIC, 0, "2", "", "3", "", 8},
        {"geometric", SeriesDialog::GEOMETRIC, 0, "64", "", "0,5", "3", 10},
        {"geometric", SeriesDialog::GEOMETRIC, 0, "1", "", "10", "100000", 10},
        {"months", SeriesDialog::DATES, SeriesDialog::MONTH, "45322", "dd.mm.yyyy", "1", "", 14},
        {"months", SeriesDialog::DATES, SeriesDialog::MONTH, "45322", "dd.mm.yyyy", "2", "45505", 10},
    };
    // A stop may end a line early: 10 by -3 stops at 1, since -2 is past 0, and 64 by a half at 4,
    // since 2 is below 3. In the last case 45322 is 31 January 2024 and 45505 is 1 August, so
    // steps of two months write 31 March, 31 May and 31 July.
    for (const Case& c : cases) {
        App a = blank_app();
        put(a, 0, 0, c.start);
        if (*c.format) ASSERT_TRUE(a.book.set_format(0, 0, 0, c.format));
        select(a, 0, 0, c.rows - 1, 0);
        a.open_series();
        // The dialog is opened first and then overwritten, so its direction comes from the
        // selection. d refers into a and is not used once a has moved into the window.
        auto& d = *a.series_dialog;
        d.kind = c.kind;
        d.unit = c.unit;
        d.step.text = c.step;
        d.stop.text = c.stop;
        frame_test::Window w(std::move(a));
        w.frame();
        w.key(frame_test::key::Enter);
        w.frame();
        ASSERT_FALSE(w.app.series_dialog) << c.name << " " << c.step << ": " << w.app.notice->text;
        const fs::path file = scratch(".xlsx");
        ASSERT_TRUE(w.app.book.save_xlsx(file.string()));
        // Python needs a point where the dialog takes a comma: "2,5" goes out as "2.5".
        std::string step = c.step;
        std::replace(step.begin(), step.end(), ',', '.');
        // An empty stop is passed as "-", because an empty word would vanish from the command line
        // and shift the row count into its place. Error output is joined in, so a python failure
        // shows in the comparison.
        const std::string out =
            command_output("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                           "/ui/tavrinel-vizaza/tests/app/cells/series_reference.py '" + file.string() + "' " + c.name +
                           " " + step + " " + (*c.stop ? c.stop : "-") + " " + std::to_string(c.rows) + " 2>&1");
        EXPECT_EQ(out, "ok\n") << c.name << " step " << c.step << " limit " << c.stop;
        fs::remove(file);
    }
}

}  // namespace window

}  // namespace TAVRINEL_FILE_LOCAL
