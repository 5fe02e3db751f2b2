// Imported rows written into a sheet: what stays text, the limits, and a
// cancel that still recalculates once.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <variant>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/import/fill_rows.h"
#include "tavrinel-vizaza/app/import/source.h"
#include "tavrinel-vizaza/app/steps.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace imp = tavrinel_vizaza::app::import;
using imp::Rows;

book::Book fresh() {
    auto b = book::Book::make();
    EXPECT_TRUE(b) << b.error();
    return std::move(*b);
}

TEST(FillRows, WhatStaysText) {
    // A field stays text if a number would lose digits: a zero followed by another digit, or 16
    // digits and more, since a double keeps only 15 decimal digits for certain. A sign and outer
    // spaces are not counted, so "-007" and " 0123 " stay text, while "0", "0,5" and "-10" do not.
    struct Case {
        std::string field;
        bool text;
    } cases[] = {
        {"0", false},
        {"00", true},
        {"007", true},
        {"-007", true},
        {"+0123", true},
        {" 0123 ", true},
        {"123456789012345", false},
        {"1234567890123456", true},
        {"-1234567890123456", true},
        {"10", false},
        {"-10", false},
        {"+-1", false},
        {"0,5", false},
        {"", false},
        {"+", false},
        {"abc", false},
    };
    for (const auto& c : cases) EXPECT_EQ(imp::keeps_as_text(c.field), c.text) << "«" << c.field << "»";
}

TEST(FillRows, CellsGetTheInputsAndEmptyFieldsStayEmpty) {
    book::Book b = fresh();
    const Rows rows = {
        {"Артикул", "Количество", "Код"}, {"1001", "12,5", "007"}, {"", "=B2*2", "1234567890123456"}, {"05.10.2026"}};
    std::atomic<std::uint64_t> done{0};
    ASSERT_FALSE(imp::fill_rows_controlled(b, 0, rows, nullptr, &done));
    // Every field is counted, the empty one too: 3 + 3 + 3 + 1 = 10.
    EXPECT_EQ(done.load(), 10u);
    // Rows and columns count from 0, so B2 in the formula is row 1, column 1, and 12,5 * 2 shows
    // as 25. A field kept as text has an apostrophe in its input that its shown text leaves out.
    struct Cell {
        std::uint32_t row, col;
        std::string input, text;
    } cells[] = {
        {0, 0, "Артикул", "Артикул"},
        {1, 0, "1001", "1001"},
        {1, 1, "12,5", "12,5"},
        {1, 2, "'007", "007"},
        {2, 0, "", ""},
        {2, 1, "=B2*2", "25"},
        {2, 2, "'1234567890123456", "1234567890123456"},
    };
    // A date reads as typed: a number shown with its date format.
    EXPECT_TRUE(std::holds_alternative<double>(b.value(0, 3, 0)));
    EXPECT_FALSE(b.format(0, 3, 0).empty());
    EXPECT_EQ(b.text(0, 3, 0), "05.10.2026");
    for (const auto& c : cells) {
        EXPECT_EQ(b.input(0, c.row, c.col), c.input) << c.row << "," << c.col;
        EXPECT_EQ(b.text(0, c.row, c.col), c.text) << c.row << "," << c.col;
    }
}

TEST(FillRows, LimitsRefuseBeforeWriting) {
    // Each limit is passed on its own. The rows of the third case hold no fields, so only their
    // number can be refused; the last case has 1001 * 1000 = 1,001,000 fields, all empty, which
    // shows that empty fields count as well.
    struct Case {
        const char* shows;
        Rows rows;
        bool refused;
    } cases[] = {
        {"16,384 fields", Rows{std::vector<std::string>(imp::MAX_FIELDS, "x")}, false},
        {"16,385 fields", Rows{std::vector<std::string>(imp::MAX_FIELDS + 1, "x")}, true},
        {"1,048,577 rows", Rows(imp::MAX_ROWS + 1), true},
        {"a million and one cells", Rows(1001, std::vector<std::string>(1000, "")), true},
    };
    for (const auto& c : cases) {
        book::Book b = fresh();
        auto failed = imp::fill_rows_controlled(b, 0, c.rows, nullptr, nullptr);
        EXPECT_EQ(failed.has_value(), c.refused) << c.shows;
        if (c.refused) {
            EXPECT_EQ(*failed, imp::FILL_LIMIT_TEXT) << c.shows;
            // An empty used range shows that the refusal came before the first cell was written.
            EXPECT_EQ(b.used_range(0), std::make_pair(0u, 0u)) << c.shows;
        }
    }
}

// Counters and pointer live at namespace scope because the kernel's hooks are lambdas without
// captures and can reach nothing local.
std::atomic<int> recalculations{0};
std::atomic<int> inputs{0};
app::Cancel* cancel_at_50 = nullptr;

TEST(FillRows, OneRecalculationEvenAfterACancel) {
    KernelGuard guard;
    // Both ways to recalculate are counted, and each passes on to the real function, so the fill
    // may use either one and the results stay true.
    book::kernel().recalculate = [](TavrinelBook* b) noexcept {
        ++recalculations;
        return tavrinel_book_recalculate(b);
    };
    book::kernel().recalculate_cancellable = [](TavrinelBook* b, const TavrinelCancelToken* t) noexcept {
        ++recalculations;
        return tavrinel_book_recalculate_cancellable(b, t);
    };
    Rows rows;
    // Two inputs a row: the number r and a formula doubling it. Row 99 therefore shows 198.
    for (int r = 0; r < 100; ++r) rows.push_back({std::to_string(r), "=A" + std::to_string(r + 1) + "*2"});

    book::Book whole = fresh();
    recalculations = 0;
    ASSERT_FALSE(imp::fill_rows_controlled(whole, 0, rows, nullptr, nullptr));
    EXPECT_EQ(recalculations.load(), 1);
    EXPECT_EQ(whole.text(0, 99, 1), "198");

    // The 50th input asks for the stop, as the overlay's button would.
    book::Book part = fresh();
    app::Cancel cancel;
    cancel_at_50 = &cancel;
    // Installed only after the whole import above, so it counts the inputs of the second one
    // alone. The stop is requested inside the 50th call, which still writes its cell; the fill
    // must notice it before the 51st.
    book::kernel().set_input_deferred = [](TavrinelBook* b, std::uint32_t s, std::uint32_t r, std::uint32_t c,
                                           const char* in) noexcept {
        if (++inputs == 50) cancel_at_50->request();
        return tavrinel_book_set_input_deferred(b, s, r, c, in);
    };
    std::atomic<std::uint64_t> done{0};
    recalculations = 0;
    inputs = 0;
    auto stopped = imp::fill_rows_controlled(part, 0, rows, &cancel, &done);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(*stopped, imp::IMPORT_CANCELLED_TEXT);
    // The stop does not skip the recalculation, so the formulas among the 50 written cells still
    // get their values.
    EXPECT_EQ(recalculations.load(), 1);
    EXPECT_EQ(done.load(), 50u);
    EXPECT_EQ(inputs.load(), 50);
    EXPECT_EQ(part.input(0, 0, 0), "0") << "what was written stays";
}

}  // namespace TAVRINEL_FILE_LOCAL
