// The text import in the window: the dialog opened at once or through a
// job, re-parses, the sheet and workbook imports on the job thread, their
// undo step, and the names of imported sheets.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/app_support.h"
#include "tavrinel-vizaza/app/import/jobs.h"
#include "tavrinel-vizaza/app/import/source.h"
#include "tavrinel-vizaza/main/headless.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
namespace imp = tavrinel_vizaza::app::import;
namespace ti = tavrinel_vizaza::text_import;
using headless::Headless;

// A scratch folder that lives as long as the test and is removed with all its files.
struct Folder {
    fs::path dir = scratch("-import");
    Folder() { fs::create_directories(dir); }
    ~Folder() { fs::remove_all(dir); }
    std::string file(const std::string& name, const std::string& bytes) const {
        // Truncates a file that exists, which the re-parse test needs to swap the content under
        // the same name. The temporary stream is closed at the end of the statement, before the
        // path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    }
};

std::unique_ptr<Headless> window() {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto made = Headless::create(800, 600, 1);
    EXPECT_TRUE(made) << made.error();
    (*made)->frame();
    return std::move(*made);
}

// Lines "N;текст N" until the text has `size` bytes, the last one padded.
std::string table_of(std::size_t size) {
    std::string out;
    // Writes whole lines until the size is reached or passed; the text is then cut to one byte
    // less and closed with a line end, so its length is exactly `size`. That size must be at least
    // 1, or size - 1 would wrap around.
    for (int n = 1; out.size() < size; ++n) out += std::to_string(n) + ";строка " + std::to_string(n) + "\n";
    out.resize(size - 1);
    out += '\n';
    return out;
}

// The job's end applied at once, before a frame could say something else.
bool settle(App& a) {
    // A job started under hold_jobs has to be let go first, or the wait below would only run out
    // its time.
    if (a.bulk_job) a.bulk_job->shared->held = false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Waits without drawing a frame and gives up after 120 seconds, so a stuck job fails the test
    // instead of hanging it. With no job there is no wait.
    while (a.bulk_job && a.bulk_job->running() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return a.poll_bulk(0);
}

// An absent notice reads as an empty string, so a test can compare it without first checking that
// there is one.
std::string notice(const App& a) {
    return a.notice ? a.notice->text : std::string();
}

TEST(ImportOpen, SmallFilesAtOnceLargeOnesThroughTheReadingJob) {
    Folder f;
    auto h = window();
    App& a = h->app();
    // The two sizes lie on either side of the border: 32,767 bytes are read at once and 32,768 go
    // through the job.
    const std::string small = f.file("small.csv", table_of(32'767));
    ASSERT_FALSE(a.open_import(small));
    EXPECT_FALSE(a.bulk_job);
    ASSERT_TRUE(a.import_dialog);
    EXPECT_EQ(a.import_dialog->bytes->size(), 32'767u);

    // Cleared so that the checks below cannot find the dialog of the small file.
    a.import_dialog.reset();
    const std::string large = f.file("large.csv", table_of(32'768));
    // Holding the job makes the state in between certain: the job exists and the dialog does not.
    // Without the hold a fast read could end before the checks.
    a.hold_jobs = true;
    ASSERT_FALSE(a.open_import(large));
    ASSERT_TRUE(a.bulk_job);
    EXPECT_EQ(a.bulk_job->name, imp::PREVIEW_JOB_NAME);
    EXPECT_FALSE(a.import_dialog);
    ASSERT_TRUE(settle(a));
    ASSERT_TRUE(a.import_dialog);
    EXPECT_EQ(a.import_dialog->path, large);
    EXPECT_EQ(a.import_dialog->bytes->size(), 32'768u);
    EXPECT_EQ(notice(a), imp::PREVIEW_READY_TEXT);
}

TEST(ImportOpen, Refusals) {
    Folder f;
    App a = blank_app();
    // The folder has the extension of a text file, so it can be refused only for what it is, not
    // for its name.
    fs::create_directories(f.dir / "folder.csv");
    const std::string missing = (f.dir / "нет.csv").string();
    struct Case {
        const char* shows;
        std::string path;
        std::string error;
    } cases[] = {
        {"a directory", (f.dir / "folder.csv").string(), std::string(imp::ONLY_REGULAR_TEXT)},
        {"a missing file", missing, missing + ": No such file or directory"},
        {"a FIFO", (f.dir / "pipe.csv").string(), std::string(imp::ONLY_REGULAR_TEXT)},
        {"/dev/zero", "/dev/zero", std::string(imp::ONLY_REGULAR_TEXT)},
    };
    // Takes the FIFO's path from the table, so the index must follow if the cases are reordered.
    // Nothing writes to the pipe: a plain open for reading would block here forever, just as a
    // read of /dev/zero would never reach an end. Both must be refused by their kind before any
    // reading.
    ASSERT_EQ(::mkfifo(cases[2].path.c_str(), 0600), 0);
    for (const auto& c : cases) {
        auto refused = a.open_import(c.path);
        ASSERT_TRUE(refused) << c.shows;
        EXPECT_EQ(*refused, c.error) << c.shows;
        EXPECT_FALSE(a.import_dialog) << c.shows;
        EXPECT_FALSE(a.bulk_job) << c.shows;
    }
}

TEST(ImportOpen, AReparseReadsTheBytesOfTheOpening) {
    Folder f;
    App a = blank_app();
    const std::string path = f.file("a.csv", "a;b\nc;d\n");
    ASSERT_FALSE(a.open_import(path));
    // The file now holds something else on disk. A re-parse that read it again would skip its only
    // row and find none, while the bytes kept from the opening give "c" and "d".
    f.file("a.csv", "x,y,z\n");
    // A copy, so that the dialog's own options change only through the re-parse, which is checked
    // below.
    ti::Options o = a.import_dialog->options;
    o.skip_rows = 1;
    ASSERT_FALSE(a.reparse_import_interactive(*a.import_dialog, o));
    EXPECT_EQ(*a.import_dialog->rows, (imp::Rows{{"c", "d"}}));
    EXPECT_EQ(a.import_dialog->options, o);
    // The encoding picked by hand keeps the detected one's label.
    o.encoding = ti::Encoding::Koi8R;
    ASSERT_FALSE(a.reparse_import_interactive(*a.import_dialog, o));
    EXPECT_EQ(a.import_dialog->detected_label(), "определено: UTF-8");
}

TEST(ImportSheet, NamesOfImportedSheets) {
    // Each letter takes two bytes in UTF-8, so cutting two bytes off the string further down
    // removes exactly one letter.
    const std::string base28 = "абвгдеёжзийклмнопрстуфхцчшщъ";  // 28 letters
    // A free name keeps up to 28 letters of the file name. On a clash a number is added and the
    // base is shortened to fit: 27 letters and the 4 characters of " (2)" make 31. Names clash
    // regardless of case, in Cyrillic too, but the new sheet keeps the case of the file name.
    struct Case {
        const char* shows;
        std::vector<std::string> sheets;
        std::string path;
        std::string name;
    } cases[] = {
        {"replaced characters", {"Лист1"}, "/d/[план] итоги.csv", "_план_ итоги"},
        {"a clash in another case", {"Лист1", "_ПЛАН_ ИТОГИ"}, "/d/[план] итоги.csv", "_план_ итоги (2)"},
        {"the base cut to 28", {"Лист1"}, "/d/" + base28 + "эюя.csv", base28},
        {"27 of the base and (2)",
         {"Лист1", base28},
         "/d/" + base28 + ".csv",
         base28.substr(0, base28.size() - 2) + " (2)"},
        {"no file name", {"Лист1"}, "/d/", "Импорт"},
        {"Импорт taken twice", {"Импорт", "Импорт (2)"}, "/d/", "Импорт (3)"},
        {"the last extension only", {"Лист1"}, "/d/data.backup.csv", "data.backup"},
        {"a name that is an extension", {"Лист1"}, "/d/.csv", ".csv"},
        {"every forbidden character", {"Лист1"}, "/d/a:b*c?d\\e.csv", "a_b_c_d_e"},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        // The first name goes to the sheet a blank application already has, and the others are
        // added after it.
        if (a.book.sheet_name(0) != c.sheets[0]) ASSERT_TRUE(a.book.rename_sheet(0, c.sheets[0])) << c.shows;
        for (std::size_t i = 1; i < c.sheets.size(); ++i) ASSERT_TRUE(a.book.add_sheet(c.sheets[i])) << c.shows;
        EXPECT_EQ(a.csv_sheet_name(c.path), c.name) << c.shows;
    }
}

TEST(ImportSheet, TheSuffixForTenLeavesTwentySixOfTheBase) {
    const std::string base = "ABCDEFGHIJKLMNOPQRSTUVWXYZab";  // 28
    App a = blank_app();
    ASSERT_TRUE(a.book.rename_sheet(0, base));
    // Takes every name from (2) to (9), each of 27 + 4 = 31 characters. The next suffix, " (10)",
    // is one character longer, so one more letter of the base has to go: 26 + 5 is 31 again.
    for (int n = 2; n <= 9; ++n) ASSERT_TRUE(a.book.add_sheet(base.substr(0, 27) + " (" + std::to_string(n) + ")"));
    EXPECT_EQ(a.csv_sheet_name("/d/" + base + ".csv"), base.substr(0, 26) + " (10)");
}

TEST(ImportSheet, ForegroundImportIsOneUndoStep) {
    Folder f;
    App a = blank_app();
    ASSERT_FALSE(a.open_import(f.file("остатки.csv", "Артикул;Количество\n1001;120\n")));
    ASSERT_FALSE(a.confirm_import());
    EXPECT_FALSE(a.import_dialog);
    ASSERT_EQ(a.book.sheet_count(), 2u);
    EXPECT_EQ(a.active_sheet, 1u);
    EXPECT_EQ(a.book.sheet_name(1), "остатки");
    EXPECT_EQ(a.book.text(1, 1, 1), "120");
    // The header line is counted as a row like the other.
    EXPECT_EQ(notice(a), "Импортировано строк: 2 — лист «остатки»");
    EXPECT_EQ(a.undo_name_list(), std::vector<std::string>{"Импорт текста"});
    // Adding the sheet, filling it and switching to it must all go back in this one step, which
    // the sheet count and the active sheet then show.
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.sheet_count(), 1u);
    EXPECT_EQ(a.active_sheet, 0u);
}

TEST(ImportSheet, BackgroundImportCancelAndUndo) {
    Folder f;
    auto h = window();
    App& a = h->app();
    // The import starts from the second sheet, so that after the undo a return to where the user
    // was differs from a fall back to the first sheet.
    ASSERT_TRUE(a.book.add_sheet("Второй"));
    a.after_sheet_op(1, {});
    // 4,096 cells: the import runs as a job.
    std::string text;
    for (int r = 0; r < 1024; ++r) text += std::to_string(r) + ";a;b;c\n";
    // The text has only about 10,000 bytes, well under the 32,768 that need a reading job, so the
    // dialog is there at once. It is the number of cells that sends the import itself to a job.
    ASSERT_FALSE(a.open_import(f.file("данные.csv", text)));
    // Kept from before the import, to show that a cancel brings the dialog back with the same
    // choices.
    const ti::Options options = a.import_dialog->options;

    a.hold_jobs = true;
    ASSERT_FALSE(a.confirm_import());
    ASSERT_TRUE(a.bulk_job);
    EXPECT_EQ(a.bulk_job->name, imp::SHEET_JOB_NAME);
    EXPECT_FALSE(a.import_dialog);
    // A second job is refused and changes nothing.
    EXPECT_EQ(a.start_import_csv(f.file("b.csv", "x\n")), std::optional<std::string>(app::JOB_BUSY_TEXT));
    // The line before has created b.csv, so the refusal is for the running job and not for a
    // missing file.
    EXPECT_EQ(a.open_import(f.dir.string() + "/b.csv"), std::optional<std::string>(app::JOB_BUSY_TEXT));
    EXPECT_EQ(a.bulk_job->name, imp::SHEET_JOB_NAME);
    // Requested while the job is still held, so the import cannot finish before it sees the
    // cancel.
    a.bulk_job->cancel->request();
    ASSERT_TRUE(settle(a));
    EXPECT_EQ(notice(a), app::DISCARDED_TEXT);
    ASSERT_TRUE(a.import_dialog) << "the dialog comes back";
    EXPECT_EQ(a.import_dialog->options, options);
    EXPECT_EQ(a.book.sheet_count(), 2u);

    // The dialog that came back must work like a new one: it is confirmed again without opening
    // the file a second time.
    a.hold_jobs = false;
    ASSERT_FALSE(a.confirm_import());
    ASSERT_TRUE(settle(a));
    EXPECT_EQ(notice(a), imp::SHEET_IMPORTED_TEXT);
    ASSERT_EQ(a.book.sheet_count(), 3u);
    EXPECT_EQ(a.book.sheet_name(2), "данные");
    EXPECT_EQ(a.active_sheet, 2u);
    EXPECT_EQ(a.book.text(2, 1023, 0), "1023");
    ASSERT_FALSE(a.undo_name_list().empty());
    // The newest step stands first in the list, and the next undo takes that one.
    EXPECT_EQ(a.undo_name_list().front(), imp::SHEET_JOB_NAME);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.sheet_count(), 2u);
    EXPECT_EQ(a.active_sheet, 1u);
}

TEST(ImportBook, ReportTsvInTheForegroundAndInTheBackground) {
    Folder f;
    // One size stays below BACKGROUND_BYTES and the other lies above it; the result must be the
    // same on both ways.
    for (const std::size_t size : {1'000u, 40'000u}) {
        auto h = window();
        App& a = h->app();
        std::string text;
        // The second field repeats the row number after a zero, so row 1 holds "1" and "01". The
        // first becomes a number, while the second has to stay text and gets the apostrophe
        // checked below.
        for (int r = 0; text.size() < size; ++r) text += std::to_string(r) + "\t0" + std::to_string(r) + "\n";
        text.resize(size - 1);
        text += '\n';
        const std::string path = f.file("report.TSV", text);
        ASSERT_FALSE(a.open_path_interactive(path)) << size;
        EXPECT_EQ(a.bulk_job.has_value(), size >= imp::BACKGROUND_BYTES) << size;
        if (a.bulk_job) {
            EXPECT_EQ(a.bulk_job->name, imp::BOOK_JOB_NAME);
            ASSERT_TRUE(h->finish_job());
        }
        EXPECT_EQ(notice(a), imp::BOOK_IMPORTED_TEXT) << size;
        // The imported book counts as changed and has no path of its own, so a later save cannot
        // take the text file for its target.
        EXPECT_TRUE(a.dirty) << size;
        EXPECT_FALSE(a.saved_path) << size;
        EXPECT_EQ(a.doc_name(), "report.TSV") << size;
        EXPECT_EQ(a.book.text(0, 1, 0), "1") << size;
        EXPECT_EQ(a.book.input(0, 1, 1), "'01") << size;
        ASSERT_FALSE(a.recent_queue.empty());
        EXPECT_EQ(a.recent_queue.back().path, path);
    }
}

TEST(ImportBook, AFailedImportLeavesTheWorkbook) {
    Folder f;
    App a = blank_app();
    // Set on the book itself and not through the application, so `dirty` could become true only
    // through the import.
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "было"));
    std::string wide;
    // 20,000 separators make 20,001 fields, past the 16,384 that one row may have.
    for (int c = 0; c < 20'000; ++c) wide += "x;";
    auto refused = a.import_csv(f.file("wide.csv", wide + "\n"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, imp::SHEET_SIZE_TEXT);
    EXPECT_EQ(a.book.input(0, 0, 0), "было");
    EXPECT_FALSE(a.dirty);
}

}  // namespace TAVRINEL_FILE_LOCAL

namespace TAVRINEL_FILE_LOCAL {

// An opened text file shows its cells whole: text columns widen as the
// date columns do.
TEST(ImportBook, TextColumnsWidenToTheirCells) {
    Folder f;
    auto h = window();
    App& a = h->app();
    const std::string path = f.file("cities.csv",
                                    "Город;Жители;Дата\nСанкт-Петербург;5600000;15.01.2024\nНижний Новгород;1200000;"
                                    "28.02.2024\n");
    ASSERT_FALSE(a.open_path_interactive(path));
    // Read before the frame, because the columns are widened while drawing. At this point all
    // columns still have the standard width, so this one value serves for columns 0, 2 and 3
    // below.
    const float before = a.col_axes[0].size_of(0);
    h->frame();
    EXPECT_GT(a.col_axes[0].size_of(0), before) << "the city names";
    EXPECT_GT(a.col_axes[0].size_of(2), before) << "the dates";
    // Typing keeps its rule: a typed text runs on into the empty cells beside it.
    ASSERT_FALSE(a.input_cell(5, 3, "Санкт-Петербург, Невский проспект"));
    h->frame();
    EXPECT_EQ(a.col_axes[0].size_of(3), before);
}

}  // namespace TAVRINEL_FILE_LOCAL
