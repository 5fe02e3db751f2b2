// The PDF of the print scope: its pages against the job's, the export
// dialog's proposal, and the private file the print program is handed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include "app/app_support.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;

// The initializer runs before any test in this file. The last argument 0 keeps a folder already
// set in the environment, so a caller can choose other fonts.
const bool fonts_found = [] {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    return true;
}();

bool have_program(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Rows are numbered from one in the texts: row index 0 holds "строка1" in column 0 and "справа1"
// in column 5. The checks are EXPECT because ASSERT returns without a value and cannot stand in a
// function that returns an App.
App printable() {
    App a = blank_app();
    for (std::uint32_t r = 0; r < 120; ++r) {
        EXPECT_TRUE(a.book.set_input(0, r, 0, "строка" + std::to_string(r + 1)));
        EXPECT_TRUE(a.book.set_input(0, r, 5, "справа" + std::to_string(r + 1)));
    }
    EXPECT_TRUE(a.book.add_sheet("Второй"));
    EXPECT_TRUE(a.book.set_input(1, 0, 0, "второйлист"));
    a.reset_view();
    return a;
}

// "Pages: N" and each "Page i size: W x H pts" line of pdfinfo.
struct PdfInfo {
    std::size_t pages = 0;
    std::vector<std::pair<double, double>> sizes;
};

// Giving pdfinfo a page range makes it print a size line for each page instead of a single one. If
// the program fails, its output is empty and the result is zero pages with no sizes.
PdfInfo pdf_info(const fs::path& pdf) {
    PdfInfo out;
    const std::string text = command_output("pdfinfo -f 1 -l 100000 '" + pdf.string() + "' 2>/dev/null");
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("Pages:")) out.pages = std::stoul(line.substr(6));
        double w = 0, h = 0;
        int page = 0;
        // All three values must convert. A line such as "Page 1 rot: 0" stops after the number and
        // yields 1, so it is passed over. A blank in the format matches any run of spaces.
        if (std::sscanf(line.c_str(), "Page %d size: %lf x %lf", &page, &w, &h) == 3) out.sizes.emplace_back(w, h);
    }
    return out;
}

