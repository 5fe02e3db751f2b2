// Counting what sheets hold, zooming to the selection, and the list of a
// saved file's earlier versions.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/app_support.h"
#include "tavrinel-ffi/files/file_history.h"
#include "tavrinel-ui/dialogs/filedialog.h"
#include "tavrinel-vizaza/bridge/edits.h"
#include "tavrinel-vizaza/bridge/layout.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace vz = tavrinel_vizaza::app;

// Sheet, row and column are counted from 0, so C5 is row 4, column 2.
TEST(WorkbookStats, OneSheet) {
    struct Case {
        const char* shows;
        std::function<void(App&)> fill;
        // Compared as a whole: a field not named is zero or false, so a count too many fails as
        // well. A note alone, for example, must leave has_data false.
        vz::SheetCounts want;
    } cases[] = {
        {"empty", [](App&) {}, {}},
        {"a formula only in C5",
         [](App& a) { ASSERT_TRUE(a.book.set_input(0, 4, 2, "=1+2")); },
         {.data_cells = 1, .formulas = 1, .has_data = true, .last_row = 4, .last_col = 2}},
        {"a link on an empty cell",
         [](App& a) {
             // A1 has a link and no content, B2 has both. One link is expected, not two, and the
             // last cell is B2.
             ASSERT_TRUE(a.book.set_hyperlink(0, 0, 0, "https://example.org", ""));
             ASSERT_TRUE(a.book.set_input(0, 1, 1, "текст"));
             ASSERT_TRUE(a.book.set_hyperlink(0, 1, 1, "https://example.org", ""));
         },
         {.data_cells = 1, .hyperlinks = 1, .has_data = true, .last_row = 1, .last_col = 1}},
        {"the last row and column apart",
         [](App& a) {
             // A10 gives the last row and H1 the last column, though H10 itself is empty. The
             // leading apostrophe makes the second input text, so no formula is counted.
             ASSERT_TRUE(a.book.set_input(0, 9, 0, "1"));
             ASSERT_TRUE(a.book.set_input(0, 0, 7, "'=не формула"));
         },
         {.data_cells = 2, .has_data = true, .last_row = 9, .last_col = 7}},
        {"a note without input",
         [](App& a) { ASSERT_TRUE(a.book.set_comment(0, 3, 3, "заметка", "я")); },
         {.notes = 1}},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        c.fill(a);
        EXPECT_EQ(a.sheet_counts(0), c.want) << c.shows;
    }
}

TEST(WorkbookStats, TheDialogSumsEverySheet) {
    App a = fixture_app();
    a.active_sheet = 1;
    // Typing starts an edit and leaves it open, so the book does not hold the formula until the
    // command runs.
    a.type_into_cell("=1");
    vz::Requests req;
    a.run(vz::cmd::WorkbookStats{}, req);
    ASSERT_TRUE(a.workbook_stats);
    EXPECT_EQ(a.workbook_stats->sheets, 3u);
    // Counted again after the command, when the typed formula is in the book, so both sides see
    // the same sheet.
    EXPECT_EQ(a.workbook_stats->active, a.sheet_counts(1));
    EXPECT_EQ(a.workbook_stats->total.data_cells,
              a.sheet_counts(0).data_cells + a.sheet_counts(1).data_cells + a.sheet_counts(2).data_cells);
    // At least one, because the fixture's sheet may have formulas of its own.
    EXPECT_GE(a.workbook_stats->active.formulas, 1u);  // the edit was committed first
}

// What openpyxl counts in a file, one line a sheet, beside ours.
TEST(WorkbookStats, CountsAsOpenpyxlCountsThem) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    const std::string root = TAVRINEL_SOURCE_DIR;
    const std::string files[] = {
        root + "/ui/tavrinel-vizaza/tests/data/window.xlsx",
        root + "/ui/tavrinel-vizaza/tests/data/grid.xlsx",
        root + "/ui/tavrinel-vizaza/tests/data/frame.xlsx",
        root + "/kernel/tavrinel-calc-xlsx/tests/data/books/lo-hand.xlsx",
        root + "/kernel/tavrinel-calc-xlsx/tests/data/edits/start.xlsx",
    };
    for (const std::string& file : files) {
        auto opened = book::Book::open(file);
        ASSERT_TRUE(opened) << file << opened.error();
        App a = blank_app();
        a.book = std::move(*opened);
        a.reset_view();
        // One line a sheet: cells, formulas, notes, links, tables. The script has to print them in
        // this order, and as the whole text is compared, the number of sheets has to agree too.
        std::string ours;
        for (std::uint32_t s = 0; s < a.book.sheet_count(); ++s) {
            const auto c = a.sheet_counts(s);
            ours += std::to_string(c.data_cells) + " " + std::to_string(c.formulas) + " " + std::to_string(c.notes) +
                    " " + std::to_string(c.hyperlinks) + " " + std::to_string(c.tables) + "\n";
        }
        const std::string theirs = [&] {
            std::string out;
            const std::string cmd = "/usr/bin/python3 " + root + "/ui/tavrinel-vizaza/tests/app/count_book.py " + file;
            // If the script cannot be started the text stays empty, which differs from ours and
            // fails the test.
            if (FILE* p = ::popen(cmd.c_str(), "r")) {
                char buf[4096];
                std::size_t n;
                while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
                ::pclose(p);
            }
            return out;
        }();
        EXPECT_EQ(ours, theirs) << file;
    }
}

