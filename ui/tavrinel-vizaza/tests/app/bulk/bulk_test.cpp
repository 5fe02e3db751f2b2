// Background jobs through the real window: the worker thread, the wake that
// ends its wait, the frames of its card and the swap of its copy, with the
// workbook compared through the saved file.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "app/app_support.h"
#include "app/frame_harness.h"
#include "tavrinel-vizaza/app/bulk/bulk.h"
#include "tavrinel-vizaza/app/frame.h"
#include "tavrinel-vizaza/main/headless.h"

namespace TAVRINEL_FILE_LOCAL {

using namespace app_test;
using app::BookCopy;
using app::Edit;
using app::JobInputs;
using app::JobOutcome;
using app::Prepared;
using headless::Headless;
namespace key = headless::key;
namespace step = app::step;

// The last argument 0 of setenv keeps a fonts directory that the environment already names. One
// frame is drawn before the window is handed out, so tests start after the first layout and can
// send input at once.
std::unique_ptr<Headless> window(std::uint32_t w = 800, std::uint32_t h = 600) {
    ::setenv("QUOBRIX_FONTS_DIR", TAVRINEL_FONTS_BUILD_DIR, 0);
    auto made = Headless::create(w, h, 1);
    EXPECT_TRUE(made) << made.error();
    (*made)->frame();
    return std::move(*made);
}

// Clears the hooks when a test ends. A failed ASSERT returns from the test at once, so a reset on
// its last line would be skipped and the hook would stay set for the next test; a destructor runs
// on that path too.
class Hooks {
  public:
    Hooks() = default;
    ~Hooks() { app::bulk_hooks() = {}; }
};

// Writes `text(row)` into column `col` of rows first..last.
app::Preparer column(std::uint32_t first, std::uint32_t last, std::uint32_t col,
                     std::function<std::string(std::uint32_t)> text) {
    // Captures by value, since the preparer runs on the worker after column() has returned. It
    // looks at neither the book nor the cancel flag, so its edits depend on the arguments alone.
    return [=](const book::Book&, const app::Cancel&) -> book::Result<Prepared> {
        Prepared p;
        // `last` is included: column(0, 99, …) makes 100 edits, and column(10, 20, …) makes 11.
        for (std::uint32_t r = first; r <= last; ++r) p.edits.push_back(Edit{.input = text(r), .row = r, .col = col});
        p.anchor = {first, col};
        p.cursor = {last, col};
        return p;
    };
}

// One more than the zero-based row, so row 50 holds "51" and row 10 holds "11"; the tests below
// look for these values.
std::string numbered(std::uint32_t r) {
    return std::to_string(r + 1);
}

// The inputs of the used range of every sheet, for states compared often.
std::string cells_text(const App& a) {
    // Builds one line per sheet name and one "row,col=input" line per filled cell, with zero-based
    // numbers.
    std::string out;
    for (std::uint32_t s = 0; s < a.book.sheet_count(); ++s) {
        const auto [rows, cols] = a.book.used_range(s);
        out += a.book.sheet_name(s) + "\n";
        // Blank cells are left out, so a used range that merely grew over empty cells gives the
        // same text as before.
        for (std::uint32_t r = 0; r < rows; ++r)
            for (std::uint32_t c = 0; c < cols; ++c)
                if (auto in = a.book.input(s, r, c); !in.empty())
                    out += std::to_string(r) + "," + std::to_string(c) + "=" + in + "\n";
    }
    return out;
}

// Writes column A of the first sheet through one apply, which records one undo step; tests that
// later expect undo.size() to be 1 count this step. apply answers with an error text, so an empty
// answer is success. A failed ASSERT here leaves fill but not the test that called it.
void fill(App& a, std::uint32_t rows, const std::string& prefix) {
    std::vector<Edit> edits;
    for (std::uint32_t r = 0; r < rows; ++r) edits.push_back(Edit{.input = prefix + std::to_string(r), .row = r});
    ASSERT_FALSE(a.apply(std::move(edits)));
}

// Finds the card's status line among the window's nodes by how it begins, because the counters
// follow the opening words. Gives "" when no node matches, as when no card is shown.
std::string status(const Headless& h) {
    for (const auto& n : h.nodes())
        if (n.name.starts_with("Отменяем") || n.name.starts_with("Подготавливаем") ||
            n.name.starts_with("Обработано") || n.name.starts_with("Пересчитываем"))
            return n.name;
    return "";
}

// Lets a held worker go on. It clears the flag of the running job, not hold_jobs, so a job started
// afterwards in the same window is still held. Without a job it does nothing.
void release(App& a) {
    if (a.bulk_job) a.bulk_job->shared->held = false;
}

// A clipboard-panel entry holding `text` as its cells, copied from (row, 0).
app::SharedClip entry_of(const std::string& text, std::uint32_t row = 0) {
    // The inputs are the same as the displayed texts, so the entry pastes plain values. `row`
    // records where the cells are said to come from; nothing is written to a workbook here.
    app::Clip c;
    auto cells = app::parse_tsv(text, nullptr);
    EXPECT_TRUE(cells);
    c.texts = *cells;
    c.inputs = c.texts;
    c.text = text;
    c.row = row;
    return app::shared_clip(std::move(c));
}

// An entry of one column of `rows` cells named tag0, tag1, …
app::SharedClip column_entry(std::uint32_t rows, const std::string& tag) {
    // The text is made from the cells, so the three forms of the entry agree and its length in
    // bytes follows from the rows and the tag.
    grid::Block cells;
    for (std::uint32_t r = 0; r < rows; ++r) cells.push_back({tag + std::to_string(r)});
    app::Clip c;
    c.texts = cells;
    c.inputs = cells;
    c.text = grid::to_tsv(cells);
    return app::shared_clip(std::move(c));
}

// Starts a job by each of three ways, cancels it before it can work, and checks that the cells,
// the undo list and the edit revision are as they were. The starters all answer in one form: empty
// when the job has started, else the refusal.
TEST(BulkJobs, ACancelledJobLeavesWorkbookAndHistoryAsTheyWere) {
    struct Case {
        const char* job;
        std::function<std::optional<std::string>(App&)> start;
    } cases[] = {
        {"cell edits", [](App& a) { return a.start_bulk_edits("Работа", column(0, 5000, 0, numbered)); }},
        {"a clipboard-panel entry",
         [](App& a) -> std::optional<std::string> {
             // The numbers 0 to 7999 take 30,890 digits and the letters 8,000 more, so the text
             // passes 32,768 bytes even before its line feeds.
             a.clips = {column_entry(8000, "e")};  // over 32 KiB of text
             // The panel call answers with the pasted text on success and an error otherwise, so
             // the answer is turned round to the form of the other starters.
             auto r = a.paste_clip_interactive(0);
             if (!r) return r.error();
             return std::nullopt;
         }},
        {"every clipboard-panel entry",
         [](App& a) {
             // 3,000 and 3,000 cells make 6,000, above the 4,095 that are still pasted at once.
             a.clips = {column_entry(3000, "n"), column_entry(3000, "o")};
             return a.paste_all_clips_interactive();
         }},
    };
    for (const auto& c : cases) {
        auto h = window();
        App& a = h->app();
        fill(a, 20, "old");
        const std::string before = dump(a);
        const std::size_t steps = a.undo.size();
        const std::uint64_t revision = a.edit_revision;
        // Must be set before the start. The worker then waits, and Escape is sure to come before
        // the job can finish.
        a.hold_jobs = true;
        ASSERT_FALSE(c.start(a)) << c.job;
        ASSERT_TRUE(a.bulk_job) << c.job;
        // Escape goes first and the release second. The other way round, a quick worker could end
        // and swap its copy in before the cancellation arrives.
        h->key(key::ESCAPE);
        release(a);
        ASSERT_TRUE(h->finish_job());
        ASSERT_TRUE(a.notice) << c.job;
        EXPECT_EQ(a.notice->text, app::DISCARDED_TEXT) << c.job;
        // A cancelled job is reported as plain news and not as an error, because the user asked
        // for it.
        EXPECT_FALSE(a.notice->error) << c.job;
        EXPECT_EQ(a.undo.size(), steps) << c.job;
        EXPECT_EQ(a.edit_revision, revision) << c.job;
        EXPECT_EQ(dump(a), before) << c.job;
    }
}

// Asks the running job to stop at the n-th cell write.
std::atomic<int> writes{0};
// Atomics, because the test thread sets these while the worker reads them inside the kernel call.
// They stand outside the test since the kernel table takes a plain function, which can't capture
// anything.
std::atomic<int> stop_at{0};
std::atomic<app::Cancel*> stop_flag{nullptr};
// Stands in for the kernel's cell write: it counts the call, asks for the stop at the chosen one,
// and still passes each write on, so the job's copy is really half changed when the cancellation
// is noticed.
int stopping_write(TavrinelBook* b, uint32_t s, uint32_t r, uint32_t c, const char* t) noexcept {
    // The count is raised before the comparison, so the first write is number 1. Comparing for
    // equality makes the request once per run. The pointer is null between runs, and then nothing
    // is requested.
    if (++writes == stop_at.load() && stop_flag.load()) stop_flag.load()->request();
    return tavrinel_book_set_input_deferred(b, s, r, c, t);
}

// Runs the same 1,000-cell job eleven times and stops it at write 1, 100, 200 and so on up to
// 1,000. After each run the live workbook must read as before and hold just the undo step of fill.
TEST(BulkJobs, CancellingAtEveryTenthOfTheProgressChangesNothing) {
    KernelGuard guard;
    auto h = window();
    App& a = h->app();
    fill(a, 30, "old");
    const std::string before = cells_text(a);
    constexpr int cells = 1000;
    // Installed after fill, so the writes of the setup are neither counted nor able to trigger a
    // stop.
    book::kernel().set_input_deferred = stopping_write;
    for (int tenth = 0; tenth <= 10; ++tenth) {
        // Reset while no worker runs; a count left from the run before would move the stopping
        // point.
        writes = 0;
        // Past the last write the flag is set during the closing recalculation.
        stop_at = tenth == 0 ? 1 : tenth * cells / 10;
        // The flag to raise belongs to the job and exists only once the job has started. Holding
        // the worker keeps it from writing cells before stop_flag points there.
        a.hold_jobs = true;
        // Writes column B while the old values are in column A, so one leaked cell would add a
        // line to cells_text.
        ASSERT_FALSE(a.start_bulk_edits("Работа", column(0, cells - 1, 1, numbered)));
        stop_flag = a.bulk_job->cancel.get();
        release(a);
        ASSERT_TRUE(h->finish_job());
        // The cancel flag belongs to the job that has just ended, so the pointer must not be kept
        // past it.
        stop_flag = nullptr;
        EXPECT_EQ(a.notice->text, app::DISCARDED_TEXT) << tenth;
        EXPECT_EQ(cells_text(a), before) << tenth;
        EXPECT_EQ(a.undo.size(), 1u) << tenth;
    }
}

// Changes the live workbook through the before_swap hook, once the worker has been started on its
// copy. The job must then drop its result and say so, since swapping the copy in would lose the
// change. The four cases cover both counters, a write straight to the workbook that touches
// neither counter, and a different workbook altogether.
TEST(BulkJobs, AWorkbookChangedBeforeTheSwapKeepsItsChangeOnly) {
    Hooks hooks;
    struct Case {
        const char* change;
        std::function<void(App&)> hook;
    } cases[] = {
        {"edit revision", [](App& a) { ++a.edit_revision; }},
        {"workbook generation", [](App& a) { ++a.book_generation; }},
        {"a cell of the workbook", [](App& a) { ASSERT_TRUE(a.book.set_input(0, 9, 9, "новое")); }},
        {"another workbook", [](App& a) { a.book = std::move(*book::Book::make()); }},
    };
    for (const auto& c : cases) {
        auto h = window();
        App& a = h->app();
        fill(a, 5, "old");
        app::bulk_hooks().before_swap = c.hook;
        ASSERT_FALSE(a.start_bulk_edits("Работа", column(0, 99, 0, numbered))) << c.change;
        ASSERT_TRUE(h->finish_job());
        // Taken out at the end of each round; the guard above covers the rounds that an ASSERT
        // leaves early.
        app::bulk_hooks().before_swap = nullptr;
        ASSERT_TRUE(a.notice) << c.change;
        EXPECT_EQ(a.notice->text, app::BOOK_CHANGED_TEXT) << c.change;
        EXPECT_TRUE(a.notice->error) << c.change;
        // The one step is that of fill; the dropped job has added none.
        EXPECT_EQ(a.undo.size(), 1u) << c.change;
        // Row 50 would hold "51" had the job's copy been taken over.
        EXPECT_NE(a.book.input(0, 50, 0), "51") << c.change;
    }
}

// Pastes exactly what fill wrote in rows 0 to 9. With no cell changed, the job ends with a plain
// notice, adds no undo step and leaves the edit revision alone.
TEST(BulkJobs, ValuesAlreadyThereRecordNoStep) {
    auto h = window();
    App& a = h->app();
    fill(a, 10, "v");
    const std::uint64_t revision = a.edit_revision;
    ASSERT_FALSE(a.start_bulk_paste("v0\nv1\nv2\nv3\nv4\nv5\nv6\nv7\nv8\nv9"));
    ASSERT_TRUE(h->finish_job());
    EXPECT_EQ(a.notice->text, app::ALREADY_SAME_TEXT);
    EXPECT_FALSE(a.notice->error);
    EXPECT_EQ(a.undo.size(), 1u);
    EXPECT_EQ(a.edit_revision, revision);
    EXPECT_FALSE(a.dirty && a.undo.size() != 1u);
}

// A paste that meets a locked cell on its way is not rolled back. The rows before that cell stay,
// as one undo step under the usual name, and the notice tells that the paste is partial.
TEST(BulkJobs, APasteStoppedByAProtectedCellKeepsTheWrittenHalfAsOneStep) {
    auto h = window();
    App& a = h->app();
    // The whole stretch is unlocked first and row 2500 is locked second. In the other order the
    // wide range would cover row 2500 again and unlock it.
    ASSERT_TRUE(a.book.set_cell_protection(0, 0, 0, 9999, 0, false, false));
    ASSERT_TRUE(a.book.set_cell_protection(0, 2500, 0, 2500, 0, true, false));
    // Taken before the sheet is protected, so it can be compared with the state after
    // unprotect_sheet and the undo below.
    const std::string before = dump(a);
    ASSERT_TRUE(a.book.protect_sheet(0, "", 0));
    std::string text;
    for (int r = 0; r < 5000; ++r) text += std::to_string(r) + "\n";
    ASSERT_FALSE(a.start_bulk_paste(text));
    ASSERT_TRUE(h->finish_job());
    ASSERT_TRUE(a.notice);
    EXPECT_TRUE(a.notice->text.starts_with(app::PARTIAL_TEXT)) << a.notice->text;
    EXPECT_TRUE(a.notice->text.ends_with(app::PARTIAL_END_TEXT)) << a.notice->text;
    // Longer than the opening and the ending together, so the notice says something of its own
    // between them.
    EXPECT_GT(a.notice->text.size(), app::PARTIAL_TEXT.size() + app::PARTIAL_END_TEXT.size());
    EXPECT_TRUE(a.notice->error);
    ASSERT_EQ(a.undo.size(), 1u);
    EXPECT_EQ(a.undo_names.back(), "Вставка");
    // Rows 0 to 2499 were written, which makes 2,500 changes. Row 2499 is the last one filled, and
    // the rows after the locked one stay empty.
    EXPECT_EQ(std::get<step::Cells>(a.undo.back()).changes.size(), 2500u);
    EXPECT_EQ(a.book.input(0, 2499, 0), "2499");
    EXPECT_EQ(a.book.input(0, 2501, 0), "");
    // The protection is no part of the undo step, so it is lifted by hand to match the state that
    // `before` describes.
    ASSERT_TRUE(a.book.unprotect_sheet(0, ""));
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.input(0, 2499, 0), "");
    EXPECT_EQ(dump(a), before);
}

