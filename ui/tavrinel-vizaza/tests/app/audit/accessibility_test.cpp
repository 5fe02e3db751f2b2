// The accessibility checker over committed and built workbooks: which
// findings, in which order, and the panel that lists them.
#include "tavrinel-vizaza/app/audit/accessibility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialog_clicks.h"
#include "tavrinel-vizaza/app/cmd.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

namespace a11y = tavrinel_vizaza::app::accessibility;
using namespace frame_test;
using a11y::Severity;

// Each finding becomes the one text row the panel shows, so a single comparison covers severity,
// title, sheet name and range. The findings keep their order, so the order is compared too.
std::vector<std::string> listed(const App& a, const std::vector<a11y::A11yFinding>& findings) {
    std::vector<std::string> out;
    for (const auto& f : findings) out.push_back(a11y::row_text(a, f));
    return out;
}

// An absent value leaves that colour unset, which is not the same as writing black: 0x000000 is a
// colour that is present. Every other part of the style stays at its default.
book::CellStyle coloured(std::optional<std::uint32_t> text, std::optional<std::uint32_t> fill) {
    book::CellStyle s;
    s.color = text;
    s.fill = fill;
    return s;
}

// A default name is exactly "Лист" or "Sheet", in that letter case, followed by at least one ASCII
// digit and nothing else. Each refused row breaks one part of this: no digit, a space before or
// after the number, a trailing letter, a lower-case start, an Arabic-Indic digit, or text in
// front.
TEST(Accessibility, DefaultSheetNamesAreTheWordAndDigitsOnly) {
    struct Case {
        const char* name;
        bool tip;
    } cases[] = {
        {"Лист1", true},   {"Лист12", true},  {"Sheet12", true}, {"Sheet1", true},  {"Лист", false},
        {"Лист 2", false}, {"Лист2a", false}, {"Sheet", false},  {"sheet1", false}, {"Лист١", false},
        {"1Лист", false},  {"Лист2 ", false}, {"Отчёт1", false}, {"Листы1", false},
    };
    for (const auto& c : cases) EXPECT_EQ(a11y::default_sheet_name(c.name), c.tip) << c.name;
}

// The ratio runs from 1 for equal colours to 21 for black on white. The greys 0x777777 (4.48) and
// 0x767676 (4.54) stand on either side of 4.5, the WCAG minimum for normal text. Yellow has
// luminance 0.2126 + 0.7152 = 0.9278, so on white it gives 1.05 / 0.9778, about 1.07.
TEST(Accessibility, ContrastFollowsTheLuminanceRatio) {
    struct Case {
        std::uint32_t text, fill;
        double ratio;
    } cases[] = {
        {0x000000, 0xFFFFFF, 21.0}, {0x777777, 0xFFFFFF, 4.48}, {0x767676, 0xFFFFFF, 4.54},
        {0xFFFF00, 0xFFFFFF, 1.07}, {0xFFFFFF, 0xFFFFFF, 1.0},  {0x9C0006, 0xFFC7CE, 5.92},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(a11y::contrast(c.text, c.fill), c.ratio, 0.01) << std::hex << c.text;
        // The lighter colour goes on top of the fraction whichever argument it is, so swapping
        // text and fill must give the same ratio. The tolerance of 0.01 matches a table rounded to
        // two places.
        EXPECT_NEAR(a11y::contrast(c.fill, c.text), c.ratio, 0.01) << std::hex << c.text;
    }
}

// Severity outranks sheet order: the error on Лист3, the last sheet, comes before the warnings on
// Лист1. Within one severity the rows follow the sheets, and within a sheet they go down the rows.
TEST(Accessibility, TheCommittedWorkbookListsErrorsFirstThenBySheet) {
    App a = app_over("accessibility.xlsx");
    const auto found = a.accessibility_findings();
    EXPECT_EQ(listed(a, found), (std::vector<std::string>{
                                    "Ошибка: Таблица без строки заголовков — Лист3!A1:C4",
                                    "Предупреждение: Объединённые ячейки — Лист1!A1:C1",
                                    "Предупреждение: Объединённые ячейки — Лист1!B3:C4",
                                    "Предупреждение: Трудно читаемый текст — Цвета!A3",
                                    "Предупреждение: Трудно читаемый текст — Цвета!A4",
                                    "Предупреждение: Трудно читаемый текст — Цвета!A8",
                                    "Совет: Имя листа по умолчанию — Лист1!A1",
                                    "Совет: Имя листа по умолчанию — Лист3!A1",
                                }));
    EXPECT_EQ(a11y::summary(found), "Проверка специальных возможностей: ошибок 1, предупреждений 5, советов 2");
    // Indexing the first element and calling back() are undefined on an empty vector, so the test
    // has to stop here if nothing was found.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found[0].advice, a11y::NO_HEADER_ADVICE);
    EXPECT_EQ(found.back().advice, a11y::SHEET_NAME_ADVICE);
}