// The expected zooms below all rest on this view of 1200 by 700 with default cells, 64 wide and 22
// high.
App zoom_app() {
    App a = blank_app();
    a.viewport = {1200, 700};
    a.sync_cols();
    return a;
}

// The zoom is the smaller of width and height ratio, cut to hundredths and held between 0.25 and
// 4. Four columns and ten rows are 256 by 220: 1200/256 is 4.68, 700/220 is 3.18, so 3.18. One
// cell would give 18.75 and gets 4; 701 columns would give about 0.03 and get 0.25.
TEST(ZoomToSelection, Fits) {
    struct Case {
        const char* shows;
        grid::Range sel;
        float zoom;
        // Horizontal, then vertical, in sizes before zoom: the cell at row 4, column 3 begins at 3
        // × 64 = 192 and 4 × 22 = 88, though the zoom becomes 3.18.
        std::pair<double, double> scroll;
    } cases[] = {
        {"one small cell at most 4", {0, 0, 0, 0}, 4.0f, {0, 0}},
        {"a wide selection at least 0.25", {0, 0, 0, 700}, 0.25f, {0, 0}},
        {"down to hundredths", {0, 0, 9, 3}, 3.18f, {0, 0}},  // 1200/256, 700/220
        {"scrolled to its first cell", {4, 3, 13, 6}, 3.18f, {192, 88}},
    };
    for (const auto& c : cases) {
        App a = zoom_app();
        select(a, c.sel.first_row, c.sel.first_col, c.sel.last_row, c.sel.last_col);
        // An empty result means that the zoom was done; otherwise it holds the text to show.
        EXPECT_EQ(a.zoom_to_selection(), std::nullopt) << c.shows;
        EXPECT_FLOAT_EQ(a.zoom, c.zoom) << c.shows;
        EXPECT_EQ(a.scroll, c.scroll) << c.shows;
    }
}

TEST(ZoomToSelection, APartlyCoveredMergeWidensTheSelection) {
    App a = zoom_app();
    ASSERT_TRUE(book::merge(a.book, 0, 1, 1, 2, 4));  // B2:E3
    // The merge was made on the book directly, so the layout is loaded again before the selection
    // is measured.
    a.load_layout(0);
    select(a, 0, 0, 1, 1);  // A1:B2, half inside the merge
    EXPECT_EQ(a.zoom_to_selection(), std::nullopt);
    // Without the widening, A1:B2 would be 128 wide and the zoom would stop at 4. Five columns are
    // 320 wide, and the height, 700 / 66, sets no lower limit.
    EXPECT_FLOAT_EQ(a.zoom, 3.75f);  // A1:E3: 1200 / 320
}

TEST(ZoomToSelection, NothingVisible) {
    App a = zoom_app();
    // Hides columns B and C, which are just the columns selected below, so no part of the
    // selection has a width.
    ASSERT_TRUE(a.book.set_hidden(0, false, 1, 2, true));
    a.load_layout(0);
    // Values other than the defaults, so that a refused zoom which still reset them would show.
    a.zoom = 1.2f;
    a.scroll = {10, 20};
    select(a, 0, 1, 5, 2);
    EXPECT_EQ(a.zoom_to_selection(), std::string(vz::NOTHING_TO_ZOOM_TEXT));
    EXPECT_FLOAT_EQ(a.zoom, 1.2f);
    EXPECT_EQ(a.scroll, (std::pair<double, double>{10, 20}));
    // The second way to have nothing to zoom to: A1 is visible, but the view has no width to fit
    // it in.
    a.viewport = {0, 700};
    select(a, 0, 0, 0, 0);
    EXPECT_EQ(a.zoom_to_selection(), std::string(vz::NOTHING_TO_ZOOM_TEXT));
}

TEST(ZoomToSelection, FrozenLinesKeepTheirScroll) {
    App a = zoom_app();
    // Two frozen rows and no frozen column. The scrolled part starts below them, at 2 × 22 = 44.
    ASSERT_TRUE(a.set_freeze(2, 0));
    a.scroll = {0, 44};
    select(a, 0, 3, 0, 3);  // D1: its row is frozen, its column is not
    EXPECT_EQ(a.zoom_to_selection(), std::nullopt);
    EXPECT_EQ(a.scroll.first, 192);
}

// The folder is declared before the file because the file's path is built from it. The destructor
// removes the folder with what the test left inside.
struct Saved {
    fs::path folder = scratch("-versions");
    fs::path file = folder / "книга.xlsx";
    Saved() { fs::create_directories(folder); }
    ~Saved() { fs::remove_all(folder); }
};