// While one job is held, each of the other ways to start one must answer with a refusal and leave
// the running job alone.
TEST(BulkJobs, ASecondJobIsRefusedWhileOneRuns) {
    auto h = window();
    App& a = h->app();
    a.hold_jobs = true;
    ASSERT_FALSE(a.start_bulk_edits("Работа", column(0, 10, 0, numbered)));
    // The calls are made while this table is built, with the first job still held. The loop below
    // merely compares the answers already given.
    struct Case {
        const char* entry;
        std::optional<std::string> answer;
        std::string_view expected;
    } cases[] = {
        {"start_bulk_edits", a.start_bulk_edits("Ещё", column(0, 1, 0, numbered)), app::JOB_BUSY_TEXT},
        {"start_bulk_paste", a.start_bulk_paste("1"), app::JOB_BUSY_TEXT},
        {"paste_interactive", a.paste_interactive("1"), app::PASTE_BUSY_TEXT},
        {"fill_drop_interactive", a.fill_drop_interactive({0, 0, 0, 0}, {0, 0, 1, 0}, 0, 0), app::JOB_BUSY_TEXT},
        // Refused before the entry is looked up: the panel is empty here.
        {"paste_clip_interactive",
         [&]() -> std::optional<std::string> {
             // Success counts as no answer here, so a paste that got through would fail the check
             // for a refusal below.
             auto r = a.paste_clip_interactive(0);
             if (r) return std::nullopt;
             return r.error();
         }(),
         app::JOB_BUSY_TEXT},
        {"paste_all_clips_interactive", a.paste_all_clips_interactive(), app::JOB_BUSY_TEXT},
        {"history_interactive",
         [&]() -> std::optional<std::string> {
             // One step back is asked for, but the refusal comes from the running job and not from
             // the empty undo list.
             auto r = a.history_interactive(false, 1);
             if (r) return std::nullopt;
             return r.error();
         }(),
         app::JOB_BUSY_TEXT},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.answer) << c.entry;
        EXPECT_EQ(*c.answer, c.expected) << c.entry;
    }
    // The refused starts have replaced neither the job nor its name, and it still runs to its end:
    // row 10 receives "11".
    EXPECT_EQ(a.bulk_job->name, "Работа");
    release(a);
    ASSERT_TRUE(h->finish_job());
    EXPECT_EQ(a.book.input(0, 10, 0), "11");
}

