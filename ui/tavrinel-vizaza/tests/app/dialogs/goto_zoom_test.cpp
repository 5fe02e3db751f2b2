// Go To, the zoom dialog, a new workbook from the gallery and the close
// request.
#include <gtest/gtest.h>

#include <random>

#include "app/app_support.h"
#include "tavrinel-vizaza/bridge/edits.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace vz = tavrinel_vizaza::app;

App three_sheets() {
    // The blank workbook already has Лист1 as sheet 0, so there are four sheets, of which three
    // are visible. The helper uses EXPECT because a fatal assertion needs a function that returns
    // void.
    App a = blank_app();
    EXPECT_TRUE(a.book.add_sheet("Лист2"));
    EXPECT_TRUE(a.book.add_sheet("Мой лист"));
    EXPECT_TRUE(a.book.add_sheet("Скрытый"));
    EXPECT_TRUE(book::set_sheet_hidden(a.book, 3, true));
    // The sheets were added straight to the book, so the view is reset before a test uses it.
    a.reset_view();
    return a;
}

// An accepted reference returns no error, moves to the sheet and range, and is recorded. Sheet
// names match in any letter case, dollar signs and outer spaces are ignored, and corners are put
// in order, so c4:a1 becomes {0, 0, 3, 2}. The recorded text uses the sheet's own spelling without
// quotes.
TEST(GoTo, References) {
    struct Case {
        const char* text;
        std::uint32_t sheet;
        grid::Range range;
        std::string recorded;
    } cases[] = {
        {"b3", 0, grid::Range{2, 1, 2, 1}, "Лист1!B3"},
        {"  $B$3 ", 0, grid::Range{2, 1, 2, 1}, "Лист1!B3"},
        {"лист2!A1:C4", 1, grid::Range{0, 0, 3, 2}, "Лист2!A1:C4"},
        {"ЛИСТ2!c4:a1", 1, grid::Range{0, 0, 3, 2}, "Лист2!A1:C4"},
        {"'Мой лист'!D9", 2, grid::Range{8, 3, 8, 3}, "Мой лист!D9"},
        {"'мой ЛИСТ' ! D9", 2, grid::Range{8, 3, 8, 3}, "Мой лист!D9"},
    };
    for (const auto& c : cases) {
        App a = three_sheets();
        a.scroll = {500, 900};
        EXPECT_EQ(a.go_to_ref(c.text), std::nullopt) << c.text;
        EXPECT_EQ(a.active_sheet, c.sheet) << c.text;
        EXPECT_EQ(a.selection(), c.range) << c.text;
        EXPECT_EQ(a.goto_recent, std::vector<std::string>{c.recorded}) << c.text;
    }
}

TEST(GoTo, Refusals) {
    struct Case {
        // A std::string because one case holds a NUL byte. "A\0001" is A, NUL and 1, since an
        // octal escape takes at most three digits; the explicit length of 3 keeps what follows the
        // NUL.
        std::string text;
        std::string error;
    } cases[] = {
        {"Скрытый!A1", "Лист «Скрытый» скрыт"},
        {"нет!A1", "«нет!A1» — не адрес ячейки"},
        {"  zz ", "«zz» — не адрес ячейки"},
        {"", "«» — не адрес ячейки"},
        {"A0", "«A0» — не адрес ячейки"},
        {"XFE1", "«XFE1» — не адрес ячейки"},
        {"Лист2!", "«Лист2!» — не адрес ячейки"},
        {std::string("A\0001", 3), "«" + std::string("A\0001", 3) + "» — не адрес ячейки"},
    };
    for (const auto& c : cases) {
        App a = three_sheets();
        select(a, 1, 1, 2, 2);
        // Seeded so that a refusal can be seen to leave the list alone.
        a.goto_recent = {"Лист1!A1"};
        EXPECT_EQ(a.go_to_ref(c.text), c.error) << c.text;
        EXPECT_EQ(a.active_sheet, 0u);
        EXPECT_EQ(a.selection(), (grid::Range{1, 1, 2, 2}));
        EXPECT_EQ(a.goto_recent, std::vector<std::string>{"Лист1!A1"});
    }
    // A pasted page is quoted in part.
    App a = three_sheets();
    // A megabyte of text must give an error under 400 bytes, cut with an ellipsis inside the
    // quotes.
    const auto long_error = a.go_to_ref(std::string(1 << 20, 'z'));
    ASSERT_TRUE(long_error);
    EXPECT_LT(long_error->size(), 400u);
    EXPECT_TRUE(long_error->ends_with("…» — не адрес ячейки"));
}

