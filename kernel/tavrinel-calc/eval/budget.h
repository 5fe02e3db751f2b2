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
inline constexpr std::uint64_t MAX_ARRAY_ELEMENTS = 10'000'000;
// A text a formula builds holds at most this many UTF-16 units, else #VALUE!:
// the longest text a cell of other spreadsheet programs holds.
inline constexpr std::size_t MAX_TEXT_UNITS = 32'767;

// Work of one recalculation: LAMBDA and LET calls, and the steps of every
// loop whose length grows with its input (text searches and wildcards,
// criteria, regular expressions, sorts and lookups, series and solvers).
// Past either bound, or once the recalculation's cancel flag is set, no more
// work is granted and the formula that asked answers #CALC!. A recalculation
// that no host can cancel (loading, converting) still ends.
//
// A LAMBDA call costs a unit for itself and one for each LAMBDA call or name
// still open around it (`call_units`), a LET one unit and one per name it
// binds. A call tree multiplies its calls with every level it nests, while
// the calls an array helper makes from the formula itself are bounded by the
// array it fills: so the LET of doubling LAMBDAs, whose 2^59 calls are made
// about sixty levels deep, stops after some 1.7 million calls, a fraction of
// a second, while MAKEARRAY(1000,1000,LAMBDA(r,c,…)) spends a million units,
// a hundredth, and the largest formulas of the tests and benchmarks far less.
inline constexpr std::uint64_t MAX_CALLS = 100'000'000;
// A step is one element or character a loop visits, a nanosecond or a few:
// 200,000,000,000 of them are minutes of loops at most, two hundred times
// what the largest benchmark recalculation spends (a thousand SUMIFS over a
// million rows each).
inline constexpr std::uint64_t MAX_STEPS = 200'000'000'000;
// Steps between two looks at the cancel flag: well under a millisecond.
inline constexpr std::uint64_t POLL_STEPS = 1 << 16;

class ArrayBudget {
  public:
    // 50,000,000 elements of 24 bytes, about 1.2 GB: ten of the largest
    // arrays a formula may build, far more than any sheet a person works
    // with, yet well inside the memory of the machines the suite runs on.
    static constexpr std::uint64_t ELEMENTS = 50'000'000;
    static constexpr std::uint64_t BYTES = ELEMENTS * sizeof(value::Value);

    explicit ArrayBudget(std::uint64_t bytes = BYTES) : limit_(bytes) {}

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
        if ((since_poll_ += steps) >= POLL_STEPS) return poll();
        return !stopped_;
    }
    bool spend_polled(std::uint64_t steps) { return spend(steps) && poll(); }
    bool call(std::uint64_t units) {
        if (units > calls_left_) return stop();
        calls_left_ -= units;
        if ((++since_poll_ & 1023) == 0) return poll();
        return !stopped_;
    }
    bool stopped() const { return stopped_; }
    // Whether a fit was refused on this budget: the arrays and texts held
    // at once, not the work, stopped an evaluation.
    bool refused() const { return refused_; }
    void note_refusal() { refused_ = true; }
    // Takes work spent on other budgets (a pool worker's) from this one;
    // false, taking none, where it exceeds what is left.
    bool draw(std::uint64_t calls, std::uint64_t steps) {
        if (stopped_ || calls > calls_left_ || steps > steps_left_) return false;
        calls_left_ -= calls;
        steps_left_ -= steps;
        return true;
    }
    std::uint64_t calls_left() const { return stopped_ ? 0 : calls_left_; }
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
    std::uint64_t calls_given_ = MAX_CALLS, calls_left_ = MAX_CALLS;
    std::uint64_t steps_given_ = MAX_STEPS, steps_left_ = MAX_STEPS;
    std::uint64_t since_poll_ = 0;
    bool stopped_ = false;
    bool refused_ = false;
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
// `MAX_TEXT_UNITS`, #CALC! when the budget has no room for it.
value::Value text_result(std::string&& s);
// Draws on the work of the running budget (see MAX_STEPS): false once it is
// over, and the loop that asked answers #CALC!. Outside an evaluation there
// is no bound.
bool spend(std::uint64_t steps);
// As `spend`, and looks at the cancel flag at once: for loops each of whose
// steps is a function's worth of work (an element built or a rate tried),
// where POLL_STEPS of them take far longer than a millisecond.
bool spend_polled(std::uint64_t steps);
// Units of calls (see MAX_CALLS).
bool spend_call(std::uint64_t units);
// What a LAMBDA call costs with `open` calls and names around it.
inline std::uint64_t call_units(std::size_t open) {
    return open + 1;
}
// Whether the running budget's work is over (spent, or cancelled).
bool work_over();
// Steps still granted; no bound outside an evaluation.
std::uint64_t steps_left();

// Stops charging the budget for `v` and the arrays and texts directly in it:
// the workbook keeps them as a cell's result or in its range cache.
void keep(const value::Value& v);

}  // namespace tavrinel_calc::eval