// Five steps of 1,000 changes make 5,000, above the 4,095 that are undone at once. All five go
// back in one job, and a second job brings them forward again.
TEST(BulkJobs, UndoingFiveLargeStepsRunsAsAJob) {
    auto h = window();
    App& a = h->app();
    const std::string before = dump(a);
    for (int k = 0; k < 5; ++k) {
        std::vector<Edit> edits;
        for (std::uint32_t r = 0; r < 1000; ++r)
            edits.push_back(Edit{.input = std::to_string(k * 1000 + r), .row = r, .col = std::uint32_t(k)});
        ASSERT_FALSE(a.apply(std::move(edits)));
    }
    const std::uint64_t revision = a.edit_revision;
    auto started = a.history_interactive(false, 5);
    ASSERT_TRUE(started) << started.error();
    // The answer counts the steps undone on the spot. A job has done none yet when the call
    // returns, so it is 0 and not 5.
    EXPECT_EQ(*started, 0u);
    ASSERT_TRUE(a.bulk_job);
    EXPECT_EQ(a.bulk_job->name, "Отмена действий");
    ASSERT_TRUE(h->finish_job());
    EXPECT_EQ(a.undo.size(), 0u);
    EXPECT_EQ(a.redo.size(), 5u);
    EXPECT_EQ(a.redo_names.size(), 5u);
    // The revision rises by one for each step undone, not by one for the job.
    EXPECT_EQ(a.edit_revision, revision + 5);
    EXPECT_EQ(a.notice->text, "Отмена действий: готово");
    EXPECT_EQ(dump(a), before);
    // And back: a redo of the five as a job of its own.
    auto again = a.history_interactive(true, 5);
    ASSERT_TRUE(again);
    ASSERT_TRUE(h->finish_job());
    EXPECT_EQ(a.notice->text, "Повтор действий: готово");
    EXPECT_EQ(a.undo.size(), 5u);
    // Step k writes k * 1000 + r: in column 4 at row 999 that is 4999.
    EXPECT_EQ(a.book.input(0, 999, 4), "4999");
}

// A value filter on column A hiding Тула, recorded as one filter step.
void filter_step(App& a) {
    // Row 0 is the heading. Of rows 1 to 12, those divisible by 3 (3, 6, 9 and 12) hold Тула and
    // the others Омск.
    std::vector<Edit> edits{Edit{.input = "Город"}};
    for (std::uint32_t r = 1; r <= 12; ++r) edits.push_back(Edit{.input = r % 3 ? "Омск" : "Тула", .row = r});
    ASSERT_FALSE(a.apply(std::move(edits)));
    ASSERT_TRUE(a.book.set_autofilter(0, grid::Range{0, 0, 12, 0}));
    // Row 2 is hidden by hand before any filtering and holds Омск, which the filter keeps. Undoing
    // the filter must show rows 3, 6, 9 and 12 again but leave row 2 hidden.
    ASSERT_TRUE(a.book.set_hidden(0, true, 2, 2, true));
    // Brings filters[0] in line with the workbook before the capture, which takes both.
    a.reload_filter(0);
    app::FilterState before = app::FilterState::capture(a.book, 0, 1, 12, a.filters[0]);
    // The value list is set, read back and applied in this order, and the second state is captured
    // after that, so `after` includes the rows the filter hides.
    ASSERT_TRUE(a.book.set_filter_values(0, 0, std::vector<std::string>{"Омск"}));
    a.reload_filter(0);
    ASSERT_FALSE(a.apply_filter(0));
    app::FilterState after = app::FilterState::capture(a.book, 0, 1, 12, a.filters[0]);
    // The filter is already in force, so the lambda just hands over the two states for the record.
    // It moves them out and can therefore give them once.
    a.change_filter("Фильтр", 0, 1, 12, [&] { return std::optional(std::pair(std::move(before), std::move(after))); });
}

