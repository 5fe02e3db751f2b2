/*
 * Drives the file dialog through whole frames and checks what its answer does: saving, opening,
 * PDF export, text import or comparison. Flags in the app say what a choice is for and whether the
 * window closes after it; they have to outlive a refused choice and be cleared by success or
 * Escape. Most tests create a Home first, open the dialog, run a frame and then send keys. Results
 * are read from the app, from the frame's Requests and from the files in Documents.
 */
#include "tavrinel-vizaza/app/files/file_dialog_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "../bars/bars_support.h"
#include "tavrinel-calc-xlsx/sample/demo_book.h"
#include "tavrinel-vizaza/app/files/save_guard.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace bars_test;
namespace host = tavrinel_vizaza::app::file_dialog_host;

// HOME at a folder of its own with an empty Documents, where the dialogs start.
class Home {
  public:
    // HOME belongs to the whole process, so this object has to exist before a dialog is opened.
    // The old value is copied, since setenv may make the pointer from getenv invalid.
    Home() : dir_(scratch("-home")) {
        fs::create_directories(docs());
        if (const char* old = std::getenv("HOME")) old_ = old;
        ::setenv("HOME", dir_.c_str(), 1);
    }
    // A HOME that was not set is removed again, not left empty. The error_code keeps remove_all
    // from throwing out of a destructor.
    ~Home() {
        if (old_)
            ::setenv("HOME", old_->c_str(), 1);
        else
            ::unsetenv("HOME");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    fs::path docs() const { return dir_ / "Documents"; }

  private:
    fs::path dir_;
    std::optional<std::string> old_;
};

// The shell's own lookup, with its output thrown away: exit status 0 means found. The name goes
// into the command as it is, so pass a plain program name.
bool have_program(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The stream is a temporary and closes with the statement, so the dialog finds the file complete.
void write_file(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Stream buffer iterators skip no white space, so the bytes come back unchanged. A file that
// cannot be opened gives an empty string.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A changed new book: 42 in A1, its double in A2.
App changed_book() {
    App a = blank_app();
    // An empty result means that the input was accepted. It goes through the app, not straight
    // into the book, and the tests rely on the book counting as changed.
    EXPECT_EQ(a.input_cell(0, 0, "42"), std::nullopt);
    EXPECT_EQ(a.input_cell(1, 0, "=A1*2"), std::nullopt);
    return a;
}

// The name field emptied, `name` typed, then Enter: three frames.
void save_as_named(Window& w, const std::string& name) {
    // Input waits for a frame, so each step gets its own. The callers have already run a frame
    // since the dialog was opened.
    w.key(key::Delete);
    w.frame();
    w.type(name);
    w.frame();
    w.key(key::Enter);
    w.frame();
}

// These flags say what a dialog's answer is for. One left behind would send the next dialog's
// choice to the wrong place.
bool no_requests(const App& a) {
    return !a.file_dialog_exports_pdf && !a.file_dialog_imports && !a.file_dialog_compares &&
           !a.close_after_dialog_save;
}

TEST(FileDialogHost, CtrlSOnANewBookSavesUnderTheTypedName) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    struct Case {
        // The extension is added when it is missing and not doubled when it is there. Spaces
        // around the name go, the one inside stays.
        std::string typed, file;
    } cases[] = {
        {"Отчёт", "Отчёт.xlsx"},
        {"Отчёт.xlsx", "Отчёт.xlsx"},
        {"  квартал 3  ", "квартал 3.xlsx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A new home for each case: the first two save the same name, and in a shared folder the
        // second would be asked about replacing.
        Home home;
        Window w(changed_book());
        w.frame();
        w.key('s', ctrl);
        w.frame();
        ASSERT_TRUE(w.app.file_dialog);
        ASSERT_TRUE(w.app.file_dialog->options.save);
        EXPECT_TRUE(node_named(w, "Имя файла")) << "the dialog is drawn";
        save_as_named(w, c.typed);
        const fs::path file = home.docs() / c.file;
        EXPECT_FALSE(w.app.file_dialog);
        ASSERT_TRUE(fs::exists(file));
        ASSERT_TRUE(w.app.saved_path);
        EXPECT_EQ(*w.app.saved_path, file.string());
        EXPECT_FALSE(w.app.dirty);
        ASSERT_TRUE(w.app.notice);
        EXPECT_FALSE(w.app.notice->error);
        EXPECT_EQ(w.app.notice->text, std::string(host::SAVED_TEXT) + file.string());
        // Counted from the app's own clock, so the check does not depend on how long the save
        // took.
        EXPECT_EQ(w.app.notice->expires, w.app.now + tavrinel_vizaza::app::NOTICE_MS);
        const std::string read = command_output(
            "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
            "print(ws['A1'].value, ws['A2'].value)\" '" +
            file.string() + "'");
        EXPECT_EQ(read, "42 =A1*2\n");
    }
}

TEST(FileDialogHost, AnExistingFileIsReplacedOnlyWhenAskedTwice) {
    Home home;
    const fs::path file = home.docs() / "Старый.xlsx";
    write_file(file, "прежнее содержимое");
    Window w(changed_book());
    w.app.save_as_dialog();
    w.frame();
    // The first Enter only brings up the question. The file is read again below to show that it
    // was not touched in the meantime.
    save_as_named(w, "Старый");
    ASSERT_TRUE(w.app.file_dialog) << "the dialog asks first";
    ASSERT_TRUE(w.app.file_dialog->message);
    EXPECT_NE(w.app.file_dialog->message->find("уже есть"), std::string::npos) << *w.app.file_dialog->message;
    EXPECT_EQ(read_file(file), "прежнее содержимое");
    EXPECT_FALSE(w.app.saved_path);
    // The second Enter, with the name unchanged, is the consent.
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.file_dialog);
    // An XLSX file is a ZIP archive, which begins with PK, so the old text is really gone.
    EXPECT_TRUE(read_file(file).starts_with("PK"));
    EXPECT_EQ(w.app.saved_path, file.string());
}

TEST(FileDialogHost, ARefusedSaveKeepsTheDialogWithTheReasonAndLosesNothing) {
    struct Case {
        std::string name;
        std::function<void(Window&, const Home&)> place;
    } cases[] = {
        {"a folder removed after it was listed",
         [](Window& w, const Home& home) {
             fs::create_directories(home.docs() / "ушла");
             // The dialog enters the folder while it still exists; it is removed afterwards, so
             // the failure first appears when the book is saved.
             w.app.file_dialog->go(home.docs() / "ушла");
             fs::remove(home.docs() / "ушла");
         }},
        {"a folder of the system", [](Window& w, const Home&) { w.app.file_dialog->go(fs::path("/proc")); }},
    };
    // Both places refuse a new file even for root: one folder is gone and /proc takes none. The
    // save has to fail, leave the book alone, and then work from the same dialog.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        Window w(changed_book());
        w.app.save_as_dialog();
        c.place(w, home);
        w.frame();
        save_as_named(w, "Книга");
        ASSERT_TRUE(w.app.file_dialog);
        ASSERT_TRUE(w.app.file_dialog->message);
        EXPECT_FALSE(w.app.file_dialog->message->empty());
        // The text holds both languages with this mark between them.
        EXPECT_NE(w.app.file_dialog->message->find(" / "), std::string::npos)
            << "both languages: " << *w.app.file_dialog->message;
        EXPECT_FALSE(w.app.saved_path);
        EXPECT_TRUE(w.app.dirty);
        EXPECT_EQ(w.app.book.input(0, 0, 0), "42");
        EXPECT_EQ(w.app.book.input(0, 1, 0), "=A1*2");
        // Another folder then saves.
        w.app.file_dialog->go(home.docs());
        // The typed name outlives the refusal: after the change of folder Enter alone saves
        // «Книга.xlsx».
        w.frame();
        w.key(key::Enter);
        w.frame();
        EXPECT_FALSE(w.app.file_dialog);
        EXPECT_TRUE(fs::exists(home.docs() / "Книга.xlsx"));
    }
}

TEST(FileDialogHost, EscapeCancelsEveryPurposeWithNothingChanged) {
    struct Case {
        std::string name;
        std::function<void(App&)> open;
    } cases[] = {
        {"save as", [](App& a) { a.save_as_dialog(); }},
        {"save as from the close warning",
         [](App& a) {
             // Set by hand, as the close warning sets it when a book has no path yet.
             a.close_after_dialog_save = true;
             a.save_as_dialog();
         }},
        {"open", [](App& a) { a.open_dialog(); }},
        {"PDF export", [](App& a) { a.pdf_export_dialog(); }},
        {"text import", [](App& a) { a.import_text_dialog(); }},
        {"comparison", [](App& a) { a.open_compare_pick(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        // Gives the dialogs a folder that is not empty, and is the one file counted at the end.
        write_file(home.docs() / "a.csv", "1;2\n");
        Window w(changed_book());
        c.open(w.app);
        w.frame();
        // Moves in the dialog first, so that Escape comes after a key press and not on a dialog
        // just opened.
        w.key(key::Down);
        w.frame();
        w.key(key::Escape);
        const Requests r = w.frame();
        EXPECT_FALSE(w.app.file_dialog);
        // Escape has to clear the purpose as well as the dialog, or the next dialog would export,
        // import, compare or close the window.
        EXPECT_TRUE(no_requests(w.app));
        EXPECT_FALSE(r.quit);
        EXPECT_FALSE(w.app.close_request);
        EXPECT_TRUE(w.app.dirty);
        EXPECT_FALSE(w.app.saved_path);
        EXPECT_FALSE(w.app.import_dialog);
        EXPECT_FALSE(w.app.compare_report);
        EXPECT_EQ(w.app.book.input(0, 0, 0), "42");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(home.docs())) ++files;
        EXPECT_EQ(files, 1u) << "only the fixture";
    }
}

// Goes the whole way from the warning to the dialog and back. Giving up the path gives up the
// close, and the warning does not return.
TEST(FileDialogHost, CancellingTheSaveAsOfTheCloseWarningKeepsTheWindow) {
    Home home;
    Window w(changed_book());
    Requests asked;
    w.app.request_close(asked);
    w.frame();
    ASSERT_TRUE(click_named(w, "Сохранить"));
    ASSERT_TRUE(w.app.file_dialog) << "a never-saved book asks where";
    ASSERT_TRUE(w.app.close_after_dialog_save);
    // The click opened the dialog in the app's state; this frame draws it before Escape is sent.
    w.frame();
    ASSERT_TRUE(node_named(w, "Имя файла"));
    w.key(key::Escape);
    const Requests r = w.frame();
    EXPECT_FALSE(w.app.file_dialog);
    EXPECT_FALSE(w.app.close_after_dialog_save);
    EXPECT_FALSE(r.quit);
    EXPECT_FALSE(w.app.close_request);
    EXPECT_FALSE(w.app.close_warning);
    EXPECT_TRUE(w.app.dirty);
    // A later save as is a plain one: it leaves the window open.
    w.app.save_as_dialog();
    w.frame();
    // Nothing was typed, so the offered name «Книга1» is used. Had the cancelled close left its
    // flag, this save would end the window.
    w.key(key::Enter);
    const Requests later = w.frame();
    EXPECT_TRUE(fs::exists(home.docs() / "Книга1.xlsx"));
    EXPECT_FALSE(later.quit);
    EXPECT_FALSE(w.app.close_request);
}

// A refusal is not a cancel: the dialog stays open and so does the close waiting on it, until a
// save succeeds.
TEST(FileDialogHost, AFailedSaveKeepsTheCloseThatWaitsOnIt) {
    Home home;
    Window w(changed_book());
    w.app.close_after_dialog_save = true;
    w.app.save_as_dialog();
    w.app.file_dialog->go(fs::path("/proc"));
    w.frame();
    save_as_named(w, "Книга");
    ASSERT_TRUE(w.app.file_dialog);
    EXPECT_TRUE(w.app.close_after_dialog_save);
    w.app.file_dialog->go(home.docs());
    w.frame();
    w.key(key::Enter);
    // The frame that saves the file is also the one that asks to quit.
    const Requests r = w.frame();
    EXPECT_TRUE(fs::exists(home.docs() / "Книга.xlsx"));
    EXPECT_TRUE(r.quit) << "the window closes once saved";
    EXPECT_TRUE(w.app.close_request);
    EXPECT_FALSE(w.app.close_after_dialog_save);
}

TEST(FileDialogHost, ASaveNeedingTheGuardHandsTheCloseToIt) {
    Home home;
    const fs::path source = home.docs() / "Макросы.xlsm";
    // A workbook with macros, which the XLSX format cannot hold. That makes a save under the new
    // name need the guard.
    const auto bytes = tavrinel_calc_xlsx::sample::demo_macro_book();
    write_file(source, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    App a = blank_app();
    // open_path returns something only when it fails.
    ASSERT_FALSE(a.open_path(source.string()));
    Window w(std::move(a));
    w.app.compat_notice = false;
    w.app.close_after_dialog_save = true;
    w.app.save_as_dialog();
    w.frame();
    save_as_named(w, "Без макросов");
    EXPECT_FALSE(w.app.file_dialog);
    ASSERT_TRUE(w.app.save_guard) << "saving as XLSX drops the macros: the guard asks";
    // The wish to close moves from the dialog to the guard: one flag is set and the other cleared,
    // so the close is not lost and not carried out before the answer.
    EXPECT_TRUE(w.app.save_guard->close_after_save);
    EXPECT_FALSE(w.app.close_after_dialog_save);
    EXPECT_FALSE(w.app.close_request);
    // The name is chosen, but nothing is written until the guard is answered.
    EXPECT_FALSE(fs::exists(home.docs() / "Без макросов.xlsx"));
    // The guard's first answer, a copy, succeeds: only now the window closes.
    w.key(key::Enter);
    const Requests r = w.frame();
    EXPECT_FALSE(w.app.save_guard);
    EXPECT_TRUE(r.quit);
    EXPECT_TRUE(w.app.close_request);
}

TEST(FileDialogHost, ThePdfExportWritesTheJobsPagesAtTheChosenPath) {
    TAVRINEL_REQUIRE_REFERENCE(have_program("pdfinfo") && have_program("pdftotext"), "poppler-utils");
    Home home;
    App a = blank_app();
    // 120 rows do not fit on one page, so the page count in the notice and in the file says more
    // than 1 would.
    for (std::uint32_t r = 0; r < 120; ++r) EXPECT_TRUE(a.book.set_input(0, r, 0, "строка" + std::to_string(r + 1)));
    a.reset_view();
    // Tall enough for the print page's buttons under its settings.
    Window w(std::move(a), 1440, 1100);
    // As a user does it: the print page, then its export button.
    Requests asked;
    w.app.run(tavrinel_vizaza::app::cmd::Print{}, asked);
    w.frame();
    ASSERT_TRUE(click_named(w, "Экспорт в PDF…"));
    ASSERT_TRUE(w.app.file_dialog);
    // The export uses the same dialog as a save; this flag is what sends the answer to the PDF
    // writer.
    EXPECT_TRUE(w.app.file_dialog_exports_pdf);
    w.frame();
    EXPECT_TRUE(node_named(w, "Имя файла")) << "the dialog is drawn";
    save_as_named(w, "Печать");
    // The name was typed without an extension, and the export adds its own.
    const fs::path pdf = home.docs() / "Печать.pdf";
    EXPECT_FALSE(w.app.file_dialog);
    EXPECT_FALSE(w.app.file_dialog_exports_pdf);
    ASSERT_TRUE(fs::exists(pdf));
    // The job is built again from the same setup, so the expected number of pages comes from the
    // app and not from the exported file.
    auto job = w.app.scoped_print_job(w.app.scoped_setup(w.app.sheet_setup()));
    ASSERT_TRUE(job);
    const std::size_t pages = (*job)->pages().size();
    ASSERT_GT(pages, 1u);
    ASSERT_TRUE(w.app.notice);
    EXPECT_EQ(w.app.notice->text, "PDF сохранён (" + std::to_string(pages) + " стр.): " + pdf.string());
    // pdfinfo pads its labels with spaces, and the text looked for has to match that padding
    // exactly.
    EXPECT_NE(command_output("pdfinfo '" + pdf.string() + "'").find("Pages:           " + std::to_string(pages)),
              std::string::npos);
    // Takes the first page only and writes the text to standard output, so the first row has to be
    // on page one.
    const std::string text = command_output("pdftotext -f 1 -l 1 '" + pdf.string() + "' - 2>/dev/null");
    EXPECT_NE(text.find("строка1"), std::string::npos) << text;
    EXPECT_FALSE(w.app.saved_path) << "the export is no save";
}

// The same rule as for a refused save: dialog, name and purpose stay, and another folder with
// Enter finishes the export.
TEST(FileDialogHost, APdfExportThatCannotBeWrittenKeepsTheDialogWithTheError) {
    Home home;
    Window w(changed_book());
    w.app.pdf_export_dialog();
    w.app.file_dialog->go(fs::path("/proc"));
    w.frame();
    save_as_named(w, "Печать");
    ASSERT_TRUE(w.app.file_dialog);
    ASSERT_TRUE(w.app.file_dialog->message);
    EXPECT_FALSE(w.app.file_dialog->message->empty());
    EXPECT_TRUE(w.app.file_dialog_exports_pdf) << "the next choice still exports";
    EXPECT_FALSE(fs::exists("/proc/Печать.pdf"));
    w.app.file_dialog->go(home.docs());
    w.frame();
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.file_dialog);
    EXPECT_TRUE(fs::exists(home.docs() / "Печать.pdf"));
    EXPECT_FALSE(w.app.saved_path) << "a PDF is no save of the book";
}

TEST(FileDialogHost, AChosenFileOpensHereOrInANewWindow) {
    TAVRINEL_REQUIRE_REFERENCE(have_openpyxl(), "openpyxl");
    // Blank opens a good file in an empty window, Changed opens it over unsaved work, and Broken
    // offers a file that is no workbook.
    enum Kind { Blank, Changed, Broken };
    struct Case {
        std::string name;
        Kind kind;
    } cases[] = {{"a blank window opens it here", Blank},
                 {"a changed window hands it on", Changed},
                 {"a file that does not open", Broken}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Home home;
        const fs::path file = home.docs() / "Продажи.xlsx";
        if (c.kind == Broken) {
            write_file(file, "не книга");
        } else {
            // A second app writes the file, so the window under test starts without knowing its
            // content or path.
            App maker = blank_app();
            ASSERT_EQ(maker.input_cell(0, 0, "Север"), std::nullopt);
            ASSERT_EQ(maker.input_cell(0, 1, "1250"), std::nullopt);
            ASSERT_TRUE(maker.book.save_xlsx(file.string()));
        }
        Window w(c.kind == Changed ? changed_book() : blank_app());
        w.app.open_dialog();
        w.frame();
        // The file is the only entry in Documents; Down selects it and Enter chooses it.
        w.key(key::Down);
        w.frame();
        w.key(key::Enter);
        const Requests r = w.frame();
        if (c.kind == Broken) {
            ASSERT_TRUE(w.app.file_dialog) << "kept for another choice";
            ASSERT_TRUE(w.app.file_dialog->message);
            EXPECT_FALSE(w.app.file_dialog->message->empty());
            // A failed open is told in two places: a message in the dialog, which stays open, and
            // the failure screen.
            EXPECT_TRUE(w.app.import_failure) << "the failure screen says why";
            EXPECT_FALSE(w.app.saved_path);
            continue;
        }
        EXPECT_FALSE(w.app.file_dialog);
        ASSERT_TRUE(w.app.notice);
        if (c.kind == Blank) {
            EXPECT_EQ(w.app.notice->text, std::string(host::OPENED_TEXT) + file.string());
            EXPECT_EQ(w.app.saved_path, file.string());
            const std::string read = command_output(
                "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
                "print(ws['A1'].value, ws['B1'].value)\" '" +
                file.string() + "'");
            // openpyxl reads the file while the expected text comes from the opened book: «Север
            // 1250» on both sides shows that the cells were really loaded.
            EXPECT_EQ(read, w.app.book.input(0, 0, 0) + " " + w.app.book.input(0, 0, 1) + "\n");
        } else {
            EXPECT_EQ(w.app.notice->text, std::string(host::NEW_WINDOW_TEXT) + file.string());
            // The window does not start another one itself: it puts the path into the frame's
            // Requests and keeps its own unsaved book.
            ASSERT_TRUE(r.new_window);
            EXPECT_EQ(r.new_window->path, file.string());
            EXPECT_EQ(w.app.book.input(0, 0, 0), "42") << "this window keeps its book";
        }
    }
}

TEST(FileDialogHost, AFileNamedInInvalidUtf8IsRefusedInsideTheDialog) {
    Home home;
    // The bytes FF and FE do not occur in valid UTF-8, yet Linux allows them in a file name. The
    // space after them also ends the hex escape.
    const std::string raw = "\xff\xfe книга.xlsx";
    const fs::path file = home.docs() / raw;
    {
        App maker = blank_app();
        ASSERT_EQ(maker.input_cell(0, 0, "7"), std::nullopt);
        // Saved under a plain name and then renamed, because the book cannot be saved to the
        // broken name directly.
        ASSERT_TRUE(maker.book.save_xlsx((home.docs() / "k.xlsx").string()));
        fs::rename(home.docs() / "k.xlsx", file);
    }
    Window w(blank_app());
    w.app.open_dialog();
    w.frame();
    w.key(key::Down);
    w.frame();
    w.key(key::Enter);
    w.frame();
    // The workbook layer takes no such path: the dialog stays with its reason, shown valid.
    ASSERT_TRUE(w.app.file_dialog);
    ASSERT_TRUE(w.app.file_dialog->message);
    EXPECT_NE(w.app.file_dialog->message->find(" / "), std::string::npos) << *w.app.file_dialog->message;
    EXPECT_FALSE(w.app.saved_path);
    // Each of the two bad bytes becomes one replacement character, and the rest of the name stays
    // readable.
    if (w.app.import_failure) EXPECT_EQ(w.app.import_failure->file_name, "\uFFFD\uFFFD книга.xlsx");
    // The failure screen hides the dialog under it, so it is removed before the message is looked
    // for on the screen.
    w.app.import_failure.reset();
    w.frame();
    EXPECT_TRUE(node_named(w, *w.app.file_dialog->message)) << "shown in the dialog";
}

TEST(FileDialogHost, ATextFileReadInTheBackgroundIsNotCalledOpened) {
    Home home;
    std::string table;
    // Lines are added until the table reaches 40,000 bytes, enough for the open to become a
    // background job instead of finishing in the frame.
    for (int n = 1; table.size() < 40'000; ++n) table += std::to_string(n) + ";строка " + std::to_string(n) + "\n";
    write_file(home.docs() / "Большой.csv", table);
    Window w(blank_app());
    w.app.open_dialog();
    w.frame();
    w.key(key::Down);
    w.frame();
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.file_dialog);
    ASSERT_TRUE(w.app.bulk_job) << "read in the background";
    // There may be no notice at all. The text after << is evaluated only when the check fails, and
    // then the notice exists, so the access is valid.
    EXPECT_FALSE(w.app.notice && w.app.notice->text.starts_with(host::OPENED_TEXT)) << w.app.notice->text;
    w.app.bulk_job->shared->held = false;
    // An upper limit for the wait: if the job does not stop, the loop ends after 120 seconds
    // instead of hanging the run.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (w.app.bulk_job && w.app.bulk_job->running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    w.app.poll_bulk(0);
}

// The dialog closes and hands its choice on. The book still has its 42, because the import first
// asks in a dialog of its own.
TEST(FileDialogHost, TheImportsChoiceGoesToTheImport) {
    Home home;
    write_file(home.docs() / "Остатки.csv", "Товар;Кол-во\nБолт;12\n");
    Window w(changed_book());
    w.app.import_text_dialog();
    w.frame();
    w.key(key::Down);
    w.frame();
    w.key(key::Enter);
    w.frame();
    EXPECT_FALSE(w.app.file_dialog);
    EXPECT_FALSE(w.app.file_dialog_imports);
    EXPECT_TRUE(w.app.import_dialog) << "the import's own dialog follows";
    EXPECT_EQ(w.app.book.input(0, 0, 0), "42");
}

// One flag drives the expectations: a good workbook gives a report and closes the dialog, a bad
// one gives no report and leaves the dialog open, still set to compare.
TEST(FileDialogHost, TheComparisonsChoiceIsComparedAndAFailureKeepsItsPurpose) {
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "a file that is no workbook" : "a workbook");
        Home home;
        const fs::path file = home.docs() / "Другая.xlsx";
        if (broken) {
            write_file(file, "не книга");
        } else {
            App other = changed_book();
            // Makes A1 differ, 43 against 42, so that the two books are not the same.
            ASSERT_EQ(other.input_cell(0, 0, "43"), std::nullopt);
            ASSERT_TRUE(other.book.save_xlsx(file.string()));
        }
        Window w(changed_book());
        w.app.open_compare_pick();
        w.frame();
        w.key(key::Down);
        w.frame();
        w.key(key::Enter);
        w.frame();
        EXPECT_EQ(w.app.file_dialog.has_value(), broken);
        EXPECT_EQ(w.app.file_dialog_compares, broken) << "the next choice still compares";
        EXPECT_EQ(w.app.compare_report.has_value(), !broken);
        if (broken) {
            ASSERT_TRUE(w.app.file_dialog->message);
            EXPECT_FALSE(w.app.file_dialog->message->empty());
        }
        EXPECT_EQ(w.app.book.input(0, 0, 0), "42");
    }
}

TEST(FileDialogHost, UnderTheImportFailureTheDialogIsNeitherDrawnNorAnswered) {
    Home home;
    Window w(changed_book());
    w.app.save_as_dialog();
    w.frame();
    ASSERT_TRUE(node_named(w, "Имя файла"));
    // Put in place by hand over an open dialog, with no real file behind it.
    w.app.import_failure = App::ImportFailure{"x.xlsx", "не книга / not a workbook", "/nowhere/x.xlsx"};
    w.frame();
    EXPECT_FALSE(node_named(w, "Имя файла"));
    // Both the typing and the Enter have to be lost: the offered name stays «Книга1», and no file
    // of that name appears.
    w.type("Книга");
    w.key(key::Enter);
    w.frame();
    EXPECT_TRUE(w.app.file_dialog) << "not answered";
    EXPECT_EQ(w.app.file_dialog->name, "Книга1");
    EXPECT_FALSE(fs::exists(home.docs() / "Книга1.xlsx"));
    // The dialog was kept in the app the whole time, so it comes back without being opened again.
    w.app.import_failure.reset();
    w.frame();
    EXPECT_TRUE(node_named(w, "Имя файла")) << "drawn again once the screen is gone";
}

TEST(FileDialogHost, ACopiedPathGoesToTheClipboard) {
    Home home;
    // The content does not matter, since the file is selected and not opened.
    write_file(home.docs() / "a.xlsx", "x");
    Window w(blank_app());
    w.app.open_dialog();
    w.frame();
    w.key(key::Down);
    w.frame();
    w.key('c', ctrl);
    const Requests r = w.frame();
    // The path leaves the window in the frame's Requests, whole and not just the name.
    ASSERT_TRUE(r.clipboard);
    EXPECT_EQ(*r.clipboard, (home.docs() / "a.xlsx").string());
    ASSERT_TRUE(w.app.file_dialog);
    // The request has to be cleared with the handover, or the next frame would put the path on the
    // clipboard again.
    EXPECT_FALSE(w.app.file_dialog->copy_request) << "handed over once";
}

}  // namespace TAVRINEL_FILE_LOCAL