// The tip depends on how many sheets the book has, not on how many carry default names. Лист1
// alone gives nothing, but after the second sheet is renamed to "Итоги" Лист1 still gets its tip,
// because the book has two sheets.
TEST(Accessibility, OneSheetGetsNoNameTipAndTwoGetTwo) {
    App a = blank_app();
    ASSERT_EQ(a.book.sheet_name(0), "Лист1");
    EXPECT_TRUE(a.accessibility_findings().empty());
    // Without a name the book picks the next default one, which the following line pins as Лист2.
    ASSERT_TRUE(a.book.add_sheet(std::nullopt));
    ASSERT_EQ(a.book.sheet_name(1), "Лист2");
    const auto found = a.accessibility_findings();
    ASSERT_EQ(found.size(), 2u);
    // The loop index is also the expected sheet, so the order of the tips is checked as well. A
    // tip about a whole sheet points at A1.
    for (std::uint32_t s = 0; s < 2; ++s) {
        EXPECT_EQ(found[s].severity, Severity::Tip);
        EXPECT_EQ(found[s].sheet, s);
        EXPECT_EQ(found[s].first_row, 0u);
        EXPECT_EQ(found[s].last_col, 0u);
    }
    ASSERT_TRUE(a.book.rename_sheet(1, "Итоги"));
    EXPECT_EQ(a.accessibility_findings().size(), 1u);
}

// A cell is judged when it has content, and an error or a boolean counts as content. One colour is
// enough: grey text with no fill is flagged, while a cell with neither colour is not. White text
// on a white fill goes unreported when the cell is empty.
TEST(Accessibility, OnlyFilledCellsAreJudgedByTheirColours) {
    App a = blank_app();
    struct Case {
        const char* input;
        std::optional<std::uint32_t> text, fill;
        bool flagged;
    } cases[] = {
        {"чёрный на белом", 0x000000, 0xFFFFFF, false},
        {"без цветов", std::nullopt, std::nullopt, false},
        {"серый", 0x777777, std::nullopt, true},
        {"жёлтый", 0xFFFF00, 0xFFFFFF, true},
        {"=1/0", 0xFFFF00, std::nullopt, true},
        {"ИСТИНА", 0xEEEEEE, std::nullopt, true},
        {"", 0xFFFFFF, 0xFFFFFF, false},
        {"белый на чёрном", 0xFFFFFF, 0x000000, false},
    };
    // The index of a case is also its row, so reported rows can be compared with the flagged cases
    // directly.
    for (std::uint32_t r = 0; r < std::size(cases); ++r) {
        // The case without text skips this call, so its row has a style but no content.
        if (*cases[r].input) ASSERT_TRUE(a.book.set_input(0, r, 0, cases[r].input));
        ASSERT_TRUE(a.book.set_style(0, r, 0, r, 0, coloured(cases[r].text, cases[r].fill)));
    }
    // A coloured empty cell beyond the data widens nothing it could flag.
    ASSERT_TRUE(a.book.set_style(0, 20, 3, 20, 3, coloured(0xFFFFFF, 0xFFFFFF)));
    std::vector<std::uint32_t> rows;
    for (const auto& f : a.accessibility_findings()) {
        EXPECT_EQ(f.title, a11y::CONTRAST_TITLE);
        // Rows 2 to 5 are neighbours and all flagged, so equal first and last rows show that
        // findings next to each other are not joined into one range.
        EXPECT_EQ(f.first_row, f.last_row);
        rows.push_back(f.first_row);
    }
    std::vector<std::uint32_t> want;
    for (std::uint32_t r = 0; r < std::size(cases); ++r)
        if (cases[r].flagged) want.push_back(r);
    EXPECT_EQ(rows, want);
}

// The limit counts the rectangle of the used range, not the filled cells, of which there are at
// most two here. 250 x 200 is exactly 50,000 and is still judged; 250 x 201 = 50,250 and 50,001 x
// 1 are skipped.
TEST(Accessibility, ContrastIsSkippedPastFiftyThousandUsedCells) {
    struct Case {
        std::uint32_t rows, cols;
        bool judged;
    } cases[] = {
        {300, 200, false},
        {250, 200, true},
        {250, 201, false},
        {50'001, 1, false},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        ASSERT_TRUE(a.book.set_input(0, 0, 0, "бледный"));
        ASSERT_TRUE(a.book.set_style(0, 0, 0, 0, 0, coloured(0xFFFF00, std::nullopt)));
        // This cell only stretches the used range to the wanted size. It has no colours, so the
        // single possible finding is the yellow text in A1.
        ASSERT_TRUE(a.book.set_input(0, c.rows - 1, c.cols - 1, "угол"));
        const auto found = a.accessibility_findings();
        EXPECT_EQ(found.size(), c.judged ? 1u : 0u) << c.rows << "x" << c.cols;
    }
}

// The error sits on the last sheet and the merge on the first, so sorting by sheet alone would
// fail. Only the first sheet keeps a default name, which leaves one tip for the end.
TEST(Accessibility, MergesOfManySheetsComeInSheetOrderAfterTheErrors) {
    App a = blank_app();
    ASSERT_TRUE(a.book.add_sheet(std::string_view("Данные")));
    ASSERT_TRUE(a.book.add_sheet(std::string_view("Таблица")));
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 3; ++c) ASSERT_TRUE(a.book.set_input(2, r, c, std::to_string(r + c)));
    ASSERT_TRUE(a.book.add_table(2, grid::Range::make(0, 0, 3, 2), false, std::nullopt));
    a.book.invalidate();
    // The corners are passed in reverse, zero-based: row 5, column 4 is E6 and row 2, column 1 is
    // B3. The finding has to report them as B3:E6.
    ASSERT_EQ(tavrinel_book_merge(a.book.handle(), 0, 5, 4, 2, 1), 0);
    const auto found = a.accessibility_findings();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].severity, Severity::Error);
    EXPECT_EQ(found[0].sheet, 2u);
    EXPECT_EQ(found[1].severity, Severity::Warning);
    EXPECT_EQ(found[1].sheet, 0u);
    // Corners put in order.
    EXPECT_EQ(grid::Range::make(found[1].first_row, found[1].first_col, found[1].last_row, found[1].last_col).a1(),
              "B3:E6");
    EXPECT_EQ(found[2].severity, Severity::Tip);
}

