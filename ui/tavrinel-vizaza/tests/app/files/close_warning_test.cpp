/*
 * Asks windows over a changed book to close and checks what each answer to the warning does to the
 * window, the file and the book. The tests start from asked_to_close, which leaves the warning
 * open after one frame. An answer is a click or a key and takes effect in the next frame, whose
 * Requests say whether to quit. Saving may instead lead on to the file dialog or to an error
 * notice.
 */
#include "tavrinel-vizaza/app/files/close_warning.h"

#include <gtest/gtest.h>

#include "../bars/bars_support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;

// A changed book asked to close, saved at `path` unless empty.
Window asked_to_close(const fs::path& path) {
    App a = blank_app();
    EXPECT_EQ(a.input_cell(0, 0, "42"), std::nullopt);
    EXPECT_EQ(a.input_cell(1, 0, "=A1*2"), std::nullopt);
    // Only the path is set and no file is written, so a file found there later was made by the
    // answer. An empty path stands for a book never saved.
    if (!path.empty()) a.saved_path = path.string();
    Window w(std::move(a), 1200, 800);
    Requests r;
    w.app.request_close(r);
    EXPECT_TRUE(w.app.close_warning);
    // Asking must not close by itself: with unsaved changes the request ends in the warning.
    EXPECT_FALSE(r.quit);
    w.frame();
    return w;
}

TEST(CloseWarning, ButtonsAndKeys) {
    enum Act { Click, Key };
    struct Case {
        std::string name;
        Act act;
        std::string button;  // or the key's name
        // «Не сохранять» quits with the book still marked as changed and no file written; a save
        // clears the mark.
        bool quits, saved, stays_dirty;
    } cases[] = {
        {"Escape keeps window and book", Key, "Escape", false, false, true},
        {"Enter saves and closes", Key, "Enter", true, true, false},
        {"Сохранить", Click, "Сохранить", true, true, false},
        {"Не сохранять", Click, "Не сохранять", true, false, true},
        {"Отмена", Click, "Отмена", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = scratch(".xlsx");
        Window w = asked_to_close(file);
        ASSERT_TRUE(node_named(w, "Сохранить изменения в файле «" + w.app.doc_name() + "»?"));
        Requests r;
        if (c.act == Click) {
            const auto rect = rect_of(w, c.button);
            ASSERT_TRUE(rect);
            w.click(rect->x + rect->w / 2, rect->y + rect->h / 2);
        } else {
            w.key(c.button == "Enter" ? key::Enter : key::Escape);
        }
        r = w.frame();
        EXPECT_FALSE(w.app.close_warning);
        EXPECT_EQ(r.quit, c.quits);
        EXPECT_EQ(fs::exists(file), c.saved);
        EXPECT_EQ(w.app.dirty, c.stays_dirty);
        EXPECT_EQ(w.app.book.input(0, 0, 0), "42");
        fs::remove(file);
    }
}

TEST(CloseWarning, AKeyOverridesAClickOfTheSameFrame) {
    const fs::path file = scratch(".xlsx");
    Window w = asked_to_close(file);
    const auto discard = rect_of(w, "Не сохранять");
    ASSERT_TRUE(discard);
    w.click(discard->x + 5, discard->y + 5);
    // Both wait for the same frame. The click alone would quit without saving, so the key that
    // keeps the window has to win.
    w.key(key::Escape);
    const auto r = w.frame();
    EXPECT_FALSE(r.quit);
    EXPECT_TRUE(w.app.dirty);
    EXPECT_FALSE(fs::exists(file));
}

TEST(CloseWarning, ANeverSavedBookAsksForAPathAndClosesOnceSaved) {
    Window w = asked_to_close({});
    ASSERT_TRUE(click_named(w, "Сохранить"));
    ASSERT_TRUE(w.app.file_dialog);
    EXPECT_TRUE(w.app.file_dialog->options.save);
    // Carries the wish to close over to the file dialog, as the warning itself is done.
    EXPECT_TRUE(w.app.close_after_dialog_save);
    const fs::path file = scratch(".xlsx");
    // Answers the dialog by calling its handler directly; the close is then found in the app's
    // close_request.
    const auto result = w.app.save_dialog_chosen(file.string());
    EXPECT_EQ(result.kind, tavrinel_vizaza::app::save_guard::SaveResult::Saved) << result.text;
    EXPECT_TRUE(w.app.close_request);
    fs::remove(file);
}

TEST(CloseWarning, AFailedSaveSaysSoAndTheWindowStays) {
    // The folder is not created, so the save has to fail.
    const fs::path file = scratch("-missing") / "book.xlsx";
    Window w = asked_to_close(file);
    w.key(key::Enter);
    const auto r = w.frame();
    EXPECT_FALSE(r.quit);
    EXPECT_FALSE(w.app.close_warning);
    ASSERT_TRUE(w.app.notice);
    EXPECT_TRUE(w.app.notice->error);
    EXPECT_TRUE(w.app.notice->text.starts_with("Не удалось сохранить: ")) << w.app.notice->text;
}

TEST(CloseWarning, TheSavedFileReadsBackInOpenpyxl) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    const fs::path file = scratch(".xlsx");
    Window w = asked_to_close(file);
    w.key(key::Enter);
    ASSERT_TRUE(w.frame().quit);
    const std::string read = command_output(
        "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
        "print(ws['A1'].value, ws['A2'].value)\" '" +
        file.string() + "'");
    // openpyxl gives a formula as its text unless asked for values, so A2 comes back as written.
    EXPECT_EQ(read, "42 =A1*2\n");
    fs::remove(file);
}

}  // namespace TAVRINEL_FILE_LOCAL