TEST(GoTo, TheRecentList) {
    App a = three_sheets();
    // Eleven jumps against a limit of ten: the newest stands first, and A1, the oldest, drops out.
    for (int i = 1; i <= 11; ++i) ASSERT_EQ(a.go_to_ref("A" + std::to_string(i)), std::nullopt);
    ASSERT_EQ(a.goto_recent.size(), 10u);
    EXPECT_EQ(a.goto_recent.front(), "Лист1!A11");
    EXPECT_EQ(a.goto_recent.back(), "Лист1!A2");
    // A repeated reference moves to the front and adds no second entry. It is typed in lower case,
    // so entries are compared in their recorded form.
    ASSERT_EQ(a.go_to_ref("a5"), std::nullopt);
    ASSERT_EQ(a.goto_recent.size(), 10u);
    EXPECT_EQ(a.goto_recent.front(), "Лист1!A5");
    EXPECT_EQ(std::count(a.goto_recent.begin(), a.goto_recent.end(), "Лист1!A5"), 1);
}

TEST(GoTo, TheDialogOpensEmptyAfterCommitting) {
    App a = blank_app();
    // Leaves the text in an open cell editor; running GoTo has to commit it before the dialog
    // opens.
    a.type_into_cell("42");
    vz::Requests req;
    a.run(vz::cmd::GoTo{}, req);
    EXPECT_FALSE(a.cell_editor);
    EXPECT_EQ(a.book.input(0, 0, 0), "42");
    ASSERT_TRUE(a.goto_dialog);
    EXPECT_EQ(a.goto_dialog->field.text, "");
    EXPECT_FALSE(a.goto_dialog->error);
}

// Rows 0 to 4 stand for 200, 100, 75, 50 and 25 percent, and row 6 for a typed value. The zoom is
// rounded to a whole percent before the row is chosen: 1.005 becomes 100 and picks row 1, while
// 0.994 becomes 99 and picks row 6.
TEST(Zoom, TheDialogPreselects) {
    struct Case {
        float zoom;
        std::uint32_t row;
        std::string field;
    } cases[] = {
        {1.333f, 6, "133"}, {0.5f, 3, "50"},  {2.0f, 0, "200"},   {1.0f, 1, "100"},
        {0.75f, 2, "75"},   {0.25f, 4, "25"}, {1.005f, 1, "100"}, {0.994f, 6, "99"},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        a.zoom = c.zoom;
        vz::Requests req;
        a.run(vz::cmd::ZoomDialog{}, req);
        ASSERT_TRUE(a.zoom_dialog);
        EXPECT_EQ(a.zoom_dialog->row, c.row) << c.zoom;
        EXPECT_EQ(a.zoom_dialog->field.text, c.field) << c.zoom;
        EXPECT_EQ(a.zoom_dialog->field.caret, c.field.size()) << c.zoom;
    }
}

// A fixed row ignores the text, so index 3 with "999" still gives 50 percent. Index 6 reads the
// text, drops percent signs and rounds: "99,5" gives 100 and "99.4" gives 99. Text that is a
// number outside 25 to 400 and text that is no number get different errors; "1e2" and "inf" count
// as no number.
TEST(Zoom, Choices) {
    struct Case {
        std::uint32_t index;
        std::string text;
        std::optional<std::string> error;
        float zoom;
    } cases[] = {
        {0, "", {}, 2.0f},
        {3, "999", {}, 0.5f},
        {4, "", {}, 0.25f},
        {6, "150", {}, 1.5f},
        {6, "150 %", {}, 1.5f},
        {6, "150%%", {}, 1.5f},
        {6, " 150 ", {}, 1.5f},
        {6, "99,5", {}, 1.0f},
        {6, "99.4", {}, 0.99f},
        {6, "25", {}, 0.25f},
        {6, "400", {}, 4.0f},
        {6, "24", "Масштаб — от 25 до 400 %", 0.8f},
        {6, "401", "Масштаб — от 25 до 400 %", 0.8f},
        {6, "-100", "Масштаб — от 25 до 400 %", 0.8f},
        {6, "", "Введите число от 25 до 400", 0.8f},
        {6, "сто", "Введите число от 25 до 400", 0.8f},
        {6, "1,5,0", "Введите число от 25 до 400", 0.8f},
        {6, "%", "Введите число от 25 до 400", 0.8f},
        {6, "1e2", "Введите число от 25 до 400", 0.8f},
        {6, "inf", "Введите число от 25 до 400", 0.8f},
        {7, "200", {}, 2.0f},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        // 0.8 is none of the fixed rows, so a zoom left alone after an error can be told from one
        // that was set.
        a.zoom = 0.8f;
        EXPECT_EQ(a.apply_zoom_choice(c.index, c.text), c.error) << c.index << " " << c.text;
        EXPECT_FLOAT_EQ(a.zoom, c.zoom) << c.index << " " << c.text;
    }
}