// A blank app already has one sheet, so 9,999 additions make 10,000. The last has index 9,999 and
// the name Лист10000, and the summary shows that the number of tips is not capped.
TEST(Accessibility, TenThousandDefaultNamesGiveATipEach) {
    App a = blank_app();
    for (int k = 1; k < 10'000; ++k) ASSERT_TRUE(a.book.add_sheet(std::nullopt)) << k;
    EXPECT_EQ(a.book.sheet_name(9'999), "Лист10000");
    const auto found = a.accessibility_findings();
    EXPECT_EQ(a11y::summary(found), "Проверка специальных возможностей: ошибок 0, предупреждений 0, советов 10000");
}

TEST(Accessibility, AHundredThousandMergesGiveAWarningEach) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "python3-openpyxl");
    const fs::path p = scratch("-merges.xlsx");
    ASSERT_EQ(std::system(("/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                           "/ui/tavrinel-vizaza/tests/app/audit/make_merges_book.py " + p.string())
                              .c_str()),
              0);
    auto opened = book::Book::open(p.string());
    ASSERT_TRUE(opened) << opened.error();
    App a = blank_app();
    // The book is put straight into a blank app, so the app's own way of opening a file takes no
    // part in this test.
    a.book = std::move(*opened);
    const auto found = a.accessibility_findings();
    EXPECT_EQ(a11y::summary(found), "Проверка специальных возможностей: ошибок 0, предупреждений 100000, советов 0");
    fs::remove(p);
    fs::remove(p.string() + ".src.xlsx");
}

// Clicking a row switches to the sheet of the finding and selects its range, with the anchor on
// the first corner and the cursor on the last. A1:C4 therefore gives anchor {0, 0} and cursor {3,
// 2}, and for the single cell A4 both are {3, 0}. The panel stays open between clicks until it is
// closed by its button.
TEST(Accessibility, TheCommandOpensThePanelAndAClickSelectsTheFinding) {
    Window w(app_over("accessibility.xlsx"), 1200, 800);
    tavrinel_vizaza::app::Requests req;
    w.app.run(tavrinel_vizaza::app::cmd::Accessibility{}, req);
    ASSERT_TRUE(w.app.accessibility_panel);
    EXPECT_EQ(w.app.accessibility_panel->findings.size(), 8u);
    w.frame();
    EXPECT_TRUE(node_named(w, "Проверка специальных возможностей: ошибок 1, предупреждений 5, советов 2"));
    ASSERT_TRUE(click_and_settle(w, "Перейти: Предупреждение: Трудно читаемый текст — Цвета!A4"));
    EXPECT_EQ(w.app.active_sheet, 1u);
    EXPECT_EQ(w.app.cursor, (tavrinel_vizaza::app::Cell{3, 0}));
    EXPECT_EQ(w.app.anchor, (tavrinel_vizaza::app::Cell{3, 0}));
    ASSERT_TRUE(click_and_settle(w, "Перейти: Ошибка: Таблица без строки заголовков — Лист3!A1:C4"));
    EXPECT_EQ(w.app.active_sheet, 2u);
    EXPECT_EQ(w.app.anchor, (tavrinel_vizaza::app::Cell{0, 0}));
    EXPECT_EQ(w.app.cursor, (tavrinel_vizaza::app::Cell{3, 2}));
    ASSERT_TRUE(w.app.accessibility_panel);
    ASSERT_TRUE(click_and_settle(w, "Закрыть"));
    EXPECT_FALSE(w.app.accessibility_panel);
}

// The second call meets a panel that is already open and scrolled. It must neither close it nor
// keep the old position.
TEST(Accessibility, OpeningAgainStartsTheListAtItsFirstEntry) {
    App a = app_over("accessibility.xlsx");
    a.open_accessibility();
    a.accessibility_panel->first = 5;
    a.open_accessibility();
    EXPECT_EQ(a.accessibility_panel->first, 0u);
}

}  // namespace TAVRINEL_FILE_LOCAL