// The bytes as they are, for comparing whole workbooks. A file that cannot be opened gives an
// empty string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(Versions, NeverSaved) {
    App a = blank_app();
    // The clock is set by hand, so the notice's end is exact: 1000 + 4000 ms = 5000.
    a.now = 1000;
    vz::Requests req;
    a.run(vz::cmd::VersionHistory{}, req);
    EXPECT_FALSE(a.history_dialog);
    ASSERT_TRUE(a.notice);
    EXPECT_EQ(a.notice->text, "Сначала сохраните книгу.");
    EXPECT_FALSE(a.notice->error);
    EXPECT_EQ(a.notice->expires, 5000u);
}

// Saves one path three times through the book, then compares the dialog's list with what the
// history itself returns for that file.
TEST(Versions, ThreeSaves) {
    Saved s;
    App a = blank_app();
    std::string first;
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(a.book.set_input(0, 0, 0, "версия " + std::to_string(i)));
        auto saved = a.book.save_as(s.file.string(), 0);
        ASSERT_TRUE(saved) << saved.error();
        // Kept in memory now, because the next save replaces these bytes in the file.
        if (i == 1) first = read_file(s.file);
    }
    // The saves went through the book and not the app, so the app has to be told where the file
    // is.
    a.saved_path = s.file.string();
    // Switched on so that the check below can see the dialog switch it off.
    a.file_view = true;
    a.show_history();
    ASSERT_TRUE(a.history_dialog);
    EXPECT_FALSE(a.file_view);
    const auto listed = tavrinel_ffi::file_history::list(s.file);
    ASSERT_TRUE(listed);
    ASSERT_FALSE(listed->empty());
    EXPECT_EQ(a.history_dialog->entries, *listed);
    EXPECT_EQ(a.history_dialog->path, s.file.string());
    EXPECT_EQ(a.history_dialog->dialog.name, "книга.xlsx");
    EXPECT_FALSE(a.history_dialog->dialog.note);
    ASSERT_EQ(a.history_dialog->dialog.entries.size(), listed->size());
    for (std::size_t i = 0; i < listed->size(); ++i)
        EXPECT_EQ(a.history_dialog->dialog.entries[i], vz::version_label((*listed)[i]));
    // The oldest kept version is the first save.
    const auto oldest =
        std::min_element(listed->begin(), listed->end(), [](const auto& x, const auto& y) { return x.time < y.time; });
    // The copy must equal the first save byte for byte, so the history keeps the file itself and
    // not a new export of the book.
    const auto copy = tavrinel_ffi::file_history::restore_copy(s.file, *oldest);
    ASSERT_TRUE(copy);
    EXPECT_EQ(read_file(*copy), first);

    // Again after one more save: the list is read anew.
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "версия 4"));
    ASSERT_TRUE(a.book.save_as(s.file.string(), 0));
    a.show_history();
    EXPECT_EQ(a.history_dialog->entries.size(), listed->size() + 1);
}

TEST(Versions, TheLabel) {
    // 2026-03-14 14:05:07 UTC.
    const std::uint64_t seconds = 1773497107;
    // The entry's time is in milliseconds. The extra 999 must be dropped, not rounded: the label
    // says :07, not :08.
    const tavrinel_ffi::file_history::Entry e{"x", seconds * 1000 + 999, 2048};
    const std::string label = vz::version_label(e);
    const std::string date = tavrinel_ui::filedialog::date_text(seconds);
    EXPECT_NE(date.find("14:05"), std::string::npos) << date;
    // date_text ends at the minutes; the label adds the seconds, the zone and the size.
    EXPECT_EQ(label, date + ":07 UTC · " + tavrinel_ui::filedialog::size_text(2048));
}

TEST(Versions, AnUnreadableHistoryOpensEmptyWithItsError) {
    Saved s;
    App a = blank_app();
    ASSERT_TRUE(a.book.save_as(s.file.string(), 0));
    const fs::path folder = tavrinel_ffi::file_history::directory(s.file);
    fs::remove_all(folder);
    // A plain file now stands where the history's folder should be, so listing fails even for
    // root, whom file permissions would not stop.
    std::ofstream(folder) << "not a folder";
    a.saved_path = s.file.string();
    a.show_history();
    ASSERT_TRUE(a.history_dialog);
    EXPECT_TRUE(a.history_dialog->entries.empty());
    ASSERT_TRUE(a.history_dialog->dialog.note);
    EXPECT_TRUE(a.history_dialog->dialog.note->starts_with("История недоступна: ")) << *a.history_dialog->dialog.note;
    // Longer than the fixed beginning, so a reason does follow the colon.
    EXPECT_GT(a.history_dialog->dialog.note->size(), std::string("История недоступна: ").size());
}

}  // namespace TAVRINEL_FILE_LOCAL
