// The text import dialog as a person uses it: the detected encoding and the
// preview of a file, the choices that re-parse it, Enter, Escape and the
// two buttons, and where the import of the accepted rows runs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/import/dialog_frame.h"
#include "tavrinel-vizaza/app/import/jobs.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;
namespace imp = tavrinel_vizaza::app::import;
namespace ti = tavrinel_vizaza::text_import;
using Rows = imp::Rows;

// Scratch directory for one test: made on construction and removed with its contents on
// destruction, so a path from file() is good for as long as the Folder lives.
struct Folder {
    fs::path dir = scratch("-import-dialog");
    Folder() { fs::create_directories(dir); }
    ~Folder() { fs::remove_all(dir); }
    std::string file(const std::string& name, const std::string& bytes) const {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // it, so the returned path names a complete file. Binary mode keeps CR and LF bytes as
        // given.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
};

// A job's end applied at once.
void settle(App& a) {
    // Releases a job started while hold_jobs was set; without this the wait below could run to its
    // deadline.
    if (a.bulk_job) a.bulk_job->shared->held = false;
    // The deadline turns a job that never ends into a failed expectation instead of a hung test
    // run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (a.bulk_job && a.bulk_job->running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop above only waits. The job's result reaches the app through this call, on the test's
    // own thread.
    a.poll_bulk(0);
}

// The window with the dialog open over a file of these bytes; a large one
// is read by its job first.
Window dialog_over(const std::string& bytes, const std::string& name = "склад.csv") {
    // The folder is deleted when this function returns, so the tests work on a dialog whose file
    // is already gone; a re-parse that read the disk again would fail.
    const Folder f;
    App a = blank_app();
    EXPECT_FALSE(a.open_import(f.file(name, bytes)));
    // A small file has its dialog at once, a large one only after its job, so the check for the
    // dialog has to come after this.
    if (a.bulk_job) settle(a);
    EXPECT_TRUE(a.import_dialog);
    // The app moves into the window; from here on tests reach it as w.app. The frame that follows
    // gives node_named something to find.
    Window w(std::move(a));
    w.frame();
    return w;
}

// Clicks the middle of the node with this name: a rect at x 100 and 40 wide is hit at x 120. A
// missing node gives false, which callers assert on, so a renamed control stops the test there.
bool click_named(Window& w, std::string_view name) {
    const auto n = node_named(w, name);
    if (!n) return false;
    w.click(n->rect.x + n->rect.w / 2, n->rect.y + n->rect.h / 2);
    // Two frames: one to take the click, one more so that names looked up afterwards come from the
    // state the click left.
    w.frame();
    w.frame();
    return true;
}

// An absent notice reads as an empty string, so a comparison fails with a readable message instead
// of dereferencing an empty value.
std::string notice(const App& a) {
    return a.notice ? a.notice->text : std::string();
}

// "Товар;Сумма" / "Бумага;1200" in Windows-1251.
const std::string CP1251 = "\xD2\xEE\xE2\xE0\xF0;\xD1\xF3\xEC\xEC\xE0\n\xC1\xF3\xEC\xE0\xE3\xE0;1200\n";

TEST(ImportDialogFrame, AWindows1251FileIsDetectedAndPreviewed) {
    Window w = dialog_over(CP1251);
    EXPECT_TRUE(node_named(w, "Импорт текста — склад.csv"));
    EXPECT_TRUE(node_named(w, "Кириллица (Windows-1251) (определено)"));
    EXPECT_TRUE(node_named(w, "UTF-8"));
    // The other encodings stay on offer without the mark, which belongs to the detected one.
    EXPECT_FALSE(node_named(w, "UTF-8 (определено)"));
    const auto grid = node_named(w, std::string(imp::PREVIEW_NAME));
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->role, tavrinel_ui::ui::Role::DataGrid);
    // The expected strings are UTF-8, so equality also shows that the Windows-1251 bytes were
    // decoded before they became rows.
    EXPECT_EQ(*w.app.import_dialog->rows, (Rows{{"Товар", "Сумма"}, {"Бумага", "1200"}}));
    EXPECT_TRUE(node_named(w, "Строк: 2, столбцов: 2"));
    // The window keeps its one sheet until the import.
    EXPECT_EQ(w.app.book.sheet_count(), 1u);
}

