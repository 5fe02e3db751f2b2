// Printing what a user or a file can push past the limits: page and break
// counts, page settings no program writes, and PDF targets that cannot take
// the file.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

#include "app/dialog_clicks.h"
#include "testing/reference.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace frame_test;

// Pushes printing past its limits and checks that the result is either clamped and printable or a
// refusal that leaves nothing behind. The helpers build a workbook with many pages, full break
// lists, or page settings replaced in a saved file; the tests then run it through pagination, PDF
// export, the print view and, for files, the program's command line. Refusals are checked from
// both sides: the error text, and the unchanged state, whether that is the break lists and
// history, the folder's names or the workbook's bytes.
constexpr char TOO_MANY_PAGES[] = "Слишком много страниц печати; задайте меньшую область / print page limit exceeded";
constexpr char TOO_MANY_BREAKS[] = "не больше 1026 разрывов, как в Excel / at most 1026 breaks";

// Both ends are included: counting(1, 999) gives 999 breaks, which cut 1,000 rows into single-row
// pages.
std::vector<std::uint32_t> counting(std::uint32_t from, std::uint32_t to) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = from; i <= to; ++i) out.push_back(i);
    return out;
}

// A page a row and a column: 1,000 rows by 100 columns make 100,000 pages
// with breaks well inside the kernel's 1,026 a list.
App pages_of(const std::string& areas) {
    // The middle argument of set_page_breaks picks the list, 1 for rows and 0 for columns. 999 row
    // breaks and 99 column breaks over $A$1:$CV$1000, which is 100 columns wide, give 1,000 × 100
    // pages.
    App a = blank_app();
    EXPECT_TRUE(a.book.set_input(0, 0, 0, "первая"));
    EXPECT_TRUE(a.book.set_page_breaks(0, 1, counting(1, 999)));
    EXPECT_TRUE(a.book.set_page_breaks(0, 0, counting(1, 99)));
    auto set = a.book.set_print_ranges(0, areas, "");
    EXPECT_TRUE(set) << set.error();
    // The book was filled directly, not through the App's own commands, so the view is reset to
    // match it.
    a.reset_view();
    return a;
}

// The files of the folder but the save locks the kernel keeps beside a target.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (!e.path().filename().string().starts_with(".quobrix-lock-")) out.push_back(e.path().filename().string());
    // Directory order is unspecified; sorting lets two listings be compared with ==.
    std::ranges::sort(out);
    return out;
}