// Prepares two equal workbooks, undoes the filter step in one as a job and in the other directly,
// and expects the same filter state from both.
TEST(BulkJobs, AFilterStepUndoneOnTheWorkerMatchesTheForeground) {
    auto h = window();
    App& a = h->app();
    App b = blank_app();
    filter_step(a);
    filter_step(b);
    ASSERT_EQ(a.undo.size(), 2u);
    auto started = a.history_interactive(false, 1);
    ASSERT_TRUE(started) << started.error();
    // A single step over twelve rows is already a job, so for a filter step the 4,095 changes are
    // not what decides.
    ASSERT_TRUE(a.bulk_job);
    ASSERT_TRUE(h->finish_job());
    ASSERT_TRUE(b.undo_step());
    for (const App* x : {&a, &b}) {
        // Only the row hidden by hand is left; the rows hidden by the value list are back.
        EXPECT_EQ(book::hidden_lines(x->book, 0, true, 1, 12), (std::vector<std::uint32_t>{2}));
        EXPECT_EQ(x->book.autofilter_range(0), (grid::Range{0, 0, 12, 0}));
        EXPECT_TRUE(x->book.filter_values(0, 0).empty());
        ASSERT_TRUE(x->filters[0]);
        EXPECT_TRUE(x->filters[0]->hidden_texts.empty());
    }
    EXPECT_EQ(a.filters[0], b.filters[0]);
}

