// Memory that the arrays and texts of one recalculation hold at once, and the
// work it may do.
//
// Every array an evaluation builds asks `array_fits` before it allocates and
// becomes a value through `array_result`; every text it builds becomes a
// value through `text_result`. Both are charged to the budget of the
// evaluation running on this thread until their last reference goes, or until
// they are kept as a cell's result (`keep`), which is the workbook's memory.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tavrinel-calc/value.h"

namespace tavrinel_calc::eval {

// No formula may make the process allocate without bound: an array a formula
// builds (from a range, or as a result) holds at most this many elements, the
// largest array the array functions build, else the formula gives #CALC!.
inline constexpr std::uint64_t kMaxArrayElements = 10'000'000;
// A text a formula builds holds at most this many UTF-16 units, else #VALUE!:
// the longest text a cell of other spreadsheet programs holds.
inline constexpr std::size_t kMaxTextUnits = 32'767;

// Work of one recalculation: LAMBDA and LET calls, and the steps of every
// loop whose length grows with its input (text searches and wildcards,
// criteria, regular expressions, sorts and lookups, series and solvers).
// Past either bound, or once the recalculation's cancel flag is set, no more
// work is granted and the formula that asked answers #CALC!. A recalculation
// that no host can cancel (loading, converting) still ends.
//
// A call costs one unit, and one more for each name it binds (its
// parameters and what its LAMBDA captured, all copied on each call): about
// a fifth of a microsecond a unit. 4,000,000 units stop a call tree that
// never ends (a LET of doubling LAMBDAs) within a second, while the largest
// formulas of the tests and benchmarks spend a few thousand and
// MAKEARRAY(1000,1000,LAMBDA(r,c,…)) three million.
inline constexpr std::uint64_t kMaxCalls = 4'000'000;
// A step is one element or character a loop visits, a nanosecond or a few:
// 200,000,000,000 of them are minutes of loops at most, two hundred times
// what the largest benchmark recalculation spends (a thousand SUMIFS over a
// million rows each).
inline constexpr std::uint64_t kMaxSteps = 200'000'000'000;
// Steps between two looks at the cancel flag: well under a millisecond.
inline constexpr std::uint64_t kPollSteps = 1 << 16;

class ArrayBudget {
  public:
    // 50,000,000 elements of 24 bytes, about 1.2 GB: ten of the largest
    // arrays a formula may build, far more than any sheet a person works
    // with, yet well inside the memory of the machines the suite runs on.
    static constexpr std::uint64_t kElements = 50'000'000;
    static constexpr std::uint64_t kBytes = kElements * sizeof(value::Value);

    explicit ArrayBudget(std::uint64_t bytes = kBytes) : limit_(bytes) {}

    bool fits(std::uint64_t bytes) const { return bytes <= limit_ && live() <= limit_ - bytes; }
    void charge(std::uint64_t bytes);
    void refund(std::uint64_t bytes) { live_.fetch_sub(bytes, std::memory_order_relaxed); }
    std::uint64_t live() const { return live_.load(std::memory_order_relaxed); }
    // The most that was live at once.
    std::uint64_t peak() const { return peak_.load(std::memory_order_relaxed); }

    // Work, spent by the one thread that evaluates on this budget. Each
    // answers false once the work is over (bound reached or cancelled), and
    // from then on.
    void watch(std::shared_ptr<std::atomic<bool>> cancel) { cancel_ = std::move(cancel); }
    void set_work(std::uint64_t calls, std::uint64_t steps) {
        calls_given_ = calls_left_ = calls;
        steps_given_ = steps_left_ = steps;
    }
    bool spend(std::uint64_t steps) {
        if (steps >= steps_left_) return stop();
        steps_left_ -= steps;
        if ((since_poll_ += steps) >= kPollSteps) return poll();
        return !stopped_;
    }
    bool call() {
        if (calls_left_ == 0) return stop();
        --calls_left_;
        if ((++since_poll_ & 1023) == 0) return poll();
        return !stopped_;
    }
    bool stopped() const { return stopped_; }
    std::uint64_t steps_left() const { return stopped_ ? 0 : steps_left_; }
    std::uint64_t calls_spent() const { return calls_given_ - calls_left_; }
    std::uint64_t steps_spent() const { return steps_given_ - steps_left_; }

  private:
    bool stop() {
        stopped_ = true;
        return false;
    }
    bool poll();

    std::uint64_t limit_;
    std::uint64_t calls_given_ = kMaxCalls, calls_left_ = kMaxCalls;
    std::uint64_t steps_given_ = kMaxSteps, steps_left_ = kMaxSteps;
    std::uint64_t since_poll_ = 0;
    bool stopped_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::atomic<std::uint64_t> live_{0};
    std::atomic<std::uint64_t> peak_{0};
};

// Makes `budget` the budget of the evaluations on this thread while it lives;
// the one it replaces comes back after.
class BudgetScope {
  public:
    explicit BudgetScope(std::shared_ptr<ArrayBudget> budget);
    ~BudgetScope();
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;

  private:
    std::shared_ptr<ArrayBudget> previous_;
};

// The budget of the evaluation running on this thread; none outside one.
ArrayBudget* current_budget();

// Whether an array of `elements` more may be built: no larger than the
// largest array a formula may build, and within the running budget.
bool array_fits(std::uint64_t elements);
// The array as a value, charged to the running budget.
value::Value array_result(value::Array&& a);
// The text as a value, charged to the running budget: #VALUE! past
// `kMaxTextUnits`, #CALC! when the budget has no room for it.
value::Value text_result(std::string&& s);
// Draws on the work of the running budget (see kMaxSteps): false once it is
// over, and the loop that asked answers #CALC!. Outside an evaluation there
// is no bound.
bool spend(std::uint64_t steps);
// One unit of calls: a call, or a name it binds (see kMaxCalls).
bool spend_call();
// Whether the running budget's work is over (spent, or cancelled).
bool work_over();
// Steps still granted; no bound outside an evaluation.
std::uint64_t steps_left();

// Stops charging the budget for `v` and the arrays and texts directly in it:
// the workbook keeps them as a cell's result or in its range cache.
void keep(const value::Value& v);

}  // namespace tavrinel_calc::eval
