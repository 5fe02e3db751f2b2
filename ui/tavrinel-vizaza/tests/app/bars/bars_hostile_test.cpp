// Hostile input to the bars: huge workbooks, names, queries, histories and
// windows end in bounded time without a crash.
#include <gtest/gtest.h>

#include <chrono>

#include "bars_support.h"
#include "tavrinel-vizaza/app/bars/status_bar.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;
using Clock = std::chrono::steady_clock;

// Milliseconds with their fraction, from the steady clock, so a change of the system time during a
// test cannot distort the limit.
double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

TEST(BarsHostile, FiveThousandSheetsWithLongNames) {
    App a = blank_app();
    // Straight into the workbook: five thousand undo steps are not the point.
    for (std::uint32_t s = 0; s < 5000; ++s) {
        std::string name = std::to_string(s);
        // Every name is padded to 31 characters. The number has at most four digits, so the
        // subtraction cannot go below zero.
        name += std::string(31 - name.size(), 'x');
        if (s == 0)
            ASSERT_TRUE(a.book.rename_sheet(0, name));
        else
            ASSERT_TRUE(a.book.add_sheet(name));
    }
    a.sync_cols();
    a.active_sheet = 4999;
    Window w(std::move(a), 1200, 600);
    w.frame();
    const auto t = Clock::now();
    // The first frame is left out of the measurement; the limit applies to a repeated frame with
    // all the tabs present.
    w.frame();
    EXPECT_LT(ms_since(t), 5'000);
    EXPECT_TRUE(rect_of(w, "Лист 4999" + std::string(27, 'x')));
}

TEST(BarsHostile, RenamePastesOfAMebibyteAndControlCharacters) {
    Window w(bars_app());
    w.frame();
    w.app.start_rename(0);
    w.paste(std::string(1 << 20, 'a'));
    w.frame();
    ASSERT_TRUE(w.app.tab_rename);
    // Sizes are in bytes: the five Cyrillic letters take 10, so the text is 1,048,576 + 10 long.
    // The paste is added to the old name and nothing is cut.
    EXPECT_EQ(w.app.tab_rename->editor.text.size(), (1u << 20) + std::string("Итоги").size());
    w.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.tab_rename) << "the workbook refuses a name that long";
    w.key(key::Escape);
    w.frame();
    w.app.start_rename(0);
    // The explicit length 5 matches the five control characters, tab and delete among them. None
    // may reach the editor, so the old name stays as it was.
    w.paste(std::string("\x01\x02\x7f\t\x1b", 5));
    w.type("\x03");
    w.frame();
    EXPECT_EQ(w.app.tab_rename->editor.text, "Итоги");
}

TEST(BarsHostile, LongQueryAndAWholeBookList) {
    App a = bars_app();
    a.find = App::FindBar{};
    a.find->query.insert(std::string(32767, 'q'));
    a.find_in_book = true;
    a.find_list = true;
    Window w(std::move(a), 1200, 800);
    // The clock covers both frames and the Enter between them, so the search through the whole
    // book counts against the limit.
    const auto t = Clock::now();
    w.frame();
    w.key(key::Enter);
    w.frame();
    EXPECT_EQ(w.app.find->matches, 0u);
    EXPECT_LT(ms_since(t), 20'000);
}

TEST(BarsHostile, FiveHundredStepsWithLongNames) {
    App a = blank_app();
    // Entered through the app, unlike the sheets above, because each entry has to leave an undo
    // step for the list to show.
    for (std::uint32_t i = 0; i < 500; ++i) ASSERT_EQ(a.input_cell(i, 0, "1"), std::nullopt);
    for (auto& n : a.undo_names) n = std::string(4096, 'n');
    a.undo_list_open = true;
    Window w(std::move(a), 1200, 900);
    const auto t = Clock::now();
    w.frame();
    EXPECT_LT(ms_since(t), 20'000);
    EXPECT_TRUE(node_named(w, "Отменить: " + std::string(4096, 'n')));
}

TEST(BarsHostile, AWholeSheetSelectionReadsAtMostTheUsedRange) {
    App a = bars_app();
    a.anchor = {0, 0};
    a.cursor = {tavrinel_vizaza::app::LAST_ROW, tavrinel_vizaza::app::LAST_COL};
    Window w(std::move(a));
    const auto t = Clock::now();
    w.frame();
    w.frame();
    EXPECT_LT(ms_since(t), 20'000);
    // The selection runs to the last row and column, yet the count is 7: empty cells add nothing
    // to it.
    EXPECT_TRUE(node_named(w, "Количество: 7 — щелчок копирует"));
}

TEST(BarsHostile, TinyAndVeryWideWindows) {
    // Every optional bar, list and menu is open at once, at 1×1 and at 16384×600. There is nothing
    // to compare: the test passes when both frames and the click in the middle come back.
    for (const auto [width, height] : {std::pair{1.f, 1.f}, std::pair{16384.f, 600.f}}) {
        SCOPED_TRACE(width);
        App a = bars_app();
        a.own_chrome = true;
        a.find = App::FindBar{};
        a.find->replace_row = true;
        a.find_list = true;
        a.find->query.insert("маркетинг");
        a.undo_list_open = true;
        a.status_menu = tavrinel_ui::menu::MenuState{};
        Window w(std::move(a), width, height);
        w.frame();
        w.click(width / 2, height / 2);
        w.frame();
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