// A file whose lines mix UTF-8 and Windows-1251 opens in the encoding of
// more of them, and the dialog names the lines to check, for the encoding
// the person picks; the choice stays theirs.
TEST(ImportDialogFrame, AFileOfMixedEncodingsSaysWhichLinesToCheck) {
    const std::string utf8 = "Товар;Сумма\n";
    const std::string cp1251 = "\xC1\xF3\xEC\xE0\xE3\xE0;1200\r";  // "Бумага;1200", a CR alone ending it
    // Three lines are UTF-8 (1, 3 and 4) and one is Windows-1251 (2), so UTF-8 wins.
    Window w = dialog_over(utf8 + cp1251 + "Ручка;15\n" + "Клей;7\n");
    ASSERT_TRUE(w.app.import_dialog);
    EXPECT_TRUE(node_named(w, "UTF-8 (определено)"));
    const std::string at_open =
        "Файл в смешанной кодировке: проверьте строку 2 / The file mixes encodings: check line 2";
    EXPECT_TRUE(node_named(w, at_open));
    EXPECT_EQ(w.app.import_dialog->rows->size(), 4u) << "the CR alone ends its row";
    ASSERT_TRUE(click_named(w, "Кириллица (Windows-1251)"));
    ASSERT_TRUE(w.app.import_dialog);
    EXPECT_EQ(w.app.import_dialog->options.encoding, ti::Encoding::Windows1251);
    EXPECT_FALSE(node_named(w, at_open));
    // Under the other encoding the suspect lines are the complement of the first set, and the
    // wording turns to the plural.
    EXPECT_TRUE(node_named(
        w, "Файл в смешанной кодировке: проверьте строки 1, 3, 4 / The file mixes encodings: check lines 1, 3, 4"));
    EXPECT_EQ((*w.app.import_dialog->rows)[1], (Rows::value_type{"Бумага", "1200"}));
    // A file in one encoding says nothing of it.
    Window plain = dialog_over(CP1251);
    EXPECT_EQ(plain.app.import_dialog->mixed_notice(), "");
}

// Russian in UTF-16 without a byte-order mark opens as UTF-16 and reads.
TEST(ImportDialogFrame, Utf16WithoutAMarkIsDetected) {
    // "Имя;Город" / "Анна;Тверь" in UTF-16 LE.
    std::string bytes;
    // Writes the low byte and then the high byte of each unit, with no FF FE in front: 'И'
    // (U+0418) becomes 18 04 and ';' becomes 3B 00. The letters used fit in one unit, so no
    // surrogate pairs arise.
    for (char16_t c : std::u16string(u"Имя;Город\nАнна;Тверь\n")) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    Window w = dialog_over(bytes);
    ASSERT_TRUE(w.app.import_dialog);
    EXPECT_TRUE(node_named(w, "UTF-16 LE (определено)"));
    EXPECT_EQ(*w.app.import_dialog->rows, (Rows{{"Имя", "Город"}, {"Анна", "Тверь"}}));
}

TEST(ImportDialogFrame, EachChoiceReparsesWithoutImporting) {
    // Both lines hold two semicolons and one comma, so the separators give visibly different rows.
    const std::string file = "имя;b,c;1.5\nd;e,f;2.5\n";
    struct Case {
        std::string click;
        Rows rows;
    };
    // Comma cuts "имя;b,c;1.5" once, into "имя;b" and "c;1.5"; the file has no tab, so that choice
    // leaves one field per line. Read as Windows-1251, the six UTF-8 bytes of "имя" become six
    // characters while the ASCII fields stay the same.
    const Case cases[] = {
        {"Запятая", {{"имя;b", "c;1.5"}, {"d;e", "f;2.5"}}},
        {"Табуляция", {{"имя;b,c;1.5"}, {"d;e,f;2.5"}}},
        {"Начать на строку позже", {{"d", "e,f", "2.5"}}},
        // A point number becomes cell input with a decimal comma.
        {"Точка — десятичный разделитель (1234.5 → число)", {{"имя", "b,c", "1,5"}, {"d", "e,f", "2,5"}}},
        {"Кириллица (Windows-1251)",
         {{ti::decode("\xD0\xB8\xD0\xBC\xD1\x8F", ti::Encoding::Windows1251), "b,c", "1.5"}, {"d", "e,f", "2.5"}}},
    };
    for (const Case& c : cases) {
        // A fresh window per case keeps one choice's options from carrying into the next.
        Window w = dialog_over(file);
        ASSERT_EQ(*w.app.import_dialog->rows, (Rows{{"имя", "b,c", "1.5"}, {"d", "e,f", "2.5"}})) << c.click;
        ASSERT_TRUE(click_named(w, c.click)) << c.click;
        ASSERT_TRUE(w.app.import_dialog) << c.click;
        EXPECT_EQ(*w.app.import_dialog->rows, c.rows) << c.click;
        // A re-parse changes the dialog alone; the workbook gains no sheet.
        EXPECT_EQ(w.app.book.sheet_count(), 1u) << c.click;
    }
}