// Pages count from one here. With -layout, cells of one row stay on one text line with spaces
// between them, which the row searches below rely on.
std::string page_text(const fs::path& pdf, std::size_t page) {
    return command_output("pdftotext -layout -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                          pdf.string() + "' - 2>/dev/null");
}

TEST(PdfExport, PagesAndSizesAreTheJobs) {
    TAVRINEL_REQUIRE_REFERENCE(have_program("pdfinfo") && have_program("qpdf"), "poppler-utils, qpdf");
    struct Case {
        const char* name;
        std::function<void(App&)> scope;
    };
    const Case cases[] = {
        {"the sheet", [](App&) {}},
        {"the sheet in landscape on A3",
         [](App& a) {
             print::SheetSetup s = a.sheet_setup();
             s.landscape = true;
             s.paper = 2;
             a.set_page_setup(s);
         }},
        {"the workbook", [](App& a) { a.pdf_workbook = true; }},
    };
    for (const Case& c : cases) {
        App a = printable();
        c.scope(a);
        const fs::path pdf = scratch(".pdf");
        const auto pages = a.export_print_pdf(pdf.string());
        ASSERT_TRUE(pages) << c.name << ": " << pages.error();
        // The job is built again from the same scope and serves as the expected value, so the test
        // follows the layout rules rather than fixed page counts.
        auto job = a.scoped_print_job(a.scoped_setup(a.sheet_setup()));
        ASSERT_TRUE(job);
        EXPECT_EQ(*pages, (*job)->pages().size()) << c.name;
        // qpdf exits with a code other than 0 for warnings as well as errors, so a file that
        // merely can be repaired fails too.
        EXPECT_EQ(std::system(("qpdf --check '" + pdf.string() + "' >/dev/null 2>&1").c_str()), 0) << c.name;
        const PdfInfo info = pdf_info(pdf);
        ASSERT_EQ(info.pages, *pages) << c.name;
        // Both counts must match before the loops, since one index walks the sizes read from the
        // file and the pages of the job.
        ASSERT_EQ(info.sizes.size(), *pages) << c.name;
        for (std::size_t i = 0; i < info.sizes.size(); ++i) {
            EXPECT_NEAR(info.sizes[i].first, (*job)->pages()[i].page_width, 0.5) << c.name << " page " << i;
            EXPECT_NEAR(info.sizes[i].second, (*job)->pages()[i].page_height, 0.5) << c.name << " page " << i;
        }
        // Each page holds the first and last rows the job puts on it.
        for (std::size_t i = 0; i < info.sizes.size() && !a.pdf_workbook; ++i) {
            const std::string text = page_text(pdf, i + 1);
            const auto& p = (*job)->pages()[i];
            // A page that starts further right does not carry column 0, so the "строка" texts are
            // not on it.
            if (p.col_first != 0) continue;
            // The space after the number ends it: for row_first 0 the search is "строка1 ", which
            // "строка10" cannot satisfy.
            EXPECT_NE(text.find("строка" + std::to_string(p.row_first + 1) + " "), std::string::npos)
                << c.name << " page " << i;
            EXPECT_NE(text.find("строка" + std::to_string(p.row_last + 1)), std::string::npos)
                << c.name << " page " << i;
        }
        fs::remove(pdf);
    }
}

TEST(PdfExport, ASelectionPrintsOnlyItsCellsOverStoredAreas) {
    TAVRINEL_REQUIRE_REFERENCE(have_program("pdftotext"), "poppler-utils");
    App a = printable();
    // A false result means success here: the call hands back an error when it refuses. The stored
    // area is column 0 of all 120 rows, and the selection below lies wholly outside it.
    ASSERT_FALSE(a.set_print_area(grid::Range::make(0, 0, 119, 0)));
    a.print_scope.selection = grid::Range::make(10, 5, 12, 5);
    const fs::path pdf = scratch(".pdf");
    const auto pages = a.export_print_pdf(pdf.string());
    ASSERT_TRUE(pages) << pages.error();
    EXPECT_EQ(*pages, 1u);
    const std::string text = page_text(pdf, 1);
    for (const char* shown : {"справа11", "справа12", "справа13"})
        EXPECT_NE(text.find(shown), std::string::npos) << text;
    // These are the nearest neighbours of the selection: the same row in another column, and the
    // rows just above and below.
    for (const char* hidden : {"строка11", "справа10", "справа14"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << text;
    fs::remove(pdf);
}

TEST(PdfExport, RefusalsLeaveNothingWritten) {
    struct Case {
        const char* name;
        std::function<std::string(App&)> target;
        // Left empty where the message comes from the system; the test then asks only that some
        // text is given.
        std::string error_starts;
    };
    const fs::path book_file = scratch(".xlsx");
    // A file cannot be created under /proc even by root, so that case holds whatever user runs the
    // tests.
    const Case cases[] = {
        {"no sheet chosen",
         [](App& a) {
             a.pdf_workbook = true;
             a.print_sheets = std::vector<std::uint32_t>{};
             return scratch(".pdf").string();
         },
         "Выберите хотя бы один лист для печати"},
        {"a read-only folder", [](App&) { return std::string("/proc/vizaza-print.pdf"); }, ""},
        {"a missing folder", [](App&) { return (scratch("") / "нет" / "out.pdf").string(); }, ""},
        {"over the open workbook",
         [&](App& a) {
             // The workbook is really written, so there are bytes on disk to compare after the
             // refusal.
             EXPECT_TRUE(a.book.save_xlsx(book_file.string()));
             a.saved_path = book_file.string();
             return book_file.string();
         },
         "PDF нельзя записать поверх открытой книги"},
    };
    for (const Case& c : cases) {
        App a = printable();
        // The target runs first because it may save the workbook and set the scope; the state of
        // the path is recorded after that and before the export.
        const std::string path = c.target(a);
        const bool existed = fs::exists(path);
        const std::string before = existed ? read_all(path) : std::string();
        const auto pages = a.export_print_pdf(path);
        ASSERT_FALSE(pages) << c.name;
        EXPECT_FALSE(pages.error().empty()) << c.name;
        if (!c.error_starts.empty())
            EXPECT_TRUE(pages.error().starts_with(c.error_starts)) << c.name << ": " << pages.error();
        EXPECT_EQ(fs::exists(path), existed) << c.name;
        if (existed) EXPECT_EQ(read_all(path), before) << c.name;
    }
    fs::remove(book_file);
}

TEST(PdfExportDialog, ProposesTheNameWithoutItsLastExtension) {
    struct Case {
        std::optional<std::string> saved;
        bool workbook;
        std::string name;
        std::string title;
    };
    // Only the last extension goes: "отчёт.2024.xlsx" gives "отчёт.2024". A leading dot does not
    // start an extension, so ".xlsx" stays whole, and a book never saved takes its default name.
    const Case cases[] = {
        {"/tmp/отчёт.2024.xlsx", false, "отчёт.2024", "Экспорт листа в PDF"},
        {"/tmp/.xlsx", false, ".xlsx", "Экспорт листа в PDF"},
        {"/tmp/..", false, "..", "Экспорт листа в PDF"},
        {std::nullopt, true, "Книга1", "Экспорт книги в PDF"},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        a.saved_path = c.saved;
        a.pdf_workbook = c.workbook;
        a.file_view = a.file_view_print = true;
        a.open_print();
        // Set again after open_print(), so the scope of the case holds whatever opening the print
        // view does to it.
        a.pdf_workbook = c.workbook;
        a.pdf_export_dialog();
        ASSERT_TRUE(a.file_dialog);
        EXPECT_EQ(a.file_dialog->options.file_name, c.name) << c.name;
        EXPECT_EQ(a.file_dialog->options.title, c.title) << c.name;
        EXPECT_EQ(a.file_dialog->options.filter.label, "PDF (.pdf)");
        EXPECT_EQ(a.file_dialog->options.filter.extensions, std::vector<std::string>{"pdf"});
        EXPECT_TRUE(a.file_dialog_exports_pdf);
        EXPECT_FALSE(a.file_view);
        EXPECT_FALSE(a.print_view);
    }
}

TEST(PdfExportDialog, AChosenPathIsWrittenAndAFailureKeepsThePurpose) {
    App a = printable();
    a.pdf_export_dialog();
    const auto failed = a.pdf_picked("/proc/нет.pdf");
    // The answer has three states: false for a failed write, true for a written file, and empty
    // when the dialog was not opened for a PDF.
    ASSERT_TRUE(failed && !*failed);
    // The purpose outlives a failure, so the next path picked is still taken as a PDF export.
    EXPECT_TRUE(a.file_dialog_exports_pdf);
    const fs::path pdf = scratch(".pdf");
    const auto done = a.pdf_picked(pdf.string());
    ASSERT_TRUE(done && *done);
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_FALSE(a.file_dialog_exports_pdf);
    // Success cleared the purpose, so the same path now gets the empty answer.
    EXPECT_FALSE(a.pdf_picked(pdf.string()));
    fs::remove(pdf);
}

// The PDF files in the folder.
std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> out;
    // The folder's own lock files are the temporary folder's, not prints.
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".pdf") out.push_back(e.path());
    // Directory order is unspecified; the callers compare whole lists only where at most one file
    // is expected.
    return out;
}

TEST(PrintFlow, TwoPrintsWriteTwoPrivateFilesBothGoneAfterTheHandOff) {
    const fs::path folder = scratch("-print");
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    App a = printable();
    a.print_folder = folder.string();
    std::vector<std::string> handed;
    for (int i = 0; i < 2; ++i) {
        app::Requests r;
        // prepare_print() returns an error text or nothing, so false means the file is ready and
        // the request is filled.
        ASSERT_FALSE(a.prepare_print(r));
        ASSERT_TRUE(r.print_pdf);
        EXPECT_EQ(r.print_pdf->title, a.doc_name());
        struct stat st {};
        // lstat does not follow links, so a symbolic link at this path would fail the regular file
        // check.
        ASSERT_EQ(::lstat(r.print_pdf->path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // On the second pass a count of one also shows that the first file did not linger.
        EXPECT_EQ(files_in(folder).size(), 1u);
        handed.push_back(r.print_pdf->path);
        // No error is passed, meaning the print program took the file; the call then deletes it.
        a.print_handed(r.print_pdf->path, std::nullopt);
        EXPECT_TRUE(files_in(folder).empty());
    }
    // The first file is already gone when the second is made, so the names differ by their own
    // making and not because the old one was taken.
    EXPECT_NE(handed[0], handed[1]);
    fs::remove_all(folder);
}

TEST(PrintFlow, ASecondPrintInOneFrameReplacesTheFirstAndItsFile) {
    const fs::path folder = scratch("-print");
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    App a = printable();
    a.print_folder = folder.string();
    app::Requests r;
    ASSERT_FALSE(a.prepare_print(r));
    // Copied, because the second prepare_print() replaces the request that owns the string.
    const std::string first = r.print_pdf->path;
    ASSERT_FALSE(a.prepare_print(r));
    EXPECT_NE(r.print_pdf->path, first);
    EXPECT_EQ(files_in(folder), std::vector<fs::path>{r.print_pdf->path});
    // A failed hand-off deletes the file as well, and its text reaches the user unchanged as an
    // error notice.
    a.print_handed(r.print_pdf->path, std::string("нет программы для печати PDF (код 2)"));
    EXPECT_TRUE(files_in(folder).empty());
    ASSERT_TRUE(a.notice);
    EXPECT_TRUE(a.notice->error);
    EXPECT_EQ(a.notice->text, "нет программы для печати PDF (код 2)");
    fs::remove_all(folder);
}

TEST(PrintFlow, AFailedExportLeavesNoRequestAndNoFile) {
    const fs::path folder = scratch("-print");
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    App a = printable();
    a.print_folder = folder.string();
    a.pdf_workbook = true;
    // An empty list of sheets with the workbook scope makes the export refuse before there is
    // anything to print.
    a.print_sheets = std::vector<std::uint32_t>{};
    app::Requests r;
    const auto failed = a.prepare_print(r);
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, print::NO_SHEETS_TEXT);
    EXPECT_FALSE(r.print_pdf);
    EXPECT_TRUE(files_in(folder).empty());
    fs::remove_all(folder);
}

TEST(PrintFlow, ALinkPlantedAtAPredictableNameIsNeverFollowed) {
    const fs::path victim = scratch("-victim.txt");
    write_all(victim, "чужое");
    // The names a print once wrote to, in the shared folder.
    const fs::path planted = fs::temp_directory_path() / ("quobrix-print-" + std::to_string(::getpid()) + ".pdf");
    const fs::path planted_too = fs::temp_directory_path() / ("vizaza-print-" + std::to_string(::getpid()) + ".pdf");
    // create_symlink throws if the name exists, so links left by an earlier run with the same
    // process id go first.
    fs::remove(planted);
    fs::remove(planted_too);
    fs::create_symlink(victim, planted);
    fs::create_symlink(victim, planted_too);
    App a = printable();
    app::Requests r;
    ASSERT_FALSE(a.prepare_print(r));
    ASSERT_TRUE(r.print_pdf);
    // print_folder is left unset here, so this checks the default place: a folder of its own, not
    // the shared temporary folder itself.
    EXPECT_NE(fs::path(r.print_pdf->path).parent_path(), fs::temp_directory_path());
    a.print_handed(r.print_pdf->path, std::nullopt);
    EXPECT_EQ(read_all(victim), "чужое");
    // The link still stands, so the print neither wrote through it nor replaced it with its own
    // file.
    EXPECT_TRUE(fs::is_symlink(planted));
    // Removing a link leaves its target, so the victim file is deleted separately.
    fs::remove(planted);
    fs::remove(planted_too);
    fs::remove(victim);
}

}  // namespace TAVRINEL_FILE_LOCAL