// Comma and point both mark decimals, and one plain or no-break space may separate digits. A
// doubled space, or a space before the comma, makes the text no number.
TEST(Zoom, TypedNumbers) {
    struct Case {
        // The no-break space case is written as two literals because a hex escape takes in all the
        // hex digits after it, so the zeros would otherwise join \xA0.
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1 000", 1000},
        {"1\xC2\xA0"
         "000,5",
         1000.5},
        {"12.5", 12.5},
        {"+7", 7},
        {"1 ", 1},
        {"1  000", {}},
        {" 1", 1},
        {"1 ,5", {}},
        {",5", 0.5},
        {"5,", 5},
        {"--5", {}},
        {"5-", {}},
        {"0x10", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(vz::parse_typed_number(c.text), c.value) << c.text;
}

TEST(Zoom, RandomBytesChangeNothingOrGiveAZoomInRange) {
    // The fixed seed makes a failing text come back on the next run.
    std::mt19937 rng(7);
    for (int i = 0; i < 2000; ++i) {
        std::string text(rng() % 12, '\0');
        // About a quarter of the characters come from the 14 that numbers are typed with, so some
        // texts parse; the others are arbitrary bytes, often invalid UTF-8.
        for (char& ch : text) ch = static_cast<char>(rng() % 4 == 0 ? "0123456789 ,.%"[rng() % 14] : rng());
        App a = blank_app();
        a.zoom = 0.8f;
        const auto error = a.apply_zoom_choice(6, text);
        if (error)
            EXPECT_FLOAT_EQ(a.zoom, 0.8f);
        else
            EXPECT_TRUE(a.zoom >= 0.25f && a.zoom <= 4.0f) << a.zoom;
    }
}

// An untouched window takes the new workbook itself. Content, a file path, unsaved changes or a
// running job each make it ask for another window instead and keep its own book.
TEST(NewBook, InAnUntouchedWindowOrANewOne) {
    struct Case {
        const char* shows;
        std::function<void(App&)> before;
        bool blank;
    } cases[] = {
        {"untouched", [](App&) {}, true},
        {"data", [](App& a) { ASSERT_TRUE(a.book.set_input(0, 0, 0, "1")); }, false},
        {"a file", [](App& a) { a.saved_path = "/x.xlsx"; }, false},
        {"unsaved", [](App& a) { a.dirty = true; }, false},
        {"a running job", [](App& a) { a.bulk_job.emplace(); }, false},
    };
    for (const auto& c : cases) {
        for (bool with_template : {false, true}) {
            App a = blank_app();
            c.before(a);
            // Both are set so that the call can be seen to leave the file view in either case.
            a.file_view = a.file_view_create = true;
            const auto generation = a.book_generation;
            vz::Requests req;
            const std::optional<std::string_view> tpl =
                with_template ? std::optional<std::string_view>("budget") : std::nullopt;
            // The last argument is the current time; the notice below expires 4,000 after it.
            a.create_from_template(tpl, req, 20'000);
            EXPECT_FALSE(a.file_view) << c.shows;
            EXPECT_FALSE(a.file_view_create) << c.shows;
            if (!c.blank) {
                ASSERT_TRUE(a.notice) << c.shows;
                EXPECT_EQ(a.notice->expires, 24'000u) << c.shows;
            }
            if (c.blank) {
                EXPECT_FALSE(req.new_window) << c.shows;
                EXPECT_FALSE(req.template_window) << c.shows;
                // The generation grows when the window's workbook is replaced and stays put when
                // the request goes to another window.
                EXPECT_GT(a.book_generation, generation) << c.shows;
                // The template fills this window's new workbook.
                if (with_template) {
                    EXPECT_EQ(a.book.input(0, 0, 0), "Статья") << c.shows;
                    EXPECT_EQ(a.display_name, std::optional<std::string>("Бюджет семьи")) << c.shows;
                }
            } else {
                EXPECT_EQ(a.notice->text, "Новая книга открывается в новом окне") << c.shows;
                EXPECT_FALSE(a.notice->error);
                // Just one of the two requests is filled, depending on whether a template was
                // chosen.
                EXPECT_EQ(req.template_window.has_value(), with_template) << c.shows;
                EXPECT_EQ(req.new_window.has_value(), !with_template) << c.shows;
                EXPECT_EQ(a.book_generation, generation) << c.shows;
            }
        }
    }
}

TEST(Close, UnsavedChangesAskAJobIsCancelledFirst) {
    App clean = blank_app();
    vz::Requests req;
    clean.request_close(req);
    EXPECT_TRUE(req.quit);
    EXPECT_FALSE(clean.close_warning);

    App edited = blank_app();
    // The text is still in the cell editor when the close request comes. Checking for unsaved
    // changes before committing it would miss this edit.
    edited.type_into_cell("5");
    vz::Requests asked;
    edited.request_close(asked);
    EXPECT_FALSE(edited.cell_editor);  // committed first, which made it unsaved
    EXPECT_EQ(edited.book.input(0, 0, 0), "5");
    EXPECT_TRUE(edited.close_warning);
    EXPECT_FALSE(asked.quit);
    EXPECT_FALSE(edited.close_request);

    App busy = blank_app();
    // With a job running, Close asks the job to cancel and marks it with close_after, so quitting
    // is put off and no quit request is made yet.
    busy.bulk_job.emplace();
    vz::Requests waiting;
    busy.run(vz::cmd::Close{}, waiting);
    EXPECT_FALSE(waiting.quit);
    EXPECT_TRUE(busy.bulk_job->close_after);
    EXPECT_TRUE(busy.bulk_job->cancel->requested());
}

}  // namespace TAVRINEL_FILE_LOCAL