TEST(PrintLimits, AHundredThousandPagesAreTakenAndOneMoreIsTheKernelsRefusal) {
    struct Case {
        const char* name;
        std::string areas;
        std::optional<std::size_t> pages;  // none: refused
    };
    // CZ is column 104 and row 1200 lies beyond row 1000, so the single cell forms a page of its
    // own and the total becomes 100,001.
    const Case cases[] = {
        {"100,000 pages", "$A$1:$CV$1000", 100'000},
        // The second area's cell lies past every break: one page more.
        {"100,001 pages", "$A$1:$CV$1000,$CZ$1200", std::nullopt},
    };
    for (const Case& c : cases) {
        App a = pages_of(c.areas);
        const print::Pages pages = a.paginate(a.scoped_setup(a.sheet_setup()));
        Folder f;
        const auto exported =
            c.pages ? std::expected<std::uint32_t, std::string>(0) : a.export_print_pdf((f / "x.pdf").string());
        if (c.pages) {
            ASSERT_TRUE(pages.job) << c.name << ": " << pages.job.error();
            EXPECT_EQ(pages.pages().size(), *c.pages) << c.name;
        } else {
            ASSERT_FALSE(pages.job) << c.name;
            EXPECT_EQ(pages.job.error(), TOO_MANY_PAGES) << c.name;
            EXPECT_TRUE(pages.pages().empty()) << c.name;
            ASSERT_FALSE(exported) << c.name;
            EXPECT_EQ(exported.error(), TOO_MANY_PAGES) << c.name;
            EXPECT_TRUE(names_in(f.path).empty()) << c.name;
        }
        // The print view as the user opens it: the count, or the Russian text
        // in place of pages.
        Window w(std::move(a), 1400, 1400);
        app::Requests r;
        w.app.run(app::cmd::Print{}, r);
        w.frame();
        w.frame();
        ASSERT_TRUE(w.app.print_view) << c.name;
        std::string where;
        for (const auto& n : w.ia.access_nodes())
            if (n.name.starts_with("Страница ")) where = n.name;
        const std::string count = c.pages ? std::to_string(*c.pages) : "0";
        // With no pages to show, the view still says page 1 of 1, while the PDF count on the next
        // line is 0. The colon ends the compared text, so a longer number cannot match.
        EXPECT_TRUE(where.starts_with("Страница 1 из " + (c.pages ? count : "1") + ":")) << c.name << ": " << where;
        EXPECT_TRUE(node_named(w, "В PDF страниц: " + count)) << c.name;
        if (!c.pages) {
            // Printing says why and hands nothing over.
            fs::permissions(f.path, fs::perms::owner_all);
            w.app.print_folder = f.path.string();
            ASSERT_TRUE(click_and_settle(w, "Печать…")) << c.name;
            ASSERT_TRUE(w.app.notice) << c.name;
            EXPECT_EQ(w.app.notice->text, TOO_MANY_PAGES) << c.name;
            EXPECT_TRUE(names_in(f.path).empty()) << c.name;
        }
    }
}

// Both lists are compared together, so a break added to one list and not taken back makes the
// whole value unequal.
struct BreakLists {
    std::vector<std::uint32_t> rows, cols;
    bool operator==(const BreakLists&) const = default;
};

BreakLists breaks_of(const App& a) {
    // The order follows the struct: rows come from list 1, columns from list 0.
    return {a.book.page_breaks(0, 1), a.book.page_breaks(0, 0)};
}

TEST(PrintLimits, ABreakPastTheLimitIsRefusedAndChangesNothing) {
    struct Case {
        const char* name;
        BreakLists before;
        std::uint32_t row, col;
        std::function<std::optional<std::string>(App&)> op;
    };
    // Only even positions are used, 2 to 2052 for 1,026 entries, so a break at 3 is new to the
    // list and would be entry 1,027.
    const auto evens = [](std::uint32_t n) {
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 1; i <= n; ++i) out.push_back(i * 2);
        return out;
    };
    const auto insert = [](App& a) { return a.insert_page_break(); };
    const Case cases[] = {
        {"a 1,027th row break", {evens(1026), {}}, 3, 0, insert},
        {"a 1,027th column break", {{}, evens(1026)}, 0, 3, insert},
        // The row list takes its break; the column list then refuses.
        {"a cell whose column list is full", {{}, evens(1026)}, 3, 3, insert},
        {"a cell whose row list is full", {evens(1026), {}}, 3, 3, insert},
    };
    for (const Case& c : cases) {
        App a = blank_app();
        ASSERT_TRUE(a.book.set_input(0, 0, 0, "x"));
        ASSERT_TRUE(a.book.set_page_breaks(0, 1, c.before.rows));
        ASSERT_TRUE(a.book.set_page_breaks(0, 0, c.before.cols));
        // One step already in the history, one undone: both must stay.
        ASSERT_FALSE(a.set_print_area(grid::Range::make(0, 0, 9, 0))) << c.name;
        ASSERT_FALSE(a.set_print_area(grid::Range::make(0, 0, 19, 0))) << c.name;
        ASSERT_TRUE(a.undo_step());
        const BreakLists kept = breaks_of(a);
        const std::size_t undo = a.undo.size(), redo = a.redo.size();
        // The setup has changed the workbook, so the flag is cleared here; if it is set
        // afterwards, the refused break set it.
        a.dirty = false;
        // Anchor and cursor on the same cell select that one cell. In the cases at 3, 3 both a row
        // and a column break are asked for.
        a.anchor = a.cursor = {c.row, c.col};
        const auto error = c.op(a);
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(*error, TOO_MANY_BREAKS) << c.name;
        // For a full column list this shows that the row break already taken is withdrawn again.
        EXPECT_EQ(breaks_of(a), kept) << c.name;
        EXPECT_EQ(a.undo.size(), undo) << c.name;
        EXPECT_EQ(a.redo.size(), redo) << c.name;
        EXPECT_FALSE(a.dirty) << c.name;
        // Undo still takes back the one step before.
        ASSERT_TRUE(a.undo_step()) << c.name;
        // The remaining step was the first print area, so undoing it leaves none. The breaks were
        // written to the book directly and stay.
        EXPECT_FALSE(a.sheet_setup().print_area) << c.name;
        EXPECT_EQ(breaks_of(a), c.before) << c.name;
    }
}

