#include "tavrinel-vizaza/app/bulk/recalc.h"

#include <pthread.h>

#include <chrono>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

#include "tavrinel-ffi/sheet/detached.h"
#include "tavrinel-vizaza/app/app.h"

namespace tavrinel_vizaza::app {

using tavrinel_ffi::cancellation::DetachedBook;

namespace {

// The system keeps 15 bytes of a thread's name.
constexpr char RECALC_THREAD_NAME[] = "vizaza-recalc";

constexpr char CYCLES_THREAD_NAME[] = "vizaza-cycles";

// The copy recalculated in a book of the thread's own, and its content
// handed back. A scan it carries runs after the recalculation, on the same
// formulas, so that the progress is drawn from the start.
book::Result<BookCopy> recalculated(BookCopy copy, const Cancel& cancel, CycleShared* scan,
                                    const std::function<void()>& wake) {
    auto work = open_copy(std::move(copy));
    if (!work) {
        if (scan) scan->ready.store(true, std::memory_order_release);
        return std::unexpected(work.error());
    }
    auto done = work->recalculate(cancel.token());
    if (scan) {
        scan_cycles_into(*work, *scan);
        if (wake) wake();
    }
    if (!done) return std::unexpected(done.error());
    return hand_back(*work);
}

// Freeing a large workbook takes tens of milliseconds: its own thread
// does it, one at a time. Where no thread starts, it is freed here.
void free_elsewhere(std::jthread& thread, std::optional<DetachedBook> contents) {
    if (!contents) return;
    if (thread.joinable()) thread.join();
    try {
        thread = std::jthread([contents = std::move(contents)]() mutable { contents.reset(); });
    } catch (const std::system_error&) {}
}

}  // namespace

std::pair<std::uint64_t, std::uint64_t> RecalcJob::progress() const {
    std::uint64_t done = 0, total = 0;
    tavrinel_cancel_progress(cancel->token(), &done, &total);
    return {done, total};
}

std::string recalc_status(std::uint64_t done, std::uint64_t total) {
    std::string out(RECALC_STATUS_TEXT);
    if (total == 0) return out + "…";
    return out + std::to_string(done) + " из " + std::to_string(total);
}

bool App::values_wait() const {
    return book.handle() && book.recalculation_waits();
}

bool App::start_recalc(std::shared_ptr<CycleShared> scan) {
    if (recalc_job || !values_wait()) return false;
    auto copied = DetachedBook::copy_from(book.handle());
    if (!copied) return false;
    RecalcJob job;
    job.book_id = book.id();
    job.generation = book.generation();
    job.shared->held = hold_recalc;
    try {
        job.thread = std::jthread([cancel = job.cancel, shared = job.shared,
                                   copy = BookCopy(new DetachedBook(std::move(*copied))), wake = wake,
                                   scan = std::move(scan)]() mutable {
            pthread_setname_np(pthread_self(), RECALC_THREAD_NAME);
            while (shared->held.load() && !cancel->requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            try {
                shared->outcome = recalculated(std::move(copy), *cancel, scan.get(), wake);
            } catch (...) {
                shared->outcome.reset();
            }
            if (scan && !scan->ready.load()) scan->ready.store(true, std::memory_order_release);
            shared->finished.store(true, std::memory_order_release);
            if (wake) wake();
        });
    } catch (const std::system_error& e) {
        say(std::string(RECALC_FAILED_TEXT) + e.code().message(), true);
        recalc_stopped = std::pair{book.id(), book.generation()};
        return false;
    }
    recalc_job = std::move(job);
    return true;
}

void App::start_open_jobs() {
    cycle_scan.reset();
    cells_to_check.clear();
    cycle_cells.clear();
    new_cycle = false;
    cycles_revision = edit_revision;
    if (!book.handle()) return;
    // A small book is scanned at once, so its warning is in the first frame.
    if (!scan_beside()) {
        start_recalc();
        scan_circular();
        return;
    }
    CycleScan scan;
    scan.book_id = book.id();
    scan.revision = edit_revision;
    if (!start_recalc(scan.shared)) {
        auto copied = DetachedBook::copy_from(book.handle());
        if (!copied) {
            scan_circular();
            return;
        }
        try {
            scan.thread = std::jthread(
                [shared = scan.shared, copy = BookCopy(new DetachedBook(std::move(*copied))), wake = wake]() mutable {
                    pthread_setname_np(pthread_self(), CYCLES_THREAD_NAME);
                    if (auto work = open_copy(std::move(copy)))
                        scan_cycles_into(*work, *shared);
                    else
                        shared->ready.store(true, std::memory_order_release);
                    if (wake) wake();
                });
        } catch (const std::system_error&) {
            scan_circular();
            return;
        }
    }
    cycle_scan = std::move(scan);
}

bool App::take_cycle_scan() {
    if (!cycle_scan || !cycle_scan->shared->ready.load(std::memory_order_acquire)) return false;
    CycleScan scan = std::move(*cycle_scan);
    cycle_scan.reset();
    if (scan.book_id != book.id()) return false;
    std::vector<SheetCell> found = std::move(scan.shared->found);
    const bool any = !found.empty();
    if (edit_revision != scan.revision) {
        // Found on the book as it was opened: what was typed since is
        // checked with it on the book as it is now.
        found.insert(found.end(), cycle_cells.begin(), cycle_cells.end());
        found.insert(found.end(), cells_to_check.begin(), cells_to_check.end());
        cells_to_check.clear();
        found = find_cycles(found);
        cycles_revision = edit_revision;
    }
    cycle_cells = std::move(found);
    if (any && !cycle_cells.empty()) new_cycle = true;
    return true;
}

void App::stop_recalc() {
    if (recalc_job) recalc_job->cancel->request();
    recalc_stopped = std::pair{book.id(), book.generation()};
    if (after_recalc) {
        after_recalc.reset();
        say(std::string(RECALC_DROPPED_TEXT), false);
    }
}

void App::restart_recalc() {
    recalc_stopped.reset();
    start_recalc();
}

bool App::take_recalc() {
    if (!recalc_job || recalc_job->running()) return false;
    RecalcJob job = std::move(*recalc_job);
    recalc_job.reset();
    if (job.thread.joinable()) job.thread.join();
    std::optional<book::Result<BookCopy>> outcome = std::move(job.shared->outcome);
    // A stopped job, or one whose book changed meanwhile, leaves the book as it is.
    if (job.cancel->requested() || book.id() != job.book_id || book.generation() != job.generation) return false;
    if (!outcome || !*outcome) {
        say(std::string(RECALC_FAILED_TEXT) + (outcome ? outcome->error() : std::string(ABNORMAL_TEXT)), true);
        recalc_stopped = std::pair{book.id(), book.generation()};
        return false;
    }
    std::optional<DetachedBook> replaced;
    if (auto swapped = book.apply_background(std::move(*outcome->value()), &replaced); !swapped) {
        say(std::string(RECALC_FAILED_TEXT) + swapped.error(), true);
        recalc_stopped = std::pair{book.id(), book.generation()};
        return false;
    }
    free_elsewhere(replaced_contents, std::move(replaced));
    // A recalculation that met its pass limit leaves formulas pending: they
    // are not tried again until the book changes.
    if (values_wait()) {
        say(std::string(RECALC_UNFINISHED_TEXT), true);
        recalc_stopped = std::pair{book.id(), book.generation()};
    }
    return true;
}

void App::poll_recalc(Requests& requests) {
    // A change made while a copy was computed makes its values stale: it
    // is stopped at once and a new copy starts when it has ended.
    if (recalc_job && recalc_job->running() &&
        (book.id() != recalc_job->book_id || book.generation() != recalc_job->generation))
        recalc_job->cancel->request();
    if (take_recalc()) requests.repaint = true;
    // A stop holds until the book changes.
    if (recalc_stopped && *recalc_stopped != std::pair{book.id(), book.generation()}) recalc_stopped.reset();
    if (!recalc_job && !recalc_stopped && values_wait() && start_recalc()) requests.repaint = true;
    if (after_recalc && !values_wait()) {
        const Cmd waited = std::move(*after_recalc);
        after_recalc.reset();
        run(waited, requests);
    }
}

void App::await_recalc(std::uint64_t ms) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (recalc_job && recalc_job->running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    take_recalc();
}

}  // namespace tavrinel_vizaza::app
