#pragma once
// The workbook's recalculation off the window thread. While formulas wait
// (the open's, the rest after a typed input, what a change left) the book
// is held: nothing on the window thread computes them, the grid shows the
// values the book holds for them marked as waiting, and any other reader
// of a waiting value gets nothing. A deep copy is recalculated on the
// thread "vizaza-recalc" and comes back in one call when the book has not
// changed meanwhile; a change stops it and a new copy starts.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tavrinel-vizaza/app/bulk/bulk.h"

namespace tavrinel_vizaza::app {

inline constexpr std::string_view RECALC_JOB_NAME = "Пересчёт книги";
inline constexpr std::string_view RECALC_STATUS_TEXT = "Пересчёт: ";
inline constexpr std::string_view RECALC_STOPPED_TEXT = "Пересчёт остановлен: серым — значения из файла";
inline constexpr std::string_view RECALC_STOP_BUTTON = "Остановить пересчёт";
inline constexpr std::string_view RECALC_RESTART_BUTTON = "Пересчитать";
inline constexpr std::string_view RECALC_WAIT_TEXT = "Команда выполнится после пересчёта (Esc — остановить)";
inline constexpr std::string_view RECALC_DROPPED_TEXT = "Пересчёт остановлен. Команда не выполнена.";
inline constexpr std::string_view RECALC_FAILED_TEXT = "Не удалось пересчитать книгу: ";

// A just-opened book whose recalculation ends within this time opens with
// its computed values, never showing the stored ones for a blink.
inline constexpr std::uint64_t OPEN_WAIT_MS = 100;

// What the window and the recalculation's thread share besides its token.
struct RecalcShared {
    std::atomic<bool> finished{false};
    // Holds the thread before it starts until cleared or stopped, so a test
    // sees what waits while a copy is computed.
    std::atomic<bool> held{false};
    // Written by the thread before `finished`, read after the join.
    std::optional<book::Result<BookCopy>> outcome;
};

struct RecalcJob {
    std::shared_ptr<Cancel> cancel = std::make_shared<Cancel>();
    std::shared_ptr<RecalcShared> shared = std::make_shared<RecalcShared>();
    std::jthread thread;
    // The book the copy was taken from, and its state then.
    std::uint64_t book_id = 0;
    std::uint64_t generation = 0;

    RecalcJob() = default;
    RecalcJob(RecalcJob&&) = default;
    RecalcJob& operator=(RecalcJob&&) = default;
    // Dropped with its window or its book: asked to stop; the join waits for it.
    ~RecalcJob() {
        if (cancel) cancel->request();
    }

    bool running() const { return !shared->finished.load(std::memory_order_acquire); }
    // Formulas computed and formulas known so far.
    std::pair<std::uint64_t, std::uint64_t> progress() const;
};

// The circular-reference scan of a just-opened book, run beside the window:
// on the recalculation's copy once it computed, or on a copy of its own
// when nothing waits. The window takes the cells once `ready` is set.
struct CycleShared {
    std::atomic<bool> ready{false};
    std::atomic<bool> abandon{false};  // the book was closed or replaced
    std::vector<SheetCell> found;      // sorted; written before `ready`
};

struct CycleScan {
    std::shared_ptr<CycleShared> shared = std::make_shared<CycleShared>();
    std::jthread thread;  // only a scan no recalculation carries
    std::uint64_t book_id = 0;
    std::uint64_t revision = 0;  // the edit revision the copy was taken at

    CycleScan() = default;
    CycleScan(CycleScan&&) = default;
    CycleScan& operator=(CycleScan&&) = default;
    ~CycleScan() {
        if (shared) shared->abandon.store(true);
    }
};

// Scans `book` whole into `scan` and marks it ready, found or not (with
// the finder, app/audit/circular.cpp).
void scan_cycles_into(const book::Book& book, CycleShared& scan);

// What the status bar shows of the recalculation: "Пересчёт: 3 из 30", or
// the stopped line; empty while nothing waits.
std::string recalc_status(std::uint64_t done, std::uint64_t total);

}  // namespace tavrinel_vizaza::app
