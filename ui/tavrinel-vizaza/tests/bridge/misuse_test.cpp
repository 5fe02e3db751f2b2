// Every change of the side model and of printing, with its kernel call made
// to fail through the call table, returns the kernel's own text.
#include <functional>

#include "book_support.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace book_test;
namespace grid = tavrinel_vizaza::grid;

// Leaves a known text as the thread's last error, as a failing call would.
int fail_now() noexcept {
    // Built on the first call and reused by the later ones. It is made by the kernel function
    // directly, so replaced entries of the call table do not touch it.
    static TavrinelBook* scratch = [] {
        TavrinelBook* b = nullptr;
        (void)tavrinel_book_new("ru-RU", &b);
        return b;
    }();
    // A new book has no sheet 999, so the rename fails and leaves the kernel's text behind. Both
    // arms give -2: the call is there for its error text, and the result is a failure either way.
    return tavrinel_book_rename_sheet(scratch, 999, "x") != 0 ? -2 : -2;
}

// Has no body, so an entry whose type does not fit the specialisation below stops the build
// instead of being replaced wrongly.
template <typename F>
struct Failing;
// Takes the parameter list out of a function pointer type, so call gets exactly the signature of
// the entry it replaces. Since noexcept is part of the type, an entry declared without it would
// not match.
template <typename... A>
struct Failing<int (*)(A...) noexcept> {
    // The arguments are ignored, so output parameters keep whatever the adapter put in them before
    // the call.
    static int call(A...) noexcept { return fail_now(); }
};

// F is deduced from the entry, so make_fail(k.set_comment) finds the right signature by itself.
// The entry comes by reference because the table itself has to change.
template <typename F>
void make_fail(F& entry) {
    entry = &Failing<F>::call;
}

TEST(BookMisuse, FailingKernelCallsGiveTheKernelsText) {
    // Run once up front to learn the text. Later failures repeat the same rename on the same book,
    // so they are expected to leave the same text, and the copy in expected does not depend on
    // what the thread's last error becomes meanwhile.
    fail_now();
    const std::string expected = last_error();
    ASSERT_FALSE(expected.empty());
    const TavrinelPageSetup setup{};
    const TavrinelCondRule rule{};
    const std::vector<std::uint32_t> breaks{3};
    // fail replaces one entry of the call table, and op then makes the adapter call that depends
    // on it. The name is only used in failure messages.
    struct Case {
        const char* name;
        std::function<void(Kernel&)> fail;
        std::function<Result<>(Book&)> op;
    };
    // Throws away the value and keeps the error, so calls with different value types fit the one
    // signature of op.
    const auto drop = [](auto r) -> Result<> {
        if (!r) return std::unexpected(r.error());
        return {};
    };
    // Several entries share the same operation because building one print job uses a number of
    // kernel calls: making the job, reading its pages, the sheet of a page and the sheet's name. A
    // failure in any of these has to fail the whole build with the kernel's text.
    const Case cases[] = {
        {"set_filter_cond", [](Kernel& k) { make_fail(k.set_filter_cond); },
         [](Book& b) { return b.set_filter_cond(0, 0, filter::Dynamic{1}); }},
        {"set_filter_values", [](Kernel& k) { make_fail(k.set_filter_values); },
         [](Book& b) { return b.set_filter_values(0, 0, std::vector<std::string>{"a"}); }},
        {"set_comment", [](Kernel& k) { make_fail(k.set_comment); },
         [](Book& b) { return b.set_comment(0, 0, 0, "a", "b"); }},
        {"set_hyperlink", [](Kernel& k) { make_fail(k.set_hyperlink); },
         [](Book& b) { return b.set_hyperlink(0, 0, 0, "https://example.org", ""); }},
        {"cond_replace", [](Kernel& k) { make_fail(k.cond_replace); },
         [&](Book& b) { return b.set_cond_rules(0, std::span(&rule, 1)); }},
        {"add_table", [](Kernel& k) { make_fail(k.add_table); },
         [&](Book& b) { return drop(b.add_table(0, grid::Range::make(0, 0, 2, 1), true, std::nullopt)); }},
        {"set_table_style", [](Kernel& k) { make_fail(k.set_table_style); },
         [](Book& b) { return b.set_table_style(0, std::nullopt, true, true, true, true); }},
        {"set_table_totals", [](Kernel& k) { make_fail(k.set_table_totals); },
         [](Book& b) { return b.set_table_totals(0, true); }},
        {"add_validation", [](Kernel& k) { make_fail(k.add_validation); },
         [&](Book& b) { return drop(b.add_validation(0, grid::Range::make(0, 0, 2, 1), 1, 0, "1", "2", "")); }},
        {"set_page_setup", [](Kernel& k) { make_fail(k.set_page_setup); },
         [&](Book& b) { return b.set_page_setup(0, setup); }},
        {"set_header_footer", [](Kernel& k) { make_fail(k.set_header_footer); },
         [](Book& b) { return b.set_header_footer(0, 0, "x"); }},
        {"set_page_breaks", [](Kernel& k) { make_fail(k.set_page_breaks); },
         [&](Book& b) { return b.set_page_breaks(0, 1, breaks); }},
        {"set_print_ranges", [](Kernel& k) { make_fail(k.set_print_ranges); },
         [](Book& b) { return b.set_print_ranges(0, "A1:B2", ""); }},
        {"print_ranges", [](Kernel& k) { make_fail(k.print_ranges); },
         [&](Book& b) { return drop(b.print_ranges(0)); }},
        {"print_job_new", [](Kernel& k) { make_fail(k.print_job_new); },
         [&](Book& b) { return drop(b.print_job(0, setup, false)); }},
        {"print_job_new_vizaza", [](Kernel& k) { make_fail(k.print_job_new_vizaza); },
         [&](Book& b) { return drop(b.workbook_print_job(std::vector<std::uint32_t>{0})); }},
        {"print_job_pages", [](Kernel& k) { make_fail(k.print_job_pages); },
         [&](Book& b) { return drop(b.print_job(0, setup, false)); }},
        {"print_job_page_sheet", [](Kernel& k) { make_fail(k.print_job_page_sheet); },
         [&](Book& b) { return drop(b.print_job(0, setup, false)); }},
        {"sheet_name", [](Kernel& k) { make_fail(k.sheet_name); },
         [&](Book& b) { return drop(b.print_job(0, setup, false)); }},
        {"print_job_export_pdf", [](Kernel& k) { make_fail(k.print_job_export_pdf); },
         [&](Book& b) {
             // Exporting needs a finished job, and here just the export entry fails. If the build
             // goes wrong instead, the prefix keeps its text from equalling the expected one, so
             // the case cannot pass for the wrong reason.
             auto job = b.workbook_print_job(std::vector<std::uint32_t>{0});
             if (!job) return Result<>(std::unexpected("no job: " + job.error()));
             return (*job)->export_pdf("/tmp/never-written.pdf");
         }},
    };
    for (const auto& c : cases) {
        KernelGuard guard;
        Book b = fresh();
        ASSERT_TRUE(b.set_input(0, 0, 0, "x"));
        // The entry is replaced after the book is made and filled, so the failure meets the
        // operation under test and not its preparation.
        c.fail(kernel());
        Result<> r;
        // r is declared outside the macro because it is read afterwards. It starts as a success,
        // so an operation that throws before assigning it also fails the next check.
        EXPECT_NO_THROW(r = c.op(b)) << c.name;
        ASSERT_FALSE(r) << c.name;
        // The texts must be equal, so the adapter may not add a prefix or replace the message.
        EXPECT_EQ(r.error(), expected) << c.name;
    }
}

