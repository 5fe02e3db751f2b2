// Memory that the arrays and texts of one recalculation hold at once.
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

private:
    std::uint64_t limit_;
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
// Stops charging the budget for `v` and the arrays and texts directly in it:
// the workbook keeps them as a cell's result or in its range cache.
void keep(const value::Value& v);

}  // namespace tavrinel_calc::eval
