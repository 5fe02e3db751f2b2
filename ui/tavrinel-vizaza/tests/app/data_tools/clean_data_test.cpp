// Clean data on the window: the range it opens on, which cells it looks at,
// its cap, and the apply as one undo step.
#include <gtest/gtest.h>

#include "app/app_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

TEST(CleanDataApp, RangeOnOpening) {
    App a = blank_app();
    ASSERT_TRUE(a.book.set_input(0, 4, 2, "x"));
    // A single selected cell stands for the whole used area, so the dialog opens on A1:C5, from
    // the sheet's first cell to the last filled one at row 4, column 2.
    a.anchor = a.cursor = {1, 1};
    a.open_clean_data();
    ASSERT_TRUE(a.clean_data_dialog);
    const app::CleanDataDialog& d = *a.clean_data_dialog;
    EXPECT_EQ((std::array{d.first_row, d.first_col, d.last_row, d.last_col}), (std::array{0u, 0u, 4u, 2u}));
    EXPECT_TRUE(d.options.spaces && d.options.nonprint && d.options.numbers && d.options.dates);
    // With nothing filled, the range shrinks to A1 wherever the cursor stands.
    App empty = blank_app();
    empty.anchor = empty.cursor = {3, 3};
    empty.open_clean_data();
    EXPECT_EQ(empty.clean_data_dialog->last_row, 0u);
    EXPECT_EQ(empty.clean_data_dialog->last_col, 0u);
    // A selection of several cells is taken as it is: B2:D3 keeps its first row 1 and last column
    // 3.
    App block = blank_app();
    block.anchor = {1, 1};
    block.cursor = {2, 3};
    block.open_clean_data();
    EXPECT_EQ((std::array{block.clean_data_dialog->first_row, block.clean_data_dialog->last_col}),
              (std::array{1u, 3u}));
}

TEST(CleanDataApp, OnlyTextCellsChange) {
    App a = blank_app();
    // A leading apostrophe enters the content as text. The cleaned number and date lose it and
    // become real values, while "a b" is still text and keeps it.
    const std::pair<const char*, const char*> cells[] = {
        {"=\"  a  \"", ""},  // a formula showing text
        {"12", ""},          // a number
        {"ИСТИНА", ""},      // a logical
        {"'1 234,50", "1234,5"},
        {"'  a  b ", "'a b"},
        {"'2026-10-06", "06.10.2026"},
    };
    for (std::uint32_t r = 0; r < std::size(cells); ++r) ASSERT_TRUE(a.book.set_input(0, r, 0, cells[r].first));
    a.anchor = {0, 0};
    a.cursor = {static_cast<std::uint32_t>(std::size(cells) - 1), 0};
    a.open_clean_data();
    // Working out the edits does not write them: the apply further down still finds the same three
    // cells to change.
    const auto edits = a.clean_edits(*a.clean_data_dialog);
    std::vector<std::pair<std::uint32_t, std::string>> got;
    for (const auto& e : edits) got.emplace_back(e.row, *e.input);
    EXPECT_EQ(got, (std::vector<std::pair<std::uint32_t, std::string>>{{3, "1234,5"}, {4, "'a b"}, {5, "06.10.2026"}}));
    const auto done = a.apply_clean_data(*a.clean_data_dialog);
    ASSERT_TRUE(done) << done.error();
    EXPECT_EQ(*done, 3u);
    EXPECT_EQ(a.book.value(0, 3, 0), book::CellValue(1234.5));
    EXPECT_EQ(a.book.text(0, 4, 0), "a b");
    ASSERT_EQ(a.undo.size(), 1u);
    // An apply that changes nothing reports 0 and adds no undo step, so the single undo below
    // takes back the whole first apply.
    EXPECT_EQ(a.apply_clean_data(*a.clean_data_dialog), 0u);  // nothing left to change
    EXPECT_EQ(a.undo.size(), 1u);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.input(0, 3, 0), "'1 234,50");
}

TEST(CleanDataApp, VisitsAtMostTheCap) {
    App a = blank_app();
    {
        auto batch = a.book.batch();
        for (std::uint32_t r = 0; r < 100'000; ++r)
            for (std::uint32_t c = 0; c < 3; ++c) ASSERT_TRUE(a.book.set_input(0, r, c, "' x"));
        ASSERT_TRUE(batch.end());
    }
    a.anchor = {0, 0};
    a.cursor = {99'999, 2};
    a.open_clean_data();
    const auto edits = a.clean_edits(*a.clean_data_dialog);
    // Each cell loses its leading space, so the edits count the cells visited. They go row by row:
    // 66,666 full rows of three make 199,998, and two more cells in row 66666 reach 200,000,
    // ending at column 1.
    ASSERT_EQ(edits.size(), app::CLEAN_DATA_MAX_CELLS);
    EXPECT_EQ(edits.back().row, 66'666u);
    EXPECT_EQ(edits.back().col, 1u);
}

TEST(CleanDataApp, LongTextsOfSpacesAndControls) {
    App a = blank_app();
    // One round adds five bytes in UTF-8, as the no-break space takes two. The cut at 16,000 bytes
    // below falls after 3,200 whole rounds and splits no character.
    std::string noise;
    while (noise.size() < 32'760) noise += " \t\x01\u00A0";
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "'" + noise));
    const std::string half = noise.substr(0, 16'000);
    ASSERT_TRUE(a.book.set_input(0, 1, 0, "'" + half + "5" + half));
    a.anchor = {0, 0};
    a.cursor = {1, 0};
    a.open_clean_data();
    const auto edits = a.clean_edits(*a.clean_data_dialog);
    ASSERT_EQ(edits.size(), 2u);
    // Text that cleans away entirely stays an empty text, written as a lone apostrophe, while the
    // 5 left between the two halves becomes a number.
    EXPECT_EQ(*edits[0].input, "'");
    EXPECT_EQ(*edits[1].input, "5");
}

}  // namespace TAVRINEL_FILE_LOCAL