// Reads with a failing kernel call give their empty forms.
TEST(BookMisuse, FailingReadsGiveNothing) {
    KernelGuard guard;
    Book b = fresh();
    // The book first gets a real comment, link, validation, table and rule. For these, an empty
    // answer further down then comes from the failing read and not from a lack of data.
    ASSERT_TRUE(b.set_comment(0, 0, 0, "note", "me"));
    ASSERT_TRUE(b.set_hyperlink(0, 0, 0, "https://example.org", ""));
    ASSERT_TRUE(b.add_validation(0, grid::Range::make(0, 0, 2, 1), 3, 0, "а;б", "", ""));
    // The table needs cells of its own: rows 4 to 6 lie below the validation, which covers rows 0
    // to 2.
    for (std::uint32_t r = 4; r < 7; ++r) ASSERT_TRUE(b.set_input(0, r, 0, std::to_string(r)));
    ASSERT_TRUE(b.add_table(0, grid::Range::make(4, 0, 6, 0), true, std::nullopt));
    TavrinelCondRule rule{};
    rule.kind = 2;  // duplicates
    rule.range_count = 1;
    // Sets one bound of the first range; the other three stay 0 from the empty initialiser.
    rule.ranges[0][2] = 6;
    ASSERT_TRUE(b.set_cond_rules(0, std::span(&rule, 1)));
    // Confirms that the lists are filled while the reads still work, which gives the empty lists
    // at the end their meaning.
    ASSERT_EQ(b.tables().size(), 1u);
    ASSERT_EQ(b.cond_rules(0).size(), 1u);
    // From here on reads fail but the stored data is unchanged.
    make_fail(kernel().comment);
    make_fail(kernel().hyperlink);
    make_fail(kernel().filter_cond);
    make_fail(kernel().validation_at);
    make_fail(kernel().validation_list_items);
    make_fail(kernel().header_footer);
    make_fail(kernel().page_setup);
    make_fail(kernel().page_breaks);
    make_fail(kernel().cond_rule);
    make_fail(kernel().table_at);
    EXPECT_FALSE(b.comment(0, 0, 0));
    EXPECT_FALSE(b.hyperlink(0, 0, 0));
    EXPECT_FALSE(b.filter_cond(0, 0));
    // Cell (1, 1) lies inside the validated range of rows 0 to 2 and columns 0 to 1, so with a
    // working kernel there would be a rule to find.
    EXPECT_FALSE(b.validation_at_cell(0, 1, 1));
    EXPECT_TRUE(b.validation_list_items(0, 1, 1).empty());
    EXPECT_EQ(b.header_footer(0, 0), "");
    // A failed read gives the zeroed record, which print::from_kernel turns into the default
    // SheetSetup.
    EXPECT_TRUE(same_setup(b.page_setup(0), TavrinelPageSetup{}));
    EXPECT_TRUE(b.page_breaks(0, 1).empty());
    EXPECT_TRUE(b.cond_rules(0).empty());
    EXPECT_TRUE(b.tables().empty());
}