TEST(ImportDialogFrame, EarlierAtTheFirstRowStaysThere) {
    Window w = dialog_over("a;b\nc;d\n");
    // At row 0 there is nothing earlier: the control is still found and clicked, but the skip
    // count must stay 0 and both rows must remain.
    ASSERT_TRUE(click_named(w, std::string(imp::EARLIER_NAME)));
    EXPECT_EQ(w.app.import_dialog->options.skip_rows, 0u);
    EXPECT_EQ(w.app.import_dialog->rows->size(), 2u);
    // One step later and one back must return to the same state as the start.
    ASSERT_TRUE(click_named(w, std::string(imp::LATER_NAME)));
    ASSERT_TRUE(click_named(w, std::string(imp::EARLIER_NAME)));
    EXPECT_EQ(w.app.import_dialog->options.skip_rows, 0u);
    EXPECT_EQ(w.app.import_dialog->rows->size(), 2u);
}

TEST(ImportDialogFrame, EnterAfterAChangeReparsesAndTheNextEnterImports) {
    Window w = dialog_over("a;b,c;1\nd;e,f;2\n");
    const auto comma = node_named(w, "Запятая");
    ASSERT_TRUE(comma);
    // Clicked by hand because click_named would run frames before the Enter. Here the choice and
    // the key arrive with no frame call between them.
    w.click(comma->rect.x + 4, comma->rect.y + 4);
    w.key(key::Enter);
    w.frame();
    ASSERT_TRUE(w.app.import_dialog);
    // The choice took effect and the Enter did not import, so rows the person has not yet seen
    // cannot slip into the workbook.
    EXPECT_EQ(w.app.import_dialog->options.separator, U',');
    EXPECT_EQ(w.app.book.sheet_count(), 1u);

    // The new preview gets its own frame first; with no change pending, the next Enter imports.
    w.frame();
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.import_dialog);
    ASSERT_EQ(w.app.book.sheet_count(), 2u);
    EXPECT_EQ(w.app.active_sheet, 1u);
    // The sheet takes the file's name without its extension: "склад.csv" gives "склад".
    EXPECT_EQ(w.app.book.sheet_name(1), "склад");
    EXPECT_EQ(notice(w.app), "Импортировано строк: 2 — лист «склад»");
    // The arguments are sheet, row, column. Split at the comma, "a;b,c;1" starts with "a;b" and
    // "d;e,f;2" ends with "f;2", so the import used the changed separator.
    EXPECT_EQ(w.app.book.text(1, 0, 0), "a;b");
    EXPECT_EQ(w.app.book.text(1, 1, 1), "f;2");
}

TEST(ImportDialogFrame, TheImportButtonImports) {
    Window w = dialog_over(CP1251);
    ASSERT_TRUE(click_named(w, std::string(imp::IMPORT_TEXT)));
    EXPECT_FALSE(w.app.import_dialog);
    ASSERT_EQ(w.app.book.sheet_count(), 2u);
    // Decoded text, not the raw Windows-1251 bytes, is what lands in the new sheet.
    EXPECT_EQ(w.app.book.text(1, 0, 0), "Товар");
    EXPECT_EQ(w.app.book.text(1, 1, 1), "1200");
}

TEST(ImportDialogFrame, EscapeAndCancelLeaveTheWorkbookAsItWas) {
    struct Case {
        std::string name;
        bool escape;
    };
    for (const Case& c : {Case{"Escape", true}, Case{"Отмена", false}}) {
        Window w = dialog_over(CP1251);
        // Taken with the dialog already open, so the later comparison shows that closing it adds
        // no undo step.
        const auto steps = w.app.undo.size();
        if (c.escape) {
            w.key(key::Escape);
            w.frame();
        } else {
            // click_named runs its own frames, which is why only the Escape branch calls frame().
            ASSERT_TRUE(click_named(w, std::string(imp::CANCEL_TEXT))) << c.name;
        }
        EXPECT_FALSE(w.app.import_dialog) << c.name;
        EXPECT_EQ(w.app.book.sheet_count(), 1u) << c.name;
        EXPECT_EQ(w.app.undo.size(), steps) << c.name;
        EXPECT_EQ(w.app.book.text(0, 0, 0), "") << c.name;
    }
}

TEST(ImportDialogFrame, TwelveColumnsShowSevenAndSaySo) {
    std::string line;
    // Builds "1;2;...;12"; the separator goes in front of every number but the first, so no empty
    // thirteenth field appears.
    for (int c = 1; c <= 12; ++c) line += (c > 1 ? ";" : "") + std::to_string(c);
    Window w = dialog_over(line + "\n" + line + "\n");
    // The count covers the whole width of the file, although the preview draws seven columns.
    EXPECT_EQ(w.app.import_dialog->columns, 12u);
    EXPECT_TRUE(node_named(w, "Строк: 2, столбцов: 12  (показаны первые 7)"));
    // Exactly seven columns all fit, so the summary has no "shown first" suffix; this is the edge
    // of that rule.
    EXPECT_EQ(imp::summary_text(3, 7), "Строк: 3, столбцов: 7");
}