// A workbook saved by the window, its first sheet's page elements replaced.
fs::path odd_file(const Folder& f, const std::string& elements) {
    // Sixty rows of text are saved normally, then a script writes a second file with the given
    // page elements. The elements travel inside single quotes on a shell command line, so they
    // must not contain a single quote themselves.
    App a = blank_app();
    for (std::uint32_t r = 0; r < 60; ++r) EXPECT_TRUE(a.book.set_input(0, r, 0, "строка " + std::to_string(r + 1)));
    print::SheetSetup s = a.sheet_setup();
    s.fit = true;  // the sheet's properties then carry fitToPage
    s.fit_width = 1;
    s.fit_height = 0;
    a.set_page_setup(s);
    const fs::path plain = f / "plain.xlsx", odd = f / "odd.xlsx";
    EXPECT_TRUE(a.book.save_xlsx(plain.string()));
    const std::string cmd = "/usr/bin/python3 " + std::string(TAVRINEL_SOURCE_DIR) +
                            "/ui/tavrinel-vizaza/tests/app/print/make_odd_print.py '" + plain.string() + "' '" +
                            odd.string() + "' '" + elements + "'";
    // A failed script is reported here with its command; the path is still returned, and opening
    // it then fails in the caller.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return odd;
}

bool sane(const print::SheetSetup& s) {
    // The finite check has to be there: comparisons with NaN are false, so NaN would pass both
    // range tests.
    for (float m : s.margins)
        if (!std::isfinite(m) || m < 0 || m > print::MAX_MARGIN_MM) return false;
    // The paper is an index into PAPERS, so it must be below the size; the page counts for fitting
    // have only an upper bound here.
    return s.scale >= print::MIN_SCALE && s.scale <= print::MAX_SCALE && s.fit_width <= print::MAX_FIT_PAGES &&
           s.fit_height <= print::MAX_FIT_PAGES && s.paper < print::PAPERS.size();
}