// Sheets past the end and cells past the grid: changes fail with a text, reads
// give their empty forms, and nothing throws.
TEST(BookMisuse, PlacesOutsideTheWorkbook) {
    struct Place {
        std::uint32_t sheet, row, col;
    };
    // A missing sheet, the first row past the grid, the first column past it, and the largest
    // 32-bit value. The last one matters for sums: 0xFFFFFFFF + 1 wraps to 0 and would look like a
    // valid place.
    const Place places[] = {{9, 0, 0}, {0, 1'048'576, 0}, {0, 0, 16'384}, {0, 0xFFFFFFFF, 0xFFFFFFFF}};
    for (const auto& p : places) {
        Book b = fresh();
        // A refusal must also carry a text. The inner check is needed because error() may not be
        // read from a result that holds a success.
        const auto fails = [&](const char* what, const Result<>& r) {
            EXPECT_FALSE(r) << what << " at " << p.sheet << "/" << p.row << "/" << p.col;
            if (!r) EXPECT_FALSE(r.error().empty()) << what;
        };
        // Gathers the calls in one lambda so that a single no-throw check covers them all.
        const auto all = [&] {
            fails("set_comment", b.set_comment(p.sheet, p.row, p.col, "x", ""));
            fails("set_hyperlink", b.set_hyperlink(p.sheet, p.row, p.col, "https://example.org", ""));
            // The filter calls take no row. At the place where only the row is wrong they get
            // sheet 0 and column 0, and are still expected to fail on a fresh book.
            fails("set_filter_cond", b.set_filter_cond(p.sheet, p.col, filter::Dynamic{1}));
            fails("set_filter_values", b.set_filter_values(p.sheet, p.col, std::vector<std::string>{"a"}));
            const grid::Range range{p.row, p.col, p.row, p.col};
            auto table = b.add_table(p.sheet, range, false, std::nullopt);
            EXPECT_FALSE(table) << "add_table";
            auto rule = b.add_validation(p.sheet, range, 1, 0, "1", "2", "");
            EXPECT_FALSE(rule) << "add_validation";
            EXPECT_FALSE(b.comment(p.sheet, p.row, p.col));
            EXPECT_FALSE(b.hyperlink(p.sheet, p.row, p.col));
            EXPECT_FALSE(b.filter_cond(p.sheet, p.col));
            EXPECT_FALSE(b.validation_at_cell(p.sheet, p.row, p.col));
            EXPECT_TRUE(b.validation_list_items(p.sheet, p.row, p.col).empty());
            (void)b.validate_input(p.sheet, p.row, p.col, "1");
            // The list has one level for each line asked for, even on a missing sheet, so a caller
            // can index it by line without checking its length.
            EXPECT_EQ(b.outline_levels(p.sheet, true, 3).levels.size(), 3u);
        };
        EXPECT_NO_THROW(all());
        // These calls take a sheet but no cell. The other places all name sheet 0, which exists,
        // so there would be nothing to refuse.
        if (p.sheet == 9) {
            // Even an empty set of rules is refused when the sheet does not exist.
            fails("set_cond_rules", b.set_cond_rules(p.sheet, {}));
            fails("set_page_setup", b.set_page_setup(p.sheet, TavrinelPageSetup{}));
            fails("set_header_footer", b.set_header_footer(p.sheet, 0, "x"));
            fails("set_page_breaks", b.set_page_breaks(p.sheet, 1, std::vector<std::uint32_t>{2}));
            fails("set_print_ranges", b.set_print_ranges(p.sheet, "A1:B2", ""));
            EXPECT_FALSE(b.print_job(p.sheet, TavrinelPageSetup{}, false));
            EXPECT_FALSE(b.workbook_print_job(std::vector<std::uint32_t>{p.sheet}));
            EXPECT_TRUE(b.comments(p.sheet).empty());
            EXPECT_TRUE(b.cond_rules(p.sheet).empty());
        }
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