TEST(ImportDialogFrame, AWideFileAndAHugeFieldPreviewTheirStart) {
    struct Case {
        std::string name;
        std::string bytes;
        std::string summary;
    };
    // 16,383 separators enclose 16,384 empty fields. The second file has a field of 1,048,576
    // bytes but two columns, so its summary needs no suffix.
    const Case cases[] = {
        {"16,384 columns", std::string(16'383, ';') + "\n", "Строк: 1, столбцов: 16384  (показаны первые 7)"},
        {"one 1 MiB field", std::string(1 << 20, 'x') + ";1\n", "Строк: 1, столбцов: 2"},
    };
    for (const Case& c : cases) {
        Window w = dialog_over(c.bytes);
        w.frame();
        EXPECT_TRUE(node_named(w, c.summary)) << c.name;
        EXPECT_TRUE(node_named(w, std::string(imp::PREVIEW_NAME))) << c.name;
    }
}

TEST(ImportDialogFrame, FromFourThousandAndNinetySixCellsTheImportRunsInTheBackground) {
    struct Case {
        int rows;
        int fields;
        bool background;
    };
    // The two sizes sit on either side of the limit: 1024 × 4 = 4096 cells goes to a job, 819 × 5
    // = 4095 does not.
    for (const Case& c : {Case{1024, 4, true}, Case{819, 5, false}}) {
        std::string text;
        for (int r = 0; r < c.rows; ++r) {
            // Cell values are row × 10 + field. With fewer than ten fields they never repeat, so a
            // misplaced row would show.
            for (int f = 0; f < c.fields; ++f) text += (f ? ";" : "") + std::to_string(r * 10 + f);
            text += "\n";
        }
        Window w = dialog_over(text);
        // Set after the dialog has opened, so it concerns the import's job; held, that job cannot
        // finish before the checks below look at it.
        w.app.hold_jobs = true;
        w.key(key::Enter);
        w.frame();
        // The dialog closes on Enter in both cases, even while the job has yet to deliver its
        // sheet.
        EXPECT_FALSE(w.app.import_dialog) << c.rows;
        if (c.background) {
            ASSERT_TRUE(w.app.bulk_job) << c.rows;
            EXPECT_EQ(w.app.bulk_job->name, imp::SHEET_JOB_NAME);
            // rfind with position 0 yields 0 only when the text starts with the prefix, so this
            // asserts that the finished-import notice has not appeared yet.
            EXPECT_NE(notice(w.app).rfind(std::string(imp::IMPORTED_ROWS_TEXT), 0), 0u);
            settle(w.app);
        } else {
            EXPECT_FALSE(w.app.bulk_job) << c.rows;
            EXPECT_EQ(notice(w.app), "Импортировано строк: 819 — лист «склад»");
        }
        ASSERT_EQ(w.app.book.sheet_count(), 2u) << c.rows;
        // The last row's first cell, 10230 or 8180, shows that the rows arrived to the end by
        // either route.
        EXPECT_EQ(w.app.book.text(1, static_cast<std::uint32_t>(c.rows - 1), 0), std::to_string((c.rows - 1) * 10))
            << c.rows;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL

namespace TAVRINEL_FILE_LOCAL {

// The encoding line, the detected mark on any of its choices, stays inside
// the dialog at its widest and narrower.
TEST(ImportDialogFrame, TheEncodingLineFitsTheDialog) {
    for (const float width : {1200.f, 900.f, 700.f}) {
        // One text is detected as UTF-8 and the other as Windows-1251, so the mark lengthens a
        // different label each time.
        for (const std::string& bytes : {std::string("Товар;Сумма\n"), CP1251}) {
            const Folder f;
            // Opened step by step because dialog_over has no way to pass a window width.
            App a = blank_app();
            ASSERT_FALSE(a.open_import(f.file("склад.csv", bytes)));
            Window w(std::move(a), width, 800);
            w.frame();
            const auto d = imp::dialog_rect({0, 0, width, 800});
            // Collects the furthest right edge among the encoding labels. It starts at 0, so the
            // check that it is positive proves that some label matched; otherwise the fit check
            // would pass on nothing.
            float right = 0;
            for (const auto& n : w.ia.access_nodes())
                if (n.name.starts_with("UTF-") || n.name.starts_with("Кириллица") || n.name.starts_with("Определ"))
                    right = std::max(right, n.rect.x + n.rect.w);
            EXPECT_GT(right, 0) << width;
            // The labels must end at least 20 units before the dialog's right edge, not merely
            // inside it.
            EXPECT_LE(right, d.x + d.w - 20) << width << " " << bytes;
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