bool have_program(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

TEST(PrintFromAFile, SettingsOutOfRangeAreClampedAndEveryScopePrints) {
    TAVRINEL_REQUIRE_REFERENCE(have_program("qpdf") && have_program("pdftotext"), "qpdf, poppler-utils");
    struct Case {
        const char* name;
        std::string elements;
        // What page 1 shows: A1 in full, part of a cell, or none where the
        // margins leave the paper no room (a valid PDF of empty pages).
        const char* first_page = "строка 1";
    };
    // Most cases still expect "строка 1" on the first page. Margins of 19 inches leave no room for
    // text, so that case asks for no text, and a break after each row and column leaves column A
    // alone on its page, so there only the start of the cell's text is required.
    const Case cases[] = {
        {"not-a-number margins",
         R"(<pageMargins left="NaN" right="nan" top="NaN" bottom="NaN" header="NaN" footer="NaN"/>)"},
        {"negative margins",
         R"(<pageMargins left="-1" right="-0.5" top="-3" bottom="-1e308" header="-1" footer="-2"/>)"},
        {"margins of 1e308",
         R"(<pageMargins left="1e308" right="1e308" top="1e308" bottom="1e308" header="1e308" footer="1e308"/>)"},
        {"infinite margins",
         R"(<pageMargins left="inf" right="-inf" top="INF" bottom="0.75" header="inf" footer="0.3"/>)"},
        {"margins wider than the paper",
         R"(<pageMargins left="19" right="19" top="19" bottom="19" header="19" footer="19"/>)", nullptr},
        {"header margins alone out of range",
         R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="NaN" footer="1e308"/>)"},
        {"paper, scale and fit of NaN",
         R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
         R"(<pageSetup paperSize="NaN" scale="NaN" fitToWidth="NaN" fitToHeight="NaN"/>)"},
        {"paper, scale and fit negative",
         R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
         R"(<pageSetup paperSize="-9" scale="-100" fitToWidth="-1" fitToHeight="-5"/>)"},
        {"paper, scale and fit of 1e308",
         R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
         R"(<pageSetup paperSize="1e308" scale="1e308" fitToWidth="1e308" fitToHeight="1e308"/>)"},
        {"1,027 row and column breaks from the file",
         [] {
             std::string rows = R"(<rowBreaks count="1027" manualBreakCount="1027">)";
             std::string cols = R"(<colBreaks count="1027" manualBreakCount="1027">)";
             // The loop writes 1,027 breaks into both lists, one more than the 1,026 that the
             // break command accepts.
             for (int i = 1; i <= 1027; ++i) {
                 rows += "<brk id=\"" + std::to_string(i) + "\" max=\"16383\" man=\"1\"/>";
                 cols += "<brk id=\"" + std::to_string(i) + "\" max=\"1048575\" man=\"1\"/>";
             }
             return std::string(
                        R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)") +
                    rows + "</rowBreaks>" + cols + "</colBreaks>";
         }(),
         "стр"},
    };
    for (const Case& c : cases) {
        Folder f;
        const fs::path file = odd_file(f, c.elements);
        auto opened = book::Book::open(file.string());
        ASSERT_TRUE(opened) << c.name << ": " << opened.error();
        App a = blank_app();
        // The opened book replaces the blank one inside the App, and the view is reset after that
        // because it still belongs to the old book.
        a.book = std::move(*opened);
        a.reset_view();
        EXPECT_TRUE(sane(a.sheet_setup())) << c.name;
        // The same App exports both scopes to separate files, so the second cannot hide a failure
        // of the first.
        for (const bool workbook : {false, true}) {
            a.pdf_workbook = workbook;
            const fs::path pdf = f / (workbook ? "book.pdf" : "sheet.pdf");
            const auto pages = a.export_print_pdf(pdf.string());
            if (!pages) {
                // A refusal is the kernel's bilingual text, and no file.
                EXPECT_NE(pages.error().find(" / "), std::string::npos) << c.name << ": " << pages.error();
                EXPECT_FALSE(fs::exists(pdf)) << c.name;
                // A refusal still fails the test, however well worded. Going on to the next scope
                // lets both be reported in one run.
                ADD_FAILURE() << c.name << (workbook ? " (workbook)" : " (sheet)") << ": " << pages.error();
                continue;
            }
            EXPECT_GT(*pages, 0u) << c.name;
            // qpdf exits with a nonzero status for warnings as well as errors, so a file it could
            // repair does not pass.
            EXPECT_EQ(std::system(("qpdf --check '" + pdf.string() + "' >/dev/null 2>&1").c_str()), 0)
                << c.name << (workbook ? " (workbook)" : " (sheet)");
            const std::string text = command_output("pdftotext -l 1 '" + pdf.string() + "' - 2>/dev/null");
            if (c.first_page)
                EXPECT_NE(text.find(c.first_page), std::string::npos)
                    << c.name << (workbook ? " (workbook)" : " (sheet)") << ": " << text;
        }
        // The program opens it through its parse worker, which takes the
        // workbook's snapshot: a value the snapshot refuses loses the file.
        for (const char* scope : {"sheet", "workbook"}) {
            const fs::path pdf = f / (std::string("cli-") + scope + ".pdf");
            // Standard error is joined to the output, so a failure message appears in the
            // assertion's text.
            const std::string said =
                command_output(std::string(TAVRINEL_VIZAZA_PROGRAM) + " '" + file.string() + "' --export-pdf '" +
                               pdf.string() + "' --pdf-scope " + scope + " 2>&1");
            EXPECT_TRUE(said.starts_with("pdf saved: ")) << c.name << " (" << scope << "): " << said;
        }
        // The view draws a page of it.
        a.pdf_workbook = false;
        Window w(std::move(a), 1400, 1400);
        app::Requests r;
        w.app.run(app::cmd::Print{}, r);
        w.frame();
        w.frame();
        EXPECT_TRUE(w.app.print_view) << c.name;
    }
}

// A small file system of the test's own, unmounted whatever the test's end.
struct SmallDisk {
    fs::path path;
    bool mounted = false;
    SmallDisk(const fs::path& where, const char* options) : path(where) {
        fs::create_directory(path);
        // A failed mount is only recorded: the test decides to skip, and the destructor then
        // leaves the plain directory alone.
        mounted = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
    }
    // Remounting changes the flags of the existing mount in place, so the destructor still has a
    // single mount to undo.
    bool read_only() { return ::mount("tmpfs", path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m") == 0; }
    ~SmallDisk() {
        if (mounted) ::umount(path.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
};

// Enough rows that the PDF outgrows a nearly full 1 MiB disk.
App long_book() {
    App a = blank_app();
    for (std::uint32_t r = 0; r < 3000; ++r)
        EXPECT_TRUE(a.book.set_input(0, r, 0, "строка номер " + std::to_string(r + 1) + " с текстом"));
    a.reset_view();
    return a;
}

TEST(PdfTargets, AFullOrReadOnlyDiskGivesTheSystemsTextAndLeavesNothing) {
    // mount needs privileges an ordinary user lacks, so without root the whole test is skipped and
    // does not fail.
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    struct Case {
        const char* name;
        std::function<bool(SmallDisk&)> prepare;  // false: the case cannot run here
        const char* system_text;
    };
    const Case cases[] = {
        {"a full disk",
         [](SmallDisk& d) {
             std::ofstream fill(d.path / "filler", std::ios::binary);
             const std::string block(512, 'z');
             // write returns the stream, which turns false on the first failed write, so the loop
             // ends when the disk takes no more 512-byte blocks.
             while (fill.write(block.data(), block.size())) {}
             return true;
         },
         "No space left on device"},
        {"a read-only disk", [](SmallDisk& d) { return d.read_only(); }, "Read-only file system"},
    };
    for (const Case& c : cases) {
        Folder f;
        // The disk is declared after the folder that holds it, so it is destroyed first: the
        // unmount comes before the folder's own clean-up.
        SmallDisk disk(f / "disk", "size=1m,mode=0700");
        if (!disk.mounted) GTEST_SKIP() << "no tmpfs here";
        ASSERT_TRUE(c.prepare(disk)) << c.name;
        // The listing is taken after the disk is prepared, so the filler counts as already there
        // and only files left by the export make a difference.
        const auto before = names_in(disk.path);
        App a = long_book();
        const fs::path pdf = disk.path / "out.pdf";
        const auto pages = a.export_print_pdf(pdf.string());
        ASSERT_FALSE(pages) << c.name;
        EXPECT_NE(pages.error().find(c.system_text), std::string::npos) << c.name << ": " << pages.error();
        EXPECT_EQ(names_in(disk.path), before) << c.name;
        // The print hand-off's private file goes too.
        app::Requests r;
        a.print_folder = disk.path.string();
        // prepare_print returns the error text, and a refused hand-off must also leave the request
        // without a PDF to pass on.
        const auto failed = a.prepare_print(r);
        ASSERT_TRUE(failed) << c.name;
        EXPECT_FALSE(r.print_pdf) << c.name;
        EXPECT_EQ(names_in(disk.path), before) << c.name;
    }
}

TEST(PdfTargets, TheOpenWorkbooksFileUnderAnyNameIsRefusedAndKept) {
    struct Case {
        const char* name;
        std::function<fs::path(const Folder&, const fs::path&)> target;
    };
    // These are four spellings of one file: the path itself, a detour through "..", a symbolic
    // link and a hard link. Comparing path strings would catch only the first.
    const Case cases[] = {
        {"its own path", [](const Folder&, const fs::path& book) { return book; }},
        {"a path through the folder's parent",
         [](const Folder& f, const fs::path& book) { return f.path / ".." / f.path.filename() / book.filename(); }},
        {"a link to it",
         [](const Folder& f, const fs::path& book) {
             fs::create_symlink(book, f / "link.pdf");
             return f / "link.pdf";
         }},
        {"a second name of it",
         [](const Folder& f, const fs::path& book) {
             fs::create_hard_link(book, f / "second.pdf");
             return f / "second.pdf";
         }},
    };
    for (const Case& c : cases) {
        Folder f;
        const fs::path book_file = f / "книга.xlsx";
        {
            App saved = long_book();
            ASSERT_TRUE(saved.book.save_xlsx(book_file.string()));
        }
        auto opened = book::Book::open(book_file.string());
        ASSERT_TRUE(opened) << opened.error();
        App a = blank_app();
        a.book = std::move(*opened);
        // The book is opened apart from the App, so the path that the window's own check compares
        // with has to be set by hand.
        a.saved_path = book_file.string();
        a.reset_view();
        const std::string before = read_all(book_file);
        const auto names = names_in(f.path);
        const fs::path target = c.target(f, book_file);
        // The link cases create a file while making the target, so the listing to compare with is
        // taken after that.
        const auto names_with_target = names_in(f.path);
        const auto pages = a.export_print_pdf(target.string());
        ASSERT_FALSE(pages) << c.name;
        EXPECT_EQ(pages.error(), print::OVER_BOOK_TEXT) << c.name;
        // The bytes are compared, not just the file's existence, since a target opened for writing
        // could be cut short before the refusal.
        EXPECT_EQ(read_all(book_file), before) << c.name;
        EXPECT_EQ(names_in(f.path), names_with_target) << c.name;
        // The kernel refuses it too when the window's own check is not asked.
        a.saved_path.reset();
        const auto again = a.export_print_pdf(target.string());
        // (A second name is refused as any hard-linked target is.)
        ASSERT_FALSE(again) << c.name;
        EXPECT_NE(again.error().find(" / "), std::string::npos) << c.name << ": " << again.error();
        EXPECT_EQ(read_all(book_file), before) << c.name;
        EXPECT_EQ(names_in(f.path), names_with_target) << c.name;
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