// The hook makes the start of the thread fail with EAGAIN. The caller must get the system's
// message after the app's own text, and no half-made job may stay behind to refuse later ones. A
// plain App will do, as no worker comes to run.
TEST(BulkJobs, AThreadThatCannotStartChangesNothing) {
    Hooks hooks;
    App a = blank_app();
    app::bulk_hooks().refuse_start = EAGAIN;
    auto failed = a.start_bulk_paste(std::string(40'000, 'x'));
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed, std::string(app::THREAD_FAILED_TEXT) + std::strerror(EAGAIN));
    EXPECT_FALSE(a.bulk_job);
    EXPECT_EQ(a.book.input(0, 0, 0), "");
}

// Three ways for a worker to fail: it returns an error, it throws, or its preparer returns an
// error. Each must end as an error notice with no undo step. An exception that left the thread's
// function would end the whole process, so it has to be caught on the worker; its own text "boom"
// is replaced by a fixed one.
TEST(BulkJobs, AWorkerErrorOrFailureIsTheNotice) {
    struct Case {
        const char* shows;
        app::Work work;
        std::string expected;
    } cases[] = {
        {"an error text", [](BookCopy, JobInputs&) -> JobOutcome { return std::unexpected(std::string("Плохо")); },
         "Плохо"},
        {"a failure", [](BookCopy, JobInputs&) -> JobOutcome { throw std::runtime_error("boom"); },
         std::string(app::ABNORMAL_TEXT)},
        {"a preparation error",
         [](BookCopy copy, JobInputs& in) -> JobOutcome {
             return app::run_edits(
                 std::move(copy), in,
                 [](const book::Book&, const app::Cancel&) -> book::Result<Prepared> {
                     return std::unexpected(std::string("Нельзя"));
                 },
                 false);
         },
         "Нельзя"},
    };
    for (const auto& c : cases) {
        auto h = window();
        App& a = h->app();
        ASSERT_FALSE(a.start_background("Работа", c.work)) << c.shows;
        ASSERT_TRUE(h->finish_job());
        ASSERT_TRUE(a.notice) << c.shows;
        EXPECT_EQ(a.notice->text, c.expected) << c.shows;
        EXPECT_TRUE(a.notice->error) << c.shows;
        EXPECT_TRUE(a.undo.empty()) << c.shows;
    }
}

// Looks at the live workbook after each frame of a very large paste. Until the job ends, it must
// show the old cells, and after that the whole result.
TEST(BulkJobs, TheLiveWorkbookNeverShowsHalfAJob) {
    auto h = window();
    App& a = h->app();
    // Old values stand in the first and the last row of the target, with blanks between, so a
    // write that leaks early shows at either end or in row 1.
    ASSERT_TRUE(a.book.set_input(0, 0, 0, "старое"));
    ASSERT_TRUE(a.book.set_input(0, 199'999, 0, "старое"));
    // 200,000 cells of about 160 bytes: a 32 MiB text.
    std::string text;
    const std::string filler(150, 'z');
    // The row numbers take 1,088,890 digits in all, and 151 bytes per row come on top: 31,288,890
    // bytes.
    for (int r = 0; r < 200'000; ++r) text += std::to_string(r) + filler + "\n";
    ASSERT_LE(text.size(), app::PASTE_TEXT_LIMIT);
    // Keeps the test honest if the limit changes: the text has to be allowed and still be more
    // than half of the largest one.
    ASSERT_GT(text.size(), app::PASTE_TEXT_LIMIT / 2);
    ASSERT_FALSE(a.paste_interactive(text));
    ASSERT_TRUE(a.bulk_job);
    std::uint64_t ticks = 0, last = 0;
    while (a.bulk_job) {
        // Counts how often the progress was seen to move between two frames. It starts from 0, so
        // the worker must have reported at least one cell while the job was running.
        if (a.bulk_job->shared->done.load() != last) {
            last = a.bulk_job->shared->done.load();
            ++ticks;
        }
        h->advance(50);
        // advance may itself have ended the job and swapped the copy in. The live workbook then
        // rightly holds the new values, and the checks below would fail.
        if (!a.bulk_job) break;
        EXPECT_EQ(a.book.input(0, 0, 0), "старое");
        EXPECT_EQ(a.book.input(0, 199'999, 0), "старое");
        EXPECT_EQ(a.book.input(0, 1, 0), "");
        // Gives the worker real time between the frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_GT(ticks, 0u);
    EXPECT_EQ(a.notice->text, app::JOB_DONE_TEXT);
    EXPECT_EQ(a.book.input(0, 0, 0), "0" + filler);
    EXPECT_EQ(a.book.input(0, 199'999, 0), "199999" + filler);
    ASSERT_EQ(a.undo.size(), 1u);
    EXPECT_EQ(std::get<step::Cells>(a.undo.back()).changes.size(), 200'000u);
}

// Sizes that decide between at once and a job.

std::string text_of(std::size_t bytes) {
    // Lines of 15 bytes and a line feed, the last cut to size.
    std::string out;
    while (out.size() + 16 <= bytes) out += std::string(15, 'a') + "\n";
    // For 32,767 bytes, 2,047 full lines make 32,752 and 15 letters follow. For 32,768, 2,048
    // lines fit exactly and nothing is added.
    out += std::string(bytes - out.size(), 'b');
    return out;
}

// The same sizes decide for a text from the clipboard and for a panel entry.
TEST(BulkThresholds, PasteAtOnceOrAsAJob) {
    // Bytes and selected cells each decide on their own. 32,767 bytes into 4,095 rows is one below
    // both bounds and is pasted at once; one more byte, or 4,096 rows with just 100 bytes, makes a
    // job. A pending step name takes the place of the usual one.
    struct Case {
        std::size_t bytes;
        std::uint32_t selected_rows;
        std::optional<std::string> pending;
        bool job;
        const char* name;
    } cases[] = {
        {32'767, 4095, std::nullopt, false, ""},
        {32'768, 1, std::nullopt, true, "Вставка"},
        {100, 4096, std::nullopt, true, "Вставка"},
        {32'768, 1, "Вставить значения", true, "Вставить значения"},
    };
    for (const auto& c : cases)
        for (const bool panel : {false, true}) {
            SCOPED_TRACE(std::to_string(c.bytes) + " bytes into " + std::to_string(c.selected_rows) + " rows" +
                         (panel ? " from the panel" : ""));
            auto h = window();
            App& a = h->app();
            const std::string text = text_of(c.bytes);
            // The entry claims to come from row 5000, below the rows pasted to, which end at 4095.
            a.clips = {entry_of(text, 5000)};
            a.anchor = {0, 0};
            // Rows count from 0 and the cursor is included, so 4,096 selected rows end at row
            // 4095.
            a.cursor = {c.selected_rows - 1, 0};
            a.pending_step_name = c.pending;
            a.hold_jobs = true;
            if (panel) {
                auto pasted = a.paste_clip_interactive(0);
                ASSERT_TRUE(pasted) << pasted.error();
                EXPECT_EQ(*pasted, text);
                // A paste from the panel also makes that entry the current clip.
                ASSERT_TRUE(a.clip);
                EXPECT_EQ(a.clip->text, text);
            } else {
                ASSERT_FALSE(a.paste_interactive(text));
            }
            // Cleared before the name is checked: the job must have taken its name at the start
            // and not read it later from here.
            a.pending_step_name.reset();
            EXPECT_EQ(a.bulk_job.has_value(), c.job);
            if (c.job) {
                EXPECT_EQ(a.bulk_job->name, c.name);
                release(a);
                ASSERT_TRUE(h->finish_job());
            }
            // One step in either case, so undoing takes the same number of moves however the paste
            // was run.
            ASSERT_EQ(a.undo.size(), 1u);
            EXPECT_EQ(a.book.input(0, 0, 0), std::string(15, 'a'));
            // Only the window's own copy leaves the paste-options mark.
            EXPECT_EQ(a.paste_mark.has_value(), panel);
        }
}

// 33,554,433 is 32 * 1024 * 1024 + 1, one byte too many. The clipboard, the job and the panel must
// refuse it with the same text and leave no trace.
TEST(BulkThresholds, TooLongAPasteIsRefusedAndChangesNothing) {
    for (std::size_t bytes : {std::size_t{33'554'433}, std::size_t{50'000'000}}) {
        App a = blank_app();
        const std::string text(bytes, '1');
        // The cells of this entry stay a single "1" and only its text is replaced, so the refusal
        // must come from the length of the text and not from the number of cells.
        app::Clip huge = *entry_of("1");
        huge.text = text;
        a.clips = {app::shared_clip(std::move(huge))};
        auto from_panel = a.paste_clip_interactive(0);
        ASSERT_FALSE(from_panel);
        for (auto answer : {a.paste_interactive(text), a.start_bulk_paste(text), std::optional(from_panel.error())}) {
            ASSERT_TRUE(answer) << bytes;
            EXPECT_EQ(*answer, app::PASTE_TEXT_LIMIT_TEXT);
        }
        EXPECT_FALSE(a.bulk_job);
        EXPECT_TRUE(a.undo.empty());
        EXPECT_EQ(a.book.input(0, 0, 0), "");
    }
}

// A refused panel paste must change neither the cells, the undo list nor the current clip. One
// entry exists, at index 0, so index 1 is the first without one.
TEST(BulkThresholds, APanelEntryThatCannotBePastedChangesNothing) {
    struct Case {
        const char* what;
        std::size_t index;
        std::optional<std::string> editing;  // the cell editor's text at A1
        std::string_view refusal;
    } cases[] = {
        {"no entry at the index", 1, std::nullopt, app::NO_CLIP_TEXT},
        {"an edit that cannot be committed", 0, "=(", app::FINISH_EDIT_TEXT},
    };
    for (const auto& c : cases) {
        App a = blank_app();
        a.clips = {entry_of("x\ty")};
        a.anchor = a.cursor = {3, 3};
        // The editor is open on the active cell at row 3, column 3, the cell the entry would be
        // pasted to. The unfinished formula "=(" can't be entered, so the paste must not go ahead
        // over it.
        if (c.editing) a.cell_editor = edit::Editor::typed({0, 3, 3}, *c.editing);
        auto pasted = a.paste_clip_interactive(c.index);
        ASSERT_FALSE(pasted) << c.what;
        EXPECT_EQ(pasted.error(), c.refusal) << c.what;
        EXPECT_FALSE(a.clip) << c.what;
        EXPECT_TRUE(a.undo.empty()) << c.what;
        EXPECT_EQ(a.book.input(0, 3, 3), "") << c.what;
    }
    // An edit that can be committed goes in first as a step of its own.
    App a = blank_app();
    a.clips = {entry_of("x\ty")};
    a.anchor = a.cursor = {3, 3};
    a.cell_editor = edit::Editor::typed({0, 3, 3}, "5");
    ASSERT_TRUE(a.paste_clip_interactive(0));
    EXPECT_EQ(a.book.input(0, 3, 3), "x");
    EXPECT_EQ(a.book.input(0, 3, 4), "y");
    // The edit and the paste are two steps. Undoing the last one takes the pasted "x" away and
    // shows the "5" entered before it.
    ASSERT_EQ(a.undo.size(), 2u);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.input(0, 3, 3), "5");
}

// Every panel entry: the oldest first at the active cell, each below the one
// before; one job and one step above 4,095 cells in all.
TEST(BulkThresholds, PasteAllClipsAtOnceAsAJobOrRefused) {
    // The cells of all entries are added up: 95 + 4,000 = 4,095 are pasted at once, 96 + 4,000 =
    // 4,096 become a job, and 100,000 + 100,000 + 1 = 200,001 are refused.
    struct Case {
        std::vector<std::uint32_t> rows;  // of each entry, newest first
        bool job;
        std::optional<std::string_view> refusal;
    } cases[] = {
        {{95, 4000}, false, std::nullopt},
        {{96, 4000}, true, std::nullopt},
        {{100'000, 100'000, 1}, false, app::PASTE_TOO_LARGE_TEXT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows[0]) + " rows newest");
        auto h = window();
        App& a = h->app();
        // Entry 0 is the newest and is tagged "a", entry 1 is the older one and is tagged "b".
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            a.clips.push_back(column_entry(c.rows[i], std::string(1, char('a' + i))));
        a.anchor = a.cursor = {2, 3};
        auto answer = a.paste_all_clips_interactive();
        EXPECT_EQ(answer.has_value(), c.refusal.has_value());
        if (c.refusal) {
            EXPECT_EQ(*answer, *c.refusal);
            EXPECT_FALSE(a.bulk_job);
            EXPECT_TRUE(a.undo.empty());
            EXPECT_EQ(a.book.input(0, 2, 3), "");
            continue;
        }
        EXPECT_EQ(a.bulk_job.has_value(), c.job);
        if (c.job) EXPECT_EQ(a.bulk_job->name, "Вставить все фрагменты");
        // Also called when nothing was started; finish_job answers true then as well.
        ASSERT_TRUE(h->finish_job());
        // Done at once, each entry is a step of its own, which makes two here. The job records
        // them together as one.
        EXPECT_EQ(a.undo.size(), c.job ? 1u : c.rows.size());
        // The oldest (b) from row 2, the newest (a) right below it.
        EXPECT_EQ(a.book.input(0, 2, 3), "b0");
        // The older entry fills rows 2 to 4001, so the newest begins at row 4002.
        EXPECT_EQ(a.book.input(0, 2 + 3999, 3), "b3999");
        EXPECT_EQ(a.book.input(0, 2 + 4000, 3), "a0");
        // What stays selected is the newest entry alone: with 95 rows that is rows 4002 to 4096.
        EXPECT_EQ(a.selection(), (grid::Range{4002, 3, 4002 + c.rows[0] - 1, 3}));
    }
}

// A paste of 200,000 cells in all is the largest job; its run is the
// cancellation's, as the bench times one this large.
TEST(BulkThresholds, PasteAllClipsOfTheLargestSizeIsAJob) {
    // 100,000 + 100,000 is exactly 200,000, one below the smallest total that is refused.
    auto h = window();
    App& a = h->app();
    a.clips = {column_entry(100'000, "a"), column_entry(100'000, "b")};
    a.hold_jobs = true;
    ASSERT_FALSE(a.paste_all_clips_interactive());
    ASSERT_TRUE(a.bulk_job);
    h->key(key::ESCAPE);
    release(a);
    ASSERT_TRUE(h->finish_job());
    EXPECT_EQ(a.notice->text, app::DISCARDED_TEXT);
    EXPECT_EQ(a.book.input(0, 0, 0), "");
}

// At the sheet's last row every further entry starts on that row too: the
// newest overwrites it, the rest is left out, and one undo empties it.
TEST(BulkThresholds, PasteAllClipsStopsAtTheLastRow) {
    // The start is the last row but one, so two rows are left. "old0" and "old1" fill them, and
    // then "new0" replaces "old1" in the last row.
    auto h = window();
    App& a = h->app();
    a.clips = {column_entry(3000, "new"), column_entry(3000, "old")};
    a.anchor = a.cursor = {app::LAST_ROW - 1, 0};
    ASSERT_FALSE(a.paste_all_clips_interactive());
    // All 6,000 cells of the entries count towards the size, although only two rows can take any,
    // so it is still a job.
    ASSERT_TRUE(a.bulk_job);
    ASSERT_TRUE(h->finish_job());
    EXPECT_EQ(a.book.input(0, app::LAST_ROW - 1, 0), "old0");
    EXPECT_EQ(a.book.input(0, app::LAST_ROW, 0), "new0");
    ASSERT_EQ(a.undo.size(), 1u);
    ASSERT_TRUE(a.undo_step());
    EXPECT_EQ(a.book.input(0, app::LAST_ROW - 1, 0), "");
    EXPECT_EQ(a.book.input(0, app::LAST_ROW, 0), "");
}

// Cells are counted as rows times columns: 4,095 are filled at once, 100,000 * 2 = 200,000 are the
// largest job, and 200,001 are refused.
TEST(BulkThresholds, FillDragAtOnceAsAJobOrRefused) {
    struct Case {
        std::uint32_t rows;
        std::uint32_t cols;
        std::optional<std::string_view> refusal;
        bool job;
    } cases[] = {
        {4095, 1, std::nullopt, false},
        {100'000, 2, std::nullopt, true},
        {200'001, 1, app::TOO_LARGE_TEXT, false},
    };
    for (const auto& c : cases) {
        auto h = window();
        App& a = h->app();
        ASSERT_TRUE(a.book.set_input(0, 0, 0, "=B1+1"));
        ASSERT_TRUE(a.book.set_input(0, 0, 1, "7"));
        a.hold_jobs = true;
        // The source is the first row and the target includes it, so the first row counts towards
        // the size too.
        auto answer = a.fill_drop_interactive({0, 0, 0, c.cols - 1}, {0, 0, c.rows - 1, c.cols - 1}, 2, 0);
        EXPECT_EQ(answer.has_value(), c.refusal.has_value()) << c.rows;
        if (c.refusal) EXPECT_EQ(*answer, *c.refusal);
        EXPECT_EQ(a.bulk_job.has_value(), c.job) << c.rows;
        if (c.job) {
            EXPECT_EQ(a.bulk_job->name, "Автозаполнение");
            // Its run is the cancellation's: a fill this large is timed on the bench.
            h->key(key::ESCAPE);
            release(a);
            ASSERT_TRUE(h->finish_job());
            EXPECT_EQ(a.notice->text, app::DISCARDED_TEXT);
            EXPECT_EQ(a.book.input(0, 1, 0), "");
        } else if (!c.refusal) {
            // The reference moves along with the row. Row index 4094 is row 4095 on the sheet, so
            // the formula there reads "=B4095+1".
            EXPECT_EQ(a.book.input(0, c.rows - 1, 0), "=B" + std::to_string(c.rows) + "+1");
            ASSERT_TRUE(a.fill_mark);
            EXPECT_EQ(a.fill_mark->target, (grid::Range{0, 0, c.rows - 1, 0}));
        }
    }
}

// Records one undo step with exactly `changes` cells, so a test can build a history of a known
// total.
void push_cells(App& a, std::uint32_t changes, std::uint32_t col) {
    std::vector<Edit> edits;
    for (std::uint32_t r = 0; r < changes; ++r)
        edits.push_back(Edit{.input = "s" + std::to_string(r), .row = r, .col = col});
    ASSERT_FALSE(a.apply(std::move(edits)));
}

// Ten steps of 400 changes make 4,000 and are undone at once. An eleventh step of 100 brings the
// total to 4,100 and makes a job, so the sum over all the steps asked for decides, not the size of
// any one.
TEST(BulkThresholds, UndoAtOnceUpTo4095ChangesThenAJob) {
    struct Case {
        std::uint32_t extra;  // changes of an eleventh step, none when 0
        bool job;
    } cases[] = {{0, false}, {100, true}};
    for (const auto& c : cases) {
        auto h = window();
        App& a = h->app();
        for (std::uint32_t k = 0; k < 10; ++k) push_cells(a, 400, k);
        if (c.extra) push_cells(a, c.extra, 10);
        const std::size_t n = a.undo.size();
        auto ran = a.history_interactive(false, n);
        ASSERT_TRUE(ran) << ran.error();
        EXPECT_EQ(a.bulk_job.has_value(), c.job);
        // At once, the answer is the number of steps undone; for a job it is 0, as nothing is done
        // yet.
        EXPECT_EQ(*ran, c.job ? 0u : 10u);
        ASSERT_TRUE(h->finish_job());
        EXPECT_EQ(a.undo.size(), 0u);
        EXPECT_EQ(a.redo.size(), n);
        EXPECT_EQ(a.book.input(0, 0, 0), "");
    }
    // More than the list holds takes what there is; none is nothing to do.
    App a = blank_app();
    push_cells(a, 3, 0);
    // Seven steps are asked for and one exists, so one is undone. The next call finds an empty
    // list and answers 0, which is not an error.
    EXPECT_EQ(*a.history_interactive(false, 7), 1u);
    EXPECT_EQ(*a.history_interactive(false, 7), 0u);
    EXPECT_EQ(*a.history_interactive(true, 0), 0u);
}

// A deleted row with a single filled cell is far below 4,095 changes, yet its undo from the list
// runs as a job.
TEST(BulkThresholds, ARowDeletionUndoneFromTheListIsAlwaysAJob) {
    auto h = window();
    App& a = h->app();
    fill(a, 5, "r");
    const std::string before = dump(a);
    a.anchor = {2, 0};
    a.cursor = {2, 0};
    ASSERT_FALSE(a.delete_lines(true));
    // The row below has moved up: "r3" now stands where "r2" was.
    ASSERT_EQ(a.book.input(0, 2, 0), "r3");
    auto ran = a.history_interactive(false, 1);
    ASSERT_TRUE(ran);
    EXPECT_EQ(*ran, 0u);
    ASSERT_TRUE(a.bulk_job);
    ASSERT_TRUE(h->finish_job());
    EXPECT_EQ(a.notice->text, "Отмена действий: готово");
    EXPECT_EQ(a.book.input(0, 2, 0), "r2");
    EXPECT_EQ(dump(a), before);
    EXPECT_EQ(a.redo.size(), 1u);
}

// Two long texts in A1:A2 with formulas beside them in bold, and one more
// row at 2050: copied as A1:B2 (over 32 KiB of text), then as A1:B2050
// (4,100 cells, nearly all empty), so `clip` is the whole and the panel
// holds the whole, then the small block.
void copied_blocks(App& a) {
    // The two long texts alone make 40,000 bytes, which is above the 32,768 that start a job for
    // the small block. The whole has 2,050 * 2 = 4,100 cells, above 4,095.
    std::vector<Edit> edits = {
        {.input = std::string(20'000, 'p'), .row = 0, .col = 0},
        {.input = "=LEN(A1)*2", .row = 0, .col = 1},
        {.input = std::string(20'000, 'q'), .row = 1, .col = 0},
        {.input = "=B1+1", .row = 1, .col = 1},
        {.input = "last", .row = 2049, .col = 0},
        {.input = "=B1+LEN(A2050)", .row = 2049, .col = 1},
    };
    ASSERT_FALSE(a.apply(std::move(edits)));
    book::CellStyle bold;
    bold.bold = true;
    ASSERT_TRUE(a.book.set_style(0, 0, 1, 1, 1, bold));
    // The small block is copied first and the whole second, since the newest copy becomes entry 0
    // and the current clip. The cases that paste entry 1 rely on this order.
    a.anchor = {0, 0};
    a.cursor = {1, 1};
    a.copy_selection();
    a.cursor = {2049, 1};
    a.copy_selection();
    ASSERT_EQ(a.clips.size(), 2u);
    // The active cell is D1, so what is pasted lies beside the copied columns A and B and does not
    // overwrite them.
    a.anchor = a.cursor = {0, 3};
}

// Runs the same edit directly in one window and as a job in another, from the same setup, and
// expects equal workbooks, selections and, but for merged steps, undo lists. This ties the two
// paths together: a change to one of them alone fails here.
TEST(BulkThresholds, AtOnceAndAsAJobGiveTheSameWorkbook) {
    struct Case {
        const char* edit;
        std::function<void(App&)> setup;
        std::function<void(App&)> at_once;
        std::function<void(App&)> as_job;
        // Pasting both entries at once makes two steps and the job makes one, so that case adds 1
        // to the job's count before comparing.
        std::size_t merged = 0;  // steps at once that the job records as one
    } cases[] = {
        {"the window's own copy", copied_blocks, [](App& a) { ASSERT_FALSE(a.paste_text(a.clip->text)); },
         [](App& a) { ASSERT_FALSE(a.paste_interactive(a.clip->text)); }},
        {"a clipboard-panel entry, repeated over the selection",
         [](App& a) {
             copied_blocks(a);
             // With the anchor at D1 the selection is D1:E4, four rows by two columns, so the
             // block of two by two goes in twice.
             a.cursor = {3, 4};
         },
         [](App& a) { ASSERT_TRUE(a.paste_clip(1)); }, [](App& a) { ASSERT_TRUE(a.paste_clip_interactive(1)); }},
        {"every clipboard-panel entry", copied_blocks, [](App& a) { ASSERT_TRUE(a.paste_all_clips()); },
         [](App& a) { ASSERT_FALSE(a.paste_all_clips_interactive()); }, 1},
        {"paste", [](App&) {}, [](App& a) { ASSERT_FALSE(a.paste_interactive("1\t=A1*2\n\"a\tb\"\t3\n4")); },
         [](App& a) { ASSERT_FALSE(a.start_bulk_paste("1\t=A1*2\n\"a\tb\"\t3\n4")); }},
        {"fill down", [](App& a) { ASSERT_TRUE(a.book.set_input(0, 0, 0, "=B1*2")); },
         [](App& a) {
             a.anchor = {0, 0};
             a.cursor = {99, 0};
             ASSERT_FALSE(a.fill_direction_interactive(0));
         },
         [](App& a) {
             // The preparer reads the book it is given and not the window's own, since it runs on
             // the worker.
             ASSERT_FALSE(a.start_bulk_edits("Заполнение", [](const book::Book& b, const app::Cancel& c) {
                 return app::prepare_direction(b, 0, {0, 0, 99, 0}, 0, &c);
             }));
         }},
        {"undo",
         [](App& a) {
             for (std::uint32_t k = 0; k < 3; ++k) push_cells(a, 2000, k);
         },
         [](App& a) {
             for (int k = 0; k < 3; ++k) ASSERT_TRUE(a.undo_step());
         },
         [](App& a) { ASSERT_TRUE(a.history_interactive(false, 3)); }},
    };
    for (const auto& c : cases) {
        auto once = window();
        c.setup(once->app());
        c.at_once(once->app());
        // Shows that the direct call really was direct; otherwise two jobs would be compared with
        // each other.
        EXPECT_FALSE(once->app().bulk_job) << c.edit;
        auto job = window();
        c.setup(job->app());
        c.as_job(job->app());
        EXPECT_TRUE(job->app().bulk_job) << c.edit;
        ASSERT_TRUE(job->finish_job());
        EXPECT_EQ(dump(job->app()), dump(once->app())) << c.edit;
        EXPECT_EQ(job->app().undo.size() + c.merged, once->app().undo.size()) << c.edit;
        EXPECT_EQ(job->app().selection(), once->app().selection()) << c.edit;
    }
}

// The card.

TEST(BulkOverlay, CardWidthFollowsTheWindowWithinItsBounds) {
    // The width is the window's less 32, held between 240 and 560: 400 gives 368, 271 would give
    // 239 and is raised to 240, and 2000 is cut to 560. A window of 200 gets a card wider than
    // itself. The height stays at 240, so in 600 the top is at (600 - 240) / 2 = 180.
    struct Case {
        float window;
        float card;
    } cases[] = {{200, 240}, {271, 240}, {272, 240}, {400, 368}, {592, 560}, {2000, 560}};
    for (const auto& c : cases) {
        const auto card = app::bulk_card({0, 0, c.window, 600});
        EXPECT_FLOAT_EQ(card.w, c.card) << c.window;
        EXPECT_FLOAT_EQ(card.h, 240) << c.window;
        EXPECT_FLOAT_EQ(card.y, 180) << c.window;
    }
}

// A job that waits for the test before it does its work.
app::Work gated(std::atomic<bool>& go, app::Preparer prepare) {
    // `go` is held by reference and must outlive the job, so the tests set it and then wait in
    // finish_job. The wait ignores the cancel flag; a cancelled job therefore stays on screen
    // until the test lets it end.
    return [&go, prepare](BookCopy copy, JobInputs& in) -> JobOutcome {
        while (!go.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return app::run_edits(std::move(copy), in, prepare, false);
    };
}

// Escape does not end the job by itself. It raises the flag, and the card shows the cancelling
// text and a pressed button until the worker has come to its end.
TEST(BulkOverlay, EscapeShowsCancellingAndThePressedButton) {
    auto h = window(600, 400);
    App& a = h->app();
    std::atomic<bool> go{false};
    ASSERT_FALSE(a.start_background("Работа", gated(go, column(0, 100, 0, numbered))));
    h->frame();
    EXPECT_EQ(status(*h), "Подготавливаем данные…");
    // The button's left edge, clear of its label.
    frame_test::Window w(blank_app(), 600, 400);
    const auto card = app::bulk_card({0, 0, 600, 400});
    // Takes a point 8 px inside the button's left edge. In a window 400 high the card's top is at
    // 80, so `by` is 80 + 240 - 56 + 16 = 280.
    const float bx = card.x + card.w - 144 + 8, by = card.y + card.h - 56 + 16;
    w.app.hold_jobs = true;
    ASSERT_FALSE(w.app.start_bulk_edits("Работа", column(0, 100, 0, numbered)));
    w.frame();
    // The colour before the key is pressed, from the same pixel, so the check needs no fixed
    // colour value.
    const std::uint32_t calm = w.pixel(bx, by);
    w.key(tavrinel_platform::key::Escape);
    w.frame();
    EXPECT_NE(w.pixel(bx, by), calm);
    h->key(key::ESCAPE);
    EXPECT_EQ(status(*h), "Отменяем операцию…");
    ASSERT_TRUE(a.bulk_job);
    EXPECT_TRUE(a.bulk_job->cancel->requested());
    // Only now may the worker go on; the cancelling text above could be checked because it was
    // still waiting.
    go = true;
    ASSERT_TRUE(h->finish_job());
    EXPECT_EQ(a.notice->text, app::DISCARDED_TEXT);
    EXPECT_FALSE(a.notice->error);
    EXPECT_EQ(a.book.input(0, 0, 0), "");
}

// Closing during a job cancels the job and is put off until it has ended. Then a clean workbook
// closes, and one with unsaved changes brings up the question instead.
TEST(BulkOverlay, CtrlWCancelsAndClosesOnceTheJobHasEnded) {
    struct Case {
        bool dirty;
        bool closes;  // else the unsaved-changes question
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        auto h = window();
        App& a = h->app();
        a.dirty = c.dirty;
        std::atomic<bool> go{false};
        ASSERT_FALSE(a.start_background("Работа", gated(go, column(0, 100, 0, numbered))));
        h->key('w', headless::Mods{false, true, false, false});
        ASSERT_TRUE(a.bulk_job);
        EXPECT_TRUE(a.bulk_job->close_after);
        EXPECT_TRUE(a.bulk_job->cancel->requested());
        // Nothing is closed yet, as the worker is still waiting at its gate.
        EXPECT_FALSE(a.close_request);
        go = true;
        ASSERT_TRUE(h->finish_job());
        EXPECT_EQ(a.close_request, c.closes) << c.dirty;
        EXPECT_EQ(a.close_warning, !c.closes) << c.dirty;
        // The cancelled job has written nothing, so the question is about the earlier changes
        // alone.
        EXPECT_EQ(a.book.input(0, 0, 0), "");
    }
}

// Test and worker take turns through `stage`. The worker waits at 0, 2 and 4, and the test moves
// it on with 1, 3 and 5, so each frame is drawn while the counters stand still.
TEST(BulkOverlay, StatusLineFollowsTheCounters) {
    auto h = window();
    App& a = h->app();
    std::atomic<int> stage{0};
    ASSERT_FALSE(a.start_background("Работа", [&stage](BookCopy, JobInputs& in) -> JobOutcome {
        while (stage.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The counters are stored before `stage`, so once the test sees 2, the next frame reads 3
        // of 10.
        in.shared.total = 10;
        in.shared.done = 3;
        stage = 2;
        while (stage.load() == 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        in.shared.done = 10;
        stage = 4;
        while (stage.load() == 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::unexpected(std::string("Готово с ошибкой"));
    }));
    h->frame();
    // The total is still 0, which the card shows as preparing.
    EXPECT_EQ(status(*h), "Подготавливаем данные…");
    // Before counting the segment sweeps with the clock.
    const auto early = h->png();
    // No counter has moved, so a different picture can only come from the clock.
    h->advance(250);
    EXPECT_NE(h->png(), early);
    stage = 1;
    while (stage.load() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    h->advance(50);
    EXPECT_EQ(status(*h), "Обработано: 3 / 10");
    stage = 3;
    while (stage.load() != 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    h->advance(50);
    // Done has reached the total, 10 of 10, but the job hasn't ended: the card then speaks of
    // recalculating and no longer of a count.
    EXPECT_EQ(status(*h), "Пересчитываем формулы…");
    const auto sweeping = h->png();
    h->advance(250);
    EXPECT_NE(h->png(), sweeping);
    stage = 5;
    ASSERT_TRUE(h->finish_job());
    EXPECT_EQ(a.notice->text, "Готово с ошибкой");
}

// Sends typing, Enter, a command, an arrow key, a click and a paste while a job is held. None may
// open the editor, reach the cells or change the undo list, since the job's copy would later
// replace the workbook.
TEST(BulkOverlay, NoInputReachesTheWorkbookWhileAJobRuns) {
    auto h = window();
    App& a = h->app();
    fill(a, 3, "x");
    // The active cell lies outside the job's rows 10 to 20 of column A, so input that got through
    // would show there and not be hidden by the job's own writes.
    a.anchor = a.cursor = {5, 3};
    a.hold_jobs = true;
    ASSERT_FALSE(a.start_bulk_edits("Работа", column(10, 20, 0, numbered)));
    h->type_text("абв");
    h->key(key::ENTER);
    // Undo would take away the step of fill; "x0" below shows that it is still in place.
    h->command(U'z');
    h->key(key::DOWN);
    h->click(100, 100);
    h->paste("1\t2");
    EXPECT_FALSE(a.cell_editor);
    EXPECT_EQ(a.undo.size(), 1u);
    release(a);
    ASSERT_TRUE(h->finish_job());
    // The step of fill and that of the job, whose rows 10 to 20 make 11 changes.
    ASSERT_EQ(a.undo.size(), 2u);
    EXPECT_EQ(a.book.input(0, 0, 0), "x0");
    EXPECT_EQ(a.book.input(0, 5, 3), "");
    EXPECT_EQ(a.book.input(0, 20, 0), "21");
    EXPECT_EQ(std::get<step::Cells>(a.undo.back()).changes.size(), 11u);
}

// The card in each look, against the committed pictures.
TEST(BulkOverlay, PicturesInEachLook) {
    const fs::path refs = fs::path(TAVRINEL_TEST_DATA) / "scenes";
    // With the value 1 the pictures are written instead of compared, so such a run checks nothing
    // about them.
    const char* update = std::getenv("TAVRINEL_UPDATE_SCENES");
    for (std::uint8_t look = 0; look < 3; ++look) {
        auto h = window(480, 300);
        App& a = h->app();
        a.theme = look;
        // A held job reports no progress, so the card is the same in each run and can be compared
        // byte for byte.
        a.hold_jobs = true;
        ASSERT_FALSE(a.start_bulk_paste(std::string(40'000, '7')));
        h->frame();
        const auto png = h->png();
        const fs::path file = refs / ("bulk-overlay-" +
                                      std::string(look == 0   ? "light"
                                                  : look == 1 ? "dark"
                                                              : "hc") +
                                      ".png");
        if (update && std::string_view(update) == "1") {
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
        } else {
            std::ifstream in(file, std::ios::binary);
            ASSERT_TRUE(in) << file;
            const std::string got(png.begin(), png.end());
            const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Compared inside EXPECT_TRUE, because EXPECT_EQ would print the bytes of both
            // pictures when they differ.
            EXPECT_TRUE(got == want) << file << " differs";
        }
        // Cancels and ends the job before the window goes away, so no worker is left running into
        // the next look.
        h->key(key::ESCAPE);
        release(a);
        ASSERT_TRUE(h->finish_job());
    }
}

}  // namespace TAVRINEL_FILE_LOCAL
